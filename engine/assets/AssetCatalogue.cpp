#include "engine/assets/AssetCatalogue.h"
#include "engine/core/FileIO.h"

#include <cstdlib>
#include <sys/stat.h>

#include "engine/core/Log.h"

namespace grooble {

AssetCatalogue& AssetCatalogue::Of(Engine& engine) {
    if (auto* c = engine.GetSubsystem<AssetCatalogue>()) return *c;
    auto& c = engine.AddSubsystem(std::make_unique<AssetCatalogue>());
    if (const char* env = std::getenv("GROOBLE_ASSETS_DIR")) c.SetRoot(env);
    return c;
}

void AssetCatalogue::AddFile(std::string path, std::vector<uint8_t> bytes) { memoryFiles_[std::move(path)] = std::move(bytes); }

std::optional<std::string> AssetCatalogue::FindFile(std::string_view path, std::initializer_list<std::string_view> exts) const {
    for (std::string_view ext : exts) {
        std::string file = std::string(path) + std::string(ext);
        if (memoryFiles_.count(file)) return file;
        struct stat st {};
        if (::stat(FullPath(file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> AssetCatalogue::ReadBytes(const std::string& file) const {
    if (auto it = memoryFiles_.find(file); it != memoryFiles_.end()) return it->second;
    return ReadFileBytes(FullPath(file));
}

std::optional<std::string> AssetCatalogue::ReadText(const std::string& file) const {
    auto bytes = ReadBytes(file);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void* AssetCatalogue::LoadErased(std::type_index type, const std::string& path, std::string* errorOut) {
    auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
    auto loader = loaders_.find(type);
    std::string error;
    if (loader == loaders_.end()) {
        error = std::string("no loader for assets of type ") + type.name();
    } else if (auto asset = loader->second(*this, path, error)) {
        void* raw = asset.get();
        cache_.emplace(key, std::move(asset));
        return raw;
    }
    std::string message = "Cannot load asset \"" + path + "\": " + (error.empty() ? "unknown error" : error);
    if (errorOut) *errorOut = message;
    else Log::Error(message);
    return nullptr;
}

}  // namespace grooble
