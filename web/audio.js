// Grooble Mix audio output on the page: the AudioContext (48 kHz), the ring-buffer worklet or,
// where worklets are missing, a ScriptProcessorNode playing the same chunks. The game's web
// audio device (engine/platform/web/WebAudioDevice.cpp) calls into this object from the main
// thread: state(), playhead(), start(frame), post(start, interleaved). Page main thread.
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
        if (e.data.type === 'clock') { this.clock = { playhead: e.data.playhead, time: e.data.time }; this.underruns = e.data.underruns; }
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
