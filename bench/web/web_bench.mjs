// Measures the served web game the way a phone player feels it, in headless Chromium at 1x and
// 4x CPU throttling (CDP Emulation.setCPUThrottlingRate):
// - sizes: what the server sends for each file of the site, gzipped as it sends it;
// - load: page load to the home menu, cold (fresh browser context) and warm (a second visit in
//   the same context, so the HTTP cache and any service worker persist), locally and at
//   10 Mbit/s + 40 ms; the bytes that came over the network before the menu showed (both the
//   slow link and the count are a proxy's in front of the server, so they cover a service
//   worker too);
// - stage: the first level with six performers, held: frames a second, main-thread busy share
//   (CDP Performance TaskDuration over wall time), output frames played as silence; and, on the
//   build with function names, the sampled share of the software rasterizer in a frame.
// Prints a markdown table (figure, 1x, 4x) and writes the figures as JSON. Not part of CI.
//   node web_bench.mjs --url URL --site DIR [--prof-url URL --raster-names FILE] [--json FILE]
//                      [--quick] [--only sizes|load|stage|record|video]... [--compare OLD.json]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.env.NODE_PATH || '.', 'x.js'));
const { chromium } = require('playwright-core');

function parseArgs(argv) {
  const o = { only: [], quick: false, json: 'build/bench-web.json' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i], next = () => {
      if (i + 1 >= argv.length) throw new Error(a + ' needs a value');
      return argv[++i];
    };
    if (a === '--url') o.url = next();
    else if (a === '--site') o.site = next();
    else if (a === '--prof-url') o.profUrl = next();
    else if (a === '--raster-names') o.rasterNames = next();
    else if (a === '--json') o.json = next();
    else if (a === '--compare') o.compare = next();
    else if (a === '--docs') o.docs = next();
    else if (a === '--from') o.from = next();
    else if (a === '--quick') o.quick = true;
    else if (a === '--hold') {
      o.hold = Number(next());
      if (!(o.hold >= 1 && o.hold <= 600)) throw new Error('--hold takes seconds from 1 to 600');
    }
    else if (a === '--only') o.only.push(...next().split(','));
    else if (a === '--video-copy') {
      o.videoCopy = next();
      if (!['full', 'half', 'direct'].includes(o.videoCopy)) throw new Error('--video-copy takes full, half or direct');
    }
    else if (a === '--video-budget') {
      o.videoBudget = Number(next());
      if (!(o.videoBudget >= 0 && o.videoBudget <= 1)) throw new Error('--video-budget takes a share from 0 to 1');
    }
    else throw new Error('unknown option ' + a);
  }
  if (!o.from && (!o.url || !o.site)) throw new Error('--url and --site are required (or --from JSON)');
  for (const p of o.only) if (!['sizes', 'load', 'page', 'stage', 'record', 'video'].includes(p)) throw new Error('--only takes sizes, load, page, stage, record or video, not ' + p);
  if (!o.only.length) o.only = ['sizes', 'load', 'page', 'stage', 'record', 'video'];
  return o;
}
const opt = parseArgs(process.argv.slice(2));
const RATES = [1, 4];
const HOLD_S = opt.hold || (opt.quick ? 5 : 30);  // the full stage is held this long
const SETTLE_S = opt.quick ? 1.5 : 4;         // after throttling starts, before the hold
const PROFILE_S = opt.quick ? 2 : 5;          // sampled for the raster share
const COLD_RUNS = opt.quick ? 1 : 3;          // each cold run is followed by one warm visit
const PERFORMERS = 6;
// 2 Mbit/s, 150 ms latency: a slow phone link.
const SLOWER_NET = { latencyMs: 150, bytesPerSecond: 2.5e5 };
const HINT_S = 10;  // frames counted behind the portrait hint
const DESKTOP = { viewport: { width: 1350, height: 940 } };  // Lighthouse's desktop window
const PHONE = { viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true };  // and its phone
// 10 Mbit/s, 40 ms latency, made by the proxy (requests carry no bodies to speak of).
const SLOW_NET = { latencyMs: 40, bytesPerSecond: 1.25e6 };
const TIMEOUT_MS = 120000;
const failures = [];  // figures that could not be measured: reported, and the run fails

const kb = (n) => (n / 1024).toFixed(1) + ' KiB';
const mib = (n) => (n / 1048576).toFixed(2) + ' MiB';
const log = (...a) => console.error('bench:', ...a);
const median = (xs) => {
  const v = xs.filter((x) => x !== null && x !== undefined && !Number.isNaN(x)).sort((a, b) => a - b);
  return v.length ? v[(v.length - 1) >> 1] : null;
};

// ---------------------------------------------------------------------------------------------
// Sizes: every file of the site, as the server sends it (web/serve.py gzips at level 6 unless
// the result saves under 5 %, and never PNG/OGG).
const NO_GZIP = new Set(['.png', '.ogg', '.jpg', '.jpeg', '.webp', '.gz']);
function siteFiles(dir, base = '') {
  const out = [];
  for (const e of fs.readdirSync(path.join(dir, base), { withFileTypes: true })) {
    const rel = base ? base + '/' + e.name : e.name;
    if (e.isDirectory()) out.push(...siteFiles(dir, rel));
    else out.push(rel);
  }
  return out.sort();
}
// `br`: the build's Brotli copy (NAME.br, web/tools/precompress.py), which the server sends a
// browser that accepts it when it is of the file's version; `sent` is what Chromium gets.
function sizes(site) {
  const files = siteFiles(site).filter((f) => !f.endsWith('.br')).map((f) => {
    const raw = fs.readFileSync(path.join(site, f));
    const ext = path.extname(f).toLowerCase();
    let gzipped = raw.length;
    if (!NO_GZIP.has(ext)) {
      const z = zlib.gzipSync(raw, { level: 6 }).length;
      if (z < raw.length * 0.95) gzipped = z;
    }
    let br = null;
    try {
      const b = fs.statSync(path.join(site, f + '.br'));
      if (b.mtimeMs === fs.statSync(path.join(site, f)).mtimeMs) br = b.size;
    } catch { /* none */ }
    const sent = br ?? gzipped;
    const kind = /\.(wasm|m?js|html|css)$/.test(f) ? 'code'
      : /^(icon[^/]*|apple-touch-icon[^/]*|favicon[^/]*|[^/]*\.webmanifest|build\.json)$/.test(f) ? 'page' : 'assets';
    return { file: f, raw: raw.length, gzipped, br, sent, kind };
  });
  const sum = (kind, k) => files.filter((f) => f.kind === kind).reduce((a, f) => a + f[k], 0);
  const one = (name) => files.find((f) => f.file === name);
  const lines = [];
  for (const name of ['grooble.wasm', 'grooble-mt.wasm', 'grooble.js', 'grooble-mt.js']) {
    const f = one(name);
    if (f) lines.push('size  ' + name.padEnd(18) + kb(f.raw) + ' raw, ' + kb(f.gzipped) + ' gzipped' + (f.br ? ', ' + kb(f.br) + ' brotli' : ''));
  }
  lines.push('size  code total        ' + kb(sum('code', 'raw')) + ' raw, ' + kb(sum('code', 'gzipped')) + ' gzipped, ' +
    kb(sum('code', 'sent')) + ' as sent to Chromium (budget 2 MiB)');
  const packs = files.filter((f) => f.kind === 'assets');
  const packNames = packs.length === 1 ? packs[0].file : packs.length + ' files';
  lines.push('size  assets            ' + mib(sum('assets', 'raw')) + ' raw, ' + mib(sum('assets', 'sent')) +
    ' as sent (' + packNames + '; budget 20 MiB)');
  lines.push('size  page extras       ' + kb(sum('page', 'raw')) + ' raw, ' + kb(sum('page', 'sent')) + ' as sent (icons, manifest, build info)');
  return {
    lines,
    files,
    code: { raw: sum('code', 'raw'), gzipped: sum('code', 'gzipped'), sent: sum('code', 'sent') },
    wasm: Object.fromEntries(['grooble.wasm', 'grooble-mt.wasm'].filter(one).map((n) => [n, { raw: one(n).raw, gzipped: one(n).gzipped, br: one(n).br }])),
    assets: { raw: sum('assets', 'raw'), gzipped: sum('assets', 'gzipped'), sent: sum('assets', 'sent'), files: packs.length },
    page: { raw: sum('page', 'raw'), sent: sum('page', 'sent') },
  };
}

// ---------------------------------------------------------------------------------------------
// A pass-through proxy in front of the server that counts what the server sent (status line,
// headers and body, with times), to any client: the page's own CDP view misses what a service
// worker fetches in its own target. With `shape` set it is also the slow link, for every
// client alike (the page's Network.emulateNetworkConditions would not slow a service worker):
// `latencyMs` before each request goes on, and all responses share `bytesPerSecond`.
function startProxy(upstream) {
  const target = new URL(upstream);
  const agent = new http.Agent({ keepAlive: true });
  const sent = [];  // {t: Date.now(), bytes, url}
  const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));
  const proxy = { shape: null };
  let linkFree = 0;  // Date.now() when the shaped link has sent everything queued so far
  // `shape` is the request's own: a response still running when the link is reset keeps its pace.
  const transmit = (shape, bytes) => {
    const now = Date.now();
    linkFree = Math.max(now, linkFree) + (bytes / shape.bytesPerSecond) * 1000;
    return sleep(linkFree - now);
  };
  const server = http.createServer(async (req, res) => {
    const shape = proxy.shape;
    if (shape) await sleep(shape.latencyMs);
    // A client that goes away (a stopped download) frees the link at once, as a closed
    // connection does: nothing more of its answer is sent or counted.
    let gone = false;
    res.on('close', () => { if (!res.writableFinished) gone = true; });
    const up = http.request({ host: target.hostname, port: target.port, path: req.url, method: req.method, headers: req.headers, agent }, (ur) => {
      res.on('close', () => { if (gone) ur.destroy(); });
      let head = 'HTTP/1.1 ' + ur.statusCode + ' ' + (ur.statusMessage || '') + '\r\n';
      for (let i = 0; i < ur.rawHeaders.length; i += 2) head += ur.rawHeaders[i] + ': ' + ur.rawHeaders[i + 1] + '\r\n';
      let chain = (shape ? transmit(shape, head.length + 2) : Promise.resolve()).then(() => {
        sent.push({ t: Date.now(), bytes: head.length + 2, url: req.url });
        res.writeHead(ur.statusCode, ur.statusMessage, ur.rawHeaders);
      });
      ur.on('data', (chunk) => {
        ur.pause();
        chain = chain.then(async () => {
          for (let i = 0; i < chunk.length && !gone; i += 16384) {
            const piece = chunk.subarray(i, i + 16384);
            if (shape) await transmit(shape, piece.length);
            res.write(piece);
            sent.push({ t: Date.now(), bytes: piece.length, url: req.url });
          }
        }).then(() => ur.resume());
      });
      ur.on('end', () => { chain = chain.then(() => res.end()); });
      ur.on('error', () => res.destroy());
    });
    up.on('error', (e) => { if (!res.headersSent) res.writeHead(502); res.end(String(e)); });
    req.pipe(up);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(Object.assign(proxy, {
    url: 'http://127.0.0.1:' + server.address().port + target.pathname,
    sent,
    bytesBetween: (t0, t1) => sent.filter((x) => x.t >= t0 && x.t <= t1).reduce((a, x) => a + x.bytes, 0),
    lastAt: () => (sent.length ? sent[sent.length - 1].t : 0),
    close: () => new Promise((r) => { agent.destroy(); server.closeAllConnections(); server.close(r); }),
  }))));
}

// The server gzips a file on its first request and keeps the result: asking for every file
// once first keeps that one-off cost (about half a second for the pack) out of the first load.
async function primeServer(url, site) {
  for (const f of siteFiles(site)) {
    await new Promise((resolve) => {
      http.get(new URL(f, url), { headers: { 'Accept-Encoding': 'gzip' } }, (r) => { r.resume(); r.on('end', resolve); })
        .on('error', resolve);
    });
  }
}

// ---------------------------------------------------------------------------------------------
// In the page before any of its scripts: an animation-frame counter and the AudioContexts the
// page creates (their clocks count the output frames played).
const PAGE_PROBES = () => {
  window.__bench = { raf: 0, contexts: [] };
  const tick = () => { window.__bench.raf++; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (typeof Base !== 'function') continue;
    const Counted = class extends Base {
      constructor(...a) { super(...a); window.__bench.contexts.push(this); }
    };
    window[name] = Counted;
  }
};

// In the page before any of its scripts: every layout shift (all of them: nothing is pressed
// during a load, and the emulated viewport marks the first ones "after input") and every long
// main-thread task of the page's own (PerformanceObserver longtask, 50 ms and over).
const PAGE_WATCH = () => {
  window.__watch = { shift: 0, tasks: [] };
  try {
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__watch.shift += e.value; })
      .observe({ type: 'layout-shift', buffered: true });
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) {
        const own = !e.attribution || !e.attribution.length || ['window', 'self'].includes(e.attribution[0].containerType || e.attribution[0].name);
        if (own) window.__watch.tasks.push({ start: e.startTime, ms: e.duration });
      }
    }).observe({ type: 'longtask', buffered: true });
  } catch (e) { window.__watch.error = e.message; }
};
// Layout shift so far, and the longest own task that began before `untilMs` (page clock). A task
// that holds one of the bench's own state dumps (window.__benchDumps) is the bench's, not the page's.
const watched = (page, untilMs) => page.evaluate((until) => {
  const w = window.__watch || { shift: null, tasks: [] };
  const dumps = window.__benchDumps || [];
  const before = w.tasks.filter((t) => t.start < until && !dumps.some(([a, b]) => a >= t.start && b <= t.start + t.ms + 1));
  const longest = before.reduce((a, t) => (t.ms > a.ms ? t : a), { start: null, ms: 0 });
  return { shift: w.shift, longestTaskMs: longest.ms, longestTaskAtMs: longest.start, longTasks: before.length };
}, untilMs);

// Polls for the home menu cheaply: the menu's mode list found by path (well under a
// millisecond) gates the state dump (tens of milliseconds), which also runs every 0.5 s in case
// the menu's objects are named differently. Resolves with performance.now() at the first sight.
async function waitForMenu(page, timeout = TIMEOUT_MS) {
  const h = await page.waitForFunction(() => {
    const g = window.grooble;
    if (!g || !g.marks || !g.marks.gameStarted) return false;
    const at = performance.now();
    const probe = g.command({ point: 'Canvas/Menu/ModeList' });
    window.__benchPolls = (window.__benchPolls || 0) + 1;
    if (!probe.ok && window.__benchPolls % 20 !== 0) return false;
    const menu = g.state().game.screen === 'menu';
    (window.__benchDumps = window.__benchDumps || []).push([at, performance.now()]);
    return menu ? at : false;
  }, null, { timeout, polling: 25 });
  return h.jsonValue();
}

// Network traffic of one page, from its CDP session: where each response came from and the
// bytes that came over the network until `until` (Date.now()).
function watchNetwork(cdp) {
  const reqs = new Map();
  const get = (id) => {
    if (!reqs.has(id)) reqs.set(id, { url: '', source: 'network', chunks: [], finished: null, finishedAt: 0 });
    return reqs.get(id);
  };
  cdp.on('Network.requestWillBeSent', (e) => { get(e.requestId).url = e.request.url; });
  cdp.on('Network.requestServedFromCache', (e) => { get(e.requestId).source = 'memory cache'; });
  cdp.on('Network.responseReceived', (e) => {
    const r = get(e.requestId), res = e.response;
    r.status = res.status;
    if (res.fromServiceWorker) r.source = 'service worker';
    else if (res.fromDiskCache) r.source = 'disk cache';
    else if (res.fromPrefetchCache) r.source = 'prefetch cache';
    else if (r.source === 'network' && res.fromMemoryCache) r.source = 'memory cache';
  });
  cdp.on('Network.dataReceived', (e) => { get(e.requestId).chunks.push({ t: Date.now(), bytes: e.encodedDataLength }); });
  cdp.on('Network.loadingFinished', (e) => {
    const r = get(e.requestId);
    r.finished = e.encodedDataLength;
    r.finishedAt = Date.now();
  });
  return {
    summary(until) {
      const out = { network: 0, requests: 0, bySource: {}, files: [] };
      for (const r of reqs.values()) {
        if (r.url.startsWith('data:')) continue;
        const name = r.url.replace(/^[a-z]+:\/\/[^/]+\//, '').replace(/\?.*$/, '') || 'index.html';
        out.bySource[r.source] = (out.bySource[r.source] || 0) + 1;
        let bytes = 0;
        if (r.source === 'network') {
          bytes = r.finished !== null && r.finishedAt <= until ? r.finished
            : r.chunks.filter((c) => c.t <= until).reduce((a, c) => a + c.bytes, 0);
          out.network += bytes;
          out.requests++;
        }
        out.files.push({ file: name, source: r.source, status: r.status, bytes });
      }
      return out;
    },
  };
}

async function pageWithCdp(context, rate) {
  const page = await context.newPage();
  await page.addInitScript(PAGE_WATCH);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return { page, cdp, net: watchNetwork(cdp) };
}

// One visit to the menu: time from navigation to the menu (page clock), the game's load marks,
// bytes over the network (page view) and bytes the server sent (all clients).
async function visit(context, url, rate, net, proxy) {
  const { page, cdp, net: traffic } = await pageWithCdp(context, rate);
  proxy.shape = net;
  const t0 = Date.now();
  let menu;
  try {
    await page.goto(url + '?notap&set=probeUrl=build.json', { timeout: TIMEOUT_MS });
    menu = await waitForMenu(page);
  } finally {
    proxy.shape = null;
  }
  const t1 = Date.now();
  const marks = await page.evaluate(() => window.grooble.marks);
  const bytes = traffic.summary(t1);
  const w = await watched(page, menu);
  return {
    page, cdp,
    result: {
      menuMs: menu, wallMs: t1 - t0, downloadedMs: marks.downloaded ?? null, startedMs: marks.gameStarted ?? null,
      layoutShift: w.shift, longestTaskMs: w.longestTaskMs, longestTaskAtMs: w.longestTaskAtMs, longTasks: w.longTasks,
      marks,
      // Over the network to any client (the proxy's count); the page's own view beside it.
      networkBytes: proxy.bytesBetween(t0, t1), pageNetworkBytes: bytes.network, networkRequests: bytes.requests,
      sources: bytes.bySource, files: bytes.files,
    },
  };
}

// What a returning player's browser does between visits: a service worker, if the page
// registers one, finishes installing, and the server has been quiet for a second.
async function letTheVisitSettle(page, proxy) {
  await page.evaluate(() => new Promise((resolve) => {
    if (!navigator.serviceWorker || !navigator.serviceWorker.getRegistration) return resolve();
    navigator.serviceWorker.getRegistration().then((reg) => {
      if (!reg) return resolve();
      const done = setTimeout(resolve, 20000);
      navigator.serviceWorker.ready.then(() => { clearTimeout(done); resolve(); });
    }, resolve);
  })).catch(() => {});
  const end = Date.now() + 30000;
  while (Date.now() < end && Date.now() - proxy.lastAt() < 1000) await new Promise((r) => setTimeout(r, 200));
}

async function loadBench(browser, proxy) {
  const out = {};
  for (const rate of RATES) try {
    const cold = [], warm = [], slow = [];
    for (let i = 0; i < COLD_RUNS; i++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const first = await visit(context, proxy.url, rate, null, proxy);
      cold.push(first.result);
      await letTheVisitSettle(first.page, proxy);
      const sw = await first.page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller)).catch(() => false);
      await first.page.close();
      const second = await visit(context, proxy.url, rate, null, proxy);
      second.result.serviceWorkerBefore = sw;
      warm.push(second.result);
      await context.close();
      log(`load ${rate}x run ${i + 1}: cold ${first.result.menuMs.toFixed(0)} ms ${mib(first.result.networkBytes)}, ` +
        `warm ${second.result.menuMs.toFixed(0)} ms ${kb(second.result.networkBytes)}; longest own task before the menu ` +
        `${first.result.longestTaskMs.toFixed(0)} ms at ${first.result.longestTaskAtMs?.toFixed(0) ?? '-'} ms (marks ` +
        Object.entries(first.result.marks).map(([k, v]) => k + ' ' + v.toFixed(0)).join(', ') + ')');
    }
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const v = await visit(context, proxy.url, rate, SLOW_NET, proxy);
      slow.push(v.result);
      await context.close();
      log(`load ${rate}x at 10 Mbit/s: ${v.result.menuMs.toFixed(0)} ms ${mib(v.result.networkBytes)}`);
    }
    const pick = (runs) => {
      const m = median(runs.map((r) => r.menuMs));
      const chosen = runs.find((r) => r.menuMs === m);
      // Which file came from where, for the median run only (the JSON stays small).
      for (const r of runs) if (r !== chosen) delete r.files;
      return { menuMs: m, networkBytes: chosen.networkBytes, pageNetworkBytes: chosen.pageNetworkBytes,
        longestTaskMs: Math.max(...runs.map((r) => r.longestTaskMs ?? 0)), runs };
    };
    out[rate + 'x'] = { cold: pick(cold), warm: pick(warm), slow: pick(slow) };
  } catch (e) {
    failures.push(`load at ${rate}x: ${e.message}`);
    out[rate + 'x'] = { error: e.message };
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// What a player on a phone meets: the layout shift on Lighthouse's desktop and phone windows at
// 10 Mbit/s (the scripts arrive after the first paint), at 2 Mbit/s + 150 ms "Tap to start",
// the menu and a level opened the moment the menu shows, and the frames drawn behind the
// portrait hint.
async function pageBench(browser, proxy) {
  const out = {};
  for (const rate of RATES) try {
    const r = {};
    for (const [name, options] of [['desktop', DESKTOP], ['phone', PHONE]]) {
      const context = await browser.newContext(options);
      const v = await visit(context, proxy.url, rate, SLOW_NET, proxy);
      await v.page.waitForTimeout(500);
      r[name + 'Shift'] = (await watched(v.page, Infinity)).shift;
      await context.close();
    }
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const { page } = await pageWithCdp(context, rate);
      proxy.shape = SLOWER_NET;
      try {
        await page.goto(proxy.url + '?notap&set=probeUrl=build.json', { timeout: TIMEOUT_MS });
        const menuMs = await waitForMenu(page);
        // The level whose pack is queued last: the others would share the link with it.
        const mode = await page.evaluate(async () => {
          const info = await (await fetch('build.json')).json();
          const modes = window.grooble.state().objects.map((o) => o.path).filter((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
          const levels = info.packs.map((p) => modes.find((m) => m.endsWith('/Mode_' + p.name))).filter(Boolean);
          return levels[levels.length - 1];
        });
        const tapped = await page.evaluate((p) => { const r = window.grooble.tap(p); return { ok: r.ok, at: performance.now() }; }, mode);
        if (!tapped.ok) throw new Error('the first level could not be tapped');
        const stage = await page.waitForFunction(() => {
          const g = window.grooble.state().game;
          return g.screen === 'stage' && g.stage && g.stage.slots.length > 0 ? performance.now() : false;
        }, null, { timeout: TIMEOUT_MS, polling: 100 });
        const marks = await page.evaluate(() => window.grooble.marks);
        r.slower = { tapMs: marks.gameStarted, menuMs, levelMs: (await stage.jsonValue()) - tapped.at };
      } finally {
        proxy.shape = null;
      }
      await context.close();
    }
    {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const { page, cdp } = await pageWithCdp(context, rate);
      await cdp.send('Performance.enable');
      await page.goto(proxy.url + '?notap&set=probeUrl=build.json', { timeout: TIMEOUT_MS });
      await waitForMenu(page);
      await page.waitForTimeout(1000);
      const presented = () => page.evaluate(() => window.grooble.stats().presented);
      const m0 = (await cdp.send('Performance.getMetrics')).metrics, f0 = await presented(), t0 = Date.now();
      await page.waitForTimeout(HINT_S * 1000);
      const m1 = (await cdp.send('Performance.getMetrics')).metrics, f1 = await presented(), t1 = Date.now();
      const task = (m) => (m.find((x) => x.name === 'TaskDuration') || {}).value || 0;
      r.hint = { frames: f1 - f0, seconds: (t1 - t0) / 1000, busy: (task(m1) - task(m0)) / ((t1 - t0) / 1000) };
      await context.close();
    }
    out[rate + 'x'] = r;
    log(`page ${rate}x: shift ${r.desktopShift.toFixed(3)} / ${r.phoneShift.toFixed(3)}, 2 Mbit/s tap ${r.slower.tapMs.toFixed(0)} ms ` +
      `menu ${r.slower.menuMs.toFixed(0)} ms level ${r.slower.levelMs.toFixed(0)} ms, hint ${r.hint.frames} frames`);
  } catch (e) {
    failures.push(`page at ${rate}x: ${e.message}`);
    out[rate + 'x'] = { error: e.message };
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The full stage.
async function pollState(page, what, pred, timeout = 30000) {
  const end = Date.now() + timeout;
  let s;
  while (Date.now() < end) {
    s = await page.evaluate(() => window.grooble.state());
    if (pred(s)) return s;
    await page.waitForTimeout(250);
  }
  throw new Error('timed out waiting for ' + what + '; last: ' + JSON.stringify(s && s.game));
}

// Opens the first level with a real click (after a real click on "tap to start", so audio is
// unlocked) and fills up to six slots by dragging palette icons onto them.
async function fullStage(context, url) {
  const page = await context.newPage();
  await page.addInitScript(PAGE_PROBES);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url + '?set=probeUrl=build.json', { timeout: TIMEOUT_MS });
  await page.waitForFunction(() => window.grooble && window.grooble.marks && window.grooble.marks.gameStarted, null, { timeout: TIMEOUT_MS });
  // The first gesture anywhere unlocks audio; the overlay only asks for it.
  await page.click('#tap', { timeout: 15000 }).catch(() => page.mouse.click(640, 360));
  await page.waitForFunction(() => ['running', 'unavailable'].includes(window.grooble.audio().status), null, { timeout: 15000 }).catch(() => {});
  await waitForMenu(page);
  let s = await page.evaluate(() => window.grooble.state());
  const mode = s.objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
  if (!mode) throw new Error('the menu lists no level');
  const at = await page.evaluate((p) => window.grooble.command({ point: p }), mode);
  if (!at.ok) throw new Error(at.error);
  await page.mouse.click(at.client[0], at.client[1]);
  s = await pollState(page, 'the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
  // The slots rise one after another: wait until their count holds for a second.
  for (let last = -1, end = Date.now() + 15000; Date.now() < end;) {
    await page.waitForTimeout(1000);
    s = await page.evaluate(() => window.grooble.state());
    if (s.game.stage.slots.length === last) break;
    last = s.game.stage.slots.length;
  }
  const want = Math.min(PERFORMERS, s.game.stage.slots.length);
  const tried = new Set();  // an icon whose drop did not take is not tried again
  for (let attempt = 0; attempt < want * 3; attempt++) {
    s = await page.evaluate(() => window.grooble.state());
    const slots = s.game.stage.slots;
    const placed = new Set(slots.map((x) => x.character).filter(Boolean));
    if (placed.size >= want) break;
    const free = slots.find((x) => !x.character);
    const icon = s.objects.map((o) => /^Canvas\/StageScreen\/Palette\/Content\/Item_([^/]+)\/IconOn$/.exec(o.path))
      .find((m) => m && !placed.has(m[1]) && !tried.has(m[0]));
    if (icon) tried.add(icon[0]);
    if (!free || !icon) break;
    const r = await page.evaluate(([from, to]) => window.grooble.command({ drag: { from, to } }), [icon[0], free.path + '/DropSlot']);
    if (!r.ok) throw new Error(r.error);
    await page.waitForFunction(() => !window.grooble.command({ busy: true }).busy, null, { polling: 50 });
    await pollState(page, 'the drop', (s) => s.game.stage.slots.find((x) => x.path === free.path).character, 3000).catch(() => {});
  }
  s = await page.evaluate(() => window.grooble.state());
  const characters = s.game.stage.slots.map((x) => x.character).filter(Boolean);
  if (characters.length < want) log(`only ${characters.length} of ${want} performers placed (tried ${[...tried].join(', ')})`);
  // They sound once every placed character has a voice (they join on the loop's grid).
  const sounding = (s) => characters.every((c) => (s.voices || []).some((v) => String(v.clip).includes(c)));
  await pollState(page, 'the performers to sound', sounding, 40000).catch((e) => log(e.message));
  return { page, performers: characters, errors };
}

async function snapshot(page, cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
  const p = await page.evaluate(() => {
    const ctx = window.__bench.contexts.find((c) => c.state === 'running') || window.__bench.contexts[0];
    return {
      stats: window.grooble.stats(), audio: window.grooble.audio(), raf: window.__bench.raf,
      audioTime: ctx ? ctx.currentTime : null, sampleRate: ctx ? ctx.sampleRate : null, now: performance.now(),
    };
  });
  return { ...p, taskDuration: m.TaskDuration, timestamp: m.Timestamp };
}

async function stageHold(browser, url, rate) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { page, performers, errors } = await fullStage(context, url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.waitForTimeout(SETTLE_S * 1000);
  const a = await snapshot(page, cdp);
  await page.waitForTimeout(HOLD_S * 1000);
  const b = await snapshot(page, cdp);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const end = await page.evaluate(() => window.grooble.state());
  await context.close();
  const wall = (b.now - a.now) / 1000;
  const outputFrames = a.audioTime !== null && b.audioTime !== null ? (b.audioTime - a.audioTime) * b.sampleRate : null;
  const silent = (b.audio.underruns ?? 0) - (a.audio.underruns ?? 0);
  return {
    rate, holdSeconds: wall, performers,
    stillPlaced: end.game.stage ? end.game.stage.slots.filter((x) => x.character).length : 0,
    // Frames shown; the game's frame count or the page's animation frames if a presenter
    // does not count them.
    fps: [b.stats.presented - a.stats.presented, b.stats.frames - a.stats.frames, b.raf - a.raf]
      .find((n) => Number.isFinite(n)) / wall,
    gameFps: (b.stats.frames - a.stats.frames) / wall,
    rafFps: (b.raf - a.raf) / wall,
    busy: (b.taskDuration - a.taskDuration) / (b.timestamp - a.timestamp),
    // The game's own frames (update, draw list, drawing calls) as a share of the wall: the busy
    // share above also holds the browser's work for the page, which headless Chromium's software
    // GL (SwiftShader) does on the page's thread and a phone's GPU does in hardware.
    gameBusy: Number.isFinite(b.stats.frameMs) ? (b.stats.frameMs - a.stats.frameMs) / 1000 / wall : null,
    presentMsPerFrame: (b.stats.presentMs - a.stats.presentMs) / Math.max(1, b.stats.presented - a.stats.presented),
    silentFrames: silent,
    outputFrames,
    silentShare: outputFrames ? silent / outputFrames : null,
    present: b.stats.present,
    audio: b.audio,
    stats: b.stats,
    pageErrors: errors,
  };
}

// Sampled CPU profile of the held stage on the build with function names: the share of each
// frame spent with a software-rasterizer function on the main thread's stack.
async function rasterShare(browser, url, rate, rasterNames) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { page } = await fullStage(context, url);
  const cdp = await context.newCDPSession(page);
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.waitForTimeout(SETTLE_S * 1000);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
  const a = await page.evaluate(() => ({ now: performance.now(), frames: window.grooble.stats().presented ?? window.grooble.stats().frames }));
  await cdp.send('Profiler.start');
  await page.waitForTimeout(PROFILE_S * 1000);
  const { profile } = await cdp.send('Profiler.stop');
  const b = await page.evaluate(() => ({ now: performance.now(), frames: window.grooble.stats().presented ?? window.grooble.stats().frames }));
  await context.close();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const bare = (name) => name.replace(/\(.*$/, '');
  const names = new Set(rasterNames.map(bare));
  const isRaster = new Map();
  const rasterOnStack = (id) => {
    if (isRaster.has(id)) return isRaster.get(id);
    const n = byId.get(id);
    const v = names.has(bare(n.callFrame.functionName)) || (parent.has(id) && rasterOnStack(parent.get(id)));
    isRaster.set(id, v);
    return v;
  };
  let raster = 0, idle = 0, total = 0, named = 0;
  for (let i = 0; i < profile.samples.length; i++) {
    const dt = profile.timeDeltas[i + 1] ?? 0;
    const n = byId.get(profile.samples[i]);
    total += dt;
    if (n.callFrame.functionName === '(idle)') idle += dt;
    if (/^grooble::/.test(n.callFrame.functionName)) named += dt;
    if (rasterOnStack(n.id)) raster += dt;
  }
  const frames = Math.max(1, b.frames - a.frames);
  return {
    rate, frames, frameMs: (b.now - a.now) / frames, rasterMsPerFrame: raster / 1000 / frames,
    rasterShareOfWall: raster / total, idleShare: idle / total, namesFound: named > 0,
  };
}

async function stageBench(browser) {
  const out = {};
  let rasterNames = [];
  if (opt.profUrl && opt.rasterNames && fs.existsSync(opt.rasterNames))
    rasterNames = fs.readFileSync(opt.rasterNames, 'utf8').split('\n').filter(Boolean);
  for (const rate of RATES) try {
    const hold = await stageHold(browser, opt.url, rate);
    log(`stage ${rate}x: ${hold.fps.toFixed(1)} fps, busy ${(100 * hold.busy).toFixed(0)} %, silent ${hold.silentFrames}` +
      (hold.outputFrames ? ` of ${hold.outputFrames.toFixed(0)} output frames` : ''));
    let raster = null;
    if (rasterNames.length) {
      raster = await rasterShare(browser, opt.profUrl, rate, rasterNames);
      log(`stage ${rate}x raster: ${raster.rasterMsPerFrame.toFixed(1)} of ${raster.frameMs.toFixed(1)} ms a frame`);
    }
    out[rate + 'x'] = { ...hold, raster };
  } catch (e) {
    failures.push(`stage at ${rate}x: ${e.message}`);
    out[rate + 'x'] = { error: e.message };
  }
  return out;
}

// The full stage while its record button takes the mix: silent output frames, late starts and
// frames the take lost, over a hold at each CPU rate.
async function recordHold(browser, url, rate) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const { page, performers } = await fullStage(context, url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.waitForTimeout(SETTLE_S * 1000);
  const rec = (what) => page.evaluate((w) => window.grooble.command({ record_mix: w }), what);
  const a = await snapshot(page, cdp);
  await rec('start');
  const began = Date.now();
  while ((await rec('state')).phase !== 'recording' && Date.now() - began < 20000) await page.waitForTimeout(100);
  await page.waitForTimeout(HOLD_S * 1000);
  await rec('stop');
  let r;
  while ((r = await rec('state')).phase !== 'review' && Date.now() - began < 60000) await page.waitForTimeout(100);
  const b = await snapshot(page, cdp);
  const dump = await page.evaluate(() => window.grooble.state());
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await context.close();
  return {
    rate, performers: performers.length, takeSeconds: r.seconds, phase: r.phase,
    silentFrames: (b.audio.underruns ?? 0) - (a.audio.underruns ?? 0),
    lateStarts: (b.stats.audioLateStarts ?? 0) - (a.stats.audioLateStarts ?? 0),
    lostFrames: dump.game.recorder ? dump.game.recorder.lostFrames : null,
    outputFrames: a.audioTime !== null && b.audioTime !== null ? (b.audioTime - a.audioTime) * b.sampleRate : null,
    audio: b.audio,
  };
}

async function recordBench(browser) {
  const out = {};
  for (const rate of RATES) try {
    const r = await recordHold(browser, opt.url, rate);
    log(`record ${rate}x: a ${r.takeSeconds.toFixed(1)} s take, silent ${r.silentFrames} of ${(r.outputFrames ?? 0).toFixed(0)} ` +
      `output frames, ${r.lateStarts} late starts, ${r.lostFrames} frames lost from the take`);
    out[rate + 'x'] = r;
  } catch (e) {
    failures.push(`record at ${rate}x: ${e.message}`);
    out[rate + 'x'] = { error: e.message };
  }
  return out;
}

// The full stage while its record button takes a video (MediaRecorder over the canvas and the
// mixer's output): frame rate, main-thread busy share and silent output frames over the take,
// then how long the file takes after the take: the 2 s end card is recorded live, so what is
// left beyond it is the browser's finishing of the file.
// Cheaper pictures tried against the page's 1280 x 720 copy (--video-copy): "half" copies into
// 640 x 360; "direct" records the game canvas's own stream (no copy; the end card then holds
// the stage's last picture, so it is measured here only).
const VIDEO_COPY_TRIALS = (mode) => {
  const P = window.GroobleVideo.prototype, begin = P.begin;
  P.begin = function (title) {
    if (!begin.call(this, title)) return false;
    if (mode === 'half') {
      this.rec.width = 640;
      this.rec.height = 360;
      this.g.scale(0.5, 0.5);
      return true;
    }
    this.track.stop();
    this.track = this.canvas.captureStream(0).getVideoTracks()[0];
    const old = this.recorder;
    this.recorder = new MediaRecorder(new MediaStream([this.track, ...this.dest.stream.getAudioTracks()]),
      { mimeType: this.type, videoBitsPerSecond: 2500000, audioBitsPerSecond: 160000 });
    this.recorder.ondataavailable = old.ondataavailable;
    this.recorder.onstop = old.onstop;
    this.recorder.onerror = old.onerror;
    this.g = { fillRect() {}, drawImage() {}, fillText() {}, createLinearGradient: () => ({ addColorStop() {} }) };
    return true;
  };
};

async function videoHold(browser, url, rate) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
  const { page, performers } = await fullStage(context, url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.waitForTimeout(SETTLE_S * 1000);
  // The same stage just before, not recording: the figures to hold the recording's against.
  const a0 = await snapshot(page, cdp);
  await page.waitForTimeout(HOLD_S * 500);
  const b0 = await snapshot(page, cdp);
  const rec = (what) => page.evaluate((w) => window.grooble.command({ record_video: w }), what);
  // The page's own budget unless asked for another (1: pictures are never dropped).
  if (opt.videoBudget !== undefined) await page.evaluate((share) => { window.groobleVideo.budget.share = share; }, opt.videoBudget);
  if (opt.videoCopy && opt.videoCopy !== 'full') await page.evaluate(VIDEO_COPY_TRIALS, opt.videoCopy);
  await rec('start');
  const began = Date.now();
  while ((await rec('state')).phase !== 'recording' && Date.now() - began < 20000) await page.waitForTimeout(100);
  const a = await snapshot(page, cdp);
  await page.waitForTimeout(HOLD_S * 1000);
  const b = await snapshot(page, cdp);
  const copies = await page.evaluate(() => window.groobleVideo.copies);
  const dropped = await page.evaluate(() => window.groobleVideo.dropped);
  await rec('stop');
  let r;
  while ((r = await rec('state')).phase !== 'review' && Date.now() - began < 60000) await page.waitForTimeout(100);
  const saveAt = Date.now();
  await rec('save');
  while (!(r = await rec('state')).saved && !r.message && Date.now() - saveAt < 60000) await page.waitForTimeout(50);
  const saveMs = Date.now() - saveAt;
  const listed = await page.evaluate(() => window.grooble.savedVideos || []);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await context.close();
  const wall = (b.now - a.now) / 1000;
  const outputFrames = a.audioTime !== null && b.audioTime !== null ? (b.audioTime - a.audioTime) * b.sampleRate : null;
  return {
    rate, performers: performers.length, takeSeconds: r.seconds, saved: r.saved,
    error: dropped ? undefined : r.message || undefined, dropped: dropped || undefined, budget: opt.videoBudget,
    copy: opt.videoCopy || 'full',
    fps: (b.stats.presented - a.stats.presented) / wall,
    busy: (b.taskDuration - a.taskDuration) / (b.timestamp - a.timestamp),
    fpsBefore: (b0.stats.presented - a0.stats.presented) / ((b0.now - a0.now) / 1000),
    busyBefore: (b0.taskDuration - a0.taskDuration) / (b0.timestamp - a0.timestamp),
    silentFrames: (b.audio.underruns ?? 0) - (a.audio.underruns ?? 0),
    outputFrames,
    copyMsPerFrame: copies.count ? copies.ms / copies.count : null,
    copiesPerSecond: copies.count / ((b.now - a.now) / 1000), copies: copies.count,
    saveMs, finishMsPerVideoSecond: Math.max(0, saveMs - 2000) / Math.max(1, r.seconds + 2),
    file: listed[0] || null,
  };
}

async function videoBench(browser) {
  const out = {};
  for (const rate of RATES) try {
    const v = await videoHold(browser, opt.url, rate);
    log(`video ${rate}x: ${v.fps.toFixed(1)} fps, busy ${(100 * v.busy).toFixed(0)} %, silent ${v.silentFrames} while recording ` +
      `(${v.fpsBefore.toFixed(1)} fps, busy ${(100 * v.busyBefore).toFixed(0)} % just before); ` +
      (v.dropped ? `pictures dropped after ${v.copies} copies (${v.dropped}), sound kept`
                 : `file ${v.saveMs} ms after the take (2 s of card), ${v.file ? (v.file.bytes / 1e6).toFixed(2) + ' MB ' + v.file.type : 'none'}`));
    out[rate + 'x'] = v;
  } catch (e) {
    failures.push(`video at ${rate}x: ${e.message}`);
    out[rate + 'x'] = { error: e.message };
  }
  return out;
}

// The cost of presenting a frame at the menu with each presenter the page offers (?present=).
async function presentModes(browser) {
  const out = {};
  for (const mode of ['2d', 'gl']) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(opt.url + '?notap&set=probeUrl=build.json&present=' + mode, { timeout: TIMEOUT_MS });
    await waitForMenu(page);
    const a = await page.evaluate(() => window.grooble.stats());
    await page.waitForTimeout(opt.quick ? 1500 : 3000);
    const b = await page.evaluate(() => window.grooble.stats());
    await context.close();
    const frames = b.presented - a.presented;
    out[mode] = { present: b.present, frames, msPerFrame: (b.presentMs - a.presentMs) / Math.max(1, frames) };
    console.log('frame present ' + String(b.present).padEnd(6) + out[mode].msPerFrame.toFixed(3) + ' ms a frame at the menu, 1x (' +
      frames + ' frames, ?present=' + mode + ')');
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The table: figure, 1x, 4x (and the old figures beside them with --compare).
function rows(r) {
  const st = (rate) => {
    const x = r.stage && r.stage[rate + 'x'];
    if (!x || x.error) throw new Error('no figure');
    return x;
  };
  const ld = (rate) => {
    const x = r.load && r.load[rate + 'x'];
    if (!x || x.error) throw new Error('no figure');
    return x;
  };
  const any = (f) => { for (const k of RATES) try { return f(k); } catch { /* next rate */ } return '?'; };
  const s = (ms) => (ms === null || ms === undefined ? '-' : (ms / 1000).toFixed(2) + ' s');
  const bytes = (n) => (n === null || n === undefined ? '-' : n >= 1048576 ? mib(n) : kb(n));
  const ms = (x) => (x === null || x === undefined ? '-' : x.toFixed(0) + ' ms');
  const pct = (x) => (x === null || x === undefined ? '-' : (100 * x).toFixed(x < 0.1 ? 1 : 0) + ' %');
  const out = [];
  // id (stable, for --compare), label, then one cell a rate
  const add = (id, label, f) => out.push([id, label, ...RATES.map((rate) => { try { return f(rate); } catch { return '-'; } })]);
  if (r.stage) {
    add('fps', 'full stage (' + any((k) => st(k).performers.length) + ' performers), frames a second', (k) => st(k).fps.toFixed(1));
    add('busy', 'main thread busy, full stage', (k) => pct(st(k).busy));
    add('gameBusy', 'of that, the game\'s own frames', (k) => pct(st(k).gameBusy));
    add('silent', 'silent output frames, full stage held ' + any((k) => Math.round(st(k).holdSeconds)) + ' s', (k) =>
      st(k).silentFrames + (st(k).silentShare !== null ? ' (' + pct(st(k).silentShare) + ')' : ''));
    add('raster', 'software raster in a frame (sampled)', (k) => (st(k).raster ? st(k).raster.rasterMsPerFrame.toFixed(1) + ' of ' +
      st(k).raster.frameMs.toFixed(1) + ' ms' : '-'));
    add('present', 'presenting a frame (' + any((k) => st(k).present) + ')', (k) => st(k).presentMsPerFrame.toFixed(2) + ' ms');
  }
  if (r.load) {
    add('coldMenu', 'page load to menu, local, cold', (k) => s(ld(k).cold.menuMs));
    add('warmMenu', 'page load to menu, local, warm (repeat visit)', (k) => s(ld(k).warm.menuMs));
    add('coldBytes', 'bytes before the menu, cold', (k) => bytes(ld(k).cold.networkBytes));
    add('warmBytes', 'bytes before the menu, warm', (k) => bytes(ld(k).warm.networkBytes));
    add('slowMenu', 'page load to menu at 10 Mbit/s + 40 ms, cold (bytes)', (k) =>
      s(ld(k).slow.menuMs) + ' (' + bytes(ld(k).slow.networkBytes) + ')');
    add('longTask', 'longest main-thread task before the menu, local (of ' + COLD_RUNS + ' cold visits)', (k) => ms(ld(k).cold.longestTaskMs));
  }
  if (r.page) {
    const pg = (rate) => {
      const x = r.page[rate + 'x'];
      if (!x || x.error) throw new Error('no figure');
      return x;
    };
    add('shiftDesktop', 'layout shift to the menu at 10 Mbit/s, desktop 1350 x 940', (k) => pg(k).desktopShift.toFixed(3));
    add('shiftPhone', 'layout shift to the menu at 10 Mbit/s, phone 412 x 823', (k) => pg(k).phoneShift.toFixed(3));
    add('slowerTap', '2 Mbit/s + 150 ms: "Tap to start" shows', (k) => s(pg(k).slower.tapMs));
    add('slowerMenu', '2 Mbit/s + 150 ms: the menu shows', (k) => s(pg(k).slower.menuMs));
    add('slowerLevel', '2 Mbit/s + 150 ms: the last-queued level opened as the menu shows, until its stage', (k) => s(pg(k).slower.levelMs));
    add('hintFrames', 'frames drawn in ' + HINT_S + ' s behind the portrait hint (main thread busy)', (k) =>
      pg(k).hint.frames + ' (' + pct(pg(k).hint.busy) + ')');
  }
  if (r.record) {
    const rc = (rate) => {
      const x = r.record[rate + 'x'];
      if (!x || x.error) throw new Error('no figure');
      return x;
    };
    add('recordSilent', 'silent output frames while recording the full stage (take length)', (k) =>
      rc(k).silentFrames + ' (' + rc(k).takeSeconds.toFixed(1) + ' s)');
    add('recordLost', 'frames lost from the take; late starts', (k) => rc(k).lostFrames + '; ' + rc(k).lateStarts);
  }
  if (r.video) {
    const vd = (rate) => {
      const x = r.video[rate + 'x'];
      if (!x || x.error || (!x.file && !x.dropped)) throw new Error('no figure');
      return x;
    };
    const kept = (rate) => {
      const x = vd(rate);
      if (x.dropped) throw new Error('no file');
      return x;
    };
    add('videoFps', 'frame rate while recording a video of the full stage (just before, not recording)', (k) =>
      vd(k).fps.toFixed(1) + ' fps (' + vd(k).fpsBefore.toFixed(1) + ')');
    add('videoBusy', 'main thread busy while recording a video (just before)', (k) =>
      pct(vd(k).busy) + ' (' + pct(vd(k).busyBefore) + ')');
    add('videoSilent', 'silent output frames while recording a video', (k) => String(vd(k).silentFrames));
    add('videoCopy', 'main-thread time of one canvas copy into the recording (copies per second)', (k) =>
      vd(k).copyMsPerFrame.toFixed(2) + ' ms (' + vd(k).copiesPerSecond.toFixed(0) + ')');
    add('videoDropped', 'pictures dropped for the frame rate (after so many copies)', (k) =>
      vd(k).dropped ? 'yes (' + vd(k).copies + ')' : 'no');
    add('videoFinish', 'video file ready after the take (of which 2 s end card); per second of video beyond the card', (k) =>
      kept(k).saveMs + ' ms; ' + kept(k).finishMsPerVideoSecond.toFixed(0) + ' ms/s');
  }
  return out;
}
function table(r, old) {
  const now = rows(r);
  const before = old ? new Map(rows(old).map((x) => [x[0], x.slice(2)])) : null;
  const head = before ? ['measured', 'before 1x', 'before 4x', 'now 1x', 'now 4x'] : ['measured', '1x CPU', '4x CPU'];
  const lines = ['| ' + head.join(' | ') + ' |', '|' + head.map(() => '---').join('|') + '|'];
  for (const [id, label, ...cells] of now)
    lines.push('| ' + [label, ...(before ? before.get(id) || RATES.map(() => '-') : []), ...cells].join(' | ') + ' |');
  return lines.join('\n');
}

// The figures section of a doc, between the two marker lines, made from the run's JSON (and the
// older one beside it), so the doc's figures are never typed by hand.
const DOCS_BEGIN = '<!-- figures from bench/web/run --docs: generated, not edited by hand -->';
const DOCS_END = '<!-- end of the generated figures -->';
function docsBlock(r, old) {
  const day = (x) => String(x.when || '').slice(0, 10);
  const lines = [DOCS_BEGIN, '',
    `Measured ${day(r)} (headless Chromium ${r.browser || '?'}, local server, ${r.cpus} CPUs, load average ` +
    `${(r.loadAverageBefore ?? 0).toFixed(1)} before and ${(r.loadAverageAfter ?? 0).toFixed(1)} after` +
    (old ? `; "before": the code of ${day(old)}, measured the same way` : '') + '):', '', table(r, old), ''];
  const sz = r.sizes;
  if (sz) {
    const file = (pred) => sz.files.find((f) => pred(f.file));
    const cell = (n) => (n === null || n === undefined ? '-' : n >= 1048576 ? mib(n) : kb(n));
    lines.push('| download | raw | gzipped | as sent to Chromium (Brotli where the build made a copy) |', '|---|---|---|---|');
    for (const name of ['grooble.wasm', 'grooble-mt.wasm', 'grooble.js', 'grooble-mt.js']) {
      const f = file((x) => x === name);
      if (f) lines.push(`| ${name} | ${cell(f.raw)} | ${cell(f.gzipped)} | ${cell(f.sent)} |`);
    }
    lines.push(`| code: both modules, JS, page (a page loads one module) | ${cell(sz.code.raw)} | ${cell(sz.code.gzipped)} | ${cell(sz.code.sent)} |`);
    const loading = file((x) => /^loading\.[0-9a-f]{12}\.pack$/.test(x));
    if (loading) lines.push(`| loading pack (before the game starts) | ${cell(loading.raw)} | ${cell(loading.gzipped)} | ${cell(loading.sent)} |`);
    const boot = file((x) => /^boot\.[0-9a-f]{12}\.pack$/.test(x));
    if (boot) lines.push(`| boot pack${loading ? ' (during the loading bar)' : ''} | ${cell(boot.raw)} | ${cell(boot.gzipped)} | ${cell(boot.sent)} |`);
    lines.push(`| all packs (${sz.assets.files} files, budget 20 MiB) | ${cell(sz.assets.raw)} | ${cell(sz.assets.gzipped)} | ${cell(sz.assets.sent)} |`, '');
  }
  lines.push(DOCS_END);
  return lines.join('\n');
}
function writeDocs(file, r, old) {
  const text = fs.readFileSync(file, 'utf8');
  const a = text.indexOf(DOCS_BEGIN), b = text.indexOf(DOCS_END);
  if (a < 0 || b < a) throw new Error(file + ' has no generated figures section (the two marker lines)');
  fs.writeFileSync(file, text.slice(0, a) + docsBlock(r, old) + text.slice(b + DOCS_END.length));
  console.log('figures written into ' + file);
}

// ---------------------------------------------------------------------------------------------
if (opt.from) {
  const r = JSON.parse(fs.readFileSync(opt.from, 'utf8'));
  const old = opt.compare ? JSON.parse(fs.readFileSync(opt.compare, 'utf8')) : null;
  console.log(table(r, old));
  if (opt.docs) writeDocs(opt.docs, r, old);
  process.exit(0);
}
const result = { when: new Date().toISOString(), quick: opt.quick, holdSeconds: HOLD_S, coldRuns: COLD_RUNS,
  cpus: os.cpus().length, loadAverageBefore: os.loadavg()[0] };
if (opt.only.includes('sizes')) {
  const sz = sizes(opt.site);
  result.sizes = { code: sz.code, wasm: sz.wasm, assets: sz.assets, page: sz.page, files: sz.files };
  sz.lines.forEach((l) => console.log(l));
}
if (['load', 'page', 'stage', 'record', 'video'].some((k) => opt.only.includes(k))) {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({ executablePath: process.env.GROOBLE_CHROMIUM, args });
  result.browser = browser.version();
  await primeServer(opt.url, opt.site);
  const proxy = await startProxy(opt.url);
  try {
    if (opt.only.includes('load')) result.load = await loadBench(browser, proxy);
    if (opt.only.includes('page')) result.page = await pageBench(browser, proxy);
    if (opt.only.includes('stage')) {
      result.presenters = await presentModes(browser).catch((e) => { failures.push('presenters: ' + e.message); return null; });
      result.stage = await stageBench(browser);
    }
    if (opt.only.includes('record')) result.record = await recordBench(browser);
    if (opt.only.includes('video')) result.video = await videoBench(browser);
  } finally {
    await proxy.close();
    await browser.close();
  }
  const old = opt.compare ? JSON.parse(fs.readFileSync(opt.compare, 'utf8')) : null;
  result.loadAverageAfter = os.loadavg()[0];
  console.log('\nHeadless Chromium ' + result.browser + ', 1280 x 720, local server' + (opt.quick ? ' (quick run)' : '') +
    '; machine load average ' + result.loadAverageBefore.toFixed(1) + ' before, ' + result.loadAverageAfter.toFixed(1) +
    ' after, ' + result.cpus + ' CPUs');
  console.log(table(result, old));
  for (const [k, st] of Object.entries(result.stage || {}))
    if (!st.error) console.log(`${k}: audio ${JSON.stringify(st.audio)}; presenter ${st.present}; performers ${st.performers.join(' ')}`);
  if (result.load) {
    for (const k of Object.keys(result.load)) {
      const c = result.load[k].cold, w = result.load[k].warm;
      if (!c || !w) continue;
      const far = (x) => x.networkBytes > x.pageNetworkBytes * 1.05 + 4096;
      for (const [name, x] of [['cold', c], ['warm', w]])
        if (far(x))
          console.log(`note ${k} ${name}: of ${kb(x.networkBytes)} over the network before the menu the page fetched ` +
            `${kb(x.pageNetworkBytes)} itself; the rest went to another client (a service worker). Page requests by source: ` +
            JSON.stringify(x.runs.find((r) => r.files).sources));
    }
  }
}
fs.mkdirSync(path.dirname(opt.json), { recursive: true });
fs.writeFileSync(opt.json, JSON.stringify(result, null, 1) + '\n');
console.log('\nfigures: ' + opt.json);
if (opt.docs && !failures.length) writeDocs(opt.docs, result, opt.compare ? JSON.parse(fs.readFileSync(opt.compare, 'utf8')) : null);
if (failures.length) {
  for (const f of failures) console.error('bench: FAILED ' + f);
  process.exitCode = 1;
}
