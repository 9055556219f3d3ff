/*
 * Collects triangles in three arrays that belong together. AddRect builds on AddQuad and AddQuad
 * on AddTriangles, which does the appending; each command covers one contiguous run of indices.
 * GetMark and Rewind cut all three arrays back together.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

namespace grooble {

// Rounds to nearest: r 1, g 0.5, b 0, a 0.5 gives the bytes 128, 64, 0, 128, packed as 0x80004080.
Rgba8 PackPremultiplied(const Color& c) {
    auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    float a = std::clamp(c.a, 0.f, 1.f);
    return q(c.r * a) | (q(c.g * a) << 8) | (q(c.b * a) << 16) | (q(a) << 24);
}

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

void DrawList::AddTriangles(TextureId texture, const ClipRect& clip, const DrawVertex* v, uint32_t vertexCount,
                            const uint32_t* idx, uint32_t indexCount) {
    if (indexCount == 0) return;
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), v, v + vertexCount);
    // Only the last command is compared, since merging into an earlier one would change the
    // drawing order.
    if (commands.empty() || commands.back().texture != texture || !(commands.back().clip == clip)) {
        commands.push_back({texture, clip, static_cast<uint32_t>(indices.size()), 0});
    }
    // The caller's indices count from v[0]: with 4 vertices already present, 0, 1, 2 become 4, 5,
    // 6.
    for (uint32_t i = 0; i < indexCount; ++i) indices.push_back(base + idx[i]);
    commands.back().indexCount += indexCount;
}

void DrawList::AddQuad(TextureId texture, const ClipRect& clip, const DrawVertex (&corners)[4]) {
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(texture, clip, corners, 4, kQuad, 6);
}

void DrawList::AddRect(const ClipRect& clip, Rect p, const Color& color) {
    Rgba8 c = PackPremultiplied(color);
    DrawVertex q[4] = {{{p.x, p.y}, {0, 0}, c},
                       {{p.x + p.width, p.y}, {1, 0}, c},
                       {{p.x + p.width, p.y + p.height}, {1, 1}, c},
                       {{p.x, p.y + p.height}, {0, 1}, c}};
    AddQuad(kWhiteTexture, clip, q);
}

DrawList::Mark DrawList::GetMark() const {
    return {vertices.size(), indices.size(), commands.size(), commands.empty() ? 0 : commands.back().indexCount};
}

void DrawList::Rewind(const Mark& m) {
    vertices.resize(m.vertices);
    indices.resize(m.indices);
    commands.resize(m.commands);
    // Later triangles may have merged into this command: marked at 6 indices and grown to 12, it
    // goes back to 6. A mark taken before a Clear must not be used.
    if (!commands.empty()) commands.back().indexCount = m.lastIndexCount;
}

}  // namespace grooble
