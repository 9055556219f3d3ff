// The UI atlas's sprites: buttons, badges, slot marks, bars, panels, popups, logo, mode icons.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/ArtShared.h"
#include "tools/contentgen/Draw.h"

#include <cmath>

#include <cairo/cairo.h>

namespace grooble::contentgen {
namespace {

using namespace draw;  // Rgb, Hex, Mix, Set, RoundRect, Ellipse, ...
using art::DrawModeIcon;
using art::kInk;
using art::kWhite;
using art::Text;

// Paints the interface sprites with cairo and hands them to the atlas builder, each as a named
// entry with its pixel size and a drawing function. Round buttons are made of a shaded face with a
// white glyph on top, and framed panels come from one shared routine given different sizes and
// colours. These drawing functions hold copies of their settings, while the mode icons refer back
// to the level data they were given. Coordinates are sprite pixels with y down, and shapes are
// painted back to front, so the order of calls inside a sprite decides what covers what.
void RoundButton(cairo_t* cr, double s, Rgb c) {
    // The dark under-shape ends at s - 2 and the face at s - 8, so a 6 pixel lip shows at the
    // bottom whatever the size.
    Ellipse(cr, s / 2, s / 2 + 4, s / 2 - 4, s / 2 - 6);
    Set(cr, Dark(c, 0.5));
    cairo_fill(cr);
    Ellipse(cr, s / 2, s / 2 - 1, s / 2 - 5, s / 2 - 7);
    VGradient(cr, 0, s, Light(c, 0.3), c);
    cairo_fill(cr);
    // A flat oval of faint white across the upper part gives the gloss. It belongs to the face, so
    // the glyph painted later is not dulled by it.
    Ellipse(cr, s / 2, s * 0.3, s * 0.3, s * 0.12);
    Set(cr, kWhite, 0.25);
    cairo_fill(cr);
}

// Draws the named symbol in white, centred in an s x s square at the origin. Shapes are laid out
// on a 100 unit grid: at s = 96, u is 0.96 and the 9 unit line is 8.64 pixels wide. A name that
// matches no branch draws nothing, so a misspelt one gives a bare button. Colour, line width and
// caps stay set on the context afterwards.
void Glyph(cairo_t* cr, const std::string& g, double s) {
    const double c = s / 2, u = s / 100;
    Set(cr, kWhite);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 9 * u);
    // A triangle pointing right for dir 1 and left for dir -1, with x placed 45% of the way from
    // base to tip. For "play", x = 53 and h = 44 grid units put the base at 33.2 and the tip at
    // 77.2.
    auto tri = [&](double x, double dir, double h) {
        cairo_move_to(cr, x - dir * h * 0.45, c - h / 2);
        cairo_line_to(cr, x + dir * h * 0.55, c);
        cairo_line_to(cr, x - dir * h * 0.45, c + h / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    // The speaker ends 4 units right of the centre, which leaves the right side free for sound
    // waves or a cross.
    auto speaker = [&] {
        cairo_move_to(cr, c - 28 * u, c - 12 * u);
        cairo_line_to(cr, c - 14 * u, c - 12 * u);
        cairo_line_to(cr, c + 4 * u, c - 28 * u);
        cairo_line_to(cr, c + 4 * u, c + 28 * u);
        cairo_line_to(cr, c - 14 * u, c + 12 * u);
        cairo_line_to(cr, c - 28 * u, c + 12 * u);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    // Strokes with whatever colour is current, so the "off" glyphs set red just before calling it,
    // while the mute cross stays white.
    auto cross = [&](double x, double y, double r) {
        cairo_move_to(cr, x - r, y - r);
        cairo_line_to(cr, x + r, y + r);
        cairo_move_to(cr, x + r, y - r);
        cairo_line_to(cr, x - r, y + r);
        cairo_stroke(cr);
    };
    if (g == "play") tri(c + 3 * u, 1, 44 * u);
    else if (g == "pause") {
        // Both bars go into one path and are filled together; they run from -20 to -7 and from 7
        // to 20 units, even about the centre.
        RoundRect(cr, c - 20 * u, c - 22 * u, 13 * u, 44 * u, 4 * u);
        RoundRect(cr, c + 7 * u, c - 22 * u, 13 * u, 44 * u, 4 * u);
        cairo_fill(cr);
    } else if (g == "next") {
        // The two triangles overlap: the first reaches from -23.3 to 10.7 units and the second
        // from -1.3 to 32.7. Both are plain white, so they merge into one double arrow.
        tri(c - 8 * u, 1, 34 * u);
        tri(c + 14 * u, 1, 34 * u);
    } else if (g == "prev") {
        tri(c + 8 * u, -1, 34 * u);
        tri(c - 14 * u, -1, 34 * u);
    } else if (g == "music_on" || g == "music_off") {
        // a beamed pair of notes
        cairo_move_to(cr, c - 16 * u, c + 18 * u);
        // Stem, beam and stem are one open path, so the corners get the round joins. The heads sit
        // left of the stems' feet and cover their ends.
        cairo_line_to(cr, c - 16 * u, c - 22 * u);
        cairo_line_to(cr, c + 22 * u, c - 30 * u);
        cairo_line_to(cr, c + 22 * u, c + 10 * u);
        cairo_stroke(cr);
        Ellipse(cr, c - 24 * u, c + 20 * u, 11 * u, 9 * u);
        cairo_fill(cr);
        Ellipse(cr, c + 14 * u, c + 12 * u, 11 * u, 9 * u);
        cairo_fill(cr);
        if (g == "music_off") {
            Set(cr, {0.95, 0.3, 0.35});
            cross(c, c, 30 * u);
        }
    } else if (g == "sfx_on") {
        speaker();
        // The arc spans about 46 degrees either side of straight right. Each wave is stroked
        // before the next begins, because cairo would otherwise link two arcs in one path with a
        // straight line.
        cairo_arc(cr, c + 6 * u, c, 16 * u, -0.8, 0.8);
        cairo_stroke(cr);
        cairo_arc(cr, c + 6 * u, c, 28 * u, -0.8, 0.8);
        cairo_stroke(cr);
    } else if (g == "mute" || g == "sfx_off") {
        speaker();
        // The cross covers 14 to 34 units right of the centre, clear of the speaker's edge at 4.
        cross(c + 24 * u, c, 10 * u);
    } else if (g == "preview") {  // headphones
        // With y down, the angles from pi to 2 pi trace the upper half of the circle, which makes
        // the headband. Its ends, 27 units out, land on the two ear cups.
        cairo_arc(cr, c, c + 4 * u, 27 * u, kPi, 2 * kPi);
        cairo_stroke(cr);
        RoundRect(cr, c - 34 * u, c + 2 * u, 16 * u, 26 * u, 6 * u);
        RoundRect(cr, c + 18 * u, c + 2 * u, 16 * u, 26 * u, 6 * u);
        cairo_fill(cr);
    } else if (g == "remove") {  // bin
        RoundRect(cr, c - 20 * u, c - 12 * u, 40 * u, 40 * u, 6 * u);
        cairo_fill(cr);
        // The lid's line is 9 units thick and centred at -20, so its lower edge is at -15.5 and a
        // 3.5 unit gap separates it from the body at -12.
        cairo_move_to(cr, c - 26 * u, c - 20 * u);
        cairo_line_to(cr, c + 26 * u, c - 20 * u);
        cairo_stroke(cr);
        cairo_move_to(cr, c - 8 * u, c - 28 * u);
        cairo_line_to(cr, c + 8 * u, c - 28 * u);
        cairo_stroke(cr);
    } else if (g == "close") cross(c, c, 20 * u);
    else if (g == "settings") {
        // Eight teeth, 45 degrees apart. The save and restore in each pass keep the rotations from
        // adding up. A tooth starts 18 units from the centre, inside the 22 unit disc, so no gap
        // shows between them.
        for (int k = 0; k < 8; ++k) {
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, k * kPi / 4);
            cairo_rectangle(cr, -7 * u, -34 * u, 14 * u, 16 * u);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_arc(cr, c, c, 22 * u, 0, 2 * kPi);
        cairo_fill(cr);
        // The hub is painted blue, not cut out, so it does not follow the colour of the button
        // behind it.
        cairo_arc(cr, c, c, 9 * u, 0, 2 * kPi);
        Set(cr, {0.3, 0.55, 0.95});
        cairo_fill(cr);
    } else if (g == "tutorial") Text(cr, "?", c, c, 62 * u, kWhite);
    else if (g == "reset") {
        // The arc sweeps 324 degrees and leaves a 36 degree gap near the top. The arrowhead sits
        // over its starting end, at about 11 units right of and 21 above the centre.
        cairo_arc(cr, c, c, 24 * u, -kPi * 0.35, kPi * 1.45);
        cairo_stroke(cr);
        cairo_move_to(cr, c + 8 * u, c - 38 * u);
        cairo_line_to(cr, c + 28 * u, c - 24 * u);
        cairo_line_to(cr, c + 6 * u, c - 12 * u);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (g == "vibrate_on" || g == "vibrate_off") {
        RoundRect(cr, c - 13 * u, c - 26 * u, 26 * u, 52 * u, 6 * u);
        cairo_fill(cr);
        if (g == "vibrate_on") {
            // Here s is the side, -1 for left and 1 for right, and hides the size s; u was worked
            // out earlier and still holds the scale. The outer bars are half as long as the inner
            // ones.
            for (int s : {-1, 1}) {
                cairo_move_to(cr, c + s * 24 * u, c - 12 * u);
                cairo_line_to(cr, c + s * 24 * u, c + 12 * u);
                cairo_stroke(cr);
                cairo_move_to(cr, c + s * 34 * u, c - 6 * u);
                cairo_line_to(cr, c + s * 34 * u, c + 6 * u);
                cairo_stroke(cr);
            }
        } else {
            // Red must be set after the phone is filled and before the cross, since both use the
            // current colour.
            Set(cr, {0.95, 0.3, 0.35});
            cross(c, c, 30 * u);
        }
    } else if (g == "reminder_on" || g == "reminder_off") {  // a bell
        // The dome's arc ends at its right edge and the path runs on from there to the flared rim;
        // closing it draws the left side. The clapper is a separate shape.
        cairo_arc(cr, c, c - 4 * u, 20 * u, kPi, 2 * kPi);
        cairo_line_to(cr, c + 26 * u, c + 20 * u);
        cairo_line_to(cr, c - 26 * u, c + 20 * u);
        cairo_close_path(cr);
        cairo_fill(cr);
        Ellipse(cr, c, c + 27 * u, 7 * u, 6 * u);
        cairo_fill(cr);
        if (g == "reminder_off") {
            Set(cr, {0.95, 0.3, 0.35});
            cross(c, c, 30 * u);
        }
    } else if (g == "record") {  // a red dot in a white ring
        // The ring's line covers radii 25.5 to 34.5, so a 5.5 unit band of the button's face shows
        // between it and the red dot.
        cairo_arc(cr, c, c, 30 * u, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_arc(cr, c, c, 20 * u, 0, 2 * kPi);
        Set(cr, {0.95, 0.22, 0.27});
        cairo_fill(cr);
    } else if (g == "lock") {
        // The shackle is an upper half circle whose ends meet the top edge of the body at -8.
        cairo_arc(cr, c, c - 8 * u, 16 * u, kPi, 2 * kPi);
        cairo_stroke(cr);
        RoundRect(cr, c - 24 * u, c - 8 * u, 48 * u, 36 * u, 8 * u);
        cairo_fill(cr);
        // An orange play triangle on the white body, centred on the body's height at +10. The
        // orange is fixed, so it matches only a button of a similar colour.
        Set(cr, {0.95, 0.55, 0.15});
        cairo_move_to(cr, c - 6 * u, c + 1 * u);
        cairo_line_to(cr, c + 10 * u, c + 10 * u);
        cairo_line_to(cr, c - 6 * u, c + 19 * u);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// Returns a function that draws the button when called. The glyph name, size and colour are copied
// into it, so the caller's values need not outlive this call. The face must come first or it would
// hide the glyph.
DrawFn Button(const std::string& glyph, int s, Rgb c) {
    return [=](cairo_t* cr) {
        RoundButton(cr, s, c);
        Glyph(cr, glyph, s);
    };
}

// A sliced panel: rounded, with a rim and a soft inner highlight.
DrawFn Panel(int w, int h, int r, Rgb fill, Rgb rim, double rimW) {
    return [=](cairo_t* cr) {
        RoundRect(cr, rimW / 2 + 1, rimW / 2 + 4, w - rimW - 2, h - rimW - 5, r);
        Set(cr, Dark(rim, 0.4), 0.6);
        cairo_fill(cr);
        // The path is inset by half the rim plus one pixel because a stroke spreads to both sides
        // of it. With w = 256 and rimW = 8 the path runs from 5 to 251 across and the rim's outer
        // edge from 1 to 255, so nothing is clipped.
        RoundRect(cr, rimW / 2 + 1, rimW / 2 + 1, w - rimW - 2, h - rimW - 5, r);
        VGradient(cr, 0, h, Light(fill, 0.15), fill);
        // The path is kept for the rim's stroke, which then covers the edge of the fill.
        cairo_fill_preserve(cr);
        Set(cr, rim);
        cairo_set_line_width(cr, rimW);
        cairo_stroke(cr);
    };
}

// Lips, highlights and the wide buttons' rims are shaded from these colours, so changing one
// shifts all the tones of its buttons.
const Rgb kGreen = Hex("#3fcf6e"), kBlue = Hex("#3d8bff"), kOrange = Hex("#ffa53d"), kRed = Hex("#ff5a5f"),
          kPurple = Hex("#8f5bff"), kCream = Hex("#fff4de");

// Round buttons, the record dot, the settings toggles and the mute mark.
void AddButtons(AtlasBuilder& a) {
    // The sprite's size and the size given to Button must agree, because Button draws from the
    // origin over exactly that many pixels.
    a.Add({"btn_play", 128, 128, Button("play", 128, kGreen), {0.5, 0.5}, {}});
    a.Add({"btn_pause", 128, 128, Button("pause", 128, kGreen), {0.5, 0.5}, {}});
    a.Add({"btn_prev", 96, 96, Button("prev", 96, kBlue), {0.5, 0.5}, {}});
    a.Add({"btn_next", 96, 96, Button("next", 96, kBlue), {0.5, 0.5}, {}});
    a.Add({"btn_mute", 96, 96, Button("mute", 96, kOrange), {0.5, 0.5}, {}});
    a.Add({"btn_preview", 96, 96, Button("preview", 96, kPurple), {0.5, 0.5}, {}});
    a.Add({"btn_remove", 96, 96, Button("remove", 96, kRed), {0.5, 0.5}, {}});
    a.Add({"btn_close", 96, 96, Button("close", 96, kRed), {0.5, 0.5}, {}});
    a.Add({"btn_settings", 112, 112, Button("settings", 112, kBlue), {0.5, 0.5}, {}});
    a.Add({"btn_tutorial", 112, 112, Button("tutorial", 112, kOrange), {0.5, 0.5}, {}});
    a.Add({"btn_reset", 112, 112, Button("reset", 112, kPurple), {0.5, 0.5}, {}});
    a.Add({"btn_record", 112, 112, Button("record", 112, Hex("#4a4466")), {0.5, 0.5}, {}});
    // Lit over the record button's dot while a take is armed or running.
    a.Add({"rec_dot",
           48,
           48,
           [](cairo_t* cr) {
               // A faint halo, a solid dot and a small glint, from back to front. The halo's
               // radius of 23 leaves one pixel clear inside the 48 pixel sprite.
               Ellipse(cr, 24, 24, 23, 23);
               Set(cr, {1, 0.45, 0.45}, 0.45);
               cairo_fill(cr);
               Ellipse(cr, 24, 24, 17, 17);
               Set(cr, {1, 0.3, 0.32});
               cairo_fill(cr);
               Ellipse(cr, 20, 19, 6, 4);
               Set(cr, kWhite, 0.6);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {}});
    for (const char* g :
         {"music_on", "music_off", "sfx_on", "sfx_off", "vibrate_on", "vibrate_off", "reminder_on", "reminder_off"}) {
        // The "_on" in the name picks the green face, and names without it get grey. The same
        // string also selects the glyph, so an entry added here needs a matching branch in Glyph.
        const bool on = std::string(g).find("_on") != std::string::npos;
        a.Add({std::string("icon_") + g, 96, 96, Button(g, 96, on ? kGreen : Hex("#9aa0b4")), {0.5, 0.5}, {}});
    }
    a.Add({"icon_mute",
           72,
           72,
           [=](cairo_t* cr) {
               Ellipse(cr, 36, 36, 33, 33);
               Set(cr, Dark(kRed, 0.2));
               cairo_fill(cr);
               // The shared mute glyph scales with the size given, so its 9 unit line is about 6.5
               // pixels here.
               Glyph(cr, "mute", 72);
           },
           {0.5, 0.5},
           {}});
}

// The rating stars and the ad badge and lock.
void AddBadges(AtlasBuilder& a) {
    // The rating popup's star, lit and dark (the lit one is drawn over the dark one).
    for (const bool lit : {true, false}) {
        // Both stars share one outline and differ only in colour, so the lit one covers the dark
        // one exactly.
        a.Add({lit ? "star_on" : "star_off",
               128,
               128,
               [=](cairo_t* cr) {
                   for (int k = 0; k < 10; ++k) {
                       // Ten points, 36 degrees apart, switch between the tips at radius 58 and
                       // the notches at 25. Point 0 is at -90 degrees, the top tip at (64, 10).
                       // The centre lies at y = 68 because a five-pointed star reaches less far
                       // down than up: its lowest tips are near 115.
                       const double r = (k % 2 == 0 ? 58 : 25), t = -kPi / 2 + k * kPi / 5;
                       if (k == 0) cairo_move_to(cr, 64 + r * std::cos(t), 68 + r * std::sin(t));
                       else cairo_line_to(cr, 64 + r * std::cos(t), 68 + r * std::sin(t));
                   }
                   cairo_close_path(cr);
                   Set(cr, lit ? Hex("#ffc83d") : Hex("#c9c3dc"));
                   cairo_fill_preserve(cr);
                   Set(cr, lit ? Dark(Hex("#ffc83d"), 0.35) : Hex("#9a93b3"));
                   cairo_set_line_width(cr, 5);
                   cairo_stroke(cr);
               },
               {0.5, 0.5},
               {}});
    }
    a.Add({"badge_ad",
           110,
           60,
           [=](cairo_t* cr) {
               RoundRect(cr, 3, 3, 104, 54, 18);
               VGradient(cr, 0, 60, Light(kOrange, 0.2), Dark(kOrange, 0.1));
               cairo_fill_preserve(cr);
               Set(cr, kWhite);
               cairo_set_line_width(cr, 4);
               cairo_stroke(cr);
               // The 5 pixel outline is stroked before the letters are filled, so about 2.5 pixels
               // of it remain visible around them.
               Text(cr, "AD", 55, 30, 30, kWhite, true, 5, Dark(kOrange, 0.5));
           },
           {0.5, 0.5},
           {}});
    a.Add({"lock_ad",
           160,
           160,
           [=](cairo_t* cr) {
               RoundRect(cr, 6, 6, 148, 148, 34);
               Set(cr, {0.08, 0.06, 0.16}, 0.55);
               cairo_fill(cr);
               cairo_save(cr);
               // The button and glyph draw from the origin, so the origin is moved instead. 32
               // pixels on each side of the 96 pixel button centre it across the 160; it sits a
               // little high, with 24 above and 40 below.
               cairo_translate(cr, 32, 24);
               RoundButton(cr, 96, kOrange);
               Glyph(cr, "lock", 96);
               cairo_restore(cr);
           },
           {0.5, 0.5},
           {}});
}

// What the stage draws around its slots: the empty slot, its pad, ring and glow, and the
// record button's stop.
void AddStageMarks(AtlasBuilder& a) {
    a.Add({"slot_placeholder",
           220,
           220,
           [=](cairo_t* cr) {
               Ellipse(cr, 110, 188, 96, 24);
               Set(cr, kInk, 0.25);
               cairo_fill(cr);
               const double dash[] = {18, 12};
               // Dashes affect strokes only, so the disc's fill stays whole while its edge is
               // drawn 18 on, 12 off.
               cairo_set_dash(cr, dash, 2, 0);
               Ellipse(cr, 110, 105, 82, 82);
               Set(cr, kWhite, 0.18);
               cairo_fill_preserve(cr);
               Set(cr, kWhite, 0.85);
               cairo_set_line_width(cr, 7);
               cairo_stroke(cr);
               // The dash pattern must be cleared or the plus sign would be broken up too. Round
               // caps are also set only now: on the 7 pixel ring they would lengthen each dash by
               // 7 and shrink the gaps from 12 to 5.
               cairo_set_dash(cr, nullptr, 0, 0);
               cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
               cairo_set_line_width(cr, 12);
               cairo_move_to(cr, 110, 78);
               cairo_line_to(cr, 110, 132);
               cairo_move_to(cr, 83, 105);
               cairo_line_to(cr, 137, 105);
               cairo_stroke(cr);
           },
           {0.5, 0.5},
           {}});
    a.Add({"slot_base",
           280,
           80,
           [=](cairo_t* cr) {
               // The shadow reaches down to y = 74 and the pad's outline to 66, so 8 pixels of
               // shadow show below the front edge.
               Ellipse(cr, 140, 44, 134, 30);
               Set(cr, kInk, 0.35);
               cairo_fill(cr);
               Ellipse(cr, 140, 36, 130, 28);
               // The gradient runs from 8 to 64, exactly the pad's top and bottom (36 less and
               // plus 28).
               VGradient(cr, 8, 64, Hex("#ffe27a"), Hex("#f0a63a"));
               cairo_fill_preserve(cr);
               Set(cr, Dark(Hex("#f0a63a"), 0.4));
               cairo_set_line_width(cr, 4);
               cairo_stroke(cr);
           },
           {0.5, 0.5},
           {}});
    // An empty slot's one drop target: a dashed ring with a "+" lying on the pad, in the pad's
    // perspective, so it reads as the pad's own mark rather than a second target above it.
    a.Add({"slot_ring",
           260,
           120,
           [=](cairo_t* cr) {
               const double dash[] = {16, 11};
               cairo_set_dash(cr, dash, 2, 0);
               Ellipse(cr, 130, 60, 112, 42);
               Set(cr, kWhite, 0.22);
               cairo_fill_preserve(cr);
               Set(cr, kWhite, 0.9);
               cairo_set_line_width(cr, 6);
               cairo_stroke(cr);
               cairo_set_dash(cr, nullptr, 0, 0);
               cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
               cairo_set_line_width(cr, 10);
               // The upright arm reaches 20 pixels from the centre and the level one 30, so the
               // plus is flattened like the ring it lies in.
               cairo_move_to(cr, 130, 40);
               cairo_line_to(cr, 130, 80);
               cairo_move_to(cr, 100, 60);
               cairo_line_to(cr, 160, 60);
               Set(cr, kWhite, 0.95);
               cairo_stroke(cr);
           },
           {0.5, 0.5},
           {}});
    // The light a sounding performer stands in: a soft oval, brightest in the middle.
    a.Add({"slot_glow",
           300,
           90,
           [](cairo_t* cr) {
               cairo_save(cr);
               cairo_translate(cr, 150, 45);
               // The glow is drawn as a circle and squashed: 148 x 0.3 = 44.4, which fits the
               // sprite's half height of 45. The scale must come before the source is set, because
               // cairo fixes a pattern to the coordinates in force at that moment.
               cairo_scale(cr, 1, 0.3);
               cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 148);
               cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.95);
               cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 0.45);
               // The light fades to fully clear at the same radius as the arc, so no edge shows.
               cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
               cairo_set_source(cr, p);
               cairo_arc(cr, 0, 0, 148, 0, 2 * kPi);
               cairo_fill(cr);
               // The context keeps its own reference to the pattern, so this only gives up the one
               // held here.
               cairo_pattern_destroy(p);
               cairo_restore(cr);
           },
           {0.5, 0.5},
           {}});
    // Over the record button while a take is armed or running: pressing it again stops.
    a.Add({"rec_stop",
           112,
           112,
           [=](cairo_t* cr) {
               // The same 112 pixel size as the record button, so this face covers it fully when
               // placed at the same spot.
               RoundButton(cr, 112, kRed);
               RoundRect(cr, 36, 34, 40, 40, 8);
               Set(cr, kWhite);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {}});
}

// The loading screen's bar and icon.
void AddLoadingSprites(AtlasBuilder& a) {
    a.Add({"loading_bar_bg", 900, 56, Panel(900, 56, 26, Hex("#2a1f55"), kWhite, 5), {0.5, 0.5}, {28, 28, 28, 28}});
    a.Add({"loading_bar_fill",
           900,
           56,
           [=](cairo_t* cr) {
               // The fill starts where the track's rim ends. A 5 pixel rim on a path inset by 3.5
               // has its inner edge at 6 on the left and 894 on the right, which are the bar's own
               // ends.
               RoundRect(cr, 6, 6, 888, 40, 20);
               cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 900, 0);
               cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.42, 0.42);
               cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.8, 0.25);
               cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.85, 0.45);
               cairo_set_source(cr, p);
               cairo_fill(cr);
               cairo_pattern_destroy(p);
               RoundRect(cr, 14, 10, 872, 12, 6);
               Set(cr, kWhite, 0.35);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {28, 28, 28, 28}});
    a.Add({"loading_icon",
           160,
           160,
           [=](cairo_t* cr) {
               // a beamed double note with a smile
               Set(cr, kWhite);
               cairo_set_line_width(cr, 12);
               // One open path for both stems and the beam; the heads then cover the stems' feet.
               cairo_move_to(cr, 58, 120);
               cairo_line_to(cr, 58, 34);
               cairo_line_to(cr, 128, 22);
               cairo_line_to(cr, 128, 104);
               cairo_stroke(cr);
               Ellipse(cr, 42, 122, 26, 20);
               cairo_fill(cr);
               Ellipse(cr, 112, 106, 26, 20);
               cairo_fill(cr);
               Set(cr, kInk);
               Ellipse(cr, 35, 118, 4, 5);
               Ellipse(cr, 49, 118, 4, 5);
               cairo_fill(cr);
               cairo_set_line_width(cr, 3);
               // With y down, angles between 0 and pi lie below the centre, so the arc curves as a
               // smile. Only the left head gets a face.
               cairo_arc(cr, 42, 124, 7, 0.3, kPi - 0.3);
               cairo_stroke(cr);
           },
           {0.5, 0.5},
           {}});
}

// Sliced panels, popup frames, bars and wide buttons.
void AddPanels(AtlasBuilder& a) {
    // The last four numbers are the slice margins. They must exceed the inset plus the corner
    // radius, here 5 + 48 = 53 against 64, or the curve would reach into the part that stretches.
    a.Add({"panel", 256, 256, Panel(256, 256, 48, kCream, Hex("#7a5cff"), 8), {0.5, 0.5}, {64, 64, 64, 64}});
    a.Add(
        {"panel_dark", 256, 256, Panel(256, 256, 40, Hex("#2b2160"), Hex("#8d7bff"), 6), {0.5, 0.5}, {56, 56, 56, 56}});
    a.Add({"popup_frame",
           512,
           400,
           [=](cairo_t* cr) {
               // Panel only builds a drawing function, so it is called at once with this context
               // to paint the frame under the title band.
               Panel(512, 400, 64, kCream, Hex("#5b3fd9"), 12)(cr);
               // The band ends at y = 96, and no slice margin of this sprite is smaller than that,
               // so its height is not stretched with the middle.
               RoundRect(cr, 26, 26, 460, 70, 30);
               VGradient(cr, 26, 96, Hex("#8f6bff"), Hex("#6a45f0"));
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {96, 96, 96, 120}});
    a.Add({"popup_ribbon",
           560,
           120,
           [=](cairo_t* cr) {
               // The two notched tails, mirrored by s. They are painted first so that the band,
               // which starts at x = 40, hides their inner ends at x = 50.
               for (int s : {-1, 1}) {
                   cairo_move_to(cr, 280 + s * 270, 40);
                   cairo_line_to(cr, 280 + s * 230, 40);
                   cairo_line_to(cr, 280 + s * 230, 104);
                   cairo_line_to(cr, 280 + s * 270, 104);
                   cairo_line_to(cr, 280 + s * 250, 72);
                   cairo_close_path(cr);
                   Set(cr, Dark(kRed, 0.3));
                   cairo_fill(cr);
               }
               RoundRect(cr, 40, 16, 480, 80, 20);
               VGradient(cr, 16, 96, Light(kRed, 0.2), kRed);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {80, 0, 80, 0}});
    a.Add({"player_bar_bg",
           1100,
           130,
           Panel(1100, 130, 52, Hex("#2b2160"), Hex("#ffd166"), 6),
           {0.5, 0.5},
           {64, 64, 64, 64}});
    a.Add(
        {"progress_bg", 600, 22, Panel(600, 22, 10, Hex("#15103a"), Hex("#15103a"), 2), {0.5, 0.5}, {11, 11, 11, 11}});
    a.Add({"progress_fill",
           600,
           22,
           [=](cairo_t* cr) {
               // The radius of 9 is half the 18 pixel height, so the ends are full half circles.
               RoundRect(cr, 2, 2, 596, 18, 9);
               VGradient(cr, 0, 22, Hex("#ffe066"), Hex("#ff9f1c"));
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {11, 11, 11, 11}});
    a.Add(
        {"btn_wide_green", 400, 130, Panel(400, 130, 50, kGreen, Dark(kGreen, 0.5), 6), {0.5, 0.5}, {60, 60, 60, 60}});
    a.Add({"btn_wide_orange",
           400,
           130,
           Panel(400, 130, 50, kOrange, Dark(kOrange, 0.5), 6),
           {0.5, 0.5},
           {60, 60, 60, 60}});
    a.Add({"btn_wide_purple",
           400,
           130,
           Panel(400, 130, 50, kPurple, Dark(kPurple, 0.5), 6),
           {0.5, 0.5},
           {60, 60, 60, 60}});
    a.Add({"mode_frame", 380, 260, Panel(380, 260, 40, kWhite, Hex("#ffd166"), 10), {0.5, 0.5}, {56, 56, 56, 56}});
    a.Add({"stage_backdrop_dim",
           64,
           64,
           [](cairo_t* cr) {
               // One flat, see-through colour over the whole sprite, so it can be stretched to any
               // size without visible change.
               cairo_rectangle(cr, 0, 0, 64, 64);
               cairo_set_source_rgba(cr, 0.05, 0.03, 0.12, 0.6);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {8, 8, 8, 8}});
}

// Builds the title from a tilted word, a level pill below it and a note on either side.
void AddLogo(AtlasBuilder& a) {
    a.Add({"logo",
           900,
           320,
           [=](cairo_t* cr) {
               const char* word1 = "Grooble";
               cairo_save(cr);
               // Moving the origin to the word's centre before rotating makes it tilt in place;
               // the other order would swing it around the sprite's corner. The angle is about
               // -2.9 degrees, which lifts the right end since y points down.
               cairo_translate(cr, 450, 130);
               cairo_rotate(cr, -0.05);
               Text(cr, word1, 0, 0, 150, Hex("#ffd166"), true, 26, Hex("#3a1f8f"));
               cairo_restore(cr);
               // The pill spans 300 to 600 and 205 to 301, so its centre is (450, 253), the point
               // its label is centred on.
               RoundRect(cr, 300, 205, 300, 96, 40);
               VGradient(cr, 205, 301, Hex("#ff6b9a"), Hex("#e0306b"));
               cairo_fill_preserve(cr);
               Set(cr, Hex("#3a1f8f"));
               cairo_set_line_width(cr, 10);
               cairo_stroke(cr);
               Text(cr, "MIX", 450, 253, 72, kWhite, true, 0);
               // two notes flanking the word
               for (int s : {-1, 1}) {
                   Set(cr, s < 0 ? Hex("#4dd4ff") : Hex("#7be36b"));
                   // The heads lie at x = 70 and x = 830. The stem's offset of 20 is not
                   // multiplied by s, so both stems rise on the right of their heads, flush with
                   // the edge (70 + 20 + 10 = 100 = 70 + 30).
                   Ellipse(cr, 450 + s * 380, 250, 30, 22);
                   cairo_fill(cr);
                   cairo_rectangle(cr, 450 + s * 380 + 20, 150, 10, 100);
                   cairo_fill(cr);
               }
           },
           {0.5, 0.5},
           {}});
}

}  // namespace

// The order of the pieces is the atlas's sprite order: keep it, or the atlas changes.
void AddUiSprites(AtlasBuilder& a, const ContentSources& c) {
    AddButtons(a);
    AddBadges(a);
    AddStageMarks(a);
    AddLoadingSprites(a);
    AddPanels(a);
    AddLogo(a);
    // One icon per level, in the order of the sources. The drawing function refers to the level
    // inside c.levels without copying it, so the sources must stay alive and unmoved until the
    // atlas has called it.
    for (const LevelSrc& l : c.levels)
        a.Add({l.iconSelectMode,
               320,
               320,
               [&l](cairo_t* cr) { DrawModeIcon(cr, l, 320, 320); },
               {0.5, 0.5},
               {}});  // the menu card's square
}

}  // namespace grooble::contentgen
