// SPDX-License-Identifier: Zlib
// Image maps read in the page, HTML ones by the browser's own parser, against the native
// program, which reads them with libxml2: GIMP's maps of the bundled menu's first screen
// (tests/fixtures/maps) give the same zones, clicked at the middle of each of their areas, and
// maps with faults give the same errors, line for line.
//
//   node --test web/test/image_map.test.mjs
//
// Settings (environment): KIVMENU_WEB_PAGE, the built page (default build-web/page);
// KIVMENU_NATIVE, the native kivmenu (default build/release/app/kivmenu); CHROMIUM, the
// browser (default: chromium on PATH).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, servePage, settle, waitFor } from '../page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(process.env.KIVMENU_WEB_PAGE ?? path.join(root, 'build-web/page'));
const nativeMenu = path.resolve(process.env.KIVMENU_NATIVE ??
                                path.join(root, 'build/release/app/kivmenu'));
const fixtures = path.join(root, 'tests/fixtures/maps');
const gimpHtml = readFileSync(path.join(fixtures, 'mu.html'), 'utf8');

// The screens the fixtures' areas open, each with a back zone over the whole picture.
const kOpened = ['6152', '6153', '6154', '6155', '6156', '6157', '6158', '6159', 'QZV'];

function menuText(map, { screens = kOpened } = {}) {
  return [`[[screen]]\nid = "main"\npicture = "mu.pcx"\nzones = "${map}"\n`,
          ...screens.map((id) => `[[screen]]\nid = "${id}"\npicture = "_3.pcx"\n` +
                                 'zones = [ { rect = [0, 0, 640, 480], action = "back", label = "Back" } ]\n')]
    .join('\n');
}

// The middle of each rectangle the map's text gives, in its order: where a click must find
// the same zone in both readers. Only for choosing where to click; the readers find the zones.
function middles(text) {
  const numbers = [...text.matchAll(/(\d+),\s*(\d+)\)?[\s,]+\(?(\d+),\s*(\d+)/g)]
    .map((match) => match.slice(1).map(Number))
    .filter(([x1, y1]) => x1 < 640 && y1 < 480);
  return numbers.map(([x1, y1, x2, y2]) => ({ x: (x1 + x2) >> 1, y: (y1 + y2) >> 1 }));
}

// What a message says, the folder of its file left out: the page reads the menu from /menu.
const unplaced = (line) => line.replace(/^(kivmenu: )\S*\//, '$1');

// A folder with the menu, its map and its pictures; the page beside them, as publish writes
// it, but for a menu publish would refuse too.
function makeCase(dir, map, mapText, menu) {
  mkdirSync(path.join(dir, 'menu'), { recursive: true });
  for (const file of ['index.html', 'kivmenu.js', 'kivmenu.wasm', 'sw.js', 'manifest.webmanifest',
                      'icon-32.png']) {
    copyFileSync(path.join(pageDir, file), path.join(dir, file));
  }
  const files = ['menu.toml', map, 'mu.pcx', '_3.pcx'];
  writeFileSync(path.join(dir, 'menu/menu.toml'), menu);
  writeFileSync(path.join(dir, 'menu', map), mapText);
  for (const picture of ['mu.pcx', '_3.pcx']) {
    copyFileSync(path.join(root, 'pictures', picture), path.join(dir, 'menu', picture));
  }
  writeFileSync(path.join(dir, 'menu/files.json'), JSON.stringify({ menu: 'menu.toml', files }));
  return path.join(dir, 'menu');
}

// The native program on the menu in `folder`, clicking at each of `points` but the last and
// going back after each, then at the last, the exit; its status and stderr lines.
function runNative(folder, points) {
  const script = ['wait 300'];
  for (const { x, y } of points.slice(0, -1)) {
    script.push(`move ${x} ${y}`, 'click left', 'wait 500', 'click left', 'wait 500');
  }
  if (points.length > 0) script.push(`move ${points.at(-1).x} ${points.at(-1).y}`, 'click left');
  writeFileSync(path.join(folder, 'run.txt'), script.join('\n') + '\n');
  const run = spawnSync(nativeMenu, ['--menu', 'menu.toml', '--trace', '--headless', '--script',
                                     'run.txt'], { cwd: folder, encoding: 'utf8' });
  return { status: run.status, lines: run.stderr.split('\n').filter((line) => line !== '') };
}

// The GIMP fixtures, each a map the menu's first screen takes its zones from.
const kMaps = [
  { name: 'GIMP\'s HTML map', map: 'mu.html', text: gimpHtml },
  { name: 'GIMP\'s NCSA map', map: 'mu_ncsa.map',
    text: readFileSync(path.join(fixtures, 'mu_ncsa.map'), 'utf8') },
  { name: 'an HTML map written by hand', map: 'hand.html',
    text: gimpHtml.replace('<area shape="rect"', '<AREA SHAPE=RECT')
      .replace('alt="Módulo 6153"', 'title="M&oacute;dulo &quot;6153&quot;"')
      .replace('alt="Salir"', 'alt="  " title="Salir &amp; adi&#243;s"')
      .replace('</map>', '</map>\n<area shape="rect" coords="700,0,709,9" href="exit">') },
];

// GIMP's HTML map made wrong in the ways a hand or another tool may; each is refused with the
// same errors in both.
// An area under `depth` elements in a map (libxml2 gives up past 256 elements deep), opening
// a screen the menu does not have.
const nested = (depth) => `<map>\n${'<div>\n'.repeat(depth)}` +
  '<area coords="1,2,3,4" href="open:nowhere" alt="Out">\n</map>\n';

const kFaults = [
  // Deep, but read (its area's screen is missing, which both tell), then too deep.
  ...[253, 254, 300].map((depth) => ({ name: `areas ${depth} elements deep`, text: nested(depth),
                                       menu: { screens: [] } })),
  // GIMP drops the labels from CERN maps, which a menu needs.
  { name: 'GIMP\'s CERN map, which has no labels', map: 'mu_cern.map',
    text: readFileSync(path.join(fixtures, 'mu_cern.map'), 'utf8') },
  { name: 'areas that open no screen', menu: { screens: ['6152'] } },
  { name: 'an area with nohref', edit: (t) => t.replace('href="open:6154"', 'nohref="nohref"') },
  { name: 'a circle', edit: (t) => t.replace('shape="rect" coords="14,200,91,303"',
                                             'shape="circle" coords="50,250,20"') },
  { name: 'an area with no coords', edit: (t) => t.replace('coords="91,200,168,303" ', '') },
  { name: 'three coords', edit: (t) => t.replace('14,148,554,199', '14,148,554') },
  { name: 'coords that are no numbers', edit: (t) => t.replace('245,200,322,303', 'a,b,c,d') },
  { name: 'an area with no href', edit: (t) => t.replace(' href="exit"', '') },
  { name: 'a comment never closed', edit: (t) => t.replace('</map>', '<!-- the end\n</map>') },
  { name: 'a polygon and a default area',
    edit: (t) => t.replace('</map>', '<area shape="default" href="exit" />\n' +
                                     '<area shape="poly" coords="1,1,5,5,1,5" href="exit" />\n' +
                                     '</map>') },
];

describe('image maps read in the page as the native program reads them', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'kivmenu-web-maps-'));
  let server;
  let url;
  let browser;

  before(async () => {
    ({ server, url } = await servePage(work, { plain: true }));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.kill();
    rmSync(work, { recursive: true, force: true });
  });

  // The page on the case in the folder `name`: its trace and its messages, once it has ended
  // (after `walk` when it runs).
  async function runPage(name, walk) {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    const lines = [];
    page.on('console', (message) => lines.push(message.text()));
    await page.goto(`${url}${name}/?trace`);
    if (walk) await walk(page, lines);
    await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the program to end');
    const status = await page.evaluate(() => Module.exitStatus);
    await page.close();
    return { status, lines };
  }

  for (const [i, { name, map, text }] of kMaps.entries()) {
    it(`finds the same zones in ${name}, with the same labels in the page`, async () => {
      const folder = makeCase(path.join(work, `map-${i}`), map, text, menuText(map));
      const points = middles(text);
      // GIMP's ten areas, the exit last.
      assert.equal(points.length, 10, `areas found in ${map}`);
      const native = runNative(folder, points);
      assert.equal(native.status, 0, native.lines.join('\n'));
      const labels = [];
      const paged = await runPage(`map-${i}`, async (page, lines) => {
        const box = await page.locator('#screen').boundingBox();
        // Picture pixel (x, y) on the page, the canvas scaled to fit it.
        const scale = box.width / 640;
        const at = ({ x, y }) => [box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale];
        await settle(page, lines, 'mu.pcx', 1);
        for (const [n, point] of points.entries()) {
          await page.mouse.move(...at(point));
          await page.waitForTimeout(100);
          labels.push(await page.locator('#zone').textContent());
          await page.mouse.click(...at(point));
          if (n === points.length - 1) break;
          await settle(page, lines, '_3.pcx', n + 1);
          await page.mouse.click(...at(point));
          await settle(page, lines, 'mu.pcx', n + 2);
        }
      });
      assert.equal(paged.status, 0);
      assert.deepEqual(paged.lines, native.lines);
      console.log(`${map}: ${JSON.stringify(labels)}`);
      if (map.endsWith('.html')) {
        const alts = [...gimpHtml.matchAll(/alt="([^"]*)"/g)].map((match) => match[1]);
        const want = map === 'hand.html'
          ? alts.map((alt) => ({ 'Módulo 6153': 'Módulo "6153"', Salir: 'Salir & adiós' })[alt]
                              ?? alt)
          : alts;
        assert.deepEqual(labels, want);
      }
    });
  }

  for (const [i, { name, map = 'mu.html', text = gimpHtml, edit = (t) => t, menu }]
    of kFaults.entries()) {
    it(`refuses ${name} with the errors the native program gives`, async () => {
      const folder = makeCase(path.join(work, `fault-${i}`), map, edit(text),
                              menuText(map, menu));
      const native = runNative(folder, []);
      assert.equal(native.status, 2, native.lines.join('\n'));
      const paged = await runPage(`fault-${i}`);
      assert.equal(paged.status, 2);
      const said = paged.lines.filter((line) => line.startsWith('kivmenu: ')).map(unplaced);
      console.log(`${name}: ${said.join(' | ')}`);
      assert.deepEqual(said, native.lines.map(unplaced));
    });
  }
});
