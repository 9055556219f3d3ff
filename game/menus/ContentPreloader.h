// Loads the game scene's content (atlases, levels, playlist) one asset a frame while the
// loading bar fills, so the game scene builds from the catalogue's cache instead of stalling
// the first menu frame. Lives in the loading scene; main thread only.
#pragma once
#include "engine/core/Component.h"

class ContentPreloader : public grooble::Component {
public:
    bool completed() const { return completed_; }

protected:
    void Start() override;

private:
    grooble::Routine Preload();
    bool completed_ = false;
};
