// Browser test of keyboard play: real key presses on the page (no hook commands) open a level,
// place a character and mute it, and the page's ARIA live region says so, once each change has
// settled (not every step of an animation). Tab reaches the "tap to start" button. Environment
// as stage.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;

let browser, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  page = await hook.newPage(browser, consoleLines);
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'keys-console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { state, waitFor } = hook.on(() => page);
const live = () => page.evaluate(() => {
  const el = document.getElementById('live');
  return el && el.getAttribute('aria-live') === 'polite' ? el.textContent : null;
});
async function waitForLive(what, predicate) {
  const end = Date.now() + 10000;
  let text;
  while (Date.now() < end) {
    text = await live();
    if (text !== null && predicate(text)) return text;
    await page.waitForTimeout(100);
  }
  assert.fail(`live region never said ${what}; it says ${JSON.stringify(text)}`);
}
const focused = (s) => (s.game.focus && s.game.focus.path) || '';
// Every text the live region takes from now on.
const recordLive = () => page.evaluate(() => {
  const el = document.getElementById('live');
  window.liveLog = [];
  if (window.liveObserver) window.liveObserver.disconnect();
  window.liveObserver = new MutationObserver(() => window.liveLog.push(el.textContent));
  window.liveObserver.observe(el, { childList: true, characterData: true, subtree: true });
});
const liveLog = () => page.evaluate(() => window.liveLog.slice());
async function press(key) {
  await page.keyboard.press(key);
  await page.waitForTimeout(120);  // a few frames: the key is handled on the next one
}

test('keyboard play and the live region', async (t) => {
  await t.test('the menu is described', async () => {
    await page.goto(hook.pageUrl());
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    // Tab reaches "tap to start", Enter presses it.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'tap');
    assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BUTTON');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('tap').classList.contains('hidden'), null, { timeout: 5000 });
    await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
    await waitForLive('the home menu', (t) => t.startsWith('Home menu'));
  });

  await t.test('arrows and Enter open a level', async () => {
    let s;
    for (let i = 0; i < 12; i++) {
      await press('ArrowRight');
      s = await state();
      if (/\/ModeList\/Content\/Mode_[^/]+$/.test(focused(s))) break;
    }
    assert.match(focused(s), /\/ModeList\/Content\/Mode_[^/]+$/, 'a level button takes the focus');
    await recordLive();
    await press('Enter');
    s = await waitFor('the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
    await page.waitForTimeout(1500);  // slots rise one every 0.2 s
    await waitForLive('the empty stage', (t) => t.includes('stage, empty'));
    await page.waitForTimeout(1000);
    // The stage is read once, when its slots have risen, not slot by slot.
    const stageTexts = (await liveLog()).filter((t) => /stage/i.test(t));
    assert.equal(stageTexts.length, 1, 'the stage was announced ' + stageTexts.length + ' times: ' + JSON.stringify(stageTexts));
  });

  await t.test('a character placed and muted with the keyboard', async () => {
    // The focus went on from the level button to the nearest element of the stage; the
    // palette lies at the bottom.
    let s;
    for (let i = 0; i < 6; i++) {
      await press('ArrowDown');
      s = await state();
      if (/\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(focused(s))) break;
    }
    assert.match(focused(s), /\/Palette\/Content\/Item_[^/]+\/IconOn$/);
    await page.screenshot({ path: path.join(artifacts, 'keys-focus.png') });
    await press('Enter');
    s = await waitFor('a performer', (s) => s.game.stage.slots.some((x) => x.character !== null));
    const slot = s.game.stage.slots.findIndex((x) => x.character !== null);
    await press(String(slot + 1));
    await press('m');
    s = await waitFor('the performer muted', (s) => s.game.stage.slots[slot].muted === true);
    const text = await waitForLive('the muted performer', (t) => t.includes(`slot ${slot + 1} `) && t.includes(', muted'));
    assert.equal(text, s.game.description);
  });

  await t.test('keys typed into a text field stay there', async () => {
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.id = 'probe-field';
      document.body.appendChild(input);
      input.focus();
    });
    await page.keyboard.type('r');
    await page.waitForTimeout(300);
    const s = await state();
    assert.ok(s.game.stage.slots.some((x) => x.character !== null), 'R in a text field did not reset the stage');
    assert.equal(await page.inputValue('#probe-field'), 'r');
  });

  await t.test('a reset is announced once, when the stage has settled', async () => {
    await page.evaluate(() => document.getElementById('probe-field').remove());
    await recordLive();
    await press('r');
    await waitFor('the stage reset', (s) => s.game.stage.slots.every((x) => x.character === null));
    const text = await waitForLive('the empty stage again', (t) => t.includes('stage, empty'));
    await page.waitForTimeout(1000);
    assert.deepEqual(await liveLog(), [text]);
    assert.equal(text, (await state()).game.description);
  });

  assert.deepEqual(consoleLines.filter((l) => l.startsWith('pageerror')), []);
});
