// Text of parameter values in reprs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace brenzo::py {

// Shortest decimal that reads back to the same double, never with an
// exponent: 2.0 -> "2", 1e-7 -> "0.0000001", -0.0 -> "-0", NaN -> "NaN".
std::string repr_float(double v);

inline std::string repr_value(double v) { return repr_float(v); }
inline std::string repr_value(std::size_t v) { return std::to_string(v); }
inline std::string repr_value(std::uint32_t v) { return std::to_string(v); }
inline std::string repr_value(std::uint8_t v) { return std::to_string(v); }
inline std::string repr_value(std::int32_t v) { return std::to_string(v); }
inline std::string repr_value(std::int64_t v) { return std::to_string(v); }
inline std::string repr_value(bool v) { return v ? "True" : "False"; }
inline std::string repr_value(const std::string& v) { return v; }
template <class T>
std::string repr_value(const std::optional<T>& v) {
    return v ? repr_value(*v) : std::string("None");
}

}  // namespace brenzo::py
