// Browser test of the outside services on the page: back on the home menu after a level the
// rating popup opens after its 10 s, five stars and submit open the store page in a new tab;
// the settings' Reminders switch asks for the notification permission from the player's click
// and never before it (the browser context grants it then), and a loss of focus schedules the
// reminders on the Notification API; a due reminder shows through the service worker while the
// game is in the background and is withdrawn on focus. The second analytics client's records are
// in local storage.
// Screenshots: build/e2e-artifacts/services/. Environment as stage.test.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const shots = path.join(hook.artifacts, 'services');
// The store page of this run is a file of the page's own server (no internet in CI).
const storePrefix = new URL('build.json?store=', hook.url).href;
const pageUrl = hook.pageUrl('set=' + encodeURIComponent('storePageUrlPrefix=' + storePrefix));

let browser, context, page;
const consoleLines = [];

before(async () => {
  browser = await hook.launch();
  fs.mkdirSync(shots, { recursive: true });
  context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  // Every permission request, with whether a player's gesture was in effect when it was made.
  await context.addInitScript(() => {
    window.__permissionAsks = [];
    if (typeof Notification === 'undefined') return;
    const ask = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = (...a) => {
      window.__permissionAsks.push({ gesture: !!(navigator.userActivation && navigator.userActivation.isActive) });
      return ask(...a);
    };
  });
  page = await context.newPage();
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push('pageerror: ' + e.message));
});

after(async () => {
  fs.writeFileSync(path.join(shots, 'console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const { state, waitFor } = hook.on(() => page);
async function click(objectPath) {
  await hook.click(page, objectPath);
  await page.waitForTimeout(350);  // past the button's lock
}
const shot = (name) => page.screenshot({ path: path.join(shots, name) });
const popupsOf = (s) => s.game.popups || [];
const activePath = (s, re) => s.objects.map((o) => o.path).find((p) => re.test(p));

test('rating prompt and reminders on the page', async (t) => {
  await t.test('starts and reaches the menu', async () => {
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await page.click('#tap');
    await waitFor('the menu', (s) => s.game.screen === 'menu', 30000);
  });

  await t.test('the rating popup opens 10 s after a return from a level', async () => {
    const s = await state();
    await click(activePath(s, /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/));
    await waitFor('the stage', (s) => s.game.screen === 'stage');
    await page.waitForTimeout(1000);
    await click('Canvas/StageScreen/TopBar/BtnClose');
    const back = Date.now();
    await waitFor('the menu again', (s) => s.game.screen === 'menu');
    const rated = await waitFor('the rating popup', (s) => popupsOf(s).includes('NativeAppRatingPopup'), 20000);
    const waited = (Date.now() - back) / 1000;
    assert.ok(waited >= 9, `opened after ${waited.toFixed(1)} s, not before the 10 s countdown`);
    assert.ok(activePath(rated, /NativeAppRatingPopup\/Frame\/Stars\/Star5$/), 'five stars');
    await page.waitForTimeout(500);  // the show sequence
    await shot('01_rating_popup.png');
  });

  await t.test('five stars and submit open the store page in a new tab and close the prompt for good', async () => {
    await click('PopupUI/NativeAppRatingPopup/Frame/Stars/Star5');
    await shot('02_rating_five_stars.png');
    const tab = context.waitForEvent('page', { timeout: 10000 });
    await click('PopupUI/NativeAppRatingPopup/Frame/Submit');
    const store = await tab;
    assert.equal(store.url(), storePrefix + 'com.grooble.mix');
    await store.close();
    const s = await waitFor('the prompt closed', (s) => !popupsOf(s).includes('NativeAppRatingPopup'));
    assert.equal(s.prefs.TimeToOpenRating, '1');
  });

  await t.test('the Reminders switch asks for the permission from the click', async () => {
    assert.deepEqual(await page.evaluate(() => window.__permissionAsks), [], 'nothing asked at start-up');
    await click('Canvas/Menu/BtnSettings');
    let s = await waitFor('the settings', (s) => popupsOf(s).includes('SettingPopup'));
    assert.ok(activePath(s, /SettingPopup\/Frame\/Reminders\/Off$/), 'off while the permission is not granted');
    await click('PopupUI/SettingPopup/Frame/Reminders/Off');
    assert.deepEqual(await page.evaluate(() => window.__permissionAsks), [{ gesture: true }], 'asked once, from the click');
    await context.grantPermissions(['notifications'], { origin: new URL(hook.url).origin });  // the player says yes
    s = await waitFor('reminders on', (s) => activePath(s, /SettingPopup\/Frame\/Reminders\/On$/));
    assert.equal(s.prefs.IsOnReminders, 1);
    await hook.waitForRest(page, 'the settings popup', 'PopupUI/SettingPopup/');  // the switch's press effect
    await shot('03_settings_reminders_on.png');
    await click('PopupUI/SettingPopup/Frame/Close');
  });

  await t.test('a loss of focus schedules the reminders, regaining it keeps them', async () => {
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForTimeout(300);
    const r = await page.evaluate(() => window.grooble.reminders());
    assert.equal(r.permission, 'granted');
    assert.deepEqual(r.channel, { id: 'default_chanel', name: 'Default Chanel', description: 'Full Lives', importance: 3 });
    assert.ok(r.pending.length >= 4, `${r.pending.length} reminders pending`);
    const now = Date.now() / 1000;
    for (const n of r.pending) {
      assert.equal(n.title, 'Hey Hey');
      assert.equal(n.channel, 'default_chanel');
      assert.ok(n.fireTime > now && n.fireTime < now + 3 * 24 * 3600, 'due within the three days');
    }
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.waitForTimeout(300);
    const again = await page.evaluate(() => window.grooble.reminders());
    assert.equal(again.pending.length, r.pending.length, 'nothing cancelled or added on regaining the focus');
    fs.writeFileSync(path.join(shots, 'reminders.json'), JSON.stringify(again, null, 1) + '\n');
  });

  await t.test('a due reminder shows through the service worker while the game is in the background and is withdrawn on focus', async () => {
    const tags = () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      return (await reg.getNotifications()).map((n) => n.tag).filter((t) => t.startsWith('grooble-reminder-'));
    });
    assert.deepEqual(await tags(), [], 'nothing shown while the game is in use');
    // The player switches to another tab. Headless Chromium keeps every page visible and
    // focused, so the page is told it is hidden the way a real tab switch would tell it.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.hasFocus = () => !hidden;
      document.dispatchEvent(new Event('visibilitychange'));
      window.dispatchEvent(new Event(hidden ? 'blur' : 'focus'));
    }, hidden);
    await setHidden(true);
    assert.equal((await state()).game.screen, 'menu');
    const before = await page.evaluate(() => window.grooble.reminders());
    assert.ok(await page.evaluate(() => window.grooble.fireReminder()), 'a reminder was pending');
    await page.waitForFunction((n) => window.grooble.reminders().shown === n + 1, before.shown, { timeout: 5000 });
    assert.equal((await tags()).length, 1, 'shown by the service worker');
    await setHidden(false);
    await page.waitForFunction(() => window.grooble.reminders().withdrawn >= 1, null, { timeout: 5000 });
    assert.deepEqual(await tags(), [], 'withdrawn when the game has the focus again');
  });

  await t.test('the second analytics client kept its records in local storage', async () => {
    const records = await page.evaluate(() => window.grooble.analytics2());
    const click = records.find((r) => r.kind === 'event' && r.name === 'click_mode_fun');
    assert.ok(click, 'the level choice is recorded');
    assert.equal(click.payload.type, 'click');
    assert.ok(consoleLines.some((l) => l.startsWith('grooble analytics2: ')), 'and written to the console');
  });
});

// A profile where the player has blocked notifications for the site: the switch says why and
// stores what is true.
test('the Reminders switch with notifications blocked says why and stays off', async () => {
  const blocked = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  try {
    const p = await blocked.newPage();
    p.on('console', (m) => consoleLines.push('[blocked] ' + m.text()));
    const cdp = await blocked.newCDPSession(p);
    const { targetInfo } = await cdp.send('Target.getTargetInfo');
    await cdp.send('Browser.setPermission', {
      permission: { name: 'notifications' }, setting: 'denied', origin: new URL(hook.url).origin,
      browserContextId: targetInfo.browserContextId,
    });
    await p.goto(pageUrl);
    await p.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await p.click('#tap');
    await hook.waitFor(p, 'the menu', (s) => s.game.screen === 'menu', 30000);
    assert.equal(await p.evaluate(() => Notification.permission), 'denied');
    await hook.click(p, 'Canvas/Menu/BtnSettings');
    await hook.waitFor(p, 'the settings', (s) => (s.game.popups || []).includes('SettingPopup'));
    await p.waitForTimeout(400);
    await hook.click(p, 'PopupUI/SettingPopup/Frame/Reminders/Off');
    await p.waitForTimeout(400);
    const s = await hook.state(p);
    assert.ok(activePath(s, /SettingPopup\/Frame\/Reminders\/Off$/), 'the switch stays off');
    assert.equal(s.prefs.IsOnReminders, 0, 'stored as off, as it is');
    const note = s.objects.find((o) => o.path.endsWith('SettingPopup/Frame/RemindersNote'));
    assert.ok(note && /blocked/.test(note.text), 'a note under the switch says why');
    await hook.waitForRest(p, 'the settings popup', 'PopupUI/SettingPopup/');
    await p.screenshot({ path: path.join(shots, '06_reminders_blocked.png') });
  } finally {
    await blocked.close();
  }
});
