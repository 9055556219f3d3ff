/*
 * Drives a take through phase_: a press moves Idle to Armed, the loop tick moves Armed to
 * Recording, a second press or the recorder's own end moves it to Finishing, and Update opens
 * Review once the recorder reports Done. The samples stay in the audio engine's recorder and the
 * pictures in the video exporter, which is fetched anew at each use and may be null. Handlers
 * change only state; Refresh derives every label and button from it, so a new state needs its text
 * there.
 */
#include "game/stage_core/StageRecorder.h"

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <ctime>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/VideoExport.h"

using namespace grooble;

namespace {
// Refresh runs every frame: a text is only touched when it changes.
void Show(Text* t, const std::string& text) {
    // A null text is skipped, so callers can pass Ref::Get() unchecked.
    if (t && t->text != text) t->SetText(text);
}

// Cuts off fractions and never rolls over into hours: 75.9 gives s = 75 and "1:15", 3600 gives
// "60:00".
std::string Clock(double seconds) {
    const int s = int(seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}
}  // namespace

void StageRecorder::Start() {
    // The button callbacks hold this Ref instead of `this`, so a press that arrives after the
    // recorder is gone does nothing. Buttons that were not wired are skipped.
    Ref<StageRecorder> self(this);
    auto bind = [&](const Ref<UIButton>& b, void (StageRecorder::*fn)()) {
        if (UIButton* button = b.Get())
            button->SetUpEvent(
                [self, fn] {
                    if (self.IsAlive()) (self.Get()->*fn)();
                },
                true);
    };
    bind(recordButton, &StageRecorder::OnClickRecord);
    bind(listenButton, &StageRecorder::OnClickListen);
    bind(saveButton, &StageRecorder::OnClickSave);
    bind(discardButton, &StageRecorder::OnClickDiscard);
    bind(saveVideoButton, &StageRecorder::OnClickSaveVideo);
    Refresh();
}

std::string StageRecorder::FileBaseName(const std::string& level, double unixSeconds) {
    std::string name;
    // The loop variable is unsigned because isalnum is undefined for negative char values. "Level
    // 3!" becomes "Level3"; a title with no letters or digits falls back to "Stage".
    for (unsigned char c : level)
        if (std::isalnum(c)) name += char(c);
    if (name.empty()) name = "Stage";
    const std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
    return "Grooble-" + name + "-" + stamp;
}

// Uses the take's start and not the moment of saving, so the sound file and the video of one take
// get the same base name however late each is saved.
std::string StageRecorder::FileBaseName() const { return FileBaseName(levelName, takeWallClock_); }

double StageRecorder::elapsedSeconds() const {
    return double(AudioEngine::Of(const_cast<StageRecorder*>(this)->engine()).recorder().frames()) / audio::kSampleRate;
}

int64_t StageRecorder::takeStartFrame() const {
    return AudioEngine::Of(const_cast<StageRecorder*>(this)->engine()).recorder().beganFrame();
}

// A press captures pictures whenever the host has a video exporter; callers that want sound alone
// use Arm(false).
void StageRecorder::OnClickRecord() { Arm(Services::Of(engine()).videoExport() != nullptr); }

// `withVideo` counts only when this call arms from Idle. While Armed or Recording the call cancels
// or ends instead, and the take keeps the choice it was armed with.
void StageRecorder::Arm(bool withVideo) {
    switch (phase_) {
        case Phase::Idle:
            phase_ = Phase::Armed;
            withVideo_ = withVideo;
            break;
        case Phase::Armed: phase_ = Phase::Idle; break;
        case Phase::Recording: EndTake(); break;
        case Phase::Finishing:
        case Phase::Review: break;  // the popup answers first
    }
    Refresh();
}

void StageRecorder::OnLoopTick() {
    if (phase_ != Phase::Armed) return;
    AudioEngine& audio = AudioEngine::Of(engine());
    // The tick's own stamp: the frame every restarted performer starts on.
    if (!audio.recorder().Start(audio.StampFrame())) {
        // The phase stays Armed here, so the next loop tick tries again without another press.
        Log::Error("record: the previous take is still being finished");
        return;
    }
    takeWallClock_ = engine().time().WallClockNow();
    // The previous take's results are cleared only now that the new one has really begun; a
    // refused start leaves them alone.
    saved_ = false;
    lastSaved_.clear();
    lastError_.clear();
    phase_ = Phase::Recording;
    Services::Of(engine()).mixExport().OnTakeStarted();
    lastVideo_.clear();
    // The exporter gets the same stamp frame the recorder started on, together with the music time
    // of this fixed step, so pictures and sound share one origin.
    IVideoExport* video = Services::Of(engine()).videoExport();
    if (withVideo_ && video)
        video->Begin({.musicTime = engine().time().fixedTime,
                      .stampFrame = audio.StampFrame(),
                      .title = cardTitle.empty() ? levelName : cardTitle});
    Refresh();
}

// Only asks the recorder to stop at the stamped frame. The take is not ready yet: Finishing lasts
// until Update sees the recorder Done, and only then may the review read it.
void StageRecorder::EndTake() {
    AudioEngine& audio = AudioEngine::Of(engine());
    audio.recorder().Stop(audio.StampFrame());
    Services::Of(engine()).mixExport().OnTakeEnded();
    if (IVideoExport* video = Services::Of(engine()).videoExport(); withVideo_ && video) video->End(audio.StampFrame());
    phase_ = Phase::Finishing;
}

void StageRecorder::Update() {
    audio::MixRecorder& rec = AudioEngine::Of(engine()).recorder();
    if (phase_ == Phase::Recording && rec.state() == audio::MixRecorder::State::Done) {
        // The cap ended it on the audio thread.
        Services::Of(engine()).mixExport().OnTakeEnded();
        // The end is computed from the take's start, because by the time this frame notices the
        // cap StampFrame() may already lie past the last recorded sample.
        if (IVideoExport* video = Services::Of(engine()).videoExport(); withVideo_ && video)
            video->End(rec.beganFrame() + rec.maxFrames);
        phase_ = Phase::Finishing;
    }
    // Checked after the cap branch, so a take ended by the cap opens its popup in the same Update.
    if (phase_ == Phase::Finishing && rec.state() == audio::MixRecorder::State::Done) OpenReview();
    if (listening() && AudioEngine::Of(engine()).mixer().frame() >= listenEnd_) StopListening();
    PollVideo();
    Refresh();
}

// Stays true while a video is being made and after it is done, even if the exporter holds no take
// any more; otherwise the button would vanish along with its progress or "Video saved".
bool StageRecorder::videoAvailable() {
    IVideoExport* video = Services::Of(engine()).videoExport();
    return phase_ == Phase::Review && withVideo_ && video && (video->HasTake() || videoSaving_ || !lastVideo_.empty());
}

// A reason is given only in review, for a take recorded with pictures; a take armed without video
// stays silent about it.
std::string StageRecorder::videoUnavailable() {
    IVideoExport* video = Services::Of(engine()).videoExport();
    if (phase_ != Phase::Review || !withVideo_ || !video || videoAvailable()) return {};
    return video->Unavailable();
}

void StageRecorder::OnClickSaveVideo() {
    // One video at a time and one per take: a finished one blocks further presses until the next
    // take clears lastVideo_. A failed one leaves lastVideo_ empty, so it can be tried again.
    if (phase_ != Phase::Review || videoSaving_ || !lastVideo_.empty()) return;
    IVideoExport* video = Services::Of(engine()).videoExport();
    auto take = AudioEngine::Of(engine()).recorder().take();
    if (!video || !withVideo_ || !take) return;
    std::string error;
    // `stereo` points into the take's own samples. `owner` hands the take along with it, because
    // the video is made in the background and OnClickDiscard may clear the recorder meanwhile.
    const VideoSaveRequest request{.baseName = FileBaseName(),
                                   .title = cardTitle.empty() ? levelName : cardTitle,
                                   .stereo = take->s16.data(),
                                   .frames = take->frames(),
                                   .owner = take};
    if (!video->Save(request, error)) {
        lastError_ = "Couldn't make the video: " + error + ".";
        Log::Error("record: video failed: " + error);
    } else {
        videoSaving_ = true;
        videoProgress_ = 0;
        lastError_.clear();
    }
    Refresh();
}

// Runs in every phase, since a video being made outlives the discard of its take.
void StageRecorder::PollVideo() {
    IVideoExport* video = Services::Of(engine()).videoExport();
    if (!video || !videoSaving_) return;
    const VideoSaveStatus s = video->Poll();
    using State = VideoSaveStatus::State;
    if (s.state == State::Working) {
        videoProgress_ = s.progress;
        return;
    }
    videoSaving_ = false;
    if (s.state == State::Done) {
        lastVideo_ = s.where;
        Log::Info("record: video saved " + s.where);
    } else if (s.state == State::Failed) {
        lastError_ = "Couldn't make the video: " + s.error + ". Your take is kept: try again.";
    }
}

void StageRecorder::OpenReview() {
    audio::MixRecorder& rec = AudioEngine::Of(engine()).recorder();
    // A take with no frames, such as one ended right after it began, is dropped without a popup.
    if (rec.frames() == 0) {
        rec.Clear();
        phase_ = Phase::Idle;
        return;
    }
    phase_ = Phase::Review;
    if (rec.lostFrames() > 0) {
        // Multiplying before dividing keeps losses shorter than a second: a tenth of kSampleRate
        // in lost frames reads as 100 ms.
        lastError_ = "Part of this take is missing: the device fell behind for " +
                     std::to_string(rec.lostFrames() * 1000 / audio::kSampleRate) + " ms.";
        Log::Error("record: " + std::to_string(rec.lostFrames()) + " frames of the take were lost");
    }
}

void StageRecorder::OnClickListen() {
    if (phase_ != Phase::Review) return;
    if (listening()) {
        StopListening();
        Refresh();
        return;
    }
    AudioEngine& audio = AudioEngine::Of(engine());
    auto take = audio.recorder().take();
    if (!take) return;
    audio::Mixer& mixer = audio.mixer();
    const audio::ChannelId channel = mixer.CreateChannel({.mastered = true});  // heard as it was taken
    if (channel == audio::kNoChannel) return;
    // One stamp serves the clip's start, the focus and the end, so the take begins on the frame
    // the focus moves to it and listenEnd_ is exact.
    const int64_t at = audio.StampFrame();
    // listenChannel_ is set only after Play succeeds, so listening() never reports a channel that
    // has nothing to play; on failure the new channel is given back here.
    if (!mixer.Play(channel, audio::AudioClip::FromPcm("Take", take), at)) {
        mixer.DestroyChannel(channel);
        return;
    }
    mixer.SetFocus(channel, at);
    listenChannel_ = channel;
    listenEnd_ = at + take->frames();
    Refresh();
}

void StageRecorder::StopListening() {
    // Makes the call harmless when nothing plays, which OnClickDiscard and OnDisable rely on.
    if (!listening()) return;
    AudioEngine& audio = AudioEngine::Of(engine());
    const int64_t at = audio.StampFrame();
    audio.mixer().SetFocus(audio::kNoChannel, at);
    audio.mixer().DestroyChannel(listenChannel_);  // fades the take out as the stage fades in
    listenChannel_ = audio::kNoChannel;
}

void StageRecorder::OnClickSave() {
    if (phase_ != Phase::Review) return;
    auto take = AudioEngine::Of(engine()).recorder().take();
    if (!take) return;
    // Save returns its result at once, so the local `take` keeps the samples alive long enough and
    // no owner is passed, unlike the video request.
    const MixSaveResult r = Services::Of(engine()).mixExport().Save(
        {.baseName = FileBaseName(), .stereo = take->s16.data(), .frames = take->frames()});
    if (r.ok) {
        saved_ = true;
        lastSaved_ = r.where;
        lastError_.clear();
        Log::Info("record: saved " + r.where);
    } else {
        lastError_ = "Couldn't save: " + r.error + ". Your take is kept: try again.";
        Log::Error("record: save failed: " + r.error);
    }
    Refresh();
}

void StageRecorder::OnClickDiscard() {
    if (phase_ != Phase::Review) return;
    StopListening();
    // Only a saved sound file counts here: a take whose video alone was saved is still reported as
    // discarded.
    if (!saved_) Services::Of(engine()).mixExport().OnTakeDiscarded();
    // A video being made goes on to its file; the pictures of the take are let go.
    if (IVideoExport* video = Services::Of(engine()).videoExport(); video && !videoSaving_) video->Discard();
    AudioEngine::Of(engine()).recorder().Clear();
    phase_ = Phase::Idle;
    lastError_.clear();
    Refresh();
}

void StageRecorder::OnDisable() {
    // Leaving the stage: an armed button disarms, a take ends and waits in its popup.
    if (phase_ == Phase::Armed) phase_ = Phase::Idle;
    if (phase_ == Phase::Recording) EndTake();
    StopListening();
}

// While recording or finishing, the time since the take began is reduced by the picture delay: 10
// s after the start with a delay of 0.2 s shows 9.8 s. The clamp holds the first 0.2 s at zero and
// stops the count at the kept length.
double StageRecorder::shownSeconds() {
    const double kept = elapsedSeconds();
    if (phase_ != Phase::Recording && phase_ != Phase::Finishing) return kept;
    auto& audio = AudioEngine::Of(engine());
    const int64_t began = audio.recorder().beganFrame();
    if (began < 0) return 0;
    // The timer counts what the player has heard of the take, never more than is kept.
    const double heard = double(audio.StampFrame() - began) / audio::kSampleRate - engine().time().pictureDelay;
    return std::clamp(heard, 0.0, kept);
}

void StageRecorder::Refresh() {
    const double elapsed = shownSeconds();
    Text* label = recordLabel.Get();
    switch (phase_) {
        case Phase::Idle: Show(label, "REC"); break;
        case Phase::Armed: Show(label, "Waiting for the beat"); break;
        case Phase::Recording:
        // "5:00" is plain text, while the cap itself is the recorder's maxFrames; change both
        // together.
        case Phase::Finishing: Show(label, Clock(elapsed) + " / 5:00"); break;
        case Phase::Review: Show(label, Clock(elapsed)); break;
    }
    if (GameObject* dot = recordDot.Get()) dot->SetActive(phase_ == Phase::Recording || phase_ == Phase::Armed);
    GameObject* p = popup.Get();
    if (p && p->activeSelf() != (phase_ == Phase::Review)) p->SetActive(phase_ == Phase::Review);
    // The popup's texts are written only in review, when it is shown.
    if (phase_ != Phase::Review) return;
    Show(popupTitle.Get(), "Your take: " + Clock(elapsed));
    Show(listenLabel.Get(), listening() ? "Stop" : "Listen");
    Show(discardLabel.Get(), saved_ || !lastVideo_.empty() ? "Done" : "Discard");
    const bool video = videoAvailable();
    if (UIButton* b = saveVideoButton.Get(); b && b->gameObject().activeSelf() != video)
        b->gameObject().SetActive(video);
    Show(saveVideoLabel.Get(), videoSaving_         ? std::to_string(int(videoProgress_ * 100)) + "%"
                               : lastVideo_.empty() ? "Save video"
                                                    : "Video saved");
    // The first match wins: an error hides the saved messages until a later success, a new take or
    // a discard clears it. Progress is cut to whole percent, so 0.437 reads "43%".
    std::string message = !lastError_.empty() ? lastError_
                          : videoSaving_      ? "Making the video... " + std::to_string(int(videoProgress_ * 100)) + "%"
                          : !lastVideo_.empty()         ? "Video saved: " + lastVideo_
                          : saved_                      ? "Saved: " + lastSaved_
                          : !videoUnavailable().empty() ? "Save video unavailable: " + videoUnavailable()
                                                        : std::string("Listen back, save it, or throw it away.");
    Show(popupMessage.Get(), message);
}
