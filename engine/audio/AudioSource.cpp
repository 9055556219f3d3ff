/*
 * Turns play, stop and parameter calls into mixer commands stamped with the current fixed step.
 * The mixer channel is created by the first sound; until then the setters only store values, which
 * the new channel starts with. Whether and where the clip sounds is worked out from frame numbers
 * kept here, not asked of the mixer. Disabling stops the sound, and destruction gives the channel
 * back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"

namespace grooble {

AudioSource::~AudioSource() { Release(); }

audio::ChannelId AudioSource::Channel() {
    if (channel_ != audio::kNoChannel) return channel_;
    auto& mixer = AudioEngine::Of(engine()).mixer();
    // In place from its first sound.
    channel_ = mixer.CreateChannel({.volume = volume_, .pan = pan_, .roomSend = roomSend_});
    return channel_;
}

int64_t AudioSource::Now() const { return AudioEngine::Of(engine()).StampFrame(); }

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (channel_ != audio::kNoChannel) AudioEngine::Of(engine()).mixer().SetVolume(channel_, volume_, Now());
}

void AudioSource::SetPan(float pan) {
    // std::clamp would pass NaN through, so NaN becomes centre here.
    pan_ = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    if (channel_ != audio::kNoChannel) AudioEngine::Of(engine()).mixer().SetPan(channel_, pan_, Now());
}

void AudioSource::SetRoomSend(float send) {
    roomSend_ = std::isnan(send) ? 0.0f : std::clamp(send, 0.0f, 1.0f);
    if (channel_ != audio::kNoChannel) AudioEngine::Of(engine()).mixer().SetRoomSend(channel_, roomSend_, Now());
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    const int64_t now = Now();
    // Moves the start to the current pass: with start 1000, length 48000 and now 110000, two whole
    // loops have passed, so the start becomes 97000 and the clip ends at 145000.
    if (!loop && playing_ && length_ > 0 && now > start_)
        start_ += (now - start_) / length_ * length_;  // ends after this pass
    loop_ = loop;
    if (channel_ != audio::kNoChannel) AudioEngine::Of(engine()).mixer().SetLoop(channel_, loop_, now);
}

void AudioSource::Play() { PlayFrom(0); }

void AudioSource::PlayFrom(double seconds) {
    if (!clip || !isActiveAndEnabled()) return;
    auto& a = AudioEngine::Of(engine());
    clip.Prepare();  // a clip that cannot decode still plays, silently, so the timing stays right
    const int64_t now = Now();
    const int64_t offset = seconds > 0 ? int64_t(std::llround(seconds * audio::kSampleRate)) : 0;
    // A refused play returns before the state changes, so an earlier clip keeps its timing.
    if (!a.mixer().Play(Channel(), clip, now, {.volume = 1.0f, .loop = loop_, .offset = offset})) return;
    playing_ = true;
    // Starting 2 s in at frame 100000 gives 100000 - 96000 = 4000, so time() reads 2 s at once.
    start_ = now - offset;  // where the clip's start would have been: time() and the end follow
    length_ = clip.frames();
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    auto& a = AudioEngine::Of(engine());
    oneShot.Prepare();
    const int64_t now = Now();
    // Overlapping one-shots share one end, the latest, so a short one played over a long one does
    // not cut isPlaying() short.
    if (a.mixer().Play(Channel(), oneShot, now, {.volume = std::max(0.0f, volumeScale), .oneShot = true}))
        oneShotEnd_ = std::max(oneShotEnd_, now + oneShot.frames());
}

void AudioSource::Stop() {
    // Read before the flags are cleared; a second Stop in a row then sends nothing to the mixer.
    const bool sounding = playing_ || oneShotEnd_ > 0;
    playing_ = false;
    oneShotEnd_ = 0;
    if (sounding && channel_ != audio::kNoChannel) AudioEngine::Of(engine()).mixer().Stop(channel_, Now());
}

bool AudioSource::isPlaying() const {
    const int64_t now = Now();
    const bool main = playing_ && (loop_ || now < start_ + length_);
    return main || now < oneShotEnd_;
}

double AudioSource::time() const {
    if (!playing_ || length_ <= 0) return 0;
    const int64_t elapsed = std::max<int64_t>(0, Now() - start_);
    if (!loop_ && elapsed >= length_) return 0;
    return double(elapsed % length_) / audio::kSampleRate;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Release(); }

void AudioSource::Release() {
    // Both OnDestroy and the destructor come here; the reset id makes the later call do nothing,
    // so the channel is destroyed once.
    if (channel_ == audio::kNoChannel) return;
    // The channel lives in the mixer of this source's own engine, which unloads its scenes
    // (and so this source) before it drops its subsystems; the lookup still tolerates a
    // missing audio subsystem.
    if (auto* a = engine().GetSubsystem<AudioEngine>()) a->mixer().DestroyChannel(channel_);
    channel_ = audio::kNoChannel;
}

}  // namespace grooble
