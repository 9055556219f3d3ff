/*
 * Assembles the music player from three cooperating components and wires them by reference: a
 * playlist component that is given the track data, a widget that is given its buttons, texts and
 * progress picture, and a controller on the host that is given both. The controller comes last
 * because it needs the other two to exist.
 */
#include "game/scenes/MusicBarBuilder.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/GameObject.h"
#include "game/scenes/PopupTemplates.h"
#include "game/stage_core/MenuTapGameController.h"
#include "game/stage_core/SoundAutoNext.h"
#include "game/stage_core/SoundMusicUI.h"
#include "game/stage_core/StageContent.h"

using grooble::Color;
using grooble::GameObject;

MenuTapGameController& BuildMusicPlayerBar(grooble::Engine& engine, GameObject& parent) {
    GameObject& host = UiKit::Fill(parent, "MusicPlayerBar");

    GameObject& playlistObject = engine.CreateObject({.name = "Playlist", .parent = &host});
    auto& playlist = playlistObject.AddComponent<SoundAutoNext>();
    // Must stay ahead of the Load below, which asks the catalogue for the playlist by its path.
    StageContent::Register(engine);
    playlist.soundMusicData = grooble::AssetCatalogue::Of(engine).Load<SoundMusicData>(StageContent::kPlaylistPath);

    // The bar: 1100 x 130 UI units, its centre 100 units above the bottom edge.
    GameObject& bar = UiKit::Node(host, "Bar", {0, 100}, {1100, 130});
    // Both anchors sit on the middle of the bottom edge, so the bar keeps its size on any canvas.
    // At 130 high and centred at 100, it spans 35 to 165 above that edge.
    bar.rect().anchorMin = {0.5f, 0};
    bar.rect().anchorMax = {0.5f, 0};
    UiKit::AddImage(bar, "player_bar_bg");
    auto& widget = bar.AddComponent<SoundMusicUI>();
    widget.btnNextLeft = UiKit::AddButton(bar, "Prev", "btn_prev", {-450, 0}, {96, 96});
    widget.btnPause = UiKit::AddButton(bar, "Pause", "btn_pause", {-330, 0}, {112, 112});
    widget.btnNextRight = UiKit::AddButton(bar, "Next", "btn_next", {-210, 0}, {96, 96});
    widget.pauseSprites = {UiKit::FindSprite(engine, "btn_play"), UiKit::FindSprite(engine, "btn_pause")};
    // The name starts kNoteGap units right of the note glyph's box, so the two never touch.
    constexpr float kNoteGap = 16;
    constexpr float kNoteX = -120, kNoteWidth = 60, kNameWidth = 540;
    UiKit::AddText(UiKit::Node(bar, "Note", {kNoteX, 18}, {kNoteWidth, 60}), "\u266A", 44, Color{1, 0.82f, 0.4f, 1});
    // The left edge is -120 + 30 + 16 = -74. Node takes a centre, so the name goes at -74 + 270 =
    // 196 and ends at 466, inside the bar's 550.
    const float nameLeft = kNoteX + kNoteWidth / 2 + kNoteGap;
    widget.txtSoundName =
        UiKit::AddText(UiKit::Node(bar, "TrackName", {nameLeft + kNameWidth / 2, 22}, {kNameWidth, 56}), "", 38,
                       Color::White(), grooble::TextAnchor::MiddleLeft);
    UiKit::AddImage(UiKit::Node(bar, "ProgressBack", {150, -30}, {600, 22}), "progress_bg");
    auto& fill = UiKit::AddImage(UiKit::Node(bar, "Progress", {150, -30}, {600, 22}), "progress_fill");
    fill.type = grooble::Image::Type::Filled;
    fill.fillMethod = grooble::Image::FillMethod::Horizontal;
    fill.SetFillAmount(0);
    widget.imgFilled = fill;

    auto& controller = host.AddComponent<MenuTapGameController>();
    controller.soundAutoNext = playlist;
    controller.soundMusicUis.emplace_back(widget);
    return controller;
}
