// Grooble Mix page loader: checks what the browser can do, downloads the code and the loading
// pack with one progress bar, starts the game, fetches the boot pack (the menu's content) while
// the game's loading screen runs, shows "tap to start" to unlock audio on the first gesture
// (the game's own loading goes on underneath), streams the level and music packs in once the
// menu shows, registers the service worker that caches the game for the next visit
// and offline, keeps the canvas fitted to the window, and exposes window.grooble, the test hook
// (docs/web.md). Page main thread.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const params = new URLSearchParams(location.search);
  const marks = { navigationStart: 0 };
  const mark = (name) => { marks[name] = performance.now(); };

  function showMessage(text) {
    $('message-text').textContent = text;
    $('message').classList.remove('hidden');
  }
  function notice(text) {
    const n = $('notice');
    n.textContent = text;
    n.classList.remove('hidden');
    setTimeout(() => n.classList.add('hidden'), 6000);
  }

  // Internal frame size, as wide as the window's aspect (4:3 to 21:9). Drawn by the GPU: the
  // canvas's device pixels (CSS size times devicePixelRatio), capped at 1920 x 1080 worth of
  // pixels: the art is made for the 1920 x 1080 reference canvas, so more pixels add no detail,
  // only fill rate (a 3x phone would draw 3.4 Mpx a frame). Rasterized in software: 720 high.
  const kMaxFramePixels = 1920 * 1080;
  const modes = GroobleConstants.presentModes;  // ?present=NAME -> the game's PresentMode
  const softwareAsked = params.get('present') in modes && ![modes.auto, modes.gpu].includes(modes[params.get('present')]);
  let devicePixels = !softwareAsked;  // until the game says
  let frame = null;
  function frameSize() {
    const w = window.innerWidth || 1280, h = window.innerHeight || 720;
    const aspect = Math.min(21 / 9, Math.max(4 / 3, w / h));
    const cssWidth = Math.min(w, h * aspect), cssHeight = cssWidth / aspect;
    if (!devicePixels) return { width: 2 * Math.round(360 * aspect), height: 720, cssWidth, cssHeight };
    const dpr = window.devicePixelRatio || 1, cap = Math.sqrt(kMaxFramePixels / (cssWidth * cssHeight));
    const k = Math.min(dpr, cap), round = cap < dpr ? Math.floor : Math.round;
    const width = Math.max(2, round(cssWidth * k)), height = Math.max(2, round(cssHeight * k));
    // One canvas pixel per device pixel when not capped: the CSS size follows the rounded size.
    return { width, height, cssWidth: width / k, cssHeight: height / k };
  }
  // The canvas keeps the frame's aspect and fills the window along one side.
  function layout() {
    canvas.style.width = frame.cssWidth + 'px';
    canvas.style.height = frame.cssHeight + 'px';
  }
  // The game draws nothing the player cannot see: a hidden tab, or the canvas behind the opaque
  // turn-your-phone hint (style.css); it keeps running (audio clock, mixer) all the same.
  const hint = $('rotate');
  function updateShown() {
    if (!running) return;
    const shown = document.visibilityState !== 'hidden' && getComputedStyle(hint).display === 'none';
    module._grooble_web_set_shown(shown ? 1 : 0);
  }
  document.addEventListener('visibilitychange', () => updateShown());
  // Every resize and turn of the phone re-fits the frame, without a reload.
  let running = false;  // the game has started
  function resize() {
    frame = frameSize();
    layout();
    if (running) module._grooble_web_resize(frame.width, frame.height);
    updateShown();
  }
  window.addEventListener('resize', resize);
  window.addEventListener('orientationchange', () => { resize(); setTimeout(resize, 300); });
  if (window.visualViewport) window.visualViewport.addEventListener('resize', resize);

  // Fetches `url` as bytes, reporting progress against `expected` (the uncompressed size).
  // `cache` is the fetch's cache mode ('reload' goes past the browser's disk cache); `signal`
  // stops it.
  async function download(url, expected, onBytes, cache = 'default', signal = undefined) {
    const r = await fetch(url, { cache, signal });
    if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
    if (!r.body || !r.body.getReader) { const b = new Uint8Array(await r.arrayBuffer()); onBytes(b.length); return b; }
    const reader = r.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      onBytes(value.length);
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    if (expected && got !== expected) console.warn('grooble: ' + url + ' is ' + got + ' bytes, expected ' + expected);
    return out;
  }

  // A pack's name carries the first 12 hex digits of its SHA-256. Null where the browser cannot
  // tell (no crypto.subtle outside secure contexts): the game's own file check still applies.
  const kDamaged = 'the download is damaged';
  async function matchesName(file, bytes) {
    const m = /\.([0-9a-f]{12})\.pack$/.exec(file);
    if (!m || !(self.crypto && crypto.subtle)) return null;
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest.subarray(0, 6), (b) => b.toString(16).padStart(2, '0')).join('') === m[1];
  }
  // A pack, checked against its name. The packs are cached as immutable for a year, so a
  // damaged copy (an error page, a cut download) would come back from the disk cache on every
  // try: a mismatch is fetched once more past it, and `fresh` starts there (a retry).
  async function downloadPack(file, expected, onBytes, fresh = false, signal = undefined) {
    let bytes = await download(file, expected, onBytes, fresh ? 'reload' : 'default', signal);
    if ((await matchesName(file, bytes)) === false && !fresh) {
      console.warn('grooble: ' + file + ' does not match its hash; fetching it again');
      bytes = await download(file, expected, onBytes, 'reload', signal);
    }
    if ((await matchesName(file, bytes)) === false) throw new Error(kDamaged);
    return bytes;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src; s.onload = resolve; s.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(s);
    });
  }

  const audio = new GroobleAudio();
  audio.onmessage = notice;
  if (window.GroobleVideo) window.groobleVideo = new GroobleVideo(canvas, audio);  // web/video.js
  let module = null;

  // The first gesture anywhere unlocks audio; the tap overlay only asks for one. Tab (and a
  // modifier alone) only moves the focus, so a keyboard reaches the overlay's button first.
  const kFocusKeys = ['Tab', 'Shift', 'Control', 'Alt', 'Meta'];
  function unlockAudio(e) {
    if (e && e.type === 'keydown' && kFocusKeys.includes(e.key)) return;
    $('tap').classList.add('hidden');
    if (audio.status !== 'locked') return;
    audio.unlock().then((s) => {
      mark('audioUnlocked');
      if (s === 'unavailable') notice(audio.error || 'Sound is unavailable in this browser.');
    });
  }
  for (const type of ['pointerdown', 'touchend', 'keydown'])
    document.addEventListener(type, unlockAudio, { capture: true, passive: true });
  $('tap').addEventListener('pointerdown', (e) => { e.preventDefault(); unlockAudio(); });
  $('tap').addEventListener('click', unlockAudio);  // Enter or Space on the focused button, a screen reader's activation

  $('fullscreen').addEventListener('click', async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else {
        await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
      }
    } catch (e) { notice('Full screen is not available here.'); }
  });
  if (!document.fullscreenEnabled) $('fullscreen').style.display = 'none';

  // Pinch and double-tap zoom stay off while playing.
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());

  function call(fn, ...args) { return module['_' + fn](...args); }
  // The heap as it is now. The threaded module's memory can grow from another thread (the atlas
  // decoder), which leaves module.HEAPU8 on the old, shorter buffer until the runtime's own code
  // next renews its views.
  function heapU8() {
    const memory = module.wasmMemory;
    return memory && memory.buffer !== module.HEAPU8.buffer ? new Uint8Array(memory.buffer) : module.HEAPU8;
  }
  function takeString(ptr) { const s = module.UTF8ToString(ptr); module._free(ptr); return s; }
  function withString(text, fn) {
    const n = module.lengthBytesUTF8(text) + 1, p = module._malloc(n);
    module.stringToUTF8(text, p, n);
    try { return fn(p); } finally { module._free(p); }
  }
  function command(cmd) {
    if (!module) return { ok: false, error: 'the game has not started' };
    return JSON.parse(withString(JSON.stringify(cmd), (p) => takeString(call('grooble_web_command', p))));
  }

  let readyResolve;
  const ready = new Promise((r) => { readyResolve = r; });
  window.grooble = {
    ready,                                   // resolves once the game runs
    marks,                                   // performance.now() of the load milestones
    command,                                 // any runner command object
    tap: (path) => command({ tap: path }),
    drag: (from, to) => command({ drag: { from, to } }),
    state: () => command({ state: true }),
    stats: () => (module ? JSON.parse(takeString(call('grooble_web_stats'))) : {}),
    audio: () => ({ status: audio.status, kind: audio.kind, underruns: audio.underruns, thread: audio.thread }),
    recordAudio: (on) => audio.record(on),   // tests: what the output plays, with mixer frames
    unlockAudio,
  };

  // The packs after the loading pack: the boot pack (build.json "boot"), fetched as soon as the
  // code and the loading pack are in, so it downloads during the loading screen's bar; then the
  // others ("packs"), fetched one after another in menu order once the menu shows; the game waits on the one it needs with its own progress, asks
  // for it at once (Module.onWantPack) when the player waits for it, and again after a failure.
  // A pack the player waits for has the link to itself: a download in the background is stopped
  // (it starts again afterwards) and the queue waits until the wanted ones are in.
  const packState = {};  // name -> 'pending' | 'loading' | 'ready' | 'failed'
  const background = new Map();  // name -> AbortController of a queued download in flight
  const wanted = new Set();       // names the player waits for, while they load
  window.grooble.packs = () => Object.assign({}, packState);
  function announcePacks(info) {
    for (const pack of [info.boot].concat(info.packs || [])) {
      withString(pack.name, (n) => withString(pack.files.join('\n'), (f) => call('grooble_web_expect_pack', n, f, pack.bytes)));
      if (!(pack.name in packState)) packState[pack.name] = 'pending';
    }
  }
  async function fetchPack(pack, queued = false) {
    const fresh = packState[pack.name] === 'failed';  // a retry goes past the disk cache
    packState[pack.name] = 'loading';
    const stop = queued && typeof AbortController === 'function' ? new AbortController() : null;
    if (stop) background.set(pack.name, stop);
    let got = 0;
    try {
      const bytes = await downloadPack(pack.file, pack.bytes, (n) => {
        got += n;
        if (running) withString(pack.name, (p) => call('grooble_web_pack_progress', p, got));
      }, fresh, stop ? stop.signal : undefined);
      await ready;  // the boot pack may be in before the game runs
      const p = module._malloc(bytes.length);
      heapU8().set(bytes, p);
      const count = withString(pack.name, (n) => call('grooble_web_add_pack', n, p, bytes.length));
      module._free(p);
      packState[pack.name] = count < 0 ? 'failed' : 'ready';
    } catch (e) {
      if (stop && stop.signal.aborted) {  // made way for a pack the player waits for
        packState[pack.name] = 'pending';
        withString(pack.name, (p) => call('grooble_web_pack_progress', p, 0));
        return;
      }
      console.warn('grooble: ' + pack.file + ': ' + e.message);
      await ready;
      packState[pack.name] = 'failed';
      const reason = navigator.onLine === false ? 'offline' : e.message;
      withString(pack.name, (n) => withString(reason, (r) => call('grooble_web_pack_failed', n, r)));
    } finally {
      if (stop) background.delete(pack.name);
    }
  }
  async function streamPacks(info, code) {
    const packs = [info.boot].concat(info.packs || []);
    let wantedDone = null;  // resolves when no wanted pack is loading
    const wantedIn = () => new Promise((r) => { wantedDone = r; });
    module.onWantPack = (name) => {
      const pack = packs.find((q) => q.name === name);
      if (!pack || wanted.has(name) || packState[name] === 'ready') return;
      wanted.add(name);
      for (const [other, stop] of background) if (other !== name) stop.abort();
      const done = packState[name] === 'loading' ? (async () => {
        while (packState[name] === 'loading') await new Promise((r) => setTimeout(r, 50));
      })() : fetchPack(pack);
      done.then(() => {
        wanted.delete(name);
        if (!wanted.size && wantedDone) wantedDone();
      });
    };
    // Back online: what failed comes again without waiting for the player's Retry.
    window.addEventListener('online', () => {
      for (const pack of packs) if (packState[pack.name] === 'failed') fetchPack(pack);
    });
    while (!call('grooble_web_menu_shown')) await new Promise((r) => setTimeout(r, 20));
    mark('menuShown');
    // In menu order; a pack stopped for a wanted one comes again, after it.
    for (let next; (next = packs.find((p) => packState[p.name] === 'pending'));) {
      if (wanted.size) await wantedIn();
      else await fetchPack(next, true);
    }
    while (packs.some((p) => packState[p.name] === 'loading')) await new Promise((r) => setTimeout(r, 50));
    mark('packsDone');
    registerServiceWorker(info, code);
  }
  // After the packs, so its precaching reads them from the HTTP cache instead of the network;
  // it precaches the module this page runs (`code`) and not the other.
  function registerServiceWorker(info, code) {
    if (!('serviceWorker' in navigator) || !info.version || params.has('nosw')) return;
    navigator.serviceWorker.register('sw.js?v=' + info.version + '&code=' + code.name).catch((e) => console.warn('grooble: no offline cache: ' + e.message));
  }
  // The threaded module (the mixer on its own thread) needs shared memory, which browsers give
  // only to cross-origin isolated pages; elsewhere, or with ?threads=0, the single-thread one.
  async function pickCode(info) {
    const single = { name: 'grooble', wasm: info.wasm };
    if (!(self.crossOriginIsolated && typeof SharedArrayBuffer === 'function') || params.get('threads') === '0') return single;
    try {
      const r = await fetch('grooble-mt.json', { cache: 'no-cache' });
      if (!r.ok) return single;
      return { name: 'grooble-mt', wasm: (await r.json()).wasm };
    } catch (e) {
      return single;
    }
  }

  // Resolves in a task of its own (a message, not a clamped timer).
  function nextTask() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
      channel.port2.postMessage(0);
    });
  }

  async function boot() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showMessage('This browser cannot run WebAssembly, which Grooble Mix needs. Please use a current Chrome, Firefox, Safari or Edge.');
      return;
    }
    if (!GroobleAudio.available()) notice('This browser has no Web Audio: the game runs without sound.');
    frame = frameSize();
    canvas.width = frame.width; canvas.height = frame.height;
    layout();

    const info = await (await fetch('build.json', { cache: 'no-cache' })).json();
    const code = await pickCode(info);
    const total = code.wasm + info.pack;
    let got = 0;
    const progress = (n) => {
      got += n;
      const f = Math.min(1, got / total);
      $('bar-fill').style.width = (100 * f).toFixed(1) + '%';
      $('boot-text').textContent = 'Loading… ' + Math.round(100 * f) + '%';
    };
    const [wasm, pack] = await Promise.all([
      download(code.name + '.wasm', code.wasm, progress),
      downloadPack(info.loading.file, info.pack, progress),
      loadScript(code.name + '.js'),
    ]);
    mark('downloaded');
    // The menu's content comes while the module starts and the loading screen's bar runs.
    fetchPack(info.boot).then(() => { if (packState[info.boot.name] === 'ready') mark('bootReady'); });
    $('boot-text').textContent = 'Starting…';
    try {
      module = await createGrooble({
        wasmBinary: wasm.buffer,
        mainScriptUrlOrBlob: code.name + '.js',   // what the threaded module's worker loads
        canvas,
        audio,
        print: (t) => console.log(t),
        printErr: (t) => console.log(t),
        onGameStarted: () => mark('gameStarted'),
        onNotice: notice,
      });
    } catch (e) {
      if (code.name === 'grooble') throw e;
      // A threaded module that cannot start (no worker, memory refused): the single-thread one.
      console.warn('grooble: the threaded module did not start (' + e.message + '); loading the single-thread one');
      params.set('threads', '0');
      location.replace(location.pathname + '?' + params.toString());
      return;
    }
    mark('compiled');
    // Each step of the start in a task of its own, so none holds the main thread long.
    await nextTask();
    const p = module._malloc(pack.length);
    heapU8().set(pack, p);
    const count = call('grooble_web_load_pack', p, pack.length);
    module._free(p);
    if (count < 0) { showMessage('The game data could not be read. Please reload the page.'); return; }
    mark('packRead');
    await nextTask();
    announcePacks(info);
    await nextTask();
    const overrides = params.getAll('set').join('\n');
    withString(overrides, (p) => call('grooble_web_start', frame.width, frame.height, modes[params.get('present')] || modes.auto, p));
    await nextTask();
    let started;
    // 3: the first frame is drawn; the page's next frame takes it to the screen in a task of its
    // own (a hidden tab has no frames: then a little later).
    const afterFrame = () => new Promise((r) => { requestAnimationFrame(() => setTimeout(r, 0)); setTimeout(r, 250); });
    while ((started = call('grooble_web_boot_step')) > 0) {
      await (started === 2 ? new Promise((r) => setTimeout(r, 5)) : started === 3 ? afterFrame() : nextTask());
    }
    if (started !== 0) {
      showMessage('The game could not start. The browser console has the details.');
      return;
    }
    running = true;
    devicePixels = window.grooble.stats().present === 'gpu';
    resize();
    $('boot').classList.add('hidden');
    if (audio.status === 'locked' && !params.has('notap')) $('tap').classList.remove('hidden');
    readyResolve();
    streamPacks(info, code);
  }

  boot().catch((e) => {
    console.error(e);
    showMessage('Grooble Mix could not load: ' + e.message + '. Check the connection and reload the page.');
  });
})();
