#include "core/indicators/volume/mfi.hpp"

#include <cmath>
#include <cstdint>

#include "core/fast/dispatch.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

// The whole-column routine once the window is full: chunks of rows, each in
// passes while it is in cache. (1) The typical prices and the chunk's
// largest price magnitude, a kernel's vector pass with the rules folded in; a chunk
// it cannot vouch for is searched row by row and cut at its first bad row.
// (2) The flows, a vector pass into a ring of the last rows on the stack,
// with a code per row of which flows are nonzero. A row whose typical price
// moved by more than a bound of every row's tie bound (the chunk's largest
// price, below) is decided by the sign of the move, as the tie test would;
// the rare rows that moved less (a tie, or nearly) are decided again by the
// tie test itself after the pass. (3) The running sums, with the nonzero
// entries of each window counted from the codes (a window without one sums
// to exactly zero): a rebuild does not depend on the sum before it, so LANES
// whole stretches from a rebuild to the next run side by side, the rest one
// row after another. (4) The index, a kernel's vector pass. The state's rings are
// read once at the start and written once at the end. Hand-fused: the passes
// outrun the row loop (benchmarks/bench_volume.py).
constexpr std::size_t CHUNK = 512;
constexpr std::size_t STAGE = 2048;  // rows of flows kept: a chunk and a window
constexpr std::size_t MASK = STAGE - 1;
constexpr std::size_t LANES = 4;  // stretches run side by side (z0 .. z3 below)
// A row's code: 1 for a nonzero positive flow plus this for a negative one,
// so that a sum of codes counts both sides at once.
constexpr std::uint64_t DOWN_ONE = std::uint64_t{1} << 32;
constexpr std::uint64_t UP_COUNT = DOWN_ONE - 1;

// 1 when x is not zero (of either sign), else 0: a bit other than the sign
// is set. In integer arithmetic, so that the pass below vectorises.
[[gnu::always_inline]] inline std::uint64_t nonzero(double x) {
    const std::uint64_t u = bits_of(x) << 1;
    return (u | (std::uint64_t{0} - u)) >> 63;
}

// Rows [0, m): the positive and negative flows from tp (tp[k] the previous
// typical price of row k, tp[k + 1] its own) by the sign of the move, and
// the rows' codes; true when every move is beyond `tie` (typical_price_chunk_tie), where
// the sign decides as the tie test does.
[[gnu::optimize("vect-cost-model=dynamic")]] bool flow_pass(const double* __restrict tp,
                                                            const double* __restrict v, std::size_t m,
                                                            double tie, double* __restrict up,
                                                            double* __restrict down,
                                                            std::uint64_t* __restrict code) {
    std::uint64_t beyond = ~std::uint64_t{0};
    for (std::size_t k = 0; k < m; ++k) {
        const double prev = tp[k], cur = tp[k + 1], raw = v[k] * cur;
        const double move = cur - prev;
        const double x = move > 0.0 ? raw : 0.0;
        const double y = move < 0.0 ? raw : 0.0;
        // The sign bit is set where the move is beyond the bound (or NaN,
        // where the sign and the tie test answer alike).
        beyond &= bits_of(tie - std::fabs(move));
        up[k] = x;
        down[k] = y;
        code[k] = nonzero(x) + (nonzero(y) << 32);
    }
    return (beyond >> 63) != 0;
}

bool row_ok(double h, double l, double c, double v) { return !candle_check(c, h, l, c, v); }

// The window's entries become the stage's rows [end - p, end).
void store_window(WindowSum& w, const double* stage, std::size_t end) {
    const std::size_t p = w.period();
    w.values.clear();
    w.nonzero = 0;
    for (std::size_t r = end - p; r < end; ++r) {
        const double x = stage[r & MASK];
        w.values.push_back(x);
        w.nonzero += x != 0.0;
    }
}

// The two running sums and the count of nonzero entries of their windows.
struct Sums {
    double up, down;
    std::uint64_t count;
    // A side whose window holds no nonzero entry sums to exactly zero.
    [[gnu::always_inline]] void settle() {
        if ((count & UP_COUNT) == 0) up = 0.0;
        if ((count >> 32) == 0) down = 0.0;
    }
};

struct Stage {
    double up[STAGE], down[STAGE];
    std::uint64_t code[STAGE];

    // The window ending at stage row s, summed exactly, oldest first; with
    // `count`, its nonzero entries counted too.
    template <bool count = false>
    [[gnu::always_inline]] void rebuild(Sums& z, std::size_t s, std::size_t p) const {
        double u = -0.0, d = -0.0;
        std::uint64_t k = 0;
        for (std::size_t w = s + 1 - p; w <= s; ++w) {
            u = u + up[w & MASK];
            d = d + down[w & MASK];
            if constexpr (count) k += code[w & MASK];
        }
        z.up = u;
        z.down = d;
        if constexpr (count) z.count = k;
    }
    // The rows [0, m) of a chunk from stage row s0 whose moves are within
    // the tie test's bounds, decided by the tie test (`before` the bound of
    // tp[0]); beyond them the sign has decided as it does. A move beyond
    // `tie` (a bound of any two neighbours' bounds, flow_pass's) is beyond
    // them: such rows are passed over without their bounds.
    [[gnu::noinline]] void tie_rows(const double* h, const double* l, const double* c, const double* v,
                                    const double* tp, std::size_t m, std::size_t s0, double before, double tie) {
        for (std::size_t k = 0; k < m; ++k) {
            const double prev = tp[k], cur = tp[k + 1];
            if (std::fabs(cur - prev) > tie) [[likely]] continue;
            const double pb = k == 0 ? before : typical_price_bound(h[k - 1], l[k - 1], c[k - 1]);
            const double cb = typical_price_bound(h[k], l[k], c[k]);
            if (!(std::fabs(cur - prev) > pb + cb)) {
                const double raw = v[k] * cur;
                const double x = rises_beyond(prev, pb, cur, cb) ? raw : 0.0;
                const double y = falls_beyond(prev, pb, cur, cb) ? raw : 0.0;
                const std::size_t r = (s0 + k) & MASK;
                up[r] = x;
                down[r] = y;
                code[r] = nonzero(x) + (nonzero(y) << 32);
            }
        }
    }
    // The running step of stage row s; a side a spike has left is summed
    // again at once, as WindowSum's append does.
    [[gnu::always_inline]] void advance(Sums& z, std::size_t s, std::size_t p) const {
        const std::size_t old = (s - p) & MASK, now = s & MASK;
        z.up = up[now] + (z.up - up[old]);
        z.down = down[now] + (z.down - down[old]);
        z.count = (z.count + code[now]) - code[old];
        if ((spike_left(up[old], z.up) | spike_left(down[old], z.down)) && p > 1) [[unlikely]]
            spike_resum(z, s, p, old);
    }
    [[gnu::cold, gnu::noinline]] void spike_resum(Sums& z, std::size_t s, std::size_t p, std::size_t old) const {
        const bool u = spike_left(up[old], z.up), d = spike_left(down[old], z.down);
        Sums r = z;
        rebuild(r, s, p);
        if (u) z.up = r.up;
        if (d) z.down = r.down;
    }
};

}  // namespace

Status Mfi::batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n, out_len);
    const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data(), *v = cols[3].data();
    const std::size_t p = period();
    auto row = [&](std::size_t i) -> Status {
        if (Status e = candle_check(c[i], h[i], l[i], c[i], v[i])) return e;
        const std::optional<double> r = update(Candle{c[i], h[i], l[i], c[i], v[i], 0});
        out[i] = r ? *r : NO_VALUE;
        return std::nullopt;
    };
    std::size_t i = 0;
    // Warm-up rows, and windows too long for the stage, row by row.
    for (; i < n && (!prev_typical || !positive.full() || p > STAGE - CHUNK); ++i)
        if (Status e = row(i)) return e;
    if (i == n) return std::nullopt;

    // Stage rows are numbered from `base`, so that the window before row i
    // is rows [0, p) and no index wraps below zero.
    const std::size_t base = i - p;
    auto at = [&](std::size_t r) { return r - base; };
    Stage st;
    Sums z{positive.sum, negative.sum, 0};
    for (std::size_t k = 0; k < p; ++k) {
        const double x = positive.values[k], y = negative.values[k];
        st.up[k] = x;
        st.down[k] = y;
        st.code[k] = nonzero(x) + (nonzero(y) << 32);
        z.count += st.code[k];
    }
    std::size_t since = since_rebuild;
    double tp[CHUNK + 1], neg[CHUNK];
    tp[0] = *prev_typical;
    double before = prev_bound;  // the tie bound of tp[0]
    Status error;
    std::size_t end = n;

    for (std::size_t a = i; a < n; a += CHUNK) {
        std::size_t m = n - a < CHUNK ? n - a : CHUNK;
        double largest;
        const bool vouched = fast::mfi_typical(h + a, l + a, c + a, v + a, m, tp + 1, &largest);
        if (!vouched) {
            for (std::size_t k = 0; k < m; ++k)
                if (!row_ok(h[a + k], l[a + k], c[a + k], v[a + k])) {
                    error = candle_check(c[a + k], h[a + k], l[a + k], c[a + k], v[a + k]);
                    m = k;
                    break;
                }
        }
        const std::size_t s0 = at(a);
        // The flows into the ring, in two pieces where the chunk wraps it;
        // the tie test decides again the rows the signs may not (every row
        // of a chunk with a bad row).
        const double tie = vouched ? typical_price_chunk_tie(largest, before) : INFINITY;
        bool beyond = true;
        for (std::size_t k = 0; k < m;) {
            const std::size_t pos = (s0 + k) & MASK, len = m - k < STAGE - pos ? m - k : STAGE - pos;
            beyond &= flow_pass(tp + k, v + a + k, len, tie, st.up + pos, st.down + pos, st.code + pos);
            k += len;
        }
        if (!beyond) [[unlikely]]
            st.tie_rows(h + a, l + a, c + a, v + a, tp, m, s0, before, tie);
        if (m > 0) before = typical_price_bound(h[a + m - 1], l[a + m - 1], c[a + m - 1]);
        // A row's sums. For every eight rows summed the next eight rows of
        // the next chunk's columns are asked for, so that they arrive while
        // this chunk's sums run (passes over a chunk at a time keep the
        // processor's own prefetch from running ahead).
        const std::size_t ahead = n - a > 2 * CHUNK ? CHUNK : 0;
        std::size_t asked = a + ahead;
        auto ask = [&] {
            __builtin_prefetch(h + asked);
            __builtin_prefetch(l + asked);
            __builtin_prefetch(c + asked);
            __builtin_prefetch(v + asked);
            asked += 8;
        };
        auto put = [&](const Sums& y, std::size_t k) {
            out[a + k] = y.up;
            neg[k] = y.down;
        };
        // Row k of the chunk after the sums of row k - 1, one at a time.
        auto one_row = [&](std::size_t k) __attribute__((always_inline)) {
            const std::size_t s = s0 + k;
            st.advance(z, s, p);
            if (++since >= p) {
                st.rebuild(z, s, p);
                since = 0;
            }
            z.settle();
            put(z, k);
            if ((k & 7) == 0) ask();
        };
        std::size_t k = 0;
        for (; k < m && since + 1 != p; ++k) one_row(k);
        // Whole stretches from a rebuild row (since is p - 1 before one and
        // after the stretch's last row), LANES of them side by side: each
        // lane starts from its window, summed and counted.
        for (; k + LANES * p <= m; k += LANES * p) {
            Sums z0, z1, z2, z3;
            auto first = [&](Sums& y, std::size_t r) {
                st.rebuild<true>(y, s0 + r, p);
                y.settle();
                put(y, r);
            };
            auto next = [&](Sums& y, std::size_t r) {
                st.advance(y, s0 + r, p);
                y.settle();
                put(y, r);
            };
            first(z0, k);
            first(z1, k + p);
            first(z2, k + 2 * p);
            first(z3, k + 3 * p);
            for (std::size_t t = 1; t < p; ++t) {
                if (t & 1) ask();
                next(z0, k + t);
                next(z1, k + p + t);
                next(z2, k + 2 * p + t);
                next(z3, k + 3 * p + t);
            }
            z = z3;
        }
        for (; k < m; ++k) one_row(k);
        fast::mfi_index(out + a, neg, m);
        if (m > 0) {
            tp[0] = tp[m];
        }
        if (error) {
            end = a + m;  // the state ends before the bad row
            break;
        }
    }

    prev_typical = tp[0];
    prev_bound = before;
    positive.sum = z.up;
    negative.sum = z.down;
    since_rebuild = since;
    store_window(positive, st.up, at(end));
    store_window(negative, st.down, at(end));
    return error;
}

}  // namespace brenzo::core
