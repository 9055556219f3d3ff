// Browser test of Save video: on a stage, the record button takes a take with its pictures, the
// popup's Save video downloads one file, a WebM (or MP4) that a <video> element plays to its
// end at the stage's 16:9 size, with sound in its audio track; with file sharing (stubbed, as
// a phone's browser offers it) the file goes to the share sheet instead. When taking the pictures
// costs too much of the page's time, the take keeps its sound and the popup says why there is
// no video (the budget forced down through window.groobleVideo.budget). Screenshots:
// build/e2e-artifacts/video_*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;
let browser, page;
const consoleLines = [];
const downloads = [];

before(async () => {
  browser = await hook.launch(['--autoplay-policy=no-user-gesture-required']);
  page = await hook.newPage(browser, consoleLines);
  page.on('download', (d) => downloads.push(d));
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'video_console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const video = (what) => hook.command(page, { record_video: what });
const waitVideo = async (what, pred, timeoutMs = 20000) => {
  const end = Date.now() + timeoutMs;
  let r;
  while (Date.now() < end) {
    r = await video('state');
    if (pred(r)) return r;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; last: ${JSON.stringify(r)}`);
};

test('Save video in the browser: the stage and its sound, played back to the end', async (t) => {
  let takeSeconds = 0;
  await t.test('records a take with its pictures', async () => {
    await page.goto(hook.pageUrl());
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await page.click('#tap');
    await page.waitForFunction(() => window.grooble.audio().status === 'running', null, { timeout: 10000 });
    // Headless Chromium's software GL makes each copy slow; these tests are about the file.
    await page.evaluate(() => { window.groobleVideo.budget.share = 1; });
    let s = await hook.waitFor(page, 'the menu', (s) => s.game.screen === 'menu', 30000);
    const mode = s.objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
    await hook.click(page, mode);
    s = await hook.waitFor(page, 'the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
    await page.waitForTimeout(1500);
    await hook.click(page, 'Canvas/StageScreen/TopBar/BtnRecord');
    await waitVideo('armed', (r) => r.phase === 'armed');
    const icons = (await hook.state(page)).objects.map((o) => o.path)
      .filter((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p));
    await hook.click(page, icons[0]);  // the first placement is the take's tick
    await waitVideo('recording', (r) => r.phase === 'recording');
    await hook.click(page, icons[1]);
    await waitVideo('3 s of take', (r) => r.seconds >= 3);
    await hook.click(page, 'Canvas/StageScreen/TopBar/BtnRecord');
    const r = await waitVideo('the popup', (r) => r.phase === 'review');
    assert.equal(r.video, true, 'the take can be made into a video');
    takeSeconds = r.seconds;
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(artifacts, 'video_01_popup.png') });
  });

  let file, times;
  await t.test('Save video downloads one video file', async () => {
    await hook.click(page, 'Canvas/StageScreen/RecordPopup/Frame/BtnSaveVideo');
    const r = await waitVideo('the video', (r) => r.saved !== '' || r.message !== '');
    assert.equal(r.message, '');
    assert.match(r.saved, /^downloaded Grooble-[A-Za-z0-9]+-\d{4}-\d{2}-\d{2}-\d{4}\.(webm|mp4)$/);
    const end = Date.now() + 10000;
    while (!downloads.length && Date.now() < end) await page.waitForTimeout(100);
    assert.equal(downloads.length, 1);
    assert.equal('downloaded ' + downloads[0].suggestedFilename(), r.saved);
    times = await page.evaluate(() => window.groobleVideo.times);
    file = path.join(artifacts, 'video_' + downloads[0].suggestedFilename());
    await downloads[0].saveAs(file);
    const listed = await page.evaluate(() => window.grooble.savedVideos || []);
    assert.equal(listed.length, 1);
    assert.match(listed[0].type, /^video\/(webm|mp4)$/);
    assert.equal(listed[0].bytes, fs.statSync(file).size);
    await page.screenshot({ path: path.join(artifacts, 'video_02_saved.png') });
  });

  await t.test('a <video> element plays it to its end, 1280 x 720, with sound', async () => {
    const bytes = fs.readFileSync(file).toString('base64');
    const type = downloads[0].suggestedFilename().endsWith('.mp4') ? 'video/mp4' : 'video/webm';
    // A page of its own: the game's page allows no media from blob: addresses (its CSP).
    const player = await browser.newPage();
    const played = await player.evaluate(async ({ bytes, type }) => {
      const raw = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
      const url = URL.createObjectURL(new Blob([raw], { type }));
      const v = document.createElement('video');
      v.src = url;
      v.muted = true;  // the page's own sound is the game's; the track's sound is measured below
      document.body.appendChild(v);
      const ended = new Promise((ok, fail) => {
        v.onended = () => ok(true);
        v.onerror = () => fail(new Error('the video does not play: ' + (v.error && v.error.message)));
        setTimeout(() => ok(false), 30000);
      });
      await v.play();
      const reachedEnd = await ended;
      const size = [v.videoWidth, v.videoHeight];
      v.remove();
      // The audio track, decoded: the take's sound, not silence.
      const ctx = new OfflineAudioContext(2, 48000, 48000);
      const audio = await ctx.decodeAudioData(raw.buffer.slice(0));
      const l = audio.getChannelData(0);
      let sum = 0;
      for (let i = 0; i < l.length; i++) sum += l[i] * l[i];
      return { reachedEnd, size, seconds: audio.duration, rms: Math.sqrt(sum / l.length) };
    }, { bytes, type });
    await player.close();
    fs.writeFileSync(path.join(artifacts, 'video_played.json'), JSON.stringify({ ...played, takeSeconds, times }, null, 1) + '\n');
    assert.equal(played.reachedEnd, true, 'the video element reached its end');
    // The pictures run from the downbeat's to the take's last, then the card.
    assert.ok(Math.abs((times.card - times.start) / 1000 - takeSeconds) < 0.3,
      `pictures for ${((times.card - times.start) / 1000).toFixed(2)} s of a ${takeSeconds} s take`);
    assert.deepEqual(played.size, [1280, 720]);
    assert.ok(played.seconds >= takeSeconds + 1.5 && played.seconds < takeSeconds + 3,
      `the ${takeSeconds} s take and the 2 s card: ${played.seconds} s of sound`);
    assert.ok(played.rms > 0.003, `the video has sound (RMS ${played.rms.toFixed(4)})`);
  });

  await t.test('where the browser shares files (phones), the video goes to the share sheet', async () => {
    await page.evaluate(() => {
      window.__shared = null;
      navigator.canShare = (data) => !!(data && data.files && data.files.length);
      navigator.share = async (data) => { window.__shared = data.files.map((f) => ({ name: f.name, type: f.type, size: f.size })); };
    });
    await hook.command(page, { record_mix: 'discard' });
    await waitVideo('idle', (r) => r.phase === 'idle');
    await video('start');
    await waitVideo('recording', (r) => r.phase === 'recording', 30000);
    await waitVideo('1 s of take', (r) => r.seconds >= 1);
    await video('stop');
    await waitVideo('the popup', (r) => r.phase === 'review');
    await video('save');
    const r = await waitVideo('the share', (r) => r.saved !== '' || r.message !== '');
    assert.match(r.saved, /^shared Grooble-/);
    const shared = await page.evaluate(() => window.__shared);
    assert.equal(shared.length, 1);
    assert.match(shared[0].name, /\.(webm|mp4)$/);
    assert.equal(downloads.length, 1, 'nothing more was downloaded');
  });

  await t.test('pictures that cost the page too much are dropped, the take keeps its sound and the popup says why', async () => {
    await page.evaluate(() => { window.groobleVideo.budget = { share: 0, frames: 3 }; window.__shared = null; });
    await hook.command(page, { record_mix: 'discard' });
    await waitVideo('idle', (r) => r.phase === 'idle');
    await video('start');
    await waitVideo('recording', (r) => r.phase === 'recording', 30000);
    await waitVideo('1.5 s of take', (r) => r.seconds >= 1.5);
    const during = await page.evaluate(() => ({ state: window.groobleVideo.state, copies: window.groobleVideo.copies.count }));
    assert.equal(during.state, 'idle', 'the recorder let go of the take');
    assert.equal(during.copies, 3, 'no copies after the budget was spent');
    await video('stop');
    const r = await waitVideo('the popup', (r) => r.phase === 'review');
    assert.equal(r.video, false);
    assert.equal(r.videoUnavailable, 'taking the pictures slowed the game');
    const texts = (await hook.state(page)).objects.filter((o) => o.path.startsWith('Canvas/StageScreen/RecordPopup/')).map((o) => o.text);
    assert.ok(texts.includes('Save video unavailable: taking the pictures slowed the game'), JSON.stringify(texts));
    await page.screenshot({ path: path.join(artifacts, 'video_03_unavailable.png') });
    const refused = await video('save');
    assert.equal(refused.ok, false);
    assert.match(refused.error, /Save video unavailable: taking the pictures slowed the game/);
    // The sound is all there: the take saves as its WAV.
    await hook.command(page, { record_mix: 'save' });
    const end = Date.now() + 10000;
    while (!(await page.evaluate(() => window.__shared)) && Date.now() < end) await page.waitForTimeout(100);
    const shared = await page.evaluate(() => window.__shared);
    assert.equal(shared.length, 1);
    assert.match(shared[0].name, /\.wav$/);
    assert.ok(shared[0].size > 44 + 1.5 * 48000 * 4, `a WAV of ${shared[0].size} bytes`);
  });
});
