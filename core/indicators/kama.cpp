#include "core/indicators/kama.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> kama_step(KamaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.recent.full()) s.recent.pop_front();
    s.recent.push_back(x);
    if (!s.recent.full()) return std::nullopt;
    const Ring<double>& r = s.recent;
    double volatility = -0.0;
    for (std::size_t i = 1; i <= s.er_period; ++i) volatility = volatility + std::fabs(r[i] - r[i - 1]);
    const double er = volatility == 0.0 ? 0.0 : std::fabs(x - r[0]) / volatility;
    const double sc = (s.fast_sc - s.slow_sc) * er + s.slow_sc;
    const double sq = sc * sc;
    const double prev = s.value ? *s.value : r[0];
    const double v = sq * (x - prev) + prev;
    s.value = v;
    return v;
}

Result<Kama> Kama::create(std::size_t er_period, std::size_t fast, std::size_t slow) {
    if (er_period == 0 || fast == 0 || slow == 0) return CoreError::period_zero();
    if (fast >= slow) return CoreError::invalid_period("KAMA fast period must be strictly less than slow");
    // The window holds er_period + 1 values: that count must not wrap. Larger
    // windows than memory allows fail in the allocation (std::bad_alloc).
    if (er_period == std::numeric_limits<std::size_t>::max())
        return CoreError::invalid_period("KAMA er_period is too large");
    Kama k;
    k.state.recent = Ring<double>(er_period + 1);
    k.state.er_period = er_period;
    k.state.fast_sc = 2.0 / (static_cast<double>(fast) + 1.0);
    k.state.slow_sc = 2.0 / (static_cast<double>(slow) + 1.0);
    return k;
}

void Kama::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t m = state.er_period;
    // Short columns, or windows so long that copying them per block would
    // dominate, take the plain step loop.
    constexpr std::size_t BLOCK = 1024;
    if (n < 64 || m > BLOCK) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::optional<double> v = kama_step(state, in[i]);
            out[i] = v ? *v : NO_VALUE;
        }
        return;
    }
    // Blockwise: the held window followed by the block's finite inputs in one
    // contiguous buffer with their absolute changes; each output's volatility
    // is its own m changes summed in the step's order (formed for many outputs
    // side by side), then the recursion runs over the block.
    const std::size_t cap = m + 1 + BLOCK;
    std::vector<double> buf(cap), ad(cap), vol(BLOCK);
    std::vector<std::size_t> at(BLOCK);
    const double fs = state.fast_sc, ss = state.slow_sc;
    const double span = fs - ss;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t held = state.recent.size();
        for (std::size_t k = 0; k < held; ++k) buf[k] = state.recent[k];
        // Most blocks hold finite values only: copy them straight; otherwise
        // gather the finite ones and remember where each came from.
        const std::size_t i0 = i;
        const std::size_t end = n - i < BLOCK ? n : i + BLOCK;
        bool dense = true;
        ad[0] = 0.0;
        for (std::size_t k = 1; k < held; ++k) ad[k] = std::fabs(buf[k] - buf[k - 1]);
        double last = held ? buf[held - 1] : 0.0;
        for (std::size_t k = i0; k < end; ++k) {
            const double x = in[k];
            buf[held + (k - i0)] = x;
            ad[held + (k - i0)] = std::fabs(x - last);
            last = x;
            dense &= x - x == 0.0;  // finite
        }
        if (held == 0) ad[0] = 0.0;
        std::size_t len;
        if (dense) {
            len = held + (end - i0);
            i = end;
        } else {
            len = held;
            std::size_t taken = 0;
            for (; i < n && taken < BLOCK; ++i) {
                const double x = in[i];
                out[i] = NO_VALUE;
                if (!is_finite(x)) continue;
                buf[len++] = x;
                at[taken++] = i;
            }
        }
        if (!dense)
            for (std::size_t k = held > 0 ? held : 1; k < len; ++k) ad[k] = std::fabs(buf[k] - buf[k - 1]);
        // Position p in buf answers when p >= m; its window starts at p - m.
        const std::size_t first = held > m ? held : m;
        if (dense)
            for (std::size_t p = held; p < first && p < len; ++p) out[i0 + (p - held)] = NO_VALUE;
        if (len > first) {
            const std::size_t count = len - first;
            fast::ordered_window_sums(ad.data() + (first - m), m, count, vol.data());
            double prev = state.value ? *state.value : buf[first - m];
            auto run = [&](auto where) {
                for (std::size_t t = 0; t < count; ++t) {
                    const std::size_t p = first + t;
                    const double x = buf[p];
                    const double er = vol[t] == 0.0 ? 0.0 : std::fabs(x - buf[p - m]) / vol[t];
                    const double sc = span * er + ss;
                    prev = (sc * sc) * (x - prev) + prev;
                    out[where(p - held)] = prev;
                    // Bring the next block in while this one computes.
                    if (t % 8 == 0 && i + t < n) __builtin_prefetch(in + i + t);
                }
            };
            if (dense)
                run([&](std::size_t j) { return i0 + j; });
            else
                run([&](std::size_t j) { return at[j]; });
            state.value = prev;
        }
        // The window keeps the last m + 1 values seen.
        state.recent.clear();
        for (std::size_t k = len > m + 1 ? len - (m + 1) : 0; k < len; ++k) state.recent.push_back(buf[k]);
    }
}

}  // namespace brenzo::core
