// Saved takes of the mix on the web: one file, the lossless WAV. On a phone whose browser shares
// files (navigator.canShare({files})), the system share sheet opens with it; elsewhere it
// downloads. Each save is listed on window.grooble.savedMixes (name, type, bytes) for the
// page's tests. Main thread only.
#pragma once
#include "engine/services/MixExport.h"

namespace grooble::web {

class WebMixExport final : public IMixExport {
public:
    MixSaveResult Save(const MixTake& take) override;
};

}  // namespace grooble::web
