/*
 * Reads the open music stage into a mix and puts a mix back onto it. CurrentMix takes the slots
 * from OpenStageOf; Open looks up the level, checks the mix and hands it to Start, which takes a
 * run number from the host, opens the level and launches the Rebuild coroutine. Rebuild waits for
 * the slots to appear, fills them from left to right and presses mute and preview last. It indexes
 * levelItems without a bounds test of its own, so each path into Start has to go through Check
 * first.
 */
#include "game/session/MusicStageShare.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/menus/GameMenuController.h"
#include "game/menus/ModePlayGameController.h"
#include "game/session/OpenStage.h"
#include "game/session/StageRebuild.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/StageContent.h"

using namespace grooble;
using namespace stage_rebuild;
using mix_code::Mix;
using mix_code::MixSlot;
using mix_code::StageKind;

// None unless the stage is active and has both a level and a manager. Gaps are kept: characters in
// slots 1 and 3 of seven give three entries, the middle one unfilled, and the four empty slots
// after them are dropped.
std::optional<Mix> MusicStageShare::CurrentMix() const {
    LoadLevelController* s = stage_.Get();
    if (!s || !s->gameObject().activeInHierarchy() || !s->levelDataDefault) return std::nullopt;
    const LevelAsset& level = *s->levelDataDefault;
    if (!s->musicGameplayManager.Get()) return std::nullopt;
    Mix mix{.stage = StageKind::Music, .level = level.modeId};
    for (const OpenStageSlot& slot : OpenStageOf(*s).slots) {
        MixSlot& entry = mix.slots.emplace_back();
        // The lock carries the mix entry it was made for, so a stage read before the ad is watched
        // still includes the locked character with its mute and preview flags.
        if (slot.lock) {
            entry = slot.lock->entry;
            continue;
        }
        if (!slot.configured) continue;
        // A mix names a character by its index in levelItems, found here by address. The index is
        // stored in a uint8_t, so the list must stay within 256 items for it to read back
        // unchanged.
        for (size_t i = 0; i < level.levelItems.size(); ++i)
            if (level.levelItems[i].get() == slot.character) {
                entry = {.filled = true,
                         .muted = slot.performer->IsMuted(),
                         .preview = slot.performer->IsPreview(),
                         .character = uint8_t(i)};
                break;
            }
    }
    DropTrailingEmpties(mix);
    return mix;
}

MusicStageShare::LevelLookup MusicStageShare::FindLevel(const std::string& modeId) const {
    LevelLookup out;
    // When findLevel_ is set its answer is final, even a null one, and `button` stays null, so
    // Open then refuses at once and does not wait for content.
    if (findLevel_) {
        out.level = findLevel_(modeId);
        return out;
    }
    GameMenuController* menu = levelMenu_.Get();
    if (!menu) return out;
    Engine& e = host_.ShareEngine();
    for (const auto& ref : menu->modePlayGameControllers) {
        ModePlayGameController* b = ref.Get();
        if (!b || !b->dataMode || b->dataMode->modeId != modeId) continue;
        out.button = b;
        // A menuOnly entry identifies the level but is not used for checking a mix. The whole
        // asset is loaded from levelPath once its content is ready; until then `level` stays null
        // beside a set `button`, which Open takes as a reason to wait.
        if (!b->dataMode->menuOnly) out.level = b->dataMode;
        else if (StageContent::LevelContentReady(e, modeId)) {
            StageContent::EnsureAtlases(e);
            out.level = AssetCatalogue::Of(e).Load<LevelAsset>(b->levelPath);
        }
        break;
    }
    return out;
}

std::string MusicStageShare::Check(const Mix& mix) const {
    const LevelLookup found = FindLevel(mix.level);
    if (!found.level) return "This mix needs the level \"" + mix.level + "\", which this game does not have.";
    return Check(mix, *found.level);
}

// Gives the first problem found as a sentence for the player: the slot count, then each
// character's range and repeats, then the number of solos.
std::string MusicStageShare::Check(const Mix& mix, const LevelAsset& level) const {
    const std::string name = level.title.empty() ? level.modeId : level.title;
    // With no manager to ask, `slots` stays at the mix's own size and the count test below passes.
    size_t slots = mix.slots.size();
    if (LoadLevelController* s = stage_.Get())
        if (MusicGameplayManager* m = s->musicGameplayManager.Get())
            slots = (level.isUsingForm2 ? m->transformsGamePlayForm2 : m->transformsGamePlayForm1).size();
    if (mix.slots.size() > slots)
        return "This mix uses " + std::to_string(mix.slots.size()) + " slots, but " + name + " has " +
               std::to_string(slots) + ".";
    std::vector<bool> seen(level.levelItems.size(), false);
    int previews = 0;
    for (const MixSlot& s : mix.slots) {
        if (!s.filled) continue;
        // The range test must come before `seen` and levelItems are indexed with the same value.
        // The message counts from 1: index 9 in a level of nine items is reported as character 10.
        if (s.character >= level.levelItems.size())
            return "This mix names character " + std::to_string(s.character + 1) + " of " + name +
                   ", which this game does not have.";
        if (seen[s.character]) {
            const GroobleLevelItem& twice = *level.levelItems[s.character];
            return "This mix puts " + (twice.name.empty() ? twice.id : twice.name) + " on the stage twice.";
        }
        seen[s.character] = true;
        previews += s.preview;
    }
    if (previews > 1) return "This mix has more than one performer on solo.";
    return {};
}

// True means that the mix was started or is waiting for its content, so a refusal can still follow
// from the wait's callback.
bool MusicStageShare::Open(const Mix& mix) {
    LevelLookup found = FindLevel(mix.level);
    if (!found.level && !found.button) {
        host_.Refuse("This mix needs the level \"" + mix.level + "\", which this game does not have.");
        return false;
    }
    if (!found.level) {
        // The level's content is still on its way: wait for it (the player may cancel) and
        // check the mix against it before anything on the stage changes.
        ContentWaitOverlay* overlay = found.button->waitOverlay.Get();
        if (!overlay) {
            host_.Refuse("The level \"" + mix.level + "\" is not here yet. Try again in a moment.");
            return false;
        }
        const std::string title = found.button->dataMode->title.empty() ? mix.level : found.button->dataMode->title;
        // The callback may run after this call has returned, so it keeps its own copy of the mix
        // and touches `this` only once the owning component is known to be alive. Level and mix
        // are looked up and checked here because neither could be done in full before the content
        // arrived.
        overlay->Wait(mix.level, title, [this, owner = Ref<const Object>(&host_.ShareOwner()), mix] {
            if (!owner.IsAlive()) return;
            LevelLookup again = FindLevel(mix.level);
            if (!again.level) return host_.Refuse("The level \"" + mix.level + "\" could not be loaded.");
            if (std::string bad = Check(mix, *again.level); !bad.empty()) return host_.Refuse(bad);
            Start(mix, again.level);
        });
        return true;
    }
    if (std::string bad = Check(mix, *found.level); !bad.empty()) {
        host_.Refuse(bad);
        return false;
    }
    Start(mix, found.level);
    return true;
}

// The back handler runs only when the stage object is active; a closed stage is left as it is.
void MusicStageShare::Leave() {
    if (LoadLevelController* s = stage_.Get(); s && s->gameObject().activeSelf()) s->OnBackMenuHandler();
}

// True says that the mix belongs to the open level, not that it was placed: a mix that fails its
// check is refused here and still returns true.
bool MusicStageShare::ContinueOnOpenLevel(const Mix& mix) {
    LoadLevelController* s = stage_.Get();
    if (mix.stage != StageKind::Music || !s || !s->gameObject().activeInHierarchy() || !s->levelDataDefault ||
        s->levelDataDefault->modeId != mix.level)
        return false;
    if (std::string bad = Check(mix, *s->levelDataDefault); !bad.empty()) host_.Refuse(bad);
    else Start(mix, s->levelDataDefault, false);
    return true;
}

void MusicStageShare::Start(Mix mix, const LevelAsset* level, bool reopen) {
    const int run = host_.BeginRebuild(StageKind::Music);
    // Nothing to open here: the level is already on the stage, and Rebuild waits for any slots
    // still to come. Otherwise the level menu opens the level, and the stage's own load is used
    // only when there is no menu.
    if (!reopen) {
    } else if (GameMenuController* menu = levelMenu_.Get()) {
        menu->OnSelectModeGamePlayHandler(level);
    } else if (LoadLevelController* s = stage_.Get()) {
        s->OnLoadGamePlay(level);
    }
    host_.RunRebuild(Rebuild(std::move(mix), level, run));
}

// The coroutine outlives the Start call, so it owns its copy of the mix. `level` is a plain
// pointer, followed only after the stage is seen to have that same level open.
Routine MusicStageShare::Rebuild(Mix mix, const LevelAsset* level, int run) {
    LoadLevelController* s = stage_.Get();
    MusicGameplayManager* manager = s ? s->musicGameplayManager.Get() : nullptr;
    if (!manager) {
        host_.AbandonRebuild();
        co_return;
    }
    Engine& e = host_.ShareEngine();
    Ref<LoadLevelController> stageRef(s);
    Ref<MusicGameplayManager> managerRef(manager);
    const double deadline = e.time().unscaledTime + kRebuildWaitSeconds;
    // Every slot has appeared (one every 0.2 s) on this level's open stage.
    auto ready = [&] {
        return stageRef && managerRef && stageRef->gameObject().activeInHierarchy() &&
               stageRef->levelDataDefault == level &&
               managerRef->Slots().size() == managerRef->transformsSoundGamePlay.size();
    };
    // The player may leave, or open another level, before the slots are all there.
    auto gone = [&] {
        return !stageRef || !managerRef || !stageRef->gameObject().activeInHierarchy() ||
               stageRef->levelDataDefault != level;
    };
    // Ends on whichever comes first: slots complete, stage left or changed, a newer rebuild, or
    // the deadline.
    co_await WaitUntil([&] { return ready() || gone() || !host_.IsNewest(run) || e.time().unscaledTime > deadline; });
    // Must be tested before anything else: the host's rebuild state now belongs to the newer run,
    // so this one ends without calling FinishRebuild or AbandonRebuild.
    if (!host_.IsNewest(run)) co_return;
    if (!ready()) {
        host_.AbandonRebuild();
        co_return;
    }
    std::vector<SoundGameplayItem*> slots = managerRef->Slots();
    auto entryOf = [&](const GroobleLevelItem* item) -> LevelItem* {
        for (LevelItem* entry : stageRef->Items())
            if (entry->currentData == item) return entry;
        return nullptr;
    };
    // A tap fills the first free slot: it is the tap's place when no gap comes before `slot`.
    auto place = [](LevelItem& entry, SoundGameplayItem& slot, const std::vector<SoundGameplayItem*>& all) {
        // For a mix with characters in slots 1 and 3, the first goes in by a tap. The first free
        // slot is then 2, where a tap would land, so the second is dropped on slot 3 instead.
        if (FirstFreeSlot(all) == &slot) entry.OnClickItemDrag();
        else {
            entry.OnDropFillObjectHandler(&slot.gameObject());
            entry.OnChangeOnOff(false);
        }
    };
    // The order from left to right matters: slots filled or locked earlier no longer count as
    // free, so a mix without gaps goes in by taps alone.
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i) {
        const MixSlot& m = mix.slots[i];
        if (!m.filled) continue;
        const GroobleLevelItem* item = level->levelItems[m.character].get();
        LevelItem* entry = entryOf(item);
        // A character without an entry in the stage's list is skipped; its slot stays empty and
        // the others still go in.
        if (!entry) continue;
        // The lock keeps the slot taken, so later characters do not slide into it. `place` is
        // passed along to run after the ad, when it judges the free slots as they are then.
        if (entry->isLocked()) {
            HoldBehindLock(
                e, *slots[i], m, item->id, *entry, managerRef, [](LevelItem& x) { x.OnRewardCallBack(); }, place);
            continue;
        }
        place(*entry, *slots[i], slots);
    }
    // Comes last because it presses buttons on performers already placed; slots without one, such
    // as those behind a lock, are passed over.
    ApplyMuteAndPreview(mix, slots);
    host_.FinishRebuild();
}
