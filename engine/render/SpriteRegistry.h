// Every loaded sprite by name. Names are unique across all atlases; a duplicate is a load
// error naming both atlas files. Owned by the renderer; main thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Sprite.h"

namespace grooble {

class SpriteRegistry {
public:
    // Empty string on success, else the duplicate-name message (also logged); nothing is added then.
    std::string Add(Sprite sprite);
    // Null when missing. The pointer stays valid for the registry's life.
    const Sprite* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    size_t Count() const { return sprites_.size(); }

    // The message Add reports for a name taken by `existing`, when loading from `newAtlas`.
    static std::string DuplicateMessage(std::string_view name, std::string_view existingAtlas,
                                        std::string_view newAtlas);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<Sprite>, Hash, std::equal_to<>> sprites_;
};

}  // namespace grooble
