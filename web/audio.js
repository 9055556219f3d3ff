// Grooble Mix audio output on the page: the AudioContext (48 kHz), the ring-buffer worklet or,
// where worklets are missing, a ScriptProcessorNode doing the same. The game's web audio
// device (engine/platform/web/WebAudioDevice.cpp) calls into this object from the main thread:
// stateCode(); with the mixer thread attachRing(buffer, ...) once; with the main-thread pump
// playhead(), start(frame), post(start, interleaved). Page main thread.
'use strict';
class GroobleAudio {
  constructor() {
    this.ctx = null;
    this.node = null;
    this.kind = 'none';        // 'worklet' | 'script' | 'none'
    this.status = 'locked';    // 'locked' | 'starting' | 'running' | 'suspended' | 'unavailable'
    this.error = '';
    this.clock = null;         // {playhead, time}: latest report from the output
    this.underruns = 0;
    this.chunks = [];          // script-processor fallback queue
    this.pendingStart = null;
    this.thread = false;       // the mixer thread feeds the output through the shared ring
    this.ring = null;          // script-processor fallback's view of the ring
    this.recording = null;     // [{frame, left, right}] while recording
  }

  static available() {
    return typeof (window.AudioContext || window.webkitAudioContext) === 'function';
  }

  // Called from the first user gesture: creating and resuming the context there is what
  // unlocks audio in every browser.
  async unlock() {
    if (this.status !== 'locked') return this.status;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) { this.fail('This browser has no Web Audio: the game runs without sound.'); return this.status; }
    // Phones on silent still play game audio with the "playback" session.
    try { if (navigator.audioSession) navigator.audioSession.type = 'playback'; } catch (e) { /* older API */ }
    this.status = 'starting';
    try {
      this.ctx = new Ctx({ sampleRate: 48000, latencyHint: 'interactive' });
    } catch (e) {
      try { this.ctx = new Ctx(); } catch (e2) { this.fail('Audio could not start: ' + e2.message); return this.status; }
    }
    if (this.ctx.sampleRate !== 48000) console.warn('grooble: audio runs at ' + this.ctx.sampleRate + ' Hz, not 48000');
    const resumed = this.ctx.resume().catch(() => {});
    try {
      if (!this.ctx.audioWorklet) throw new Error('no AudioWorklet');
      await this.ctx.audioWorklet.addModule('audio-worklet.js');
      this.node = new AudioWorkletNode(this.ctx, 'grooble-ring', { numberOfInputs: 0, outputChannelCount: [2] });
      this.node.port.onmessage = (e) => {
        const m = e.data;
        if (m.type === 'clock') { this.clock = { playhead: m.playhead, time: m.time }; this.underruns = m.underruns; }
        else if (m.type === 'rec' && this.recording) this.recording.push({ frame: m.frame, left: m.left, right: m.right });
        else if (m.type === 'recdone' && this.recordDone) this.recordDone();
      };
      this.kind = 'worklet';
    } catch (e) {
      this.startScriptProcessor();
    }
    this.node.connect(this.ctx.destination);
    await resumed;
    this.ctx.onstatechange = () => this.updateStatus();
    this.updateStatus();
    return this.status;
  }

  startScriptProcessor() {
    const size = 1024;
    this.node = this.ctx.createScriptProcessor(size, 0, 2);
    this.kind = 'script';
    this.scriptPlayhead = -1;
    this.node.onaudioprocess = (e) => {
      const l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
      if (this.ring) { this.readRing(l, r, size); return; }
      if (this.scriptPlayhead < 0) { l.fill(0); r.fill(0); return; }
      let written = 0;
      while (written < size) {
        const frame = this.scriptPlayhead + written;
        while (this.chunks.length && this.chunks[0].start + this.chunks[0].left.length <= frame) this.chunks.shift();
        const c = this.chunks[0];
        if (!c || c.start > frame) {
          const until = c ? Math.min(size, c.start - this.scriptPlayhead) : size;
          l.fill(0, written, until); r.fill(0, written, until);
          this.underruns += until - written;
          written = until;
          continue;
        }
        const off = frame - c.start, n = Math.min(size - written, c.left.length - off);
        l.set(c.left.subarray(off, off + n), written); r.set(c.right.subarray(off, off + n), written);
        written += n;
      }
      this.scriptPlayhead += size;
      this.clock = { playhead: this.scriptPlayhead, time: this.ctx.currentTime };
    };
  }

  // The mixer thread's ring in the module's shared memory (layout:
  // engine/platform/web/WebThreadAudioDevice.h). True when the output reads it from now on.
  attachRing(buffer, ctl, data, frames) {
    if (!this.node || !(buffer instanceof SharedArrayBuffer)) return false;
    if (this.kind === 'worklet') this.node.port.postMessage({ type: 'ring', buffer, ctl, data, frames });
    else this.ring = { ctl: new Int32Array(buffer, ctl, 4), data: new Float32Array(buffer, data, frames * 2), mask: frames - 1, generation: -1, started: false };
    this.thread = true;
    return true;
  }

  // The worklet's ring reading, for the ScriptProcessorNode (main thread, so less safe from stalls).
  readRing(l, r, n) {
    const g = this.ring, ctl = g.ctl;
    let read = Atomics.load(ctl, 1);
    const generation = Atomics.load(ctl, 3);
    if (generation !== g.generation) { g.generation = generation; read = Atomics.load(ctl, 2); g.started = false; }
    const count = Math.max(0, Math.min(n, (Atomics.load(ctl, 0) - read) | 0));
    for (let i = 0; i < count; i++) { const j = ((read + i) & g.mask) * 2; l[i] = g.data[j]; r[i] = g.data[j + 1]; }
    if (count > 0) g.started = true;
    if (count < n) { l.fill(0, count); r.fill(0, count); if (g.started) this.underruns += n - count; }
    Atomics.store(ctl, 1, (read + count) | 0);
    Atomics.notify(ctl, 1);
  }

  // Tests: copies of what the worklet plays, with the mixer frame of each first sample.
  // record(true) starts; record(false) resolves to [{frame, left, right}], in order.
  record(on) {
    if (this.kind !== 'worklet') return Promise.reject(new Error('recording needs the worklet output'));
    if (on) {
      this.recording = [];
      this.node.port.postMessage({ type: 'record', on: true });
      return Promise.resolve([]);
    }
    return new Promise((resolve) => {
      this.recordDone = () => { const r = this.recording; this.recording = null; this.recordDone = null; resolve(r); };
      this.node.port.postMessage({ type: 'record', on: false });
    });
  }

  fail(message) {
    this.status = 'unavailable';
    this.error = message;
    if (this.onmessage) this.onmessage(message);
  }

  updateStatus() {
    if (!this.ctx || this.status === 'unavailable') return;
    this.status = this.ctx.state === 'running' ? 'running' : 'suspended';
  }

  // 0 locked, 1 starting, 2 running, 3 suspended, 4 unavailable (WebAudioDevice's AudioState).
  stateCode() {
    return ['locked', 'starting', 'running', 'suspended', 'unavailable'].indexOf(this.status);
  }

  // Seconds the browser reports between the graph and the speaker (outputLatency where the
  // browser gives it, plus baseLatency); 0 where it gives neither.
  latencySeconds() {
    const c = this.ctx;
    if (!c) return 0;
    const out = Number(c.outputLatency), base = Number(c.baseLatency);
    return (Number.isFinite(out) && out > 0 ? out : 0) + (Number.isFinite(base) && base > 0 ? base : 0);
  }

  // Output frames played so far, in mixer frames, extrapolated with the context clock; -1 until known.
  playhead() {
    if (!this.clock || !this.ctx) return -1;
    const since = Math.max(0, this.ctx.currentTime - this.clock.time) * this.ctx.sampleRate;
    return this.clock.playhead + Math.min(since, 4096);
  }

  start(frame) {
    this.chunks = [];
    this.clock = { playhead: frame, time: this.ctx.currentTime };
    if (this.kind === 'worklet') this.node.port.postMessage({ type: 'start', frame });
    else this.scriptPlayhead = frame;
  }

  // Interleaved stereo floats (a view into the wasm heap, copied here) starting at mixer frame `start`.
  post(start, interleaved) {
    const n = interleaved.length >> 1;
    const left = new Float32Array(n), right = new Float32Array(n);
    for (let i = 0; i < n; i++) { left[i] = interleaved[2 * i]; right[i] = interleaved[2 * i + 1]; }
    const chunk = { type: 'chunk', start, left, right };
    if (this.kind === 'worklet') this.node.port.postMessage(chunk, [left.buffer, right.buffer]);
    else this.chunks.push(chunk);
  }

  suspend() { if (this.ctx && this.ctx.state === 'running') this.ctx.suspend(); }
  resume() { if (this.ctx && this.ctx.state !== 'running' && this.ctx.state !== 'closed') this.ctx.resume().catch(() => {}); }
}
window.GroobleAudio = GroobleAudio;
