#include "game/services/PartnerRevenueHelper.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "game/foundation/Utils.h"

namespace {

std::string JsonText(const std::string& text) {
    // Quotes, backslashes and control characters escaped; invalid UTF-8 replaced, never thrown on.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string PartnerRevenueHelper::DefaultNumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return grooble::ShortestText(value);
}

std::string PartnerRevenueHelper::MakeJsonString(const std::string& key, const Value& value) {
    const std::string member = JsonText(key) + ":";
    if (const auto* i = std::get_if<int32_t>(&value)) return member + std::to_string(*i);
    if (const auto* l = std::get_if<int64_t>(&value)) return member + std::to_string(*l);
    if (const auto* d = std::get_if<double>(&value)) {
        // JSON has no NaN or infinity: such a figure is written as null, so the text stays JSON.
        if (!std::isfinite(*d)) return member + "null";
        return member + DefaultNumberText(*d);
    }
    if (const auto* s = std::get_if<std::string>(&value)) return member + JsonText(*s);
    return member + "\"\"";
}

std::string PartnerRevenueHelper::createAdRevenueJsonString(const Record& map) {
    std::string text = "{";
    for (const auto& [key, value] : map) text += MakeJsonString(key, value) + ",";
    if (!map.empty()) text.pop_back();  // the trailing comma (an empty record keeps its "{")
    text += "}";
    return text;
}

PartnerRevenueHelper::Record PartnerRevenueHelper::MaxAdsRevenueRecord(const grooble::AdInfo& adInfo,
                                                                       const std::string& countryCode,
                                                                       const std::string& mediationPlatform) {
    // The figure goes through its text and back, as the partner's own helper does; with "."
    // always written, the comma rules of ConvertStringToDouble never fire on it.
    const double revenue = Utils::ConvertStringToDouble(DefaultNumberText(adInfo.revenue));
    return {
        {"revenue", revenue},
        {"country_code", countryCode},
        {"network_name", adInfo.networkName},
        {"ad_unit_id", adInfo.adUnitIdentifier},
        {"ad_format", adInfo.adFormat},
        {"placement", adInfo.placement},
        {"network_placement", adInfo.networkPlacement},
        {"device_ad_mediation_platform", mediationPlatform},
    };
}

void PartnerRevenueHelper::SendMaxAdsRevenue(grooble::Engine& engine, const grooble::AdInfo& adInfo,
                                             const std::string& countryCode) {
    if (!std::isfinite(adInfo.revenue))
        grooble::Log::Error("partner revenue: the impression's revenue is not a finite number; sent as null");
    const std::string platform = grooble::Settings::Of(engine).GetString(kDeviceMediationPlatformSetting);
    SetAdRevenue(engine, MaxAdsRevenueRecord(adInfo, countryCode, platform));
}

void PartnerRevenueHelper::SetAdRevenue(grooble::Engine& engine, const Record& map) {
    const std::string text = createAdRevenueJsonString(map);
    grooble::Log::Info("revenue json : " + text);
    grooble::Services::Of(engine).partnerAdNetwork().ReportAdRevenue(text);
}
