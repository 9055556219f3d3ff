// Scene-building pieces both stages share, so the music stage and Mix Beats look and behave
// alike: rects, images, pressable buttons, the performer's tap panel (mute, preview, remove,
// corner x) with its tap area and mute icon, the loop clock bar and the preview backdrop.
// UI units on the 1920 x 1080 reference canvas. Main thread only.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/foundation/TimeConditionUI.h"
#include "game/ui/UIButton.h"

class StagePerformerCore;
class EquipmentSlot;
class SlotAdLock;
class StageRecorder;

namespace stage_widgets {

// The performer's tap panel: four touch cells in a row (mute, preview, remove, corner x).
// 140 units is 46.7 CSS pixels on a 640 x 360 phone, the smallest screen the web game fits
// (the canvas scaler gives 1/3 CSS pixel per unit there), so every cell clears the 44 pixel
// touch minimum.
inline constexpr grooble::Vec2 kPanelCell{140, 140};
inline constexpr float kPanelCellGap = 8;
inline constexpr grooble::Vec2 kPanelSize{4 * kPanelCell.x + 3 * kPanelCellGap + 16, kPanelCell.y + 24};
inline constexpr grooble::Vec2 kPanelArt{120, 120};
inline constexpr grooble::Vec2 kPanelCloseArt{64, 64};

const grooble::Sprite* SpriteOf(grooble::Engine& e, const char* name);
grooble::GameObject& MakeRect(grooble::Engine& e, const std::string& name, grooble::GameObject* parent,
                              grooble::Vec2 pos, grooble::Vec2 size, grooble::Vec2 anchor = {0.5f, 0.5f});
grooble::GameObject& Stretch(grooble::Engine& e, const std::string& name, grooble::GameObject* parent);
// The sprite when the registry has it, else a plain `fallback` colour.
grooble::Image& AddImage(grooble::Engine& e, grooble::GameObject& g, const char* sprite, grooble::Color fallback,
                         bool raycast = true);
// A pressable image button with the grow effect.
UIButton& MakeButton(grooble::Engine& e, const std::string& name, grooble::GameObject* parent, const char* sprite,
                     grooble::Vec2 pos, grooble::Vec2 size, grooble::Vec2 anchor = {0.5f, 0.5f},
                     grooble::Color fallback = {0.95f, 0.75f, 0.2f, 1});
// A panel button: a transparent hit area of kPanelCell (the touch target) with its art inside,
// at `artAt` from the cell's centre; the press effect grows both.
UIButton& MakeCellButton(grooble::Engine& e, const std::string& name, grooble::GameObject* parent, const char* sprite,
                         grooble::Vec2 pos, grooble::Vec2 art, grooble::Vec2 artAt = {0, 0});

// What BuildPerformerPanel makes under a performer's root.
struct PerformerPanel {
    UIButton* tap = nullptr;  // "TapArea": the performer's own tap
    grooble::GameObject* iconMute = nullptr;
    grooble::GameObject* uiClick = nullptr;
    UIButton* mute = nullptr;
    UIButton* preview = nullptr;
    UIButton* remove = nullptr;
    UIButton* cancel = nullptr;
};
// "TapArea" over the whole root, "IconMute" at `muteAt` (hidden), and "UiClick" at `panelAt`
// (hidden): one open at a time (TapPanelGroup on the manager), drawn and hit in front of every
// performer and the preview backdrop, kept on screen over the outer slots.
PerformerPanel BuildPerformerPanel(grooble::Engine& e, grooble::GameObject& root, grooble::Vec2 muteAt,
                                   grooble::Vec2 panelAt);
// Gives the panel's pieces to the performer and binds its tap to OnShowUiClick.
void WirePerformerPanel(StagePerformerCore& performer, const PerformerPanel& panel);

// "LoopClock" under `parent`: a bar filling over the loop, a TimeConditionUI on it. The caller
// adds its own look and hides it (the manager shows it while the stage plays).
TimeConditionUI& BuildLoopClock(grooble::Engine& e, grooble::GameObject& parent, grooble::Vec2 pos, grooble::Vec2 size);
// "PreviewBackdrop" over `parent` (hidden): dims everything behind a sounding performer.
grooble::GameObject& BuildPreviewBackdrop(grooble::Engine& e, grooble::GameObject& parent);

// "DropSlot" over the whole slot `root`: a hit area that takes drops, with its "DropGlow"
// (`glowAt`, `glowSize`; shown while something is dragged over it) and the EquipmentSlot that
// lights it, hidden.
EquipmentSlot& BuildDropSlot(grooble::Engine& e, grooble::GameObject& root, grooble::Vec2 glowAt,
                             grooble::Vec2 glowSize);
// "BtnShare": the wide share button both stages show (MixShare binds it).
UIButton& MakeShareButton(grooble::Engine& e, grooble::GameObject* parent, grooble::Vec2 pos, grooble::Vec2 anchor);
// "AdLock" over a slot held for a locked character, centred `at` from the slot's origin: the
// palette's lock picture with its ad badge, the whole of it the ad button ("AdLock/BtnAds").
SlotAdLock& BuildSlotAdLock(grooble::Engine& e, grooble::GameObject& slot, grooble::Vec2 at);
// The same as the template SlotAdLock::kTemplate, for code below the builders.
void RegisterSlotAdLockTemplate(grooble::Engine& e);
// The record controls: "BtnRecord" (with "Dot", lit while armed or recording) at `pos` under
// `bar`, its "RecordLabel" to the right (the elapsed time), and "RecordPopup" over `screen`
// (hidden; own canvas above the tap panels): "Frame" with "Title", "Message" and the buttons
// "BtnListen", "BtnSave", "BtnSaveVideo", "BtnDiscard" (each with a "Label").
StageRecorder& BuildRecordControls(grooble::Engine& e, grooble::GameObject& bar, grooble::GameObject& screen,
                                   grooble::Vec2 pos, grooble::Vec2 anchor);

}  // namespace stage_widgets
