/*
 * Writes a log line when attribution starts and another on log-out, keeping no state between the
 * calls.
 */
#include "engine/services/Attribution.h"

#include "engine/core/Log.h"

namespace grooble {

void LocalAttribution::Initialize(const AttributionConfig& config) {
    Log::Info("attribution: started for " + config.packageIdentifier + " (app id " + config.appId + ")");
}

void LocalAttribution::LogOut() { Log::Info("attribution: logged out"); }

}  // namespace grooble
