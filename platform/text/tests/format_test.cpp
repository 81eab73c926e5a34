/*
 * Checks Format with narrow GBK and wide UTF-16 format strings, and checks FixedText. It covers
 * printf conversions, widths and precision, and text arguments converted between encodings. It
 * also covers lenient output for mismatched or missing arguments. Finally it checks, against
 * std::snprintf, that plain %d and %.Nf output matches the C library digit for digit, over fixed
 * edge values and thousands of generated doubles.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/text/fixed_text.h"

namespace platform::text {
namespace {

TEST(FormatNarrow, ConversionsWidthsAndPrecision) {
    EXPECT_EQ(Format("%d/%i/%u", -3, 7, 8u), "-3/7/8");
    EXPECT_EQ(Format("[%02d][%2d][%-3d]", 5, 5, 5), "[05][ 5][5  ]");
    EXPECT_EQ(Format("%.3f %.0f %e", 1.23456, 2.5, 1000.0), "1.235 2 1.000000e+03");
    EXPECT_EQ(Format("%x %X %#o", 255, 255, 8), "ff FF 010");
    // Each star takes the next argument first. Width 4 with 1 gives "   1", left-aligned width 3
    // with 2 gives "2  ", and precision 1 with 0.25 gives "0.2", the exact binary tie going to the
    // even digit.
    EXPECT_EQ(Format("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 0.25), "   1|2  |0.2");
    EXPECT_EQ(Format("%c%c", 'a', u'B'), "aB");
    EXPECT_EQ(Format("100%%"), "100%");
    // Length modifiers, including %I64d, are accepted and all print the same integer.
    EXPECT_EQ(Format("%ld %lld %I64d", 1L, 2LL, 3LL), "1 2 3");
    EXPECT_EQ(Format("%lf", 0.5), "0.500000");
}

TEST(FormatNarrow, TextArguments) {
    const std::string name = "宗地";
    EXPECT_EQ(Format("共有%d个%s", 3, name), "共有3个宗地");
    EXPECT_EQ(Format("[%6s][%-6s]", "ab", "ab"), "[    ab][ab    ]");
    // "a房屋" is five bytes. Precision 2 would end inside 房, which spans bytes 1–2, so only "a" is
    // kept.
    EXPECT_EQ(Format("%.2s", "a房屋"), "a");  // precision never splits a character
    EXPECT_EQ(Format("%.3s", "a房屋"), "a房");
    EXPECT_EQ(Format("%s", u"房屋"), "房屋");  // wide argument converted to GBK
    EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
    // A text that contains conversions is printed, not interpreted.
    EXPECT_EQ(Format("%s", "50%d %s"), "50%d %s");
}

TEST(FormatNarrow, MismatchesAndMissingArgumentsAreSafe) {
    // A missing argument prints as 0, and extra text after it is still copied.
    EXPECT_EQ(Format("%d %d", 1), "1 0");
    // %s accepts numbers and prints them as text.
    EXPECT_EQ(Format("%s|%s", 12, 1.5), "12|1.5");
    // A double given to %d is truncated toward zero, and an int given to %f is printed as a
    // double.
    EXPECT_EQ(Format("%d", 2.9), "2");
    EXPECT_EQ(Format("%f", 2), "2.000000");
    // A lone % at the end is kept as it stands.
    EXPECT_EQ(Format("50%"), "50%");
    // An unknown conversion is copied literally and consumes no argument, so 4 goes to %d.
    EXPECT_EQ(Format("%y%d", 4), "%y4");
    // Large widths are not clipped to a fixed buffer.
    EXPECT_EQ(Format("%5000d", 1).size(), 5000u);
}

// Plain "%d" and "%.Nf" are written without the C library: the digits must be the ones it gives,
// ties, huge and tiny values, negative zero and non-numbers included.
TEST(FormatNarrow, PlainNumbersMatchTheCLibrary) {
    // This is the reference output. The 512-byte buffer holds the longest %f case: DBL_MAX has 309
    // integer digits plus ".000000".
    auto c = [](const char* format, auto value) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::string(buffer);
    };
    // The list includes exact binary ties (0.5, 1.5, 2.5, 0.125), decimal-looking ties that are
    // not exact in binary (1.005, 2.675, 0.045), the largest and smallest normal and subnormal
    // values, infinities and both signs of NaN.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.125,
                                  0.0625,
                                  1.005,
                                  2.675,
                                  0.045,
                                  1e-7,
                                  123456.7890125,
                                  1e15 + 0.3,
                                  1e22,
                                  -1e300,
                                  DBL_MAX,
                                  DBL_MIN,
                                  4.9e-324,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan(""),
                                  -std::nan("")};
    for (std::uint64_t bits = 0x3F50624DD2F1A9FCull, i = 0; i < 4000; ++i) {  // spread over many magnitudes
        // This is a 64-bit linear congruential step. Its high 52 bits become the mantissa of each
        // generated value.
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        double value = 0;
        // The exponent field runs from 0x3C0 to 0x47F as i advances, so values range from about
        // 2^-63 to 2^128.
        std::uint64_t pattern = (bits >> 12) | (static_cast<std::uint64_t>(0x3C0 + i % 0x0C0) << 52);
        std::memcpy(&value, &pattern, sizeof value);
        // Odd rounds are negated, so both signs are covered at every magnitude.
        values.push_back(i % 2 ? -value : value);
    }
    for (double v : values) {
        for (const char* format :
             {"%f", "%.f", "%.0f", "%0.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.6f", "%.9f", "%9.2f", "%3.3f", "[%12f]"})
            ASSERT_EQ(Format(format, v), c(format, v)) << format << " " << v;
        // 400 decimals goes past the reference buffer. It is checked only between FixedText and
        // Format, which must both produce the full text.
        for (int decimals : {0, 1, 2, 3, 4, 6, 9, 400})
            ASSERT_EQ(FixedText(v, decimals), Format("%.*f", decimals, v)) << decimals << " " << v;
        // FixedText with 0 decimals must also match snprintf directly, not just Format.
        ASSERT_EQ(FixedText(v, 0), c("%0.0f", v)) << v;
    }
    // The minimum long long cannot be negated within its type. Format must still print it whole
    // when %d is given a long long.
    for (long long n : {0LL, 7LL, -7LL, 2147483647LL, -2147483648LL, std::numeric_limits<long long>::min()}) {
        EXPECT_EQ(Format("%d|%ld|%i|%6d", n, n, n, n), c("%lld|", n) + c("%lld|", n) + c("%lld|", n) + c("%6lld", n));
        // Precision on %d pads digits, not width: 7 gives "007" and -7 gives "-007".
        EXPECT_EQ(Format("%.3d", n), c("%.3lld", n));
    }
}

// A char16_t format string gives a UTF-16 result, with the same conversions as the narrow form.
TEST(FormatWide, InstallerForms) {
    EXPECT_EQ(Format(u"%s %d", u"安装", 2), u"安装 2");
    EXPECT_EQ(Format(u"%02d:%02d:%02d", 9, 5, 0), u"09:05:00");
    EXPECT_EQ(Format(u"%2d%%", 7), u" 7%");
    EXPECT_EQ(Format(u"%.3f MB", 12.5), u"12.500 MB");
    // A narrow argument is read as GBK and converted to UTF-16.
    EXPECT_EQ(Format(u"%s", "房屋"), u"房屋");  // narrow argument taken as GBK
    EXPECT_EQ(Format(u"[%-4s]", u"ab"), u"[ab  ]");
    // Precision counts UTF-16 units. Taking one unit of the two-unit emoji would split it, so
    // nothing is written.
    EXPECT_EQ(Format(u"%.1s", u"\U0001F600"), u"");
    EXPECT_EQ(Format(u"%c", u'中'), u"中");
}

}  // namespace
}  // namespace platform::text
