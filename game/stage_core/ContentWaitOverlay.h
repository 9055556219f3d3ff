// Shown when a level is opened before its content has arrived (the web build streams level
// content after the menu shows): a screen-covering panel with the download's progress, and on
// a failed download the reason with Retry and Cancel. Calls back once the content is here and
// its atlases are decoded (StageContent::RequestAtlases).
// Built hidden by the game scene; owned by its GameObject; main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIButton.h"

class ContentWaitOverlay : public grooble::Component {
public:
    grooble::Ref<grooble::Text> txtStatus;
    grooble::Ref<grooble::Image> fillProgress;
    grooble::Ref<UIButton> btnRetry;
    grooble::Ref<UIButton> btnCancel;
    static constexpr float kButtonOffset = 180;  // UI units from the centre, Retry and Cancel

    // Waits for the content group `group` (what the player sees: `title`); `onReady` runs once
    // it has arrived, unless the player cancels first (then `onCancel`, when given, runs). A
    // new wait replaces the one before.
    void Wait(std::string group, std::string title, std::function<void()> onReady,
              std::function<void()> onCancel = nullptr);
    void Cancel();
    bool waiting() const { return !group_.empty(); }

protected:
    void Start() override;
    void Update() override;

private:
    void Refresh();
    std::string group_;
    std::string title_;
    std::function<void()> onReady_;
    std::function<void()> onCancel_;
};
