// A fresh engine with memory prefs, the sound and haptics services, the popup layer and the
// game's popup templates. Tests press buttons by calling the pointer handlers directly.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/SoundController.h"
#include "game/foundation/VibrateController.h"
#include "game/scenes/PopupTemplates.h"
#include "game/ui/PopupUI.h"
#include "game/ui/UIButton.h"

class PopupFixture : public ::testing::Test {
protected:
    // The prefs store and the vibration recorder go in before the components are created. Raw
    // pointers are taken first because each unique_ptr is empty after its move; the engine side
    // owns the objects. The closing advance lets components start before the test body runs.
    PopupFixture() {
        auto backend = std::make_unique<grooble::MemoryPrefsBackend>();
        store = backend.get();
        grooble::PlayerPrefs::Install(engine, std::move(backend));
        auto vib = std::make_unique<grooble::RecordingVibration>();
        vibration = vib.get();
        grooble::Services::Of(engine).SetVibration(std::move(vib));
        sound = &engine.CreateObject({.name = "SoundController"}).AddComponent<SoundController>();
        haptics = &engine.CreateObject({.name = "VibrateController"}).AddComponent<VibrateController>();
        RegisterPopupTemplates(engine);
        grooble::GameObject& layer = engine.CreateObject({.name = "PopupUI", .rect = true});
        layer.AddComponent<grooble::Canvas>();
        popups = &layer.AddComponent<PopupUI>();
        engine.Advance(1.0 / 64);
    }
    // Goes past the event system: there is no hit test, so whatever lies over the button plays no
    // part, and no engine time passes.
    static void Press(UIButton& b) {
        grooble::PointerEventData e;
        b.OnPointerDown(e);
        b.OnPointerUp(e);
        b.OnPointerClick(e);
    }
    void PressAndWait(const grooble::Ref<UIButton>& b) {
        // A failed ASSERT leaves just this helper, not the calling test. The 0.3 s are engine time
        // that tests must count in their positions.
        ASSERT_TRUE(b.IsAlive());
        Press(*b);
        engine.Advance(0.3);  // past the button lock (0.25 s)
    }

    grooble::StandardEngine engine;
    grooble::MemoryPrefsBackend* store = nullptr;
    grooble::RecordingVibration* vibration = nullptr;
    SoundController* sound = nullptr;
    VibrateController* haptics = nullptr;
    PopupUI* popups = nullptr;
    // Built before the constructor body runs, so it is in place for messages from the set-up, that
    // of derived fixtures included.
    grooble::LogCapture log;
};
