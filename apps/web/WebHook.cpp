#include "apps/web/WebHook.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "apps/common/GameHost.h"
#include "apps/desktop/BackKey.h"
#include "engine/core/JsonRead.h"
#include "apps/headless/StateDump.h"
#include "engine/platform/web/WebPresenter.h"
#include "engine/render/GpuBatch.h"
#include "engine/render/Rasterizer.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScene.h"
#include "game/share/MixShare.h"
#include "game/stage/StageRecorder.h"

using namespace grooble;
using ojson = nlohmann::ordered_json;

namespace {

// Page (CSS viewport) coordinates of an engine screen point, for real pointer input in tests.
EM_JS(void, grooble_screen_to_client, (double x, double y, int w, int h, double* out), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left + x / w * r.width;
    HEAPF64[(out >> 3) + 1] = r.top + (1 - y / h) * r.height;
});

constexpr int kDragMoves = 12;  // moves between press and release, as a finger makes

// A pixel differs when one of its colour channels is off by more than this (0..255). GPUs
// filter with other rounding than the rasterizer and place edges on their own sub-pixel grid,
// so antialiased edges and scaled art differ by a few steps; a wrong blend, clip, UV or a stale
// texture moves whole areas far beyond it (tests/e2e/render.test.mjs shows both).
constexpr int kDefaultTolerance = 24;

// The texture drawn with the most triangles this frame, other than the white one.
TextureId BusiestTexture(const DrawList& list) {
    TextureId best = kWhiteTexture;
    uint32_t most = 0;
    std::vector<std::pair<TextureId, uint32_t>> counts;
    for (const DrawCmd& c : list.commands) {
        if (c.texture == kWhiteTexture) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c.texture; });
        if (it == counts.end()) it = counts.insert(counts.end(), {c.texture, 0});
        it->second += c.indexCount;
        if (it->second > most) most = it->second, best = c.texture;
    }
    return best;
}

// {"share_mix": true} presses share; {"open_mix": "<code or link>"} opens it (as the runner's
// steps do). Empty, or why the command is wrong.
std::string MixCommand(Engine& engine, const std::string& kind, const nlohmann::json& v) {
    auto* share = engine.FindObjectOfType<MixShare>();
    if (!share) return "the game scene is not running yet";
    if (kind == "share_mix") {
        if (v != true) return "expected true";
        share->Share();
        return {};
    }
    if (!v.is_string()) return "expected the code (text)";
    share->Open(v.get<std::string>());
    return {};
}

}  // namespace

// The stage's record button as a player presses it: "start" (arms; the take begins on the next
// loop-clock tick), "stop", "listen", "save", "discard"; each answers the phase after it.
ojson WebHook::RecordMix(const nlohmann::json& v) {
    ojson out;
    StageRecorder* r = host_.engine().FindObjectOfType<StageRecorder>();
    const std::string what = v.is_string() ? v.get<std::string>() : "";
    using Phase = StageRecorder::Phase;
    std::string error;
    if (!r) error = "no stage with a record button is open";
    else if (what == "start") r->phase() == Phase::Idle ? r->OnClickRecord() : void(error = "the record button is not idle");
    else if (what == "stop") r->phase() == Phase::Recording ? r->OnClickRecord() : void(error = "not recording");
    else if (what == "listen") r->OnClickListen();
    else if (what == "save") r->OnClickSave();
    else if (what == "discard") r->OnClickDiscard();
    else if (what != "state") error = "expected \"start\", \"stop\", \"listen\", \"save\", \"discard\" or \"state\"";
    out["ok"] = error.empty();
    if (!error.empty()) out["error"] = "record_mix: " + error;
    if (r) {
        static const char* kPhases[] = {"idle", "armed", "recording", "finishing", "review"};
        out["phase"] = kPhases[int(r->phase())];
        out["seconds"] = r->elapsedSeconds();
        out["startFrame"] = r->takeStartFrame();
        out["file"] = r->FileBaseName();
        out["saved"] = r->lastSaved();
        out["message"] = r->lastError();
    }
    return out;
}

std::string WebHook::Run(const std::string& json) {
    auto cmd = ParseJsonText(json).value;
    ojson out;
    if (!cmd.is_object() || cmd.size() != 1) {
        out["ok"] = false;
        out["error"] = "a command is a JSON object with one key, e.g. {\"state\": true}";
    } else {
        out = Step(cmd);
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WebHook::PointOf(const std::string& path, Vec2& out, std::string& error) {
    Engine& e = host_.engine();
    GameObject* g = e.FindByPath(path);
    if (!g) {
        error = "no active object at path \"" + path + "\"";
        return false;
    }
    RefreshLayout(e);
    Rect r = g->transform().rect();
    Vec2 centre = g->transform().isRect ? g->transform().WorldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2})
                                        : Vec2{g->transform().position().x, g->transform().position().y};
    Canvas* canvas = g->GetComponentInParent<Canvas>();
    if (g->transform().isRect && canvas && canvas->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) {
        out = centre;
        return true;
    }
    // World objects and world canvases go through the camera.
    host_.renderer().BuildDrawList();
    const ViewMapping& view = host_.renderer().scene().view();
    if (!view.hasCamera) {
        error = "object \"" + path + "\" has no place on screen";
        return false;
    }
    out = view.worldToScreen.Apply(centre);
    return true;
}

ojson WebHook::Step(const nlohmann::json& cmd) {
    Engine& e = host_.engine();
    const std::string kind = cmd.begin().key();
    const nlohmann::json& v = cmd.begin().value();
    ojson out;
    out["ok"] = true;
    auto fail = [&](const std::string& message) {
        ojson f;
        f["ok"] = false;
        f["error"] = kind + ": " + message;
        return f;
    };
    if (kind == "state") {
        out["time"] = e.time().unscaledTime;
        out["frame"] = e.time().frameCount;
        out["game"] = DumpGameSummary(e);
        out["prefs"] = DumpPrefs(e);
        out["voices"] = DumpVoices(e);
        out["objects"] = DumpObjects(e);
        return out;
    }
    if (kind == "busy") {
        out["busy"] = !queued_.empty();
        return out;
    }
    if (kind == "point") {
        if (!v.is_string()) return fail("expected a hierarchy path");
        Vec2 p;
        std::string error;
        if (!PointOf(v.get<std::string>(), p, error)) return fail(error);
        double client[2];
        grooble_screen_to_client(p.x, p.y, e.screen().width, e.screen().height, client);
        out["screen"] = {p.x, p.y};
        out["client"] = {client[0], client[1]};
        return out;
    }
    if (kind == "tap" || kind == "tap_at") {
        Vec2 p;
        std::string error;
        if (kind == "tap") {
            if (!v.is_string()) return fail("expected a hierarchy path");
            if (!PointOf(v.get<std::string>(), p, error)) return fail(error);
        } else {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return fail("expected [x, y] in reference canvas units");
            CanvasScaler scaler;  // the 1920 x 1080 reference every scene uses
            scaler.matchWidthOrHeight = 0.5f;
            const float s = scaler.ScaleFor(e.screen().width, e.screen().height);
            p = {v[0].get<float>() * s, v[1].get<float>() * s};
        }
        queued_.push_back({PointerPhase::Down, p, 0});
        queued_.push_back({PointerPhase::Up, p, 0});
        return out;
    }
    if (kind == "drag") {
        if (!v.is_object() || !v.contains("from") || !v.contains("to") || !v["from"].is_string() || !v["to"].is_string())
            return fail("expected {\"from\": path, \"to\": path}");
        Vec2 a, b;
        std::string error;
        if (!PointOf(v["from"].get<std::string>(), a, error) || !PointOf(v["to"].get<std::string>(), b, error)) return fail(error);
        queued_.push_back({PointerPhase::Down, a, 0});
        for (int i = 1; i <= kDragMoves; ++i) {
            const float t = float(i) / kDragMoves;
            queued_.push_back({PointerPhase::Move, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, 0});
        }
        queued_.push_back({PointerPhase::Up, b, 0});
        return out;
    }
    if (kind == "focus") {
        if (!v.is_boolean()) return fail("expected true or false");
        e.SetApplicationFocus(v.get<bool>());
        return out;
    }
    if (kind == "key")
        return KeyCommand(v);
    if (kind == "back") {
        out["handled"] = HandleBackKey(e);
        return out;
    }
    if (kind == "clip") {
        // The first frames of a clip as the mixer plays them, for tests that find it in the
        // recorded output: {"clip": {"name": voice clip name, "frames": N}}.
        if (!v.is_object() || !v.contains("name") || !v["name"].is_string()) return fail("expected {\"name\": clip, \"frames\": N}");
        AssetCatalogue& catalogue = AssetCatalogue::Of(e);
        std::string name = v["name"].get<std::string>();
        if (!catalogue.root().empty() && name.rfind(catalogue.root() + "/", 0) == 0) name = name.substr(catalogue.root().size() + 1);
        std::string error;
        auto* clip = catalogue.TryLoad<audio::AudioClip>(name, error);
        if (!clip || !clip->Prepare() || !clip->data()->pcm) return fail(error.empty() ? "clip " + name + " has no PCM" : error);
        const audio::ClipPcm& pcm = *clip->data()->pcm;
        const int64_t frames = std::min<int64_t>(v.value("frames", 4800), pcm.frames());
        ojson left = ojson::array(), right = ojson::array();
        for (int64_t i = 0; i < frames; ++i) {
            left.push_back(pcm.Sample(i, 0));
            right.push_back(pcm.Sample(i, 1));
        }
        out["left"] = std::move(left);
        out["right"] = std::move(right);
        return out;
    }
    if (kind == "share_mix" || kind == "open_mix") {
        if (std::string err = MixCommand(e, kind, v); !err.empty()) return fail(err);
        return out;
    }
    if (kind == "record_mix") return RecordMix(v);
    if (kind == "compare_render") {
        if (!v.is_boolean() && !v.is_object()) return fail("expected true or {\"fault\", \"change_texture\", \"tolerance\"}");
        return CompareRender(v);
    }
    return fail("unknown command (state, point, tap, tap_at, drag, focus, back, busy, compare_render, clip, share_mix, open_mix, key)");
}

// Draws the current scene both ways at the render size and compares the pictures channel by
// channel (RGB; the canvas is opaque). "fault" draws the GPU side wrongly on purpose (blend,
// clip, scissor_y, uv, stale); "change_texture" clears the busiest texture first, so the GPU must send it
// again (restored afterwards); "clip_probe" adds a clipped rect.
ojson WebHook::CompareRender(const nlohmann::json& options) {
    ojson out;
    auto fail = [&](const std::string& message) {
        ojson f;
        f["ok"] = false;
        f["error"] = "compare_render: " + message;
        return f;
    };
    if (!presenter_ || presenter_->mode() != web::PresentMode::Gpu) return fail("the GPU path is not in use");
    const nlohmann::json o = options.is_object() ? options : nlohmann::json::object();
    const std::string faultName = o.value("fault", "none");
    const bool change = o.value("change_texture", false);
    const int tolerance = o.value("tolerance", kDefaultTolerance);
    web::DrawFault fault = web::DrawFault::None;
    if (faultName == "blend") fault = web::DrawFault::StraightBlend;
    else if (faultName == "clip") fault = web::DrawFault::NoScissor;
    else if (faultName == "uv") fault = web::DrawFault::FlippedV;
    else if (faultName == "stale") fault = web::DrawFault::StaleTextures;
    else if (faultName == "scissor_y") fault = web::DrawFault::TopDownScissor;
    else if (faultName != "none") return fail("unknown fault \"" + faultName + "\" (none, blend, clip, scissor_y, uv, stale)");

    UiRenderer& renderer = host_.renderer();
    TextureStore& textures = renderer.textures();
    const RenderSettings& settings = renderer.settings();
    DrawList list = renderer.BuildDrawList();
    // The game's scenes draw without masks, so every clip is the whole frame: a translucent
    // rect over the whole frame, clipped to an off-centre box, puts the scissor to the test.
    if (o.value("clip_probe", false)) {
        const int w = settings.width, h = settings.height;
        list.AddRect({w / 8, h / 16, w / 2, h / 3}, Rect{0, 0, float(w), float(h)}, Color{1.f, 0.5f, 0.2f, 0.6f});
    }
    TextureId changed = kWhiteTexture;
    std::vector<Rgba8> saved;
    if (change) {
        changed = BusiestTexture(list);
        if (changed == kWhiteTexture) return fail("nothing but solid colours is drawn");
        Texture* t = textures.GetMutable(changed);
        saved = t->pixels;
        std::fill(t->pixels.begin(), t->pixels.end(), 0);
        textures.Refresh(changed);
    }
    Frame soft(settings.width, settings.height);
    Rasterizer raster;
    raster.Render(list, textures, soft, PackPremultiplied(settings.clearColor));
    std::vector<uint8_t> gpu;
    const bool drawn = presenter_->DrawAndRead(list, textures, settings, fault, gpu);
    if (change) {
        Texture* t = textures.GetMutable(changed);
        t->pixels = std::move(saved);
        textures.Refresh(changed);
    }
    if (!drawn) return fail("the GPU could not draw (context lost?)");

    const FrameDiff d = CompareFrames(soft, gpu.data(), tolerance);
    out["ok"] = true;
    out["width"] = soft.width();
    out["height"] = soft.height();
    out["fault"] = faultName;
    out["changedTexture"] = change ? textures.Get(changed)->name : "";
    out["tolerance"] = tolerance;
    out["maxDiff"] = d.maxDiff;
    out["meanDiff"] = d.meanDiff;
    out["pixelsOver"] = d.pixelsOver;
    out["shareOver"] = d.shareOver;
    out["commands"] = list.commands.size();
    return out;
}

// {"key": NAME}: a key press as the page would forward it (Escape: the back key).
ojson WebHook::KeyCommand(const nlohmann::json& v) {
    ojson out;
    out["ok"] = v.is_string() && !v.get<std::string>().empty();
    if (!out["ok"]) {
        out["error"] = "key: expected a KeyboardEvent.key name, e.g. \"ArrowRight\"";
        return out;
    }
    Engine& e = host_.engine();
    if (v == "Escape") out["handled"] = HandleBackKey(e);
    else e.QueueKey({v.get<std::string>(), false});
    return out;
}

void WebHook::Tick() {
    if (queued_.empty()) return;
    host_.engine().QueuePointer(queued_.front());
    queued_.pop_front();
}

void WebHook::Back() { HandleBackKey(host_.engine()); }
