// Colour and path helpers shared by the generator's cairo drawing (the stage art and the
// Mix Monsters parts): colours as 0..1 doubles, "#rrggbb" texts, rounded boxes, ellipses and
// vertical gradients in the caller's user space. Single-threaded, like cairo contexts.
#pragma once

#include <algorithm>
#include <string>

#include <cairo/cairo.h>

namespace grooble::contentgen::draw {

inline constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};
// "#rrggbb"; a text of another form is magenta, so a bad colour shows.
inline Rgb Hex(const std::string& s) {
    unsigned v = 0xff00ff;
    if (s.size() == 7 && s[0] == '#') v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
inline Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb Dark(Rgb a, double t = 0.35) { return Mix(a, {0.1, 0.05, 0.15}, t); }
inline Rgb Light(Rgb a, double t = 0.45) { return Mix(a, {1, 1, 1}, t); }
inline void Set(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

inline void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}
inline void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}
inline void VGradient(cairo_t* cr, double y0, double y1, Rgb a, Rgb b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

}  // namespace grooble::contentgen::draw
