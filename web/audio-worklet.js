// Grooble Mix audio output: an AudioWorkletProcessor that plays chunks of mixed audio posted by
// the page. Every chunk carries the mixer frame it starts at; the processor's playhead counts
// output frames in the same units, so a late chunk is trimmed (its missed frames are dropped)
// and the stream never drifts from the game's audio clock. Runs on the audio rendering thread.
class GroobleRing extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];        // {start, left, right}, in start order
    this.playhead = -1;      // mixer frame of the next output frame; -1 until told
    this.underruns = 0;      // output frames with no data (silence)
    this.quanta = 0;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.type === 'chunk') this.chunks.push(m);
      else if (m.type === 'start') { this.playhead = m.frame; this.chunks = []; this.report(); }
    };
  }

  report() {
    this.port.postMessage({ type: 'clock', playhead: this.playhead, time: currentTime, underruns: this.underruns });
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out.length > 1 ? out[1] : out[0];
    const n = left.length;
    if (this.playhead < 0) { left.fill(0); right.fill(0); return true; }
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
    this.playhead += n;
    // Report the clock every 8 quanta (1024 frames, about 21 ms at 48 kHz).
    if ((++this.quanta & 7) === 0) this.report();
    return true;
  }
}
registerProcessor('grooble-ring', GroobleRing);
