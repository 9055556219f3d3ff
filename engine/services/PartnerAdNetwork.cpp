#include "engine/services/PartnerAdNetwork.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/SecondAnalytics.h"

namespace grooble {

void LocalPartnerAdNetwork::Initialize(const PartnerConfiguration& config) {
    const bool ok = !config.appId.empty();
    const std::string message = ok ? "local partner network ready" : "settings.json: adPartnerAppId is empty";
    // Iterates a copy because a handler may subscribe another one, which could reallocate
    // handlers_ during the loop.
    auto copy = handlers_;
    for (auto& h : copy)
        if (h) h(ok, ok ? 0 : 1, message);
}

void LocalPartnerAdNetwork::ReportAdRevenue(const std::string& json) {
    // The last argument turns exceptions off; bad text yields a discarded value instead.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error("partner ad revenue: not a JSON object, dropped: " + json);
        return;
    }
    Log::Info("partner ad revenue: " + json);
    if (revenuePath_.empty()) return;
    // One line per report: the text exactly as the game built it.
    const bool ok = AppendLine(revenuePath_, json);
    if (!ok && !failed_) Log::Error("partner ad revenue: cannot append to " + revenuePath_ + "; reports are dropped");
    failed_ = !ok;
}

}  // namespace grooble
