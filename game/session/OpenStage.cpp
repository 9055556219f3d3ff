/*
 * Builds one OpenStage value from either stage, so that readers need not know which manager lies
 * behind it. AddSlots copies what both managers have in common, and each OpenStageOf passes it a
 * small function for the ids and names that differ. Slots, performers and configs are borrowed as
 * raw pointers; `leave` alone holds a Ref and tests it when called.
 */
#include "game/session/OpenStage.h"

#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage_core/GroobleLevelItem.h"
#include "game/stage_core/LevelAsset.h"
#include "game/ui/BackButton.h"
#include "game/ui/UIButton.h"

using namespace grooble;

namespace {

// What both managers share, through the stage cores.
template <class Manager, class Fill>
void AddSlots(const Manager& manager, OpenStage& out, Fill fill) {
    // Empty slots get an entry too, so an index in `slots` is the slot's position on the stage.
    for (auto* slot : manager.Slots()) {
        OpenStageSlot& s = out.slots.emplace_back();
        s.slot = &slot->gameObject();
        s.lock = slot->HeldLock();
        auto* p = slot->CurrentCharacterItemController();
        s.performer = p;
        s.configured = p && p->Config();
        // A performer can be present before its config is; its ids and name then stay empty, and
        // readers must test `configured` first.
        if (s.configured) fill(*p->Config(), s);
    }
    out.reset = manager.resetButton.Get();
    out.loopClock = manager.timeConditionReset.Get();
    out.preview = manager.playMusicMode == PlayMusicMode::Preview;
    out.resetting = manager.isResetting();
    // Slots are added one by one, so five slots for seven places counts as settling, and seven of
    // seven does not unless a reset is running.
    out.settling = out.resetting || manager.Slots().size() < manager.transformsSoundGamePlay.size();
}

}  // namespace

OpenStage OpenStageOf(GamePlayModeMixBeats& beats) {
    OpenStage s{.kind = mix_code::StageKind::Beats, .level = mix_code::kBeatsLevel, .place = "Mix Beats"};
    if (auto* m = beats.modeMixBeatsController.Get())
        AddSlots(*m, s, [](const CharactersMixInfo& c, OpenStageSlot& slot) {
            slot.monster = &c;
            slot.configId = std::to_string(c.id);
            slot.beat = c.soundID;
            slot.name = c.soundID + " monster";
        });
    // The first active back button that has a UIButton is used. If none is found `leave` stays
    // empty, so callers must test it before calling.
    for (BackButton* back : beats.gameObject().GetComponentsInChildren<BackButton>())
        if (auto* button = back->GetComponent<UIButton>(); button && back->gameObject().activeInHierarchy()) {
            Ref<UIButton> ref(button);
            s.leave = [ref] {
                if (ref) ref->ClickEvent.Invoke();
            };
            break;
        }
    return s;
}

OpenStage OpenStageOf(LoadLevelController& stage) {
    OpenStage s{.kind = mix_code::StageKind::Music};
    if (auto* m = stage.musicGameplayManager.Get()) {
        // A manager without a level gives the place "Music" and an empty level id, though its
        // slots are still listed.
        s.place = m->_levelData ? m->_levelData->title : "Music";
        if (m->_levelData) s.level = m->_levelData->modeId;
        AddSlots(*m, s, [](const GroobleLevelItem& c, OpenStageSlot& slot) {
            slot.character = &c;
            slot.configId = c.id;
            slot.name = c.name.empty() ? c.id : c.name;
        });
    }
    Ref<LoadLevelController> ref(&stage);
    s.leave = [ref] {
        if (ref) ref->OnBackMenuHandler();
    };
    return s;
}

std::optional<OpenStage> FindOpenStage(Engine& e) {
    if (auto* beats = e.FindObjectOfType<GamePlayModeMixBeats>()) return OpenStageOf(*beats);
    if (auto* stage = e.FindObjectOfType<LoadLevelController>()) return OpenStageOf(*stage);
    return std::nullopt;
}
