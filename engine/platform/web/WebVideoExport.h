// Videos of takes on the web: web/video.js records a 1280 x 720 copy of the game's canvas and
// the mixer's output with MediaRecorder (WebM VP9/VP8 + Opus, MP4 where the browser records
// it). A render-phase hook copies the canvas right after the game drew it (the WebGL buffer
// is only readable in that task), once per video frame that is due by the music's time, so the
// recording starts on the downbeat's picture; after the take's last frame the page draws the
// end card for 2 s and stops. Save shares the file where navigator.canShare({files}) agrees and
// downloads it otherwise. When copying the pictures takes too much of the page's time, the
// page stops taking them and the take keeps its sound only (Unavailable says why). Owned by Services; main thread only.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/services/VideoExport.h"

namespace grooble::web {

class WebVideoExport final : public IVideoExport {
public:
    explicit WebVideoExport(Engine& engine);
    void Begin(const VideoTakeStart& start) override;
    void End(int64_t stampFrame) override;
    void Discard() override;
    bool HasTake() const override { return hasTake_; }
    std::string Unavailable() const override { return unavailable_; }
    bool Save(const VideoSaveRequest& request, std::string& error) override;
    VideoSaveStatus Poll() override;

private:
    void Capture();

    Engine& engine_;
    std::shared_ptr<bool> alive_;
    bool hasTake_ = false;
    bool capturing_ = false;
    bool saving_ = false;
    double startTime_ = 0;
    int64_t startStamp_ = 0;
    int64_t endFrames_ = -1;
    int64_t nextIndex_ = 0;
    std::string unavailable_;  // why this take lost its pictures
};

}  // namespace grooble::web
