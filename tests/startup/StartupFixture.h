// A fresh engine with a fake HTTP client polled every frame, for the probe and loading tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/services/Services.h"
#include "engine/setup/Subsystems.h"
#include "game/services/AutoNetworkChecker.h"

namespace startup_test {

class StartupFixture : public ::testing::Test {
protected:
    StartupFixture() {
        auto fake = std::make_unique<grooble::FakeHttpClient>();
        http = fake.get();
        grooble::Services::Of(engine).SetHttp(std::move(fake));
        engine.AddPhaseHook(grooble::FramePhase::Input, "FakeHttp", [this] { http->Poll(); });
    }
    AutoNetworkChecker& MakeProbe(const char* url = "https://probe.test/") {
        grooble::GameObject& g = engine.CreateObject({.name = "AutoNetworkChecker"});
        auto& probe = g.AddComponent<AutoNetworkChecker>();
        probe.testUrl = url;
        return probe;
    }
    // Frames of 1/64 s until `seconds` of game time have passed.
    void Run(double seconds) { engine.Advance(seconds, 1.0 / 64.0); }

    grooble::LogCapture log;
    grooble::StandardEngine engine;
    grooble::FakeHttpClient* http = nullptr;
};

}  // namespace startup_test
