// A fresh engine with a 1920 x 1080 screen, its event system, and helpers to build UI trees
// and feed pointer events a frame at a time.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/setup/Subsystems.h"

namespace grooble::testing {

class UiFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 64.0;

    explicit UiFixture(int w = 1920, int h = 1080) : engine({.screenWidth = w, .screenHeight = h}) {
        engine.screen().width = w;
        engine.screen().height = h;
        events = &EventSystem::Of(engine);
    }

    GameObject& MakeCanvas(const char* name, int sortingOrder = 0, GameObject* parent = nullptr) {
        GameObject& g = engine.CreateObject({.name = name, .parent = parent, .rect = true});
        auto& c = g.AddComponent<Canvas>();
        c.sortingOrder = sortingOrder;
        if (parent) c.overrideSorting = true;
        else g.AddComponent<CanvasScaler>();
        c.ApplyScreenLayout();
        return g;
    }
    // A rect child at anchoredPosition `pos` (UI units from the parent's centre) of size `size`.
    GameObject& MakeRect(const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
        GameObject& g = engine.CreateObject({.name = name, .parent = &parent, .rect = true});
        g.rect().anchoredPosition = pos;
        g.rect().sizeDelta = size;
        return g;
    }
    Image& MakeImage(const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
        return MakeRect(name, parent, pos, size).AddComponent<Image>();
    }
    void Pointer(PointerPhase phase, Vec2 screen) {
        engine.QueuePointer({.phase = phase, .position = screen});
        engine.Frame(kFrame);
    }
    void Tap(Vec2 screen) {
        Pointer(PointerPhase::Down, screen);
        Pointer(PointerPhase::Up, screen);
    }
    void Drag(Vec2 from, Vec2 to, int steps = 4) {
        Pointer(PointerPhase::Down, from);
        for (int i = 1; i <= steps; ++i) Pointer(PointerPhase::Move, from + (to - from) * (float(i) / steps));
        Pointer(PointerPhase::Up, to);
    }

    StandardEngine engine;
    EventSystem* events = nullptr;
};

}  // namespace grooble::testing
