/*
 * Draws the parts of the monsters with cairo and builds the JSON skeletons, skins and animations
 * that move them. RigOf gives a part type its bones and slots and PiecesOf gives a skin its sprite
 * quads; the atlas sprites, the JSON attachments and the preview drawings are all made from these
 * two, so names and boxes agree. Each part type is a skeleton of its own that repeats the body's
 * motion. That motion is collected in a Timelines per animation, keyed from the beat's notes or,
 * where there are none, from a steady pulse. MonsterBeatNotes therefore has to run before
 * BuildMonsterSkeleton, which takes its result.
 */
#include "tools/contentgen/MonsterArt.h"
#include "tools/contentgen/MonsterSources.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <cairo/cairo.h>

#include "tools/contentgen/Dance.h"
#include "tools/contentgen/MonsterDraw.h"
#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;
using namespace monster_draw;
// Sprite pixels per skeleton unit: the building view shows a monster about 420 px tall on a
// 1080 px screen, the completion popup a little more; half resolution is plenty.
constexpr double kRes = 0.5;
constexpr double kPropRes = 0.3;  // a prop's lines are bold: it reads as well at less

// ---- the rig ---------------------------------------------------------------------------

// The beat's prop is gripped beside the right hand at rest (about (440, 205) in body space),
// on a bone of its own whose origin is the grip, so its move turns about the hand.
constexpr double kPropX = 400, kPropY = 250;
constexpr double kPropScale = 3.3;  // skeleton units per prop box pixel: the prop about half the body's height

using PartDraw = std::function<void(cairo_t*)>;  // draws in bone space, skeleton units, y up

// A joint placed relative to its parent: x and y in skeleton units, rotation in degrees,
// anticlockwise with y up. An empty parent marks the root.
struct Bone {
    std::string name, parent;
    double x = 0, y = 0, rotation = 0;
};

// One attachment of one skin: a sprite drawn as a w x h quad centred at (cx, cy) in bone space.
struct Piece {
    // The slot ties a piece to the skeleton in the JSON, while `bone` is read only when drawing
    // here, so it has to name the same bone as the slot does in RigOf. `sprite` is the atlas
    // region, and two pieces may share one.
    std::string slot, attachment, sprite, bone;
    double cx = 0, cy = 0, w = 0, h = 0;
    PartDraw draw;
};

// The skeleton of one part type. Every slot needs an entry in setupAttachment, because readers
// look it up with at(), which throws on a missing key; an empty string means the slot shows
// nothing at rest.
struct TypeRig {
    std::vector<Bone> bones;
    std::vector<std::pair<std::string, std::string>> slots;  // slot, bone (draw order)
    std::map<std::string, std::string> setupAttachment;      // slot -> attachment name
};

// Every rig starts with root and body, so the same body keys can be written to each skeleton.
// Parents have to come before their children in the list, as SetupWorld adds up positions in one
// pass.
TypeRig RigOf(const std::string& type) {
    TypeRig r;
    r.bones = {{"root", ""}, {"body", "root"}};
    if (type == "Body") {
        // The arm hangs down from its bone, so -28 degrees swings its lower end outwards to the
        // left and 28 does the same on the right.
        r.bones.push_back({"armL", "body", -300, 470, -28});
        r.bones.push_back({"armR", "body", 300, 470, 28});
        r.bones.push_back({"prop", "body", kPropX, kPropY, 0});
        r.slots = {{"shadow", "root"}, {"armL", "armL"}, {"armR", "armR"}, {"body", "body"}, {"prop", "prop"}};
        // The prop shows only while a beat's dance holds it.
        r.setupAttachment = {{"shadow", "shadow"}, {"armL", "arm"}, {"armR", "arm"}, {"body", "body"}, {"prop", ""}};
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

// Used both for the atlas sprite and for the attachment's region, so the two cannot drift apart.
// An empty `what` leaves out the suffix: "mon_Eyes_x" for the open eyes of skin x,
// "mon_Eyes_x_blink" for the shut ones.
std::string SpriteName(const std::string& type, const std::string& skin, const std::string& what) {
    return "mon_" + type + "_" + skin + (what.empty() ? "" : "_" + what);
}

// Lists every quad of a skin, including those not shown at rest, such as the blink and the open
// mouth. The drawing functions hold their own copy of the skin, so a piece may outlive the source
// it was made from.
std::vector<Piece> PiecesOf(const std::string& type, const MonsterSkinSrc& s) {
    std::vector<Piece> p;
    const std::string& n = s.name;
    if (type == "Body") {
        p.push_back({"shadow", "shadow", "mon_shadow", "root", 0, 8, 800, 140, [](cairo_t* cr) { DrawShadow(cr); }});
        // Each arm's top sits just inside the body's side: the bone is shared, the offset is the skin's.
        const double S = Shoulder(s.style);
        // k is -1 for the left arm and 1 for the right. The arm's top belongs at k * (S - 45) and
        // its bone stands at k * 300, which makes dx the sideways step between them.
        for (int k : {-1, 1}) {
            const double dx = k * (S - 300 - 45), th = k * 28 * kPi / 180;
            // The bone is turned by th, so the level step (dx, 0) is turned back by th to express
            // it in bone space. With S = 300, the right arm has dx = -45 and gets about (-39.7,
            // 21.1); the left gets (39.7, 21.1).
            const double lx = dx * std::cos(th), ly = -dx * std::sin(th);  // world offset in bone space
            p.push_back({k < 0 ? "armL" : "armR", "arm", SpriteName(type, n, "arm"), k < 0 ? "armL" : "armR", lx,
                         ly - 150, 150, 380, [s, lx, ly](cairo_t* cr) {
                             // The quad's centre carries the same (lx, ly), so the offset cancels
                             // out in the sprite. Both arms give the same picture, which is why
                             // one sprite serves the two slots.
                             cairo_translate(cr, lx, ly);
                             DrawArm(cr, s);
                         }});
        }
        p.push_back({"body", "body", SpriteName(type, n, ""), "body", 0, 520, 900, 1120,
                     [s](cairo_t* cr) { DrawBody(cr, s); }});
    } else if (type == "Eyes") {
        const bool tall = s.style == "stalks";
        // The ordinary box covers -150 to 150 round the eye bone, the tall one -155 to 185. The
        // blink below uses the same box, so swapping the two attachments doesn't move the eyes.
        const double cy = tall ? 15 : 0, h = tall ? 340 : 300;  // stalks reach down to their roots
        p.push_back({"eyes", "eyes", SpriteName(type, n, ""), "eyes", 0, cy, 560, h,
                     [s](cairo_t* cr) { DrawEyes(cr, s, false); }});
        p.push_back({"eyes", "eyes_blink", SpriteName(type, n, "blink"), "eyes", 0, cy, 560, h,
                     [s](cairo_t* cr) { DrawEyes(cr, s, true); }});
    } else if (type == "Mouth") {
        // Mouths are drawn on a 360 x 320 box and shown 1.35 times as large, to read at picker size.
        for (bool open : {false, true})
            p.push_back({"mouth", open ? "mouth_open" : "mouth", SpriteName(type, n, open ? "open" : ""), "mouth", 0,
                         -27, 490, 432, [s, open](cairo_t* cr) {
                             // 360 x 320 times 1.35 is 486 x 432, which just fits the 490 x 432
                             // quad. A change of scale needs a change of the quad, or the mouth is
                             // cut at its edges.
                             cairo_scale(cr, 1.35, 1.35);
                             DrawMouth(cr, s, open);
                         }});
    } else if (type == "Ears") {
        // The two ear boxes mirror each other: the left covers -270 to 110 across its bone and the
        // right -110 to 270, leaving more room on the outer side.
        p.push_back({"earL", "ear", SpriteName(type, n, "L"), "earL", -80, 100, 380, 620,
                     [s](cairo_t* cr) { DrawEar(cr, s, false); }});
        p.push_back({"earR", "ear", SpriteName(type, n, "R"), "earR", 80, 100, 380, 620,
                     [s](cairo_t* cr) { DrawEar(cr, s, true); }});
    } else if (type == "Hair") {
        p.push_back(
            {"hair", "hair", SpriteName(type, n, ""), "hair", 0, 130, 680, 420, [s](cairo_t* cr) { DrawHair(cr, s); }});
    } else {
        p.push_back(
            {"acc", "acc", SpriteName(type, n, ""), "acc", 0, -30, 560, 400, [s](cairo_t* cr) { DrawAcc(cr, s); }});
    }
    return p;
}

// What each beat's monster holds, from its role: the stage characters' props.
std::string PropOfBeat(const MonsterBeatSrc& b) {
    static const std::map<std::string, std::string> byRole = {
        {"drums", "sticks"},     {"percussion", "shaker"}, {"bass", "bass"}, {"chords", "keys"},
        {"arpeggio", "mallets"}, {"lead", "guitar"},       {"vocal", "mic"}, {"vocal pad", "mic"},
        {"beatbox", "mic"},      {"effects", "wand"}};
    // A role missing from the table still gets a prop: a mic for the voices family, a wand for any
    // other.
    auto it = byRole.find(b.role);
    return it != byRole.end() ? it->second : b.family == "voices" ? "mic" : "wand";
}

// An unknown family gives grey. DrawBeatIcon holds its own table of the same four colours, so a
// change here has to be made there too, or a beat's prop and its icon no longer match.
Rgb FamilyColour(const std::string& family) {
    static const std::map<std::string, std::string> colours = {
        {"beats", "#ff6b6b"}, {"effects", "#4dd4ff"}, {"melodies", "#7be36b"}, {"voices", "#c98bff"}};
    auto it = colours.find(family);
    return Hex(it != colours.end() ? it->second : "#cccccc");
}

// The name that links a prop's attachment in the skins to the key that shows it in a beat's
// animation. Both variants of a beat use the plain beat name.
std::string PropAttachment(const std::string& beat) { return "prop_" + beat; }

// One attachment per beat on the Body skeleton's prop slot, drawn in the family's colour.
std::vector<Piece> PropPieces(const MonsterSources& m) {
    std::vector<Piece> out;
    for (const MonsterBeatSrc& b : m.beats) {
        const std::string prop = PropOfBeat(b);
        const auto [gx, gy] = PropGripPixels(prop);
        // Prop sizes start in sprite pixels with y down and become skeleton units here.
        const double w = kPropSpriteW * kPropScale, h = kPropSpriteH * kPropScale;
        // Places the quad so that the grip pixel falls on the bone's origin. A grip 10 px left of
        // the sprite's middle gives cx = 33, and one 10 px below the middle gives cy = 33: the
        // quad moves right and up and the grip stays in the hand.
        const double cx = (kPropSpriteW / 2.0 - gx) * kPropScale, cy = (gy - kPropSpriteH / 2.0) * kPropScale;
        const Rgb accent = FamilyColour(b.family);
        out.push_back({"prop", PropAttachment(b.name), "mon_prop_" + b.name, "prop", cx, cy, w, h,
                       [prop, accent, cx, cy, w, h](cairo_t* cr) {
                           // Goes to the quad's top left corner and turns y down again, since the
                           // prop is drawn in its own pixels. With the 3.3 here and the 0.3 of
                           // kPropRes, one prop pixel ends up as 0.99 of an atlas pixel.
                           cairo_translate(cr, cx - w / 2, cy + h / 2);
                           cairo_scale(cr, kPropScale, -kPropScale);
                           DrawPropSprite(cr, prop, accent);
                       }});
    }
    return out;
}

// Turns a piece into an atlas sprite whose pixel size is the quad times `res`, rounded up so that
// a part pixel at the edge is kept. A 900 x 1120 body becomes 450 x 560 px.
SpriteDef SpriteOf(const Piece& p, double res = kRes) {
    const int w = static_cast<int>(std::ceil(p.w * res)), h = static_cast<int>(std::ceil(p.h * res));
    PartDraw draw = p.draw;
    // The fields are copied for the drawing function below, which must not refer to the piece:
    // callers pass elements of temporary lists.
    const double cx = p.cx, cy = p.cy, pw = p.w, ph = p.h;
    return {p.sprite,
            w,
            h,
            [draw, cx, cy, pw, ph, res](cairo_t* cr) {
                // Read from the last call back: y is flipped, the quad's top left corner moves to
                // the sprite's origin and the units become pixels. A point at the quad's centre
                // (cx, cy) lands on (pw / 2, ph / 2) times res.
                cairo_scale(cr, res, res);
                cairo_translate(cr, pw / 2 - cx, ph / 2 + cy);
                cairo_scale(cr, 1, -1);
                draw(cr);
            },
            {0.5, 0.5},
            {}};
}

// ---- animation -------------------------------------------------------------------------

ordered_json Key(double t, std::initializer_list<std::pair<const char*, double>> v) {
    ordered_json k;
    // Times are cut to a millionth of a second, the same rounding the animation's duration gets,
    // so a key placed at the loop's end carries exactly the duration's value.
    k["time"] = std::round(t * 1e6) / 1e6;
    for (auto& [n, x] : v) k[n] = std::round(x * 1e4) / 1e4;
    // The easing stands on every key, so a part slows into a pose and out of it instead of moving
    // at an even speed.
    k["curve"] = {0.25, 0, 0.75, 1};
    return k;
}

// The keys of one animation while it is being built. Entries may name bones or slots that the rig
// lacks; AnimationJson leaves them out.
struct Timelines {
    std::map<std::string, std::map<std::string, ordered_json>> bones;  // bone -> rotate/translate/scale -> keys
    std::map<std::string, ordered_json> attachments;                   // slot -> keys
    // Gives the key list of a bone, creating an empty array on first use. The reference stays
    // valid while other timelines are added, since a std::map doesn't move its elements; the
    // dances rely on this when they hold several lists at once.
    ordered_json& Of(const std::string& bone, const std::string& kind) {
        ordered_json& a = bones[bone][kind];
        if (a.is_null()) a = ordered_json::array();
        return a;
    }
};

// Walks the rig rather than the maps, so bones and slots come out in rig order and not
// alphabetically. A bone without keys is skipped, and it then keeps its setup pose.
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
    // The number of pulses, rounded because the division may fall just short of a whole number: an
    // 8 s loop at 0.5 s a beat has 16, the half-beat alternate 32. To join up, the loop has to
    // hold an even number of pulses, and for the arms of "sing" a multiple of four.
    const int n = static_cast<int>(std::lround(dur / unit));
    auto& tr = t.Of("body", "translate");
    auto& sc = t.Of("body", "scale");
    auto& rot = t.Of("body", "rotate");
    // Runs to n inclusive: the extra pulse at the loop's end repeats the pose of pulse 0 and
    // closes the loop.
    for (int b = 0; b <= n; ++b) {
        // Each pulse has a pose on the beat (names ending in 0) and one halfway to the next
        // (ending in h). alt changes sign from pulse to pulse and sends the sideways moves left
        // and right in turn.
        const double t0 = b * unit, th = t0 + unit / 2, alt = b % 2 == 0 ? 1 : -1;
        const bool last = b == n, strong = b % 2 == 0;
        // The starting values squash the body on the pulse and stretch it between pulses; a style
        // changes only what differs. At amp 0.75 the squash is 1.0375 wide and 0.955 high.
        double sx0 = 1 + 0.05 * amp, sy0 = 1 - 0.06 * amp, sxh = 0.98, syh = 1.03;
        double x0 = 0, y0 = 0, xh = 0, yh = 0, r0 = 0;
        if (dance == "bounce") {
            yh = 30 * amp;
        } else if (dance == "hop") {
            sx0 = 1 + 0.07 * amp;
            sy0 = 1 - 0.1 * amp;
            // A high hop and a low one take turns: 90 units on even pulses, 15 on odd ones.
            yh = (strong ? 90 : 15) * amp;
        } else if (dance == "sway") {
            r0 = 6 * amp * alt;
            x0 = -20 * amp * alt;
            xh = 0;
            sx0 = 1.02;
            sy0 = 0.98;
            syh = 1.01;
            sxh = 1;
        } else if (dance == "twist") {
            x0 = 40 * amp * alt;
            xh = 0;
            yh = 20 * amp;
            r0 = -4 * amp * alt;
        } else if (dance == "wobble") {
            sx0 = 1 + 0.08 * amp;
            sy0 = 1 - 0.08 * amp;
            sxh = 1 - 0.06 * amp;
            syh = 1 + 0.07 * amp;
            r0 = 3 * amp * alt;
        } else if (dance == "groove") {
            y0 = 25 * amp;
            yh = 0;
            r0 = -4 * amp * alt;
            sx0 = 0.98;
            sy0 = 1.03;
            sxh = 1 + 0.04 * amp;
            syh = 1 - 0.05 * amp;
        } else if (dance == "sing") {
            r0 = 4 * amp * alt;
            yh = 12 * amp;
            sx0 = 1.03;
            sy0 = 0.97;
            sxh = 0.99;
            syh = 1.02;
        } else {
            // A style name that none of the branches knows also ends up here and simply swells on
            // the pulse.
            sx0 = sy0 = 1 + 0.06 * amp;
            sxh = syh = 1;
        }  // pulse
        tr.push_back(Key(t0, {{"x", x0}, {"y", y0}}));
        sc.push_back(Key(t0, {{"x", sx0}, {"y", sy0}}));
        // Rotation is keyed on the pulses alone, so the body passes smoothly from one side to the
        // other without stopping upright in between.
        rot.push_back(Key(t0, {{"value", r0}}));
        // The last pulse has no halfway pose, which would lie beyond the end of the loop.
        if (!last) {
            tr.push_back(Key(th, {{"x", xh}, {"y", yh}}));
            sc.push_back(Key(th, {{"x", sxh}, {"y", syh}}));
        }
        if (type == "Body") {
            // Arm angles are added to the slant of the arm bones: l0 and lh for the left arm on
            // and between pulses, rr0 and rrh for the right.
            double l0 = 0, lh = 0;
            if (dance == "bounce") {
                l0 = alt > 0 ? -50 : 10;
                lh = -20;
            } else if (dance == "hop") {
                l0 = 0;
                lh = strong ? -110 : -20;
            } else if (dance == "sway") {
                l0 = lh = -80 + 20 * alt;
            } else if (dance == "twist") {
                l0 = lh = alt > 0 ? -90 : 0;
            } else if (dance == "wobble") {
                l0 = lh = -40 + 25 * alt;
            } else if (dance == "groove") {
                l0 = lh = -45 - 25 * alt;
            } else if (dance == "sing") {
                l0 = lh = b % 4 < 2 ? -120 : -40;
            } else {
                l0 = -70;
                lh = -20;
            }
            // The arms mirror each other unless a style below says otherwise; opposite signs swing
            // both outwards or both inwards.
            double rr0 = -l0, rrh = -lh;
            // In a bounce both arms swing the same way instead: left and right go from -50 and -10
            // to 10 and 50, a turn of 60 degrees each.
            if (dance == "bounce") {
                rr0 = alt > 0 ? -10 : 50;
                rrh = 20;
            }
            if (dance == "twist") {
                rr0 = rrh = alt > 0 ? 0 : 90;
            }
            // The singer holds one arm high for two pulses and then the other: -120 and 40, then
            // -40 and 120.
            if (dance == "sing") {
                rr0 = rrh = b % 4 < 2 ? 40 : 120;
            }
            // Here the arms move in parallel. For "sway" the left goes from -60 to -100 while the
            // right goes from 100 to 60; for "groove" the left goes from -70 to -20 and the right
            // from 20 to 70.
            if (dance == "sway" || dance == "wobble" || dance == "groove") {
                rr0 = rrh = -l0 + (dance == "groove" ? -50 * alt : 40 * alt);
            }
            t.Of("armL", "rotate").push_back(Key(t0, {{"value", l0 * amp}}));
            t.Of("armR", "rotate").push_back(Key(t0, {{"value", rr0 * amp}}));
            if (!last) {
                t.Of("armL", "rotate").push_back(Key(th, {{"value", lh * amp}}));
                t.Of("armR", "rotate").push_back(Key(th, {{"value", rrh * amp}}));
            }
        } else if (type == "Ears") {
            // Both ears get the same sign, so they tip to one side together as if trailing behind
            // the body; in the idle motion they have opposite signs and spread apart.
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
        for (int b = 0; b < n; b += every) {
            m.push_back({{"time", at(b * unit)}, {"name", "mouth_open"}});
            // The mouth is open for 45% of a pulse, 0.225 s of a 0.5 s beat, so it has shut again
            // before the next opening even when a singer opens on every pulse.
            m.push_back({{"time", at(b * unit + unit * 0.45)}, {"name", "mouth"}});
        }
    } else if (type == "Eyes") {
        ordered_json& e = t.attachments["eyes"] = ordered_json::array();
        e.push_back({{"time", 0}, {"name", "eyes"}});
        // The blinks lie at fixed shares of the loop, at 2.8 s and 6.8 s of an 8 s one, and last
        // 0.13 s each.
        for (double blink : {dur * 0.35, dur * 0.85}) {
            e.push_back({{"time", at(blink)}, {"name", "eyes_blink"}});
            e.push_back({{"time", at(blink + 0.13)}, {"name", "eyes"}});
        }
    }
}

// The styles in the order an alternate takes the next one.
const char* const kStyles[] = {"bounce", "hop", "sway", "twist", "wobble", "groove", "sing", "pulse"};
// "pulse" wraps round to "bounce". An unknown style also gives "bounce", which fits, because the
// dances treat an unknown style as "pulse".
std::string NextStyle(const std::string& style) {
    const int n = static_cast<int>(std::size(kStyles));
    for (int i = 0; i < n; ++i)
        if (style == kStyles[i]) return kStyles[(i + 1) % n];
    return "bounce";
}

// A mouth's shape on a syllable: rounder for o and u, wider for a, e and i (scale x, y).
std::pair<double, double> VowelShape(const std::string& syllable) {
    // The first vowel letter found decides and the rest is ignored: "dai" takes the shape of a,
    // "you" that of o.
    for (char ch : syllable) {
        // tolower is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII, hence the step through unsigned char.
        const char v = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (v == 'o' || v == 'u') return {0.8, 1.25};
        if (v == 'a') return {1.1, 1.2};
        if (v == 'e' || v == 'i') return {1.2, 0.9};
    }
    return {1.0, 1.0};  // hums: "mm", "n"
}

// One pose of the body in a style: an impact (on a hit) or the rebound between hits.
struct BodyPose {
    // Offsets from the setup pose at full strength: x and y in units, rot and the arms in degrees,
    // sx and sy as factors. DanceOnHits scales them by how hard the hit is.
    double x, y, rot, sx, sy, armL, armR;
};
// alt is 1 or -1 and picks the side; lean is a tilt in degrees laid over any style. Like Dance, it
// treats a style it doesn't know as "pulse".
BodyPose StylePose(const std::string& d, bool impact, double alt, double lean) {
    BodyPose p{0, 0, 0, 1, 1, -40, 40};
    if (d == "bounce")
        p = impact ? BodyPose{0, 0, 0, 1.06, 0.93, -55 * alt, -10 * alt} : BodyPose{0, 32, 0, 0.98, 1.04, -15, 15};
    else if (d == "hop")
        p = impact ? BodyPose{0, 0, 0, 1.09, 0.89, -20, 20} : BodyPose{0, 80, 0, 0.96, 1.06, -115, 115};
    else if (d == "sway")
        p = impact ? BodyPose{-22 * alt, 0, 7 * alt, 1.02, 0.98, -95 + 25 * alt, 95 + 25 * alt}
                   : BodyPose{0, 6, 0, 1, 1.01, -80, 80};
    else if (d == "twist")
        p = impact ? BodyPose{38 * alt, 0, -5 * alt, 1.03, 0.97, alt > 0 ? -95.0 : 0.0, alt > 0 ? 0.0 : 95.0}
                   : BodyPose{0, 20, 0, 0.99, 1.02, -30, 30};
    else if (d == "wobble")
        p = impact ? BodyPose{0, 0, 4 * alt, 1.09, 0.91, -60, 20} : BodyPose{0, 4, -3 * alt, 0.94, 1.08, -20, 60};
    else if (d == "groove")
        p = impact ? BodyPose{0, 28, -5 * alt, 0.98, 1.03, -70, 20} : BodyPose{0, 0, 0, 1.04, 0.95, -20, 70};
    else if (d == "sing")
        p = impact ? BodyPose{0, 14, 4 * alt, 1.03, 0.97, -125, 45} : BodyPose{0, 4, 0, 0.99, 1.02, -60, 110};
    else p = impact ? BodyPose{0, 0, 0, 1.07, 1.07, -70, 70} : BodyPose{0, 0, 0, 1, 1, -25, 25};  // pulse
    // The tilt also carries the body sideways, 3 units a degree: a lean of 2 adds 2 degrees and 6
    // units.
    p.rot += lean;
    p.x += lean * 3;
    return p;
}

// A dance keyed from `hits` (see BuildMonsterSkeleton). Keys at each hit and at the rebound
// halfway to the next one; the loop starts and ends on the same rest pose.
void DanceOnHits(Timelines& t, const std::string& type, const std::string& style, double dur, double bar,
                 const std::vector<Hit>& hits, const std::vector<NoteEvent>& notes, double amp, uint64_t seed,
                 bool singer, bool alternate) {
    auto& tr = t.Of("body", "translate");
    auto& sc = t.Of("body", "scale");
    auto& rot = t.Of("body", "rotate");
    // Moves from the rest value towards the pose's value, so scales shrink towards 1 and not
    // towards 0. A width of 1.09 at amp 0.8 and k 0.5 becomes 1 + 0.09 * 0.4 = 1.036.
    auto mix = [amp](double rest, double v, double k) { return rest + (v - rest) * amp * k; };
    // Writes the whole pose at one time, so the body's move, scale and turn have their keys
    // together. Only the Body skeleton has arms to key.
    auto put = [&](double at, const BodyPose& p, double k) {
        tr.push_back(Key(at, {{"x", mix(0, p.x, k)}, {"y", mix(0, p.y, k)}}));
        sc.push_back(Key(at, {{"x", mix(1, p.sx, k)}, {"y", mix(1, p.sy, k)}}));
        rot.push_back(Key(at, {{"value", mix(0, p.rot, k)}}));
        if (type == "Body") {
            t.Of("armL", "rotate").push_back(Key(at, {{"value", mix(0, p.armL, k)}}));
            t.Of("armR", "rotate").push_back(Key(at, {{"value", mix(0, p.armR, k)}}));
        }
    };
    const BodyPose rest = StylePose(style, false, 1, 0);
    // The lowest bit of the seed decides which side the first hit goes to, so two beats in the
    // same style needn't start alike. The blinks further down use higher bits.
    const bool flip = seed & 1;
    // Hits denser than a 16th at this tempo would blur: keep every one but key the rebound only
    // where there is room.
    double cursor = 0;
    // Without a hit at the very start, a soft rest pose opens the loop. It also makes sure that
    // each body list has a first key, which the closing step below copies, even when there are no
    // hits at all.
    if (hits.empty() || hits.front().time > 0.02) put(0, rest, 0.4);
    for (size_t i = 0; i < hits.size(); ++i) {
        const Hit& h = hits[i];
        // The last hit looks ahead to the first one of the next round: with a loop of 8 s and a
        // first hit at 0.5, its next is 8.5.
        const double next = i + 1 < hits.size() ? hits[i + 1].time : dur + (hits.front().time);
        // A hit less than 0.03 s after the last one that was keyed is dropped, which also keeps
        // the key times rising.
        if (h.time < cursor) continue;
        // The small addition keeps a hit on a bar line in its own bar when the division gives
        // 2.9999999999 instead of 3.
        const int barIndex = static_cast<int>(std::floor(h.time / bar + 1e-9));
        const double alt = ((i % 2 == 0) != flip) ? 1 : -1;
        // The lean changes side with every bar, a slow sway under the movement of the single hits.
        const double lean = (barIndex % 2 == 0 ? 1 : -1) * (style == "sway" || style == "sing" ? 3.0 : 2.0);
        // Strength of the hit: an accent at full velocity gives 1.35 * 1.1 = 1.485, a plain hit at
        // half velocity 0.85 * 0.85 = 0.7225. The clamp keeps odd velocities from throwing the
        // body about.
        const double k = (h.accent ? 1.35 : 0.85) * (0.6 + 0.5 * std::clamp(static_cast<double>(h.velocity), 0.0, 1.0));
        put(h.time, StylePose(style, true, alt, lean), k);
        // The cap matters after the last hit before a pause: with a 2 s bar the rebound comes at
        // most 0.5 s after the hit, instead of drifting through the silence.
        const double gap = std::min(next - h.time, bar / 2);
        if (gap > 0.09) {
            const double mid = h.time + gap / 2;
            // A rebound right at the loop's end is left out, as the closing key is set there.
            if (mid < dur - 0.02) put(mid, StylePose(style, false, alt, lean * 0.5), 0.8);
        }
        cursor = h.time + 0.03;
        // Follow-through of the worn parts, a little after the body.
        const double late = std::min(h.time + 0.06, dur);
        // These keys follow the hit by 0.06 s, so the ears, hair and accessory seem to be dragged
        // along. They use the same alt and k as the body, which keeps the side and the strength in
        // step.
        if (type == "Ears") {
            t.Of("earL", "rotate").push_back(Key(late, {{"value", 10 * amp * alt * k}}));
            t.Of("earR", "rotate").push_back(Key(late, {{"value", 10 * amp * alt * k}}));
        } else if (type == "Hair") {
            t.Of("hair", "scale").push_back(Key(late, {{"x", 1 + 0.05 * k}, {"y", 1 - 0.1 * k}}));
            t.Of("hair", "rotate").push_back(Key(late, {{"value", -6 * amp * alt * k}}));
        } else if (type == "Acc") {
            t.Of("acc", "rotate").push_back(Key(late, {{"value", 8 * amp * alt * k}}));
        } else if (type == "Eyes") {
            t.Of("eyes", "translate").push_back(Key(late, {{"x", 0}, {"y", (h.accent ? 12 : 5) * amp}}));
        }
    }
    // The loop ends in the pose it starts with.
    for (const char* bone : {"body", "armL", "armR"}) {
        // Only the Body skeleton has arm timelines, and asking with count avoids creating empty
        // ones for the others.
        if (!t.bones.count(bone)) continue;
        for (auto& [kind, keys] : t.bones[bone]) {
            // The first key lies at or within 0.02 s of the start, so its pose, copied to the
            // loop's end, joins the two ends without a jump.
            ordered_json last = keys.front();
            last["time"] = std::round(dur * 1e6) / 1e6;
            keys.push_back(last);
        }
    }
    for (const char* bone : {"earL", "earR", "hair", "acc"}) {
        if (!t.bones.count(bone)) continue;
        for (auto& [kind, keys] : t.bones[bone]) {
            // Unlike the body's, the first key here comes late, 0.06 s after a hit at the
            // earliest. Its pose is copied to both ends, so the part holds still from the last
            // round into the next. Both copies are taken before the insert shifts the list.
            ordered_json first = keys.front();
            first["time"] = 0;
            ordered_json last = keys.front();
            last["time"] = std::round(dur * 1e6) / 1e6;
            keys.insert(keys.begin(), first);
            keys.push_back(last);
            (void)kind;
        }
    }
    if (type == "Eyes") {
        // The eyes are lifted on every hit, so copying the first key would leave them raised at
        // the seam; they get level keys at both ends instead. Of creates the list if no hit did.
        auto& keys = t.Of("eyes", "translate");
        keys.insert(keys.begin(), Key(0, {{"x", 0}, {"y", 0}}));
        keys.push_back(Key(dur, {{"x", 0}, {"y", 0}}));
    }

    auto at = [](double x) { return std::round(x * 1e6) / 1e6; };
    if (type == "Mouth") {
        // Singers open on each note for its length, shaped by its vowel; the others on accents.
        ordered_json& m = t.attachments["mouth"] = ordered_json::array();
        auto& shape = t.Of("mouth", "scale");
        m.push_back({{"time", 0}, {"name", "mouth"}});
        shape.push_back(Key(0, {{"x", 1}, {"y", 1}}));
        std::vector<NoteEvent> sorted = notes;
        std::sort(sorted.begin(), sorted.end(),
                  [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        // Holds the time at which the mouth last closed. It starts at -1 so that a note at time 0
        // passes the test below.
        double open = -1;
        int sung = 0;
        for (size_t i = 0; i < sorted.size(); ++i) {
            const NoteEvent& e = sorted[i];
            const double start = std::fmod(e.start, dur);
            // Skips notes that begin while the mouth is open or within 0.05 s of its closing, so a
            // chord opens it once. Notes in the last 0.06 s are skipped too, leaving time to shut
            // before the loop restarts.
            if (start < open + 0.05 || start > dur - 0.06) continue;
            // The alternate answers: a singer takes every other note, the others every hit.
            if (alternate && singer && sung++ % 2 == 1) continue;
            // A next note that isn't later, because it starts together with this one or wraps into
            // the next round, sets no limit: the length and the loop's end decide then. A sung
            // note at 1.0 lasting 0.5 with the next at 1.4 closes at 1.37, not at 1.5.
            const double next = i + 1 < sorted.size() ? std::fmod(sorted[i + 1].start, dur) : dur;
            double close;
            if (singer)
                close = std::min({start + std::max(e.length, 0.08), next > start ? next - 0.03 : dur, dur - 0.02});
            else {
                // Notes carry no accent here, so the hit within 0.03 s of the note's start is
                // asked for it.
                const bool accent = std::any_of(hits.begin(), hits.end(), [&](const Hit& h) {
                    return h.accent && std::abs(h.time - start) < 0.03;
                });
                if (!accent && !alternate) continue;
                close = std::min({start + (alternate ? 0.1 : 0.14), next > start ? next - 0.02 : dur, dur - 0.02});
            }
            // An opening of 0.03 s or less would only flicker, so it is dropped.
            if (close <= start + 0.03) continue;
            const auto [vx, vy] = singer ? VowelShape(e.syllable) : std::pair<double, double>{1.05, 1.1};
            m.push_back({{"time", at(start)}, {"name", "mouth_open"}});
            m.push_back({{"time", at(close)}, {"name", "mouth"}});
            shape.push_back(Key(start, {{"x", vx}, {"y", vy}}));
            shape.push_back(Key(close, {{"x", 1}, {"y", 1}}));
            open = close;
        }
        shape.push_back(Key(dur, {{"x", 1}, {"y", 1}}));
    } else if (type == "Eyes") {
        // Blinks of its own, where no accent falls.
        ordered_json& e = t.attachments["eyes"] = ordered_json::array();
        e.push_back({{"time", 0}, {"name", "eyes"}});
        // Blink times come from the seed alone and differ from beat to beat. The first falls at
        // 20% to just under 45% of the loop, the second 35% to just under 55% later, so they can't
        // overlap in a loop of ordinary length.
        const double first = dur * (0.2 + 0.25 * ((seed >> 8) % 100) / 100.0);
        const double second = first + dur * (0.35 + 0.2 * ((seed >> 16) % 100) / 100.0);
        for (double blink : {first, second}) {
            // A late second blink is dropped so that the eyes are open again when the loop ends.
            if (blink > dur - 0.2) continue;
            e.push_back({{"time", at(blink)}, {"name", "eyes_blink"}});
            e.push_back({{"time", at(blink + 0.13)}, {"name", "eyes"}});
        }
    }
}

// The monster's own move with its prop, keyed from its part's notes: sticks strike on every hit,
// mallets alternate, a shaker rattles, a bass leans back on its roots (the lowest pitch), keys
// press on each chord, a guitar strums, a mic reaches up to the mouth through each long note
// (and lifts a little on each short one), a wand waves on the accents. Starts and ends at rest, so the loop is seamless.
void PropMove(Timelines& t, const std::string& prop, double dur, double beat, double bar,
              const std::vector<NoteEvent>& notes, double amp) {
    // One pose of the prop, as offsets from its rest in the hand: time in seconds, turn in
    // degrees, shift in units.
    struct K {
        double at, rot, x, y;
    };
    std::vector<K> ks;
    const std::vector<Hit> hits = Hits(notes, dur, bar);
    // Starts above the pitches in use, so the first note replaces it.
    int lowest = 1000;
    for (const NoteEvent& e : notes) lowest = std::min(lowest, e.pitch);
    // A strike is a swing back 0.07 s ahead, the blow on the note and a return `back` seconds
    // later. The swing back is left out where it would fall before the loop begins.
    auto strike = [&](double at, double up, double down, double back) {
        if (at - 0.07 > 0) ks.push_back({at - 0.07, up, 0, 0});
        ks.push_back({at, down, 0, 0});
        ks.push_back({at + back, 0, 0, 0});
    };
    int n = 0;
    for (const Hit& h : hits) {
        // Even the softest hit moves the prop at 60% of its full swing, so it stays visible. Half
        // velocity gives 0.8: a stick lifts 14.4 degrees and strikes to -19.2.
        const double v = 0.6 + 0.4 * std::clamp(static_cast<double>(h.velocity), 0.0, 1.0);
        if (prop == "sticks") strike(h.time, 18 * v, -24 * v, 0.14);
        else if (prop == "mallets") strike(h.time, (n % 2 ? -14 : 14) * v, (n % 2 ? 16 : -16) * v, 0.12);
        else if (prop == "shaker") {
            ks.push_back({h.time, 20 * v, 0, 0});
            ks.push_back({h.time + 0.06, -14 * v, 0, 0});
            ks.push_back({h.time + 0.13, 0, 0, 0});
        } else if (prop == "keys") {
            ks.push_back({h.time, 0, 0, -30 * v});
            ks.push_back({h.time + 0.16, 0, 0, 0});
        } else if (prop == "guitar") strike(h.time, 10 * v, -16 * v, 0.18);
        else if (prop == "wand" && h.accent) {
            ks.push_back({h.time, 35 * v, -20, 30});
            ks.push_back({h.time + 0.15, -25 * v, 20, 10});
            ks.push_back({h.time + 0.3, 0, 0, 0});
        }
        ++n;
    }
    // These two need the pitch or length of each note, which is why they read the notes and not
    // the hits.
    if (prop == "bass" || prop == "mic") {
        std::vector<NoteEvent> sorted = notes;
        std::sort(sorted.begin(), sorted.end(),
                  [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        for (const NoteEvent& e : sorted) {
            // A note that starts beyond the loop's end is wrapped to its beginning.
            const double at = std::fmod(e.start, dur);
            if (prop == "bass" && e.pitch == lowest) {  // a lean back on the root, for its length
                // The lean lasts as long as the note, but between 0.1 s and one beat. clamp needs
                // its lower bound not to exceed the upper, so a beat has to last at least 0.1 s,
                // which holds up to 600 bpm.
                const double hold = std::clamp(e.length, 0.1, beat);
                ks.push_back({at, 22, -10, 12});
                ks.push_back({at + hold, 0, 0, 0});
            } else if (prop == "mic" && e.length >= beat * 0.9) {  // a reach up to the mouth
                // From the grip at (400, 250) the shift leads to (280, 400), towards the mouth's
                // bone at (0, 470). A 1 s note at 2.0 holds the mic there until 2.9 and brings it
                // back by 3.05.
                ks.push_back({at, 28, -120, 150});
                ks.push_back({at + e.length * 0.9, 28, -120, 150});
                ks.push_back({at + e.length * 0.9 + 0.15, 0, 0, 0});
            } else if (prop == "mic") {  // a short syllable: a quick lift toward the mouth
                ks.push_back({at, 10, -30, 45});
                ks.push_back({at + std::clamp(e.length, 0.08, 0.16), 0, 0, 0});
            }
        }
    }
    // The moves of neighbouring notes interleave, so the poses were not added in time order.
    // Sticks at 1.00 and 1.10 give 0.93, 1.00, 1.03, 1.10, 1.14 and 1.24 after sorting.
    std::sort(ks.begin(), ks.end(), [](const K& a, const K& b) { return a.at < b.at; });
    auto& rot = t.Of("prop", "rotate");
    auto& tr = t.Of("prop", "translate");
    // Linear keys to a tenth of a degree or unit: the moves are snaps, and finer keys would
    // weigh on the download.
    auto Key = [](double at, std::initializer_list<std::pair<const char*, double>> v) {
        ordered_json k;
        k["time"] = std::round(at * 1e4) / 1e4;
        for (auto& [n, x] : v) k[n] = std::round(x * 10) / 10;
        return k;
    };
    rot.push_back(Key(0, {{"value", 0}}));
    tr.push_back(Key(0, {{"x", 0}, {"y", 0}}));
    // Counting from 0 also drops poses in the first 0.02 s, which would clash with the rest key
    // already set there.
    double last = 0;
    for (const K& k : ks) {
        // Keys in order, clear of each other and of the loop's ends (which stay at rest).
        if (k.at < last + 0.02 || k.at > dur - 0.04) continue;
        rot.push_back(Key(k.at, {{"value", k.rot * amp}}));
        tr.push_back(Key(k.at, {{"x", k.x * amp}, {"y", k.y * amp}}));
        last = k.at;
    }
    rot.push_back(Key(dur, {{"value", 0}}));
    tr.push_back(Key(dur, {{"x", 0}, {"y", 0}}));
    // A timeline that never leaves rest is left out.
    auto still = [](const ordered_json& keys) {
        // Zero in every field but the time means rest. Sticks only turn and keys only shift, so
        // each of them loses one of its two timelines.
        for (const ordered_json& k : keys)
            for (const auto& [field, v] : k.items())
                if (field != "time" && v != 0) return false;
        return true;
    };
    auto& timelines = t.bones["prop"];
    // rot and tr refer to entries of this map, so they must not be used once an entry is erased.
    for (const char* kind : {"rotate", "translate"})
        if (still(timelines[kind])) timelines.erase(kind);
}

// Two slow breaths a loop: five keys a quarter of the loop apart, at rest on 0, 2 and 4 and
// slightly wider and lower on 1 and 3. Both ends are at rest, so it repeats without a jump.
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
        // One blink a loop, at 4.96 s when the loop lasts 8 s.
        e.push_back({{"time", at(dur * 0.62)}, {"name", "eyes_blink"}});
        e.push_back({{"time", at(dur * 0.62 + 0.13)}, {"name", "eyes"}});
    }
}

// Bone world positions of the setup pose (no rotation but the arms').
struct Placed {
    // Position in monster space and the turn in degrees, summed up from the root.
    double x, y, rot;
};
// Adds up offsets without turning them by the parent's rotation. That holds as long as nothing
// hangs from a turned bone such as an arm; a child there would need its offset rotated first.
std::map<std::string, Placed> SetupWorld(const TypeRig& rig) {
    std::map<std::string, Placed> w;
    for (const Bone& b : rig.bones) {
        // The parent has to be placed already: looking up a missing one with [] would silently add
        // it at the origin.
        Placed p = b.parent.empty() ? Placed{0, 0, 0} : w[b.parent];
        w[b.name] = {p.x + b.x, p.y + b.y, p.rot + b.rotation};
    }
    return w;
}

// Returns a pointer into `m`, valid only while `m` lives and its lists don't change, or null when
// the type or the skin is missing.
const MonsterSkinSrc* FindSkin(const MonsterSources& m, const std::string& type, const std::string& name) {
    auto it = m.parts.find(type);
    if (it == m.parts.end()) return nullptr;
    for (const auto& s : it->second)
        if (s.name == name) return &s;
    return nullptr;
}

// Draws one skin of one type in its setup pose; cairo is in monster space (y up, feet at 0).
void DrawSkin(cairo_t* cr, const std::string& type, const MonsterSkinSrc& s) {
    // Uses the same rig and pieces as the JSON, so the preview stands like the skeleton at rest.
    // The outer loop below goes over the slots, because their order is the drawing order and that
    // of the pieces need not be.
    const TypeRig rig = RigOf(type);
    const auto world = SetupWorld(rig);
    const auto pieces = PiecesOf(type, s);
    for (const auto& [slot, bone] : rig.slots)
        for (const Piece& p : pieces) {
            // Only the setup attachment is drawn: open eyes and a shut mouth. The prop's is empty
            // and matches no piece.
            if (p.slot != slot || p.attachment != rig.setupAttachment.at(slot)) continue;
            const Placed& b = world.at(p.bone);
            cairo_save(cr);
            cairo_translate(cr, b.x, b.y);
            cairo_rotate(cr, b.rot * kPi / 180);
            // Clips to the quad, so a shape that reaches outside its box is cut here just as it is
            // in the atlas sprite.
            cairo_rectangle(cr, p.cx - p.w / 2, p.cy - p.h / 2, p.w, p.h);
            cairo_clip(cr);
            cairo_new_path(cr);
            p.draw(cr);
            cairo_restore(cr);
        }
}

// The order of the worn types decides what covers what, whatever order the base lists its parts
// in. A part whose skin can't be found is left out.
void DrawBase(cairo_t* cr, const MonsterSources& m, const MonsterBaseSrc& base) {
    for (const std::string& type : MonsterWornTypes())
        for (const auto& [t, skin] : base.parts)
            if (t == type)
                if (const MonsterSkinSrc* s = FindSkin(m, type, skin)) DrawSkin(cr, type, *s);
}

}  // namespace

// Has to agree with the choice of builder in AddMonsterSprites; otherwise a skeleton names an
// atlas that doesn't hold its sprites.
const char* MonsterAtlasOf(const std::string& type) {
    if (type == "Body") return kMonsterBodyAtlas;
    if (type == "Eyes" || type == "Mouth") return kMonsterFaceAtlas;
    return kMonsterPartsAtlas;
}

// Adds each sprite once to the atlas its skeleton refers to.
void AddMonsterSprites(AtlasBuilder& body, AtlasBuilder& face, AtlasBuilder& parts, const MonsterSources& m) {
    bool shadow = false;
    for (const std::string& type : MonsterWornTypes()) {
        auto it = m.parts.find(type);
        if (it == m.parts.end()) continue;
        for (const MonsterSkinSrc& s : it->second)
            for (const Piece& p : PiecesOf(type, s)) {
                if (p.sprite == "mon_shadow") {
                    // Every Body skin lists the one shared shadow, so only the first is added.
                    if (shadow) continue;
                    shadow = true;
                }
                if (p.slot == "armR") continue;  // the same sprite as the left arm
                (type == "Body" ? body : type == "Eyes" || type == "Mouth" ? face : parts).Add(SpriteOf(p));
            }
    }
    // Props hang on the Body skeleton, so they belong in the body atlas, at their own lower
    // resolution.
    for (const Piece& p : PropPieces(m)) body.Add(SpriteOf(p, kPropRes));
}

// Gives each beat's notes over the loop under its name, and those of the alternate under the name
// plus "2", the same names the animations use. A beat whose instrument or pattern is missing gets
// no entry and dances to the plain pulse instead.
BeatNotes MonsterBeatNotes(const ContentSources& c) {
    BeatNotes out;
    const MonsterSources& m = c.monsters;
    for (const MonsterBeatSrc& b : m.beats) {
        auto inst = c.instruments.find(b.instrument);
        if (inst == c.instruments.end()) continue;
        for (int v = 0; v < 2; ++v) {
            // An alternate without a pattern of its own plays the first one again and differs only
            // in its dance.
            const std::string& pattern = v == 1 && !b.pattern2.empty() ? b.pattern2 : b.pattern;
            auto p = c.patterns.find(pattern);
            if (p == c.patterns.end()) continue;
            out[v == 0 ? b.name : b.name + "2"] = Sequence(m.music, p->second, inst->second, m.music.bars);
        }
    }
    return out;
}

// Builds one type's skeleton: bones, slots, a skin for each source skin and the animations, namely
// Idle and two for each beat. The names and the motion of the body are the same for every type,
// which lets the separate skeletons play as one monster.
ordered_json BuildMonsterSkeleton(const MonsterSources& m, const std::string& type, const BeatNotes& notes) {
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
        slots.push_back(
            {{"name", slot}, {"bone", bone}, {"attachment", rig.setupAttachment.at(slot)}, {"color", "ffffffff"}});
    j["slots"] = slots;
    ordered_json skins = ordered_json::array();
    auto it = m.parts.find(type);
    if (it != m.parts.end())
        for (const MonsterSkinSrc& s : it->second) {
            ordered_json att = ordered_json::object();
            std::vector<Piece> pieces = PiecesOf(type, s);
            // Attachments belong to a skin, so each Body skin needs all the props; the dance then
            // picks the one to show.
            if (type == "Body")
                for (Piece& p : PropPieces(m)) pieces.push_back(std::move(p));
            for (const Piece& p : pieces)
                att[p.slot][p.attachment] = {{"type", "region"}, {"region", p.sprite}, {"x", p.cx},   {"y", p.cy},
                                             {"rotation", 0},    {"scaleX", 1},        {"scaleY", 1}, {"width", p.w},
                                             {"height", p.h},    {"color", "ffffffff"}};
            skins.push_back({{"name", s.name}, {"attachments", att}});
        }
    j["skins"] = skins;
    // All animations last one music loop, so they stay in step with the sound and with each other.
    const double dur = m.music.timeReset, beat = 60.0 / m.music.bpm;
    ordered_json anims = ordered_json::array();
    {
        Timelines t;
        IdleMotion(t, type, dur);
        anims.push_back(AnimationJson("Idle", dur, rig, t));
    }
    const double bar = beat * m.music.beatsPerBar;
    for (const MonsterBeatSrc& b : m.beats) {
        // Decides whether the mouth follows each note or only the accents.
        const bool singer = b.family == "voices" || b.dance == "sing";
        for (int v = 0; v < 2; ++v) {
            const std::string name = v == 0 ? b.name : b.name + "2";
            // The alternate dances in the following style, so a beat's two variants look different
            // even when both play the same pattern.
            const std::string style = v == 0 ? b.dance : NextStyle(b.dance);
            Timelines t;
            auto it = notes.find(name);
            if (it == notes.end() || it->second.empty()) {
                // With no notes the dance follows the beat. The alternate moves twice as often but
                // at 0.75 of the size.
                Dance(t, type, style, dur, v == 0 ? beat : beat / 2, v == 0 ? 1.0 : 0.75);
            } else {
                // Hits and seed depend only on the beat and the variant, not on the type. All
                // skeletons therefore get the same body keys; anything added here that varies with
                // the type would pull the parts asunder.
                DanceOnHits(t, type, style, dur, bar, Hits(it->second, dur, bar), it->second, v == 0 ? 1.0 : 0.8,
                            Hash(name), singer, v == 1);
            }
            if (type == "Body") {
                // One key holds the prop for the whole loop. Idle sets none, so there the slot
                // keeps its empty setup attachment.
                t.attachments["prop"] = ordered_json::array({{{"time", 0}, {"name", PropAttachment(b.name)}}});
                PropMove(t, PropOfBeat(b), dur, beat, bar, it == notes.end() ? std::vector<NoteEvent>{} : it->second,
                         v == 0 ? 1.0 : 0.8);
            }
            anims.push_back(AnimationJson(name, dur, rig, t));
        }
    }
    j["animations"] = anims;
    return j;
}

// ---- picker frames and markers -------------------------------------------------------------

namespace {

// A beat's picker icon: a round badge in its family's colour with a pictogram of its role.
void DrawBeatIcon(cairo_t* cr, const MonsterBeatSrc& b, bool on) {
    static const std::map<std::string, std::string> famColor = {
        {"beats", "#ff6b6b"}, {"effects", "#4dd4ff"}, {"melodies", "#7be36b"}, {"voices", "#c98bff"}};
    Rgb c = Hex(famColor.count(b.family) ? famColor.at(b.family) : "#cccccc");
    // The icon of a beat that isn't chosen is blended with grey, so it looks faded but keeps a
    // hint of its family.
    if (!on) c = Mix(c, {0.6, 0.6, 0.66}, 0.7);
    // The dark disc lies 6 px lower than the badge drawn next, and its lower rim shows as a
    // shadow.
    Circle(cr, 80, 84, 72);
    Set(cr, Dark(c, 0.5), 0.5);
    cairo_fill(cr);
    Circle(cr, 80, 78, 72);
    VGradient(cr, 6, 150, Light(c, 0.35), c);
    cairo_fill_preserve(cr);
    Set(cr, kWhite);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 80, 78);
    cairo_scale(cr, 1, -1);  // pictograms in y up, centred
    const std::string& r = b.role;
    const Rgb ink = on ? kInk : Dark(c, 0.5);
    auto fill = [&](Rgb f) { FillInk(cr, f, 6); };
    if (r == "drums") {
        Ellipse(cr, 0, 10, 44, 14);
        fill(kWhite);
        cairo_rectangle(cr, -44, -30, 88, 40);
        fill(Hex("#ff3d5f"));
        // The drum's top is drawn a second time to cover the upper edge of the shell.
        Ellipse(cr, 0, 10, 44, 14);
        fill(kWhite);
        for (int k : {-1, 1}) {
            cairo_move_to(cr, k * 10, 30);
            cairo_line_to(cr, k * 40, 56);
            StrokeInk(cr, 8, ink);
        }
    } else if (r == "percussion") {
        for (int k : {-1, 1}) {
            Ellipse(cr, k * 22, 12, 22, 8);
            fill(Hex("#ffe0b0"));
            cairo_move_to(cr, k * 22 - 22, 12);
            cairo_line_to(cr, k * 22 - 14, -40);
            cairo_line_to(cr, k * 22 + 14, -40);
            cairo_line_to(cr, k * 22 + 22, 12);
            fill(Hex("#c8743c"));
        }
    } else if (r == "bass") {
        Circle(cr, 0, 0, 44);
        fill({0.2, 0.2, 0.3});
        Circle(cr, 0, 0, 22);
        fill(Light(c, 0.3));
        Circle(cr, 0, 0, 7);
        Set(cr, ink);
        cairo_fill(cr);
    } else if (r == "chords") {
        for (int k = 0; k < 4; ++k) {
            cairo_rectangle(cr, -44 + k * 22, -30, 22, 60);
            fill(kWhite);
        }
        for (int k = 0; k < 3; ++k) {
            // The first dark key spans -29 to -15, centred on the line at -22 between the first
            // two white ones; the others follow at the same step of 22.
            cairo_rectangle(cr, -29 + k * 22, -2, 14, 32);
            Set(cr, ink);
            cairo_fill(cr);
        }
    } else if (r == "arpeggio") {
        for (int k = 0; k < 4; ++k) {
            // Each bar is 14 shorter than the last and starts 8 higher, so the heights 64, 50, 36
            // and 22 stay centred within a unit or so of the middle line.
            RoundRect(cr, -46 + k * 24, -34 + k * 8, 20, 64 - k * 14, 6);
            fill(k % 2 ? Hex("#ffd23d") : Hex("#ff8a3d"));
        }
    } else if (r == "lead") {
        cairo_move_to(cr, 12, 50);
        cairo_line_to(cr, -26, -4);
        cairo_line_to(cr, 2, -4);
        cairo_line_to(cr, -12, -50);
        cairo_line_to(cr, 28, 8);
        cairo_line_to(cr, 0, 8);
        cairo_close_path(cr);
        fill(Hex("#ffe066"));
    } else if (r == "vocal" || r == "beatbox") {
        RoundRect(cr, -18, -6, 36, 56, 18);
        fill({0.3, 0.3, 0.4});
        cairo_move_to(cr, 0, -6);
        cairo_line_to(cr, 0, -40);
        StrokeInk(cr, 8, ink);
        cairo_move_to(cr, -20, -44);
        cairo_line_to(cr, 20, -44);
        StrokeInk(cr, 8, ink);
        if (r == "beatbox")
            for (int k : {-1, 1}) {
                // Angles are in radians round the middle of the mic's head: the left arc lies
                // about pi, the right one about 0.
                cairo_arc(cr, 0, 22, 38, k < 0 ? 2.5 : -0.6, k < 0 ? 3.8 : 0.6);
                StrokeInk(cr, 6, kWhite);
            }
    } else if (r == "vocal pad") {
        // One outline round the union: stroke all three, then fill them over the inner strokes.
        for (int pass = 0; pass < 2; ++pass) {
            // The fill of the second pass covers the inner half of the 12-wide stroke and leaves 6
            // visible outside the cloud.
            Circle(cr, -20, 0, 24);
            Circle(cr, 14, 8, 30);
            Circle(cr, 26, -12, 20);
            if (pass == 0) StrokeInk(cr, 12, ink);
            else Set(cr, kWhite), cairo_fill(cr);
        }
        Ellipse(cr, 0, -30, 10, 7);
        Set(cr, ink);
        cairo_fill(cr);
    } else {  // effects: bubbles
        // Roles without a pictogram of their own get the bubbles too.
        Circle(cr, -14, -10, 26);
        fill(Light(c, 0.6));
        Circle(cr, 24, 18, 16);
        fill(Light(c, 0.6));
        Circle(cr, -8, 36, 10);
        fill(Light(c, 0.6));
    }
    cairo_restore(cr);
}

}  // namespace

// Adds the picker's icons and frames, the step markers and the step icons. The drawing functions
// hold copies of what they draw from, so they don't depend on the loop variables.
void AddMonsterUiSprites(AtlasBuilder& a, const MonsterSources& m) {
    for (const MonsterBeatSrc& b : m.beats)
        for (bool on : {true, false})
            a.Add({MonsterBeatIcon(b.name, on),
                   160,
                   160,
                   [b, on](cairo_t* cr) { DrawBeatIcon(cr, b, on); },
                   {0.5, 0.5},
                   {}});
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
    a.Add({"monster_item_lock",
           200,
           200,
           [](cairo_t* cr) {
               // The same outline as the item frame, so the dark layer covers it exactly; at 0.55
               // opacity the item stays visible underneath.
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
               // With y down, the arc from pi to 2 pi is the upper half: the shackle. The lock's
               // body is drawn after it and hides the ends.
               Set(cr, kWhite);
               cairo_set_line_width(cr, 10);
               cairo_stroke(cr);
               RoundRect(cr, 66, 60, 68, 50, 10);
               Set(cr, Hex("#ffd23d"));
               cairo_fill(cr);
               Circle(cr, 100, 82, 8);
               Set(cr, kInk);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {}});
    // Step markers: the step to do, the current one, a done one; a line joins them.
    auto marker = [](int state) {
        return [state](cairo_t* cr) {
            // State 0 is a step still to do, 1 the current one and 2 a finished one, which also
            // gets the tick below.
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
    a.Add({"monster_marker_line",
           64,
           16,
           [](cairo_t* cr) {
               RoundRect(cr, 0, 3, 64, 10, 5);
               Set(cr, kWhite, 0.8);
               cairo_fill(cr);
           },
           {0.5, 0.5},
           {6, 0, 6, 0}});
    // One icon per step type, for the marker's face: the part drawn small.
    for (const MonsterStepSrc& step : m.steps) {
        const std::string type = step.type;
        const MonsterSkinSrc* first = nullptr;
        auto it = m.parts.find(type);
        if (it != m.parts.end() && !it->second.empty()) first = &it->second.front();
        // The skin is copied into the drawing function, which uses `first` only to tell whether
        // the type has skins. A type with none, such as the music step, gets the note.
        const MonsterSkinSrc skin = first ? *first : MonsterSkinSrc{};
        a.Add({"monster_step_" + type,
               96,
               96,
               [type, skin, first](cairo_t* cr) {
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
                   double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
                   for (const Piece& p : PiecesOf(type, skin)) {
                       // The shadow reaches down to -62, below the body's box, and would push the
                       // body off the icon's centre.
                       if (p.slot == "shadow") continue;
                       const Placed& b = world.at(p.bone);
                       // Boxes are taken upright, without the arms' slant, and hidden pieces such
                       // as the blink count as well.
                       x0 = std::min(x0, b.x + p.cx - p.w / 2);
                       x1 = std::max(x1, b.x + p.cx + p.w / 2);
                       y0 = std::min(y0, b.y + p.cy - p.h / 2);
                       y1 = std::max(y1, b.y + p.cy + p.h / 2);
                   }
                   // The longer side becomes 88 of the icon's 96 px, leaving 4 px at either end.
                   // Ordinary eyes are 560 x 300, so the scale is 88 / 560, about 0.157.
                   const double s = 88 / std::max(x1 - x0, y1 - y0);
                   // Applied to a point from the last call back: the box's centre goes to the
                   // origin, is scaled with y turned up and lands in the middle of the icon.
                   cairo_translate(cr, 48, 48);
                   cairo_scale(cr, s, -s);
                   cairo_translate(cr, -(x0 + x1) / 2, -(y0 + y1) / 2);
                   DrawSkin(cr, type, skin);
               },
               {0.5, 0.5},
               {}});
    }
}

// Draws a sheet for looking at: the ready-made monsters first, then each type's skins on rows of
// their own, eight to a row.
void WriteMonsterSheet(const MonsterSources& m, const std::string& path) {
    const int cell = 300, cols = 8;
    // Division rounded up, so 9 monsters take 2 rows. The row counter below advances by the same
    // formula, which keeps the drawing inside the image; change both together.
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
        // The origin is the middle of the cell, 20 px above its bottom edge, where the feet stand.
        // At 0.24 a body box reaching up to 1080 is about 259 px high and fits the 300 px cell. A
        // single part keeps its height on the monster.
        cairo_translate(cr, (i % cols) * cell + cell / 2.0, (row + i / cols) * cell + cell - 20);
        cairo_scale(cr, 0.24, -0.24);
        draw();
        cairo_restore(cr);
    };
    // The function given to place runs before place returns, so capturing by reference is fine
    // here.
    for (size_t i = 0; i < m.bases.size(); ++i) place(static_cast<int>(i), [&] { DrawBase(cr, m, m.bases[i]); });
    row += static_cast<int>((m.bases.size() + cols - 1) / cols);
    for (const std::string& type : MonsterWornTypes()) {
        auto it = m.parts.find(type);
        if (it == m.parts.end()) continue;
        for (size_t i = 0; i < it->second.size(); ++i)
            place(static_cast<int>(i), [&] { DrawSkin(cr, type, it->second[i]); });
        row += static_cast<int>((it->second.size() + cols - 1) / cols);
    }
    // The surface is a reference of its own and stays valid after the context is gone, so it can
    // still be written out before it is released.
    cairo_destroy(cr);
    cairo_surface_write_to_png(surf, path.c_str());
    cairo_surface_destroy(surf);
}

}  // namespace grooble::contentgen
