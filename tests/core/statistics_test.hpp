// Test support for the rolling statistics classes: feeding a sequence and
// comparing the answers bit for bit (None as nullopt).
#pragma once
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"

namespace brenzo::testing {

inline const double NaN = std::numeric_limits<double>::quiet_NaN();
inline const double Inf = std::numeric_limits<double>::infinity();
inline constexpr std::optional<double> none = std::nullopt;

using Answers = std::vector<std::optional<double>>;

// Takes the object by reference, so its state carries over and a second call continues the same
// series.
template <class I>
Answers feed(I& ind, std::initializer_list<double> xs) {
    Answers out;
    for (double x : xs) out.push_back(ind.update(x));
    return out;
}

template <class I>
Answers feed_pairs(I& ind, std::initializer_list<std::pair<double, double>> ps) {
    Answers out;
    for (auto [a, b] : ps) out.push_back(ind.update(a, b));
    return out;
}

// Stops at the first difference and prints it; unequal lengths answer false with nothing printed.
inline bool same_answers(const Answers& got, const Answers& want) {
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        // Presence is compared first, so by the time the values are dereferenced both sides hold
        // one.
        same = got[i].has_value() == want[i].has_value() && (!got[i] || same_bits(*got[i], *want[i]));
        if (!same)
            std::fprintf(stderr, "  answer %zu: got %.17g (%s), want %.17g (%s)\n", i, got[i].value_or(0.0),
                         got[i] ? "value" : "none", want[i].value_or(0.0), want[i] ? "value" : "none");
    }
    return same;
}

}  // namespace brenzo::testing

// Variadic because the expected answers are separated by commas: CHECK_ANSWERS(got, none, 1.5)
// compares got with {none, 1.5}. The parentheses of the same_answers call keep those commas from
// splitting CHECK's argument.
#define CHECK_ANSWERS(got, ...) CHECK(::brenzo::testing::same_answers((got), ::brenzo::testing::Answers{__VA_ARGS__}))
