// SPDX-License-Identifier: Zlib
// Pointer to canvas in the menu's web page, in headless Chromium: the pointer is moved through
// the browser's input (CDP) between two places over the menu's plain background, and the page
// notes when the canvas is next drawn with the cursor at the new place. The figure runs from the
// pointer event's own time stamp to that drawing (the browser then composites it at its next
// frame, which is not counted). Every drawing in between is checked too: one with the cursor at
// neither place would be a frame with the cursor taken away and not yet drawn back.
//
//   node bench/page_latency.mjs [PAGE_DIR] [--moves N]      (PAGE_DIR: build-web/page)
//
// The page is built by web/build.sh (web/run.sh builds and installs what is missing).
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, servePage, waitFor } from '../web/page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Two places over the menu's plain background, far from each other; the cursor is 15x19.
const kPlaces = [{ x: 100, y: 340 }, { x: 380, y: 360 }];
const kCursor = { width: 15, height: 19 };
// Each move starts from a settled screen; a varying pause keeps the moves off the frame clock.
const kPauseMs = 120;
const kPauseSpreadMs = 40;

function usage(status) {
  console.log('usage: node bench/page_latency.mjs [PAGE_DIR] [--moves N]\n' +
              'Moves the pointer over the menu page in headless Chromium and prints the time\n' +
              'from each pointer event to the canvas drawn with the cursor at the new place.');
  process.exit(status);
}

function parseArguments(argv) {
  const options = { pageDir: path.join(root, 'build-web/page'), moves: 100 };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--help' || argv[i] === '-h') usage(0);
    if (argv[i] === '--moves') {
      options.moves = Number(argv[++i]);
      if (!Number.isInteger(options.moves) || options.moves < 2) usage(2);
    } else if (argv[i].startsWith('-')) {
      usage(2);
    } else {
      options.pageDir = path.resolve(argv[i]);
    }
  }
  if (!existsSync(path.join(options.pageDir, 'index.html'))) {
    console.error(`page_latency: no page in ${options.pageDir}; build it with web/build.sh`);
    process.exit(1);
  }
  return options;
}

// In the page: every drawing of the canvas is looked at for the cursor at the two places.
function watchDrawings({ places, cursor }) {
  const context = Module.web.context;
  const put = context.putImageData.bind(context);
  const background = new Map();
  const region = (image, { x, y }) => {
    const values = [];
    for (let row = y; row < y + cursor.height; ++row) {
      const start = (row * image.width + x) * 4;
      values.push(...image.data.subarray(start, start + cursor.width * 4));
    }
    return values.join();
  };
  const watch = { pointerAt: null, target: null, drawnAt: null, cursorless: 0 };
  Module.canvas.addEventListener('pointermove', (event) => { watch.pointerAt = event.timeStamp; },
                                 { capture: true });
  context.putImageData = (image, x, y) => {
    put(image, x, y);
    if (!background.size) {
      // The first drawing looked at has the cursor by place 0: place 1 shows the background.
      background.set(1, region(image, places[1]));
      return;
    }
    const shows = places.map((place, i) => !background.has(i) ||
                                           region(image, place) !== background.get(i));
    // The first drawing with the cursor at place 1 shows place 0's background.
    if (!background.has(0) && watch.target === 1 && shows[1]) {
      background.set(0, region(image, places[0]));
    }
    if (!shows[0] && !shows[1]) ++watch.cursorless;
    if (watch.target !== null && shows[watch.target] && watch.drawnAt === null) {
      watch.drawnAt = performance.now();
    }
  };
  window.latencyWatch = watch;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { server, url } = await servePage(options.pageDir);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    const log = [];
    page.on('console', (message) => log.push(message.text()));
    await page.goto(`${url}?trace`);
    await waitFor(() => log.includes('picture mu.pcx'), 'the menu picture');
    const box = await page.locator('#screen').boundingBox();
    const move = (place) => page.mouse.move(box.x + place.x, box.y + place.y);
    await move(kPlaces[0]);
    await page.waitForTimeout(1500);  // the fade, and the cursor at place 0
    await page.evaluate(watchDrawings, { places: kPlaces, cursor: kCursor });
    await move({ x: kPlaces[0].x + 1, y: kPlaces[0].y });  // a drawing to take place 1's background
    await page.waitForTimeout(200);
    await move(kPlaces[0]);
    await page.waitForTimeout(200);
    await page.evaluate(() => { window.latencyWatch.cursorless = 0; });

    const times = [];
    let missed = 0;
    for (let i = 0; i < options.moves; ++i) {
      const target = (i + 1) % 2;
      await page.evaluate((t) => Object.assign(window.latencyWatch,
                                               { target: t, drawnAt: null, pointerAt: null }),
                          target);
      await move(kPlaces[target]);
      await page.waitForTimeout(kPauseMs + Math.random() * kPauseSpreadMs);
      const { pointerAt, drawnAt } = await page.evaluate(() => window.latencyWatch);
      if (pointerAt === null || drawnAt === null) {
        ++missed;
      } else {
        times.push(drawnAt - pointerAt);
      }
    }
    const { cursorless } = await page.evaluate(() => window.latencyWatch);
    times.sort((a, b) => a - b);
    if (times.length === 0) throw new Error('the cursor never showed at the new place');
    console.log(`page pointer to canvas: median ${percentile(times, 0.5).toFixed(1)} ms, ` +
                `p90 ${percentile(times, 0.9).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms ` +
                `over ${times.length} moves`);
    console.log(`page moves whose cursor did not show within the pause: ${missed}`);
    console.log(`page drawings with the cursor at neither place: ${cursorless}`);
    if (missed > 0) process.exitCode = 1;
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  console.error(`page_latency: ${error.message}`);
  process.exit(1);
});
