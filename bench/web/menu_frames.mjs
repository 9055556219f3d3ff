// Longest main-thread frames at the menu while the level packs arrive, in headless Chromium at
// 1x and 4x CPU (CDP Emulation.setCPUThrottlingRate), threaded and single-thread module:
// requestAnimationFrame gaps from the menu's first sight until the packs are done and 3 s (x the
// throttling) more, for the preloader's work after them. Reports, asserts nothing.
//   python3 web/serve.py --root build/web/site --port 8080 &
//   node bench/web/menu_frames.mjs http://127.0.0.1:8080/ [runs]   (THREADS=1,0 RATES=1,4)
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/e2e/package.json'));
const { chromium } = require('playwright-core');
const url = process.argv[2];
const runs = Number(process.argv[3] || 3);
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath: process.env.GROOBLE_CHROMIUM || '/usr/bin/chromium', args });
const out = [];
for (const threads of (process.env.THREADS || '1,0').split(',')) for (const rate of (process.env.RATES || '1,4').split(',').map(Number)) {
  const worst = [];
  for (let r = 0; r < runs; r++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(() => {
      window.__t = [];
      const tick = (t) => { window.__t.push(t); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.goto(url + '?notap&nosw&set=probeUrl=build.json' + (threads === '0' ? '&threads=0' : ''));
    const menuAt = (await (await page.waitForFunction(() => {
      const g = window.grooble;
      if (!g || !g.marks || !g.marks.gameStarted) return false;
      const p = g.command({ point: 'Canvas/Menu/ModeList' });
      return p.ok ? performance.now() : false;
    }, null, { timeout: 120000, polling: 50 })).jsonValue());
    await page.waitForFunction(() => window.grooble.marks.packsDone, null, { timeout: 120000, polling: 100 });
    await page.waitForTimeout(3000 * rate);
    const res = await page.evaluate((m) => {
      const t = window.__t.filter((x) => x >= m);
      const gaps = [];
      for (let i = 1; i < t.length; i++) gaps.push(t[i] - t[i - 1]);
      gaps.sort((a, b) => b - a);
      return { top: gaps.slice(0, 5).map((g) => Math.round(g)), frames: gaps.length, isolated: self.crossOriginIsolated };
    }, menuAt);
    worst.push(res);
    await context.close();
  }
  const maxes = worst.map((w) => w.top[0]).sort((a, b) => a - b);
  out.push({ threads, rate, medianLongestMs: maxes[Math.floor(maxes.length / 2)], runs: worst });
  console.log(JSON.stringify(out[out.length - 1]));
}
await browser.close();
