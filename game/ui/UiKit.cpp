/*
 * Builds UI objects as children of a parent and hands back references to them; the engine makes
 * the objects and the components, so callers own nothing. Node and Fill place the rect, AddImage
 * and AddText put a graphic on it, and AddButton and AddLabelButton stack those steps into one
 * button. Callers finish the setup, such as the click handler, on the returned reference.
 */
#include "game/ui/UiKit.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Button.h"
#include "game/ui/EffectScale.h"
#include "game/ui/EffectSound.h"
#include "game/ui/UIButton.h"

using grooble::Color;
using grooble::GameObject;
using grooble::Vec2;

namespace UiKit {

GameObject& Node(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    GameObject& g = parent.engine().CreateObject({.name = name, .parent = &parent, .rect = true});
    auto& r = g.rect();
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return g;
}

GameObject& Fill(GameObject& parent, const std::string& name) {
    GameObject& g = parent.engine().CreateObject({.name = name, .parent = &parent, .rect = true});
    g.rect().StretchToParent();
    return g;
}

const grooble::Sprite* FindSprite(grooble::Engine& engine, const std::string& name) {
    // An empty name means a plain colour, so the registry is not asked; an engine without a
    // registry gives the same null.
    if (name.empty()) return nullptr;
    auto* sprites = engine.GetSubsystem<grooble::SpriteRegistry>();
    return sprites ? sprites->Find(name) : nullptr;
}

grooble::Image& AddImage(GameObject& g, const std::string& sprite, Color color) {
    auto& img = g.AddComponent<grooble::Image>();
    img.sprite = FindSprite(g.engine(), sprite);
    img.color = color;
    // A side border marks a sprite made to stretch between its edges; with left 12 and right 0 it
    // is already sliced. A null sprite keeps the image's default type.
    if (img.sprite && (img.sprite->border.left > 0 || img.sprite->border.right > 0))
        img.type = grooble::Image::Type::Sliced;
    return img;
}

grooble::Text& AddText(GameObject& g, const std::string& text, int fontSize, Color color,
                       grooble::TextAnchor alignment) {
    auto& t = g.AddComponent<grooble::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = alignment;
    return t;
}

UIButton& AddButton(GameObject& parent, const std::string& name, const std::string& sprite, Vec2 pos, Vec2 size) {
    GameObject& g = Node(parent, name, pos, size);
    AddImage(g, sprite);
    g.AddComponent<grooble::Button>();
    g.AddComponent<EffectScale>();
    g.AddComponent<EffectSound>();
    // UIButton goes on last: it gathers the press effects when it is created, so the scale and
    // sound effects must already be there.
    return g.AddComponent<UIButton>();
}

UIButton& AddLabelButton(GameObject& parent, const std::string& name, const std::string& sprite,
                         const std::string& label, Vec2 pos, Vec2 size) {
    UIButton& b = AddButton(parent, name, sprite, pos, size);
    AddText(Fill(b.gameObject(), "Label"), label, 44);
    return b;
}

}  // namespace UiKit
