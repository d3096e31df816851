// The page kept on the device, for a visit without a network and a second visit at once: the
// page is answered from the browser's cache for the site (one cache, "array-exercise-" and the
// version, of one entry), and fetched again behind it, so that the copy kept is the one
// published at the last visit.
// A worker cannot be inside the page: this is the one file beside it that the page loads.
// kVersion is the page's own (filled in when the site is made): a page published anew is a
// new worker, which the browser installs at the next visit, with the new page in its cache;
// the caches of the versions before are removed then.
const kVersion = 'dev';
const kCache = `array-exercise-${kVersion}`;
const kPage = new URL('./', self.location).href;

async function fetchPage(cache) {
  const response = await fetch(kPage, { cache: 'no-cache' });
  if (response.ok) await cache.put(kPage, response.clone());
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then(fetchPage).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('array-exercise-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// Only the page itself (its folder's address or index.html, with any query, ?seed=N among
// them); everything else of the site goes to the network as it would without the worker.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  url.search = '';
  if (event.request.method !== 'GET' || (url.href !== kPage && url.href !== `${kPage}index.html`)) {
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(kPage);
    const fresh = fetchPage(cache);
    if (!kept) return fresh;
    event.waitUntil(fresh.catch(() => undefined));  // offline: the copy kept serves
    return kept;
  })());
});
