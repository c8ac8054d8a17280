#include "core/indicators/cycles/dc_phasor.hpp"

#include <array>
#include <cmath>

#include "core/assert.hpp"

namespace brenzo::core {

namespace {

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

DcPhase dc_phase(const RecentHistory<50>& smooth_history, double smoothed_period, std::size_t flat_run) {
    const std::uint64_t n = smooth_history.size();
    const std::size_t p = clamp_dc_period(saturating_u64(0.5 + smoothed_period), n);
    const std::span<const SinCos> row = dc_phasor_row(p);
    const std::size_t m = n < row.size() ? n : row.size();
    double real = 0.0, imag = 0.0;
    // Over a whole period (two values or more) of equal smoothed prices both
    // sums are 0, a period of sines and of cosines summing to 0; computed,
    // they would be rounding residues whose signs pick the quadrant.
    const bool flat = p >= 2 && flat_run >= p;
    if (!flat)
        for (std::size_t i = 0; i < m; ++i) {
            real = real + smooth_history[i] * row[i].sin;
            imag = imag + smooth_history[i] * row[i].cos;
        }
    double phase;
    if (std::fabs(imag) > 0.001) phase = std::atan(real / imag) * 57.29577951308232 + 90.0;
    else phase = real < 0.0 ? 0.0 : 180.0;
    phase = 360.0 / smoothed_period + phase;
    if (imag < 0.0) phase = phase + 180.0;
    if (phase > 315.0) phase = phase - 360.0;
    return {phase, p};
}

}  // namespace brenzo::core
