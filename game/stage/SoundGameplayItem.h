// One stage slot: an empty-slot placeholder, the drop target for palette icons, and at most
// one performer built from `animationSound`. Owns its performer; the stage manager owns the
// slot. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"

class CharacterItemController;
class DraggableComponent;
class EquipmentSlot;
struct GroobleLevelItem;

class SoundGameplayItem : public grooble::Component {
public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenY = -400.f;  // UI units below the rest position
    static constexpr float kStopDelaySeconds = 0.1f;  // unscaled

    grooble::Ref<grooble::Canvas> placeHolderCanvas;
    grooble::Ref<grooble::GameObject> defaultSound;  // the placeholder graphic
    const grooble::Template* animationSound = nullptr;  // the performer template
    grooble::Ref<CharacterItemController> currentCharacterItemController;
    grooble::Ref<EquipmentSlot> equipmentSlot;

    void AssignItem(const GroobleLevelItem* itemData, DraggableComponent* draggableItem);
    void RemoveCharacterItemController();
    void OnReset();
    void ShowDefault(bool value, bool isSortingOrder);
    void Hide();
    CharacterItemController* CurrentCharacterItemController() const;

protected:
    void Awake() override;
};
