// Small static helpers: the member name of an enumeration value, and a double
// parsed from number text written with "," or "." separators. Any thread.
#pragma once
#include <array>
#include <string>
#include <string_view>

// Specialise with `static constexpr std::array<std::string_view, N> names` (in
// member order, values 0..N-1) to make an enumeration printable.
template <class E>
struct EnumNames;

class Utils {
public:
    // The member's name; a value with no member gives its number.
    template <class E>
    static std::string ConvertEnumToString(E value) {
        const auto& names = EnumNames<E>::names;
        const auto index = static_cast<long long>(value);
        if (index >= 0 && static_cast<size_t>(index) < names.size())
            return std::string(names[static_cast<size_t>(index)]);
        return std::to_string(index);
    }

    // "1.234,56" -> 1234.56, "0,5" -> 0.5, "12.5" -> 12.5. Text that is not a
    // number gives 0 and an error in the log (a bad revenue value must not crash).
    static double ConvertStringToDouble(const std::string& number);
    // The separator normalisation on its own.
    static std::string NormalizeNumberText(std::string number);
};
