// The one way JSON text is read: nlohmann::json's parser behind a nesting limit. The parser
// itself is iterative, but copying, printing, destroying and walking a value recurse once
// per level, so a hostile file nested a few hundred thousand levels deep would overflow the
// stack long after parsing; refused here instead, with a message. Header-only so the content
// generator (which links no engine library) reads with the same rules. Any thread.
#pragma once
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace grooble {

// Far deeper than any of our formats (skeletons, the deepest, use about 8 levels).
inline constexpr size_t kMaxJsonDepth = 128;

template <class Json>
struct BasicJsonText {
    Json value;         // discarded when `error` is set
    std::string error;  // "parse error at line 3, column 7: ...", "number overflow parsing '1e400' at
                        // line 2, column 9" or "nested deeper than 128 levels"
    explicit operator bool() const { return error.empty(); }
};
using JsonText = BasicJsonText<nlohmann::json>;

namespace json_detail {

// Builds the value with the library's own DOM builder and counts the open arrays and objects.
template <class Json>
class DepthLimitedSax {
public:
    DepthLimitedSax(Json& root, size_t maxDepth) : dom_(root, false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(typename Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(typename Json::string_t& v) { return dom_.string(v); }
    bool binary(typename Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(size_t n) { return Open() && dom_.start_object(n); }
    bool key(typename Json::string_t& v) { return dom_.key(v); }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(size_t n) { return Open() && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }
    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        const auto cut = what.find("] ");  // the library's exception id says nothing to a reader
        error = cut == std::string::npos ? what : what.substr(cut + 2);
        // Syntax errors carry their place; a number out of range ends at `position`.
        if (error.find(" at line ") == std::string::npos && position >= token.size()) errorAt = position - token.size();
        return false;
    }

    std::string error;
    size_t errorAt = std::string::npos;  // byte offset of the failing token, when the library's text has no place

private:
    bool Open() {
        if (++depth_ <= maxDepth_) return true;
        error = "nested deeper than " + std::to_string(maxDepth_) + " levels";
        return false;
    }
    bool Close() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    size_t maxDepth_;
    size_t depth_ = 0;
};

}  // namespace json_detail

struct JsonReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses a whole JSON text (strict: nothing but white space may follow the value). Numbers too
// large for a double are an error, as the library reports them.
template <class Json>
BasicJsonText<Json> ParseBasicJsonText(std::string_view text, size_t maxDepth) {
    BasicJsonText<Json> out;
    json_detail::DepthLimitedSax<Json> sax(out.value, maxDepth);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &sax);
    if (!ok || !sax.error.empty()) {
        out.error = sax.error.empty() ? std::string("not valid JSON") : sax.error;
        if (sax.errorAt != std::string::npos && sax.errorAt <= text.size()) {
            const std::string_view before = text.substr(0, sax.errorAt);
            const size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
            const size_t line = 1 + size_t(std::count(before.begin(), before.end(), '\n'));
            out.error += " at line " + std::to_string(line) + ", column " + std::to_string(sax.errorAt - lineStart + 1);
        }
        out.value = Json(Json::value_t::discarded);
    }
    return out;
}

inline JsonText ParseJsonText(std::string_view text, size_t maxDepth = kMaxJsonDepth) {
    return ParseBasicJsonText<nlohmann::json>(text, maxDepth);
}

// The same, keeping object members in the order of the text (for data written back as it came).
inline BasicJsonText<nlohmann::ordered_json> ParseOrderedJsonText(std::string_view text,
                                                                  size_t maxDepth = kMaxJsonDepth) {
    return ParseBasicJsonText<nlohmann::ordered_json>(text, maxDepth);
}

// The same for callers that report errors by exception: throws JsonReadError "not valid JSON: ...".
inline nlohmann::json ParseJsonOrThrow(std::string_view text, size_t maxDepth = kMaxJsonDepth) {
    JsonText r = ParseJsonText(text, maxDepth);
    if (!r) throw JsonReadError("not valid JSON: " + r.error);
    return std::move(r.value);
}

}  // namespace grooble
