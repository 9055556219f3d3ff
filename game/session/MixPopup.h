// The popup of keeping and sharing: a title, a message and one or two buttons. It asks
// "Continue your mix?" when a level opens on a kept mix, says why a code was refused and
// shows a shared code or link so it can also be copied by hand. Built from
// "Assets/Popup/MixPopup.prefab"; owned by PopupUI; main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/ui/Text.h"
#include "game/ui/BasePopup.h"
#include "game/ui/UIButton.h"

struct MixPopupData {
    std::string title{};
    std::string message{};
    std::string detail{};  // a code or link, in smaller type under the message; may be empty
    std::string yesLabel = "OK";
    std::string noLabel{};  // empty: one button
    std::function<void()> onYes{};
    std::function<void()> onNo{};  // also what the corner x does
};

class MixPopup : public BasePopup {
public:
    static constexpr float kButtonOffset = 230;  // UI units from the frame's centre, with two buttons

    grooble::Ref<grooble::Text> txtTitle;
    grooble::Ref<grooble::Text> txtMessage;
    grooble::Ref<grooble::Text> txtDetail;
    grooble::Ref<UIButton> btnYes;
    grooble::Ref<UIButton> btnNo;
    grooble::Ref<grooble::Text> txtYes;
    grooble::Ref<grooble::Text> txtNo;

    void InitializePopup(const std::any& data) override;
    void OnClickCloseHandler() override;
    const MixPopupData& shown() const { return data_; }
    // Presses, as the buttons do (the runner and tests reach them by path too).
    void OnYes();
    void OnNo();

private:
    MixPopupData data_;
};
