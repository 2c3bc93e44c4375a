// SPDX-License-Identifier: Zlib
// Keeps the page and the menu it runs for a visit with no network: whatever the page fetches
// from its own server is kept as it comes, and a request the network cannot answer is answered
// from what was kept. The network comes first, so that a new build is seen at once.
const kCache = "kivmenu";

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

const ownGet = (request) =>
  request.method === "GET" && new URL(request.url).origin === self.location.origin;

async function keep(request, response) {
  if (!response.ok || response.status !== 200) return;
  const cache = await caches.open(kCache);
  await cache.put(request, response);
}

async function fetchAndKeep(request) {
  try {
    const response = await fetch(request);
    await keep(request, response.clone());
    return response;
  } catch (error) {
    const kept = await caches.match(request, { ignoreVary: true }) ??
                 (request.mode === "navigate" ? await caches.match(request, { ignoreSearch: true })
                                              : undefined);
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  if (ownGet(event.request)) event.respondWith(fetchAndKeep(event.request));
});

// What the page fetched before this worker took it over: it sends the addresses once the
// worker is ready. The reply says they are kept.
self.addEventListener("message", (event) => {
  const addresses = (event.data?.keep ?? []).filter((url) => ownGet(new Request(url)));
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await Promise.all(addresses.map(async (url) => {
      if (!(await cache.match(url))) await keep(new Request(url), await fetch(url));
    }));
    event.source?.postMessage({ kept: addresses.length });
  })().catch((error) => console.warn("not kept: " + error)));
});
