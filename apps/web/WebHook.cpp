#include "apps/web/WebHook.h"

#include <nlohmann/json.hpp>

#include "apps/common/GameHost.h"

std::string WebHook::Run(const std::string& json) {
    auto cmd = nlohmann::json::parse(json, nullptr, false);
    nlohmann::json out;
    if (!cmd.is_object()) {
        out["ok"] = false;
        out["error"] = "a command is a JSON object";
        return out.dump();
    }
    grooble::Engine& e = host_.engine();
    if (cmd.contains("state")) {
        out["ok"] = true;
        out["time"] = e.time().unscaledTime;
        out["frame"] = e.time().frameCount;
        out["scene"] = e.activeScene() ? e.activeScene()->name() : "";
        return out.dump();
    }
    out["ok"] = false;
    out["error"] = "unknown command";
    return out.dump();
}

void WebHook::Back() {}
