// Grooble Mix audio output: an AudioWorkletProcessor with two sources of mixed audio.
// - Ring (threaded build): the mixer thread writes interleaved stereo into a ring in the wasm
//   module's shared memory; this processor reads it directly and publishes its read counter
//   with Atomics (layout: engine/platform/web/WebThreadAudioDevice.h). It never skips ahead:
//   a frame not written yet is played as silence and counted, and the ring goes on from there.
// - Chunks (single-thread build): chunks of mixed audio posted by the page. Every chunk carries
//   the mixer frame it starts at; the playhead counts output frames in the same units, so a
//   late chunk is trimmed (its missed frames are dropped) and the stream never drifts from the
//   game's audio clock.
// It can also copy what it plays, with mixer frames, for tests ('record'). Audio rendering thread.
class GroobleRing extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];        // {start, left, right}, in start order
    this.playhead = -1;      // mixer frame of the next output frame; -1 until told
    this.underruns = 0;      // output frames played as silence after playback had started
    this.quanta = 0;
    this.ring = null;        // {ctl: Int32Array, base: Float64Array, data: Float32Array, mask}
    this.generation = -1;    // of the ring's last drop seen
    this.dropAt = 0;
    this.base = 0;           // mixer frame at ring counter dropAt
    this.started = false;    // a frame has been played since the ring (re)started
    this.rec = null;         // {frame, left, right, n} while recording
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'chunk') this.chunks.push(m);
      else if (m.type === 'start') { this.playhead = m.frame; this.chunks = []; this.report(); }
      else if (m.type === 'ring') {
        this.ring = {
          ctl: new Int32Array(m.buffer, m.ctl, 4), base: new Float64Array(m.buffer, m.ctl + 16, 1),
          data: new Float32Array(m.buffer, m.data, m.frames * 2), mask: m.frames - 1,
        };
        this.generation = -1;
        this.chunks = [];
      } else if (m.type === 'record') {
        if (m.on) this.rec = { frame: -1, left: new Float32Array(8192), right: new Float32Array(8192), n: 0 };
        else { this.flush(); this.rec = null; this.port.postMessage({ type: 'recdone' }); }
      }
    };
  }

  report() {
    this.port.postMessage({ type: 'clock', playhead: this.playhead, time: currentTime, underruns: this.underruns });
  }

  flush() {
    const r = this.rec;
    if (!r || r.n === 0) return;
    const left = r.left.slice(0, r.n), right = r.right.slice(0, r.n);
    this.port.postMessage({ type: 'rec', frame: r.frame, left, right }, [left.buffer, right.buffer]);
    r.frame += r.n;
    r.n = 0;
  }

  // Copies `count` output frames from `from` that are mixer frames `frame` onwards.
  record(left, right, from, count, frame) {
    const r = this.rec;
    if (!r || count <= 0) return;
    if (r.frame + r.n !== frame) { this.flush(); r.frame = frame; }
    for (let i = 0; i < count; i++) {
      if (r.n === r.left.length) this.flush();
      r.left[r.n] = left[from + i]; r.right[r.n] = right[from + i]; r.n++;
    }
  }

  processRing(left, right, n) {
    const { ctl, data, mask } = this.ring;
    let read = Atomics.load(ctl, 1);
    const generation = Atomics.load(ctl, 3);
    if (generation !== this.generation) {
      // The output (re)starts: skip what the ring still holds.
      this.generation = generation;
      this.dropAt = Atomics.load(ctl, 2);
      this.base = this.ring.base[0];
      read = this.dropAt;
      this.started = false;
    }
    const avail = (Atomics.load(ctl, 0) - read) | 0;
    const count = Math.max(0, Math.min(n, avail));
    for (let i = 0; i < count; i++) {
      const j = ((read + i) & mask) * 2;
      left[i] = data[j]; right[i] = data[j + 1];
    }
    if (count > 0) this.started = true;
    if (count < n) {
      left.fill(0, count); right.fill(0, count);
      if (this.started) this.underruns += n - count;
    }
    const frame = this.base + ((read - this.dropAt) >>> 0);
    this.record(left, right, 0, count, frame);
    this.playhead = frame + count;
    Atomics.store(ctl, 1, (read + count) | 0);
    Atomics.notify(ctl, 1);  // wakes the mixer thread to refill
  }

  processChunks(left, right, n) {
    let written = 0;
    while (written < n) {
      const frame = this.playhead + written;
      while (this.chunks.length && this.chunks[0].start + this.chunks[0].left.length <= frame) this.chunks.shift();
      const c = this.chunks[0];
      if (!c || c.start > frame) {
        // Gap: silence until the next chunk begins (or to the end of this quantum).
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
    this.record(left, right, 0, n, this.playhead);
    this.playhead += n;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out.length > 1 ? out[1] : out[0];
    const n = left.length;
    if (this.ring) this.processRing(left, right, n);
    else if (this.playhead >= 0) this.processChunks(left, right, n);
    else { left.fill(0); right.fill(0); return true; }
    // Report the clock every 8 quanta (1024 frames, about 21 ms at 48 kHz).
    if ((++this.quanta & 7) === 0) this.report();
    return true;
  }
}
registerProcessor('grooble-ring', GroobleRing);
