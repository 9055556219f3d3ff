// Saved takes of the mix on the web: the lossless WAV, and where the browser can encode one
// (MediaRecorder), a compressed copy recorded live from the same output node while the take
// runs. On a phone whose browser shares files (navigator.canShare({files})), the system share
// sheet opens with them; elsewhere they download. Each save is listed on
// window.grooble.savedMixes (name, type, bytes) for the page's tests. Main thread only.
#pragma once
#include "engine/services/MixExport.h"

namespace grooble::web {

class WebMixExport final : public IMixExport {
public:
    void OnTakeStarted() override;
    void OnTakeEnded() override;
    void OnTakeDiscarded() override;
    MixSaveResult Save(const MixTake& take) override;
};

}  // namespace grooble::web
