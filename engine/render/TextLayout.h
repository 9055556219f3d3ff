// Text layout on a Font: measuring, breaking lines to a width, aligning a block inside a
// rect, and emitting glyph quads into a DrawList. Frame pixels, origin top-left, y down.
// Pen positions are rounded to whole pixels so glyphs map 1:1 onto their atlas texels.
// Main thread only (it fills the font's glyph cache).
#pragma once
#include <string_view>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Font.h"

namespace grooble {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
    int pixelSize = 32;  // em size, frame pixels
    Color color = Color::White();
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = true;          // break lines to the rect's width; '\n' always breaks
    float lineSpacing = 1.0f;  // multiple of the font's line height
};

// One laid-out line: a byte range of the text, without its break (newline or trailing spaces).
struct TextLine {
    size_t begin = 0, end = 0;
    float width = 0;  // pixels
    constexpr bool operator==(const TextLine&) const = default;
};

// Width of text[begin, end) on one line, with kerning; a '\n' inside counts as nothing.
float MeasureLine(const Font& font, std::string_view text, int pixelSize);
// Size of the text as its '\n'-separated lines without wrapping: widest line x (lines x line height).
Vec2 MeasureText(const Font& font, std::string_view text, int pixelSize, float lineSpacing = 1.0f);
// Breaks at '\n', and at spaces (or inside a word longer than the width) to fit maxWidth
// pixels; maxWidth <= 0 means no wrapping. Replaces the contents of `out`.
void BreakLines(const Font& font, std::string_view text, int pixelSize, float maxWidth, std::vector<TextLine>& out);
float LineHeight(const Font& font, int pixelSize, float lineSpacing = 1.0f);

// Where a block's lines go inside `rect`: the pen origin of each line's baseline.
struct PlacedLine {
    TextLine line;
    Vec2 baseline;  // pen start, frame pixels (whole pixels)
};
void PlaceLines(const Font& font, const std::vector<TextLine>& lines, Rect rect, const TextStyle& style,
                std::vector<PlacedLine>& out);

// Lays out and draws text inside `rect` (pixels, top-left). Text overflowing the rect still
// draws; clip it with `clip`. Reuses internal scratch buffers: no allocation once warm.
void DrawText(DrawList& list, TextureStore& textures, Font& font, std::string_view text, Rect rect,
              const TextStyle& style, const ClipRect& clip = {});

}  // namespace grooble
