/*
 * Turns number text with comma or dot separators into a double: the separators are normalised,
 * blanks and a plus sign are stripped, and the whole remainder must parse.
 */
#include "game/foundation/Utils.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace {

void ReplaceAll(std::string& s, char from, char to) {
    for (char& c : s)
        if (c == from) c = to;
}

}  // namespace

std::string Utils::NormalizeNumberText(std::string number) {
    const bool comma = number.find(',') != std::string::npos;
    const bool dot = number.find('.') != std::string::npos;
    // With both present the dots are taken as thousands marks and must go before the comma becomes
    // the decimal point: 1.234,56 turns into 1234,56 and then 1234.56.
    if (comma && dot) {
        std::erase(number, '.');
        ReplaceAll(number, ',', '.');
    } else if (comma) {
        ReplaceAll(number, ',', '.');
    }
    return number;
}

double Utils::ConvertStringToDouble(const std::string& number) {
    std::string text = NormalizeNumberText(number);
    // Invariant-culture parsing accepts surrounding blanks and a leading sign.
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    // Blank text gives npos, which substr would throw on.
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    double value = 0;
    const auto [end, ec] = grooble::FromChars(text.data(), text.data() + text.size(), value);
    // Stopping before the end of the text counts as a failure, so 12abc gives 0, not 12.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        grooble::Log::Error("ConvertStringToDouble: not a number: \"" + number + "\"");
        return 0;
    }
    return value;
}
