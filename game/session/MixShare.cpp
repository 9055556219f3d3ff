#include "game/session/MixShare.h"

#include <algorithm>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Services.h"
#include "game/beat_mixer/CharacterMixController.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/beat_mixer/SoundMixItem.h"
#include "game/foundation/GameDataController.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/monsters/MixCharacterLocalData.h"
#include "game/stage_core/ContentWaitOverlay.h"
#include "game/menus/GameMenuController.h"
#include "game/menus/MenuGameController.h"
#include "game/menus/ModePlayGameController.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/MonsterContent.h"
#include "game/session/MixPopup.h"
#include "game/session/OpenStage.h"
#include "game/stage/CharacterItemController.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage/LoadLevelController.h"
#include "game/stage/MusicGameplayManager.h"
#include "game/stage_core/SlotAdLock.h"
#include "game/stage/SoundGameplayItem.h"
#include "game/stage_core/StageContent.h"
#include "game/ui/PopupUI.h"

using namespace grooble;
using mix_code::Mix;
using mix_code::MixSlot;
using mix_code::MonsterPick;
using mix_code::StageKind;

namespace {

// Codes asked for before the game scene runs, oldest first.
struct PendingMixCodes {
    std::vector<std::string> texts;
};

constexpr const char* kShareTitle = "Grooble Mix";
// The ad lock covers the slot's placeholder (a child of the slot).
template <class Slot>
Vec2 LockPlace(Slot& slot) {
    GameObject* p = slot.defaultSound.Get();
    return p && p->transform().isRect ? p->rect().anchoredPosition : Vec2{0, 0};
}

const DataPartCharacter* StepOf(const DataModeMixMonsters& content, ObjectState type) {
    for (const DataPartCharacter& step : content.dataParts)
        if (step.partDataMain.idPart == type) return &step;
    return nullptr;
}

bool SameMonster(const CharactersMixInfo& a, const CharactersMixInfo& b) {
    if (a.soundID != b.soundID || a.partsCharacters.size() != b.partsCharacters.size()) return false;
    for (const auto& [type, part] : a.partsCharacters) {
        auto it = b.partsCharacters.find(type);
        if (it == b.partsCharacters.end() || it->second.partName != part.partName) return false;
    }
    return true;
}

// The part names of a monster's picks that are ad-locked for this player.
std::vector<std::string> LockedParts(Engine& e, const std::vector<MonsterPick>& picks, const DataModeMixMonsters& content) {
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

void DropTrailingEmpties(Mix& mix) {
    while (!mix.slots.empty() && !mix.slots.back().filled) mix.slots.pop_back();
}

// The first slot a tap would fill: empty and not held for a locked character.
template <class Slot>
Slot* FirstFreeSlot(const std::vector<Slot*>& all) {
    for (Slot* x : all)
        if (!x->CurrentCharacterItemController() && !x->HeldLock()) return x;
    return nullptr;
}

// The ad lock's look comes from its template, built above this folder.
SlotAdLock* MakeSlotAdLock(Engine& e, GameObject& parent, Vec2 at) {
    GameObject* g = e.Instantiate(SlotAdLock::kTemplate, &parent);
    SlotAdLock* lock = g ? g->GetComponent<SlotAdLock>() : nullptr;
    if (!lock) return nullptr;  // the engine has logged the missing template
    g->SetName("AdLock");
    g->rect().anchoredPosition = at;
    return lock;
}

// Holds `slot` behind the ad lock of `characterId`. After the rewarded ad `unlock` runs and
// `place` puts the entry there, while entry, slot and stage are all still there.
template <class Entry, class Slot, class Manager, class Unlock, class Place>
SlotAdLock* HoldBehindLock(Engine& e, Slot& slot, const MixSlot& m, const std::string& characterId, Entry& entry,
                           Ref<Manager> managerRef, Unlock unlock, Place place) {
    SlotAdLock* made = MakeSlotAdLock(e, slot.gameObject(), LockPlace(slot));
    if (!made) return nullptr;
    SlotAdLock& lock = *made;
    lock.entry = m;
    lock.characterId = characterId;
    Ref<Entry> entryRef(entry);
    Ref<Slot> slotRef(slot);
    lock.onRewarded = [entryRef, slotRef, managerRef, unlock, place] {
        if (!entryRef || !slotRef || !managerRef) return;
        unlock(*entryRef);
        slotRef->ReleaseLock();
        place(*entryRef, *slotRef, managerRef->Slots());
    };
    slot.adLock = &lock;
    return &lock;
}

// A monster held behind a lock on the stage is locked in the palette too, so the player sees
// one monster one way: either ad unlocks its parts, lifts both locks and fills the held slot
// (while the slot still waits for it).
void LockPaletteEntryToo(Engine& e, SlotAdLock& held, ItemCharacterMix& entry, std::function<void(ItemCharacterMix&)> unlock) {
    SlotAdLock* made = MakeSlotAdLock(e, entry.gameObject(), {0, 0});
    if (!made) return;
    SlotAdLock& shown = *made;
    shown.entry = held.entry;
    shown.characterId = held.characterId;
    Ref<SlotAdLock> heldRef(&held), shownRef(&shown);
    Ref<ItemCharacterMix> entryRef(&entry);
    std::function<void()> fillSlot = held.onRewarded;
    held.onRewarded = [fillSlot, shownRef] {
        if (shownRef) shownRef->engine().Destroy(&shownRef->gameObject());
        if (fillSlot) fillSlot();
    };
    shown.onRewarded = [fillSlot, heldRef, shownRef, entryRef, unlock] {
        if (shownRef) shownRef->engine().Destroy(&shownRef->gameObject());
        if (heldRef) {
            if (fillSlot) fillSlot();  // releases the held slot's lock and places the monster there
        } else if (entryRef) {
            unlock(*entryRef);
        }
    };
}

// Mute and preview through the performers' own buttons, as a player would press them; a
// previewed slot is not muted first (preview already silences the others).
template <class Slots>
void ApplyMuteAndPreview(const Mix& mix, const Slots& slots) {
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i)
        if (auto* c = slots[i]->CurrentCharacterItemController(); c && mix.slots[i].muted && !mix.slots[i].preview)
            c->OnClickMuteButton();
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i)
        if (auto* c = slots[i]->CurrentCharacterItemController(); c && mix.slots[i].preview)
            c->OnClickPreviewButton();
}

}  // namespace

void MixShare::Request(Engine& engine, std::string text) { engine.Singleton<PendingMixCodes>().texts.push_back(std::move(text)); }

void MixShare::Start() {
    Ref<MixShare> self(this);
    auto bind = [self](UIButton* b) {
        if (b) b->SetUpEvent([self] {
            if (self.IsAlive()) self->Share();
        }, true);
    };
    if (LoadLevelController* s = stage.Get()) bind(s->btnShare.Get());
    if (GamePlayModeMixBeats* b = beats.Get()) bind(b->btnShare.Get());
}

void MixShare::OnEnable() {
    stageOpenedSub_ = Observer::Instance().Subscribe(ObserverKey::STAGE_OPENED, this, &MixShare::OnStageOpenedTopic);
    keeper_.Listen(*this);
    keeper_.Keep();  // what changed while it was not listening
}

void MixShare::OnDisable() {
    stageOpenedSub_.Reset();
    keeper_.Stop();
}

void MixShare::OnStageOpenedTopic(const ObserverData& level) {
    if (const auto* id = std::any_cast<std::string>(&level)) OnStageOpened(*id);
}

void MixShare::Update() {
    auto& pending = engine().Singleton<PendingMixCodes>().texts;
    if (!pending.empty()) {
        std::vector<std::string> texts;
        texts.swap(pending);
        for (const std::string& t : texts) Open(t);
    }
}

// --- the stage as a mix ---------------------------------------------------------------------

std::optional<Mix> MixShare::CurrentMix() const {
    LoadLevelController* s = stage.Get();
    if (s && s->gameObject().activeInHierarchy() && s->levelDataDefault) {
        const LevelAsset& level = *s->levelDataDefault;
        if (!s->musicGameplayManager.Get()) return std::nullopt;
        Mix mix{.stage = StageKind::Music, .level = level.modeId};
        for (const OpenStageSlot& slot : OpenStageOf(*s).slots) {
            MixSlot& entry = mix.slots.emplace_back();
            if (slot.lock) {
                entry = slot.lock->entry;
                continue;
            }
            if (!slot.configured) continue;
            for (size_t i = 0; i < level.levelItems.size(); ++i)
                if (level.levelItems[i].get() == slot.character) {
                    entry = {.filled = true, .muted = slot.performer->IsMuted(), .preview = slot.performer->IsPreview(),
                             .character = uint8_t(i)};
                    break;
                }
        }
        DropTrailingEmpties(mix);
        return mix;
    }
    GamePlayModeMixBeats* b = beats.Get();
    if (b && b->isOpen()) {
        Mix mix{.stage = StageKind::Beats, .level = mix_code::kBeatsLevel};
        const DataModeMixMonsters* content = MonsterContent::Mode(const_cast<Engine&>(engine()));
        if (!b->modeMixBeatsController.Get() || !content) return mix;
        for (const OpenStageSlot& slot : OpenStageOf(*b).slots) {
            MixSlot& entry = mix.slots.emplace_back();
            if (slot.lock) {
                entry = slot.lock->entry;
                continue;
            }
            if (!slot.configured) continue;
            entry = {.filled = true, .muted = slot.performer->IsMuted(), .preview = slot.performer->IsPreview(),
                     .monster = PicksOf(*slot.monster, *content)};
        }
        DropTrailingEmpties(mix);
        return mix;
    }
    return std::nullopt;
}

std::vector<MonsterPick> MixShare::PicksOf(const CharactersMixInfo& monster, const DataModeMixMonsters& content) {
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
    std::sort(picks.begin(), picks.end(), [](const MonsterPick& a, const MonsterPick& b) { return a.partType < b.partType; });
    return picks;
}

CharactersMixInfo MixShare::MonsterOf(const std::vector<MonsterPick>& picks, const DataModeMixMonsters& content) {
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

// --- sharing ---------------------------------------------------------------------------------

void MixShare::Share() {
    const std::optional<Mix> mix = CurrentMix();
    if (!mix) return;
    if (mix->Filled() == 0) {
        Notice("Share your mix", "Nothing to share yet: put a character on the stage first.", "");
        return;
    }
    IShareSheet& sheet = Services::Of(engine()).shareSheet();
    Shared shared;
    shared.code = mix_code::Encode(*mix);
    const std::string page = sheet.PageAddress();
    if (!page.empty()) shared.link = page + "#mix=" + shared.code;
    shared.outcome = sheet.Share(kShareTitle, shared.link.empty() ? shared.code : "Listen to my mix!", shared.link);
    Log::Info("mix shared: " + shared.code);
    const std::string& what = shared.link.empty() ? shared.code : shared.link;
    std::string message;
    switch (shared.outcome) {
        case ShareOutcome::SheetOpened: message = "Pick where to send your mix."; break;
        case ShareOutcome::Copied:
            message = shared.link.empty() ? "The mix code is on the clipboard. Paste it into the game (Ctrl+V) to open the mix."
                                          : "The link to your mix is on the clipboard.";
            break;
        case ShareOutcome::NotShared: message = "Copy this to share your mix:"; break;
    }
    lastShared_ = shared;
    Notice("Share your mix", message, what, true);
}

// --- opening ---------------------------------------------------------------------------------

void MixShare::Notice(const std::string& title, const std::string& message, const std::string& detail, bool copy) {
    auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance();
    if (!popups) return;
    popups->ShowPopup<MixPopup>(MixPopupData{.title = title, .message = message, .detail = detail, .copy = copy});
}

void MixShare::Refuse(const std::string& message) {
    lastRefusal_ = message;
    Log::Info("mix refused: " + message);
    Notice("Oops!", message, "");
}

bool MixShare::Open(const std::string& text) {
    const std::string code = mix_code::CodeFromText(text);
    const mix_code::Decoded d = mix_code::Decode(code);
    if (!d.mix) {
        Refuse(mix_code::Message(d));
        return false;
    }
    lastRefusal_.clear();
    return d.mix->stage == StageKind::Music ? OpenMusic(*d.mix) : OpenBeats(*d.mix);
}

MixShare::LevelLookup MixShare::FindLevel(const std::string& modeId) const {
    LevelLookup out;
    if (findLevel) {
        out.level = findLevel(modeId);
        return out;
    }
    GameMenuController* menu = levelMenu.Get();
    if (!menu) return out;
    for (const auto& ref : menu->modePlayGameControllers) {
        ModePlayGameController* b = ref.Get();
        if (!b || !b->dataMode || b->dataMode->modeId != modeId) continue;
        out.button = b;
        if (!b->dataMode->menuOnly) out.level = b->dataMode;
        else if (StageContent::LevelContentReady(const_cast<Engine&>(engine()), modeId)) {
            Engine& e = const_cast<Engine&>(engine());
            StageContent::EnsureAtlases(e);
            out.level = AssetCatalogue::Of(e).Load<LevelAsset>(b->levelPath);
        }
        break;
    }
    return out;
}

std::string MixShare::CheckMusic(const Mix& mix, const LevelAsset& level) const {
    const std::string name = level.title.empty() ? level.modeId : level.title;
    size_t slots = mix.slots.size();
    if (LoadLevelController* s = stage.Get())
        if (MusicGameplayManager* m = s->musicGameplayManager.Get())
            slots = (level.isUsingForm2 ? m->transformsGamePlayForm2 : m->transformsGamePlayForm1).size();
    if (mix.slots.size() > slots)
        return "This mix uses " + std::to_string(mix.slots.size()) + " slots, but " + name + " has " +
               std::to_string(slots) + ".";
    std::vector<bool> seen(level.levelItems.size(), false);
    int previews = 0;
    for (const MixSlot& s : mix.slots) {
        if (!s.filled) continue;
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

std::string MixShare::CheckBeats(const Mix& mix, const DataModeMixMonsters& content, size_t stageSlots) {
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

bool MixShare::OpenMusic(const Mix& mix) {
    LevelLookup found = FindLevel(mix.level);
    if (!found.level && !found.button) {
        Refuse("This mix needs the level \"" + mix.level + "\", which this game does not have.");
        return false;
    }
    if (!found.level) {
        // The level's content is still on its way: wait for it (the player may cancel) and
        // check the mix against it before anything on the stage changes.
        ContentWaitOverlay* overlay = found.button->waitOverlay.Get();
        if (!overlay) {
            Refuse("The level \"" + mix.level + "\" is not here yet. Try again in a moment.");
            return false;
        }
        Ref<MixShare> self(this);
        const std::string title = found.button->dataMode->title.empty() ? mix.level : found.button->dataMode->title;
        overlay->Wait(mix.level, title, [self, mix] {
            if (!self.IsAlive()) return;
            LevelLookup again = self->FindLevel(mix.level);
            if (!again.level) return self->Refuse("The level \"" + mix.level + "\" could not be loaded.");
            if (std::string bad = self->CheckMusic(mix, *again.level); !bad.empty()) return self->Refuse(bad);
            self->StartMusic(mix, again.level);
        });
        return true;
    }
    if (std::string bad = CheckMusic(mix, *found.level); !bad.empty()) {
        Refuse(bad);
        return false;
    }
    StartMusic(mix, found.level);
    return true;
}

void MixShare::StartMusic(Mix mix, const LevelAsset* level, bool reopen) {
    if (GamePlayModeMixBeats* b = beats.Get(); b && b->isOpen()) b->OnHideMode();
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->HidePopup<MixPopup>();
    offering_ = false;
    rebuilding_ = true;
    StopCoroutine(rebuild_);
    const int run = ++run_;
    if (!reopen) {
    } else if (GameMenuController* menu = levelMenu.Get()) {
        menu->OnSelectModeGamePlayHandler(level);
    } else if (LoadLevelController* s = stage.Get()) {
        s->OnLoadGamePlay(level);
    }
    rebuild_ = StartCoroutine(RebuildMusic(std::move(mix), level, run));
}

Routine MixShare::RebuildMusic(Mix mix, const LevelAsset* level, int run) {
    LoadLevelController* s = stage.Get();
    MusicGameplayManager* manager = s ? s->musicGameplayManager.Get() : nullptr;
    if (!manager) {
        rebuilding_ = false;
        co_return;
    }
    Ref<LoadLevelController> stageRef(s);
    Ref<MusicGameplayManager> managerRef(manager);
    const double deadline = engine().time().unscaledTime + kRebuildWaitSeconds;
    // Every slot has appeared (one every 0.2 s) on this level's open stage.
    auto ready = [&] {
        return stageRef && managerRef && stageRef->gameObject().activeInHierarchy() && stageRef->levelDataDefault == level &&
               managerRef->Slots().size() == managerRef->transformsSoundGamePlay.size();
    };
    // The player may leave, or open another level, before the slots are all there.
    auto gone = [&] {
        return !stageRef || !managerRef || !stageRef->gameObject().activeInHierarchy() || stageRef->levelDataDefault != level;
    };
    co_await WaitUntil([&] { return ready() || gone() || run != run_ || engine().time().unscaledTime > deadline; });
    if (run != run_) co_return;
    if (!ready()) {
        AbandonRebuild();
        co_return;
    }
    std::vector<SoundGameplayItem*> slots = managerRef->Slots();
    auto entryOf = [&](const GroobleLevelItem* item) -> LevelItem* {
        for (LevelItem* e : stageRef->Items())
            if (e->currentData == item) return e;
        return nullptr;
    };
    // A tap fills the first free slot: it is the tap's place when no gap comes before `slot`.
    auto place = [](LevelItem& entry, SoundGameplayItem& slot, const std::vector<SoundGameplayItem*>& all) {
        if (FirstFreeSlot(all) == &slot) entry.OnClickItemDrag();
        else {
            entry.OnDropFillObjectHandler(&slot.gameObject());
            entry.OnChangeOnOff(false);
        }
    };
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i) {
        const MixSlot& m = mix.slots[i];
        if (!m.filled) continue;
        const GroobleLevelItem* item = level->levelItems[m.character].get();
        LevelItem* entry = entryOf(item);
        if (!entry) continue;
        if (entry->isLocked()) {
            HoldBehindLock(engine(), *slots[i], m, item->id, *entry, managerRef,
                           [](LevelItem& e) { e.OnRewardCallBack(); }, place);
            continue;
        }
        place(*entry, *slots[i], slots);
    }
    ApplyMuteAndPreview(mix, slots);
    FinishRebuild();
}

size_t MixShare::BeatsSlots() const {
    if (GamePlayModeMixBeats* b = beats.Get())
        if (CharactersModeMixBeatsController* m = b->modeMixBeatsController.Get()) return m->transformsSoundGamePlay.size();
    return mix_code::kMaxSlots;
}

bool MixShare::OpenBeats(const Mix& mix) {
    GamePlayModeMixBeats* b = beats.Get();
    if (!b) {
        Refuse("This game has no Mix Beats stage to open the mix on.");
        return false;
    }
    if (const DataModeMixMonsters* content = MonsterContent::Mode(engine())) {
        if (std::string bad = CheckBeats(mix, *content, BeatsSlots()); !bad.empty()) {
            Refuse(bad);
            return false;
        }
        StartBeats(mix);
        return true;
    }
    ContentWaitOverlay* overlay = b->waitOverlay.Get();
    if (!overlay) {
        Refuse("The monsters are not here yet. Try again in a moment.");
        return false;
    }
    Ref<MixShare> self(this);
    overlay->Wait(MonsterContent::kGroup, "Mix Beats", [self, mix] {
        if (!self.IsAlive()) return;
        const DataModeMixMonsters* content = MonsterContent::Mode(self->engine());
        if (!content) return self->Refuse("The monsters could not be loaded.");
        if (std::string bad = CheckBeats(mix, *content, self->BeatsSlots()); !bad.empty()) return self->Refuse(bad);
        self->StartBeats(mix);
    });
    return true;
}

void MixShare::StartBeats(Mix mix) {
    GamePlayModeMixBeats* b = beats.Get();
    const DataModeMixMonsters* content = MonsterContent::Mode(engine());
    if (!b || !content) return;
    if (LoadLevelController* s = stage.Get(); s && s->gameObject().activeSelf()) s->OnBackMenuHandler();
    if (auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance()) popups->HidePopup<MixPopup>();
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
    offering_ = false;
    rebuilding_ = true;
    StopCoroutine(rebuild_);
    const int run = ++run_;
    b->guests = std::move(guests);
    if (b->isOpen()) b->OnReStartNewGame();
    else if (MenuGameController* h = home.Get()) h->OnClickMixBeatsHandler();
    else b->OnReStartNewGame();
    rebuild_ = StartCoroutine(RebuildBeats(std::move(mix), run));
}

Routine MixShare::RebuildBeats(Mix mix, int run) {
    Ref<GamePlayModeMixBeats> mode(beats.Get());
    CharactersModeMixBeatsController* m = mode ? mode->modeMixBeatsController.Get() : nullptr;
    const DataModeMixMonsters* content = MonsterContent::Mode(engine());
    if (!m || !content) {
        rebuilding_ = false;
        co_return;
    }
    Ref<CharactersModeMixBeatsController> managerRef(m);
    const double deadline = engine().time().unscaledTime + kRebuildWaitSeconds;
    auto ready = [&] {
        return mode && managerRef && mode->isOpen() &&
               managerRef->Slots().size() == managerRef->transformsSoundGamePlay.size();
    };
    auto gone = [&] { return !mode || !managerRef || !mode->isOpen(); };
    co_await WaitUntil([&] { return ready() || gone() || run != run_ || engine().time().unscaledTime > deadline; });
    if (run != run_) co_return;
    if (!ready()) {
        AbandonRebuild();
        co_return;
    }
    std::vector<SoundMixItem*> slots = managerRef->Slots();
    auto entryOf = [&](const CharactersMixInfo& wanted) -> ItemCharacterMix* {
        for (const auto& ref : mode->lstItems)
            if (ItemCharacterMix* e = ref.Get(); e && e->charactersMixInfo && SameMonster(*e->charactersMixInfo, wanted)) return e;
        return nullptr;
    };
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
        if (!entry) continue;
        if (std::vector<std::string> locked = LockedParts(engine(), s.monster, *content); !locked.empty()) {
            // The monster's ad-locked parts unlock as the picker's ads unlock them.
            auto unlock = [locked](ItemCharacterMix& e) {
                PlayerPrefs& prefs = PlayerPrefs::Of(e.engine());
                for (const std::string& part : locked) prefs.SetInt(part, 1);
                prefs.Save();
            };
            if (SlotAdLock* held = HoldBehindLock(engine(), *slots[i], s, locked.front(), *entry, managerRef, unlock, place))
                LockPaletteEntryToo(engine(), *held, *entry, unlock);
            continue;
        }
        place(*entry, *slots[i], slots);
    }
    ApplyMuteAndPreview(mix, slots);
    FinishRebuild();
}

void MixShare::FinishRebuild() {
    rebuilding_ = false;
    rebuild_ = {};
    keeper_.Rebuilt();
}

void MixShare::AbandonRebuild() {
    rebuilding_ = false;
    keeper_.Keep();  // the player's own changes meanwhile
}

// --- keeping the last mix --------------------------------------------------------------------

void MixShare::OnStageOpened(const std::string& level) {
    keeper_.Opened(level);
    if (rebuilding_) return;  // a shared or kept mix is being put on this stage
    PlayerPrefs& prefs = PlayerPrefs::Of(engine());
    const std::string key = LastMixKey(level);
    if (!prefs.HasKey(key)) return;
    const mix_code::Decoded d = mix_code::Decode(prefs.GetString(key));
    if (!d.mix || d.mix->level != level || d.mix->Filled() == 0) return;
    auto* popups = DesignPattern::SceneSingleton<PopupUI>::Instance();
    if (!popups) return;
    offering_ = true;
    Ref<MixShare> self(this);
    const std::string code = prefs.GetString(key);
    popups->ShowPopup<MixPopup>(MixPopupData{
        .title = "Welcome back",
        .message = "Continue your mix?",
        .yesLabel = "Yes",
        .noLabel = "No",
        .onYes = [self, code] {
            if (!self.IsAlive()) return;
            self->offering_ = false;
            self->ContinueKept(code);
        },
        .onNo = [self] {
            if (!self.IsAlive()) return;
            self->offering_ = false;
            self->keeper_.Keep();
        }});
}

void MixShare::ContinueKept(const std::string& code) {
    const mix_code::Decoded d = mix_code::Decode(code);
    LoadLevelController* s = stage.Get();
    if (d.mix && d.mix->stage == StageKind::Music && s && s->gameObject().activeInHierarchy() && s->levelDataDefault &&
        s->levelDataDefault->modeId == d.mix->level) {
        // The level is open already: the kept mix goes onto it without opening it again.
        if (std::string bad = CheckMusic(*d.mix, *s->levelDataDefault); !bad.empty()) return Refuse(bad);
        StartMusic(*d.mix, s->levelDataDefault, false);
        return;
    }
    Open(code);  // Mix Beats opens again, with any monster of the mix the player has not saved
}
