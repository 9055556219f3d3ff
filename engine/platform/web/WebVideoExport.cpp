/*
 * Drives the page's video recorder from the engine's take lifecycle through small EM_JS bridges.
 * Begin opens a take and resets its frame counter; the render hook then runs Capture after each
 * draw, which takes a picture when the music's time reaches the next 30 fps frame. End only fixes
 * how many frames the take has, and a later Capture closes the recording once they are taken. Save
 * hands the finished recording to the page and Poll follows it. hasTake_, capturing_ and saving_
 * decide which of these calls have an effect.
 */
#include "engine/platform/web/WebVideoExport.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"

namespace {

constexpr int kFps = 30;
constexpr int64_t kSampleRate = 48000;

// The page's recorder (web/video.js); 0 where the browser has no MediaRecorder or canvas capture.
EM_JS(int, grooble_video_begin, (const char* title), {
    var v = window.groobleVideo;
    return v && v.begin(UTF8ToString(title)) ? 1 : 0;
});
// 0 once the take has lost its pictures (they slowed the game); grooble_video_dropped says why.
EM_JS(int, grooble_video_frame, (), { return !window.groobleVideo || window.groobleVideo.frame() ? 1 : 0; });
// lengthBytesUTF8 leaves out the terminator, hence the + 1. The text is malloc'd, so the C++
// caller copies it and then frees it.
EM_JS(char*, grooble_video_dropped, (), {
    var t = (window.groobleVideo && window.groobleVideo.dropped) || "", n = lengthBytesUTF8(t) + 1, p = _malloc(n);
    stringToUTF8(t, p, n);
    return p;
});
EM_JS(void, grooble_video_end, (), { if (window.groobleVideo) window.groobleVideo.end(); });
EM_JS(void, grooble_video_discard, (), { if (window.groobleVideo) window.groobleVideo.discard(); });
EM_JS(int, grooble_video_save, (const char* baseName), {
    return window.groobleVideo && window.groobleVideo.save(UTF8ToString(baseName)) ? 1 : 0;
});
// 0 idle, 1 working, 2 done, 3 failed; `text` gets where it went or what went wrong (malloc'd).
EM_JS(int, grooble_video_status, (char** text), {
    var s = window.groobleVideo ? window.groobleVideo.status() : {code: 0, text: ""};
    var t = s.text || "", n = lengthBytesUTF8(t) + 1, p = _malloc(n);
    stringToUTF8(t, p, n);
    HEAP32[text >> 2] = p;
    return s.code;
});

}  // namespace

namespace grooble::web {

// The hook captures `this` but holds only a weak reference to alive_, which dies with this object.
// Once it has expired, the hook does nothing instead of calling Capture on a destroyed object.
WebVideoExport::WebVideoExport(Engine& engine) : engine_(engine), alive_(std::make_shared<bool>(true)) {
    std::weak_ptr<bool> alive = alive_;
    // After the renderer's hook: the canvas holds this frame's picture.
    engine_.AddPhaseHook(FramePhase::Render, "VideoCapture", [this, alive] {
        if (!alive.expired()) Capture();
    });
}

void WebVideoExport::Begin(const VideoTakeStart& start) {
    if (saving_) grooble_video_discard();  // one recorder: a new take takes it over
    saving_ = false;
    hasTake_ = grooble_video_begin(start.title.c_str()) != 0;
    if (!hasTake_) Log::Info("video: this browser cannot record the canvas; the take has no video");
    capturing_ = hasTake_;
    unavailable_.clear();
    startTime_ = start.musicTime;
    startStamp_ = start.stampFrame;
    // -1 means the length is still open; End replaces it once per take.
    endFrames_ = -1;
    nextIndex_ = 0;
}

void WebVideoExport::End(int64_t stampFrame) {
    if (!capturing_ || endFrames_ >= 0) return;
    const int64_t perFrame = kSampleRate / kFps;
    // Rounds up, so a started video frame counts in full. One frame is 48000 / 30 = 1600 samples:
    // a take of 48000 samples gives 30 frames, one of 48001 gives 31. A stamp before the start
    // gives 0, and the next Capture then closes the recording.
    endFrames_ = (std::max<int64_t>(0, stampFrame - startStamp_) + perFrame - 1) / perFrame;
}

void WebVideoExport::Capture() {
    if (!capturing_) return;
    if (endFrames_ >= 0 && nextIndex_ >= endFrames_) {
        capturing_ = false;
        grooble_video_end();  // the card, then the file
        return;
    }
    // The tiny offset keeps a time that is a rounding error short of a frame boundary from falling
    // into the frame before. Until the music reaches startTime_ the value is negative and no
    // picture is taken.
    const double shown = engine_.time().MusicPictureTime() - startTime_ + 1e-9;
    if (shown < 0) return;
    int64_t due = int64_t(std::floor(shown * kFps));
    if (endFrames_ >= 0) due = std::min(due, endFrames_ - 1);
    // Renders between two video frames stop here. After a slow render the missed frames are not
    // made up: with nextIndex_ at 1 and 0.1 s shown, due is 3, one picture is taken and nextIndex_
    // becomes 4.
    if (due < nextIndex_) return;
    if (!grooble_video_frame()) {
        char* why = grooble_video_dropped();
        unavailable_ = why;
        std::free(why);
        Log::Info("video: this take keeps its sound only: " + unavailable_);
        hasTake_ = capturing_ = false;
        return;
    }
    nextIndex_ = due + 1;
}

void WebVideoExport::Discard() {
    // A save in progress keeps the page's recording, and saving_ stays set so Poll can still
    // report how it ended.
    if (!saving_) grooble_video_discard();
    hasTake_ = capturing_ = false;
    unavailable_.clear();
}

bool WebVideoExport::Save(const VideoSaveRequest& request, std::string& error) {
    if (!hasTake_) {
        error = "this take has no pictures to make a video of";
        return false;
    }
    if (capturing_) {
        // The popup opened before the last pictures were drawn: the recording ends here.
        capturing_ = false;
        grooble_video_end();
    }
    if (!grooble_video_save(request.baseName.c_str())) {
        error = "the browser could not make the video";
        return false;
    }
    saving_ = true;
    return true;
}

VideoSaveStatus WebVideoExport::Poll() {
    VideoSaveStatus s;
    if (!saving_) return s;
    char* text = nullptr;
    const int code = grooble_video_status(&text);
    const std::string said = text ? text : "";
    std::free(text);
    // Idle counts as working too, so a save the page has not begun to report is not taken for a
    // finished one. The page gives no measure of progress, so 0.5 is a fixed value.
    if (code == 1 || code == 0) {
        s.state = VideoSaveStatus::State::Working;
        s.progress = 0.5;
        return s;
    }
    // Done or failed, the take is used up: the next Poll returns a default status and another Save
    // is refused until Begin opens a new take.
    saving_ = false;
    hasTake_ = false;
    s.state = code == 2 ? VideoSaveStatus::State::Done : VideoSaveStatus::State::Failed;
    (code == 2 ? s.where : s.error) = said;
    return s;
}

}  // namespace grooble::web
