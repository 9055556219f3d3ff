#include "engine/services/PartnerAdNetwork.h"

#include "engine/core/Log.h"

namespace grooble {

void LocalPartnerAdNetwork::Initialize(const PartnerConfiguration& config) {
    const bool ok = !config.appId.empty();
    const std::string message = ok ? "local partner network ready" : "settings.json: adPartnerAppId is empty";
    auto copy = handlers_;
    for (auto& h : copy)
        if (h) h(ok, ok ? 0 : 1, message);
}

void LocalPartnerAdNetwork::ReportAdRevenue(const std::string& json) { Log::Info("partner ad revenue: " + json); }

}  // namespace grooble
