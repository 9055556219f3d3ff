// The output's two readers (web/audio-ring.js), which the worklet and the ScriptProcessorNode
// fallback both run: the ring's counters, drops and mixer frames, and the chunk queue's trims
// and gaps, with the constants the build wrote (GROOBLE_E2E_SITE, build/web/site by default).
// Plain node, no browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';

const site = process.env.GROOBLE_E2E_SITE || new URL('../../build/web/site/', import.meta.url).pathname;
const context = vm.createContext({ Atomics, Int32Array, Float32Array, Float64Array, Math, Object });
context.globalThis = context;
vm.runInContext(fs.readFileSync(site + '/grooble-constants.js', 'utf8'), context);
vm.runInContext(fs.readFileSync(new URL('../../web/audio-ring.js', import.meta.url), 'utf8'), context);
const scope = context;
const { GroobleRingReader, GroobleChunkQueue } = scope;

// A ring as the mixer thread lays it out (the build's constants): the control words, the mixer
// frame at the last drop as a double after them, then interleaved stereo.
const W = scope.GroobleConstants.ring;
function makeRing(frames) {
  const buffer = new SharedArrayBuffer(64 + frames * 8);
  const ring = { buffer, ctl: 0, data: 64, frames };
  const ctl = new Int32Array(buffer, 0, W.words), base = new Float64Array(buffer, W.baseFrameByte, 1);
  const data = new Float32Array(buffer, 64, frames * 2);
  let write = 0;
  return {
    ring, ctl,
    // Writes n frames whose left sample is its ring counter, right its negation.
    write(n) {
      for (let i = 0; i < n; i++, write++) { data[(write & (frames - 1)) * 2] = write; data[(write & (frames - 1)) * 2 + 1] = -write; }
      Atomics.store(ctl, W.write, write);
    },
    drop(atFrame) { Atomics.store(ctl, W.dropAt, write); base[0] = atFrame; Atomics.add(ctl, W.generation, 1); },
  };
}

test('ring reader: counters, silence, drops and mixer frames', () => {
  const m = makeRing(16);
  m.drop(1000);  // the output starts at mixer frame 1000, ring counter 0
  const reader = new GroobleRingReader(m.ring);
  const left = new Float32Array(8), right = new Float32Array(8);
  const read = (n) => { const { frame, count } = reader.read(left, right, n); return { frame, count }; };

  // Nothing written yet: silence, not counted before playback has started.
  assert.deepEqual(read(8), { frame: 1000, count: 0 });
  assert.equal(reader.underruns, 0);

  m.write(6);
  assert.deepEqual(read(8), { frame: 1000, count: 6 });
  assert.deepEqual(Array.from(left), [0, 1, 2, 3, 4, 5, 0, 0]);
  assert.deepEqual(Array.from(right.subarray(0, 6)), [-0, -1, -2, -3, -4, -5]);
  assert.equal(Atomics.load(m.ctl, W.read), 6, 'the read counter is published');
  assert.equal(reader.underruns, 2, 'a short read after the start counts its silent frames');

  // Across the wrap of a 16-frame ring: the samples keep their order.
  m.write(14);
  assert.deepEqual(read(8), { frame: 1006, count: 8 });
  assert.deepEqual(Array.from(left), [6, 7, 8, 9, 10, 11, 12, 13]);

  // A drop skips what the ring still holds; frames count from the drop's mixer frame.
  m.write(2);
  m.drop(5000);
  assert.deepEqual(read(8), { frame: 5000, count: 0 });
  assert.equal(reader.underruns, 2, 'silence right after a restart is not counted');
  m.write(3);
  assert.deepEqual(read(8), { frame: 5000, count: 3 });
  assert.deepEqual(Array.from(left.subarray(0, 3)), [22, 23, 24]);
  assert.equal(reader.underruns, 7);
  assert.equal(Atomics.load(m.ctl, W.read), 25);
});

test('chunk queue: silence before start, gaps counted, late chunks trimmed', () => {
  const q = new GroobleChunkQueue();
  const left = new Float32Array(4), right = new Float32Array(4);
  const chunk = (start, n) => ({ start, left: Float32Array.from({ length: n }, (_, i) => start + i), right: new Float32Array(n) });

  assert.equal(q.fill(left, right, 4), -1);
  assert.deepEqual(Array.from(left), [0, 0, 0, 0]);

  q.start(100);
  q.push(chunk(96, 6));   // late: its first 4 frames were missed and are dropped
  q.push(chunk(104, 4));  // a gap of two frames before it
  assert.equal(q.fill(left, right, 4), 100);
  assert.deepEqual(Array.from(left), [100, 101, 0, 0]);
  assert.equal(q.underruns, 2);
  assert.equal(q.fill(left, right, 4), 104);
  assert.deepEqual(Array.from(left), [104, 105, 106, 107]);
  assert.equal(q.fill(left, right, 4), 108);
  assert.equal(q.underruns, 6);
  assert.equal(q.playhead, 112);
});
