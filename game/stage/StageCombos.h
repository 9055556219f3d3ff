// The music stage's secret combos. The stage manager calls OnLoopTick from inside every
// loop-clock tick, after the performers' restarts, so a bonus phrase starts on the same audio
// frame as the loops. On a tick it ends the bonus whose member left or was muted (or whose
// phrase has played through: the phrase is a whole number of loops, so that is a tick too),
// then starts the first combo whose members all sound. A combo that played through while
// still formed waits until it is broken and formed again; the top bar's button replays found
// ones. The scene (backdrop, light, name) and the members' routine show as the music is heard
// (behind the latency). Found combos are stored under their ids, like the unlock flags; after
// hintSeconds (three minutes) on a level without a find, a hint names a member of an unfound combo.
// Owned by its GameObject on the stage screen; main thread only.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIButton.h"

class MusicGameplayManager;
struct ComboAsset;
struct LevelAsset;
namespace grooble {
class PlayerPrefs;
}

class StageCombos : public grooble::Component {
public:
    static constexpr double kHintSeconds = 180;  // on a level without a find, then a hint

    double hintSeconds = kHintSeconds;
    grooble::Ref<MusicGameplayManager> manager;
    grooble::Ref<grooble::AudioSource> phraseSource;
    grooble::Ref<grooble::GameObject> scene;  // shown while a bonus is heard
    grooble::Ref<grooble::Image> backdrop;
    grooble::Ref<grooble::Image> light;  // pulses on the beat
    grooble::Ref<grooble::Text> comboName;
    grooble::Ref<UIButton> bonusButton;  // "Bonuses 1/3"; a tap replays a found combo
    grooble::Ref<grooble::Text> bonusLabel;
    grooble::Ref<grooble::Text> hintLabel;

    // From the stage manager's tick, inside its fixed step.
    void OnLoopTick();
    void OnClickBonus();

    const ComboAsset* playing() const;  // the bonus sounding now, or null
    bool replaying() const { return playing() && replay_; }
    int64_t startFrame() const { return startFrame_; }  // mixer frame of the last bonus's start; -1
    int64_t endFrame() const { return endFrame_; }      // where it ends or ended; -1 before one
    const std::string& hint() const { return hint_; }
    const LevelAsset* level() const { return level_; }
    std::vector<std::string> Found() const;  // ids of the open level's found combos, in order

    // "Bonuses 1/3".
    static std::string BonusText(int found, int total);
    static int FoundCount(const grooble::PlayerPrefs& prefs, const LevelAsset& level);
    // Whom the hint names: the first unfound combo's first member not on the stage (its first
    // member when all are); "" when every combo is found.
    static std::string HintMember(const LevelAsset& level, const std::function<bool(const std::string&)>& found,
                                  const std::vector<std::string>& onStage);

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool AllSounding(const ComboAsset& combo) const;
    std::vector<std::string> OnStage() const;
    void Begin(int index, bool replay);
    void End(bool early);
    void DanceMembers(const ComboAsset& combo);
    void OpenLevel(const LevelAsset* level);
    void RefreshLabel();
    void ShowScene();
    double TickTime() const;

    const LevelAsset* level_ = nullptr;
    int playing_ = -1;  // index in level_->combos
    bool replay_ = false;
    int loopsPlayed_ = 0;    // ticks since the bonus started
    int queuedReplay_ = -1;  // starts on the next tick
    int lastReplay_ = -1;
    std::set<std::string> spent_;  // played through while formed; re-armed once broken
    int64_t startFrame_ = -1;
    int64_t endFrame_ = -1;
    double shownFrom_ = 0, shownUntil_ = -1;  // game seconds of the bonus as heard
    int shownCombo_ = -1;
    double hintClock_ = 0;  // seconds on this level since it opened or since the last find
    std::string hint_;
};
