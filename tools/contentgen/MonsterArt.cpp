/*
 * Draws the monster's parts as cairo vector shapes and turns them into atlas sprites, skeleton
 * JSON with animations, picker and step icons, and a preview sheet. For a part type, RigOf gives
 * bones and slots and PiecesOf turns a skin into boxed drawings. SpriteOf renders those pieces for
 * the atlases, BuildMonsterSkeleton refers to them by sprite name, and DrawSkin paints them
 * directly, so names, boxes and bones must agree across the three. Parts are drawn with y up and
 * the feet at 0; the picker sprites use cairo's own y down. Shape helpers append to the current
 * path and paint helpers consume it, so the order of calls decides what covers what.
 */
#include "tools/contentgen/MonsterArt.h"
#include "tools/contentgen/MonsterSources.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <cairo/cairo.h>

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;
constexpr double kPi = 3.14159265358979323846;
// Sprite pixels per skeleton unit: the building view shows a monster about 420 px tall on a
// 1080 px screen, the completion popup a little more; half resolution is plenty.
constexpr double kRes = 0.5;
constexpr double kLine = 16;  // outline width, skeleton units (3 px in a picker item at scale 0.2)

// Channels run from 0 to 1, the range cairo takes, not 0 to 255.
struct Rgb { double r, g, b; };
// Takes the form "#rrggbb": "#ffb020" gives 1.0, 0.69, 0.125. A string of another length or
// without the '#' yields magenta, which is easy to spot in the art. Seven characters whose second
// is no hex digit make std::stoul throw instead.
Rgb Hex(const std::string& s) {
  unsigned v = 0xff00ff;
  if (s.size() == 7 && s[0] == '#') v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
// Linear blend per channel: t = 0 returns a, t = 1 returns b. Nothing is clamped, so t has to stay
// within 0..1.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
// Shades towards a deep purple rather than black, which keeps shadows and outlines in the same
// family as the ink colour.
Rgb Dark(Rgb a, double t = 0.35) { return Mix(a, {0.1, 0.05, 0.15}, t); }
Rgb Light(Rgb a, double t = 0.45) { return Mix(a, {1, 1, 1}, t); }
void Set(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
const Rgb kInk = {0.15, 0.08, 0.22}, kWhite = {1, 1, 1}, kPink = {1.0, 0.45, 0.6}, kGold = {1.0, 0.8, 0.2};

// Appends a rounded rectangle to the path without painting it. The radius is cut to half the
// shorter side so the corner arcs cannot overlap; a 120 x 16 box with r = 8 becomes a pill.
// cairo_new_sub_path stops cairo from joining an earlier current point to the first arc.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}
// Builds a unit circle under a scaled matrix, then restores the matrix before anyone strokes, so
// the outline keeps an even width instead of being stretched with the ellipse. The path itself
// survives cairo_restore. Both radii must be non-zero, because a zero scale puts the context into
// an error state.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}
void Circle(cairo_t* cr, double cx, double cy, double r) { Ellipse(cr, cx, cy, r, r); }
// Sets the source only; the caller still has to fill. Colour a sits at y0 and b at y1, so part
// drawings with y up pass the larger y first to get a at the top. Beyond the two ends the end
// colours continue, cairo's default for gradients. The context holds its own reference, so the
// pattern can be released at once.
void VGradient(cairo_t* cr, double y0, double y1, Rgb a, Rgb b) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}
// Fills the current path with `fill` and outlines it in ink.
void FillInk(cairo_t* cr, Rgb fill, double line = kLine) {
  Set(cr, fill);
  // The path has to be kept here, since the stroke below needs the same outline; that stroke then
  // consumes it, and the next shape starts from an empty path. The line is centred on the path, so
  // half of it lies outside the shape: 8 units at the default width.
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, line);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}
// Consumes the path. To draw an outlined tube, callers build the same curve twice and stroke it
// wide in ink, then narrower in colour: widths 50 and 26 leave an ink rim of 12 on either side.
void StrokeInk(cairo_t* cr, double line, Rgb c = kInk) {
  Set(cr, c);
  cairo_set_line_width(cr, line);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}
// Ten points, 36 degrees apart, alternate between r and r * inner; the first is a long one at 90
// degrees, so the star points up where y is up. `turn` is in radians and `inner` is a fraction of
// r, not a length.
void Star(cairo_t* cr, double cx, double cy, double r, double inner, double turn = 0) {
  for (int i = 0; i < 10; ++i) {
    const double a = kPi / 2 + turn + i * kPi / 5, rr = i % 2 ? r * inner : r;
    if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}
// Heart with its point down (y up), centred at (cx, cy), about 2r wide.
void Heart(cairo_t* cr, double cx, double cy, double r) {
  cairo_move_to(cr, cx, cy - r);
  cairo_curve_to(cr, cx - r * 1.6, cy - r * 0.1, cx - r * 0.9, cy + r * 1.3, cx, cy + r * 0.45);
  cairo_curve_to(cr, cx + r * 0.9, cy + r * 1.3, cx + r * 1.6, cy - r * 0.1, cx, cy - r);
  cairo_close_path(cr);
}

// ---- the rig ---------------------------------------------------------------------------

using PartDraw = std::function<void(cairo_t*)>;  // draws in bone space, skeleton units, y up

// x and y are the offset from the parent bone, and rotation is in degrees, counter-clockwise with
// y up. An empty parent marks the root. A parent must be listed before its children, because
// SetupWorld resolves the list in one pass.
struct Bone {
  std::string name, parent;
  double x = 0, y = 0, rotation = 0;
};

// One attachment of one skin: a sprite drawn as a w x h quad centred at (cx, cy) in bone space.
struct Piece {
  std::string slot, attachment, sprite, bone;
  double cx = 0, cy = 0, w = 0, h = 0;
  // Must paint inside the box given by cx, cy, w and h: the sprite canvas has just that size, and
  // DrawSkin clips to it, so whatever reaches past the edge is cut off in both.
  PartDraw draw;
};

// Slots run from back to front. A slot listed here needs an entry in setupAttachment, since
// DrawSkin and BuildMonsterSkeleton look it up with at(), which throws when the key is absent.
struct TypeRig {
  std::vector<Bone> bones;
  std::vector<std::pair<std::string, std::string>> slots;  // slot, bone (draw order)
  std::map<std::string, std::string> setupAttachment;       // slot -> attachment name
};

// Gives the bones and slots for one part type. The types share the bones "root" and "body" at the
// origin; Dance moves "body" the same way for whichever type it is given, and that holds
// separately animated parts together. The offsets below are therefore heights above the feet, such
// as 690 for the eyes. An unlisted type gets the accessory rig.
TypeRig RigOf(const std::string& type) {
  TypeRig r;
  r.bones = {{"root", ""}, {"body", "root"}};
  if (type == "Body") {
    // The arm is drawn hanging down its bone's negative y axis. A rotation of -28 degrees swings
    // the left hand outwards: a point at (0, -270) lands about 127 to the left of the shoulder and
    // 238 below it. PiecesOf repeats this angle in its own arithmetic, so change both together.
    r.bones.push_back({"armL", "body", -300, 470, -28});
    r.bones.push_back({"armR", "body", 300, 470, 28});
    // The arms come before the body, so the body's side covers their upper ends and hides the
    // joint.
    r.slots = {{"shadow", "root"}, {"armL", "armL"}, {"armR", "armR"}, {"body", "body"}};
    r.setupAttachment = {{"shadow", "shadow"}, {"armL", "arm"}, {"armR", "arm"}, {"body", "body"}};
  } else if (type == "Eyes") {
    r.bones.push_back({"eyes", "body", 0, 690});
    r.slots = {{"eyes", "eyes"}};
    r.setupAttachment = {{"eyes", "eyes"}};
  } else if (type == "Mouth") {
    r.bones.push_back({"mouth", "body", 0, 470});
    r.slots = {{"mouth", "mouth"}};
    r.setupAttachment = {{"mouth", "mouth"}};
  } else if (type == "Ears") {
    r.bones.push_back({"earL", "body", -230, 820});
    r.bones.push_back({"earR", "body", 230, 820});
    r.slots = {{"earL", "earL"}, {"earR", "earR"}};
    r.setupAttachment = {{"earL", "ear"}, {"earR", "ear"}};
  } else if (type == "Hair") {
    r.bones.push_back({"hair", "body", 0, 880});
    r.slots = {{"hair", "hair"}};
    r.setupAttachment = {{"hair", "hair"}};
  } else {  // Acc, Head
    r.bones.push_back({"acc", "body", 0, 270});
    r.slots = {{"acc", "acc"}};
    r.setupAttachment = {{"acc", "acc"}};
  }
  return r;
}

// Builds the name that ties a sprite in the atlas to the region in the skeleton: ("Eyes", "tiny",
// "blink") gives "mon_Eyes_tiny_blink", and an empty `what` leaves out the last underscore as
// well.
std::string SpriteName(const std::string& type, const std::string& skin, const std::string& what) {
  return "mon_" + type + "_" + skin + (what.empty() ? "" : "_" + what);
}

// ---- bodies ----------------------------------------------------------------------------

// Half width at shoulder height (y 470), where the arms come out.
double Shoulder(const std::string& shape) {
  // These numbers follow the outlines in BodyPath: the box is 700 wide, hence 350, and the bean
  // 600, hence 300. If an outline changes without its entry here, the arms sink into the body or
  // come away from its side. DrawBody also sizes the belly patch and places the highlight by them.
  static const std::map<std::string, double> s = {{"round", 378}, {"bean", 300}, {"pear", 330}, {"box", 350},
                                                  {"ghost", 340}, {"fuzzy", 372}, {"egg", 365}, {"spiky", 378}};
  auto it = s.find(shape);
  return it == s.end() ? 350 : it->second;
}

// Appends the outline only and leaves the painting to DrawBody, which needs it twice. A style
// without a case of its own gets the plain ellipse.
void BodyPath(cairo_t* cr, const std::string& shape) {
  if (shape == "bean") {
    RoundRect(cr, -300, 50, 600, 890, 280);
  } else if (shape == "box") {
    RoundRect(cr, -350, 50, 700, 850, 110);
  } else if (shape == "pear" || shape == "egg") {
    const bool pear = shape == "pear";
    const double top = pear ? 920 : 935, w = pear ? 420 : 368;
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
    // Four scallops of 170 run from x = 340 back to -340 and form the hem. The control points at y
    // = 30 pull the middle of a scallop down to 52.5, while its ends stay at 120.
    for (int i = 0; i < 4; ++i) {
      const double x0 = 340 - i * 170, x1 = x0 - 170;
      cairo_curve_to(cr, x0 - 30, 30, x1 + 30, 30, x1, 120);
    }
    cairo_close_path(cr);
  } else if (shape == "fuzzy") {
    // Points alternate between a long and a short radius, which makes 22 tufts. The count must
    // stay even: i = n falls on the same angle as i = 0, and with an odd count it would take the
    // short radius and leave a notch at the seam.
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

// Paints from back to front: spikes, feet, filled body, pattern, highlight and finally the
// outline. The accent colour matters just for the spikes and the pattern, and an unknown pattern
// name leaves the body plain.
void DrawBody(cairo_t* cr, const MonsterSkinSrc& s) {
  const Rgb c = Hex(s.color), ac = Hex(s.accent);
  const double S = Shoulder(s.style);
  if (s.style == "spiky") {  // back spikes, behind the body
    for (int k = -1; k <= 1; ++k) {
      // The tallest tip is at 1070, and half the outline adds 8. The body piece in PiecesOf ends
      // at 520 + 1120 / 2 = 1080, so there is almost no room for taller spikes unless that box
      // grows too.
      const double bx = k * 190, by = k == 0 ? 880 : 820, tx = k * 250, ty = k == 0 ? 1070 : 1000;
      cairo_move_to(cr, bx - 90, by - 40);
      cairo_line_to(cr, tx, ty);
      cairo_line_to(cr, bx + 90, by - 40);
      cairo_close_path(cr);
      FillInk(cr, Mix(ac, c, 0.3));
    }
  }
  if (s.style != "ghost")
    for (int k : {-1, 1}) {
      Ellipse(cr, k * 160, 45, 120, 52);
      FillInk(cr, Dark(c, 0.3));
    }
  BodyPath(cr, s.style);
  VGradient(cr, 950, 40, Light(c, 0.2), Dark(c, 0.12));
  // The filled path is kept because it becomes the clip that holds the pattern and the highlight
  // inside the body.
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  if (s.pattern == "belly") {
    Ellipse(cr, 0, 300, S * 0.6, 210);
    Set(cr, Light(ac, 0.3), 0.9);
    cairo_fill(cr);
  } else if (s.pattern == "spots") {
    const double spots[][3] = {{-250, 250, 50}, {230, 180, 38}, {270, 620, 44}, {-280, 700, 34},
                               {-90, 140, 30}, {140, 860, 30}, {-170, 860, 24}, {100, 300, 26}};
    for (const auto& p : spots) {
      Circle(cr, p[0], p[1], p[2]);
      Set(cr, ac, 0.75);
      cairo_fill(cr);
    }
  } else if (s.pattern == "stripes") {
    for (double y : {130.0, 230.0, 840.0}) {
      cairo_rectangle(cr, -500, y, 1000, 44);
      Set(cr, ac, 0.6);
      cairo_fill(cr);
    }
  }
  Ellipse(cr, -S * 0.5, 800, 70, 40);
  Set(cr, kWhite, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
  // cairo_clip used up the first path, so the outline is built again. Stroking it after the
  // restore lets the full line width show, and it covers the cut edges of stripes and spots.
  BodyPath(cr, s.style);
  StrokeInk(cr, kLine, Dark(c, 0.6));
}

// The origin is the shoulder. The limb runs from y = 10 down to -280 and the hand reaches -330, or
// -337 with half its outline. The arm box in PiecesOf ends at -340 relative to the same point,
// which leaves 3 units to spare.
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
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0, 0.15, 0.35);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0, 0.15, 0);
  cairo_save(cr);
  cairo_scale(cr, 380, 60);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // A pattern is fixed to the coordinate system in force when it becomes the source. Setting it
  // after the scale squashes the round gradient into the same 380 x 60 ellipse as the shape, so it
  // fades to nothing just at the rim.
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(p);
}

// ---- eyes (bone at the eyes' centre) ------------------------------------------------------

void EyeBall(cairo_t* cr, double x, double y, double r, Rgb iris, double look = 0.25) {
  Circle(cr, x, y, r);
  FillInk(cr, kWhite, 12);
  // `look` shifts iris and pupil right and down in proportion to the radius: with r = 92 and look
  // = 0.3 the iris moves about 14 right and 11 down. A pair of eyes gets the same shift and so
  // gazes in one direction rather than squinting.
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
void ClosedEye(cairo_t* cr, double x, double y, double r) {
  cairo_move_to(cr, x - r * 0.9, y + r * 0.1);
  cairo_curve_to(cr, x - r * 0.45, y - r * 0.45, x + r * 0.45, y - r * 0.45, x + r * 0.9, y + r * 0.1);
  StrokeInk(cr, 18);
}

struct EyeSpot { double x, y, r; };
// Centres and radii relative to the eyes bone. Stalked eyes sit 170 above it, which is why
// PiecesOf gives that style a taller box. Styles not named here share the last pair, with DrawEyes
// adding their lids, lashes or shapes.
std::vector<EyeSpot> EyeSpots(const std::string& style) {
  if (style == "cyclops") return {{0, 0, 135}};
  if (style == "triple") return {{-150, -15, 70}, {0, 30, 74}, {150, -15, 70}};
  if (style == "tiny") return {{-95, 0, 34}, {95, 0, 34}};
  if (style == "stalks") return {{-150, 170, 70}, {150, 170, 70}};
  return {{-118, 0, 92}, {118, 0, 92}};
}

// Draws either frame of the eyes, open or blinking, on the same centres, so swapping the two
// attachments does not move the face. The skin colour serves as the iris colour for eyeballs and
// as the fill for stars, hearts and the visor lights.
void DrawEyes(cairo_t* cr, const MonsterSkinSrc& s, bool closed) {
  const Rgb c = Hex(s.color);
  const std::string& st = s.style;
  if (st == "stalks")
    for (int k : {-1, 1}) {
      cairo_move_to(cr, k * 60, -120);
      cairo_curve_to(cr, k * 70, 0, k * 150, 40, k * 150, 110);
      StrokeInk(cr, 50);
      cairo_move_to(cr, k * 60, -120);
      cairo_curve_to(cr, k * 70, 0, k * 150, 40, k * 150, 110);
      StrokeInk(cr, 26, Light(c, 0.2));
    }
  // The visor has no separate eyeballs, so it draws its two lights and returns before the loop
  // over EyeSpots. A blink squeezes the lights from 70 units high to 16.
  if (st == "visor") {
    RoundRect(cr, -250, -80, 500, 160, 80);
    FillInk(cr, {0.16, 0.14, 0.28});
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
    // A blink replaces the style's own eye shape with a lid curve; the stalks above have already
    // been painted and so remain in both frames.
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
      Ellipse(cr, e.x * 1.85, e.y - 75, 50, 26);
      Set(cr, kPink, 0.6);
      cairo_fill(cr);
    } else {
      EyeBall(cr, e.x, e.y, e.r, c, st == "cyclops" ? 0.1 : 0.3);
      if (st == "sleepy") {  // heavy lids over the top half
        // The lid is a plain rectangle, and the circular clip gives it the eye's shape. The extra
        // 6 is the outer half of the eyeball's 12-unit outline, so the lid covers that too. The
        // clip is dropped before the lid's edge is stroked, as it would trim the ends of that
        // line.
        cairo_save(cr);
        Circle(cr, e.x, e.y, e.r + 6);
        cairo_clip(cr);
        cairo_rectangle(cr, e.x - e.r - 10, e.y + e.r * 0.05, 2 * e.r + 20, e.r + 20);
        Set(cr, Mix(c, kWhite, 0.35));
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_move_to(cr, e.x - e.r, e.y + e.r * 0.05);
        cairo_line_to(cr, e.x + e.r, e.y + e.r * 0.05);
        StrokeInk(cr, 12);
      }
      if (st == "lashes")
        for (int l = -1; l <= 1; ++l) {
          // Three lashes spread 0.45 rad apart around straight up. The 0.15 tips the fan outwards:
          // a larger angle leans left for the left eye and a smaller one leans right for the right
          // eye.
          const double a = kPi / 2 + l * 0.45 + (e.x < 0 ? 0.15 : -0.15);
          cairo_move_to(cr, e.x + e.r * std::cos(a), e.y + e.r * std::sin(a));
          cairo_line_to(cr, e.x + (e.r + 40) * std::cos(a), e.y + (e.r + 40) * std::sin(a));
          StrokeInk(cr, 12);
        }
    }
  }
}

// ---- mouths (bone at the mouth's centre) --------------------------------------------------

void OpenMouth(cairo_t* cr, double w, double h, double y = 0) {
  // w is half the mouth's width. The upper lip peaks at about 0.46 h above y and the lower one
  // drops to about 0.74 h below it, so h is not quite the full height: h = 90 spans roughly 42 to
  // -66.
  cairo_move_to(cr, -w, y + h * 0.35);
  cairo_curve_to(cr, -w * 0.6, y + h * 0.5, w * 0.6, y + h * 0.5, w, y + h * 0.35);
  cairo_curve_to(cr, w * 0.9, y - h * 1.1, -w * 0.9, y - h * 1.1, -w, y + h * 0.35);
  cairo_close_path(cr);
  FillInk(cr, {0.35, 0.05, 0.15}, 14);
  cairo_save(cr);
  // The outline is repeated as a clip, because FillInk consumed the first one. The tongue ellipse
  // reaches down to 1.2 h below y, past the lower lip, and the clip cuts it off along the mouth's
  // edge. Keep the two curves identical.
  cairo_move_to(cr, -w, y + h * 0.35);
  cairo_curve_to(cr, -w * 0.6, y + h * 0.5, w * 0.6, y + h * 0.5, w, y + h * 0.35);
  cairo_curve_to(cr, w * 0.9, y - h * 1.1, -w * 0.9, y - h * 1.1, -w, y + h * 0.35);
  cairo_clip(cr);
  Ellipse(cr, 0, y - h * 0.75, w * 0.55, h * 0.45);
  Set(cr, kPink);
  cairo_fill(cr);
  cairo_restore(cr);
}
// The ends sit at y = 20 and the middle falls by three quarters of `depth`: a depth of 80 puts the
// lowest point at -40.
void SmileLine(cairo_t* cr, double w, double depth) {
  cairo_move_to(cr, -w, 20);
  cairo_curve_to(cr, -w * 0.5, 20 - depth, w * 0.5, 20 - depth, w, 20);
  StrokeInk(cr, 18);
}
void Tooth(cairo_t* cr, double x, double y, double w, double h) {
  cairo_move_to(cr, x - w / 2, y);
  cairo_line_to(cr, x, y - h);
  cairo_line_to(cr, x + w / 2, y);
  cairo_close_path(cr);
  FillInk(cr, kWhite, 8);
}

// Draws the closed or the open frame of a style. Coordinates are those before the 1.35 enlargement
// that PiecesOf applies, so sizes here come out larger in the sprite. A style without a branch
// becomes the kiss.
void DrawMouth(cairo_t* cr, const MonsterSkinSrc& s, bool open) {
  const std::string& st = s.style;
  if (st == "smile") {
    if (open) OpenMouth(cr, 120, 90);
    else SmileLine(cr, 120, 80);
  } else if (st == "teeth" || st == "laugh") {
    // These two styles show an opening in both frames; `open` just makes it deeper, from 60 to 105
    // for teeth and from 95 to 125 for the laugh.
    const double w = st == "laugh" ? 150 : 140, h = open ? (st == "laugh" ? 125 : 105) : (st == "laugh" ? 95 : 60);
    OpenMouth(cr, w, h);
    if (st == "teeth") {
      cairo_save(cr);
      // Keeps just the band from 0.05 h to 0.45 h, about 5 to 47 when h is 105. The rounded plate
      // below is taller than the band, so its corners are cut away and the row of teeth ends in
      // straight edges.
      cairo_rectangle(cr, -w * 0.8, h * 0.05, w * 1.6, h * 0.4);
      cairo_clip(cr);
      RoundRect(cr, -w * 0.8, -h * 0.2, w * 1.6, h * 0.7, 12);
      FillInk(cr, kWhite, 8);
      for (int k = -2; k <= 2; ++k) {
        cairo_move_to(cr, k * w * 0.28, h * 0.45);
        cairo_line_to(cr, k * w * 0.28, h * 0.05);
        StrokeInk(cr, 6);
      }
      cairo_restore(cr);
    }
  } else if (st == "fangs" || st == "tusks" || st == "buck") {
    if (open) OpenMouth(cr, 125, 95);
    else SmileLine(cr, 125, st == "tusks" ? 30 : 70);
    if (st == "fangs")
      for (int k : {-1, 1}) Tooth(cr, k * 60, open ? 38 : 0, 38, 60);
    else if (st == "buck")
      for (int k : {-1, 1}) {
        RoundRect(cr, k * 24 - 22, open ? -30 : -45, 44, 60, 8);
        FillInk(cr, kWhite, 8);
      }
    else
      for (int k : {-1, 1}) {
        cairo_move_to(cr, k * 135, 10);
        cairo_curve_to(cr, k * 150, 55, k * 140, 100, k * 115, 125);
        cairo_curve_to(cr, k * 118, 90, k * 105, 50, k * 95, 10);
        cairo_close_path(cr);
        FillInk(cr, {1, 0.96, 0.85}, 10);
      }
  } else if (st == "tongue") {
    if (open) OpenMouth(cr, 120, 90);
    RoundRect(cr, 5, open ? -150 : -110, 80, 130, 40);
    FillInk(cr, kPink, 12);
    cairo_move_to(cr, 45, open ? -110 : -70);
    cairo_line_to(cr, 45, open ? -50 : -20);
    StrokeInk(cr, 8, Dark(kPink, 0.3));
    // The closed smile goes on after the tongue, so the lip line crosses over it and the tongue
    // seems to hang out from behind. In the open frame the mouth is painted first and the tongue
    // lies on top.
    if (!open) SmileLine(cr, 120, 60);
  } else if (st == "o") {
    Ellipse(cr, 0, -10, open ? 70 : 42, open ? 85 : 50);
    FillInk(cr, {0.35, 0.05, 0.15}, 14);
  } else if (st == "zigzag") {
    cairo_move_to(cr, -140, 0);
    for (int k = 0; k < 7; ++k) cairo_line_to(cr, -100 + k * 40, k % 2 ? (open ? 40 : 22) : (open ? -40 : -22));
    cairo_line_to(cr, 140, 0);
    if (open) {
      cairo_close_path(cr);
      FillInk(cr, {0.35, 0.05, 0.15}, 14);
    } else {
      StrokeInk(cr, 16);
    }
  } else {  // kiss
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
  const Rgb c = Hex(s.color), in = Mix(c, kPink, 0.55);
  cairo_save(cr);
  // The shapes below are for the left ear and lean towards negative x. Flipping x turns them
  // outwards for the right ear as well, and the restore at the end undoes it. The two ears
  // therefore need separate sprites.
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
    // With y up, a positive angle turns counter-clockwise, so this 0.22 rad (about 12.6 degrees)
    // tilts the left ear outwards; the mirror in front of it tilts the right one the other way.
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
    cairo_move_to(cr, 40, -60);
    cairo_curve_to(cr, -60, 60, -150, 160, -220, 280);
    cairo_curve_to(cr, -150, 140, -90, 0, 40, 40);
    cairo_close_path(cr);
    FillInk(cr, c);
  } else if (st == "horns") {
    cairo_move_to(cr, 40, -40);
    cairo_curve_to(cr, -40, 40, -120, 150, -130, 300);
    cairo_curve_to(cr, -180, 160, -140, 10, -60, -60);
    cairo_close_path(cr);
    FillInk(cr, c);
    for (double y : {60.0, 140.0}) {
      cairo_move_to(cr, -115 + y * 0.1, y - 60);
      cairo_line_to(cr, -40 - y * 0.4, y - 40);
      StrokeInk(cr, 8, Dark(c, 0.3));
    }
  } else if (st == "antenna") {
    cairo_move_to(cr, 0, -60);
    cairo_curve_to(cr, -10, 80, -70, 160, -100, 270);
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
      // The sine makes the crest highest in the middle: the five tips stand at about 188, 219,
      // 230, 219 and 188. Between tips the line returns to y = 40, so the spikes share a solid
      // base.
      cairo_line_to(cr, x0 - 40 + k * 12, 170 + 60 * std::sin(kPi * (k + 0.5) / 5));
      cairo_line_to(cr, x0 + 28, 40);
    }
    cairo_line_to(cr, 70, 0);
    cairo_close_path(cr);
    FillInk(cr, c);
  } else if (st == "afro") {
    const double blobs[][3] = {{-230, 40, 80}, {-170, 140, 95}, {-60, 190, 100}, {70, 190, 100},
                               {180, 140, 95}, {235, 40, 80}, {0, 100, 120}};
    for (const auto& b : blobs) Circle(cr, b[0], b[1], b[2]);
    FillInk(cr, c);
    // Outlining the blobs leaves ink lines where they overlap. Filling them again, 2 units
    // smaller, paints over those inner lines and leaves a rim of 10 units around the whole cloud:
    // the outer 8 of the stroke plus these 2.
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
    // The flame has fixed colours, red at the tip and yellow at the base, so the skin's colour has
    // no effect on this style.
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
    cairo_curve_to(cr, -300, 260, 300, 260, 300, 0);
    cairo_close_path(cr);
    FillInk(cr, c);
    for (int k = -3; k <= 3; ++k) {
      cairo_move_to(cr, k * 70, 20);
      cairo_line_to(cr, k * 55, 170 - std::abs(k) * 20);
      StrokeInk(cr, 8, Dark(c, 0.25));
    }
    // The brim spans y -40 to 50 and goes on after the ribs, which start at y = 20, so it hides
    // their lower ends.
    RoundRect(cr, -320, -40, 640, 90, 40);
    FillInk(cr, Light(c, 0.35));
    Circle(cr, 0, 250, 55);
    FillInk(cr, kWhite);
  } else {  // curl
    cairo_move_to(cr, -40, 0);
    cairo_curve_to(cr, -60, 120, 40, 200, 110, 170);
    cairo_curve_to(cr, 170, 140, 150, 60, 90, 70);
    cairo_curve_to(cr, 50, 80, 50, 130, 90, 130);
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
    Circle(cr, 0, 0, 40);
    FillInk(cr, Dark(c, 0.2));
  } else if (st == "chain" || st == "heart") {
    cairo_move_to(cr, -200, 140);
    cairo_curve_to(cr, -150, -20, 150, -20, 200, 140);
    StrokeInk(cr, st == "chain" ? 30 : 14);
    cairo_move_to(cr, -200, 140);
    cairo_curve_to(cr, -150, -20, 150, -20, 200, 140);
    Set(cr, st == "chain" ? kGold : Light(kGold, 0.4));
    cairo_set_line_width(cr, st == "chain" ? 16 : 5);
    const double dash[] = {26, 10};
    if (st == "chain") cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern belongs to the context and not to the stroke, so it has to be cleared here;
    // otherwise the outlines of the medallion would come out dashed as well.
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
      // Seven flowers hang along the lower part of an ellipse, from 1.1 pi to 1.9 pi. The first
      // sits near (-200, 97) and the fourth, at 1.5 pi, is the lowest at (0, -20).
      const double a = kPi * (1.1 + k * 0.8 / 6);
      const double x = 210 * std::cos(a), y = 150 + 170 * std::sin(a);
      const Rgb fc = k % 2 ? c : Mix(c, {1, 0.9, 0.3}, 0.6);
      for (int p = 0; p < 5; ++p) Circle(cr, x + 30 * std::cos(p * 2 * kPi / 5), y + 30 * std::sin(p * 2 * kPi / 5), 26);
      FillInk(cr, fc, 10);
      Circle(cr, x, y, 16);
      Set(cr, kGold);
      cairo_fill(cr);
    }
  } else if (st == "star") {
    // Both layers of the badge need the same centre and the same 0.1 rad turn, or the pale inner
    // star would no longer line up with the points of the outer one.
    Star(cr, 130, 0, 95, 0.5, 0.1);
    FillInk(cr, c);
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
std::vector<Piece> PiecesOf(const std::string& type, const MonsterSkinSrc& s) {
  // The drawing closures capture the skin by value, so a piece, and a sprite made from it, stays
  // usable after the caller's skin is gone.
  std::vector<Piece> p;
  const std::string& n = s.name;
  if (type == "Body") {
    p.push_back({"shadow", "shadow", "mon_shadow", "root", 0, 8, 800, 140, [](cairo_t* cr) { DrawShadow(cr); }});
    // Each arm's top sits just inside the body's side: the bone is shared, the offset is the skin's.
    const double S = Shoulder(s.style);
    for (int k : {-1, 1}) {
      // The bone sits 300 from the middle, and the arm should start 45 inside the body's side. For
      // a round body that is 378 - 300 - 45 = 33 further out, or -33 for the left arm. Turning
      // this sideways shift back by the bone's 28 degrees gives about (29, -15.5) in bone space
      // for the right arm.
      const double dx = k * (S - 300 - 45), th = k * 28 * kPi / 180;
      const double lx = dx * std::cos(th), ly = -dx * std::sin(th);  // world offset in bone space
      p.push_back({k < 0 ? "armL" : "armR", "arm", SpriteName(type, n, "arm"), k < 0 ? "armL" : "armR", lx,
                   ly - 150, 150, 380, [s, lx, ly](cairo_t* cr) {
                     // The drawing moves by the same lx and ly as the box centre, so the shift
                     // cancels out in SpriteOf. Left and right arm therefore give the same
                     // picture, and AddMonsterSprites relies on that when it stores one of them.
                     cairo_translate(cr, lx, ly);
                     DrawArm(cr, s);
                   }});
    }
    p.push_back({"body", "body", SpriteName(type, n, ""), "body", 0, 520, 900, 1120, [s](cairo_t* cr) { DrawBody(cr, s); }});
  } else if (type == "Eyes") {
    const bool tall = s.style == "stalks";
    // The open and the blinking frame use the same box, so the eyes do not jump or change size
    // when an animation swaps them. Stalks need the taller one: it spans -150 to 270, and their
    // eyeballs reach 246.
    const double cy = tall ? 60 : 0, h = tall ? 420 : 300;
    p.push_back({"eyes", "eyes", SpriteName(type, n, ""), "eyes", 0, cy, 560, h, [s](cairo_t* cr) { DrawEyes(cr, s, false); }});
    p.push_back({"eyes", "eyes_blink", SpriteName(type, n, "blink"), "eyes", 0, cy, 560, h,
                 [s](cairo_t* cr) { DrawEyes(cr, s, true); }});
  } else if (type == "Mouth") {
    // Mouths are drawn on a 360 x 320 box and shown 1.35 times as large, to read at picker size.
    for (bool open : {false, true})
      p.push_back({"mouth", open ? "mouth_open" : "mouth", SpriteName(type, n, open ? "open" : ""), "mouth", 0, -27,
                   490, 432, [s, open](cairo_t* cr) {
                     // The 490 x 432 box is the 360 x 320 one times 1.35, with the width rounded
                     // up from 486, and its centre of -27 is -20 times 1.35. Before scaling, a
                     // mouth may thus reach from y -180 to 140.
                     cairo_scale(cr, 1.35, 1.35);
                     DrawMouth(cr, s, open);
                   }});
  } else if (type == "Ears") {
    p.push_back({"earL", "ear", SpriteName(type, n, "L"), "earL", -80, 100, 380, 620, [s](cairo_t* cr) { DrawEar(cr, s, false); }});
    p.push_back({"earR", "ear", SpriteName(type, n, "R"), "earR", 80, 100, 380, 620, [s](cairo_t* cr) { DrawEar(cr, s, true); }});
  } else if (type == "Hair") {
    p.push_back({"hair", "hair", SpriteName(type, n, ""), "hair", 0, 130, 680, 420, [s](cairo_t* cr) { DrawHair(cr, s); }});
  } else {
    p.push_back({"acc", "acc", SpriteName(type, n, ""), "acc", 0, -30, 560, 400, [s](cairo_t* cr) { DrawAcc(cr, s); }});
  }
  return p;
}

// Turns a piece into a sprite at kRes: the 900 x 1120 body becomes 450 x 560 pixels, and fractions
// round up so no edge is lost. The transform maps the box centre (cx, cy) to the middle of the
// canvas and flips y, since cairo images run downwards while the parts are drawn with y up.
SpriteDef SpriteOf(const Piece& p) {
  const int w = static_cast<int>(std::ceil(p.w * kRes)), h = static_cast<int>(std::ceil(p.h * kRes));
  PartDraw draw = p.draw;
  const double cx = p.cx, cy = p.cy, pw = p.w, ph = p.h;
  return {p.sprite, w, h, [draw, cx, cy, pw, ph](cairo_t* cr) {
            cairo_scale(cr, kRes, kRes);
            cairo_translate(cr, pw / 2 - cx, ph / 2 + cy);
            cairo_scale(cr, 1, -1);
            draw(cr);
          }, {0.5, 0.5}, {}};
}

// ---- animation -------------------------------------------------------------------------

ordered_json Key(double t, std::initializer_list<std::pair<const char*, double>> v) {
  ordered_json k;
  // Times are kept to a millionth and values to a ten-thousandth, so 1/3 s is written as 0.333333.
  k["time"] = std::round(t * 1e6) / 1e6;
  for (auto& [n, x] : v) k[n] = std::round(x * 1e4) / 1e4;
  k["curve"] = {0.25, 0, 0.75, 1};
  return k;
}

// Collects keys while an animation is being built. Of creates a timeline on first use, so a bone
// that no one asked for has no entry and AnimationJson leaves it out. Keys are stored in the order
// they are added, so callers must add them in order of time.
struct Timelines {
  std::map<std::string, std::map<std::string, ordered_json>> bones;  // bone -> rotate/translate/scale -> keys
  std::map<std::string, ordered_json> attachments;                     // slot -> keys
  ordered_json& Of(const std::string& bone, const std::string& kind) {
    ordered_json& a = bones[bone][kind];
    if (a.is_null()) a = ordered_json::array();
    return a;
  }
};

// Walks the rig rather than the collected keys, which fixes the output order and drops timelines
// for bones or slots the rig does not have. `t` is not const because the lookups use operator[].
ordered_json AnimationJson(const std::string& name, double dur, const TypeRig& rig, Timelines& t) {
  ordered_json bones = ordered_json::object();
  for (const Bone& b : rig.bones) {
    auto it = t.bones.find(b.name);
    if (it == t.bones.end()) continue;
    ordered_json bj = ordered_json::object();
    for (const char* kind : {"rotate", "translate", "scale"})
      if (it->second.count(kind)) bj[kind] = it->second[kind];
    bones[b.name] = bj;
  }
  ordered_json slots = ordered_json::object();
  for (const auto& [slot, bone] : rig.slots)
    if (t.attachments.count(slot)) slots[slot] = {{"attachment", t.attachments[slot]}};
  return {{"name", name}, {"duration", std::round(dur * 1e6) / 1e6}, {"bones", bones}, {"slots", slots}};
}

// The whole monster's motion (bone "body", the same on every part skeleton, so the parts stay
// together) and each part's own follow-through. `unit` is one pulse: a beat, or half a beat
// for the alternate; keys land on every pulse and half pulse.
void Dance(Timelines& t, const std::string& type, const std::string& dance, double dur, double unit, double amp) {
  // Counts the pulses in the loop: 8 s at a beat of 0.5 s gives 16, and 32 for half beats. The
  // duration should be a whole number of pulses, or the last key misses the end. For a smooth loop
  // the count must also be even, so that `alt` is 1 at both ends, and a multiple of 4 for the arms
  // of "sing".
  const int n = static_cast<int>(std::lround(dur / unit));
  // These references stay valid while the loop adds timelines for other bones, because std::map
  // does not move its existing entries on insertion.
  auto& tr = t.Of("body", "translate");
  auto& sc = t.Of("body", "scale");
  auto& rot = t.Of("body", "rotate");
  // Runs up to and including n, which puts a closing key on the end of the loop. That last pulse
  // gets no half-pulse key, since it would lie beyond the duration.
  for (int b = 0; b <= n; ++b) {
    const double t0 = b * unit, th = t0 + unit / 2, alt = b % 2 == 0 ? 1 : -1;
    const bool last = b == n, strong = b % 2 == 0;
    // Starting values that the dances below override in part. At amp = 1 the monster is squashed
    // on the pulse (1.05 wide, 0.94 high) and stretched between pulses. The body bone is at the
    // feet, so scaling leaves them on the ground.
    double sx0 = 1 + 0.05 * amp, sy0 = 1 - 0.06 * amp, sxh = 0.98, syh = 1.03;
    double x0 = 0, y0 = 0, xh = 0, yh = 0, r0 = 0;
    if (dance == "bounce") { yh = 30 * amp; }
    else if (dance == "hop") { sx0 = 1 + 0.07 * amp; sy0 = 1 - 0.1 * amp; yh = (strong ? 90 : 15) * amp; }
    else if (dance == "sway") { r0 = 6 * amp * alt; x0 = -20 * amp * alt; xh = 0; sx0 = 1.02; sy0 = 0.98; syh = 1.01; sxh = 1; }
    else if (dance == "twist") { x0 = 40 * amp * alt; xh = 0; yh = 20 * amp; r0 = -4 * amp * alt; }
    else if (dance == "wobble") { sx0 = 1 + 0.08 * amp; sy0 = 1 - 0.08 * amp; sxh = 1 - 0.06 * amp; syh = 1 + 0.07 * amp; r0 = 3 * amp * alt; }
    else if (dance == "groove") { y0 = 25 * amp; yh = 0; r0 = -4 * amp * alt; sx0 = 0.98; sy0 = 1.03; sxh = 1 + 0.04 * amp; syh = 1 - 0.05 * amp; }
    else if (dance == "sing") { r0 = 4 * amp * alt; yh = 12 * amp; sx0 = 1.03; sy0 = 0.97; sxh = 0.99; syh = 1.02; }
    else { sx0 = sy0 = 1 + 0.06 * amp; sxh = syh = 1; }  // pulse
    tr.push_back(Key(t0, {{"x", x0}, {"y", y0}}));
    sc.push_back(Key(t0, {{"x", sx0}, {"y", sy0}}));
    // The lean has keys on the pulses alone, so a swing from one side to the other takes a full
    // pulse, while position and scale also get a key halfway.
    rot.push_back(Key(t0, {{"value", r0}}));
    if (!last) {
      tr.push_back(Key(th, {{"x", xh}, {"y", yh}}));
      sc.push_back(Key(th, {{"x", sxh}, {"y", syh}}));
    }
    if (type == "Body") {
      // Angles of the left arm, on the pulse and halfway to the next. They are multiplied by amp
      // when the keys are written, so the numbers here hold for full strength.
      double l0 = 0, lh = 0;
      if (dance == "bounce") { l0 = alt > 0 ? -50 : 10; lh = -20; }
      else if (dance == "hop") { l0 = 0; lh = strong ? -110 : -20; }
      else if (dance == "sway") { l0 = lh = -80 + 20 * alt; }
      else if (dance == "twist") { l0 = lh = alt > 0 ? -90 : 0; }
      else if (dance == "wobble") { l0 = lh = -40 + 25 * alt; }
      else if (dance == "groove") { l0 = lh = -45 - 25 * alt; }
      else if (dance == "sing") { l0 = lh = b % 4 < 2 ? -120 : -40; }
      else { l0 = -70; lh = -20; }
      // By default the right arm mirrors the left by a change of sign. The lines after this
      // replace it for dances whose arms are not symmetrical, so they have to come later.
      double rr0 = -l0, rrh = -lh;
      if (dance == "bounce") { rr0 = alt > 0 ? -10 : 50; rrh = 20; }
      if (dance == "twist") { rr0 = rrh = alt > 0 ? 0 : 90; }
      if (dance == "sing") { rr0 = rrh = b % 4 < 2 ? 40 : 120; }
      // Makes both arms swing in the same direction instead of mirroring each other. For "sway"
      // the left goes from -60 to -100 while the right goes from 100 to 60, so both turn by -40;
      // for "groove" both turn by +50.
      if (dance == "sway" || dance == "wobble" || dance == "groove") { rr0 = rrh = -l0 + (dance == "groove" ? -50 * alt : 40 * alt); }
      t.Of("armL", "rotate").push_back(Key(t0, {{"value", l0 * amp}}));
      t.Of("armR", "rotate").push_back(Key(t0, {{"value", rr0 * amp}}));
      if (!last) {
        t.Of("armL", "rotate").push_back(Key(th, {{"value", lh * amp}}));
        t.Of("armR", "rotate").push_back(Key(th, {{"value", rrh * amp}}));
      }
    } else if (type == "Ears") {
      // Both ears get the same sign and so tip to the same side, unlike in IdleMotion, where they
      // move as mirror images.
      t.Of("earL", "rotate").push_back(Key(t0, {{"value", 9 * amp * alt}}));
      t.Of("earR", "rotate").push_back(Key(t0, {{"value", 9 * amp * alt}}));
    } else if (type == "Hair") {
      t.Of("hair", "scale").push_back(Key(t0, {{"x", 1.05}, {"y", 0.9}}));
      if (!last) t.Of("hair", "scale").push_back(Key(th, {{"x", 0.97}, {"y", 1.07}}));
      t.Of("hair", "rotate").push_back(Key(t0, {{"value", -5 * amp * alt}}));
    } else if (type == "Acc") {
      t.Of("acc", "rotate").push_back(Key(t0, {{"value", 7 * amp * alt}}));
    } else if (type == "Eyes") {
      t.Of("eyes", "translate").push_back(Key(t0, {{"x", 0}, {"y", 0}}));
      if (!last) t.Of("eyes", "translate").push_back(Key(th, {{"x", 0}, {"y", 10 * amp}}));
    }
  }
  auto at = [](double x) { return std::round(x * 1e6) / 1e6; };
  if (type == "Mouth") {
    // Opens with the music: every pulse for singers, every other pulse for everybody else.
    ordered_json& m = t.attachments["mouth"] = ordered_json::array();
    m.push_back({{"time", 0}, {"name", "mouth"}});
    const int every = dance == "sing" ? 1 : 2;
    // The mouth stays open for 45% of a pulse, 0.225 s at a beat of 0.5 s. Stopping before n keeps
    // an opening from starting on the loop's end, so the loop finishes with the mouth closed.
    for (int b = 0; b < n; b += every) {
      m.push_back({{"time", at(b * unit)}, {"name", "mouth_open"}});
      m.push_back({{"time", at(b * unit + unit * 0.45)}, {"name", "mouth"}});
    }
  } else if (type == "Eyes") {
    ordered_json& e = t.attachments["eyes"] = ordered_json::array();
    e.push_back({{"time", 0}, {"name", "eyes"}});
    // Two blinks at 35% and 85% of the loop, 0.13 s long whatever the tempo. The loop must last at
    // least about 0.87 s for the second to end inside it.
    for (double blink : {dur * 0.35, dur * 0.85}) {
      e.push_back({{"time", at(blink)}, {"name", "eyes_blink"}});
      e.push_back({{"time", at(blink + 0.13)}, {"name", "eyes"}});
    }
  }
}

// Two slow breaths per loop: rest at the even quarters, slightly wider and lower at the odd ones.
// The first and last keys are both the rest pose, so the loop closes without a jump. Mouth and
// accessory types get just the body's breathing.
void IdleMotion(Timelines& t, const std::string& type, double dur) {
  for (int k = 0; k <= 4; ++k) {
    const double tk = k * dur / 4;
    const bool in = k % 2 == 1;
    t.Of("body", "scale").push_back(Key(tk, {{"x", in ? 1.015 : 1.0}, {"y", in ? 0.975 : 1.0}}));
    if (type == "Body") {
      t.Of("armL", "rotate").push_back(Key(tk, {{"value", in ? -6.0 : 0.0}}));
      t.Of("armR", "rotate").push_back(Key(tk, {{"value", in ? 6.0 : 0.0}}));
    } else if (type == "Ears") {
      t.Of("earL", "rotate").push_back(Key(tk, {{"value", in ? 4.0 : 0.0}}));
      t.Of("earR", "rotate").push_back(Key(tk, {{"value", in ? -4.0 : 0.0}}));
    } else if (type == "Hair") {
      t.Of("hair", "rotate").push_back(Key(tk, {{"value", in ? -2.0 : 0.0}}));
    }
  }
  if (type == "Eyes") {
    auto at = [](double x) { return std::round(x * 1e6) / 1e6; };
    ordered_json& e = t.attachments["eyes"] = ordered_json::array();
    e.push_back({{"time", 0}, {"name", "eyes"}});
    e.push_back({{"time", at(dur * 0.62)}, {"name", "eyes_blink"}});
    e.push_back({{"time", at(dur * 0.62 + 0.13)}, {"name", "eyes"}});
  }
}

// Bone world positions of the setup pose (no rotation but the arms').
struct Placed { double x, y, rot; };
// Adds up offsets and angles down the bone list. A child's offset is not turned by its parent's
// rotation, which is correct as long as the rotated bones, the arms, have no children. A parent
// that is missing or listed later would count as the origin without any error.
std::map<std::string, Placed> SetupWorld(const TypeRig& rig) {
  std::map<std::string, Placed> w;
  for (const Bone& b : rig.bones) {
    Placed p = b.parent.empty() ? Placed{0, 0, 0} : w[b.parent];
    w[b.name] = {p.x + b.x, p.y + b.y, p.rot + b.rotation};
  }
  return w;
}

// Returns a pointer into `m`, valid as long as its lists are not changed, or null when the type or
// the name is unknown. If a name occurs twice, the first one wins.
const MonsterSkinSrc* FindSkin(const MonsterSources& m, const std::string& type, const std::string& name) {
  auto it = m.parts.find(type);
  if (it == m.parts.end()) return nullptr;
  for (const auto& s : it->second)
    if (s.name == name) return &s;
  return nullptr;
}

// Draws one skin of one type in its setup pose; cairo is in monster space (y up, feet at 0).
void DrawSkin(cairo_t* cr, const std::string& type, const MonsterSkinSrc& s) {
  const TypeRig rig = RigOf(type);
  const auto world = SetupWorld(rig);
  const auto pieces = PiecesOf(type, s);
  for (const auto& [slot, bone] : rig.slots)
    for (const Piece& p : pieces) {
      // Skips the frames that belong to animations, so a still picture shows open eyes and a
      // closed mouth. The outer loop over slots keeps the stacking order right whatever order
      // PiecesOf returns.
      if (p.slot != slot || p.attachment != rig.setupAttachment.at(slot)) continue;
      const Placed& b = world.at(p.bone);
      cairo_save(cr);
      cairo_translate(cr, b.x, b.y);
      cairo_rotate(cr, b.rot * kPi / 180);
      // Clips to the same box that limits the sprite, so previews cut a drawing exactly where the
      // atlas version does. It is set after the rotation and so turns with the arm.
      cairo_rectangle(cr, p.cx - p.w / 2, p.cy - p.h / 2, p.w, p.h);
      cairo_clip(cr);
      cairo_new_path(cr);
      p.draw(cr);
      cairo_restore(cr);
    }
}

// Goes by the worn types and not by the order in which the base lists its parts, since the later
// types are painted on top. A part whose skin cannot be found is left out.
void DrawBase(cairo_t* cr, const MonsterSources& m, const MonsterBaseSrc& base) {
  for (const std::string& type : MonsterWornTypes())
    for (const auto& [t, skin] : base.parts)
      if (t == type)
        if (const MonsterSkinSrc* s = FindSkin(m, type, skin)) DrawSkin(cr, type, *s);
}

}  // namespace

// The skeleton names its atlas through this function, while AddMonsterSprites sorts sprites by its
// own copy of the same split. Change both together, or a skeleton will point to an atlas that
// lacks its regions.
const char* MonsterAtlasOf(const std::string& type) {
  if (type == "Body") return kMonsterBodyAtlas;
  if (type == "Eyes" || type == "Mouth") return kMonsterFaceAtlas;
  return kMonsterPartsAtlas;
}

void AddMonsterSprites(AtlasBuilder& body, AtlasBuilder& face, AtlasBuilder& parts, const MonsterSources& m) {
  bool shadow = false;
  for (const std::string& type : MonsterWornTypes()) {
    auto it = m.parts.find(type);
    if (it == m.parts.end()) continue;
    for (const MonsterSkinSrc& s : it->second)
      for (const Piece& p : PiecesOf(type, s)) {
        if (p.sprite == "mon_shadow") {
          // The bodies share one shadow sprite, so PiecesOf returns it again for a further body
          // skin; just the first is added to the atlas.
          if (shadow) continue;
          shadow = true;
        }
        if (p.slot == "armR") continue;  // the same sprite as the left arm
        (type == "Body" ? body : type == "Eyes" || type == "Mouth" ? face : parts).Add(SpriteOf(p));
      }
  }
}

// Builds the whole skeleton document for one part type. A type without skins still gets its bones,
// slots and animations, with an empty skin list.
ordered_json BuildMonsterSkeleton(const MonsterSources& m, const std::string& type) {
  const TypeRig rig = RigOf(type);
  ordered_json j;
  j["skeleton"] = {{"name", "monster_" + type}, {"atlas", MonsterAtlasOf(type)}};
  ordered_json bones = ordered_json::array();
  for (const Bone& b : rig.bones) {
    ordered_json bj = {{"name", b.name}};
    if (!b.parent.empty()) bj["parent"] = b.parent;
    bj["x"] = b.x;
    bj["y"] = b.y;
    bj["rotation"] = b.rotation;
    bones.push_back(bj);
  }
  j["bones"] = bones;
  ordered_json slots = ordered_json::array();
  for (const auto& [slot, bone] : rig.slots)
    slots.push_back({{"name", slot}, {"bone", bone}, {"attachment", rig.setupAttachment.at(slot)}, {"color", "ffffffff"}});
  j["slots"] = slots;
  ordered_json skins = ordered_json::array();
  auto it = m.parts.find(type);
  if (it != m.parts.end())
    for (const MonsterSkinSrc& s : it->second) {
      ordered_json att = ordered_json::object();
      // Nested by slot and then by attachment name, so the blink and open-mouth frames sit beside
      // the normal ones under the same slot. The attachment keys of Dance and IdleMotion pick them
      // by these names, which have to match PiecesOf.
      for (const Piece& p : PiecesOf(type, s))
        att[p.slot][p.attachment] = {{"type", "region"}, {"region", p.sprite}, {"x", p.cx}, {"y", p.cy},
                                     {"rotation", 0}, {"scaleX", 1}, {"scaleY", 1}, {"width", p.w},
                                     {"height", p.h}, {"color", "ffffffff"}};
      skins.push_back({{"name", s.name}, {"attachments", att}});
    }
  j["skins"] = skins;
  // One loop lasts timeReset seconds and a beat 60 / bpm, so 120 bpm gives 0.5 s. The animations
  // of a type share this length, and calls for other types with the same sources get the same
  // numbers, which keeps the parts of a monster in step. The bpm must not be zero.
  const double dur = m.music.timeReset, beat = 60.0 / m.music.bpm;
  ordered_json anims = ordered_json::array();
  {
    Timelines t;
    IdleMotion(t, type, dur);
    anims.push_back(AnimationJson("Idle", dur, rig, t));
  }
  for (const MonsterBeatSrc& b : m.beats) {
    // Fresh timelines for either version: keys are appended, so reusing one would put the second
    // dance behind the first.
    Timelines t1, t2;
    Dance(t1, type, b.dance, dur, beat, 1.0);
    anims.push_back(AnimationJson(b.name, dur, rig, t1));
    // The alternate: the same move at double time, a little smaller.
    Dance(t2, type, b.dance, dur, beat / 2, 0.75);
    anims.push_back(AnimationJson(b.name + "2", dur, rig, t2));
  }
  j["animations"] = anims;
  return j;
}

// ---- picker frames and markers -------------------------------------------------------------

void AddMonsterUiSprites(AtlasBuilder& a, const MonsterSources& m) {
  // Returns a drawing closure that holds `on` by value, so it does not depend on this function
  // still running. The picker sprites are drawn with y down: the dark plate at y = 10 shows as a
  // shadow below the card at y = 4.
  auto frame = [](bool on) {
    return [on](cairo_t* cr) {
      const Rgb edge = on ? Hex("#ffb020") : Hex("#8d7bff"), fill = on ? Hex("#fff4c2") : Hex("#f3efff");
      RoundRect(cr, 6, 10, 188, 184, 36);
      Set(cr, Dark(edge, 0.5), 0.5);
      cairo_fill(cr);
      RoundRect(cr, 6, 4, 188, 184, 36);
      VGradient(cr, 4, 188, Light(fill, 0.4), fill);
      cairo_fill_preserve(cr);
      Set(cr, edge);
      cairo_set_line_width(cr, on ? 10 : 6);
      cairo_stroke(cr);
      if (on) {  // a check badge in the corner
        Circle(cr, 166, 30, 22);
        Set(cr, Hex("#3ccf6e"));
        cairo_fill(cr);
        cairo_move_to(cr, 155, 30);
        cairo_line_to(cr, 164, 39);
        cairo_line_to(cr, 178, 21);
        Set(cr, kWhite);
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
      }
    };
  };
  a.Add({"monster_item_on", 200, 200, frame(true), {0.5, 0.5}, {48, 48, 48, 48}});
  a.Add({"monster_item_off", 200, 200, frame(false), {0.5, 0.5}, {48, 48, 48, 48}});
  a.Add({"monster_item_lock", 200, 200, [](cairo_t* cr) {
           RoundRect(cr, 6, 4, 188, 184, 36);
           Set(cr, {0.1, 0.06, 0.2}, 0.55);
           cairo_fill(cr);
           RoundRect(cr, 40, 120, 120, 52, 26);
           Set(cr, Hex("#ff3d7f"));
           cairo_fill(cr);
           cairo_move_to(cr, 88, 130);  // a play triangle: "watch an ad"
           cairo_line_to(cr, 88, 162);
           cairo_line_to(cr, 116, 146);
           cairo_close_path(cr);
           Set(cr, kWhite);
           cairo_fill(cr);
           // padlock
           cairo_arc(cr, 100, 62, 24, kPi, 2 * kPi);
           Set(cr, kWhite);
           cairo_set_line_width(cr, 10);
           cairo_stroke(cr);
           // The lock's body starts at y = 60 and is painted after the shackle, whose ends are at
           // y = 62, so it covers them. The shackle arc from pi to 2 pi is the upper half because
           // y runs down here.
           RoundRect(cr, 66, 60, 68, 50, 10);
           Set(cr, Hex("#ffd23d"));
           cairo_fill(cr);
           Circle(cr, 100, 82, 8);
           Set(cr, kInk);
           cairo_fill(cr);
         }, {0.5, 0.5}, {}});
  // Step markers: the step to do, the current one, a done one; a line joins them.
  auto marker = [](int state) {
    return [state](cairo_t* cr) {
      // State 0 is a step still to do, 1 the current one and 2 a finished one; just the last gets
      // the tick further down.
      const Rgb c = state == 0 ? Hex("#b9b0d9") : state == 1 ? Hex("#ffb020") : Hex("#3ccf6e");
      Circle(cr, 60, 62, 52);
      Set(cr, Dark(c, 0.5), 0.5);
      cairo_fill(cr);
      Circle(cr, 60, 58, 52);
      VGradient(cr, 6, 110, Light(c, 0.35), c);
      cairo_fill_preserve(cr);
      Set(cr, kWhite);
      cairo_set_line_width(cr, 7);
      cairo_stroke(cr);
      if (state == 2) {
        cairo_move_to(cr, 36, 58);
        cairo_line_to(cr, 54, 76);
        cairo_line_to(cr, 86, 40);
        Set(cr, kWhite);
        cairo_set_line_width(cr, 12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
      }
    };
  };
  a.Add({"monster_marker_off", 120, 120, marker(0), {0.5, 0.5}, {}});
  a.Add({"monster_marker_on", 120, 120, marker(1), {0.5, 0.5}, {}});
  a.Add({"monster_marker_done", 120, 120, marker(2), {0.5, 0.5}, {}});
  a.Add({"monster_marker_line", 64, 16, [](cairo_t* cr) {
           RoundRect(cr, 0, 3, 64, 10, 5);
           Set(cr, kWhite, 0.8);
           cairo_fill(cr);
         }, {0.5, 0.5}, {6, 0, 6, 0}});
  // One icon per step type, for the marker's face: the part drawn small.
  for (const MonsterStepSrc& step : m.steps) {
    const std::string type = step.type;
    const MonsterSkinSrc* first = nullptr;
    auto it = m.parts.find(type);
    if (it != m.parts.end() && !it->second.empty()) first = &it->second.front();
    // The first skin of the type stands for the whole step. It is copied so that the closure does
    // not read from `m` later; inside, the captured pointer is merely compared with null to choose
    // the note instead.
    const MonsterSkinSrc skin = first ? *first : MonsterSkinSrc{};
    a.Add({"monster_step_" + type, 96, 96, [type, skin, first](cairo_t* cr) {
             if (!first) {  // Music: a beamed note
               Set(cr, kWhite);
               cairo_set_line_width(cr, 8);
               cairo_move_to(cr, 34, 72);
               cairo_line_to(cr, 34, 22);
               cairo_line_to(cr, 76, 14);
               cairo_line_to(cr, 76, 62);
               cairo_stroke(cr);
               Ellipse(cr, 26, 74, 14, 11);
               cairo_fill(cr);
               Ellipse(cr, 68, 64, 14, 11);
               cairo_fill(cr);
               return;
             }
             // The part's setup-pose box, fitted into the icon.
             const TypeRig rig = RigOf(type);
             const auto world = SetupWorld(rig);
             // Starts with an inverted box that the first piece replaces. Positions use the bone's
             // offset without its rotation, so the arm boxes are approximate; for a body the 900 x
             // 1120 body box sets the size anyway.
             double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
             for (const Piece& p : PiecesOf(type, skin)) {
               if (p.slot == "shadow") continue;
               const Placed& b = world.at(p.bone);
               x0 = std::min(x0, b.x + p.cx - p.w / 2);
               x1 = std::max(x1, b.x + p.cx + p.w / 2);
               y0 = std::min(y0, b.y + p.cy - p.h / 2);
               y1 = std::max(y1, b.y + p.cy + p.h / 2);
             }
             // Fits the longer side into 88 of the 96 pixels, which leaves a margin of 4 at either
             // end; a body 1120 high gives a scale of about 0.079. The negative y factor below
             // turns the y-up drawing the right way round.
             const double s = 88 / std::max(x1 - x0, y1 - y0);
             cairo_translate(cr, 48, 48);
             cairo_scale(cr, s, -s);
             cairo_translate(cr, -(x0 + x1) / 2, -(y0 + y1) / 2);
             DrawSkin(cr, type, skin);
           }, {0.5, 0.5}, {}});
  }
}

// Writes a PNG contact sheet: complete monsters first, then the skins of one worn type after
// another, with each group starting on a new row.
void WriteMonsterSheet(const MonsterSources& m, const std::string& path) {
  const int cell = 300, cols = 8;
  // Rounds up to whole rows of eight, so 9 bases take (9 + 7) / 8 = 2 rows. The steps of `row`
  // below use the same formula and must keep matching it, or drawings run off the sheet.
  int rows = static_cast<int>((m.bases.size() + cols - 1) / cols);
  for (const auto& [type, skins] : m.parts) rows += static_cast<int>((skins.size() + cols - 1) / cols);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cell, rows * cell);
  cairo_t* cr = cairo_create(surf);
  cairo_rectangle(cr, 0, 0, cols * cell, rows * cell);
  VGradient(cr, 0, rows * cell, Hex("#7ad7ff"), Hex("#c9f3ff"));
  cairo_fill(cr);
  int row = 0;
  auto place = [&](int i, const std::function<void()>& draw) {
    cairo_save(cr);
    // Puts the monster's feet 20 px above the bottom of its cell. At 0.24 the body piece, which
    // reaches 1080, stands 259 px tall and so stays about 20 px below the cell's top. `row` is
    // captured by reference, so later groups land further down.
    cairo_translate(cr, (i % cols) * cell + cell / 2.0, (row + i / cols) * cell + cell - 20);
    cairo_scale(cr, 0.24, -0.24);
    draw();
    cairo_restore(cr);
  };
  for (size_t i = 0; i < m.bases.size(); ++i) place(static_cast<int>(i), [&] { DrawBase(cr, m, m.bases[i]); });
  row += static_cast<int>((m.bases.size() + cols - 1) / cols);
  for (const std::string& type : MonsterWornTypes()) {
    auto it = m.parts.find(type);
    if (it == m.parts.end()) continue;
    // A lone part is drawn where it sits on a monster, not centred: hair, for example, appears
    // about 211 px above the line of the feet.
    for (size_t i = 0; i < it->second.size(); ++i) place(static_cast<int>(i), [&] { DrawSkin(cr, type, it->second[i]); });
    row += static_cast<int>((it->second.size() + cols - 1) / cols);
  }
  // The surface has its own reference count, so the context can go first; the surface has to live
  // until the PNG is written.
  cairo_destroy(cr);
  cairo_surface_write_to_png(surf, path.c_str());
  cairo_surface_destroy(surf);
}

}  // namespace grooble::contentgen
