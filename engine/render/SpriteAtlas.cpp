/*
 * Turns atlas JSON and a PNG into registered sprites in two stages. ParseAtlas validates the text
 * and fills a ParsedAtlas, only reading the registry; FinishAtlas checks the decoded image against
 * it, creates the texture and hands the sprites over. LoadAtlas runs both around DecodePng, and
 * LoadAtlasFile first reads the two files, using AtlasImagePath to find the image. The field
 * readers return an empty string for success, so callers test the text and prefix it with the
 * atlas path. FinishAtlas writes only after its last check, so a failed load leaves nothing
 * behind.
 */
#include "engine/render/SpriteAtlas.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"

namespace grooble {

namespace {
using nlohmann::json;

// Logs before the message is moved into the result, so a caller that returns this must not log
// again.
LoadResult<AtlasInfo> Fail(std::string message) {
    Log::Error(message);
    return LoadResult<AtlasInfo>::Fail(std::move(message));
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Keeps the trailing slash, so "ui/main.json" gives "ui/" and a file name can be appended
// directly; a path without a slash gives an empty prefix.
std::string Dir(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder is cut off before the dot is sought, so a dot in a folder name is not taken for an
// extension. Only the last suffix goes: "ui/main.v2.json" gives "main.v2".
std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Reads an optional array of `n` numbers into out; returns an error text or empty.
std::string ReadNumbers(const json& obj, const char* key, size_t n, float* out) {
    auto it = obj.find(key);
    // An absent field leaves `out` untouched, so the defaults the caller put there stand.
    if (it == obj.end()) return {};
    if (!it->is_array() || it->size() != n)
        return "field " + Quote(key) + " must be an array of " + std::to_string(n) + " numbers";
    for (size_t i = 0; i < n; ++i) {
        if (!(*it)[i].is_number())
            return "field " + Quote(key) + " must be an array of " + std::to_string(n) + " numbers";
        out[i] = (*it)[i].get<float>();
        // Checked after narrowing to float, because a valid JSON number such as 1e300 is beyond a
        // float's range.
        if (!std::isfinite(out[i])) return "field " + Quote(key) + " must hold finite numbers";
    }
    return {};
}

// Unlike ReadNumbers, the field is required, and a number written as 1.0 is refused because it is
// not a JSON integer.
std::string ReadInt(const json& obj, const char* key, bool positive, int& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return "missing field " + Quote(key);
    if (!it->is_number_integer()) return "field " + Quote(key) + " must be an integer";
    auto v = it->get<int64_t>();
    // The value is compared as 64-bit before it is narrowed. The cap of 1048576 also means two
    // accepted values can be added in an int without overflow, which the rect check in ParseAtlas
    // needs.
    if (v < (positive ? 1 : 0) || v > (1 << 20))
        return "field " + Quote(key) + " must be " + (positive ? "positive" : "zero or more");
    out = static_cast<int>(v);
    return {};
}

// Empty when it parsed; else "not valid JSON (<why>)".
std::string ParseJson(std::string_view text, json& out) {
    JsonText parsed = ParseJsonText(text);
    // `out` is overwritten even when parsing failed, so callers must look at the returned text
    // before using it.
    out = std::move(parsed.value);
    return parsed ? std::string() : "not valid JSON (" + parsed.error + ")";
}

// Only an absent field falls back to the JSON's base name; one that is present but empty or not a
// string is an error. `error` is written only on failure, so it must come in empty.
std::string ImageName(const json& doc, const std::string& jsonPath, std::string& error) {
    auto it = doc.find("image");
    if (it == doc.end()) return BaseName(jsonPath) + ".png";
    if (!it->is_string() || it->get<std::string>().empty()) {
        error = "field \"image\" must be a file name";
        return {};
    }
    return it->get<std::string>();
}
}  // namespace

std::string AtlasImagePath(std::string_view jsonText, const std::string& jsonPath, std::string* error) {
    json doc;
    std::string err;
    if (std::string bad = ParseJson(jsonText, doc); !bad.empty()) err = bad;
    else if (!doc.is_object()) err = "not a JSON object";
    // The object check has to come first: a lookup in a JSON array finds nothing, and ImageName
    // would then answer with the default name instead of an error.
    std::string name = err.empty() ? ImageName(doc, jsonPath, err) : std::string();
    if (!err.empty()) {
        if (error) *error = "atlas " + Quote(jsonPath) + ": " + err;
        return {};
    }
    // A name starting with a slash is used as it is; otherwise "ui/main.json" with "main.png"
    // gives "ui/main.png".
    return name.starts_with('/') ? name : Dir(jsonPath) + name;
}

LoadResult<AtlasInfo> LoadAtlasFile(const std::string& jsonPath, TextureStore& textures, SpriteRegistry& sprites) {
    std::vector<uint8_t> jsonBytes;
    if (!ReadFileBytes(jsonPath, jsonBytes)) return Fail("atlas " + Quote(jsonPath) + ": cannot open file");
    // A view into `jsonBytes`, not a copy, so the buffer must stay alive and unchanged until
    // LoadAtlas returns.
    std::string_view text(reinterpret_cast<const char*>(jsonBytes.data()), jsonBytes.size());
    std::string error;
    std::string imagePath = AtlasImagePath(text, jsonPath, &error);
    // Empty can only mean an error here, since ImageName yields a non-empty name whenever it
    // succeeds.
    if (imagePath.empty()) return Fail(error);
    std::vector<uint8_t> png;
    if (!ReadFileBytes(imagePath, png))
        return Fail("atlas " + Quote(jsonPath) + ": field \"image\": cannot open " + Quote(imagePath));
    return LoadAtlas(text, jsonPath, png.data(), png.size(), textures, sprites);
}

LoadResult<ParsedAtlas> ParseAtlas(std::string_view jsonText, const std::string& jsonPath,
                                   const SpriteRegistry& registry) {
    const std::string where = "atlas " + Quote(jsonPath) + ": ";
    // Hides the namespace-level Fail because this stage returns a different result type; it logs
    // in the same way.
    auto Fail = [](std::string message) {
        Log::Error(message);
        return LoadResult<ParsedAtlas>::Fail(std::move(message));
    };
    json doc;
    if (std::string bad = ParseJson(jsonText, doc); !bad.empty()) return Fail(where + bad);
    if (!doc.is_object()) return Fail(where + "not a JSON object");
    std::string err;
    ParsedAtlas out;
    out.path = jsonPath;
    out.image = ImageName(doc, jsonPath, err);
    if (!err.empty()) return Fail(where + err);
    out.imagePath = Dir(jsonPath) + out.image;
    int width = 0, height = 0;
    if (!(err = ReadInt(doc, "width", true, width)).empty()) return Fail(where + err);
    if (!(err = ReadInt(doc, "height", true, height)).empty()) return Fail(where + err);
    out.width = width;
    out.height = height;
    auto list = doc.find("sprites");
    if (list == doc.end()) return Fail(where + "missing field \"sprites\"");
    if (!list->is_array()) return Fail(where + "field \"sprites\" must be an array");

    std::vector<Sprite>& parsed = out.sprites;
    // Names met in this file. The registry cannot reveal a repeat within the file, as none of
    // these sprites is in it yet.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        std::string at = where + "sprites[" + std::to_string(i) + "]";
        if (!s.is_object()) return Fail(at + ": not a JSON object");
        auto name = s.find("name");
        if (name == s.end() || !name->is_string() || name->get<std::string>().empty())
            return Fail(at + ": field \"name\" must be a non-empty string");
        Sprite sp;
        sp.name = name->get<std::string>();
        sp.atlas = jsonPath;
        at += " (" + Quote(sp.name) + ")";
        int x = 0, y = 0, w = 0, h = 0;
        // The flag says whether the value must be at least 1: positions may be 0, sizes may not.
        // `out` here is the int to fill and hides the ParsedAtlas of the same name.
        for (auto [key, pos, out] : {std::tuple{"x", false, &x}, {"y", false, &y}, {"w", true, &w}, {"h", true, &h}})
            if (!(err = ReadInt(s, key, pos, *out)).empty()) return Fail(at + ": " + err);
        // Touching the far edge is allowed: in a 256-wide image, x 200 with w 56 ends at 256 and
        // passes, while w 57 fails.
        if (x + w > width || y + h > height)
            return Fail(at + ": rect " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                        std::to_string(h) + " lies outside the " + std::to_string(width) + "x" +
                        std::to_string(height) + " image");
        float pivot[2] = {0.5f, 0.5f}, border[4] = {0, 0, 0, 0}, ppu = 100;
        if (!(err = ReadNumbers(s, "pivot", 2, pivot)).empty()) return Fail(at + ": " + err);
        if (!(err = ReadNumbers(s, "border", 4, border)).empty()) return Fail(at + ": " + err);
        if (auto it = s.find("ppu"); it != s.end()) {
            if (!it->is_number()) return Fail(at + ": field \"ppu\" must be a positive number");
            ppu = it->get<float>();
        }
        // Written as !(ppu > 0) so that NaN fails too; the second test stops infinity.
        if (!(ppu > 0) || !std::isfinite(ppu)) return Fail(at + ": field \"ppu\" must be a positive number");
        for (float b : border)
            if (b < 0) return Fail(at + ": field \"border\" must not be negative");
        // The order is left, bottom, right, top, so 0 and 2 share the width and 1 and 3 the
        // height. Insets may use up the whole sprite: 16 + 16 in a 32-wide one passes.
        if (border[0] + border[2] > w || border[1] + border[3] > h)
            return Fail(at + ": field \"border\" is larger than the sprite");
        if (!seen.insert(sp.name).second) return Fail(SpriteRegistry::DuplicateMessage(sp.name, jsonPath, jsonPath));
        if (const Sprite* old = registry.Find(sp.name))
            return Fail(SpriteRegistry::DuplicateMessage(sp.name, old->atlas, jsonPath));
        sp.rect = {float(x), float(y), float(w), float(h)};
        sp.pivot = {pivot[0], pivot[1]};
        sp.border = {border[0], border[1], border[2], border[3]};
        sp.ppu = ppu;
        // Divides by the size the JSON declares, which FinishAtlas later requires the image to
        // match. With x 64 and w 32 in a 256-wide atlas, u starts at 0.25 and spans 0.125.
        sp.uv = {float(x) / float(width), float(y) / float(height), float(w) / float(width), float(h) / float(height)};
        parsed.push_back(std::move(sp));
    }

    return LoadResult<ParsedAtlas>::Ok(std::move(out));
}

LoadResult<AtlasInfo> FinishAtlas(ParsedAtlas atlas, LoadResult<DecodedImage> img, TextureStore& textures,
                                  SpriteRegistry& registry) {
    const std::string where = "atlas " + Quote(atlas.path) + ": ";
    if (!img) return Fail(where + "field \"image\": " + img.error);
    // A different image size would make every UV computed by ParseAtlas point at the wrong texels.
    if (img->width != atlas.width || img->height != atlas.height)
        return Fail(where + "fields \"width\"/\"height\" say " + std::to_string(atlas.width) + "x" +
                    std::to_string(atlas.height) + " but " + Quote(atlas.image) + " is " + std::to_string(img->width) +
                    "x" + std::to_string(img->height));
    // The registry may have grown while the image decoded.
    for (const Sprite& sp : atlas.sprites)
        if (const Sprite* old = registry.Find(sp.name))
            return Fail(SpriteRegistry::DuplicateMessage(sp.name, old->atlas, atlas.path));

    AtlasInfo info;
    info.path = atlas.path;
    // The first change to shared state; any new check that can fail belongs above this line.
    info.texture = textures.CreateDecoded(atlas.imagePath, std::move(*img));
    for (Sprite& sp : atlas.sprites) {
        sp.texture = info.texture;
        // The name is copied before the sprite is moved into the registry on the next line.
        info.sprites.push_back(sp.name);
        registry.Add(std::move(sp));
    }
    return LoadResult<AtlasInfo>::Ok(std::move(info));
}

LoadResult<AtlasInfo> LoadAtlas(std::string_view jsonText, const std::string& jsonPath, const void* pngData,
                                size_t pngSize, TextureStore& textures, SpriteRegistry& registry) {
    auto parsed = ParseAtlas(jsonText, jsonPath, registry);
    // ParseAtlas has already logged this error, so the result is built directly rather than
    // through the logging Fail.
    if (!parsed) return LoadResult<AtlasInfo>::Fail(parsed.error);
    // A failed decode is passed on unchecked; FinishAtlas turns it into the error message.
    auto img = DecodePng(pngData, pngSize, parsed->imagePath, false);
    return FinishAtlas(std::move(*parsed), std::move(img), textures, registry);
}

}  // namespace grooble
