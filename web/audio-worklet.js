// Grooble Mix audio output: an AudioWorkletProcessor playing the mixer thread's ring (threaded
// build) or the chunks the page posts (single-thread build), both read by audio-ring.js, which
// the page adds to the worklet first. It can also copy what it plays, with mixer frames, for
// tests ('record'). Audio rendering thread.
class GroobleRing extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = new GroobleChunkQueue();
    this.ring = null;        // GroobleRingReader once the page hands the ring over
    this.playhead = -1;      // mixer frame of the next output frame; -1 until told
    this.quanta = 0;
    this.rec = null;         // {frame, left, right, n} while recording
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'chunk') this.queue.push(m);
      else if (m.type === 'start') { this.queue.start(m.frame); this.playhead = m.frame; this.report(); }
      else if (m.type === 'ring') { this.ring = new GroobleRingReader(m); this.queue.clear(); }
      else if (m.type === 'record') {
        if (m.on) this.rec = { frame: -1, left: new Float32Array(8192), right: new Float32Array(8192), n: 0 };
        else { this.flush(); this.rec = null; this.port.postMessage({ type: 'recdone' }); }
      }
    };
  }

  underruns() { return this.queue.underruns + (this.ring ? this.ring.underruns : 0); }

  report() {
    this.port.postMessage({ type: 'clock', playhead: this.playhead, time: currentTime, underruns: this.underruns() });
  }

  flush() {
    const r = this.rec;
    if (!r || r.n === 0) return;
    const left = r.left.slice(0, r.n), right = r.right.slice(0, r.n);
    this.port.postMessage({ type: 'rec', frame: r.frame, left, right }, [left.buffer, right.buffer]);
    r.frame += r.n;
    r.n = 0;
  }

  // Copies `count` output frames that are mixer frames `frame` onwards.
  record(left, right, count, frame) {
    const r = this.rec;
    if (!r || count <= 0) return;
    if (r.frame + r.n !== frame) { this.flush(); r.frame = frame; }
    for (let i = 0; i < count; i++) {
      if (r.n === r.left.length) this.flush();
      r.left[r.n] = left[i]; r.right[r.n] = right[i]; r.n++;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out.length > 1 ? out[1] : out[0];
    const n = left.length;
    if (this.ring) {
      const { frame, count } = this.ring.read(left, right, n);
      this.record(left, right, count, frame);
      this.playhead = frame + count;
    } else {
      const frame = this.queue.fill(left, right, n);
      if (frame < 0) return true;
      this.record(left, right, n, frame);
      this.playhead = frame + n;
    }
    // Report the clock every 8 quanta (1024 frames, about 21 ms at 48 kHz).
    if ((++this.quanta & 7) === 0) this.report();
    return true;
  }
}
registerProcessor('grooble-ring', GroobleRing);
