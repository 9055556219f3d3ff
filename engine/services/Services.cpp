#include "engine/services/Services.h"

namespace grooble {

Services& Services::Of(Engine& engine) {
    if (auto* s = engine.GetSubsystem<Services>()) return *s;
    return engine.AddSubsystem(std::make_unique<Services>());
}

IVibration& Services::vibration() {
    if (!vibration_) vibration_ = std::make_unique<RecordingVibration>();
    return *vibration_;
}

IUrlOpener& Services::urlOpener() {
    if (!urlOpener_) urlOpener_ = std::make_unique<RecordingUrlOpener>();
    return *urlOpener_;
}

IAdMediation& Services::adMediation() {
    if (!adMediation_) adMediation_ = std::make_unique<RecordingAdMediation>();
    return *adMediation_;
}

IPartnerAdNetwork& Services::partnerAdNetwork() {
    if (!partnerAdNetwork_) partnerAdNetwork_ = std::make_unique<RecordingPartnerAdNetwork>();
    return *partnerAdNetwork_;
}

IAnalytics& Services::analytics() {
    if (!analytics_) analytics_ = std::make_unique<RecordingAnalytics>();
    return *analytics_;
}

}  // namespace grooble
