// Number patterns, exact float texts, JSON string literals and date-time texts.
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace iw {
namespace {

// The patterns covered use 0 for a digit that is always written and # for one that is dropped when
// it is not needed. So 0.5 gives ".50" with "#.00", and 0 gives an empty text with "#".
TEST(TextFormat, PatternsPadRoundHalfAwayFromZeroAndDropOptionalDigits) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // Rounding must follow the decimal text a number stands for, not its exact binary value: 1.005
    // is stored slightly below 1.005 and must still give "1.01". Carries may lengthen the integer
    // part, as 99.95 becomes "100.0", and a value that rounds to zero loses its minus sign, as
    // -0.04 becomes "0.0".
    const std::vector<Case> cases = {
        {5, "#00.0", "05.0"},
        {123.46f, "#00.0", "123.5"},
        {-3.2f, "#00.0", "-03.2"},
        {1234.56, "#00.0", "1234.6"},
        {99.95, "#00.0", "100.0"},
        {2.25, "#0.0", "2.3"},
        {0.05, "#0.0", "0.1"},
        {0.15, "#0.0", "0.2"}, // the double is 0.1499999..., the text it stands for is 0.15
        {9.96, "#0.0", "10.0"},
        {-0.0, "#0.0", "0.0"},
        {-0.04, "#0.0", "0.0"},
        {1.234567, "#0.0", "1.2"},
        {2.5, "#0", "3"},
        {-2.5, "#0", "-3"},
        {0.4, "#0", "0"},
        {1e6, "#0", "1000000"},
        {0.5, "#.00", ".50"},
        {60.126, "#.00", "60.13"},
        {0.999, "#.00", "1.00"},
        {1.005, "#.00", "1.01"},
        {2.675f, "0.00", "2.68"},
        {-0.125, "0.00", "-0.13"},
        {3.14159, "0.0#", "3.14"},
        {3.1, "0.0#", "3.1"},
        {3.0, "0.##", "3"},
        {1.5, "#", "2"},
        {0, "#", ""},
        {123456789.0, "#0.0", "123456789.0"},
        {1e20, "#0", "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormat::format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(TextFormat, FloatTextIsShortestAndReadsBackExactly) {
    struct Case {
        float value;
        const char* text; // nullptr: only the round trip is checked
    };
    // The last case cannot be held by a float: 16777217 is 2^24 + 1, so the literal itself becomes
    // 16777216, and that is the value which has to survive the round trip.
    const std::vector<Case> cases = {
        {0.1f, "0.1"},
        {100.0f, "100"},
        {-2.5f, "-2.5"},
        {1e-7f, "1e-07"},
        {123456.789f, "123456.79"},
        {-0.0f, "-0"},
        {1.0f / 3.0f, "0.33333334"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), nullptr},
        {std::numeric_limits<float>::lowest(), nullptr},
        {16777217.0f, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = TextFormat::floatToString(c.value);
        if (c.text) EXPECT_EQ(text, c.text);
        // Starts at a value that is not among the cases, so a parse that reports success without
        // writing a result is noticed.
        float back = 1;
        ASSERT_TRUE(TextFormat::parseFloat(text, back)) << text;
        // Compares bits because == treats -0.0f and 0.0f as equal and would let a lost sign pass.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(c.value)) << text;
    }
}

TEST(TextFormat, ParseFloatIsLenientAboutSpacesOnly) {
    const std::vector<std::pair<const char*, float>> good = {
        {"1.5", 1.5f}, {"  1.5 ", 1.5f}, {"\t-3e2\n", -300.0f}, {"+2", 2.0f}, {".25", 0.25f}, {"7.", 7.0f},
    };
    // Spaces, tabs and line breaks around the number are skipped. A leading plus and a missing
    // digit on one side of the point are accepted too.
    for (const auto& [text, value] : good) {
        float out = 0;
        EXPECT_TRUE(TextFormat::parseFloat(text, out)) << text;
        EXPECT_EQ(out, value) << text;
    }
    // Refused are blanks alone, trailing characters, a comma as decimal point, inner spaces,
    // doubled signs, hexadecimal and a point without digits. 1e50 is well formed but exceeds the
    // largest float, about 3.4e38, and fails instead of becoming infinity.
    for (const char* text : {"", "   ", "abc", "1.5x", "1,5", "1 5", "--1", "+-1", "1e50", "0x10", "."}) {
        // A failed parse must leave the caller's value as it was, so a default put there
        // beforehand survives. The 42 shows whether it did.
        float out = 42;
        EXPECT_FALSE(TextFormat::parseFloat(text, out)) << text;
        EXPECT_EQ(out, 42.0f) << text;
    }
}

TEST(TextFormat, ParseInt) {
    const std::vector<std::pair<const char*, int>> good = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"0", 0}};
    for (const auto& [text, value] : good) {
        int out = 0;
        EXPECT_TRUE(TextFormat::parseInt(text, out)) << text;
        EXPECT_EQ(out, value) << text;
    }
    // A fraction is refused, not truncated, and 99999999999 is refused because it does not fit a
    // 32-bit int. The sign must touch its digits, so "- 1" fails while " -7 " passes.
    for (const char* text : {"", "3.5", "x1", "1x", "99999999999", "- 1"}) {
        int out = 42;
        EXPECT_FALSE(TextFormat::parseInt(text, out)) << text;
        EXPECT_EQ(out, 42) << text;
    }
}

TEST(TextFormat, JsonQuoteEscapesWhatJsonAsksAndReplacesBytesThatAreNotUtf8) {
    struct Case {
        // A std::string, not a char pointer, because one case contains a zero byte and needs its
        // explicit length of 4 to keep the bytes after it.
        std::string text;
        const char* json;
    };
    const std::vector<Case> cases = {
        {"", R"("")"},
        {"say \"hi\" C:\\", R"("say \"hi\" C:\\")"},
        {"line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", // é € 😀 U+10FFFF
         "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\""},
        {"\xFF\x80", R"("\ufffd\ufffd")"},                     // not a lead byte, a lone continuation
        {"\xC3(", R"("\ufffd(")"},                             // cut short
        {"a\xE2\x82", R"("a\ufffd\ufffd")"},                   // cut short by the end
        {"\xC0\xAF", R"("\ufffd\ufffd")"},                     // overlong
        {"\xE0\x80\xAF", R"("\ufffd\ufffd\ufffd")"},           // overlong
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},           // a surrogate
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}, // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormat::jsonQuote(c.text), c.json) << c.json;
}

// ---- DateTime --------------------------------------------------------------------------------

TEST(DateTime, TextForm) {
    EXPECT_EQ((DateTime{2024, 2, 29, 8, 5, 9}).toString(), "2024-02-29 08:05:09");
    EXPECT_EQ(DateTime::minValue().toString(), "0001-01-01 00:00:00");
}

TEST(DateTime, TryParseAcceptsTheUsualForms) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    // With the year first the order is year, month, day; with the year last the month comes first.
    // A missing time means midnight, missing seconds mean 0, and a fraction of a second is
    // dropped. On the 12-hour clock 8 PM becomes 20 and 12 am becomes 0.
    const std::vector<Case> cases = {
        {"2024-02-29 08:05:09", {2024, 2, 29, 8, 5, 9}},
        {"  2024-02-29T08:05:09  ", {2024, 2, 29, 8, 5, 9}},
        {"2024/02/29", {2024, 2, 29, 0, 0, 0}},
        {"2024-2-9", {2024, 2, 9, 0, 0, 0}},
        {"02/29/2024 08:05:09", {2024, 2, 29, 8, 5, 9}},
        {"2/9/2024 8:05:09 PM", {2024, 2, 9, 20, 5, 9}},
        {"2/9/2024 12:05:09 am", {2024, 2, 9, 0, 5, 9}},
        {"2024-02-29 08:05", {2024, 2, 29, 8, 5, 0}},
        {"2024-02-29 08:05:09.123", {2024, 2, 29, 8, 5, 9}},
        {"2000-02-29", {2000, 2, 29, 0, 0, 0}},
        {"0001-01-01 00:00:00", DateTime::minValue()},
        {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        DateTime out;
        EXPECT_TRUE(DateTime::tryParse(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text << " gave " << out.toString();
    }
}

TEST(DateTime, TryParseRefusesAnythingElseAndLeavesTheResultAlone) {
    // Besides plain garbage these are dates missing from the calendar (1900 was no leap year),
    // fields out of range, years without exactly four digits, mixed separators, an hour without
    // minutes, and 13 combined with PM. "29/02/2024" fails because the month is read first.
    const char* bad[] = {
        "",
        "garbage",
        "2023-02-29",
        "1900-02-29",
        "2024-13-01",
        "2024-00-10",
        "2024-04-31",
        "2024-02-29 24:00:00",
        "2024-02-29 08:60:00",
        "2024-02-29 08:05:09 x",
        "29/02/2024",
        "24-02-29",
        "2024-02-29T",
        "2024-02/29",
        "0000-01-01",
        "2024-02-29 13:00:00 PM",
        "20245-01-01",
        "2024-02-29 8",
    };
    // Differs from the start of the calendar and from a zeroed value, so a parser that resets its
    // output before failing is caught.
    const DateTime untouched{1999, 12, 31, 23, 59, 58};
    for (const char* text : bad) {
        DateTime out = untouched;
        EXPECT_FALSE(DateTime::tryParse(text, out)) << text;
        EXPECT_EQ(out, untouched) << text;
    }
}

TEST(DateTime, NowReadsBackFromItsText) {
    const DateTime now = DateTime::now();
    DateTime back;
    ASSERT_TRUE(DateTime::tryParse(now.toString(), back)) << now.toString();
    // The text carries whole seconds only, so equality holds only if now() keeps nothing finer.
    EXPECT_EQ(back, now);
    EXPECT_GT(now, DateTime::minValue());
}

TEST(DateTime, TotalSecondsCountsProlepticGregorianDays) {
    // 64 bits wide so that the products below do not overflow: 719162 days are already about 62
    // billion seconds.
    constexpr std::int64_t day = 86400;
    const auto seconds = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) {
        return DateTime{y, m, d, h, min, s}.totalSeconds();
    };
    EXPECT_EQ(DateTime::minValue().totalSeconds(), 0);
    // One full day has passed by January 2, and 1:02:03 adds 3600 + 120 + 3 = 3723 seconds.
    EXPECT_EQ(seconds(1, 1, 2, 1, 2, 3), day + 3723);
    EXPECT_EQ(seconds(1970, 1, 1), 719162 * day);
    EXPECT_EQ(seconds(9999, 12, 31, 23, 59, 59), 315537897599);
    EXPECT_EQ(seconds(2000, 3, 1) - seconds(2000, 2, 28), 2 * day); // 2000 is a leap year
    EXPECT_EQ(seconds(1900, 3, 1) - seconds(1900, 2, 28), day);     // 1900 is not
    EXPECT_EQ(seconds(2024, 1, 1) - seconds(2023, 1, 1), 365 * day);
    EXPECT_EQ(seconds(2025, 1, 1) - seconds(2024, 1, 1), 366 * day);
    // One second reaches midnight and February 29 adds a whole day.
    EXPECT_EQ(seconds(2024, 3, 1) - seconds(2024, 2, 28, 23, 59, 59), day + 1);
}

} // namespace
} // namespace iw
