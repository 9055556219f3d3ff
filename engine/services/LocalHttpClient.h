// HTTP clients that never touch the network: LocalHttpClient answers every GET from a
// connection switch (the headless runner's client: "connected" unless --offline or a script
// step says otherwise), FakeHttpClient answers from a test's responder and can hold requests
// to model a fetch that hangs. Both deliver in Poll, never inside Get, like the real clients.
// Owned by Services; main thread only.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Http.h"

namespace grooble {

class LocalHttpClient final : public IHttpClient {
public:
    explicit LocalHttpClient(bool connected = true) : connected_(connected) {}

    void SetConnected(bool connected) { connected_ = connected; }
    bool connected() const { return connected_; }

    void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    // Answers every request made so far with the switch as it stands now: 200, or a
    // transfer failure.
    void Poll() override;

    const std::vector<std::string>& requests() const { return requests_; }

private:
    bool connected_;
    std::vector<std::string> requests_;
    std::deque<std::function<void(const HttpResult&)>> pending_;
};

class FakeHttpClient final : public IHttpClient {
public:
    // The answer for a URL; nullopt holds the request until Release.
    using Responder = std::function<std::optional<HttpResult>(const std::string& url)>;

    explicit FakeHttpClient(Responder responder = {}) : responder_(std::move(responder)) {}
    void SetResponder(Responder responder) { responder_ = std::move(responder); }

    void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    void Poll() override;
    // Completes the oldest held request with `result` at the next Poll.
    bool Release(HttpResult result);

    const std::vector<std::string>& requests() const { return requests_; }
    size_t held() const { return held_.size(); }
    // Requests issued but not yet delivered (held or waiting for Poll).
    size_t inFlight() const { return held_.size() + queued_.size() + ready_.size(); }

    static HttpResult Status(long status) { return {true, status, ""}; }
    static HttpResult TransferFailure(std::string error = "could not connect") { return {false, 0, std::move(error)}; }

private:
    struct Request {
        std::string url;
        std::function<void(const HttpResult&)> done;
    };
    Responder responder_;
    std::vector<std::string> requests_;
    std::deque<Request> queued_;  // waiting for the responder at the next Poll
    std::deque<Request> held_;
    std::deque<std::pair<std::function<void(const HttpResult&)>, HttpResult>> ready_;
};

}  // namespace grooble
