#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace grooble {

namespace {

constexpr uint32_t kLanes = 0x00FF00FFu;  // red and blue (or green and alpha after >> 8) in 16-bit lanes
constexpr int64_t kSub = 256;             // sub-pixel steps per pixel
constexpr int64_t kHalf = 128;            // pixel centre, sub-pixel units
constexpr double kFix = 65536.0;          // texel coordinates are 16.16 fixed point
constexpr float kMaxCoord = 1 << 20;      // pixels; farther vertices are dropped (keeps edge maths in int64)

// ---- pixel arithmetic on packed premultiplied RGBA8 (two channels per 32-bit multiply) ----

// a + (b - a) * f / 256 per channel, f in 0..255; f = 0 returns a exactly.
inline Rgba8 Lerp(Rgba8 a, Rgba8 b, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f + 0x00800080u) >> 8) & kLanes;
    uint32_t ag = (((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f + 0x00800080u) & ~kLanes;
    return rb | ag;
}

// c * k / 255 per channel, rounded, k in 0..255.
inline Rgba8 Scale(Rgba8 c, uint32_t k) {
    uint32_t rb = (c & kLanes) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    uint32_t ag = ((c >> 8) & kLanes) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
    return rb | ag;
}

// Premultiplied "over": src + dst * (1 - src.a).
inline Rgba8 Over(Rgba8 dst, Rgba8 src) { return src + Scale(dst, 255 - (src >> 24)); }

inline uint32_t Mul8(uint32_t a, uint32_t b) {
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

inline Rgba8 Modulate(Rgba8 c, Rgba8 t) {
    return Mul8(c & 255, t & 255) | Mul8((c >> 8) & 255, (t >> 8) & 255) << 8 |
           Mul8((c >> 16) & 255, (t >> 16) & 255) << 16 | Mul8(c >> 24, t >> 24) << 24;
}

// Colour channels above alpha would carry into the next channel when blending.
inline Rgba8 ValidColor(Rgba8 c) {
    uint32_t a = c >> 24;
    return std::min(c & 255, a) | std::min((c >> 8) & 255, a) << 8 | std::min((c >> 16) & 255, a) << 16 | a << 24;
}

inline void Put(Rgba8* d, Rgba8 c) {
    uint32_t a = c >> 24;
    if (a == 255) *d = c;
    else if (a != 0) *d = Over(*d, c);
}

// dst[i] = src[i] over dst[i] for a run; SSE2 takes four pixels at a time with the same
// rounding as Over, skipping groups that are all transparent and storing groups that are all opaque.
void BlendRun(Rgba8* d, const Rgba8* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi32(255), k128 = _mm_set1_epi16(128);
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
        __m128i a = _mm_srli_epi32(sv, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, k255)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        __m128i ia = _mm_sub_epi32(k255, a);
        ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(ia, ia)), k128);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(ia, ia)), k128);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), sv));
    }
#endif
    for (; i < n; ++i) Put(d + i, src[i]);
}

// ---- textures ----

struct Tex {
    const Rgba8* px;
    int w, h;
    bool opaque;
    TextureId id;
    uint32_t version;
};

// Clamps a 16.16 texel coordinate (texel centres at integers) to the texture: index and 8-bit fraction.
inline void Clamp(int64_t s, int size, int64_t& i, uint32_t& f) {
    i = s >> 16;
    f = uint32_t(s >> 8) & 255;
    if (uint64_t(i) >= uint64_t(size - 1)) {
        i = i < 0 ? 0 : size - 1;
        f = 0;
    }
}

[[gnu::always_inline]] inline Rgba8 Bilinear4(Rgba8 a, Rgba8 b, Rgba8 c, Rgba8 d, uint32_t fx, uint32_t fy) {
    if (a == b && c == d && a == c) return a;  // flat regions (and empty ones) need no arithmetic
#if defined(__SSE2__)
    // The same two-step rounding as Lerp, one pixel's four channels at a time.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(128);
    __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b))), zero);
    __m128i cd = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), _mm_cvtsi32_si128(int(d))), zero);
    __m128i wx = _mm_set1_epi32(int((256 - fx) | fx << 16)), wy = _mm_set1_epi32(int((256 - fy) | fy << 16));
    __m128i top = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(ab, wx), half), 8);
    __m128i bottom = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(cd, wx), half), 8);
    __m128i v =
        _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_or_si128(top, _mm_slli_epi32(bottom, 16)), wy), half), 8);
    v = _mm_packs_epi32(v, v);
    return Rgba8(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
#endif
}

[[gnu::always_inline]] inline Rgba8 Sample(const Tex& t, int64_t s, int64_t v) {
    int64_t ix, iy;
    uint32_t fx, fy;
    Clamp(s, t.w, ix, fx);
    Clamp(v, t.h, iy, fy);
    const Rgba8* r0 = t.px + iy * t.w + ix;
    const Rgba8* r1 = fy ? r0 + t.w : r0;
    int dx = fx ? 1 : 0;
    return Bilinear4(r0[0], r0[dx], r1[0], r1[dx], fx, fy);
}

// ---- tint ----

enum class Tint { None, Scalar, Full, Varying };

// Vertex colour interpolated across a span, 16.16 per channel.
struct ColorStep {
    int64_t c[4] = {0, 0, 0, 0};
    int64_t d[4] = {0, 0, 0, 0};
    Rgba8 Get() const {
        uint32_t ch[4];
        for (int i = 0; i < 4; ++i) ch[i] = uint32_t(std::clamp<int64_t>((c[i] + 32768) >> 16, 0, 255));
        for (int i = 0; i < 3; ++i) ch[i] = std::min(ch[i], ch[3]);  // stays a valid premultiplied colour
        return ch[0] | ch[1] << 8 | ch[2] << 16 | ch[3] << 24;
    }
    void Step() {
        for (int i = 0; i < 4; ++i) c[i] += d[i];
    }
};

Tint TintOf(Rgba8 c) {
    if (c == 0xFFFFFFFFu) return Tint::None;
    uint32_t a = c >> 24;
    if ((c & 255) == a && ((c >> 8) & 255) == a && ((c >> 16) & 255) == a) return Tint::Scalar;
    return Tint::Full;
}

template <Tint kTint>
inline Rgba8 ApplyTint(Rgba8 c, Rgba8 tint, const ColorStep& col) {
    if constexpr (kTint == Tint::None) return c;
    else if constexpr (kTint == Tint::Scalar) return Scale(c, tint >> 24);
    else if constexpr (kTint == Tint::Full) return Modulate(c, tint);
    else return Modulate(c, col.Get());
}

// ---- spans ----

// A run of n pixels with texel coordinates stepping by (ds, dt) per pixel.
// True when every tap of the n samples from (s, v) stepping (ds, dv) has a right and lower neighbour.
inline bool Interior(const Tex& t, int64_t s, int64_t v, int64_t ds, int64_t dv, int n) {
    int64_t s1 = s + ds * (n - 1), v1 = v + dv * (n - 1);
    int64_t limX = int64_t(t.w - 1) << 16, limY = int64_t(t.h - 1) << 16;
    constexpr int64_t kStepLimit = int64_t(1) << 30;  // keeps the 32-bit stepping below free of overflow
    if (t.w > 16384 || t.h > 16384 || ds >= kStepLimit || ds <= -kStepLimit || dv >= kStepLimit || dv <= -kStepLimit)
        return false;
    return std::min(s, s1) >= 0 && std::max(s, s1) < limX && std::min(v, v1) >= 0 && std::max(v, v1) < limY;
}

// `scratch` holds at least n pixels: sampling and blending run as two passes, so the blend vectorizes.
template <Tint kTint>
void TexturedSpan(Rgba8* d, int n, const Tex& t, int64_t s, int64_t v, int64_t ds, int64_t dv, Rgba8 tint,
                  ColorStep col, Rgba8* scratch) {
    if (kTint != Tint::Varying && Interior(t, s, v, ds, dv, n)) {
        // Interior coordinates fit 32 bits (textures are at most 16384 texels a side).
        auto s32 = int32_t(s), v32 = int32_t(v), ds32 = int32_t(ds), dv32 = int32_t(dv);
        const int w = t.w;
        for (int i = 0; i < n; ++i, s32 += ds32, v32 += dv32) {
            const Rgba8* p = t.px + (v32 >> 16) * w + (s32 >> 16);
            uint32_t fx = uint32_t(s32 >> 8) & 255, fy = uint32_t(v32 >> 8) & 255;
            scratch[i] = ApplyTint<kTint>(Bilinear4(p[0], p[1], p[w], p[w + 1], fx, fy), tint, col);
        }
        BlendRun(d, scratch, n);
        return;
    }
    if constexpr (kTint != Tint::Varying) {
        for (int i = 0; i < n; ++i, s += ds, v += dv) scratch[i] = ApplyTint<kTint>(Sample(t, s, v), tint, col);
        BlendRun(d, scratch, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        Rgba8 c = Sample(t, s, v);
        if (c != 0 || kTint == Tint::Varying) Put(d + i, ApplyTint<kTint>(c, tint, col));
        s += ds;
        v += dv;
        if constexpr (kTint == Tint::Varying) col.Step();
    }
}

// A run on one texture row pair (v constant): rect fast path.
template <Tint kTint>
void RowSpan(Rgba8* d, int n, const Tex& t, const Rgba8* r0, const Rgba8* r1, uint32_t fy, int64_t s, int64_t ds,
             Rgba8 tint, Rgba8* scratch) {
    ColorStep none;
    int64_t s1 = s + ds * (n - 1);
    constexpr int64_t kStepLimit = int64_t(1) << 30;  // 32-bit stepping below cannot overflow
    if (std::min(s, s1) >= 0 && std::max(s, s1) < (int64_t(t.w - 1) << 16) && t.w <= 16384 && ds < kStepLimit &&
        ds > -kStepLimit) {
        auto s32 = int32_t(s), ds32 = int32_t(ds);
        if ((kTint == Tint::None && t.opaque) || !scratch) {  // opaque art (or a cache fill): plain stores
            for (int i = 0; i < n; ++i, s32 += ds32) {
                int32_t ix = s32 >> 16;
                uint32_t fx = uint32_t(s32 >> 8) & 255;
                d[i] = ApplyTint<kTint>(Bilinear4(r0[ix], r0[ix + 1], r1[ix], r1[ix + 1], fx, fy), tint, none);
            }
            return;
        }
        for (int i = 0; i < n; ++i, s32 += ds32) {
            int32_t ix = s32 >> 16;
            uint32_t fx = uint32_t(s32 >> 8) & 255;
            scratch[i] = ApplyTint<kTint>(Bilinear4(r0[ix], r0[ix + 1], r1[ix], r1[ix + 1], fx, fy), tint, none);
        }
        BlendRun(d, scratch, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        int64_t ix;
        uint32_t fx;
        Clamp(s, t.w, ix, fx);
        int dx = fx ? 1 : 0;
        Rgba8 c = Bilinear4(r0[ix], r0[ix + dx], r1[ix], r1[ix + dx], fx, fy);
        if (c != 0) Put(d + i, ApplyTint<kTint>(c, tint, none));
        s += ds;
    }
}

// Texels map 1:1 onto pixels: bilinear weights are all zero, so this is exact.
template <Tint kTint>
void CopySpan(Rgba8* d, int n, const Rgba8* src, bool opaque, Rgba8 tint) {
    if (kTint == Tint::None && opaque) {
        std::memcpy(d, src, size_t(n) * sizeof(Rgba8));
        return;
    }
    if constexpr (kTint == Tint::None) {
        BlendRun(d, src, n);
    } else {
        ColorStep none;
        for (int i = 0; i < n; ++i) {
            Rgba8 c = src[i];
            if (c != 0) Put(d + i, ApplyTint<kTint>(c, tint, none));
        }
    }
}

void FillSpan(Rgba8* d, int n, Rgba8 c) {
    uint32_t a = c >> 24;
    if (a == 255) {
        std::fill(d, d + n, c);
    } else if (a != 0) {
        uint32_t ia = 255 - a;
        int i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
        const __m128i iav = _mm_set1_epi16(int16_t(ia)), cv = _mm_set1_epi32(int(c));
        for (; i + 4 <= n; i += 4) {  // Scale's rounding, four pixels at a time
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), iav), k128);
            __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), iav), k128);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), cv));
        }
#endif
        for (; i < n; ++i) d[i] = c + Scale(d[i], ia);
    }
}

void VaryingFillSpan(Rgba8* d, int n, ColorStep col) {
    for (int i = 0; i < n; ++i) {
        Put(d + i, col.Get());
        col.Step();
    }
}

// ---- integer helpers ----

inline int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }
// First pixel whose centre is at or right of the sub-pixel coordinate x.
inline int64_t FirstPixel(int64_t x) { return CeilDiv(x - kHalf, kSub); }

inline bool Finite(const DrawVertex& v) {
    return std::fabs(v.pos.x) <= kMaxCoord && std::fabs(v.pos.y) <= kMaxCoord;  // false for NaN too
}
// Round half away from zero, like llround, without the library call; out-of-range values saturate.
inline int64_t Round(double v) {
    v = std::clamp(v, -4e18, 4e18);
    return v >= 0 ? int64_t(v + 0.5) : -int64_t(-v + 0.5);
}
inline int64_t Snap(float v) { return Round(double(v) * double(kSub)); }

// Smallest x with x * d >= n, and largest x with x * d <= n (d > 0), from a floating-point
// estimate corrected exactly: a hardware 64-bit divide per edge per row costs more than a span.
inline int64_t CeilDivFast(int64_t n, int64_t d, double invD) {
    int64_t x = int64_t(double(n) * invD);
    while (x * d < n) ++x;
    while ((x - 1) * d >= n) --x;
    return x;
}
inline int64_t FloorDivFast(int64_t n, int64_t d, double invD) {
    int64_t x = int64_t(double(n) * invD);
    while (x * d > n) --x;
    while ((x + 1) * d <= n) ++x;
    return x;
}

struct Target {
    Rgba8* px;
    int w;
    ClipRect clip;   // already inside the frame, non-empty
    Rgba8* scratch;  // one frame row of working space
};

// ---- the general path ----

struct TriangleSetup {
    int64_t X[4], Y[4];
    double x[4], y[4];  // snapped, pixels
};

// Plane of an attribute over the triangle: f(px, py) = f0 + dx * (px - x0) + dy * (py - y0).
struct Plane {
    double f0, dx, dy;
};
Plane MakePlane(const TriangleSetup& t, double f0, double f1, double f2, double invDet) {
    double ex1 = t.x[1] - t.x[0], ey1 = t.y[1] - t.y[0], ex2 = t.x[2] - t.x[0], ey2 = t.y[2] - t.y[0];
    return {f0, ((f1 - f0) * ey2 - (f2 - f0) * ey1) * invDet, ((f2 - f0) * ex1 - (f1 - f0) * ex2) * invDet};
}
inline double At(const Plane& p, const TriangleSetup& t, double px, double py) {
    return p.f0 + p.dx * (px - t.x[0]) + p.dy * (py - t.y[0]);
}

// A triangle, or (count 4) a convex quad whose attributes are affine across it, such as a rotated
// image: one pass instead of two triangles, with the same coverage as the pair. Returns false,
// drawing nothing, for a quad that is not convex (the caller draws its triangles instead).
bool DrawPolygon(const Target& tg, const Tex& tex, bool solid, const DrawVertex* const in[], int count,
                 RasterStats& stats) {
    for (int i = 0; i < count; ++i)
        if (!Finite(*in[i])) {
            ++stats.skipped;
            return true;
        }
    TriangleSetup t;
    const DrawVertex* v[4] = {in[0], in[1], in[2], count == 4 ? in[3] : nullptr};
    for (int i = 0; i < count; ++i) {
        t.X[i] = Snap(v[i]->pos.x);
        t.Y[i] = Snap(v[i]->pos.y);
    }
    int64_t area = (t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.Y[1] - t.Y[0]) * (t.X[2] - t.X[0]);
    if (area == 0) {
        if (count == 4) return false;
        ++stats.skipped;
        return true;
    }
    if (area < 0) {  // make the inside positive for every edge: reverse the winding, keeping vertex 0
        int last = count - 1;
        std::swap(t.X[1], t.X[last]);
        std::swap(t.Y[1], t.Y[last]);
        std::swap(v[1], v[last]);
        if (count == 4) area = (t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.Y[1] - t.Y[0]) * (t.X[2] - t.X[0]);
        else area = -area;
    }
    if (count == 4) {
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4, k = (i + 2) % 4;
            if ((t.X[j] - t.X[i]) * (t.Y[k] - t.Y[j]) - (t.Y[j] - t.Y[i]) * (t.X[k] - t.X[j]) <= 0) return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        t.x[i] = double(t.X[i]) / kSub;
        t.y[i] = double(t.Y[i]) / kSub;
    }
    stats.triangles += uint32_t(count - 2);

    int64_t minX = t.X[0], maxX = t.X[0], minY = t.Y[0], maxY = t.Y[0];
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, t.X[i]), maxX = std::max(maxX, t.X[i]);
        minY = std::min(minY, t.Y[i]), maxY = std::max(maxY, t.Y[i]);
    }
    int64_t bx0 = std::max<int64_t>(tg.clip.x0, FirstPixel(minX));
    int64_t bx1 = std::min<int64_t>(tg.clip.x1, FloorDiv(maxX - kHalf, kSub) + 1);
    int64_t by0 = std::max<int64_t>(tg.clip.y0, FirstPixel(minY));
    int64_t by1 = std::min<int64_t>(tg.clip.y1, FloorDiv(maxY - kHalf, kSub) + 1);
    if (bx0 >= bx1 || by0 >= by1) return true;

    // Edge i runs from vertex i to vertex i+1; E(p) = dx * (p.y - a.y) - dy * (p.x - a.x) >= 0 inside,
    // > 0 on edges that are neither top nor left (the bias), so shared edges are drawn once.
    struct Edge {
        int64_t dx, dy, ax, ay, bias;
        double invA;  // 1 / |dy * kSub|
    } e[4];
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        e[i] = {t.X[j] - t.X[i], t.Y[j] - t.Y[i], t.X[i], t.Y[i], 0, 0};
        if (e[i].dy != 0) e[i].invA = 1.0 / double((e[i].dy < 0 ? -e[i].dy : e[i].dy) * kSub);
        bool topLeft = (e[i].dy == 0 && e[i].dx > 0) || e[i].dy < 0;
        e[i].bias = topLeft ? 0 : -1;
    }

    double invDet = 1.0 / (double(area < 0 ? -area : area) / double(kSub * kSub));
    Plane ps{}, pt{};
    Plane pc[4];
    Rgba8 c0 = ValidColor(v[0]->color);
    bool varying = false;
    for (int i = 1; i < count; ++i) varying = varying || ValidColor(v[i]->color) != c0;
    if (!solid) {
        ps = MakePlane(t, double(v[0]->uv.x) * tex.w - 0.5, double(v[1]->uv.x) * tex.w - 0.5,
                       double(v[2]->uv.x) * tex.w - 0.5, invDet);
        pt = MakePlane(t, double(v[0]->uv.y) * tex.h - 0.5, double(v[1]->uv.y) * tex.h - 0.5,
                       double(v[2]->uv.y) * tex.h - 0.5, invDet);
    }
    if (varying) {
        for (int ch = 0; ch < 4; ++ch) {
            auto chan = [&](int k) { return double((v[k]->color >> (8 * ch)) & 255); };
            pc[ch] = MakePlane(t, chan(0), chan(1), chan(2), invDet);
        }
    }
    Rgba8 solidColor = solid ? Modulate(tex.px[0], c0) : 0;
    Tint tint = TintOf(c0);
    int64_t ds = Round(ps.dx * kFix), dt = Round(pt.dx * kFix);
    ColorStep col;
    for (int ch = 0; ch < 4 && varying; ++ch) col.d[ch] = Round(pc[ch].dx * kFix);

    for (int64_t y = by0; y < by1; ++y) {
        int64_t py = y * kSub + kHalf;
        int64_t xs = bx0, xe = bx1;
        for (int k = 0; k < count; ++k) {
            const Edge& ed = e[k];
            int64_t c = ed.dx * (py - ed.ay) - ed.dy * (kHalf - ed.ax) + ed.bias;
            int64_t a = -ed.dy * kSub;  // E grows by a per pixel to the right
            if (a > 0) xs = std::max(xs, CeilDivFast(-c, a, ed.invA));
            else if (a < 0) xe = std::min(xe, FloorDivFast(c, -a, ed.invA) + 1);
            else if (c < 0) xe = xs;
        }
        if (xs >= xe) continue;
        Rgba8* d = tg.px + y * tg.w + xs;
        int n = int(xe - xs);
        stats.pixels += uint64_t(n);
        double cx = double(xs) + 0.5, cy = double(y) + 0.5;
        if (varying)
            for (int ch = 0; ch < 4; ++ch) col.c[ch] = Round(At(pc[ch], t, cx, cy) * kFix);
        if (solid) {
            if (varying) {
                if (tex.px[0] == 0xFFFFFFFFu) VaryingFillSpan(d, n, col);
                else
                    for (int i = 0; i < n; ++i, col.Step()) Put(d + i, Modulate(tex.px[0], col.Get()));
            } else {
                FillSpan(d, n, solidColor);
            }
            continue;
        }
        int64_t s = Round(At(ps, t, cx, cy) * kFix), tv = Round(At(pt, t, cx, cy) * kFix);
        if (varying) TexturedSpan<Tint::Varying>(d, n, tex, s, tv, ds, dt, c0, col, tg.scratch);
        else if (tint == Tint::None) TexturedSpan<Tint::None>(d, n, tex, s, tv, ds, dt, c0, col, tg.scratch);
        else if (tint == Tint::Scalar) TexturedSpan<Tint::Scalar>(d, n, tex, s, tv, ds, dt, c0, col, tg.scratch);
        else TexturedSpan<Tint::Full>(d, n, tex, s, tv, ds, dt, c0, col, tg.scratch);
    }
    return true;
}

// Quad corners (a b c)(a c d) forming a parallelogram with affine UVs and one colour (any rotated or
// sheared image): the plane through three corners then matches the fourth, so one pass is exact.
bool IsAffineQuad(const DrawVertex* q[4]) {
    auto near = [](float a, float b, float tol) { return std::fabs(a - b) <= tol; };
    const float posTol = 1.f / 256, uvTol = 1e-5f;
    return near(q[0]->pos.x + q[2]->pos.x, q[1]->pos.x + q[3]->pos.x, posTol) &&
           near(q[0]->pos.y + q[2]->pos.y, q[1]->pos.y + q[3]->pos.y, posTol) &&
           near(q[0]->uv.x + q[2]->uv.x, q[1]->uv.x + q[3]->uv.x, uvTol) &&
           near(q[0]->uv.y + q[2]->uv.y, q[1]->uv.y + q[3]->uv.y, uvTol) && q[0]->color == q[1]->color &&
           q[0]->color == q[2]->color && q[0]->color == q[3]->color;
}

// ---- the axis-aligned quad path ----

// Corners in AddQuad order (top-left, top-right, bottom-right, bottom-left, as seen on screen,
// though mirrored quads are fine): true when edges and UVs are axis-aligned and the colour is uniform.
bool IsAxisAlignedQuad(const DrawVertex* q[4]) {
    return q[0]->pos.y == q[1]->pos.y && q[1]->pos.x == q[2]->pos.x && q[2]->pos.y == q[3]->pos.y &&
           q[3]->pos.x == q[0]->pos.x && q[0]->uv.y == q[1]->uv.y && q[1]->uv.x == q[2]->uv.x &&
           q[2]->uv.y == q[3]->uv.y && q[3]->uv.x == q[0]->uv.x && q[0]->color == q[1]->color &&
           q[0]->color == q[2]->color && q[0]->color == q[3]->color;
}

}  // namespace

// ---- the resample cache for scaled axis-aligned rects ----

struct ScaledKey {
    TextureId texture;
    uint32_t version;
    int64_t s0, ds;
    double t0, dt;
    int n, rows;
    bool operator==(const ScaledKey&) const = default;
};

class Rasterizer::ScaledCache {
public:
    static constexpr size_t kMinPixels = 4096;  // smaller rects filter faster than they would copy
    static constexpr uint64_t kMaxIdleFrames = 120;

    void BeginFrame() {
        ++frame_;
        std::swap(seenLast_, seenNow_);
        seenNowCount_ = 0;
        for (size_t i = 0; i < entries_.size();) {
            if (frame_ - entries_[i].lastUse > kMaxIdleFrames) Evict(i);
            else ++i;
        }
    }
    // The cached texels for `key`, creating them if the same draw also happened last frame.
    const Rgba8* Lookup(const ScaledKey& key, const Tex& tex) {
        for (Entry& e : entries_)
            if (e.key == key) {
                e.lastUse = frame_;
                return e.pixels.data();
            }
        bool repeated = false;
        for (size_t i = 0; i < seenLastCount_ && !repeated; ++i) repeated = seenLast_[i] == key;
        if (seenNowCount_ < seenNow_.size()) seenNow_[seenNowCount_++] = key;
        if (!repeated) return nullptr;
        size_t need = size_t(key.n) * size_t(key.rows);
        if (need > kScaledCachePixels) return nullptr;
        while (total_ + need > kScaledCachePixels) {
            size_t oldest = entries_.size();
            for (size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].lastUse != frame_ &&
                    (oldest == entries_.size() || entries_[i].lastUse < entries_[oldest].lastUse))
                    oldest = i;
            if (oldest == entries_.size()) return nullptr;  // everything cached is in use this frame
            Evict(oldest);
        }
        Entry& e = entries_.emplace_back();
        e.key = key;
        e.lastUse = frame_;
        e.pixels.assign(need, 0);
        total_ += need;
        Fill(e, tex);
        return e.pixels.data();
    }
    void SetSeenLastCount() { seenLastCount_ = seenNowCount_; }

private:
    struct Entry {
        ScaledKey key;
        uint64_t lastUse = 0;
        std::vector<Rgba8> pixels;
    };
    void Evict(size_t i) {
        total_ -= entries_[i].pixels.size();
        entries_.erase(entries_.begin() + std::ptrdiff_t(i));
    }
    void Fill(Entry& e, const Tex& tex);

    std::vector<Entry> entries_;
    size_t total_ = 0;
    uint64_t frame_ = 0;
    std::array<ScaledKey, 64> seenLast_{}, seenNow_{};
    size_t seenLastCount_ = 0, seenNowCount_ = 0;
};

namespace {

struct RowSampling {
    const Rgba8* r0;
    const Rgba8* r1;
    uint32_t fy;
};
inline RowSampling RowAt(const Tex& tex, double tRow0, double dtRow, int64_t row) {
    int64_t tv = Round((tRow0 + dtRow * double(row)) * kFix);
    int64_t iy;
    uint32_t fy;
    Clamp(tv, tex.h, iy, fy);
    const Rgba8* r0 = tex.px + iy * tex.w;
    return {r0, fy ? r0 + tex.w : r0, fy};
}

template <Tint kTint>
void DrawRectRows(const Target& tg, const Tex& tex, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t s0,
                  int64_t ds, double tRow0, double dtRow, Rgba8 tint, const Rgba8* cached) {
    int n = int(x1 - x0);
    if (cached) {
        for (int64_t y = y0; y < y1; ++y)
            CopySpan<kTint>(tg.px + y * tg.w + x0, n, cached + (y - y0) * n, tex.opaque, tint);
        return;
    }
    int64_t sEnd = s0 + ds * (n - 1);
    bool unit = ds == 65536 && (s0 & 0xFFFF) == 0 && (s0 >> 16) >= 0 && (sEnd >> 16) <= tex.w - 1;
    for (int64_t y = y0; y < y1; ++y) {
        RowSampling r = RowAt(tex, tRow0, dtRow, y - y0);
        Rgba8* d = tg.px + y * tg.w + x0;
        if (unit && r.fy == 0) CopySpan<kTint>(d, n, r.r0 + (s0 >> 16), tex.opaque, tint);
        else RowSpan<kTint>(d, n, tex, r.r0, r.r1, r.fy, s0, ds, tint, tg.scratch);
    }
}

// Where an axis-aligned quad lands (pixels inside `clip`) and which texel coordinates (16.16,
// centres at integers) its pixel centres sample: s0 + ds * column, Round((t0 + dt * row) * kFix).
struct RectMap {
    int64_t px0, px1, py0, py1;
    int64_t s0, ds;
    double t0, dt;
};
RectMap MapRect(const DrawVertex* q[4], int texW, int texH, const ClipRect& clip) {
    int64_t X0 = Snap(q[0]->pos.x), X1 = Snap(q[1]->pos.x), Y0 = Snap(q[0]->pos.y), Y1 = Snap(q[3]->pos.y);
    float uL = q[0]->uv.x, uR = q[1]->uv.x, vT = q[0]->uv.y, vB = q[3]->uv.y;
    if (X0 > X1) std::swap(X0, X1), std::swap(uL, uR);
    if (Y0 > Y1) std::swap(Y0, Y1), std::swap(vT, vB);
    RectMap m{};
    m.px0 = std::max<int64_t>(clip.x0, FirstPixel(X0)), m.px1 = std::min<int64_t>(clip.x1, FirstPixel(X1));
    m.py0 = std::max<int64_t>(clip.y0, FirstPixel(Y0)), m.py1 = std::min<int64_t>(clip.y1, FirstPixel(Y1));
    if (m.px0 >= m.px1 || m.py0 >= m.py1) return m;
    double xl = double(X0) / kSub, xr = double(X1) / kSub, yt = double(Y0) / kSub, yb = double(Y1) / kSub;
    double sL = double(uL) * texW - 0.5, sR = double(uR) * texW - 0.5;
    double tT = double(vT) * texH - 0.5, tB = double(vB) * texH - 0.5;
    double dsdx = (sR - sL) / (xr - xl);
    m.dt = (tB - tT) / (yb - yt);
    m.ds = Round(dsdx * kFix);
    m.s0 = Round((sL + (double(m.px0) + 0.5 - xl) * dsdx) * kFix);
    m.t0 = tT + (double(m.py0) + 0.5 - yt) * m.dt;
    return m;
}

void DrawRect(const Target& tg, const Tex& tex, bool solid, const DrawVertex* q[4], RasterStats& stats,
              Rasterizer::ScaledCache* cache) {
    const RectMap m = MapRect(q, tex.w, tex.h, tg.clip);
    const int64_t px0 = m.px0, px1 = m.px1, py0 = m.py0, py1 = m.py1;
    if (px0 >= px1 || py0 >= py1) return;
    Rgba8 tint = ValidColor(q[0]->color);
    stats.pixels += uint64_t(px1 - px0) * uint64_t(py1 - py0);
    if (solid) {
        Rgba8 c = Modulate(tex.px[0], tint);
        for (int64_t y = py0; y < py1; ++y) FillSpan(tg.px + y * tg.w + px0, int(px1 - px0), c);
        return;
    }
    const int64_t ds = m.ds, s0 = m.s0;
    const double t0 = m.t0, dtdy = m.dt;
    const Rgba8* cached = nullptr;
    int n = int(px1 - px0), rows = int(py1 - py0);
    bool unitScale = ds == 65536 && dtdy == 1.0;  // already a plain copy
    if (cache && !unitScale && size_t(n) * size_t(rows) >= Rasterizer::ScaledCache::kMinPixels) {
        cached = cache->Lookup({tex.id, tex.version, s0, ds, t0, dtdy, n, rows}, tex);
        if (cached) ++stats.cachedRects;
    }
    switch (TintOf(tint)) {
        case Tint::None: DrawRectRows<Tint::None>(tg, tex, px0, px1, py0, py1, s0, ds, t0, dtdy, tint, cached); break;
        case Tint::Scalar:
            DrawRectRows<Tint::Scalar>(tg, tex, px0, px1, py0, py1, s0, ds, t0, dtdy, tint, cached);
            break;
        default: DrawRectRows<Tint::Full>(tg, tex, px0, px1, py0, py1, s0, ds, t0, dtdy, tint, cached); break;
    }
}

}  // namespace

// The raw filtered texels, exactly what RowSpan computes before tinting and blending.
void Rasterizer::ScaledCache::Fill(Entry& e, const Tex& tex) {
    Tex raw = tex;
    raw.opaque = true;  // store every value; over the zeroed buffer the clamped path's blend is a store too
    for (int row = 0; row < e.key.rows; ++row) {
        RowSampling r = RowAt(tex, e.key.t0, e.key.dt, row);
        RowSpan<Tint::None>(e.pixels.data() + size_t(row) * size_t(e.key.n), e.key.n, raw, r.r0, r.r1, r.fy, e.key.s0,
                            e.key.ds, 0xFFFFFFFFu, nullptr);
    }
}

namespace {
// The texels that 16.16 coordinates from `lo` to `hi` read: each one's texel, and the next where
// its fraction is not 0, clamped to the texture as Clamp does.
struct TexelSpan {
    int first, last;
};
TexelSpan SampledTexels(int64_t lo, int64_t hi, int size) {
    int64_t i0, i1;
    uint32_t f0, f1;
    Clamp(lo, size, i0, f0);
    Clamp(hi, size, i1, f1);
    return {int(i0), int(std::min<int64_t>(i1 + (f1 ? 1 : 0), size - 1))};
}

// The quad of `cmd` whose indices start at `at` paints every pixel of the frame opaquely.
bool QuadCoversFrame(const DrawList& list, const TextureStore& textures, const DrawCmd& cmd, uint32_t at, int width,
                     int height) {
    if (cmd.clip.x0 > 0 || cmd.clip.y0 > 0 || cmd.clip.x1 < width || cmd.clip.y1 < height) return false;
    if (at + 6 > list.indices.size()) return false;
    const uint32_t* idx = &list.indices[at];
    if (idx[3] != idx[0] || idx[4] != idx[2]) return false;
    for (int i : {0, 1, 2, 5})
        if (idx[i] >= list.vertices.size()) return false;
    const DrawVertex* q[4] = {&list.vertices[idx[0]], &list.vertices[idx[1]], &list.vertices[idx[2]],
                              &list.vertices[idx[5]]};
    if (!IsAxisAlignedQuad(q) || (q[0]->color >> 24) != 255) return false;
    if (!Finite(*q[0]) || !Finite(*q[2])) return false;
    const Texture* t = textures.Get(cmd.texture);
    if (!t) return false;
    float x0 = std::min(q[0]->pos.x, q[2]->pos.x), x1 = std::max(q[0]->pos.x, q[2]->pos.x);
    float y0 = std::min(q[0]->pos.y, q[2]->pos.y), y1 = std::max(q[0]->pos.y, q[2]->pos.y);
    if (!(x0 <= 0 && y0 <= 0 && x1 >= float(width) && y1 >= float(height))) return false;
    if (t->opaque) return true;
    // Atlas pages are rarely opaque as a whole (borders, other sprites): what counts is the
    // texels this quad reads, exactly as DrawRect reads them.
    const RectMap m = MapRect(q, t->width, t->height, {0, 0, width, height});
    if (m.px0 >= m.px1 || m.py0 >= m.py1) return false;
    const int64_t sEnd = m.s0 + m.ds * (m.px1 - m.px0 - 1);
    const int64_t tBegin = Round(m.t0 * kFix), tEnd = Round((m.t0 + m.dt * double(m.py1 - m.py0 - 1)) * kFix);
    const TexelSpan xs = SampledTexels(std::min(m.s0, sEnd), std::max(m.s0, sEnd), t->width);
    const TexelSpan ys = SampledTexels(std::min(tBegin, tEnd), std::max(tBegin, tEnd), t->height);
    return textures.OpaqueOver(cmd.texture, {xs.first, ys.first, xs.last + 1, ys.last + 1});
}

// The first command paints every pixel opaquely (a full-frame background), so clearing is wasted work.
bool CoversFrameOpaquely(const DrawList& list, const TextureStore& textures, const Frame& frame) {
    if (list.commands.empty() || list.commands[0].indexCount < 6) return false;
    return QuadCoversFrame(list, textures, list.commands[0], list.commands[0].firstIndex, frame.width(),
                           frame.height());
}
}  // namespace

void DropHiddenBelowFullCover(DrawList& list, const TextureStore& textures, int width, int height) {
    for (size_t c = list.commands.size(); c-- > 0;) {
        DrawCmd& cmd = list.commands[c];
        if (cmd.indexCount < 6 || cmd.clip.x0 > 0 || cmd.clip.y0 > 0 || cmd.clip.x1 < width || cmd.clip.y1 < height)
            continue;
        for (uint32_t k = cmd.indexCount; k >= 6; k -= 3) {
            const uint32_t at = cmd.firstIndex + k - 6;
            if (!QuadCoversFrame(list, textures, cmd, at, width, height)) continue;
            if (c == 0 && at == cmd.firstIndex) return;  // nothing below it
            cmd.indexCount -= at - cmd.firstIndex;
            cmd.firstIndex = at;
            list.commands.erase(list.commands.begin(), list.commands.begin() + std::ptrdiff_t(c));
            return;
        }
    }
}

void Rasterizer::Render(const DrawList& list, const TextureStore& textures, Frame& frame, Rgba8 clear) {
    if (!rectFastPath_ || !CoversFrameOpaquely(list, textures, frame)) frame.Clear(clear);
    Draw(list, textures, frame);
}

Rasterizer::Rasterizer() : cache_(std::make_unique<ScaledCache>()) {}
Rasterizer::~Rasterizer() = default;

void Rasterizer::Draw(const DrawList& list, const TextureStore& textures, Frame& frame) {
    stats_ = {};
    cache_->BeginFrame();
    struct EndFrame {
        ScaledCache* c;
        ~EndFrame() { c->SetSeenLastCount(); }
    } endFrame{cache_.get()};
    if (frame.width() <= 0 || frame.height() <= 0) return;
    if (scratch_.size() < size_t(frame.width())) scratch_.resize(size_t(frame.width()));  // once per size
    const uint32_t indexLimit = static_cast<uint32_t>(list.indices.size());
    const auto vertexLimit = static_cast<uint32_t>(list.vertices.size());
    for (const DrawCmd& cmd : list.commands) {
        ++stats_.commands;
        const Texture* texture = textures.Get(cmd.texture);
        if (!texture || texture->pixels.empty()) {
            ++stats_.missingTexture;
            continue;
        }
        Target tg{frame.data(),
                  frame.width(),
                  {std::max(cmd.clip.x0, 0), std::max(cmd.clip.y0, 0), std::min(cmd.clip.x1, frame.width()),
                   std::min(cmd.clip.y1, frame.height())},
                  scratch_.data()};
        if (tg.clip.x0 >= tg.clip.x1 || tg.clip.y0 >= tg.clip.y1) continue;
        Tex tex{texture->pixels.data(), texture->width, texture->height,
                texture->opaque,        cmd.texture,    texture->version};
        bool solid = texture->width == 1 && texture->height == 1;

        auto end = static_cast<uint32_t>(std::min<uint64_t>(indexLimit, uint64_t(cmd.firstIndex) + cmd.indexCount));
        const uint32_t* idx = list.indices.data();
        for (uint32_t i = cmd.firstIndex; i + 3 <= end;) {
            if (idx[i] >= vertexLimit || idx[i + 1] >= vertexLimit || idx[i + 2] >= vertexLimit) {
                ++stats_.skipped;
                i += 3;
                continue;
            }
            // Two triangles (a b c)(a c d) as AddQuad emits them.
            if (rectFastPath_ && i + 6 <= end && idx[i + 3] == idx[i] && idx[i + 4] == idx[i + 2] &&
                idx[i + 5] < vertexLimit) {
                const DrawVertex* q[4] = {&list.vertices[idx[i]], &list.vertices[idx[i + 1]],
                                          &list.vertices[idx[i + 2]], &list.vertices[idx[i + 5]]};
                if (IsAxisAlignedQuad(q) && Finite(*q[0]) && Finite(*q[2])) {
                    ++stats_.rects;
                    DrawRect(tg, tex, solid, q, stats_, scaledCacheEnabled_ ? cache_.get() : nullptr);
                    i += 6;
                    continue;
                }
                if (IsAffineQuad(q) && DrawPolygon(tg, tex, solid, q, 4, stats_)) {
                    i += 6;
                    continue;
                }
            }
            const DrawVertex* tri[3] = {&list.vertices[idx[i]], &list.vertices[idx[i + 1]], &list.vertices[idx[i + 2]]};
            DrawPolygon(tg, tex, solid, tri, 3, stats_);
            i += 3;
        }
    }
}

}  // namespace grooble
