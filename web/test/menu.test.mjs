// The menu's web page in headless Chromium, against the native program run headless: the same
// moves and clicks must put the same pixels on the canvas as in the headless snapshots, the
// page must draw nothing while nothing changes, and the exit zone must end the program.
//
//   node --test web/test/
//
// Settings (environment): KIVMENU_WEB_PAGE, the built page (default build-web/page);
// KIVMENU_NATIVE, the native kivmenu (default build/release/app/kivmenu); CHROMIUM, the
// browser (default: chromium on PATH).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, servePage, waitFor } from '../page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(process.env.KIVMENU_WEB_PAGE ?? path.join(root, 'build-web/page'));
const nativeMenu = path.resolve(process.env.KIVMENU_NATIVE ??
                                path.join(root, 'build/release/app/kivmenu'));

// A screen has settled when the canvas has not been drawn for this long.
const kQuietMs = 700;
// How long the idle page is watched.
const kIdleWatchMs = 3_000;

// The screens compared, the pointer position that leads to each, and the picture it shows.
const kStart = { snapshot: 'start.png', picture: 'mu.pcx' };
const kModule = { snapshot: 'module.png', picture: '_3.pcx', x: 50, y: 250 };  // menu zone 2
const kBack = { snapshot: 'menu.png', picture: 'mu.pcx', x: 540, y: 410 };  // its back zone
const kExit = { x: 560, y: 420 };

// The native program plays the same moves and writes the snapshots the canvas must match.
function headlessSnapshots(dir) {
  const script = [
    'wait 300', `snapshot ${kStart.snapshot}`,
    `move ${kModule.x} ${kModule.y}`, 'click left', 'wait 500', `snapshot ${kModule.snapshot}`,
    `move ${kBack.x} ${kBack.y}`, 'click left', 'wait 500', `snapshot ${kBack.snapshot}`,
    `move ${kExit.x} ${kExit.y}`, 'click left',
  ].join('\n');
  writeFileSync(path.join(dir, 'run.txt'), script + '\n');
  const run = spawnSync(nativeMenu, ['--headless', '--script', 'run.txt', '--snapshots', '.'],
                        { cwd: dir, encoding: 'utf8' });
  assert.equal(run.status, 0, `native kivmenu: ${run.error ?? run.stderr}`);
}

const presents = (page) => page.evaluate(() => Module.web?.presents ?? 0);

// Waits until the page's log has shown `picture` `times` times, then until drawing stops.
async function settle(page, log, picture, times) {
  const line = `picture ${picture}`;
  await waitFor(() => log.filter((text) => text === line).length >= times,
                `"${line}" ${times} time(s); the page logged ${JSON.stringify(log)}`);
  let last = await presents(page);
  let quietSince = Date.now();
  while (Date.now() - quietSince < kQuietMs) {
    await page.waitForTimeout(100);
    const now = await presents(page);
    if (now !== last) quietSince = Date.now();
    last = now;
  }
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

// A tap as a touch screen or a quick hand makes it: pointer down and up in one task of the
// page, so that the program cannot poll between them.
async function tap(page, canvasBox, { x, y }) {
  const at = { clientX: canvasBox.x + x, clientY: canvasBox.y + y };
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
  const log = [];
  const errors = [];
  let server;
  let browser;
  let page;
  let box;

  before(async () => {
    headlessSnapshots(work);
    const served = await servePage(pageDir);
    server = served.server;
    browser = await launchBrowser();
    page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    page.on('console', (message) => log.push(message.text()));
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${served.url}?trace`);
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

  it('draws nothing while nothing changes', async () => {
    const cdp = await browser.newBrowserCDPSession();
    // CPU seconds of all the browser's processes so far.
    const cpu = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo
      .reduce((sum, process) => sum + process.cpuTime, 0);
    const drawnBefore = await presents(page);
    const cpuBefore = await cpu();
    const startedAt = Date.now();
    await page.waitForTimeout(kIdleWatchMs);
    const seconds = (Date.now() - startedAt) / 1000;
    const drawn = (await presents(page)) - drawnBefore;
    const load = ((await cpu()) - cpuBefore) / seconds;
    console.log(`idle: ${(drawn / seconds).toFixed(2)} frames drawn/s, ` +
                `browser ${(100 * load).toFixed(1)}% of a core`);
    assert.equal(drawn, 0);
  });

  it('ends with status 0 on an instant click of the exit zone, the canvas black', async () => {
    await page.mouse.click(box.x + kExit.x, box.y + kExit.y);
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
});
