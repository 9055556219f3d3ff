// An audio channel on a GameObject: a clip, a volume, a loop flag; Play starts
// the clip from its beginning, PlayOneShot layers a clip over whatever sounds,
// Stop silences both. Several sources on one object are independent channels.
// Every command is stamped with the fixed step being run (or last run), so all
// sources started in one step start on the same audio frame. Thin front end of
// the Mixer; owned by its GameObject; main thread only.
#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace grooble {

using audio::AudioClip;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    AudioClip clip;            // used by the next Play; changing it does not stop what sounds
    bool playOnAwake = false;  // plays when enabled

    float volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1, ramped over a few ms
    // Share sent to the mixer's shared room, 0..1; until set, the mixer's default
    // (MixerConfig::roomSend).
    void SetRoomSend(float send);
    float pan() const { return pan_; }
    void SetPan(float pan);  // -1 hard left .. 1 hard right, 0 centre (the default); ramped
    bool loop() const { return loop_; }
    void SetLoop(bool loop);

    void Play();                    // `clip` from its start
    void PlayFrom(double seconds);  // `clip` from that far in (a looping clip wraps)
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);  // overlaps, scaled by volume
    void Stop();                                                        // the clip and the one-shots

    bool isPlaying() const;
    double time() const;  // seconds into the clip playing from Play, 0 when none
    // Mixer frame at which the last Play starts (for state dumps and tests); -1 when stopped.
    int64_t startFrame() const { return playing_ ? start_ : -1; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    audio::ChannelId Channel();
    int64_t Now() const;
    void Release();

    audio::ChannelId channel_ = audio::kNoChannel;
    float volume_ = 1.0f;
    float pan_ = 0.0f;
    float roomSend_ = -1.0f;  // < 0: the mixer's default
    bool loop_ = false;
    bool playing_ = false;    // a Play that Stop has not ended
    int64_t start_ = 0;       // mixer frame of that Play (moved on whole loops when looping stops)
    int64_t length_ = 0;      // frames of the clip it plays
    int64_t oneShotEnd_ = 0;  // mixer frame where the last one-shot ends
};

}  // namespace grooble
