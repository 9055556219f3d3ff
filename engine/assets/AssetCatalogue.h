// The asset catalogue: resources by path ("Sounds/ID_38", "Beats/b1"), addressable templates
// ("Assets/Popup/SettingPopup.prefab", through the engine's template registry) and content
// assets (levels, playlist, skeletons, sprites, clips) loaded from the generated assets folder
// or from files handed over in memory (the web build). Loaders are registered per type by the
// modules that own the type. Content may also arrive late in named groups (the web build
// streams level content after the menu shows): an announced group's files read as absent
// until it arrives.
//
// The generated catalogue ("catalogue.json") holds a file index, "files": {"levels/a.json":
// "<16 hex digits>"}, the 64-bit FNV-1a of every file the content generator wrote. Where the
// assets have an index, every file read from the assets folder or added as content
// (AddContentFile) is checked against it before anyone decodes it: a file that is not listed,
// or whose bytes do not match, reads as absent with an error naming it. Files the program adds
// itself (AddFile: tests, sounds made at run time) and assets without an index (a folder made
// by hand) are not checked. An engine subsystem; main thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Engine.h"

namespace grooble {

enum class ContentState { Ready, Pending, Failed };

struct ContentGroupStatus {
    ContentState state = ContentState::Ready;
    uint64_t receivedBytes = 0;
    uint64_t totalBytes = 0;
    std::string error;  // why the last fetch failed
    // 0..1; a group whose size is unknown reads 0 until it arrives.
    float progress() const {
        if (state == ContentState::Ready) return 1;
        return totalBytes ? float(double(std::min(receivedBytes, totalBytes)) / double(totalBytes)) : 0.f;
    }
};

class AssetCatalogue {
public:
    static AssetCatalogue& Of(Engine& engine) { return engine.RequireSubsystem<AssetCatalogue>("AssetCatalogue"); }

    void SetRoot(std::string dir) {
        root_ = std::move(dir);
        index_ = {};
    }
    const std::string& root() const { return root_; }

    static constexpr const char* kIndexFile = "catalogue.json";

    // In-memory file (path relative to the root, e.g. "Sounds/ID_38.ogg") made by the program.
    void AddFile(std::string path, std::vector<uint8_t> bytes);
    // In-memory file that arrived as content (a downloaded pack): checked like a file on disk.
    void AddContentFile(std::string path, std::vector<uint8_t> bytes);
    // The relative file name that exists for `path` with the first matching extension
    // (extensions include the dot; an empty one means the path as given).
    std::optional<std::string> FindFile(std::string_view path,
                                        std::initializer_list<std::string_view> exts = {""}) const;
    // Nothing when the file is absent, cannot be read or fails the file index; then `why`
    // (when given) says which, naming the file. A failed check is also logged, once a file.
    std::optional<std::vector<uint8_t>> ReadBytes(const std::string& file, std::string* why = nullptr) const;
    std::optional<std::string> ReadText(const std::string& file, std::string* why = nullptr) const;
    // Empty when `bytes` are what the file index has for `file`; else why not (logged once).
    std::string CheckContent(const std::string& file, const std::vector<uint8_t>& bytes) const {
        return Check(file, bytes);
    }
    std::string FullPath(const std::string& file) const { return root_.empty() ? file : root_ + "/" + file; }

    // Late content. A group not announced is Ready (everything present from the start, as in
    // the headless and desktop builds). Files of a Pending or Failed group are not found.
    void ExpectGroup(const std::string& group, const std::vector<std::string>& files, uint64_t totalBytes);
    void SetGroupProgress(const std::string& group, uint64_t receivedBytes);
    // The group's files are readable from now on (added with AddFile first, or on disk).
    void ArriveGroup(const std::string& group);
    void FailGroup(const std::string& group, std::string error);
    // Back to Pending, and asks the fetcher (SetFetchHandler) for the group again.
    void RetryGroup(const std::string& group);
    // Someone waits for this Pending group: asks the fetcher for it ahead of the others.
    void RequestGroup(const std::string& group);
    void SetFetchHandler(std::function<void(const std::string& group)> handler) { fetch_ = std::move(handler); }
    ContentGroupStatus GroupStatus(const std::string& group) const;
    // True when `path` (as given, or with any extension) belongs to a group not arrived yet.
    bool IsPending(std::string_view path) const;
    bool AnyPending() const { return !pendingFiles_.empty(); }

    template <class T>
    using Loader = std::function<std::unique_ptr<T>(AssetCatalogue&, const std::string& path, std::string& error)>;

    template <class T>
    bool HasLoader() const {
        return loaders_.count(std::type_index(typeid(T))) != 0;
    }
    template <class T>
    void RegisterLoader(Loader<T> loader) {
        loaders_[std::type_index(typeid(T))] = [loader = std::move(loader)](AssetCatalogue& c, const std::string& p,
                                                                            std::string& err) -> std::shared_ptr<void> {
            std::unique_ptr<T> v = loader(c, p, err);
            return v ? std::shared_ptr<void>(v.release(), [](void* x) { delete static_cast<T*>(x); }) : nullptr;
        };
    }
    // Loads (once, then cached) the asset of type T at `path`; logs the loader's error naming
    // the path and returns null when it fails. The catalogue owns the asset.
    template <class T>
    T* Load(std::string_view path) {
        return static_cast<T*>(LoadErased(std::type_index(typeid(T)), std::string(path)));
    }
    // Same without logging; the error text goes to `error`.
    template <class T>
    T* TryLoad(std::string_view path, std::string& error) {
        return static_cast<T*>(LoadErased(std::type_index(typeid(T)), std::string(path), &error));
    }
    template <class T>
    T& Add(std::string path, std::unique_ptr<T> asset) {
        T& ref = *asset;
        cache_[{std::type_index(typeid(T)), std::move(path)}] =
            std::shared_ptr<void>(asset.release(), [](void* x) { delete static_cast<T*>(x); });
        return ref;
    }

private:
    struct FileIndex {
        bool loaded = false;   // read (or found missing) since the last change
        bool present = false;  // the catalogue has a "files" member
        std::string error;     // the catalogue cannot be read: every checked file fails
        std::map<std::string, std::string, std::less<>> hashes;
    };
    const FileIndex& Index() const;
    // Empty when `bytes` of `file` may be used; else why not, naming the file.
    std::string Check(const std::string& file, const std::vector<uint8_t>& bytes) const;
    void* LoadErased(std::type_index type, const std::string& path, std::string* errorOut = nullptr);
    std::string root_;
    std::map<std::string, std::vector<uint8_t>> memoryFiles_;
    std::map<std::string, bool> memoryChecked_;  // in-memory file -> checked against the index
    mutable FileIndex index_;
    mutable std::map<std::string, std::string> reported_;  // file -> the check failure logged
    std::map<std::string, ContentGroupStatus> groups_;
    std::map<std::string, std::string, std::less<>> pendingFiles_;  // file -> its group
    std::function<void(const std::string&)> fetch_;
    std::map<std::type_index, std::function<std::shared_ptr<void>(AssetCatalogue&, const std::string&, std::string&)>>
        loaders_;
    // Type-erased owners; nothing else holds them.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

}  // namespace grooble
