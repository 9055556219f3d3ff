// Measures the served web game: gzipped sizes of code and assets (what the server sends),
// load-to-menu time over several cold loads, and the per-frame presenting cost of both
// presenters. Prints a table; not part of CI's pass/fail.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.env.NODE_PATH || '.', 'x.js'));
const { chromium } = require('playwright-core');
const [url, site] = process.argv.slice(2);
const kb = (n) => (n / 1024).toFixed(1) + ' KiB';
const mb = (n) => (n / 1048576).toFixed(2) + ' MiB';

const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 6 }).length;
const raw = (f) => fs.statSync(path.join(site, f)).size;
const code = ['grooble.wasm', 'grooble.js', 'loader.js', 'audio.js', 'audio-worklet.js', 'index.html', 'style.css'];
const codeRaw = code.reduce((a, f) => a + raw(f), 0), codeGz = code.reduce((a, f) => a + gz(f), 0);
console.log('size  grooble.wasm      ' + kb(raw('grooble.wasm')) + ' raw, ' + kb(gz('grooble.wasm')) + ' gzipped');
console.log('size  grooble.js        ' + kb(raw('grooble.js')) + ' raw, ' + kb(gz('grooble.js')) + ' gzipped');
console.log('size  code total        ' + kb(codeRaw) + ' raw, ' + kb(codeGz) + ' gzipped (budget 2 MiB)');
// The asset packs: boot (before the menu) and the late ones (web/tools/pack.py).
const info = JSON.parse(fs.readFileSync(path.join(site, 'build.json'), 'utf8'));
const packs = [info.boot.file, ...info.packs.map((p) => p.file)];
console.log('size  boot pack         ' + mb(raw(info.boot.file)) + ' raw, ' + mb(gz(info.boot.file)) + ' gzipped');
console.log('size  all packs         ' + mb(packs.reduce((a, f) => a + raw(f), 0)) + ' raw, ' + mb(packs.reduce((a, f) => a + gz(f), 0)) + ' gzipped (budget 20 MiB)');

const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath: process.env.GROOBLE_CHROMIUM, args });
const BAR_SECONDS = 2;  // the loading screen's own bar
const loads = [];
for (let i = 0; i < 3; i++) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await ctx.newPage();
  const t0 = Date.now();
  await page.goto(url + '?notap&set=probeUrl=build.json');
  await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
  await page.waitForFunction(() => window.grooble.state().game.screen === 'menu', null, { timeout: 60000, polling: 20 });
  const menuAt = await page.evaluate(() => performance.now());
  const marks = await page.evaluate(() => window.grooble.marks);
  loads.push({ menu: menuAt, started: marks.gameStarted, downloaded: marks.downloaded, wall: Date.now() - t0 });
  await ctx.close();
}
const med = (k) => loads.map((l) => l[k]).sort((a, b) => a - b)[1];
console.log('load  code+assets downloaded  ' + med('downloaded').toFixed(0) + ' ms (median of 3, local server)');
console.log('load  game started            ' + med('started').toFixed(0) + ' ms');
console.log('load  home menu               ' + med('menu').toFixed(0) + ' ms; beyond the ' + BAR_SECONDS +
  ' s bar: ' + (med('menu') - BAR_SECONDS * 1000).toFixed(0) + ' ms (budget < 1000 ms)');

for (const mode of ['2d', 'gl']) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await ctx.newPage();
  await page.goto(url + '?notap&set=probeUrl=build.json&present=' + mode);
  await page.waitForFunction(() => window.grooble.state && window.grooble.marks.gameStarted, null, { timeout: 60000 });
  await page.waitForFunction(() => window.grooble.state().game.screen === 'menu', null, { timeout: 60000 });
  const a = await page.evaluate(() => window.grooble.stats());
  await page.waitForTimeout(3000);
  const b = await page.evaluate(() => window.grooble.stats());
  const per = (b.presentMs - a.presentMs) / Math.max(1, b.presented - a.presented);
  console.log('frame present ' + b.present.padEnd(6) + per.toFixed(3) + ' ms a frame (' + (b.presented - a.presented) + ' frames)');
  await ctx.close();
}
await browser.close();
