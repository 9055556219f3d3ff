// Browser test of the web game: Debian's Chromium driven by playwright-core against the page
// served by web/serve.py. Load, tap to start, reach the menu, open a level, drag a palette icon
// onto a slot with real pointer moves, check the slot and the loop clock through
// window.grooble, tap the performer and mute it. Screenshots go to build/e2e-artifacts/.
// Environment: GROOBLE_E2E_URL (the served page), GROOBLE_CHROMIUM (the browser),
// GROOBLE_E2E_ARTIFACTS (the screenshot folder).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;
const pageUrl = hook.pageUrl();

let browser, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  page = await hook.newPage(browser, consoleLines);
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { state, command, waitFor, pointOf, click, shot } = hook.on(() => page);

test('the web game: load, menu, stage, place, mute', async (t) => {
  await t.test('loads and asks for a tap to start', async () => {
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    assert.ok(await page.isVisible('#tap'), 'the "tap to start" overlay is shown');
    await shot('01_loading.png');
  });

  await t.test('tap to start unlocks audio and the loading goes on', async () => {
    const before = (await state()).time;
    await page.click('#tap');
    await page.waitForFunction(() => window.grooble.audio().status === 'running', null, { timeout: 10000 });
    assert.ok(!(await page.isVisible('#tap')));
    const kind = (await page.evaluate(() => window.grooble.audio())).kind;
    assert.equal(kind, 'worklet');
    assert.ok((await state()).time >= before);
  });

  let mode;
  await t.test('reaches the home menu', async () => {
    const s = await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
    const modes = s.objects.map((o) => o.path).filter((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
    assert.ok(modes.length > 0, 'the mode list has levels');
    mode = modes[0];
    await shot('02_menu.png');
  });

  let slotPath, character;
  await t.test('opens a level', async () => {
    await click(mode);
    const s = await waitFor('the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
    assert.ok(s.game.stage.slots.every((slot) => slot.character === null), 'the stage starts empty');
    await page.waitForTimeout(1500);  // slots rise one every 0.2 s
    await shot('03_stage.png');
  });

  await t.test('a palette icon dragged onto a slot with real pointer moves places its character', async () => {
    const s = await state();
    const icon = s.objects.map((o) => o.path).find((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p));
    assert.ok(icon, 'the palette has an icon');
    character = icon.split('/')[4].slice('Item_'.length);
    slotPath = s.game.stage.slots[1].path;
    const from = await pointOf(icon);
    const to = await pointOf(slotPath + '/DropSlot');
    await hook.drag(page, from, to);
    const placed = await waitFor('the character in the slot', (s) =>
      s.game.stage.slots.some((slot) => slot.path === slotPath && slot.character !== null));
    const slot = placed.game.stage.slots.find((x) => x.path === slotPath);
    assert.equal(slot.character, character);
    assert.equal(slot.muted, false);
  });

  await t.test('the loop clock runs', async () => {
    const a = (await state()).game.stage.loopClock;
    assert.ok(a && a.running, 'the loop clock is running');
    await page.waitForTimeout(600);
    const b = (await state()).game.stage.loopClock;
    assert.ok(b.elapsed !== a.elapsed, `the loop clock moves (${a.elapsed} then ${b.elapsed})`);
    const voices = (await state()).voices;
    assert.ok(Array.isArray(voices) && voices.length > 0, 'the performer sounds');
    await page.waitForTimeout(1000);
    await shot('04_placed.png');
  });

  await t.test('tapping the performer opens its panel, and mute mutes it', async () => {
    // The performer is the slot's character object; '*' matches its name.
    const performer = slotPath + '/*';
    await click(performer + '/TapArea');
    const mute = (o) => o.path.startsWith(slotPath + '/') && o.path.endsWith('/UiClick/BtnMute');
    const s = await waitFor('the tap panel', (s) => s.objects.some(mute));
    const panel = s.objects.find(mute).path.replace(/\/BtnMute$/, '');
    const tapArea = s.objects.find((o) => o.path.startsWith(slotPath + '/') && o.path.endsWith('/TapArea')).path;
    await hook.waitForRest(page, 'the tap panel', [panel, tapArea]);  // the tap's press effect
    await shot('05_panel.png');
    await click(performer + '/UiClick/BtnMute');
    await waitFor('the performer muted', (s) => s.game.stage.slots.find((x) => x.path === slotPath).muted === true);
    await page.waitForTimeout(500);
    await shot('06_muted.png');
  });

  await t.test('the audio output kept up', async () => {
    const stats = await hook.stats(page);
    assert.ok(stats.audioQueuedFrames > 0, 'audio is queued ahead of the output');
    const errors = consoleLines.filter((l) => l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  });
});
