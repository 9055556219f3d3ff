#include "engine/platform/web/WebServices.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace {

// Finished requests wait in Module.httpDone until the next Poll. A cross-origin address that
// sends no CORS headers cannot be read by a page: the request is then repeated without CORS,
// and an (opaque) answer counts as a transfer that worked with status 200, since the page may
// not see the real one (docs/web.md).
EM_JS(void, grooble_fetch, (int id, const char* url, double timeoutMs), {
    var u = UTF8ToString(url);
    Module.httpDone = Module.httpDone || [];
    var ctrl = typeof AbortController === "function" ? new AbortController() : null;
    var timer = setTimeout(function() { if (ctrl) ctrl.abort(); }, timeoutMs);
    function done(ok, status, error) {
        clearTimeout(timer);
        Module.httpDone.push({id: id, ok: ok, status: status, error: error});
    }
    function failed(e) {
        return e && e.name === "AbortError" ? "timed out" : (e && e.message ? e.message : String(e));
    }
    var opts = {method: "GET", cache: "no-store", signal: ctrl ? ctrl.signal : undefined};
    fetch(u, opts).then(function(r) { done(1, r.status, ""); }).catch(function(e) {
        if (e && e.name === "AbortError") { done(0, 0, failed(e)); return; }
        opts.mode = "no-cors";
        fetch(u, opts).then(function(r) { done(1, r.type === "opaque" ? 200 : r.status, ""); })
            .catch(function(e2) { done(0, 0, failed(e2)); });
    });
});

// Takes the next finished request: writes status and ok, returns its id (0 when none) and a
// malloc'd error text through *error.
EM_JS(int, grooble_fetch_take, (int* ok, int* status, char** error), {
    var q = Module.httpDone;
    if (!q || !q.length) return 0;
    var r = q.shift();
    HEAP32[ok >> 2] = r.ok;
    HEAP32[status >> 2] = r.status;
    var n = lengthBytesUTF8(r.error) + 1, p = _malloc(n);
    stringToUTF8(r.error, p, n);
    HEAP32[error >> 2] = p;
    return r.id;
});

EM_JS(void, grooble_vibrate, (double ms), {
    try { if (navigator.vibrate) navigator.vibrate(ms); } catch (e) { /* not allowed before a gesture */ }
});

EM_JS(void, grooble_open_url, (const char* url), {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    if (!w) console.warn('grooble: the browser blocked opening ' + UTF8ToString(url));
});

int nextRequestId = 1;

}  // namespace

namespace grooble::web {

FetchHttpClient::~FetchHttpClient() = default;

void FetchHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
    const int id = nextRequestId++;
    pending_[id] = std::move(done);
    grooble_fetch(id, url.c_str(), timeout_ * 1000);
}

void FetchHttpClient::Poll() {
    int ok = 0, status = 0;
    char* error = nullptr;
    while (int id = grooble_fetch_take(&ok, &status, &error)) {
        HttpResult r;
        r.transferOk = ok != 0;
        r.status = status;
        r.error = error ? error : "";
        std::free(error);
        error = nullptr;
        auto it = pending_.find(id);
        if (it == pending_.end()) continue;  // its client was destroyed
        auto done = std::move(it->second);
        pending_.erase(it);
        if (done) done(r);
    }
}

void WebVibration::Vibrate(int64_t milliseconds) { grooble_vibrate(double(milliseconds)); }
void WebVibration::Cancel() { grooble_vibrate(0); }
void WebUrlOpener::Open(const std::string& url) { grooble_open_url(url.c_str()); }

}  // namespace grooble::web
