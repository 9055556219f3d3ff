// The asset catalogue: resources by path ("Sounds/ID_38", "Beats/b1"), addressable templates
// ("Assets/Popup/SettingPopup.prefab", through the engine's template registry) and content
// assets (levels, playlist, skeletons, sprites, clips) loaded from the generated assets folder
// or from files handed over in memory (the web build). Loaders are registered per type by the
// modules that own the type. An engine subsystem; main thread only.
#pragma once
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

class AssetCatalogue {
public:
    static AssetCatalogue& Of(Engine& engine);

    void SetRoot(std::string dir) { root_ = std::move(dir); }
    const std::string& root() const { return root_; }

    // In-memory file (path relative to the root, e.g. "Sounds/ID_38.ogg").
    void AddFile(std::string path, std::vector<uint8_t> bytes);
    // The relative file name that exists for `path` with the first matching extension
    // (extensions include the dot; an empty one means the path as given).
    std::optional<std::string> FindFile(std::string_view path, std::initializer_list<std::string_view> exts = {""}) const;
    std::optional<std::vector<uint8_t>> ReadBytes(const std::string& file) const;
    std::optional<std::string> ReadText(const std::string& file) const;
    std::string FullPath(const std::string& file) const { return root_.empty() ? file : root_ + "/" + file; }

    template <class T>
    using Loader = std::function<std::unique_ptr<T>(AssetCatalogue&, const std::string& path, std::string& error)>;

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
    void* LoadErased(std::type_index type, const std::string& path, std::string* errorOut = nullptr);
    std::string root_;
    std::map<std::string, std::vector<uint8_t>> memoryFiles_;
    std::map<std::type_index, std::function<std::shared_ptr<void>(AssetCatalogue&, const std::string&, std::string&)>>
        loaders_;
    // Type-erased owners; nothing else holds them.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

}  // namespace grooble
