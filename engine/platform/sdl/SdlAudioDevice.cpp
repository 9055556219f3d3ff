/*
 * Connects the mixer to an SDL output. Start hands SDL the callback, which from then on pulls
 * audio from the mixer and stores the new position with a timestamp; position() reads that pair
 * from another thread.
 */
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <algorithm>
#include <chrono>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace grooble::sdl {
namespace {
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool SdlAudioDevice::Start(audio::Mixer& mixer) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("Audio device: SDL audio cannot start: ") + SDL_GetError());
        return false;
    }
    mixer_ = &mixer;
    // Stored before the device opens, so position() has the mixer's frame before the first block
    // is rendered.
    position_.Store({mixer.frame(), 0});
    SDL_AudioSpec want{}, have{};
    want.freq = audio::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(requested_, 512, 1024));
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    // SDL may change only the block size, so the callback can count on float stereo at the
    // requested rate. The device opens paused.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!device_) {
        Log::Error(std::string("Audio device: cannot open an output: ") + SDL_GetError());
        mixer_ = nullptr;
        return false;
    }
    block_ = have.samples;
    Log::Info("Audio device: SDL output at 48000 Hz, " + std::to_string(block_) + " frames a block");
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Stop() {
    // Closing comes first because Callback uses mixer_ unchecked.
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    mixer_ = nullptr;
}

audio::DevicePosition SdlAudioDevice::position() const { return position_.Load(); }

void SdlAudioDevice::Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // A stereo frame is 8 bytes: 8192 bytes are 1024 frames.
    const int frames = len / int(sizeof(float) * 2);
    self->mixer_->Render(reinterpret_cast<float*>(stream), frames);
    self->position_.Store({self->mixer_->frame(), SteadySeconds()});
}

}  // namespace grooble::sdl
