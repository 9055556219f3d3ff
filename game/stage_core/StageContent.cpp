/*
 * Builds levels, menu cards, the playlist, effect tables and skeletons from the catalogue's JSON,
 * and loads the sprite atlases they draw from. Register installs one loader per asset type; the
 * parsers behind them throw ContentError with the path of the bad field. Sprites are found by name
 * in the SpriteRegistry, so an atlas must be loaded before content that names its sprites is
 * parsed. LoadedAtlases keeps the state shared by the two ways of loading: EnsureAtlases finishes
 * within the call, RequestAtlases hands the images to the ImageDecoder and completes in a
 * callback.
 */
#include "game/stage_core/StageContent.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/TextureStore.h"
#include "engine/skeleton/SkeletonDisplay.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/ui/Image.h"
#include "game/stage_core/ContentJson.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/SoundMusicData.h"
#include "game/stage_core/SpriteFrameAnimation.h"
#include "game/stage_core/VfxAsset.h"

using namespace grooble;
using nlohmann::json;
using namespace grooble::content_json;

namespace {

// Skeleton data shared by every character that names the same file.
struct SkeletonRef {
    // Each item that uses the skeleton takes its own share of this pointer, so the data lives as
    // long as its last user.
    std::shared_ptr<const SkeletonData> data;
};

// Adds the registry on first use, so content loading does not depend on another system having
// created it.
SpriteRegistry& Sprites(Engine& e) {
    if (auto* s = e.GetSubsystem<SpriteRegistry>()) return *s;
    return e.AddSubsystem(std::make_unique<SpriteRegistry>());
}
TextureStore& Textures(Engine& e) {
    if (auto* t = e.GetSubsystem<TextureStore>()) return *t;
    return e.AddSubsystem(std::make_unique<TextureStore>());
}

// `where` is the path of the enclosing object with its closing dot, so a message reads
// "levelItems[2].isAds: not true or false". Numbers and quoted texts are refused, not converted.
bool Flag(const json& obj, const std::string& key, const std::string& where) {
    const json& v = Field(obj, key, where);
    if (!v.is_boolean()) throw ContentError(where + key + ": not true or false");
    return v.get<bool>();
}
// Accepts whole and fractional numbers alike; the permitted range is left to each caller, since it
// differs per field.
double Number(const json& obj, const std::string& key, const std::string& where) {
    const json& v = Field(obj, key, where);
    if (!v.is_number()) throw ContentError(where + key + ": not a number");
    return v.get<double>();
}

// An empty name means "no sprite" and gives null, while a name the registry does not know is an
// error. Callers that use the result must therefore be ready for null.
const Sprite* SpriteNamed(Engine& e, const std::string& name, const std::string& field) {
    if (name.empty()) return nullptr;
    const Sprite* s = Sprites(e).Find(name);
    if (!s) throw ContentError(field + ": no sprite \"" + name + "\"");
    return s;
}

// An empty path gives an empty clip, so a silent entry is valid; a path that fails to load stops
// the parse with the catalogue's reason.
audio::AudioClip ClipAt(AssetCatalogue& c, const std::string& path, const std::string& field) {
    if (path.empty()) return {};
    std::string error;
    auto* clip = c.TryLoad<audio::AudioClip>(path, error);
    if (!clip) throw ContentError(field + ": " + error);
    return *clip;
}

// Follows the same rule as ClipAt: no path gives null, a bad path throws.
std::shared_ptr<const SkeletonData> SkeletonAt(AssetCatalogue& c, const std::string& path, const std::string& field) {
    if (path.empty()) return nullptr;
    std::string error;
    auto* ref = c.TryLoad<SkeletonRef>(path, error);
    if (!ref) throw ContentError(field + ": " + error);
    return ref->data;
}

// The check for exactly six hex digits comes first, so stoul can neither throw nor overflow below.
// "#ff8000" becomes 0xff8000, and the shifts with their cut to 8 bits give 255, 128 and 0.
Color HexColor(const std::string& text, const std::string& field) {
    const bool ok =
        text.size() == 7 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw ContentError(field + ": \"" + text + "\" is not a #rrggbb colour");
    const unsigned v = static_cast<unsigned>(std::stoul(text.substr(1), nullptr, 16));
    return Color::Rgb8(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

// A card keeps the combos' ids and names only (their clips and pictures come with the level).
void ParseCombos(Engine* e, AssetCatalogue* c, const json& j, LevelAsset& level) {
    if (!j.contains("combos")) return;  // levels made before combos have none
    const json& list = j["combos"];
    if (!list.is_array()) throw ContentError("combos: not a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "combos[" + std::to_string(i) + "].";
        ComboAsset& combo = level.combos.emplace_back();
        combo.id = Text(list[i], "id", at);
        if (combo.id.empty()) throw ContentError(at + "id: empty");
        combo.name = Text(list[i], "name", at, false);
        // A null engine marks the call for a card, and the catalogue pointer is null with it, so
        // nothing below this line may run for a card.
        if (!e) continue;
        const json& members = Field(list[i], "members", at);
        if (!members.is_array() || members.empty()) throw ContentError(at + "members: needs at least one character");
        for (const json& m : members) {
            if (!m.is_string()) throw ContentError(at + "members: not a text");
            const std::string id = m.get<std::string>();
            // Members are checked against the items already in the level, which is why ParseLevel
            // fills levelItems before it calls here.
            bool known = false;
            for (const auto& item : level.levelItems) known = known || item->id == id;
            if (!known) throw ContentError(at + "members: no character \"" + id + "\" in the level");
            combo.members.push_back(id);
        }
        const double loops = Number(list[i], "loops", at);
        // The count is stored as an int, so 2.5 is refused instead of being cut to 2. Writing the
        // test as "not at least 1" would also refuse a NaN, which "less than 1" would let through.
        if (!(loops >= 1) || loops != std::floor(loops)) throw ContentError(at + "loops: not a whole number of loops");
        combo.loops = int(loops);
        combo.phrase = ClipAt(*c, Text(list[i], "phrase", at), at + "phrase");
        combo.backdrop = SpriteNamed(*e, Text(list[i], "backdrop", at, false), at + "backdrop");
        combo.light = SpriteNamed(*e, Text(list[i], "light", at, false), at + "light");
        combo.lightColor = HexColor(Text(list[i], "lightColor", at), at + "lightColor");
        combo.animation = Text(list[i], "animation", at, false);
    }
}

// Any bad field throws, and the unique_ptr then frees the half-built level, so a caller gets a
// complete level or none. The order matters in two places: the beats need timeReset, and the
// combos need the items.
std::unique_ptr<LevelAsset> ParseLevel(Engine& e, AssetCatalogue& c, const json& j) {
    auto level = std::make_unique<LevelAsset>();
    level->modeId = Text(j, "modeId", "");
    if (level->modeId.empty()) throw ContentError("modeId: empty");
    level->soundTheme = Text(j, "soundTheme", "", false);
    level->isUsingForm2 = Flag(j, "isUsingForm2", "");
    level->iconSelectMode = SpriteNamed(e, Text(j, "iconSelectMode", "", false), "iconSelectMode");
    const json& bgs = Field(j, "levelBackgroundMode", "");
    if (!bgs.is_array()) throw ContentError("levelBackgroundMode: not a list");
    for (size_t i = 0; i < bgs.size(); ++i) {
        const std::string field = "levelBackgroundMode[" + std::to_string(i) + "]";
        if (!bgs[i].is_string()) throw ContentError(field + ": not a text");
        // An empty text adds a null entry instead of being dropped, so positions in the list stay
        // those of the file.
        level->levelBackgroundMode.push_back(SpriteNamed(e, bgs[i].get<std::string>(), field));
    }
    level->isActiveAds = Flag(j, "isActiveAds", "");
    level->timeReset = static_cast<float>(Number(j, "timeReset", ""));
    // Tested after the cast to float, so a value too small for a float, which rounds to zero, is
    // refused as well.
    if (!(level->timeReset > 0)) throw ContentError("timeReset: must be greater than zero");
    const std::string slot = Text(j, "itemSound", "");
    // The slot template is looked up by name now, so it has to be registered with the engine
    // before any level is loaded.
    level->itemSound = e.FindTemplate(slot);
    if (!level->itemSound) throw ContentError("itemSound: no template \"" + slot + "\"");
    level->characterItemController = Text(j, "characterItemController", "", false);
    level->title = Text(j, "title", "", false);
    const json& items = Field(j, "levelItems", "");
    if (!items.is_array()) throw ContentError("levelItems: not a list");
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string at = "levelItems[" + std::to_string(i) + "].";
        const json& it = items[i];
        GroobleLevelItem& item = level->AddItem();
        item.id = Text(it, "id", at);
        if (item.id.empty()) throw ContentError(at + "id: empty");
        // The new item is compared by address so that it does not count as its own duplicate. Ids
        // must be unique within the level because combos refer to their characters by id.
        for (const auto& other : level->levelItems)
            if (other.get() != &item && other->id == item.id)
                throw ContentError(at + "id: \"" + item.id + "\" used twice");
        item.iconOn = SpriteNamed(e, Text(it, "iconOn", at), at + "iconOn");
        item.iconOff = SpriteNamed(e, Text(it, "iconOff", at), at + "iconOff");
        item.skeletonDataAsset = SkeletonAt(c, Text(it, "skeletonDataAsset", at, false), at + "skeletonDataAsset");
        item.isAds = Flag(it, "isAds", at);
        item.skinName = Text(it, "skinName", at, false);
        item.name = Text(it, "name", at, false);
        if (it.contains("pan")) {  // optional: older levels have none and sound centred
            const double pan = Number(it, "pan", at);
            // Both ends are allowed. The range is checked on the double, before the value is
            // narrowed to float.
            if (!(pan >= -1 && pan <= 1)) throw ContentError(at + "pan: must be between -1 and 1");
            item.pan = static_cast<float>(pan);
        }
        const json& vars = Field(it, "animSoundConfig", at);
        if (!vars.is_array() || vars.empty()) throw ContentError(at + "animSoundConfig: needs at least one variation");
        // Starts from an empty list, so that variation v of the item is entry v of the file.
        item.animSoundConfig.clear();
        for (size_t v = 0; v < vars.size(); ++v) {
            const std::string vat = at + "animSoundConfig[" + std::to_string(v) + "].";
            std::string anim = Text(vars[v], "animationName", vat);
            // A variation without a sound stays in the list with an empty clip, so the later
            // variations keep their index.
            audio::AudioClip clip = ClipAt(c, Text(vars[v], "sound", vat, false), vat + "sound");
            item.animSoundConfig.emplace_back(std::move(anim), std::move(clip));
        }
    }
    // Beats per loop are bpm times the loop's seconds over 60, rounded because authored lengths
    // are seldom exact: 110 bpm over 8.73 s is 16.005, stored as 16. Without a bpm the field keeps
    // its default.
    if (j.contains("bpm") && j["bpm"].is_number())
        level->beatsPerLoop = int(std::lround(j["bpm"].get<double>() * level->timeReset / 60.0));
    // Must follow the items, since each combo member is looked up among them.
    ParseCombos(&e, &c, j, *level);
    return level;
}

// Reads the same fields as ParseLevel but leaves out items, backgrounds and the slot template. The
// only sprite it needs is iconSelectMode, so a card can load before the atlases and clips of its
// level are there.
std::unique_ptr<LevelCard> ParseLevelCard(Engine& e, const json& j) {
    auto card = std::make_unique<LevelCard>();
    card->menuOnly = true;
    card->modeId = Text(j, "modeId", "");
    if (card->modeId.empty()) throw ContentError("modeId: empty");
    card->title = Text(j, "title", "", false);
    card->soundTheme = Text(j, "soundTheme", "", false);
    card->isUsingForm2 = Flag(j, "isUsingForm2", "");
    card->isActiveAds = Flag(j, "isActiveAds", "");
    card->iconSelectMode = SpriteNamed(e, Text(j, "iconSelectMode", "", false), "iconSelectMode");
    card->timeReset = static_cast<float>(Number(j, "timeReset", ""));
    ParseCombos(nullptr, nullptr, j, *card);
    return card;
}

// Tracks keep the order of the file. One whose clip is still pending is listed all the same, so
// positions do not shift when it arrives; a clip that is not pending and fails to load stops the
// whole playlist.
std::unique_ptr<SoundMusicData> ParsePlaylist(AssetCatalogue& c, const json& j) {
    auto data = std::make_unique<SoundMusicData>();
    const json& list = Field(j, "dataSounds", "");
    if (!list.is_array()) throw ContentError("dataSounds: not a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "dataSounds[" + std::to_string(i) + "].";
        SoundElement el;
        el.id = Text(list[i], "id", at);
        el.name = Text(list[i], "name", at, false);
        el.soundPath = Text(list[i], "sound", at, false);
        // A track still on its way keeps its listed length; the player skips it until it arrives.
        if (!c.IsPending(el.soundPath)) el.sound = ClipAt(c, el.soundPath, at + "sound");
        // The clip's own length wins over the listed one, which serves only while there is no
        // clip. A track with neither stays at 0, and SoundAutoNext then stops its timer instead of
        // moving on.
        el.length = el.sound ? el.sound.length() : 0;
        if (!el.sound && list[i].contains("length") && list[i]["length"].is_number())
            el.length = list[i]["length"].get<double>();
        data->dataSounds.push_back(std::move(el));
    }
    return data;
}

// An effect entry becomes a template that builds its flip-book under the performer.
const Template* EffectTemplate(Engine& e, const json& fx, const std::string& at) {
    // An entry has three forms: null for no effect, a text naming a template that is already
    // registered, or an object that describes a flip-book to build.
    if (fx.is_null()) return nullptr;
    if (fx.is_string()) {
        const std::string name = fx.get<std::string>();
        const Template* t = e.FindTemplate(name);
        if (!t) throw ContentError(at + ": no template \"" + name + "\"");
        return t;
    }
    const std::string name = Text(fx, "name", at + ".");
    const json& framesJ = Field(fx, "frames", at + ".");
    // The builder below takes its size and first picture from frames.front(), so an empty list has
    // to be refused here.
    if (!framesJ.is_array() || framesJ.empty()) throw ContentError(at + ".frames: needs at least one frame");
    std::vector<const Sprite*> frames;
    for (size_t i = 0; i < framesJ.size(); ++i) {
        const std::string field = at + ".frames[" + std::to_string(i) + "]";
        if (!framesJ[i].is_string()) throw ContentError(field + ": not a text");
        frames.push_back(SpriteNamed(e, framesJ[i].get<std::string>(), field));
    }
    const float fps = fx.contains("fps") ? fx["fps"].get<float>() : 12.f;
    const bool loop = fx.contains("loop") ? fx["loop"].get<bool>() : true;
    const float scale = fx.contains("scale") ? fx["scale"].get<float>() : 1.f;
    Vec2 offset;
    if (fx.contains("offset") && fx["offset"].is_array() && fx["offset"].size() == 2)
        offset = {fx["offset"][0].get<float>(), fx["offset"][1].get<float>()};
    // Templates are shared by name, and the first one registered wins: a second entry with the
    // same name gets that template, whatever frames or speed it lists. Its fields have been
    // checked by then, so a faulty repeat still throws.
    if (const Template* t = e.FindTemplate(name)) return t;  // loaded before
    // The root sits where the performer puts it (its origin); the flip-book child carries the
    // authored offset.
    e.RegisterTemplate({name, "Vfx/" + name, [=](Engine& eng, GameObject* parent) -> GameObject& {
                            // This builder runs later, when the effect is created, and perhaps
                            // many times. It therefore captures copies of the parsed values and
                            // keeps no reference to the JSON.
                            GameObject& root = eng.CreateObject({.name = name, .parent = parent, .rect = true});
                            root.rect().sizeDelta = {0, 0};
                            GameObject& g = eng.CreateObject({.name = "Frames", .parent = &root, .rect = true});
                            g.rect().anchoredPosition = offset;
                            // The size comes from the first frame alone, since
                            // SpriteFrameAnimation swaps the sprite and leaves the rect as it is.
                            // A first frame of 200 by 100 at scale 0.5 gives 100 by 50 for the
                            // whole run.
                            g.rect().sizeDelta = frames.front()->size() * scale;
                            auto& img = g.AddComponent<Image>();
                            // Keeps the effect from catching taps meant for what lies beneath it.
                            img.raycastTarget = false;
                            // Gives the Image a picture from the start, because Show does nothing
                            // while the animation's own frame list is empty.
                            img.sprite = frames.front();
                            auto& anim = g.AddComponent<SpriteFrameAnimation>();
                            anim.frames = frames;
                            anim.fps = fps;
                            anim.loop = loop;
                            return root;
                        }});
    return e.FindTemplate(name);
}

std::unique_ptr<VfxAsset> ParseVfx(Engine& e, const json& j) {
    auto vfx = std::make_unique<VfxAsset>();
    const json& list = Field(j, "vfxModeData", "");
    if (!list.is_array()) throw ContentError("vfxModeData: not a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "vfxModeData[" + std::to_string(i) + "]";
        VfxModeLevel v;
        v.idMode = Text(list[i], "idMode", at + ".");
        // A missing key is read as JSON null, which EffectTemplate turns into "no effect", so both
        // effects are optional for a mode.
        v.vfxAppear = EffectTemplate(e, list[i].value("vfxAppear", json()), at + ".vfxAppear");
        v.vfxMusicPlay = EffectTemplate(e, list[i].value("vfxMusicPlay", json()), at + ".vfxMusicPlay");
        vfx->vfxModeData.push_back(std::move(v));
    }
    return vfx;
}

}  // namespace

// Has to run before the first load of any of these types. Parsing happens only when a path is
// asked for, not here.
void StageContent::Register(Engine& engine) {
    AudioEngine::Of(engine);  // registers the clip loader
    AssetCatalogue& cat = AssetCatalogue::Of(engine);
    // The loaders keep this pointer for as long as they are registered, so they must not be used
    // after the engine is gone.
    Engine* e = &engine;
    cat.RegisterLoader<SkeletonRef>([e](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<SkeletonRef>("skeleton", path, error, [&] {
            // The path is tried as written and then with ".json" added, so content may name a
            // skeleton with or without the ending.
            const auto file = c.FindFile(path, {"", ".json"});
            if (!file) throw ContentError("no such file");
            std::string why;
            const auto text = c.ReadText(*file, &why);
            if (!text) throw ContentError(why);
            // Image regions are looked up in the sprite registry during the parse, so the
            // skeleton's atlas should be loaded first.
            SkeletonLoadResult r = SkeletonLoader::Parse(*text, c.FullPath(*file), SpriteRegionLookup(Sprites(*e)));
            if (!r) throw ContentError(r.error);
            return std::make_unique<SkeletonRef>(SkeletonRef{r.data});
        });
    });
    cat.RegisterLoader<LevelAsset>([e](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<LevelAsset>("level", path, error, [&] { return ParseLevel(*e, c, ReadJson(c, path)); });
    });
    // Cards and full levels have separate loaders for the same kind of file; the type that the
    // caller asks for decides how much of it is read.
    cat.RegisterLoader<LevelCard>([e](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<LevelCard>("level", path, error, [&] { return ParseLevelCard(*e, ReadJson(c, path)); });
    });
    cat.RegisterLoader<SoundMusicData>([](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<SoundMusicData>("playlist", path, error, [&] { return ParsePlaylist(c, ReadJson(c, path)); });
    });
    cat.RegisterLoader<VfxAsset>([e](AssetCatalogue& c, const std::string& path, std::string& error) {
        return Guarded<VfxAsset>("effect table", path, error, [&] { return ParseVfx(*e, ReadJson(c, path)); });
    });
}

namespace {
// Names listed under `key` in the content catalogue; false with `error` set when it cannot be read.
bool CatalogueList(Engine& engine, const char* key, std::vector<std::string>& out, std::string* error) {
    // Every failure, from a missing file to broken JSON, ends as a false return, so callers need
    // no try block of their own.
    try {
        const json j = ReadJson(AssetCatalogue::Of(engine), StageContent::kCataloguePath);
        // A catalogue without this key counts as an empty list and succeeds; entries that are not
        // texts are passed over.
        for (const json& entry : j.value(key, json::array()))
            if (entry.is_string()) out.push_back(entry.get<std::string>());
        return true;
    } catch (const std::exception& ex) {
        if (error) *error = ex.what();
        return false;
    }
}

// Atlases this engine has loaded, by catalogue path: a later call skips them unread.
struct LoadedAtlases {
    // RequestAtlases puts a path in `decoding`, and its callback takes it out and adds it here or
    // to `failed`. A path can be here and in `decoding` at once, when EnsureAtlases loads it
    // before the decoder is done.
    std::set<std::string> paths;
    std::set<std::string> decoding;  // requested, image not back from the decoder yet
    std::set<std::string> failed;    // requested and failed: not requested again (EnsureAtlases still tries)
};
}  // namespace

namespace {
// The catalogue's atlases here and not loaded yet (all, or those `only` accepts), with their
// JSON text and image bytes; each one that cannot be read is logged and turns `ok` false.
struct AtlasFiles {
    // The path as the catalogue lists it, not the full one, because it is also the key in
    // LoadedAtlases.
    std::string path;
    std::string text;
    std::vector<uint8_t> png;
};
// `skipDecoding` separates the two callers: RequestAtlases sets it to leave alone what is in
// flight or has failed, while EnsureAtlases clears it and so takes both up again.
std::vector<AtlasFiles> AtlasesToLoad(Engine& engine, const std::function<bool(const std::string& path)>& only,
                                      bool skipDecoding, bool& ok) {
    AssetCatalogue& c = AssetCatalogue::Of(engine);
    std::vector<std::string> list;
    std::string listError;
    ok = true;
    if (!CatalogueList(engine, "atlases", list, &listError)) {
        Log::Error(std::string("content catalogue ") + c.FullPath(StageContent::kCataloguePath) + ": " + listError);
        ok = false;
        return {};
    }
    const LoadedAtlases& state = engine.Singleton<LoadedAtlases>();
    std::vector<AtlasFiles> out;
    for (const std::string& path : list) {
        // An atlas that has not arrived is passed over without touching `ok`. A true `ok`
        // therefore means that nothing failed, not that everything accepted is loaded; a later
        // call picks up the rest.
        if ((only && !only(path)) || state.paths.count(path) || c.IsPending(path)) continue;
        if (skipDecoding && (state.decoding.count(path) || state.failed.count(path))) continue;
        std::string why;
        const auto text = c.ReadText(path, &why);
        if (!text) {
            Log::Error("atlas " + why);
            ok = false;
            continue;
        }
        std::string error;
        const std::string image = AtlasImagePath(*text, path, &error);
        if (!image.empty() && c.IsPending(image)) continue;  // its picture has not arrived yet
        auto png = image.empty() ? std::nullopt : c.ReadBytes(image, &why);
        if (!png) {
            // An empty image path means the atlas text gave none, and `error` tells why; otherwise
            // reading the image failed and the reason is in `why`.
            Log::Error("atlas " + c.FullPath(path) + ": image " + (image.empty() ? error : why));
            ok = false;
            continue;
        }
        out.push_back({path, std::string(*text), std::move(*png)});
    }
    return out;
}
}  // namespace

// Loads within the call, so the sprites can be looked up as soon as it returns. One bad atlas
// turns the result false but does not stop the others.
bool StageContent::EnsureAtlases(Engine& engine, const std::function<bool(const std::string& path)>& only) {
    bool ok = true;
    // One still decoding is loaded here all the same (the caller needs it now); its late
    // image is then dropped.
    for (AtlasFiles& a : AtlasesToLoad(engine, only, false, ok)) {
        // The path is recorded only on success, so a failed atlas is tried again at the next call.
        if (LoadAtlas(a.text, AssetCatalogue::Of(engine).FullPath(a.path), a.png.data(), a.png.size(), Textures(engine),
                      Sprites(engine)))
            engine.Singleton<LoadedAtlases>().paths.insert(a.path);
        else ok = false;
    }
    return ok;
}

// Only the image goes to the decoder; the atlas text is parsed here. The call returns before the
// sprites exist, so callers wait until AtlasesDecoding turns false. Read failures are logged on
// the way and not returned.
void StageContent::RequestAtlases(Engine& engine, const std::function<bool(const std::string& path)>& only) {
    bool ok = true;
    for (AtlasFiles& a : AtlasesToLoad(engine, only, true, ok)) {
        LoadedAtlases& state = engine.Singleton<LoadedAtlases>();
        const std::string fullPath = AssetCatalogue::Of(engine).FullPath(a.path);
        auto parsed = ParseAtlas(a.text, fullPath, Sprites(engine));
        if (!parsed) {  // logged; a later EnsureAtlases reports it again
            state.failed.insert(a.path);
            continue;
        }
        // Recorded before Submit, so the callback's erase cannot come first and leave behind a
        // path that would keep AtlasesDecoding true for good.
        state.decoding.insert(a.path);
        // Copied out first because the call below moves `parsed` into the callback, and the order
        // in which arguments are evaluated is not fixed.
        std::string imageName = parsed->imagePath;
        ImageDecoder::Of(engine).Submit(
            std::move(imageName), std::move(a.png),
            [&engine, path = a.path, atlas = std::move(*parsed)](uint64_t, LoadResult<DecodedImage> image) mutable {
                LoadedAtlases& s = engine.Singleton<LoadedAtlases>();
                // Erased before anything else, so the path leaves the set whether the image is
                // used, dropped or faulty.
                s.decoding.erase(path);
                if (s.paths.count(path)) return;  // loaded meanwhile by EnsureAtlases
                if (FinishAtlas(std::move(atlas), std::move(image), Textures(engine), Sprites(engine)))
                    s.paths.insert(path);
                else s.failed.insert(path);
            },
            false);
    }
}

// Stays true until the callback of each submitted image has run, even for an atlas that
// EnsureAtlases has loaded meanwhile. False does not mean success: failed atlases leave the set
// too.
bool StageContent::AtlasesDecoding(Engine& engine) { return !engine.Singleton<LoadedAtlases>().decoding.empty(); }

// No error text is asked for, so an unreadable catalogue gives an empty list, the same as one that
// lists no atlases.
std::vector<std::string> StageContent::AtlasPaths(Engine& engine) {
    std::vector<std::string> out;
    CatalogueList(engine, "atlases", out, nullptr);
    return out;
}

// Follows the order of the catalogue and, like AtlasPaths, comes back empty when the catalogue
// cannot be read.
std::vector<std::string> StageContent::LevelPaths(Engine& engine) {
    std::vector<std::string> out;
    CatalogueList(engine, "levels", out, nullptr);
    return out;
}

// A level's files form a content group named by its modeId; any state other than Ready counts as
// not ready.
bool StageContent::LevelContentReady(Engine& engine, const std::string& modeId) {
    return AssetCatalogue::Of(engine).GroupStatus(modeId).state == ContentState::Ready;
}

// Lists the files a level will load, so that they can be loaded one by one through LoadLevelPart
// before the level itself. Two characters with three voiced variations each and one combo phrase
// give 2 + 6 + 1 = 9 parts. A file named twice is listed twice.
std::vector<StageContent::LevelPart> StageContent::LevelParts(Engine& engine, const std::string& levelPath) {
    std::vector<LevelPart> out;
    try {
        const json j = ReadJson(AssetCatalogue::Of(engine), levelPath);
        for (const json& item : j.value("levelItems", json::array())) {
            if (!item.is_object()) continue;
            // A missing field reads as JSON null, which is not a text, so the item simply adds no
            // skeleton. Odd entries are skipped here, where ParseLevel would throw.
            if (const auto s = item.value("skeletonDataAsset", json()); s.is_string())
                out.push_back({true, s.get<std::string>()});
            for (const json& v : item.value("animSoundConfig", json::array()))
                if (v.is_object() && v.value("sound", json()).is_string())
                    out.push_back({false, v["sound"].get<std::string>()});
        }
        for (const json& combo : j.value("combos", json::array()))
            if (combo.is_object() && combo.value("phrase", json()).is_string())
                out.push_back({false, combo["phrase"].get<std::string>()});
    } catch (const std::exception&) {
        out.clear();  // the level's own load reports what is wrong
    }
    return out;
}

// Gives null with `error` filled when the load fails. Unlike SkeletonAt, it passes an empty path
// on to the catalogue. The caller shares ownership of the data it gets.
std::shared_ptr<const SkeletonData> StageContent::LoadSkeleton(Engine& engine, const std::string& path,
                                                               std::string& error) {
    auto* ref = AssetCatalogue::Of(engine).TryLoad<SkeletonRef>(path, error);
    return ref ? ref->data : nullptr;
}

// Requests the same asset types as SkeletonAt and ClipAt do when the level is parsed. The result
// is dropped, since the call serves only to have the catalogue load the file ahead of time.
void StageContent::LoadLevelPart(Engine& engine, const LevelPart& part) {
    std::string error;  // a failure is reported when the level loads
    AssetCatalogue& c = AssetCatalogue::Of(engine);
    if (part.skeleton) c.TryLoad<SkeletonRef>(part.path, error);
    else c.TryLoad<audio::AudioClip>(part.path, error);
}
