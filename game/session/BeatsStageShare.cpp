/*
 * Turns the open Mix Beats stage into a shareable Mix and rebuilds a stage from one. CurrentMix
 * reads the slots and stores each monster as indexes into the content's part lists; MonsterOf
 * turns the indexes back into names. Open validates with Check, at once or after the content has
 * loaded, then Start prepares the palette and opens or restarts the mode, and the Rebuild
 * coroutine places the monsters once the slots exist. The host's run number ties these steps
 * together, so a newer rebuild makes an older one stop.
 */
#include "game/session/BeatsStageShare.h"

#include <algorithm>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/SceneSingleton.h"
#include "game/menus/MenuGameController.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/MixCharacterLocalData.h"
#include "game/monsters/MonsterContent.h"
#include "game/session/OpenStage.h"
#include "game/session/StageRebuild.h"
#include "game/stage_core/ContentWaitOverlay.h"

using namespace grooble;
using namespace stage_rebuild;
using mix_code::Mix;
using mix_code::MixSlot;
using mix_code::MonsterPick;
using mix_code::StageKind;

namespace {

const DataPartCharacter* StepOf(const DataModeMixMonsters& content, ObjectState type) {
    for (const DataPartCharacter& step : content.dataParts)
        if (step.partDataMain.idPart == type) return &step;
    return nullptr;
}

// Ids are ignored: two monsters are the same when their beat and parts match. With equal sizes,
// finding each part of a in b is enough to rule out extras in b.
bool SameMonster(const CharactersMixInfo& a, const CharactersMixInfo& b) {
    if (a.soundID != b.soundID || a.partsCharacters.size() != b.partsCharacters.size()) return false;
    for (const auto& [type, part] : a.partsCharacters) {
        auto it = b.partsCharacters.find(type);
        if (it == b.partsCharacters.end() || it->second.partName != part.partName) return false;
    }
    return true;
}

// The part names of a monster's picks that are ad-locked for this player.
std::vector<std::string> LockedParts(Engine& e, const std::vector<MonsterPick>& picks,
                                     const DataModeMixMonsters& content) {
    std::vector<std::string> out;
    PlayerPrefs& prefs = PlayerPrefs::Of(e);
    for (const MonsterPick& p : picks) {
        const DataPartCharacter* step = StepOf(content, ObjectState(p.partType));
        if (!step || p.choice >= step->partsDataDecor.size()) continue;
        const PartElementData& choice = step->partsDataDecor[p.choice];
        if (choice.isActiveAds && !prefs.HasKey(choice.partName)) out.push_back(choice.partName);
    }
    return out;
}

// A monster held behind a lock on the stage is locked in the palette too, so the player sees
// one monster one way: either ad unlocks its parts, lifts both locks and fills the held slot
// (while the slot still waits for it).
void LockPaletteEntryToo(Engine& e, SlotAdLock& held, ItemCharacterMix& entry,
                         std::function<void(ItemCharacterMix&)> unlock) {
    SlotAdLock* made = MakeSlotAdLock(e, entry.gameObject(), {0, 0});
    if (!made) return;
    SlotAdLock& shown = *made;
    shown.entry = held.entry;
    shown.characterId = held.characterId;
    // Refs, because either lock may be gone by the time the other's ad ends.
    Ref<SlotAdLock> heldRef(&held), shownRef(&shown);
    Ref<ItemCharacterMix> entryRef(&entry);
    // Copied before held.onRewarded is replaced below: both new handlers need the original, and
    // reading it later would make the held handler call itself.
    std::function<void()> fillSlot = held.onRewarded;
    held.onRewarded = [fillSlot, shownRef] {
        if (shownRef) shownRef->engine().Destroy(&shownRef->gameObject());
        if (fillSlot) fillSlot();
    };
    shown.onRewarded = [fillSlot, heldRef, shownRef, entryRef, unlock] {
        if (shownRef) shownRef->engine().Destroy(&shownRef->gameObject());
        // If the held lock is gone, its slot no longer waits, so only the parts are unlocked and
        // nothing is placed.
        if (heldRef) {
            if (fillSlot) fillSlot();  // releases the held slot's lock and places the monster there
        } else if (entryRef) {
            unlock(*entryRef);
        }
    };
}

}  // namespace

std::optional<Mix> BeatsStageShare::CurrentMix() const {
    GamePlayModeMixBeats* b = beats_.Get();
    if (!b || !b->isOpen()) return std::nullopt;
    Mix mix{.stage = StageKind::Beats, .level = mix_code::kBeatsLevel};
    const DataModeMixMonsters* content = MonsterContent::Mode(host_.ShareEngine());
    // An open stage without its controller or content still gives a mix, with no slots; nullopt is
    // kept for a stage that is not open.
    if (!b->modeMixBeatsController.Get() || !content) return mix;
    for (const OpenStageSlot& slot : OpenStageOf(*b).slots) {
        // Added before the checks below, so an empty slot still takes its place: monsters in slots
        // 0 and 2 stay at 0 and 2.
        MixSlot& entry = mix.slots.emplace_back();
        if (slot.lock) {
            // A monster still waiting behind its ad is shared from the entry its lock holds, not
            // lost.
            entry = slot.lock->entry;
            continue;
        }
        if (!slot.configured) continue;
        entry = {.filled = true,
                 .muted = slot.performer->IsMuted(),
                 .preview = slot.performer->IsPreview(),
                 .monster = PicksOf(*slot.monster, *content)};
    }
    DropTrailingEmpties(mix);
    return mix;
}

// Looks up each name's index in its step; the beat is handled as one more part, of type Music. A
// name the content lacks yields no pick.
std::vector<MonsterPick> BeatsStageShare::PicksOf(const CharactersMixInfo& monster,
                                                  const DataModeMixMonsters& content) {
    std::vector<MonsterPick> picks;
    auto add = [&](ObjectState type, const std::string& name) {
        const DataPartCharacter* step = StepOf(content, type);
        if (!step) return;
        for (size_t i = 0; i < step->partsDataDecor.size(); ++i)
            if (step->partsDataDecor[i].partName == name) {
                picks.push_back({uint8_t(type), uint8_t(i)});
                return;
            }
    };
    for (const auto& [type, part] : monster.partsCharacters) add(type, part.partName);
    add(ObjectState::Music, monster.soundID);
    // One order for one monster, so the same stage always gives the same code.
    std::sort(picks.begin(), picks.end(),
              [](const MonsterPick& a, const MonsterPick& b) { return a.partType < b.partType; });
    return picks;
}

// The reverse of PicksOf: choice 2 of a step becomes the name of its third part, and a Music pick
// goes to soundID. Unknown picks are skipped, and the id is left for the caller to set.
CharactersMixInfo BeatsStageShare::MonsterOf(const std::vector<MonsterPick>& picks,
                                             const DataModeMixMonsters& content) {
    CharactersMixInfo m;
    for (const MonsterPick& p : picks) {
        const DataPartCharacter* step = StepOf(content, ObjectState(p.partType));
        if (!step || p.choice >= step->partsDataDecor.size()) continue;
        const std::string& name = step->partsDataDecor[p.choice].partName;
        if (ObjectState(p.partType) == ObjectState::Music) {
            m.soundID = name;
            continue;
        }
        PartCharacterInfo& part = m.partsCharacters[ObjectState(p.partType)];
        part.partType = ObjectState(p.partType);
        part.partName = name;
    }
    return m;
}

std::string BeatsStageShare::Check(const Mix& mix) const {
    const DataModeMixMonsters* content = MonsterContent::Mode(host_.ShareEngine());
    if (!content) return "The monsters are not here yet. Try again in a moment.";
    return Check(mix, *content, Slots());
}

// An empty text means the mix can be opened; otherwise the first problem found is returned for the
// player. The slot count is checked before the monsters, and MonsterOf runs only after a monster's
// picks were found in the content.
std::string BeatsStageShare::Check(const Mix& mix, const DataModeMixMonsters& content, size_t stageSlots) {
    if (mix.slots.size() > stageSlots)
        return "This mix uses " + std::to_string(mix.slots.size()) + " slots, but Mix Beats has " +
               std::to_string(stageSlots) + ".";
    int previews = 0;
    std::vector<CharactersMixInfo> seen;
    for (const MixSlot& s : mix.slots) {
        if (!s.filled) continue;
        int beats = 0;
        for (const MonsterPick& p : s.monster) {
            const DataPartCharacter* step = StepOf(content, ObjectState(p.partType));
            if (!step || p.choice >= step->partsDataDecor.size())
                return "This mix has a monster part this game does not have.";
            // Adds 1 for a Music pick, so a monster with none or two fails the test below.
            beats += ObjectState(p.partType) == ObjectState::Music;
        }
        if (beats != 1) return "This mix has a monster without exactly one beat.";
        // One palette entry stands for one monster: placed twice it would play in two slots.
        CharactersMixInfo monster = MonsterOf(s.monster, content);
        if (std::any_of(seen.begin(), seen.end(), [&](const CharactersMixInfo& m) { return SameMonster(m, monster); }))
            return "This mix puts one monster on the stage twice.";
        seen.push_back(std::move(monster));
        previews += s.preview;
    }
    if (previews > 1) return "This mix has more than one performer on solo.";
    return {};
}

// Falls back to the format's limit while there is no stage controller to count.
size_t BeatsStageShare::Slots() const {
    if (GamePlayModeMixBeats* b = beats_.Get())
        if (CharactersModeMixBeatsController* m = b->modeMixBeatsController.Get())
            return m->transformsSoundGamePlay.size();
    return mix_code::kMaxSlots;
}

// True means the mix was accepted or is waiting for content, not that the stage is open; a refusal
// can still come after the wait.
bool BeatsStageShare::Open(const Mix& mix) {
    GamePlayModeMixBeats* b = beats_.Get();
    if (!b) {
        host_.Refuse("This game has no Mix Beats stage to open the mix on.");
        return false;
    }
    if (const DataModeMixMonsters* content = MonsterContent::Mode(host_.ShareEngine())) {
        if (std::string bad = Check(mix, *content, Slots()); !bad.empty()) {
            host_.Refuse(bad);
            return false;
        }
        Start(mix);
        return true;
    }
    ContentWaitOverlay* overlay = b->waitOverlay.Get();
    if (!overlay) {
        host_.Refuse("The monsters are not here yet. Try again in a moment.");
        return false;
    }
    // The host's owner may be destroyed during the wait, so it is tested before anything else is
    // touched; mix is copied because the caller's reference may be gone by then.
    overlay->Wait(MonsterContent::kGroup, "Mix Beats", [this, owner = Ref<const Object>(&host_.ShareOwner()), mix] {
        if (!owner.IsAlive()) return;
        const DataModeMixMonsters* content = MonsterContent::Mode(host_.ShareEngine());
        if (!content) return host_.Refuse("The monsters could not be loaded.");
        if (std::string bad = Check(mix, *content, Slots()); !bad.empty()) return host_.Refuse(bad);
        Start(mix);
    });
    return true;
}

void BeatsStageShare::Leave() {
    if (GamePlayModeMixBeats* b = beats_.Get(); b && b->isOpen()) b->OnHideMode();
}

void BeatsStageShare::Start(Mix mix) {
    GamePlayModeMixBeats* b = beats_.Get();
    const DataModeMixMonsters* content = MonsterContent::Mode(host_.ShareEngine());
    if (!b || !content) return;
    // Monsters the player has not saved join the palette for this visit.
    std::vector<CharactersMixInfo> saved;
    if (auto* data = DesignPattern::SceneSingleton<GameDataController>::Instance())
        if (MixCharacterLocalData* record = data->MixCharacterLocalDataSave()) saved = record->OnGetCharacterMix();
    std::vector<CharactersMixInfo> guests;
    int32_t nextId = -1;  // below every saved id, so a guest's preview key is its own
    for (const MixSlot& s : mix.slots) {
        if (!s.filled) continue;
        CharactersMixInfo m = MonsterOf(s.monster, *content);
        auto known = [&](const std::vector<CharactersMixInfo>& list) {
            return std::any_of(list.begin(), list.end(), [&](const CharactersMixInfo& x) { return SameMonster(x, m); });
        };
        if (known(saved) || known(guests)) continue;
        m.id = nextId--;
        guests.push_back(std::move(m));
    }
    const int run = host_.BeginRebuild(StageKind::Beats);
    // Handed over before the mode opens or restarts, because Rebuild finds a monster only through
    // the palette's lstItems.
    b->guests = std::move(guests);
    // An open stage restarts in place; a closed one goes through the home menu's own handler when
    // there is a menu.
    if (b->isOpen()) b->OnReStartNewGame();
    else if (MenuGameController* h = home_.Get()) h->OnClickMixBeatsHandler();
    else b->OnReStartNewGame();
    host_.RunRebuild(Rebuild(std::move(mix), run));
}

// The mix is taken by value: the coroutine can still be suspended after Start returns, so a
// reference would dangle.
Routine BeatsStageShare::Rebuild(Mix mix, int run) {
    Engine& e = host_.ShareEngine();
    Ref<GamePlayModeMixBeats> mode(beats_.Get());
    CharactersModeMixBeatsController* m = mode ? mode->modeMixBeatsController.Get() : nullptr;
    const DataModeMixMonsters* content = MonsterContent::Mode(e);
    if (!m || !content) {
        host_.AbandonRebuild();
        co_return;
    }
    Ref<CharactersModeMixBeatsController> managerRef(m);
    // Unscaled time, so a paused or slowed game cannot hold the deadline back.
    const double deadline = e.time().unscaledTime + kRebuildWaitSeconds;
    // The slot count must match the transform count: with 7 transforms and only 4 slots made,
    // placement waits.
    auto ready = [&] {
        return mode && managerRef && mode->isOpen() &&
               managerRef->Slots().size() == managerRef->transformsSoundGamePlay.size();
    };
    auto gone = [&] { return !mode || !managerRef || !mode->isOpen(); };
    co_await WaitUntil([&] { return ready() || gone() || !host_.IsNewest(run) || e.time().unscaledTime > deadline; });
    // A newer run has taken over the host's rebuild, so this one leaves without abandoning it.
    if (!host_.IsNewest(run)) co_return;
    if (!ready()) {
        host_.AbandonRebuild();
        co_return;
    }
    std::vector<SoundMixItem*> slots = managerRef->Slots();
    auto entryOf = [&](const CharactersMixInfo& wanted) -> ItemCharacterMix* {
        for (const auto& ref : mode->lstItems)
            if (ItemCharacterMix* x = ref.Get();
                x && x->charactersMixInfo && SameMonster(*x->charactersMixInfo, wanted))
                return x;
        return nullptr;
    };
    // A click is used only when the target is the first free slot; otherwise the drop names the
    // slot. With monsters for slots 0 and 2, slot 0 is clicked, then slot 1 is the first free, so
    // slot 2 takes the drop.
    auto place = [](ItemCharacterMix& entry, SoundMixItem& slot, const std::vector<SoundMixItem*>& all) {
        if (FirstFreeSlot(all) == &slot) {
            entry.OnClickItem();
            return;
        }
        entry.OnDropFillObjectHandler(&slot.gameObject());
        if (DraggableComponent* icon = entry.iconDrag.Get(); icon && slot.CurrentCharacterItemController())
            icon->gameObject().SetActive(false);
    };
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i) {
        const MixSlot& s = mix.slots[i];
        if (!s.filled) continue;
        ItemCharacterMix* entry = entryOf(MonsterOf(s.monster, *content));
        // No palette entry matches, so this slot stays empty and the rest go on.
        if (!entry) continue;
        if (std::vector<std::string> locked = LockedParts(e, s.monster, *content); !locked.empty()) {
            // The monster's ad-locked parts unlock as the picker's ads unlock them.
            auto unlock = [locked](ItemCharacterMix& x) {
                PlayerPrefs& prefs = PlayerPrefs::Of(x.engine());
                for (const std::string& part : locked) prefs.SetInt(part, 1);
                prefs.Save();
            };
            // Only the first locked part is named to the lock, while unlock marks every one of
            // them. place goes along so that the slot can be filled later in the same way as an
            // unlocked one.
            if (SlotAdLock* held = HoldBehindLock(e, *slots[i], s, locked.front(), *entry, managerRef, unlock, place))
                LockPaletteEntryToo(e, *held, *entry, unlock);
            continue;
        }
        place(*entry, *slots[i], slots);
    }
    // Runs after the loop, when the performers it acts on are in their slots.
    ApplyMuteAndPreview(mix, slots);
    host_.FinishRebuild();
}
