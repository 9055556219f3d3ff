// The latency test, opened from the settings popup: a clapper claps on the beat (the clap
// sounds at its stamp; the clapper and the flash are drawn behind the latency setting), the
// player taps along with what they hear, and the median tap offset becomes the setting. The
// Earlier / Later buttons move the setting by 10 ms instead, until clap and flash agree;
// "Reported" goes back to what the platform reports. Built from
// "Assets/Popup/LatencyPopup.prefab"; owned by PopupUI; main thread only.
#pragma once
#include <optional>

#include "engine/ui/Text.h"
#include "game/foundation/AudioLatency.h"
#include "game/ui/BasePopup.h"
#include "game/ui/UIButton.h"

class LatencyPopup : public BasePopup {
public:
    static constexpr double kBeatSeconds = 77.0 / 128;  // ~100 BPM, on the fixed-step grid
    static constexpr double kFlashSeconds = 0.1;
    static constexpr int kNudgeMs = 10;
    static constexpr const char* kClapSound = "ID_38";

    grooble::Ref<UIButton> btnTap;
    grooble::Ref<UIButton> btnEarlier;  // the picture 10 ms sooner (less latency)
    grooble::Ref<UIButton> btnLater;
    grooble::Ref<UIButton> btnReported;
    grooble::Ref<grooble::Text> txtLatency;
    grooble::Ref<grooble::GameObject> clapper;  // pops on every clap as heard
    grooble::Ref<grooble::GameObject> flash;    // shown kFlashSeconds from every clap as heard

    void InitializePopup(const std::any& data) override;
    void HidePopup(EndCallback endHide_, bool isActive) override;
    void OnClickTap();
    void OnClickEarlier();
    void OnClickLater();
    void OnClickReported();
    void ReSetUI();
    const LatencyCalibration* calibration() const { return calibration_ ? &*calibration_ : nullptr; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    std::optional<LatencyCalibration> calibration_;
    int claps_ = 0;  // claps sounded since the popup opened
};
