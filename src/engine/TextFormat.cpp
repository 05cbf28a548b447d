// Number patterns, exact float texts, JSON string literals and local date-times.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/FloatChars.h"
#include "platform/text.h"

namespace iw {

namespace {

// ---- number patterns -------------------------------------------------------------------------

/// What a pattern such as "#00.0#" asks for.
struct NumberPattern {
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Reads "#00.0#" as at least 2 integer digits, at least 1 decimal and at most 2. Other characters
// are skipped, and a pattern without a point allows no decimals.
NumberPattern parsePattern(std::string_view pattern) {
    NumberPattern p;
    const std::size_t point = pattern.find('.');
    for (char c : pattern.substr(0, point))
        if (c == '0') ++p.minIntegerDigits;
    if (point == std::string_view::npos) return p;
    int index = 0;
    for (char c : pattern.substr(point + 1)) {
        if (c != '0' && c != '#') continue;
        ++index;
        if (c == '0') p.minDecimals = index; // every place up to the last '0' is always shown
    }
    p.maxDecimals = index;
    return p;
}

/// A non-negative number as decimal digits on both sides of the point.
struct Decimal {
    // Digits only: the sign is left to format. Either string can become empty on the way.
    std::string integer;
    std::string fraction;
};

/// Enough for the widest fixed-notation double (309 integer digits and 17 significant ones).
constexpr std::size_t kFixedBufferSize = 400;

/// The shortest decimal text of |value|. A value that is exactly a float (most of the game's
/// numbers) uses the float's shortest text, so 2.675f is rounded as "2.675", not as 2.67499995.
Decimal shortestDecimal(double value) {
    // Expects a finite number, which format makes sure of before calling.
    std::array<char, kFixedBufferSize> buffer{};
    const double magnitude = std::fabs(value);
    const float asFloat = float(magnitude);
    const auto result =
        double(asFloat) == magnitude
            ? floatchars::toCharsFixed(buffer.data(), buffer.data() + buffer.size(), asFloat)
            : floatchars::toCharsFixed(buffer.data(), buffer.data() + buffer.size(), magnitude);
    const std::string_view text(buffer.data(), std::size_t(result - buffer.data()));
    const std::size_t point = text.find('.');
    // A whole number's text has no point, so its fraction is empty.
    if (point == std::string_view::npos) return {std::string(text), ""};
    return {std::string(text.substr(0, point)), std::string(text.substr(point + 1))};
}

/// Adds one unit in the last place of a digit string; returns true when it carries out ("99" → "00").
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    // Also reached for an empty string. roundTo depends on that: with no decimals kept, the carry
    // goes straight into the integer part.
    return true;
}

/// Keeps `decimals` fraction digits, rounding half away from zero on the decimal text.
void roundTo(Decimal& d, int decimals) {
    const std::size_t keep = std::size_t(decimals);
    if (d.fraction.size() <= keep) return;
    // For 2.675 and two decimals the first dropped digit is '5', so "67" becomes "68". A fraction
    // that is already short enough returned above and is not padded here.
    const bool up = d.fraction[keep] >= '5';
    d.fraction.resize(keep);
    if (!up) return;
    // 9.96 with one decimal: the fraction "9" turns into "0" and carries, the integer "9" does the
    // same, and the inserted '1' makes 10.0.
    if (incrementDigits(d.fraction) && incrementDigits(d.integer)) d.integer.insert(d.integer.begin(), '1');
}

bool allZero(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

std::string_view trimmed(std::string_view text) {
    // The cast matters: isspace is undefined for negative values, which bytes above 127 have where
    // char is signed.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The number text without surrounding spaces and without a leading '+' (which from_chars refuses).
std::string_view numberText(const std::string& text) {
    std::string_view t = trimmed(text);
    // Only a single plus is dropped. "+-5" and "++5" keep theirs and are refused by the parser,
    // instead of being read as -5 and 5.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
    return t;
}

// ---- JSON strings ----------------------------------------------------------------------------

constexpr unsigned char kFirstPrintable = 0x20;
constexpr const char* kReplacementEscape = "\\ufffd";

/// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view s) {
    // The text must not be empty, since the first byte is read without a test.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Checks the length too, so a sequence cut off at the end of the text gives 0, and later bytes
    // are read only after this test has passed.
    const auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII characters. A stray
    // continuation byte matches no branch and ends at 0.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0; // overlong
        if (lead == 0xED && byte(1) > 0x9F) return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0; // overlong
        if (lead == 0xF4 && byte(1) > 0x8F) return 0; // beyond U+10FFFF
        return 4;
    }
    return 0;
}

/// The short escapes JSON has; other control characters are written as \u00XX.
constexpr std::pair<char, const char*> kShortEscapes[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"},
};

/// Appends one ASCII character, escaped where JSON asks for it.
void appendJsonChar(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const auto& [plain, escaped] : kShortEscapes) {
        if (c == static_cast<unsigned char>(plain)) {
            out += escaped;
            return;
        }
    }
    if (c >= kFirstPrintable) {
        out += static_cast<char>(c);
        return;
    }
    // Control characters below 0x20 get two hex digits after the zeros: 0x1F gives 1 and f, so the
    // escape ends in 001f.
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// ---- dates -----------------------------------------------------------------------------------

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
constexpr int kMonths = 12;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kTmBaseYear = 1900;
constexpr int kYearDigits = 4;
constexpr int kFieldDigits = 2;
// Counts for a common year; the functions below add the leap day.
constexpr std::array<int, kMonths> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::array<int, kMonths> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The comparison adds 1 for February in a leap year. The month must already be 1..12, as it
// indexes the table.
int daysInMonth(int year, int month) { return kDaysInMonth[month - 1] + (month == 2 && isLeapYear(year)); }

/// Days from 0001-01-01 to the date, proleptic Gregorian.
std::int64_t daysSinceEpoch(int year, int month, int day) {
    // Counts the leap days of the full years before this one. For 2000-03-01, y is 1999: 729635 +
    // 499 - 19 + 4 + 59 + 1 + 0 = 730179.
    const std::int64_t y = year - 1;
    const bool leapAfterFebruary = month > 2 && isLeapYear(year);
    return y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[month - 1] + leapAfterFebruary + day - 1;
}

bool isValid(const DateTime& t) {
    // The order matters: the month is checked before daysInMonth uses it as an index.
    return t.year >= kMinYear && t.year <= kMaxYear && t.month >= 1 && t.month <= kMonths && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < kHoursPerDay && t.minute >= 0 &&
           t.minute < kMinutesPerHour && t.second >= 0 && t.second < kSecondsPerMinute;
}

/// A small reader over the text being parsed.
class Cursor {
public:
    // Keeps only a view, so the text must outlive the cursor.
    explicit Cursor(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ == text_.size(); }
    // The '\0' at the end matches no digit or separator, so callers need no end test of their own.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    /// Reads 1 to maxDigits decimal digits; `digits` tells how many there were.
    bool number(int maxDigits, int& out, int& digits) {
        out = 0;
        digits = 0;
        while (digits < maxDigits && std::isdigit(static_cast<unsigned char>(peek()))) {
            out = out * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        // Fails when yet another digit follows: "20245" read with at most 4 digits is refused
        // rather than split. The position has moved even on failure.
        return digits > 0 && !std::isdigit(static_cast<unsigned char>(peek()));
    }
    bool number(int maxDigits, int& out) {
        int digits = 0;
        return number(maxDigits, out, digits);
    }
    int skipSpaces() {
        int n = 0;
        while (peek() == ' ')
            ++pos_, ++n;
        return n;
    }
    /// Accepts a word regardless of case.
    bool acceptWord(std::string_view word) {
        // The word must be given in upper case, as only the text is converted. A mismatch leaves
        // the position alone.
        if (text_.size() - pos_ < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
        pos_ += word.size();
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

/// "yyyy-MM-dd", "yyyy/MM/dd" or "MM/dd/yyyy".
bool parseDate(Cursor& c, DateTime& t) {
    // The digit counts tell the layouts apart: "2024-3-4" starts with four digits and is year
    // first, while "03/04/2024" is read as March 4. Month first is accepted only with slashes, and
    // both separators must be the same.
    int first = 0, second = 0, third = 0, firstDigits = 0, thirdDigits = 0;
    if (!c.number(kYearDigits, first, firstDigits)) return false;
    const char separator = c.peek();
    if (separator != '-' && separator != '/') return false;
    c.accept(separator);
    if (!c.number(kFieldDigits, second) || !c.accept(separator)) return false;
    if (!c.number(kYearDigits, third, thirdDigits)) return false;
    if (firstDigits == kYearDigits && thirdDigits <= kFieldDigits) {
        t.year = first, t.month = second, t.day = third;
        return true;
    }
    if (separator == '/' && firstDigits <= kFieldDigits && thirdDigits == kYearDigits) {
        t.month = first, t.day = second, t.year = third;
        return true;
    }
    return false;
}

/// "HH:mm", "HH:mm:ss" or "HH:mm:ss.fff" (the fraction is dropped), optionally followed by AM/PM.
bool parseTime(Cursor& c, DateTime& t) {
    if (!c.number(kFieldDigits, t.hour) || !c.accept(':') || !c.number(kFieldDigits, t.minute)) return false;
    if (c.accept(':')) {
        if (!c.number(kFieldDigits, t.second)) return false;
        if (c.accept('.')) {
            int fraction = 0;
            // At most nine digits, the number an int can always hold; a longer fraction makes the
            // whole time fail.
            if (!c.number(std::numeric_limits<int>::digits10, fraction)) return false;
        }
    }
    c.skipSpaces();
    const bool pm = c.acceptWord("PM");
    const bool am = !pm && c.acceptWord("AM");
    // Without a marker the hour is not limited here; isValid checks it later.
    if (!pm && !am) return true;
    constexpr int kHalfDay = 12;
    if (t.hour < 1 || t.hour > kHalfDay) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    t.hour = t.hour % kHalfDay + (pm ? kHalfDay : 0);
    return true;
}

} // namespace

// ---- TextFormat ------------------------------------------------------------------------------

std::string TextFormat::format(double value, const std::string& pattern) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const NumberPattern p = parsePattern(pattern);
    Decimal d = shortestDecimal(value);
    roundTo(d, p.maxDecimals);
    // Rounding can leave zeros that the pattern does not ask for. 1.999 with "0.0#" rounds to
    // 2.00, loses one zero and ends as "2.0".
    while (d.fraction.size() > std::size_t(p.minDecimals) && !d.fraction.empty() && d.fraction.back() == '0')
        d.fraction.pop_back();
    d.fraction.resize(std::max(d.fraction.size(), std::size_t(p.minDecimals)), '0');
    // Decided on the rounded digits, so -0.004 with "0.00" gives "0.00" without a minus. It has to
    // come before the next line, which removes the integer's zeros.
    const bool isZero = allZero(d.integer) && allZero(d.fraction);
    // An integer part of zeros vanishes entirely: 0.5 with "#.0" gives ".5", and 0 with "#" gives
    // an empty text.
    d.integer.erase(0, d.integer.find_first_not_of('0')); // "#" digits show only when needed
    if (d.integer.size() < std::size_t(p.minIntegerDigits))
        d.integer.insert(0, std::size_t(p.minIntegerDigits) - d.integer.size(), '0');
    std::string out = value < 0 && !isZero ? "-" : "";
    out += d.integer;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

std::string TextFormat::floatToString(float value) {
    std::array<char, kFixedBufferSize> buffer{};
    return std::string(buffer.data(), floatchars::toChars(buffer.data(), buffer.data() + buffer.size(), value));
}

// On failure out keeps its old value, so a caller can put a default there first.
bool TextFormat::parseFloat(const std::string& text, float& out) {
    const std::string_view t = numberText(text);
    float v = 0;
    if (t.empty() || !floatchars::fromChars(t.data(), t.data() + t.size(), v)) return false;
    out = v;
    return true;
}

bool TextFormat::parseInt(const std::string& text, int& out) {
    const std::string_view t = numberText(text);
    int v = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up: "12a" and "1.5" are refused, as is a number too large for
    // int.
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size()) return false;
    out = v;
    return true;
}

std::string TextFormat::jsonQuote(const std::string& text) {
    const std::string_view s(text);
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = utf8SequenceLength(s.substr(i));
        if (length == 0)
            out += kReplacementEscape; // for this one byte
        else if (length == 1)
            appendJsonChar(out, static_cast<unsigned char>(s[i]));
        else
            out.append(s.substr(i, length));
        // A malformed byte has length 0 but still moves on by one, or the loop would never end.
        // Each such byte gets its own replacement escape.
        i += std::max<std::size_t>(length, 1);
    }
    return out + '"';
}

// ---- DateTime --------------------------------------------------------------------------------

DateTime DateTime::systemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // Fills our own struct; plain localtime returns shared storage that another thread could
    // overwrite.
    localtime_r(&t, &local);
    return {local.tm_year + kTmBaseYear,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            std::min(local.tm_sec, kSecondsPerMinute - 1)}; // no leap second
}

DateTime DateTime::minValue() { return {}; }

// For a valid date this is a form that tryParse reads back.
std::string DateTime::toString() const {
    constexpr std::size_t kTextSize = 32;
    std::array<char, kTextSize> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return buffer.data();
}

bool DateTime::tryParse(const std::string& text, DateTime& out) {
    Cursor c(trimmed(text));
    DateTime t;
    if (!parseDate(c, t)) return false;
    // A date alone is enough, and the time fields then keep their defaults. As outer spaces are
    // trimmed, a separator here means a time must follow.
    const bool separated = c.skipSpaces() > 0 || c.accept('T');
    if (separated && !parseTime(c, t)) return false;
    // Leftover text is refused, and so are impossible dates such as February 30. Only then is out
    // written.
    if (!c.atEnd() || !isValid(t)) return false;
    out = t;
    return true;
}

// Needs a valid date, since the month indexes a table. 0001-01-02 00:01:05 gives 86400 + 65 =
// 86465. The sum is 64-bit because year 9999 lies far beyond the range of 32 bits.
std::int64_t DateTime::totalSeconds() const {
    return daysSinceEpoch(year, month, day) * kSecondsPerDay +
           (std::int64_t(hour) * kMinutesPerHour + minute) * kSecondsPerMinute + second;
}

} // namespace iw
