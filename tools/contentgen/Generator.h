// The content generator's top level: renders every asset of the content sources into an
// assets folder, plus the preview renders (a level's mix as WAV, a contact sheet). Owned by
// tools/contentgen; runs on the calling thread with a few encoder threads.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {

struct GenerateOptions {
    std::string outDir;
    std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::string fontDir = "/usr/share/fonts/truetype/dejavu";
    int jobs = 2;  // encoder threads
    bool verbose = true;
    // The stage check's refusals (recorded stages, menu tracks, clips; MixRules.h): on, but
    // the rules in kPendingRules only report. Off: every problem is reported, none refuses.
    bool stageRules = true;
};

struct LoopSet {
    // Per character id: one finished loop per variation.
    std::map<std::string, std::vector<std::vector<float>>> loops;
};

class Renderer;
// Every finished loop of a level's characters (all when `only` is empty).
LoopSet RenderLevelLoops(Renderer& r, const ContentSources& c, const LevelSrc& l, const std::vector<std::string>& only);

// Every problem of the content: the source checks, then (when those pass) the naming ties of
// the Mix Monsters assets as they would be written.
std::vector<std::string> CheckAllContent(const ContentSources& c);

// Renders every level's music and prints its measured report to `out`; returns the refusals
// of the rendered music (stage mixes over the true-peak limit, percussion off the key), then
// those of the stage check on the encoded clips (problems of rules that only report are
// printed to `out`). `jobs` threads encode and record.
std::vector<std::string> MeasureAllContent(const ContentSources& c, const std::string& soundFont, std::ostream& out,
                                           bool stageRules = true, int jobs = 2);

// A level's theme and a UI sound as they are written (loudness and peak finished).
std::vector<float> FinishedTheme(Renderer& r, const ContentSources& c, const LevelSrc& l);
std::vector<float> FinishedSfx(const SfxSrc& s);

// DC out, loudness to the target, then a loop-aware limiter if a peak would pass -1 dBFS or
// stand more than kMaxPeakToLoudnessDb over the target.
void FinishLoop(std::vector<float>& buf, double target);

// Checks, then writes everything. Throws ContentError listing every problem.
void Generate(const ContentSources& c, const GenerateOptions& o);

// Renders `loops` loops of the given characters of a level (all when empty) to a stereo
// 16-bit WAV, through the same limiter a full stage gets.
void PreviewWav(const ContentSources& c, const std::string& level, const std::vector<std::string>& characters,
                int loops, const std::string& soundFont, const std::string& outPath);

void ContactSheet(const ContentSources& c, const std::string& level, const std::string& outPath);

// One line per instrument: what sounds it (SoundFont, program and preset, or own synthesis),
// its loudness offset and, for sung voices, their presence.
std::vector<std::string> InstrumentLines(Renderer& r, const ContentSources& c);

// Loudness target of a family in LUFS, and the tolerance the tests allow (LU).
double FamilyTarget(const ContentSources& c, const std::string& family);
// A loop's loudness target: its family's, moved by its instrument's `loudness`.
double LoopTarget(const ContentSources& c, const std::string& family, const std::string& instrument);
inline constexpr double kTrackLoudness = -16.0;   // menu tracks, LUFS
inline constexpr double kTrackTruePeakDb = -1.0;  // menu tracks, dBTP
// Masters a menu track: no DC, kTrackLoudness, under kTrackTruePeakDb with room for the encoder.
void MasterTrack(std::vector<float>& stereo);
// A combo's bonus phrase as written (mono): its parts mixed, exactly its loops long, at
// kPhraseLoudness (a lead over the stage, not a second stage) under kPhraseTruePeakDb.
inline constexpr double kPhraseLoudness = -25.0;   // LUFS: about 1.5 LU over a stage of its members
inline constexpr double kPhraseTruePeakDb = -6.0;  // dBTP: the stage's loops share the headroom
std::vector<float> FinishedPhrase(Renderer& r, const ContentSources& c, const LevelSrc& l, const ComboSrc& k);
// Every note of a combo's phrase (its members dance to them).
std::vector<NoteEvent> ComboNotes(const ContentSources& c, const LevelSrc& l, const ComboSrc& k);
inline constexpr float kLoopCeiling = 0.89f;          // peak ceiling of one loop (-1 dBFS)
inline constexpr double kMaxPeakToLoudnessDb = 15.0;  // most a loop's peak may stand over its LUFS

}  // namespace grooble::contentgen
