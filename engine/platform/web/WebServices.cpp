/*
 * Hands the platform's service calls to JavaScript functions embedded with EM_JS, which run in the
 * page. An HTTP request is split in two: Get files the callback under an id and starts the fetch,
 * and Poll later drains the page's queue and matches each result to its callback by that id.
 * Reminders cross over as JSON text, and their schedule lives wholly on the page, created when a
 * WebNotifications is constructed, so that must come before the other reminder calls. Analytics
 * records are kept in local storage, each write reading the list, appending and storing it again.
 */
#include "engine/platform/web/WebServices.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include <nlohmann/json.hpp>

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
        // One timer covers both tries: it is cleared only here, so a repeated request gets what is
        // left of the time, not a fresh allowance.
        clearTimeout(timer);
        Module.httpDone.push({id: id, ok: ok, status: status, error: error});
    }
    function failed(e) {
        // The timer is the only caller of abort, so an AbortError here means the time ran out.
        return e && e.name === "AbortError" ? "timed out" : (e && e.message ? e.message : String(e));
    }
    var opts = {method: "GET", cache: "no-store", signal: ctrl ? ctrl.signal : undefined};
    fetch(u, opts).then(function(r) { done(1, r.status, ""); }).catch(function(e) {
        // After a timeout the shared signal stays aborted, so a repeat would fail at once; the
        // request ends here with status 0.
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

// "noopener" in the features makes window.open return null even when the tab opened; the
// opener link is cut by hand instead, so a null really means the browser blocked it.
EM_JS(void, grooble_open_url, (const char* url), {
    var u = UTF8ToString(url);
    var w = window.open(u, '_blank');
    if (w) { try { w.opener = null; } catch (e) {} }
    else console.warn('grooble: the browser blocked opening ' + u);
});

// Installs the console reader only when the page has already made window.grooble, and only once.
// Missing or unparsable storage reads as an empty list.
EM_JS(void, grooble_analytics2_init, (), {
    if (window.grooble && !window.grooble.analytics2) {
        window.grooble.analytics2 = function() {
            try { return JSON.parse(localStorage.getItem('grooble.analytics2') || '[]'); } catch (e) { return []; }
        };
    }
});

// The line must be valid JSON, since it is parsed outside any try. A stored value that cannot be
// parsed or is not an array is replaced by a fresh list. Trimming drops from the front: with kept
// at 500, a list of 501 loses its oldest record.
EM_JS(void, grooble_analytics2_write, (const char* line, int kept), {
    var text = UTF8ToString(line);
    console.info('grooble analytics2: ' + text);
    var record = JSON.parse(text);
    var list;
    try { list = JSON.parse(localStorage.getItem('grooble.analytics2') || '[]'); } catch (e) { list = []; }
    if (!Array.isArray(list)) list = [];
    list.push(record);
    if (list.length > kept) list = list.slice(list.length - kept);
    for (var attempt = 0; attempt < 2; ++attempt) {
        // The first success returns. After a failure the list is halved and tried once more: 500
        // records become the newest 250, and 5 become the newest 3. If that fails too, the stored
        // value stays as it was before this call.
        try { localStorage.setItem('grooble.analytics2', JSON.stringify(list)); return; } catch (e) {
            list = list.slice(Math.floor(list.length / 2));  // a full storage: keep the newer half
        }
    }
    console.warn('grooble analytics2: local storage is full; the record is only on the console');
});

// The reminder schedule lives in Module.groobleReminders: pending (with their timers), the
// channel, and counts of shown, withheld and cancelled reminders.
EM_JS(void, grooble_reminders_init, (), {
    if (Module.groobleReminders) return;
    var R = Module.groobleReminders = {pending: [], channel: null, shown: 0, withheld: 0, cancelled: 0, withdrawn: 0, nextId: 1, open: []};
    var TAG = 'grooble-reminder-';
    R.inUse = function() { return document.visibilityState === 'visible' && document.hasFocus(); };
    R.registration = function() {
        // No service worker support, no registration and a failed lookup all resolve to null, so
        // callers need one check and no error path.
        if (!('serviceWorker' in navigator)) return Promise.resolve(null);
        return navigator.serviceWorker.getRegistration().then(function(r) { return r || null; }, function() { return null; });
    };
    R.fire = function(n) {
        // Leaves the pending list before anything else, so a later cancel neither counts nor
        // touches it. A reminder withheld below is therefore gone, not put off.
        R.pending = R.pending.filter(function(p) { return p !== n; });
        if (R.inUse()) { R.withheld++; console.info('grooble: reminder due while the game is in use, not shown'); return; }
        // Each tag is unique, because a notification replaces an earlier one with the same tag.
        // The common prefix is how withdraw recognises reminders shown by the service worker.
        var options = {body: n.text, tag: TAG + n.id, icon: 'icon-192.png', badge: 'icon-192.png', data: {channel: n.channel}};
        // The count goes up only once the notification was really accepted: a rejected
        // showNotification and a throwing Notification constructor both end in the warning.
        // Notifications made by the page itself are kept in R.open, as withdraw needs the objects
        // to close them.
        R.registration().then(function(reg) {
            if (reg && reg.showNotification) return reg.showNotification(n.title, options);
            var shown = new Notification(n.title, options);
            R.open.push(shown);
        }).then(function() { R.shown++; }, function(e) { console.warn('grooble: reminder not shown: ' + e); });
    };
    R.withdraw = function() {
        // Coming back to the page can raise both focus and visibilitychange; emptying R.open keeps
        // the second run from counting the same page-made notifications again.
        R.withdrawn += R.open.length;
        R.open.forEach(function(x) { try { x.close(); } catch (e) {} });
        R.open = [];
        R.registration().then(function(reg) {
            if (!reg || !reg.getNotifications) return;
            return reg.getNotifications().then(function(list) {
                // Only tags that start with the reminder prefix are closed; other notifications of
                // the same registration stay.
                list.forEach(function(x) { if (x.tag && x.tag.indexOf(TAG) === 0) { x.close(); R.withdrawn++; } });
            });
        });
    };
    window.addEventListener('focus', R.withdraw);
    document.addEventListener('visibilitychange', function() { if (document.visibilityState === 'visible') R.withdraw(); });
    if (window.grooble && !window.grooble.reminders) {
        window.grooble.reminders = function() {
            return {
                permission: typeof Notification === 'undefined' ? 'unsupported' : Notification.permission,
                channel: R.channel,
                pending: R.pending.map(function(p) { return {title: p.title, text: p.text, fireTime: p.fireTime, channel: p.channel}; }),
                shown: R.shown, withheld: R.withheld, cancelled: R.cancelled, withdrawn: R.withdrawn,
            };
        };
        // Tests: the earliest pending reminder comes due now (its timer would take hours).
        window.grooble.fireReminder = function() {
            // Sorts a copy, since sort works in place and would reorder the schedule itself.
            var next = R.pending.slice().sort(function(a, b) { return a.fireTime - b.fireTime; })[0];
            if (!next) return false;
            // Without this the timer would still run out later and fire the same reminder a second
            // time.
            clearTimeout(next.timer);
            R.fire(next);
            return true;
        };
    }
});

// 0 not asked, 1 granted, 2 denied (or no Notification API at all).
EM_JS(int, grooble_reminders_permission, (), {
    if (typeof Notification === 'undefined') return 2;
    return Notification.permission === 'granted' ? 1 : Notification.permission === 'denied' ? 2 : 0;
});

// Returns before the player has answered. The answer is only logged here; Permission reads the
// browser's current state when it is next called.
EM_JS(void, grooble_reminders_request, (), {
    if (typeof Notification === 'undefined' || !Notification.requestPermission) return;
    try {
        // Older browsers take a callback and return no promise, hence the check before then.
        var p = Notification.requestPermission();
        if (p && p.then) p.then(function(answer) { console.info('grooble: notification permission ' + answer); });
    } catch (e) { console.warn('grooble: notification permission not asked: ' + e); }
});

// Replaces the channel reported by window.grooble.reminders; scheduled reminders carry their own
// channel id and do not look at this one.
EM_JS(void, grooble_reminders_channel, (const char* json), {
    Module.groobleReminders.channel = JSON.parse(UTF8ToString(json));
});

// fireTime is in seconds since the Unix epoch, while Date.now is in milliseconds: a fireTime 60
// seconds ahead gives a delay of 60000. A time already past gives 0, so the reminder comes due as
// soon as the page's event loop gets to it.
EM_JS(void, grooble_reminders_schedule, (const char* json), {
    var R = Module.groobleReminders;
    var n = JSON.parse(UTF8ToString(json));
    n.id = R.nextId++;
    var delay = Math.max(0, n.fireTime * 1000 - Date.now());
    n.timer = setTimeout(function() { R.fire(n); }, Math.min(delay, 2147483647));  // setTimeout's limit, ms
    R.pending.push(n);
});

// Stops reminders that are still waiting; ones already shown stay up until withdraw closes them.
EM_JS(void, grooble_reminders_cancel_all, (), {
    var R = Module.groobleReminders;
    R.pending.forEach(function(n) { clearTimeout(n.timer); });
    R.cancelled += R.pending.length;
    R.pending = [];
});

// Starts at 1 because an id of 0 tells Poll that the queue is empty. All clients share the
// counter, so a late result for a destroyed client cannot match a newer client's request.
int nextRequestId = 1;

}  // namespace

namespace grooble::web {

// Callbacks still waiting are dropped without being called. The fetches themselves run on, and
// their results are discarded when a later Poll finds no entry for them.
FetchHttpClient::~FetchHttpClient() = default;

// Returns at once; the callback runs from a later Poll. The timeout is held in seconds and passed
// in milliseconds, so the default 10 becomes 10000.
void FetchHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
    const int id = nextRequestId++;
    pending_[id] = std::move(done);
    grooble_fetch(id, url.c_str(), timeout_ * 1000);
}

// Takes results in the order they finished, which need not be the order of the Get calls, until
// the queue is empty.
void FetchHttpClient::Poll() {
    int ok = 0, status = 0;
    char* error = nullptr;
    while (int id = grooble_fetch_take(&ok, &status, &error)) {
        HttpResult r;
        // Says only that an answer came: fetch does not reject on an HTTP error, so a 404 arrives
        // with transferOk true and status 404.
        r.transferOk = ok != 0;
        r.status = status;
        r.error = error ? error : "";
        // The page allocated this text with malloc for each result, so it is freed here once
        // copied.
        std::free(error);
        error = nullptr;
        auto it = pending_.find(id);
        if (it == pending_.end()) continue;  // its client was destroyed
        // Moved out and erased before the call, so the callback can start another Get, which
        // inserts into pending_, without disturbing this entry.
        auto done = std::move(it->second);
        pending_.erase(it);
        if (done) done(r);
    }
}

// Passed as a double because that reaches JavaScript as an ordinary number, which a 64-bit integer
// does not.
void WebVibration::Vibrate(int64_t milliseconds) { grooble_vibrate(double(milliseconds)); }
// A duration of 0 makes the browser stop a vibration in progress.
void WebVibration::Cancel() { grooble_vibrate(0); }
void WebUrlOpener::Open(const std::string& url) {
    // An address relative to the page is fine; any other scheme (javascript:, data:) is not.
    const size_t colon = url.find(':'), path = url.find_first_of("/?#");
    // A colon ends a scheme only when it comes before any slash, question mark or hash.
    // "help?at=1:2" has its colon at 9 and its question mark at 4, so it is relative; "mailto:a/b"
    // has them at 6 and 8, so it is not.
    const bool relative = colon == std::string::npos || (path != std::string::npos && path < colon);
    if (!relative && !IsOpenableWebAddress(url)) {
        Log::Error("open url: refused \"" + url + "\" (only http and https addresses open)");
        return;
    }
    grooble_open_url(url.c_str());
}

WebSecondAnalytics::WebSecondAnalytics(std::function<double()> clock) : clock_(std::move(clock)) { grooble_analytics2_init(); }

void WebSecondAnalytics::ReportAdRevenue(const AdRevenueRecord& record) {
    // The temporary string lives until the call returns, which is enough because the page copies
    // the text straight away. With no clock set, the time given is 0.
    grooble_analytics2_write(RevenueLine(record, clock_ ? clock_() : 0).c_str(), kKeptRecords);
}

void WebSecondAnalytics::ReportEvent(const std::string& name, const std::string& json) {
    grooble_analytics2_write(EventLine(name, json, clock_ ? clock_() : 0).c_str(), kKeptRecords);
}

// Further instances share the one schedule on the page, since the set-up returns early when it
// already exists.
WebNotifications::WebNotifications() { grooble_reminders_init(); }

NotificationPermission WebNotifications::Permission() const {
    switch (grooble_reminders_permission()) {
    case 1: return NotificationPermission::Granted;
    case 2: return NotificationPermission::Denied;
    default: return NotificationPermission::NotAsked;
    }
}

void WebNotifications::RequestPermission(PermissionRequest origin) {
    if (origin != PermissionRequest::FromPlayerGesture) {
        Log::Info("reminders: the notification permission is asked from the settings' Reminders switch");
        return;
    }
    grooble_reminders_request();
}

void WebNotifications::RegisterChannel(const NotificationChannel& c) {
    nlohmann::json j = {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}};
    // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
    // would throw.
    grooble_reminders_channel(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void WebNotifications::Schedule(const LocalNotification& n) {
    // These key names are a contract with the page code, which reads title, text, fireTime and
    // channel by name.
    nlohmann::json j = {{"title", n.title}, {"text", n.text}, {"fireTime", n.fireTime}, {"channel", n.channelId}};
    grooble_reminders_schedule(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void WebNotifications::CancelAll() { grooble_reminders_cancel_all(); }

}  // namespace grooble::web
