// What the stage art's files share: centred label text, the UI's ink and white, a
// character's icon (drawn with the characters) and a level's mode icon (its scene, drawn with
// the backdrops, framed for the mode list).
// Internal to tools/contentgen; single-threaded like the cairo contexts it draws into.
#pragma once

#include <string>

#include <cairo/cairo.h>

#include "tools/contentgen/Draw.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen::art {

using draw::Rgb;
using draw::Set;

// `s` centred on (cx, cy), `size` pixels high; `outline` > 0 strokes it first in `oc`.
inline void Text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb c, bool bold = true,
                 double outline = 0, Rgb oc = {0, 0, 0}) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s.c_str());
    if (outline > 0) {
        Set(cr, oc);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    Set(cr, c);
    cairo_fill(cr);
}

inline constexpr Rgb kInk = {0.16, 0.1, 0.3}, kWhite = {1, 1, 1};

// A character's 160 x 160 icon: coloured, or (`on` false) the desaturated look it has while
// the character is on the stage.
void DrawIcon(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch, bool on);

// A level's square card for the mode list, w x h pixels.
void DrawModeIcon(cairo_t* cr, const LevelSrc& l, int w, int h);

}  // namespace grooble::contentgen::art
