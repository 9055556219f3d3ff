// The loaders under the fuzz driver, each fed the way the game feeds it. Where a loader takes
// an input, what it makes of it must survive the game's own round trip (what is saved loads
// back), checked here: a loss is a finding like a crash.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <algorithm>
#include <unistd.h>

#include "apps/headless/ScriptRunner.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/assets/AssetPack.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/OggCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/render/PngCodec.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/TextureStore.h"
#include "engine/services/Settings.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "engine/setup/Subsystems.h"
#include "game/monsters/MixCharacterLocalData.h"
#include "game/stage_core/MixCode.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/StageContent.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/fuzz/Fuzz.h"

namespace fuzz {
namespace {

using namespace grooble;
namespace fs = std::filesystem;

// A token with its NUL bytes kept.
template <size_t N>
std::string Raw(const char (&s)[N]) {
    return std::string(s, N - 1);
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "\nfuzz: finding: %s\n", what.c_str());
    std::abort();  // the driver's handler saves the input
}

std::vector<Bytes> DeepJson() {
    constexpr size_t kDepth = 200000;
    return {FromText("{\"a\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}"),
            FromText(std::string(kDepth, '{'))};
}

const std::vector<std::string> kJsonTokens = {"{",          "}",           "[",           "]",        "\"",    ":",
                                              ",",          "null",        "true",        "false",    "1e39",  "-1e39",
                                              "2147483647", "\"\\u0000\"", "\"\\ud800\"", "[[[[[[[[", "{\"\":"};

std::string LastError(const LogCapture& log) {
    const auto errors = log.Errors();
    return errors.empty() ? std::string("ok") : errors.back();
}

// ---- preference store: what loads saves, and what is saved loads back the same
std::string Prefs(const Bytes& in) {
    LogCapture log;
    auto backend = std::make_unique<MemoryPrefsBackend>();
    backend->stored = Text(in);
    PlayerPrefs prefs(std::move(backend));
    if (prefs.status() != PlayerPrefs::Status::Ok) return "read-only: " + prefs.statusReason();
    const std::string saved = prefs.ToJson();
    auto again = std::make_unique<MemoryPrefsBackend>();
    again->stored = saved;
    PlayerPrefs reloaded(std::move(again));
    if (reloaded.ToJson() != saved) Finding("the preference store saved text that loads back differently: " + saved);
    return LastError(log);
}

// ---- the saved-monster record: loads, takes the next id, saves, and the save loads back
std::string Record(const Bytes& in) {
    LogCapture log;
    StandardEngine engine;
    auto backend = std::make_unique<MemoryPrefsBackend>();
    backend->stored = "{}";
    PlayerPrefs& prefs = PlayerPrefs::Install(engine, std::move(backend));
    prefs.SetString(LocalDataKey::DATAMIXMONSTERS, Text(in));
    std::string outcome;
    {
        MixCharacterLocalData data;
        outcome = LastError(log);
        CharactersMixInfo monster;
        monster.soundID = "fuzz";
        data.OnAddCharacterMix(monster);
        const size_t count = data.OnGetCharacterMix().size(), unread = data.unreadCount();
        log.Clear();
        MixCharacterLocalData reloaded;
        // Monsters that did not read are written back as they came, so they fail again, and
        // only they: one line for them, nothing else.
        if (log.Errors().size() > (unread ? 1u : 0u))
            Finding("a saved record does not load back: " + log.Errors().back());
        if (reloaded.OnGetCharacterMix().size() != count)
            Finding("a saved record loads back with another monster count");
        if (reloaded.unreadCount() != unread)
            Finding("a saved record loads back with another count of unread monsters");
        const auto& list = reloaded.OnGetCharacterMix();
        if (!list.empty() && std::count_if(list.begin(), list.end(),
                                           [&](const CharactersMixInfo& m) { return m.id == list.back().id; }) > 1)
            Finding("the new monster took an id already in use");
    }
    return outcome;
}

// ---- mix codes: the input is a code's body; the checksum is added so the layout reader sees
// it (a mutated checksum only tells "damaged"), and the raw input is tried as a pasted text
std::string MixCodeTarget(const Bytes& in) {
    mix_code::Decode(Text(in));
    Bytes body = in;
    const uint16_t crc = mix_code::Crc16(body.data(), body.size());
    body.push_back(uint8_t(crc >> 8));
    body.push_back(uint8_t(crc & 0xFF));
    const mix_code::Decoded d = mix_code::Decode(mix_code::Base64UrlEncode(body));
    if (!d.mix) return mix_code::Message(d);
    const mix_code::Decoded again = mix_code::Decode(mix_code::Encode(*d.mix));
    if (!again.mix || !(*again.mix == *d.mix)) Finding("a mix that reads does not read back the same after writing it");
    return "ok";
}

std::vector<Bytes> MixCodeSeeds() {
    using namespace mix_code;
    auto body = [](const Mix& m) {
        Bytes b;
        if (!Base64UrlDecode(Encode(m), b) || b.size() < 2) return b;
        b.resize(b.size() - 2);  // the target adds the checksum
        return b;
    };
    const MixSlot kick{.filled = true, .character = 0}, muted{.filled = true, .muted = true, .character = 5},
        solo{.filled = true, .preview = true, .character = 9};
    const MixSlot monster{.filled = true, .monster = {{0, 1}, {3, 2}, {5, 0}}};
    return {body(Mix{StageKind::Music, "sunny_park", {kick, MixSlot{}, muted, solo}}),
            body(Mix{StageKind::Beats, kBeatsLevel, {monster, MixSlot{}, monster}})};
}

// ---- settings
std::string SettingsTarget(const Bytes& in) {
    LogCapture log;
    Settings s;
    if (!s.LoadText(Text(in), "fuzz/settings.json")) return LastError(log);
    for (auto it = s.values().begin(); it != s.values().end(); ++it) {
        s.GetString(it.key());
        s.GetNumber(it.key());
        s.GetBool(it.key());
    }
    return "ok";
}

// ---- headless scripts: one booted runner takes every script; long waits are cut so the
// driver tries many scripts (waits the runner refuses stay as they are)
ScriptRunner& Runner() {
    static const fs::path dir = fs::temp_directory_path() / ("grooble-fuzz-script-" + std::to_string(::getpid()));
    // Kept to the end (the engine's own statics go before any destructor of ours could run);
    // the output folder (screenshots, states, recordings) goes when the driver exits.
    static ScriptRunner* runner = [] {
        RunnerOptions o;
        o.scriptPath = "fuzz.json";
        o.outDir = dir.string();
        auto* r = new ScriptRunner(o);
        if (!r->Boot()) Finding("the headless runner does not boot: " + r->error());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        return r;
    }();
    return *runner;
}

void CutWaits(nlohmann::json& j) {
    if (j.is_object()) {
        if (j.contains("wait") && j["wait"].is_number() && j["wait"].get<double>() > 0.05 &&
            j["wait"].get<double>() <= 3600)
            j["wait"] = 0.05;
        for (auto& v : j) CutWaits(v);
    } else if (j.is_array()) {
        for (auto& v : j) CutWaits(v);
    }
}

std::string Script(const Bytes& in) {
    std::string text = Text(in);
    if (JsonText parsed = ParseJsonText(text)) {
        CutWaits(parsed.value);
        text = parsed.value.dump();
    }
    ScriptRunner& r = Runner();
    const int code = r.RunText(text);
    return code == 0 ? "ok" : r.error();
}

// ---- the content catalogue (the game's lists and the file index)
std::string Catalogue(const Bytes& in) {
    static StandardEngine engine;
    static bool registered = [] {
        StageContent::Register(engine);
        AssetCatalogue::Of(engine).SetRoot("/nonexistent-grooble-fuzz");
        AssetCatalogue::Of(engine).AddContentFile("levels/a.json", FromText("{}"));
        return true;
    }();
    (void)registered;
    LogCapture log;
    AssetCatalogue& c = AssetCatalogue::Of(engine);
    c.AddContentFile(AssetCatalogue::kIndexFile, in);
    std::string outcome = std::to_string(StageContent::LevelPaths(engine).size()) + " levels, " +
                          std::to_string(StageContent::AtlasPaths(engine).size()) + " atlases";
    std::string why;
    if (!c.ReadBytes("levels/a.json", &why)) outcome += "; " + why;
    return outcome;
}

// ---- level assets, in the booted game (sprites, templates and clips resolve)
std::string Level(const Bytes& in) {
    static std::unique_ptr<GameHost> host = [] {
        GameHostOptions o;
        if (const char* env = std::getenv("GROOBLE_ASSETS_DIR")) o.assetsDir = env;
        auto h = std::make_unique<GameHost>(o);
        if (!h->Boot()) Finding("the game does not boot for the level target");
        StageContent::EnsureAtlases(h->engine());
        return h;
    }();
    static int n = 0;
    const std::string path = "levels/fuzz_" + std::to_string(n++) + ".json";  // the catalogue caches what loads
    AssetCatalogue& c = AssetCatalogue::Of(host->engine());
    c.AddFile(path, in);
    std::string error;
    LevelAsset* level = c.TryLoad<LevelAsset>(path, error);
    StageContent::LevelParts(host->engine(), path);
    return level ? "ok" : error.substr(error.find(':') + 1);
}

// ---- skeletons
std::string Skeleton(const Bytes& in) {
    LogCapture log;
    SkeletonLoadResult r = SkeletonLoader::Parse(Text(in), "fuzz/skeleton.json", [](std::string_view region) {
        return region.size() < 40;  // most names resolve, so the parse goes on past the attachments
    });
    return r ? "ok" : r.error;
}

// ---- atlases: the JSON, then an image of the size it declares (up to a megapixel)
std::string Atlas(const Bytes& in) {
    LogCapture log;
    TextureStore textures;
    SpriteRegistry sprites;
    auto parsed = ParseAtlas(Text(in), "atlases/fuzz.json", sprites);
    if (!parsed) return parsed.error;
    const ParsedAtlas& a = *parsed;
    if (a.width <= 0 || a.height <= 0 || int64_t(a.width) * a.height > (1 << 20)) return "parsed; image not made";
    DecodedImage image;
    image.width = a.width;
    image.height = a.height;
    image.pixels.resize(size_t(a.width) * size_t(a.height));
    auto done = FinishAtlas(std::move(*parsed), LoadResult<DecodedImage>::Ok(std::move(image)), textures, sprites);
    return done ? "ok" : done.error;
}

// ---- PNG
std::string Png(const Bytes& in) {
    auto r = DecodePng(in.data(), in.size(), "fuzz.png", false);
    if (!r) return r.error;
    return "ok " + std::to_string(r->width > 64) + std::to_string(r->height > 64);
}

std::vector<Bytes> PngSeeds() {
    const std::string path =
        (fs::temp_directory_path() / ("grooble-fuzz-seed-" + std::to_string(::getpid()) + ".png")).string();
    std::vector<Rgba8> pixels(16 * 8);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = Rgba8(i * 0x01070305u);
    std::vector<Bytes> out;
    if (WritePngFile(path, 16, 8, pixels.data()).empty()) {
        std::ifstream f(path, std::ios::binary);
        out.push_back(Bytes((std::istreambuf_iterator<char>(f)), {}));
    }
    fs::remove(path);
    return out;
}

// ---- audio: eager, lazy and streamed loads, a seek, and decoding to the end
std::string Clip(const Bytes& in) {
    std::string outcome;
    {
        audio::ClipLoad eager = audio::AudioClip::FromBytes(in, "fuzz/clip");
        outcome = eager.ok() ? "ok" : eager.error;
    }
    {
        LogCapture log;  // the 16-bit path, only probed here: it decodes as the eager load did
        audio::AudioClip::FromBytes(in, "fuzz/clip", {.lazy = true, .int16 = true});
    }
    audio::ClipLoad streamed = audio::AudioClip::FromBytes(in, "fuzz/clip", {.streamLongerThan = 0});
    if (streamed.ok() && streamed.clip().streamed()) {
        std::string error;
        auto stream = audio::ClipStream::Open(streamed.data->encoded, error);
        if (stream) {
            std::vector<float> buf(2 * 4096);
            const int64_t frames = streamed.clip().frames();
            stream->Seek(frames / 2);
            stream->Read(buf.data(), 4096);
            stream->Seek(0);
            for (int64_t got = 0; got < frames && got < 48000 * 10;) {
                const int n = stream->Read(buf.data(), 4096);
                if (n <= 0) break;
                got += n;
            }
        }
    }
    return outcome;
}

// Short clips of each shape the game meets (mono and stereo, 22.05 to 48 kHz, low and high
// quality), so stereo coupling and every residue type are in the pool from the start.
std::vector<Bytes> OggSeeds() {
    using namespace audio::testing;
    return {MakeOgg(Sine(440, 48000, 2, 4800), 48000, 2), MakeOgg(Sine(300, 44100, 1, 4410), 44100, 1, 0.9f),
            MakeOgg(Sine(500, 22050, 2, 2205), 22050, 2, 0.0f)};
}

std::vector<Bytes> WavSeeds() {
    using namespace audio::testing;
    return {MakeWav(Sine(440, 48000, 2, 480), 48000, 2, WavKind::Pcm16),
            MakeWav(Sine(300, 11025, 1, 110), 11025, 1, WavKind::Pcm24),
            MakeWav(Sine(500, 96000, 2, 960), 96000, 2, WavKind::Float32)};
}

// Every well-formed page gets its checksum recomputed, so mutations reach past the CRC check
// (the decoder behind it is what is being tried).
Bytes FixOggCrcs(Bytes b) {
    for (size_t pos = 0; pos + 27 <= b.size();) {
        if (std::memcmp(&b[pos], "OggS", 4) != 0) break;
        const size_t segs = b[pos + 26];
        if (pos + 27 + segs > b.size()) break;
        size_t len = 27 + segs;
        for (size_t s = 0; s < segs; ++s) len += b[pos + 27 + s];
        if (pos + len > b.size()) break;
        std::memset(&b[pos + 22], 0, 4);
        const uint32_t crc = audio::OggCrc(&b[pos], len);
        for (int k = 0; k < 4; ++k) b[pos + 22 + size_t(k)] = uint8_t(crc >> (8 * k));
        pos += len;
    }
    return b;
}

std::string Ogg(const Bytes& in) {
    const std::string raw = Clip(in);
    const Bytes fixed = FixOggCrcs(in);
    return fixed == in ? raw : "crc fixed: " + Clip(fixed);
}

// ---- the web game's asset pack: what it accepts lies inside the pack, back to back after the
// index, under paths that stay where they say; it accepts no pack that holds more or less.
std::string PackTarget(const Bytes& in) {
    const AssetPack pack = ReadAssetPack(in.data(), in.size());
    if (!pack) return pack.error;
    if (in.size() < 8) Finding("a pack shorter than its header read");
    size_t at = 8 + (size_t(in[4]) | size_t(in[5]) << 8 | size_t(in[6]) << 16 | size_t(in[7]) << 24);
    for (const AssetPackEntry& e : pack.entries) {
        if (e.offset != at || e.size > in.size() - at) Finding("entry \"" + e.path + "\" outside its place");
        if (!PackPathError(e.path).empty()) Finding("path \"" + e.path + "\" accepted");
        at += e.size;
    }
    if (at != in.size()) Finding("bytes left after the last file");
    return std::to_string(pack.entries.size()) + " files";
}

std::vector<Bytes> PackSeeds() {
    auto pack = [](const std::string& index, const std::string& body) {
        const uint32_t n = uint32_t(index.size());
        Bytes b = {'G', 'R', 'P', 'K', uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        b.insert(b.end(), index.begin(), index.end());
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    std::vector<Bytes> seeds;
    for (const Bytes& deep : DeepJson()) seeds.push_back(pack(Text(deep), ""));
    seeds.push_back(
        pack(R"([{"path":"Sounds/ID_38.ogg","size":4},{"path":"/usr/share/fonts/a.ttf","size":3}])", "OggSttf"));
    return seeds;
}

}  // namespace

std::string Outcome(const std::string& error) {
    std::string out;
    for (size_t i = 0; i < error.size() && out.size() < 160; ++i) {
        if (std::isdigit(static_cast<unsigned char>(error[i]))) {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += error[i];
        }
    }
    return out;
}

std::vector<Target> AllTargets(const std::string& assetsDir) {
    (void)assetsDir;
    auto wrap = [](std::string (*fn)(const Bytes&)) { return [fn](const Bytes& b) { return Outcome(fn(b)); }; };
    std::vector<Target> t;
    t.push_back({"prefs", wrap(Prefs), DeepJson, {}, kJsonTokens, 512 * 1024});
    t.push_back({"record", wrap(Record), DeepJson, {}, kJsonTokens, 512 * 1024});
    t.push_back({"settings", wrap(SettingsTarget), DeepJson, {}, kJsonTokens, 512 * 1024});
    t.push_back({"mixcode",
                 wrap(MixCodeTarget),
                 MixCodeSeeds,
                 {},
                 {"#mix=", "sunny_park", Raw("\x01\x00"), Raw("\x01\x01\x00")},
                 4 * 1024});
    t.push_back({"script", wrap(Script), DeepJson, {}, kJsonTokens, 512 * 1024, 60});
    t.push_back({"catalogue", wrap(Catalogue), DeepJson, {"catalogue.json"}, kJsonTokens, 512 * 1024});
    t.push_back({"level",
                 wrap(Level),
                 DeepJson,
                 {"levels/sunny_park.json", "levels/neon_space.json"},
                 kJsonTokens,
                 512 * 1024,
                 60});
    t.push_back({"skeleton", wrap(Skeleton), DeepJson, {"skeletons/sunny_park/sp_bass.json"}, kJsonTokens, 512 * 1024});
    t.push_back({"atlas", wrap(Atlas), DeepJson, {"atlases/ui.json", "atlases/vfx.json"}, kJsonTokens, 512 * 1024});
    t.push_back({"pack",
                 wrap(PackTarget),
                 PackSeeds,
                 {},
                 {"GRPK", "{\"path\":", "\"size\":", "..", "/", "\\", "\"\\u0000\"", "18446744073709551615",
                  "4294967295", Raw("\xff\xff\xff\xff"), "},{"},
                 256 * 1024});
    t.push_back({"png",
                 wrap(Png),
                 PngSeeds,
                 {},
                 {"IHDR", "IDAT", "IEND", "PLTE", "tRNS", "\x89PNG\r\n\x1a\n", Raw("\0\0\0\0"), "\xff\xff\xff\xff"},
                 256 * 1024});
    t.push_back({"wav",
                 wrap(Clip),
                 WavSeeds,
                 {},
                 {"RIFF", "WAVE", "fmt ", "data", "LIST", Raw("\x01\x00"), Raw("\x03\x00"), "\xfe\xff",
                  Raw("\x80\xbb\x00\x00")},
                 32 * 1024});
    t.push_back({"ogg",
                 wrap(Ogg),
                 OggSeeds,
                 {"Sounds/ID_38.ogg"},
                 {"OggS", "\x01vorbis", "\x03vorbis", "\x05vorbis", "BCV", "\xff\xff\xff\xff", Raw("\x00\x00\x00\x00")},
                 256 * 1024});
    return t;
}

}  // namespace fuzz
