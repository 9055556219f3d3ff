// Small builders for code-built UI: rect nodes, images by sprite name, texts and game buttons.
// Layouts are in UI units of the 1920 x 1080 reference canvas. Main thread only.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UIButton;

namespace UiKit {
// A rect child centred on `pos` (from the parent's centre) with `size`.
grooble::GameObject& Node(grooble::GameObject& parent, const std::string& name, grooble::Vec2 pos, grooble::Vec2 size);
// A rect child stretched over its parent.
grooble::GameObject& Fill(grooble::GameObject& parent, const std::string& name);
// The named sprite of the loaded atlases, or null (then the image is a plain colour).
const grooble::Sprite* FindSprite(grooble::Engine& engine, const std::string& name);
grooble::Image& AddImage(grooble::GameObject& g, const std::string& sprite,
                         grooble::Color color = grooble::Color::White());
grooble::Text& AddText(grooble::GameObject& g, const std::string& text, int fontSize,
                       grooble::Color color = grooble::Color::White(),
                       grooble::TextAnchor alignment = grooble::TextAnchor::MiddleCenter);
// A game button: image, engine button, grow-on-press and the press sound, then the UIButton.
UIButton& AddButton(grooble::GameObject& parent, const std::string& name, const std::string& sprite, grooble::Vec2 pos,
                    grooble::Vec2 size);
// The same button with a label drawn over its image.
UIButton& AddLabelButton(grooble::GameObject& parent, const std::string& name, const std::string& sprite,
                         const std::string& label, grooble::Vec2 pos, grooble::Vec2 size);
}  // namespace UiKit
