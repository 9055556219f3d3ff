// Grooble Mix service worker: precaches every file build.json lists ("precache", written by
// web/tools/manifest.py, plus the files of the one module the page runs, "modules"), each
// hashed file only when it matches its name, under a cache named after the build's version,
// serves them from that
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

// The module the page runs (grooble or grooble-mt, `code` in the worker's address): only its
// files are precached; the other one is fetched, and then kept, if a page ever asks for it.
const CODE = new URL(self.location).searchParams.get('code');

// True when the bytes of a hashed file match the 12 hex digits of SHA-256 in its name.
async function matchesName(path, buffer) {
  const m = /\.([0-9a-f]{12})\.[A-Za-z0-9]+$/.exec(path);
  if (!m) return true;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest.subarray(0, 6), (b) => b.toString(16).padStart(2, '0')).join('') === m[1];
}

// Fetches a file for the cache. A hashed file that does not match its name (an error page or a
// cut download kept by the disk cache) is fetched once more past that cache, and never stored
// while it does not match: null then.
async function fetchChecked(path, first = 'default') {
  for (const mode of first === 'reload' ? ['reload'] : [first, 'reload']) {
    const response = await fetch(path, { cache: mode });
    if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
    if (!HASHED.test(path) || (await matchesName(path, await response.clone().arrayBuffer()))) return response;
    console.warn('grooble sw: ' + path + ' does not match its hash');
  }
  return null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const info = await (await fetch('build.json', { cache: 'no-cache' })).json();
    if (info.version !== VERSION) throw new Error('build.json is version ' + info.version + ', this worker ' + VERSION);
    const modules = info.modules || {};
    const code = Object.keys(modules).includes(CODE) ? [CODE] : Object.keys(modules);
    const files = ['./', 'build.json'].concat(info.precache || [], ...code.map((name) => modules[name]));
    const cache = await caches.open(CACHE);
    await Promise.all(files.map(async (path) => {
      const response = await fetchChecked(path);
      if (response) await cache.put(path, response);
    }));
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

// A request that asks for no store (the connectivity probe) is never stored, and offline it is
// answered only by a cached copy of that very address: the probe's own query matches nothing,
// so an offline page is seen as offline.
async function networkFirst(request) {
  const cache = await caches.open(CACHE);
  const keep = request.cache !== 'no-store';
  try {
    const response = await fetch(request);
    if (response.ok && keep) cache.put(request, response.clone());
    return response;
  } catch (e) {
    const hit = await cache.match(request, { ignoreSearch: keep });
    if (hit) return hit;
    throw e;
  }
}

// A hashed file missing from the cache (one that failed its hash at install) is fetched and,
// when it matches its name, kept. A page's 'reload' (its copy did not match) goes past the cache.
async function cacheFirst(request) {
  const reload = request.cache === 'reload';
  const hit = reload ? null : await caches.match(request, { cacheName: CACHE });
  if (hit) return hit;
  const response = await fetchChecked(request.url, reload ? 'reload' : 'default').catch(() => null);
  if (!response) return fetch(request);
  if (response.ok) (await caches.open(CACHE)).put(request, response.clone());
  return response;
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
