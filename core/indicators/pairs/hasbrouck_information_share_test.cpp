// The information share: degenerate models answer 0.5; units do not matter.
#include "core/indicators/pairs/hasbrouck_information_share.hpp"

#include <cmath>

#include "pair_test_data.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
// a leads, b follows half a step behind with noise of its own.
std::optional<double> share(double scale) {
    HasbrouckInformationShare h = HasbrouckInformationShare::create(20).value();
    std::optional<double> v;
    double a = 100.0, b = 100.0;
    for (int t = 0; t < 40; ++t) {
        a += std::sin(0.9 * t) + 0.3 * std::cos(2.9 * t);
        b += 0.5 * (a - b) + 0.2 * std::sin(1.7 * t + 0.4);
        v = h.update(a * scale, b * scale);
    }
    return v;
}
}  // namespace

TEST(information_share_degenerate_models) {
    HasbrouckInformationShare same = HasbrouckInformationShare::create(6).value();
    HasbrouckInformationShare flat = HasbrouckInformationShare::create(6).value();
    Answers s, f;
    for (int t = 0; t < 9; ++t) {
        const double p = 10.0 + std::sin(1.1 * t);
        s.push_back(same.update(p, p));
        f.push_back(flat.update(3.5, 2.5));
    }
    for (int t = 0; t < 7; ++t) CHECK(!s[t] && !f[t]);
    CHECK_BITS(*s[7], 0.5);
    CHECK_BITS(*f[8], 0.5);
    CHECK(HasbrouckInformationShare::create(5).error() ==
          CoreError::invalid_period("information share needs period >= 6"));
}

TEST(information_share_does_not_depend_on_units) {
    // Price changes near 1e-7 make the normal matrix's pivots tiny in
    // absolute terms; the share is that of the same prices in units of 1.
    const double ref = *share(1.0);
    CHECK(ref > 0.0 && ref < 1.0 && ref != 0.5);
    for (double scale : {1e-7, 1e6}) CHECK(close_rel(*share(scale), ref, 1e-6));
}

TEST(information_share_same_bits_in_any_power_of_two_unit) {
    // The pivot search would otherwise compare the constant's row with the
    // price rows, and choose by the unit.
    const double ref = *share(1.0);
    for (int k : {-300, -30, -20, 20, 300}) CHECK_BITS(*share(std::ldexp(1.0, k)), ref);
}
