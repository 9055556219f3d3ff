// The marketing-attribution client: started once with the app's package identifier and the
// attribution service's app id, logged out when the game ends. The local implementation logs
// both calls; the recording fake keeps them. Main thread only.
#pragma once
#include <string>
#include <vector>

namespace grooble {

struct AttributionConfig {
    std::string packageIdentifier;  // the Android application id
    std::string appId;              // the attribution service's app id (19 digits)
    bool operator==(const AttributionConfig&) const = default;
};

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void Initialize(const AttributionConfig& config) = 0;
    virtual void LogOut() = 0;
};

class LocalAttribution final : public IAttribution {
public:
    void Initialize(const AttributionConfig& config) override;
    void LogOut() override;
};

class RecordingAttribution final : public IAttribution {
public:
    void Initialize(const AttributionConfig& config) override { configs.push_back(config); }
    void LogOut() override { ++logOuts; }
    std::vector<AttributionConfig> configs;
    int logOuts = 0;
};

}  // namespace grooble
