/*
 * Prints a double without an exponent by taking the shortest scientific form, splitting it into
 * digits and exponent, and placing the decimal point itself.
 */
#include "frame/repr.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace brenzo::py {

std::string repr_float(double v) {
    // NaN and infinities leave early because their text has no 'e' to split at.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Shortest round-trip digits, then written out without an exponent.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string out;
    std::size_t i = 0;
    if (sci[0] == '-') {
        out += '-';
        i = 1;
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t k = i; k < e; ++k)
        if (sci[k] != '.') digits += sci[k];
    const int exp = std::stoi(sci.substr(e + 1));
    // value = 0.digits * 10^(exp + 1)
    const int point = exp + 1;
    // `point` counts the digits before the decimal point: 1e-7 has -6, giving six zeros after
    // "0."; 1250 has digits "125" and 4, so one zero is appended; 12.5 has 2, splitting "125".
    if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    if (out == "-0." || out == "0.") out.pop_back();
    return out;
}

}  // namespace brenzo::py
