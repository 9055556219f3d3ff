// The partner ad network's revenue report for a paid impression: an ordered record of eight
// members turned into one JSON object text ("revenue" a bare number with "." as decimal
// separator whatever the locale, the rest JSON strings), logged as "revenue json : <text>" and
// handed to the partner client (Services). The mediation platform's identifier sent as
// "device_ad_mediation_platform" is the setting "adDeviceMediationPlatform". Static helpers;
// main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/AdMediation.h"

class PartnerRevenueHelper {
public:
    static constexpr const char* kDeviceMediationPlatformSetting = "adDeviceMediationPlatform";

    // monostate is "no value" (written as an empty JSON string).
    using Value = std::variant<std::monostate, std::string, int32_t, int64_t, double>;
    using Record = std::vector<std::pair<std::string, Value>>;  // in insertion order

    // Builds the eight-member record of a mediated impression and sends it.
    static void SendMaxAdsRevenue(grooble::Engine& engine, const grooble::AdInfo& adInfo,
                                  const std::string& countryCode);
    static Record MaxAdsRevenueRecord(const grooble::AdInfo& adInfo, const std::string& countryCode,
                                      const std::string& mediationPlatform);
    static void SetAdRevenue(grooble::Engine& engine, const Record& map);
    static std::string createAdRevenueJsonString(const Record& map);
    static std::string MakeJsonString(const std::string& key, const Value& value);

    // A double's shortest text that reads back to the same value ("0.0125", "1e-05", "nan"),
    // always with "." and never a locale's separator.
    static std::string DefaultNumberText(double value);
};
