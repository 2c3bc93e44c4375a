// SPDX-License-Identifier: Zlib
// The menu's web page as people use pages: its title and words following the screens for a
// screen reader, its size on phones and large screens, taps and swipes, the keys in and out of
// the canvas, the browser's Back and Forward, a reload with no network, and axe-core's rules.
//
//   node --test web/test/
//
// Settings (environment): KIVMENU_WEB_PAGE, the built page (default build-web/page); CHROMIUM,
// the browser (default: chromium on PATH).
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, servePage, waitFor } from '../page_harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(process.env.KIVMENU_WEB_PAGE ?? path.join(root, 'build-web/page'));
const axeScript = path.join(root, 'web/node_modules/axe-core/axe.min.js');

// Places on the bundled menu's screens, in picture pixels.
const kModule6153 = { x: 50, y: 250 };  // the main menu's zone 2
const kModule6152 = { x: 50, y: 170 };  // its zone 1
const kText = { x: 140, y: 410 };       // module 6153's "Texto"
const kMain = 'Menú principal - kivmenu';
const kPictureWidth = 640;
// A phone of 390x844 CSS pixels at device scale 3, with a touch screen.
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                 hasTouch: true };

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

// A page of its own context (touch, device scale ...), its clicks logged (?trace) into `log`.
async function openPage(options = {}, query = '?trace') {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...options });
  const page = await context.newPage();
  const log = [];
  page.on('console', (message) => {
    if (message.type() === 'log') log.push(message.text());
  });
  await page.goto(url + query);
  await waitFor(() => page.evaluate(() => Module.web !== undefined), 'the program to start');
  return { context, page, log };
}

// A page as openPage() opens it, on the bundled menu's first screen once it has settled.
async function openMainMenu(options) {
  const opened = await openPage(options);
  await waitForTitle(opened.page, kMain);
  return opened;
}

const title = (page) => page.title();
// A screen has settled when the canvas has not been drawn for this long: the menu takes clicks
// once its picture is drawn.
const kQuietMs = 700;

// Waits for the title `want`, then until drawing stops.
async function waitForTitle(page, want) {
  await waitFor(async () => (await title(page)) === want,
                `the title "${want}"; it is "${await title(page)}"`);
  const presents = () => page.evaluate(() => Module.web.presents);
  let last = await presents();
  for (let quietSince = Date.now(); Date.now() - quietSince < kQuietMs;) {
    await page.waitForTimeout(100);
    const now = await presents();
    if (now !== last) quietSince = Date.now();
    last = now;
  }
}
const focused = (page) => page.evaluate(() => document.activeElement?.id ?? '');
const zoneText = (page) => page.locator('#zone').textContent();

// Where picture pixel (x, y) is on the page, as the canvas is shown now.
async function onCanvas(page, { x, y }) {
  const box = await page.locator('#screen').boundingBox();
  const scale = box.width / kPictureWidth;
  return { x: box.x + (x + 0.5) * scale, y: box.y + (y + 0.5) * scale };
}

describe('the page for a screen reader', () => {
  let page;
  let context;

  before(async () => ({ page, context } = await openMainMenu()));

  after(() => context?.close());

  it('names the first screen in the title, the heading and the live region', async () => {
    assert.equal(await page.locator('h1').textContent(), 'Menú principal');
    assert.match(await zoneText(page), /^Menú principal/);
    assert.match(await page.locator('main').ariaSnapshot(),
                 /Haga clic en un módulo para abrirlo,/);
  });

  it('follows a click to the second screen, its name and text in the tree', async () => {
    const at = await onCanvas(page, kModule6153);
    await page.mouse.click(at.x, at.y);
    await waitForTitle(page, 'Módulo 6153 - kivmenu');
    const tree = await page.locator('main').ariaSnapshot();
    assert.match(tree, /heading "Módulo 6153"/);
    const text = await onCanvas(page, kText);
    await page.mouse.click(text.x, text.y);
    await waitForTitle(page, 'Texto del módulo 6153 - kivmenu');
    assert.match(await page.locator('main').ariaSnapshot(), /6153/);
    assert.ok((await page.locator('#words').textContent()).length > 0);
    // Seen by no one: the words are the picture's own.
    const shown = await page.locator('#words').boundingBox();
    assert.ok(shown === null || (shown.width <= 1 && shown.height <= 1), JSON.stringify(shown));
  });

  it('says the screen a key opens, then the zone the keys go to', async () => {
    await page.keyboard.press('Escape');
    await waitForTitle(page, 'Módulo 6153 - kivmenu');
    await page.keyboard.press('Escape');
    await waitForTitle(page, kMain);
    // Back where the module was opened from, as a browser's Back goes.
    await waitFor(async () => (await zoneText(page)) === 'Módulo 6153', 'Módulo 6153');
    for (const [key, label] of [['ArrowLeft', 'Módulo 6152'], ['ArrowRight', 'Módulo 6153']]) {
      await page.keyboard.press(key);
      await waitFor(async () => (await zoneText(page)) === label, label);
    }
    await page.keyboard.press('Enter');
    await waitForTitle(page, 'Módulo 6153 - kivmenu');
    assert.equal(await zoneText(page), 'Módulo 6153');
    await page.keyboard.press('Tab');
    await waitFor(async () => (await zoneText(page)) === 'Volver', 'Volver');
  });

  it('has no fault axe-core finds', async () => {
    await page.addScriptTag({ path: axeScript });
    const { violations } = await page.evaluate(() => axe.run());
    assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target)}`), []);
  });
});

describe('the keys in and out of the canvas', () => {
  let page;
  let context;

  before(async () => ({ page, context } = await openMainMenu()));

  after(() => context?.close());

  it('takes the keys on the canvas after a click', async () => {
    const at = await onCanvas(page, { x: 320, y: 20 });  // on no zone
    await page.mouse.click(at.x, at.y);
    assert.equal(await focused(page), 'screen');
    await page.waitForTimeout(kQuietMs);  // the click is over before the key, as by hand
    await page.keyboard.press('ArrowDown');
    await waitFor(async () => (await zoneText(page)) === 'Módulo 6152', 'the first zone');
  });

  it('leaves for the next control after the last zone, and back before the first', async () => {
    await page.keyboard.press('ArrowLeft');  // the arrows go round, to the last zone
    await waitFor(async () => (await zoneText(page)) === 'Salir',
                  `the last zone; it says "${await zoneText(page)}", focus on ${await focused(page)}`);
    assert.equal(await focused(page), 'screen');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'fullscreen');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'screen');
    await page.keyboard.press('ArrowRight');
    await waitFor(async () => (await zoneText(page)) === 'Módulo 6152', 'the first zone');
    await page.keyboard.press('Shift+Tab');
    assert.notEqual(await focused(page), 'screen');
  });

  it('goes full screen and back with F, and with its button', async () => {
    const full = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.evaluate(() => document.getElementById('screen').focus());
    await page.keyboard.press('f');
    await waitFor(full, 'full screen');
    await page.keyboard.press('f');
    await waitFor(async () => !(await full()), 'the window again');
    await page.locator('#fullscreen').click();
    await waitFor(full, 'full screen from the button');
    await page.locator('#fullscreen').click();
    await waitFor(async () => !(await full()), 'the window again from the button');
  });

  it('draws a focus ring of two colours', async () => {
    await page.locator('#fullscreen').focus();
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'screen');
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.getElementById('frame'), '::after');
      return { outline: style.outlineColor, shadow: style.boxShadow, width: style.outlineWidth };
    });
    assert.equal(ring.outline, 'rgb(255, 255, 255)');
    assert.match(ring.shadow, /rgb\(0, 0, 0\)/);
    assert.ok(parseFloat(ring.width) >= 2, ring.width);
  });
});

describe('the browser\'s Back and Forward', () => {
  it('goes back a screen, leaves from the first one, and starts again on Forward', async () => {
    const { page, context } = await openMainMenu();
    try {
      const at = await onCanvas(page, kModule6152);
      await page.mouse.click(at.x, at.y);
      await waitForTitle(page, 'Módulo 6152 - kivmenu');
      await page.goBack({ waitUntil: 'commit' }).catch(() => null);
      await waitForTitle(page, kMain);
      // The module's own back zone takes its history entry back with it.
      await page.mouse.click(at.x, at.y);
      await waitForTitle(page, 'Módulo 6152 - kivmenu');
      assert.equal(await page.evaluate(() => history.state?.depth), 1);
      const back = await onCanvas(page, { x: 480, y: 370 });  // its "Volver"
      await page.mouse.click(back.x, back.y);
      await waitForTitle(page, kMain);
      await waitFor(() => page.evaluate(() => history.state?.depth === 0), 'the first entry');
      assert.ok(page.url().startsWith(url), page.url());
      // Back from the first screen leaves the page.
      await page.goBack();
      assert.equal(page.url(), 'about:blank');
      await page.goForward();
      await waitFor(() => page.evaluate(() => Module.web !== undefined), 'the program again');
      await waitForTitle(page, kMain);
      assert.equal(await page.evaluate(() => Module.exitStatus), null);
    } finally {
      await context.close();
    }
  });
});

// The canvas's box and the room for it above the bar, in CSS pixels, and how it is drawn.
function layout(page) {
  return page.evaluate(() => {
    const box = Module.canvas.getBoundingClientRect();
    const bar = document.getElementById('bar');
    const barBox = bar.getBoundingClientRect();
    const view = document.getElementById('view');
    return { width: box.width, height: box.height, top: box.top, barHeight: barBox.height,
             barBottom: barBox.bottom, fontSize: parseFloat(getComputedStyle(bar).fontSize),
             sharp: !view.hidden, viewWidth: view.width };
  });
}

describe('the page on phones and screens of every size', () => {
  const viewports = [[320, 568], [360, 800], [390, 844], [412, 915], [568, 320], [640, 400],
                     [800, 300], [800, 600], [1024, 768], [1280, 720], [1366, 768],
                     [1600, 1200], [1920, 1080], [2560, 1440], [3840, 2160]];
  for (const scale of [1, 2, 3]) {
    it(`fills at least 90% of the room, dropping no row, at device scale ${scale}`, async () => {
      let least = { fill: Infinity };
      const context = await browser.newContext({ viewport: { width: 320, height: 568 },
                                                 deviceScaleFactor: scale });
      const page = await context.newPage();
      await page.goto(url);
      await waitFor(() => page.evaluate(() => Module.web !== undefined), 'the program to start');
      try {
        for (const [width, height] of viewports) {
          await page.setViewportSize({ width, height });
          // The page refits on the resize event, which comes before the next frame.
          await page.evaluate(() => new Promise((resolve) =>
            requestAnimationFrame(() => requestAnimationFrame(resolve))));
          const shown = await layout(page);
          const what = `${width}x${height}@${scale}: ${JSON.stringify(shown)}`;
          const room = Math.min(width / 640, (height - shown.barHeight) / 480);
          const fill = shown.width / (640 * room);
          if (fill < least.fill) least = { fill, at: `${width}x${height}` };
          assert.ok(shown.width >= 0.9 * 640 * room - 0.5, what);
          assert.ok(shown.width <= width && shown.barBottom <= height + 0.5, what);
          assert.ok(shown.barHeight >= 2.5 * shown.fontSize - 0.5, `bar squeezed: ${what}`);
          // Whole device pixels to a picture pixel, or drawn from a whole multiple down.
          const devicePixels = shown.width * scale / 640;
          if (shown.sharp) {
            assert.ok(shown.viewWidth >= shown.width * scale - 0.5, what);
          } else {
            assert.ok(Math.abs(devicePixels - Math.round(devicePixels)) < 0.01, what);
          }
        }
        console.log(`device scale ${scale}: the least filled is ${least.at}, ` +
                    `${(100 * least.fill).toFixed(1)}% of the room`);
      } finally {
        await context.close();
      }
    });
  }

  it('is at least 351 CSS pixels wide on a 390x844 phone at device scale 3', async () => {
    const { page, context } = await openPage(kPhone);
    const shown = await layout(page);
    await context.close();
    assert.ok(shown.width >= 351, JSON.stringify(shown));
  });

  it('keeps the canvas still and the message on its line when the menu ends on a phone',
     async () => {
       const { page, context } = await openMainMenu({ viewport: { width: 320, height: 568 } });
       try {
         const before = await layout(page);
         await page.evaluate(() => document.getElementById('screen').focus());
         await page.keyboard.press('Shift+Tab');  // the last zone: Salir
         await page.keyboard.press('Enter');
         await waitFor(() => page.evaluate(() => Module.exitStatus !== null), 'the end');
         await page.evaluate(() => {
           document.getElementById('status').textContent =
             'El menú ha terminado con un error (1) (kivmenu: a message far too long for a phone).';
         });
         const ended = await layout(page);
         assert.equal(ended.top, before.top);
         assert.equal(ended.width, before.width);
         const line = await page.locator('#status').boundingBox();
         assert.ok(line.height <= ended.barHeight, JSON.stringify(line));
         assert.ok(line.y >= before.top + before.height, JSON.stringify(line));
       } finally {
         await context.close();
       }
     });
});

describe('touch', () => {
  let page;
  let context;
  let log;
  let cdp;

  before(async () => {
    ({ page, context, log } = await openMainMenu(kPhone));
    cdp = await context.newCDPSession(page);
  });

  after(() => context?.close());

  const touch = (type, points) =>
    cdp.send('Input.dispatchTouchEvent',
             { type, touchPoints: points.map(({ x, y }, id) => ({ x, y, id })) });
  const clicks = () => log.filter((line) => line.startsWith('click'));

  it('clicks nothing on a swipe from one zone to another', async () => {
    const from = await onCanvas(page, kModule6153);
    const to = await onCanvas(page, kModule6152);
    await touch('touchStart', [from]);
    for (let step = 1; step <= 5; step++) {
      await touch('touchMove', [{ x: from.x, y: from.y + (to.y - from.y) * step / 5 }]);
    }
    await touch('touchEnd', []);
    await page.waitForTimeout(500);
    assert.deepEqual(clicks(), []);
    // The finger moved the pointer: the zone it stopped on is named.
    assert.match(await zoneText(page), /Módulo 6152/);
  });

  it('clicks nothing when a second finger comes down, and moves only with the first', async () => {
    const first = await onCanvas(page, kModule6153);
    const second = await onCanvas(page, { x: 320, y: 100 });
    const exit = await onCanvas(page, { x: 560, y: 420 });  // Salir
    await touch('touchStart', [first]);
    await touch('touchStart', [first, second]);
    await touch('touchMove', [first, exit]);
    await page.waitForTimeout(500);
    assert.equal(await zoneText(page), 'Módulo 6153');
    await touch('touchEnd', [first]);
    await touch('touchEnd', []);
    await page.waitForTimeout(500);
    assert.deepEqual(clicks(), []);
  });

  it('clicks where a tap lands', async () => {
    const at = await onCanvas(page, kModule6153);
    await page.touchscreen.tap(at.x, at.y);
    await waitForTitle(page, 'Módulo 6153 - kivmenu');
    assert.deepEqual(clicks(), ['click menu zone 2']);
  });
});

describe('a visit with no network', () => {
  it('reloads from what the first visit kept', async () => {
    const { page, context } = await openMainMenu();
    try {
      const kept = () => page.evaluate(async () => {
        const cache = await caches.open('kivmenu');
        return (await cache.keys()).map((request) => new URL(request.url).pathname);
      });
      await waitFor(async () => {
        const paths = await kept();
        return ['/', '/kivmenu.js', '/kivmenu.wasm', '/menu/files.json', '/menu/mu.pcx'].every((p) =>
          paths.includes(p));
      }, 'the page and its menu to be kept');
      await context.setOffline(true);
      await page.reload();
      await waitForTitle(page, kMain);
      assert.equal(await page.evaluate(() => Module.exitStatus), null);
    } finally {
      await context.close();
    }
  });
});

describe('the page\'s own words and its menu\'s language', () => {
  const cases = [
    { query: '', lang: 'es', restart: 'Volver a empezar', fullscreen: 'Pantalla completa' },
    { query: '?menu=museum', lang: 'en', restart: 'Start again', fullscreen: 'Full screen' },
  ];
  for (const c of cases) {
    it(`speaks ${c.lang} for the menu of "${c.query}"`, async () => {
      const { page, context } = await openPage({}, c.query);
      try {
        await waitFor(() => page.evaluate((lang) => document.documentElement.lang === lang,
                                          c.lang), `lang ${c.lang}`);
        assert.equal(await page.locator('#restart').textContent(), c.restart);
        assert.equal(await page.locator('#fullscreen').textContent(), c.fullscreen);
      } finally {
        await context.close();
      }
    });
  }

  it('has a favicon, a description, a manifest that goes full screen, and its icons',
     async () => {
       const { page, context } = await openPage({}, '');
       try {
         const head = await page.evaluate(() => ({
           icon: document.querySelector('link[rel=icon]').href,
           description: document.querySelector('meta[name=description]').content,
           scheme: getComputedStyle(document.documentElement).colorScheme,
           manifest: document.querySelector('link[rel=manifest]').href,
         }));
         assert.ok(head.description.length > 20);
         assert.equal(head.scheme, 'dark');
         assert.equal((await fetch(head.icon)).headers.get('content-type'), 'image/png');
         const manifest = await (await fetch(head.manifest)).json();
         assert.equal(manifest.display, 'fullscreen');
         assert.equal(manifest.name, 'kivmenu');
         for (const icon of manifest.icons) {
           assert.ok((await fetch(new URL(icon.src, head.manifest))).ok, icon.src);
         }
       } finally {
         await context.close();
       }
     });
});
