#include "engine/platform/web/WebPrefsBackend.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace {

// Returns a malloc'd UTF-8 copy of the stored value, or null when there is none.
EM_JS(char*, grooble_storage_get, (const char* key), {
    var v = null;
    try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { v = null; }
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

std::string TakeString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

namespace grooble::web {

std::optional<std::string> LocalStoragePrefsBackend::Load() {
    char* v = grooble_storage_get(key_.c_str());
    if (!v) return std::nullopt;
    return TakeString(v);
}

bool LocalStoragePrefsBackend::Save(const std::string& text) {
    char* err = grooble_storage_set(key_.c_str(), text.c_str());
    if (!err) return true;
    Log::Error("Preferences not saved: localStorage \"" + key_ + "\": " + TakeString(err));
    return false;
}

void LocalStoragePrefsBackend::QuarantineCorrupt(const std::string& text) {
    const std::string aside = key_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (char* err = grooble_storage_set(aside.c_str(), text.c_str()))
        Log::Error("Preferences in localStorage \"" + key_ + "\" could not be read and could not be kept aside: " + TakeString(err));
    else
        Log::Error("Preferences in localStorage \"" + key_ + "\" could not be read; kept them as \"" + aside + "\" and started from defaults");
}

}  // namespace grooble::web
