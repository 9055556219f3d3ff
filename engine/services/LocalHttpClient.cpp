/*
 * Both clients queue the callback in Get and run it from Poll, moving the queue into a local first
 * so a callback can call Get again without disturbing the loop. In the fake, a request moves from
 * queued_ to ready_, or waits in held_ until Release moves it there.
 */
#include "engine/services/LocalHttpClient.h"

namespace grooble {

void LocalHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
    requests_.push_back(url);
    pending_.push_back(std::move(done));
}

void LocalHttpClient::Poll() {
    // Taken out first: a callback may issue the next request, which waits for the next Poll.
    auto batch = std::move(pending_);
    pending_.clear();
    const HttpResult result = connected_ ? HttpResult{true, 200, ""} : HttpResult{false, 0, "offline"};
    for (auto& done : batch)
        if (done) done(result);
}

void FakeHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
    requests_.push_back(url);
    queued_.push_back({url, std::move(done)});
}

void FakeHttpClient::Poll() {
    auto queued = std::move(queued_);
    queued_.clear();
    for (auto& r : queued) {
        std::optional<HttpResult> answer = responder_ ? responder_(r.url) : HttpResult{true, 200, ""};
        if (answer) ready_.emplace_back(std::move(r.done), *answer);
        else held_.push_back(std::move(r));
    }
    // Answers given through Release since the last Poll were added to ready_ before this round's,
    // so they are delivered first.
    auto ready = std::move(ready_);
    ready_.clear();
    for (auto& [done, result] : ready)
        if (done) done(result);
}

bool FakeHttpClient::Release(HttpResult result) {
    if (held_.empty()) return false;
    ready_.emplace_back(std::move(held_.front().done), std::move(result));
    held_.pop_front();
    return true;
}

}  // namespace grooble
