// The generated content as the game receives it: loops exact, loud as their family should
// be, seamless at the join, a full stage free of clipping after the limiter; every level's
// references resolvable; the playlist and the named sounds present; generation repeatable.
#include <gtest/gtest.h>

#include "engine/skeleton/SkeletonLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <vorbis/vorbisfile.h>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/Measure.h"
#include "tools/contentgen/MonsterSources.h"

namespace grooble::contentgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A non-empty GROOBLE_ASSETS_DIR in the environment wins over the path compiled in through the
// macro of the same name; a variable set to nothing counts as unset. The environment is read again
// at every call, so it must not change during a run.
std::string AssetsDir() {
    const char* env = std::getenv("GROOBLE_ASSETS_DIR");
    return env && *env ? env : GROOBLE_ASSETS_DIR;
}

// Throws when the file can't be opened, and json::parse throws on malformed text, so a broken
// asset fails the test with an exception instead of being read as empty JSON.
json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": missing");
    return json::parse(in);
}

// A whole clip in memory. A frame is one sample per channel, so 480000 samples in stereo are
// 240000 frames; the zero test keeps a default-constructed value from dividing by zero.
struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;  // interleaved
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

Decoded Decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    // When opening fails there is nothing to release, so throwing before ov_clear leaks nothing.
    if (ov_fopen(path.c_str(), &vf) != 0) throw std::runtime_error(path + ": not an OGG Vorbis file");
    const vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate = vi->rate;
    float** pcm;
    int section;
    // ov_read_float hands out up to 4096 frames per call as one array per channel, which the inner
    // loops interleave. The loop ends at 0 (end of stream) and also on a negative error code, so a
    // damaged clip comes back short and shows up in the length checks.
    for (long n; (n = ov_read_float(&vf, &pcm, 4096, &section)) > 0;)
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
    // Also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return d;
}

// One decoded sound variation of one character. `level` holds the modeId and `id` the item's id;
// the tests use the pair to find the matching entry in the content sources.
struct Loop {
    std::string level, id, family, clip;
    double timeReset;
    Decoded audio;
};

// Decoding every loop is slow, so it happens once per suite and the tests share the result through
// the static members. They must treat it as read-only, or one test would change what the next one
// sees.
class GeneratedContent : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaving here keeps loops_ null, which SetUp takes as the sign to skip. A build without
        // content therefore reports skipped tests, not failures.
        if (!fs::exists(AssetsDir() + "/catalogue.json")) return;
        // The sources are loaded next to the built assets because the loudness tests need each
        // character's or beat's instrument, which they look up there.
        sources_ = new ContentSources(ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content")));
        loops_ = new std::vector<Loop>;
        const json catalogue = ReadJson(AssetsDir() + "/catalogue.json");
        for (const auto& lp : catalogue["levels"]) {
            const json level = ReadJson(AssetsDir() + "/" + lp.get<std::string>());
            levels_.push_back(level);
            // One Loop per sound variation, so a character with two variations adds two entries.
            // The braced values follow the field order of Loop; reordering its fields would mix up
            // the strings without a compile error.
            for (const json& item : level["levelItems"])
                for (const json& v : item["animSoundConfig"])
                    loops_->push_back({level["modeId"], item["id"], item["family"], v["sound"], level["timeReset"],
                                       Decode(AssetsDir() + "/" + v["sound"].get<std::string>())});
        }
    }
    // Everything goes back to its initial state so the suite can be set up again in the same
    // process, as with --gtest_repeat. levels_ needs clearing because the setup appends to it.
    static void TearDownTestSuite() {
        delete loops_;
        delete sources_;
        loops_ = nullptr;
        sources_ = nullptr;
        levels_.clear();
    }
    void SetUp() override {
        if (!loops_) GTEST_SKIP() << "no generated content in " << AssetsDir() << " (GROOBLE_BUILD_CONTENT off?)";
    }
    // A mono clip passes through unchanged; otherwise left and right are averaged, so 0.8 and 0.4
    // give 0.6. The fixed stride of 2 requires that anything not mono is stereo.
    static std::vector<float> Mono(const Decoded& d) {
        if (d.channels == 1) return d.samples;
        std::vector<float> m(d.frames());
        for (int64_t i = 0; i < d.frames(); ++i) m[i] = 0.5f * (d.samples[i * 2] + d.samples[i * 2 + 1]);
        return m;
    }
    static inline ContentSources* sources_ = nullptr;
    static inline std::vector<Loop>* loops_ = nullptr;
    static inline std::vector<json> levels_;
};

TEST_F(GeneratedContent, ThreeLevelsOfSixteenCharactersInFourFamilies) {
    ASSERT_EQ(levels_.size(), 3u);
    int form2 = 0, ads = 0;
    for (const json& l : levels_) {
        std::map<std::string, int> families;
        for (const json& item : l["levelItems"]) ++families[item["family"].get<std::string>()];
        // Comparing whole maps catches a missing family, an unexpected one and a wrong count in a
        // single check.
        EXPECT_EQ(families, (std::map<std::string, int>{{"beats", 4}, {"effects", 4}, {"melodies", 4}, {"voices", 4}}))
            << l["modeId"];
        // A bool adds 0 or 1, so these count the levels with the flag set.
        form2 += l["isUsingForm2"].get<bool>();
        ads += l["isActiveAds"].get<bool>();
    }
    EXPECT_GE(form2, 1);
    EXPECT_GE(ads, 1);
    // 3 levels of 16 characters with 2 variations each make 96 loops.
    EXPECT_EQ(loops_->size(), 3u * 16 * 2);
}

// The comparison is exact to the frame, since a loop one frame off would drift against the others
// with each repeat. llround matters because the product of seconds and rate may land just below a
// whole number, which a plain cast would cut down by one.
TEST_F(GeneratedContent, EveryLoopIsExactlyTimeResetLong) {
    for (const Loop& l : *loops_) {
        EXPECT_EQ(l.audio.rate, kSampleRate) << l.clip;
        EXPECT_EQ(l.audio.frames(), std::llround(l.timeReset * kSampleRate)) << l.clip;
    }
}

// Every level hides three combos; each phrase is exactly its whole loops long, sounds, stays
// under its true-peak ceiling, and every member's skeleton has the combo's routine.
TEST_F(GeneratedContent, EveryComboPhraseIsItsWholeLoopsAndEveryMemberDancesIt) {
    for (const json& l : levels_) {
        ASSERT_EQ(l["combos"].size(), 3u) << l["modeId"];
        for (const json& c : l["combos"]) {
            const std::string clip = c["phrase"];
            const Decoded d = Decode(AssetsDir() + "/" + clip);
            // One loop is rounded to frames first and then multiplied, so the phrase ends on the
            // same frame as that many repeated loops. With a loop of 1000.4 frames, four make
            // 4000; rounding the total would give 4002.
            EXPECT_EQ(d.frames(), c["loops"].get<int>() * std::llround(l["timeReset"].get<double>() * kSampleRate))
                << clip;
            EXPECT_GT(Peak(d.samples), 0.05f) << clip;
            EXPECT_LT(Peak(d.samples), 0.6f) << clip << ": a lead over the stage, not a second stage";
            for (const json& m : c["members"]) {
                // Stays null when the member's id is not among this level's own items. The ASSERT
                // must come before the skeleton is read, because that dereferences the pointer.
                const json* item = nullptr;
                for (const json& i : l["levelItems"])
                    if (i["id"] == m) item = &i;
                ASSERT_NE(item, nullptr) << m;
                bool dances = false;
                const json skeleton = ReadJson(AssetsDir() + "/" + (*item)["skeletonDataAsset"].get<std::string>());
                for (const json& a : skeleton["animations"]) dances |= a["name"] == c["animation"];
                EXPECT_TRUE(dances) << m << " has no " << c["animation"];
            }
        }
    }
}

TEST_F(GeneratedContent, EveryLoopIsWithinItsFamilyLoudness) {
    for (const Loop& l : *loops_) {
        // The target depends on the instrument as well as the family. The instrument is matched on
        // both level and character id, and stays empty if no source entry fits.
        std::string instrument;
        for (const LevelSrc& src : sources_->levels)
            for (const CharacterSrc& ch : src.levelItems)
                if (src.modeId == l.level && ch.id == l.id) instrument = ch.instrument;
        const double target = LoopTarget(*sources_, l.family, instrument);
        const double lufs = Loudness(l.audio.samples, l.audio.channels);
        EXPECT_NEAR(lufs, target, 1.5) << l.clip << " (" << l.family << ")";
    }
}

// Loops, themes, menu tracks, UI sounds and beats as decoded from the shipped files.
TEST_F(GeneratedContent, NoClipCarriesDc) {
    // Counted so that the walk can't pass by finding nothing: with an empty or wrong folder no DC
    // check would run, and the lower bound below fails instead.
    int clips = 0;
    for (const auto& e : fs::recursive_directory_iterator(AssetsDir())) {
        if (e.path().extension() != ".ogg") continue;
        const Decoded d = Decode(e.path().string());
        EXPECT_LT(DcOffset(d.samples, d.channels), kMaxDcOffset) << fs::relative(e.path(), AssetsDir());
        ++clips;
    }
    EXPECT_GT(clips, 100);
}

TEST_F(GeneratedContent, EveryLoopJoinsWithoutAStep) {
    for (const Loop& l : *loops_) {
        const std::vector<float> x = Mono(l.audio);
        // Guarantees at least two steps, so the percentile lookup and front() and back() have
        // something to read.
        ASSERT_GT(x.size(), 2u);
        // The steps are sorted to index the percentile: 240000 samples give 239999 steps, and
        // index 239759 leaves 239 larger ones above it. Using the maximum instead would let one
        // sharp drum hit excuse a click at the join. The 1e-4 floor keeps a nearly silent loop
        // from being held to a threshold of zero.
        std::vector<float> steps;
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
        std::sort(steps.begin(), steps.end());
        // "Normal" change: the 99.9th percentile of the loop's own sample-to-sample steps.
        const float normal = std::max(steps[static_cast<size_t>(steps.size() * 0.999)], 1e-4f);
        // On repeat the last sample is followed directly by the first, so their difference is the
        // step a listener would hear.
        const float join = std::fabs(x.front() - x.back());
        EXPECT_LE(join, normal) << l.clip << ": step across the join " << join << ", normal " << normal;
    }
}

TEST_F(GeneratedContent, FullStageMixDoesNotClipAfterTheLimiter) {
    for (const json& level : levels_) {
        for (int v = 0; v < 2; ++v) {
            std::vector<float> mix;
            int n = 0;
            for (const Loop& l : *loops_) {
                // The variation is recognised by its clip's file name, so each pass sums one
                // variation of every character in the level, as if all sixteen played together.
                if (l.level != level["modeId"] || l.clip.find(v == 0 ? "_Sound_1" : "_Sound_2") == std::string::npos)
                    continue;
                const std::vector<float> x = Mono(l.audio);
                // Grows the sum with zeros when a longer loop arrives and never shrinks it, so
                // clips of different lengths could still be added.
                mix.resize(std::max(mix.size(), x.size()));
                for (size_t i = 0; i < x.size(); ++i) mix[i] += x[i];
                ++n;
            }
            // Fewer than sixteen clips would make the mix quieter and let the peak checks pass for
            // the wrong reason.
            ASSERT_EQ(n, 16) << level["modeId"];
            // Taken before Limit changes the mix in place; afterwards the unlimited peak is gone.
            const float raw = Peak(mix);
            // Headroom: a full stage needs at most 6 dB of limiting.
            EXPECT_LT(raw, 2.0f * kLoopCeiling) << level["modeId"] << " variation " << v + 1;
            Limit(mix, 1, kLoopCeiling, true);
            EXPECT_LE(Peak(mix), kLoopCeiling + 1e-4f) << level["modeId"] << " variation " << v + 1;
        }
    }
}

TEST_F(GeneratedContent, LevelReferencesResolve) {
    // Filled from all atlases before any level is checked. Levels and skeletons refer to sprites
    // by bare name, so a name must be unique across atlases, not just within one.
    std::set<std::string> sprites;
    const json catalogue = ReadJson(AssetsDir() + "/catalogue.json");
    for (const auto& a : catalogue["atlases"]) {
        const json atlas = ReadJson(AssetsDir() + "/" + a.get<std::string>());
        // The image path is relative to the folder of its atlas file, not to the assets root.
        EXPECT_TRUE(fs::exists(fs::path(AssetsDir() + "/" + a.get<std::string>()).parent_path() /
                               atlas["image"].get<std::string>()));
        for (const json& s : atlas["sprites"])
            EXPECT_TRUE(sprites.insert(s["name"].get<std::string>()).second) << "duplicate sprite " << s["name"];
    }
    for (const json& l : levels_) {
        const std::string mode = l["modeId"];
        EXPECT_TRUE(sprites.count(l["iconSelectMode"])) << mode;
        for (const json& bg : l["levelBackgroundMode"]) EXPECT_TRUE(sprites.count(bg)) << mode << " " << bg;
        EXPECT_TRUE(fs::exists(AssetsDir() + "/Sounds/" + l["soundTheme"].get<std::string>() + ".ogg")) << mode;
        // Seconds per beat: 120 bpm gives 0.5.
        const double beat = 60.0 / l["bpm"].get<double>();
        for (const json& item : l["levelItems"]) {
            const std::string where = mode + "/" + item["id"].get<std::string>();
            EXPECT_TRUE(sprites.count(item["iconOn"])) << where;
            EXPECT_TRUE(sprites.count(item["iconOff"])) << where;
            const std::string skFile = AssetsDir() + "/" + item["skeletonDataAsset"].get<std::string>();
            // The game's own loader must accept it: its rules are stricter than the shape checked below.
            const grooble::SkeletonLoadResult loaded = grooble::SkeletonLoader::LoadFile(
                skFile, [&](std::string_view region) { return sprites.count(std::string(region)) > 0; });
            EXPECT_TRUE(loaded) << where << ": " << loaded.error;
            const json sk = ReadJson(skFile);
            // Set when any skin bears the item's skinName. The attachments of the other skins are
            // checked too, so a bad region fails even in a skin this item doesn't wear.
            bool skin = false;
            for (const json& s : sk["skins"]) {
                skin |= s["name"] == item["skinName"];
                for (const auto& [slot, atts] : s["attachments"].items())
                    for (const auto& [name, att] : atts.items())
                        EXPECT_TRUE(sprites.count(att["region"])) << where << " " << name;
            }
            EXPECT_TRUE(skin) << where << ": no skin " << item["skinName"];
            std::map<std::string, double> anims;
            for (const json& a : sk["animations"]) anims[a["name"]] = a["duration"];
            // Must stop here when Idle is missing, because anims["Idle"] would insert a duration
            // of 0, which passes as a whole number of beats. In the check below, the added 1e-6
            // lifts a quotient such as 3.9999999999 over the whole number; without it the
            // remainder would be near 1 instead of near 0.
            ASSERT_TRUE(anims.count("Idle")) << where;
            // Idle lasts whole beats, so it breathes in time too.
            EXPECT_NEAR(std::fmod(anims["Idle"] / beat + 1e-6, 1.0), 0.0, 1e-3) << where;
            for (const json& v : item["animSoundConfig"]) {
                ASSERT_TRUE(anims.count(v["animationName"])) << where << " " << v["animationName"];
                // The animation must last as long as the loop's sound so both restart together.
                EXPECT_DOUBLE_EQ(anims[v["animationName"]], l["timeReset"].get<double>()) << where;
                EXPECT_TRUE(fs::exists(AssetsDir() + "/" + v["sound"].get<std::string>())) << where;
            }
        }
    }
}

TEST_F(GeneratedContent, PlaylistHasFourTracksOfOneToTwoMinutes) {
    const json pl = ReadJson(AssetsDir() + "/playlist.json");
    ASSERT_GE(pl["dataSounds"].size(), 4u);
    for (const json& t : pl["dataSounds"]) {
        EXPECT_FALSE(t["name"].get<std::string>().empty());
        // The file name is tied to the id, so renaming one without the other fails here.
        EXPECT_EQ(t["sound"], "Sounds/" + t["id"].get<std::string>() + ".ogg");
        const Decoded d = Decode(AssetsDir() + "/" + t["sound"].get<std::string>());
        const double secs = static_cast<double>(d.frames()) / d.rate;
        EXPECT_NEAR(secs, t["length"].get<double>(), 1e-3) << t["id"];
        EXPECT_GE(secs, 60.0) << t["id"];
        EXPECT_LE(secs, 120.0) << t["id"];
        EXPECT_LE(Peak(d.samples), 1.0f) << t["id"];
    }
}

// The credits the settings show come from the table of sound sources, which docs/content.md
// lists row by row: every source whose licence asks for attribution is credited, no other.
TEST_F(GeneratedContent, CreditsNameTheSourcesWhoseLicencesAskForAttributionAsTheDocsList) {
    const json credits = ReadJson(AssetsDir() + "/credits.json");
    ASSERT_TRUE(credits["credits"].is_array());
    // Compares order as well as content.
    EXPECT_EQ(credits["credits"].get<std::vector<std::string>>(), SoundCredits());
    std::ifstream in(std::string(GROOBLE_SOURCE_DIR) + "/docs/content.md");
    std::vector<std::string> rows;
    // Keeps the table rows whose first cell opens with a backtick; header and separator rows fall
    // out.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("| `", 0) == 0) rows.push_back(line);
    bool credited = false;
    for (const SoundSource& src : SoundSources()) {
        const std::string name = std::string("`") + src.name + "`";
        // The name must stand before the first cell border, so a mention in a later column doesn't
        // count. A row without the name yields npos, which is less than nothing and so never
        // matches.
        auto row =
            std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(name) < r.find(" | "); });
        // Stops before `row` is dereferenced below.
        ASSERT_NE(row, rows.end()) << src.name << " has no row in docs/content.md";
        EXPECT_NE(row->find(std::string("| ") + src.upstream + " |"), std::string::npos) << *row;
        EXPECT_NE(row->find(std::string("| ") + src.licence + " |"), std::string::npos) << *row;
        // The prefix also covers variants such as CC-BY-SA, while CC0 does not match.
        const bool attribution = std::string_view(src.licence).substr(0, 5) == "CC-BY";
        const std::string line = std::string(src.upstream) + ", " + src.licence;
        const auto& shown = credits["credits"];
        // Works both ways: a source that needs credit must be listed, and one that doesn't must
        // not be.
        EXPECT_EQ(std::find(shown.begin(), shown.end(), line) != shown.end(), attribution) << src.name;
        credited = credited || attribution;
    }
    EXPECT_TRUE(credited) << "the AVL drum kits are CC-BY-SA";
}

// As a player hears them, decoded: the menu tracks at -16 LUFS within 1 LU and under -1 dBTP.
TEST_F(GeneratedContent, MenuTracksAreMasteredAsDecoded) {
    const json pl = ReadJson(AssetsDir() + "/playlist.json");
    for (const json& t : pl["dataSounds"]) {
        // Measured on the decoded file because lossy encoding can shift peaks and level from what
        // was fed to the encoder.
        const Decoded d = Decode(AssetsDir() + "/" + t["sound"].get<std::string>());
        EXPECT_NEAR(Loudness(d.samples, d.channels), kTrackLoudness, 1.0) << t["id"];
        EXPECT_LE(ToDb(TruePeak(d.samples, d.channels)), kTrackTruePeakDb) << t["id"];
    }
}

// The encoder keeps what the hats have above 17 kHz: their band 17-20 kHz stays within 20 dB of
// their band 13-15 kHz (a low-pass at 15-16 kHz leaves it 60 dB and more under).
TEST_F(GeneratedContent, HatsKeepTheirAirAbove17Khz) {
    const Decoded d = Decode(AssetsDir() + "/clips/sunny_park/sp_hats_Sound_1.ogg");
    const int n = 1024;
    // Makes the hop of frames / 64 longer than one window, so the windows spread over the whole
    // clip without overlapping and the hop can't be zero.
    ASSERT_GT(d.frames(), 64 * n);
    // Width of one DFT bin. At 48000 Hz it is 46.875 Hz, so k below runs from 277 to 426.
    const double binHz = static_cast<double>(kSampleRate) / n;
    double air = 0, below = 0;
    for (int64_t at = 0; at + n <= d.frames(); at += d.frames() / 64) {
        // A direct DFT over just the bins of interest; no FFT is needed for so narrow a range.
        for (int k = static_cast<int>(13000 / binHz); k <= static_cast<int>(20000 / binHz); ++k) {
            double re = 0, im = 0;
            for (int i = 0; i < n; ++i) {
                // Reads the first channel and applies a Hann window. Without the window, leakage
                // from strong lower frequencies could spill into the upper band and hide a missing
                // top end.
                const double v = d.samples[(at + i) * d.channels] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
                re += v * std::cos(2 * M_PI * k * i / n);
                im -= v * std::sin(2 * M_PI * k * i / n);
            }
            // Bins between 15 and 17 kHz fall into neither sum, which leaves a gap for the slope
            // of a filter. The sums are total energy and are not scaled for the bands' different
            // widths.
            const double hz = k * binHz;
            if (hz >= 17000) air += re * re + im * im;
            else if (hz <= 15000) below += re * re + im * im;
        }
    }
    // Rules out a division by zero. The 1e-30 below does the same for the logarithm: with no
    // energy at all above 17 kHz the result is -300 dB, a plain failure.
    ASSERT_GT(below, 0);
    EXPECT_GT(10 * std::log10(air / below + 1e-30), -20.0);
}

TEST_F(GeneratedContent, NamedSoundEffectsExistAndSound) {
    std::vector<std::string> names = {"Click_1"};
    for (int i = 37; i <= 41; ++i) names.push_back("ID_" + std::to_string(i));
    for (int i = 1; i <= 7; ++i) names.push_back("ID_" + std::to_string(i));
    for (int i = 1; i <= 6; ++i) names.push_back("Select" + std::to_string(i));
    for (const std::string& n : names) {
        const Decoded d = Decode(AssetsDir() + "/Sounds/" + n + ".ogg");
        // Longer than a fiftieth of a second, 20 ms, so an empty or cut-off file fails.
        EXPECT_GT(d.frames(), kSampleRate / 50) << n;
        EXPECT_GT(Peak(d.samples), 0.1f) << n;
        EXPECT_LE(Peak(d.samples), 1.0f) << n;
    }
}

// As the web downloads it: the fonts go out subset to the game's glyphs (web/tools/pack.py,
// about 24 KB each), so each counts 64 KiB here instead of the desktop's whole file.
TEST_F(GeneratedContent, TotalSizeStaysWithinTheDownloadBudget) {
    // Directories are skipped since file_size is meant for files. A font smaller than 64 KiB
    // counts its real size, a larger one the cap.
    uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(AssetsDir()))
        if (e.is_regular_file())
            bytes += e.path().extension() == ".ttf" ? std::min<uintmax_t>(e.file_size(), 64 * 1024) : e.file_size();
    EXPECT_LT(bytes, 20u * 1024 * 1024);
}

// The beats of the Mix Monsters modes: one loop each, in their families' loudness, seamless,
// and together (a stage of every beat, main and alternate clips) within the limiter's reach.
TEST_F(GeneratedContent, MonsterBeatsAreSeamlessFiveSecondLoopsThatMixTogether) {
    const json mode = ReadJson(AssetsDir() + "/monsters/mode.json");
    ASSERT_TRUE(mode["beats"].is_array());
    ASSERT_GE(mode["beats"].size(), 8u);
    // Pass 0 mixes the main clips, pass 1 the "_2" alternates. A beat without an alternate
    // contributes its main clip again, so both mixes hold every beat.
    for (int v = 0; v < 2; ++v) {
        std::vector<float> mix;
        for (const json& b : mode["beats"]) {
            const std::string name = b["name"];
            const std::string path = AssetsDir() + "/Beats/" + name + (v == 1 && b["alternate"] ? "_2" : "") + ".ogg";
            SCOPED_TRACE(path);
            const Decoded d = Decode(path);
            EXPECT_EQ(d.rate, kSampleRate);
            // 5 s at 48000 frames per second.
            EXPECT_EQ(d.frames(), 240000);
            // Looked up by name in the sources, and left empty when no beat matches.
            std::string instrument;
            for (const MonsterBeatSrc& src : sources_->monsters.beats)
                if (src.name == name) instrument = src.instrument;
            EXPECT_NEAR(Loudness(d.samples, d.channels), LoopTarget(*sources_, b["family"], instrument), 1.5);
            const std::vector<float> x = Mono(d);
            std::vector<float> steps;
            for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
            std::sort(steps.begin(), steps.end());
            const float normal = std::max(steps[static_cast<size_t>(steps.size() * 0.999)], 1e-4f);
            EXPECT_LE(std::fabs(x.front() - x.back()), normal) << "step across the join";
            mix.resize(std::max(mix.size(), x.size()));
            for (size_t i = 0; i < x.size(); ++i) mix[i] += x[i];
        }
        // Checks the raw sum without running the limiter: staying below twice the ceiling means at
        // most about 6 dB of reduction.
        EXPECT_LT(Peak(mix), 2.0f * kLoopCeiling) << "variation " << v + 1;
    }
}

TEST(MonsterContentChecks, ShippedContentKeepsEveryNamingTie) {
    const ContentSources c = ParseSources(ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content"));
    // Without this, content lacking its monster part could go through the checks with nothing to
    // report.
    ASSERT_TRUE(c.monsters.present);
    for (const std::string& p : CheckAllContent(c)) ADD_FAILURE() << p;
}

// A slip in content/monsters.json reaches the built assets and is refused there, by name.
struct SourceSlip {
    // Becomes the test's name in the suite, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(json&)> edit;
    std::vector<std::string> messages;  // each expected in one problem
};

class MonsterSourceSlip : public testing::TestWithParam<SourceSlip> {};

// The edit is made on the parsed text in memory, then dumped and sent through the same parse and
// check as the real sources; the files on disk stay untouched. Further problems are allowed, since
// one slip may break several ties; each wanted text must merely appear within some problem.
TEST_P(MonsterSourceSlip, IsRefusedThroughTheBuiltAssets) {
    SourceTexts texts = ReadSourceDir(std::string(GROOBLE_SOURCE_DIR) + "/content");
    json m = json::parse(texts.at("monsters.json"));
    GetParam().edit(m);
    texts["monsters.json"] = m.dump();
    const auto problems = CheckAllContent(ParseSources(texts));
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    for (const std::string& want : GetParam().messages)
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.find(want) != std::string::npos; }))
            << "expected \"" << want << "\" in:" << all;
}

// Returns a reference into `m`, so the table's edits change the document itself. It is valid until
// the steps array is resized or reordered. Throwing on an unknown type keeps a renamed step from
// turning an edit into a no-op.
json& StepNamed(json& m, const std::string& type) {
    for (json& s : m["steps"])
        if (s["type"] == type) return s;
    throw std::runtime_error("no step " + type);
}

// Indices in the messages count from zero as in the edits: changing Mouth's choices[1] is reported
// as partsDataDecor[1]. The misspelt music choice expects three messages because its name ties
// together a beat clip, an Eyes animation and a Body animation with the suffix 2.
INSTANTIATE_TEST_SUITE_P(
    Table, MonsterSourceSlip,
    testing::Values(
        SourceSlip{
            "ChoiceNamesNoSkin",
            [](json& m) { StepNamed(m, "Mouth")["choices"][1]["partName"] = "Toothie"; },
            {"monsters/mode.json: dataParts[2].partsDataDecor[1].partName: no skin \"Toothie\" on skeletons/monsters/Mouth.json"}},
        SourceSlip{"MusicChoiceNamesNoBeat",
                   [](json& m) { StepNamed(m, "Music")["choices"][0]["partName"] = "BoomBapp"; },
                   {"partName: no beat clip \"Beats/BoomBapp\"",
                    "skeletons/monsters/Eyes.json: animations: no animation \"BoomBapp\"",
                    "skeletons/monsters/Body.json: animations: no animation \"BoomBapp2\""}},
        SourceSlip{"BodyWithoutBase",
                   [](json& m) { m["bases"].erase(2); },
                   {"monsters/bases.json: dataAnimInfos: no base monster \"Gumdrop\" for the Body choice"}},
        SourceSlip{
            "BaseWearsNoSuchSkin",
            [](json& m) { m["bases"][0]["parts"]["Hair"] = "Baldy"; },
            {"monsters/bases.json: dataAnimInfos[0].dataParts[4].skinName: no skin \"Baldy\" on skeletons/monsters/Hair.json"}},
        SourceSlip{
            "StepsOutOfOrder",
            [](json& m) { std::swap(m["steps"][5], m["steps"][6]); },
            {"monsters/mode.json: dataParts[6].partDataMain.idPart: the last step is Acc; it must be the Music step"}},
        SourceSlip{"ChoiceTakesAStageCharacterId",
                   [](json& m) {
                       // The choice and the part it names are renamed together, so they still
                       // match each other and the case tests the reserved key rather than a
                       // missing skin.
                       StepNamed(m, "Hair")["choices"][0]["partName"] = "sp_kick";
                       m["parts"]["Hair"][0]["name"] = "sp_kick";
                   },
                   {"partName: \"sp_kick\" is a reserved preference key"}}),
    [](const testing::TestParamInfo<SourceSlip>& i) { return std::string(i.param.name); });

TEST(MonsterContentChecks, CheckSkinCommandIsSilentOverTheShippedAssets) {
    if (!fs::exists(AssetsDir() + "/monsters/mode.json")) GTEST_SKIP() << "no generated monster content";
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::string out = (fs::temp_directory_path() / ("grooble_checkskin_" + std::to_string(::getpid()))).string();
    const std::string cmd =
        std::string(GROOBLE_CONTENTGEN) + " check-skin " + AssetsDir() + " > " + out + " 2>/dev/null";
    // Zero means the command ran and reported success. Its error output is discarded, so the
    // comparison below sees standard output alone.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "");
    fs::remove(out);
}

TEST(MonsterContentChecks, CheckSkinCommandListsASkinWithoutChoice) {
    if (!fs::exists(AssetsDir() + "/monsters/mode.json")) GTEST_SKIP() << "no generated monster content";
    // A copy of the tables and skeletons whose Eyes step lost its first choice.
    const fs::path tmp = fs::temp_directory_path() / ("grooble_checkskin_dir_" + std::to_string(::getpid()));
    // Also creates `tmp` itself, which must exist before the skeletons are copied into it.
    fs::create_directories(tmp / "monsters");
    fs::copy(AssetsDir() + "/skeletons", tmp / "skeletons", fs::copy_options::recursive);
    json mode = ReadJson(AssetsDir() + "/monsters/mode.json");
    std::string label, skin;
    for (json& step : mode["dataParts"])
        if (step["partDataMain"]["idPart"] == "Eyes") {
            // The command prints the step's display name, not its idPart, so that is what gets
            // remembered. The skin's name has to be read before the erase, which moves the next
            // choice into position 0.
            label = step["partDataMain"]["partName"];
            skin = step["partsDataDecor"][0]["partName"];
            step["partsDataDecor"].erase(0);
        }
    // Still empty if no step has the idPart Eyes, in which case nothing was removed and the rest
    // would prove nothing.
    ASSERT_FALSE(skin.empty());
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the command reads it.
    std::ofstream(tmp / "monsters/mode.json") << mode.dump();
    const std::string cmd =
        std::string(GROOBLE_CONTENTGEN) + " check-skin " + tmp.string() + " > " + tmp.string() + ".out 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::ifstream in(tmp.string() + ".out");
    std::stringstream ss;
    ss << in.rdbuf();
    // Exact equality also proves that no other skin is reported.
    EXPECT_EQ(ss.str(), "Miss skin: " + skin + " on part " + label + "\n");
    fs::remove_all(tmp);
    // The output file lies beside `tmp`, not inside it, so removing the folder doesn't take it
    // along.
    fs::remove(tmp.string() + ".out");
}

// Maps each file's path, relative to `dir` and with forward slashes, to its raw bytes. Relative
// keys are what make two trees in different places comparable.
std::map<std::string, std::string> ReadTree(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files[fs::relative(e.path(), dir).generic_string()] = ss.str();
    }
    return files;
}

TEST(ContentGeneration, SameSourcesGiveTheSameBytes) {
    const fs::path tmp = fs::temp_directory_path() / ("grooble_contentgen_" + std::to_string(::getpid()));
    auto run = [&](const std::string& out) {
        const std::string cmd = std::string(GROOBLE_CONTENTGEN) + " generate --content " + GROOBLE_SOURCE_DIR +
                                "/content --out " + out + " --jobs 2 > " + out + ".log 2>&1";
        return std::system(cmd.c_str());
    };
    // Needed before the first run, because the shell opens the log file inside this folder before
    // the generator starts.
    fs::create_directories(tmp);
    ASSERT_EQ(run((tmp / "a").string()), 0);
    // Compare with the build's own run when there is one, else with a second run.
    std::string other = AssetsDir();
    if (!fs::exists(other + "/catalogue.json")) {
        ASSERT_EQ(run((tmp / "b").string()), 0);
        other = (tmp / "b").string();
    }
    const auto a = ReadTree((tmp / "a").string());
    auto b = ReadTree(other);
    // Drops from `b` whatever the fresh run didn't produce. The comparison is therefore one-sided:
    // a file missing from `b` fails, while an extra one there is ignored. erase returns the next
    // iterator, which keeps the loop valid.
    for (auto it = b.begin(); it != b.end();)  // files of other tools in the assets folder
        it = a.count(it->first) ? std::next(it) : b.erase(it);
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        // Compared as a bool so that a mismatch prints the file's name instead of dumping two
        // binary files into the log.
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace grooble::contentgen
