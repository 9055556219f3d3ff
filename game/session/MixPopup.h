// The popup of keeping and sharing: a title, a message and one or two buttons. It asks
// "Continue your mix?" when a level opens on a kept mix, says why a code was refused and
// shows a shared link (or code) in a field, with a copy button that puts it on the
// platform's clipboard (the page's on the web, SDL's on the desktop; headless logs it). Built from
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
    std::string detail{};  // a code or link, in a field under the message; may be empty
    bool copy = false;     // a copy button beside the field
    std::string yesLabel = "OK";
    std::string noLabel{};  // empty: one button
    std::function<void()> onYes{};
    std::function<void()> onNo{};  // also what the corner x does
};

class MixPopup : public BasePopup {
public:
    static constexpr float kButtonOffset = 230;  // UI units from the frame's centre, with two buttons
    // The detail's field and the copy button at its right end, UI units.
    static constexpr float kFieldWidth = 1100, kFieldHeight = 130, kFieldPadding = 30, kCopyWidth = 260;

    grooble::Ref<grooble::Text> txtTitle;
    grooble::Ref<grooble::Text> txtMessage;
    grooble::Ref<grooble::Text> txtDetail;
    grooble::Ref<grooble::GameObject> field;  // the detail's box, with the copy button in it
    grooble::Ref<UIButton> btnCopy;
    grooble::Ref<grooble::Text> txtCopy;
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
    // Puts the detail on the clipboard; the button then says "Copied!" (or, refused, the
    // message asks to copy it by hand).
    void OnCopy();
    bool copied() const { return copied_; }

    // The detail as the field shows it: a code or link longer than a line of the field broken
    // into even lines (it has no spaces to wrap at); what is copied stays whole.
    static constexpr size_t kFieldLineChars = 44;  // at 30 units, what the field holds beside the button
    static std::string FieldLines(const std::string& detail);

    static constexpr const char* kCopyLabel = "Copy";
    static constexpr const char* kCopiedLabel = "Copied!";
    static constexpr const char* kCopyRefused = "The clipboard is not available here: copy the link by hand.";

private:
    MixPopupData data_;
    bool copied_ = false;
};
