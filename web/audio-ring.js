// The two ways mixed audio reaches the output, written once for both outputs: the AudioWorklet
// (audio-worklet.js) and the ScriptProcessorNode fallback (audio.js). Loaded as a classic script
// on the page and, before audio-worklet.js, into the worklet's global scope (the two modules
// share it), after grooble-constants.js (the C++ side's values, written at build time). Either
// thread; each object is used by one thread only.
// - GroobleRingReader (threaded build): the mixer thread writes interleaved stereo into a ring
//   in the wasm module's shared memory; the reader takes it directly and publishes its read
//   counter with Atomics (layout: engine/platform/web/WebThreadAudioDevice.h). It never skips
//   ahead: a frame not written yet is played as silence and counted, and the ring goes on.
// - GroobleChunkQueue (single-thread build): chunks of mixed audio posted by the page, each
//   with the mixer frame it starts at; the playhead counts output frames in the same units, so
//   a late chunk is trimmed (its missed frames are dropped) and the stream never drifts from
//   the game's audio clock.
'use strict';
(function (scope) {
  // The ring's control words (Int32Array) and the mixer frame at the last drop (a Float64 after
  // them), as the C++ side lays them out.
  const { write: kWrite, read: kRead, dropAt: kDropAt, generation: kGeneration, words: kControlWords, baseFrameByte } =
    scope.GroobleConstants.ring;

  class GroobleRingReader {
    // `m`: {buffer: SharedArrayBuffer, ctl, data (byte offsets), frames (a power of two)}.
    constructor(m) {
      this.ctl = new Int32Array(m.buffer, m.ctl, kControlWords);
      this.base = new Float64Array(m.buffer, m.ctl + baseFrameByte, 1);
      this.data = new Float32Array(m.buffer, m.data, m.frames * 2);
      this.mask = m.frames - 1;
      this.generation = -1;  // of the ring's last drop seen
      this.dropAt = 0;       // ring counter of that drop
      this.baseFrame = 0;    // mixer frame at ring counter dropAt
      this.started = false;  // a frame has been played since the ring (re)started
      this.underruns = 0;    // output frames played as silence after playback had started
    }

    // Fills n frames of `left` and `right`; returns the mixer frame of the first and how many
    // came from the ring (the rest is silence).
    read(left, right, n) {
      const ctl = this.ctl;
      let read = Atomics.load(ctl, kRead);
      const generation = Atomics.load(ctl, kGeneration);
      if (generation !== this.generation) {
        // The output (re)starts: skip what the ring still holds.
        this.generation = generation;
        this.dropAt = Atomics.load(ctl, kDropAt);
        this.baseFrame = this.base[0];
        read = this.dropAt;
        this.started = false;
      }
      const avail = (Atomics.load(ctl, kWrite) - read) | 0;
      const count = Math.max(0, Math.min(n, avail));
      for (let i = 0; i < count; i++) {
        const j = ((read + i) & this.mask) * 2;
        left[i] = this.data[j]; right[i] = this.data[j + 1];
      }
      if (count > 0) this.started = true;
      if (count < n) {
        left.fill(0, count); right.fill(0, count);
        if (this.started) this.underruns += n - count;
      }
      const frame = this.baseFrame + ((read - this.dropAt) >>> 0);
      Atomics.store(ctl, kRead, (read + count) | 0);
      Atomics.notify(ctl, kRead);  // wakes the mixer thread to refill
      return { frame, count };
    }
  }

  class GroobleChunkQueue {
    constructor() {
      this.chunks = [];     // {start, left, right}, in start order
      this.playhead = -1;   // mixer frame of the next output frame; -1 until told
      this.underruns = 0;   // output frames played as silence
    }

    start(frame) { this.playhead = frame; this.chunks = []; }
    push(chunk) { this.chunks.push(chunk); }
    clear() { this.chunks = []; }

    // Fills n frames from the chunks (silence where none covers them); returns the mixer frame
    // of the first, or -1 (silence, nothing counted) before start().
    fill(left, right, n) {
      if (this.playhead < 0) { left.fill(0); right.fill(0); return -1; }
      let written = 0;
      while (written < n) {
        const frame = this.playhead + written;
        while (this.chunks.length && this.chunks[0].start + this.chunks[0].left.length <= frame) this.chunks.shift();
        const c = this.chunks[0];
        if (!c || c.start > frame) {
          // Gap: silence until the next chunk begins (or to the end of this block).
          const until = c ? Math.min(n, c.start - this.playhead) : n;
          left.fill(0, written, until); right.fill(0, written, until);
          this.underruns += until - written;
          written = until;
          continue;
        }
        const offset = frame - c.start;
        const count = Math.min(n - written, c.left.length - offset);
        left.set(c.left.subarray(offset, offset + count), written);
        right.set(c.right.subarray(offset, offset + count), written);
        written += count;
      }
      const first = this.playhead;
      this.playhead += n;
      return first;
    }
  }

  scope.GroobleRingReader = GroobleRingReader;
  scope.GroobleChunkQueue = GroobleChunkQueue;
})(globalThis);
