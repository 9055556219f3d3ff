/*
 * Draws the game's pictures as cairo vector art and packs them into atlases. BuildRig turns a
 * character's source into bones and parts, each part carrying its own draw closure; DrawCharacter
 * paints that rig directly, AddCharacterSprites queues its parts as sprites, and BuildSkeleton
 * writes the same bones and offsets as JSON, so the three stay in step. The Add functions hand
 * closures to an AtlasBuilder, and its Write runs them later, so sources captured by reference
 * must live until then. Sprites count y downwards from their top left, while the rig counts y
 * upwards from the feet.
 */
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Dance.h"
#include "tools/contentgen/Draw.h"
#include "tools/contentgen/PngOut.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include <cairo/cairo.h>

#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;
using namespace draw;  // Rgb, Hex, Mix, Set, RoundRect, Ellipse, ...

void Text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb c, bool bold = true,
          double outline = 0, Rgb oc = {0, 0, 0}) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Centres the ink box, not the advance box, so the bearings are taken off as well. With width
  // 40, x_bearing 2 and cx 100 the pen starts at 78 and the ink runs from 80 to 120.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, s.c_str());
  // The outline goes down before the fill, which then covers its inner half: an outline of 26
  // shows 13 units outside the letters. The stroke must preserve the path, or nothing would be
  // left to fill.
  if (outline > 0) {
    Set(cr, oc);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  Set(cr, c);
  cairo_fill(cr);
}

// ---- character parts ------------------------------------------------------------------

struct Dims { double top; double halfW; };  // body top (skeleton units) and half width
// An unlisted shape name gets the default size here and the plain ellipse in BodyPath. The rig
// places the face, hat and arms from these same numbers, so a change here moves them too.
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
  // The top is measured up from the feet line: "tall" gives 262 - 250 = 12. The bottom stops at
  // 250, leaving 12 units in which the feet show. The widest shape spans x 8 to 232, which leaves
  // room for its outline inside the 240-wide sprite.
  const double cx = 120, bottom = 250, top = 262 - d.top, w = d.halfW;
  if (shape == "square") {
    RoundRect(cr, cx - w, top, 2 * w, bottom - top, 56);
  } else if (shape == "pear") {
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + w * 0.7, top, cx + w * 0.55, top + 70, cx + w, bottom - 60);
    cairo_curve_to(cr, cx + w * 1.1, bottom + 5, cx - w * 1.1, bottom + 5, cx - w, bottom - 60);
    cairo_curve_to(cr, cx - w * 0.55, top + 70, cx - w * 0.7, top, cx, top);
    cairo_close_path(cr);
  } else {
    Ellipse(cr, cx, (top + bottom) / 2, w, (bottom - top) / 2);
  }
}

// Paints from back to front: feet, filled body, pattern and highlight clipped to the body, then
// the outline. The outline comes last so that the pattern does not eat into it.
void DrawBody(cairo_t* cr, const ArtSrc& a) {
  const Rgb c = Hex(a.color), ac = Hex(a.accent);
  // feet
  for (int s : {-1, 1}) {
    // The feet reach from y 240 to 268, and the body painted next hides the part of them that lies
    // behind it.
    Ellipse(cr, 120 + s * 42, 254, 30, 14);
    Set(cr, Dark(c, 0.45));
    cairo_fill(cr);
  }
  BodyPath(cr, a.shape);
  VGradient(cr, 20, 260, Light(c, 0.18), Dark(c, 0.12));
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // The body path is still current after clip_preserve. Without clearing it, the first pattern
  // shape would be added to it and the fill would cover the whole body.
  cairo_new_path(cr);
  if (a.pattern == "spots") {
    // Spot places come from a hash of colour and shape, so two characters that share both get the
    // same spots, and changing either one moves them.
    const uint64_t h = Hash(a.color + a.shape);
    for (int i = 0; i < 7; ++i) {
      // Different shifts of the one hash give x from 40 to 199 and y from 60 to 229. Spots near
      // the edge may run over it, and the clip trims them.
      const double x = 40 + ((h >> (i * 6)) % 160), y = 60 + ((h >> (i * 5 + 3)) % 170);
      Ellipse(cr, x, y, 9 + i % 3 * 4, 8 + i % 3 * 4);
      Set(cr, ac, 0.55);
      cairo_fill(cr);
    }
  } else if (a.pattern == "stripes") {
    for (int i = 0; i < 5; ++i) {
      cairo_rectangle(cr, 0, 70 + i * 40, 240, 16);
      Set(cr, ac, 0.5);
      cairo_fill(cr);
    }
  } else if (a.pattern == "belly" || a.pattern.empty()) {
    // An empty pattern counts as "belly", while a non-empty name that no branch matches leaves the
    // body plain apart from the highlight.
    Ellipse(cr, 120, 205, BodyDims(a.shape).halfW * 0.62, 48);
    Set(cr, Light(ac, 0.35), 0.85);
    cairo_fill(cr);
  }
  // soft top highlight
  Ellipse(cr, 95, 262 - BodyDims(a.shape).top + 40, 38, 20);
  Set(cr, {1, 1, 1}, 0.28);
  cairo_fill(cr);
  // The clip has to go before the outline is stroked: under it, the outer 3 of the 6 units would
  // be cut off.
  cairo_restore(cr);
  // The fills used up the earlier path, and restoring the state does not bring a path back, so it
  // is laid again.
  BodyPath(cr, a.shape);
  Set(cr, Dark(c, 0.55));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
}

// Brightness from 0 to 1 for channels from 0 to 1, since the weights add up to 1. IconTile and
// DrawIcon spell out the same weights, so change them together.
double Luma(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
// A colour that reads on a dark glass: the hue kept, lifted until it is bright.
Rgb Bright(Rgb c) { return Luma(c) >= 0.62 ? c : Light(c, std::min(0.8, (0.62 - Luma(c)) / 0.62 + 0.25)); }

// Eyes sprite 140 x 96: brows along the top, the eyes centred at y 60, cheeks below.
constexpr double kEyeY = 60;

// The brows belong to the eyes sprites, so the open and the blinking one both carry them and they
// stay put during a blink. An empty name means no brows.
void DrawBrows(cairo_t* cr, const ArtSrc& a, double spread) {
  if (a.brows.empty() || a.eyes == "visor") return;
  const Rgb ink = Dark(Hex(a.color), 0.7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 7);
  for (int s : {-1, 1}) {
    // Big eyes reach up to y 29 and the usual ones to y 35, so the brows over big eyes sit 4 units
    // higher.
    const double cx = 70 + s * spread, y = a.eyes == "big" ? 16 : 20;
    // Multiplying by the side mirrors the pair. With spread 34 the left brow has its outer end at
    // 20 and its inner end at 52; the right one has them at 120 and 88.
    const double outer = cx + s * 16, inner = cx - s * 16;
    if (a.brows == "angry") {  // inner ends down
      cairo_move_to(cr, outer, y - 3);
      cairo_line_to(cr, inner, y + 7);
    } else if (a.brows == "worried") {  // inner ends up
      cairo_move_to(cr, outer, y + 6);
      cairo_line_to(cr, inner, y - 3);
    } else {  // raised arcs
      // Reached by a non-empty brow name that is neither "angry" nor "worried", so an unknown name
      // shows as raised brows.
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
    // Placed at x 14 and 126 and 88 down, the cheeks fill the sprite's width from 2 to 138 and end
    // at y 95 of 96, so there is no room to enlarge them without a larger sprite.
    Ellipse(cr, 70 + s * 56, 88, 12, 7);
    Set(cr, {1, 0.45, 0.55}, 0.55);
    cairo_fill(cr);
  }
}

// Draws one frame of the pair that blinking swaps: both use the same sprite size and eye centres,
// so nothing jumps when one replaces the other. The visor is finished in its own branch and
// returns; the other styles share the radii, lid and pupil code below it.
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
    // Bright leaves a colour of luma 0.62 or more alone and lightens a darker one by its shortfall
    // plus 0.25. A luma of 0.31 gives 0.5 + 0.25 = 0.75, and very dark accents stop at 0.8 so that
    // some of their hue remains.
    const Rgb glow = Bright(Hex(a.accent));
    for (int s : {-1, 1}) {
      if (closed) {
        // A blink narrows the glow to a bar 5 units high at the same place and width, instead of
        // closing a lid.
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
  // Tested in the order cyclops, big, dots, with 22 x 25 for the remaining styles. Big eyes at
  // spread 34 cover x 9 to 63 and 77 to 131, which just fits two of them with their outlines.
  const double rx = one ? 34 : big ? 27 : dots ? 13 : 22, ry = one ? 32 : big ? 31 : dots ? 15 : 25;
  const double spread = dots ? 30 : 34;
  DrawBrows(cr, a, one ? 0 : spread);
  // Both control points lie 10 units lower, so the lid sags by three quarters of that, 7.5, at its
  // middle. It is drawn at 0.8 of the eye's radius: an eye of 22 gets a lid 17.6 to either side.
  auto closedLid = [&](double cx, double cy, double w) {
    cairo_move_to(cr, cx - w, cy);
    cairo_curve_to(cr, cx - w * 0.5, cy + 10, cx + w * 0.5, cy + 10, cx + w, cy);
    Set(cr, ink);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  };
  // A cyclops runs the loop once with side 0, which puts its eye at x 70 whatever the spread. The
  // chosen temporary vector lives until the loop ends.
  for (int s : one ? std::vector<int>{0} : std::vector<int>{-1, 1}) {
    const double cx = 70 + s * spread, cy = kEyeY;
    if (a.eyes == "happy") {  // closed, smiling arcs: the same open or blinking
      cairo_move_to(cr, cx - 17, cy + 6);
      cairo_curve_to(cr, cx - 10, cy - 14, cx + 10, cy - 14, cx + 17, cy + 6);
      Set(cr, ink);
      // The arc keeps its shape in a blink and just gets thinner, so the swap shows as a small
      // flicker.
      cairo_set_line_width(cr, closed ? 5 : 7);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
      continue;
    }
    if (closed) {
      closedLid(cx, cy, rx * 0.8);
      continue;
    }
    // An open eye is built in layers: white with its rim, the dark or coloured disc, the cyclops'
    // inner pupil, the glint and lastly a sleepy lid. Each layer covers part of the one before, so
    // the order matters.
    Ellipse(cr, cx, cy, rx, ry);
    Set(cr, {1, 1, 1});
    cairo_fill_preserve(cr);
    Set(cr, ink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Paired eyes look slightly to one side and down, by 3 and 4 units, while the cyclops looks
    // straight ahead. Dots get a larger share of dark, 0.62 of the radius, because little white
    // would be visible at 13 units anyway.
    Ellipse(cr, cx + (one ? 0 : 3), cy + 4, rx * (dots ? 0.62 : 0.5), ry * (dots ? 0.62 : 0.55));
    Set(cr, one ? Dark(Hex(a.accent), 0.5) : ink);
    cairo_fill(cr);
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
      // The clip is 2 units larger than the eye because half of its 4-wide rim lies outside; the
      // lid then covers the rim as well.
      Ellipse(cr, cx, cy, rx + 2, ry + 2);
      cairo_clip(cr);
      // The lid hangs from above the eye to just short of its centre: with a radius of 25 it runs
      // from y 32 to 54.5, and the centre is at 60.
      cairo_rectangle(cr, cx - rx - 3, cy - ry - 3, 2 * rx + 6, ry * 0.9);
      Set(cr, Dark(Hex(a.color), 0.2));
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
}

// Mouth sprite 80 x 72: the nose at the top, the mouth below (its old 80 x 52 box from y 20).
constexpr double kMouthTop = 20;

// The nose is painted into both mouth sprites, so it stays visible when one replaces the other. A
// name other than "dot" or "snout" draws nothing.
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

// With `open` set, the singing mouth replaces whatever resting shape the character has; fangs and
// teeth are then added to it. The nose is drawn before the shift by kMouthTop because its
// coordinates are those of the whole sprite. A branch that returns early must first restore the
// state saved here.
void DrawMouth(cairo_t* cr, const ArtSrc& a, bool open) {
  const Rgb ink = {0.2, 0.06, 0.12};
  DrawNose(cr, a);
  cairo_save(cr);
  cairo_translate(cr, 0, kMouthTop);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Clips to the path that is current on entry, so the caller must fill the mouth with
  // fill_preserve first. For the open mouth the tongue's centre is at 26 + 19 * 0.8 = 41.2 and it
  // would reach y 51.7, but the clip ends it at the lower lip, y 45.
  auto tongueIn = [&](double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_clip(cr);
    Ellipse(cr, cx, cy + ry * 0.8, rx * 0.7, ry * 0.55);
    Set(cr, {0.95, 0.42, 0.5});
    cairo_fill(cr);
    cairo_restore(cr);
  };
  if (open || a.mouth == "open" || a.mouth == "o") {
    // The singing size wins over the resting one: 22 x 19 when open, otherwise 11 x 11 for "o" and
    // 20 x 13 for "open".
    const double rx = open ? 22 : a.mouth == "o" ? 11 : 20, ry = open ? 19 : a.mouth == "o" ? 11 : 13;
    Ellipse(cr, 40, 26, rx, ry);
    Set(cr, ink);
    cairo_fill_preserve(cr);
    tongueIn(40, 26, rx, ry);
    if (open && (a.mouth == "fangs" || a.mouth == "teeth")) {
      // Side -1 and 1 give two fangs, at x 29 and 51; the single 0 gives one square tooth in the
      // middle. They start at y 9, close to the upper lip, whose edge at x 29 is about 9.5.
      for (int s : a.mouth == "fangs" ? std::vector<int>{-1, 1} : std::vector<int>{0}) {
        const double x = 40 + s * 11;
        cairo_move_to(cr, x - 5, 9);
        cairo_line_to(cr, x + 5, 9);
        // For a fang the third corner is the tip below its middle, and closing the path completes
        // the triangle. For the tooth it is the lower right corner, and the next line adds the
        // fourth.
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
  // One smile curve serves the remaining styles: "grin" and "tongue" close and fill it, and the
  // others stroke it as a line. An unknown mouth name therefore ends up as a plain smile.
  cairo_move_to(cr, 14, 16);
  cairo_curve_to(cr, 24, 40, 56, 40, 66, 16);
  if (a.mouth == "grin" || a.mouth == "tongue") {
    // Closing draws the straight upper lip from x 66 back to 14 at y 16.
    cairo_close_path(cr);
    Set(cr, ink);
    cairo_fill_preserve(cr);
    // The clip keeps teeth or tongue within the lips: of the white band from y 12 to 21, just the
    // part below the lip at 16 shows. It needs its own save, which is why two restores follow.
    cairo_save(cr);
    cairo_clip(cr);
    if (a.mouth == "grin") {
      cairo_rectangle(cr, 10, 12, 60, 9);
      Set(cr, {1, 1, 1});
    } else {
      Ellipse(cr, 48, 36, 13, 11);
      Set(cr, {0.95, 0.42, 0.5});
    }
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_restore(cr);
    return;
  }
  Set(cr, ink);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  if (a.mouth == "fangs" || a.mouth == "teeth") {
    for (int s : a.mouth == "fangs" ? std::vector<int>{-1, 1} : std::vector<int>{0}) {
      // These heights are the upper edge of the smile's stroke. The curve passes y 34 in the
      // middle and about 30 at x 26; half the line width of 6 off that gives 31 for the tooth and
      // 27 for the fangs.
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

// Symmetrical about x 21, the middle of the 42-wide sprite, so one picture serves both arms
// without being mirrored.
void DrawArm(cairo_t* cr, const ArtSrc& a) {
  const Rgb c = Hex(a.color);
  RoundRect(cr, 8, 4, 26, 74, 13);
  Set(cr, Dark(c, 0.08));
  cairo_fill_preserve(cr);
  Set(cr, Dark(c, 0.55));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // The hand's centre lies 30 units below the sprite's middle. BuildRig hangs that middle 40 below
  // the arm bone, which makes the 70 units it uses to put the prop in the hand.
  Ellipse(cr, 21, 78, 17, 15);
  Set(cr, Light(c, 0.15));
  cairo_fill_preserve(cr);
  Set(cr, Dark(c, 0.55));
  cairo_stroke(cr);
}

// Hat sprite 260 x 170; the hat bone sits at the sprite's centre.
void DrawHat(cairo_t* cr, const ArtSrc& a) {
  // Hats take the accent colour, with a darker accent for their lines. An empty or unknown hat
  // name matches no branch and draws nothing.
  const Rgb c = Hex(a.accent), dk = Dark(c, 0.5);
  cairo_set_line_width(cr, 5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Uses up the current path and strokes it with whatever line width is set. Branches that change
  // the width for a band or stalk therefore set it back to 5 before they call it again.
  auto fillStroke = [&](Rgb f) { Set(cr, f); cairo_fill_preserve(cr); Set(cr, dk); cairo_stroke(cr); };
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
    // Angles grow clockwise on screen, so going from 1.05 to 1.95 pi passes over the top and
    // leaves the band open below.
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
    // Ties the ears to the body's width: the default half width of 102 puts them 63 units from the
    // middle, and "tall" with 82 puts them 51 away.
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
        Ellipse(cr, x - s * 8, 82, 20, 58);
      }
      // The ears are filled and outlined by hand because fillStroke would outline them in the
      // accent's dark tone, and they would no longer look like part of the body.
      Set(cr, body);
      cairo_fill_preserve(cr);
      Set(cr, bdk);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
      // The inner ear repeats the outer shape at a smaller size, so each pair of branches has to
      // be changed together.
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
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 5);
    Ellipse(cr, 84, 164, 9, 6);
    fillStroke(c);
  }
}

// Sprite sizes and bone offsets of the rig.
constexpr int kBodyW = 240, kBodyH = 270, kEyesW = 140, kEyesH = 96, kMouthW = 80, kMouthH = 72;
// The drawing functions above use fixed coordinates made for these sizes. Changing a size here
// moves the sprite's anchor and its clip in the atlas, but does not scale the picture.
constexpr int kArmW = 42, kArmH = 96, kHatW = 260, kHatH = 170;

// The height of the hat sprite's centre over the hat bone, which sits on top of the head; negative
// values lower it. Cat ears end 65 units below their sprite's centre, so raising them by 35 leaves
// their base 30 units below the head's top, hidden behind the body.
double HatOffset(const std::string& hat) {
  if (hat == "headphones" || hat == "mic") return -85;
  if (hat == "horns" || hat == "antenna") return -5;
  if (hat.rfind("ears_", 0) == 0) return 35;
  return 12;
}

// The atlas and the skeleton both take a part's name from the rig, which builds it here, so the
// skeleton's regions match the packed sprites.
std::string PartSprite(const LevelSrc& l, const CharacterSrc& ch, const std::string& part) {
  return l.modeId + "_" + ch.id + "_" + part;
}

// What a character holds to say what it plays, from its part's name (the id after the level's
// prefix) and family: drumsticks, mallets, a shaker, a bass, a guitar, keys, a flute, a
// microphone, a record or a wand.
std::string PropOf(const CharacterSrc& ch) {
  // Drops everything up to the first underscore. An id without one stays whole, because npos + 1
  // wraps round to 0. The comparisons below want the exact remainder, so "kick" matches but
  // "kick2" does not.
  const std::string role = ch.id.substr(ch.id.find('_') + 1);
  auto is = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return role == n; });
  };
  if (is({"kick", "snare", "hats", "toms", "clap"})) return "sticks";
  if (is({"conga", "marimba", "vibes", "chime"})) return "mallets";
  if (is({"shaker", "snaps"})) return "shaker";
  if (is({"bass"})) return "bass";
  if (is({"guitar", "pluck"})) return "guitar";
  if (is({"keys", "rhodes", "pad", "lead"})) return "keys";
  if (is({"flute", "wind"})) return "flute";
  if (is({"scratch", "vinyl"})) return "record";
  // The family is asked after the names, so a character of the "voices" family whose role is
  // listed above still gets that instrument.
  if (ch.family == "voices") return "mic";
  return "wand";
}

constexpr int kPropW = 120, kPropH = 150;
const Rgb kPropInk = {0.16, 0.1, 0.3}, kPropWhite = {1, 1, 1};  // the characters' ink
// Where the hand grips the prop, in the prop sprite's pixels (y down).
struct Grip { double x, y; };
// BuildRig moves the prop so that this point falls on the hand. If a prop's drawing changes, its
// grip has to move with it.
Grip GripOf(const std::string& prop) {
  if (prop == "mic") return {60, 92};
  if (prop == "bass" || prop == "guitar") return {44, 62};
  if (prop == "keys") return {30, 80};
  if (prop == "flute") return {40, 78};
  // The record also lands here although it is not flipped: its disc covers y 38 to 130, so the
  // hand holds it near its lower edge.
  return {60, 120};  // held at the foot: drawn upside down below, so it points up from the hand
}

// Fills and strokes the current path and uses it up. The stroke straddles the edge, so half of its
// width covers the fill.
void Outline(cairo_t* cr, Rgb fill, double w = 4) {
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, kPropInk);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// A prop sprite 120 x 150, outlined in the characters' ink; `accent` is the character's.
void DrawProp(cairo_t* cr, const std::string& prop, Rgb accent) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const Rgb wood = Hex("#e8b878"), metal = Hex("#c9d3e6"), dark = Hex("#3a3350");
  cairo_save(cr);
  if (prop == "sticks" || prop == "mallets" || prop == "shaker" || prop == "wand") {
    // The flip maps y to 150 - y, so these four props can be laid out with the handle at small y
    // values. A stick starting at y 24 begins at 126 in the sprite, near the grip at 120, and its
    // tip at 142 ends up at 8.
    cairo_translate(cr, 0, kPropH);
    cairo_scale(cr, 1, -1);
  }
  if (prop == "sticks" || prop == "mallets") {
    for (int k : {0, 1}) {  // two sticks fanned from the grip
      const double ex = k ? 100 : 78, ey = k ? 132 : 142;
      cairo_move_to(cr, 60, 24);
      cairo_line_to(cr, ex, ey);
      Set(cr, kPropInk);
      // A line with a border is made of two strokes, here 13 of ink under 7 of wood, which leaves
      // 3 units of ink on either side. A stroke uses up its path, so the line is laid twice. The
      // guitar neck, flute and wand do the same.
      cairo_set_line_width(cr, 13);
      cairo_stroke(cr);
      cairo_move_to(cr, 60, 24);
      cairo_line_to(cr, ex, ey);
      Set(cr, wood);
      cairo_set_line_width(cr, 7);
      cairo_stroke(cr);
      if (prop == "mallets") {
        Ellipse(cr, ex, ey, 12, 12);
        Outline(cr, accent);
      } else {
        Ellipse(cr, ex, ey, 6, 6);
        Outline(cr, Light(wood, 0.3), 3);
      }
    }
  } else if (prop == "shaker") {
    RoundRect(cr, 53, 20, 14, 60, 6);
    Outline(cr, wood);
    Ellipse(cr, 60, 108, 30, 36);
    Outline(cr, accent);
    for (int k = 0; k < 5; ++k) {
      // Five dots fill a grid of three columns: the first three at y 98, and the fourth and fifth
      // at y 116 under the first two.
      Ellipse(cr, 46 + (k % 3) * 14, 98 + (k / 3) * 18, 4, 4);
      Set(cr, kPropWhite, 0.85);
      cairo_fill(cr);
    }
  } else if (prop == "mic") {
    RoundRect(cr, 51, 44, 18, 96, 8);
    Outline(cr, dark);
    Ellipse(cr, 60, 30, 24, 24);
    Outline(cr, metal);
    for (int k = -1; k <= 1; ++k) {
      cairo_move_to(cr, 44, 30 + k * 9);
      cairo_line_to(cr, 76, 30 + k * 9);
    }
    Set(cr, Dark(metal, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    RoundRect(cr, 50, 52, 20, 8, 3);
    Set(cr, accent);
    cairo_fill(cr);
  } else if (prop == "bass" || prop == "guitar") {
    // The neck up to the left, the body low on the right; a bass is longer and darker.
    const bool bass = prop == "bass";
    cairo_move_to(cr, 74, 92);
    // The guitar and the bass share everything but the end of the neck and the body's tint; the
    // bass neck reaches 18 units higher.
    cairo_line_to(cr, 14, bass ? 6 : 24);
    Set(cr, kPropInk);
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    cairo_move_to(cr, 74, 92);
    cairo_line_to(cr, 14, bass ? 6 : 24);
    Set(cr, wood);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Both ellipses go into one path, so the overlap is filled like the rest, and the stroke then
    // draws the two rims.
    Ellipse(cr, 80, 104, 30, 26);
    Ellipse(cr, 94, 124, 24, 20);
    Outline(cr, bass ? Dark(accent, 0.3) : accent);
    Ellipse(cr, 84, 110, 7, 7);
    Set(cr, kPropInk);
    cairo_fill(cr);
  } else if (prop == "keys") {
    cairo_save(cr);
    cairo_translate(cr, 60, 90);
    // A negative angle turns anticlockwise on screen, so the right end of the keyboard is raised.
    // Turning after the move to (60, 90) makes it turn about its own middle.
    cairo_rotate(cr, -0.35);
    RoundRect(cr, -52, -22, 104, 44, 8);
    Outline(cr, accent);
    for (int k = 0; k < 7; ++k) {
      // Seven white keys, 11 wide and 12.5 apart, run from x -44 to 42 and so stay inside the
      // case, which spans -52 to 52.
      cairo_rectangle(cr, -44 + k * 12.5, -8, 11, 26);
      Set(cr, kPropWhite);
      cairo_fill(cr);
    }
    // Skipping 2 leaves the gap between the third and fourth white key that a real keyboard has
    // there.
    for (int k : {0, 1, 3, 4, 5}) {
      cairo_rectangle(cr, -36 + k * 12.5, -8, 6, 15);
      Set(cr, kPropInk);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  } else if (prop == "flute") {
    cairo_move_to(cr, 8, 100);
    cairo_line_to(cr, 112, 48);
    Set(cr, kPropInk);
    cairo_set_line_width(cr, 15);
    cairo_stroke(cr);
    cairo_move_to(cr, 8, 100);
    cairo_line_to(cr, 112, 48);
    Set(cr, metal);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    for (int k = 0; k < 4; ++k) {
      // The tube rises 1 unit for every 2 across, so moving a hole by 12 and -6 keeps it on the
      // centre line: at x 58 that line is at y 75.
      Ellipse(cr, 58 + k * 12, 75 - k * 6, 2.5, 2.5);
      Set(cr, kPropInk);
      cairo_fill(cr);
    }
  } else if (prop == "record") {
    Ellipse(cr, 60, 84, 46, 46);
    Outline(cr, dark);
    Ellipse(cr, 60, 84, 32, 32);
    Set(cr, Light(dark, 0.15));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Ellipse(cr, 60, 84, 14, 14);
    Set(cr, accent);
    cairo_fill(cr);
  } else {  // wand
    cairo_move_to(cr, 60, 24);
    cairo_line_to(cr, 70, 96);
    Set(cr, kPropInk);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    cairo_move_to(cr, 60, 24);
    cairo_line_to(cr, 70, 96);
    Set(cr, accent);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int k = 0; k < 10; ++k) {
      // Ten corners, 36 degrees apart, alternate between radius 26 and 11 and make a five-pointed
      // star. Its first point, at y 92, overlaps the shaft, which ends at y 96, so no gap shows
      // between them.
      const double r = k % 2 ? 11 : 26, t = -kPi / 2 + k * kPi / 5;
      if (k == 0) cairo_move_to(cr, 72 + r * std::cos(t), 118 + r * std::sin(t));
      else cairo_line_to(cr, 72 + r * std::cos(t), 118 + r * std::sin(t));
    }
    cairo_close_path(cr);
    Outline(cr, Hex("#ffd84d"));
  }
  cairo_restore(cr);
}

}  // namespace

// This function and the next two open the private prop code to other callers, so a prop drawn
// elsewhere has the same look, choice and grip as in the rig.
void DrawPropSprite(cairo_t* cr, const std::string& prop, draw::Rgb accent) { DrawProp(cr, prop, accent); }
std::string PropOfCharacter(const CharacterSrc& ch) { return PropOf(ch); }
// Returns a plain pair because Grip is local to the unnamed namespace. The values are sprite
// pixels with y down, not rig units.
std::pair<double, double> PropGripPixels(const std::string& prop) {
  const Grip g = GripOf(prop);
  return {g.x, g.y};
}

// Builds the one description of a character that drawing, packing and the skeleton share. Offsets
// are in skeleton units with y up, the root lies on the ground between the feet, and a part's x
// and y give its sprite's centre relative to its bone. The order of the parts is the painting
// order, back to front.
CharacterRig BuildRig(const LevelSrc& level, const CharacterSrc& ch) {
  // A copy, because the draw closures below capture it by value and may run long after this call.
  const ArtSrc a = ch.art;
  const Dims d = BodyDims(a.shape);
  CharacterRig r;
  // Parents must stand before their children, since DrawCharacter places the bones in one pass.
  // The face at 0.58 and the hat at a further 0.42 add up to the body's top: for 215 that is 124.7
  // + 90.3. The arms sit 6 units inside the body's edge, at x 96 either way for a half width of
  // 102.
  r.bones = {{"root", "", 0, 0, 0},
             {"body", "root", 0, 0, d.top},
             {"face", "body", 0, d.top * 0.58, 60},
             {"hat", "face", 0, d.top * 0.42, 40},
             {"mouth", "face", 0, -24, 20},  // its own bone, so a singer's mouth takes each vowel's shape
             {"armL", "body", -(d.halfW - 6), d.top * 0.42, 70},
             {"armR", "body", d.halfW - 6, d.top * 0.42, 70}};
  const std::string shadow = level.modeId + "_shadow";
  // The sprite's name holds the level but not the character, so the characters of a level share
  // one shadow.
  r.parts.push_back({"shadow", "shadow", shadow, "root", 200, 44, 0, 2,
                     [](cairo_t* cr) {
                       cairo_pattern_t* p = cairo_pattern_create_radial(100, 22, 0, 100, 22, 100);
                       cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0.1, 0.35);
                       cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0.1, 0);
                       cairo_set_source(cr, p);
                       Ellipse(cr, 100, 22, 100, 22);
                       cairo_fill(cr);
                       // Setting the source gave cairo its own reference to the pattern, so the
                       // one made here has to be released or it leaks. The other gradients in this
                       // code follow the same rule.
                       cairo_pattern_destroy(p);
                     }});
  // The body sprite's feet line (y 262 of 270) sits on the bone origin.
  r.parts.push_back({"armL", "arm", PartSprite(level, ch, "arm"), "armL", kArmW, kArmH, 0, -40,
                     [a](cairo_t* cr) { DrawArm(cr, a); }});
  // Both arms name the same sprite but have their own slot and bone, so they can move apart.
  // Standing before the body in the list, they are painted behind it.
  r.parts.push_back({"armR", "arm", PartSprite(level, ch, "arm"), "armR", kArmW, kArmH, 0, -40,
                     [a](cairo_t* cr) { DrawArm(cr, a); }});
  // The offset is 135 - 8 = 127, so the sprite's row 262, which lies 127 below its middle, falls
  // exactly on the ground.
  r.parts.push_back({"body", "body", PartSprite(level, ch, "body"), "body", kBodyW, kBodyH, 0,
                     kBodyH / 2.0 - 8, [a](cairo_t* cr) { DrawBody(cr, a); }});
  // The eyes are drawn 12 units below the middle of their sprite, so an offset of 30 puts them 18
  // above the face bone.
  r.parts.push_back({"eyes", "eyes", PartSprite(level, ch, "eyes"), "face", kEyesW, kEyesH, 0, 30,
                     [a](cairo_t* cr) { DrawEyes(cr, a, false); }});
  // Hidden at first, and in the same slot as the open eyes. It must follow them, because
  // BuildSkeleton takes a slot's starting attachment from the first part it meets.
  r.parts.push_back({"eyes", "eyes_blink", PartSprite(level, ch, "eyes_blink"), "face", kEyesW, kEyesH, 0,
                     30, [a](cairo_t* cr) { DrawEyes(cr, a, true); }, false});
  r.parts.push_back({"mouth", "mouth", PartSprite(level, ch, "mouth"), "mouth", kMouthW, kMouthH, 0, 0,
                     [a](cairo_t* cr) { DrawMouth(cr, a, false); }});
  // The singing mouth works like the blink: same slot and bone as the resting mouth, hidden, and
  // listed after it.
  r.parts.push_back({"mouth", "mouth_open", PartSprite(level, ch, "mouth_open"), "mouth", kMouthW, kMouthH,
                     0, 0, [a](cairo_t* cr) { DrawMouth(cr, a, true); }, false});
  {
    // The prop in the right hand (the hand 70 units down the arm bone), in front of the body.
    const std::string prop = PropOf(ch);
    const Grip g = GripOf(prop);
    const Rgb accent = Hex(a.accent);
    // Solves for the centre that puts the grip on the hand at (0, -70) from the arm bone. For the
    // microphone, held at (60, 92), that gives x 0 and y -53; the grip lies 17 below the middle,
    // and -53 - 17 = -70.
    r.parts.push_back({"prop", "prop", PartSprite(level, ch, "prop"), "armR", kPropW, kPropH, kPropW / 2.0 - g.x,
                       -70 - kPropH / 2.0 + g.y, [prop, accent](cairo_t* cr) { DrawProp(cr, prop, accent); }});
  }
  if (!a.hat.empty()) {
    // Without a hat name the rig gets no hat part, so neither a sprite nor a slot is made for it,
    // though the hat bone is still there.
    RigPart hat{"hat", "hat", PartSprite(level, ch, "hat"), "hat", kHatW, kHatH, 0, HatOffset(a.hat),
                [a](cairo_t* cr) { DrawHat(cr, a); }};
    // Ears grow behind the head; hats sit on it.
    const bool ears = a.hat.rfind("ears_", 0) == 0;
    auto body = std::find_if(r.parts.begin(), r.parts.end(), [](const RigPart& p) { return p.slot == "body"; });
    // Inserting before the body puts ears behind it but in front of the arms. Other hats go to the
    // end and are painted over the eyes, mouth and prop.
    r.parts.insert(ears ? body : r.parts.end(), std::move(hat));
  }
  return r;
}

// Paints the rig in its resting pose, with the root at (cx, feetY) on the canvas.
void DrawCharacter(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch, double cx, double feetY,
                   double scale) {
  const CharacterRig rig = BuildRig(level, ch);
  std::map<std::string, std::pair<double, double>> world;
  for (const RigBone& b : rig.bones) {
    // Adds each bone's offset to its parent's finished position. A parent missing from the map
    // would be created at (0, 0) without an error, which is why the order of the bones matters.
    auto p = b.parent.empty() ? std::pair<double, double>{0, 0} : world[b.parent];
    world[b.name] = {p.first + b.x, p.second + b.y};
  }
  for (const RigPart& p : rig.parts) {
    // Leaves out the alternates, the blink and the singing mouth, which would otherwise be painted
    // over the resting ones.
    if (!p.visible) continue;
    const auto [bx, by] = world[p.bone];
    cairo_save(cr);
    // Moves to the sprite's top left corner and turns the rig's upward y into the canvas's
    // downward y. The body, centred at 127 and 270 high, starts 262 units above the feet, times
    // the scale.
    cairo_translate(cr, cx + (bx + p.x - p.w / 2.0) * scale, feetY - (by + p.y + p.h / 2.0) * scale);
    cairo_scale(cr, scale, scale);
    p.draw(cr);
    cairo_restore(cr);
  }
}

double ColourStep(Rgb a, Rgb b) {
  // The "redmean" weighting: a cheap stand-in for a perceptual distance, 0 (same) to about 1.
  const double rm = (a.r + b.r) / 2, dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  // Dividing by 3 brings the range to 1: for black against white the mean red is 0.5, and the
  // terms 2.5 + 4 + 2.5 make 9, whose root is 3. Swapping the two colours gives the same result.
  return std::sqrt((2 + rm) * dr * dr + 4 * dg * dg + (3 - rm) * db * db) / 3;
}

Rgb IconTile(const std::string& family, Rgb body) {
  static const std::map<std::string, std::string> famColor = {
      {"beats", "#ff6b6b"}, {"effects", "#4dd4ff"}, {"melodies", "#7be36b"}, {"voices", "#c98bff"}};
  // A family that is not in the map gets a neutral grey rather than an error.
  const Rgb fam = Hex(famColor.count(family) ? famColor.at(family) : "#cccccc");
  // The test uses the tile's middle tone, because the tile is painted as a gradient and that is
  // what lies behind the figure.
  if (ColourStep(body, TileMiddle(fam)) >= kFigureTileStep) return fam;
  // Too close to the body: the family's hue a step lighter or darker, away from the body.
  const bool lightBody = 0.3 * body.r + 0.59 * body.g + 0.11 * body.b > 0.55;
  // Nine steps from 0.1 to 0.9. The limit of 0.91 allows for the rounding that builds up as 0.1 is
  // added again and again, and still stops before 1, which would be a full blend.
  for (double t = 0.1; t <= 0.91; t += 0.1)
    for (const bool darker : {lightBody, !lightBody}) {
      // Both directions are tried at a step before the step grows, so the tile keeps as much of
      // the family's colour as it can. A light body tries the darker tile first, a dark body the
      // lighter one.
      const Rgb tile = darker ? Dark(fam, t) : Light(fam, t);
      if (ColourStep(body, TileMiddle(tile)) >= kFigureTileStep) return tile;
    }
  return fam;  // nothing clears it: CheckFigureOnTile names the character
}

// Uses the same measure and limit as IconTile, so it throws just when IconTile had to fall back to
// the plain family colour without success. The message carries the measured step, to show how far
// the colours have to move.
void CheckFigureOnTile(const std::string& what, Rgb body, Rgb tile) {
  const double step = ColourStep(body, TileMiddle(tile));
  if (step < kFigureTileStep)
    throw ContentError("icon " + what + ": the figure melts into its tile (colour step " + std::to_string(step) +
                       ", at least " + std::to_string(kFigureTileStep) + ")");
}

namespace {

// The icon's picture framed on the head: from just below the mouth up to the top of the head
// (a hat may add a little), so every shape shows its whole face at about the same size.
struct IconFrame { double scale, feetY; };
// Works out how large to draw the character and where its feet go so that the head fills the tile.
// The feet usually end up near or below the lower edge, where the caller's clip cuts the body off.
IconFrame FrameOnHead(const ArtSrc& a) {
  const Dims d = BodyDims(a.shape);
  const double face = d.top * 0.58;
  // The mouth bone lies 24 below the face, its sprite reaches half its height further down, and 6
  // units are left free. A body with a top of 215 gives 124.7 - 24 - 36 - 6 = 58.7.
  const double chin = face - 24 - kMouthH / 2.0 - 6;
  double top = d.top + 8;
  // A hat may raise the frame, but by no more than 50 units over the head, so a tall one is
  // cropped instead of shrinking the face. Headphones on a body of 215 reach just 215, less than
  // the 223 already set, and change nothing.
  if (!a.hat.empty()) top = std::max(top, std::min(face + d.top * 0.42 + HatOffset(a.hat) + kHatH / 2.0, d.top + 50));
  const double inner = 142, margin = 6;
  // The tighter of height and width decides. A default body without a hat gives 130 / 164.3 = 0.79
  // by height and 130 / 224 = 0.58 by width, so 0.58 is used. A "tall" one with a cap is limited
  // by height, at 0.59.
  const double scale = std::min((inner - 2 * margin) / (top - chin), (inner - 2 * margin) / (2 * d.halfW + 20));
  // Puts `top` exactly one margin below the clip's upper edge at y 9: at scale 0.58 and top 223
  // the feet come to about y 144.
  return {scale, 9 + margin + top * scale};
}

void DrawIconPicture(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch) {
  const Rgb bg = IconTile(ch.family, Hex(ch.art.color));
  // Checked before anything is painted; a failure leaves by exception and no picture is made.
  CheckFigureOnTile(level.modeId + " " + ch.id, Hex(ch.art.color), bg);
  RoundRect(cr, 6, 6, 148, 148, 34);
  VGradient(cr, 6, 154, Light(bg, 0.35), bg);
  cairo_fill_preserve(cr);
  Set(cr, Dark(bg, 0.45));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_save(cr);
  // The clip is the inner edge of the 6-wide rim, 3 units inside the tile's outline, so the figure
  // cannot paint over the rim.
  RoundRect(cr, 9, 9, 142, 142, 31);
  cairo_clip(cr);
  const IconFrame f = FrameOnHead(ch.art);
  DrawCharacter(cr, level, ch, 80, f.feetY, f.scale);
  cairo_restore(cr);
  // The prop again in a badge at the bottom right, where the framed head leaves room.
  Ellipse(cr, 130, 130, 24, 24);
  Set(cr, kPropWhite, 0.92);
  cairo_fill_preserve(cr);
  Set(cr, Dark(bg, 0.45));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_save(cr);
  // 0.17 is half of the scale 0.34, so the prop's middle falls on the badge's centre at (130,
  // 130). At that scale it measures about 41 x 51 in a badge 48 across.
  cairo_translate(cr, 130 - kPropW * 0.17, 130 - kPropH * 0.17);
  cairo_scale(cr, 0.34, 0.34);
  DrawProp(cr, PropOf(ch), Hex(ch.art.accent));
  cairo_restore(cr);
}

// The coloured icon, or (`on` false) the same picture in one desaturated look: grey by
// luminance, its contrast softened towards a light grey, so it reads as "on the stage".
void DrawIcon(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch, bool on) {
  if (on) {
    DrawIconPicture(cr, level, ch);
    return;
  }
  // The grey version needs the finished pixels, so the picture is first painted on a surface of
  // its own and then copied to the target.
  cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 160);
  cairo_t* pc = cairo_create(pic);
  DrawIconPicture(pc, level, ch);
  cairo_destroy(pc);
  // Pending drawing has to reach memory before the pixels are touched directly.
  cairo_surface_flush(pic);
  unsigned char* px = cairo_image_surface_get_data(pic);
  // Rows may be longer than 160 * 4 bytes, so they are stepped through by the stride that cairo
  // reports.
  const int stride = cairo_image_surface_get_stride(pic);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      // The format is a 32-bit word in the machine's own byte order, so the blue-first order of
      // these bytes holds on little-endian machines.
      unsigned char* p = px + y * stride + x * 4;  // premultiplied B, G, R, A
      const double alpha = p[3];
      // Fully transparent pixels stay as they are, which also avoids dividing by zero below.
      if (alpha == 0) continue;
      // Colours are stored multiplied by alpha. Dividing by it gives the true luminance from 0 to
      // 1, even on half-transparent edges.
      const double l = (0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2]) / alpha;
      // Squeezes the range: black becomes 0.3 and white 0.85.
      const double g = 0.3 + 0.55 * l;
      // Multiplied by alpha again, as the format demands. An opaque pixel of luminance 0.5 gives
      // 0.575 * 255, stored as 146. The alpha byte itself is left alone, so the icon's outline
      // does not change.
      const auto v = static_cast<unsigned char>(std::clamp(g * alpha, 0.0, 255.0));
      p[0] = p[1] = p[2] = v;
    }
  // Tells cairo that the pixels were changed behind its back, so it does not use an older copy.
  cairo_surface_mark_dirty(pic);
  cairo_set_source_surface(cr, pic, 0, 0);
  // Paint covers the whole clip area, but beyond the 160 x 160 picture the source is transparent,
  // so nothing around the icon changes.
  cairo_paint(cr);
  cairo_surface_destroy(pic);
}

}  // namespace

// Queues a character's pictures. Unlike DrawCharacter it takes the hidden parts as well, since the
// skeleton refers to the blink and the singing mouth by name.
void AddCharacterSprites(AtlasBuilder& atlas, const LevelSrc& level, const CharacterSrc& ch) {
  const CharacterRig rig = BuildRig(level, ch);
  for (const RigPart& p : rig.parts) {
    if (p.slot == "shadow" || p.slot == "armR") continue;  // shared / same sprite as armL
    SpriteDef s{p.sprite, p.w, p.h, p.draw, {0.5, 0.5}, {0, 0, 0, 0}};
    atlas.Add(s);
  }
  // The icon closures copy the character but hold the level by reference, so the level must stay
  // alive until the atlas is written.
  atlas.Add({ch.iconOn, 160, 160, [&level, ch](cairo_t* cr) { DrawIcon(cr, level, ch, true); }, {0.5, 0.5}, {}});
  atlas.Add({ch.iconOff, 160, 160, [&level, ch](cairo_t* cr) { DrawIcon(cr, level, ch, false); }, {0.5, 0.5}, {}});
}

// ---- skeleton -----------------------------------------------------------------------

ordered_json BuildSkeleton(const LevelSrc& level, const CharacterSrc& ch, const std::string& atlasName,
                           const std::vector<std::vector<NoteEvent>>& notes) {
  // Rebuilding the rig from the same sources gives the same names and offsets as the packed
  // sprites, so the two need not be passed to each other.
  const CharacterRig rig = BuildRig(level, ch);
  ordered_json j;
  j["skeleton"] = {{"name", level.modeId + "_" + ch.id}, {"atlas", atlasName}};
  ordered_json bones = ordered_json::array();
  for (const RigBone& b : rig.bones) {
    ordered_json bj;
    bj["name"] = b.name;
    // The root has an empty parent, and the key is left out for it instead of being written as an
    // empty string.
    if (!b.parent.empty()) bj["parent"] = b.parent;
    bj["x"] = b.x;
    bj["y"] = b.y;
    bj["length"] = b.length;
    bones.push_back(bj);
  }
  j["bones"] = bones;
  ordered_json slots = ordered_json::array();
  std::vector<std::string> seen;
  for (const RigPart& p : rig.parts) {
    // A slot is written once, at its first part, which also supplies the attachment shown at the
    // start. The alternates are added to the skin below.
    if (std::find(seen.begin(), seen.end(), p.slot) != seen.end()) continue;
    seen.push_back(p.slot);
    slots.push_back({{"name", p.slot}, {"bone", p.bone}, {"attachment", p.attachment}, {"color", "ffffffff"}});
  }
  j["slots"] = slots;
  ordered_json def = ordered_json::object(), skin = ordered_json::object();
  std::string skinName = ch.skinName;
  // Trims spaces and tabs at both ends. For a blank name the first search returns npos and the
  // whole string is erased; the second then gives npos + 1 = 0, which does no harm on an empty
  // string.
  skinName.erase(0, skinName.find_first_not_of(" \t"));
  skinName.erase(skinName.find_last_not_of(" \t") + 1);
  for (const RigPart& p : rig.parts) {
    ordered_json att = {{"type", "region"}, {"region", p.sprite}, {"x", p.x}, {"y", p.y}, {"rotation", 0},
                        {"scaleX", 1}, {"scaleY", 1}, {"width", p.w}, {"height", p.h}, {"color", "ffffffff"}};
    // The shadow is the same for the whole level and goes into the default skin; the character's
    // own parts go into its named skin.
    ordered_json& target = p.slot == "shadow" ? def : skin;
    target[p.slot][p.attachment] = att;
  }
  j["skins"] = ordered_json::array({{{"name", "default"}, {"attachments", def}},
                                    {{"name", skinName}, {"attachments", skin}}});
  ordered_json anims = ordered_json::array();
  anims.push_back(IdleAnimation(level, ch));
  // One dance for each sound variant, after the idle animation. Notes are matched by position, and
  // a variant without a list dances to an empty one.
  for (size_t v = 0; v < ch.animSoundConfig.size(); ++v)
    anims.push_back(DanceAnimation(level, ch, ch.animSoundConfig[v], v < notes.size() ? notes[v] : std::vector<NoteEvent>{}));
  j["animations"] = anims;
  return j;
}

// ---- atlas ---------------------------------------------------------------------------

ordered_json AtlasBuilder::Write(const std::string& dir) const {
  struct Place { int x, y; };
  // Places are stored by the sprite's own index. Packing can then go by height while drawing and
  // the JSON keep the order in which the sprites were added.
  std::vector<Place> at(sprites_.size());
  // Shelf packing, tallest first (stable, so the same sources give the same layout).
  std::vector<size_t> order(sprites_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sprites_[a].h > sprites_[b].h; });
  const int pad = 2;
  int x = pad, y = pad, shelf = 0, width = width_;
  // Widens the atlas if needed, so that the widest sprite fits on an empty shelf: 1920 needs 1924
  // with its padding.
  for (const SpriteDef& s : sprites_) width = std::max(width, s.w + 2 * pad);
  for (size_t i : order) {
    const SpriteDef& s = sprites_[i];
    // Starts a new shelf when the sprite and its padding no longer fit. At width 256, sprites 128,
    // 96 and 96 wide go to x 2, x 132, and then, since 230 + 96 + 2 is too much, to x 2 on the
    // next shelf.
    if (x + s.w + pad > width) { x = pad; y += shelf + pad; shelf = 0; }
    at[i] = {x, y};
    x += s.w + pad;
    shelf = std::max(shelf, s.h);
  }
  // Rounds the height up to a multiple of 4: 262 becomes (262 + 3) / 4 = 66, times 4 = 264. The
  // width is not rounded.
  const int height = (y + shelf + pad + 3) / 4 * 4;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surf);
  ordered_json sprites = ordered_json::array();
  for (size_t i = 0; i < sprites_.size(); ++i) {
    const SpriteDef& s = sprites_[i];
    // Line caps, dashes, colours and moves made by one sprite end with it, so a draw function can
    // count on cairo's default state.
    cairo_save(cr);
    // The clip stops a drawing that runs over its own size from staining its neighbours.
    cairo_rectangle(cr, at[i].x, at[i].y, s.w, s.h);
    cairo_clip(cr);
    cairo_translate(cr, at[i].x, at[i].y);
    // The path is not part of what save and restore cover, so an empty one is made sure of before
    // the sprite is drawn.
    cairo_new_path(cr);
    s.draw(cr);
    cairo_restore(cr);
    ordered_json sj = {{"name", s.name}, {"x", at[i].x}, {"y", at[i].y}, {"w", s.w}, {"h", s.h},
                       {"pivot", {s.pivot[0], s.pivot[1]}},
                       {"border", {s.border[0], s.border[1], s.border[2], s.border[3]}}, {"ppu", 100}};
    sprites.push_back(sj);
  }
  cairo_destroy(cr);
  const std::string png = dir + "/" + name_ + ".png";
  // The image is written before the JSON, so a failure here throws before a description of a
  // missing picture is written.
  if (!WritePng(surf, png))
    throw ContentError(png + ": cannot write");
  cairo_surface_destroy(surf);
  ordered_json j = {{"image", name_ + ".png"}, {"width", width}, {"height", height}, {"sprites", sprites}};
  std::ofstream(dir + "/" + name_ + ".json") << j.dump(1) << "\n";
  return j;
}

// ---- UI -------------------------------------------------------------------------------

namespace {

const Rgb kInk = {0.16, 0.1, 0.3}, kWhite = {1, 1, 1};

void RoundButton(cairo_t* cr, double s, Rgb c) {
  // A dark ellipse slightly lower than the face makes the button look raised. At size 96 it ends
  // at y 94 and the face at y 88, which leaves a 6-unit lip showing below.
  Ellipse(cr, s / 2, s / 2 + 4, s / 2 - 4, s / 2 - 6);
  Set(cr, Dark(c, 0.5));
  cairo_fill(cr);
  Ellipse(cr, s / 2, s / 2 - 1, s / 2 - 5, s / 2 - 7);
  VGradient(cr, 0, s, Light(c, 0.3), c);
  cairo_fill(cr);
  Ellipse(cr, s / 2, s * 0.3, s * 0.3, s * 0.12);
  Set(cr, kWhite, 0.25);
  cairo_fill(cr);
}

void Glyph(cairo_t* cr, const std::string& g, double s) {
  // Coordinates are hundredths of the button's size, so one set of numbers serves the different
  // button sizes. An unknown name draws nothing.
  const double c = s / 2, u = s / 100;
  Set(cr, kWhite);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 9 * u);
  // `dir` is 1 for right and -1 for left. The base lies 0.45 and the tip 0.55 of the height from
  // x: with a size of 100, "play" runs from 33.2 to 77.2.
  auto tri = [&](double x, double dir, double h) {
    cairo_move_to(cr, x - dir * h * 0.45, c - h / 2);
    cairo_line_to(cr, x + dir * h * 0.55, c);
    cairo_line_to(cr, x - dir * h * 0.45, c + h / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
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
  // Takes the colour that is current. The callers that want a red cross set it first; for "mute"
  // and "close" it stays white.
  auto cross = [&](double x, double y, double r) {
    cairo_move_to(cr, x - r, y - r); cairo_line_to(cr, x + r, y + r);
    cairo_move_to(cr, x + r, y - r); cairo_line_to(cr, x - r, y + r);
    cairo_stroke(cr);
  };
  if (g == "play") tri(c + 3 * u, 1, 44 * u);
  else if (g == "pause") { RoundRect(cr, c - 20 * u, c - 22 * u, 13 * u, 44 * u, 4 * u); RoundRect(cr, c + 7 * u, c - 22 * u, 13 * u, 44 * u, 4 * u); cairo_fill(cr); }
  else if (g == "next") { tri(c - 8 * u, 1, 34 * u); tri(c + 14 * u, 1, 34 * u); }
  else if (g == "prev") { tri(c + 8 * u, -1, 34 * u); tri(c - 14 * u, -1, 34 * u); }
  else if (g == "music_on" || g == "music_off") {
    // a beamed pair of notes
    cairo_move_to(cr, c - 16 * u, c + 18 * u); cairo_line_to(cr, c - 16 * u, c - 22 * u);
    cairo_line_to(cr, c + 22 * u, c - 30 * u); cairo_line_to(cr, c + 22 * u, c + 10 * u);
    cairo_stroke(cr);
    Ellipse(cr, c - 24 * u, c + 20 * u, 11 * u, 9 * u); cairo_fill(cr);
    Ellipse(cr, c + 14 * u, c + 12 * u, 11 * u, 9 * u); cairo_fill(cr);
    if (g == "music_off") { Set(cr, {0.95, 0.3, 0.35}); cross(c, c, 30 * u); }
  } else if (g == "sfx_on") {
    speaker();
    // An arc is joined to the current point by a line if there is one. The fill in `speaker` and
    // the stroke after the first wave clear the path, so the waves stay separate.
    cairo_arc(cr, c + 6 * u, c, 16 * u, -0.8, 0.8); cairo_stroke(cr);
    cairo_arc(cr, c + 6 * u, c, 28 * u, -0.8, 0.8); cairo_stroke(cr);
  } else if (g == "mute" || g == "sfx_off") {
    speaker();
    cross(c + 24 * u, c, 10 * u);
  } else if (g == "preview") {  // headphones
    cairo_arc(cr, c, c + 4 * u, 27 * u, kPi, 2 * kPi); cairo_stroke(cr);
    RoundRect(cr, c - 34 * u, c + 2 * u, 16 * u, 26 * u, 6 * u);
    RoundRect(cr, c + 18 * u, c + 2 * u, 16 * u, 26 * u, 6 * u);
    cairo_fill(cr);
  } else if (g == "remove") {  // bin
    RoundRect(cr, c - 20 * u, c - 12 * u, 40 * u, 40 * u, 6 * u); cairo_fill(cr);
    cairo_move_to(cr, c - 26 * u, c - 20 * u); cairo_line_to(cr, c + 26 * u, c - 20 * u); cairo_stroke(cr);
    cairo_move_to(cr, c - 8 * u, c - 28 * u); cairo_line_to(cr, c + 8 * u, c - 28 * u); cairo_stroke(cr);
  } else if (g == "close") cross(c, c, 20 * u);
  else if (g == "settings") {
    for (int k = 0; k < 8; ++k) {
      cairo_save(cr);
      cairo_translate(cr, c, c);
      // Each tooth is turned from the unrotated state by a multiple of 45 degrees; without the
      // save around it the turns would add up.
      cairo_rotate(cr, k * kPi / 4);
      cairo_rectangle(cr, -7 * u, -34 * u, 14 * u, 16 * u);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    cairo_arc(cr, c, c, 22 * u, 0, 2 * kPi); cairo_fill(cr);
    // The hole is painted, not cut out, in a blue close to that of the settings button. On a
    // button of another colour it would show as a blue dot.
    cairo_arc(cr, c, c, 9 * u, 0, 2 * kPi); Set(cr, {0.3, 0.55, 0.95}); cairo_fill(cr);
  } else if (g == "tutorial") Text(cr, "?", c, c, 62 * u, kWhite);
  else if (g == "reset") {
    // Sweeps 1.8 pi, or 324 degrees, and leaves a gap at the top, where the arrowhead stands at
    // the arc's beginning.
    cairo_arc(cr, c, c, 24 * u, -kPi * 0.35, kPi * 1.45); cairo_stroke(cr);
    cairo_move_to(cr, c + 8 * u, c - 38 * u); cairo_line_to(cr, c + 28 * u, c - 24 * u); cairo_line_to(cr, c + 6 * u, c - 12 * u);
    cairo_close_path(cr); cairo_fill(cr);
  } else if (g == "vibrate_on" || g == "vibrate_off") {
    RoundRect(cr, c - 13 * u, c - 26 * u, 26 * u, 52 * u, 6 * u); cairo_fill(cr);
    if (g == "vibrate_on") {
      for (int s : {-1, 1}) { cairo_move_to(cr, c + s * 24 * u, c - 12 * u); cairo_line_to(cr, c + s * 24 * u, c + 12 * u); cairo_stroke(cr);
        cairo_move_to(cr, c + s * 34 * u, c - 6 * u); cairo_line_to(cr, c + s * 34 * u, c + 6 * u); cairo_stroke(cr); }
    } else {
      Set(cr, {0.95, 0.3, 0.35}); cross(c, c, 30 * u);
    }
  } else if (g == "reminder_on" || g == "reminder_off") {  // a bell
    cairo_arc(cr, c, c - 4 * u, 20 * u, kPi, 2 * kPi);
    // Continues from the right end of the dome, so dome, sides and lower edge become one closed
    // shape.
    cairo_line_to(cr, c + 26 * u, c + 20 * u); cairo_line_to(cr, c - 26 * u, c + 20 * u);
    cairo_close_path(cr); cairo_fill(cr);
    Ellipse(cr, c, c + 27 * u, 7 * u, 6 * u); cairo_fill(cr);
    if (g == "reminder_off") { Set(cr, {0.95, 0.3, 0.35}); cross(c, c, 30 * u); }
  } else if (g == "record") {  // a red dot in a white ring
    cairo_arc(cr, c, c, 30 * u, 0, 2 * kPi); cairo_stroke(cr);
    cairo_arc(cr, c, c, 20 * u, 0, 2 * kPi); Set(cr, {0.95, 0.22, 0.27}); cairo_fill(cr);
  } else if (g == "lock") {
    cairo_arc(cr, c, c - 8 * u, 16 * u, kPi, 2 * kPi); cairo_stroke(cr);
    RoundRect(cr, c - 24 * u, c - 8 * u, 48 * u, 36 * u, 8 * u); cairo_fill(cr);
    // A triangle pointing right, like the play sign, is painted over the lock's body.
    Set(cr, {0.95, 0.55, 0.15});
    cairo_move_to(cr, c - 6 * u, c + 1 * u); cairo_line_to(cr, c + 10 * u, c + 10 * u); cairo_line_to(cr, c - 6 * u, c + 19 * u);
    cairo_close_path(cr); cairo_fill(cr);
  }
}

DrawFn Button(const std::string& glyph, int s, Rgb c) {
  // Captures by value, as the closure runs long after the arguments are gone. The size has to
  // equal the width and height given to the sprite, or the button is cut off or sits off centre.
  return [=](cairo_t* cr) { RoundButton(cr, s, c); Glyph(cr, glyph, s); };
}

// A sliced panel: rounded, with a rim and a soft inner highlight.
DrawFn Panel(int w, int h, int r, Rgb fill, Rgb rim, double rimW) {
  return [=](cairo_t* cr) {
    // The shadow is the same shape 3 units lower. The height allows for it: at 256 with a rim of 8
    // it ends at 8 + 243 = 251, inside the sprite.
    RoundRect(cr, rimW / 2 + 1, rimW / 2 + 4, w - rimW - 2, h - rimW - 5, r);
    Set(cr, Dark(rim, 0.4), 0.6);
    cairo_fill(cr);
    RoundRect(cr, rimW / 2 + 1, rimW / 2 + 1, w - rimW - 2, h - rimW - 5, r);
    VGradient(cr, 0, h, Light(fill, 0.15), fill);
    cairo_fill_preserve(cr);
    Set(cr, rim);
    cairo_set_line_width(cr, rimW);
    cairo_stroke(cr);
  };
}

// Declared early because AddUiSprites uses it for the menu cards, while its body needs the scene
// painter that comes later.
void DrawModeIcon(cairo_t* cr, const LevelSrc& l, int w, int h);

}  // namespace

void AddUiSprites(AtlasBuilder& a, const ContentSources& c) {
  // The closures below copy these colours, since the locals are gone by the time the sprites are
  // drawn.
  const Rgb green = Hex("#3fcf6e"), blue = Hex("#3d8bff"), orange = Hex("#ffa53d"), red = Hex("#ff5a5f"),
            purple = Hex("#8f5bff"), cream = Hex("#fff4de");
  a.Add({"btn_play", 128, 128, Button("play", 128, green), {0.5, 0.5}, {}});
  a.Add({"btn_pause", 128, 128, Button("pause", 128, green), {0.5, 0.5}, {}});
  a.Add({"btn_prev", 96, 96, Button("prev", 96, blue), {0.5, 0.5}, {}});
  a.Add({"btn_next", 96, 96, Button("next", 96, blue), {0.5, 0.5}, {}});
  a.Add({"btn_mute", 96, 96, Button("mute", 96, orange), {0.5, 0.5}, {}});
  a.Add({"btn_preview", 96, 96, Button("preview", 96, purple), {0.5, 0.5}, {}});
  a.Add({"btn_remove", 96, 96, Button("remove", 96, red), {0.5, 0.5}, {}});
  a.Add({"btn_close", 96, 96, Button("close", 96, red), {0.5, 0.5}, {}});
  a.Add({"btn_settings", 112, 112, Button("settings", 112, blue), {0.5, 0.5}, {}});
  a.Add({"btn_tutorial", 112, 112, Button("tutorial", 112, orange), {0.5, 0.5}, {}});
  a.Add({"btn_reset", 112, 112, Button("reset", 112, purple), {0.5, 0.5}, {}});
  a.Add({"btn_record", 112, 112, Button("record", 112, Hex("#4a4466")), {0.5, 0.5}, {}});
  // Lit over the record button's dot while a take is armed or running.
  a.Add({"rec_dot", 48, 48, [](cairo_t* cr) {
           // The record glyph's dot has a radius of 20 * 1.12 = 22.4 on its 112-wide button, so
           // the 23-unit halo covers it.
           Ellipse(cr, 24, 24, 23, 23);
           Set(cr, {1, 0.45, 0.45}, 0.45);
           cairo_fill(cr);
           Ellipse(cr, 24, 24, 17, 17);
           Set(cr, {1, 0.3, 0.32});
           cairo_fill(cr);
           Ellipse(cr, 20, 19, 6, 4);
           Set(cr, kWhite, 0.6);
           cairo_fill(cr);
         }, {0.5, 0.5}, {}});
  for (const char* g : {"music_on", "music_off", "sfx_on", "sfx_off", "vibrate_on", "vibrate_off", "reminder_on",
                        "reminder_off"}) {
    // The names with "_off" do not contain "_on", so this substring test is enough. Switched-off
    // buttons get a grey face besides their crossed glyph.
    const bool on = std::string(g).find("_on") != std::string::npos;
    a.Add({std::string("icon_") + g, 96, 96, Button(g, 96, on ? green : Hex("#9aa0b4")), {0.5, 0.5}, {}});
  }
  a.Add({"icon_mute", 72, 72, [=](cairo_t* cr) {
           Ellipse(cr, 36, 36, 33, 33);
           Set(cr, Dark(red, 0.2));
           cairo_fill(cr);
           Glyph(cr, "mute", 72);
         }, {0.5, 0.5}, {}});
  // The rating popup's star, lit and dark (the lit one is drawn over the dark one).
  for (const bool lit : {true, false}) {
    a.Add({lit ? "star_on" : "star_off", 128, 128, [=](cairo_t* cr) {
             for (int k = 0; k < 10; ++k) {
               // A star reaches 58 up but just 58 * cos 36, about 47, down. Centring it at y 68
               // instead of 64 makes it run from 10 to 115, so it looks centred.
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
           }, {0.5, 0.5}, {}});
  }
  a.Add({"badge_ad", 110, 60, [=](cairo_t* cr) {
           RoundRect(cr, 3, 3, 104, 54, 18);
           VGradient(cr, 0, 60, Light(orange, 0.2), Dark(orange, 0.1));
           cairo_fill_preserve(cr);
           Set(cr, kWhite);
           cairo_set_line_width(cr, 4);
           cairo_stroke(cr);
           Text(cr, "AD", 55, 30, 30, kWhite, true, 5, Dark(orange, 0.5));
         }, {0.5, 0.5}, {}});
  a.Add({"lock_ad", 160, 160, [=](cairo_t* cr) {
           // Has the same outline as the character icon's tile, so it dims exactly that tile when
           // laid over it.
           RoundRect(cr, 6, 6, 148, 148, 34);
           Set(cr, {0.08, 0.06, 0.16}, 0.55);
           cairo_fill(cr);
           cairo_save(cr);
           cairo_translate(cr, 32, 24);
           RoundButton(cr, 96, orange);
           Glyph(cr, "lock", 96);
           cairo_restore(cr);
         }, {0.5, 0.5}, {}});
  a.Add({"slot_placeholder", 220, 220, [=](cairo_t* cr) {
           Ellipse(cr, 110, 188, 96, 24);
           Set(cr, kInk, 0.25);
           cairo_fill(cr);
           const double dash[] = {18, 12};
           cairo_set_dash(cr, dash, 2, 0);
           Ellipse(cr, 110, 105, 82, 82);
           Set(cr, kWhite, 0.18);
           cairo_fill_preserve(cr);
           Set(cr, kWhite, 0.85);
           cairo_set_line_width(cr, 7);
           cairo_stroke(cr);
           // Dashes apply to later strokes as well, so they are switched off before the plus is
           // drawn.
           cairo_set_dash(cr, nullptr, 0, 0);
           cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
           cairo_set_line_width(cr, 12);
           cairo_move_to(cr, 110, 78); cairo_line_to(cr, 110, 132);
           cairo_move_to(cr, 83, 105); cairo_line_to(cr, 137, 105);
           cairo_stroke(cr);
         }, {0.5, 0.5}, {}});
  a.Add({"slot_base", 280, 80, [=](cairo_t* cr) {
           Ellipse(cr, 140, 44, 134, 30);
           Set(cr, kInk, 0.35);
           cairo_fill(cr);
           Ellipse(cr, 140, 36, 130, 28);
           VGradient(cr, 8, 64, Hex("#ffe27a"), Hex("#f0a63a"));
           cairo_fill_preserve(cr);
           Set(cr, Dark(Hex("#f0a63a"), 0.4));
           cairo_set_line_width(cr, 4);
           cairo_stroke(cr);
         }, {0.5, 0.5}, {}});
  // An empty slot's one drop target: a dashed ring with a "+" lying on the pad, in the pad's
  // perspective, so it reads as the pad's own mark rather than a second target above it.
  a.Add({"slot_ring", 260, 120, [=](cairo_t* cr) {
           const double dash[] = {16, 11};
           cairo_set_dash(cr, dash, 2, 0);
           // Flattened to 112 x 42 so that the ring looks as if it lay on the floor.
           Ellipse(cr, 130, 60, 112, 42);
           Set(cr, kWhite, 0.22);
           cairo_fill_preserve(cr);
           Set(cr, kWhite, 0.9);
           cairo_set_line_width(cr, 6);
           cairo_stroke(cr);
           cairo_set_dash(cr, nullptr, 0, 0);
           cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
           cairo_set_line_width(cr, 10);
           cairo_move_to(cr, 130, 40); cairo_line_to(cr, 130, 80);
           cairo_move_to(cr, 100, 60); cairo_line_to(cr, 160, 60);
           Set(cr, kWhite, 0.95);
           cairo_stroke(cr);
         }, {0.5, 0.5}, {}});
  // The light a sounding performer stands in: a soft oval, brightest in the middle.
  a.Add({"slot_glow", 300, 90, [](cairo_t* cr) {
           cairo_save(cr);
           cairo_translate(cr, 150, 45);
           // Squashing the axes flattens gradient and circle together: the radius of 148 becomes
           // about 44 in height, which fits the 90-high sprite.
           cairo_scale(cr, 1, 0.3);
           cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 148);
           cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.95);
           cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 0.45);
           cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
           cairo_set_source(cr, p);
           cairo_arc(cr, 0, 0, 148, 0, 2 * kPi);
           cairo_fill(cr);
           cairo_pattern_destroy(p);
           cairo_restore(cr);
         }, {0.5, 0.5}, {}});
  // Over the record button while a take is armed or running: pressing it again stops.
  a.Add({"rec_stop", 112, 112, [=](cairo_t* cr) {
           // Made at the size of the record button, which it has to cover.
           RoundButton(cr, 112, red);
           RoundRect(cr, 36, 34, 40, 40, 8);
           Set(cr, kWhite);
           cairo_fill(cr);
         }, {0.5, 0.5}, {}});
  a.Add({"loading_bar_bg", 900, 56, Panel(900, 56, 26, Hex("#2a1f55"), kWhite, 5), {0.5, 0.5}, {28, 28, 28, 28}});
  a.Add({"loading_bar_fill", 900, 56, [=](cairo_t* cr) {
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
         }, {0.5, 0.5}, {28, 28, 28, 28}});
  a.Add({"loading_icon", 160, 160, [=](cairo_t* cr) {
           // a beamed double note with a smile
           Set(cr, kWhite);
           cairo_set_line_width(cr, 12);
           cairo_move_to(cr, 58, 120); cairo_line_to(cr, 58, 34); cairo_line_to(cr, 128, 22); cairo_line_to(cr, 128, 104);
           cairo_stroke(cr);
           Ellipse(cr, 42, 122, 26, 20); cairo_fill(cr);
           Ellipse(cr, 112, 106, 26, 20); cairo_fill(cr);
           Set(cr, kInk);
           Ellipse(cr, 35, 118, 4, 5); Ellipse(cr, 49, 118, 4, 5); cairo_fill(cr);
           cairo_set_line_width(cr, 3);
           // With y pointing down, the angles from 0.3 to pi - 0.3 run along the lower side of the
           // circle, which gives a smile.
           cairo_arc(cr, 42, 124, 7, 0.3, kPi - 0.3); cairo_stroke(cr);
         }, {0.5, 0.5}, {}});
  // The border of 64 is wider than the corner, which ends at 5 + 48 = 53, so the part that is
  // stretched holds straight edges and no curve. A larger radius needs a larger border.
  a.Add({"panel", 256, 256, Panel(256, 256, 48, cream, Hex("#7a5cff"), 8), {0.5, 0.5}, {64, 64, 64, 64}});
  a.Add({"panel_dark", 256, 256, Panel(256, 256, 40, Hex("#2b2160"), Hex("#8d7bff"), 6), {0.5, 0.5}, {56, 56, 56, 56}});
  a.Add({"popup_frame", 512, 400, [=](cairo_t* cr) {
           // Panel returns a closure, which is run at once here to serve as the backdrop for the
           // title band.
           Panel(512, 400, 64, cream, Hex("#5b3fd9"), 12)(cr);
           RoundRect(cr, 26, 26, 460, 70, 30);
           VGradient(cr, 26, 96, Hex("#8f6bff"), Hex("#6a45f0"));
           cairo_fill(cr);
         }, {0.5, 0.5}, {96, 96, 96, 120}});
  a.Add({"popup_ribbon", 560, 120, [=](cairo_t* cr) {
           // Mirrored tails: each begins 10 units inside the ribbon's end, which is painted
           // afterwards and hides the joint, and is notched at its outer end.
           for (int s : {-1, 1}) {
             cairo_move_to(cr, 280 + s * 270, 40); cairo_line_to(cr, 280 + s * 230, 40); cairo_line_to(cr, 280 + s * 230, 104);
             cairo_line_to(cr, 280 + s * 270, 104); cairo_line_to(cr, 280 + s * 250, 72); cairo_close_path(cr);
             Set(cr, Dark(red, 0.3)); cairo_fill(cr);
           }
           RoundRect(cr, 40, 16, 480, 80, 20);
           VGradient(cr, 16, 96, Light(red, 0.2), red);
           cairo_fill(cr);
         }, {0.5, 0.5}, {80, 0, 80, 0}});
  a.Add({"player_bar_bg", 1100, 130, Panel(1100, 130, 52, Hex("#2b2160"), Hex("#ffd166"), 6), {0.5, 0.5}, {64, 64, 64, 64}});
  a.Add({"progress_bg", 600, 22, Panel(600, 22, 10, Hex("#15103a"), Hex("#15103a"), 2), {0.5, 0.5}, {11, 11, 11, 11}});
  a.Add({"progress_fill", 600, 22, [=](cairo_t* cr) {
           RoundRect(cr, 2, 2, 596, 18, 9);
           VGradient(cr, 0, 22, Hex("#ffe066"), Hex("#ff9f1c"));
           cairo_fill(cr);
         }, {0.5, 0.5}, {11, 11, 11, 11}});
  a.Add({"btn_wide_green", 400, 130, Panel(400, 130, 50, green, Dark(green, 0.5), 6), {0.5, 0.5}, {60, 60, 60, 60}});
  a.Add({"btn_wide_orange", 400, 130, Panel(400, 130, 50, orange, Dark(orange, 0.5), 6), {0.5, 0.5}, {60, 60, 60, 60}});
  a.Add({"btn_wide_purple", 400, 130, Panel(400, 130, 50, purple, Dark(purple, 0.5), 6), {0.5, 0.5}, {60, 60, 60, 60}});
  a.Add({"mode_frame", 380, 260, Panel(380, 260, 40, kWhite, Hex("#ffd166"), 10), {0.5, 0.5}, {56, 56, 56, 56}});
  a.Add({"stage_backdrop_dim", 64, 64, [](cairo_t* cr) { cairo_rectangle(cr, 0, 0, 64, 64); cairo_set_source_rgba(cr, 0.05, 0.03, 0.12, 0.6); cairo_fill(cr); }, {0.5, 0.5}, {8, 8, 8, 8}});
  a.Add({"logo", 900, 320, [=](cairo_t* cr) {
           const char* word1 = "Grooble";
           cairo_save(cr);
           cairo_translate(cr, 450, 130);
           // Turning after the move to the word's centre tilts it on the spot; the restore brings
           // the upright axes back for the second line.
           cairo_rotate(cr, -0.05);
           Text(cr, word1, 0, 0, 150, Hex("#ffd166"), true, 26, Hex("#3a1f8f"));
           cairo_restore(cr);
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
             Ellipse(cr, 450 + s * 380, 250, 30, 22);
             cairo_fill(cr);
             cairo_rectangle(cr, 450 + s * 380 + 20, 150, 10, 100);
             cairo_fill(cr);
           }
         }, {0.5, 0.5}, {}});
  // The closure refers to the level inside `c`, so the content sources must outlive the writing of
  // the atlas.
  for (const LevelSrc& l : c.levels)
    a.Add({l.iconSelectMode, 320, 320, [&l](cairo_t* cr) { DrawModeIcon(cr, l, 320, 320); }, {0.5, 0.5}, {}});  // the menu card's square
}

// ---- backgrounds and effects ------------------------------------------------------------

namespace {

struct Theme { Rgb skyTop, skyBottom, ground, accent, deco; };
// Names other than "night" and "space" get the day colours. DrawScene also compares the palette
// name itself to choose its shapes, so a new palette has to be added in both places.
Theme ThemeOf(const std::string& p) {
  if (p == "night") return {Hex("#1b1446"), Hex("#5b3f8f"), Hex("#2c2456"), Hex("#ffb86b"), Hex("#ffe9a8")};
  if (p == "space") return {Hex("#050a24"), Hex("#2a1360"), Hex("#1d1140"), Hex("#3df2ff"), Hex("#ff4fd8")};
  return {Hex("#5ec8ff"), Hex("#c8f1ff"), Hex("#6fd36a"), Hex("#ffcf4a"), Hex("#ffffff")};
}

void DrawScene(cairo_t* cr, const LevelSrc& l, int w, int h) {
  const Theme t = ThemeOf(l.palette);
  cairo_rectangle(cr, 0, 0, w, h);
  VGradient(cr, 0, h, t.skyTop, t.skyBottom);
  cairo_fill(cr);
  // Clouds, stars and buildings come from a hash of the mode's id, so a level's menu card and
  // combo backdrops repeat the layout of its main scene.
  const uint64_t seed = Hash(l.modeId);
  // Positions are written for a 1920 x 1080 picture and scaled to the real size. Round things use
  // the horizontal scale for both radii, or they would turn oval on the square menu card.
  const double sx = w / 1920.0, sy = h / 1080.0;
  if (l.palette == "day") {
    Ellipse(cr, 1580 * sx, 190 * sy, 110 * sx, 110 * sx);
    Set(cr, t.accent);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {  // clouds
      const double cx = (200 + 380 * i + (seed >> (i * 7)) % 120) * sx, cy = (140 + (seed >> (i * 5)) % 160) * sy;
      // Four overlapping puffs, 55 apart and alternately raised, share one path, so the
      // translucent white shows no darker seams where they overlap.
      for (int k = 0; k < 4; ++k) Ellipse(cr, cx + (k - 1.5) * 55 * sx, cy + (k % 2 ? -20 : 5) * sy, 62 * sx, 44 * sy);
      Set(cr, kWhite, 0.9);
      cairo_fill(cr);
    }
    for (int i = 0; i < 4; ++i) {  // hills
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
      // The product may overflow, which simply wraps for unsigned numbers. Different bit ranges of
      // it give x, y, radius and opacity, so these do not visibly depend on one another.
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
      const double x = i * 170 * sx, bw = 150 * sx, bh = (180 + (seed >> (i * 3)) % 260) * sy;
      // The block reaches 10 units below the picture: from h - 240 - bh, a height of bh + 250 ends
      // at h + 10. That hides its lower rounded corners.
      RoundRect(cr, x, h - 240 * sy - bh, bw, bh + 250 * sy, l.palette == "space" ? 70 * sx : 8 * sx);
      Set(cr, Mix(t.ground, t.skyTop, 0.3));
      cairo_fill(cr);
      if (l.palette == "night")
        for (int k = 0; k < 6; ++k) {
          // A set bit leaves a window dark, so neighbouring buildings show shifted versions of one
          // light pattern.
          if ((seed >> ((i + k) % 60)) & 1) continue;
          cairo_rectangle(cr, x + (20 + (k % 3) * 42) * sx, h - 220 * sy - bh + (30 + k / 3 * 60) * sy, 22 * sx, 30 * sy);
          Set(cr, t.accent, 0.8);
          cairo_fill(cr);
        }
    }
  }
}

void DrawFloor(cairo_t* cr, const Theme& t, int w, int h) {
  // spotlights
  for (int i = 0; i < 5; ++i) {
    // Beams stand in the middle of five equal strips. They reach down to three quarters of the
    // height, but the floor painted next covers their lower part.
    const double x = (i + 0.5) * w / 5.0;
    cairo_move_to(cr, x - 30, 0);
    cairo_line_to(cr, x + 30, 0);
    cairo_line_to(cr, x + 170, h * 0.75);
    cairo_line_to(cr, x - 170, h * 0.75);
    cairo_close_path(cr);
    Set(cr, t.deco, 0.08);
    cairo_fill(cr);
  }
  cairo_move_to(cr, 0, h * 0.45);
  // The control points lie higher than the ends, so the edge bulges upwards to just under 0.4 of
  // the height in the middle. Above it the sprite stays transparent except for the beams.
  cairo_curve_to(cr, w * 0.3, h * 0.38, w * 0.7, h * 0.38, w, h * 0.45);
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  VGradient(cr, h * 0.4, h, Mix(t.accent, t.ground, 0.55), Dark(t.ground, 0.4));
  cairo_fill(cr);
  cairo_move_to(cr, 0, h * 0.45);
  // The same curve again, this time left open: stroking the closed floor shape would draw a line
  // down the sides and along the bottom too.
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
// Repeats the four family colours from IconTile, so a change there has to be made here as well.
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
    // Taking the remainder by the size given keeps stars on the canvas, in its upper two thirds.
    const double x = v % w, y = (v >> 20) % (h * 2 / 3), r = 1 + (v >> 40) % 3;
    Ellipse(cr, x, y, r, r);
    Set(cr, t.deco, 0.35 + ((v >> 50) % 40) / 100.0);
    cairo_fill(cr);
  }
  for (int i = 0; i < 4; ++i) {  // spotlight beams from the top, crossing the stage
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
  cairo_rectangle(cr, 0, 0, w, h * 0.05);  // the valance
  Set(cr, Hex("#8a2457"));
  cairo_fill(cr);
  const int flags = 18;  // the garland sags between the curtains
  const double gy = h * 0.17, sag = h * 0.05, gx0 = w * 0.07, gx1 = w * 0.93;  // under the top bar
  cairo_move_to(cr, gx0, gy);
  // Control points at the thirds and 4/3 of the sag make the curve hang exactly `sag` in the
  // middle: at a height of 720, 36 units below 122.4. It equals 4 * sag * u * (1 - u), the formula
  // that places the flags below, so they hang on the string.
  cairo_curve_to(cr, gx0 + (gx1 - gx0) / 3, gy + sag * 4.0 / 3, gx0 + 2 * (gx1 - gx0) / 3, gy + sag * 4.0 / 3, gx1, gy);
  Set(cr, t.deco, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (int i = 0; i < flags; ++i) {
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
    // The remainder needs whole numbers, hence the cast. At 600 high the edge is 372, so bubble
    // centres lie between 0 and 371.
    const double x = v % w, y = (v >> 20) % static_cast<uint64_t>(edge), r = 12 + (v >> 36) % 46;
    Ellipse(cr, x, y, r, r);
    Set(cr, kFamilyColours[i % 4], 0.12);
    cairo_fill(cr);
  }
  cairo_move_to(cr, w * 0.5 - 40, 0);
  cairo_line_to(cr, w * 0.5 + 40, 0);
  // The beam is drawn past the floor's edge and then covered by the opaque floor, so it ends
  // cleanly at the edge.
  cairo_line_to(cr, w * 0.5 + w * 0.13, edge + h * 0.1);
  cairo_line_to(cr, w * 0.5 - w * 0.13, edge + h * 0.1);
  cairo_close_path(cr);
  Set(cr, t.deco, 0.1);
  cairo_fill(cr);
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
    // A board's distance from the middle is scaled by 0.45 at the back and 1.6 at the front. At
    // 1400 wide the first goes from x 420 to -296, so it leaves the picture at the side.
    cairo_move_to(cr, w * 0.5 + (x - w * 0.5) * 0.45, edge);
    cairo_line_to(cr, x + (x - w * 0.5) * 0.6, h);
    Set(cr, Dark(t.ground, 0.6), 0.35);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
}

void DrawModeIcon(cairo_t* cr, const LevelSrc& l, int w, int h) {
  cairo_save(cr);
  RoundRect(cr, 4, 4, w - 8, h - 8, 32);
  cairo_clip(cr);
  DrawScene(cr, l, w, h);
  if (!l.levelItems.empty()) {
    // A card 320 high would allow 0.64 and is held at 0.62; smaller cards shrink the figures along
    // with them.
    const double scale = std::min(0.62, h / 500.0);
    DrawCharacter(cr, l, l.levelItems[0], w * 0.28, h - 18, scale);
    // The first character and the one halfway through the list stand on the card. With a single
    // one, 1 / 2 is 0 and it appears twice.
    DrawCharacter(cr, l, l.levelItems[l.levelItems.size() / 2], w * 0.72, h - 18, scale);
  }
  // The clip ends before the frame is drawn, so the frame's full width shows.
  cairo_restore(cr);
  RoundRect(cr, 4, 4, w - 8, h - 8, 32);
  Set(cr, kWhite);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
}

}  // namespace

void AddBackgroundSprites(AtlasBuilder& a, const LevelSrc& l, int index) {
  // The index must be within the level's list of backgrounds; it is not checked here. The first
  // entry is the full scene, later ones the low strip of stage floor.
  const std::string& name = l.levelBackgroundMode[index];
  if (index == 0)
    a.Add({name, 1920, 1080, [&l](cairo_t* cr) { DrawScene(cr, l, 1920, 1080); }, {0.5, 0.5}, {}});
  else
    a.Add({name, 1920, 420, [&l](cairo_t* cr) { DrawStageFloor(cr, l, 1920, 420); }, {0.5, 0.5}, {}});
}

void AddComboSprites(AtlasBuilder& a, const LevelSrc& l) {
  // Small and upscaled on the stage: soft shapes and washes survive it, the download stays light.
  constexpr int kW = 480, kH = 270;
  // The closures refer to the level and to the combo inside it, so neither may move or go away
  // before the atlas is written.
  for (const ComboSrc& k : l.combos)
    a.Add({ComboBackdropSprite(k), kW, kH, [&l, &k](cairo_t* cr) {
             cairo_save(cr);
             DrawScene(cr, l, kW, kH);
             cairo_restore(cr);
             const Rgb sky = Hex(k.sky), light = Hex(k.light);
             cairo_rectangle(cr, 0, 0, kW, kH);  // the level's scene under the combo's own sky
             Set(cr, sky, 0.55);
             cairo_fill(cr);
             const uint64_t seed = Hash(k.id);
             for (int b = 0; b < 5; ++b) {  // stage beams fanning down from the top
               const double x = kW * (0.1 + 0.2 * b), spread = 40 + (seed >> (b * 5)) % 50;
               cairo_move_to(cr, x - 10, 0);
               cairo_line_to(cr, x + 10, 0);
               // The shift by (b - 2) * 60 makes the outer beams lean outwards while the middle
               // one hangs straight.
               cairo_line_to(cr, x + spread + (b - 2) * 60, kH);
               cairo_line_to(cr, x - spread + (b - 2) * 60, kH);
               cairo_close_path(cr);
               Set(cr, light, 0.22);
               cairo_fill(cr);
             }
             for (int i = 0; i < 40; ++i) {  // confetti in the two colours
               // Two halves, one from the hash and one from the index, are added, so x stays below
               // 480. The index part spreads the dots even where the shifted hash repeats after
               // 13.
               const double x = (seed >> (i % 13)) % kW * 0.5 + (i * 97) % kW * 0.5;
               const double y = (i * 53 + (seed >> (i % 11)) % 91) % (kH * 2 / 3);
               Ellipse(cr, x, y, 3 + i % 3, 2 + i % 2);
               Set(cr, i % 2 ? light : Light(sky, 0.6), 0.8);
               cairo_fill(cr);
             }
           }, {0.5, 0.5}, {}});
  a.Add({ComboLightSprite(l), 64, 64, [](cairo_t* cr) {
           // White, so the stage tints it with the combo's light; smooth enough to stretch.
           cairo_pattern_t* p = cairo_pattern_create_radial(32, 32, 0, 32, 32, 32);
           cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
           cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.35);
           cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
           cairo_set_source(cr, p);
           // Painting without a shape is enough: past the radius of 32 the gradient goes on with
           // its last, fully transparent stop, so the corners stay empty.
           cairo_paint(cr);
           cairo_pattern_destroy(p);
         }, {0.5, 0.5}, {}});
}

// Spelled once here, so whoever refers to the sprite by name gets the one that AddComboSprites
// packs.
std::string ComboBackdropSprite(const ComboSrc& combo) { return combo.id + "_backdrop"; }
std::string ComboLightSprite(const LevelSrc& level) { return level.modeId + "_combo_light"; }

void AddMonsterStageSprites(AtlasBuilder& a) {
  a.Add({"beats_backdrop", 1280, 720, [](cairo_t* cr) { DrawBeatsBackdrop(cr, 1280, 720); }, {0.5, 0.5}, {}});
  a.Add({"beats_floor", 1280, 280, [](cairo_t* cr) { DrawFloor(cr, kMonsterTheme, 1280, 280); }, {0.5, 0.5}, {}});
  a.Add({"monster_backdrop", 1400, 600, [](cairo_t* cr) { DrawMonsterBackdrop(cr, 1400, 600); }, {0.5, 0.5}, {}});
}

// Queues the frames and returns the description that lists them, using the same name strings for
// both. The closures copy the frame number and the theme, which are gone when they run.
ordered_json AddVfxSprites(AtlasBuilder& a, const LevelSrc& l) {
  const Theme t = ThemeOf(l.palette);
  ordered_json appear = ordered_json::array(), music = ordered_json::array();
  const int n = 8;
  for (int f = 0; f < n; ++f) {
    const std::string name = "vfx_" + l.modeId + "_appear_" + std::to_string(f);
    appear.push_back(name);
    a.Add({name, 256, 256, [f, t](cairo_t* cr) {
             // Runs from 0.125 to 1 over the eight frames while the ring grows from radius 41 to
             // 120. The fade reaches 0 on the last frame, so this effect, which does not loop,
             // ends with nothing on screen.
             const double k = (f + 1.0) / n;
             const double fade = 1 - k * k;
             cairo_arc(cr, 128, 128, 30 + 90 * k, 0, 2 * kPi);
             Set(cr, t.deco, 0.9 * fade);
             cairo_set_line_width(cr, 16 * (1 - k) + 2);
             cairo_stroke(cr);
             for (int s = 0; s < 8; ++s) {  // star sparks flying out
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
           }, {0.5, 0.5}, {}});
  }
  const int m = 6;
  for (int f = 0; f < m; ++f) {
    const std::string name = "vfx_" + l.modeId + "_music_" + std::to_string(f);
    music.push_back(name);
    a.Add({name, 200, 200, [f, t](cairo_t* cr) {
             for (int k = 0; k < 2; ++k) {
               // The two notes are half a cycle apart. In frame 4 the second one has (4 + 3) / 6 =
               // 1.17, which wraps to 0.17, so it is starting again from below.
               const double ph = std::fmod((f + k * 3.0) / m, 1.0);
               const double x = 60 + k * 80 + 15 * std::sin(ph * 2 * kPi), y = 170 - 140 * ph;
               // The opacity is 0 at both ends of the rise, which hides the jump from top to
               // bottom when the loop starts over.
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
           }, {0.5, 0.5}, {}});
  }
  ordered_json e;
  e["idMode"] = l.modeId;
  // Eight frames at 20 per second take 0.4 seconds, played once; the six note frames below take
  // 0.75 seconds per round.
  e["vfxAppear"] = {{"name", "vfx_" + l.modeId + "_appear"}, {"frames", appear}, {"fps", 20}, {"loop", false},
                    {"offset", {0, 120}}, {"scale", 1.6}};
  e["vfxMusicPlay"] = {{"name", "vfx_" + l.modeId + "_music"}, {"frames", music}, {"fps", 8}, {"loop", true},
                       {"offset", {110, 230}}, {"scale", 1.0}};
  return e;
}

void WriteContactSheet(const LevelSrc& l, const std::string& path) {
  const int cols = 4, cellW = 440, cellH = 480;
  // Division rounded up: 7 characters make (7 + 3) / 4 = 2 rows. An empty level gives no rows,
  // just the 90-unit header.
  const int rows = (static_cast<int>(l.levelItems.size()) + cols - 1) / cols;
  const int W = cols * cellW, H = rows * cellH + 90;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(s);
  // The scene is stretched over the whole sheet, then darkened a little so that the captions stand
  // out.
  DrawScene(cr, l, W, H);
  cairo_rectangle(cr, 0, 0, W, H);
  Set(cr, {0, 0, 0}, 0.25);
  cairo_fill(cr);
  // The tempo is cut to a whole number for the heading, so 99.5 shows as 99.
  Text(cr, l.title + "  ·  " + l.key + "  ·  " + std::to_string(static_cast<int>(l.bpm)) + " BPM", W / 2.0, 45, 40,
       kWhite, true, 6, kInk);
  for (size_t i = 0; i < l.levelItems.size(); ++i) {
    const CharacterSrc& ch = l.levelItems[i];
    const double x = (i % cols) * cellW, y = 90 + (i / cols) * cellH;
    RoundRect(cr, x + 10, y + 10, cellW - 20, cellH - 20, 30);
    Set(cr, kWhite, 0.2);
    cairo_fill(cr);
    DrawCharacter(cr, l, ch, x + 150, y + 360, 1.0);
    for (int k = 0; k < 2; ++k) {
      cairo_save(cr);
      // DrawIcon paints at the origin, so the origin is moved instead. The coloured icon comes
      // first and the grey one 175 units below it, which leaves 15 between them.
      cairo_translate(cr, x + 290, y + 40 + k * 175);
      DrawIcon(cr, l, ch, k == 0);
      cairo_restore(cr);
    }
    Text(cr, ch.name + (ch.isAds ? " (ad)" : ""), x + cellW / 2.0, y + 405, 30, kWhite, true, 5, kInk);
    Text(cr, ch.id + " · " + ch.family + " · " + ch.instrument, x + cellW / 2.0, y + 445, 20, kWhite, false, 3, kInk);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

}  // namespace grooble::contentgen
