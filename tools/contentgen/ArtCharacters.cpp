// Stage characters: their parts, rig and icons.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <cairo/cairo.h>

#include "tools/contentgen/ArtShared.h"
#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

using namespace draw;  // Rgb, Hex, Mix, Set, RoundRect, Ellipse, ...
using art::DrawIcon;

struct Dims {
    double top;
    double halfW;
};  // body top (skeleton units) and half width
// The rig, the sprites and the icon framing share these numbers, so changing one moves face, arms,
// hat and ears together. A shape name that matches none of the tests gets the last row, which
// BodyPath draws as an ellipse.
Dims BodyDims(const std::string& shape) {
    if (shape == "tall") return {250, 82};
    if (shape == "wide") return {185, 112};
    if (shape == "pear") return {215, 100};
    if (shape == "square") return {215, 98};
    return {215, 102};
}

// Body path in sprite space (sprite 240 x 270, feet at y 262).
void BodyPath(cairo_t* cr, const std::string& shape) {
    const Dims d = BodyDims(shape);
    // Skeleton y grows upwards and sprite y downwards, so the head's top is 262 minus the height:
    // a tall body starts at y 12, a wide one at y 77. The base stays at 250 for each shape, 12
    // pixels above the feet line, which leaves the feet showing.
    const double cx = 120, bottom = 250, top = 262 - d.top, w = d.halfW;
    if (shape == "square") {
        RoundRect(cr, cx - w, top, 2 * w, bottom - top, 56);
    } else if (shape == "pear") {
        // The outline runs from the crown down the right flank, under the base and back up a
        // mirrored left flank. It is widest at y 190, 60 above the base, so the weight hangs low.
        cairo_move_to(cr, cx, top);
        cairo_curve_to(cr, cx + w * 0.7, top, cx + w * 0.55, top + 70, cx + w, bottom - 60);
        cairo_curve_to(cr, cx + w * 1.1, bottom + 5, cx - w * 1.1, bottom + 5, cx - w, bottom - 60);
        cairo_curve_to(cr, cx - w * 0.55, top + 70, cx - w * 0.7, top, cx, top);
        cairo_close_path(cr);
    } else {
        Ellipse(cr, cx, (top + bottom) / 2, w, (bottom - top) / 2);
    }
}

void DrawBody(cairo_t* cr, const ArtSrc& a) {
    const Rgb c = Hex(a.color), ac = Hex(a.accent);
    // feet
    for (int s : {-1, 1}) {
        // Feet go down first so that the body, painted next, covers their upper part and they seem
        // to come out from under it.
        Ellipse(cr, 120 + s * 42, 254, 30, 14);
        Set(cr, Dark(c, 0.45));
        cairo_fill(cr);
    }
    BodyPath(cr, a.shape);
    VGradient(cr, 20, 260, Light(c, 0.18), Dark(c, 0.12));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip keeps pattern and highlight inside the silhouette. The path survives the clip call,
    // so it has to be cleared before the first pattern shape is added, or the whole body would be
    // filled again with that shape's colour.
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    if (a.pattern == "spots") {
        // Spot positions come from a hash of colour and shape, not from a running random state, so
        // each run and each redraw of a character gives the same spots. Two characters that share
        // both values share the layout too.
        const uint64_t h = Hash(a.color + a.shape);
        for (int i = 0; i < 7; ++i) {
            // Each spot reads the hash from a different bit offset, at most 36, well inside 64
            // bits. Centres land at x 40 to 199 and y 60 to 229; spots that cross the edge are cut
            // by the clip.
            const double x = 40 + ((h >> (i * 6)) % 160), y = 60 + ((h >> (i * 5 + 3)) % 170);
            Ellipse(cr, x, y, 9 + i % 3 * 4, 8 + i % 3 * 4);
            Set(cr, ac, 0.55);
            cairo_fill(cr);
        }
    } else if (a.pattern == "stripes") {
        for (int i = 0; i < 5; ++i) {
            // The bands start at y 70, 110, 150, 190 and 230. The last ends at 246, just above the
            // base at 250.
            cairo_rectangle(cr, 0, 70 + i * 40, 240, 16);
            Set(cr, ac, 0.5);
            cairo_fill(cr);
        }
    } else if (a.pattern == "belly" || a.pattern.empty()) {
        // An empty pattern means a belly patch, while an unknown name leaves the body plain. The
        // patch follows the shape's width: a half width of 102 gives a radius of about 63.
        Ellipse(cr, 120, 205, BodyDims(a.shape).halfW * 0.62, 48);
        Set(cr, Light(ac, 0.35), 0.85);
        cairo_fill(cr);
    }
    // soft top highlight
    Ellipse(cr, 95, 262 - BodyDims(a.shape).top + 40, 38, 20);
    Set(cr, {1, 1, 1}, 0.28);
    cairo_fill(cr);
    cairo_restore(cr);
    // The outline waits until the clip is gone, since the clip would cut away the outer half of
    // the 6 pixel stroke. The earlier path has been cleared by then, so it is built again.
    BodyPath(cr, a.shape);
    Set(cr, Dark(c, 0.55));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

// The weights add up to 1, so channels from 0 to 1 give a result from 0 to 1. Bright compares it
// with 0.62: a luma of 0.31 is lifted by 0.31 / 0.62 + 0.25 = 0.75, and very dark colours stop at
// the cap of 0.8.
double Luma(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
// A colour that reads on a dark glass: the hue kept, lifted until it is bright.
Rgb Bright(Rgb c) { return Luma(c) >= 0.62 ? c : Light(c, std::min(0.8, (0.62 - Luma(c)) / 0.62 + 0.25)); }

// Eyes sprite 140 x 96: brows along the top, the eyes centred at y 60, cheeks below.
constexpr double kEyeY = 60;

void DrawBrows(cairo_t* cr, const ArtSrc& a, double spread) {
    if (a.brows.empty() || a.eyes == "visor") return;
    const Rgb ink = Dark(Hex(a.color), 0.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 7);
    for (int s : {-1, 1}) {
        // Big eyes reach up to y 29 instead of 35, so their brows sit 4 pixels higher. The lowest
        // brow end, y + 7 when angry, is then at 23 and stays clear of the eye.
        const double cx = 70 + s * spread, y = a.eyes == "big" ? 16 : 20;
        // Outer and inner are mirrored through s, so one pair of lines serves both sides and the
        // tilt stays symmetrical about x 70.
        const double outer = cx + s * 16, inner = cx - s * 16;
        if (a.brows == "angry") {  // inner ends down
            cairo_move_to(cr, outer, y - 3);
            cairo_line_to(cr, inner, y + 7);
        } else if (a.brows == "worried") {  // inner ends up
            cairo_move_to(cr, outer, y + 6);
            cairo_line_to(cr, inner, y - 3);
        } else {  // raised arcs
            cairo_move_to(cr, cx - 16, y + 4);
            cairo_curve_to(cr, cx - 8, y - 6, cx + 8, y - 6, cx + 16, y + 4);
        }
        Set(cr, ink);
        cairo_stroke(cr);
    }
}

void DrawCheeks(cairo_t* cr, const ArtSrc& a) {
    if (!a.cheeks) return;
    for (int s : {-1, 1}) {
        // The cheeks span x 2 to 26 and 114 to 138, and reach down to y 95 in a sprite 96 high.
        // Larger or lower ones would be cut off at its edge.
        Ellipse(cr, 70 + s * 56, 88, 12, 7);
        Set(cr, {1, 0.45, 0.55}, 0.55);
        cairo_fill(cr);
    }
}

// Called once for the open and once for the blink sprite. Both must keep the same layout, because
// the rig puts them at the same place in one slot. Cheeks come first so that the eyes lie over
// them.
void DrawEyes(cairo_t* cr, const ArtSrc& a, bool closed) {
    const Rgb ink = {0.13, 0.09, 0.18};
    DrawCheeks(cr, a);
    if (a.eyes == "visor") {
        // Dark glass on a light rim, so it reads on any body colour; the glow is kept bright.
        RoundRect(cr, 6, kEyeY - 22, 128, 44, 22);
        VGradient(cr, kEyeY - 22, kEyeY + 22, {0.16, 0.17, 0.28}, {0.06, 0.06, 0.12});
        cairo_fill_preserve(cr);
        Set(cr, Light(Hex(a.color), 0.6));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        const Rgb glow = Bright(Hex(a.accent));
        for (int s : {-1, 1}) {
            if (closed) {
                // A blink shrinks each lit window from 22 pixels high to a bar of 5 at nearly the
                // same centre. The glass and its rim do not change.
                cairo_rectangle(cr, 70 + s * 30 - 16, kEyeY - 2, 32, 5);
            } else {
                RoundRect(cr, 70 + s * 30 - 16, kEyeY - 11, 32, 22, 8);
            }
            Set(cr, glow);
            cairo_fill(cr);
        }
        cairo_move_to(cr, 22, kEyeY - 14);
        cairo_line_to(cr, 44, kEyeY - 14);
        Set(cr, {1, 1, 1}, 0.45);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    const bool one = a.eyes == "cyclops", dots = a.eyes == "dots";
    const bool big = a.eyes == "big";
    // Radii by style: cyclops 34 x 32, big 27 x 31, dots 13 x 15, the rest 22 x 25. With a spread
    // of 34, two big eyes still leave 70 - 2 * 34 / 2 - based room: their inner edges are at x 63
    // and 77.
    const double rx = one ? 34 : big ? 27 : dots ? 13 : 22, ry = one ? 32 : big ? 31 : dots ? 15 : 25;
    const double spread = dots ? 30 : 34;
    DrawBrows(cr, a, one ? 0 : spread);
    auto closedLid = [&](double cx, double cy, double w) {
        cairo_move_to(cr, cx - w, cy);
        cairo_curve_to(cr, cx - w * 0.5, cy + 10, cx + w * 0.5, cy + 10, cx + w, cy);
        Set(cr, ink);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    };
    // A single pass with s = 0 puts the cyclops eye at x 70, whatever the spread is.
    for (int s : one ? std::vector<int>{0} : std::vector<int>{-1, 1}) {
        const double cx = 70 + s * spread, cy = kEyeY;
        if (a.eyes == "happy") {  // closed, smiling arcs: the same open or blinking
            cairo_move_to(cr, cx - 17, cy + 6);
            cairo_curve_to(cr, cx - 10, cy - 14, cx + 10, cy - 14, cx + 17, cy + 6);
            Set(cr, ink);
            cairo_set_line_width(cr, closed ? 5 : 7);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            continue;
        }
        if (closed) {
            // The lid is a little narrower than the open eye: a default eye with radius 22 closes
            // to an arc reaching 17.6 to each side.
            closedLid(cx, cy, rx * 0.8);
            continue;
        }
        Ellipse(cr, cx, cy, rx, ry);
        Set(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        Set(cr, ink);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // The 3 pixel shift is not mirrored by s, so both pupils move the same way and the
        // character looks to one side instead of going cross-eyed. A cyclops looks straight ahead.
        Ellipse(cr, cx + (one ? 0 : 3), cy + 4, rx * (dots ? 0.62 : 0.5), ry * (dots ? 0.62 : 0.55));
        Set(cr, one ? Dark(Hex(a.accent), 0.5) : ink);
        cairo_fill(cr);
        // For the cyclops the ellipse before this is a coloured iris, so it needs a dark pupil of
        // its own. The white glint comes last and sits on top of either.
        if (one) {
            Ellipse(cr, cx, cy + 4, rx * 0.26, ry * 0.3);
            Set(cr, ink);
            cairo_fill(cr);
        }
        Ellipse(cr, cx - 2, cy - 3, rx * 0.18, ry * 0.18);
        Set(cr, {1, 1, 1});
        cairo_fill(cr);
        if (a.eyes == "sleepy") {
            cairo_save(cr);
            // The clip is 2 pixels larger than the eye to take in the outer half of its 4 pixel
            // outline. For radius 25 the lid runs from y 32 down to 54.5 and covers the top of the
            // pupil. Without the restore, this clip would hide the second eye.
            Ellipse(cr, cx, cy, rx + 2, ry + 2);
            cairo_clip(cr);
            cairo_rectangle(cr, cx - rx - 3, cy - ry - 3, 2 * rx + 6, ry * 0.9);
            Set(cr, Dark(Hex(a.color), 0.2));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
}

// Mouth sprite 80 x 72: the nose at the top, the mouth below (its old 80 x 52 box from y 20).
constexpr double kMouthTop = 20;

// Works in whole-sprite coordinates, so DrawMouth has to call it before moving the origin down by
// kMouthTop. A nose value other than these two draws nothing.
void DrawNose(cairo_t* cr, const ArtSrc& a) {
    const Rgb c = Hex(a.color);
    if (a.nose == "dot") {
        Ellipse(cr, 40, 10, 7, 5);
        Set(cr, Dark(c, 0.55));
        cairo_fill(cr);
    } else if (a.nose == "snout") {
        Ellipse(cr, 40, 11, 17, 10);
        Set(cr, Light(c, 0.25));
        cairo_fill_preserve(cr);
        Set(cr, Dark(c, 0.5));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int s : {-1, 1}) {
            Ellipse(cr, 40 + s * 6, 11, 2.6, 3.6);
            Set(cr, Dark(c, 0.7));
            cairo_fill(cr);
        }
    }
}

// The open flag wins over the character's own mouth style, so each style gets a wide version for
// singing. Every way out of this function must undo the save made here, or the shifted origin
// would leak to the caller.
void DrawMouth(cairo_t* cr, const ArtSrc& a, bool open) {
    const Rgb ink = {0.2, 0.06, 0.12};
    DrawNose(cr, a);
    cairo_save(cr);
    cairo_translate(cr, 0, kMouthTop);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    auto tongueIn = [&](double cx, double cy, double rx, double ry) {
        cairo_save(cr);
        // Turns the caller's current path into the clip, so the mouth must have been filled with
        // the path preserved just before. The tongue is centred low: for the wide mouth it spans y
        // 31 to 52 and is cut off at the lip, y 45.
        cairo_clip(cr);
        Ellipse(cr, cx, cy + ry * 0.8, rx * 0.7, ry * 0.55);
        Set(cr, {0.95, 0.42, 0.5});
        cairo_fill(cr);
        cairo_restore(cr);
    };
    if (open || a.mouth == "open" || a.mouth == "o") {
        // The wide mouth is 22 x 19, a resting "o" 11 x 11 and a resting "open" 20 x 13, all
        // around the same centre, so switching sprites does not make the mouth jump.
        const double rx = open ? 22 : a.mouth == "o" ? 11 : 20, ry = open ? 19 : a.mouth == "o" ? 11 : 13;
        Ellipse(cr, 40, 26, rx, ry);
        Set(cr, ink);
        cairo_fill_preserve(cr);
        tongueIn(40, 26, rx, ry);
        if (open && (a.mouth == "fangs" || a.mouth == "teeth")) {
            // Fangs are two triangles at x 29 and 51; teeth are one square-ended tooth in the
            // middle, marked by s = 0, which needs a fourth corner.
            for (int s : a.mouth == "fangs" ? std::vector<int>{-1, 1} : std::vector<int>{0}) {
                const double x = 40 + s * 11;
                cairo_move_to(cr, x - 5, 9);
                cairo_line_to(cr, x + 5, 9);
                cairo_line_to(cr, x + (s == 0 ? 5 : 0), s == 0 ? 19 : 20);
                if (s == 0) cairo_line_to(cr, x - 5, 19);
                cairo_close_path(cr);
                Set(cr, {1, 1, 1});
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
        return;
    }
    if (a.mouth == "cat") {  // a "w"
        cairo_move_to(cr, 14, 18);
        cairo_curve_to(cr, 18, 32, 36, 32, 40, 20);
        cairo_curve_to(cr, 44, 32, 62, 32, 66, 18);
        Set(cr, ink);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        cairo_restore(cr);
        return;
    }
    // This curve is shared by the remaining styles: closed and filled for grin and tongue, stroked
    // as a plain smile for the others, including unknown names. Its lowest point is y 34.
    cairo_move_to(cr, 14, 16);
    cairo_curve_to(cr, 24, 40, 56, 40, 66, 16);
    if (a.mouth == "grin" || a.mouth == "tongue") {
        cairo_close_path(cr);
        Set(cr, ink);
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        if (a.mouth == "grin") {
            // The strip of teeth starts above the mouth on purpose of the clip: only y 16 to 21
            // shows, with its ends following the curve of the lips.
            cairo_rectangle(cr, 10, 12, 60, 9);
            Set(cr, {1, 1, 1});
        } else {
            Ellipse(cr, 48, 36, 13, 11);
            Set(cr, {0.95, 0.42, 0.5});
        }
        cairo_fill(cr);
        cairo_restore(cr);
        // Two saves are open here: the first restore drops the mouth clip, the second the shifted
        // origin.
        cairo_restore(cr);
        return;
    }
    Set(cr, ink);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    if (a.mouth == "fangs" || a.mouth == "teeth") {
        for (int s : a.mouth == "fangs" ? std::vector<int>{-1, 1} : std::vector<int>{0}) {
            // The roots touch the upper edge of the smile's 6 pixel stroke. In the middle the
            // curve is at y 34, so the edge and the tooth start at 31; at x 26 and 54 the curve is
            // near 30, which gives 27.
            const double x = 40 + s * 14, y = s == 0 ? 31 : 27;
            cairo_move_to(cr, x - 5, y);
            cairo_line_to(cr, x + 5, y);
            if (s == 0) {
                cairo_line_to(cr, x + 5, y + 9);
                cairo_line_to(cr, x - 5, y + 9);
            } else {
                cairo_line_to(cr, x, y + 10);
            }
            cairo_close_path(cr);
            Set(cr, {1, 1, 1});
            cairo_fill_preserve(cr);
            Set(cr, ink);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// One upright arm serves both sides, so it is symmetrical about x 21. The hand is drawn after the
// sleeve to hide its end, and its centre at y 78 is what the rig's grip distance of 70 is based
// on.
void DrawArm(cairo_t* cr, const ArtSrc& a) {
    const Rgb c = Hex(a.color);
    RoundRect(cr, 8, 4, 26, 74, 13);
    Set(cr, Dark(c, 0.08));
    cairo_fill_preserve(cr);
    Set(cr, Dark(c, 0.55));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Ellipse(cr, 21, 78, 17, 15);
    Set(cr, Light(c, 0.15));
    cairo_fill_preserve(cr);
    Set(cr, Dark(c, 0.55));
    cairo_stroke(cr);
}

// Hat sprite 260 x 170; the hat bone sits at the sprite's centre.
void DrawHat(cairo_t* cr, const ArtSrc& a) {
    const Rgb c = Hex(a.accent), dk = Dark(c, 0.5);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Fills and outlines the current path with the current line width. Branches that draw
    // something thicker have to set the width back to 5 before using it. An empty or unknown hat
    // name matches no branch and leaves the sprite blank.
    auto fillStroke = [&](Rgb f) {
        Set(cr, f);
        cairo_fill_preserve(cr);
        Set(cr, dk);
        cairo_stroke(cr);
    };
    const std::string& h = a.hat;
    if (h == "cap") {
        cairo_move_to(cr, 60, 120);
        cairo_curve_to(cr, 60, 40, 200, 40, 200, 120);
        cairo_close_path(cr);
        fillStroke(c);
        RoundRect(cr, 150, 108, 100, 22, 11);
        fillStroke(Dark(c, 0.15));
        Ellipse(cr, 130, 58, 10, 8);
        fillStroke(Light(c));
    } else if (h == "headphones") {
        // Cairo's angles grow clockwise on a y-down canvas, so going from 1.05 to 1.95 pi passes
        // over the top and gives a band, not a bowl.
        cairo_arc(cr, 130, 130, 112, kPi * 1.05, kPi * 1.95);
        Set(cr, dk);
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 5);
        for (int s : {-1, 1}) {
            RoundRect(cr, 130 + s * 112 - 22, 110, 44, 58, 18);
            fillStroke(c);
        }
    } else if (h == "antenna") {
        for (int s : {-1, 1}) {
            cairo_move_to(cr, 130 + s * 25, 150);
            cairo_curve_to(cr, 130 + s * 30, 100, 130 + s * 60, 80, 130 + s * 65, 45);
            Set(cr, dk);
            cairo_set_line_width(cr, 7);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 5);
            Ellipse(cr, 130 + s * 65, 38, 16, 16);
            fillStroke(c);
        }
    } else if (h == "crown") {
        cairo_move_to(cr, 75, 140);
        cairo_line_to(cr, 70, 70);
        cairo_line_to(cr, 100, 100);
        cairo_line_to(cr, 130, 55);
        cairo_line_to(cr, 160, 100);
        cairo_line_to(cr, 190, 70);
        cairo_line_to(cr, 185, 140);
        cairo_close_path(cr);
        fillStroke(c);
        Ellipse(cr, 130, 118, 10, 10);
        fillStroke({0.9, 0.2, 0.35});
    } else if (h == "beanie") {
        cairo_move_to(cr, 55, 140);
        cairo_curve_to(cr, 55, 30, 205, 30, 205, 140);
        cairo_close_path(cr);
        fillStroke(c);
        RoundRect(cr, 48, 122, 164, 32, 14);
        fillStroke(Dark(c, 0.2));
        Ellipse(cr, 130, 40, 20, 18);
        fillStroke(Light(c));
    } else if (h == "horns") {
        for (int s : {-1, 1}) {
            cairo_move_to(cr, 130 + s * 45, 150);
            cairo_curve_to(cr, 130 + s * 60, 110, 130 + s * 95, 90, 130 + s * 100, 50);
            cairo_curve_to(cr, 130 + s * 70, 80, 130 + s * 40, 110, 130 + s * 20, 145);
            cairo_close_path(cr);
            fillStroke(Light(c, 0.3));
        }
    } else if (h == "bow") {
        for (int s : {-1, 1}) {
            cairo_move_to(cr, 130, 110);
            cairo_curve_to(cr, 130 + s * 30, 60, 130 + s * 70, 70, 130 + s * 65, 110);
            cairo_curve_to(cr, 130 + s * 70, 150, 130 + s * 30, 160, 130, 110);
            cairo_close_path(cr);
            fillStroke(c);
        }
        Ellipse(cr, 130, 110, 14, 14);
        fillStroke(Dark(c, 0.1));
    } else if (h == "ears_round" || h == "ears_cat" || h == "ears_bunny") {
        // The body's own colour with the accent inside; the hat bone sits on the head's top.
        const Rgb body = Hex(a.color), bdk = Dark(body, 0.55);
        // On an elliptical body, 0.62 of the half width is a point where the edge still has about
        // 78% of its full height, so the ears meet the head there instead of floating beside it.
        const double spread = BodyDims(a.shape).halfW * 0.62;  // where the head's curve still stands high
        for (int s : {-1, 1}) {
            const double x = 130 + s * spread;
            if (h == "ears_round") {
                Ellipse(cr, x, 118, 30, 28);
            } else if (h == "ears_cat") {
                cairo_move_to(cr, x - 30, 150);
                cairo_line_to(cr, x + s * 6, 72);
                cairo_line_to(cr, x + 30, 150);
                cairo_close_path(cr);
            } else {
                // Bunny ears stand 8 pixels nearer to the middle than the other kinds. The inner
                // ellipse further down uses the same shift and must move with it.
                Ellipse(cr, x - s * 8, 82, 20, 58);
            }
            Set(cr, body);
            cairo_fill_preserve(cr);
            Set(cr, bdk);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            if (h == "ears_round") Ellipse(cr, x, 120, 17, 15);
            else if (h == "ears_cat") {
                cairo_move_to(cr, x - 15, 142);
                cairo_line_to(cr, x + s * 4, 96);
                cairo_line_to(cr, x + 15, 142);
                cairo_close_path(cr);
            } else {
                Ellipse(cr, x - s * 8, 86, 9, 40);
            }
            Set(cr, Light(c, 0.3));
            cairo_fill(cr);
        }
    } else if (h == "mic") {
        // a head-worn microphone: band and boom
        cairo_arc(cr, 130, 140, 105, kPi * 1.1, kPi * 1.9);
        Set(cr, dk);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_move_to(cr, 30, 150);
        cairo_curve_to(cr, 30, 168, 60, 168, 80, 166);
        // The boom is stroked in the dark colour still set from the band. The width goes back to 5
        // afterwards for the capsule's outline.
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 5);
        Ellipse(cr, 84, 164, 9, 6);
        fillStroke(c);
    }
}

// Sprite sizes and bone offsets of the rig.
constexpr int kBodyW = 240, kBodyH = 270, kEyesW = 140, kEyesH = 96, kMouthW = 80, kMouthH = 72;
// These sizes go with the coordinates written into the draw functions. DrawHat, for instance,
// centres its shapes on x 130, half of 260, so a new size means moving the shapes as well.
constexpr int kArmW = 42, kArmH = 96, kHatW = 260, kHatH = 170;

// Gives the height of the hat sprite's centre above the top of the head; negative values lower it.
// At -85, half the sprite's height, the headphones' sprite begins at the head's top and the cups
// hang 110 to 168 below it. Ears at 35 have their base, sprite y 150, 30 below the top.
double HatOffset(const std::string& hat) {
    if (hat == "headphones" || hat == "mic") return -85;
    if (hat == "horns" || hat == "antenna") return -5;
    if (hat.rfind("ears_", 0) == 0) return 35;
    return 12;
}

// BuildRig is the one place that makes these names, and AddCharacterSprites reads them from the
// rig, so the atlas and the rig agree on them.
std::string PartSprite(const LevelSrc& l, const CharacterSrc& ch, const std::string& part) {
    return l.modeId + "_" + ch.id + "_" + part;
}

}  // namespace

// Bone and part offsets have y pointing up, while the draw callbacks work in sprite pixels with y
// down. The order of the parts is the paint order, back to front.
CharacterRig BuildRig(const LevelSrc& level, const CharacterSrc& ch) {
    // The callbacks capture this copy by value, so the rig stays usable after the character source
    // has gone.
    const ArtSrc a = ch.art;
    const Dims d = BodyDims(a.shape);
    CharacterRig r;
    // Parents must come before their children, because DrawCharacter adds up positions in one
    // pass. The fractions 0.58 and 0.42 add up to 1, so the hat bone lands exactly on the head's
    // top: for a wide body 107.3 + 77.7 = 185.
    r.bones = {{"root", "", 0, 0, 0},
               {"body", "root", 0, 0, d.top},
               {"face", "body", 0, d.top * 0.58, 60},
               {"hat", "face", 0, d.top * 0.42, 40},
               {"mouth", "face", 0, -24, 20},  // its own bone, so a singer's mouth takes each vowel's shape
               {"armL", "body", -(d.halfW - 6), d.top * 0.42, 70},
               {"armR", "body", d.halfW - 6, d.top * 0.42, 70}};
    // The name holds only the level's id, so all characters of a level refer to one shadow sprite.
    const std::string shadow = level.modeId + "_shadow";
    r.parts.push_back({"shadow", "shadow", shadow, "root", 200, 44, 0, 2, [](cairo_t* cr) {
                           cairo_pattern_t* p = cairo_pattern_create_radial(100, 22, 0, 100, 22, 100);
                           cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0.1, 0.35);
                           cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0.1, 0);
                           cairo_set_source(cr, p);
                           Ellipse(cr, 100, 22, 100, 22);
                           cairo_fill(cr);
                           // The context keeps its own reference to the pattern, so the one from
                           // its creation has to be released here.
                           cairo_pattern_destroy(p);
                       }});
    // The body sprite's feet line (y 262 of 270) sits on the bone origin.
    r.parts.push_back({"armL", "arm", PartSprite(level, ch, "arm"), "armL", kArmW, kArmH, 0, -40,
                       [a](cairo_t* cr) { DrawArm(cr, a); }});
    // Uses the same sprite name as the left arm. Both arms come before the body, which covers
    // their inner ends. The offset of -40 puts the hand's centre, 30 below the sprite's middle, 70
    // below the bone.
    r.parts.push_back({"armR", "arm", PartSprite(level, ch, "arm"), "armR", kArmW, kArmH, 0, -40,
                       [a](cairo_t* cr) { DrawArm(cr, a); }});
    r.parts.push_back({"body", "body", PartSprite(level, ch, "body"), "body", kBodyW, kBodyH, 0, kBodyH / 2.0 - 8,
                       [a](cairo_t* cr) { DrawBody(cr, a); }});
    r.parts.push_back({"eyes", "eyes", PartSprite(level, ch, "eyes"), "face", kEyesW, kEyesH, 0, 30,
                       [a](cairo_t* cr) { DrawEyes(cr, a, false); }});
    // The trailing false hides this part at first. It shares slot, bone and offset with the open
    // eyes, so either can replace the other without a shift; the open mouth below works the same
    // way.
    r.parts.push_back({"eyes", "eyes_blink", PartSprite(level, ch, "eyes_blink"), "face", kEyesW, kEyesH, 0, 30,
                       [a](cairo_t* cr) { DrawEyes(cr, a, true); }, false});
    r.parts.push_back({"mouth", "mouth", PartSprite(level, ch, "mouth"), "mouth", kMouthW, kMouthH, 0, 0,
                       [a](cairo_t* cr) { DrawMouth(cr, a, false); }});
    r.parts.push_back({"mouth", "mouth_open", PartSprite(level, ch, "mouth_open"), "mouth", kMouthW, kMouthH, 0, 0,
                       [a](cairo_t* cr) { DrawMouth(cr, a, true); }, false});
    {
        // The prop in the right hand (the hand 70 units down the arm bone), in front of the body.
        const std::string prop = PropOfCharacter(ch);
        // The offsets further down cancel the grip's position in the sprite, so that pixel falls
        // exactly on the hand, 70 below the arm bone, whatever the prop looks like.
        const auto [gripX, gripY] = PropGripPixels(prop);
        const Rgb accent = Hex(a.accent);
        r.parts.push_back({"prop", "prop", PartSprite(level, ch, "prop"), "armR", kPropSpriteW, kPropSpriteH,
                           kPropSpriteW / 2.0 - gripX, -70 - kPropSpriteH / 2.0 + gripY,
                           [prop, accent](cairo_t* cr) { DrawPropSprite(cr, prop, accent); }});
    }
    if (!a.hat.empty()) {
        RigPart hat{
            "hat", "hat", PartSprite(level, ch, "hat"), "hat", kHatW, kHatH, 0, HatOffset(a.hat), [a](cairo_t* cr) {
                DrawHat(cr, a);
            }};
        // Ears grow behind the head; hats sit on it.
        const bool ears = a.hat.rfind("ears_", 0) == 0;
        // Inserting before the body paints ears after the arms but behind the head. Other hats go
        // at the end, in front of everything. The search relies on the body part having been added
        // above.
        auto body = std::find_if(r.parts.begin(), r.parts.end(), [](const RigPart& p) { return p.slot == "body"; });
        r.parts.insert(ears ? body : r.parts.end(), std::move(hat));
    }
    return r;
}

// Draws the rig in its rest pose: bone offsets are only added up, without rotation, and hidden
// parts are skipped. The feet line ends up at feetY and the middle of the body at cx.
void DrawCharacter(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch, double cx, double feetY, double scale) {
    const CharacterRig rig = BuildRig(level, ch);
    std::map<std::string, std::pair<double, double>> world;
    for (const RigBone& b : rig.bones) {
        auto p = b.parent.empty() ? std::pair<double, double>{0, 0} : world[b.parent];
        world[b.name] = {p.first + b.x, p.second + b.y};
    }
    for (const RigPart& p : rig.parts) {
        if (!p.visible) continue;
        const auto [bx, by] = world[p.bone];
        cairo_save(cr);
        // Goes from a y-up centre to the y-down top left corner. For the body at scale 1 this is
        // feetY - (0 + 127 + 135) = feetY - 262, so the sprite's feet line lands on feetY.
        cairo_translate(cr, cx + (bx + p.x - p.w / 2.0) * scale, feetY - (by + p.y + p.h / 2.0) * scale);
        cairo_scale(cr, scale, scale);
        p.draw(cr);
        cairo_restore(cr);
    }
}

double ColourStep(Rgb a, Rgb b) {
    // The "redmean" weighting: a cheap stand-in for a perceptual distance, 0 (same) to about 1.
    const double rm = (a.r + b.r) / 2, dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    // Black against white shows the scale: the mean red is 0.5, the weights 2.5 + 4 + 2.5 make 9,
    // and the root of 9 divided by 3 is 1.
    return std::sqrt((2 + rm) * dr * dr + 4 * dg * dg + (3 - rm) * db * db) / 3;
}

Rgb IconTile(const std::string& family, Rgb body) {
    static const std::map<std::string, std::string> famColor = {
        {"beats", "#ff6b6b"}, {"effects", "#4dd4ff"}, {"melodies", "#7be36b"}, {"voices", "#c98bff"}};
    // An unknown family gets a neutral grey instead of an error.
    const Rgb fam = Hex(famColor.count(family) ? famColor.at(family) : "#cccccc");
    if (ColourStep(body, TileMiddle(fam)) >= kFigureTileStep) return fam;
    // Too close to the body: the family's hue a step lighter or darker, away from the body.
    const bool lightBody = 0.3 * body.r + 0.59 * body.g + 0.11 * body.b > 0.55;
    // Each strength is tried in both directions before the next one, so the smallest change that
    // clears the limit wins. A light body tries the darker tile first, a dark body the lighter.
    // The bound of 0.91 lets the 0.9 step run despite rounding in the repeated additions.
    for (double t = 0.1; t <= 0.91; t += 0.1)
        for (const bool darker : {lightBody, !lightBody}) {
            const Rgb tile = darker ? Dark(fam, t) : Light(fam, t);
            if (ColourStep(body, TileMiddle(tile)) >= kFigureTileStep) return tile;
        }
    return fam;  // nothing clears it: CheckFigureOnTile names the character
}

// Stops content generation with an exception when the body is too close to the tile; a step
// exactly at the limit passes.
void CheckFigureOnTile(const std::string& what, Rgb body, Rgb tile) {
    const double step = ColourStep(body, TileMiddle(tile));
    if (step < kFigureTileStep)
        throw ContentError("icon " + what + ": the figure melts into its tile (colour step " + std::to_string(step) +
                           ", at least " + std::to_string(kFigureTileStep) + ")");
}

namespace {

// The icon's picture framed on the head: from just below the mouth up to the top of the head
// (a hat may add a little), so every shape shows its whole face at about the same size.
struct IconFrame {
    // The scale is in icon pixels per skeleton unit, and feetY is the icon's y for the feet line,
    // as DrawCharacter expects them.
    double scale, feetY;
};
IconFrame FrameOnHead(const ArtSrc& a) {
    const Dims d = BodyDims(a.shape);
    const double face = d.top * 0.58;
    // The mouth bone is 24 below the face and its sprite reaches another 36 down; 6 more leave a
    // little air.
    const double chin = face - 24 - kMouthH / 2.0 - 6;
    double top = d.top + 8;
    // The top of the hat's sprite counts, but at most 50 above the head, so a tall hat cannot
    // shrink the face too far. A crown would ask for 12 + 85 = 97 and gets 50.
    if (!a.hat.empty()) top = std::max(top, std::min(face + d.top * 0.42 + HatOffset(a.hat) + kHatH / 2.0, d.top + 50));
    const double inner = 142, margin = 6;
    // The tighter of height and width decides. The default body without a hat has 130 / 164.3 =
    // 0.79 for height and 130 / 224 = 0.58 for width, so 0.58 is used. The framed top then sits at
    // y 15 and feetY is about 144.
    const double scale = std::min((inner - 2 * margin) / (top - chin), (inner - 2 * margin) / (2 * d.halfW + 20));
    return {scale, 9 + margin + top * scale};
}

void DrawIconPicture(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch) {
    const Rgb bg = IconTile(ch.family, Hex(ch.art.color));
    // Checked before anything is painted, because IconTile can return a colour that does not clear
    // the limit.
    CheckFigureOnTile(level.modeId + " " + ch.id, Hex(ch.art.color), bg);
    RoundRect(cr, 6, 6, 148, 148, 34);
    VGradient(cr, 6, 154, Light(bg, 0.35), bg);
    cairo_fill_preserve(cr);
    Set(cr, Dark(bg, 0.45));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_save(cr);
    // This is the inner edge of the border: 6 plus half of the 6 pixel stroke gives 9, and the
    // radius shrinks from 34 to 31. The figure therefore cannot paint over the border.
    RoundRect(cr, 9, 9, 142, 142, 31);
    cairo_clip(cr);
    const IconFrame f = FrameOnHead(ch.art);
    DrawCharacter(cr, level, ch, 80, f.feetY, f.scale);
    cairo_restore(cr);
    // The prop again in a badge at the bottom right, where the framed head leaves room.
    Ellipse(cr, 130, 130, 24, 24);
    Set(cr, art::kWhite, 0.92);
    cairo_fill_preserve(cr);
    Set(cr, Dark(bg, 0.45));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_save(cr);
    // 0.17 is half of the 0.34 scale, which centres the shrunken prop on the badge at 130, 130.
    // Change both together.
    cairo_translate(cr, 130 - kPropSpriteW * 0.17, 130 - kPropSpriteH * 0.17);
    cairo_scale(cr, 0.34, 0.34);
    DrawPropSprite(cr, PropOfCharacter(ch), Hex(ch.art.accent));
    cairo_restore(cr);
}

}  // namespace

// The coloured icon, or (`on` false) the same picture in one desaturated look: grey by
// luminance, its contrast softened towards a light grey, so it reads as "on the stage".
void art::DrawIcon(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch, bool on) {
    if (on) {
        DrawIconPicture(cr, level, ch);
        return;
    }
    // The grey version is made on a surface of its own, so the pixel loop touches only this icon
    // and nothing already drawn on the target.
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 160);
    cairo_t* pc = cairo_create(pic);
    DrawIconPicture(pc, level, ch);
    cairo_destroy(pc);
    // Cairo needs the flush before its pixels are read directly, and the mark_dirty after the loop
    // to notice the changes.
    cairo_surface_flush(pic);
    unsigned char* px = cairo_image_surface_get_data(pic);
    const int stride = cairo_image_surface_get_stride(pic);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            unsigned char* p = px + y * stride + x * 4;  // premultiplied B, G, R, A
            const double alpha = p[3];
            if (alpha == 0) continue;
            // Dividing by alpha undoes the premultiplication, so soft edges get the same grey as
            // solid areas. Fully transparent pixels were skipped above, which also avoids a
            // division by zero.
            const double l = (0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2]) / alpha;
            // Squeezes black to white into 0.3 to 0.85. Opaque pure red has l = 0.3, so g = 0.465
            // and the stored byte is 118.
            const double g = 0.3 + 0.55 * l;
            // Multiplying by alpha premultiplies again. As g stays below 1, no channel exceeds its
            // alpha, which the format requires.
            const auto v = static_cast<unsigned char>(std::clamp(g * alpha, 0.0, 255.0));
            p[0] = p[1] = p[2] = v;
        }
    cairo_surface_mark_dirty(pic);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(pic);
}

void AddCharacterSprites(AtlasBuilder& atlas, const LevelSrc& level, const CharacterSrc& ch) {
    const CharacterRig rig = BuildRig(level, ch);
    // Hidden parts are not filtered out, so the blink and open mouth sprites reach the atlas as
    // well.
    for (const RigPart& p : rig.parts) {
        if (p.slot == "shadow" || p.slot == "armR") continue;  // shared / same sprite as armL
        SpriteDef s{p.sprite, p.w, p.h, p.draw, {0.5, 0.5}, {0, 0, 0, 0}};
        atlas.Add(s);
    }
    // The callback copies the character but holds the level by reference, so the level must live
    // for as long as the atlas may still call it.
    atlas.Add({ch.iconOn, 160, 160, [&level, ch](cairo_t* cr) { DrawIcon(cr, level, ch, true); }, {0.5, 0.5}, {}});
    atlas.Add({ch.iconOff, 160, 160, [&level, ch](cairo_t* cr) { DrawIcon(cr, level, ch, false); }, {0.5, 0.5}, {}});
}

}  // namespace grooble::contentgen
