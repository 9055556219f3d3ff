// The stage's record button and its listen / save / discard popup, shared by the music stage
// and Mix Beats. A press arms it; the take begins on the next loop-clock tick (the stage's
// manager calls OnLoopTick from the tick itself, so the take's first sample is the frame every
// performer restarts on) and runs until the next press or the 5-minute cap. Then the popup
// offers to listen back (the take plays on its own mixer channel while the stage's loops go on
// silently, so they come back on the beat), to save it through the host's IMixExport, or to
// throw it away. A failed save keeps the take and says why. Where the host makes videos
// (Services::videoExport), the take's pictures are captured too and "Save video" makes one of
// the stage with the take's audio and an end card; it runs in the background with its progress
// in the popup. Owned by its GameObject (the stage screen's record button); main thread only.
#pragma once
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "game/ui/UIButton.h"

class StageRecorder : public grooble::Component {
public:
    enum class Phase { Idle, Armed, Recording, Finishing, Review };

    grooble::Ref<UIButton> recordButton;
    grooble::Ref<grooble::Text> recordLabel;      // "REC", "Waiting for the beat", the elapsed time
    grooble::Ref<grooble::GameObject> recordDot;  // lit while recording
    grooble::Ref<grooble::GameObject> popup;
    grooble::Ref<grooble::Text> popupTitle;    // the take's length
    grooble::Ref<grooble::Text> popupMessage;  // saved where, or what went wrong
    grooble::Ref<UIButton> listenButton;
    grooble::Ref<grooble::Text> listenLabel;
    grooble::Ref<UIButton> saveButton;
    grooble::Ref<UIButton> discardButton;
    grooble::Ref<grooble::Text> discardLabel;
    grooble::Ref<UIButton> saveVideoButton;  // shown where the take has a video to make
    grooble::Ref<grooble::Text> saveVideoLabel;
    std::string levelName = "Stage";  // the level's title; its letters and digits name the file
    std::string cardTitle;            // the video's end card; empty: levelName

    // The press of the record button: arms, cancels the arming, or ends the take.
    void OnClickRecord();
    // Arms like a press, choosing whether the take's pictures are captured for a video.
    void Arm(bool withVideo);
    // From the stage manager on every loop-clock tick, inside the tick's fixed step.
    void OnLoopTick();
    void OnClickListen();
    void OnClickSave();
    void OnClickDiscard();
    void OnClickSaveVideo();

    Phase phase() const { return phase_; }
    bool listening() const { return listenChannel_ != grooble::audio::kNoChannel; }
    double elapsedSeconds() const;                               // of the take being made or held
    double shownSeconds();                                       // what the timer shows: as heard, behind the latency
    int64_t takeStartFrame() const;                              // mixer frame of the take's first sample; -1
    const std::string& lastSaved() const { return lastSaved_; }  // where the last save went
    bool takeSaved() const { return saved_; }                    // the take in review is in its file
    const std::string& lastError() const { return lastError_; }
    // The take in review can be made into a video, one is being made, where the last one went.
    bool videoAvailable();
    // Why the take in review, recorded with pictures, cannot be made into one; empty otherwise.
    std::string videoUnavailable();
    bool videoSaving() const { return videoSaving_; }
    double videoProgress() const { return videoProgress_; }
    const std::string& lastVideo() const { return lastVideo_; }
    // "Grooble-<Level>-YYYY-MM-DD-HHMM" from the level and the take's start (local time).
    std::string FileBaseName() const;
    static std::string FileBaseName(const std::string& level, double unixSeconds);

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void EndTake();
    void OpenReview();
    void StopListening();
    void Refresh();
    void PollVideo();

    Phase phase_ = Phase::Idle;
    double takeWallClock_ = 0;  // seconds since 1970 when the take began
    grooble::audio::ChannelId listenChannel_ = grooble::audio::kNoChannel;
    int64_t listenEnd_ = 0;  // mixer frame at which the take has played through
    bool saved_ = false;
    std::string lastSaved_;
    std::string lastError_;
    bool withVideo_ = false;  // this take's pictures are captured
    bool videoSaving_ = false;
    double videoProgress_ = 0;
    std::string lastVideo_;
};
