/*
 * Checks the text readers in three ways: tables of chosen inputs with the exact message or value
 * each must give, rounding cases near halfway points, and pseudo-random texts whose result must
 * equal what the C library's sscanf reads. A refusal is judged by its message and a success by the
 * value written. The generators have fixed seeds and are used without a standard distribution, so
 * each run tries the same texts.
 */
#include "data/number_text.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"

using namespace brenzo;
using data::parse_f64_text;
using data::parse_i64_radix;
using data::parse_timestamp_text;

namespace {

// The readers keep their own messages in an unnamed namespace, so the texts are repeated here; a
// change of wording there must be made here too.
constexpr const char* INT_EMPTY = "cannot parse integer from empty string";
constexpr const char* INT_INVALID = "invalid digit found in string";
constexpr const char* INT_LARGE = "number too large to fit in target type";
constexpr const char* INT_SMALL = "number too small to fit in target type";
constexpr const char* FLOAT_EMPTY = "cannot parse float from empty string";
constexpr const char* FLOAT_INVALID = "invalid float literal";
constexpr double INF = std::numeric_limits<double>::infinity();

// Turns success into text, so that results compare as strings and no std::string is built from a
// null pointer. No reader message is "ok".
std::string message(const char* m) { return m ? m : "ok"; }

// The exact decimal expansion of 2^-1075 (the halfway point between zero and
// the smallest subnormal): 5^1075 / 10^1075.
std::string half_of_smallest_subnormal() {
    std::vector<int> digits{1};  // little-endian decimal digits of 5^k
    for (int k = 0; k < 1075; ++k) {
        int carry = 0;
        for (int& d : digits) {
            // At most 9 * 5 + 4 = 49, so the carry stays below 5. For example 25 is held as {5,
            // 2}: 5 * 5 leaves 5 and carries 2, 2 * 5 + 2 leaves 2 and carries 1, and the append
            // below gives {5, 2, 1}, which is 125.
            const int v = d * 5 + carry;
            d = v % 10;
            carry = v / 10;
        }
        // Appending waits until the range loop is over, since push_back may invalidate its
        // iterators.
        while (carry) {
            digits.push_back(carry % 10);
            carry /= 10;
        }
    }
    std::string s = "0.";
    // Pads to exactly 1075 decimal places, which is the division by 10^1075. In the same way 2^-4
    // is 5^4 / 10^4: 625 padded to four places, 0.0625.
    s.append(1075 - digits.size(), '0');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) s.push_back(static_cast<char>('0' + *it));
    return s;
}

}  // namespace

TEST(timestamp_text_accepts_decimal_and_lowercase_hex) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: parses to value
        std::int64_t value;
    };
    // The prefix is looked for only at the very start and the rest goes to the integer reader, so
    // a sign belongs after "0x", a bare "0x" counts as empty text, and "0X1A" is read as decimal
    // and stops at the X.
    const Case cases[] = {
        {"0", nullptr, 0},
        {"-0", nullptr, 0},
        {"+17", nullptr, 17},
        {"-1700000000000", nullptr, -1700000000000},
        {"0001", nullptr, 1},
        {"9223372036854775807", nullptr, INT64_MAX},
        {"-9223372036854775808", nullptr, INT64_MIN},
        {"0x1A", nullptr, 26},
        {"0x1a", nullptr, 26},
        {"0x-1A", nullptr, -26},
        {"0x+ff", nullptr, 255},
        {"0x7fffffffffffffff", nullptr, INT64_MAX},
        {"0x-8000000000000000", nullptr, INT64_MIN},
        {"", INT_EMPTY, 0},
        {"0x", INT_EMPTY, 0},
        {"+", INT_INVALID, 0},
        {"-", INT_INVALID, 0},
        {"0x-", INT_INVALID, 0},
        {"0X1A", INT_INVALID, 0},
        {"1.5e12", INT_INVALID, 0},
        {"12a", INT_INVALID, 0},
        {"1 2", INT_INVALID, 0},
        {"--1", INT_INVALID, 0},
        {"0x0x1", INT_INVALID, 0},
        {"0xg", INT_INVALID, 0},
        {"9223372036854775808", INT_LARGE, 0},
        {"-9223372036854775809", INT_SMALL, 0},
        {"0x8000000000000000", INT_LARGE, 0},
        {"0x-8000000000000001", INT_SMALL, 0},
        // the first problem from the left wins
        {"99999999999999999999x", INT_LARGE, 0},
        {"9x9999999999999999999", INT_INVALID, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so a reader that reports success without writing its result is
        // caught.
        std::int64_t v = 12345;
        const char* e = parse_timestamp_text(c.text, v);
        // The check below receives only the two messages, so the input is printed here to show
        // which row differs.
        if (message(e) != message(c.error)) std::fprintf(stderr, "  text '%s': %s\n", c.text, message(e).c_str());
        CHECK_EQ(message(e), message(c.error));
        if (!c.error) CHECK_EQ(v, c.value);
    }
    std::int64_t v = 0;
    // The timestamp reader uses only radix 10 and 16, so radix 8 is tried directly: 7 * 64 + 7 * 8
    // + 7 = 511, while the digit 8 is not below the radix.
    CHECK(parse_i64_radix("777", 8, v) == nullptr && v == 511);
    CHECK_EQ(message(parse_i64_radix("8", 8, v)), std::string(INT_INVALID));
}

TEST(float_text_takes_exactly_the_decimal_grammar) {
    struct Case {
        const char* text;
        const char* error;
        double value;
    };
    // The huge exponents exercise the estimate for values out of range. In "0.0000000001e999..."
    // the leading digit stands at 10^-10, but the exponent stops growing only once it passes 2^40,
    // so the sum stays positive and the answer is infinity.
    const Case cases[] = {
        {"1", nullptr, 1.0},
        {"+1.5", nullptr, 1.5},
        {"-.5", nullptr, -0.5},
        {"5.", nullptr, 5.0},
        {"5.e1", nullptr, 50.0},
        {"1E5", nullptr, 1e5},
        {"1e+05", nullptr, 1e5},
        {"25e-2", nullptr, 0.25},
        {"00012.50", nullptr, 12.5},
        {"inf", nullptr, INF},
        {"-INF", nullptr, -INF},
        {"+Infinity", nullptr, INF},
        {"infinity", nullptr, INF},
        {"1e309", nullptr, INF},
        {"-1e309", nullptr, -INF},
        {"1.7976931348623158e308", nullptr, 1.7976931348623157e308},  // rounds down to the largest
        {"1.7976931348623159e308", nullptr, INF},                     // past the rounding boundary
        {"1e99999999999999999999999", nullptr, INF},
        {"0.0000000001e99999999999999999999999", nullptr, INF},
        {"1e-99999999999999999999999", nullptr, 0.0},
        {"0e99999999999999999999999", nullptr, 0.0},
        {"", FLOAT_EMPTY, 0},
        {"+", FLOAT_INVALID, 0},
        {"-", FLOAT_INVALID, 0},
        {".", FLOAT_INVALID, 0},
        {"e5", FLOAT_INVALID, 0},
        {".e5", FLOAT_INVALID, 0},
        {"1e", FLOAT_INVALID, 0},
        {"1e+", FLOAT_INVALID, 0},
        {"1e5.0", FLOAT_INVALID, 0},
        {"1.2.3", FLOAT_INVALID, 0},
        {"--1", FLOAT_INVALID, 0},
        {"+-1", FLOAT_INVALID, 0},
        {" 1", FLOAT_INVALID, 0},
        {"1 ", FLOAT_INVALID, 0},
        {"1,5", FLOAT_INVALID, 0},
        {"1_000", FLOAT_INVALID, 0},
        {"0x10", FLOAT_INVALID, 0},
        {"0x1p3", FLOAT_INVALID, 0},
        {"1d", FLOAT_INVALID, 0},
        {"1f", FLOAT_INVALID, 0},
        {"nan(1)", FLOAT_INVALID, 0},
        {"nanx", FLOAT_INVALID, 0},
        {"infinit", FLOAT_INVALID, 0},
        {"infinityy", FLOAT_INVALID, 0},
        {"in f", FLOAT_INVALID, 0},
        {"+inf+", FLOAT_INVALID, 0},
        {"\xD9\xA1", FLOAT_INVALID, 0},  // ARABIC-INDIC DIGIT ONE
    };
    for (const Case& c : cases) {
        double v = 12345.0;
        const char* e = parse_f64_text(c.text, v);
        if (message(e) != message(c.error)) std::fprintf(stderr, "  text '%s': %s\n", c.text, message(e).c_str());
        CHECK_EQ(message(e), message(c.error));
        if (!c.error) CHECK_BITS(v, c.value);
    }
    double v = 0.0;
    // NaN is unequal even to itself and "-NAN" flips its sign, so these texts are kept out of the
    // table and tested with isnan.
    for (const char* t : {"nan", "NaN", "+nan", "-NAN"}) {
        CHECK(parse_f64_text(t, v) == nullptr);
        CHECK(std::isnan(v));
    }
    // signed zeros, also from underflow
    CHECK(parse_f64_text("-0", v) == nullptr);
    CHECK_BITS(v, -0.0);
    CHECK(parse_f64_text("-1e-400", v) == nullptr);
    // The sign is removed before reading and applied to the result, so a value that underflows
    // keeps it. An ordinary == could not tell -0.0 from 0.0.
    CHECK_BITS(v, -0.0);
    CHECK(parse_f64_text("1e-400", v) == nullptr);
    CHECK_BITS(v, 0.0);
}

TEST(float_text_is_correctly_rounded_on_hard_cases) {
    struct Case {
        // Owns its text: some rows are built by concatenation, and a pointer into such a temporary
        // would dangle once the table is initialised.
        std::string text;
        double value;
    };
    const std::string half = half_of_smallest_subnormal();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<Case> cases = {
        {"0.1", 0x1.999999999999ap-4},
        {"1e23", 0x1.52d02c7e14af6p+76},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072012e-308", 0x1p-1022},
        {"4.9406564584124654e-324", tiny},
        // 2^53 + 1 lies halfway between two doubles: ties go to the even one
        {"9007199254740993", 9007199254740992.0},
        // ... and anything above the halfway point, however far out, goes up
        {"9007199254740993.000000000000000000000000000000000000000000000000001", 9007199254740994.0},
        {"9007199254740992.999999999999999999999999999999999999999999999999999", 9007199254740992.0},
        // the exact halfway between 0 and the smallest subnormal rounds to 0
        {half, 0.0},
        {half + "000000000000000000000000000000000000000000000000000000000000001", tiny},
        {"-" + half + "1", -tiny},
    };
    for (const Case& c : cases) {
        double v = 12345.0;
        CHECK(parse_f64_text(c.text, v) == nullptr);
        CHECK_BITS(v, c.value);
    }
}

TEST(float_text_reads_back_printed_doubles_bit_for_bit) {
    // 17 significant digits identify every double; a correctly rounded reader
    // gets the same bits back. Random bit patterns cover every exponent.
    std::mt19937_64 rng(20240531);
    char buf[64];
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = std::bit_cast<double>(rng());
        // Infinities and NaNs take one of the 2048 exponent values, so only about ten of the 20000
        // patterns are skipped.
        if (!std::isfinite(x)) continue;
        for (const char* fmt : {"%.17g", "%.17e", "%.16e"}) {
            std::snprintf(buf, sizeof buf, fmt, x);
            double v = 0.0;
            CHECK(parse_f64_text(buf, v) == nullptr);
            double expect = 0.0;
            std::sscanf(buf, "%lf", &expect);  // the C library's own correctly rounded reader
            CHECK_BITS(v, expect);
            // These two characters are the precision in the format, so the %.17g and %.17e texts
            // must also give back x itself; the %.16e text is compared with sscanf alone.
            if (fmt[2] == '1' && fmt[3] == '7') CHECK_BITS(v, x);
        }
        ++checked;
    }
    // Guards against the loop passing because nearly everything was skipped.
    CHECK(checked > 19000);
}

TEST(float_text_short_decimals_match_the_c_library) {
    // Plain decimals of up to 20 digits with up to 25 places: the short forms
    // price columns use, on both sides of every limit of the quick reading
    // (19 digits, 2^53, 22 places).
    std::mt19937_64 rng(7);
    for (int i = 0; i < 60000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 20);
        std::string text;
        for (int k = 0; k < digits; ++k) text.push_back(static_cast<char>('0' + rng() % 10));
        const int places = static_cast<int>(rng() % 26);
        if (places > 0) {
            // Leaves at least one digit before the point and keeps the insertion position below
            // from wrapping under zero. With "42" and 4 places, three zeros give "00042" and then
            // "0.0042".
            if (places >= digits) text.insert(0, std::string(static_cast<std::size_t>(places - digits + 1), '0'));
            text.insert(text.size() - static_cast<std::size_t>(places), ".");
        }
        // The sign goes in last, because zeros inserted at the front would otherwise land before
        // it.
        if (rng() % 4 == 0) text.insert(0, "-");
        double v = 0.0, expect = 0.0;
        CHECK(parse_f64_text(text, v) == nullptr);
        std::sscanf(text.c_str(), "%lf", &expect);
        CHECK_BITS(v, expect);
    }
    // Fixed texts at the limits: 9007199254740992 is 2^53 and still takes the quick path, the next
    // integer does not. Leading zeros count as digits there, so the last text, with 21 digits,
    // goes to the library reader although its value is just 0.1.
    for (const char* text : {"9007199254740992", "9007199254740993", "9007199254740995", "1844674407370955161",
                             "9999999999999999999", "0.0000000000000000000001", "0.00000000000000000000001",
                             "123456789.0123456789012", "5.", ".5", "-0.0", "00000000000000000000.1"}) {
        double v = 0.0, expect = 0.0;
        CHECK(parse_f64_text(text, v) == nullptr);
        std::sscanf(text, "%lf", &expect);
        CHECK_BITS(v, expect);
    }
}
