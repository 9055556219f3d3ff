// Drawing of the Mix Monsters parts with cairo: small shape helpers and one function per part
// type that draws a skin in its bone's space (skeleton units, y up). Used by MonsterArt.cpp
// only; single-threaded.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include <cairo/cairo.h>

#include "tools/contentgen/Draw.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen::monster_draw {

using namespace draw;  // Rgb, Hex, Mix, Set, RoundRect, Ellipse, ...

inline constexpr double kLine = 16;  // outline width, skeleton units (3 px in a picker item at scale 0.2)

inline const Rgb kInk = {0.15, 0.08, 0.22}, kWhite = {1, 1, 1}, kPink = {1.0, 0.45, 0.6}, kGold = {1.0, 0.8, 0.2};

inline void Circle(cairo_t* cr, double cx, double cy, double r) { Ellipse(cr, cx, cy, r, r); }
// Fills the current path with `fill` and outlines it in ink.
inline void FillInk(cairo_t* cr, Rgb fill, double line = kLine) {
    Set(cr, fill);
    cairo_fill_preserve(cr);
    Set(cr, kInk);
    cairo_set_line_width(cr, line);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}
inline void StrokeInk(cairo_t* cr, double line, Rgb c = kInk) {
    Set(cr, c);
    cairo_set_line_width(cr, line);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}
inline void Star(cairo_t* cr, double cx, double cy, double r, double inner, double turn = 0) {
    for (int i = 0; i < 10; ++i) {
        const double a = kPi / 2 + turn + i * kPi / 5, rr = i % 2 ? r * inner : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}
// Heart with its point down (y up), centred at (cx, cy), about 2r wide.
inline void Heart(cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx - r * 1.6, cy - r * 0.1, cx - r * 0.9, cy + r * 1.3, cx, cy + r * 0.45);
    cairo_curve_to(cr, cx + r * 0.9, cy + r * 1.3, cx + r * 1.6, cy - r * 0.1, cx, cy - r);
    cairo_close_path(cr);
}

// Half width of a body shape at shoulder height (y 470), where the arms come out.
double Shoulder(const std::string& shape);
// A body with its feet (bone at the feet), an arm hanging from its bone, the ground shadow.
void DrawBody(cairo_t* cr, const MonsterSkinSrc& s);
void DrawArm(cairo_t* cr, const MonsterSkinSrc& s);
void DrawShadow(cairo_t* cr);
// Eyes open or blinking (bone at the eyes' centre); a mouth shut or open (bone at its centre).
void DrawEyes(cairo_t* cr, const MonsterSkinSrc& s, bool closed);
void DrawMouth(cairo_t* cr, const MonsterSkinSrc& s, bool open);
// The left ear at its root, or the right one mirrored.
void DrawEar(cairo_t* cr, const MonsterSkinSrc& s, bool right);
// Hair at the crown; an accessory at the chest.
void DrawHair(cairo_t* cr, const MonsterSkinSrc& s);
void DrawAcc(cairo_t* cr, const MonsterSkinSrc& s);

}  // namespace grooble::contentgen::monster_draw
