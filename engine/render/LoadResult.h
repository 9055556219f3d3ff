// The outcome of loading render content (PNG, atlas, font): a value, or an error message that
// names the file and the field. Loaders also log the message with Log::Error. Any thread.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace grooble {

template <class T>
struct LoadResult {
    std::optional<T> value;
    std::string error;

    static LoadResult Ok(T v) { return {std::move(v), {}}; }
    static LoadResult Fail(std::string message) { return {std::nullopt, std::move(message)}; }
    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

}  // namespace grooble
