#include "game/menus/LatencyPopup.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/foundation/SceneSingleton.h"
#include "game/foundation/SoundController.h"

void LatencyPopup::Start() {
    grooble::Ref<LatencyPopup> self(this);
    auto bind = [&self](const grooble::Ref<UIButton>& button, void (LatencyPopup::*handler)()) {
        if (button)
            button->SetUpEvent(
                [self, handler] {
                    if (self.IsAlive()) (self.Get()->*handler)();
                },
                true);
    };
    bind(btnTap, &LatencyPopup::OnClickTap);
    bind(btnEarlier, &LatencyPopup::OnClickEarlier);
    bind(btnLater, &LatencyPopup::OnClickLater);
    bind(btnReported, &LatencyPopup::OnClickReported);
}

void LatencyPopup::InitializePopup(const std::any&) {
    // The first clap half a second on, on a fixed step, so every clap is stamped on its beat.
    const double now = engine().time().fixedTime;
    calibration_.emplace(now + 64 * grooble::kFixedStep, kBeatSeconds);
    claps_ = 0;
    ReSetUI();
}

void LatencyPopup::HidePopup(EndCallback endHide_, bool isActive) {
    calibration_.reset();
    BasePopup::HidePopup(std::move(endHide_), isActive);
}

void LatencyPopup::FixedUpdate() {
    if (!calibration_) return;
    // Sounds issued in a fixed step are stamped with it: the clap starts exactly on its beat.
    const double now = engine().time().fixedTime + 1e-9;
    if (now < calibration_->ClapTime(claps_)) return;
    // Beats that passed while the popup waited its turn are skipped, not clapped in a burst.
    while (calibration_->ClapTime(claps_ + 1) <= now) ++claps_;
    const bool onTheBeat = now - calibration_->ClapTime(claps_) < grooble::kFixedStep / 2;
    ++claps_;
    if (!onTheBeat) return;
    if (auto* sound = DesignPattern::SceneSingleton<SoundController>::Instance()) sound->PlaySound(kClapSound, 1);
}

void LatencyPopup::LateUpdate() {
    if (!calibration_) return;
    // Drawn from the music's time as heard, like the dances.
    const double since = engine().time().MusicPictureTime() - calibration_->ClapTime(0);
    const double intoBeat = since >= 0 ? std::fmod(since, kBeatSeconds) : kBeatSeconds;
    const bool lit = since >= 0 && intoBeat < kFlashSeconds;
    if (grooble::GameObject* f = flash.Get(); f && f->activeSelf() != lit) f->SetActive(lit);
    if (grooble::GameObject* c = clapper.Get()) {
        const float pop = lit ? float(1.25 - 2.5 * intoBeat) : 1.f;  // 1.25 at the clap, back to 1 at the flash's end
        c->transform().localScale = {pop, pop, 1};
    }
}

void LatencyPopup::OnClickTap() {
    if (!calibration_) return;
    calibration_->OnTap(engine().time().time);
    if (auto ms = calibration_->ResultMs()) AudioLatency::SetMs(engine(), *ms);
    ReSetUI();
}

void LatencyPopup::OnClickEarlier() {
    AudioLatency::SetMs(engine(), AudioLatency::Ms(engine()) - kNudgeMs);
    ReSetUI();
}

void LatencyPopup::OnClickLater() {
    AudioLatency::SetMs(engine(), AudioLatency::Ms(engine()) + kNudgeMs);
    ReSetUI();
}

void LatencyPopup::OnClickReported() {
    AudioLatency::UseReported(engine());
    if (calibration_) {  // taps start afresh from the next clap
        calibration_.emplace(calibration_->ClapTime(claps_), kBeatSeconds);
        claps_ = 0;
    }
    ReSetUI();
}

void LatencyPopup::ReSetUI() {
    grooble::Text* text = txtLatency.Get();
    if (!text) return;
    std::string line = "Latency: " + std::to_string(AudioLatency::Ms(engine())) + " ms";
    line += AudioLatency::IsStored(engine()) ? "" : " (reported)";
    const int taps = calibration_ ? int(calibration_->offsets().size()) : 0;
    if (taps > 0 && taps < LatencyCalibration::kMinTaps) {
        line += " - tap " + std::to_string(LatencyCalibration::kMinTaps - taps) + " more";
    } else if (taps >= LatencyCalibration::kMinTaps) {
        line += " - from " + std::to_string(taps) + " taps";
    }
    text->SetText(line);
}
