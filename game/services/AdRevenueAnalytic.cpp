/*
 * Turns the mediation's data on a paid impression into a revenue record and sends it to the second
 * analytics client.
 */
#include "game/services/AdRevenueAnalytic.h"

#include "engine/services/Services.h"

// The argument is ignored, which holds while Rewarded is the sole AdType; a new value needs its
// own name here.
const char* AdRevenueAnalytic::AdTypeName(AdType) { return "rewarded"; }

grooble::AdRevenueRecord AdRevenueAnalytic::Record(const grooble::AdInfo& data, AdType adType) {
    grooble::AdRevenueRecord r;
    r.amount = data.revenue;
    r.currency = "USD";
    r.adNetwork = data.networkName;
    r.adPlacementId = data.adUnitIdentifier;
    r.adPlacementName = data.placement;
    r.adType = AdTypeName(adType);
    r.adUnitId = data.networkPlacement;
    r.adUnitName = "ad_unit_name";
    r.precision = data.revenuePrecision;
    r.payload = {{"payload_key_1", "payload_value_1"}, {"payload_key_2", "payload_value_2"}};
    return r;
}

void AdRevenueAnalytic::OnTrackMaxAdsRevenue(grooble::Engine& engine, const grooble::AdInfo& data, AdType adType) {
    grooble::Services::Of(engine).secondAnalytics().ReportAdRevenue(Record(data, adType));
}
