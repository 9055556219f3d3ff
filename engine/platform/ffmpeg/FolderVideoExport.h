// Videos of takes as MP4 files in a folder (the desktop's music folder, a headless run's output
// folder): H.264 at 1280 x 720, 30 fps, AAC audio, made by VideoEncoder.
//
// While a take records, a render-phase hook picks, for every video frame, the first picture
// the game draws whose music time (Time::MusicPictureTime, what the dances are drawn from) has
// reached that frame's time after the downbeat, so picture and audio line up without the
// output-latency shift. The picture is the frame the renderer rasterized when it is 1280 x 720;
// otherwise (a GPU host, another size) the scene is drawn again at 1280 x 720 by the software
// reference rasterizer. Encoding runs on the encoder's worker; see VideoEncoder for what
// happens when it falls behind. Save adds the end card (the title and "Grooble Mix"), writes
// "<folder>/.<baseName>.mp4.part-<pid>" and renames it to "<baseName>.mp4" ("-2", "-3" ...
// when taken) once complete; the partial files of saves killed midway are removed as the WAV
// saves' are. Owned by Services; main thread only.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/ffmpeg/VideoEncoder.h"
#include "engine/render/Frame.h"
#include "engine/render/Rasterizer.h"
#include "engine/services/VideoExport.h"

namespace grooble {

class FolderVideoExport final : public IVideoExport {
public:
    static constexpr int kCardFrames = 60;  // the end card: 2 s at 30 fps

    FolderVideoExport(Engine& engine, std::string folder, video::VideoEncoderOptions options = {});
    ~FolderVideoExport() override;

    void Begin(const VideoTakeStart& start) override;
    void End(int64_t stampFrame) override;
    void Discard() override;
    bool HasTake() const override { return capture_ != nullptr; }
    bool Save(const VideoSaveRequest& request, std::string& error) override;
    VideoSaveStatus Poll() override;

    const std::string& folder() const { return folder_; }
    // Pictures of the take being captured that the encoder had no room for.
    int64_t droppedPictures() const { return capture_ ? capture_->droppedPictures() : 0; }
    // The end card as drawn for `title` (tests, the benchmark).
    Frame DrawCard(const std::string& title);

private:
    void Capture();
    const uint32_t* Picture();

    Engine& engine_;
    std::string folder_;
    video::VideoEncoderOptions options_;
    std::shared_ptr<bool> alive_;
    std::unique_ptr<video::VideoEncoder> capture_;  // the take being (or last) captured
    std::unique_ptr<video::VideoEncoder> saving_;   // the file being written
    std::string savingPart_, savingBase_;
    double startTime_ = 0;  // game seconds of the downbeat
    int64_t startStamp_ = 0;
    int64_t endFrames_ = -1;  // video frames of the take once it has ended
    int64_t nextIndex_ = 0;   // the next video frame without a picture
    uint64_t rasterSeen_ = 0;
    Rasterizer raster_;
    Frame frame_;
};

}  // namespace grooble
