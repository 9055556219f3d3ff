// Loads a sprite atlas (JSON + PNG, docs/formats/atlas.md) into the TextureStore and
// SpriteRegistry. All or nothing: on any error nothing is added. Main thread only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/LoadResult.h"
#include "engine/render/PngCodec.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/TextureStore.h"

namespace grooble {

struct AtlasInfo {
    std::string path;  // the JSON file
    TextureId texture = kWhiteTexture;
    std::vector<std::string> sprites;  // names, in file order
};

// The image is the JSON's "image" field (or the JSON's base name + ".png"), beside the JSON.
LoadResult<AtlasInfo> LoadAtlasFile(const std::string& jsonPath, TextureStore& textures, SpriteRegistry& sprites);

// From memory (packed content): `jsonPath` names the atlas in messages and in Sprite::atlas.
LoadResult<AtlasInfo> LoadAtlas(std::string_view jsonText, const std::string& jsonPath, const void* png, size_t pngSize,
                                TextureStore& textures, SpriteRegistry& sprites);

// The two halves of LoadAtlas, so the image can decode elsewhere (ImageDecoder) in between:
// the JSON checked against the registry, then the decoded image checked against the JSON and
// added. Both log their errors; FinishAtlas reports a decode failure as LoadAtlas does.
struct ParsedAtlas {
    std::string path;       // the JSON, as named in messages and Sprite::atlas
    std::string image;      // the image's name as the JSON gives it
    std::string imagePath;  // resolved beside the JSON: the texture's name
    int width = 0, height = 0;
    std::vector<Sprite> sprites;
};
LoadResult<ParsedAtlas> ParseAtlas(std::string_view jsonText, const std::string& jsonPath,
                                   const SpriteRegistry& sprites);
LoadResult<AtlasInfo> FinishAtlas(ParsedAtlas atlas, LoadResult<DecodedImage> image, TextureStore& textures,
                                  SpriteRegistry& sprites);

// The image file an atlas JSON refers to, resolved beside the JSON; empty with `error` set on bad JSON.
std::string AtlasImagePath(std::string_view jsonText, const std::string& jsonPath, std::string* error);

}  // namespace grooble
