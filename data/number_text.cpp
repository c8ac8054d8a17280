#include "data/number_text.hpp"

#include <charconv>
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

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (lower(s[i]) != word[i]) return false;
    return true;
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

    // Check the grammar ourselves: the library reader would also take a prefix
    // of the text, "nan(...)", hexadecimal forms under other formats and so on.
    // Along the way estimate the decimal exponent of the leading significant
    // digit, to tell overflow from underflow when the reader reports a range error.
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t digits = 0;
    std::int64_t lead_exponent = 0;  // before the explicit exponent
    bool seen_significant = false;
    for (; i < n && is_digit(text[i]); ++i) {
        ++digits;
        if (seen_significant || text[i] != '0') {
            if (seen_significant) ++lead_exponent;
            seen_significant = true;
        }
    }
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && is_digit(text[i]); ++i) {
            ++digits;
            if (!seen_significant) {
                --lead_exponent;
                if (text[i] != '0') seen_significant = true;
            }
        }
    }
    if (digits == 0) return FLOAT_INVALID;
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exp_negative = text[i] == '-';
            ++i;
        }
        const std::size_t exp_start = i;
        for (; i < n && is_digit(text[i]); ++i)
            if (exponent < (std::int64_t{1} << 40)) exponent = exponent * 10 + (text[i] - '0');
        if (i == exp_start) return FLOAT_INVALID;
        if (exp_negative) exponent = -exponent;
    }
    if (i != n) return FLOAT_INVALID;

    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + n, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        v = (lead_exponent + exponent >= 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc{} || r.ptr != text.data() + n) {
        return FLOAT_INVALID;
    }
    out = negative ? -v : v;
    return nullptr;
}

}  // namespace brenzo::data
