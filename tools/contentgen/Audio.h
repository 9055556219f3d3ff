// Audio side of the content generator: turning patterns into note events, rendering them
// with the General MIDI SoundFont (libfluidsynth) or our own synthesis (voices, effects,
// UI sounds), wrapping tails, loudness normalisation (libebur128), limiting and writing
// OGG Vorbis / WAV. Owned by tools/contentgen. A Renderer is used by one thread; the
// encoders are free functions safe to call from several threads.
// Sources: AudioSequence.cpp (patterns to notes), AudioRenderer.cpp (SoundFont, loops,
// phrases, themes), AudioVoices.cpp (our own voices), AudioSfx.cpp (UI sounds),
// AudioDynamics.cpp (loudness, limiting, reverb, DC), AudioEncode.cpp (OGG, WAV);
// AudioSynth.h holds the synthesis they share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/contentgen/Notes.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {

struct NoteEvent {
    double start = 0;   // seconds from loop start
    double length = 0;  // seconds
    int pitch = 60;     // MIDI note (drum lanes: the GM drum note)
    float velocity = 0.8f;
    std::string lane;      // "notes" or a drum name
    std::string syllable;  // voices
    double tune = 0;       // semitones a percussion hit is retuned by, to sit on the key
};

// The note events of one loop: `bars` bars of the pattern on the level's harmony.
std::vector<NoteEvent> Sequence(const LevelSrc& level, const PatternSrc& pattern, const InstrumentSrc& instrument,
                                int bars);

// GM drum note of a lane name, or -1.
int DrumNote(const std::string& lane);

// Pitch (Hz) of a percussive hit over its whole sound, each moment weighted by its power (its
// strongest peak between lowHz and highHz); 0 when it has no tone there.
double HitPitchHz(const std::vector<float>& hit, double lowHz, double highHz);

class Renderer {
public:
    explicit Renderer(const std::string& soundFont);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Renders the events (mono, 48 kHz) into a buffer of `frames` frames (the tail is cut).
    std::vector<float> Render(const InstrumentSrc& instrument, const std::vector<NoteEvent>& events, int64_t frames);

    // Retunes the pitched percussion hits of `events` onto the nearest tonic or fifth of the
    // level's key: each lane's body tone is measured once (rendered, cached per instrument).
    void TunePercussion(const LevelSrc& level, const InstrumentSrc& instrument, std::vector<NoteEvent>& events);

    // What sounds an instrument: SoundFont, bank:program and preset name of it and its layers,
    // or the own synthesis style. A preset the SoundFont lacks reads "missing".
    std::string Describe(const InstrumentSrc& instrument);

private:
    std::vector<float> RenderGm(const InstrumentSrc& instrument, const std::vector<NoteEvent>& events, int64_t frames);
    std::vector<float> RenderProgram(const InstrumentSrc& instrument, const std::string& source, int bank, int program,
                                     const std::vector<NoteEvent>& events, int64_t frames);
    int SoundFontId(const std::string& source);  // loads it on first use
    std::string PresetName(const std::string& source, int bank, int program);
    int DrumBank(const InstrumentSrc& instrument);
    double BodyHz(const InstrumentSrc& instrument, const std::string& lane, double tune);
    struct Fluid;
    std::unique_ptr<Fluid> fluid_;
    std::map<std::string, double> bodyHz_;  // instrument/lane/tune -> body tone (Hz)
};

// One loop of a character: rendered with `tail` seconds of tail, the tail folded back onto
// the start, exactly `loopFrames` long.
std::vector<float> RenderLoop(Renderer& r, const ContentSources& c, const LevelSrc& level, const CharacterSrc& ch,
                              const VariationSrc& v);

int64_t LoopFrames(const LevelSrc& level);

// A combo's bonus phrase: `loops` loops of the level long.
int64_t PhraseFrames(const LevelSrc& level, const ComboSrc& combo);
// The note events of one part of a phrase `bars` bars long.
std::vector<NoteEvent> PhraseNotes(const ContentSources& c, const LevelSrc& level, const PhrasePartSrc& part, int bars);
// One part of a phrase (mono), exactly PhraseFrames long: played once, so its tail is cut and
// its end fades.
std::vector<float> RenderPhrasePart(Renderer& r, const ContentSources& c, const LevelSrc& level, const ComboSrc& combo,
                                    const PhrasePartSrc& part);

// Presence of a sung voice: its strongest harmonic from 2 to 4 kHz against its fundamental, dB,
// of a held note on the fifth of its octave as its loops shape it, the mean over the vowels
// a, e, i, o, u. 0 for what is not a sung voice.
double VoicePresenceDb(Renderer& r, const InstrumentSrc& instrument);

// A named UI sound effect (mono).
std::vector<float> RenderSfx(const SfxSrc& s);

// A level's theme: a sustained pedal pad on the tonic and fifth with a brighter octave above,
// `seconds` long, crossfaded into a seamless loop.
std::vector<float> RenderTheme(Renderer& r, const ContentSources& c, const LevelSrc& level, double seconds);

// Blends what follows loopFrames over the first fadeFrames (equal power), then truncates:
// a sustained sound loops without a new attack.
void CrossfadeLoop(std::vector<float>& buf, int64_t loopFrames, int64_t fadeFrames);

// Adds the tail past loopFrames back onto the start (wrapped round), then truncates.
void WrapTail(std::vector<float>& buf, int64_t loopFrames);

// Integrated loudness in LUFS of interleaved frames; -inf for silence.
double Loudness(const std::vector<float>& interleaved, int channels);
// Scales to `targetLufs`; returns the gain applied.
double NormaliseLoudness(std::vector<float>& interleaved, int channels, double targetLufs);
float Peak(const std::vector<float>& buf);
// Look-ahead peak limiter (interleaved), ceiling linear; `wrap` treats the buffer as a loop.
void Limit(std::vector<float>& interleaved, int channels, float ceiling, bool wrap);
// The limiter every stage mix and preview goes through (interleaved).
void MasterLimit(std::vector<float>& interleaved, int channels, bool wrap);
// Limits until the 4x oversampled true peak is under `ceiling` (linear).
void TruePeakLimit(std::vector<float>& interleaved, int channels, bool wrap, double ceiling);
void Reverb(std::vector<float>& mono, double wet, double room);

// Takes out DC with a one-pole high-pass at 5 Hz. `wrap` settles the filter on one pass round
// the loop first, so the join stays seamless.
void RemoveDc(std::vector<float>& interleaved, int channels, bool wrap);
// Largest DC offset a clip may carry (DcOffset in Measure.h), full scale.
inline constexpr double kMaxDcOffset = 0.002;
// The refusal of a clip carrying DC, naming it, or "".
std::string DcProblem(const std::string& clip, const std::vector<float>& interleaved, int channels);

// Vorbis quality of the clips (about 80 kbit/s mono, 112 stereo) and the low-pass the encoder
// gets instead of the one libvorbis ties to the quality (15.1 kHz at 0, 17.2 at 0.3).
inline constexpr float kClipQuality = 0.3f;
inline constexpr float kTrackQuality = 0.2f;  // the stereo menu tracks (about 96 kbit/s), same low-pass
inline constexpr double kClipLowpassKhz = 17.8;

std::vector<uint8_t> EncodeOgg(const std::vector<float>& interleaved, int channels, float quality, uint32_t serial);
std::vector<uint8_t> EncodeWav16(const std::vector<float>& interleaved, int channels);

}  // namespace grooble::contentgen
