// SPDX-License-Identifier: Zlib
// A first visit to the menu's web page over a slow line, in headless Chromium: the browser's
// network throttled through CDP to 10 Mbit/s each way with 40 ms round trips, its cache off, the
// page served by web/serve.sh (precompressed copies, as a server set up for it sends them). It
// prints the bytes on the wire (each response's encoded length, headers included) and the time
// from the start of the navigation to the first picture drawn on the canvas (the first
// putImageData with a pixel that is not black), the median of the rounds, and the same without
// compression (Accept-Encoding: identity) for comparison.
//
//   node bench/page_cold_visit.mjs [PAGE_DIR] [--rounds N] [--menu NAME]   (build-web/page)
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, servePage, waitFor } from '../web/page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const kLine = { latency: 40, bitsPerSecond: 10_000_000 };

function usage(status) {
  console.log('usage: node bench/page_cold_visit.mjs [PAGE_DIR] [--rounds N] [--menu NAME]\n' +
              'Bytes on the wire and time to the first picture of a first visit to the page,\n' +
              'at 10 Mbit/s and 40 ms round trips.');
  process.exit(status);
}

function parseArguments(argv) {
  const options = { pageDir: path.join(root, 'build-web/page'), rounds: 5, menu: null };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--help' || argv[i] === '-h') usage(0);
    if (argv[i] === '--rounds') {
      options.rounds = Number(argv[++i]);
      if (!Number.isInteger(options.rounds) || options.rounds < 1) usage(2);
    } else if (argv[i] === '--menu') {
      options.menu = argv[++i];
      if (!options.menu) usage(2);
    } else if (argv[i].startsWith('-')) {
      usage(2);
    } else {
      options.pageDir = path.resolve(argv[i]);
    }
  }
  if (!existsSync(path.join(options.pageDir, 'index.html'))) {
    console.error(`page_cold_visit: no page in ${options.pageDir}; build it with web/build.sh`);
    process.exit(1);
  }
  return options;
}

// In the page, before its own scripts: the time of the first drawing that shows anything.
function watchFirstPicture() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    if (window.firstPictureMs === undefined &&
        image.data.some((value, i) => i % 4 !== 3 && value !== 0)) {
      window.firstPictureMs = performance.now();
    }
    return put.call(this, image, ...rest);
  };
}

async function visit(browser, url, compressed) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  const bytesPerSecond = kLine.bitsPerSecond / 8;
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: kLine.latency, downloadThroughput: bytesPerSecond,
    uploadThroughput: bytesPerSecond,
  });
  if (!compressed) {
    await cdp.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': 'identity' } });
  }
  const wire = new Map();
  cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
    wire.set(requestId, encodedDataLength);
  });
  await page.addInitScript(watchFirstPicture);
  await page.goto(url);
  await waitFor(() => page.evaluate(() => window.firstPictureMs !== undefined),
                'the first picture');
  const firstMs = await page.evaluate(() => window.firstPictureMs);
  // Whatever the page still fetches for its first screen is counted too.
  await page.waitForLoadState('networkidle');
  const bytes = [...wire.values()].reduce((sum, n) => sum + n, 0);
  await context.close();
  return { bytes, firstMs, requests: wire.size };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const options = parseArguments(process.argv.slice(2));
const { server, url } = await servePage(options.pageDir);
const browser = await launchBrowser();
try {
  const address = options.menu ? `${url}?menu=${encodeURIComponent(options.menu)}` : url;
  for (const compressed of [true, false]) {
    const rounds = [];
    for (let i = 0; i < options.rounds; ++i) rounds.push(await visit(browser, address, compressed));
    const kb = median(rounds.map((r) => r.bytes)) / 1000;
    const ms = median(rounds.map((r) => r.firstMs));
    console.log(`${compressed ? 'compressed' : 'identity  '}: ${kb.toFixed(0)} KB on the wire ` +
                `in ${rounds[0].requests} requests, first picture at ${ms.toFixed(0)} ms ` +
                `(median of ${options.rounds}; 10 Mbit/s, ${kLine.latency} ms round trips)`);
  }
} finally {
  await browser.close();
  server.kill();
}
