// One step marker of the Mix Monsters mode: the step's label (shown while the step is current),
// the current-step highlight and the completed mark. Completing a step tells the building view
// ("PartCompleted"); making the Body step current zooms the camera out. Owned by its GameObject
// in the mode's marker row; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/monsters/DataModeMixMonsters.h"

class PartCharacter : public grooble::Component {
public:
    static constexpr float kBodyZoomSize = 17;  // world units, half the view height
    static constexpr float kBodyZoomSeconds = 0.75f;

    grooble::Ref<grooble::Image> icon;  // not used by the code
    grooble::Ref<grooble::Text> textAssetsName;
    grooble::Ref<grooble::GameObject> gameObjectCompleted;
    grooble::Ref<grooble::GameObject> objectActivated;
    PartElementData _partElement;

    void OnInit(const PartElementData& partElement);
    void OnActivePart();
    void OnNextPart();
    ObjectState GetObjectState() const { return _partElement.idPart; }
};
