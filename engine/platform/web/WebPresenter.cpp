#include "engine/platform/web/WebPresenter.h"

#include <emscripten/emscripten.h>

#include <cstring>

#include "engine/core/Log.h"

namespace {

// Returns 1 when a WebGL context and its texture program are ready on Module.canvas.
EM_JS(int, grooble_gl_init, (), {
    var c = Module.canvas;
    var gl = c.getContext('webgl', {alpha: false, antialias: false, depth: false, preserveDrawingBuffer: true});
    if (!gl) return 0;
    function sh(type, src) {
        var s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s;
    }
    var p = gl.createProgram();
    gl.attachShader(p, sh(gl.VERTEX_SHADER,
        'attribute vec2 a; varying vec2 uv; void main(){ uv = vec2(a.x * 0.5 + 0.5, 0.5 - a.y * 0.5); gl_Position = vec4(a, 0.0, 1.0); }'));
    gl.attachShader(p, sh(gl.FRAGMENT_SHADER,
        'precision mediump float; varying vec2 uv; uniform sampler2D t; void main(){ gl_FragColor = vec4(texture2D(t, uv).rgb, 1.0); }'));
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) return 0;
    gl.useProgram(p);
    var b = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, b);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    var loc = gl.getAttribLocation(p, 'a');
    gl.enableVertexAttribArray(loc);
    gl.vertexAttribPointer(loc, 2, gl.FLOAT, false, 0, 0);
    var tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    Module.present = {gl: gl, w: 0, h: 0};
    return 1;
});

EM_JS(void, grooble_gl_present, (const uint8_t* px, int w, int h), {
    var s = Module.present, gl = s.gl, c = Module.canvas;
    var data = HEAPU8.subarray(px, px + w * h * 4);
    if (s.w !== w || s.h !== h) {
        c.width = w; c.height = h; s.w = w; s.h = h;
        gl.viewport(0, 0, w, h);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, data);
    } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, data);
    }
    gl.drawArrays(gl.TRIANGLES, 0, 3);
});

EM_JS(void, grooble_2d_present, (const uint8_t* px, int w, int h), {
    var c = Module.canvas, s = Module.present;
    if (!s || !s.ctx) { s = Module.present = {ctx: c.getContext('2d', {alpha: false}), w: 0, h: 0}; }
    if (s.w !== w || s.h !== h) { c.width = w; c.height = h; s.w = w; s.h = h; }
    // A view on the wasm heap: no copy in JS, except that ImageData refuses shared memory
    // (the threaded module), which gets one copy.
    var view = new Uint8ClampedArray(HEAPU8.buffer, px, w * h * 4);
    if (typeof SharedArrayBuffer === 'function' && view.buffer instanceof SharedArrayBuffer) view = view.slice();
    s.ctx.putImageData(new ImageData(view, w, h), 0, 0);
});

}  // namespace

namespace grooble::web {

WebPresenter::WebPresenter(PresentMode mode) : mode_(mode) {
    // Measured in bench/web (docs/web.md): the texture upload wins at 1280 x 720.
    if (mode_ == PresentMode::Auto) mode_ = PresentMode::WebGL;
    if (mode_ == PresentMode::WebGL && !grooble_gl_init()) {
        Log::Info("web: no WebGL, frames are shown with putImageData");
        mode_ = PresentMode::Canvas2D;
    }
}

void WebPresenter::Present(const Frame& frame) {
    const int w = frame.width(), h = frame.height();
    if (w <= 0 || h <= 0) return;
    ++presented_;
    const double t0 = emscripten_get_now();
    if (mode_ == PresentMode::WebGL) {
        grooble_gl_present(reinterpret_cast<const uint8_t*>(frame.data()), w, h);
        presentMs_ += emscripten_get_now() - t0;
        return;
    }
    // Premultiplied pixels over black are what the page shows, so opaque alpha is exact.
    const size_t n = size_t(w) * size_t(h);
    opaque_.resize(n);
    std::memcpy(opaque_.data(), frame.data(), n * 4);
    for (uint32_t& p : opaque_) p |= 0xff000000u;  // RGBA bytes, little-endian: A is the top byte
    grooble_2d_present(reinterpret_cast<const uint8_t*>(opaque_.data()), w, h);
    presentMs_ += emscripten_get_now() - t0;
}

}  // namespace grooble::web
