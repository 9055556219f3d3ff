// Stage backgrounds, combo scenes, the monsters' stage dressing, effect frames, the mode
// icons' scene and the level's contact sheet.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/ArtShared.h"
#include "tools/contentgen/Draw.h"
#include "tools/contentgen/PngOut.h"

#include <algorithm>
#include <cmath>

#include <cairo/cairo.h>

#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;
using namespace draw;  // Rgb, Hex, Mix, Set, RoundRect, Ellipse, ...
using art::DrawIcon;
using art::kInk;
using art::kWhite;
using art::Text;

// Paints scenery from a handful of theme colours and queues it as atlas sprites. A level's palette
// name picks its Theme, and DrawScene turns that into the picture shared by backgrounds, combo
// backdrops, mode icons and the contact sheet. The Add functions only store callbacks that
// AtlasBuilder::Write runs later, so a level captured by reference must outlive that call and stay
// unchanged. Scatter such as stars and confetti comes from Hash of an id or fixed word, with
// different bit ranges of one number giving position, size and opacity.
struct Theme {
    Rgb skyTop, skyBottom, ground, accent, deco;
};
// A name other than "night" or "space" gets the last row. DrawScene compares the palette name
// again for its shapes, so a new palette needs a case in both places.
Theme ThemeOf(const std::string& p) {
    if (p == "night") return {Hex("#1b1446"), Hex("#5b3f8f"), Hex("#2c2456"), Hex("#ffb86b"), Hex("#ffe9a8")};
    if (p == "space") return {Hex("#050a24"), Hex("#2a1360"), Hex("#1d1140"), Hex("#3df2ff"), Hex("#ff4fd8")};
    return {Hex("#5ec8ff"), Hex("#c8f1ff"), Hex("#6fd36a"), Hex("#ffcf4a"), Hex("#ffffff")};
}

// Coordinates are laid out for 1920 x 1080 and scaled by sx and sy. At 480 x 270 both are 0.25,
// which puts the day sun at (395, 47.5) with radius 27.5. Sun, stars and planet use sx for both
// radii, so they stay round when the target has another aspect ratio. Painting runs from back to
// front.
void DrawScene(cairo_t* cr, const LevelSrc& l, int w, int h) {
    const Theme t = ThemeOf(l.palette);
    cairo_rectangle(cr, 0, 0, w, h);
    VGradient(cr, 0, h, t.skyTop, t.skyBottom);
    cairo_fill(cr);
    const uint64_t seed = Hash(l.modeId);
    const double sx = w / 1920.0, sy = h / 1080.0;
    if (l.palette == "day") {
        Ellipse(cr, 1580 * sx, 190 * sy, 110 * sx, 110 * sx);
        Set(cr, t.accent);
        cairo_fill(cr);
        for (int i = 0; i < 5; ++i) {  // clouds
            // Clouds start 380 apart and move right by up to 119, so cloud 1 lies between 580 and
            // 699 and their order never changes.
            const double cx = (200 + 380 * i + (seed >> (i * 7)) % 120) * sx, cy = (140 + (seed >> (i * 5)) % 160) * sy;
            for (int k = 0; k < 4; ++k)
                Ellipse(cr, cx + (k - 1.5) * 55 * sx, cy + (k % 2 ? -20 : 5) * sy, 62 * sx, 44 * sy);
            // The four puffs are filled as one path; filled one by one at 0.9 opacity, their
            // overlaps would show.
            Set(cr, kWhite, 0.9);
            cairo_fill(cr);
        }
        for (int i = 0; i < 4; ++i) {  // hills
            // Centres are 620 apart with a half width of 520, so neighbours overlap. Midway
            // between two hills the outline dips to about y 735, still above the trunks' tops at
            // 760, so no tree floats.
            Ellipse(cr, (i * 620 - 100) * sx, 1000 * sy, 520 * sx, 330 * sy);
            Set(cr, Mix(t.ground, Hex("#3da35a"), i % 2 * 0.5));
            cairo_fill(cr);
        }
        for (int i = 0; i < 7; ++i) {  // trees
            const double x = (120 + i * 290) * sx, y = 760 * sy;
            cairo_rectangle(cr, x - 12 * sx, y, 24 * sx, 90 * sy);
            Set(cr, Hex("#8a5a3c"));
            cairo_fill(cr);
            Ellipse(cr, x, y - 30 * sy, 70 * sx, 80 * sy);
            Set(cr, Hex("#2f9e55"));
            cairo_fill(cr);
        }
    } else {
        for (int i = 0; i < 160; ++i) {  // stars
            // The unsigned product may wrap around, which is well defined and only mixes the bits.
            // Starting the factor at 11 avoids a zero, which would put a star in the corner.
            const uint64_t v = seed * (i + 11) * 2654435761ull;
            const double x = (v % 1920) * sx, y = ((v >> 20) % 700) * sy, r = (1 + (v >> 40) % 3) * sx;
            Ellipse(cr, x, y, r, r);
            Set(cr, t.deco, 0.5 + ((v >> 50) % 50) / 100.0);
            cairo_fill(cr);
        }
        if (l.palette == "space") {  // the ring first: the planet hides its far side
            Ellipse(cr, 1500 * sx, 220 * sy, 200 * sx, 40 * sy);
            Set(cr, t.accent, 0.7);
            cairo_set_line_width(cr, 10 * sx);
            cairo_stroke(cr);
        }
        Ellipse(cr, 1500 * sx, 220 * sy, 120 * sx, 120 * sx);
        Set(cr, l.palette == "night" ? Hex("#fff2c4") : t.deco, 1.0);
        cairo_fill(cr);
        for (int i = 0; i < 12; ++i) {  // city or crater skyline
            // Blocks are 150 wide every 170, leaving gaps of 20; twelve of them span 2020 and so
            // run past the right edge. Heights range from 180 to 439.
            const double x = i * 170 * sx, bw = 150 * sx, bh = (180 + (seed >> (i * 3)) % 260) * sy;
            // The block ends 10 units below the picture, which hides the small lower corners of
            // the night towers. In space a radius of 70 on a width of 150 turns the top into a
            // near dome.
            RoundRect(cr, x, h - 240 * sy - bh, bw, bh + 250 * sy, l.palette == "space" ? 70 * sx : 8 * sx);
            Set(cr, Mix(t.ground, t.skyTop, 0.3));
            cairo_fill(cr);
            if (l.palette == "night")
                for (int k = 0; k < 6; ++k) {
                    // A set seed bit leaves the window dark. The bit index is i + k, so the
                    // pattern moves by one window from tower to tower.
                    if ((seed >> ((i + k) % 60)) & 1) continue;
                    // Three columns and two rows: k / 3 is an integer division, so k = 4 is the
                    // middle window of the lower row, 110 units below the roof.
                    cairo_rectangle(cr, x + (20 + (k % 3) * 42) * sx, h - 220 * sy - bh + (30 + k / 3 * 60) * sy,
                                    22 * sx, 30 * sy);
                    Set(cr, t.accent, 0.8);
                    cairo_fill(cr);
                }
        }
    }
}

// Paints no background, so the sprite stays transparent around the beams above the floor's rim.
// Beam, footlight and line widths are fixed pixels, while the positions follow w and h.
void DrawFloor(cairo_t* cr, const Theme& t, int w, int h) {
    // spotlights
    for (int i = 0; i < 5; ++i) {
        const double x = (i + 0.5) * w / 5.0;
        cairo_move_to(cr, x - 30, 0);
        cairo_line_to(cr, x + 30, 0);
        // The beams reach down to 0.75 h, but the floor is painted after them and covers whatever
        // lies below its rim.
        cairo_line_to(cr, x + 170, h * 0.75);
        cairo_line_to(cr, x - 170, h * 0.75);
        cairo_close_path(cr);
        Set(cr, t.deco, 0.08);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 0, h * 0.45);
    cairo_curve_to(cr, w * 0.3, h * 0.38, w * 0.7, h * 0.38, w, h * 0.45);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    // The rim is highest in the middle, at 0.25 * 0.45 + 0.75 * 0.38 = 0.3975 of the height, so
    // the gradient starts at 0.4.
    VGradient(cr, h * 0.4, h, Mix(t.accent, t.ground, 0.55), Dark(t.ground, 0.4));
    cairo_fill(cr);
    // The curve is traced again as an open path; stroking the closed floor shape would also
    // outline its sides and bottom.
    cairo_move_to(cr, 0, h * 0.45);
    cairo_curve_to(cr, w * 0.3, h * 0.38, w * 0.7, h * 0.38, w, h * 0.45);
    Set(cr, Light(t.accent, 0.3));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    for (int i = 0; i < 24; ++i) {  // footlights
        const double x = (i + 0.5) * w / 24.0;
        Ellipse(cr, x, h * 0.9, 10, 7);
        Set(cr, i % 2 ? t.accent : t.deco, 0.9);
        cairo_fill(cr);
    }
}

void DrawStageFloor(cairo_t* cr, const LevelSrc& l, int w, int h) { DrawFloor(cr, ThemeOf(l.palette), w, h); }

// The monsters' stages share one theme: a purple club with pennants in the four family colours.
const Theme kMonsterTheme{Hex("#2a1b5e"), Hex("#6a3fa8"), Hex("#3a2470"), Hex("#ffb84d"), Hex("#ffe9a8")};
// Pennants and bubbles cycle through these with i % 4, so the array size and that modulus must
// change together.
const Rgb kFamilyColours[4] = {Hex("#ff6b6b"), Hex("#4dd4ff"), Hex("#7be36b"), Hex("#c98bff")};

// Mix Beats' backdrop: sky, stars, spotlights, side curtains and a pennant garland. w x h pixels
// stand for the whole screen.
void DrawBeatsBackdrop(cairo_t* cr, int w, int h) {
    const Theme& t = kMonsterTheme;
    cairo_rectangle(cr, 0, 0, w, h);
    VGradient(cr, 0, h, t.skyTop, t.skyBottom);
    cairo_fill(cr);
    for (int i = 0; i < 90; ++i) {
        const uint64_t v = Hash("beats") * (i + 7) * 2654435761ull;
        // The remainder keeps stars in the upper two thirds, above y 480 for a height of 720. Both
        // w and h * 2 / 3 must be at least 1.
        const double x = v % w, y = (v >> 20) % (h * 2 / 3), r = 1 + (v >> 40) % 3;
        Ellipse(cr, x, y, r, r);
        Set(cr, t.deco, 0.35 + ((v >> 50) % 40) / 100.0);
        cairo_fill(cr);
    }
    for (int i = 0; i < 4; ++i) {  // spotlight beams from the top, crossing the stage
        // Even beams lean right and odd ones left, so beams 0 and 1 overlap near the floor, as do
        // 2 and 3. Beam 0 goes from 0.18 w to 0.24 w, beam 1 from 0.39 w to 0.33 w.
        const double x = w * (0.18 + 0.21 * i), lean = (i % 2 ? -1 : 1) * w * 0.06;
        cairo_move_to(cr, x - 14, 0);
        cairo_line_to(cr, x + 14, 0);
        cairo_line_to(cr, x + lean + w * 0.08, h);
        cairo_line_to(cr, x + lean - w * 0.08, h);
        cairo_close_path(cr);
        Set(cr, i % 2 ? t.accent : t.deco, 0.09);
        cairo_fill(cr);
    }
    for (int s : {0, 1}) {  // curtains, folds drawn as darker stripes
        // s = 0 is the left curtain and s = 1 the right, each 7 % of the width.
        const double x0 = s ? w - w * 0.07 : 0, x1 = s ? w : w * 0.07;
        cairo_rectangle(cr, x0, 0, x1 - x0, h);
        VGradient(cr, 0, h, Hex("#b0306b"), Hex("#6d1845"));
        cairo_fill(cr);
        for (int k = 1; k < 4; ++k) {
            const double x = x0 + (x1 - x0) * k / 4.0;
            cairo_rectangle(cr, x - 3, 0, 6, h);
            Set(cr, Hex("#4d0f31"), 0.45);
            cairo_fill(cr);
        }
    }
    // Painted after the curtains so that it covers their upper ends.
    cairo_rectangle(cr, 0, 0, w, h * 0.05);  // the valance
    Set(cr, Hex("#8a2457"));
    cairo_fill(cr);
    const int flags = 18;  // the garland sags between the curtains
    const double gy = h * 0.17, sag = h * 0.05, gx0 = w * 0.07, gx1 = w * 0.93;  // under the top bar
    cairo_move_to(cr, gx0, gy);
    // Control points at thirds of the span make x linear along the curve, and a drop of 4/3 sag
    // makes its depth exactly 4 * sag * u * (1 - u). The pennants below use that formula, so
    // change both together or they leave the string.
    cairo_curve_to(cr, gx0 + (gx1 - gx0) / 3, gy + sag * 4.0 / 3, gx0 + 2 * (gx1 - gx0) / 3, gy + sag * 4.0 / 3, gx1,
                   gy);
    Set(cr, t.deco, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < flags; ++i) {
        // At u = 0.5 the drop is the full sag, 36 pixels for a height of 720; the first pennant,
        // at u = 0.5 / 18, hangs about 4 pixels down.
        const double u = (i + 0.5) / flags, x = gx0 + (gx1 - gx0) * u, y = gy + sag * 4 * u * (1 - u);
        cairo_move_to(cr, x - 14, y);
        cairo_line_to(cr, x + 14, y);
        cairo_line_to(cr, x, y + 30);
        cairo_close_path(cr);
        Set(cr, kFamilyColours[i % 4]);
        cairo_fill(cr);
    }
}

// Mix Monsters' building view: a workshop wall of soft bubbles, one spotlight on the monster,
// the floor's edge at 62 % of the height (behind the monster's feet).
void DrawMonsterBackdrop(cairo_t* cr, int w, int h) {
    const Theme& t = kMonsterTheme;
    const double edge = h * 0.62;
    cairo_rectangle(cr, 0, 0, w, edge);
    VGradient(cr, 0, edge, t.skyTop, t.skyBottom);
    cairo_fill(cr);
    for (int i = 0; i < 26; ++i) {
        const uint64_t v = Hash("workshop") * (i + 3) * 2654435761ull;
        // The remainder needs an integer, hence the cast of edge; h must be at least 2, or the
        // divisor would be 0. Radii run from 12 to 57, so a low bubble can hang past the edge.
        const double x = v % w, y = (v >> 20) % static_cast<uint64_t>(edge), r = 12 + (v >> 36) % 46;
        Ellipse(cr, x, y, r, r);
        Set(cr, kFamilyColours[i % 4], 0.12);
        cairo_fill(cr);
    }
    cairo_move_to(cr, w * 0.5 - 40, 0);
    cairo_line_to(cr, w * 0.5 + 40, 0);
    cairo_line_to(cr, w * 0.5 + w * 0.13, edge + h * 0.1);
    cairo_line_to(cr, w * 0.5 - w * 0.13, edge + h * 0.1);
    cairo_close_path(cr);
    Set(cr, t.deco, 0.1);
    cairo_fill(cr);
    // The floor comes after the bubbles and the beam, and hides the parts of them that reach below
    // the edge.
    cairo_rectangle(cr, 0, edge, w, h - edge);
    VGradient(cr, edge, h, Mix(t.accent, t.ground, 0.7), Dark(t.ground, 0.45));
    cairo_fill(cr);
    cairo_move_to(cr, 0, edge);
    cairo_line_to(cr, w, edge);
    Set(cr, Light(t.accent, 0.2), 0.8);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int i = 0; i < 9; ++i) {  // floorboards converging on the middle
        const double x = w * (i + 0.5) / 9;
        // A board at distance d from the middle starts at 0.45 d and ends at 1.6 d. For w = 1400
        // the last one has d = 622, so it runs from 280 to 996 off centre and leaves the picture
        // at the side; board 4 has d = 0 and stands upright.
        cairo_move_to(cr, w * 0.5 + (x - w * 0.5) * 0.45, edge);
        cairo_line_to(cr, x + (x - w * 0.5) * 0.6, h);
        Set(cr, Dark(t.ground, 0.6), 0.35);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

}  // namespace

void art::DrawModeIcon(cairo_t* cr, const LevelSrc& l, int w, int h) {
    cairo_save(cr);
    RoundRect(cr, 4, 4, w - 8, h - 8, 32);
    cairo_clip(cr);
    DrawScene(cr, l, w, h);
    if (!l.levelItems.empty()) {
        // Icons 310 pixels or taller use 0.62; below that the scale follows the height, giving
        // 0.512 at 256.
        const double scale = std::min(0.62, h / 500.0);
        DrawCharacter(cr, l, l.levelItems[0], w * 0.28, h - 18, scale);
        // The second figure is the one at half the list, item 5 of 10. A level with a single item
        // shows that item twice.
        DrawCharacter(cr, l, l.levelItems[l.levelItems.size() / 2], w * 0.72, h - 18, scale);
    }
    cairo_restore(cr);
    RoundRect(cr, 4, 4, w - 8, h - 8, 32);
    Set(cr, kWhite);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
}

// Entry 0 is the full-screen scene and later entries are floor strips 420 high. The index isn't
// checked, so it must lie inside levelBackgroundMode.
void AddBackgroundSprites(AtlasBuilder& a, const LevelSrc& l, int index) {
    const std::string& name = l.levelBackgroundMode[index];
    if (index == 0) a.Add({name, 1920, 1080, [&l](cairo_t* cr) { DrawScene(cr, l, 1920, 1080); }, {0.5, 0.5}, {}});
    else a.Add({name, 1920, 420, [&l](cairo_t* cr) { DrawStageFloor(cr, l, 1920, 420); }, {0.5, 0.5}, {}});
}

void AddComboSprites(AtlasBuilder& a, const LevelSrc& l) {
    // Small and upscaled on the stage: soft shapes and washes survive it, the download stays light.
    constexpr int kW = 480, kH = 270;
    // The callback also holds a reference to the combo itself, so l.combos must not grow or be
    // reordered before the atlas is written.
    for (const ComboSrc& k : l.combos)
        a.Add({ComboBackdropSprite(k),
               kW,
               kH,
               [&l, &k](cairo_t* cr) {
                   cairo_save(cr);
                   DrawScene(cr, l, kW, kH);
                   cairo_restore(cr);
                   const Rgb sky = Hex(k.sky), light = Hex(k.light);
                   cairo_rectangle(cr, 0, 0, kW, kH);  // the level's scene under the combo's own sky
                   // At 0.55 opacity the wash leaves 45 % of the scene visible, enough to
                   // recognise the level.
                   Set(cr, sky, 0.55);
                   cairo_fill(cr);
                   const uint64_t seed = Hash(k.id);
                   for (int b = 0; b < 5; ++b) {  // stage beams fanning down from the top
                       // The tops stand at 48, 144, 240, 336 and 432. The term (b - 2) * 60 moves
                       // the lower ends by -120 to 120, so the outer beams fan outwards and the
                       // middle one falls straight.
                       const double x = kW * (0.1 + 0.2 * b), spread = 40 + (seed >> (b * 5)) % 50;
                       cairo_move_to(cr, x - 10, 0);
                       cairo_line_to(cr, x + 10, 0);
                       cairo_line_to(cr, x + spread + (b - 2) * 60, kH);
                       cairo_line_to(cr, x - spread + (b - 2) * 60, kH);
                       cairo_close_path(cr);
                       Set(cr, light, 0.22);
                       cairo_fill(cr);
                   }
                   for (int i = 0; i < 40; ++i) {  // confetti in the two colours
                       // Averages a seeded and an index-based value, each below kW, so x stays
                       // inside the picture. The seeded shift repeats after 13 pieces; the i * 97
                       // part keeps those repeats apart.
                       const double x = (seed >> (i % 13)) % kW * 0.5 + (i * 97) % kW * 0.5;
                       const double y = (i * 53 + (seed >> (i % 11)) % 91) % (kH * 2 / 3);
                       Ellipse(cr, x, y, 3 + i % 3, 2 + i % 2);
                       Set(cr, i % 2 ? light : Light(sky, 0.6), 0.8);
                       cairo_fill(cr);
                   }
               },
               {0.5, 0.5},
               {}});
    a.Add({ComboLightSprite(l),
           64,
           64,
           [](cairo_t* cr) {
               // White, so the stage tints it with the combo's light; smooth enough to stretch.
               cairo_pattern_t* p = cairo_pattern_create_radial(32, 32, 0, 32, 32, 32);
               cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
               cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.35);
               cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
               cairo_set_source(cr, p);
               cairo_paint(cr);
               // Drops only this function's reference; the context holds its own since
               // cairo_set_source.
               cairo_pattern_destroy(p);
           },
           {0.5, 0.5},
           {}});
}

std::string ComboBackdropSprite(const ComboSrc& combo) { return combo.id + "_backdrop"; }
std::string ComboLightSprite(const LevelSrc& level) { return level.modeId + "_combo_light"; }

// These callbacks capture nothing and use fixed sizes, so unlike the level sprites they don't
// depend on any source data staying alive.
void AddMonsterStageSprites(AtlasBuilder& a) {
    a.Add({"beats_backdrop", 1280, 720, [](cairo_t* cr) { DrawBeatsBackdrop(cr, 1280, 720); }, {0.5, 0.5}, {}});
    a.Add({"beats_floor", 1280, 280, [](cairo_t* cr) { DrawFloor(cr, kMonsterTheme, 1280, 280); }, {0.5, 0.5}, {}});
    a.Add({"monster_backdrop", 1400, 600, [](cairo_t* cr) { DrawMonsterBackdrop(cr, 1400, 600); }, {0.5, 0.5}, {}});
}

// Each frame's name goes both into the atlas and into the returned entry, in playing order, so the
// entry matches the sprites by name. The callbacks copy f and t, since both are locals that are
// gone when the atlas is drawn.
ordered_json AddVfxSprites(AtlasBuilder& a, const LevelSrc& l) {
    const Theme t = ThemeOf(l.palette);
    ordered_json appear = ordered_json::array(), music = ordered_json::array();
    const int n = 8;
    for (int f = 0; f < n; ++f) {
        const std::string name = "vfx_" + l.modeId + "_appear_" + std::to_string(f);
        appear.push_back(name);
        a.Add({name,
               256,
               256,
               [f, t](cairo_t* cr) {
                   // k runs from 0.125 to 1. Frame 3 has k = 0.5, hence fade 0.75, ring radius 75
                   // and line width 10. The last frame has fade 0 and is fully transparent, so the
                   // effect ends without a pop.
                   const double k = (f + 1.0) / n;
                   const double fade = 1 - k * k;
                   cairo_arc(cr, 128, 128, 30 + 90 * k, 0, 2 * kPi);
                   Set(cr, t.deco, 0.9 * fade);
                   cairo_set_line_width(cr, 16 * (1 - k) + 2);
                   cairo_stroke(cr);
                   for (int s = 0; s < 8; ++s) {  // star sparks flying out
                       // At k = 1 a spark sits 120 from the centre with a size of 3, so it still
                       // fits the 256 pixel box. The 0.3 turns the ring of sparks off the axes.
                       const double ang = s * kPi / 4 + 0.3, r = 40 + 80 * k;
                       const double x = 128 + r * std::cos(ang), y = 128 + r * std::sin(ang), sz = 14 * (1 - k) + 3;
                       cairo_move_to(cr, x, y - sz);
                       cairo_line_to(cr, x + sz * 0.3, y - sz * 0.3);
                       cairo_line_to(cr, x + sz, y);
                       cairo_line_to(cr, x + sz * 0.3, y + sz * 0.3);
                       cairo_line_to(cr, x, y + sz);
                       cairo_line_to(cr, x - sz * 0.3, y + sz * 0.3);
                       cairo_line_to(cr, x - sz, y);
                       cairo_line_to(cr, x - sz * 0.3, y - sz * 0.3);
                       cairo_close_path(cr);
                       Set(cr, s % 2 ? t.accent : t.deco, fade);
                       cairo_fill(cr);
                   }
               },
               {0.5, 0.5},
               {}});
    }
    const int m = 6;
    for (int f = 0; f < m; ++f) {
        const std::string name = "vfx_" + l.modeId + "_music_" + std::to_string(f);
        music.push_back(name);
        a.Add({name,
               200,
               200,
               [f, t](cairo_t* cr) {
                   for (int k = 0; k < 2; ++k) {
                       // The second note runs half a loop behind the first: for f = 4 and k = 1, 7
                       // / 6 wraps to about 0.17. Both therefore continue evenly from frame 5 to
                       // frame 0.
                       const double ph = std::fmod((f + k * 3.0) / m, 1.0);
                       const double x = 60 + k * 80 + 15 * std::sin(ph * 2 * kPi), y = 170 - 140 * ph;
                       // Opacity is 0 at the start of the rise and 1 halfway, at y 100. The jump
                       // from the top back to y 170 happens while the note is invisible.
                       const double al = std::sin(ph * kPi);
                       Set(cr, k ? t.accent : t.deco, al);
                       Ellipse(cr, x, y, 16, 12);
                       cairo_fill(cr);
                       cairo_rectangle(cr, x + 10, y - 44, 6, 44);
                       cairo_fill(cr);
                       cairo_move_to(cr, x + 16, y - 44);
                       cairo_curve_to(cr, x + 30, y - 36, x + 34, y - 26, x + 26, y - 16);
                       cairo_set_line_width(cr, 5);
                       cairo_stroke(cr);
                   }
               },
               {0.5, 0.5},
               {}});
    }
    ordered_json e;
    e["idMode"] = l.modeId;
    // 8 frames at 20 per second last 0.4 seconds and play once.
    e["vfxAppear"] = {{"name", "vfx_" + l.modeId + "_appear"},
                      {"frames", appear},
                      {"fps", 20},
                      {"loop", false},
                      {"offset", {0, 120}},
                      {"scale", 1.6}};
    // 6 frames at 8 per second make a loop of 0.75 seconds.
    e["vfxMusicPlay"] = {{"name", "vfx_" + l.modeId + "_music"},
                         {"frames", music},
                         {"fps", 8},
                         {"loop", true},
                         {"offset", {110, 230}},
                         {"scale", 1.0}};
    return e;
}

void WriteContactSheet(const LevelSrc& l, const std::string& path) {
    const int cols = 4, cellW = 440, cellH = 480;
    // Rounds up: 9 characters give (9 + 3) / 4 = 3 rows and a sheet 1530 high, including the 90
    // pixel title strip. An empty level leaves just that strip.
    const int rows = (static_cast<int>(l.levelItems.size()) + cols - 1) / cols;
    const int W = cols * cellW, H = rows * cellH + 90;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(s);
    DrawScene(cr, l, W, H);
    cairo_rectangle(cr, 0, 0, W, H);
    // Darkens the scene so that the white text stands out on bright palettes too.
    Set(cr, {0, 0, 0}, 0.25);
    cairo_fill(cr);
    Text(cr, l.title + "  ·  " + l.key + "  ·  " + std::to_string(static_cast<int>(l.bpm)) + " BPM", W / 2.0, 45, 40,
         kWhite, true, 6, kInk);
    for (size_t i = 0; i < l.levelItems.size(); ++i) {
        const CharacterSrc& ch = l.levelItems[i];
        // Fills row by row: character 5 lands in column 1, row 1, at (440, 570).
        const double x = (i % cols) * cellW, y = 90 + (i / cols) * cellH;
        RoundRect(cr, x + 10, y + 10, cellW - 20, cellH - 20, 30);
        Set(cr, kWhite, 0.2);
        cairo_fill(cr);
        DrawCharacter(cr, l, ch, x + 150, y + 360, 1.0);
        for (int k = 0; k < 2; ++k) {
            cairo_save(cr);
            // DrawIcon takes no position and draws from the origin, so the origin is moved for
            // each icon and restored afterwards.
            cairo_translate(cr, x + 290, y + 40 + k * 175);
            DrawIcon(cr, l, ch, k == 0);
            cairo_restore(cr);
        }
        Text(cr, ch.name + (ch.isAds ? " (ad)" : ""), x + cellW / 2.0, y + 405, 30, kWhite, true, 5, kInk);
        Text(cr, ch.id + " · " + ch.family + " · " + ch.instrument, x + cellW / 2.0, y + 445, 20, kWhite, false, 3,
             kInk);
    }
    // The surface outlives its context through the reference in s, and is released after the PNG
    // is written.
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

}  // namespace grooble::contentgen
