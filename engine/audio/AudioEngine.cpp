#include "engine/audio/AudioEngine.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"

namespace grooble {

AudioEngine::AudioEngine(Engine& engine, audio::MixerConfig config, int lookAheadFrames)
    : engine_(engine), mixer_(config), clock_(lookAheadFrames) {
    offline_.Start(mixer_);
    clock_.Attach(mixer_.frame(), engine.time().fixedTime);
}

AudioEngine::~AudioEngine() {
    if (device_) device_->Stop();
    offline_.Stop();
}

AudioEngine& AudioEngine::Of(Engine& engine) {
    if (auto* a = engine.GetSubsystem<AudioEngine>()) return *a;
    AudioEngine& a = engine.AddSubsystem(std::make_unique<AudioEngine>(engine));
    engine.AddPhaseHook(FramePhase::Input, [&engine] {
        if (auto* s = engine.GetSubsystem<AudioEngine>()) s->Pump();
    });
    RegisterClipLoader(AssetCatalogue::Of(engine));
    return a;
}

void AudioEngine::RegisterClipLoader(AssetCatalogue& catalogue) {
    catalogue.RegisterLoader<audio::AudioClip>(
        [](AssetCatalogue& c, const std::string& path, std::string& error) -> std::unique_ptr<audio::AudioClip> {
            const auto file = c.FindFile(path, {".ogg", ".wav", ""});
            if (!file) {
                error = "audio clip " + path + ": no such file";
                return nullptr;
            }
            auto bytes = c.ReadBytes(*file);
            if (!bytes) {
                error = "audio clip " + c.FullPath(*file) + ": cannot read file";
                return nullptr;
            }
            audio::ClipLoad load = audio::AudioClip::FromBytes(std::move(*bytes), c.FullPath(*file));
            if (!load.ok()) {
                error = load.error;
                return nullptr;
            }
            return std::make_unique<audio::AudioClip>(load.clip());
        });
}

void AudioEngine::SetDevice(audio::IAudioDevice* device) {
    const double now = double(StampFrame() - clock_.originFrame()) / audio::kSampleRate;
    if (device_) device_->Stop();
    device_ = device;
    if (device_ && !device_->Start(mixer_)) device_ = nullptr;
    clock_.Attach(mixer_.frame(), now);
}

int64_t AudioEngine::StampFrame() const { return clock_.FrameOfStep(engine_.time().fixedStepIndex); }

void AudioEngine::Pump() {
    mixer_.Update();
    if (!device_ && followGameTime_) offline_.RenderUntil(StampFrame() - clock_.lookAheadFrames());
}

}  // namespace grooble
