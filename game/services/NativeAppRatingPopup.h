// The game's own rating popup: five stars whose choice can only go up while it is open, and a
// submit button; four or five stars start the store's review flow (AppRating) and write "1"
// under "TimeToOpenRating", so it never opens again. Built from
// "Assets/Popup/NativeAppRatingPopup.prefab"; owned by PopupUI; main thread only.
// It opens over whatever the player was doing, so the keyboard focus goes to its close button
// (an Enter meant for a level card closes it instead of giving stars).
#pragma once
#include <vector>

#include "game/services/StarRating.h"
#include "game/ui/BasePopup.h"
#include "game/ui/UIButton.h"

class NativeAppRatingPopup : public BasePopup {
public:
    static constexpr const char* kRatedKey = "TimeToOpenRating";
    static constexpr int kLowestReviewed = 4;  // stars that lead to the store's review flow

    std::vector<grooble::Ref<StarRating>> starRatings;
    grooble::Ref<UIButton> submitButton;
    int valueSubmit = 0;

    void InitializePopup(const std::any& data) override;
    void OnClickSubmit();
    void OnStarSubmit(int value);

protected:
    void Start() override;
    void Update() override;

private:
    bool focusPending_ = false;  // till the close button can take the focus (the show tween)
};
