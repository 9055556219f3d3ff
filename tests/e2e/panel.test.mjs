// Browser test of the performers' tap panels on the smallest supported phone window
// (640 x 360 CSS pixels, landscape, touch): one panel open at a time, a tap on the empty stage
// closes it, and every panel button is at least 44 CSS pixels on both axes, apart from the
// others and inside the window. Environment as stage.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;
const pageUrl = hook.pageUrl();
const viewport = { width: 640, height: 360 };
const kTouchMinimum = 44;  // CSS pixels

let browser, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  page = await browser.newPage({ viewport, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'panel-console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { state, command, waitFor, shot } = hook.on(() => page);
async function tap(objectPath) {
  const r = await command({ point: objectPath });
  assert.ok(r.ok, `no point for ${objectPath}: ${r.error}`);
  await page.touchscreen.tap(r.client[0], r.client[1]);
  await page.waitForTimeout(350);  // past the button's lock
}
// An object's rect in CSS pixels of the page (state rects are engine screen pixels, y up).
async function cssRect(s, objectPath) {
  const o = s.objects.find((x) => x.path === objectPath);
  assert.ok(o && o.rect, `no rect for ${objectPath}`);
  const c = await page.evaluate(() => {
    const el = document.querySelector('#canvas');
    const b = el.getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height, w: el.width, h: el.height };
  });
  const [x, y, w, h] = o.rect;
  const kx = c.width / c.w, ky = c.height / c.h;
  return { left: c.left + x * kx, top: c.top + (c.h - y - h) * ky, width: w * kx, height: h * ky };
}
const openPanels = (s) => s.objects.map((o) => o.path).filter((p) => p.endsWith('/UiClick'));

test('performer panels on a 640 x 360 phone', async (t) => {
  let slots;
  await t.test('a level with two performers', async () => {
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await page.tap('#tap');
    let s = await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
    const mode = s.objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
    await tap(mode);
    s = await waitFor('the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
    await page.waitForTimeout(1500);  // slots rise one every 0.2 s
    s = await state();
    const paths = s.objects.map((o) => o.path);
    const free = paths.filter((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p))
      .filter((p) => !paths.includes(p.replace(/IconOn$/, 'BtnAds')));
    assert.ok(free.length >= 2, 'two unlocked characters');
    await tap(free[0]);
    await tap(free[1]);
    s = await waitFor('two performers', (s) => s.game.stage.slots.filter((x) => x.character !== null).length === 2);
    slots = s.game.stage.slots.filter((x) => x.character !== null).map((x) => x.path);
  });

  await t.test('each panel button is a 44 px touch target, apart and on screen', async () => {
    await tap(slots[0] + '/*/TapArea');
    const s = await waitFor('the first panel', (s) => openPanels(s).length === 1);
    const panel = openPanels(s)[0];
    assert.ok(panel.startsWith(slots[0] + '/'));
    await shot('panel_01_phone.png');
    const rects = [];
    for (const name of ['BtnMute', 'BtnPreview', 'BtnRemove', 'BtnCancel']) {
      const r = await cssRect(s, panel + '/' + name);
      rects.push([name, r]);
      assert.ok(r.width >= kTouchMinimum && r.height >= kTouchMinimum, `${name} is ${r.width} x ${r.height} CSS px`);
      assert.ok(r.left >= 0 && r.top >= 0 && r.left + r.width <= viewport.width && r.top + r.height <= viewport.height,
        `${name} inside the window: ${JSON.stringify(r)}`);
    }
    for (let i = 0; i < rects.length; i++)
      for (let j = i + 1; j < rects.length; j++) {
        const [na, a] = rects[i], [nb, b] = rects[j];
        const apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
          a.top + a.height <= b.top || b.top + b.height <= a.top;
        assert.ok(apart, `${na} overlaps ${nb}`);
      }
  });

  await t.test('tapping the second performer closes the first one\'s panel', async () => {
    await tap(slots[1] + '/*/TapArea');
    const s = await waitFor('only the second panel', (s) => openPanels(s).length === 1 && openPanels(s)[0].startsWith(slots[1] + '/'));
    assert.equal(openPanels(s).length, 1);
  });

  await t.test('a tap on the empty sky closes it; mute works through the panel', async () => {
    // The sky on the far side from the performers' panel (they stand in the first slots).
    const sky = { x: viewport.width * 0.85, y: viewport.height * 0.25 };
    const open = await cssRect(await state(), openPanels(await state())[0]);
    assert.ok(sky.x > open.left + open.width || sky.y > open.top + open.height, 'the sky point is off the panel');
    await page.touchscreen.tap(sky.x, sky.y);
    await waitFor('no panel', (s) => openPanels(s).length === 0);
    await tap(slots[1] + '/*/TapArea');
    await waitFor('the second panel', (s) => openPanels(s).length === 1);
    await tap(slots[1] + '/*/UiClick/BtnMute');
    await waitFor('the performer muted', (s) => s.game.stage.slots.find((x) => x.path === slots[1]).muted === true);
    await shot('panel_02_muted.png');
    assert.deepEqual(consoleLines.filter((l) => l.startsWith('pageerror')), []);
  });
});
