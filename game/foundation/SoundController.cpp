/*
 * Plays music, one-shot effects and one looping effect through three audio sources, under two
 * stored on/off settings. Play calls for music and the loop record what should sound even while
 * the setting is off, in the source's clip and in musicWanted_ or loopWanted_. The setting setters
 * read that record to resume playback when switched on. A change of either setting goes out on the
 * same topic, so listeners reread the value they need.
 */
#include "game/foundation/SoundController.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/foundation/AudioLatency.h"
#include "game/foundation/Observer.h"

namespace Base::Sounds::Runtime {

using grooble::AudioSource;

void SoundController::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    grooble::AudioEngine::Of(engine());  // registers the "Sounds/" clip loader
    // Own object, first child, second child; a scene that lacks them gets them made.
    auto sourceOn = [](grooble::GameObject& g) {
        AudioSource* s = g.GetComponent<AudioSource>();
        return grooble::Ref<AudioSource>(s ? s : &g.AddComponent<AudioSource>());
    };
    auto child = [this](size_t index, const char* name) -> grooble::GameObject& {
        if (grooble::GameObject* c = gameObject().GetChild(index)) return *c;
        return engine().CreateObject({.name = name, .parent = &gameObject()});
    };
    audioSource = sourceOn(gameObject());
    audioSource->SetRoomSend(0);  // the tracks are finished mixes with their own space
    // The order matters when both children are missing: Effect must be made first to become child
    // 0. Made first, EffectLoop would be found at index 0 and serve as the one-shot source.
    audioSourceEffect = sourceOn(child(0, "Effect"));
    audioSourceEffectLoop = sourceOn(child(1, "EffectLoop"));
}

// A setting never stored reads as 1, so music starts out on.
bool SoundController::IsOnMusic() const { return grooble::PlayerPrefs::Of(engine()).GetInt(KEY_MUSIC, 1) == 1; }
void SoundController::IsOnMusic(bool value) {
    // Off silences the channel at once; on brings back what the game still wants sounding
    // (a looping theme from its start; the playlist resumes its track through the topic).
    if (audioSource) {
        // The source is changed before SetSetting notifies, so listeners find the channel already
        // in its new state.
        if (!value) audioSource->Stop();
        else if (musicWanted_ && audioSource->clip && !audioSource->isPlaying()) audioSource->Play();
    }
    SetSetting(KEY_MUSIC, value);
}
bool SoundController::IsOnSoundEffect() const { return grooble::PlayerPrefs::Of(engine()).GetInt(KEY_SFX, 1) == 1; }
void SoundController::IsOnSoundEffect(bool value) {
    if (audioSourceEffectLoop) {
        if (!value) audioSourceEffectLoop->Stop();
        else if (loopWanted_ && audioSourceEffectLoop->clip && !audioSourceEffectLoop->isPlaying())
            audioSourceEffectLoop->Play();
    }
    SetSetting(KEY_SFX, value);
}

void SoundController::SetSetting(const char* key, bool value) {
    auto& prefs = grooble::PlayerPrefs::Of(engine());
    prefs.SetInt(key, value ? 1 : 0);
    // Sent after SetInt because listeners such as MusicIcon read the setting back during the call.
    // A failing listener does not prevent the save, since the bus catches what callbacks throw.
    Observer::Instance().Notify(OBSERVER_CHANGE_MUSIC_SOUND);
    prefs.Save();
}

// Returns an empty clip on failure, which callers can test. A key "Click" is looked up as
// "Sounds/Click"; logMissing adds an error that names the key.
grooble::AudioClip SoundController::LoadSound(const std::string& key, bool logMissing) {
    auto& catalogue = grooble::AssetCatalogue::Of(engine());
    const std::string path = "Sounds/" + key;
    std::string error;
    if (auto* clip = catalogue.TryLoad<grooble::AudioClip>(path, error)) return *clip;
    // A file that exists but does not decode is a content fault worth naming.
    if (catalogue.FindFile(path, {".ogg", ".wav"})) grooble::Log::Error(error);
    if (logMissing) grooble::Log::Error("error key sound " + key);
    return {};
}

void SoundController::PlayMusic(const std::string& key, bool isloop, float volum, double fromSeconds) {
    if (!audioSource) return;
    audioSource->Stop();
    audioSource->SetLoop(isloop);
    audioSource->clip = LoadSound(key, false);
    audioSource->SetVolume(volum);
    musicKey_ = key;
    // Set even while music is off; switching it on later starts this clip with Play, without
    // fromSeconds.
    musicWanted_ = true;
    IsPauseMusic = false;
    if (IsOnMusic()) audioSource->PlayFrom(fromSeconds);
}

void SoundController::PlayMusic(SoundIDEnum soundID, bool isloop, float volum) {
    PlayMusic(Utils::ConvertEnumToString(soundID), isloop, volum);
}

// True stops the music and false plays the current clip again. With the setting off only the wish
// is recorded: after StopMusic(false), IsOnMusic(true) starts the clip.
void SoundController::StopMusic(bool value) {
    musicWanted_ = !value;  // kept while music is off, so switching it on knows what to bring back
    if (!IsOnMusic() || !audioSource) return;
    if (value) audioSource->Stop();
    else audioSource->Play();
}

void SoundController::PlaySound(const std::string& key, float volum) {
    // Checked before loading, so a muted effect costs no clip lookup. Unlike music and the loop, a
    // one-shot skipped here is not made up for later.
    if (!IsOnSoundEffect() || !audioSourceEffect) return;
    const grooble::AudioClip clip = LoadSound(key, true);
    if (!clip) return;
    audioSourceEffect->SetVolume(volum);
    audioSourceEffect->PlayOneShot(clip);
}

void SoundController::PlaySound(SoundIDEnum soundID, float volum) {
    PlaySound(Utils::ConvertEnumToString(soundID), volum);
}

void SoundController::PlaySoundLoop(const std::string& key, float volum) {
    if (!audioSourceEffectLoop) return;
    audioSourceEffectLoop->Stop();
    audioSourceEffectLoop->SetLoop(true);
    audioSourceEffectLoop->clip = LoadSound(key, false);
    audioSourceEffectLoop->SetVolume(volum);
    // Recorded whatever the setting, so switching effects back on can start the loop.
    loopWanted_ = true;
    if (IsOnSoundEffect()) audioSourceEffectLoop->Play();
}

void SoundController::StopSoundLoop() {
    // Cleared even without a source; otherwise switching effects off and on would bring the
    // stopped loop back.
    loopWanted_ = false;
    if (audioSourceEffectLoop) audioSourceEffectLoop->Stop();
}

void SoundController::Update() { AudioLatency::Apply(engine()); }

}  // namespace Base::Sounds::Runtime
