// Browser test of Mix Beats: saved monsters seeded into the page's store (localStorage
// "grooble.prefs", the whole store as one JSON text) before the game loads; open Mix Beats from
// the menu, drag a saved monster onto a slot with real pointer moves, check through
// window.grooble that it sounds (its beat voice in the mixer, the loop clock running), then
// go back and check every beat is silent. Screenshots go to build/e2e-artifacts/beats_*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as hook from './hook.mjs';

const { artifacts } = hook;
const here = path.dirname(fileURLToPath(import.meta.url));
const prefs = fs.readFileSync(path.join(here, '../../docs/examples/mix_beats_prefs.json'), 'utf8');

let browser, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  page = await hook.newPage(browser, consoleLines);
  // Only on the first load: the game saves the store itself afterwards.
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem('beats-seeded')) {
      localStorage.setItem('grooble.prefs', text);
      sessionStorage.setItem('beats-seeded', '1');
    }
  }, JSON.stringify(JSON.parse(prefs)));
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'beats_console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { state, waitFor, pointOf, click, shot } = hook.on(() => page);
const beatVoices = (s) => s.voices.filter((v) => v.clip.includes('Beats/'));

test('Mix Beats in the browser: saved monsters, drag onto a slot, it sounds, back is silent', async (t) => {
  await t.test('loads to the menu with the saved monsters', async () => {
    await page.goto(hook.pageUrl());
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await page.click('#tap');
    await page.waitForFunction(() => window.grooble.audio().status === 'running', null, { timeout: 10000 });
    const s = await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
    assert.ok(String(s.prefs.DataMixMonsters).includes('BoomBap'), 'the seeded record is in the store');
  });

  let slotPath;
  await t.test('opens Mix Beats with a palette of every saved monster', async () => {
    await click('Canvas/Menu/BtnMixBeats');
    // The monsters pack may still be on its way: the content overlay waits for it.
    const s = await waitFor('Mix Beats', (s) => s.game.screen === 'mixBeats' && s.game.mixBeats.slots.length === 4, 30000);
    assert.deepEqual(s.game.mixBeats.palette.map((e) => e.id), [0, 1, 2]);
    assert.ok(s.game.mixBeats.slots.every((slot) => slot.monster === null), 'the stage starts empty');
    assert.equal(s.game.mixBeats.loopClock.running, false);
    slotPath = s.game.mixBeats.slots[1].path;
    await page.waitForTimeout(700);  // the placeholders' slides
    await shot('beats_01_open.png');
  });

  await t.test('a monster dragged onto a slot with real pointer moves sounds on the loop clock', async () => {
    const from = await pointOf('Canvas/MixBeatsView/Palette/Viewport/Content/Monster_0/Icon');
    const to = await pointOf(slotPath + '/DropSlot');
    await hook.drag(page, from, to);
    const placed = await waitFor('the monster in the slot', (s) =>
      s.game.mixBeats.slots.some((slot) => slot.path === slotPath && slot.monster === 0));
    assert.equal(placed.game.mixBeats.palette[0].onStage, true, 'its icon left the palette');
    const voices = beatVoices(placed);
    assert.equal(voices.length, 1, 'its beat sounds at once');
    assert.ok(voices[0].clip.endsWith('Beats/BoomBap.ogg'), voices[0].clip);
    const a = placed.game.mixBeats.loopClock;
    assert.ok(a.running && a.target === 5, 'the 5 s loop clock runs');
    await page.waitForTimeout(600);
    const b = (await state()).game.mixBeats.loopClock;
    assert.ok(b.elapsed !== a.elapsed, `the loop clock moves (${a.elapsed} then ${b.elapsed})`);
    await shot('beats_02_placed.png');
  });

  await t.test('the next loop starts exactly 5 s of audio frames later', async () => {
    const first = beatVoices(await state())[0].startFrame;
    const s = await waitFor('the next loop', (s) => beatVoices(s).some((v) => v.startFrame !== first), 8000);
    const next = beatVoices(s).reduce((a, b) => (b.startFrame > a.startFrame ? b : a));
    assert.equal(next.startFrame - first, 5 * 48000);
    assert.ok(next.clip.endsWith('Beats/BoomBap_2.ogg'), 'the alternate on the second loop: ' + next.clip);
  });

  await t.test('back silences every beat and shows the menu', async () => {
    await click('Canvas/MixBeatsView/TopBar/BtnBack');
    await waitFor('the menu', (s) => s.game.screen === 'menu');
    // The stop is stamped like every audio command: it reaches the mixer within the look-ahead.
    await waitFor('every beat stopped', (s) => beatVoices(s).length === 0, 1000);
    await shot('beats_03_back.png');
    const errors = consoleLines.filter((l) => l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  });
});
