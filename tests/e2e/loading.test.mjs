// Browser test of the loading: a cold visit reaches the menu having fetched only the boot files
// (the level and music packs come after it), a level opens, a second visit in the same browser
// moves under 100 kB over the network and reaches the menu, and so does an offline one (the
// service worker's cache). The connectivity probe asks the page's own origin: a cross-origin
// isolated page reaches the menu without any other host, and waits while its origin does not
// answer. Environment as stage.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;
const pageUrl = hook.pageUrl('notap');

let browser, context;
const consoleLines = [];
// Every request that went to the network (the page's and the service worker's own), in order.
let requests = [];
const encodings = {};  // file -> the Content-Encoding it came with from the network

before(async () => {
  browser = await hook.launch();
  context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  context.on('requestfinished', async (request) => {
    const response = await request.response();
    if (!response || response.fromServiceWorker()) return;  // answered from the worker's cache
    encodings[new URL(request.url()).pathname.split('/').pop()] = (await response.allHeaders())['content-encoding'] || '';
    const sizes = await request.sizes();
    requests.push({ file: new URL(request.url()).pathname.split('/').pop(), bytes: sizes.responseBodySize + sizes.responseHeadersSize,
      worker: !!request.serviceWorker() });
  });
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'loading-console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

async function openPage() {
  const page = await context.newPage();
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  await page.goto(pageUrl);
  return page;
}
const menuShown = (page) => page.waitForFunction(() => window.grooble && window.grooble.marks.menuShown, null, { timeout: 30000 });
const menuScreen = (page) => page.waitForFunction(() => window.grooble && (window.grooble.state().game || {}).screen === 'menu', null, { timeout: 30000 });
const bytes = (list) => list.reduce((n, r) => n + r.bytes, 0);

test('loading: boot files first, levels after the menu, cached second visit, offline', async (t) => {
  let info;
  await t.test('a cold visit reaches the menu with the boot files only; the packs follow', async () => {
    const page = await openPage();
    await menuShown(page);
    const beforeMenu = requests.map((r) => r.file);
    fs.writeFileSync(path.join(artifacts, 'loading-cold-before-menu.json'), JSON.stringify(requests, null, 1));
    info = await page.evaluate(() => fetch('build.json').then((r) => r.json()));
    const late = info.packs.map((p) => p.file);
    assert.ok(beforeMenu.includes(info.loading.file), 'the loading pack came before the menu: ' + beforeMenu.join(' '));
    assert.ok(beforeMenu.includes(info.boot.file), 'the boot pack came before the menu: ' + beforeMenu.join(' '));
    for (const file of late) assert.ok(!beforeMenu.includes(file), file + ' was fetched before the menu');
    // Chromium asks for Brotli; the server answers the code and the boot pack with the build's copies.
    for (const file of ['grooble-mt.wasm', 'grooble-mt.js', 'loader.js', info.loading.file, info.boot.file])
      assert.equal(encodings[file], 'br', file + ' came as ' + JSON.stringify(encodings[file]));
    await menuScreen(page);
    await page.waitForFunction(() => Object.values(window.grooble.packs()).every((s) => s === 'ready'), null, { timeout: 30000 });
    // The log fills from async handlers (two CDP round trips each) that can trail the last pack's
    // arrival: give them up to 5 s.
    for (let i = 0; i < 100 && !late.every((f) => requests.some((r) => r.file === f)); i++) await new Promise((r) => setTimeout(r, 50));
    const all = requests.map((r) => r.file);
    for (const file of late) assert.ok(all.includes(file), file + ' arrived after the menu');

    // A level opens (its pack is in).
    const mode = await page.evaluate(() => window.grooble.state().objects.map((o) => o.path)
      .find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p)));
    const point = await page.evaluate((m) => window.grooble.command({ point: m }), mode);
    await page.mouse.click(point.client[0], point.client[1]);
    await page.waitForFunction(() => {
      const g = window.grooble.state().game;
      return g.screen === 'stage' && g.stage && g.stage.slots.length > 0;
    }, null, { timeout: 20000 });
    // The service worker precaches the build once the packs are in.
    await page.waitForFunction(async (v) => (await caches.keys()).includes('grooble-' + v) && !!navigator.serviceWorker.controller,
      info.version, { timeout: 30000, polling: 200 }).catch(async () => {
      // The first visit's page is not controlled until it reloads; the cache is what matters.
      await page.waitForFunction(async (v) => (await caches.keys()).includes('grooble-' + v), info.version, { timeout: 30000, polling: 200 });
    });
    // Only the module this page runs is precached (a cross-origin isolated page: the threaded one).
    const cached = await page.evaluate(async (v) => {
      await navigator.serviceWorker.ready;  // installed: every file is in
      const cache = await caches.open('grooble-' + v);
      return (await cache.keys()).map((r) => new URL(r.url).pathname.split('/').pop());
    }, info.version);
    assert.ok(cached.includes('grooble-mt.wasm') && cached.includes('grooble-mt.js'), 'the threaded module is precached: ' + cached.join(' '));
    for (const file of info.modules.grooble) assert.ok(!cached.includes(file), file + ' (the other module) was precached');
    for (const file of info.precache) assert.ok(cached.includes(file), file + ' was not precached');
    await page.close();
  });

  await t.test('a second visit moves under 100 kB and reaches the menu', async () => {
    requests = [];
    const page = await openPage();
    await menuScreen(page);
    await page.waitForFunction(() => Object.values(window.grooble.packs()).every((s) => s === 'ready'), null, { timeout: 30000 });
    const moved = bytes(requests);
    fs.writeFileSync(path.join(artifacts, 'loading-second-visit.json'), JSON.stringify(requests, null, 1));
    assert.ok(moved < 100000, `second visit moved ${moved} bytes: ${JSON.stringify(requests)}`);
    await page.close();
  });

  await t.test('offline, a visit still reaches the menu from the cache', async () => {
    await context.setOffline(true);
    const page = await openPage();
    await menuScreen(page);
    await page.screenshot({ path: path.join(artifacts, 'loading_offline_menu.png') });
    await page.close();
    await context.setOffline(false);
  });
});

test('probe: the page asks its own origin and waits while it does not answer', async (t) => {
  // No service worker, so the page's own requests are the ones routed.
  const probeContext = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
  const origins = new Set();
  let probes = 0;
  probeContext.on('request', (r) => {
    const u = new URL(r.url());
    origins.add(u.origin);
    if (u.searchParams.has('probe')) probes++;
  });
  const open = async () => {
    const page = await probeContext.newPage();
    page.on('console', (m) => consoleLines.push(m.text()));
    await page.goto(hook.url + '?notap');  // the default probe address
    return page;
  };
  const waiting = (s) => (s.objects || []).some((o) => o.path === 'LoadingScreen/Status');
  try {
    await t.test('cross-origin isolated, no outside host: the menu shows', async () => {
      const page = await open();
      assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
      await menuScreen(page);
      assert.deepEqual([...origins], [new URL(hook.url).origin]);
      assert.ok(probes > 0, 'the probe asked the page\'s origin');
      await page.close();
    });
    await t.test('its own origin stops answering: the waiting message, then the menu once it answers', async () => {
      await probeContext.route((u) => u.searchParams.has('probe'), (route) => route.abort('connectionrefused'));
      const page = await open();
      const s = await hook.waitFor(page, 'the waiting message', waiting, 30000);
      assert.notEqual((s.game || {}).screen, 'menu');
      await page.waitForTimeout(1000);
      assert.notEqual(((await hook.state(page)).game || {}).screen, 'menu', 'the game left the loading screen without a connection');
      await probeContext.unrouteAll();
      const answeredAt = Date.now();
      await menuScreen(page);
      // One probe period (5 s) and the scene switch.
      assert.ok(Date.now() - answeredAt < 9000, 'the menu came ' + (Date.now() - answeredAt) + ' ms after the origin answered again');
      assert.ok(!waiting(await hook.state(page)), 'the waiting message went away');
      await page.close();
    });
  } finally {
    await probeContext.close();
  }
});

test('on a slow link the loading screen starts before the boot pack is in; a level the player opens gets its pack first', async () => {
  const slowContext = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
  try {
    const page = await slowContext.newPage();
    page.on('console', (m) => consoleLines.push(m.text()));
    const cdp = await slowContext.newCDPSession(page);
    await cdp.send('Network.enable');
    // About 2 s a level pack: slow enough that a download is in flight when the level is opened.
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 1.5e6, uploadThroughput: 1e6 });
    await page.addInitScript(() => {
      window.readyOrder = [];
      setInterval(() => {
        const packs = window.grooble && window.grooble.packs ? window.grooble.packs() : {};
        for (const [name, state] of Object.entries(packs))
          if (state === 'ready' && !window.readyOrder.includes(name)) window.readyOrder.push(name);
      }, 20);
    });
    await page.goto(hook.pageUrl('notap'));
    await menuScreen(page);
    const info = await page.evaluate(() => fetch('build.json').then((r) => r.json()));
    // The loading screen's own art is a small pack of its own; the menu's boot pack comes during the bar.
    const marks = await page.evaluate(() => window.grooble.marks);
    assert.ok(info.pack < info.boot.bytes, `the loading pack (${info.pack} bytes) is smaller than the boot pack (${info.boot.bytes})`);
    assert.ok(marks.gameStarted < marks.bootReady, `the game started (${marks.gameStarted} ms) before the boot pack was in (${marks.bootReady} ms)`);
    assert.ok(marks.bootReady < marks.menuShown, 'the menu waited for the boot pack');
    const modes = (await hook.state(page)).objects.map((o) => o.path).filter((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
    // The last level in the queue; the first one is downloading now.
    const levels = info.packs.map((p) => p.name).filter((n) => modes.some((m) => m.endsWith('/Mode_' + n)));
    assert.ok(levels.length >= 2, 'two levels with packs: ' + levels.join(' '));
    const want = levels[levels.length - 1], first = levels[0];
    assert.equal(await page.evaluate((n) => window.grooble.packs()[n], first), 'loading');
    await hook.click(page, 'Canvas/Menu/ModeList/Content/Mode_' + want);
    await hook.waitFor(page, 'the stage of the opened level', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0, 30000);
    const late = (order) => order.filter((n) => n !== info.boot.name);
    const order = late(await page.evaluate(() => window.readyOrder));
    assert.equal(order[0], want, 'the wanted pack came first: ' + order.join(' '));
    // The others follow it (the order is noted every 20 ms).
    await page.waitForFunction((n) => window.readyOrder.length === n, info.packs.length + 1, { timeout: 60000 });
    assert.deepEqual(late(await page.evaluate(() => window.readyOrder)).sort(), info.packs.map((p) => p.name).sort());
  } finally {
    await slowContext.close();
  }
});
