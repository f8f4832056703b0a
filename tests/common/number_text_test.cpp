#include "common/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "common/cp1251.h"

namespace vk7 {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case { double v; int64_t want; };
    for (auto c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.49999, 0}, {4.3066, 4}, {185.76, 186}, {1e30, INT64_MAX}}) {
        EXPECT_EQ(roundHalfEven(c.v), c.want) << c.v;
    }
    EXPECT_EQ(wholePart(-2.9), -2);
    EXPECT_EQ(wholePart(2.9), 2);
}

TEST(FixedText, RightAlignsAndNeverCuts) {
    struct Case { double v; int w; int d; const char* want; };
    for (auto c : {Case{5, 8, 2, "    5.00"}, {1234567.5, 8, 2, "1234567.50"}, {-0.001, 8, 2, "    0.00"},
                   {0.125, 0, 2, "0.12"}, {0.375, 0, 2, "0.38"}, {-12.34, 7, 3, "-12.340"}, {3.0, 7, 3, "  3.000"}}) {
        EXPECT_EQ(fixedText(c.v, c.w, c.d), c.want) << c.v;
    }
    EXPECT_EQ(intText(42, 4), "  42");
    EXPECT_EQ(intText(-12345, 4), "-12345");
}

TEST(ExpText, FourExponentDigitsWhereTheFieldHoldsFourSignificantDigitsWithThem) {
    struct Case { double v; int w; const char* want; };
    for (auto c : {// The files' wide fields keep their bytes.
                   Case{123.456, 17, " 1.23456000E+0002"}, {-0.000123, 17, "-1.23000000E-0004"},
                   {0, 17, " 0.00000000E+0000"}, {1.0, 23, " 1.00000000000000E+0000"}, {123456.7, 12, " 1.235E+0005"},
                   // Narrower fields: as few exponent digits as the value needs.
                   {123456.7, 10, " 1.2346E+5"}, {123456.7, 9, " 1.235E+5"}, {-123456.7, 10, "-1.2346E+5"},
                   {2.0, 10, " 2.0000E+0"}, {0, 10, " 0.0000E+0"}, {1e30, 10, " 1.000E+30"}, {-0.0625, 10, "-6.2500E-2"},
                   {1.5e-300, 11, " 1.500E-300"},
                   // Rounding that carries into one more exponent digit.
                   {9.99996e9, 10, " 1.000E+10"}, {9.99999999, 10, " 1.0000E+1"},
                   // Too narrow for four significant digits: wider.
                   {123456.7, 8, " 1.235E+5"}, {-1.5e30, 9, "-1.500E+30"}, {1.5e-300, 10, " 1.500E-300"}}) {
        EXPECT_EQ(expText(c.v, c.w), c.want) << c.v << " in " << c.w;
    }
    EXPECT_EQ(fixedOrExpText(99999.9, 10, 1), "   99999.9");
    EXPECT_EQ(fixedOrExpText(100000, 10, 1), " 1.0000E+5");
}

// Every width the files and tables use, every magnitude a value can take: the text holds
// the field (from 12 columns exactly; narrower ones wherever four significant digits fit)
// and reads back within 0.05 %.
TEST(ExpText, ReadsBackWithinFourSignificantDigitsAtEveryWidth) {
    const double magnitudes[] = {1e5,      123456.7, 9.87654321e6, 5.55555e9,  1e10,   3.3333333e15, 1e30, 7.6543e99,
                                 1.2e100,  4.4e200,  1.79e308,     0.000123456, 6.02e-10, 2.5e-30,   1.5e-300, 4.9e-324};
    for (int width : {8, 9, 10, 12, 17, 23})
        for (double m : magnitudes)
            for (double v : {m, -m}) {
                const std::string text = expText(v, width);
                SCOPED_TRACE(testing::Message() << v << " in " << width << ": \"" << text << '"');
                const auto back = parseStrictReal(text);
                ASSERT_TRUE(back.has_value());
                // The smallest subnormal has no four significant digits of its own.
                if (std::fabs(v) > 1e-300) {
                    EXPECT_LE(std::fabs(*back - v), std::fabs(v) * 5e-4);
                }
                const size_t point = text.find('.'), e = text.find('E');
                EXPECT_GE(e - point - 1, 3u);  // four significant digits
                if (width >= 12) {
                    EXPECT_EQ(text.size(), size_t(width));
                }
                if (width == 10 && std::fabs(v) < 1e100 && std::fabs(v) >= 1e-99) {
                    EXPECT_EQ(text.size(), 10u);
                }
                EXPECT_GE(text.size(), size_t(width));
            }
}

// What the exponent writers write reads back as the finite value the text says, and writing
// that value again gives the same text, at every width the files use: at the edges of the
// decades, where rounding carries into the next one, and up to the largest double.
TEST(ExpText, WhatIsWrittenReadsBackAndWritesTheSame) {
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case { double v; int w; const char* exp; const char* within; };
    for (auto c : {Case{9.9998e-10, 10, " 1.0000E-9", " 1.0000E-9"}, {9.9998e-10, 11, " 9.9998E-10", " 9.9998E-10"},
                   {-9.9995e-100, 10, "-9.999E-100", "-1.000E-99"}, {9.99996e-100, 10, " 1.000E-99", " 1.000E-99"},
                   {kMax, 10, " 1.797E+308", "1.797E+308"}, {kMax, 9, " 1.797E+308", "1.79E+308"},
                   {-kMax, 10, "-1.797E+308", "-1.79E+308"}, {1.7976e308, 12, " 1.797E+0308", " 1.797E+0308"},
                   {kMax, 23, " 1.79769313486231E+0308", " 1.79769313486231E+0308"},
                   {kMax, 17, " 1.79769313E+0308", " 1.79769313E+0308"}}) {
        EXPECT_EQ(expText(c.v, c.w), c.exp) << c.v << " in " << c.w;
        EXPECT_EQ(expTextWithin(c.v, c.w), c.within) << c.v << " in " << c.w;
    }
    EXPECT_EQ(shortestExpText(kMax, 8, 4), "1.797E+308");

    // Below the normal doubles a text may read back as another value than its digits say.
    std::vector<double> values = {kMax, std::nextafter(kMax, 0.0), 1.7976e308, 1.79769e308, 4.9406564584124654e-324,
                                  1.0375378562666177e-322};
    for (int k = -323; k <= 308; ++k)
        for (const char* digits : {"9.9994999", "9.9995", "9.99951", "9.99996", "9.9999999999", "1.0000001", "4.99995"})
            if (const auto v = parseStrictReal(std::string(digits) + "e" + std::to_string(k)); v && *v != 0) values.push_back(*v);
    for (double m : values)
        for (double v : {m, -m})
            for (int width : {8, 9, 10, 11, 12, 17, 23}) {
                for (const std::string& text : {expText(v, width), expTextWithin(v, width), shortestExpText(v, width, 4)}) {
                    const std::optional<double> back = parseStrictReal(text);
                    ASSERT_TRUE(back.has_value()) << v << " in " << width << ": " << text;
                    ASSERT_NE(*back, 0) << v << " in " << width << ": " << text;
                    if (std::fabs(v) > 1e-300 && text.find('.') + 3 < text.find('E')) {  // three decimals at least
                        EXPECT_LE(std::fabs(*back - v), std::fabs(v) * 5e-4) << v << " in " << width << ": " << text;
                    }
                }
                const std::string exp = expText(v, width), within = expTextWithin(v, width), four = shortestExpText(v, width, 4);
                EXPECT_EQ(expText(*parseStrictReal(exp), width), exp) << v << " in " << width;
                EXPECT_EQ(expTextWithin(*parseStrictReal(within), width), within) << v << " in " << width;
                EXPECT_EQ(shortestExpText(*parseStrictReal(four), width, 4), four) << v << " in " << width;
            }
}

TEST(ExpTextWithin, KeepsTheFieldAndAsManyDigitsAsFit) {
    struct Case { double v; int w; const char* want; };
    for (auto c : {Case{123456, 10, " 1.2346E+5"}, {123456, 9, " 1.235E+5"},
                   {123456, 8, "1.235E+5"},     // the blank gives way to a digit
                   {-123456, 8, "-1.23E+5"},    // a sign cannot: three digits
                   {1.5e30, 9, "1.500E+30"}, {-1.5e100, 10, "-1.50E+100"}, {2.5e11, 8, "2.50E+11"},
                   {-1.5e100, 8, "-1.E+100"}}) {
        EXPECT_EQ(expTextWithin(c.v, c.w), c.want) << c.v << " in " << c.w;
    }
    EXPECT_EQ(expTextWithin(123456, 6), "1.2E+5");
    EXPECT_EQ(expTextWithin(-1.7e100, 6), "-2.E+100");  // nothing fits: the shortest form
}

// The shortest exact exponent form at the widths of the files (8 of a topic with four digits,
// 10 of a table, 17 of an archive, 23 of a model file) over the magnitudes of a double: the
// digits fill the mantissa, then take the exponent's leading zeros, then a positive value's
// blank; a text is wider only where nothing else holds them, and always has its point.
TEST(ShortestExpText, TheFewestDigitsThatReadBackInTheirWidth) {
    struct Case { double v; int w; int digits; const char* want; };
    for (auto c : {Case{0, 23, 0, " 0.00000000000000E+0000"}, {-0.0, 23, 0, " 0.00000000000000E+0000"},
                   {0.1, 23, 0, " 1.00000000000000E-0001"}, {-2.5e-7, 23, 0, "-2.50000000000000E-0007"},
                   {1.0 / 3, 23, 0, " 3.333333333333333E-001"}, {0.1 + 0.2, 23, 0, " 3.0000000000000004E-01"},
                   {1.2345678901234567e300, 23, 0, "1.2345678901234567E+300"},
                   {1.7976931348623157e308, 23, 0, "1.7976931348623157E+308"},
                   {-1.7976931348623157e308, 23, 0, "-1.7976931348623157E+308"},
                   {-1.2345678901234567e-100, 23, 0, "-1.2345678901234567E-100"},
                   {4.9406564584124654e-324, 23, 0, " 5.00000000000000E-0324"},
                   {2.2250738585072014e-308, 23, 0, "2.2250738585072014E-308"},
                   {123.5, 17, 0, " 1.23500000E+0002"}, {1.0 / 3, 17, 0, "3.333333333333333E-1"},
                   {-1.0 / 3, 17, 0, "-3.333333333333333E-1"}, {0.1, 10, 0, " 1.0E-0001"}, {1e100, 10, 0, " 1.0E+0100"},
                   {123456, 10, 0, "1.23456E+5"}, {-1234567, 10, 0, "-1.234567E+6"},
                   {123456789, 8, 4, "1.235E+8"}, {9.9994e9, 8, 4, "9.999E+9"}, {9.9996e9, 8, 4, "1.000E+10"},
                   {-12345678, 8, 4, "-1.235E+7"}, {1.5e30, 8, 4, "1.500E+30"}, {0.1, 23, 4, " 1.00000000000000E-0001"},
                   {std::numeric_limits<double>::infinity(), 23, 0, " 0.00000000000000E+0000"}}) {
        const std::string text = shortestExpText(c.v, c.w, c.digits);
        EXPECT_EQ(text, c.want) << c.v << " in " << c.w << " with " << c.digits << " digits";
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        if (c.digits == 0 && std::isfinite(c.v)) {
            EXPECT_EQ(parseStrictReal(text).value_or(-1), c.v) << text;
        }
    }
    // Exact at every width, in it wherever the digits allow it.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-307, 307);
    for (int width : {10, 17, 23})
        for (int i = 0; i < 1000; ++i) {
            const double v = (i % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
            const std::string text = shortestExpText(v, width);
            EXPECT_EQ(parseStrictReal(text).value_or(0), v) << text;
            if (text.size() > size_t(width)) {
                EXPECT_EQ(text, shortestExpText(v, 0)) << "wider than it needs: " << text;
            }
        }
}

TEST(ParseLenient, TakesTheLongestLeadingNumber) {
    struct Case { const char* text; double want; };
    for (auto c : {Case{"  12.5 ", 12.5}, {"12,5", 12.5}, {"-3", -3}, {"+4.", 4}, {".5", 0.5}, {"12.5abc", 12.5},
                   {"abc", 0}, {"", 0}, {"-", 0}, {".", 0}, {"1e3", 1000}, {"1e", 1}, {"1.E+0005", 100000},
                   {"inf", 0}, {"nan", 0}, {"0x1A", 0}, {"1e999", 0}, {"21.533203125", 21.533203125}}) {
        EXPECT_DOUBLE_EQ(parseLenient(c.text), c.want) << c.text;
    }
    EXPECT_EQ(parseLenientInt("12.9"), 12);
    EXPECT_EQ(parseLenientInt("-12.9"), -12);
}

TEST(ParseStrictReal, WholeTextMustBeOneNumber) {
    struct Case { const char* text; double want; };
    for (auto c : {Case{" 12.5 ", 12.5}, {"12,5", 12.5}, {"-0.02", -0.02}, {"+4.", 4}, {".5", 0.5}, {"2e3", 2000},
                   {"1.E+0005", 100000}, {"21.533", 21.533}})
        EXPECT_DOUBLE_EQ(parseStrictReal(c.text).value_or(-999), c.want) << c.text;
    for (const char* bad : {"", " ", "12.5abc", "abc", "-", ".", "1e", "1 2", "2:5", "inf", "nan", "1e999", "0x1A"})
        EXPECT_FALSE(parseStrictReal(bad).has_value()) << bad;
}

TEST(ParseReal, TooLargeIsRefusedAndTooSmallIsZero) {
    EXPECT_FALSE(parseStrictReal("1e400").has_value());
    EXPECT_FALSE(parseStrictReal("-123456.7e307").has_value());
    EXPECT_EQ(parseLenient("1e400"), 0.0);
    for (const char* tiny : {"1e-400", "-0.0001e-320", "0.000e500", "123e-99999999999999"})
        EXPECT_EQ(parseStrictReal(tiny).value_or(-1), 0.0) << tiny;
    EXPECT_DOUBLE_EQ(parseStrictReal("0.00123e3").value_or(-1), 1.23);
}

// A Russian desktop makes the C library write and read numbers with ','. Every number
// text must still use '.', read back the same, and keep its width.
TEST(NumberTexts, IgnoreTheProcessLocale) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated on this machine";
    EXPECT_EQ(fixedText(21.533203125, 0, 12), "21.533203125000");
    EXPECT_EQ(fixedText(0.5, 5, 2), " 0.50");
    EXPECT_EQ(expText(123.5, 17), " 1.23500000E+0002");
    EXPECT_EQ(expText(-0.0625, 10), "-6.2500E-2");
    EXPECT_EQ(intText(-1234567, 9), " -1234567");
    EXPECT_EQ(parseLenient("21.533203125"), 21.533203125);
    EXPECT_EQ(parseLenient("0.50"), 0.5);
    EXPECT_EQ(parseStrictReal(" 1.23500000E+0002").value_or(0), 123.5);
    EXPECT_EQ(parseStrictReal("0,25").value_or(0), 0.25);
    std::setlocale(LC_ALL, before.c_str());
}

TEST(ParseStrictInt, AcceptsOnlyIntegers) {
    EXPECT_EQ(parseStrictInt(" 180 "), 180);
    EXPECT_EQ(parseStrictInt("-7"), -7);
    EXPECT_EQ(parseStrictInt("+7"), 7);
    EXPECT_EQ(parseStrictInt("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseStrictInt("-9223372036854775808"), INT64_MIN);
    for (const char* bad : {"", " ", "1.0", "12a", "1 2", "+", "99999999999999999999", "0x10"})
        EXPECT_FALSE(parseStrictInt(bad).has_value()) << bad;
}

TEST(RussianPlural, TheFormFollowsTheLastTwoDigits) {
    struct Case { int64_t n; const char* want; };
    const Case cases[] = {
        {0, "0 точек"},     {1, "1 точка"},     {2, "2 точки"},       {4, "4 точки"},      {5, "5 точек"},
        {10, "10 точек"},   {11, "11 точек"},   {12, "12 точек"},     {14, "14 точек"},    {15, "15 точек"},
        {20, "20 точек"},   {21, "21 точка"},   {22, "22 точки"},     {24, "24 точки"},    {25, "25 точек"},
        {100, "100 точек"}, {101, "101 точка"}, {111, "111 точек"},   {112, "112 точек"},  {121, "121 точка"},
        {1004, "1004 точки"}, {1011, "1011 точек"}, {-1, "-1 точка"}, {-12, "-12 точек"},
        {INT64_MIN, "-9223372036854775808 точек"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countText(c.n, RU("точка"), RU("точки"), RU("точек")), toCp1251(c.want)) << c.n;
    EXPECT_EQ(russianPlural(21, "a", "b", "c"), "a");
    EXPECT_EQ(russianPlural(13, "a", "b", "c"), "c");
}

}  // namespace
}  // namespace vk7
