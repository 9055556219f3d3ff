// One star of the rating popup: its value (1 to 5), the lit picture and the button that reports
// the value to the popup. Owned by its GameObject inside the popup; main thread only.
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/ui/UIButton.h"

class StarRating : public grooble::Component {
public:
    int valueSubmit = 0;
    grooble::Ref<grooble::GameObject> imgStar;
    grooble::Ref<UIButton> btnChoice;
    std::function<void(int)> starSubmit;

    // Lit when `value` reaches this star's own value.
    void OnActive(int value);
    void OnReset(std::function<void(int)> callback, int value);
    bool isLit() const { return imgStar && imgStar->activeSelf(); }
    void OnClickChoice();

protected:
    void Start() override;
};
