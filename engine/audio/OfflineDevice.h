// The headless audio device: renders the mix on demand (no sound card, no
// thread) and can record what it renders to a WAV file. Driven by the main
// thread: the headless backend renders up to the frame the clock asks for.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/WavWriter.h"

namespace grooble::audio {

class OfflineDevice final : public IAudioDevice {
public:
    explicit OfflineDevice(int blockFrames = 512) : block_(blockFrames), buffer_(size_t(blockFrames) * 2) {}

    bool Start(Mixer& mixer) override;
    void Stop() override { mixer_ = nullptr; }
    DevicePosition position() const override;
    int blockFrames() const override { return block_; }
    bool realtime() const override { return false; }

    // Renders exactly `frames` frames in device-sized blocks. When `out` is
    // given it receives them (interleaved stereo, resized).
    void Render(int64_t frames, std::vector<float>* out = nullptr);
    // Renders whole blocks until the mixer has reached at least `frame`.
    void RenderUntil(int64_t frame, std::vector<float>* out = nullptr);

    bool StartRecording(const std::string& path, std::string& error,
                        WavWriter::Format format = WavWriter::Format::Pcm16);
    bool StopRecording();
    bool recording() const { return recorder_.isOpen(); }

private:
    Mixer* mixer_ = nullptr;
    int block_;
    std::vector<float> buffer_;
    WavWriter recorder_;
};

}  // namespace grooble::audio
