/*
 * Draws the parts of a monster as cairo vector art, with one Draw function per part and, where a
 * part has styles, a branch picked by the style name. Coordinates are relative to the part's bone
 * and y grows upward, so a larger y is nearer the top of the monster. Later paint covers earlier
 * paint, so the order of calls inside a branch is part of the picture. The local helpers either
 * leave a path for the caller, as BodyPath does, or paint a whole feature, as EyeBall and
 * OpenMouth do. Where a function picks by style, an unlisted name falls into its last branch and
 * still draws something.
 */
#include "tools/contentgen/MonsterDraw.h"

#include <map>
#include <vector>

namespace grooble::contentgen::monster_draw {

// ---- bodies ----------------------------------------------------------------------------

double Shoulder(const std::string& shape) {
    // Half-widths in the units of BodyPath, to be changed together with it: bean is 300, half of
    // its 600 wide rectangle, and box is 350, half of 700. DrawBody sizes the belly and places the
    // highlight from them.
    static const std::map<std::string, double> s = {{"round", 378}, {"bean", 300},  {"pear", 330}, {"box", 350},
                                                    {"ghost", 340}, {"fuzzy", 372}, {"egg", 365},  {"spiky", 378}};
    auto it = s.find(shape);
    // A shape missing from the table gets 350, the same width as box, instead of failing.
    return it == s.end() ? 350 : it->second;
}

namespace {

// Leaves a closed outline as the current path and paints nothing. DrawBody calls it once to fill
// and clip and once more to stroke, so it must give the same points each time.
void BodyPath(cairo_t* cr, const std::string& shape) {
    if (shape == "bean") {
        RoundRect(cr, -300, 50, 600, 890, 280);
    } else if (shape == "box") {
        RoundRect(cr, -350, 50, 700, 850, 110);
    } else if (shape == "pear" || shape == "egg") {
        // Pear and egg share the start and the closing step. Here w is the widest half-width: pear
        // reaches 420 low down at y 230, egg 368 at y 400.
        const bool pear = shape == "pear";
        const double top = pear ? 920 : 935, w = pear ? 420 : 368;
        // The outline starts at the top centre, runs down the right side to (0, 50) and comes back
        // up the left with x negated. A change to one curve needs the same change in its mirror
        // twin, or the body turns lopsided. The control points beside the top share its y, which
        // keeps the join there free of a corner.
        cairo_move_to(cr, 0, top);
        if (pear) {
            cairo_curve_to(cr, 200, top, 285, 800, 300, 650);
            cairo_curve_to(cr, 320, 480, w, 390, w, 230);
            cairo_curve_to(cr, w, 70, 200, 50, 0, 50);
            cairo_curve_to(cr, -200, 50, -w, 70, -w, 230);
            cairo_curve_to(cr, -w, 390, -320, 480, -300, 650);
            cairo_curve_to(cr, -285, 800, -200, top, 0, top);
        } else {
            cairo_curve_to(cr, 240, top, w, 660, w, 400);
            cairo_curve_to(cr, w, 160, 210, 50, 0, 50);
            cairo_curve_to(cr, -210, 50, -w, 160, -w, 400);
            cairo_curve_to(cr, -w, 660, -240, top, 0, top);
        }
        cairo_close_path(cr);
    } else if (shape == "ghost") {
        cairo_move_to(cr, -340, 120);
        cairo_line_to(cr, -340, 600);
        cairo_curve_to(cr, -340, 830, -190, 945, 0, 945);
        cairo_curve_to(cr, 190, 945, 340, 830, 340, 600);
        cairo_line_to(cr, 340, 120);
        // Four scallops of 170 cover the full width of 680, from x 340 back to -340, so the last
        // one ends exactly on the starting point. Another count needs another width per scallop.
        for (int i = 0; i < 4; ++i) {
            const double x0 = 340 - i * 170, x1 = x0 - 170;
            // Both control points lie at y 30, but the curve only gets part of the way: its lowest
            // point is 0.25 * 120 + 0.75 * 30 = 52.5.
            cairo_curve_to(cr, x0 - 30, 30, x1 + 30, 30, x1, 120);
        }
        cairo_close_path(cr);
    } else if (shape == "fuzzy") {
        // n must stay even. Points alternate between a long and a short radius, and point 44 falls
        // on point 0, so with an odd n the two would differ and leave a notch at the seam. The 44
        // points make 22 tufts, whose sideways reach is 340 * 1.085, about 369.
        const int n = 44;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * kPi * i / n, r = i % 2 ? 1.0 : 1.085;
            const double x = 340 * r * std::cos(a), y = 480 + 410 * r * std::sin(a);
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
    } else {  // round, spiky
        Ellipse(cr, 0, 480, 380, 430);
    }
}

}  // namespace

// Paints from back to front: spikes, feet, body fill, pattern and highlight, then the outline. The
// main colour fills body and feet, while the accent goes into the pattern and, mixed with the main
// colour, into the spikes.
void DrawBody(cairo_t* cr, const MonsterSkinSrc& s) {
    const Rgb c = Hex(s.color), ac = Hex(s.accent);
    const double S = Shoulder(s.style);
    if (s.style == "spiky") {  // back spikes, behind the body
        // The middle spike stands straight with its tip at y 1070. The outer two have their bases
        // centred on x = 190 either side and their tips at 250, so they lean outward. The bases
        // lie inside the body and vanish under its fill.
        for (int k = -1; k <= 1; ++k) {
            const double bx = k * 190, by = k == 0 ? 880 : 820, tx = k * 250, ty = k == 0 ? 1070 : 1000;
            cairo_move_to(cr, bx - 90, by - 40);
            cairo_line_to(cr, tx, ty);
            cairo_line_to(cr, bx + 90, by - 40);
            cairo_close_path(cr);
            FillInk(cr, Mix(ac, c, 0.3));
        }
    }
    // Feet go in before the body, whose fill then hides their upper part. The ghost has none, as
    // its outline ends in a scalloped hem.
    if (s.style != "ghost")
        for (int k : {-1, 1}) {
            Ellipse(cr, k * 160, 45, 120, 52);
            FillInk(cr, Dark(c, 0.3));
        }
    BodyPath(cr, s.style);
    VGradient(cr, 950, 40, Light(c, 0.2), Dark(c, 0.12));
    // The path has to survive the fill because cairo_clip takes it next. A plain cairo_fill would
    // empty it, and clipping to an empty path lets nothing through.
    cairo_fill_preserve(cr);
    // A clip can only be narrowed, so the save and restore pair is what lifts it again before the
    // outline is stroked.
    cairo_save(cr);
    cairo_clip(cr);
    // A pattern name that matches none of the three branches, an empty one included, leaves the
    // body plain.
    if (s.pattern == "belly") {
        // The belly follows the body's width: for bean it is 300 * 0.6 = 180 to either side, for
        // box 210.
        Ellipse(cr, 0, 300, S * 0.6, 210);
        Set(cr, Light(ac, 0.3), 0.9);
        cairo_fill(cr);
    } else if (s.pattern == "spots") {
        // Each row is x, y and radius, the same for every body shape. The clip trims what sticks
        // out: the spot at x -280 with radius 34 reaches -314, past the bean's edge at -300.
        const double spots[][3] = {{-250, 250, 50}, {230, 180, 38}, {270, 620, 44},  {-280, 700, 34},
                                   {-90, 140, 30},  {140, 860, 30}, {-170, 860, 24}, {100, 300, 26}};
        for (const auto& p : spots) {
            Circle(cr, p[0], p[1], p[2]);
            Set(cr, ac, 0.75);
            cairo_fill(cr);
        }
    } else if (s.pattern == "stripes") {
        // The bars are 1000 wide, more than the widest body at 840, and rely on the clip for their
        // ends. No bar lies between y 274 and 840.
        for (double y : {130.0, 230.0, 840.0}) {
            cairo_rectangle(cr, -500, y, 1000, 44);
            Set(cr, ac, 0.6);
            cairo_fill(cr);
        }
    }
    // The highlight sits on the upper left at half the body's half-width, so x is -150 for bean
    // and -175 for box.
    Ellipse(cr, -S * 0.5, 800, 70, 40);
    Set(cr, kWhite, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    // cairo_clip used up the path, so it is built again. Stroking after the restore keeps the
    // outer half of the line, which the clip would have cut off.
    BodyPath(cr, s.style);
    StrokeInk(cr, kLine, Dark(c, 0.6));
}

// The arm hangs down from the origin, from y 10 to -280, and the hand's circle is painted last to
// cover the lower end. Of the skin, only the colour is used.
void DrawArm(cairo_t* cr, const MonsterSkinSrc& s) {
    const Rgb c = Hex(s.color);
    RoundRect(cr, -48, -280, 96, 290, 48);
    Set(cr, Dark(c, 0.08));
    cairo_fill_preserve(cr);
    StrokeInk(cr, 14, Dark(c, 0.6));
    Circle(cr, 0, -270, 60);
    Set(cr, Light(c, 0.12));
    cairo_fill_preserve(cr);
    StrokeInk(cr, 14, Dark(c, 0.6));
}

void DrawShadow(cairo_t* cr) {
    // The gradient is made for a circle of radius 1, and the scale below stretches circle and
    // gradient together into a flat ellipse of 380 by 60.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0, 0.15, 0.35);
    // Opacity falls from 0.35 in the middle to 0 at the rim, so the shadow has no visible edge.
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0, 0.15, 0);
    cairo_save(cr);
    cairo_scale(cr, 380, 60);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // cairo ties a source pattern to the transform in force at this call, so it must come after
    // cairo_scale. Set before it, the gradient would be one unit wide and the ellipse almost
    // wholly transparent.
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_restore(cr);
    // Releases the reference taken on creation. The context holds its own for as long as the
    // pattern is its source.
    cairo_pattern_destroy(p);
}

// ---- eyes (bone at the eyes' centre) ------------------------------------------------------

namespace {

// look moves the iris right and down, and the pupil slightly further, as a share of the radius.
// With r 92 and look 0.3 the iris shifts by 13.8 and -11, the pupil by 16.6 and -13.8. The white
// glint ignores look and stays up and to the left.
void EyeBall(cairo_t* cr, double x, double y, double r, Rgb iris, double look = 0.25) {
    Circle(cr, x, y, r);
    FillInk(cr, kWhite, 12);
    Circle(cr, x + r * look * 0.5, y - r * look * 0.4, r * 0.52);
    Set(cr, iris);
    cairo_fill(cr);
    Circle(cr, x + r * look * 0.6, y - r * look * 0.5, r * 0.27);
    Set(cr, kInk);
    cairo_fill(cr);
    Circle(cr, x - r * 0.12, y + r * 0.2, r * 0.14);
    Set(cr, kWhite);
    cairo_fill(cr);
}
// A lid line that sags: the ends are 0.1 r above the centre and the middle about 0.31 r below it,
// so roughly 29 below for r 92.
void ClosedEye(cairo_t* cr, double x, double y, double r) {
    cairo_move_to(cr, x - r * 0.9, y + r * 0.1);
    cairo_curve_to(cr, x - r * 0.45, y - r * 0.45, x + r * 0.45, y - r * 0.45, x + r * 0.9, y + r * 0.1);
    StrokeInk(cr, 18);
}

// Centre and radius of one eye, measured from the bone between the eyes.
struct EyeSpot {
    double x, y, r;
};
// Gives the positions for open and closed eyes alike, so a blink stays in place. Styles without a
// line here get the pair at 118 either side, which leaves a gap of 236 - 184 = 52 between the
// eyes. DrawEyes handles the visor without calling this.
std::vector<EyeSpot> EyeSpots(const std::string& style) {
    if (style == "cyclops") return {{0, 0, 135}};
    if (style == "triple") return {{-150, -15, 70}, {0, 30, 74}, {150, -15, 70}};
    if (style == "tiny") return {{-95, 0, 34}, {95, 0, 34}};
    if (style == "stalks") return {{-140, 95, 66}, {140, 95, 66}};  // low enough to clear a hat's brim
    return {{-118, 0, 92}, {118, 0, 92}};
}

}  // namespace

// Closed eyes keep only the place and size of their style: lids, lashes, stars, hearts and cheeks
// belong to the open form. The visor and the stalks themselves are drawn in both states.
void DrawEyes(cairo_t* cr, const MonsterSkinSrc& s, bool closed) {
    const Rgb c = Hex(s.color);
    const std::string& st = s.style;
    // Each stalk is stroked twice along the same curve, 50 wide and then 26, which leaves a rim of
    // 12 on both sides. Both copies of the curve must match. The tops end at y 60, inside the open
    // eyeballs painted afterwards, which hide them.
    if (st == "stalks")
        for (int k : {-1, 1}) {
            cairo_move_to(cr, k * 50, -120);
            cairo_curve_to(cr, k * 60, -30, k * 140, -10, k * 140, 60);
            StrokeInk(cr, 50);
            cairo_move_to(cr, k * 50, -120);
            cairo_curve_to(cr, k * 60, -30, k * 140, -10, k * 140, 60);
            StrokeInk(cr, 26, Light(c, 0.2));
        }
    if (st == "visor") {
        RoundRect(cr, -250, -80, 500, 160, 80);
        FillInk(cr, {0.16, 0.14, 0.28});
        // Closing shrinks each lit panel from 70 to 16 in height, still centred on y 0, and drops
        // the pale glint.
        for (int k : {-1, 1}) {
            if (closed) RoundRect(cr, k * 110 - 60, -8, 120, 16, 8);
            else RoundRect(cr, k * 110 - 60, -35, 120, 70, 24);
            Set(cr, c);
            cairo_fill(cr);
            if (!closed) {
                RoundRect(cr, k * 110 - 45, 5, 50, 16, 8);
                Set(cr, kWhite, 0.6);
                cairo_fill(cr);
            }
        }
        return;
    }
    for (const EyeSpot& e : EyeSpots(st)) {
        if (closed) {
            ClosedEye(cr, e.x, e.y, e.r);
            continue;
        }
        if (st == "stars") {
            Star(cr, e.x, e.y, e.r * 1.05, 0.5);
            FillInk(cr, c, 12);
            Circle(cr, e.x - 18, e.y + 20, 14);
            Set(cr, kWhite);
            cairo_fill(cr);
        } else if (st == "hearts") {
            Heart(cr, e.x, e.y - 8, e.r * 0.85);
            FillInk(cr, c, 12);
            Circle(cr, e.x - 30, e.y + 25, 14);
            Set(cr, kWhite);
            cairo_fill(cr);
        } else if (st == "tiny") {
            Ellipse(cr, e.x, e.y, e.r * 0.8, e.r);
            Set(cr, kInk);
            cairo_fill(cr);
            Circle(cr, e.x - 8, e.y + 12, 9);
            Set(cr, kWhite);
            cairo_fill(cr);
            // The cheek lies outside and below its eye: x 95 * 1.85 is about 176. Multiplying
            // keeps the sign, so one formula serves both sides.
            Ellipse(cr, e.x * 1.85, e.y - 75, 50, 26);
            Set(cr, kPink, 0.6);
            cairo_fill(cr);
        } else {
            // The single big eye gets a smaller look, as the shift grows with the radius: 135 *
            // 0.1 * 0.5 is 6.75, where 0.3 would give about 20.
            EyeBall(cr, e.x, e.y, e.r, c, st == "cyclops" ? 0.1 : 0.3);
            if (st == "sleepy") {  // heavy lids over the top half
                cairo_save(cr);
                // The clip is 6 wider than the eyeball so that the lid also covers the part of the
                // eye's outline lying outside r. The rectangle may then overshoot: for r 92 it
                // runs up to 116.6 above the centre, while the clip stops at 98.
                Circle(cr, e.x, e.y, e.r + 6);
                cairo_clip(cr);
                cairo_rectangle(cr, e.x - e.r - 10, e.y + e.r * 0.05, 2 * e.r + 20, e.r + 20);
                Set(cr, Mix(c, kWhite, 0.35));
                cairo_fill(cr);
                cairo_restore(cr);
                // The lid's edge is stroked after the restore, so the clip doesn't shave its ends.
                cairo_move_to(cr, e.x - e.r, e.y + e.r * 0.05);
                cairo_line_to(cr, e.x + e.r, e.y + e.r * 0.05);
                StrokeInk(cr, 12);
            }
            if (st == "lashes")
                for (int l = -1; l <= 1; ++l) {
                    // kPi / 2 points straight up and the three lashes are 0.45 rad apart. The
                    // extra 0.15 leans them outward: the left eye gets about 1.27, 1.72 and 2.17,
                    // and the right eye mirrors that.
                    const double a = kPi / 2 + l * 0.45 + (e.x < 0 ? 0.15 : -0.15);
                    cairo_move_to(cr, e.x + e.r * std::cos(a), e.y + e.r * std::sin(a));
                    cairo_line_to(cr, e.x + (e.r + 40) * std::cos(a), e.y + (e.r + 40) * std::sin(a));
                    StrokeInk(cr, 12);
                }
        }
    }
}

// ---- mouths (bone at the mouth's centre) --------------------------------------------------

namespace {

// w is half the width, but h is a scale and not the height. With h 90 the middle of the upper lip
// is at 0.4625 * 90, about 42 above y, and the lowest point at 0.7375 * 90, about 66 below it.
void OpenMouth(cairo_t* cr, double w, double h, double y = 0) {
    cairo_move_to(cr, -w, y + h * 0.35);
    cairo_curve_to(cr, -w * 0.6, y + h * 0.5, w * 0.6, y + h * 0.5, w, y + h * 0.35);
    cairo_curve_to(cr, w * 0.9, y - h * 1.1, -w * 0.9, y - h * 1.1, -w, y + h * 0.35);
    cairo_close_path(cr);
    FillInk(cr, {0.35, 0.05, 0.15}, 14);
    cairo_save(cr);
    // The same outline again, this time as a clip for the tongue. The tongue's ellipse reaches 1.2
    // h below y, well past the lower lip, so without the clip it would spill onto the body. The
    // two copies must be edited together.
    cairo_move_to(cr, -w, y + h * 0.35);
    cairo_curve_to(cr, -w * 0.6, y + h * 0.5, w * 0.6, y + h * 0.5, w, y + h * 0.35);
    cairo_curve_to(cr, w * 0.9, y - h * 1.1, -w * 0.9, y - h * 1.1, -w, y + h * 0.35);
    cairo_clip(cr);
    Ellipse(cr, 0, y - h * 0.75, w * 0.55, h * 0.45);
    Set(cr, kPink);
    cairo_fill(cr);
    cairo_restore(cr);
}
// depth is how far the control points are pulled, and the line gets three quarters of it: with
// depth 80 the middle lies at 20 - 60 = -40.
void SmileLine(cairo_t* cr, double w, double depth) {
    cairo_move_to(cr, -w, 20);
    cairo_curve_to(cr, -w * 0.5, 20 - depth, w * 0.5, 20 - depth, w, 20);
    StrokeInk(cr, 18);
}
// y is the root line and the point is h below it, with w as the full width.
void Tooth(cairo_t* cr, double x, double y, double w, double h) {
    cairo_move_to(cr, x - w / 2, y);
    cairo_line_to(cr, x, y - h);
    cairo_line_to(cr, x + w / 2, y);
    cairo_close_path(cr);
    FillInk(cr, kWhite, 8);
}

}  // namespace

void DrawMouth(cairo_t* cr, const MonsterSkinSrc& s, bool open) {
    const std::string& st = s.style;
    if (st == "smile") {
        if (open) OpenMouth(cr, 120, 90);
        else SmileLine(cr, 120, 80);
    } else if (st == "teeth" || st == "laugh") {
        // These two styles show an open mouth even when closed and just flatten it: teeth goes
        // from 105 to 60, laugh from 125 to 95.
        const double w = st == "laugh" ? 150 : 140, h = open ? (st == "laugh" ? 125 : 105) : (st == "laugh" ? 95 : 60);
        OpenMouth(cr, w, h);
        if (st == "teeth") {
            cairo_save(cr);
            // The plate of teeth below runs from -0.2 h to 0.5 h, and this band keeps 0.05 h to
            // 0.45 h of it. Its rounded corners fall outside, which leaves a straight biting edge.
            cairo_rectangle(cr, -w * 0.8, h * 0.05, w * 1.6, h * 0.4);
            cairo_clip(cr);
            RoundRect(cr, -w * 0.8, -h * 0.2, w * 1.6, h * 0.7, 12);
            FillInk(cr, kWhite, 8);
            // Five lines split the plate into six teeth. With w 140 they stand at 0, 39.2 and 78.4
            // either side, in a plate ending at 112.
            for (int k = -2; k <= 2; ++k) {
                cairo_move_to(cr, k * w * 0.28, h * 0.45);
                cairo_line_to(cr, k * w * 0.28, h * 0.05);
                StrokeInk(cr, 6);
            }
            cairo_restore(cr);
        }
    } else if (st == "fangs" || st == "tusks" || st == "buck") {
        // The mouth comes first and the teeth or tusks over it. An open mouth has its upper lip
        // higher, which is why fangs and buck teeth move up with it.
        if (open) OpenMouth(cr, 125, 95);
        else SmileLine(cr, 125, st == "tusks" ? 30 : 70);
        if (st == "fangs")
            for (int k : {-1, 1}) Tooth(cr, k * 60, open ? 38 : 0, 38, 60);
        else if (st == "buck")
            for (int k : {-1, 1}) {
                // Each tooth is 44 wide with its centre 24 off the middle, so the pair leaves a
                // gap of 4.
                RoundRect(cr, k * 24 - 22, open ? -30 : -45, 44, 60, 8);
                FillInk(cr, kWhite, 8);
            }
        else
            for (int k : {-1, 1}) {
                // The tusks point up, from roots at y 10 to tips at y 125. Multiplying every x by
                // k mirrors the one shape.
                cairo_move_to(cr, k * 135, 10);
                cairo_curve_to(cr, k * 150, 55, k * 140, 100, k * 115, 125);
                cairo_curve_to(cr, k * 118, 90, k * 105, 50, k * 95, 10);
                cairo_close_path(cr);
                FillInk(cr, {1, 0.96, 0.85}, 10);
            }
    } else if (st == "tongue") {
        // The order differs by state: an open mouth is painted before the tongue that hangs out of
        // it, while the closed smile is drawn last so that its line crosses the tongue's root.
        if (open) OpenMouth(cr, 120, 90);
        RoundRect(cr, 5, open ? -150 : -110, 80, 130, 40);
        FillInk(cr, kPink, 12);
        cairo_move_to(cr, 45, open ? -110 : -70);
        cairo_line_to(cr, 45, open ? -50 : -20);
        StrokeInk(cr, 8, Dark(kPink, 0.3));
        if (!open) SmileLine(cr, 120, 60);
    } else if (st == "o") {
        Ellipse(cr, 0, -10, open ? 70 : 42, open ? 85 : 50);
        FillInk(cr, {0.35, 0.05, 0.15}, 14);
    } else if (st == "zigzag") {
        cairo_move_to(cr, -140, 0);
        // Even points go down and odd ones up, by 22 when closed and 40 when open. The open form
        // then closes the path and fills it.
        for (int k = 0; k < 7; ++k) cairo_line_to(cr, -100 + k * 40, k % 2 ? (open ? 40 : 22) : (open ? -40 : -22));
        cairo_line_to(cr, 140, 0);
        if (open) {
            cairo_close_path(cr);
            FillInk(cr, {0.35, 0.05, 0.15}, 14);
        } else {
            StrokeInk(cr, 16);
        }
    } else {  // kiss
        // The line between the lips is tied to the heart's size, 0.6 r to either side, so 27 when
        // closed and about 37 when open.
        const double r = open ? 62 : 45;
        Heart(cr, 0, open ? -25 : -10, r);
        FillInk(cr, {0.95, 0.25, 0.45}, 12);
        cairo_move_to(cr, -r * 0.6, open ? -15 : 0);
        cairo_line_to(cr, r * 0.6, open ? -15 : 0);
        StrokeInk(cr, 8);
    }
}

// ---- ears (left ear, bone at its root; the right one is mirrored) -------------------------

void DrawEar(cairo_t* cr, const MonsterSkinSrc& s, bool right) {
    // The inner colour leans slightly more to pink than to the ear's own. Cat, bunny and bear use
    // it, while elf mixes its own for the crease.
    const Rgb c = Hex(s.color), in = Mix(c, kPink, 0.55);
    cairo_save(cr);
    // Every branch draws the left ear, and negating x turns it into the right one. The restore at
    // the end undoes this for the caller, so a branch must not return early.
    if (right) cairo_scale(cr, -1, 1);
    const std::string& st = s.style;
    if (st == "cat") {
        cairo_move_to(cr, 60, -60);
        cairo_line_to(cr, -150, 300);
        cairo_line_to(cr, -190, -40);
        cairo_close_path(cr);
        FillInk(cr, c);
        cairo_move_to(cr, 10, 0);
        cairo_line_to(cr, -135, 220);
        cairo_line_to(cr, -150, 0);
        cairo_close_path(cr);
        Set(cr, in);
        cairo_fill(cr);
    } else if (st == "bunny") {
        cairo_save(cr);
        cairo_translate(cr, -60, 180);
        // A positive angle turns counterclockwise with y upward, so the left ear tilts outward by
        // about 12.6 degrees. The inner ellipse is drawn in the same turned frame and stays
        // aligned.
        cairo_rotate(cr, 0.22);
        Ellipse(cr, 0, 0, 72, 210);
        FillInk(cr, c);
        Ellipse(cr, 0, 10, 36, 150);
        Set(cr, in);
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (st == "bear") {
        Circle(cr, -90, 60, 105);
        FillInk(cr, c);
        Circle(cr, -90, 60, 55);
        Set(cr, in);
        cairo_fill(cr);
    } else if (st == "elf") {
        cairo_move_to(cr, 60, -60);
        cairo_curve_to(cr, -40, 0, -170, 110, -240, 270);
        cairo_curve_to(cr, -130, 190, -40, 110, 60, 70);
        cairo_close_path(cr);
        FillInk(cr, c);
        cairo_move_to(cr, 10, 10);
        cairo_curve_to(cr, -60, 60, -130, 130, -180, 210);
        StrokeInk(cr, 10, Mix(c, kPink, 0.6));
    } else if (st == "horns") {
        cairo_move_to(cr, 40, -40);
        cairo_curve_to(cr, -40, 40, -120, 150, -130, 300);
        cairo_curve_to(cr, -180, 160, -140, 10, -60, -60);
        cairo_close_path(cr);
        FillInk(cr, c);
        // The grooves shorten toward the tip: the one for y 60 runs from x -109 to -64, the one
        // for y 140 from -101 to -96.
        for (double y : {60.0, 140.0}) {
            cairo_move_to(cr, -115 + y * 0.1, y - 60);
            cairo_line_to(cr, -40 - y * 0.4, y - 40);
            StrokeInk(cr, 8, Dark(c, 0.3));
        }
    } else if (st == "antenna") {
        cairo_move_to(cr, 0, -60);
        cairo_curve_to(cr, -10, 80, -70, 160, -100, 270);
        // A stroke of 34 with one of 16 over it leaves a rim of 9 on both sides. The ball at the
        // end covers the stalk's open tip.
        StrokeInk(cr, 34);
        cairo_move_to(cr, 0, -60);
        cairo_curve_to(cr, -10, 80, -70, 160, -100, 270);
        StrokeInk(cr, 16, {0.75, 0.75, 0.85});
        Circle(cr, -100, 290, 52);
        FillInk(cr, c);
        Circle(cr, -115, 305, 16);
        Set(cr, kWhite, 0.8);
        cairo_fill(cr);
    } else if (st == "floppy") {
        cairo_move_to(cr, 20, 40);
        cairo_curve_to(cr, -120, 90, -250, 40, -240, -100);
        cairo_curve_to(cr, -230, -190, -140, -190, -120, -110);
        cairo_curve_to(cr, -110, -50, -40, -40, 20, -40);
        cairo_close_path(cr);
        FillInk(cr, c);
    } else {  // fins
        cairo_move_to(cr, 40, -40);
        cairo_line_to(cr, -230, 150);
        cairo_curve_to(cr, -200, 250, -120, 290, -60, 300);
        cairo_close_path(cr);
        FillInk(cr, c);
        // The three rays share one root and fan out to (-190, 190), (-130, 225) and (-70, 260).
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, 10, -20);
            cairo_line_to(cr, -190 + k * 60, 190 + k * 35);
            StrokeInk(cr, 8, Dark(c, 0.35));
        }
    }
    cairo_restore(cr);
}

// ---- hair (bone at the crown) ------------------------------------------------------------

void DrawHair(cairo_t* cr, const MonsterSkinSrc& s) {
    const Rgb c = Hex(s.color);
    const std::string& st = s.style;
    if (st == "tuft") {
        cairo_move_to(cr, -150, 20);
        cairo_curve_to(cr, -170, 120, -120, 170, -60, 200);
        cairo_curve_to(cr, -70, 140, -40, 110, -10, 100);
        cairo_curve_to(cr, -20, 180, 20, 240, 60, 260);
        cairo_curve_to(cr, 50, 200, 70, 150, 110, 130);
        cairo_curve_to(cr, 120, 170, 150, 190, 200, 190);
        cairo_curve_to(cr, 170, 120, 170, 60, 150, 20);
        cairo_curve_to(cr, 60, -20, -60, -20, -150, 20);
        cairo_close_path(cr);
        FillInk(cr, c);
    } else if (st == "mohawk") {
        cairo_move_to(cr, -70, 0);
        for (int k = 0; k < 5; ++k) {
            const double x0 = -70 + k * 28;
            // Tips follow a half sine, 230 high in the middle and about 189 at both ends. Their
            // offset from x0 grows from -40 to 8, so the spikes fan from left to right, with
            // valleys at y 40 between them.
            cairo_line_to(cr, x0 - 40 + k * 12, 170 + 60 * std::sin(kPi * (k + 0.5) / 5));
            cairo_line_to(cr, x0 + 28, 40);
        }
        cairo_line_to(cr, 70, 0);
        cairo_close_path(cr);
        FillInk(cr, c);
    } else if (st == "afro") {
        const double blobs[][3] = {{-230, 40, 80}, {-170, 140, 95}, {-60, 190, 100}, {70, 190, 100},
                                   {180, 140, 95}, {235, 40, 80},   {0, 100, 120}};
        for (const auto& b : blobs) Circle(cr, b[0], b[1], b[2]);
        FillInk(cr, c);
        // The first pass outlines each blob, including where it crosses its neighbours. Refilling
        // the same blobs 2 smaller hides those inner lines and leaves the outer contour.
        for (const auto& b : blobs) Circle(cr, b[0], b[1], b[2] - 2);
        Set(cr, c);
        cairo_fill(cr);
        for (int k = 0; k < 6; ++k) {
            cairo_arc(cr, -180 + k * 72, 120 + (k % 2) * 50, 25, 0.3, 2.6);
            StrokeInk(cr, 8, Dark(c, 0.3));
        }
    } else if (st == "sprout") {
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 5, 80, -10, 140, 10, 200);
        StrokeInk(cr, 22, Dark(c, 0.4));
        for (int k : {-1, 1}) {
            // Both leaves start on the stem at x 8, just below its tip, and are painted later so
            // that they cover the join.
            cairo_move_to(cr, 8, 190);
            cairo_curve_to(cr, k * 60, 280, k * 170, 260, k * 190, 200);
            cairo_curve_to(cr, k * 140, 150, k * 60, 150, 8, 190);
            cairo_close_path(cr);
            FillInk(cr, c, 12);
        }
    } else if (st == "flame") {
        cairo_move_to(cr, -170, 10);
        cairo_curve_to(cr, -200, 120, -120, 170, -110, 250);
        cairo_curve_to(cr, -60, 200, -40, 180, -20, 130);
        cairo_curve_to(cr, 0, 220, 40, 260, 20, 320);
        cairo_curve_to(cr, 110, 260, 100, 180, 90, 150);
        cairo_curve_to(cr, 120, 170, 150, 190, 160, 230);
        cairo_curve_to(cr, 210, 130, 190, 60, 170, 10);
        cairo_curve_to(cr, 60, -25, -60, -25, -170, 10);
        cairo_close_path(cr);
        // Flame ignores the skin's colour: red at the tips fades into yellow at the base. The path
        // is kept after the fill for the outline.
        VGradient(cr, 320, 0, {1.0, 0.35, 0.2}, {1.0, 0.85, 0.25});
        cairo_fill_preserve(cr);
        StrokeInk(cr, kLine);
        Ellipse(cr, 0, 70, 70, 45);
        Set(cr, {1, 0.95, 0.6}, 0.8);
        cairo_fill(cr);
    } else if (st == "swoosh") {
        cairo_move_to(cr, -230, 0);
        cairo_curve_to(cr, -230, 150, -50, 220, 150, 210);
        cairo_curve_to(cr, 230, 205, 270, 160, 260, 110);
        cairo_curve_to(cr, 200, 140, 120, 120, 90, 90);
        cairo_curve_to(cr, 160, 60, 230, 20, 230, 0);
        cairo_curve_to(cr, 80, -30, -80, -30, -230, 0);
        cairo_close_path(cr);
        FillInk(cr, c);
        cairo_move_to(cr, -160, 40);
        cairo_curve_to(cr, -120, 120, -20, 160, 100, 165);
        StrokeInk(cr, 10, Light(c, 0.4));
    } else if (st == "beanie") {
        cairo_move_to(cr, -300, 0);
        // The dome's middle reaches three quarters of 260, which is 195. The bobble of radius 55
        // at y 250 therefore rests right on it.
        cairo_curve_to(cr, -300, 260, 300, 260, 300, 0);
        cairo_close_path(cr);
        FillInk(cr, c);
        // The ribs lean toward the centre and get shorter to the sides, ending at y 170 in the
        // middle and 110 at k = 3. The brim is painted afterwards and hides their lower ends.
        for (int k = -3; k <= 3; ++k) {
            cairo_move_to(cr, k * 70, 20);
            cairo_line_to(cr, k * 55, 170 - std::abs(k) * 20);
            StrokeInk(cr, 8, Dark(c, 0.25));
        }
        RoundRect(cr, -320, -40, 640, 90, 40);
        FillInk(cr, Light(c, 0.35));
        Circle(cr, 0, 250, 55);
        FillInk(cr, kWhite);
    } else {  // curl
        cairo_move_to(cr, -40, 0);
        cairo_curve_to(cr, -60, 120, 40, 200, 110, 170);
        cairo_curve_to(cr, 170, 140, 150, 60, 90, 70);
        cairo_curve_to(cr, 50, 80, 50, 130, 90, 130);
        // The wide stroke lies under the same curve at 22, which leaves a rim of 13 on both sides.
        StrokeInk(cr, 48);
        cairo_move_to(cr, -40, 0);
        cairo_curve_to(cr, -60, 120, 40, 200, 110, 170);
        cairo_curve_to(cr, 170, 140, 150, 60, 90, 70);
        cairo_curve_to(cr, 50, 80, 50, 130, 90, 130);
        StrokeInk(cr, 22, c);
    }
}

// ---- accessories (bone at the chest) -------------------------------------------------------

void DrawAcc(cairo_t* cr, const MonsterSkinSrc& s) {
    const Rgb c = Hex(s.color);
    const std::string& st = s.style;
    if (st == "bowtie") {
        for (int k : {-1, 1}) {
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, k * 150, 80);
            cairo_curve_to(cr, k * 170, 20, k * 170, -20, k * 150, -80);
            cairo_close_path(cr);
            FillInk(cr, c);
        }
        // The knot comes last to cover the point where the two wings meet.
        Circle(cr, 0, 0, 40);
        FillInk(cr, Dark(c, 0.2));
    } else if (st == "chain" || st == "heart") {
        // The cord is stroked dark and wide, then in gold on top. Its lowest point is at 0.25 *
        // 140 - 0.75 * 20 = 20, and both pendants hang from around there and cover it.
        cairo_move_to(cr, -200, 140);
        cairo_curve_to(cr, -150, -20, 150, -20, 200, 140);
        StrokeInk(cr, st == "chain" ? 30 : 14);
        cairo_move_to(cr, -200, 140);
        cairo_curve_to(cr, -150, -20, 150, -20, 200, 140);
        Set(cr, st == "chain" ? kGold : Light(kGold, 0.4));
        cairo_set_line_width(cr, st == "chain" ? 16 : 5);
        const double dash[] = {26, 10};
        // Dashes of 26 with gaps of 10 let the dark stroke beneath show through, so the line reads
        // as links.
        if (st == "chain") cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        // The dash pattern stays on the context after the stroke. Without this reset the outlines
        // of the pendant and of later drawings would be broken up too.
        cairo_set_dash(cr, nullptr, 0, 0);
        if (st == "chain") {
            Circle(cr, 0, -40, 66);
            FillInk(cr, kGold);
            Star(cr, 0, -40, 40, 0.45);
            Set(cr, Dark(kGold, 0.25));
            cairo_fill(cr);
        } else {
            Heart(cr, 0, -40, 60);
            FillInk(cr, c);
            Circle(cr, -22, -18, 12);
            Set(cr, kWhite, 0.7);
            cairo_fill(cr);
        }
    } else if (st == "scarf") {
        cairo_move_to(cr, -260, 90);
        cairo_curve_to(cr, -120, 20, 120, 20, 260, 90);
        cairo_line_to(cr, 250, 10);
        cairo_curve_to(cr, 120, -60, -120, -60, -250, 10);
        cairo_close_path(cr);
        FillInk(cr, c);
        RoundRect(cr, 90, -190, 90, 200, 30);
        FillInk(cr, Dark(c, 0.12));
        for (double y : {-150.0, -100.0}) {
            cairo_move_to(cr, 100, y);
            cairo_line_to(cr, 170, y);
            StrokeInk(cr, 14, kWhite);
        }
    } else if (st == "tie") {
        cairo_move_to(cr, -45, 70);
        cairo_line_to(cr, 45, 70);
        cairo_line_to(cr, 30, 10);
        cairo_line_to(cr, -30, 10);
        cairo_close_path(cr);
        FillInk(cr, Dark(c, 0.15));
        cairo_move_to(cr, -30, 10);
        cairo_line_to(cr, 30, 10);
        cairo_line_to(cr, 60, -165);
        cairo_line_to(cr, 0, -215);
        cairo_line_to(cr, -60, -165);
        cairo_close_path(cr);
        FillInk(cr, c);
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(cr, -40, -40 - k * 60);
            cairo_line_to(cr, 40, -10 - k * 60);
            StrokeInk(cr, 12, Light(c, 0.5));
        }
    } else if (st == "lei") {
        for (int k = 0; k < 7; ++k) {
            // Seven flowers lie on the lower part of an ellipse, with six steps from 1.1 to 1.9
            // times kPi. The fourth lands at 1.5 kPi, the bottom, at (0, -20).
            const double a = kPi * (1.1 + k * 0.8 / 6);
            const double x = 210 * std::cos(a), y = 150 + 170 * std::sin(a);
            const Rgb fc = k % 2 ? c : Mix(c, {1, 0.9, 0.3}, 0.6);
            // The five petals gather in one path and are painted together, then the gold centre
            // covers the middle.
            for (int p = 0; p < 5; ++p)
                Circle(cr, x + 30 * std::cos(p * 2 * kPi / 5), y + 30 * std::sin(p * 2 * kPi / 5), 26);
            FillInk(cr, fc, 10);
            Circle(cr, x, y, 16);
            Set(cr, kGold);
            cairo_fill(cr);
        }
    } else if (st == "star") {
        Star(cr, 130, 0, 95, 0.5, 0.1);
        FillInk(cr, c);
        // The inner star repeats the ratio and the angle of the outer one, as otherwise their
        // points would not line up.
        Star(cr, 130, 0, 55, 0.5, 0.1);
        Set(cr, Light(c, 0.4));
        cairo_fill(cr);
        Circle(cr, 130, 0, 18);
        Set(cr, Dark(c, 0.3));
        cairo_fill(cr);
    } else {  // bell
        cairo_move_to(cr, -230, 90);
        cairo_curve_to(cr, -120, 10, 120, 10, 230, 90);
        StrokeInk(cr, 50);
        cairo_move_to(cr, -230, 90);
        cairo_curve_to(cr, -120, 10, 120, 10, 230, 90);
        StrokeInk(cr, 30, c);
        cairo_move_to(cr, -70, -110);
        cairo_curve_to(cr, -70, 20, -40, 40, 0, 40);
        cairo_curve_to(cr, 40, 40, 70, 20, 70, -110);
        cairo_close_path(cr);
        FillInk(cr, kGold);
        Circle(cr, 0, -115, 20);
        FillInk(cr, Dark(kGold, 0.3), 8);
    }
}

// Every attachment of one skin of one part type.

}  // namespace grooble::contentgen::monster_draw
