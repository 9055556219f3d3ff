// The JSON form of persisted records: compact text, members in declaration order, enums as
// integers, enum-keyed dictionaries keyed by the member's name, absent references as null,
// float32 as the shortest text that reads back as the same float (".0" added when needed).
// Members missing from the text keep their constructor values.
//
// A record lists its members once:
//   struct PartCharacterInfo { ...; template <class V> void Reflect(V& v) { v("partType", partType); ... } };
// and an enum used as a dictionary key provides `const char* EnumName(E)` and
// `bool EnumFromName(std::string_view, E&)` found by argument-dependent lookup.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/JsonRead.h"
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace grooble::json_record {

struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// JSON number texts: the shortest that reads back the same (engine/core/NumberText.h), with a
// ".0" on whole numbers; null for what is not finite.
std::string FloatText(float v);
std::string DoubleText(double v);
void AppendString(std::string& out, const std::string& s);

// JSON text written as it stands: members kept from a stored record that this build does not know.
struct RawJson {
    std::string text;
};

template <class T>
struct IsVector : std::false_type {};
template <class U>
struct IsVector<std::vector<U>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class U>
struct IsMap<std::map<K, U>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <class T>
struct IsUnique : std::false_type {};
template <class U>
struct IsUnique<std::unique_ptr<U>> : std::true_type {};

class Writer;
template <class T>
void WriteValue(std::string& out, const T& v);

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    template <class T>
    void operator()(const char* name, const T& value) {
        out_ += first_ ? "" : ",";
        first_ = false;
        AppendString(out_, name);
        out_ += ':';
        WriteValue(out_, value);
    }

private:
    std::string& out_;
    bool first_ = true;
};

template <class T>
void WriteValue(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        out += std::to_string(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
        out += std::to_string(v);
    } else if constexpr (std::is_same_v<T, float>) {
        out += FloatText(v);
    } else if constexpr (std::is_same_v<T, double>) {
        out += DoubleText(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, v);
    } else if constexpr (std::is_same_v<T, RawJson>) {
        out += v.text;
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            WriteValue(out, v[i]);
        }
        out += ']';
    } else if constexpr (IsMap<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [k, item] : v) {
            if (!first) out += ',';
            first = false;
            if constexpr (std::is_enum_v<std::decay_t<decltype(k)>>) AppendString(out, EnumName(k));
            else if constexpr (std::is_same_v<std::decay_t<decltype(k)>, std::string>) AppendString(out, k);
            else AppendString(out, std::to_string(k));
            out += ':';
            WriteValue(out, item);
        }
        out += '}';
    } else if constexpr (IsOptional<T>::value || IsUnique<T>::value) {
        if (v) WriteValue(out, *v);
        else out += "null";
    } else {
        out += '{';
        Writer w(out);
        const_cast<T&>(v).Reflect(w);
        out += '}';
    }
}

template <class T>
void ReadValue(const nlohmann::json& j, T& v, const std::string& where);

// Whether an integer JSON value fits in T without wrapping.
template <class T>
bool FitsInteger(const nlohmann::json& j) {
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max());
    const int64_t i = j.get<int64_t>();
    if constexpr (std::is_signed_v<T>)
        return i >= int64_t(std::numeric_limits<T>::min()) && i <= int64_t(std::numeric_limits<T>::max());
    else return i >= 0;
}

class Reader {
public:
    Reader(const nlohmann::json& j, std::string where) : j_(j), where_(std::move(where)) {}
    template <class T>
    void operator()(const char* name, T& value) {
        auto it = j_.find(name);
        if (it == j_.end()) return;  // keeps the constructor's value
        ReadValue(*it, value, where_ + "." + name);
    }

private:
    const nlohmann::json& j_;
    std::string where_;
};

template <class T>
void ReadValue(const nlohmann::json& j, T& v, const std::string& where) {
    auto fail = [&](const char* expected) { throw RecordError(where + ": expected " + expected); };
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) fail("a boolean");
        v = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_number_integer() || !FitsInteger<std::underlying_type_t<T>>(j)) fail("an integer");
        v = static_cast<T>(j.get<std::underlying_type_t<T>>());
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) fail("an integer");
        if (!FitsInteger<T>(j)) fail("an integer in range");
        v = j.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) fail("a number");
        // 1e39 would read as infinity into a float, be written back as null and then fail.
        const double d = j.get<double>();
        bool inRange = std::isfinite(d);
        // Half a float step above FLT_MAX: from there on the value rounds to infinity.
        if constexpr (std::is_same_v<T, float>) inRange = inRange && std::fabs(d) < 0x1.ffffffp+127;
        if (!inRange) fail("a finite number in range");
        v = static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_string()) fail("a text");
        v = j.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) fail("an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) ReadValue(j[i], v[i], where + "[" + std::to_string(i) + "]");
    } else if constexpr (IsMap<T>::value) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_object()) fail("an object");
        v.clear();
        for (auto& [key, item] : j.items()) {
            typename T::key_type k{};
            if constexpr (std::is_enum_v<typename T::key_type>) {
                if (!EnumFromName(key, k)) throw RecordError(where + ": unknown key \"" + key + "\"");
            } else if constexpr (std::is_same_v<typename T::key_type, std::string>) {
                k = key;
            } else {
                k = static_cast<typename T::key_type>(std::stoll(key));
            }
            ReadValue(item, v[k], where + "." + key);
        }
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        v.emplace();
        ReadValue(j, *v, where);
    } else if constexpr (IsUnique<T>::value) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        v = std::make_unique<typename T::element_type>();
        ReadValue(j, *v, where);
    } else {
        if (!j.is_object()) fail("an object");
        Reader r(j, where);
        v.Reflect(r);
    }
}

template <class T>
std::string ToJson(const T& value) {
    std::string out;
    WriteValue(out, value);
    return out;
}

// Parses `text` into `value`; throws RecordError naming the member that does not fit.
// The JSON literal null yields false (an absent value) and leaves `value` as it is.
template <class T>
bool FromJson(const std::string& text, T& value) {
    grooble::JsonText parsed = grooble::ParseJsonText(text);
    if (!parsed) throw RecordError("not valid JSON: " + parsed.error);
    const nlohmann::json& j = parsed.value;
    if (j.is_null()) return false;
    ReadValue(j, value, "$");
    return true;
}

}  // namespace grooble::json_record
