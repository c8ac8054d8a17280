// The dominant-cycle phasor table and the phase of the dominant cycle. The
// table holds one full sine and cosine period for every whole period 0 to 50;
// it is built once per process, on first use, and only read afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/indicators/cycles/hilbert_core.hpp"

namespace brenzo::core {

struct SinCos {
    double sin;
    double cos;
};

inline constexpr std::size_t DC_PHASOR_MAX_PERIOD = 50;
// Row p holds p pairs; rows 0 to 50 together hold 50 * 51 / 2.
inline constexpr std::size_t DC_PHASOR_PAIRS = DC_PHASOR_MAX_PERIOD * (DC_PHASOR_MAX_PERIOD + 1) / 2;

// Row p (at most 50): pair i is (sin t, cos t) with t = ((2 i) pi) / p.
std::span<const SinCos> dc_phasor_row(std::size_t p);

// k limited to [1, n]; n is at least 1.
std::uint64_t clamp_dc_period(std::uint64_t k, std::uint64_t n);

struct DcPhase {
    double degrees;
    std::size_t period;  // the rounded period the sums ran over
};

// The phase in degrees of the held smoothed prices (newest first) against
// one period of the rounded smoothed period, corrected for lag and quadrant.
// The history holds at least one value. Its thresholds are relative to the
// smoothed prices summed, so that the phase does not depend on the unit.
DcPhase dc_phase(const RecentHistory<50>& smooth_history, double smoothed_period);

}  // namespace brenzo::core
