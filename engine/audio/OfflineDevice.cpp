/*
 * Renders the attached mixer synchronously on the caller's thread: each block goes through one
 * reused buffer, then to the caller's vector if given and to the WAV writer while a recording is
 * open. Before Start or after Stop there is no mixer, so the render calls return without touching
 * `out`.
 */
#include "engine/audio/OfflineDevice.h"

#include <algorithm>

#include "engine/audio/Mixer.h"

namespace grooble::audio {

bool OfflineDevice::Start(Mixer& mixer) {
    mixer_ = &mixer;
    return true;
}

DevicePosition OfflineDevice::position() const { return {mixer_ ? mixer_->frame() : 0, 0.0}; }

void OfflineDevice::Render(int64_t frames, std::vector<float>* out) {
    if (!mixer_) return;
    if (out) out->clear();
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(block_, frames - done));
        mixer_->Render(buffer_.data(), n);
        if (out) out->insert(out->end(), buffer_.begin(), buffer_.begin() + 2 * n);
        if (recorder_.isOpen()) recorder_.Write(buffer_.data(), n);
        done += n;
    }
}

void OfflineDevice::RenderUntil(int64_t frame, std::vector<float>* out) {
    if (!mixer_) return;
    const int64_t missing = frame - mixer_->frame();
    if (missing <= 0) {
        if (out) out->clear();
        return;
    }
    // Rounds up to whole blocks: with 512-frame blocks and 700 frames missing this renders 1024.
    Render((missing + block_ - 1) / block_ * block_, out);
}

bool OfflineDevice::StartRecording(const std::string& path, std::string& error, WavWriter::Format format) {
    return recorder_.Open(path, format, error);
}

bool OfflineDevice::StopRecording() { return recorder_.Close(); }

}  // namespace grooble::audio
