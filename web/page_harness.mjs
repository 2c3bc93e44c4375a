// SPDX-License-Identifier: Zlib
// What the page's test and its latency benchmark share: the page served on this machine and a
// headless Chromium kept from any traffic of its own.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Long enough for any step on a slow machine; nothing is timed against them.
export const kStepTimeoutMs = 30_000;

function onPath(program) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, program);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${program} is not on PATH (set CHROMIUM)`);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Serves the page in `pageDir` on a free port of this machine; its process and address.
// `plain`: served by python3's own http.server, as any static server would, with no
// precompressed copies sent.
export async function servePage(pageDir, { plain = false } = {}) {
  const port = await freePort();
  const server = plain
    ? spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
                        '--directory', pageDir], { stdio: 'ignore' })
    : spawn(path.join(root, 'web/serve.sh'), [pageDir, String(port)], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/`;
  for (const deadline = Date.now() + kStepTimeoutMs; Date.now() < deadline;) {
    if (server.exitCode !== null) throw new Error(`serve.sh ended with ${server.exitCode}`);
    try {
      if ((await fetch(url)).ok) return { server, url };
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`nothing answers at ${url}`);
}

// Playwright gives the browser a fresh profile (--user-data-dir) of its own; these keep it from
// any traffic of its own.
export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? onPath('chromium'),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

export async function waitFor(condition, what) {
  for (const deadline = Date.now() + kStepTimeoutMs; Date.now() < deadline;) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A screen has settled when the canvas has not been drawn for this long.
const kQuietMs = 700;

// How many times the page has drawn the canvas.
export const presents = (page) => page.evaluate(() => Module.web?.presents ?? 0);

// Waits until the page's log has shown `picture` `times` times, then until drawing stops.
export async function settle(page, log, picture, times) {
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

// A page of 800x600 on `browser` at `address`: the page's log (console.log: its trace) goes on
// `log`, its uncaught errors on `errors`.
export async function openMenuPage(browser, address, log, errors) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  page.on('console', (message) => {
    if (message.type() === 'log') log.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  return page;
}
