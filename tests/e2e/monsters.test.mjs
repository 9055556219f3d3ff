// Browser test of Mix Monsters: from the home menu, build a monster with real pointer input
// through every step (the picker items, Next, a part dragged on the monster in world space),
// press Done, and see the completion popup and the saved monster in the game's state.
// Screenshots go to build/e2e-artifacts/monsters_*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import * as hook from './hook.mjs';

let browser, page;
const errors = [];

before(async () => {
  browser = await hook.launch();
  page = await browser.newPage({ viewport: { width: 1280, height: 720 }, hasTouch: false });
  page.on('pageerror', (e) => errors.push(e.message));
});

after(async () => {
  if (browser) await browser.close();
});

const { state, waitFor, click, shot } = hook.on(() => page, 'monsters_');
const mix = (s) => s.game.mixMonsters;

test('Mix Monsters: a monster built with the pointer is saved and dances', async (t) => {
  await t.test('reaches the menu and opens Mix Monsters', async () => {
    await page.goto(hook.pageUrl());
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await page.click('#tap');
    await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
    await click('Canvas/Menu/BtnMixMonsters');
    // On the web the monster content may still be on its way: the wait overlay covers it.
    const s = await waitFor('the first step', (s) => s.game.screen === 'mixMonsters' && mix(s).step === 0 &&
      mix(s).items.length > 0 && mix(s).items.every((i) => i.shown) && !mix(s).revealing, 30000);
    assert.equal(s.game.mixMonsters.next, false);
    assert.equal(s.game.mixMonsters.done, false);
    await shot('01_body.png');
  });

  const picked = {};
  await t.test('every step: tap an unlocked choice, then Next (Done on the last)', async () => {
    let s = await state();
    const steps = mix(s).steps;
    assert.ok(steps >= 6, `at least six steps (${steps})`);
    for (let step = 0; step < steps; step++) {
      s = await waitFor(`step ${step} filled`, (s) => mix(s).step === step && mix(s).items.length > 0 &&
        mix(s).items.every((i) => i.shown) && !mix(s).revealing);
      const m = mix(s);
      // The second unlocked choice: the first one is the template's own look.
      const free = m.items.filter((i) => !i.locked);
      const choice = free[Math.min(1, free.length - 1)];
      await click(choice.path);
      s = await waitFor(`${choice.name} picked`, (s) => mix(s).lastPick === choice.name);
      const last = step === steps - 1;
      assert.equal(mix(s).next, !last, `Next on step ${step}`);
      assert.equal(mix(s).done, last, `Done on step ${step}`);
      assert.ok(mix(s).items.find((i) => i.name === choice.name).selected, 'the picked frame');
      picked[m.stepType] = choice.name;
      if (m.stepType === 'Eyes') {
        // Drag the eyes on the monster: a world-space part, moved by real pointer moves.
        const part = mix(s).parts.find((p) => p.type === 'Eyes');
        assert.ok(part.touchable, 'the eyes can be moved after their pick');
        const from = await hook.pointOf(page, part.path + '/Touch');
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        for (let i = 1; i <= 12; i++) {
          await page.mouse.move(from.x + 3 * i, from.y - 2 * i);
          await page.waitForTimeout(16);
        }
        await page.mouse.up();
        s = await waitFor('the eyes moved', (s) => {
          const p = mix(s).parts.find((p) => p.type === 'Eyes');
          return p.position[0] > 0.3 && p.position[1] > 0.2;
        });
        picked.eyesAt = mix(s).parts.find((p) => p.type === 'Eyes').position;
        await shot('02_eyes_dragged.png');
      }
      if (!last) {
        await click('Canvas/MixMonstersView/BtnNext');
        await waitFor(`step ${step + 1}`, (s) => mix(s).step === step + 1);
      }
    }
    // A dance starts when its beat is heard, the output's latency after the pick.
    s = await waitFor(`every part dances ${picked.Music}`, (s) => mix(s).parts.every((p) => p.dance === picked.Music));
    const dance = mix(s).parts.map((p) => p.dance);
    assert.ok(dance.every((d) => d === picked.Music), `every part dances ${picked.Music}: ${dance}`);
    await page.waitForTimeout(800);
    await shot('03_beat.png');
  });

  await t.test('Done saves the monster and opens the completion popup', async () => {
    await click('Canvas/MixMonstersView/BtnDone');
    const s = await waitFor('the completion popup', (s) => s.game.popups.includes('PopupCompletedMixCharacters') &&
      s.game.savedMonsters.length > 0);
    assert.notEqual(s.game.screen, 'mixMonsters', 'the mode closed');
    const saved = s.game.savedMonsters.at(-1);
    assert.equal(saved.soundID, picked.Music);
    assert.equal(saved.partsCharacters.Body.partName, picked.Body);
    assert.equal(saved.partsCharacters.Eyes.partName, picked.Eyes);
    assert.equal(saved.partsCharacters.Eyes.partType, 1);
    assert.ok(Math.abs(saved.partsCharacters.Eyes.positionX - picked.eyesAt[0]) < 0.02, 'the dragged place is saved');
    const record = JSON.parse(s.prefs.DataMixMonsters);
    assert.equal(record.listCharacterMix.at(-1).id, saved.id);
    await page.waitForTimeout(1200);
    await shot('04_completed.png');
    assert.deepEqual(errors, []);
  });
});
