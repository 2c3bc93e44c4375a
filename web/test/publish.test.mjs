// SPDX-License-Identifier: Zlib
// A menu of one's own made into a web site with `kivpcx publish`: two screens, the first's
// zones from an HTML image map, published into a folder that python3's plain http.server serves
// as it is, run in headless Chromium; and what publish refuses, and where it finds its page.
//
//   node --test web/test/publish.test.mjs
//
// Settings (environment): KIVPCX_NATIVE, the native kivpcx (default: tools/kivpcx of the build
// of KIVMENU_NATIVE, else build/release/tools/kivpcx), which publishes the page its build made;
// CHROMIUM, the browser (default: chromium on PATH).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
         symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openMenuPage, servePage, settle, waitFor } from '../page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The kivpcx of the native kivmenu's build, when that is named.
const nativeBuild = process.env.KIVMENU_NATIVE
  ? path.join(path.dirname(process.env.KIVMENU_NATIVE), '..') : path.join(root, 'build/release');
const kivpcx = path.resolve(process.env.KIVPCX_NATIVE ?? path.join(nativeBuild, 'tools/kivpcx'));
const hasBrotli = spawnSync('sh', ['-c', 'command -v brotli'], { stdio: 'ignore' }).status === 0;

// The first screen's map, as GIMP writes one, with an entity in a label as any HTML may have.
const kMap = `<img src="mu.pcx" width="640" height="480" border="0" usemap="#map" />

<map name="map">
<!-- #$-:Image map file created by GIMP Image Map plug-in -->
<!-- #$AUTHOR:kivmenu -->
<area shape="rect" coords="14,200,91,303" alt="Sala &amp; m&aacute;s" href="open:room" />
<area shape="rect" coords="531,396,605,448" alt="Salir" href="exit" />
</map>
`;
const kMenu = `[[screen]]
id = "hall"
picture = "mu.pcx"
zones = "hall.html"

[[screen]]
id = "room"
picture = "pics/room #3.pcx"
zones = [
  { rect = [505, 390, 75, 53], action = "back", label = "Volver" },
]
`;
// The page's own files, as publish writes them beside the menu's.
const kPageFiles = ['index.html', 'kivmenu.js', 'kivmenu.wasm', 'sw.js', 'manifest.webmanifest',
                    'icon-32.png', 'icon-192.png', 'icon-256.png'];
// Where to click on the canvas: inside the map's first area, its exit, and the room's back zone,
// which lies in the exit.
const kRoom = { x: 50, y: 250 };
const kExit = { x: 560, y: 420 };
const kBack = { x: 540, y: 410 };

// A folder holding the menu file (under a name of its own), its map and its pictures.
function makeMenu(dir, { menu = kMenu, map = kMap } = {}) {
  mkdirSync(path.join(dir, 'pics'), { recursive: true });
  copyFileSync(path.join(root, 'pictures/mu.pcx'), path.join(dir, 'mu.pcx'));
  copyFileSync(path.join(root, 'pictures/_3.pcx'), path.join(dir, 'pics/room #3.pcx'));
  writeFileSync(path.join(dir, 'hall.html'), map);
  writeFileSync(path.join(dir, 'kiosk.toml'), menu);
  return path.join(dir, 'kiosk.toml');
}

function publish(menuFile, dir, program = kivpcx, env = process.env) {
  return spawnSync(program, ['publish', menuFile, dir], { encoding: 'utf8', env });
}

// Every file under `dir`, by its path there.
function listing(dir, under = '') {
  return readdirSync(path.join(dir, under), { withFileTypes: true }).flatMap((entry) => {
    const name = path.posix.join(under, entry.name);
    return entry.isDirectory() ? listing(dir, name) : [name];
  }).sort();
}

describe('a menu published with kivpcx publish, on a plain static server', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'kivmenu-publish-'));
  const site = path.join(work, 'site');
  const log = [];
  const errors = [];
  let server;
  let browser;
  let page;
  let box;

  before(async () => {
    const made = publish(makeMenu(path.join(work, 'mine')), site);
    assert.equal(made.status, 0, made.stderr);
    const served = await servePage(site, { plain: true });
    server = served.server;
    browser = await launchBrowser();
    page = await openMenuPage(browser, `${served.url}?trace`, log, errors);
    box = await page.locator('#screen').boundingBox();
  });

  // Picture pixel (x, y) on the page, the canvas scaled to fit it.
  const at = ({ x, y }) => [box.x + (x + 0.5) * box.width / 640,
                            box.y + (y + 0.5) * box.width / 640];

  after(async () => {
    await browser?.close();
    server?.kill();
    rmSync(work, { recursive: true, force: true });
  });

  it('writes the page and the menu\'s files, each with its compressed copies, into DIR', () => {
    const files = [...kPageFiles, 'menu/files.json', 'menu/hall.html', 'menu/kiosk.toml',
                   'menu/mu.pcx', 'menu/pics/room #3.pcx'];
    const forms = hasBrotli ? ['', '.br', '.gz'] : ['', '.gz'];
    assert.deepEqual(listing(site), files.flatMap((file) => forms.map((form) => file + form))
      .sort());
    assert.deepEqual(JSON.parse(readFileSync(path.join(site, 'menu/files.json'), 'utf8')),
                     { menu: 'kiosk.toml',
                       files: ['kiosk.toml', 'hall.html', 'mu.pcx', 'pics/room #3.pcx'] });
    // Nothing beside DIR.
    assert.deepEqual(readdirSync(work).sort(), ['mine', 'site']);
  });

  it('runs the menu, the first screen\'s zones named as its HTML map names them', async () => {
    await settle(page, log, 'mu.pcx', 1);
    await page.mouse.move(...at(kRoom));
    await waitFor(async () => (await page.locator('#zone').textContent()) === 'Sala & más',
                  'the label of the map\'s first area');
  });

  it('opens the second screen from a click on the map\'s first area; a double click on its back zone goes back once', async () => {
    await page.mouse.click(...at(kRoom));
    await settle(page, log, 'pics/room #3.pcx', 1);
    // Two clicks as a hand double-clicks: the second lands on the exit, drawn where Back was.
    await page.mouse.click(...at(kBack));
    await page.waitForTimeout(150);
    await page.mouse.click(...at(kBack));
    await settle(page, log, 'mu.pcx', 2);
    // The menu still runs: it names the zone the pointer comes onto.
    await page.mouse.move(...at(kExit));
    await waitFor(async () => (await page.locator('#zone').textContent()) === 'Salir',
                  'the exit\'s label');
    assert.equal(await page.evaluate(() => Module.exitStatus), null);
  });

  it('ends with status 0 from the map\'s exit area, having fetched nothing it lacked', async () => {
    await page.mouse.click(...at(kExit));
    await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the program to end');
    assert.equal(await page.evaluate(() => Module.exitStatus), 0);
    assert.deepEqual(log, ['picture mu.pcx', 'click hall zone 1', 'picture pics/room #3.pcx',
                           'click room zone 1', 'picture mu.pcx', 'click hall zone 2']);
    assert.deepEqual(errors, []);
  });
});

describe('kivpcx publish', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'kivmenu-publish-refused-'));

  after(() => rmSync(work, { recursive: true, force: true }));

  // A menu that does not work is told as kivmenu tells it, with status 2, and nothing written.
  const refused = [
    { what: 'a picture that is missing', says: 'pics/room #3.pcx',
      menu: kMenu, remove: 'pics/room #3.pcx' },
    { what: 'an area of the map with no link', says: 'hall.html:6: an area with no href',
      map: kMap.replace(' href="open:room"', '') },
    { what: 'a menu file with an error', says: 'kiosk.toml:',
      menu: kMenu.replace('id = "room"', 'id = 7') },
  ];
  for (const [i, { what, says, menu, map, remove }] of refused.entries()) {
    it(`refuses ${what}, with status 2, and writes nothing`, () => {
      const menuFile = makeMenu(path.join(work, `menu-${i}`), { menu, map });
      if (remove) rmSync(path.join(work, `menu-${i}`, remove));
      const site = path.join(work, `site-${i}`);
      const run = publish(menuFile, site);
      assert.equal(run.status, 2, run.stderr);
      assert.ok(run.stderr.includes(says), run.stderr);
      assert.ok(run.stderr.includes('nothing was published'), run.stderr);
      assert.equal(existsSync(site), false);
    });
  }

  // As installed: bin/kivpcx, and the page in share/kivmenu/web, wherever the tree lies.
  it('publishes the page installed beside it, and says where it looked when there is none', () => {
    const prefix = path.join(work, 'prefix');
    mkdirSync(path.join(prefix, 'bin'), { recursive: true });
    const program = path.join(prefix, 'bin/kivpcx');
    copyFileSync(kivpcx, program);
    const menuFile = makeMenu(path.join(work, 'installed'));
    const none = publish(menuFile, path.join(work, 'site-none'), program);
    assert.equal(none.status, 1, none.stderr);
    assert.ok(none.stderr.includes(`looked in ${path.join(prefix, 'share/kivmenu/web')}`),
              none.stderr);
    assert.equal(existsSync(path.join(work, 'site-none')), false);
    const installed = path.join(prefix, 'share/kivmenu/web');
    mkdirSync(installed, { recursive: true });
    for (const file of kPageFiles) {
      writeFileSync(path.join(installed, file), `the installed ${file}`);
    }
    const run = publish(menuFile, path.join(work, 'site-installed'), program);
    assert.equal(run.status, 0, run.stderr);
    assert.equal(readFileSync(path.join(work, 'site-installed/kivmenu.js'), 'utf8'),
                 'the installed kivmenu.js');
  });

  // A machine without brotli: publish again into a folder published before with it.
  it('writes gzip copies alone without the brotli tool, and leaves no old brotli copy', () => {
    const site = path.join(work, 'site-again');
    const menuFile = makeMenu(path.join(work, 'again'));
    assert.equal(publish(menuFile, site).status, 0);
    writeFileSync(path.join(site, 'menu/mu.pcx.br'), 'an old copy');
    const run = publish(menuFile, site, kivpcx, { ...process.env, PATH: '/nonexistent' });
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(listing(site).filter((file) => file.endsWith('.br')), []);
    assert.ok(listing(site).includes('menu/mu.pcx.gz'));
  });

  it('writes nothing through a link in DIR', () => {
    const site = path.join(work, 'site-link');
    const elsewhere = path.join(work, 'elsewhere');
    mkdirSync(elsewhere);
    mkdirSync(site);
    symlinkSync(elsewhere, path.join(site, 'menu'));
    const run = publish(makeMenu(path.join(work, 'linked')), site);
    assert.equal(run.status, 1, run.stderr);
    assert.ok(run.stderr.includes('link'), run.stderr);
    assert.deepEqual(readdirSync(elsewhere), []);
    assert.deepEqual(readdirSync(site), ['menu']);
  });
});
