// The partner ad network's client, started beside the ad mediation client: a configuration
// (application id, debug logging, user data), an initialisation-finished notification, and the
// ad-revenue report. The local implementation logs and answers at once; the recording fake keeps
// every call. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace grooble {

struct PartnerConfiguration {
    std::string appId;
    bool debugLogging = false;
    std::vector<std::pair<std::string, std::string>> userData;  // in insertion order
};

class IPartnerAdNetwork {
public:
    using InitFinished = std::function<void(bool result, int errorCode, const std::string& message)>;
    virtual ~IPartnerAdNetwork() = default;
    virtual void SubscribeInitFinished(InitFinished handler) = 0;
    virtual void Initialize(const PartnerConfiguration& config) = 0;
    // One ad-revenue record as a JSON object text.
    virtual void ReportAdRevenue(const std::string& json) = 0;
};

// Works on this machine: reports success at once (failure when the app id is empty) and logs.
// Every revenue report is read back as JSON (as the partner's client builds its JSON object from
// the text) and appended as one line to `revenuePath` (empty: log only); a text that is not a
// JSON object is refused with an error line and not written.
class LocalPartnerAdNetwork final : public IPartnerAdNetwork {
public:
    explicit LocalPartnerAdNetwork(std::string revenuePath = {}) : revenuePath_(std::move(revenuePath)) {}
    void SubscribeInitFinished(InitFinished handler) override { handlers_.push_back(std::move(handler)); }
    void Initialize(const PartnerConfiguration& config) override;
    void ReportAdRevenue(const std::string& json) override;

private:
    std::vector<InitFinished> handlers_;
    std::string revenuePath_;
    bool failed_ = false;
};

class RecordingPartnerAdNetwork final : public IPartnerAdNetwork {
public:
    void SubscribeInitFinished(InitFinished handler) override { handlers.push_back(std::move(handler)); }
    void Initialize(const PartnerConfiguration& config) override { configs.push_back(config); }
    void ReportAdRevenue(const std::string& json) override { revenues.push_back(json); }
    void FireInitFinished(bool result, int errorCode, const std::string& message) {
        auto copy = handlers;
        for (auto& h : copy)
            if (h) h(result, errorCode, message);
    }
    std::vector<InitFinished> handlers;
    std::vector<PartnerConfiguration> configs;
    std::vector<std::string> revenues;
};

}  // namespace grooble
