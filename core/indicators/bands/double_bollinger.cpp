/*
 * Puts two pairs of bands around one mean while keeping a single Bollinger window. That window
 * runs with the outer multiplier, so its upper and lower lines are used as they are, and the inner
 * pair is worked out from its standard deviation. Both update and batch advance the same window
 * and do the same arithmetic.
 */
#include "core/indicators/bands/double_bollinger.hpp"

#include <cmath>

#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/bands/bollinger_state.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<DoubleBollinger> DoubleBollinger::create(std::size_t period, double k_inner, double k_outer) {
    if (check_multiplier(k_inner) || check_multiplier(k_outer)) return CoreError::non_positive_multiplier();
    if (k_inner >= k_outer) return CoreError::invalid_period("double bollinger requires k_outer > k_inner");
    // Must come before the state is built, as its constructor allocates period values without
    // checking.
    if (Status e = check_period(period)) return *e;
    DoubleBollinger d;
    d.w = BollingerState(period, k_outer);
    d.k_inner = k_inner;
    return d;
}

std::optional<std::array<double, 5>> DoubleBollinger::update(double x) {
    auto b = bollinger_step(w, x);
    if (!b) return std::nullopt;
    // With mean 100, deviation 2, k_inner 1 and k_outer 2 the row is 104, 102, 100, 98, 96.
    const double d = (*b)[3] * k_inner;
    const double mid = (*b)[1];
    return std::array<double, 5>{(*b)[0], mid + d, mid, mid - d, (*b)[2]};
}

// The bands' batch a block of rows at a time, each block then read out. A
// row the step answers has a standard deviation (never NaN); the others are
// NaN throughout.
void DoubleBollinger::batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
    if (out_len != 5 * n) assertion_failed("batch output must hold five values per input", __FILE__, __LINE__);
    constexpr std::size_t BLOCK = 512;
    double rows[4 * BLOCK];
    for (std::size_t at = 0; at < n; at += BLOCK) {
        const std::size_t m = n - at < BLOCK ? n - at : BLOCK;
        // w carries its window from block to block, so warm-up happens once: 1100 inputs go
        // through as 512, 512 and 76.
        batch_bands(w, x + at, m, rows, 4 * m);
        double* o = out + 5 * at;
        for (std::size_t i = 0; i < m; ++i, o += 5) {
            const double* b = rows + 4 * i;
            if (std::isnan(b[3])) {
                o[0] = o[1] = o[2] = o[3] = o[4] = NO_VALUE;
                continue;
            }
            const double d = b[3] * k_inner;
            const double mid = b[1];
            o[0] = b[0];
            o[1] = mid + d;
            o[2] = mid;
            o[3] = mid - d;
            o[4] = b[2];
        }
    }
}

}  // namespace brenzo::core
