// The XABCD harmonic patterns: X, A, B, C, D = P1 .. P5, judged by ratios of
// their legs, each inside its window (bounds included, tested in order). The
// sign comes from D: +1.0 at a swing low, -1.0 at a swing high.
//
// A Ratios type has `windows` (K ratio windows) and `static std::array<double, K>
// ratios(const XabcdLegs&)`; ClassicXabcd gives the four ratios AB/XA, BC/AB,
// CD/BC and AD/XA that all but Cypher use.
#pragma once
#include <array>

#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

// Signed legs between the five pivot prices.
struct XabcdLegs {
    double xa, ab, bc, cd, ad, xc;

    explicit XabcdLegs(swing::Pivots<5> p) {
        const double x = p[0].price, a = p[1].price, b = p[2].price, c = p[3].price, d = p[4].price;
        xa = a - x;
        ab = b - a;
        bc = c - b;
        cd = d - c;
        ad = d - a;
        xc = c - x;
    }
};

struct ClassicXabcd {
    static std::array<double, 4> ratios(const XabcdLegs& l) {
        using swing::ratio;
        return {ratio(l.ab, l.xa), ratio(l.bc, l.ab), ratio(l.cd, l.bc), ratio(l.ad, l.xa)};
    }
};

template <class Ratios>
struct XabcdRule {
    static constexpr std::size_t pivots = 5;
    static double test(swing::Pivots<5> p) {
        return swing::all_inside(Ratios::ratios(XabcdLegs(p)), Ratios::windows) ? swing::sign_from_last(p[4]) : 0.0;
    }
};

template <class Ratios>
using XabcdPattern = SwingPattern<XabcdRule<Ratios>>;

}  // namespace brenzo::core
