/*
 * Hands out the one instance held of each outside client, and implements the share sheet and URL
 * opener that only log. An accessor here returns what the host installed, or on first use makes a
 * recording fake and keeps it, so later calls reach the same object and its recordings. A Set call
 * destroys the object held before, so a returned reference is good only until then.
 */
#include "engine/services/Services.h"

#include "engine/core/Log.h"

namespace grooble {

IVibration& Services::vibration() {
    if (!vibration_) vibration_ = std::make_unique<RecordingVibration>();
    return *vibration_;
}

ShareOutcome LogShareSheet::Share(const std::string& title, const std::string& text, const std::string& url) {
    // An empty `url` adds nothing, not even the separating space.
    Log::Info("share: " + title + ": " + text + (url.empty() ? "" : " " + url));
    return ShareOutcome::NotShared;
}

bool LogShareSheet::Copy(const std::string& text) {
    Log::Info("share: copied " + text);
    return true;
}

IShareSheet& Services::shareSheet() {
    if (!shareSheet_) shareSheet_ = std::make_unique<RecordingShareSheet>();
    return *shareSheet_;
}

IMixExport& Services::mixExport() {
    if (!mixExport_) mixExport_ = std::make_unique<RecordingMixExport>();
    return *mixExport_;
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

ISecondAnalytics& Services::secondAnalytics() {
    if (!secondAnalytics_) secondAnalytics_ = std::make_unique<RecordingSecondAnalytics>();
    return *secondAnalytics_;
}

IAttribution& Services::attribution() {
    if (!attribution_) attribution_ = std::make_unique<RecordingAttribution>();
    return *attribution_;
}

IStoreReview& Services::storeReview() {
    if (!storeReview_) storeReview_ = std::make_unique<RecordingStoreReview>();
    return *storeReview_;
}

INotifications& Services::notifications() {
    if (!notifications_) notifications_ = std::make_unique<RecordingNotifications>();
    return *notifications_;
}

bool IsOpenableWebAddress(const std::string& url) {
    const size_t scheme = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
    if (scheme == 0 || url.size() == scheme) return false;  // a host must follow
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative signed values they would
    // fall under the 0x20 limit and be refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void LogUrlOpener::Open(const std::string& url) {
    opened.push_back(url);
    Log::Info("open url: " + url);
}

}  // namespace grooble
