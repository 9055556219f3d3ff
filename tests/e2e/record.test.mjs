// Browser test of the record button: on a stage, the button is pressed with the mouse, the take
// begins with the first placement (a loop-clock tick), runs about two seconds, and the popup's
// Save downloads one file, a WAV whose header, length and sound are checked; with file sharing
// (stubbed here, as a phone's browser offers it) Save hands that one file to the share sheet
// instead. Screenshots:
// build/e2e-artifacts/record_*.png.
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
  browser = await hook.launch();
  page = await hook.newPage(browser, consoleLines);
  page.on('download', (d) => downloads.push(d));
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'record_console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

const record = (what) => hook.command(page, { record_mix: what });
// Polls the record button's state until `pred` holds.
const waitRecord = async (what, pred, timeoutMs = 10000) => {
  const end = Date.now() + timeoutMs;
  let r;
  while (Date.now() < end) {
    r = await record('state');
    if (pred(r)) return r;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; last: ${JSON.stringify(r)}`);
};
const waitPhase = async (phase, timeoutMs = 15000) => {
  const end = Date.now() + timeoutMs;
  let r;
  while (Date.now() < end) {
    r = await record('state');
    if (r.phase === phase) return r;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for the record button to be ${phase}; last: ${JSON.stringify(r)}`);
};

function readWav(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.toString('ascii', 0, 4), 'RIFF');
  assert.equal(b.toString('ascii', 8, 16), 'WAVEfmt ');
  assert.equal(b.readUInt16LE(20), 1, 'PCM');
  assert.equal(b.readUInt16LE(22), 2, 'stereo');
  assert.equal(b.readUInt32LE(24), 48000, '48 kHz');
  assert.equal(b.readUInt16LE(34), 16, '16-bit');
  assert.equal(b.toString('ascii', 36, 40), 'data');
  assert.equal(b.readUInt32LE(40), b.length - 44, 'the data chunk is the rest of the file');
  assert.equal(b.readUInt32LE(4), b.length - 8);
  return new Int16Array(b.buffer.slice(b.byteOffset + 44, b.byteOffset + b.length));
}

test('the record button in the browser: a take from the first tick, saved as a WAV download', async (t) => {
  let s;
  await t.test('opens a stage', async () => {
    await page.goto(hook.pageUrl());
    await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
    await page.click('#tap');
    await page.waitForFunction(() => window.grooble.audio().status === 'running', null, { timeout: 10000 });
    s = await hook.waitFor(page, 'the menu', (s) => s.game.screen === 'menu', 30000);
    const mode = s.objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
    await hook.click(page, mode);
    s = await hook.waitFor(page, 'the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length > 0);
    await page.waitForTimeout(1500);  // slots rise one every 0.2 s
  });

  let began, recorded;
  await t.test('the pressed button waits for the beat, and the take begins on the first placement', async () => {
    await hook.click(page, 'Canvas/StageScreen/TopBar/BtnRecord');
    await waitPhase('armed');
    const icon = (await hook.state(page)).objects.map((o) => o.path)
      .find((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p));
    await hook.click(page, icon);
    await waitPhase('recording');
    // The audio thread reports the take's first frame once it has rendered it (a look-ahead later).
    await page.waitForFunction(() => window.grooble.command({ record_mix: 'state' }).startFrame >= 0, null, { timeout: 5000 });
    began = (await record('state')).startFrame;
    const placed = await hook.state(page);
    const starts = placed.voices.filter((v) => !v.oneShot && v.clip.includes(icon.split('/')[4].slice('Item_'.length)));
    assert.equal(starts.length, 1, 'the character sounds');
    assert.equal(starts[0].startFrame, began, 'the take begins on the frame the performer starts on');
    await page.waitForFunction(() => window.grooble.command({ record_mix: 'state' }).seconds >= 2,
      null, { timeout: 10000 });
    await page.screenshot({ path: path.join(artifacts, 'record_01_recording.png') });
    await hook.click(page, 'Canvas/StageScreen/TopBar/BtnRecord');
    recorded = await waitPhase('review');
    assert.ok(recorded.seconds >= 2 && recorded.seconds < 4, `a take of ${recorded.seconds} s`);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(artifacts, 'record_02_popup.png') });
  });

  await t.test('Save downloads the take as a 16-bit stereo WAV of that length, with sound in it', async () => {
    await hook.click(page, 'Canvas/StageScreen/RecordPopup/Frame/BtnSave');
    const r = await waitRecord('the save', (r) => r.saved !== '' || r.message !== '');
    assert.equal(r.message, '');
    assert.match(r.saved, /^downloaded Grooble-/);
    const end = Date.now() + 10000;
    while (!downloads.some((d) => d.suggestedFilename().endsWith('.wav')) && Date.now() < end) await page.waitForTimeout(100);
    const wav = downloads.find((d) => d.suggestedFilename().endsWith('.wav'));
    assert.ok(wav, 'a WAV was downloaded');
    assert.equal(wav.suggestedFilename(), r.file + '.wav');
    assert.match(wav.suggestedFilename(), /^Grooble-[A-Za-z0-9]+-\d{4}-\d{2}-\d{2}-\d{4}\.wav$/);
    const samples = readWav(await wav.path());
    const frames = samples.length / 2;
    assert.equal(frames, Math.round(recorded.seconds * 48000), 'the file holds the whole take');
    let sum = 0;
    for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
    const rms = Math.sqrt(sum / samples.length) / 32768;
    assert.ok(rms > 0.005, `the take is not silent (RMS ${rms.toFixed(4)})`);
    const listed = await page.evaluate(() => window.grooble.savedMixes || []);
    fs.writeFileSync(path.join(artifacts, 'record_saved.json'), JSON.stringify({ listed, rms, frames }, null, 1) + '\n');
    // One file, the one the message names.
    assert.deepEqual(listed.map((f) => f.name), [r.file + '.wav']);
    await page.waitForTimeout(1000);
    assert.deepEqual(downloads.map((d) => d.suggestedFilename()), [r.file + '.wav']);
  });

  await t.test('where the browser shares files (phones), Save opens the share sheet with them instead', async () => {
    await page.evaluate(() => {
      window.__shared = null;
      navigator.canShare = (data) => !!(data && data.files && data.files.length);
      navigator.share = async (data) => { window.__shared = data.files.map((f) => ({ name: f.name, type: f.type, size: f.size })); };
    });
    const before = downloads.length;
    await page.waitForTimeout(400);  // a button locks itself for 0.25 s after a press
    await hook.click(page, 'Canvas/StageScreen/RecordPopup/Frame/BtnSave');
    await waitRecord('the share', (r) => r.saved.startsWith('shared '));
    await page.waitForFunction(() => window.__shared !== null, null, { timeout: 10000 });
    const shared = await page.evaluate(() => window.__shared);
    assert.equal(shared.length, 1, `one file shared: ${JSON.stringify(shared)}`);
    const wav = shared[0];
    assert.ok(wav.name.endsWith('.wav'), `the WAV is shared: ${JSON.stringify(shared)}`);
    assert.equal(wav.type, 'audio/wav');
    assert.equal(wav.size, 44 + Math.round(recorded.seconds * 48000) * 4);
    assert.equal(downloads.length, before, 'nothing downloaded when the share sheet took the files');
  });

  await t.test('Done closes the popup and frees the button', async () => {
    await hook.click(page, 'Canvas/StageScreen/RecordPopup/Frame/BtnDiscard');
    await waitPhase('idle');
    const errors = consoleLines.filter((l) => l.startsWith('pageerror'));
    assert.deepEqual(errors, []);
  });
});
