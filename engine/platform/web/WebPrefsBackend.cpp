#include "engine/platform/web/WebPrefsBackend.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace {

// Returns a malloc'd UTF-8 copy of the stored value, or null when there is none. When the
// storage cannot be read (blocked, private mode, a security policy) it returns null and puts
// a malloc'd error text at *error.
EM_JS(char*, grooble_storage_get, (const char* key, char** error), {
    var v = null;
    try { v = window.localStorage.getItem(UTF8ToString(key)); }
    catch (e) {
        var err = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
        var m = lengthBytesUTF8(err) + 1, q = _malloc(m);
        stringToUTF8(err, q, m);
        HEAP32[error >> 2] = q;
        return 0;
    }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

// Returns a malloc'd error text, or null on success.
EM_JS(char*, grooble_storage_set, (const char* key, const char* value), {
    var err = "";
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); }
    catch (e) { err = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e)); }
    if (!err) return 0;
    var n = lengthBytesUTF8(err) + 1, p = _malloc(n);
    stringToUTF8(err, p, n);
    return p;
});

// Removes all but the `keep` newest "<prefix><unix seconds>" keys; they share the page's quota.
EM_JS(void, grooble_storage_prune, (const char* prefix, int keep), {
    try {
        var pre = UTF8ToString(prefix), found = [];
        for (var i = 0; i < window.localStorage.length; ++i) {
            var k = window.localStorage.key(i);
            if (k && k.indexOf(pre) === 0 && /^[0-9]+$/.test(k.substring(pre.length))) found.push(k);
        }
        found.sort(function(a, b) { return Number(b.substring(pre.length)) - Number(a.substring(pre.length)); });
        for (var j = keep; j < found.length; ++j) window.localStorage.removeItem(found[j]);
    } catch (e) {}
});

constexpr int kKeptCorruptCopies = 3;

std::string TakeString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

namespace grooble::web {

PrefsLoad LocalStoragePrefsBackend::Load() {
    char* error = nullptr;
    char* v = grooble_storage_get(key_.c_str(), &error);
    if (error) return PrefsLoad::Unreadable("localStorage \"" + key_ + "\": " + TakeString(error));
    if (!v) return PrefsLoad::Missing();
    return PrefsLoad::Loaded(TakeString(v));
}

bool LocalStoragePrefsBackend::Save(const std::string& text) {
    char* err = grooble_storage_set(key_.c_str(), text.c_str());
    if (!err) return true;
    Log::Error("Preferences not saved: localStorage \"" + key_ + "\": " + TakeString(err));
    return false;
}

bool LocalStoragePrefsBackend::QuarantineCorrupt(const std::string& text) {
    const std::string aside = key_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (char* err = grooble_storage_set(aside.c_str(), text.c_str())) {
        Log::Error("Preferences in localStorage \"" + key_ + "\" could not be read and could not be kept aside (" +
                   TakeString(err) + "); they are left untouched and nothing is saved this run");
        return false;
    }
    Log::Error("Preferences in localStorage \"" + key_ + "\" could not be read; kept them as \"" + aside + "\" and started from defaults");
    keptAside_ = aside;
    grooble_storage_prune((key_ + ".corrupt-").c_str(), kKeptCorruptCopies);
    return true;
}

}  // namespace grooble::web
