// Browser test of the web audio output under a slow main thread: with the CPU throttled 4x (a
// phone stand-in) the page must still run the threaded module (cross-origin isolated, the mixer
// on its own thread), play no silent frames, and start every loop on time. It records what the
// worklet really plays, with the mixer frame of every sample, while performers are placed and
// the loop clock restarts them.
//   GROOBLE_AUDIO_MEASURE=1 also measures silent frames and fps at 1x and 4x, threaded and
//   with the main-thread pump (?threads=0), and prints a table (not asserted).
// Environment as stage.test.mjs: GROOBLE_E2E_URL, GROOBLE_CHROMIUM, GROOBLE_E2E_ARTIFACTS.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as hook from './hook.mjs';

const { artifacts } = hook;
const RATE = 48000;
const RECORD_MS = 17000;  // two restarts of an 8 s loop clock
// A throttled, busy machine runs game time behind the wall clock: record on until two restarts
// are seen, up to this long.
const RECORD_MAX_MS = 45000;

let browser;
const consoleLines = [];

before(async () => {
  // Headless Chromium plays to a fake output; autoplay needs no gesture, but the page still
  // waits for one (the tap) as it does for a player.
  browser = await hook.launch();
});

after(async () => {
  fs.writeFileSync(path.join(artifacts, 'audio-console.txt'), consoleLines.join('\n') + '\n');
  if (browser) await browser.close();
});

// A page at the stage of the first level, audio unlocked, the CPU throttled by `rate`.
async function openStage(query, rate) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  page.on('console', (m) => consoleLines.push(`[${query} ${rate}x] ${m.text()}`));
  page.on('pageerror', (e) => consoleLines.push(`[${query} ${rate}x] pageerror: ${e.message}`));
  await page.goto(hook.pageUrl(query));
  await page.waitForFunction(() => window.grooble && window.grooble.marks.gameStarted, null, { timeout: 60000 });
  await page.click('#tap');
  await page.waitForFunction(() => window.grooble.audio().status === 'running', null, { timeout: 10000 });
  const state = () => hook.state(page);
  const waitFor = (what, predicate, timeoutMs = 30000) => hook.waitFor(page, what, predicate, timeoutMs);
  const menu = await waitFor('the menu', (s) => s.game.screen === 'menu');
  const mode = menu.objects.map((o) => o.path).find((p) => /^Canvas\/Menu\/ModeList\/Content\/Mode_[^/]+$/.test(p));
  assert.ok(mode, 'the menu lists a level');
  assert.ok((await page.evaluate((p) => window.grooble.tap(p), mode)).ok);
  await waitFor('the stage', (s) => s.game.screen === 'stage' && s.game.stage && s.game.stage.slots.length >= 4);
  await page.waitForTimeout(1500);  // slots rise one every 0.2 s
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return { page, state, waitFor };
}

// Taps available palette entries (no ad lock) one after another: each goes to the first free slot.
async function placePerformers(stage, count) {
  const { page, state, waitFor } = stage;
  for (let i = 0; i < count; i++) {
    const s = await state();
    const paths = new Set(s.objects.map((o) => o.path));
    const icon = [...paths].find((p) => /^Canvas\/StageScreen\/Palette\/Content\/Item_[^/]+\/IconOn$/.test(p) &&
      !paths.has(p.replace(/IconOn$/, 'BtnAds')));
    assert.ok(icon, 'the palette has an unlocked icon left');
    const placed = s.game.stage.slots.filter((x) => x.character !== null).length;
    const r = await page.evaluate((p) => window.grooble.tap(p), icon);
    assert.ok(r.ok, `tap ${icon}: ${r.error}`);
    try {
      await waitFor(`performer ${placed + 1}`, (x) => x.game.stage.slots.filter((y) => y.character !== null).length > placed);
    } catch (e) {
      await page.screenshot({ path: path.join(artifacts, 'audio_place_failed.png') });
      throw e;
    }
    await page.waitForTimeout(800);
  }
}

// Looping main voices other than the background music: the performers.
// The loop-clock restarts seen in the snapshots: the frames on which every performer's voice
// (two or more) started together.
function loopTicks(snapshots) {
  const ticks = [];
  for (const voices of snapshots) {
    const frames = [...new Set(voices.map((v) => v.startFrame))];
    if (voices.length >= 2 && frames.length === 1 && !ticks.includes(frames[0])) ticks.push(frames[0]);
  }
  return ticks;
}

function performerVoices(voices, music) {
  return voices.filter((v) => v.loop && !v.oneShot && (!music || v.clip !== music.clip));
}

// Where clip `name` sits in the recording near mixer frame `frame`: the lag (frames, within
// +-2400) at which its first 4800 frames correlate best with what was played, and the
// normalised correlation there and at the next best lag. Both are compared as frame-to-frame
// differences: a kick's low notes alone correlate almost as well one frame off, so the music
// under it could tip the peak to a neighbour.
function findClip(page, name, frame) {
  return page.evaluate(([name, frame]) => {
    const clip = window.grooble.command({ clip: { name, frames: 4800 } });
    if (!clip.ok) return { error: clip.error };
    const n = clip.left.length, span = 2400;
    const rec = new Float32Array((n + 2 * span) * 2);
    let covered = 0;
    for (const s of window.__recording) {
      for (let f = Math.max(frame - span, s.frame); f < Math.min(frame + n + span, s.frame + s.left.length); f++) {
        rec[(f - frame + span) * 2] = s.left[f - s.frame];
        rec[(f - frame + span) * 2 + 1] = s.right[f - s.frame];
        covered++;
      }
    }
    for (let i = rec.length / 2 - 1; i > 0; i--) { rec[2 * i] -= rec[2 * i - 2]; rec[2 * i + 1] -= rec[2 * i - 1]; }
    rec[0] = rec[1] = 0;
    const diff = (x) => Float32Array.from(x, (v, i) => (i ? v - x[i - 1] : 0));
    clip.left = diff(clip.left);
    clip.right = diff(clip.right);
    let clipEnergy = 0;
    for (let i = 0; i < n; i++) clipEnergy += clip.left[i] ** 2 + clip.right[i] ** 2;
    const scores = [];
    for (let lag = -span; lag <= span; lag++) {
      let dot = 0, energy = 0;
      for (let i = 0; i < n; i++) {
        const j = (i + lag + span) * 2;
        dot += rec[j] * clip.left[i] + rec[j + 1] * clip.right[i];
        energy += rec[j] ** 2 + rec[j + 1] ** 2;
      }
      scores.push({ lag, score: dot / Math.sqrt(energy * clipEnergy + 1e-20) });
    }
    scores.sort((a, b) => b.score - a.score);
    return { covered, lag: scores[0].lag, score: scores[0].score, nextLag: scores[1].lag, next: scores[1].score };
  }, [name, frame]);
}

const { stats } = hook;

// The recording, summarised in the page (it is megabytes of samples).
function summarise(page) {
  return page.evaluate(() => {
    const segs = window.__recording;
    let frames = 0, gaps = 0, longestZeroRun = 0, run = 0, firstSound = -1;
    for (let i = 0; i < segs.length; i++) {
      const s = segs[i];
      if (i > 0 && s.frame !== segs[i - 1].frame + segs[i - 1].left.length) gaps++;
      for (let j = 0; j < s.left.length; j++) {
        const zero = s.left[j] === 0 && s.right[j] === 0;
        if (!zero && firstSound < 0) firstSound = s.frame + j;
        if (zero && firstSound >= 0) { run++; if (run > longestZeroRun) longestZeroRun = run; } else run = 0;
      }
      frames += s.left.length;
    }
    return { segments: segs.length, frames, gaps, longestZeroRun, firstSound,
             first: segs.length ? segs[0].frame : -1 };
  });
}

test('web audio at 4x CPU throttling: the mixer thread keeps the output full and loops on the grid', async (t) => {
  const stage = await openStage('', 4);
  const { page, state } = stage;

  await t.test('the page is cross-origin isolated and the mixer runs on its own thread', async () => {
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    const a = await page.evaluate(() => window.grooble.audio());
    assert.equal(a.kind, 'worklet');
    assert.equal(a.thread, true);
    assert.equal((await stats(page)).audioThread, true);
  });

  const before = await stats(page);
  const snapshots = [];
  const music = (await state()).game.music;
  await page.evaluate(() => window.grooble.recordAudio(true));
  const started = Date.now();
  await placePerformers(stage, 4);
  while (Date.now() - started < RECORD_MS ||
         (loopTicks(snapshots).length < 2 && Date.now() - started < RECORD_MAX_MS)) {
    snapshots.push(performerVoices((await state()).voices, music));
    await page.waitForTimeout(250);
  }
  const recordedMs = Date.now() - started;
  const loopFrames = Math.round((await state()).game.stage.loopClock.target * RATE);  // timeReset
  await page.evaluate(async () => { window.__recording = await window.grooble.recordAudio(false); });
  const after = await stats(page);
  const rec = await summarise(page);
  fs.writeFileSync(path.join(artifacts, 'audio-4x.json'), JSON.stringify({ before, after, rec, snapshots }, null, 1) + '\n');
  await page.screenshot({ path: path.join(artifacts, 'audio_4x.png') });

  await t.test('no output frame was silent for lack of data', async () => {
    assert.equal(after.audioUnderrunFrames, 0, 'underrun frames since the output started');
    assert.equal(rec.gaps, 0, 'the recording runs through consecutive mixer frames');
    assert.ok(rec.frames >= 0.8 * (recordedMs / 1000) * RATE, `recorded ${rec.frames} frames in ${recordedMs} ms`);
    assert.ok(rec.firstSound >= 0, 'the performers are heard');
    // Music plays from the first start on; a dropout would show as a run of exact zeros.
    assert.ok(rec.longestZeroRun < 128, `longest run of silent frames after the first sound: ${rec.longestZeroRun}`);
  });

  await t.test('every start landed on its frame, and the loop clock restarts on the grid', async () => {
    assert.equal(after.audioLateStarts - before.audioLateStarts, 0,
      `starts that came late (last by ${after.audioLastLateFrames} frames); look-ahead ${after.audioLookAheadFrames}`);
    // After a tick every performer's voice starts on the tick's frame; ticks are one loop apart.
    const ticks = loopTicks(snapshots);
    assert.ok(ticks.length >= 2, `loop restarts seen: ${JSON.stringify(ticks)}`);
    for (let i = 1; i < ticks.length; i++) assert.equal(ticks[i] - ticks[i - 1], loopFrames, `tick ${i}`);
    // The first performer's clip is found in the recording, read at the mixer frames the worklet
    // reports, exactly at its start frame plus the master's fixed delay: not later (a late start)
    // and not shifted otherwise.
    const first = snapshots.flat().reduce((a, v) => (a === null || v.startFrame < a.startFrame ? v : a), null);
    assert.ok(first && first.startFrame > rec.first, 'the first start is inside the recording');
    const found = await findClip(page, first.clip, first.startFrame);
    fs.writeFileSync(path.join(artifacts, 'audio-onset.json'), JSON.stringify({ first, found }, null, 1) + '\n');
    assert.equal(found.lag, after.audioLatencyFrames,
      `${first.clip} found at ${JSON.stringify(found)} from its start frame ${first.startFrame}`);
    assert.ok(found.score > 0.5, `correlation there: ${found.score}`);
  });

  await t.test('the page logged no errors', async () => {
    assert.deepEqual(consoleLines.filter((l) => l.includes('pageerror')), []);
  });
  await page.close();
});

test('measure: silent frames and fps, threaded and main-thread pump, 1x and 4x', { skip: !process.env.GROOBLE_AUDIO_MEASURE }, async () => {
  const rows = [];
  for (const [query, label] of [['', 'thread'], ['threads=0', 'pump']]) {
    for (const rate of [1, 4]) {
      const stage = await openStage(query, rate);
      await placePerformers(stage, 6);
      const a = await stats(stage.page);
      const t0 = Date.now();
      await stage.page.waitForTimeout(10000);
      const b = await stats(stage.page);
      const seconds = (Date.now() - t0) / 1000;
      const out = await stage.page.evaluate(() => window.grooble.audio());
      rows.push({ path: label, thread: out.thread, rate, fps: +((b.frames - a.frames) / seconds).toFixed(1),
                  silentFrames: b.audioUnderrunFrames - a.audioUnderrunFrames,
                  silentPercent: +((100 * (b.audioUnderrunFrames - a.audioUnderrunFrames)) / (seconds * RATE)).toFixed(2),
                  lateStarts: b.audioLateStarts - a.audioLateStarts,
                  aheadMs: Math.round((b.audioAheadFrames * 1000) / RATE),
                  lookAheadMs: Math.round((b.audioLookAheadFrames * 1000) / RATE) });
      await stage.page.close();
    }
  }
  console.table(rows);
  fs.writeFileSync(path.join(artifacts, 'audio-measure.json'), JSON.stringify(rows, null, 2) + '\n');
});
