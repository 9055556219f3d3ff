// What the browser tests share: where the page and the browser are (GROOBLE_E2E_URL,
// GROOBLE_CHROMIUM, GROOBLE_E2E_ARTIFACTS), how the browser starts, and the game's test hook
// (window.grooble, docs/web.md) seen from a page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const url = process.env.GROOBLE_E2E_URL || 'http://127.0.0.1:8080/';
export const artifacts = process.env.GROOBLE_E2E_ARTIFACTS || 'build/e2e-artifacts';
export const executablePath = process.env.GROOBLE_CHROMIUM || '/usr/bin/chromium';

// The page with `query` added. No internet in CI: the connectivity probe asks the page's own server.
export const pageUrl = (query = '') => url + (url.includes('?') ? '&' : '?') + 'set=probeUrl=build.json' + (query ? '&' + query : '');

export function launch(extraArgs = []) {
  fs.mkdirSync(artifacts, { recursive: true });
  // The sandbox cannot start as root (CI): only then is it switched off.
  const args = [...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, args, headless: true });
}

export const state = (page) => page.evaluate(() => window.grooble.state());
export const command = (page, c) => page.evaluate((c) => window.grooble.command(c), c);

export const stats = (page) => page.evaluate(() => window.grooble.stats());

// The calls below bound to the page `current()` returns (a test file's page, opened in its
// `before`), for `const { state, waitFor, click } = hook.on(() => page);`. Screenshots go to
// the artifacts folder, their names after `shotPrefix`.
export function on(current, shotPrefix = '') {
  return {
    state: () => state(current()),
    command: (c) => command(current(), c),
    stats: () => stats(current()),
    waitFor: (what, predicate, timeoutMs) => waitFor(current(), what, predicate, timeoutMs),
    pointOf: (objectPath) => pointOf(current(), objectPath),
    click: (objectPath) => click(current(), objectPath),
    shot: (name) => current().screenshot({ path: path.join(artifacts, shotPrefix + name) }),
  };
}

export async function waitFor(page, what, predicate, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; last game summary: ${JSON.stringify(last && last.game)}`);
}

// Page coordinates of an object, from the hook.
export async function pointOf(page, objectPath) {
  const r = await command(page, { point: objectPath });
  assert.ok(r.ok, `no point for ${objectPath}: ${r.error}`);
  return { x: r.client[0], y: r.client[1] };
}

// A desktop-sized page whose console lines and page errors ("pageerror: ...") go to `consoleLines`.
export async function newPage(browser, consoleLines) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, hasTouch: false });
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  return page;
}

// A mouse click on the middle of an object.
export async function click(page, objectPath) {
  const p = await pointOf(page, objectPath);
  await page.mouse.click(p.x, p.y);
}

// A real pointer drag from `from` to `to` (page coordinates): 20 moves, one a frame (16 ms).
export async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 20; i++) {
    await page.mouse.move(from.x + ((to.x - from.x) * i) / 20, from.y + ((to.y - from.y) * i) / 20);
    await page.waitForTimeout(16);
  }
  await page.mouse.up();
}

// Waits until every object whose path starts with one of `prefixes` has stopped moving: its
// rect (or world position) is the same in two state dumps in a row, 100 ms apart, with at
// least one such object. For a screenshot after a tween (a press effect, a panel sliding in).
export async function waitForRest(page, what, prefixes, timeoutMs = 10000) {
  const under = (p) => [].concat(prefixes).some((prefix) => p.startsWith(prefix));
  const placeOf = (s) => JSON.stringify(s.objects.filter((o) => under(o.path)).map((o) => [o.path, o.rect || o.position]));
  let previous = null;
  return waitFor(page, what + ' at rest', (s) => {
    const now = placeOf(s);
    const rest = now === previous && now !== '[]';
    previous = now;
    return rest;
  }, timeoutMs);
}
