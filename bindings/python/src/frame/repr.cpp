#include "frame/repr.hpp"

#include <charconv>
#include <cmath>

namespace brenzo::py {

std::string repr_float(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[1200];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

}  // namespace brenzo::py
