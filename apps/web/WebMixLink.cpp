#include "apps/web/WebMixLink.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "game/session/MixShare.h"

namespace {

// The fragment, once for the address the page opened with and once for each change after;
// null when there is nothing new with a mix in it.
EM_JS(char*, grooble_take_mix_hash, (), {
    if (!Module.groobleMixHash) {
        const watch = Module.groobleMixHash = { pending: location.hash };
        window.addEventListener('hashchange', () => { watch.pending = location.hash; });
    }
    const h = Module.groobleMixHash.pending;
    Module.groobleMixHash.pending = null;
    if (!h || !/(^#|&)mix=/i.test(h)) return 0;
    const n = lengthBytesUTF8(h) + 1, p = _malloc(n);
    stringToUTF8(h, p, n);
    return p;
});

}  // namespace

void PollMixLink(grooble::Engine& engine) {
    char* hash = grooble_take_mix_hash();
    if (!hash) return;
    std::string text = hash;
    std::free(hash);
    MixShare::Request(engine, std::move(text));
}
