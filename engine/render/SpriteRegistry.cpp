/*
 * Stores sprites by unique name; Add goes through Find first, so a taken name is logged and
 * refused, with the stored sprite left as it was.
 */
#include "engine/render/SpriteRegistry.h"

#include "engine/core/Log.h"

namespace grooble {

std::string SpriteRegistry::DuplicateMessage(std::string_view name, std::string_view existingAtlas,
                                             std::string_view newAtlas) {
    return "atlas \"" + std::string(newAtlas) + "\": sprite \"" + std::string(name) + "\" is already defined in \"" +
           std::string(existingAtlas) + "\"";
}

std::string SpriteRegistry::Add(Sprite sprite) {
    if (const Sprite* old = Find(sprite.name)) {
        std::string message = DuplicateMessage(sprite.name, old->atlas, sprite.atlas);
        Log::Error(message);
        return message;
    }
    // The key is copied out first, because the sprite holding the name is moved from in the same
    // call.
    std::string key = sprite.name;
    sprites_.emplace(std::move(key), std::make_unique<Sprite>(std::move(sprite)));
    return {};
}

const Sprite* SpriteRegistry::Find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

}  // namespace grooble
