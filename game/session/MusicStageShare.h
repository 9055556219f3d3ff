// The music stage's side of sharing: its slots as a mix of the level's characters, the check
// against the level's content, and the rebuild that opens the level (through the level menu, as
// its mode button does) and places the characters as taps and drops would. Owned by MixShare,
// whose fields it reads; main thread only.
#pragma once
#include <functional>

#include "engine/core/Object.h"
#include "game/session/StageShare.h"

class GameMenuController;
class LoadLevelController;
class ModePlayGameController;
struct LevelAsset;

class MusicStageShare final : public StageShare {
public:
    using FindLevelFn = std::function<const LevelAsset*(const std::string& modeId)>;
    // `findLevel` unset: the level menu's mode buttons are asked.
    MusicStageShare(StageShareHost& host, const grooble::Ref<LoadLevelController>& stage,
                    const grooble::Ref<GameMenuController>& levelMenu, const FindLevelFn& findLevel)
        : host_(host), stage_(stage), levelMenu_(levelMenu), findLevel_(findLevel) {}

    std::optional<mix_code::Mix> CurrentMix() const override;
    std::string Check(const mix_code::Mix& mix) const override;
    std::string Check(const mix_code::Mix& mix, const LevelAsset& level) const;
    bool Open(const mix_code::Mix& mix) override;
    void Leave() override;
    // A kept mix of the level open now goes onto it without opening it again. False when
    // another level (or none) is open.
    bool ContinueOnOpenLevel(const mix_code::Mix& mix);

private:
    struct LevelLookup {
        const LevelAsset* level = nullptr;         // the whole level, when its content is here
        ModePlayGameController* button = nullptr;  // its mode button, when there is a menu
    };
    LevelLookup FindLevel(const std::string& modeId) const;
    // `reopen` false: the level is open and its slots are spawning (a kept mix continued).
    void Start(mix_code::Mix mix, const LevelAsset* level, bool reopen = true);
    grooble::Routine Rebuild(mix_code::Mix mix, const LevelAsset* level, int run);

    StageShareHost& host_;
    const grooble::Ref<LoadLevelController>& stage_;
    const grooble::Ref<GameMenuController>& levelMenu_;
    const FindLevelFn& findLevel_;
};
