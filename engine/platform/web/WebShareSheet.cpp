#include "engine/platform/web/WebShareSheet.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace grooble::web {

namespace {

// 0: the share sheet opened, 1: copied (or being copied), 2: neither is offered.
EM_JS(int, grooble_share, (const char* title, const char* text, const char* url), {
    const t = UTF8ToString(title), x = UTF8ToString(text), u = UTF8ToString(url);
    const data = u ? { title: t, text: x, url: u } : { title: t, text: x };
    const copy = () => {
        if (!navigator.clipboard || !navigator.clipboard.writeText) return false;
        navigator.clipboard.writeText(u || x).catch((e) => console.warn('grooble share: the clipboard refused', e));
        return true;
    };
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
        // A cancelled sheet is the player's choice; any other failure falls back to the clipboard.
        navigator.share(data).catch((e) => { if (!e || e.name !== 'AbortError') copy(); });
        // Returned before the sheet's promise settles, so a copy made after a failed sheet is
        // still reported as SheetOpened.
        return 0;
    }
    return copy() ? 1 : 2;
});

// 1: being copied (a refusal is logged on the console), 0: no clipboard on this page.
EM_JS(int, grooble_copy, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch((e) => console.warn('grooble copy: the clipboard refused', e));
    return 1;
});

// The buffer comes from malloc and passes to the caller, who must free it.
EM_JS(char*, grooble_page_address, (), {
    const a = location.href.split('#')[0];
    const n = lengthBytesUTF8(a) + 1, p = _malloc(n);
    stringToUTF8(a, p, n);
    return p;
});

}  // namespace

// An empty url is left out of the shared data, and the clipboard then gets the text; otherwise it
// gets the url alone.
ShareOutcome WebShareSheet::Share(const std::string& title, const std::string& text, const std::string& url) {
    switch (grooble_share(title.c_str(), text.c_str(), url.c_str())) {
        case 0: return ShareOutcome::SheetOpened;
        case 1: return ShareOutcome::Copied;
        default: return ShareOutcome::NotShared;
    }
}

bool WebShareSheet::Copy(const std::string& text) { return grooble_copy(text.c_str()) == 1; }

std::string WebShareSheet::PageAddress() {
    char* p = grooble_page_address();
    std::string out = p ? p : "";
    std::free(p);
    return out;
}

}  // namespace grooble::web
