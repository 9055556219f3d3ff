// Browser test of sharing a mix: build a stage with real clicks, press Share, take the link the
// game passed on (the clipboard where the browser has no share sheet), open it in a fresh page
// (its own storage) and find the same stage; then a damaged code arriving by hashchange is
// refused on screen and leaves that stage alone. Screenshots: build/e2e-artifacts/share_*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;
let browser;
const consoleLines = [];

// A page of its own context, allowed to use the clipboard, console captured.
async function freshPage() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, permissions: ['clipboard-read', 'clipboard-write'] });
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
  return page;
}

async function start(page, address) {
  await page.goto(address);
  await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
  await page.click('#tap');
}

// Per slot: character, muted, preview (null for an empty slot).
const stageOf = (s) => s.game.stage.slots.map((x) => (x.character === null ? null : [x.character, x.muted, x.preview]));

before(async () => { browser = await hook.launch(); });
after(async () => {
  fs.writeFileSync(path.join(artifacts, 'share_console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

test('share a mix, open the link in a fresh page, find the same stage', async (t) => {
  let first, link, built;
  await t.test('a stage built with clicks is shared as a link', async () => {
    first = await freshPage();
    await start(first, hook.pageUrl());
    await hook.waitFor(first, 'the menu', (s) => s.game.screen === 'menu', 30000);
    await hook.click(first, 'Canvas/Menu/ModeList/Content/Mode_sunny_park');
    await hook.waitFor(first, 'every slot', (s) => s.game.stage && s.game.stage.slots.length === 6, 30000);
    for (const id of ['sp_bass', 'sp_kick', 'sp_hum']) {
      await hook.click(first, `Canvas/StageScreen/Palette/Content/Item_${id}/IconOn`);
      await first.waitForTimeout(300);
    }
    const slot1 = (await hook.state(first)).game.stage.slots[1].path;
    await hook.click(first, slot1 + '/Performer/TapArea');
    await first.waitForTimeout(400);
    await hook.click(first, slot1 + '/Performer/UiClick/BtnMute');
    built = stageOf(await hook.waitFor(first, 'the mute', (s) => s.game.stage.slots[1].muted));
    assert.deepEqual(built.slice(0, 3), [['sp_bass', false, false], ['sp_kick', true, false], ['sp_hum', false, false]]);
    await hook.click(first, 'Canvas/StageScreen/TopBar/BtnShare');
    const s = await hook.waitFor(first, 'the shared link', (s) => s.game.mix && s.game.mix.shared);
    link = s.game.mix.shared.link;
    assert.ok(link.startsWith(hook.url) && link.endsWith('#mix=' + s.game.mix.shared.code), link);
    assert.equal(s.game.mix.popup.detail, link, 'the link is shown');
    if (s.game.mix.shared.outcome === 'copied') assert.equal(await first.evaluate(() => navigator.clipboard.readText()), link);
    await first.waitForTimeout(400);
    await first.screenshot({ path: path.join(artifacts, 'share_1_shared.png') });
    // The popup's Copy button puts the same link on the page's clipboard.
    await first.evaluate(() => navigator.clipboard.writeText(''));
    await hook.click(first, 'PopupUI/MixPopup/Frame/Field/BtnCopy');
    await hook.waitFor(first, 'the copy', (s) => s.game.mix.popup && s.game.mix.popup.copied);
    assert.equal(await first.evaluate(() => navigator.clipboard.readText()), link, 'Copy puts the link on the clipboard');
  });

  let second;
  await t.test('the link opens the same stage in a fresh page', async () => {
    second = await freshPage();
    await start(second, link);
    const s = await hook.waitFor(second, 'the rebuilt stage', (s) =>
      s.game.stage && s.game.stage.level === 'sunny_park' && s.game.stage.slots.length === 6 &&
      JSON.stringify(stageOf(s)) === JSON.stringify(built), 40000);
    assert.ok(s.game.stage.loopClock.running, 'the loop clock runs');
    assert.ok(s.voices.length > 0, 'the performers sound');
    await second.waitForTimeout(500);
    await second.screenshot({ path: path.join(artifacts, 'share_2_opened.png') });
  });

  await t.test('a damaged code by hashchange is refused on screen and the stage stays', async () => {
    const code = link.split('#mix=')[1];
    await second.evaluate((c) => { location.hash = 'mix=' + c.slice(0, -3); }, code);
    const s = await hook.waitFor(second, 'the refusal', (s) => s.game.mix.refusal !== '');
    assert.equal(s.game.mix.popup.title, "Oops!");
    assert.deepEqual(stageOf(s), built);
    const errors = consoleLines.filter((l) => l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  });
});
