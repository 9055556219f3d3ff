// Art side of the content generator: vector drawing with cairo (characters, icons, UI,
// backgrounds, effects), shelf-packed PNG atlases with their JSON, character skeletons
// with their dance animations, and the contact sheet. Owned by tools/contentgen.
// Single-threaded (cairo surfaces are not shared between threads).
// Sources: ArtCharacters.cpp (parts, rig, icons), ArtProps.cpp, ArtSkeleton.cpp, ArtAtlas.cpp,
// ArtUi.cpp (the UI atlas), ArtBackdrops.cpp (backgrounds, combos, monster stages, effects,
// the contact sheet); ArtShared.h holds what they share.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Draw.h"
#include "tools/contentgen/Sources.h"

typedef struct _cairo cairo_t;

namespace grooble::contentgen {

using DrawFn = std::function<void(cairo_t*)>;  // draws into (0, 0)-(w, h), y down

struct SpriteDef {
    std::string name;
    int w = 0, h = 0;
    DrawFn draw;
    double pivot[2] = {0.5, 0.5};
    int border[4] = {0, 0, 0, 0};  // left, bottom, right, top
};

// Collects sprites and writes one atlas (PNG + JSON) of the atlas format.
class AtlasBuilder {
public:
    explicit AtlasBuilder(std::string name, int width = 2048) : name_(std::move(name)), width_(width) {}
    void Add(SpriteDef s) { sprites_.push_back(std::move(s)); }
    // Moves the sprites named in `names` into a new atlas `name` (a missing one is an error).
    AtlasBuilder Split(std::string name, const std::vector<std::string>& names, int width) {
        AtlasBuilder out(std::move(name), width);
        for (const std::string& n : names) {
            auto it = std::find_if(sprites_.begin(), sprites_.end(), [&n](const SpriteDef& s) { return s.name == n; });
            if (it == sprites_.end())
                throw ContentError("atlas " + name_ + ": no sprite \"" + n + "\" to move to " + out.name_);
            out.sprites_.push_back(std::move(*it));
            sprites_.erase(it);
        }
        return out;
    }
    // Writes <dir>/<name>.png and <dir>/<name>.json; returns the JSON.
    nlohmann::ordered_json Write(const std::string& dir) const;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int width_;
    std::vector<SpriteDef> sprites_;
};

// One part of a character as placed in its setup pose (skeleton units, y up, feet at 0).
struct RigPart {
    std::string slot;        // slot name
    std::string attachment;  // attachment name inside the skin
    std::string sprite;      // atlas sprite name
    std::string bone;
    int w = 0, h = 0;
    double x = 0, y = 0;  // attachment offset in bone space
    DrawFn draw;
    bool visible = true;  // shown in the setup pose
};

struct RigBone {
    std::string name, parent;
    double x = 0, y = 0;
    double length = 0;
};

struct CharacterRig {
    std::vector<RigBone> bones;
    std::vector<RigPart> parts;  // draw order
};

CharacterRig BuildRig(const LevelSrc& level, const CharacterSrc& ch);

// The character's sprites (parts and icons) into the level's atlas.
void AddCharacterSprites(AtlasBuilder& atlas, const LevelSrc& level, const CharacterSrc& ch);

// Skeleton JSON of the skeleton format: skin named ch.skinName, "Idle", one dance per
// variation keyed from that variation's notes (`notes`, one list per variation; a missing or
// empty list dances on the groove alone).
nlohmann::ordered_json BuildSkeleton(const LevelSrc& level, const CharacterSrc& ch, const std::string& atlasName,
                                     const std::vector<std::vector<NoteEvent>>& notes);

// Whole character in its setup pose, centred at (cx, feetY) in a cairo context, scaled.
void DrawCharacter(cairo_t* cr, const LevelSrc& level, const CharacterSrc& ch, double cx, double feetY, double scale);

// UI atlas sprites (buttons, slots, loading bar, panels, popups, logo, mode icons).
// An icon's figure must stand clear of its tile: at least this colour step (ColourStep) between
// the body's colour and the tile's middle shade.
inline constexpr double kFigureTileStep = 0.3;
double ColourStep(draw::Rgb a, draw::Rgb b);
// The tile's shade halfway down its gradient (from Light(tile, 0.35) at the top to tile).
inline draw::Rgb TileMiddle(draw::Rgb tile) { return draw::Light(tile, 0.175); }
// The tile behind a character's icon: its family's colour, or the family's hue a step lighter
// or darker where the body would melt into it.
draw::Rgb IconTile(const std::string& family, draw::Rgb body);
// Throws ContentError naming `what` when the figure melts into its tile.
void CheckFigureOnTile(const std::string& what, draw::Rgb body, draw::Rgb tile);

void AddUiSprites(AtlasBuilder& atlas, const ContentSources& c);
// Stage backgrounds of a level: one sprite per levelBackgroundMode entry.
void AddBackgroundSprites(AtlasBuilder& atlas, const LevelSrc& level, int index);
// The bonus scenes of a level's combos: a backdrop per combo (the level's scene under the
// combo's sky, beams and confetti in its light) and one white light the stage tints and pulses.
void AddComboSprites(AtlasBuilder& atlas, const LevelSrc& level);
std::string ComboBackdropSprite(const ComboSrc& combo);
std::string ComboLightSprite(const LevelSrc& level);
// The dressing of the monsters' two stages: Mix Beats' backdrop and floor, the building view's
// backdrop.
void AddMonsterStageSprites(AtlasBuilder& atlas);
// Effect frames of a level; returns the vfx entry (frames, fps, loop) for the effect table.
nlohmann::ordered_json AddVfxSprites(AtlasBuilder& atlas, const LevelSrc& level);

// A held prop (sticks, mallets, shaker, bass, guitar, keys, flute, mic, record, wand) as the
// stage characters carry it, into a kPropSpriteW x kPropSpriteH box (pixels, y down), outlined
// in the characters' ink; `accent` colours it.
inline constexpr int kPropSpriteW = 120, kPropSpriteH = 150;
void DrawPropSprite(cairo_t* cr, const std::string& prop, draw::Rgb accent);
// The prop a stage character holds, from its part's name and family.
std::string PropOfCharacter(const CharacterSrc& ch);
// Where a hand grips that prop, in its box's pixels (y down).
std::pair<double, double> PropGripPixels(const std::string& prop);

// A PNG contact sheet of every character of the level with its two icons.
void WriteContactSheet(const LevelSrc& level, const std::string& path);

}  // namespace grooble::contentgen
