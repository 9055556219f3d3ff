// Browser test of the GPU drawing path: the same draw list drawn by WebGL and by the software
// rasterizer (the reference) must give the same picture within a stated tolerance, in the menu,
// a popup and a stage with a placed performer; deliberate drifts (a straight-alpha blend, no
// scissor, a scissor counted from the top, a flipped texture coordinate, an atlas change not
// sent to the GPU) must exceed it.
// Then the frame follows resizes: device pixels capped at 1920 x 1080 worth, a phone turned from
// portrait to landscape re-fits without a reload, and taps land where the new frame shows them;
// nothing is drawn behind the portrait hint or in a hidden tab. The page does not shift as it
// loads (cumulative layout shift), on a desktop window and on a phone.
// Prints the mismatch figures. Environment as stage.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';
import { state, command } from './hook.mjs';

const { artifacts } = hook;
const pageUrl = (query) => hook.pageUrl('notap' + query);

// A pixel differs when a colour channel is off by more than 24 of 255 (the hook's default); at
// most 0.1 % of the pixels may differ. Measured on SwiftShader: no pixel over 24, largest
// difference under 16 (bilinear rounding, edge placement).
const kTolerance = 24;
const kMaxShareOver = 0.001;

let browser;
const consoleLines = [];

before(async () => {
  browser = await hook.launch(['--enable-unsafe-swiftshader']);  // WebGL on machines without a GPU
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'render-console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

async function open(query, contextOptions = { viewport: { width: 1280, height: 720 } }) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  await page.goto(pageUrl(query));
  await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
  return page;
}

const { stats, click } = hook;
// Frames the game presented during `ms`.
async function framesDrawnIn(page, ms) {
  const before = (await stats(page)).presented;
  await page.waitForTimeout(ms);
  return (await stats(page)).presented - before;
}
const waitFor = (page, what, predicate, timeoutMs = 30000) => hook.waitFor(page, what, predicate, timeoutMs);
async function compare(page, label, options = true) {
  const r = await command(page, { compare_render: options });
  assert.ok(r.ok, `${label}: ${r.error}`);
  console.log(`render ${label.padEnd(22)} ${r.width}x${r.height}  max diff ${String(r.maxDiff).padStart(3)}  ` +
    `mean ${r.meanDiff.toFixed(3)}  over ${kTolerance}: ${r.pixelsOver} px (${(100 * r.shareOver).toFixed(4)} %)`);
  return r;
}
async function assertSame(page, label) {
  const r = await compare(page, label);
  assert.equal(r.tolerance, kTolerance);
  assert.ok(r.shareOver <= kMaxShareOver,
    `${label}: ${(100 * r.shareOver).toFixed(3)} % of the pixels differ by more than ${kTolerance} (max ${r.maxDiff})`);
  return r;
}

test('GPU and software frames match; drifts are caught', async (t) => {
  const page = await open('');
  let mode;
  await t.test('the GPU path draws', async () => {
    await waitFor(page, 'the menu', (s) => s.game.screen === 'menu');
    await page.waitForTimeout(600);  // the menu's opening tweens
    const s = await stats(page);
    assert.equal(s.present, 'gpu', 'WebGL draws the draw list');
    assert.ok(s.webgl >= 1);
    assert.ok(s.gpuFrames > 0);
    assert.equal(s.rasterFrames, 0, 'no frame was rasterized in software');
    assert.deepEqual([s.renderWidth, s.renderHeight], [1280, 720], 'device pixels at 1x');
    const objects = (await state(page)).objects.map((o) => o.path);
    mode = objects.filter((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p))[0];
  });

  await t.test('menu', async () => {
    await assertSame(page, 'menu');
    await page.screenshot({ path: path.join(artifacts, 'render_menu_gpu.png') });
  });

  await t.test('settings popup', async () => {
    await click(page, 'Canvas/Menu/BtnSettings');
    const s = await waitFor(page, 'the settings popup', (s) => s.game.popups.length > 0);
    await page.waitForTimeout(700);
    await assertSame(page, 'settings popup');
    const close = s.objects.map((o) => o.path).find((p) => /SettingPopup.*\/Close$/.test(p));
    assert.ok(close, 'the popup has a close button');
    await click(page, close);
    await waitFor(page, 'the popup closed', (s) => s.game.popups.length === 0);
  });

  await t.test('stage with a placed performer', async () => {
    await click(page, mode);
    const s = await waitFor(page, 'the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 1);
    await page.waitForTimeout(1500);
    const icon = s.objects.map((o) => o.path).find((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p));
    const slot = s.game.stage.slots[1].path;
    assert.ok((await command(page, { drag: { from: icon, to: slot + '/DropSlot' } })).ok);
    await waitFor(page, 'the performer', (s) => s.game.stage.slots.some((x) => x.path === slot && x.character !== null));
    await page.waitForTimeout(800);
    await assertSame(page, 'stage, one performer');
    await page.screenshot({ path: path.join(artifacts, 'render_stage_gpu.png') });
  });

  await t.test('a clipped rect (the scenes have no masks)', async () => {
    const r = await compare(page, 'stage, clip probe', { clip_probe: true });
    assert.ok(r.shareOver <= kMaxShareOver, `the clipped probe differs: ${(100 * r.shareOver).toFixed(3)} %`);
  });

  await t.test('an atlas that changes is sent to the GPU again', async () => {
    const changed = await compare(page, 'atlas cleared', { change_texture: true });
    assert.ok(changed.changedTexture, 'a texture was changed');
    assert.ok(changed.shareOver <= kMaxShareOver, `the cleared atlas ${changed.changedTexture} was re-uploaded`);
  });

  // Each drift the comparison guards against, made on purpose, must exceed the tolerance.
  for (const [fault, options] of [['blend', {}], ['clip', { clip_probe: true }], ['scissor_y', { clip_probe: true }], ['uv', {}], ['stale', { change_texture: true }]]) {
    await t.test(`a ${fault} fault is caught`, async () => {
      const r = await compare(page, `fault: ${fault}`, { fault, ...options });
      assert.ok(r.shareOver > kMaxShareOver,
        `${fault}: only ${(100 * r.shareOver).toFixed(4)} % over the tolerance; the test would miss this drift`);
    });
  }

  await t.test('no page errors', async () => {
    assert.deepEqual(consoleLines.filter((l) => l.startsWith('pageerror')), []);
    await page.context().close();
  });
});

test('the frame follows resizes and turns, at device pixels', async (t) => {
  // A phone held upright at 3x: the frame is 4:3 (the widest the aspect clamp allows is 21:9).
  const page = await open('', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  await waitFor(page, 'the menu', (s) => s.game.screen === 'menu');
  const sizes = [];
  // The frame after a resize or a turn: the game has sized its canvas to the box the page gives
  // it (same aspect) and renders at that size.
  const frameOf = async () => {
    const end = Date.now() + 10000;
    let s, c;
    for (;;) {
      s = await stats(page);
      c = await page.evaluate(() => ({ w: canvas.width, h: canvas.height, cssW: canvas.clientWidth, cssH: canvas.clientHeight }));
      const sameAspect = c.h > 0 && c.cssH > 0 && Math.abs(c.w / c.h - c.cssW / c.cssH) < 0.01;
      if (sameAspect && s.renderWidth === c.w && s.renderHeight === c.h) break;
      assert.ok(Date.now() < end, `the frame never followed the page: ${JSON.stringify({ stats: s, canvas: c })}`);
      await page.waitForTimeout(50);
    }
    sizes.push(`${s.renderWidth}x${s.renderHeight}`);
    return { ...s, canvas: c };
  };

  await t.test('portrait: 4:3 at device pixels, with the turn-your-phone hint', async () => {
    const f = await frameOf();
    assert.deepEqual([f.renderWidth, f.renderHeight], [1170, 878]);  // 390 x 292.5 CSS px at 3x
    assert.deepEqual([f.canvas.w, f.canvas.h], [1170, 878], 'the canvas holds the frame 1:1');
    assert.ok(await page.isVisible('#rotate'), 'the hint is shown');
    assert.equal(await framesDrawnIn(page, 1500), 0, 'frames drawn behind the opaque hint');
  });

  await t.test('turned to landscape: fills the width, capped at 1920 x 1080 worth of pixels', async () => {
    await page.setViewportSize({ width: 844, height: 390 });
    // The page lays the canvas out anew on its resize event: measure once it has.
    await page.waitForFunction(() => Math.abs(canvas.clientWidth / canvas.clientHeight - 844 / 390) < 0.01);
    const f = await frameOf();
    assert.ok(Math.abs(f.renderWidth / f.renderHeight - 844 / 390) < 0.01, `aspect follows the window: ${sizes.at(-1)}`);
    assert.ok(f.renderWidth * f.renderHeight <= 1920 * 1080);
    assert.ok(f.renderWidth * f.renderHeight > 0.99 * 1920 * 1080, 'capped, not smaller');
    assert.ok(Math.abs(f.canvas.cssW - 844) <= 1, 'the canvas spans the window, no bars');
    assert.ok(!(await page.isVisible('#rotate')));
    assert.ok(await framesDrawnIn(page, 1000) > 5, 'the turned frame is drawn');
    await assertSame(page, 'menu, turned, capped');
  });

  await t.test('a hidden tab draws nothing, and draws again when shown', async () => {
    const setHidden = (hidden) => page.evaluate((hidden) => {
      if (hidden) Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      else delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const time = (await stats(page)).gameTime;
    assert.equal(await framesDrawnIn(page, 1500), 0, 'frames drawn in a hidden tab');
    assert.ok((await stats(page)).gameTime > time, 'the game (and its clock) went on');
    await setHidden(false);
    assert.ok(await framesDrawnIn(page, 1000) > 5, 'drawn again once shown');
  });

  await t.test('a tap lands on what the turned frame shows', async () => {
    const objects = (await state(page)).objects.map((o) => o.path);
    const mode = objects.find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
    const r = await command(page, { point: mode });
    await page.touchscreen.tap(r.client[0], r.client[1]);
    await waitFor(page, 'the stage', (s) => s.game.screen === 'stage');
    console.log('render sizes: ' + sizes.join(' -> '));
    await page.context().close();
  });
});

test('WebGL1 (?webgl=1) draws the same picture', async () => {
  const page = await open('&webgl=1');
  await waitFor(page, 'the menu', (s) => s.game.screen === 'menu');
  await page.waitForTimeout(600);
  const s = await stats(page);
  assert.equal(s.present, 'gpu');
  assert.equal(s.webgl, 1);
  await assertSame(page, 'menu, WebGL1');
  const r = await compare(page, 'WebGL1, clip probe', { clip_probe: true });
  assert.ok(r.shareOver <= kMaxShareOver);
  await page.context().close();
});

test('?present=soft rasterizes in software at 720 px high', async () => {
  const page = await open('&present=soft', { viewport: { width: 1000, height: 600 }, deviceScaleFactor: 2 });
  await waitFor(page, 'the menu', (s) => s.game.screen === 'menu');
  const s = await stats(page);
  assert.equal(s.present, 'webgl');
  assert.equal(s.gpuFrames, 0);
  assert.ok(s.rasterFrames > 0);
  assert.deepEqual([s.renderWidth, s.renderHeight], [1200, 720]);
  const r = await command(page, { compare_render: true });
  assert.equal(r.ok, false, 'no GPU path to compare');
  await page.context().close();
});

test('nothing shifts while the page loads', async (t) => {
  const cases = [
    { name: 'desktop 1350 x 940', options: { viewport: { width: 1350, height: 940 } } },
    { name: 'phone 412 x 823, upright', options: { viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75, hasTouch: true, isMobile: true } },
    { name: 'phone 823 x 412, sideways', options: { viewport: { width: 823, height: 412 }, deviceScaleFactor: 1.75, hasTouch: true, isMobile: true } },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const context = await browser.newContext(c.options);
      // Every shift counts: nothing is pressed during the load, and the browser marks the first
      // ones "after input" anyway (the emulated viewport), as Lighthouse knows and ignores.
      await context.addInitScript(() => {
        window.layoutShift = 0;
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) window.layoutShift += e.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
      // The scripts come late, as on a slow link, so the page paints before they run.
      await context.route(/\/(audio|loader)\.js$/, async (route) => {
        await new Promise((r) => setTimeout(r, 400));
        await route.continue();
      });
      const page = await context.newPage();
      page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
      await page.goto(pageUrl(''));
      await page.waitForFunction(() => window.grooble && window.grooble.marks.menuShown, null, { timeout: 60000 });
      await page.waitForTimeout(500);
      const shift = await page.evaluate(() => window.layoutShift);
      console.log(`render layout shift, ${c.name}: ${shift.toFixed(4)}`);
      assert.ok(shift < 0.01, `cumulative layout shift ${shift.toFixed(4)} on ${c.name}`);
      await context.close();
    });
  }
});

test('the full-screen button keeps 48 px from the game\'s own touch targets on a 640 x 360 phone', async (t) => {
  const page = await open('', { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  // Centre to centre, CSS px, from the full-screen button to the nearest button or draggable icon.
  const nearest = async () => {
    const button = await page.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
    });
    assert.ok(button, 'the full-screen button is shown');
    let best = { distance: Infinity, path: '' };
    for (const o of (await state(page)).objects) {
      if (!(o.components || []).some((c) => /Button|Drag/.test(c))) continue;
      const r = await command(page, { point: o.path });
      if (!r.ok) continue;
      const distance = Math.hypot(r.client[0] - button.x, r.client[1] - button.y);
      if (distance < best.distance) best = { distance, path: o.path };
    }
    return best;
  };
  const screens = [
    { name: 'menu', reach: async () => waitFor(page, 'the menu', (s) => s.game.screen === 'menu') },
    { name: 'stage', reach: async () => {
      const mode = (await state(page)).objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
      await click(page, mode);
      await waitFor(page, 'the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
      await page.waitForTimeout(1500);  // the slots have risen
    } },
  ];
  for (const screen of screens) {
    await t.test(screen.name, async () => {
      await screen.reach();
      const n = await nearest();
      console.log(`render touch targets, ${screen.name}: nearest to the full-screen button ${n.path} at ${n.distance.toFixed(1)} px`);
      assert.ok(n.distance >= 48, `${n.path} is ${n.distance.toFixed(1)} px from the full-screen button`);
    });
  }
  await page.context().close();
});
