// Per-frame main-thread cost of the web game on a full stage, drawn by WebGL (the draw list)
// and by the software rasterizer (its frame uploaded as one texture), at 1x and with CDP CPU
// throttling 4x. "frame" is the game's whole frame (update, draw list, raster or GL calls);
// the GPU's own work runs in Chromium's GPU process (SwiftShader here) and is not counted.
// Prints a table; not part of CI's pass/fail.
//   NODE_PATH=tests/e2e/node_modules node bench/web/render_bench.mjs http://127.0.0.1:8080/
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(path.resolve(process.env.NODE_PATH || '.', 'x.js'));
const { chromium } = require('playwright-core');
const url = process.argv[2] || 'http://127.0.0.1:8080/';
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath: process.env.GROOBLE_CHROMIUM || '/usr/bin/chromium', args });

async function fullStage(page) {
  const state = () => page.evaluate(() => window.grooble.state());
  const until = async (pred) => { for (let i = 0; i < 300; i++) { const s = await state(); if (pred(s)) return s; await page.waitForTimeout(100); } throw new Error('timed out'); };
  let s = await until((s) => s.game.screen === 'menu');
  const mode = s.objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
  await page.evaluate((m) => window.grooble.tap(m), mode);
  s = await until((s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
  await page.waitForTimeout(2000);
  s = await state();
  const icons = s.objects.map((o) => o.path).filter((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p));
  const slots = s.game.stage.slots.map((x) => x.path);
  for (let i = 0; i < slots.length && i < icons.length; i++) {
    await page.evaluate(([a, b]) => window.grooble.drag(a, b + '/DropSlot'), [icons[i], slots[i]]);
    await until((s) => s.game.stage.slots[i].character !== null).catch(() => {});
  }
  const placed = (await state()).game.stage.slots.filter((x) => x.character !== null).length;
  return `${placed}/${slots.length}`;
}

const rows = [];
for (const [present, width, height] of [['gpu', 1280, 720], ['soft', 1280, 720], ['gpu', 1920, 1080]]) {
  const ctx = await browser.newContext({ viewport: { width, height } });
  const page = await ctx.newPage();
  await page.goto(url + '?notap&set=probeUrl=build.json&present=' + present);
  await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
  const performers = await fullStage(page);
  await page.waitForTimeout(1000);
  const cdp = await ctx.newCDPSession(page);
  for (const rate of [1, 4]) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.waitForTimeout(1000);
    const a = await page.evaluate(() => window.grooble.stats());
    const t0 = Date.now();
    await page.waitForTimeout(4000);
    const b = await page.evaluate(() => window.grooble.stats());
    const frames = b.frames - a.frames, seconds = (Date.now() - t0) / 1000;
    rows.push({
      path: present, size: `${b.renderWidth}x${b.renderHeight}`, cpu: rate + 'x', performers,
      frameMs: ((b.frameMs - a.frameMs) / Math.max(1, frames)).toFixed(2),
      presentMs: ((b.presentMs - a.presentMs) / Math.max(1, b.presented - a.presented)).toFixed(2),
      fps: (frames / seconds).toFixed(1),
    });
  }
  await ctx.close();
}
console.log('path  size       cpu  performers  frame ms  of it present ms  fps');
for (const r of rows)
  console.log(`${r.path.padEnd(5)} ${r.size.padEnd(10)} ${r.cpu.padEnd(4)} ${String(r.performers).padEnd(11)} ${r.frameMs.padStart(8)}  ${r.presentMs.padStart(16)}  ${r.fps.padStart(5)}`);
await browser.close();
