// The props stage characters hold (sticks, mallets, shaker, bass, guitar, keys, flute, mic,
// record, wand): which one, where the hand grips it, and its drawing.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Draw.h"

#include <cairo/cairo.h>

namespace grooble::contentgen {
namespace {

using namespace draw;  // Rgb, Hex, Mix, Set, RoundRect, Ellipse, ...

// What a character holds to say what it plays, from its part's name (the id after the level's
// prefix) and family: drumsticks, mallets, a shaker, a bass, a guitar, keys, a flute, a
// microphone, a record or a wand.
std::string PropOf(const CharacterSrc& ch) {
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
    if (ch.family == "voices") return "mic";
    return "wand";
}

constexpr int kPropW = 120, kPropH = 150;
const Rgb kPropInk = {0.16, 0.1, 0.3}, kPropWhite = {1, 1, 1};  // the characters' ink
// Where the hand grips the prop, in the prop sprite's pixels (y down).
struct Grip {
    double x, y;
};
Grip GripOf(const std::string& prop) {
    if (prop == "mic") return {60, 92};
    if (prop == "bass" || prop == "guitar") return {44, 62};
    if (prop == "keys") return {30, 80};
    if (prop == "flute") return {40, 78};
    return {60, 120};  // held at the foot: drawn upside down below, so it points up from the hand
}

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
        cairo_translate(cr, 0, kPropH);
        cairo_scale(cr, 1, -1);
    }
    if (prop == "sticks" || prop == "mallets") {
        for (int k : {0, 1}) {  // two sticks fanned from the grip
            const double ex = k ? 100 : 78, ey = k ? 132 : 142;
            cairo_move_to(cr, 60, 24);
            cairo_line_to(cr, ex, ey);
            Set(cr, kPropInk);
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
        cairo_line_to(cr, 14, bass ? 6 : 24);
        Set(cr, kPropInk);
        cairo_set_line_width(cr, 14);
        cairo_stroke(cr);
        cairo_move_to(cr, 74, 92);
        cairo_line_to(cr, 14, bass ? 6 : 24);
        Set(cr, wood);
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        Ellipse(cr, 80, 104, 30, 26);
        Ellipse(cr, 94, 124, 24, 20);
        Outline(cr, bass ? Dark(accent, 0.3) : accent);
        Ellipse(cr, 84, 110, 7, 7);
        Set(cr, kPropInk);
        cairo_fill(cr);
    } else if (prop == "keys") {
        cairo_save(cr);
        cairo_translate(cr, 60, 90);
        cairo_rotate(cr, -0.35);
        RoundRect(cr, -52, -22, 104, 44, 8);
        Outline(cr, accent);
        for (int k = 0; k < 7; ++k) {
            cairo_rectangle(cr, -44 + k * 12.5, -8, 11, 26);
            Set(cr, kPropWhite);
            cairo_fill(cr);
        }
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

void DrawPropSprite(cairo_t* cr, const std::string& prop, draw::Rgb accent) { DrawProp(cr, prop, accent); }
std::string PropOfCharacter(const CharacterSrc& ch) { return PropOf(ch); }
std::pair<double, double> PropGripPixels(const std::string& prop) {
    const Grip g = GripOf(prop);
    return {g.x, g.y};
}

}  // namespace grooble::contentgen
