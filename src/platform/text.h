#pragma once
// Number and date texts in the forms the game shows and stores, and JSON string literals.
#include <cstdint>
#include <string>

namespace iw {

class TextFormat {
public:
    /// Formats with a pattern of '0' (a digit that is always shown) and '#' (shown when needed)
    /// around an optional '.': "#00.0" → at least two integer digits and one decimal; "#0.0", "#0",
    /// "#.00" (no integer digit when the value is below 1). Rounds half away from zero.
    static std::string format(double value, const std::string& pattern);
    /// The shortest text that reads back to exactly the same float.
    static std::string floatToString(float value);
    /// Parses a float written by floatToString (or any plain decimal); false when it is not one.
    static bool parseFloat(const std::string& text, float& out);
    static bool parseInt(const std::string& text, int& out);
    /// The JSON string literal of `text`, quotes included: quotes, backslashes and control
    /// characters are escaped, valid UTF-8 is kept as it is, and each byte that does not belong to a
    /// well-formed UTF-8 sequence becomes \ufffd, so that the result always parses.
    static std::string jsonQuote(const std::string& text);
};

/// A local date and time, to the second.
struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    /// The local date and time of the device (Device::now(): the installed device's, else the
    /// system clock's).
    static DateTime now();
    /// The system clock's local date and time.
    static DateTime systemNow();
    /// The earliest date (0001-01-01 00:00:00).
    static DateTime minValue();
    /// "yyyy-MM-dd HH:mm:ss".
    std::string toString() const;
    /// Lenient: accepts "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy/MM/dd", "MM/dd/yyyy HH:mm:ss"
    /// and a date alone, with surrounding spaces; false (out untouched) when nothing parses.
    static bool tryParse(const std::string& text, DateTime& out);
    /// Seconds since 0001-01-01, for differences.
    std::int64_t totalSeconds() const;
    bool operator==(const DateTime&) const = default;
    auto operator<=>(const DateTime&) const = default;
};

} // namespace iw
