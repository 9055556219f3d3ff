/*
 * Switches a step marker between three looks: OnInit hides everything, OnActivePart shows the
 * label and highlight, and OnNextPart swaps them for the completed mark. OnInit must come first,
 * because it stores the element whose type OnActivePart tests.
 */
#include "game/monster_mixer/PartCharacter.h"

#include "engine/core/GameObject.h"
#include "game/foundation/Observer.h"
#include "game/foundation/ObserverKey.h"
#include "game/foundation/SceneSingleton.h"
#include "game/ui/CameraGamePlay.h"

using namespace grooble;

namespace {
// An empty reference is skipped, so a marker may lack any of these objects.
void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}
void ShowLabel(const Ref<Text>& t, bool on) {
    if (Text* text = t.Get()) text->gameObject().SetActive(on);
}
}  // namespace

void PartCharacter::OnInit(const PartElementData& partElement) {
    _partElement = partElement;
    if (Text* t = textAssetsName.Get()) t->text = partElement.partName;
    ShowLabel(textAssetsName, false);
    Show(gameObjectCompleted, false);
    Show(objectActivated, false);
}

void PartCharacter::OnActivePart() {
    ShowLabel(textAssetsName, true);
    Show(objectActivated, true);
    if (_partElement.idPart != ObjectState::Body) return;
    if (auto* camera = DesignPattern::SceneSingleton<CameraGamePlay>::Instance())
        camera->OnZoomCamera(kBodyZoomSize, {0, 0, -10}, kBodyZoomSeconds);
}

void PartCharacter::OnNextPart() {
    ShowLabel(textAssetsName, false);
    Show(gameObjectCompleted, true);
    Show(objectActivated, false);
    // Sent without data, after the marker already shows its completed look.
    Observer::Instance().Notify(ObserverKey::PART_COMPLETED);
}
