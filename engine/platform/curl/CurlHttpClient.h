// The desktop HTTP client: libcurl's multi interface, driven from Poll on the main thread (no
// threads of its own), with a time limit per request so a hanging fetch always ends as a
// transfer failure. Redirects are followed; the body is discarded. Owned by Services.
#pragma once
#include <functional>
#include <map>
#include <vector>
#include <string>

#include "engine/services/Http.h"

namespace grooble {

class CurlHttpClient final : public IHttpClient {
public:
    explicit CurlHttpClient(double timeoutSeconds = 10);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    void Poll() override;
    size_t inFlight() const { return requests_.size(); }

private:
    void* multi_ = nullptr;  // CURLM*
    double timeoutSeconds_;
    std::map<void*, std::function<void(const HttpResult&)>> requests_;  // CURL* -> callback
    std::vector<std::function<void(const HttpResult&)>> failed_;        // could not even start
};

}  // namespace grooble
