// One HTTP GET with a success or failure result. libcurl on desktop, fetch on the web, a local
// or scripted fake headless and in tests. The callback runs on the main thread, from the
// engine's frame (Poll), never from inside Get.
#pragma once
#include <functional>
#include <string>

namespace grooble {

struct HttpResult {
    bool transferOk = false;  // the transfer itself worked (connection, no timeout)
    long status = 0;          // HTTP status when transferOk
    std::string error;
    bool Succeeded() const { return transferOk && status >= 200 && status < 400; }
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual void Get(const std::string& url, std::function<void(const HttpResult&)> done) = 0;
    // Delivers finished requests; called once per frame by the engine host.
    virtual void Poll() {}
};

}  // namespace grooble
