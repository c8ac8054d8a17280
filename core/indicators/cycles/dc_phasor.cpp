#include "core/indicators/cycles/dc_phasor.hpp"

#include <array>
#include <cmath>

#include "core/assert.hpp"

namespace brenzo::core {

namespace {

// 64 units of EPSILON of the sum of the magnitudes: above the rounding of a
// sum of at most 50 products and of the table's values.
constexpr double PHASE_RESIDUE = 64.0 * 2.220446049250313e-16;
constexpr double PHASE_IMAG_SHARE = 1e-5;

struct DcPhasorTable {
    std::array<SinCos, DC_PHASOR_PAIRS> pairs;
};

DcPhasorTable build_dc_phasor_table() {
    DcPhasorTable t{};
    std::size_t k = 0;
    for (std::size_t p = 0; p <= DC_PHASOR_MAX_PERIOD; ++p)
        for (std::size_t i = 0; i < p; ++i) {
            const double theta = ((2.0 * static_cast<double>(i)) * 3.141592653589793) / static_cast<double>(p);
            t.pairs[k++] = {std::sin(theta), std::cos(theta)};
        }
    return t;
}

// Built by the first caller; a concurrent first caller waits for it.
const DcPhasorTable& dc_phasor_table() {
    static const DcPhasorTable table = build_dc_phasor_table();
    return table;
}

// Saturating conversion to an unsigned integer: negative or NaN gives 0.
std::uint64_t saturating_u64(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

}  // namespace

std::span<const SinCos> dc_phasor_row(std::size_t p) {
    BRZ_ASSERT(p <= DC_PHASOR_MAX_PERIOD, "dc phasor row index must be at most 50");
    return std::span<const SinCos>(dc_phasor_table().pairs.data() + (p == 0 ? 0 : p * (p - 1) / 2), p);
}

std::uint64_t clamp_dc_period(std::uint64_t k, std::uint64_t n) {
    BRZ_ASSERT(n >= 1, "dc period bound must be at least 1");
    if (k < 1) return 1;
    return k > n ? n : k;
}

DcPhase dc_phase(const RecentHistory<50>& smooth_history, double smoothed_period) {
    const std::uint64_t n = smooth_history.size();
    const std::size_t p = clamp_dc_period(saturating_u64(0.5 + smoothed_period), n);
    const std::span<const SinCos> row = dc_phasor_row(p);
    const std::size_t m = n < row.size() ? n : row.size();
    const double* h = smooth_history.newest();
    double real = 0.0, imag = 0.0, size = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double v = h[i];
        real = real + v * row[i].sin;
        imag = imag + v * row[i].cos;
        size = size + std::fabs(v);
    }
    // A sum within the rounding bound of its terms (their sum's rounding and
    // the table's, which is absolute, on sines and cosines of at most 1) is a
    // residue of an exact 0: over a whole period of equal smoothed prices, or
    // of two alternating ones, both sums cancel. Its sign would pick the
    // quadrant.
    const double residue = PHASE_RESIDUE * size;
    if (std::fabs(real) <= residue) real = 0.0;
    if (std::fabs(imag) <= residue) imag = 0.0;
    // The arctangent is taken where imag is above 1e-5 of the mean magnitude
    // of the smoothed prices summed: 0.001 at a price of 100, the same in
    // any unit.
    double phase;
    if (std::fabs(imag) > PHASE_IMAG_SHARE * (size / static_cast<double>(m)))
        phase = std::atan(real / imag) * 57.29577951308232 + 90.0;
    else phase = real < 0.0 ? 0.0 : 180.0;
    phase = 360.0 / smoothed_period + phase;
    if (imag < 0.0) phase = phase + 180.0;
    if (phase > 315.0) phase = phase - 360.0;
    return {phase, p};
}

}  // namespace brenzo::core
