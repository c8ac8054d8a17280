// Kicking by length: the kicking shape signed by the colour of the longer body
// (white +1.0, black -1.0), the first bar's colour on equal bodies.
#pragma once
#include <cstddef>

#include "core/indicators/kicking.hpp"

namespace brenzo::core {

struct KickingByLengthRule {
    static constexpr std::size_t span = 2;
    double operator()(const Bars<2>& b) const {
        const auto& [b1, b2] = b;
        if (!kicking_bodies(b1, b2)) return 0.0;
        const double s1 = b1.body_size(), s2 = b2.body_size();
        if (b2.c - b2.o > 0.0 && b1.c - b1.o < 0.0) {
            if (!(b2.l > b1.h)) return 0.0;
            return s1 >= s2 ? -1.0 : 1.0;
        }
        if (b1.c - b1.o > 0.0 && b2.c - b2.o < 0.0 && b2.h < b1.l) return s1 >= s2 ? 1.0 : -1.0;
        return 0.0;
    }
};
using KickingByLength = CandlePattern<KickingByLengthRule>;

}  // namespace brenzo::core
