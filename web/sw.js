// Grooble Mix service worker: precaches every file build.json lists ("precache", written by
// web/tools/manifest.py) under a cache named after the build's version, serves them from that
// cache, and deletes the caches of older builds once it takes over. The page registers it as
// sw.js?v=<version>, so a new build installs a new worker. The page and build.json go to the
// network first (a new build shows at once; a 304 costs a few hundred bytes) and fall back to
// the cache offline. Responses are stored whole, headers included.
'use strict';
const PREFIX = 'grooble-';
const VERSION = new URL(self.location).searchParams.get('v') || 'dev';
const CACHE = PREFIX + VERSION;
const scope = () => new URL(self.registration.scope);
// Answered from the network while there is one.
const FRESH = new Set(['', 'index.html', 'build.json']);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const info = await (await fetch('build.json', { cache: 'no-cache' })).json();
    if (info.version !== VERSION) throw new Error('build.json is version ' + info.version + ', this worker ' + VERSION);
    const cache = await caches.open(CACHE);
    await cache.addAll(['./', 'build.json'].concat(info.precache || []));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

function relativePath(url) {
  const base = scope();
  return url.origin === base.origin && url.pathname.startsWith(base.pathname) ? url.pathname.slice(base.pathname.length) : null;
}

async function networkFirst(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok && request.method === 'GET') cache.put(request, response.clone());
    return response;
  } catch (e) {
    const hit = await cache.match(request, { ignoreSearch: true });
    if (hit) return hit;
    throw e;
  }
}

async function cacheFirst(request) {
  const hit = await caches.match(request, { cacheName: CACHE });
  return hit || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const path = relativePath(url);
  if (path === null) return;  // other origins go their own way
  if (request.mode === 'navigate' || FRESH.has(path)) event.respondWith(networkFirst(request));
  else event.respondWith(cacheFirst(request));
});
