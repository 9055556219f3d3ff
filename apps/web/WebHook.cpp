#include "apps/web/WebHook.h"

#include <emscripten/emscripten.h>

#include "apps/common/GameHost.h"
#include "apps/desktop/BackKey.h"
#include "apps/headless/StateDump.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScene.h"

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

}  // namespace

std::string WebHook::Run(const std::string& json) {
    auto cmd = nlohmann::json::parse(json, nullptr, false);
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
    return fail("unknown command (state, point, tap, tap_at, drag, focus, back, busy, clip)");
}

void WebHook::Tick() {
    if (queued_.empty()) return;
    host_.engine().QueuePointer(queued_.front());
    queued_.pop_front();
}

void WebHook::Back() { HandleBackKey(host_.engine()); }
