// Load-time figures of the web game (bench/web/run): page load to the home menu and the bytes moved before it,
// for a cold visit (fresh browser profile) and a warm one (second visit, service worker in
// place), at 1x and 4x CPU throttling and on a 10 Mbit/s link with 40 ms latency (CDP).
// Reports, asserts nothing.
//   node bench/web/loading.mjs URL        (GROOBLE_CHROMIUM: the browser; needs playwright-core
//                                          from tests/e2e/node_modules)
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/e2e/package.json'));
const { chromium } = require('playwright-core');

const base = process.argv[2] || 'http://127.0.0.1:8080/';
const pageUrl = base + (base.includes('?') ? '&' : '?') + 'set=probeUrl=build.json&notap';
const executablePath = process.env.GROOBLE_CHROMIUM || '/usr/bin/chromium';
const only = process.env.GROOBLE_BENCH_ONLY;
const conditions = [
  { name: '1x, local', cpu: 1 },
  { name: '4x CPU, local', cpu: 4 },
  { name: '10 Mbit/s + 40 ms', cpu: 1, net: { latency: 40, bps: 10e6 } },
];

async function visit(context, condition) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (condition.cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: condition.cpu });
  if (condition.net) {
    await cdp.send('Network.enable');
    const perSecond = condition.net.bps / 8;
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: condition.net.latency,
      downloadThroughput: perSecond, uploadThroughput: perSecond });
  }
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.grooble && window.grooble.marks.menuShown, null, { timeout: 120000, polling: 20 });
  const marks = await page.evaluate(() => window.grooble.marks);
  // Bytes over the network (transferSize is 0 for what the worker or the HTTP cache answered)
  // of everything finished before the menu showed.
  const { bytes, files } = await page.evaluate(() => {
    const menu = window.grooble.marks.menuShown;
    const entries = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
      .filter((e) => e.responseEnd <= menu && e.transferSize > 0);
    return { bytes: entries.reduce((n, e) => n + e.transferSize, 0), files: entries.map((e) => e.name.split('/').pop()) };
  });
  if (process.env.GROOBLE_BENCH_VERBOSE) console.log(files.join(' '));
  await page.waitForFunction(() => Object.values(window.grooble.packs()).every((s) => s === 'ready'), null, { timeout: 120000 });
  const packsDone = await page.evaluate(() => window.grooble.marks.packsDone);
  await page.close();
  return { menu: marks.menuShown / 1000, started: marks.gameStarted / 1000, packs: packsDone / 1000, bytes };
}

const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, args, headless: true });
console.log('| condition | visit | game started | home menu | all packs in | bytes before menu |');
console.log('|---|---|---|---|---|---|');
for (const condition of conditions.filter((c) => !only || c.name.includes(only))) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  for (const kind of ['cold', 'warm']) {
    const r = await visit(context, condition);
    console.log(`| ${condition.name} | ${kind} | ${r.started.toFixed(2)} s | ${r.menu.toFixed(2)} s | ${r.packs.toFixed(2)} s | ${(r.bytes / 1024).toFixed(1)} KiB |`);
    if (kind === 'cold') {
      // The worker installs after the packs; the warm visit needs it active.
      const page = await context.newPage();
      await page.goto(base + 'build.json');
      await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.active, null, { timeout: 60000 });
      await page.close();
    }
  }
  await context.close();
}
await browser.close();
