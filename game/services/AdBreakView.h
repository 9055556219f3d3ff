// The full-screen in-game ad break that the local ad client shows: an opaque screen, an animated
// "ad" card, a countdown to the reward and a close button that only works, and only looks like
// a button, once the countdown has ended (till then it shows the seconds left). Object names: "AdBreak/Screen/Card", ".../Countdown", ".../Progress", ".../Close".
// One scene component on its own overlay canvas that survives scene loads; main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UIButton;

class AdBreakView : public grooble::Component, public grooble::IAdBreakView {
public:
    static constexpr int kSortingOrder = 1000;  // above every popup (200)

    // Builds the view once per engine and hands it to the local client.
    static AdBreakView& Attach(grooble::Engine& engine, grooble::LocalAdMediation& client);

    void OpenAdBreak(const std::string& placement, double durationSeconds) override;
    void UpdateAdBreak(double remainingSeconds) override;
    void EnableAdBreakClose() override;
    void CloseAdBreak() override;
    bool isOpen() const;

    grooble::Ref<grooble::GameObject> screen;
    grooble::Ref<grooble::GameObject> card;
    grooble::Ref<grooble::Text> txtCountdown;
    grooble::Ref<grooble::Image> imgProgress;
    grooble::Ref<UIButton> btnClose;
    grooble::Ref<grooble::Image> imgClose;
    grooble::Ref<grooble::Text> txtCloseWait;  // the seconds left, on the close button

protected:
    void OnDestroy() override;

private:
    void SetCloseWorks(bool works);

    grooble::LocalAdMediation* client_ = nullptr;  // Services owns it for the engine's life
    double duration_ = 0;
};
