// The audio subsystem of an Engine: owns the mixer and the clock, holds the
// device the backend attached (the offline device by default), stamps the
// commands of AudioSources with the fixed step, and registers the "Sounds/"
// clip loader with the asset catalogue (clips decode on first use), and decodes
// the clips about to be needed over several frames (prefetch). Main thread; the
// device renders on its own.
#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClock.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MixRecorder.h"
#include "engine/audio/OfflineDevice.h"

namespace grooble {

class AssetCatalogue;
class Engine;

class AudioEngine {
public:
    explicit AudioEngine(Engine& engine, audio::MixerConfig config = {},
                         int lookAheadFrames = audio::AudioClock::kDefaultLookAheadFrames);
    ~AudioEngine();

    // Makes the engine's audio subsystem with an offline device that follows game time (what
    // headless runs and tests want), hooks it into the input phase and registers the clip
    // loader with the engine's catalogue, which must exist (engine setup only).
    static AudioEngine& Install(Engine& engine, audio::MixerConfig config = {});
    static AudioEngine& Of(Engine& engine);
    // Makes AudioClip loadable through the catalogue: "Sounds/ID_38" finds ID_38.ogg or .wav.
    static void RegisterClipLoader(AssetCatalogue& catalogue);

    audio::Mixer& mixer() { return mixer_; }
    audio::AudioClock& clock() { return clock_; }
    // Takes of the mix (the record button); drained every Pump.
    audio::MixRecorder& recorder() { return recorder_; }
    // Replaces the device (the backend's SDL or web device); null goes back to offline.
    // The clock is re-attached so game time continues where it is.
    void SetDevice(audio::IAudioDevice* device);
    audio::IAudioDevice& device() { return device_ ? *device_ : offline_; }
    audio::OfflineDevice& offline() { return offline_; }
    // Re-ties the clock to the device's current frame so game time goes on from the last fixed
    // step: after a main-thread stall the engine dropped (longer than kMaxFrameDelta) while a
    // device on its own thread kept playing, game time would otherwise stay behind the audio.
    void Retie();
    // Offline only: whether each frame renders up to game time (default on).
    void SetOfflineFollowsGameTime(bool follow) { followGameTime_ = follow; }

    // Mixer frame of a command issued now: the fixed step being run or last run.
    int64_t StampFrame() const;

    // Decodes these clips over the coming frames (up to `prefetchFramesPerPump` frames of audio
    // each Pump), and releases the PCM of the clips the previous call named that this one does
    // not (voices still sounding keep theirs until they end). A clip played first decodes then.
    void PrefetchClips(std::vector<audio::AudioClip> clips);
    size_t prefetchPending() const { return prefetchQueue_.size() + (decoder_ ? 1 : 0); }
    int64_t prefetchFramesPerPump = 4 * audio::kSampleRate;  // 4 s of audio: 3-5 ms of Vorbis decoding natively

    // Per frame, from the engine's frame hook.
    void Pump();

private:
    Engine& engine_;
    audio::Mixer mixer_;
    audio::AudioClock clock_;
    audio::OfflineDevice offline_;
    audio::MixRecorder recorder_{mixer_};
    audio::IAudioDevice* device_ = nullptr;
    bool followGameTime_ = true;

    void StepPrefetch();
    std::vector<audio::AudioClip> prefetchSet_;    // the clips the last PrefetchClips named
    std::deque<audio::AudioClip> prefetchQueue_;   // of those, the ones not started yet
    std::unique_ptr<audio::ClipDecoder> decoder_;  // the one being decoded
};

}  // namespace grooble
