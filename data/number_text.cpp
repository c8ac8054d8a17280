#include "data/number_text.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace brenzo::data {

namespace {

constexpr const char* INT_EMPTY = "cannot parse integer from empty string";
constexpr const char* INT_INVALID = "invalid digit found in string";
constexpr const char* INT_TOO_LARGE = "number too large to fit in target type";
constexpr const char* INT_TOO_SMALL = "number too small to fit in target type";
constexpr const char* FLOAT_EMPTY = "cannot parse float from empty string";
constexpr const char* FLOAT_INVALID = "invalid float literal";

int digit_value(char c, int radix) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
    else return -1;
    return d < radix ? d : -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 10^0 .. 10^22, every one exact in a double.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (lower(s[i]) != word[i]) return false;
    return true;
}


// For a well-formed decimal text whose value lies outside the double range:
// infinity when the leading significant digit's decimal exponent is positive
// (overflow), else zero (underflow). The two cases sit hundreds of decades
// apart, so the estimate cannot mistake one for the other.
double magnitude_beyond_range(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::int64_t lead = 0;  // decimal exponent of the leading significant digit, before the exponent part
    bool significant = false;
    for (; i < n && is_digit(text[i]); ++i) {
        if (significant) ++lead;
        else significant = text[i] != '0';
    }
    if (i < n && text[i] == '.')
        for (++i; i < n && is_digit(text[i]) && !significant; ++i) {
            --lead;
            significant = text[i] != '0';
        }
    std::int64_t exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::size_t k = e + 1;
        const bool negative = k < n && text[k] == '-';
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        for (; k < n && is_digit(text[k]); ++k)
            if (exponent < (std::int64_t{1} << 40)) exponent = exponent * 10 + (text[k] - '0');
        if (negative) exponent = -exponent;
    }
    return lead + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

const char* parse_i64_radix(std::string_view text, int radix, std::int64_t& out) {
    if (text.empty()) return INT_EMPTY;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        if (text.size() == 1) return INT_INVALID;
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::int64_t acc = 0;
    for (char c : text) {
        const int d = digit_value(c, radix);
        if (d < 0) return INT_INVALID;
        if (__builtin_mul_overflow(acc, std::int64_t{radix}, &acc)) return negative ? INT_TOO_SMALL : INT_TOO_LARGE;
        // Negative numbers accumulate downwards so that the smallest value fits.
        const bool overflow = negative ? __builtin_sub_overflow(acc, std::int64_t{d}, &acc)
                                       : __builtin_add_overflow(acc, std::int64_t{d}, &acc);
        if (overflow) return negative ? INT_TOO_SMALL : INT_TOO_LARGE;
    }
    out = acc;
    return nullptr;
}

const char* parse_timestamp_text(std::string_view text, std::int64_t& out) {
    if (text.size() > 1 && text[0] == '0' && text[1] == 'x') return parse_i64_radix(text.substr(2), 16, out);
    return parse_i64_radix(text, 10, out);
}

const char* parse_f64_text(std::string_view text, double& out) {
    if (text.empty()) return FLOAT_EMPTY;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return FLOAT_INVALID;

    if (!is_digit(text[0]) && text[0] != '.') {
        double v;
        if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity"))
            v = std::numeric_limits<double>::infinity();
        else if (equals_ignoring_case(text, "nan"))
            v = std::numeric_limits<double>::quiet_NaN();
        else
            return FLOAT_INVALID;
        out = negative ? -v : v;
        return nullptr;
    }

    // Up to 19 digits with an optional point and no exponent: the digits as an
    // integer of at most 2^53 and a power of ten of at most 10^22 are both
    // exact, so one division rounds the exact value once (Clinger's fast path).
    {
        std::uint64_t digits = 0;
        std::size_t count = 0, point = text.size(), i = 0;
        for (; i < text.size() && count <= 19; ++i) {
            const char c = text[i];
            if (is_digit(c)) {
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
                ++count;
            } else if (c == '.' && point == text.size()) {
                point = i;
            } else {
                break;
            }
        }
        const std::size_t decimals = point == text.size() ? 0 : text.size() - point - 1;
        if (i == text.size() && count >= 1 && count <= 19 && decimals <= 22 && digits <= (std::uint64_t{1} << 53)) {
            const double v = static_cast<double>(digits) / EXACT_POWERS_OF_TEN[decimals];
            out = negative ? -v : v;
            return nullptr;
        }
    }

    // After a leading digit or point the library reader takes exactly the
    // decimal grammar (no sign, words or hexadecimal forms can follow), so a
    // reading that consumes the whole text is the answer.
    const char* const end = text.data() + text.size();
    double v = 0.0;
    const auto r = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (r.ptr != end) return FLOAT_INVALID;
    if (r.ec == std::errc::result_out_of_range) v = magnitude_beyond_range(text);
    else if (r.ec != std::errc{}) return FLOAT_INVALID;
    out = negative ? -v : v;
    return nullptr;
}

}  // namespace brenzo::data
