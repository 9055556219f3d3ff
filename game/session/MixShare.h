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
#include "game/session/LastMixKeeper.h"
#include "game/stage_core/MixCode.h"

class LoadLevelController;
class GamePlayModeMixBeats;
class GameMenuController;
class MenuGameController;
class ModePlayGameController;
struct LevelAsset;
struct DataModeMixMonsters;

class MixShare : public grooble::Component {
public:
    static constexpr const char* kLastMixPrefix = LastMixKeeper::kPrefix;
    static constexpr double kRebuildWaitSeconds = 30;  // unscaled; the slots appear in about 1.4 s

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
    std::string CheckMusic(const mix_code::Mix& mix, const LevelAsset& level) const;
    // `stageSlots`: the slots of the Mix Beats stage.
    static std::string CheckBeats(const mix_code::Mix& mix, const DataModeMixMonsters& content, size_t stageSlots);
    size_t BeatsSlots() const;
    // A saved or shared monster as the code lists it, and back (parts at their rest places).
    static std::vector<mix_code::MonsterPick> PicksOf(const CharactersMixInfo& monster, const DataModeMixMonsters& content);
    static CharactersMixInfo MonsterOf(const std::vector<mix_code::MonsterPick>& picks, const DataModeMixMonsters& content);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnStageOpenedTopic(const grooble::ObserverData& level);
    grooble::Subscription stageOpenedSub_;  // held while enabled
    struct LevelLookup {
        const LevelAsset* level = nullptr;        // the whole level, when its content is here
        ModePlayGameController* button = nullptr;  // its mode button, when there is a menu
    };
    LevelLookup FindLevel(const std::string& modeId) const;
    void Refuse(const std::string& message);
    // `copy`: the detail is what the player passes on, with a copy button beside it.
    void Notice(const std::string& title, const std::string& message, const std::string& detail, bool copy = false);
    bool OpenMusic(const mix_code::Mix& mix);
    bool OpenBeats(const mix_code::Mix& mix);
    // `reopen` false: the level is open and its slots are spawning (a kept mix continued).
    void StartMusic(mix_code::Mix mix, const LevelAsset* level, bool reopen = true);
    void ContinueKept(const std::string& code);
    void StartBeats(mix_code::Mix mix);
    grooble::Routine RebuildMusic(mix_code::Mix mix, const LevelAsset* level, int run);
    grooble::Routine RebuildBeats(mix_code::Mix mix, int run);
    void FinishRebuild();
    // A rebuild that ended without its mix on the stage.
    void AbandonRebuild();

    std::optional<Shared> lastShared_;
    std::string lastRefusal_;
    bool rebuilding_ = false;
    bool offering_ = false;
    int run_ = 0;                // counts rebuilds; a newer one ends the older
    LastMixKeeper keeper_{[this] { return CurrentMix(); }, [this] { return rebuilding_ || offering_; }};
    grooble::RoutineHandle rebuild_;
};
