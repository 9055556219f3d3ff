// The second analytics client's revenue record of a paid impression: amount in "USD", the
// network, the ad unit as placement id, the placement, the ad type, the network placement as
// ad unit id, "ad_unit_name", the precision and a two-entry payload. Static helper; main thread.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/services/AdMediation.h"
#include "engine/services/SecondAnalytics.h"

enum class AdType { Rewarded };

class AdRevenueAnalytic {
public:
    static void OnTrackMaxAdsRevenue(grooble::Engine& engine, const grooble::AdInfo& data, AdType adType);
    static grooble::AdRevenueRecord Record(const grooble::AdInfo& data, AdType adType);
    static const char* AdTypeName(AdType type);
};
