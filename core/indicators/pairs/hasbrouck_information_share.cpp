#include "core/indicators/pairs/hasbrouck_information_share.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/indicators/pairs/normal_equations.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// A power of two at or below the root mean square of the lagged changes (1
// when they are all 0, subnormal or overflow): the unit in which the fit
// takes its constant regressor.
double change_unit(double mean_square) {
    if (!(mean_square >= 0x1p-1022) || !is_finite(mean_square)) return 1.0;
    // 2^floor(e / 2) for a mean square in [2^e, 2^(e + 1)), off its bits.
    const int e = static_cast<int>(std::bit_cast<std::uint64_t>(mean_square) >> 52) - 1023;
    return std::bit_cast<double>(static_cast<std::uint64_t>((e >> 1) + 1023) << 52);
}

bool same_regressors(const HasbrouckInformationShare::Record& p, const HasbrouckInformationShare::Record& q) {
    return p.z == q.z && p.da_prev == q.da_prev && p.db_prev == q.db_prev;
}
}  // namespace

std::optional<double> HasbrouckInformationShare::update(double a, double b) {
    if (!is_finite(a) || !is_finite(b)) return std::nullopt;
    if (prices.full()) {
        const CoMomentPair older = prices[0];
        const CoMomentPair newer = prices[1];
        if (records.full()) records.pop_front();
        records.push_back({a - newer.a, b - newer.b, newer.a - newer.b, newer.a - older.a, newer.b - older.b});
        prices.pop_front();
    }
    prices.push_back({a, b});
    if (!records.full()) return std::nullopt;
    return share();
}

double HasbrouckInformationShare::share() const {
    const std::size_t n = records.size();
    std::array<double, 16> m{};
    std::array<double, 4> ra{}, rb{};
    // The records that differ from the one before them, and the first: at
    // least as many as the distinct records (a halt repeats one record);
    // in their regressors, and in all.
    std::size_t distinct = 0, distinct_with_changes = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const Record& rec = records[t];
        const bool same = t != 0 && same_regressors(rec, records[t - 1]);
        distinct += !same;
        distinct_with_changes += !(same && rec.da == records[t - 1].da && rec.db == records[t - 1].db);
        const std::array<double, 4> x{1.0, rec.z, rec.da_prev, rec.db_prev};
        for (std::size_t i = 0; i < 4; ++i) {
            for (std::size_t j = 0; j < 4; ++j) m[i * 4 + j] = m[i * 4 + j] + x[i] * x[j];
            ra[i] = ra[i] + rec.da * x[i];
            rb[i] = rb[i] + rec.db * x[i];
        }
    }
    // Fewer than four distinct regressor rows make the fits singular; four,
    // each with one pair of changes, make them pass through every record.
    // Either way no residual variance is left to share, whatever rounding
    // leaves of the pivots and residuals.
    if (distinct < 4 || distinct_with_changes == 4) return 0.5;
    // The pivot search compares the constant's row with the price rows: with
    // the constant in a unit of the prices' own (a power of two, so that
    // scaling its row and column is exact) it compares like with like, and
    // the same prices times 2^k pivot and round alike. The intercept is then
    // in that unit, and goes back to the prices' by the same power.
    const double nf = static_cast<double>(n);
    const double c = change_unit(std::fmax(m[10], m[15]) / nf);
    m[0] = m[0] * (c * c);
    for (std::size_t j = 1; j < 4; ++j) {
        m[j] = m[j] * c;
        m[j * 4] = m[j * 4] * c;
    }
    ra[0] = ra[0] * c;
    rb[0] = rb[0] * c;
    const double tolerance = normal_pivot_tolerance(n, 4);
    std::array<double, 4> ca{}, cb{};
    if (!solve4_partial_pivoting(m, ra, ca, tolerance) || !solve4_partial_pivoting(m, rb, cb, tolerance)) return 0.5;
    ca[0] = ca[0] * c;
    cb[0] = cb[0] * c;
    double saa = 0.0, sbb = 0.0, sab = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        const Record& rec = records[t];
        const double fa = ((rec.z * ca[1] + ca[0]) + rec.da_prev * ca[2]) + rec.db_prev * ca[3];
        const double fb = ((rec.z * cb[1] + cb[0]) + rec.da_prev * cb[2]) + rec.db_prev * cb[3];
        const double ea = rec.da - fa;
        const double eb = rec.db - fb;
        saa = saa + ea * ea;
        sbb = sbb + eb * eb;
        sab = sab + ea * eb;
    }
    const double vaa = saa / nf, vbb = sbb / nf, vab = sab / nf;
    if (!(vbb > 0.0) || !(vaa > 0.0)) return 0.5;
    const double ga = ca[1], gb = cb[1];
    const double d = ((gb * gb) * vaa - ((2.0 * ga) * gb) * vab) + (ga * ga) * vbb;
    if (!(d > 0.0)) return 0.5;
    const double root_a = std::sqrt(vaa);
    const double root_b = std::sqrt(vbb);
    const double u = gb * root_a - (ga * vab) / root_a;
    double upper = (u * u) / d;
    const double w = (gb * vab) / root_b - ga * root_b;
    double lower = 1.0 - (w * w) / d;
    if (upper > 1.0) upper = 1.0;
    if (lower < 0.0) lower = 0.0;
    if (lower > 1.0) lower = 1.0;
    const double share = midpoint(upper, lower);
    return is_finite(share) ? share : 0.5;
}

}  // namespace brenzo::core
