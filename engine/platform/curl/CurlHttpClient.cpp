/*
 * Runs HTTP GETs without blocking: Get sets up a libcurl easy handle and files its callback in
 * requests_ under that handle, and Poll moves the transfers on and hands out the results.
 * Callbacks run only inside Poll, so it must be called regularly for requests to progress. A
 * request that could not start waits in failed_ for the next Poll.
 */
#include "engine/platform/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <vector>

namespace grooble {

namespace {
// Claims the whole chunk as consumed; a smaller count would make libcurl abort the transfer with a
// write error.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
}  // namespace

CurlHttpClient::CurlHttpClient(double timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {
    static GlobalInit init;
    multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    // Easy handles leave the multi handle before either is freed; callbacks still waiting here are
    // dropped uncalled.
    for (auto& [easy, done] : requests_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        // Delivered at the next Poll like every other answer.
        if (easy) curl_easy_cleanup(easy);
        failed_.push_back(std::move(done));
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds_ * 1000));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds_ * 1000));
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    requests_[easy] = std::move(done);
}

void CurlHttpClient::Poll() {
    // Taken out first, so a callback that calls Get can append to failed_ without disturbing this
    // loop.
    auto failed = std::move(failed_);
    failed_.clear();
    for (auto& done : failed)
        if (done) done(HttpResult{false, 0, "cannot start a transfer"});
    if (!multi_ || requests_.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    std::vector<std::pair<std::function<void(const HttpResult&)>, HttpResult>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        HttpResult result;
        // CURLE_OK only means an answer arrived: a 404 gives transferOk true with status 404,
        // while a timeout gives false and an error text.
        result.transferOk = msg->data.result == CURLE_OK;
        if (result.transferOk) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
        else result.error = curl_easy_strerror(msg->data.result);
        auto it = requests_.find(easy);
        if (it != requests_.end()) {
            finished.emplace_back(std::move(it->second), std::move(result));
            requests_.erase(it);
        }
        // msg must not be read after this, since removing the handle invalidates it.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        curl_easy_cleanup(easy);
    }
    // Callbacks last: one may start the next request.
    for (auto& [done, result] : finished)
        if (done) done(result);
}

}  // namespace grooble
