/*
 * Shows frames on the page's canvas, either by running the engine's draw list through WebGL or by
 * displaying a finished software frame as a texture or image data. The JavaScript functions keep
 * their GL objects and canvas size in Module.present, and the C++ class holds the chosen mode, the
 * texture cache and the counters. A draw-list frame checks the context generation, sizes the
 * canvas, plans against the cache, uploads textures and then issues the commands. That order
 * matters: the plan depends on a cache that matches the live context, and the draw depends on the
 * uploads.
 */
#include "engine/platform/web/WebPresenter.h"

#include <emscripten/emscripten.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace {

// Makes the context on Module.canvas (WebGL2, else WebGL1) and its programs. Returns the WebGL
// version (0: none), plus 10 when the draw-list program is ready (WebGL1 needs 32-bit indices).
// Attribute locations are fixed (0: position, 1: uv, 2: colour) so both programs share them.
EM_JS(int, grooble_gl_init, (int wantDraw), {
    var c = Module.canvas;
    var opts = {alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
                preserveDrawingBuffer: false, powerPreference: 'high-performance'};
    // ?webgl=1 takes the WebGL1 path on a browser that has 2 (the comparison test runs both).
    var version = 2, gl = /[?&]webgl=1(&|$)/.test(location.search) ? null : c.getContext('webgl2', opts);
    if (!gl) { version = 1; gl = c.getContext('webgl', opts); }
    if (!gl) return 0;
    var s = Module.present = {gl: gl, version: version, w: 0, h: 0, textures: [], generation: 0,
                              maxTexture: gl.getParameter(gl.MAX_TEXTURE_SIZE)};
    function program(vs, fs, attributes) {
        var p = gl.createProgram();
        [[gl.VERTEX_SHADER, vs], [gl.FRAGMENT_SHADER, fs]].forEach(function (x) {
            var sh = gl.createShader(x[0]); gl.shaderSource(sh, x[1]); gl.compileShader(sh); gl.attachShader(p, sh);
        });
        // A name's place in the list becomes its location, so ['p', 't', 'c'] gives 0, 1 and 2.
        // Bindings take effect only at link time, so this has to come before linkProgram.
        attributes.forEach(function (name, i) { gl.bindAttribLocation(p, i, name); });
        gl.linkProgram(p);
        // A shader that failed to compile also makes the link fail, so this one check covers both
        // steps.
        return gl.getProgramParameter(p, gl.LINK_STATUS) ? p : null;
    }
    function texture() {
        // The new texture is left bound on return. grooble_gl_texture relies on that: it binds a
        // texture itself only when the id already has one, then uploads to whatever is bound.
        var t = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, t);
        // There are no mipmaps, and the default minifying filter needs them; without this line the
        // texture would be incomplete and sample as black.
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        // WebGL1 samples textures whose sides are not powers of two only with clamped wrapping,
        // and frames can have any size.
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        return t;
    }
    s.texture = texture;
    s.setup = function () {
        // The software frame as one texture over the canvas.
        var fp = program('attribute vec2 a; varying vec2 uv; void main(){ uv = vec2(a.x * 0.5 + 0.5, 0.5 - a.y * 0.5); gl_Position = vec4(a, 0.0, 1.0); }',
                         'precision mediump float; varying vec2 uv; uniform sampler2D t; void main(){ gl_FragColor = vec4(texture2D(t, uv).rgb, 1.0); }',
                         ['a']);
        if (!fp) return false;
        var fb = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, fb);
        // One triangle larger than the canvas covers it without a diagonal seam. Its corner at x =
        // 3 gets u = 3 * 0.5 + 0.5 = 2, so u is exactly 1 at the right edge, x = 1. At the top
        // edge, y = 1, v is 0, which puts the frame's first row on top.
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
        // The zero size makes the next grooble_gl_present allocate storage with texImage2D, both
        // at the start and after a restored context.
        s.frame = {prog: fp, buf: fb, tex: texture(), w: 0, h: 0};
        // Cleared before the checks below, so that after a restore a program from the lost context
        // cannot linger. With draw null, grooble_gl_draw returns 0 while software frames still
        // work.
        s.draw = null;
        if (!wantDraw || (version === 1 && !gl.getExtension('OES_element_index_uint'))) return true;
        // The draw list: frame pixels to clip space, texture * premultiplied tint. Atlas UVs need
        // highp where the GPU has it (mediump cannot address a 4096-texel atlas).
        var dp = program('attribute vec2 p; attribute vec2 t; attribute vec4 c; uniform vec2 size; uniform vec4 uvMap;' +
                         'varying vec2 uv; varying vec4 tint;' +
                         'void main(){ uv = t * uvMap.xy + uvMap.zw; tint = c; gl_Position = vec4(p.x * size.x - 1.0, 1.0 - p.y * size.y, 0.0, 1.0); }',
                         '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
                         'varying vec2 uv; varying vec4 tint; uniform sampler2D tex; void main(){ gl_FragColor = texture2D(tex, uv) * tint; }',
                         ['p', 't', 'c']);
        // Failing to build this program is not a setup failure: the frame program is ready, so the
        // caller falls back to uploading software frames.
        if (!dp) return true;
        s.draw = {prog: dp, vbo: gl.createBuffer(), ibo: gl.createBuffer(),
                  size: gl.getUniformLocation(dp, 'size'), uvMap: gl.getUniformLocation(dp, 'uvMap')};
        // uniform1i writes to the program in use, so the program must be selected first. Unit 0
        // matches the activeTexture(TEXTURE0) in the draw.
        gl.useProgram(dp);
        gl.uniform1i(gl.getUniformLocation(dp, 'tex'), 0);
        return true;
    };
    c.addEventListener('webglcontextlost', function (e) { e.preventDefault(); }, false);
    c.addEventListener('webglcontextrestored', function () {
        // Every GL object died with the old context. Zeroing w and h makes grooble_gl_size set the
        // canvas size again, and the raised generation tells CheckContext to forget the textures
        // it counted as sent.
        s.textures = []; s.w = 0; s.h = 0; s.generation++;
        s.setup();
    }, false);
    if (!s.setup()) return 0;
    return version + (s.draw ? 10 : 0);
});

EM_JS(int, grooble_gl_generation, (), { return Module.present ? Module.present.generation : 0; });

// Assigning a canvas's width or height clears it and reallocates its buffer even when the value is
// the same, hence the comparison. The viewport does not follow the canvas size by itself, so it is
// set here.
EM_JS(void, grooble_gl_size, (int w, int h), {
    var s = Module.present, c = Module.canvas;
    if (s.w !== w || s.h !== h) { c.width = w; c.height = h; s.w = w; s.h = h; }
    s.gl.viewport(0, 0, w, h);
});

// Draws a software frame of w * h * 4 bytes, read through a view on the heap. It shares attribute
// slots with grooble_gl_draw, so it points slot 0 at its own buffer and turns off slots 1 and 2,
// which the draw list leaves enabled. Blending is already off, because grooble_gl_draw disables it
// before returning.
EM_JS(void, grooble_gl_present, (const uint8_t* px, int w, int h), {
    var s = Module.present, gl = s.gl, f = s.frame;
    if (gl.isContextLost()) return;
    var data = HEAPU8.subarray(px, px + w * h * 4);
    gl.useProgram(f.prog);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, f.tex);
    if (f.w !== w || f.h !== h) {
        // Storage is reallocated only when the size changes; frames of the same size overwrite the
        // existing texture.
        f.w = w; f.h = h;
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, data);
    } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, data);
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, f.buf);
    gl.enableVertexAttribArray(0);
    gl.disableVertexAttribArray(1);
    gl.disableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
});

// Uploads premultiplied RGBA8 texels for texture `id`; `create` (re)allocates it. 0 when the
// texture is larger than the GPU allows.
EM_JS(int, grooble_gl_texture, (int id, int create, const uint8_t* px, int w, int h), {
    var s = Module.present, gl = s.gl;
    if (w > s.maxTexture || h > s.maxTexture) return 0;
    var t = s.textures[id];
    if (!t) { t = s.textures[id] = s.texture(); create = 1; }
    else gl.bindTexture(gl.TEXTURE_2D, t);
    var data = HEAPU8.subarray(px, px + w * h * 4);
    if (create) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, data);
    else gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, data);
    return 1;
});

// One frame of the draw list. `cmds` holds 7 ints a command: texture, scissor x y w h (GL's
// bottom-left origin), first index, index count. Vertices are DrawVertex (20 bytes: position
// and uv as floats, premultiplied RGBA8 tint). `state` holds the GL state the frame draws
// with (GlState below).
EM_JS(int, grooble_gl_draw, (const uint8_t* verts, int vertexBytes, const uint32_t* idx, int indexCount,
                             const int32_t* cmds, int cmdCount, uint32_t clear, const int32_t* state), {
    var s = Module.present, gl = s.gl, d = s.draw;
    if (!d || gl.isContextLost()) return 0;
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor((clear & 255) / 255, ((clear >>> 8) & 255) / 255, ((clear >>> 16) & 255) / 255, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(d.prog);
    gl.uniform2f(d.size, 2 / s.w, 2 / s.h);
    var blendSrc = HEAP32[state >> 2], scissorTest = HEAP32[(state >> 2) + 1];
    var flipV = HEAP32[(state >> 2) + 2], scissorFromTop = HEAP32[(state >> 2) + 3];
    gl.uniform4f(d.uvMap, 1, flipV ? -1 : 1, 0, flipV ? 1 : 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, d.vbo);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPU8.subarray(verts, verts + vertexBytes), gl.STREAM_DRAW);
    gl.enableVertexAttribArray(0);
    gl.enableVertexAttribArray(1);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 20, 0);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 20, 8);
    gl.vertexAttribPointer(2, 4, gl.UNSIGNED_BYTE, true, 20, 16);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, d.ibo);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, HEAPU32.subarray(idx >> 2, (idx >> 2) + indexCount), gl.STREAM_DRAW);
    gl.enable(gl.BLEND);
    gl.blendFunc(blendSrc, gl.ONE_MINUS_SRC_ALPHA);
    if (scissorTest) gl.enable(gl.SCISSOR_TEST);
    gl.activeTexture(gl.TEXTURE0);
    var at = cmds >> 2, bound = -1;
    for (var i = 0; i < cmdCount; i++, at += 7) {
        var t = HEAP32[at];
        // Consecutive commands with the same texture share one bind. Starting from -1 makes a
        // first command for texture 0 bind too.
        if (t !== bound) { gl.bindTexture(gl.TEXTURE_2D, s.textures[t] || null); bound = t; }
        // GL counts scissor rows from the bottom. With a canvas 600 high, a rect at y = 100 and
        // height 50 counted from the top becomes 600 - 100 - 50 = 450.
        var y = scissorFromTop ? s.h - HEAP32[at + 2] - HEAP32[at + 4] : HEAP32[at + 2];
        gl.scissor(HEAP32[at + 1], y, HEAP32[at + 3], HEAP32[at + 4]);
        // The offset is in bytes and an index takes four, so first index 6 becomes offset 24.
        gl.drawElements(gl.TRIANGLES, HEAP32[at + 6], gl.UNSIGNED_INT, HEAP32[at + 5] * 4);
    }
    gl.disable(gl.BLEND);
    gl.disable(gl.SCISSOR_TEST);
    return 1;
});

// The canvas as RGBA bytes, bottom row first (GL's order).
EM_JS(void, grooble_gl_read, (uint8_t* out, int w, int h), {
    var gl = Module.present.gl;
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8.subarray(out, out + w * h * 4));
});

// Takes pixels that are already opaque, since Present forces the alpha. The context is created on
// the first call, when Module.present has no ctx yet, and the canvas is resized only when the
// frame size changes.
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

// The GL state grooble_gl_draw takes: blend source factor, scissor test, V flipped, scissor
// rows from the top. Play draws with the first; the faults only change it for the test.
struct GlState {
    int32_t blendSrc = 1;  // GL_ONE: the texels and tints are premultiplied
    int32_t scissorTest = 1;
    int32_t flipV = 0;
    int32_t scissorFromTop = 0;
};
// The size is all this checks. The fields must also keep their order, because grooble_gl_draw
// reads them by position: blendSrc, scissorTest, flipV, scissorFromTop.
static_assert(sizeof(GlState) == 4 * sizeof(int32_t), "read as four ints by grooble_gl_draw");
constexpr int32_t kGlSrcAlpha = 0x0302;

// Translates the faults that are plain GL state. staleTextures has no counterpart here, as Draw
// handles it by skipping the uploads.
GlState StateWith(const grooble::web::DrawFaults& faults) {
    GlState s;
    // Multiplies already premultiplied colour by alpha a second time: white at half alpha is
    // stored as about 128 and would add only about 64.
    if (faults.straightBlend) s.blendSrc = kGlSrcAlpha;
    if (faults.noScissor) s.scissorTest = 0;
    if (faults.flippedV) s.flipV = 1;
    if (faults.topDownScissor) s.scissorFromTop = 1;
    return s;
}

}  // namespace

namespace grooble::web {

// Settles mode_ on a mode that is really in use, so Auto never remains after construction. A
// request for Gpu falls back in the same steps as Auto.
WebPresenter::WebPresenter(PresentMode mode) : mode_(mode) {
    if (mode_ == PresentMode::Canvas2D) return;
    const int ready = grooble_gl_init(mode_ == PresentMode::WebGL ? 0 : 1);
    // The units digit is the WebGL version and the ten marks a ready draw-list program: 12 is
    // WebGL2 with it, 1 is WebGL1 for software frames only.
    glVersion_ = ready % 10;
    contextGeneration_ = grooble_gl_generation();
    if (glVersion_ == 0) {
        Log::Info("web: no WebGL, frames are shown with putImageData");
        mode_ = PresentMode::Canvas2D;
    } else if (mode_ != PresentMode::WebGL) {
        if (ready >= 10) {
            mode_ = PresentMode::Gpu;
            Log::Info("web: frames are drawn with WebGL" + std::to_string(glVersion_));
        } else {
            Log::Info("web: WebGL" + std::to_string(glVersion_) + " cannot draw the draw list here (no 32-bit indices); "
                      "frames are rasterized and uploaded");
            mode_ = PresentMode::WebGL;
        }
    }
}

// Shows a software frame, which also works in Gpu mode because the frame program is built there
// too. An empty frame is ignored and not counted.
void WebPresenter::Present(const Frame& frame) {
    const int w = frame.width(), h = frame.height();
    if (w <= 0 || h <= 0) return;
    ++presented_;
    const double t0 = emscripten_get_now();
    if (mode_ != PresentMode::Canvas2D) {
        grooble_gl_size(w, h);
        grooble_gl_present(reinterpret_cast<const uint8_t*>(frame.data()), w, h);
        presentMs_ += emscripten_get_now() - t0;
        return;
    }
    // Premultiplied pixels over black are what the page shows, so opaque alpha is exact.
    const size_t n = size_t(w) * size_t(h);
    // The frame is const, so alpha is forced in a member copy whose storage is reused from frame
    // to frame.
    opaque_.resize(n);
    std::memcpy(opaque_.data(), frame.data(), n * 4);
    for (uint32_t& p : opaque_) p |= 0xff000000u;  // RGBA bytes, little-endian: A is the top byte
    grooble_2d_present(reinterpret_cast<const uint8_t*>(opaque_.data()), w, h);
    presentMs_ += emscripten_get_now() - t0;
}

// Shared by PresentDrawList and DrawAndRead. Returns false without drawing outside Gpu mode, for
// an empty size, or while the context is lost.
bool WebPresenter::Draw(const DrawList& list, const TextureStore& textures, const RenderSettings& settings,
                        const DrawFaults& faults) {
    const int w = settings.width, h = settings.height;
    if (mode_ != PresentMode::Gpu || w <= 0 || h <= 0) return false;
    // Has to run before the plan, which is given cache_: otherwise textures lost with the old
    // context would still count as held and would not be sent again.
    CheckContext();
    grooble_gl_size(w, h);
    PlanGpuFrame(list, textures, w, h, cache_, plan_);
    const GlState state = StateWith(faults);
    if (!faults.staleTextures) {
        for (const GpuUpload& u : plan_.uploads) Upload(u.texture, *textures.Get(u.texture), u.kind);
    }
    packed_.clear();
    for (const GpuCommand& c : plan_.commands) {
        const int32_t v[7] = {int32_t(c.texture), c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height,
                              int32_t(c.firstIndex), int32_t(c.indexCount)};
        packed_.insert(packed_.end(), v, v + 7);
    }
    // Vertices are passed as a byte length and indices as an element count: four vertices are 80,
    // six indices are 6. The clear colour is read with red in the lowest byte, and its alpha is
    // ignored.
    const int ok = grooble_gl_draw(reinterpret_cast<const uint8_t*>(list.vertices.data()),
                                   int(list.vertices.size() * sizeof(DrawVertex)), list.indices.data(),
                                   int(list.indices.size()), packed_.data(), int(plan_.commands.size()),
                                   PackPremultiplied(settings.clearColor), reinterpret_cast<const int32_t*>(&state));
    if (faults.staleTextures) cache_.Forget();  // the next frame sends everything again
    return ok != 0;
}

// Detects a restored context by comparing generations instead of being called back. Textures
// recorded as sent while the context was lost are forgotten as well, since the number changes only
// on the restore.
void WebPresenter::CheckContext() {
    if (const int generation = grooble_gl_generation(); generation != contextGeneration_) {
        cache_.Forget();  // a restored context has no textures
        contextGeneration_ = generation;
    }
}

// Does not touch the cache: the kind comes from the plan in Draw or from cache_.Use in UploadOne.
// The page side turns a replacement into a creation when the id has no GL texture yet.
void WebPresenter::Upload(TextureId id, const Texture& t, TextureUpload kind) {
    if (!grooble_gl_texture(int(id), kind == TextureUpload::Create ? 1 : 0, reinterpret_cast<const uint8_t*>(t.pixels.data()),
                            t.width, t.height))
        Log::Error("web: texture \"" + t.name + "\" (" + std::to_string(t.width) + " x " + std::to_string(t.height) +
                   ") is larger than this GPU allows; it is not drawn");
    ++uploads_;
}

// Scans from id 0 on each call and stops after one upload, so a caller repeats it until it returns
// false. Progress depends on cache_.Use recording the texture as current; otherwise the same id
// would be picked again.
bool WebPresenter::UploadOne(const TextureStore& textures) {
    if (mode_ != PresentMode::Gpu) return false;
    CheckContext();
    for (TextureId id = 0; id < textures.Count(); ++id) {
        const Texture* t = textures.Get(id);
        // Passes over missing textures, those with no area or no pixels, and those the GPU already
        // holds in their present state.
        if (!t || t->width <= 0 || t->height <= 0 || t->pixels.empty() || cache_.Current(id, *t)) continue;
        Upload(id, *t, cache_.Use(id, *t));
        return true;
    }
    return false;
}

bool WebPresenter::PresentDrawList(const DrawList& list, const TextureStore& textures, const RenderSettings& settings) {
    // Two floats of position, two of uv and four tint bytes: 8 + 8 + 4 = 20, which gives the
    // offsets 0, 8 and 16 used there.
    static_assert(sizeof(DrawVertex) == 20, "the vertex layout in grooble_gl_draw");
    const double t0 = emscripten_get_now();
    // A refused or failed draw leaves both the frame count and the time unchanged.
    if (!Draw(list, textures, settings, DrawFaults{})) return false;
    ++presented_;
    presentMs_ += emscripten_get_now() - t0;
    return true;
}

// The read must follow the draw at once, in the same task: the context does not preserve its
// drawing buffer, so the pixels may be gone once the browser has composited the page. These frames
// do not count as presented.
bool WebPresenter::DrawAndRead(const DrawList& list, const TextureStore& textures, const RenderSettings& settings,
                               const DrawFaults& faults, std::vector<uint8_t>& rgba) {
    if (!Draw(list, textures, settings, faults)) return false;
    const int w = settings.width, h = settings.height;
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> flipped(row * size_t(h));
    grooble_gl_read(flipped.data(), w, h);
    rgba.resize(flipped.size());
    // Turns GL's bottom-up rows around: with h = 3, output rows 0, 1 and 2 come from rows 2, 1 and
    // 0. Draw has already refused empty sizes, so both buffers hold at least one row.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * row], &flipped[size_t(h - 1 - y) * row], row);
    return true;
}

}  // namespace grooble::web
