/*
 * Computes the smoothed RSI and its trailing line for a whole column, in chunks that fit a stack
 * buffer. Each chunk first gets its RSI values, then goes row by row through `take_rsi` until the
 * bands exist, and from there through `steady_rows`. State is written back to the members after
 * each run, so a later chunk or a single `update` carries on from it.
 */
#include "core/indicators/oscillators/qqe.hpp"

#include "core/assert.hpp"

namespace brenzo::core {

// Rows [k, m) of the RSI values r once every stage holds a value: the three
// averages' seeded steps and the bands, the state in locals. Answers m.
std::size_t Qqe::steady_rows(const double* r, std::size_t k, std::size_t m, double* out) {
    const double a1 = rsi_ma_ema.alpha, d1 = rsi_ma_ema.one_minus_alpha;
    const double a2 = atr_rsi_ema.alpha, d2 = atr_rsi_ema.one_minus_alpha;
    const double a3 = ma_atr_rsi_ema.alpha, d3 = ma_atr_rsi_ema.one_minus_alpha;
    double e1 = rsi_ma_ema.value, e2 = atr_rsi_ema.value, e3 = ma_atr_rsi_ema.value;
    double p = *prev_rsi_ma;
    QqeBands b = *bands;
    bool answered = false;
    double last_ma = 0.0, last_trail = 0.0;
    for (; k < m; ++k) {
        double* o = out + 2 * k;
        o[0] = o[1] = NO_VALUE;
        const double x = r[k];
        if (!is_finite(x)) [[unlikely]]
            continue;
        // The same fused form as in `steady_step`, so that both roads round alike.
        e1 = std::fma(a1, x, d1 * e1);
        const double before = p;
        const double delta = e1 - p;
        p = e1;
        // The average and `p` have already moved on, as in `steady_step`; only the later stages
        // skip this row.
        if (!is_finite(delta)) [[unlikely]]
            continue;
        e2 = std::fma(a2, std::fabs(delta), d2 * e2);
        if (!is_finite(e2)) [[unlikely]]
            continue;
        e3 = std::fma(a3, e2, d3 * e3);
        // Only the bands are local: `band_step` also advances the members behind the tie test, so
        // rows must run once each and in order.
        const double trailing = band_step(b, before, e1, e3 * factor);
        o[0] = e1;
        o[1] = trailing;
        answered = true;
        last_ma = e1;
        last_trail = trailing;
    }
    rsi_ma_ema.value = e1;
    atr_rsi_ema.value = e2;
    ma_atr_rsi_ema.value = e3;
    prev_rsi_ma = p;
    bands = b;
    // If every row was skipped, the earlier output stands.
    if (answered) output = std::array<double, 2>{last_ma, last_trail};
    return m;
}

void Qqe::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    // The remainder test matters: for n = 3, a length of 7 would pass the division alone.
    BRZ_ASSERT(out_n / 2 == n && out_n % 2 == 0, "batch output must hold two values per input");
    constexpr std::size_t CHUNK = 1024;
    double r[CHUNK];
    for (std::size_t a = 0; a < n; a += CHUNK) {
        const std::size_t m = n - a < CHUNK ? n - a : CHUNK;
        rsi_batch(rsi, in + a, m, r, m);
        double* o = out + 2 * a;
        std::size_t k = 0;
        while (k < m) {
            if (ma_atr_rsi_ema.seeded && bands) {
                k = steady_rows(r, k, m, o);
                break;
            }
            const std::optional<std::array<double, 2>> v = take_rsi(r[k]);
            o[2 * k] = v ? (*v)[0] : NO_VALUE;
            o[2 * k + 1] = v ? (*v)[1] : NO_VALUE;
            ++k;
        }
    }
}

}  // namespace brenzo::core
