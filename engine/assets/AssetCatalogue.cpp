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
        if (pendingFiles_.count(file)) continue;
        if (memoryFiles_.count(file)) return file;
        struct stat st {};
        if (::stat(FullPath(file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> AssetCatalogue::ReadBytes(const std::string& file) const {
    if (pendingFiles_.count(file)) return std::nullopt;
    if (auto it = memoryFiles_.find(file); it != memoryFiles_.end()) return it->second;
    return ReadFileBytes(FullPath(file));
}

std::optional<std::string> AssetCatalogue::ReadText(const std::string& file) const {
    auto bytes = ReadBytes(file);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void AssetCatalogue::ExpectGroup(const std::string& group, const std::vector<std::string>& files, uint64_t totalBytes) {
    ContentGroupStatus& g = groups_[group];
    g = ContentGroupStatus{};
    g.state = ContentState::Pending;
    g.totalBytes = totalBytes;
    for (const std::string& f : files) pendingFiles_[f] = group;
}

void AssetCatalogue::SetGroupProgress(const std::string& group, uint64_t receivedBytes) {
    if (auto it = groups_.find(group); it != groups_.end() && it->second.state == ContentState::Pending)
        it->second.receivedBytes = receivedBytes;
}

void AssetCatalogue::ArriveGroup(const std::string& group) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    it->second.state = ContentState::Ready;
    it->second.receivedBytes = it->second.totalBytes;
    it->second.error.clear();
    for (auto f = pendingFiles_.begin(); f != pendingFiles_.end();) f = f->second == group ? pendingFiles_.erase(f) : std::next(f);
}

void AssetCatalogue::FailGroup(const std::string& group, std::string error) {
    auto it = groups_.find(group);
    if (it == groups_.end() || it->second.state == ContentState::Ready) return;
    it->second.state = ContentState::Failed;
    it->second.error = std::move(error);
    Log::Error("Content \"" + group + "\" did not arrive: " + it->second.error);
}

void AssetCatalogue::RetryGroup(const std::string& group) {
    auto it = groups_.find(group);
    if (it == groups_.end() || it->second.state != ContentState::Failed) return;
    it->second.state = ContentState::Pending;
    it->second.receivedBytes = 0;
    it->second.error.clear();
    if (fetch_) fetch_(group);
}

void AssetCatalogue::RequestGroup(const std::string& group) {
    auto it = groups_.find(group);
    if (it != groups_.end() && it->second.state == ContentState::Pending && fetch_) fetch_(group);
}

ContentGroupStatus AssetCatalogue::GroupStatus(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? ContentGroupStatus{} : it->second;
}

bool AssetCatalogue::IsPending(std::string_view path) const {
    if (pendingFiles_.empty()) return false;
    // The path itself, or the path followed by an extension ("Sounds/Track_2" -> ".ogg").
    for (auto it = pendingFiles_.lower_bound(path); it != pendingFiles_.end(); ++it) {
        std::string_view file = it->first;
        if (file.substr(0, path.size()) != path) break;
        std::string_view rest = file.substr(path.size());
        if (rest.empty() || (rest[0] == '.' && rest.find('/') == std::string_view::npos)) return true;
    }
    return false;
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
