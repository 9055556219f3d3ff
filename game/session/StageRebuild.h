// What the two stages' rebuilds share: a tap's free slot, a slot held behind the ad lock of a
// character the player has not unlocked, and mute and preview pressed as a player presses them.
// Templates over the stage's slot, entry and manager types; main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/stage_core/MixCode.h"
#include "game/stage_core/SlotAdLock.h"

namespace stage_rebuild {

// The ad lock's look comes from its template, built above this folder; null without it.
SlotAdLock* MakeSlotAdLock(grooble::Engine& e, grooble::GameObject& parent, grooble::Vec2 at);

// Empty slots at the end say nothing: a code leaves them out.
inline void DropTrailingEmpties(mix_code::Mix& mix) {
    while (!mix.slots.empty() && !mix.slots.back().filled) mix.slots.pop_back();
}

// The first slot a tap would fill: empty and not held for a locked character.
template <class Slot>
Slot* FirstFreeSlot(const std::vector<Slot*>& all) {
    for (Slot* x : all)
        if (!x->CurrentCharacterItemController() && !x->HeldLock()) return x;
    return nullptr;
}

// The ad lock covers the slot's placeholder (a child of the slot).
template <class Slot>
grooble::Vec2 LockPlace(Slot& slot) {
    grooble::GameObject* p = slot.defaultSound.Get();
    return p && p->transform().isRect ? p->rect().anchoredPosition : grooble::Vec2{0, 0};
}

// Holds `slot` behind the ad lock of `characterId`. After the rewarded ad `unlock` runs and
// `place` puts the entry there, while entry, slot and stage are all still there.
template <class Entry, class Slot, class Manager, class Unlock, class Place>
SlotAdLock* HoldBehindLock(grooble::Engine& e, Slot& slot, const mix_code::MixSlot& m, const std::string& characterId,
                           Entry& entry, grooble::Ref<Manager> managerRef, Unlock unlock, Place place) {
    SlotAdLock* made = MakeSlotAdLock(e, slot.gameObject(), LockPlace(slot));
    if (!made) return nullptr;
    SlotAdLock& lock = *made;
    lock.entry = m;
    lock.characterId = characterId;
    grooble::Ref<Entry> entryRef(entry);
    grooble::Ref<Slot> slotRef(slot);
    lock.onRewarded = [entryRef, slotRef, managerRef, unlock, place] {
        if (!entryRef || !slotRef || !managerRef) return;
        unlock(*entryRef);
        slotRef->ReleaseLock();
        place(*entryRef, *slotRef, managerRef->Slots());
    };
    slot.adLock = &lock;
    return &lock;
}

// Mute and preview through the performers' own buttons, as a player would press them; a
// previewed slot is not muted first (preview already silences the others).
template <class Slots>
void ApplyMuteAndPreview(const mix_code::Mix& mix, const Slots& slots) {
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i)
        if (auto* c = slots[i]->CurrentCharacterItemController(); c && mix.slots[i].muted && !mix.slots[i].preview)
            c->OnClickMuteButton();
    for (size_t i = 0; i < mix.slots.size() && i < slots.size(); ++i)
        if (auto* c = slots[i]->CurrentCharacterItemController(); c && mix.slots[i].preview) c->OnClickPreviewButton();
}

}  // namespace stage_rebuild
