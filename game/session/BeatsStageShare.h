// The Mix Beats stage's side of sharing: its slots as a mix of monsters by their parts, the
// check against the monster content, and the rebuild that opens Mix Beats (through the home
// menu, as its button does) with the mix's unsaved monsters as guests of the palette and
// places them as taps and drops would. Owned by MixShare, whose fields it reads; main thread only.
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "game/monsters/DataMix.h"
#include "game/session/StageShare.h"

class GamePlayModeMixBeats;
class MenuGameController;
struct DataModeMixMonsters;

class BeatsStageShare final : public StageShare {
public:
    BeatsStageShare(StageShareHost& host, const grooble::Ref<GamePlayModeMixBeats>& beats,
                    const grooble::Ref<MenuGameController>& home)
        : host_(host), beats_(beats), home_(home) {}

    std::optional<mix_code::Mix> CurrentMix() const override;
    std::string Check(const mix_code::Mix& mix) const override;
    // `stageSlots`: the slots of the Mix Beats stage.
    static std::string Check(const mix_code::Mix& mix, const DataModeMixMonsters& content, size_t stageSlots);
    bool Open(const mix_code::Mix& mix) override;
    void Leave() override;
    size_t Slots() const;

    // A saved or shared monster as the code lists it, and back (parts at their rest places).
    static std::vector<mix_code::MonsterPick> PicksOf(const CharactersMixInfo& monster,
                                                      const DataModeMixMonsters& content);
    static CharactersMixInfo MonsterOf(const std::vector<mix_code::MonsterPick>& picks,
                                       const DataModeMixMonsters& content);

private:
    void Start(mix_code::Mix mix);
    grooble::Routine Rebuild(mix_code::Mix mix, int run);

    StageShareHost& host_;
    const grooble::Ref<GamePlayModeMixBeats>& beats_;
    const grooble::Ref<MenuGameController>& home_;
};
