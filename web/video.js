// Videos of takes on the page: MediaRecorder over a 1280 x 720 copy of the game's canvas and the
// mixer's output. The game (engine/platform/web/WebVideoExport.cpp) calls begin(title) when a
// take with pictures starts, frame() right after it drew each due video frame (the WebGL buffer
// is readable only in that task), end() after the take's last frame, then save(name) and
// status() from the record popup. Each saved video is listed on window.grooble.savedVideos
// (name, type, bytes) for the page's tests. The game's frame rate and sound come first: when the
// copies take more than `budget.share` of the main thread over the last `budget.frames` copies,
// the take keeps its sound and loses its pictures (frame() answers false, status says why).
// Tests set `budget` to force that or to keep pictures on a slow machine. Page main thread.
'use strict';
class GroobleVideo {
  constructor(canvas, audio) {
    this.canvas = canvas;     // the game's canvas
    this.audio = audio;       // GroobleAudio: its context and its output node
    this.state = 'idle';      // 'idle' | 'armed' | 'recording' | 'card' | 'ready' | 'failed'
    this.pendingSave = null;
    this.result = null;       // {code, text} once a save has an answer
    this.times = {};          // performance.now() of the recording's start, its card and its stop
    this.copies = { count: 0, ms: 0 };  // canvas copies of this recording and their main-thread time
    this.budget = { share: 0.25, frames: 30 };
    this.recent = [];         // [performance.now() at its start, ms] of the last copies
    this.dropped = '';        // why this take lost its pictures
  }

  // Recording formats in order of preference: WebM with VP9 or VP8 and Opus, then MP4.
  static mimeType() {
    if (!window.MediaRecorder || !HTMLCanvasElement.prototype.captureStream) return null;
    const types = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm',
                   'video/mp4;codecs=avc1,mp4a', 'video/mp4'];
    for (const t of types) if (MediaRecorder.isTypeSupported(t)) return t;
    return null;
  }

  begin(title) {
    this.discard();
    this.dropped = '';
    const type = GroobleVideo.mimeType();
    const a = this.audio;
    if (!type || !a || !a.ctx || !a.node) return false;
    try {
      this.type = type;
      this.title = title;
      this.rec = document.createElement('canvas');
      this.rec.width = 1280;
      this.rec.height = 720;
      this.g = this.rec.getContext('2d', { alpha: false });
      this.g.fillStyle = '#000';
      this.g.fillRect(0, 0, 1280, 720);
      const picture = this.rec.captureStream(0);   // a frame each time one is drawn
      this.track = picture.getVideoTracks()[0];
      this.dest = a.ctx.createMediaStreamDestination();
      // What reaches the recorder now is heard outputLatency later, and the pictures are drawn
      // for what is heard: the recorded sound waits as long.
      this.delay = a.ctx.createDelay(1);
      this.delay.delayTime.value = Math.min(0.5, a.ctx.outputLatency || 0);
      this.gain = a.ctx.createGain();  // hushes the card while the sound keeps flowing
      a.node.connect(this.delay);
      this.delay.connect(this.gain);
      this.gain.connect(this.dest);
      const stream = new MediaStream([this.track, ...this.dest.stream.getAudioTracks()]);
      this.recorder = new MediaRecorder(stream, { mimeType: type, videoBitsPerSecond: 2500000, audioBitsPerSecond: 160000 });
      this.chunks = [];
      this.recorder.ondataavailable = (e) => { if (e.data && e.data.size) this.chunks.push(e.data); };
      this.recorder.onstop = () => this.stopped();
      this.recorder.onerror = (e) => this.fail('the recording failed: ' + (e.error ? e.error.message : 'unknown'));
      this.state = 'armed';
      this.result = null;
      return true;
    } catch (e) {
      console.warn('grooble: no video of this take: ' + e.message);
      this.release();
      return false;
    }
  }

  // Copies the game's canvas, letterboxed to 16:9, as the next picture; false once the take has
  // lost its pictures.
  frame() {
    if (this.state !== 'armed' && this.state !== 'recording') return false;
    if (this.state === 'armed') {
      this.recorder.start(1000);
      this.state = 'recording';
      this.times = { start: performance.now() };
      this.copies = { count: 0, ms: 0 };
      this.recent = [];
    }
    const c = this.canvas, w = c.width, h = c.height;
    if (!w || !h) return true;
    const t0 = performance.now();
    const s = Math.min(1280 / w, 720 / h);
    const dw = w * s, dh = h * s;
    this.g.fillStyle = '#000';
    if (dw < 1280 || dh < 720) this.g.fillRect(0, 0, 1280, 720);
    this.g.drawImage(c, (1280 - dw) / 2, (720 - dh) / 2, dw, dh);
    if (this.track.requestFrame) this.track.requestFrame();
    const ms = performance.now() - t0;
    this.copies.count++;
    this.copies.ms += ms;
    return this.withinBudget(t0, ms);
  }

  // The copies' share of the main thread since the oldest of the last budget.frames copies.
  withinBudget(t0, ms) {
    const b = this.budget;
    this.recent.push([t0, ms]);
    if (this.recent.length > b.frames) this.recent.shift();
    if (this.recent.length < b.frames) return true;
    const span = t0 + ms - this.recent[0][0];
    const busy = this.recent.reduce((sum, r) => sum + r[1], 0);
    if (span > 0 && busy / span <= b.share) return true;
    this.dropped = 'taking the pictures slowed the game';
    console.warn('grooble: no video of this take: the copies took ' + Math.round(100 * busy / span) +
                 ' % of the page\'s time; the sound is kept');
    this.discard();
    return false;
  }

  // The take's pictures are done: 2 s of the end card over silence, then the file.
  end() {
    if (this.state === 'armed') { this.fail('the take ended before its first picture'); return; }
    if (this.state !== 'recording') return;
    this.state = 'card';
    this.times.card = performance.now();
    this.gain.gain.value = 0;
    const g = this.g;
    const grad = g.createLinearGradient(0, 0, 0, 720);
    grad.addColorStop(0, '#2b1752');
    grad.addColorStop(1, '#16092c');
    g.fillStyle = grad;
    g.fillRect(0, 0, 1280, 720);
    g.textAlign = 'center';
    g.fillStyle = '#fff';
    g.font = 'bold 80px sans-serif';
    g.fillText(this.title || '', 640, 380, 1160);
    g.fillStyle = '#ffc840';
    g.fillRect(256, 403, 768, 6);
    g.font = '52px sans-serif';
    g.fillStyle = '#ffdb73';
    g.fillText('Grooble Mix', 640, 490);
    // Timers run late on a busy page: the card lasts 2 s by the clock, not by 60 ticks.
    const until = performance.now() + 2000;
    const tick = () => {
      if (this.state !== 'card') return;
      if (this.track.requestFrame) this.track.requestFrame();
      if (performance.now() < until) setTimeout(tick, 1000 / 30);
      else { this.times.stop = performance.now(); this.recorder.stop(); }
    };
    tick();
  }

  stopped() {
    if (this.state === 'failed' || this.state === 'idle') return;
    this.blob = new Blob(this.chunks, { type: this.type.split(';')[0] });
    this.state = 'ready';
    this.release();
    if (this.pendingSave) this.deliver(this.pendingSave);
  }

  fail(why) {
    console.warn('grooble: ' + why);
    this.state = 'failed';
    this.result = { code: 3, text: why };
    try { if (this.recorder && this.recorder.state !== 'inactive') this.recorder.stop(); } catch (e) { /* stopped */ }
    this.release();
  }

  release() {
    try { if (this.audio && this.audio.node && this.delay) this.audio.node.disconnect(this.delay); } catch (e) { /* already */ }
    if (this.track) this.track.stop();
    this.track = null;
    this.delay = null;
    this.gain = null;
    this.dest = null;
  }

  discard() {
    const was = this.state;
    this.state = 'idle';
    this.pendingSave = null;
    this.blob = null;
    this.chunks = [];
    if (was === 'recording' || was === 'card') {
      try { this.recorder.stop(); } catch (e) { /* stopped */ }
    }
    this.release();
  }

  // Asks for the file; it goes out once the recorder has finished it.
  save(baseName) {
    if (this.state === 'failed') return true;  // status() says why
    if (this.state === 'idle' || this.state === 'armed') return false;
    this.result = null;
    if (this.state === 'ready') this.deliver(baseName);
    else this.pendingSave = baseName;
    return true;
  }

  deliver(baseName) {
    this.pendingSave = null;
    const ext = this.type.startsWith('video/mp4') ? '.mp4' : '.webm';
    try {
      const file = new File([this.blob], baseName + ext, { type: this.blob.type });
      if (window.grooble) (window.grooble.savedVideos = window.grooble.savedVideos || []).push({ name: file.name, type: file.type, bytes: file.size });
      const download = () => {
        const url = URL.createObjectURL(file);
        const link = document.createElement('a');
        link.href = url;
        link.download = file.name;
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
      };
      const share = !!(navigator.share && navigator.canShare && navigator.canShare({ files: [file] }));
      if (share) {
        navigator.share({ files: [file], title: baseName }).catch((e) => { if (!e || e.name !== 'AbortError') download(); });
        this.result = { code: 2, text: 'shared ' + baseName };
      } else {
        download();
        this.result = { code: 2, text: 'downloaded ' + file.name };
      }
    } catch (e) {
      this.result = { code: 3, text: 'the browser could not make the file (' + e.message + ')' };
    }
  }

  status() {
    if (this.result) { const r = this.result; if (this.state !== 'failed') this.result = null; return r; }
    return { code: this.pendingSave ? 1 : 0, text: '' };
  }
}
window.GroobleVideo = GroobleVideo;
