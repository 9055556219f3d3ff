// Grooble Mix service worker: precaches every file build.json lists ("precache", written by
// web/tools/manifest.py) under a cache named after the build's version, serves them from that
// cache, and deletes the caches of older builds once it takes over. The page registers it as
// sw.js?v=<version>, so a new build installs a new worker. Files named by their content hash
// (NAME.<12 hex>.EXT) come from the cache; everything else (page, code, build.json) goes to the
// network first, so a new build's page never runs with the old build's code (a 304 costs a few
// hundred bytes), and falls back to the cache offline. Responses are stored whole, headers
// included.
'use strict';
const PREFIX = 'grooble-';
const VERSION = new URL(self.location).searchParams.get('v') || 'dev';
const CACHE = PREFIX + VERSION;
const scope = () => new URL(self.registration.scope);
// The bytes behind a hashed name never change.
const HASHED = /\.[0-9a-f]{12}\.[A-Za-z0-9]+$/;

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
  if (HASHED.test(path)) event.respondWith(cacheFirst(request));
  else event.respondWith(networkFirst(request));
});

// A reminder the game showed (its tag starts with "grooble-reminder-"): a tap brings the game's
// tab forward, or opens the game when no tab is left.
self.addEventListener('notificationclick', (event) => {
  if (!event.notification.tag || !event.notification.tag.startsWith('grooble-reminder-')) return;
  event.notification.close();
  event.waitUntil((async () => {
    const tabs = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    for (const tab of tabs)
      if (tab.url.startsWith(scope().href) && 'focus' in tab) return tab.focus();
    return self.clients.openWindow(scope().href);
  })());
});
