// Keeping and sharing mixes on both stages. The share button turns the open stage into a
// code and a link ("<page>#mix=<code>") and hands it to the platform's share sheet; opening a
// code (a link at start, a paste, a runner step) checks it against the game's content and,
// when it passes, opens the level and places its characters in slot order through the same
// calls a tap makes (a drop where a gap comes first), then sets mute and preview through the
// performers' panel actions, so each performer joins on the loop clock as usual. A refused
// code changes nothing and says why in a popup. Ad-locked characters the player has not
// unlocked hold their slot behind the lock and its ad button (SlotAdLock).
// Every change of a stage is kept as the level's last mix under "LastMix_<level>" (LastMixKeeper,
// told by the stage); opening the level again offers it ("Continue your mix?").
// This is the share button and the dispatcher: each stage's own side (its mix, its check, its
// rebuild) is a StageShare, MusicStageShare and BeatsStageShare.
// One component in the game scene, reached through SceneSingleton<MixShare>; main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Subscription.h"
#include "engine/services/ShareSheet.h"
#include "game/foundation/CallBackObserver.h"
#include "game/monsters/DataMix.h"
#include "game/session/BeatsStageShare.h"
#include "game/session/LastMixKeeper.h"
#include "game/session/MusicStageShare.h"
#include "game/stage_core/MixCode.h"

class LoadLevelController;
class GamePlayModeMixBeats;
class GameMenuController;
class MenuGameController;
struct LevelAsset;
struct DataModeMixMonsters;

class MixShare : public grooble::Component, private StageShareHost {
public:
    static constexpr const char* kLastMixPrefix = LastMixKeeper::kPrefix;
    static constexpr double kRebuildWaitSeconds = StageShare::kRebuildWaitSeconds;

    grooble::Ref<LoadLevelController> stage;
    grooble::Ref<GamePlayModeMixBeats> beats;
    grooble::Ref<GameMenuController> levelMenu;  // opens a level as its mode button does
    grooble::Ref<MenuGameController> home;       // opens Mix Beats as its button does
    // Where levels are found by id; unset, the level menu's mode buttons are asked.
    std::function<const LevelAsset*(const std::string& modeId)> findLevel;

    struct Shared {
        std::string code;
        std::string link;  // empty off the web
        grooble::ShareOutcome outcome = grooble::ShareOutcome::NotShared;
    };

    // The open stage as a mix (empty slots at the end left out); none while no stage is open.
    std::optional<mix_code::Mix> CurrentMix() const;
    // The share button.
    void Share();
    // A code, "#mix=<code>" or a link. False when refused (the popup says why).
    bool Open(const std::string& text);
    // A code that arrives before the game scene runs, or from outside the frame (the page's
    // hash, a desktop argument or paste): opened on the next frame of the game scene.
    static void Request(grooble::Engine& engine, std::string text);

    // A level (or Mix Beats) has opened: the stage screens say so on the event bus.
    void OnStageOpened(const std::string& level);

    static std::string LastMixKey(const std::string& level) { return LastMixKeeper::KeyOf(level); }
    const std::optional<Shared>& lastShared() const { return lastShared_; }
    const std::string& lastRefusal() const { return lastRefusal_; }
    bool rebuilding() const { return rebuilding_; }
    bool offering() const { return offering_; }
    // The check against content: empty when the game has everything the mix names.
    std::string CheckMusic(const mix_code::Mix& mix, const LevelAsset& level) const { return music_.Check(mix, level); }
    // `stageSlots`: the slots of the Mix Beats stage.
    static std::string CheckBeats(const mix_code::Mix& mix, const DataModeMixMonsters& content, size_t stageSlots) {
        return BeatsStageShare::Check(mix, content, stageSlots);
    }
    size_t BeatsSlots() const { return beats_.Slots(); }
    // A saved or shared monster as the code lists it, and back (parts at their rest places).
    static std::vector<mix_code::MonsterPick> PicksOf(const CharactersMixInfo& monster,
                                                      const DataModeMixMonsters& content) {
        return BeatsStageShare::PicksOf(monster, content);
    }
    static CharactersMixInfo MonsterOf(const std::vector<mix_code::MonsterPick>& picks,
                                       const DataModeMixMonsters& content) {
        return BeatsStageShare::MonsterOf(picks, content);
    }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // What the stages ask of the dispatcher.
    grooble::Engine& ShareEngine() const override { return engine(); }
    const grooble::Object& ShareOwner() const override { return *this; }
    void Refuse(const std::string& message) override;
    int BeginRebuild(mix_code::StageKind kind) override;
    void RunRebuild(grooble::Routine routine) override { rebuild_ = StartCoroutine(std::move(routine)); }
    bool IsNewest(int run) const override { return run == run_; }
    void FinishRebuild() override;
    void AbandonRebuild() override;

    StageShare& On(mix_code::StageKind kind);
    void OnStageOpenedTopic(const grooble::ObserverData& level);
    // `copy`: the detail is what the player passes on, with a copy button beside it.
    void Notice(const std::string& title, const std::string& message, const std::string& detail, bool copy = false);
    void ContinueKept(const std::string& code);

    grooble::Subscription stageOpenedSub_;  // held while enabled
    MusicStageShare music_{*this, stage, levelMenu, findLevel};
    BeatsStageShare beats_{*this, beats, home};
    std::optional<Shared> lastShared_;
    std::string lastRefusal_;
    bool rebuilding_ = false;
    bool offering_ = false;
    int run_ = 0;  // counts rebuilds; a newer one ends the older
    grooble::RoutineHandle rebuild_;
    LastMixKeeper keeper_{[this] { return CurrentMix(); }, [this] { return rebuilding_ || offering_; }};
};
