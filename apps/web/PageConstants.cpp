// Writes grooble-constants.js, the values the page's scripts share with the C++ side (present
// modes, audio states, the audio ring's layout), taken from the C++ definitions themselves so
// the two never drift. Built for node and run at build time: PageConstants OUT.js
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/platform/web/WebAudioDevice.h"
#include "engine/platform/web/WebPresenter.h"
#include "engine/platform/web/WebThreadAudioDevice.h"

using namespace grooble::web;
using Ring = WebThreadAudioDevice::Ring;

namespace {
// Index of a 32-bit control word in the ring's Int32Array view.
constexpr size_t Word(size_t offset) { return offset / sizeof(uint32_t); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: PageConstants OUT.js\n");
        return 2;
    }
    std::string js =
        "// Generated at build time from the C++ definitions (apps/web/PageConstants.cpp); do not edit.\n"
        "// A classic script for the page and a module for the audio worklet: both see globalThis.\n"
        "'use strict';\n"
        "globalThis.GroobleConstants = Object.freeze({\n";
    js += "  presentModes: Object.freeze({";
    for (const PresentModeName& m : kPresentModeNames)
        js += std::string(&m == kPresentModeNames ? "" : ", ") + "'" + m.name + "': " + std::to_string(int(m.mode));
    js += "}),\n  audioStates: Object.freeze([";
    for (const char* name : kAudioStateNames) js += std::string(name == kAudioStateNames[0] ? "" : ", ") + "'" + name + "'";
    js += "]),\n";
    static_assert(offsetof(Ring, baseFrame) == 4 * sizeof(uint32_t), "the control words come first");
    js += "  ring: Object.freeze({write: " + std::to_string(Word(offsetof(Ring, write))) +
          ", read: " + std::to_string(Word(offsetof(Ring, read))) + ", dropAt: " + std::to_string(Word(offsetof(Ring, drop))) +
          ", generation: " + std::to_string(Word(offsetof(Ring, generation))) +
          ", words: " + std::to_string(Word(offsetof(Ring, baseFrame))) + ", baseFrameByte: " +
          std::to_string(offsetof(Ring, baseFrame)) + "}),\n});\n";
    // Node's own file system: the module's is in memory.
    return EM_ASM_INT({
        try {
            require('fs').writeFileSync(UTF8ToString($0), UTF8ToString($1));
            return 0;
        } catch (e) {
            console.error('PageConstants: ' + e.message);
            return 1;
        }
    }, argv[1], js.c_str());
}
