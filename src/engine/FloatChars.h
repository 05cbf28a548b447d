#pragma once
// Floating-point text without locale: the shortest text that reads back exactly, and exact parsing.
// std::to_chars/from_chars where the standard library has them for floating point; printf and
// strtod where it does not (the web build's standard library has them for integers only).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace iw::floatchars {

#if defined(__cpp_lib_to_chars)
inline constexpr bool kStandard = true;
#else
inline constexpr bool kStandard = false;
#endif

namespace detail {
template <class T> T readBack(const char* text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}
// The first precision whose text reads back as the value.
template <class T> char* shortest(char* first, char* last, T value, const char* format, int from, int to) {
    char buffer[512];
    int n = 0;
    for (int precision = from; precision <= to; ++precision) {
        n = std::snprintf(buffer, sizeof buffer, format, precision, static_cast<double>(value));
        if (readBack<T>(buffer) == value) break;
    }
    if (n <= 0 || n > last - first) return first;
    std::memcpy(first, buffer, static_cast<std::size_t>(n));
    return first + n;
}
} // namespace detail

/// The shortest text that reads back as `value` ("0.1", "1e+20"); returns the end of the text.
template <class T> char* toChars(char* first, char* last, T value) {
    if constexpr (kStandard) {
        return std::to_chars(first, last, value).ptr;
    } else {
        return detail::shortest(first, last, value, "%.*g", 1, std::is_same_v<T, float> ? 9 : 17);
    }
}

/// The shortest fixed-point text (no exponent) that reads back as `value`.
template <class T> char* toCharsFixed(char* first, char* last, T value) {
    if constexpr (kStandard) {
        return std::to_chars(first, last, value, std::chars_format::fixed).ptr;
    } else {
        return detail::shortest(first, last, value, "%.*f", 0, 400);
    }
}

/// Parses the whole of [first, last) as a number in the plain decimal form ("-1.5", "2e3"); no
/// spaces, no '+', no hexadecimal. False when anything is left over or nothing is a number.
template <class T> bool fromChars(const char* first, const char* last, T& out) {
    if constexpr (kStandard) {
        const auto result = std::from_chars(first, last, out);
        return result.ec == std::errc() && result.ptr == last;
    } else {
        if (first == last || last - first > 400) return false;
        char buffer[401];
        std::memcpy(buffer, first, static_cast<std::size_t>(last - first));
        buffer[last - first] = '\0';
        const char c = buffer[0];
        if (!(c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'i' || c == 'n')) return false;
        if (std::strpbrk(buffer, "xXpP") != nullptr) return false;
        char* end = nullptr;
        T value;
        if constexpr (std::is_same_v<T, float>)
            value = std::strtof(buffer, &end);
        else
            value = std::strtod(buffer, &end);
        if (end != buffer + (last - first)) return false;
        out = value;
        return true;
    }
}

} // namespace iw::floatchars
