// The desktop audio device: an SDL2 audio callback (48 kHz float stereo, 512-1024 frames a
// block) that renders the mixer on SDL's audio thread and publishes how far it has got, so the
// game clock follows the sound card. Start/Stop/position on the main thread.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/PositionSeqlock.h"

namespace grooble::sdl {

class SdlAudioDevice final : public audio::IAudioDevice {
public:
    explicit SdlAudioDevice(int blockFrames = 1024) : requested_(blockFrames) {}
    ~SdlAudioDevice() override { Stop(); }

    bool Start(audio::Mixer& mixer) override;
    void Stop() override;
    audio::DevicePosition position() const override;
    int blockFrames() const override { return block_; }
    // The buffer SDL plays while the callback fills the next.
    int64_t outputLatencyFrames() const override { return block_; }
    bool realtime() const override { return true; }

private:
    static void Callback(void* self, Uint8* stream, int len);

    int requested_;
    int block_ = 1024;
    SDL_AudioDeviceID device_ = 0;
    audio::Mixer* mixer_ = nullptr;
    audio::PositionSeqlock position_;
};

}  // namespace grooble::sdl
