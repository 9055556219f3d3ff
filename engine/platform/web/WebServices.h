// The web backend's outside clients: HTTP GET through fetch, vibration through
// navigator.vibrate, open-URL through window.open. Results of fetch are queued by the page and
// delivered from Poll (the engine frame), never from inside Get. Owned by the web platform;
// main thread only.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/services/Http.h"
#include "engine/services/OpenUrl.h"
#include "engine/services/Vibration.h"

namespace grooble::web {

class FetchHttpClient final : public IHttpClient {
public:
    explicit FetchHttpClient(double timeoutSeconds = 10) : timeout_(timeoutSeconds) {}
    ~FetchHttpClient() override;
    void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    void Poll() override;
    size_t pending() const { return pending_.size(); }

private:
    double timeout_;
    std::map<int, std::function<void(const HttpResult&)>> pending_;
};

class WebVibration final : public IVibration {
public:
    void Vibrate(int64_t milliseconds) override;
    void Cancel() override;
};

class WebUrlOpener final : public IUrlOpener {
public:
    void Open(const std::string& url) override;
};

}  // namespace grooble::web
