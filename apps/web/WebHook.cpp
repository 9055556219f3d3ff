#include "apps/web/WebHook.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "apps/common/BackKey.h"
#include "apps/common/GameHost.h"
#include "apps/common/StateDump.h"
#include "engine/core/JsonRead.h"
#include "engine/platform/web/WebPresenter.h"
#include "engine/render/GpuBatch.h"
#include "engine/render/Rasterizer.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/UiRenderer.h"

using namespace grooble;
using ojson = nlohmann::ordered_json;

namespace {

// Page (CSS viewport) coordinates of an engine screen point, for real pointer input in tests.
EM_JS(void, grooble_screen_to_client, (double x, double y, int w, int h, double* out), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left + x / w * r.width;
    HEAPF64[(out >> 3) + 1] = r.top + (1 - y / h) * r.height;
});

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

}  // namespace

WebHook::WebHook(GameHost& host)
    : host_(host),
      commands_("command", "{\"state\": true}",
                SharedCommandsAnd({
                    {"state", CommandMethod(this, &WebHook::State)},
                    {"point", CommandMethod(this, &WebHook::Point)},
                    {"back", CommandMethod(this, &WebHook::BackCommand)},
                    {"busy", CommandMethod(this, &WebHook::Busy)},
                    {"compare_render", CommandMethod(this, &WebHook::CompareRender)},
                    {"clip", CommandMethod(this, &WebHook::Clip)},
                })) {}

std::string WebHook::Run(const std::string& json) {
    ojson out;
    JsonText cmd = ParseJsonText(json);
    if (!cmd) {
        out["ok"] = false;
        out["error"] = "not valid JSON: " + cmd.error;
    } else if (CommandResult r = commands_.Run(*this, cmd.value)) {
        out["ok"] = true;
        for (auto it = r.answer.begin(); it != r.answer.end(); ++it) out[it.key()] = std::move(it.value());
    } else {
        out["ok"] = false;
        out["error"] = r.kind == "?" ? r.error : r.kind + ": " + r.error;
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WebHook::State(CommandCall& call) {
    Engine& e = host_.engine();
    ojson head;
    head["time"] = e.time().unscaledTime;
    head["frame"] = e.time().frameCount;
    call.answer = DumpState(e, std::move(head));
    return true;
}

bool WebHook::Busy(CommandCall& call) {
    call.answer["busy"] = !queued_.empty();
    return true;
}

bool WebHook::Point(CommandCall& call) {
    if (!call.value.is_string()) return call.Fail("expected a hierarchy path");
    Vec2 p;
    if (!PathPoint(call, call.value.get<std::string>(), p)) return false;
    Engine& e = host_.engine();
    double client[2];
    grooble_screen_to_client(p.x, p.y, e.screen().width, e.screen().height, client);
    call.answer["screen"] = {p.x, p.y};
    call.answer["client"] = {client[0], client[1]};
    return true;
}

bool WebHook::BackCommand(CommandCall& call) {
    call.answer["handled"] = HandleBackKey(host_.engine());
    return true;
}

// The first frames of a clip as the mixer plays them, for tests that find it in the recorded
// output: {"clip": {"name": voice clip name, "frames": N}}.
bool WebHook::Clip(CommandCall& call) {
    const nlohmann::json& v = call.value;
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string())
        return call.Fail("expected {\"name\": clip, \"frames\": N}");
    AssetCatalogue& catalogue = AssetCatalogue::Of(host_.engine());
    std::string name = v["name"].get<std::string>();
    if (!catalogue.root().empty() && name.rfind(catalogue.root() + "/", 0) == 0) name = name.substr(catalogue.root().size() + 1);
    std::string error;
    auto* clip = catalogue.TryLoad<audio::AudioClip>(name, error);
    if (!clip || !clip->Prepare() || !clip->data()->pcm) return call.Fail(error.empty() ? "clip " + name + " has no PCM" : error);
    const audio::ClipPcm& pcm = *clip->data()->pcm;
    const int64_t frames = std::min<int64_t>(v.value("frames", 4800), pcm.frames());
    ojson left = ojson::array(), right = ojson::array();
    for (int64_t i = 0; i < frames; ++i) {
        left.push_back(pcm.Sample(i, 0));
        right.push_back(pcm.Sample(i, 1));
    }
    call.answer["left"] = std::move(left);
    call.answer["right"] = std::move(right);
    return true;
}

// Draws the current scene both ways at the render size and compares the pictures channel by
// channel (RGB; the canvas is opaque). "fault" draws the GPU side wrongly on purpose (blend,
// clip, scissor_y, uv, stale); "change_texture" clears the busiest texture first, so the GPU must send it
// again (restored afterwards); "clip_probe" adds a clipped rect.
bool WebHook::CompareRender(CommandCall& call) {
    const nlohmann::json& options = call.value;
    if (!options.is_boolean() && !options.is_object())
        return call.Fail("expected true or {\"fault\", \"change_texture\", \"tolerance\"}");
    ojson& out = call.answer;
    if (!presenter_ || presenter_->mode() != web::PresentMode::Gpu) return call.Fail("the GPU path is not in use");
    const nlohmann::json o = options.is_object() ? options : nlohmann::json::object();
    const std::string faultName = o.value("fault", "none");
    const bool change = o.value("change_texture", false);
    const int tolerance = o.value("tolerance", kDefaultTolerance);
    web::DrawFaults faults;
    if (faultName == "blend") faults.straightBlend = true;
    else if (faultName == "clip") faults.noScissor = true;
    else if (faultName == "uv") faults.flippedV = true;
    else if (faultName == "stale") faults.staleTextures = true;
    else if (faultName == "scissor_y") faults.topDownScissor = true;
    else if (faultName != "none") return call.Fail("unknown fault \"" + faultName + "\" (none, blend, clip, scissor_y, uv, stale)");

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
        if (changed == kWhiteTexture) return call.Fail("nothing but solid colours is drawn");
        Texture* t = textures.GetMutable(changed);
        saved = t->pixels;
        std::fill(t->pixels.begin(), t->pixels.end(), 0);
        textures.Refresh(changed);
    }
    Frame soft(settings.width, settings.height);
    Rasterizer raster;
    raster.Render(list, textures, soft, PackPremultiplied(settings.clearColor));
    std::vector<uint8_t> gpu;
    const bool drawn = presenter_->DrawAndRead(list, textures, settings, faults, gpu);
    if (change) {
        Texture* t = textures.GetMutable(changed);
        t->pixels = std::move(saved);
        textures.Refresh(changed);
    }
    if (!drawn) return call.Fail("the GPU could not draw (context lost?)");

    const FrameDiff d = CompareFrames(soft, gpu.data(), tolerance);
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
    return true;
}

void WebHook::Tick() {
    if (queued_.empty()) return;
    host_.engine().QueuePointer(queued_.front());
    queued_.pop_front();
}

void WebHook::Back() { HandleBackKey(host_.engine()); }
