// SPDX-License-Identifier: Zlib
// The menu's web page in headless Chromium, against the native program run headless: the same
// moves and clicks must put the same pixels on the canvas as in the headless snapshots, the
// page must draw nothing and cost next to nothing while nothing changes, and the exit zone must
// end the program and offer a restart. Then the menu run with the keyboard alone, the page's
// screen-reader line naming the zone under the pointer; an example menu (?menu=museum) with the
// pointer, against the native program run on the same file, and with the keyboard; addresses
// that name no example menu; the page's layout on windows of several sizes; and a page served
// without one of its files.
//
//   node --test web/test/
//
// Settings (environment): KIVMENU_WEB_PAGE, the built page (default build-web/page);
// KIVMENU_NATIVE, the native kivmenu (default build/release/app/kivmenu); CHROMIUM, the
// browser (default: chromium on PATH).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openMenuPage, presents, servePage, settle, waitFor }
  from '../page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(process.env.KIVMENU_WEB_PAGE ?? path.join(root, 'build-web/page'));
const nativeMenu = path.resolve(process.env.KIVMENU_NATIVE ??
                                path.join(root, 'build/release/app/kivmenu'));

// How long the idle page is watched, and the most of a core its renderer may use meanwhile
// (a static page with a canvas uses about 0.2%).
const kIdleWatchMs = 30_000;
const kIdleMaxLoad = 0.005;
// The bar under the canvas: the page's status line and its restart button.
const kEnded = 'El menú ha terminado.';
const kEndedInEnglish = 'The menu has ended.';  // the museum's words are English

// The screens compared, the pointer position that leads to each, and the picture it shows.
const kStart = { snapshot: 'start.png', picture: 'mu.pcx' };
const kModule = { snapshot: 'module.png', picture: '_3.pcx', x: 50, y: 250 };  // menu zone 2
const kBack = { snapshot: 'menu.png', picture: 'mu.pcx', x: 540, y: 410 };  // its back zone
const kExit = { x: 560, y: 420 };

// The native program plays the same moves (`script`, the lines of an input script) on the menu
// that `menuArgs` choose and writes the snapshots the canvas must match into `dir`. Its trace,
// line by line.
function headlessSnapshots(dir, script, menuArgs = []) {
  writeFileSync(path.join(dir, 'run.txt'), script.join('\n') + '\n');
  const run = spawnSync(nativeMenu, [...menuArgs, '--trace', '--headless', '--script', 'run.txt',
                                     '--snapshots', '.'], { cwd: dir, encoding: 'utf8' });
  assert.equal(run.status, 0, `native kivmenu: ${run.error ?? run.stderr}`);
  return run.stderr.split('\n').filter((line) => line !== '');
}

const statusText = (page) => page.locator('#status').textContent();
// What the page's live region, for screen readers, says is under the pointer.
const zoneText = (page) => page.locator('#zone').textContent();
const focused = (page) => page.evaluate(() => document.activeElement?.id);
const queued = (page) => page.evaluate(() => Module.web.queue.length);

// CPU seconds so far of each of the browser's processes, by process id.
async function cpuSeconds(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return new Map(processInfo.map((process) => [process.id, process.cpuTime]));
}

const total = (seconds) => [...seconds.values()].reduce((sum, value) => sum + value, 0);

// The id of the process that renders `page`: the one that gains the CPU time of a moment of
// busy script in it. The browser does not say which of its renderers serves which page.
async function rendererOf(cdp, page) {
  const before = await cpuSeconds(cdp);
  await page.evaluate(() => {
    for (const end = performance.now() + 300; performance.now() < end;) {
      // busy
    }
  });
  const after = await cpuSeconds(cdp);
  const gain = (id) => after.get(id) - (before.get(id) ?? 0);
  return [...after.keys()].reduce((best, id) => (gain(id) > gain(best) ? id : best));
}

// Pixels of the canvas that differ from the PNG at `file`, decoded by the browser itself.
function canvasDiff(page, file) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const png = new Blob([bytes], { type: 'image/png' });
    const bitmap = await createImageBitmap(png, { colorSpaceConversion: 'none',
                                                  premultiplyAlpha: 'none' });
    const { width, height } = Module.canvas;
    if (bitmap.width !== width || bitmap.height !== height) {
      return { differing: width * height, first: `size ${width}x${height}` };
    }
    const scratch = new OffscreenCanvas(width, height).getContext('2d');
    scratch.drawImage(bitmap, 0, 0);
    const want = scratch.getImageData(0, 0, width, height).data;
    const have = Module.web.context.getImageData(0, 0, width, height).data;
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] === have[i] && want[i + 1] === have[i + 1] &&
          want[i + 2] === have[i + 2]) continue;
      if (first === null) first = `at (${(i / 4) % width}, ${Math.floor(i / 4 / width)})`;
      ++differing;
    }
    return { differing, first };
  }, readFileSync(file).toString('base64'));
}

// The keys of the menu on `page`, whose trace is `log`.
function menuKeys(page, log) {
  return {
    // Presses `key` and waits for the live region to say `label`.
    async pressFor(key, label) {
      await page.keyboard.press(key);
      await waitFor(async () => (await zoneText(page)) === label,
                    `"${label}" in the live region after ${key}; it says "${await zoneText(page)}"`);
    },
    // Presses `key` and waits for `picture` to be shown for the `times`th time, and to settle.
    async pressTo(key, picture, times) {
      await page.keyboard.press(key);
      await settle(page, log, picture, times);
    },
  };
}

// Where picture pixel (x, y) is on the page, the canvas shown in `canvasBox`.
function onCanvas(canvasBox, { x, y }) {
  const scale = canvasBox.width / 640;
  return { x: canvasBox.x + (x + 0.5) * scale, y: canvasBox.y + (y + 0.5) * scale };
}

// A tap as a touch screen or a quick hand makes it: pointer down and up in one task of the
// page, so that the program cannot poll between them.
async function tap(page, canvasBox, { x, y }) {
  const { x: clientX, y: clientY } = onCanvas(canvasBox, { x, y });
  const at = { clientX, clientY };
  await page.mouse.move(at.clientX, at.clientY);
  await page.evaluate((position) => {
    const common = { ...position, pointerId: 1, pointerType: 'mouse', isPrimary: true,
                     bubbles: true, button: 0 };
    Module.canvas.dispatchEvent(new PointerEvent('pointerdown', { ...common, buttons: 1 }));
    Module.canvas.dispatchEvent(new PointerEvent('pointerup', { ...common, buttons: 0 }));
  }, at);
}

describe('the menu as a web page', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'kivmenu-web-'));
  // The trace, which the page logs (warnings are for warnings).
  const log = [];
  const errors = [];
  let server;
  let browser;
  let page;
  let box;

  before(async () => {
    headlessSnapshots(work, [
      'wait 300', `snapshot ${kStart.snapshot}`,
      `move ${kModule.x} ${kModule.y}`, 'click left', 'wait 500', `snapshot ${kModule.snapshot}`,
      `move ${kBack.x} ${kBack.y}`, 'click left', 'wait 500', `snapshot ${kBack.snapshot}`,
      `move ${kExit.x} ${kExit.y}`, 'click left',
    ]);
    const served = await servePage(pageDir);
    server = served.server;
    browser = await launchBrowser();
    page = await openMenuPage(browser, `${served.url}?trace`, log, errors);
    box = await page.locator('#screen').boundingBox();
  });

  after(async () => {
    await browser?.close();
    server?.kill();
    rmSync(work, { recursive: true, force: true });
  });

  it('starts on the main menu, pixel for pixel as headless', async () => {
    await settle(page, log, kStart.picture, 1);
    assert.deepEqual(await canvasDiff(page, path.join(work, kStart.snapshot)),
                     { differing: 0, first: null });
  });

  it('takes keyboard focus on the canvas', async () => {
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
  });

  it('takes a key after a move in the order they came, both in one task of the page', async () => {
    await page.evaluate(({ x, y }) => {
      Module.canvas.dispatchEvent(new PointerEvent('pointermove', {
        clientX: x, clientY: y, pointerId: 1, pointerType: 'mouse', isPrimary: true,
        bubbles: true, buttons: 0 }));
      Module.canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
    }, onCanvas(box, kModule));
    // From menu zone 2, under the move, to zone 3.
    await waitFor(async () => (await zoneText(page)) === 'Módulo 6154',
                  `"Módulo 6154" in the live region; it says "${await zoneText(page)}"`);
  });

  it('opens module 6153 from a tap on menu zone 2, pixel for pixel as headless', async () => {
    await tap(page, box, kModule);
    await settle(page, log, kModule.picture, 1);
    assert.deepEqual(await canvasDiff(page, path.join(work, kModule.snapshot)),
                     { differing: 0, first: null });
    // The comparison sees a different screen as different.
    assert.ok((await canvasDiff(page, path.join(work, kStart.snapshot))).differing > 0);
  });

  it('goes back to the main menu from a tap on the back zone, pixel for pixel as headless', async () => {
    await tap(page, box, kBack);
    await settle(page, log, kBack.picture, 2);
    assert.deepEqual(await canvasDiff(page, path.join(work, kBack.snapshot)),
                     { differing: 0, first: null });
  });

  it('draws nothing and its renderer sleeps while nothing changes', async () => {
    const cdp = await browser.newBrowserCDPSession();
    const renderer = await rendererOf(cdp, page);
    const drawnBefore = await presents(page);
    const before = await cpuSeconds(cdp);
    const startedAt = Date.now();
    await page.waitForTimeout(kIdleWatchMs);
    const seconds = (Date.now() - startedAt) / 1000;
    const drawn = (await presents(page)) - drawnBefore;
    const after = await cpuSeconds(cdp);
    const load = (after.get(renderer) - before.get(renderer)) / seconds;
    const all = (total(after) - total(before)) / seconds;
    console.log(`idle for ${seconds.toFixed(0)} s: ${(drawn / seconds).toFixed(2)} frames/s, ` +
                `the page's renderer ${(100 * load).toFixed(2)}% of a core, ` +
                `all of the browser ${(100 * all).toFixed(2)}%`);
    assert.equal(drawn, 0);
    assert.ok(load < kIdleMaxLoad, `the idle renderer uses ${(100 * load).toFixed(2)}%`);
  });

  it('ends with status 0 on an instant click of the exit zone, the canvas black', async () => {
    const exit = onCanvas(box, kExit);
    await page.mouse.click(exit.x, exit.y);
    await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the program to end');
    assert.equal(await page.evaluate(() => Module.exitStatus), 0);
    const lit = await page.evaluate(() => {
      const { width, height } = Module.canvas;
      const data = Module.web.context.getImageData(0, 0, width, height).data;
      return data.filter((value, i) => i % 4 !== 3 && value !== 0).length;
    });
    assert.equal(lit, 0);
    assert.deepEqual(errors, []);
  });

  it('says that the menu has ended, shows the pointer, takes no more pointer events', async () => {
    assert.equal(await statusText(page), kEnded);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'restart');
    const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const under = await page.evaluate(({ x, y }) => {
      const element = document.elementFromPoint(x, y);
      return { canvas: element === Module.canvas, cursor: getComputedStyle(element).cursor };
    }, centre);
    assert.equal(under.canvas, false);
    assert.notEqual(under.cursor, 'none');
    const before = await queued(page);
    await page.mouse.move(centre.x, centre.y);
    const module = onCanvas(box, kModule);
    await page.mouse.click(module.x, module.y);
    assert.equal(await queued(page), before);
  });

  it('starts again from the restart button, reached by the keyboard', async () => {
    const restart = page.locator('#restart');
    assert.ok(await restart.isVisible());
    // The click above left the focus on the page; the canvas is out of the way now.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'restart');
    await page.keyboard.press('Enter');
    await settle(page, log, kStart.picture, 3);
    assert.equal(await page.evaluate(() => Module.exitStatus), null);
    assert.equal(await statusText(page), '');
    assert.equal(await restart.isVisible(), false);
    assert.deepEqual(await canvasDiff(page, path.join(work, kStart.snapshot)),
                     { differing: 0, first: null });
  });
});

describe('the menu on the keyboard alone', () => {
  const log = [];
  const errors = [];
  let server;
  let browser;
  let page;
  let pressFor;
  let pressTo;

  before(async () => {
    const served = await servePage(pageDir);
    server = served.server;
    browser = await launchBrowser();
    page = await openMenuPage(browser, `${served.url}?trace`, log, errors);
    ({ pressFor, pressTo } = menuKeys(page, log));
  });

  after(async () => {
    await browser?.close();
    server?.kill();
  });

  it('names the canvas with its keys and has a live region that is not seen', async () => {
    const name = await page.locator('#screen').getAttribute('aria-label');
    for (const key of ['Tab', 'Intro', 'Espacio', 'Escape']) assert.ok(name.includes(key), name);
    const region = page.locator('#zone');
    assert.equal(await region.getAttribute('aria-live'), 'polite');
    assert.equal(await region.getAttribute('role'), 'status');
    const shown = await region.boundingBox();
    assert.ok(shown === null || (shown.width <= 1 && shown.height <= 1), JSON.stringify(shown));
  });

  it('goes to module 6153 with Tab and opens it with Enter', async () => {
    await settle(page, log, kStart.picture, 1);
    await page.keyboard.press('Tab');  // onto the canvas
    assert.equal(await focused(page), 'screen');
    assert.equal(await zoneText(page), 'Menú principal');  // the screen, over no zone
    await pressFor('Tab', 'Módulo 6152');
    await pressFor('Tab', 'Módulo 6153');
    assert.equal(await focused(page), 'screen');  // Tab goes round the zones, not the page
    await pressTo('Enter', '_3.pcx', 1);
    // The pointer is in none of the module's zones: the screen is named.
    assert.equal(await zoneText(page), 'Módulo 6153');
  });

  it('opens the text page with Tab and Space, and goes back with Escape twice', async () => {
    await pressFor('Tab', 'Volver');
    await pressFor('Tab', 'Texto');
    await pressTo(' ', 't_6153.pcx', 1);
    await pressFor('ArrowRight', 'Volver');
    // Each Escape takes the focus back to the zone that opened the screen left, as Back does.
    await pressTo('Escape', '_3.pcx', 2);
    assert.equal(await zoneText(page), 'Texto');
    await pressTo('Escape', kStart.picture, 2);
    assert.equal(await zoneText(page), 'Módulo 6153');
  });

  it('goes round the menu both ways and ends with Enter on the exit zone', async () => {
    await pressFor('Shift+Tab', 'Módulo 6152');
    assert.equal(await focused(page), 'screen');
    await pressFor('ArrowUp', 'Salir');  // from the first zone round to the last
    await pressFor('ArrowUp', 'Módulo QZV');
    await pressFor('ArrowDown', 'Salir');
    await pressFor('ArrowRight', 'Módulo 6152');  // from the last zone round to the first
    await pressFor('ArrowUp', 'Salir');  // and back
    await page.keyboard.press('Enter');
    await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the program to end');
    assert.equal(await page.evaluate(() => Module.exitStatus), 0);
    assert.equal(await zoneText(page), '');
    assert.equal(await statusText(page), kEnded);
    assert.deepEqual(log, ['picture mu.pcx', 'click menu zone 2', 'picture _3.pcx',
                           'click 6153 zone 2', 'picture t_6153.pcx', 'click 6153-text zone 1',
                           'picture _3.pcx', 'click 6153 zone 1', 'picture mu.pcx',
                           'click menu zone 10']);
    assert.deepEqual(errors, []);
  });
});

// The example menu examples/museum, run as ?menu=museum: its hall's zones come from an NCSA
// image map (hall.map), the other screens' from the menu file.
const kMuseum = path.join(root, 'examples/museum/menu.toml');
const kMuseumStart = 'hall.pcx';
const kMuseumBack = { x: 50, y: 430 };  // where every screen but the hall has its back zone
// The walk with the pointer: where each click is, the screen it leads to (none: the menu
// ends), and the snapshot the native program takes there for the canvas to match.
const kMuseumWalk = [
  { to: 'Paintings', x: 100, y: 200, picture: 'paint.pcx' },  // hall.map's first area
  { to: 'A portrait', x: 100, y: 250, picture: 'portrait.pcx', snapshot: 'portrait.png' },
  { to: 'Look at the hands', x: 300, y: 360, picture: 'hands.pcx' },
  { to: 'Back to the portrait', ...kMuseumBack, picture: 'portrait.pcx' },
  { to: 'Back to the paintings', ...kMuseumBack, picture: 'paint.pcx' },
  { to: 'Back to the hall', ...kMuseumBack, picture: 'hall.pcx' },
  { to: 'Your visit', x: 100, y: 350, picture: 'visit.pcx' },
  { to: 'Back to the hall', ...kMuseumBack, picture: 'hall.pcx' },
  { to: 'Leave the museum', x: 540, y: 430, picture: null },
];

describe('an example menu of one\'s own', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'kivmenu-web-museum-'));
  const log = [];
  const errors = [];
  let nativeTrace;
  let server;
  let browser;
  let page;
  let box;

  before(async () => {
    const script = ['wait 300'];
    for (const step of kMuseumWalk) {
      script.push(`move ${step.x} ${step.y}`, 'click left');
      if (step.picture !== null) script.push('wait 500');
      if (step.snapshot) script.push(`snapshot ${step.snapshot}`);
    }
    nativeTrace = headlessSnapshots(work, script, ['--menu', kMuseum]);
    const served = await servePage(pageDir);
    server = served.server;
    browser = await launchBrowser();
    page = await openMenuPage(browser, `${served.url}?menu=museum&trace`, log, errors);
    box = await page.locator('#screen').boundingBox();
  });

  after(async () => {
    await browser?.close();
    server?.kill();
    rmSync(work, { recursive: true, force: true });
  });

  it('starts on the hall of its own menu file', async () => {
    await settle(page, log, kMuseumStart, 1);
    assert.deepEqual(log, ['picture hall.pcx']);
  });

  it('has fetched the page\'s own files and the files of that menu alone', async () => {
    const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
      .map(({ name }) => new URL(name).pathname.slice(1)));
    const menuFiles = readdirSync(path.dirname(kMuseum))
      .filter((file) => /\.(toml|map|pcx)$/.test(file)).map((file) => `examples/museum/${file}`);
    assert.deepEqual(fetched.sort(), ['examples/museum/files.json', 'icon-32.png', 'kivmenu.js', 'kivmenu.wasm',
                                      ...menuFiles].sort());
  });

  const shown = new Map([[kMuseumStart, 1]]);
  for (const step of kMuseumWalk.filter(({ picture }) => picture !== null)) {
    const times = (shown.get(step.picture) ?? 0) + 1;
    shown.set(step.picture, times);
    const check = step.snapshot ? ', pixel for pixel as headless' : '';
    it(`shows ${step.picture} from a click on "${step.to}"${check}`, async () => {
      const at = onCanvas(box, step);
      await page.mouse.click(at.x, at.y);
      await settle(page, log, step.picture, times);
      if (step.snapshot) {
        assert.deepEqual(await canvasDiff(page, path.join(work, step.snapshot)),
                         { differing: 0, first: null });
      }
    });
  }

  it('ends with status 0 on "Leave the museum", having logged what headless logs', async () => {
    const leave = kMuseumWalk.at(-1);
    const at = onCanvas(box, leave);
    await page.mouse.click(at.x, at.y);
    await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the program to end');
    assert.equal(await page.evaluate(() => Module.exitStatus), 0);
    assert.equal(await statusText(page), kEndedInEnglish);
    assert.deepEqual(log, ['picture hall.pcx', 'click hall zone 1', 'picture paint.pcx',
                           'click paintings zone 1', 'picture portrait.pcx',
                           'click portrait zone 1', 'picture hands.pcx',
                           'click portrait-hands zone 1', 'picture portrait.pcx',
                           'click portrait zone 2', 'picture paint.pcx', 'click paintings zone 4',
                           'picture hall.pcx', 'click hall zone 3', 'picture visit.pcx',
                           'click visit zone 1', 'picture hall.pcx', 'click hall zone 4']);
    assert.deepEqual(log, nativeTrace);
    assert.deepEqual(errors, []);
  });
});

describe('an example menu on the keyboard alone', () => {
  const log = [];
  const errors = [];
  let server;
  let browser;
  let page;
  let pressFor;
  let pressTo;

  before(async () => {
    const served = await servePage(pageDir);
    server = served.server;
    browser = await launchBrowser();
    page = await openMenuPage(browser, `${served.url}?menu=museum&trace`, log, errors);
    ({ pressFor, pressTo } = menuKeys(page, log));
  });

  after(async () => {
    await browser?.close();
    server?.kill();
  });

  it('goes round the hall\'s zones with Tab, each named as its image map names it', async () => {
    await settle(page, log, kMuseumStart, 1);
    await page.keyboard.press('Tab');  // onto the canvas
    assert.equal(await focused(page), 'screen');
    for (const label of ['Paintings', 'Old maps', 'Your visit', 'Leave the museum']) {
      await pressFor('Tab', label);
    }
    await pressFor('ArrowRight', 'Paintings');  // the arrows go round
    assert.equal(await focused(page), 'screen');
  });

  it('opens Paintings and A portrait with Enter, the hands with Space', async () => {
    await pressTo('Enter', 'paint.pcx', 1);
    // The pointer, left in the middle of Paintings, lies in A portrait.
    assert.equal(await zoneText(page), 'A portrait');
    await pressFor('Tab', 'The harbour');
    await pressFor('Shift+Tab', 'A portrait');
    await pressTo('Enter', 'portrait.pcx', 1);
    await pressFor('Tab', 'Look at the hands');
    await pressTo(' ', 'hands.pcx', 1);
    await pressFor('Tab', 'Back to the portrait');
    await pressTo('Escape', 'portrait.pcx', 2);
    // Back on the portrait, on the zone that opened the hands.
    assert.equal(await zoneText(page), 'Look at the hands');
  });

  it('ends the whole menu at once from "Leave the museum", three screens deep', async () => {
    await pressFor('Tab', 'Back to the paintings');
    await pressFor('Tab', 'Leave the museum');
    await page.keyboard.press('Enter');
    await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the program to end');
    assert.equal(await page.evaluate(() => Module.exitStatus), 0);
    assert.equal(await statusText(page), kEndedInEnglish);
    // No screen below it is shown again after the click.
    assert.deepEqual(log, ['picture hall.pcx', 'click hall zone 1', 'picture paint.pcx',
                           'click paintings zone 1', 'picture portrait.pcx',
                           'click portrait zone 1', 'picture hands.pcx',
                           'click portrait-hands zone 1', 'picture portrait.pcx',
                           'click portrait zone 3']);
    assert.deepEqual(errors, []);
  });
});

describe('an address that names no example menu', () => {
  let server;
  let url;
  let browser;

  before(async () => {
    ({ server, url } = await servePage(pageDir));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.kill();
  });

  // `says`: what the status line starts with, and what it must name. `ran`: whether the
  // program starts (and tells that it has no such menu) or the page refuses the name itself.
  const cases = [
    { menu: '../x', says: '«../x» no es el nombre de un menú de ejemplo', ran: false },
    // A path to a menu that is there is no more a name than one to nowhere.
    { menu: '../pictures', says: '«../pictures» no es el nombre de un menú de ejemplo',
      ran: false },
    { menu: '', says: 'Falta el nombre del menú de ejemplo', ran: false },
    { menu: 'nosuch', says: 'No se ha podido abrir el menú', names: ['"nosuch"', 'museum'],
      ran: true },
  ];
  for (const { menu, says, names = [], ran } of cases) {
    it(`says so in the status line for ?menu=${menu}, and runs no other menu`, async () => {
      const page = await browser.newPage();
      const log = [];
      page.on('console', (message) => log.push(message.text()));
      await page.goto(`${url}?menu=${encodeURIComponent(menu)}&trace`);
      await waitFor(async () => (await statusText(page)).startsWith(says),
                    `"${says}" in the status line; it says "${await statusText(page)}"`);
      const text = await statusText(page);
      console.log(`?menu=${menu}: ${text}`);
      for (const name of names) assert.ok(text.includes(name), text);
      assert.equal(await page.evaluate(() => Module.exitStatus), ran ? 2 : null);
      assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), true);
      // Reloading the same address would say the same again.
      assert.equal(await page.locator('#restart').isVisible(), false);
      assert.deepEqual(log.filter((line) => line.startsWith('picture ')), []);
      await page.close();
    });
  }
});

// The canvas's box on the page once the program has set its screen up.
async function canvasBox(page) {
  await waitFor(() => page.evaluate(() => Module.web !== undefined), 'the program to start');
  return page.evaluate(() => {
    const { x, y, width, height } = Module.canvas.getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    return { x, y, width, height, barBottom: bar.bottom,
             rendering: getComputedStyle(Module.canvas).imageRendering };
  });
}

describe('the page on windows of several sizes', () => {
  let server;
  let url;
  let browser;

  before(async () => {
    ({ server, url } = await servePage(pageDir));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.kill();
  });

  // `size`: the canvas's width where it is a whole multiple of the screen; null where no whole
  // multiple fills 90% of the room, and the canvas fills it.
  const cases = [
    { viewport: { width: 800, height: 300 }, size: null },  // a landscape phone
    { viewport: { width: 500, height: 700 }, size: null },  // narrower than the screen
    { viewport: { width: 800, height: 600 }, size: null },  // 640 would fill 85% of it
    { viewport: { width: 1600, height: 1200 }, size: null },  // 1280: 82%
    { viewport: { width: 2560, height: 1600 }, size: 1920 },
  ];
  for (const { viewport, size } of cases) {
    const windowSize = `${viewport.width}x${viewport.height}`;
    it(`shows the whole canvas, 4:3, in a ${windowSize} window`, async () => {
      const page = await browser.newPage({ viewport });
      await page.goto(url);
      const shown = await canvasBox(page);
      await page.close();
      assert.ok(shown.x >= 0 && shown.y >= 0, `canvas at (${shown.x}, ${shown.y})`);
      assert.ok(shown.x + shown.width <= viewport.width, `canvas ${shown.width} wide`);
      assert.ok(shown.barBottom <= viewport.height, `the status line ends at ${shown.barBottom}`);
      assert.ok(Math.abs(shown.width * 3 - shown.height * 4) < 1,
                `canvas ${shown.width}x${shown.height}`);
      assert.equal(shown.rendering, 'pixelated');
      if (size !== null) {
        assert.equal(shown.width, size);
      } else {
        // Too small for the screen: as large as fits, against one side of the window.
        const spare = Math.min(viewport.width - shown.width,
                               viewport.height - (shown.barBottom - shown.y));
        assert.ok(spare < 1, `canvas ${shown.width}x${shown.height} leaves room`);
      }
    });
  }
});

describe('a page served without one of its files', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'kivmenu-web-broken-'));
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    rmSync(work, { recursive: true, force: true });
  });

  // The program's files, the menu's list of files, and a file that list names.
  for (const file of ['kivmenu.wasm', 'kivmenu.js', 'menu/files.json', 'menu/mu.pcx']) {
    it(`says so in the page when ${file} is missing, and offers a reload`, async () => {
      const copy = path.join(work, file.replaceAll('/', '-'));
      cpSync(pageDir, copy, { recursive: true });
      // The file in every form the server could send it in.
      for (const form of ['', '.gz', '.br']) rmSync(path.join(copy, file + form), { force: true });
      const { server, url } = await servePage(copy);
      try {
        const page = await browser.newPage();
        await page.goto(url);
        await waitFor(async () => (await statusText(page)).startsWith('No se ha podido cargar'),
                      'a message in the page');
        console.log(`without ${file}: ${await statusText(page)}`);
        assert.ok(await page.locator('#restart').isVisible());
        await page.close();
      } finally {
        server.kill();
      }
    });
  }
});
