#include "engine/platform/web/WebMixExport.h"

#include <emscripten/emscripten.h>

#include <bit>
#include <cstdlib>
#include <string>

#include "engine/audio/WavWriter.h"

namespace {

// Hands the WAV to the share sheet where files can be shared, else downloads it: one file, the
// one the game's message names. Returns 1 when the share sheet was asked, 0 for the download,
// -1 when the browser refused (logged).
EM_JS(int, grooble_mix_save, (const char* baseName, const unsigned char* header, const unsigned char* samples, double bytes), {
    var name = UTF8ToString(baseName);
    try {
        // A Blob takes no view of shared memory (the threaded module's heap): slice copies the
        // bytes out, so the module holds no second copy of the take.
        var wav = new File([HEAPU8.slice(header, header + 44), HEAPU8.slice(samples, samples + bytes)], name + ".wav", {type: "audio/wav"});
        if (window.grooble) (window.grooble.savedMixes = window.grooble.savedMixes || []).push({name: wav.name, type: wav.type, bytes: wav.size});
        function download() {
            var url = URL.createObjectURL(wav);
            var link = document.createElement("a");
            link.href = url;
            link.download = wav.name;
            link.style.display = "none";
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        }
        var share = !!(navigator.share && navigator.canShare && navigator.canShare({files: [wav]}));
        if (!share) { download(); return 0; }
        navigator.share({files: [wav], title: name}).catch(function(e) {
            if (e && e.name === "AbortError") return;  // the player closed the sheet
            download();
        });
        return 1;
    } catch (e) {
        console.warn("grooble: the take could not be saved: " + e.message);
        return -1;
    }
});

}  // namespace

namespace grooble::web {

MixSaveResult WebMixExport::Save(const MixTake& take) {
    MixSaveResult r;
    if (take.frames <= 0 || !take.stereo) {
        r.error = "there is nothing to save";
        return r;
    }
    static_assert(std::endian::native == std::endian::little, "the samples go out as they lie in memory");
    const std::vector<uint8_t> header = audio::Wav16Header(take.frames);
    // Stereo 16-bit samples take 4 bytes a frame, so 48000 frames are 192000 bytes. The bytes are
    // copied during the call, so neither header nor take.stereo has to outlive it.
    const int how = grooble_mix_save(take.baseName.c_str(), header.data(), reinterpret_cast<const unsigned char*>(take.stereo),
                                     double(take.frames * 4));
    if (how < 0) {
        r.error = "the browser could not make the file (out of memory?)";
        return r;
    }
    const bool shared = how == 1;
    r.ok = true;
    r.where = shared ? "shared " + take.baseName : "downloaded " + take.baseName + ".wav";
    return r;
}

}  // namespace grooble::web
