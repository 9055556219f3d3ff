// The game's sound service: background music on its own object's audio
// source, one-shot effects on the first child's, one looping effect on the
// second child's. Music and effects are switched by settings kept only in the
// preference store ("IsOnMusic", "IsOnSFX"), read on every use; a switch acts at
// once on what its channels hold (off silences, on brings back what the game
// still wants sounding). Clips are the
// built-in resources "Sounds/<name>". A scene component that survives scene
// loads; reached through SceneSingleton<SoundController>. Main thread only.
#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/foundation/Utils.h"

namespace Base::Sounds::Runtime {

enum class SoundEnum { Music = 0, SFX = 1 };
enum class SoundIDEnum { ID_1 = 0, ID_2, ID_3, ID_4, ID_5, ID_6, ID_7, Click_1 };

class SoundController : public grooble::Component {
public:
    static constexpr const char* OBSERVER_CHANGE_MUSIC_SOUND = "Change_Music_Sound";
    static constexpr const char* KEY_MUSIC = "IsOnMusic";
    static constexpr const char* KEY_SFX = "IsOnSFX";

    grooble::Ref<grooble::AudioSource> audioSource;            // music
    grooble::Ref<grooble::AudioSource> audioSourceEffect;      // one-shot effects
    grooble::Ref<grooble::AudioSource> audioSourceEffectLoop;  // the looping effect
    bool IsPauseMusic = false;  // kept for the music player bar; cleared when new music starts

    bool IsOnMusic() const;
    void IsOnMusic(bool value);
    bool IsOnSoundEffect() const;
    void IsOnSoundEffect(bool value);

    // `fromSeconds` into the clip: a track resumed where its player left it.
    void PlayMusic(const std::string& key, bool isloop, float volum, double fromSeconds = 0);
    void PlayMusic(SoundIDEnum soundID, bool isloop, float volum);
    const std::string& musicKey() const { return musicKey_; }  // the last PlayMusic's, sounding or not
    bool isMusicPlaying() const { return audioSource && audioSource->isPlaying(); }
    bool isMusicWanted() const { return musicWanted_; }                         // sounding unless music is switched off
    double musicTime() const { return audioSource ? audioSource->time() : 0; }  // seconds into the clip
    void StopMusic(bool value);
    void PlaySound(const std::string& key, float volum);
    void PlaySound(SoundIDEnum soundID, float volum);
    void PlaySoundLoop(const std::string& key, float volum);
    void StopSoundLoop();

protected:
    void Awake() override;
    // Keeps the picture of the music at the latency setting (AudioLatency).
    void Update() override;

private:
    grooble::AudioClip LoadSound(const std::string& key, bool logMissing);
    void SetSetting(const char* key, bool value);

    std::string musicKey_;
    bool musicWanted_ = false;  // the game wants the music channel sounding (PlayMusic / StopMusic(false))
    bool loopWanted_ = false;   // the looping effect is asked for (PlaySoundLoop, until StopSoundLoop)
};

}  // namespace Base::Sounds::Runtime

template <>
struct EnumNames<Base::Sounds::Runtime::SoundEnum> {
    static constexpr std::array<std::string_view, 2> names{"Music", "SFX"};
};
template <>
struct EnumNames<Base::Sounds::Runtime::SoundIDEnum> {
    static constexpr std::array<std::string_view, 8> names{"ID_1", "ID_2", "ID_3", "ID_4",
                                                           "ID_5", "ID_6", "ID_7", "Click_1"};
};

using Base::Sounds::Runtime::SoundController;
using Base::Sounds::Runtime::SoundEnum;
using Base::Sounds::Runtime::SoundIDEnum;
