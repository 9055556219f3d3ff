/*
 * Writes a text into the page element with the given id, skipping the DOM when the text equals the
 * last one.
 */
#include "engine/platform/web/WebLiveRegion.h"

#include <emscripten/emscripten.h>

namespace {
EM_JS(void, grooble_live_region_set, (const char* id, const char* text), {
    var el = document.getElementById(UTF8ToString(id));
    if (el) el.textContent = UTF8ToString(text);
});
}  // namespace

namespace grooble::web {

bool WebLiveRegion::Set(const std::string& text) {
    // written_ lets the first call through whatever its text.
    if (written_ && text == last_) return false;
    last_ = text;
    written_ = true;
    grooble_live_region_set(id_.c_str(), last_.c_str());
    return true;
}

}  // namespace grooble::web
