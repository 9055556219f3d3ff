/*
 * Captures pictures of a running take and turns them into an MP4 file in a folder. Begin opens an
 * encoder, and from then on the render-phase hook runs Capture, which gives Picture's pixels to it
 * under rising frame indices. End only fixes the take's length. Save hands the sound and the end
 * card to that encoder and moves it from capture_ to saving_, and Poll then has to be called until
 * it has given the finished file its final name or reported the failure.
 */
#include "engine/platform/ffmpeg/FolderVideoExport.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"
#include "engine/services/MixExport.h"
#include "engine/ui/UiRenderer.h"

namespace grooble {
namespace fs = std::filesystem;

namespace {
constexpr int64_t kSampleRate = 48000;
}

FolderVideoExport::FolderVideoExport(Engine& engine, std::string folder, video::VideoEncoderOptions options)
    : engine_(engine), folder_(std::move(folder)), options_(options), alive_(std::make_shared<bool>(true)) {
    // The hook stays registered after this object is gone, so it holds a weak reference: once
    // alive_ dies with the object, the hook returns without touching `this`.
    std::weak_ptr<bool> alive = alive_;
    engine_.AddPhaseHook(FramePhase::Render, "VideoCapture", [this, alive] {
        if (!alive.expired()) Capture();
    });
}

FolderVideoExport::~FolderVideoExport() = default;

void FolderVideoExport::Begin(const VideoTakeStart& start) {
    capture_ = std::make_unique<video::VideoEncoder>(options_);
    std::string error;
    // A failed start leaves no capture_, so Capture does nothing and Save refuses.
    if (!capture_->Start(error)) {
        Log::Error("video: " + error);
        capture_.reset();
        return;
    }
    // Pictures are timed from the music time, the take's length from the audio stamp.
    startTime_ = start.musicTime;
    startStamp_ = start.stampFrame;
    endFrames_ = -1;
    nextIndex_ = 0;
    // A raster made before the take must not count as a new picture in Picture.
    rasterSeen_ = UiRenderer::Of(engine_).rasterFrames();
}

void FolderVideoExport::End(int64_t stampFrame) {
    // The first End wins; later calls leave the length alone.
    if (!capture_ || endFrames_ >= 0) return;
    const int64_t perFrame = kSampleRate / options_.fps;
    // Rounds up so the last partial frame is kept: at 30 fps a frame is 1600 samples, so 48001
    // samples make 31 frames. A stamp before the start gives 0, and nothing more is captured.
    endFrames_ = (std::max<int64_t>(0, stampFrame - startStamp_) + perFrame - 1) / perFrame;
}

void FolderVideoExport::Discard() { capture_.reset(); }

void FolderVideoExport::Capture() {
    if (!capture_) return;
    if (endFrames_ >= 0 && nextIndex_ >= endFrames_) return;
    // Seconds of the take that this picture shows; a hair of slack for the binary fractions.
    const double shown = engine_.time().MusicPictureTime() - startTime_ + 1e-9;
    if (shown < 0) return;
    // At 30 fps, 0.1 s gives frame 3. If frame 1 is next, this picture is pushed as 1 and the next
    // index becomes 4; 2 and 3 get no push of their own.
    int64_t due = int64_t(std::floor(shown * options_.fps));  // the last frame whose time has come
    if (endFrames_ >= 0) due = std::min(due, endFrames_ - 1);
    // The game draws faster than the video runs, and this frame already has its picture.
    if (due < nextIndex_) return;
    if (const uint32_t* pixels = Picture()) capture_->Push(pixels, nextIndex_);
    nextIndex_ = due + 1;
}

// The pointer is borrowed from the renderer's frame or from frame_, so it must be used before
// either is drawn again.
const uint32_t* FolderVideoExport::Picture() {
    UiRenderer& r = UiRenderer::Of(engine_);
    const uint64_t rasters = r.rasterFrames();
    // True if the renderer has rasterized since the last picture taken or since Begin; otherwise
    // its frame may be an old one.
    const bool fresh = rasters != rasterSeen_;
    rasterSeen_ = rasters;
    const Frame& drawn = r.frame();
    if (r.autoRender && fresh && drawn.width() == options_.width && drawn.height() == options_.height)
        return drawn.data();
    RenderSettings& s = r.settings();
    frame_.Resize(options_.width, options_.height);
    if (r.autoRender && s.width == options_.width && s.height == options_.height) {
        // A GPU host drew this frame's list: the reference rasterizer draws the same list.
        raster_.Render(r.drawList(), r.textures(), frame_, PackPremultiplied(s.clearColor));
        return frame_.data();
    }
    // No list of this frame (a host that renders on request) or one of another size: lay the
    // scene out at the video's size for this picture.
    const int w = s.width, h = s.height;
    s.width = options_.width;
    s.height = options_.height;
    const bool otherSize = w != options_.width || h != options_.height;
    const DrawList& list = r.BuildDrawList();
    raster_.Render(list, r.textures(), frame_, PackPremultiplied(s.clearColor));
    // The settings belong to the renderer and are only borrowed for this picture, so the screen's
    // size goes back before anything else lays out with it.
    s.width = w;
    s.height = h;
    // The scene's walk is what pointer hits are found in until the next frame: the screen's again.
    if (otherSize && r.autoRender) r.BuildDrawList();
    return frame_.data();
}

// Positions are fractions of the video size: at 720 high, the title ends at about 382, above the
// bar at 403, and the second text starts at 446. Without a default font only the background and
// bar are drawn.
Frame FolderVideoExport::DrawCard(const std::string& title) {
    UiRenderer& r = UiRenderer::Of(engine_);
    Frame card(options_.width, options_.height);
    DrawList list;
    const float w = float(options_.width), h = float(options_.height);
    const ClipRect clip{0, 0, options_.width, options_.height};
    list.AddRect(clip, {0, 0, w, h}, {0.17f, 0.09f, 0.32f, 1});
    list.AddRect(clip, {w * 0.2f, h * 0.56f, w * 0.6f, h * 0.008f}, {1, 0.78f, 0.25f, 1});
    if (Font* font = r.defaultFont()) {
        TextStyle big{.pixelSize = int(h / 9),
                      .color = Color::White(),
                      .alignH = TextAlignH::Center,
                      .alignV = TextAlignV::Bottom};
        DrawText(list, r.textures(), *font, title, {w * 0.05f, h * 0.2f, w * 0.9f, h * 0.33f}, big, clip);
        TextStyle name{.pixelSize = int(h / 14),
                       .color = {1, 0.86f, 0.45f, 1},
                       .alignH = TextAlignH::Center,
                       .alignV = TextAlignV::Top};
        DrawText(list, r.textures(), *font, "Grooble Mix", {w * 0.05f, h * 0.62f, w * 0.9f, h * 0.2f}, name, clip);
    }
    raster_.Render(list, r.textures(), card, PackPremultiplied({0, 0, 0, 1}));
    return card;
}

// Each refusal returns before capture_ is touched, so the take is still there for another try.
bool FolderVideoExport::Save(const VideoSaveRequest& request, std::string& error) {
    if (saving_) {
        error = "a video is still being made";
        return false;
    }
    if (!capture_) {
        error = "this take has no pictures to make a video of";
        return false;
    }
    if (!request.stereo || request.frames <= 0) {
        error = "there is nothing to save";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec || !fs::is_directory(folder_)) {
        error = "the folder " + folder_ + " cannot be made: " + (ec ? ec.message() : "it is a file");
        return false;
    }
    RemoveStaleParts(folder_, ".mp4");
    const int64_t perFrame = kSampleRate / options_.fps;
    video::VideoFinish f;
    // Counted from the sound being saved, not from endFrames_, and rounded up in the same way.
    f.frames = (request.frames + perFrame - 1) / perFrame;
    Frame card = DrawCard(request.title);
    f.card.assign(card.data(), card.data() + size_t(card.width()) * size_t(card.height()));
    f.cardFrames = kCardFrames;
    f.stereo = request.stereo;
    f.audioFrames = request.frames;
    f.owner = request.owner;
    savingBase_ = request.baseName;
    // The part file sits in the target folder because a hard link cannot cross file systems; the
    // process id keeps two running programs apart.
    savingPart_ = (fs::path(folder_) / ("." + request.baseName + ".mp4.part-" + std::to_string(::getpid()))).string();
    f.path = savingPart_;
    if (capture_->droppedPictures() > 0)
        Log::Info("video: " + std::to_string(capture_->droppedPictures()) +
                  " pictures held the one before: the encoder fell behind");
    capture_->Finish(std::move(f));
    // With capture_ empty, a new Begin or Discard cannot disturb the file being written.
    saving_ = std::move(capture_);
    return true;
}

VideoSaveStatus FolderVideoExport::Poll() {
    VideoSaveStatus s;
    if (!saving_) return s;
    if (!saving_->finished()) {
        s.state = VideoSaveStatus::State::Working;
        s.progress = saving_->progress();
        return s;
    }
    std::string error = saving_->error();
    // Dropped before the outcome is known, so a result is reported by one Poll only, and the next
    // Save is allowed.
    saving_.reset();
    std::error_code ec;
    if (error.empty()) {
        // Linking fails on a name in use, so an existing file is never replaced.
        for (int n = 1; n < 1000; ++n) {
            // Tries "name.mp4", then "name-2.mp4", up to "name-999.mp4".
            const std::string name = savingBase_ + (n == 1 ? "" : "-" + std::to_string(n)) + ".mp4";
            const std::string path = (fs::path(folder_) / name).string();
            if (::link(savingPart_.c_str(), path.c_str()) == 0) {
                s.state = VideoSaveStatus::State::Done;
                s.where = path;
                break;
            }
            // Only a taken name is worth another try; another error, such as a missing permission,
            // ends the search.
            if (errno != EEXIST) {
                error = std::strerror(errno);
                break;
            }
        }
        if (s.state != VideoSaveStatus::State::Done && error.empty()) error = "no free file name";
    }
    // After a successful link the data lives on under the new name, so the part file goes in
    // either case. A failed removal is ignored.
    fs::remove(savingPart_, ec);
    if (!error.empty()) {
        s.state = VideoSaveStatus::State::Failed;
        s.error = error;
        Log::Error("video: save failed: " + error);
    } else {
        Log::Info("video: saved " + s.where);
    }
    return s;
}

}  // namespace grooble
