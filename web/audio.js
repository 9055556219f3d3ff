// Grooble Mix audio output on the page: the AudioContext (48 kHz), the ring-buffer worklet or,
// where worklets are missing, a ScriptProcessorNode doing the same with the same readers
// (audio-ring.js, loaded before this file, after grooble-constants.js). The game's web audio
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
    this.queue = null;         // script-processor fallback: GroobleChunkQueue
    this.thread = false;       // the mixer thread feeds the output through the shared ring
    this.ring = null;          // script-processor fallback: GroobleRingReader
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
      // The constants and readers first: the worklet's modules share one global scope.
      await this.ctx.audioWorklet.addModule('grooble-constants.js');
      await this.ctx.audioWorklet.addModule('audio-ring.js');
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
    this.queue = new GroobleChunkQueue();
    this.node.onaudioprocess = (e) => {
      const l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
      if (this.ring) {
        const { frame, count } = this.ring.read(l, r, size);
        this.underruns = this.ring.underruns;
        this.clock = { playhead: frame + count, time: this.ctx.currentTime };
        return;
      }
      const frame = this.queue.fill(l, r, size);
      this.underruns = this.queue.underruns;
      if (frame >= 0) this.clock = { playhead: frame + size, time: this.ctx.currentTime };
    };
  }

  // The mixer thread's ring in the module's shared memory (layout:
  // engine/platform/web/WebThreadAudioDevice.h). True when the output reads it from now on.
  attachRing(buffer, ctl, data, frames) {
    if (!this.node || !(buffer instanceof SharedArrayBuffer)) return false;
    if (this.kind === 'worklet') this.node.port.postMessage({ type: 'ring', buffer, ctl, data, frames });
    else { this.ring = new GroobleRingReader({ buffer, ctl, data, frames }); this.queue.clear(); }
    this.thread = true;
    return true;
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

  // WebAudioDevice's AudioState for the status.
  stateCode() {
    return GroobleConstants.audioStates.indexOf(this.status);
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
    this.clock = { playhead: frame, time: this.ctx.currentTime };
    if (this.kind === 'worklet') this.node.port.postMessage({ type: 'start', frame });
    else this.queue.start(frame);
  }

  // Interleaved stereo floats (a view into the wasm heap, copied here) starting at mixer frame `start`.
  post(start, interleaved) {
    const n = interleaved.length >> 1;
    const left = new Float32Array(n), right = new Float32Array(n);
    for (let i = 0; i < n; i++) { left[i] = interleaved[2 * i]; right[i] = interleaved[2 * i + 1]; }
    const chunk = { type: 'chunk', start, left, right };
    if (this.kind === 'worklet') this.node.port.postMessage(chunk, [left.buffer, right.buffer]);
    else if (this.queue) this.queue.push(chunk);
  }

  suspend() { if (this.ctx && this.ctx.state === 'running') this.ctx.suspend(); }
  resume() { if (this.ctx && this.ctx.state !== 'running' && this.ctx.state !== 'closed') this.ctx.resume().catch(() => {}); }
}
window.GroobleAudio = GroobleAudio;
