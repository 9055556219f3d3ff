/*
 * Turns checked content sources into the asset folder a game build loads, and measures or previews
 * the same audio without writing that folder. Generate checks the sources, renders each level's
 * loops, mixes playlist tracks from them, writes art, skeletons and tables, and queues audio as
 * encode jobs that run together near the end. The stage check then decodes the encoded clips, and
 * the catalogue with its hash index is written last, once the other files are final.
 * MeasureAllContent takes the same render and finish functions through memory, so its figures
 * describe what Generate would write. Failures travel as ContentError; measured problems come back
 * as text lines.
 */
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/Measure.h"
#include "tools/contentgen/Dance.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/assets/ContentHash.h"
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/MonsterArt.h"
#include "tools/contentgen/MonsterSources.h"
#include "tools/contentgen/Report.h"
#include "tools/contentgen/StageCheck.h"

namespace grooble::contentgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Returns a reference into `c`, so the sources must outlive its use. An unknown id throws, which
// spares callers a null check.
const LevelSrc& FindLevel(const ContentSources& c, const std::string& modeId) {
    for (const LevelSrc& l : c.levels)
        if (l.modeId == modeId) return l;
    throw ContentError("no level \"" + modeId + "\"");
}

// The single check after the write also covers a failed open: a stream that did not open stays in
// its failed state through the write.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    if (!out) throw ContentError(path + ": cannot write");
}

// An indent of -1 gives the compact one-line form, used for the skeletons; the default of 1 keeps
// the tables readable. ordered_json keeps insertion order, so the same content gives the same
// text.
void WriteJson(const std::string& path, const ordered_json& j, int indent = 1) {
    std::ofstream out(path, std::ios::binary);
    out << j.dump(indent) << "\n";
    if (!out) throw ContentError(path + ": cannot write");
}

// 32-bit FNV-1a: xor the byte in, then multiply, with the product wrapping at 32 bits. Reading the
// text as unsigned char keeps bytes above 127 from being sign-extended. The result depends on the
// text alone, so a clip keeps its serial from run to run.
uint32_t Serial(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// Adds a mono clip into an interleaved stereo mix from frame `at`, which must not be negative. The
// pan law keeps the power constant: pan 0 gives an angle of pi/4, where cos and sin are 0.7071 and
// the factor 1.4142 brings both sides back to 1; pan -1 gives 1.414 on the left and 0 on the
// right. Pans outside -1..1 are clamped.
void AddPanned(std::vector<float>& stereo, const std::vector<float>& mono, int64_t at, double pan, double gain) {
    const double a = (std::clamp(pan, -1.0, 1.0) + 1) * 0.25 * 3.14159265358979;
    const double gl = std::cos(a) * gain * 1.41421356, gr = std::sin(a) * gain * 1.41421356;
    for (size_t i = 0; i < mono.size(); ++i) {
        const int64_t f = at + static_cast<int64_t>(i);
        // Frames past the end of the mix are dropped, not wrapped to its start. The test looks at
        // the right sample, the later of the pair, so both writes below stay in range.
        if (f * 2 + 1 >= static_cast<int64_t>(stereo.size())) break;
        stereo[f * 2] += static_cast<float>(mono[i] * gl);
        stereo[f * 2 + 1] += static_cast<float>(mono[i] * gr);
    }
}

// One clip waiting to be encoded. `samples` is mono or interleaved stereo according to `channels`,
// and RunJobs empties it once the clip is encoded, so anything that needs the samples has to read
// them before that.
struct EncodeJob {
    std::string path;
    std::vector<float> samples;
    int channels;
    float quality;
};

// Encodes every job on `threads` threads into its file, or, with `kept`, into kept[i].
void RunJobs(std::vector<EncodeJob>& jobs, int threads, std::vector<std::vector<uint8_t>>* kept = nullptr) {
    // The result list gets its full size before a thread starts. Each worker then assigns only the
    // slot of its own job and the list never reallocates, so the slots need no lock.
    if (kept) kept->assign(jobs.size(), {});
    std::atomic<size_t> next{0};
    std::mutex errMutex;
    std::string error;
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker. A worker stops when its
        // index reaches the end of the list, so long and short clips spread themselves over the
        // threads.
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                EncodeJob& j = jobs[i];
                // The stream serial comes from the asset's own name, not the output folder.
                const fs::path p(j.path);
                // Parent folder and file name, so "out/clips/a/b_c.ogg" gives "a/b_c.ogg". The
                // folder keeps clips of the same name in two levels apart.
                const std::string name = p.parent_path().filename().string() + "/" + p.filename().string();
                std::vector<uint8_t> bytes = EncodeOgg(j.samples, j.channels, j.quality, Serial(name));
                if (kept) (*kept)[i] = std::move(bytes);
                else WriteBytes(j.path, bytes);
                // Swapping with an empty vector frees the memory at once, where clear() would keep
                // the capacity. With a whole game's clips queued, memory then falls as the
                // encoding proceeds.
                std::vector<float>().swap(j.samples);
            } catch (const std::exception& e) {
                // An exception that left a thread's function would end the program, so it is kept
                // as text and raised after the join. The other jobs still run; when several fail,
                // the last one recorded is the one reported.
                std::lock_guard<std::mutex> lock(errMutex);
                error = e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: 4 threads means 3 started here plus the
    // caller. A count of 0 or less leaves the caller to do all the jobs.
    for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // Read without the lock, which is sound only because every worker has been joined.
    if (!error.empty()) throw ContentError(error);
}

// The loop with its last bar dropped out (20 ms fade), for the break before a new section.
std::vector<float> BreakLastBar(const std::vector<float>& loopClip, const LevelSrc& l) {
    std::vector<float> x = loopClip;
    // Lengths in frames: at 120 bpm with 4 beats a bar lasts 2 s, and the fade is a fiftieth of a
    // second.
    const int64_t bar = std::llround(l.beatsPerBar * 60.0 / l.bpm * kSampleRate), fade = kSampleRate / 50;
    // Starts one fade before the last bar, so the sound has reached zero when that bar begins. A
    // clip shorter than bar plus fade starts fading at its first frame.
    const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(x.size()) - bar - fade);
    // The gain falls in a straight line, 0.5 halfway through the fade, and is held at 0 from there
    // to the end; without the clamp it would go negative and bring the bar back inverted.
    for (int64_t i = from; i < static_cast<int64_t>(x.size()); ++i)
        x[i] *= static_cast<float>(std::max(0.0, 1.0 - static_cast<double>(i - from) / fade));
    return x;
}

// A track from the level's finished loops; its bridge sections from `bridge`, the same
// characters rendered on the level's bridge chords.
std::vector<float> MixTrack(const ContentSources& c, const TrackSrc& t, const LevelSrc& l, const LoopSet& set,
                            const LoopSet& bridge) {
    // Every section is a whole number of loops and every clip is one loop long, so loop number
    // `index` starts at frame loop * index and nothing spills into the next one.
    const int64_t loop = LoopFrames(l);
    int total = 0;
    for (const SectionSrc& s : t.sections) total += s.loops;
    std::vector<float> out(static_cast<size_t>(loop * total * 2));
    // Loops played so far by each character, counted across sections. A character that returns in
    // a later section goes on with its next variation instead of starting again at the first.
    std::map<std::string, int> plays;
    int index = 0;
    for (const SectionSrc& s : t.sections) {
        for (int k = 0; k < s.loops; ++k, ++index) {
            // Only the last loop of a section marked `fill` leads into the next section.
            const bool fillLoop = s.fill && k == s.loops - 1;
            for (const std::string& id : s.characters) {
                const auto& vars = (s.bridge ? bridge : set).loops.at(id);
                // The lookup above throws for an id with no rendered loops, and loops are rendered
                // for level items only, so this search finds its character before `ch` is used.
                const CharacterSrc* ch = nullptr;
                for (const CharacterSrc& x : l.levelItems)
                    if (x.id == id) ch = &x;
                // In the bridge every part answers with its other variation (the lead a variant line),
                // unless the section names the variation (the hook's return, a breakdown's voices).
                size_t var = (plays[id]++ + (s.bridge ? 1 : 0)) % vars.size();
                // The section's entry for this character wins over the section's general
                // variation, and either wins over the rotation. Choices count from 1 and 0 leaves
                // the rotation in place; a choice of 3 with two variations wraps to the first, (3
                // - 1) % 2 = 0. The play count has advanced by now even when a choice replaces the
                // rotation.
                auto own = s.variations.find(id);
                if (const int chosen = own != s.variations.end() ? own->second : s.variation; chosen > 0)
                    var = static_cast<size_t>(chosen - 1) % vars.size();
                // Stands after the choices above, so in a fill loop it overrides them for the
                // beats.
                if (fillLoop && ch->family == "beats") var = vars.size() - 1;  // the busier one, with its fill
                // A riser runs on through the break into the drop it builds to.
                const auto inst = c.instruments.find(ch->instrument);
                const bool riser = inst != c.instruments.end() && inst->second.style == "riser";
                // Melodies and effects fall silent for the last bar while the other families play
                // through it, which leaves the fill exposed.
                if (fillLoop && !riser && (ch->family == "melodies" || ch->family == "effects")) {
                    AddPanned(out, BreakLastBar(vars[var], l), loop * index, ch->pan, 1.0);
                    continue;
                }
                AddPanned(out, vars[var], loop * index, ch->pan, 1.0);
            }
            // Runs after all characters of this loop are added, so the gain acts on their sum, and
            // on this loop's frames alone.
            if (s.fade == "in" || s.fade == "out") {
                const int64_t from = loop * index, n = loop;
                for (int64_t i = 0; i < n; ++i) {
                    // Position within the whole section, not the loop, so the fade runs on across
                    // loops: with two loops, the second starts at 0.5 and is at 0.75 halfway
                    // through.
                    const double sectionPos = (k + static_cast<double>(i) / n) / s.loops;
                    const double g = s.fade == "in" ? sectionPos : 1 - sectionPos;
                    out[(from + i) * 2] *= static_cast<float>(g);
                    out[(from + i) * 2 + 1] *= static_cast<float>(g);
                }
            }
        }
    }
    (void)c;
    // Mastering needs the complete mix: its loudness and peaks depend on all sections together.
    MasterTrack(out);
    return out;
}

// The loops of a track's bridge sections: their characters on the level's bridge chords.
LoopSet RenderBridgeLoops(Renderer& r, const ContentSources& c, const TrackSrc& t, const LevelSrc& l) {
    // Each character once, in order of first appearance, however many bridge sections name it; a
    // repeated id would gain nothing, since one set of loops serves them all.
    std::vector<std::string> ids;
    for (const SectionSrc& s : t.sections)
        if (s.bridge)
            for (const std::string& id : s.characters)
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    // Must return here: RenderLevelLoops takes an empty id list to mean every character, so a
    // track without a bridge would render the whole level again for nothing.
    if (ids.empty()) return {};
    // Works on a copy, so the level keeps its own chords for whatever is rendered next. Tempo and
    // loop length stay equal, which lets MixTrack lay bridge loops on the same grid.
    LevelSrc b = l;
    b.chords = l.bridgeChords;
    return RenderLevelLoops(r, c, b, ids);
}

// The Mix Monsters assets as they will be written (tables and skeletons; the clips by name).
MonsterAssets BuildMonsterAssets(const ContentSources& c) {
    // Writes nothing, so CheckAllContent can test the same tables that GenerateMonsters later
    // writes.
    const MonsterSources& m = c.monsters;
    MonsterAssets a;
    a.mode = BuildMonsterMode(m);
    a.bases = BuildMonsterBases(m);
    a.loopSeconds = m.music.timeReset;
    const BeatNotes notes = MonsterBeatNotes(c);
    for (const std::string& type : MonsterWornTypes())
        if (m.parts.count(type)) a.skeletons[MonsterSkeletonPath(type)] = BuildMonsterSkeleton(m, type, notes);
    // Names only, with no rendering: the checks need to know which clips will exist, not how they
    // sound. The "_2" ending must match the file names MonsterBeatJobs builds.
    for (const MonsterBeatSrc& b : m.beats) {
        if (b.pattern.empty()) continue;
        a.clips.insert("Beats/" + b.name);
        if (!b.pattern2.empty()) a.clips.insert("Beats/" + b.name + "_2");
    }
    return a;
}

// Declared ahead because GenerateMonsters queues the clips through it, while MeasureAllContent
// calls it directly, without art or tables.
void MonsterBeatJobs(Renderer& r, const ContentSources& c, const std::string& out, std::vector<EncodeJob>& jobs);

// Writes the Mix Monsters tables, skeletons and atlases; queues the beat clips.
void GenerateMonsters(Renderer& r, const ContentSources& c, const std::string& out, std::vector<EncodeJob>& jobs,
                      ordered_json& atlases) {
    const MonsterSources& m = c.monsters;
    const MonsterAssets a = BuildMonsterAssets(c);
    // The lines found here are warnings: they go to the error stream and generation continues. The
    // lambda builds one skeleton pointer per step, in step order, with null where a type has no
    // skeleton, so positions in the list match the steps. The pointers lead into `a`, which stays
    // alive and unchanged here.
    for (const std::string& line : CheckSkinLines(a.mode, [&] {
             std::vector<const ordered_json*> s;
             for (const MonsterStepSrc& step : m.steps) {
                 auto it = a.skeletons.find(MonsterSkeletonPath(step.type));
                 s.push_back(it == a.skeletons.end() ? nullptr : &it->second);
             }
             return s;
         }()))
        std::cerr << "contentgen: warning: " << line << "\n";
    // Opening a file for writing does not create its folder, so these come first. Generate clears
    // the monster folders but leaves creating them to this function, so content without monsters
    // has none.
    fs::create_directories(out + "/monsters");
    fs::create_directories(out + "/skeletons/monsters");
    fs::create_directories(out + "/Beats");
    WriteJson(out + "/" + kMonsterModePath, a.mode);
    WriteJson(out + "/" + kMonsterBasesPath, a.bases);
    for (const auto& [path, sk] : a.skeletons) WriteJson(out + "/" + path, sk, -1);
    AtlasBuilder body(kMonsterBodyAtlas), face(kMonsterFaceAtlas), parts(kMonsterPartsAtlas), ui("monsters_ui", 1024),
        dressing("monsters_stage", 2048);
    AddMonsterSprites(body, face, parts, m);
    AddMonsterUiSprites(ui, m);
    AddMonsterStageSprites(dressing);
    // Each atlas is written and listed in the same pass, so the catalogue's list cannot miss one
    // that was added here.
    for (AtlasBuilder* b : {&body, &face, &parts, &ui, &dressing}) {
        b->Write(out + "/atlases");
        atlases.push_back("atlases/" + b->name() + ".json");
    }
    MonsterBeatJobs(r, c, out, jobs);
}

// Queues the Mix Beats clips (Beats/<name>.ogg and its _2 alternate) under `out`.
void MonsterBeatJobs(Renderer& r, const ContentSources& c, const std::string& out, std::vector<EncodeJob>& jobs) {
    // With an empty `out` the queued paths start with a slash, such as "/Beats/x.ogg";
    // MeasureAllContent removes it.
    const MonsterSources& m = c.monsters;
    for (const MonsterBeatSrc& b : m.beats) {
        for (int v = 0; v < 2; ++v) {
            const std::string& pattern = v == 0 ? b.pattern : b.pattern2;
            if (pattern.empty()) continue;
            // A temporary character and variation carry the beat through the same RenderLoop the
            // stage characters use, with the monsters' music in place of a level.
            CharacterSrc ch;
            ch.id = b.name;
            ch.family = b.family;
            ch.instrument = b.instrument;
            VariationSrc var;
            var.animationName = v == 0 ? b.name : b.name + "2";
            var.pattern = pattern;
            std::vector<float> buf = RenderLoop(r, c, m.music, ch, var);
            // Beats of unequal length would drift apart when they repeat together, so a wrong
            // length stops the run before the clip is finished or queued.
            if (static_cast<int64_t>(buf.size()) != LoopFrames(m.music))
                throw ContentError("monsters.json beat \"" + b.name +
                                   "\": rendered loop length differs from music.timeReset");
            FinishLoop(buf, LoopTarget(c, b.family, b.instrument));
            jobs.push_back({out + "/Beats/" + b.name + (v == 0 ? "" : "_2") + ".ogg", std::move(buf), 1, kClipQuality});
        }
    }
}

// A clip as the game decodes it, or a refusal naming the asset.
audio::AudioClip DecodedClip(const std::string& path, const audio::ClipLoad& load) {
    // The clip is taken only after ok() has been tested; a failed load becomes an error that
    // starts with the asset's path.
    if (!load.ok()) throw ContentError(path + ": " + load.error);
    return load.clip();
}

// The stage check: the problems of rules that only report go to `out`, the refusals come back.
std::vector<std::string> StageVerdict(const ContentSources& c, const ClipLookup& clipAt, bool rules, int jobs,
                                      std::ostream& out) {
    // CheckStages writes its own report lines to `out` first. The prefix added below is also what
    // Generate counts to tell these problems from plain report lines.
    const MixVerdict v = Judge(CheckStages(c, clipAt, jobs, out), rules);
    for (const std::string& line : v.reported) out << "report only: " << line << "\n";
    return v.refused;
}

}  // namespace

// An empty `only` renders every character. Each character's loops are stored in animSoundConfig
// order, and callers rely on that when they pair loops.at(id)[v] with the name of variation v. An
// id in `only` that the level lacks is passed over silently, so PreviewWav checks its ids
// beforehand.
LoopSet RenderLevelLoops(Renderer& r, const ContentSources& c, const LevelSrc& l,
                         const std::vector<std::string>& only) {
    LoopSet set;
    for (const CharacterSrc& ch : l.levelItems) {
        if (!only.empty() && std::find(only.begin(), only.end(), ch.id) == only.end()) continue;
        for (const VariationSrc& v : ch.animSoundConfig) {
            std::vector<float> buf = RenderLoop(r, c, l, ch, v);
            // Later steps count on this length: MixTrack places clips by multiples of it, and a
            // short or long loop would leave a gap or overlap its successor.
            if (static_cast<int64_t>(buf.size()) != LoopFrames(l))
                throw ContentError("level \"" + l.modeId + "\" item \"" + ch.id + "\": " + v.animationName +
                                   ": rendered loop length differs from timeReset");
            FinishLoop(buf, LoopTarget(c, ch.family, ch.instrument));
            set.loops[ch.id].push_back(std::move(buf));
        }
    }
    return set;
}

// The notes come part after part, not sorted by time across parts. Generate passes the same full
// list for each member, so the shared routine follows the whole phrase and not one member's part.
std::vector<NoteEvent> ComboNotes(const ContentSources& c, const LevelSrc& l, const ComboSrc& k) {
    std::vector<NoteEvent> notes;
    for (const PhrasePartSrc& part : k.parts)
        for (NoteEvent& e : PhraseNotes(c, l, part, k.bars)) notes.push_back(std::move(e));
    return notes;
}

// Mixes the parts into one mono phrase in two stages: each part is levelled by its instrument,
// then the sum is levelled as a whole.
std::vector<float> FinishedPhrase(Renderer& r, const ContentSources& c, const LevelSrc& l, const ComboSrc& k) {
    const int64_t frames = PhraseFrames(l, k);
    std::vector<float> mix(static_cast<size_t>(frames), 0.0f);
    for (const PhrasePartSrc& part : k.parts) {
        std::vector<float> mono = RenderPhrasePart(r, c, l, k, part);
        // Checked before mixing, because the sum below indexes each part by the length of the mix.
        if (static_cast<int64_t>(mono.size()) != frames)
            throw ContentError("level \"" + l.modeId + "\" combo \"" + k.id + "\": part \"" + part.pattern +
                               "\": rendered phrase length differs from " + std::to_string(k.loops) + " loops");
        // Parts balance as loops of their instruments do; the whole phrase then gets its own level.
        RemoveDc(mono, 1, false);
        // The "melodies" target serves for every part, so parts differ only by their instruments'
        // own loudness offsets.
        NormaliseLoudness(mono, 1, LoopTarget(c, "melodies", part.instrument));
        for (size_t i = 0; i < mix.size(); ++i) mix[i] += mono[i];
    }
    RemoveDc(mix, 1, false);
    // Raising the loudness lifts the peaks and limiting them lowers the loudness, so the two
    // alternate. The limiter comes last, which lets the peak ceiling win over the exact loudness.
    // The power turns dB into a linear level: -6 dB gives about 0.5.
    for (int round = 0; round < 3; ++round) {
        NormaliseLoudness(mix, 1, kPhraseLoudness);
        TruePeakLimit(mix, 1, false, std::pow(10.0, kPhraseTruePeakDb / 20));
    }
    return mix;
}

// Works in place on interleaved stereo, so pass the finished mix and not a buffer that is still
// being added to.
void MasterTrack(std::vector<float>& stereo) {
    RemoveDc(stereo, 2, false);
    // Lossy encoding lifts the true peak by up to about a dB: limit 1.2 dB under the ceiling.
    const double ceiling = std::pow(10.0, (kTrackTruePeakDb - 1.2) / 20);
    // Ends each round on the limiter for the same reason as FinishedPhrase: after the last round
    // the ceiling holds, and the loudness is as near as that allows.
    for (int round = 0; round < 3; ++round) {
        NormaliseLoudness(stereo, 2, kTrackLoudness);
        TruePeakLimit(stereo, 2, false, ceiling);
    }
}

// The instrument's loudness is an offset in dB on its family's target: a family at -24 with an
// instrument at +2 gives -22. An instrument not in the table adds nothing.
double LoopTarget(const ContentSources& c, const std::string& family, const std::string& instrument) {
    auto it = c.instruments.find(instrument);
    return FamilyTarget(c, family) + (it == c.instruments.end() ? 0.0 : it->second.loudness);
}

// Brings a loop to its target loudness in place while holding its peaks down. The order matters:
// the offset goes first so that it does not count in the levels, and the ceiling is taken from the
// peak after the first normalising.
void FinishLoop(std::vector<float>& buf, double target) {
    RemoveDc(buf, 1, true);
    // The peak may stand at most kMaxPeakToLoudnessDb over the loop's loudness: sixteen loops
    // whose hits land together then stay within the master limiter's budget.
    // Sparse loops (two hits a bar) are all peak: they give up at most 3 dB, or their loudness
    // would follow the peak down.
    NormaliseLoudness(buf, 1, target);
    // The highest peak allowed at this target, turned from dB into a linear sample level.
    const float plr = static_cast<float>(std::pow(10.0, (target + kMaxPeakToLoudnessDb) / 20));
    // 0.708 is about -3 dB. If the loop peaks at 0.8 and `plr` is 0.4, the ceiling is max(0.4,
    // 0.566) = 0.566, unless kLoopCeiling is lower. It is set once, before the rounds; taken anew
    // in each round it would sink by another 3 dB every time.
    const float ceiling = std::min(kLoopCeiling, std::max(plr, Peak(buf) * 0.708f));
    // Limiting lowers the loudness of peaky loops; a few rounds settle both.
    for (int round = 0; round < 8; ++round) {
        NormaliseLoudness(buf, 1, target);
        // Tested straight after normalising, so leaving here means that both the loudness and the
        // peak are met. A loop that never settles leaves after eight rounds with the limiter as
        // its last step.
        if (Peak(buf) <= ceiling) break;
        Limit(buf, 1, ceiling, true);
    }
    RemoveDc(buf, 1, true);  // what the limiter's gain left
}

// The monster tables are built only from sources that passed CheckContent, so their tie problems
// show up once the basic errors are gone.
std::vector<std::string> CheckAllContent(const ContentSources& c) {
    std::vector<std::string> errors = CheckContent(c);
    if (c.monsters.present && errors.empty())
        for (std::string& e : CheckMonsterTies(BuildMonsterAssets(c), ReservedPreferenceKeys(c)))
            errors.push_back(std::move(e));
    return errors;
}

std::vector<float> FinishedTheme(Renderer& r, const ContentSources& c, const LevelSrc& l) {
    // The shortest whole number of loops that lasts at least 16 s: a loop of 6 s gives ceil(2.67)
    // = 3 loops, 18 s, and one of 8 s gives 16 s. Whole loops keep the theme's end on a loop
    // boundary. timeReset must be above zero.
    const double secs = l.timeReset * std::ceil(16.0 / l.timeReset);
    std::vector<float> theme = RenderTheme(r, c, l, secs);
    RemoveDc(theme, 1, true);
    NormaliseLoudness(theme, 1, -28.0);
    Limit(theme, 1, kLoopCeiling, true);
    return theme;
}

// Scales by peak and not by loudness. A peak of 0.7 is halved to 0.35, and a quieter sound is
// raised to the same level; a silent buffer is left as it is, since its peak of 0 would be a
// divisor.
std::vector<float> FinishedSfx(const SfxSrc& s) {
    std::vector<float> buf = RenderSfx(s);
    RemoveDc(buf, 1, s.style == "shimmer");
    const float p = Peak(buf);
    // 0.35 peak: a UI sound sits about as loud as one loop, not above the stage.
    if (p > 0)
        for (float& v : buf) v *= 0.35f / p;
    return buf;
}

// Goes through the content as Generate does but keeps the clips in memory and collects the
// problems it measures instead of stopping at the first. An empty result means that none was
// found. Errors such as a wrong loop length still throw.
std::vector<std::string> MeasureAllContent(const ContentSources& c, const std::string& soundFont, std::ostream& out,
                                           bool stageRules, int jobs) {
    Renderer r(soundFont);
    std::vector<std::string> problems;
    std::vector<EncodeJob> clips;  // the audio assets as they would be written, for the stage check
    for (const std::string& line : InstrumentLines(r, c)) out << line << "\n";
    double worstDc = 0;
    std::string worstClip;
    // Records a clip's problem, if it has one, and tracks the largest offset. The test for an
    // empty name lets the first clip in even at offset 0, so the closing line has a clip to name.
    auto dc = [&](const std::string& clip, const std::vector<float>& x) {
        if (std::string p = DcProblem(clip, x, 1); !p.empty()) problems.push_back(std::move(p));
        if (DcOffset(x, 1) > worstDc || worstClip.empty()) {
            worstDc = DcOffset(x, 1);
            worstClip = clip;
        }
    };
    for (const LevelSrc& l : c.levels) {
        const LoopSet set = RenderLevelLoops(r, c, l, {});
        for (const CharacterSrc& ch : l.levelItems)
            for (size_t v = 0; v < ch.animSoundConfig.size() && set.loops.count(ch.id); ++v)
                dc(l.modeId + "/" + ch.id + "_" + ch.animSoundConfig[v].animationName, set.loops.at(ch.id)[v]);
        // Kept in a variable because both the report and the percussion check below need the
        // tones.
        const std::vector<PercussionTone> tones = PercussionTones(r, c, l);
        for (const std::string& line : LevelReport(c, l, set, tones)) out << line << "\n";
        for (const std::string& line : MelodyReport(c, l)) out << line << "\n";
        if (!l.themeInstrument.empty()) {
            const std::vector<float> theme = FinishedTheme(r, c, l);
            dc(l.soundTheme, theme);
            out << ThemeReport(theme) << "\n";
        }
        for (std::string& p : CheckStageMixes(l, set)) problems.push_back(std::move(p));
        for (const PercussionTone& t : tones)
            if (std::string p = PercussionProblem(l, t); !p.empty()) problems.push_back(std::move(p));
        for (const TrackSrc& t : c.playlist)
            if (t.level == l.modeId)
                clips.push_back(
                    {"Sounds/" + t.id + ".ogg", MixTrack(c, t, l, set, RenderBridgeLoops(r, c, t, l)), 2, 0.0f});
        if (!l.soundTheme.empty())
            clips.push_back({"Sounds/" + l.soundTheme + ".ogg", FinishedTheme(r, c, l), 1, 0.0f});
        // The loops are copied here, and their paths are spelled as in Generate, because the stage
        // check looks clips up by the path an asset would have.
        for (const CharacterSrc& ch : l.levelItems)
            for (size_t v = 0; v < ch.animSoundConfig.size(); ++v)
                clips.push_back({"clips/" + l.modeId + "/" + ch.id + "_" + ch.animSoundConfig[v].animationName + ".ogg",
                                 set.loops.at(ch.id)[v], 1, 0.0f});
    }
    if (c.monsters.present) out << MonsterKickReport(c) << "\n";
    for (const std::string& line : SfxReport(c)) out << line << "\n";
    if (c.monsters.present) {
        // Appends to the same list, with an empty output folder, so that stage and monster clips
        // are encoded in one run.
        MonsterBeatJobs(r, c, "", clips);
        for (EncodeJob& j : clips) j.path.erase(0, j.path.front() == '/' ? 1 : 0);
    }
    std::vector<std::vector<uint8_t>> bytes;
    // Encoded and then decoded again through the lookup below, so the stage check hears the effect
    // of the lossy format and not the clean render. RunJobs empties the samples, but the paths
    // stay for the index that follows.
    RunJobs(clips, jobs, &bytes);
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < clips.size(); ++i) at[clips[i].path] = i;
    // Refers to `at` and `bytes` in this function, so it may be used only until the function
    // returns. A path nobody rendered throws, naming the asset.
    const ClipLookup clipAt = [&](const std::string& path) {
        auto it = at.find(path);
        if (it == at.end()) throw ContentError(path + ": no such clip rendered");
        return DecodedClip(path, audio::AudioClip::FromBytes(bytes[it->second], path, {.lazy = true}));
    };
    for (std::string& p : StageVerdict(c, clipAt, stageRules, jobs, out)) problems.push_back(std::move(p));
    // Effects are measured for offset alone; they are not among the clips handed to the stage
    // check.
    for (const SfxSrc& s : c.sounds) dc(s.name, FinishedSfx(s));
    std::ostringstream line;
    line.precision(4);
    line << "dc: largest offset " << std::fixed << worstDc << " of full scale (" << worstClip << "), at most "
         << kMaxDcOffset;
    out << line.str() << "\n";
    return problems;
}

std::vector<std::string> InstrumentLines(Renderer& r, const ContentSources& c) {
    std::vector<std::string> lines;
    for (const auto& [name, inst] : c.instruments) {
        std::ostringstream line;
        line << "instrument " << name << ": " << r.Describe(inst);
        // An offset of 0 is left out, and others show their sign, as in "+2 dB". The sign flag
        // sticks to the stream, so it is switched off again before the presence figure.
        if (inst.loudness != 0) line << ", loudness " << std::showpos << inst.loudness << std::noshowpos << " dB";
        if (inst.kind == InstrumentKind::Voice && !IsLaneInstrument(inst)) {
            line.precision(1);
            line << ", presence (strongest harmonic 2-4 kHz) " << std::fixed << VoicePresenceDb(r, inst)
                 << " dB of the fundamental";
        }
        lines.push_back(line.str());
    }
    return lines;
}

// A family without an entry in the sources gets -24, so a new family still renders at a usual
// level.
double FamilyTarget(const ContentSources& c, const std::string& family) {
    auto it = c.familyLoudness.find(family);
    return it == c.familyLoudness.end() ? -24.0 : it->second;
}

// Builds the whole output folder, throwing at the first stage that refuses. The stages depend on
// their order: loops before tracks, the offset check before encoding, encoding before the stage
// check, and the file index after everything it lists.
void Generate(const ContentSources& c, const GenerateOptions& o) {
    const auto t0 = std::chrono::steady_clock::now();
    // Comes before the clean-up below, so content that fails these checks leaves the previous
    // output as it was.
    const std::vector<std::string> errors = CheckAllContent(c);
    if (!errors.empty()) {
        std::string msg = "content refused (" + std::to_string(errors.size()) + " problems):";
        for (const std::string& e : errors) msg += "\n  " + e;
        throw ContentError(msg);
    }
    const std::string out = o.outDir;
    // Old files have to go because the file index at the end lists whatever lies in the folder; a
    // clip of a character since removed would otherwise enter the catalogue. Files in the root
    // folder stay and are overwritten one by one.
    for (const char* d : {"levels", "skeletons", "clips", "atlases", "Sounds", "fonts", "monsters", "Beats"})
        fs::remove_all(out + "/" + d);
    for (const char* d : {"levels", "skeletons", "clips", "atlases", "Sounds", "fonts"})
        fs::create_directories(out + "/" + d);
    // Shows the seconds since the start cut to one decimal: 12.37 becomes 123 and then 12.3.
    auto log = [&](const std::string& s) {
        if (!o.verbose) return;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::cout << "[contentgen " << static_cast<int>(t * 10) / 10.0 << " s] " << s << std::endl;
    };

    Renderer r(o.soundFont);
    // Filled throughout the function and encoded in one go near the end, so the threads share all
    // clips at once and the offset check can see every buffer first.
    std::vector<EncodeJob> jobs;
    ordered_json catalogue;
    catalogue["levels"] = ordered_json::array();
    ordered_json atlases = ordered_json::array();
    ordered_json vfx = {{"atlas", "atlases/vfx.json"}, {"vfxModeData", ordered_json::array()}};
    // One atlas for all levels: each level adds its sprites in the loop, so it can be written only
    // after the loop.
    AtlasBuilder vfxAtlas("vfx");

    for (const LevelSrc& l : c.levels) {
        log("level " + l.modeId + ": music");
        LoopSet set = RenderLevelLoops(r, c, l, {});
        // Gathers the level's mix and percussion problems together, so one run shows them all, and
        // throws before this level's files are written.
        std::vector<std::string> refused = CheckStageMixes(l, set);
        for (const PercussionTone& t : PercussionTones(r, c, l))
            if (std::string p = PercussionProblem(l, t); !p.empty()) refused.push_back(std::move(p));
        if (!refused.empty()) {
            std::string msg = "music refused (" + std::to_string(refused.size()) + " problems):";
            for (const std::string& e : refused) msg += "\n  " + e;
            throw ContentError(msg);
        }
        fs::create_directories(out + "/clips/" + l.modeId);
        fs::create_directories(out + "/skeletons/" + l.modeId);

        // Playlist tracks of this level, from the finished loops.
        for (const TrackSrc& t : c.playlist)
            if (t.level == l.modeId)
                jobs.push_back({out + "/Sounds/" + t.id + ".ogg", MixTrack(c, t, l, set, RenderBridgeLoops(r, c, t, l)),
                                2, kTrackQuality});
        if (!l.soundTheme.empty()) {
            jobs.push_back({out + "/Sounds/" + l.soundTheme + ".ogg", FinishedTheme(r, c, l), 1, kClipQuality});
        }

        log("level " + l.modeId + ": art");
        const std::string atlasName = l.modeId + "_characters";
        AtlasBuilder atlas(atlasName);
        AtlasBuilder shadowOnly("unused");
        bool shadowAdded = false;
        ordered_json items = ordered_json::array();
        for (const CharacterSrc& ch : l.levelItems) {
            // The shadow is taken from the first character's rig and added once, so the atlas does
            // not hold one per character.
            if (!shadowAdded) {
                for (const RigPart& p : BuildRig(l, ch).parts)
                    if (p.slot == "shadow") atlas.Add({p.sprite, p.w, p.h, p.draw, {0.5, 0.5}, {}});
                shadowAdded = true;
            }
            AddCharacterSprites(atlas, l, ch);
            const std::string skel = "skeletons/" + l.modeId + "/" + ch.id + ".json";
            // The notes go in as one list per variation, in animSoundConfig order, so each dance
            // is keyed to the clip it will be shown with.
            ordered_json skeleton = BuildSkeleton(l, ch, atlasName, VariationNotes(c, l, ch));
            // Members of a combo get its routine as an extra animation, under the name that
            // ComboAnimationName puts in the level table below. Other characters have no such
            // animation.
            for (const ComboSrc& k : l.combos)
                if (std::find(k.members.begin(), k.members.end(), ch.id) != k.members.end())
                    skeleton["animations"].push_back(ComboDanceAnimation(l, ch, k, ComboNotes(c, l, k)));
            WriteJson(out + "/" + skel, skeleton, -1);
            ordered_json cfg = ordered_json::array();
            for (size_t v = 0; v < ch.animSoundConfig.size(); ++v) {
                // Relative to the output folder: the level table stores it in this form, while the
                // job adds the folder in front.
                const std::string clip =
                    "clips/" + l.modeId + "/" + ch.id + "_" + ch.animSoundConfig[v].animationName + ".ogg";
                cfg.push_back({{"animationName", ch.animSoundConfig[v].animationName}, {"sound", clip}});
                // Moves the samples out and leaves an empty loop behind. The mix checks and the
                // playlist tracks read the set, so they must come earlier in this pass; code added
                // after this point cannot use these loops.
                jobs.push_back({out + "/" + clip, std::move(set.loops[ch.id][v]), 1, kClipQuality});
            }
            items.push_back({{"id", ch.id},
                             {"iconOn", ch.iconOn},
                             {"iconOff", ch.iconOff},
                             {"skeletonDataAsset", skel},
                             {"isAds", ch.isAds},
                             {"animSoundConfig", cfg},
                             {"skinName", ch.skinName},
                             {"name", ch.name},
                             {"family", ch.family},
                             {"pan", ch.pan}});
        }
        atlas.Write(out + "/atlases");
        atlases.push_back("atlases/" + atlasName + ".json");
        // Each background has an atlas of its own, numbered from 0 in the order of the level's
        // list.
        for (size_t i = 0; i < l.levelBackgroundMode.size(); ++i) {
            AtlasBuilder bg(l.modeId + "_bg" + std::to_string(i), 1920);
            AddBackgroundSprites(bg, l, static_cast<int>(i));
            bg.Write(out + "/atlases");
            atlases.push_back("atlases/" + bg.name() + ".json");
        }
        vfx["vfxModeData"].push_back(AddVfxSprites(vfxAtlas, l));
        // Stays an empty array for a level without combos, so the "combos" key is present in
        // either case.
        ordered_json combos = ordered_json::array();
        if (!l.combos.empty()) {
            log("level " + l.modeId + ": combos");
            AtlasBuilder comboAtlas(l.modeId + "_combos", 1920);
            AddComboSprites(comboAtlas, l);
            comboAtlas.Write(out + "/atlases");
            atlases.push_back("atlases/" + comboAtlas.name() + ".json");
            for (const ComboSrc& k : l.combos) {
                const std::string clip = "clips/" + l.modeId + "/" + k.id + ".ogg";
                jobs.push_back({out + "/" + clip, FinishedPhrase(r, c, l, k), 1, kClipQuality});
                combos.push_back({{"id", k.id},
                                  {"name", k.name},
                                  {"members", k.members},
                                  {"loops", k.loops},
                                  {"phrase", clip},
                                  {"backdrop", ComboBackdropSprite(k)},
                                  {"light", ComboLightSprite(l)},
                                  {"lightColor", k.light},
                                  {"animation", ComboAnimationName(k)}});
            }
        }

        ordered_json level;
        level["modeId"] = l.modeId;
        level["soundTheme"] = l.soundTheme;
        level["isUsingForm2"] = l.isUsingForm2;
        level["iconSelectMode"] = l.iconSelectMode;
        level["levelBackgroundMode"] = l.levelBackgroundMode;
        level["isActiveAds"] = l.isActiveAds;
        level["timeReset"] = l.timeReset;
        level["itemSound"] = "SoundGameplayItem";
        level["characterItemController"] = "CharacterItemController";
        level["levelItems"] = items;
        level["title"] = l.title;
        level["bpm"] = l.bpm;
        level["key"] = l.key;
        level["bars"] = l.bars;
        level["combos"] = combos;
        level["atlas"] = "atlases/" + atlasName + ".json";
        const std::string lp = "levels/" + l.modeId + ".json";
        WriteJson(out + "/" + lp, level);
        catalogue["levels"].push_back(lp);
    }

    log("ui art, effects, sounds");
    AtlasBuilder ui("ui");
    AddUiSprites(ui, c);
    // The loading screen's own pictures, apart: the web build starts with this small atlas only.
    AtlasBuilder loading = ui.Split("loading", {"logo", "loading_bar_bg", "loading_bar_fill", "loading_icon"}, 1024);
    ui.Write(out + "/atlases");
    loading.Write(out + "/atlases");
    // Put at the front of the list, so the loading atlas comes first and the general ui atlas
    // second, ahead of the level atlases added earlier.
    atlases.insert(atlases.begin(), {"atlases/loading.json", "atlases/ui.json"});
    vfxAtlas.Write(out + "/atlases");
    atlases.push_back("atlases/vfx.json");
    if (c.monsters.present) {
        log("monsters: art and beats");
        GenerateMonsters(r, c, out, jobs, atlases);
    }
    WriteJson(out + "/vfx.json", vfx);

    ordered_json sounds = ordered_json::array();
    for (const SfxSrc& s : c.sounds) {
        jobs.push_back({out + "/Sounds/" + s.name + ".ogg", FinishedSfx(s), 1, kClipQuality});
        sounds.push_back(s.name);
    }
    ordered_json playlist = {{"dataSounds", ordered_json::array()}};
    for (const TrackSrc& t : c.playlist) {
        // The same sum that sets the length in MixTrack, so the listed length in seconds matches
        // the clip: 16 loops of 8 s give 128.
        int loops = 0;
        for (const SectionSrc& s : t.sections) loops += s.loops;
        playlist["dataSounds"].push_back({{"id", t.id},
                                          {"name", t.name},
                                          {"sound", "Sounds/" + t.id + ".ogg"},
                                          {"length", loops * FindLevel(c, t.level).timeReset}});
    }
    WriteJson(out + "/playlist.json", playlist);
    // What the settings' credits show: the sources whose licences ask for attribution.
    WriteJson(out + "/credits.json", ordered_json{{"credits", SoundCredits()}});

    // The fonts are copied next to the other assets, so the output does not depend on the fonts of
    // the machine it runs on.
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const std::string src = o.fontDir + "/" + f;
        if (!fs::exists(src)) throw ContentError(src + ": font not found (fonts-dejavu-core)");
        fs::copy_file(src, out + "/fonts/" + f, fs::copy_options::overwrite_existing);
    }

    // Has to run before RunJobs, which empties the sample buffers. It covers every queued clip,
    // tracks and effects included, and names each by its path within the output folder.
    std::vector<std::string> withDc;
    for (const EncodeJob& j : jobs)
        if (std::string p = DcProblem(fs::relative(j.path, out).generic_string(), j.samples, j.channels); !p.empty())
            withDc.push_back(std::move(p));
    if (!withDc.empty()) {
        std::string msg = "music refused (" + std::to_string(withDc.size()) + " problems):";
        for (const std::string& e : withDc) msg += "\n  " + e;
        throw ContentError(msg);
    }
    log("encoding " + std::to_string(jobs.size()) + " clips");
    RunJobs(jobs, o.jobs);

    // What the player hears: stages and menu tracks recorded from the written clips.
    log("recording stages");
    // Takes the stage report as text, so that a normal run logs two counts instead of the full
    // list.
    std::ostringstream report;
    const std::vector<std::string> refused = StageVerdict(
        c,
        [&](const std::string& path) {
            // Reads the file back from disk, so RunJobs must have finished. The path is relative,
            // as in the tables.
            return DecodedClip(path, audio::AudioClip::Load(out + "/" + path, {.lazy = true}));
        },
        o.stageRules, o.jobs, report);
    // The clips are already on disk at this point, but the new catalogue is not: it is written
    // only when the stages pass.
    if (!refused.empty()) {
        std::string msg = "stages refused (" + std::to_string(refused.size()) + " problems):";
        for (const std::string& e : refused) msg += "\n  " + e;
        throw ContentError(msg);
    }
    {
        const std::string r = report.str();
        // Each report line ends with a newline, so counting newlines counts lines, those marked
        // "report only" included; they are subtracted in the log line.
        const size_t reported = static_cast<size_t>(std::count(r.begin(), r.end(), '\n'));
        size_t only = 0;
        // Moving on by one after each match keeps the next search from finding the same place
        // again.
        for (size_t at = 0; (at = r.find("report only: ", at)) != std::string::npos; ++at) ++only;
        log("stages: " + std::to_string(reported - only) + " report lines, " + std::to_string(only) +
            " problems of rules that only report (grooble_contentgen check lists them)");
    }

    catalogue["playlist"] = "playlist.json";
    catalogue["vfx"] = "vfx.json";
    catalogue["atlases"] = atlases;
    catalogue["sounds"] = sounds;
    catalogue["fonts"] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};
    // The file index the engine checks every file against before it decodes it.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), out).generic_string());
    // Directory iteration has no defined order. Sorting makes the index, and with it the
    // catalogue, the same for the same files.
    std::sort(files.begin(), files.end());
    ordered_json index = ordered_json::object();
    for (const std::string& f : files) {
        // The catalogue cannot hold its own hash, and the one found here would be from an earlier
        // run.
        if (f == "catalogue.json") continue;
        std::ifstream in(out + "/" + f, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // A file that failed to open has its fail state set without end-of-file, so it is caught
        // here instead of entering the index with the hash of no bytes.
        if (!in && !in.eof()) throw ContentError(out + "/" + f + ": cannot be read back for the file index");
        index[f] = grooble::ContentHash(bytes.data(), bytes.size());
    }
    catalogue["files"] = index;
    // Last of all writes: a file changed after this would no longer match its hash in the index.
    WriteJson(out + "/catalogue.json", catalogue);
    // Walks the folder again, so the total includes the catalogue just written.
    uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file()) bytes += e.file_size();
    log("done: " + std::to_string(bytes / 1024) + " KiB in " + out);
}

// Renders the chosen characters, or all of them for an empty list, into a stereo WAV of `loops`
// loops. The level name "monsters" selects the Mix Beats sounds when the sources have them; any
// other name must be a level.
void PreviewWav(const ContentSources& c, const std::string& level, const std::vector<std::string>& characters,
                int loops, const std::string& soundFont, const std::string& outPath) {
    if (level == "monsters" && c.monsters.present) {
        // The monster beats as a Mix Beats stage plays them: each beat alternates its clips
        // (the main one again when it has no alternate).
        const MonsterSources& m = c.monsters;
        // An unknown name is refused before the renderer is created, since the filter below would
        // just skip it and give a preview with a sound missing.
        for (const std::string& id : characters)
            if (std::none_of(m.beats.begin(), m.beats.end(), [&](const MonsterBeatSrc& b) { return b.name == id; }))
                throw ContentError("monsters.json: no beat \"" + id + "\"");
        Renderer r(soundFont);
        const int64_t loop = LoopFrames(m.music);
        std::vector<float> out(static_cast<size_t>(loop * loops * 2));
        for (const MonsterBeatSrc& b : m.beats) {
            if (!characters.empty() && std::find(characters.begin(), characters.end(), b.name) == characters.end())
                continue;
            std::vector<std::vector<float>> clips;
            for (const std::string* p : {&b.pattern, &b.pattern2}) {
                if (p->empty()) continue;
                CharacterSrc ch;
                ch.id = b.name;
                ch.instrument = b.instrument;
                VariationSrc v;
                v.pattern = *p;
                clips.push_back(RenderLoop(r, c, m.music, ch, v));
                FinishLoop(clips.back(), LoopTarget(c, b.family, b.instrument));
            }
            // With two clips the loops go 0, 1, 0, 1; with one clip the remainder is 0 each time.
            // Pan 0 puts the beat at full gain on both sides.
            for (int k = 0; k < loops; ++k) AddPanned(out, clips[k % clips.size()], loop * k, 0, 1.0);
        }
        // Previews go through MasterLimit, not the MasterTrack of playlist tracks, so they are not
        // brought to the track loudness.
        MasterLimit(out, 2, false);
        WriteBytes(outPath, EncodeWav16(out, 2));
        return;
    }
    const LevelSrc& l = FindLevel(c, level);
    // Checked here because RenderLevelLoops ignores ids it does not know.
    for (const std::string& id : characters) {
        bool found = false;
        for (const CharacterSrc& ch : l.levelItems) found |= ch.id == id;
        if (!found) throw ContentError("level \"" + level + "\": no character \"" + id + "\"");
    }
    Renderer r(soundFont);
    const LoopSet set = RenderLevelLoops(r, c, l, characters);
    const int64_t loop = LoopFrames(l);
    std::vector<float> out(static_cast<size_t>(loop * loops * 2));
    // Goes through the level's items to have each one's pan at hand. Items that were not chosen
    // have no loops in the set and are skipped.
    for (const CharacterSrc& ch : l.levelItems) {
        auto it = set.loops.find(ch.id);
        if (it == set.loops.end()) continue;
        for (int k = 0; k < loops; ++k) AddPanned(out, it->second[k % it->second.size()], loop * k, ch.pan, 1.0);
    }
    MasterLimit(out, 2, false);
    WriteBytes(outPath, EncodeWav16(out, 2));
}

// Draws straight from the sources, so no generated output is needed; an unknown level throws in
// FindLevel.
void ContactSheet(const ContentSources& c, const std::string& level, const std::string& outPath) {
    WriteContactSheet(FindLevel(c, level), outPath);
}

}  // namespace grooble::contentgen
