// A UI text: UTF-8, drawn with a TrueType font (the renderer's default unless `font` is set),
// aligned inside the object's rect, wrapped to its width. Sizes are UI units; the renderer
// turns them into frame pixels. Owned by its GameObject; main thread only.
#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace grooble {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 36;  // UI units (em size)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Above 0: a text wider than its rect on one line shrinks, down to this size (UI units), to
    // fit it; a name then stays whole instead of running past its card.
    int minFontSize = 0;
    // Null = the renderer's default font. Fonts live as long as the renderer that loaded them.
    Font* font = nullptr;

    void SetText(std::string s) { text = std::move(s); }
    // The laid-out size of the text without wrapping, UI units (needs a font: null = none).
    Vec2 PreferredSize(Font* fallback) const;

    void Draw(DrawContext& ctx) override;
};

}  // namespace grooble
