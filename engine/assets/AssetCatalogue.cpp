/*
 * Finds and reads content files from memory or disk, checks them against an index of content
 * hashes, tracks groups of files that arrive later, and caches the assets built from them. A read
 * through ReadBytes refuses a pending file, prefers memory to disk, and then runs Check unless the
 * bytes came in through AddFile. ExpectGroup hides a group's files until ArriveGroup, even if
 * their bytes are already there. LoadErased picks a loader by type and hands it this catalogue,
 * keeping successful results only.
 */
#include "engine/assets/AssetCatalogue.h"
#include "engine/core/FileIO.h"

#include <cstdlib>
#include <sys/stat.h>

#include "engine/assets/ContentHash.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace grooble {

// Bytes added here skip the hash check when read. A new index file also drops the parsed index, so
// the next check parses the new one.
void AssetCatalogue::AddFile(std::string path, std::vector<uint8_t> bytes) {
    if (path == kIndexFile) index_ = {};
    // Has to come before the next line, which moves `path` away. ReadBytes expects a flag for each
    // file in memory.
    memoryChecked_[path] = false;
    memoryFiles_[std::move(path)] = std::move(bytes);
}

// Unlike AddFile, these bytes are checked against the index, at each read and not on being added.
void AssetCatalogue::AddContentFile(std::string path, std::vector<uint8_t> bytes) {
    if (path == kIndexFile) index_ = {};
    memoryChecked_[path] = true;
    memoryFiles_[std::move(path)] = std::move(bytes);
}

// Parses the index on first use. There are three outcomes: not present, and files pass unchecked;
// present with an error, and files are refused; present with hashes to compare.
const AssetCatalogue::FileIndex& AssetCatalogue::Index() const {
    if (index_.loaded) return index_;
    index_ = {};
    // Set before the early returns, so a missing or broken index is not read again for each file.
    index_.loaded = true;
    std::optional<std::vector<uint8_t>> bytes;
    if (auto it = memoryFiles_.find(kIndexFile); it != memoryFiles_.end()) bytes = it->second;
    else if (!pendingFiles_.count(kIndexFile)) bytes = ReadFileBytes(FullPath(kIndexFile));
    if (!bytes) return index_;  // no catalogue: nothing to check against
    JsonText j = ParseJsonText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!j) {
        // Counts as present, so an unreadable index refuses files instead of turning the check
        // off.
        index_.present = true;
        index_.error = "the content catalogue " + FullPath(kIndexFile) + " cannot be read: " + j.error;
        return index_;
    }
    if (!j.value.is_object() || !j.value.contains("files")) return index_;  // made by hand, without an index
    index_.present = true;
    const nlohmann::json& files = j.value["files"];
    if (!files.is_object()) {
        index_.error = "the content catalogue's \"files\" is not an object";
        return index_;
    }
    // An entry whose value is not a string is left out, so Check reports its file as not in the
    // index.
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.value().is_string()) index_.hashes[it.key()] = it.value().get<std::string>();
    return index_;
}

// Returns an empty string when the file may be used, otherwise the reason. The index file itself
// is exempt.
std::string AssetCatalogue::Check(const std::string& file, const std::vector<uint8_t>& bytes) const {
    if (file == kIndexFile) return {};
    const FileIndex& index = Index();
    if (!index.present) return {};
    std::string why;
    if (!index.error.empty()) {
        why = FullPath(file) + ": not checked, " + index.error;
    } else if (auto it = index.hashes.find(file); it == index.hashes.end()) {
        why = FullPath(file) + ": not in the content catalogue's file index (the build did not make it)";
    } else if (const std::string got = ContentHash(bytes.data(), bytes.size()); got != it->second) {
        why = FullPath(file) + ": damaged or altered (content hash " + got + ", the catalogue has " + it->second + ")";
    }
    // Remembers the last reason per file, so repeated reads log it once while a different reason
    // is logged again. The caller gets the reason each time.
    if (!why.empty() && reported_[file] != why) {
        reported_[file] = why;
        Log::Error(why);
    }
    return why;
}

// Tries the extensions in the given order and returns the first match as a catalogue path with its
// extension. A pending file is skipped even if it exists on disk, and a directory does not count.
std::optional<std::string> AssetCatalogue::FindFile(std::string_view path,
                                                    std::initializer_list<std::string_view> exts) const {
    for (std::string_view ext : exts) {
        std::string file = std::string(path) + std::string(ext);
        if (pendingFiles_.count(file)) continue;
        if (memoryFiles_.count(file)) return file;
        struct stat st {};
        if (::stat(FullPath(file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> AssetCatalogue::ReadBytes(const std::string& file, std::string* why) const {
    auto fail = [&](std::string reason) -> std::optional<std::vector<uint8_t>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (pendingFiles_.count(file)) return fail(FullPath(file) + ": has not arrived yet");
    std::optional<std::vector<uint8_t>> bytes;
    // Stays true for files from disk; only a file in memory can be exempt.
    bool checked = true;
    if (auto it = memoryFiles_.find(file); it != memoryFiles_.end()) {
        bytes = it->second;
        checked = memoryChecked_.at(file);
    } else {
        bytes = ReadFileBytes(FullPath(file));
        if (!bytes) return fail(FullPath(file) + ": cannot open or read the file");
    }
    if (checked)
        if (std::string bad = Check(file, *bytes); !bad.empty()) return fail(std::move(bad));
    return bytes;
}

std::optional<std::string> AssetCatalogue::ReadText(const std::string& file, std::string* why) const {
    auto bytes = ReadBytes(file, why);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Starts the group afresh, dropping earlier progress or errors. A file belongs to one group, the
// last to name it. Nothing is fetched until RequestGroup.
void AssetCatalogue::ExpectGroup(const std::string& group, const std::vector<std::string>& files, uint64_t totalBytes) {
    ContentGroupStatus& g = groups_[group];
    g = ContentGroupStatus{};
    g.state = ContentState::Pending;
    g.totalBytes = totalBytes;
    for (const std::string& f : files) pendingFiles_[f] = group;
}

// Ignored unless the group is Pending, so a late report cannot change the count of a Ready one.
void AssetCatalogue::SetGroupProgress(const std::string& group, uint64_t receivedBytes) {
    if (auto it = groups_.find(group); it != groups_.end() && it->second.state == ContentState::Pending)
        it->second.receivedBytes = receivedBytes;
}

// Works from any state, so a Failed group can still become Ready.
void AssetCatalogue::ArriveGroup(const std::string& group) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    it->second.state = ContentState::Ready;
    it->second.receivedBytes = it->second.totalBytes;
    it->second.error.clear();
    // erase returns the next iterator, so the loop advances itself only past files of other
    // groups.
    for (auto f = pendingFiles_.begin(); f != pendingFiles_.end();)
        f = f->second == group ? pendingFiles_.erase(f) : std::next(f);
}

// A failure after arrival is ignored. The files stay pending, so reads keep refusing them until
// the group arrives.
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
    // Reset before fetch_ is called, so progress reported from within that call finds the group
    // Pending and is kept.
    it->second.state = ContentState::Pending;
    it->second.receivedBytes = 0;
    it->second.error.clear();
    if (fetch_) fetch_(group);
}

// Keeps no record of the request: each call on a Pending group calls fetch_ again.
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
        // Keys are sorted, so those starting with `path` are adjacent and the first other key ends
        // the search. For "Sounds/Track_2", "Sounds/Track_20.ogg" shares the prefix but is passed
        // over, since its rest starts with "0".
        if (file.substr(0, path.size()) != path) break;
        std::string_view rest = file.substr(path.size());
        if (rest.empty() || (rest[0] == '.' && rest.find('/') == std::string_view::npos)) return true;
    }
    return false;
}

// The cache key is type and path, so one path can hold an asset per type. The cache owns the asset
// and the caller gets a plain pointer. Failures are not cached, so the next call tries again.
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
    // A caller that passes errorOut gets the message instead of the log.
    if (errorOut) *errorOut = message;
    else Log::Error(message);
    return nullptr;
}

}  // namespace grooble
