/*
 * Follows a take in two copies. While it runs, a MediaRecorder on the game's output node gathers
 * compressed data in Module.mixTake; Save turns the PCM samples into a WAV blob at once. The files
 * are handed over only when the recorder's done promise settles, so a recorded take has to be
 * ended before its save can deliver anything. Where no recorder could be made, Module.mixTake is
 * null and the WAV goes alone.
 */
#include "engine/platform/web/WebMixExport.h"

#include <emscripten/emscripten.h>

#include <bit>
#include <cstdlib>
#include <string>

#include "engine/audio/WavWriter.h"

namespace {

// A MediaStreamAudioDestinationNode fed by the game's output node, recorded with the first
// compressed type the browser's MediaRecorder takes. Module.mixTake holds it until discarded.
EM_JS(void, grooble_mix_live_start, (), {
    var a = Module.audio;
    Module.mixTake = null;
    if (!a || !a.ctx || !a.node || typeof MediaRecorder !== "function" || !a.ctx.createMediaStreamDestination) return;
    var types = ["audio/webm;codecs=opus", "audio/ogg;codecs=opus", "audio/mp4", "audio/webm"];
    var mime = "";
    for (var i = 0; i < types.length; i++)
        if (MediaRecorder.isTypeSupported && MediaRecorder.isTypeSupported(types[i])) { mime = types[i]; break; }
    try {
        // The destination is a further connection of the output node, so what the player hears is
        // untouched; onstop disconnects it again.
        var dest = a.ctx.createMediaStreamDestination();
        a.node.connect(dest);
        var rec = new MediaRecorder(dest.stream, mime ? {mimeType: mime} : undefined);
        var take = {rec: rec, dest: dest, chunks: [], blob: null, mime: rec.mimeType || mime};
        // Settles in onstop. start() is called without a time slice, so the recorder delivers its
        // data before the stop event and chunks is complete by then. Without data the blob is
        // null, and a save goes on with the WAV alone.
        take.done = new Promise(function(resolve) {
            rec.ondataavailable = function(e) { if (e.data && e.data.size) take.chunks.push(e.data); };
            rec.onstop = function() {
                try { a.node.disconnect(dest); } catch (e) {}
                take.blob = take.chunks.length ? new Blob(take.chunks, {type: take.mime}) : null;
                resolve(take.blob);
            };
        });
        rec.start();
        Module.mixTake = take;
    } catch (e) {
        console.warn("grooble: no compressed copy of the take: " + e.message);
        Module.mixTake = null;
    }
});

// Leaves Module.mixTake set, because Save still needs its promise.
EM_JS(void, grooble_mix_live_stop, (), {
    var t = Module.mixTake;
    if (t && t.rec.state !== "inactive") t.rec.stop();
});

// A save already waiting holds its own reference to the take, so dropping it here does not cancel
// that save.
EM_JS(void, grooble_mix_live_drop, (), {
    var t = Module.mixTake;
    if (t && t.rec.state !== "inactive") t.rec.stop();
    Module.mixTake = null;
});

// Hands the files to the share sheet where files can be shared, else downloads them. Returns
// 1 when the share sheet was asked, 0 for downloads, -1 when the browser refused (logged).
EM_JS(int, grooble_mix_save, (const char* baseName, const unsigned char* header, const unsigned char* samples, double bytes), {
    var name = UTF8ToString(baseName);
    try {
        // A Blob takes no view of shared memory (the threaded module's heap): slice copies the
        // bytes out, so the module holds no second copy of the take.
        var wavBlob = new Blob([HEAPU8.slice(header, header + 44), HEAPU8.slice(samples, samples + bytes)], {type: "audio/wav"});
        var take = Module.mixTake;
        function ext(mime) { return mime.indexOf("ogg") >= 0 ? ".ogg" : mime.indexOf("mp4") >= 0 ? ".m4a" : ".webm"; }
        function list(files) {
            if (!window.grooble) return;
            window.grooble.savedMixes = window.grooble.savedMixes || [];
            files.forEach(function(f) { window.grooble.savedMixes.push({name: f.name, type: f.type, bytes: f.size}); });
        }
        function download(files) {
            files.forEach(function(f) {
                var url = URL.createObjectURL(f);
                var link = document.createElement("a");
                link.href = url;
                link.download = f.name;
                link.style.display = "none";
                document.body.appendChild(link);
                link.click();
                link.remove();
                // The browser may still be reading the URL after click returns, so it is revoked a
                // minute later.
                setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
            });
        }
        function files(compressed) {
            var out = [new File([wavBlob], name + ".wav", {type: "audio/wav"})];
            if (compressed) out.push(new File([compressed], name + ext(compressed.type), {type: compressed.type}));
            return out;
        }
        var probe = [new File([wavBlob], name + ".wav", {type: "audio/wav"})];
        var share = !!(navigator.share && navigator.canShare && navigator.canShare({files: probe}));
        (take ? take.done : Promise.resolve(null)).then(function(compressed) {
            var f = files(compressed);
            // Sharing was probed with the WAV alone; when the browser refuses the pair, only the
            // WAV is shared.
            if (share && !navigator.canShare({files: f})) f = probe;
            list(f);
            if (!share) { download(f); return; }
            // Any failure other than the player closing the sheet ends in a download of the same
            // files.
            navigator.share({files: f, title: name}).catch(function(e) {
                if (e && e.name === "AbortError") return;  // the player closed the sheet
                download(f);
            });
        });
        // Returned before the promise callback runs, so it names the route chosen and not how it
        // ended.
        return share ? 1 : 0;
    } catch (e) {
        console.warn("grooble: the take could not be saved: " + e.message);
        return -1;
    }
});

}  // namespace

namespace grooble::web {

void WebMixExport::OnTakeStarted() { grooble_mix_live_start(); }
void WebMixExport::OnTakeEnded() { grooble_mix_live_stop(); }
void WebMixExport::OnTakeDiscarded() { grooble_mix_live_drop(); }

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
