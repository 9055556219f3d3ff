// Browser test of the saved-monster record with entries this build cannot read, seeded into
// localStorage before the game loads: the readable monsters stay (Mix Beats offers them), the
// banner says how many could not be read, and the stored record keeps the unreadable ones.
// Then Mix Beats codes by hashchange that put one monster in two slots or fill a fifth slot
// are refused on screen and the stage stays. Screenshots: build/e2e-artifacts/record_*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as hook from './hook.mjs';

const { artifacts } = hook;
const here = path.dirname(fileURLToPath(import.meta.url));
const seeded = JSON.parse(fs.readFileSync(path.join(here, '../../docs/examples/mix_beats_prefs.json'), 'utf8'));
const good = JSON.parse(seeded.DataMixMonsters).listCharacterMix;
const broken = [{ id: 7, soundID: 'WubWub', partsCharacters: { Eyes: { partType: 'oops' } } }, null];
const record = JSON.stringify({ listCharacterMix: [good[0], broken[0], good[1], good[2], broken[1]] });

// A Mix Beats code (docs/formats/mix-code.md): version 1, stage 1, no level, the slots, CRC-16.
function beatsCode(slots) {
  const bytes = [1, 1, 0, slots.length];
  for (const picks of slots) {
    if (!picks) { bytes.push(0); continue; }
    bytes.push(1, picks.length);
    for (const [type, choice] of picks) bytes.push(type, choice);
  }
  let crc = 0xffff;
  for (const b of bytes) {
    crc ^= b << 8;
    for (let i = 0; i < 8; ++i) crc = crc & 0x8000 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
  }
  bytes.push(crc >> 8, crc & 0xff);
  return Buffer.from(bytes).toString('base64url');
}
const blobby = [[3, 0], [5, 0]];  // the first Body choice and the first beat, in part type order

let browser, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  page = await hook.newPage(browser, consoleLines);
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem('record-seeded')) {
      localStorage.setItem('grooble.prefs', text);
      sessionStorage.setItem('record-seeded', '1');
    }
  }, JSON.stringify({ DataMixMonsters: record }));
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'record_console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { waitFor, shot } = hook.on(() => page);

test('a record with unreadable monsters in the browser, and Mix Beats codes that do not fit', async (t) => {
  await t.test('the readable monsters load, the player is told, the stored record keeps all', async () => {
    await page.goto(hook.pageUrl());
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    const notice = '2 saved monsters could not be read. They are kept, not lost.';
    const told = await waitFor('the notice', (s) => s.game.saving.notice.text === notice, 30000);
    assert.equal(told.game.unreadMonsters, 2);
    assert.deepEqual(told.game.savedMonsters.map((m) => m.id), [0, 1, 2]);
    await shot('record_1_notice.png');
    await page.click('#tap');
    await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('grooble.prefs')));
    assert.equal(stored.DataMixMonsters, record, 'the record is not written back without them');
    const aside = Object.keys(stored).filter((k) => k.startsWith('DataMixMonsters.corrupt-'));
    assert.equal(aside.length, 1);
    assert.deepEqual(JSON.parse(stored[aside[0]]).listCharacterMix, broken);
  });

  let before;
  await t.test('Mix Beats offers the readable monsters', async () => {
    await hook.click(page, 'Canvas/Menu/BtnMixBeats');
    await waitFor('Mix Beats', (s) => s.game.screen === 'mixBeats' && s.game.mixBeats.slots.length === 4, 30000);
    await page.waitForTimeout(700);  // the placeholders' slides
    await hook.click(page, 'Canvas/MixBeatsView/Palette/Viewport/Content/Monster_0/Icon');
    before = await waitFor('a monster on stage', (s) => s.game.mixBeats.slots.some((slot) => slot.monster === 0));
    assert.deepEqual(before.game.mixBeats.palette.map((e) => e.id), [0, 1, 2]);
  });

  const refusals = [
    ['one monster in four slots', [blobby, blobby, blobby, blobby], 'This mix puts one monster on the stage twice.'],
    ['a fifth slot', [blobby, null, null, null, [[3, 1], [5, 1]]], 'This mix uses 5 slots, but Mix Beats has 4.'],
  ];
  for (const [what, slots, message] of refusals) {
    await t.test(`a code with ${what} by hashchange is refused and the stage stays`, async () => {
      await page.evaluate((c) => { location.hash = 'mix=' + c; }, beatsCode(slots));
      const s = await waitFor('the refusal', (s) => s.game.mix.refusal === message);
      assert.equal(s.game.mix.popup.message, message);
      assert.deepEqual(s.game.mixBeats.slots, before.game.mixBeats.slots);
      assert.deepEqual(s.game.mixBeats.palette, before.game.mixBeats.palette);
      await shot(`record_refused_${slots.length}.png`);
      await page.waitForTimeout(400);  // a popup's buttons take taps once it has opened
      await hook.click(page, 'PopupUI/MixPopup/Frame/BtnYes');
      await waitFor('the popup closed', (s) => !s.game.popups.includes('MixPopup'));
    });
  }

  await t.test('no page errors', () => {
    assert.deepEqual(consoleLines.filter((l) => l.startsWith('pageerror')), []);
  });
});
