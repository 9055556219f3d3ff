/*
 * Turns UTF-8 text into positioned glyph quads. DrawText runs the chain: BreakLines cuts the text
 * into byte ranges, PlaceLines gives each range a baseline, and a final loop walks the ranges
 * again to emit quads. Measuring and drawing apply the same kerning and control-character rules,
 * and these must stay in step or aligned text drifts from its measured width. Lines hold offsets,
 * so they mean something only together with the string they were cut from.
 */
#include "engine/render/TextLayout.h"

#include <cmath>

#include "engine/render/Utf8.h"

namespace grooble {

namespace {
// Other Unicode spaces, such as the no-break space, are not break points.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

constexpr int kTabSpaces = 4;

// Control characters have no glyph to draw (a font shows its missing-glyph box for them).
float AdvanceOf(const Font& font, char32_t c, int px) {
    // A tab is a fixed width, not a jump to the next tab stop.
    if (c == '\t') return kTabSpaces * font.Advance(' ', px);
    if (c < 0x20 || c == 0x7F) return 0;
    return font.Advance(c, px);
}

// DecodeUtf8 moves `pos` past each character, so `begin` and `end` must lie on character
// boundaries. Skipped newlines and carriage returns leave `prev` alone, so kerning applies across
// them.
float Measure(const Font& font, std::string_view text, size_t begin, size_t end, int px) {
    float w = 0;
    char32_t prev = 0;
    for (size_t pos = begin; pos < end;) {
        char32_t c = DecodeUtf8(text, pos);
        if (c == '\n' || c == '\r') continue;
        if (prev) w += font.Kerning(prev, c, px);
        w += AdvanceOf(font, c, px);
        prev = c;
    }
    return w;
}

// Drops trailing spaces from [begin, end).
size_t TrimEnd(std::string_view text, size_t begin, size_t end) {
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return end;
}
}  // namespace

float MeasureLine(const Font& font, std::string_view text, int pixelSize) {
    return Measure(font, text, 0, text.size(), pixelSize);
}

float LineHeight(const Font& font, int pixelSize, float lineSpacing) {
    return font.Metrics(pixelSize).lineHeight() * lineSpacing;
}

Vec2 MeasureText(const Font& font, std::string_view text, int pixelSize, float lineSpacing) {
    float widest = 0;
    int lines = 1;
    size_t start = 0;
    // Runs one step past the end so the last line is measured without a closing newline. Empty
    // text counts as one line, and "a\n" as two.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            widest = std::max(widest, Measure(font, text, start, i, pixelSize));
            if (i < text.size()) ++lines;
            start = i + 1;
        }
    }
    return {widest, lines * LineHeight(font, pixelSize, lineSpacing)};
}

// Greedy: a line grows until a character would overflow, then ends at the last remembered break.
// With 10-pixel glyphs, no kerning and maxWidth 35, "ab cde" reaches 40 at 'c', so "ab" is emitted
// and the next line starts at 'c'.
void BreakLines(const Font& font, std::string_view text, int px, float maxWidth, std::vector<TextLine>& out) {
    out.clear();
    auto emit = [&](size_t b, size_t e) {
        e = TrimEnd(text, b, e);
        // Measured again after trimming, because the running `width` includes hanging spaces and
        // would push centred or right-aligned lines off.
        out.push_back({b, e, Measure(font, text, b, e, px)});
    };
    size_t lineStart = 0;
    size_t breakEnd = 0,
           breakNext = 0;  // last space run or path separator: line would end at breakEnd, next starts at breakNext
    bool hasBreak = false;
    float width = 0;
    char32_t prev = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t at = pos;
        char32_t c = DecodeUtf8(text, pos);
        if (c == '\n') {
            emit(lineStart, at);
            lineStart = pos;
            hasBreak = false;
            width = 0;
            prev = 0;
            continue;
        }
        if (c == '\r') continue;
        float w = AdvanceOf(font, c, px) + (prev ? font.Kerning(prev, c, px) : 0.f);
        if (IsSpace(c)) {  // spaces may hang past the edge; they are where lines break
            // Only the first space of a run sets the line's end, while each one moves the next
            // start, so a wrap drops the whole run.
            if (!(prev && IsSpace(prev))) breakEnd = at;
            breakNext = pos;
            hasBreak = true;
        } else if (maxWidth > 0 && width + w > maxWidth && at > lineStart) {
            size_t next = at;
            if (hasBreak) {
                emit(lineStart, breakEnd);
                next = breakNext;
            } else {
                // The overflow test requires at least one character on the line, so a glyph wider
                // than maxWidth still gets a line of its own and the loop moves on.
                emit(lineStart, at);  // a word wider than the line breaks between characters
            }
            lineStart = next;
            hasBreak = false;
            // Characters after the break were already walked and now belong to the new line, so
            // its width is taken from `lineStart` through the current character.
            width = Measure(font, text, lineStart, pos, px);
            prev = c;
            continue;
        }
        width += w;
        prev = c;
        // A long file path breaks after a separator rather than inside a folder's name.
        if (c == '/' || c == '\\') {
            // Both offsets sit after the separator, so it stays on the upper line and nothing is
            // dropped: "a/b" can split into "a/" and "b".
            breakEnd = breakNext = pos;
            hasBreak = true;
        }
    }
    // Unconditional, so empty text or a trailing newline still produces a last, empty line.
    emit(lineStart, text.size());
}

void PlaceLines(const Font& font, const std::vector<TextLine>& lines, Rect rect, const TextStyle& style,
                std::vector<PlacedLine>& out) {
    out.clear();
    FontMetrics m = font.Metrics(style.pixelSize);
    float lineHeight = m.lineHeight() * style.lineSpacing;
    float blockHeight = lineHeight * float(lines.size());
    float top = rect.y;
    // The offset goes negative when the block is taller than the rect, so it overflows equally at
    // both ends: 60 pixels in 40 starts 10 above.
    if (style.alignV == TextAlignV::Middle) top += (rect.height - blockHeight) * 0.5f;
    if (style.alignV == TextAlignV::Bottom) top += rect.height - blockHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        float x = rect.x;
        if (style.alignH == TextAlignH::Center) x += (rect.width - lines[i].width) * 0.5f;
        if (style.alignH == TextAlignH::Right) x += rect.width - lines[i].width;
        // The line box's ascent sits the baseline; extra spacing is shared above and below.
        float baseline = top + lineHeight * float(i) + (lineHeight - m.lineHeight()) * 0.5f + m.ascent;
        // Each baseline is computed from `top` and rounded only here, so fractions do not add up:
        // with a 20.4 line height, offsets of 20.4 and 40.8 from a whole-pixel baseline land on 20
        // and 41.
        out.push_back({lines[i], {std::round(x), std::round(baseline)}});
    }
}

void DrawText(DrawList& list, TextureStore& textures, Font& font, std::string_view text, Rect rect,
              const TextStyle& style, const ClipRect& clip) {
    static thread_local std::vector<TextLine> lines;
    static thread_local std::vector<PlacedLine> placed;
    if (text.empty()) return;
    BreakLines(font, text, style.pixelSize, style.wrap ? rect.width : 0.f, lines);
    PlaceLines(font, lines, rect, style, placed);
    Rgba8 color = PackPremultiplied(style.color);
    // The top byte is alpha; fully transparent text returns before the font's atlas is requested.
    if ((color >> 24) == 0) return;
    TextureId atlas = font.Atlas(style.pixelSize, textures);

    // A glyph added mid-text can grow the atlas and stale the UVs emitted before it: redo once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DrawList::Mark mark = list.GetMark();
        // Taken before the first GetGlyph, so any change during this pass shows up in the
        // comparison at its end.
        uint32_t generation = font.AtlasGeneration();
        // Looked up again on each pass, since the UVs divide by the atlas size and growth changes
        // it.
        const Texture* tex = textures.Get(atlas);
        float iw = 1.f / float(tex->width), ih = 1.f / float(tex->height);
        for (const PlacedLine& pl : placed) {
            float pen = pl.baseline.x;
            char32_t prev = 0;
            for (size_t pos = pl.line.begin; pos < pl.line.end;) {
                char32_t c = DecodeUtf8(text, pos);
                if (c == '\r') continue;
                if (prev) pen += font.Kerning(prev, c, style.pixelSize);
                // Skips GetGlyph so no missing-glyph box is drawn; a tab still moves the pen.
                if (c < 0x20 || c == 0x7F) {
                    pen += AdvanceOf(font, c, style.pixelSize);
                    prev = c;
                    continue;
                }
                const Glyph& g = font.GetGlyph(c, style.pixelSize, textures);
                // Glyphs without pixels, such as a space, emit no quad but still advance the pen.
                if (g.width > 0) {
                    // Only the quad's position is rounded; `pen` keeps its fraction, so rounding
                    // errors do not build up along the line.
                    float x0 = std::round(pen) + float(g.offsetX), y0 = pl.baseline.y + float(g.offsetY);
                    float x1 = x0 + float(g.width), y1 = y0 + float(g.height);
                    float u0 = float(g.x) * iw, v0 = float(g.y) * ih;
                    float u1 = float(g.x + g.width) * iw, v1 = float(g.y + g.height) * ih;
                    DrawVertex q[4] = {{{x0, y0}, {u0, v0}, color},
                                       {{x1, y0}, {u1, v0}, color},
                                       {{x1, y1}, {u1, v1}, color},
                                       {{x0, y1}, {u0, v1}, color}};
                    list.AddQuad(atlas, clip, q);
                }
                pen += g.advance;
                prev = c;
            }
        }
        if (font.AtlasGeneration() == generation || attempt == 1) return;
        // Removes this pass's quads, so the second pass replaces them instead of drawing the text
        // twice.
        list.Rewind(mark);
    }
}

}  // namespace grooble
