// The vectorised kernels as one table per instruction set. Each kernel is
// written once (core/fast/kernels/*.inc) against a small vector layer
// (core/fast/<set>/vector.inc), and compiled once per set in that set's own
// unit (core/fast/<set>/kernels.cpp, with that set's compiler flags), which
// fills the set's table (core/fast/kernels/unit.inc). The vectors of every
// layer (two, four and eight lanes) give the same bits lane for lane, so
// every set answers exactly what the scalar set answers. One policy, by
// CpuLevel, picks the table for the process (core/fast/dispatch.cpp; the
// entry points of core/fast/dispatch.hpp call it). The entries are grouped
// by the roads that call them: the whole-column bodies first, then the exact
// column roads of batch and the judged bodies of batch_fast, family by
// family.
//
// Sets: `scalar` (plain C++, any processor), and on x86-64 `sse2` (the
// baseline), `avx2` (AVX2 + FMA) and `avx512` (AVX-512F); BRENZO_X86_KERNELS
// says whether the x86 sets are built.
#pragma once
#include <cstddef>
#include <span>

#include "core/cpu.hpp"

namespace brenzo::core::fast {

// The run records of the steady-run kernels (the last entries of Kernels):
// a class's running state as the kernels carry it through a block of rows.

// One weighted window in a steady run, every value it holds already taken:
// its weighted and plain sums, its period and weight total, and m, the rows
// since its last exact re-sum (laps * period + head); the re-sum falls on the
// row that brings m to `cycle` (16 periods).
struct WmaLanes {
    double ws, sum;
    std::size_t m, cycle, p;
    double pf, den;
};

// One running mean in a steady run: its sum, m (values since its last
// re-sum) and `cycle` (16 periods) as above.
struct MeanLanes {
    double sum;
    std::size_t m, cycle, p;
    double pf;
};

// A window over a derived series, whose values a run keeps on a tape: a ring
// of mask + 1 slots (a multiple of four) where value k of the window's
// sequence sits at slot (k + off) & mask, (p + off) a multiple of four, and
// four more slots that repeat the first four. Values 0 .. p - 1 are the
// window's contents when the run began, oldest first, then the series'
// values in order; `taken` (a multiple of four) counts those, so the window
// holds values taken .. taken + p - 1.
struct Tape {
    double* slots;
    std::size_t mask, off, taken;
};

// HMA: the half and full windows over the input column (the value a window
// drops at row i is x[i - p]), the root window over the raw series on a tape.
struct HmaRun {
    WmaLanes half, full, root;
    Tape raw;
};

// TRIMA: the first mean over the input column, the second over the first
// one's values on a tape.
struct TrimaRun {
    MeanLanes one, two;
    Tape mid;
};

// StdDev: the window over the input column of the anchored sums s1 and s2
// (about `anchor`), rebuilt every p rows, and the streaming step's guard: the
// floor under the spread, the last value and the count of equal values in a
// row ending with it (at most p + 1), whether the last rebuild lost the
// spread; `since` counts the values since the last rebuild; nt is p times
// the guard's tolerance.
struct StdDevRun {
    double anchor, s1, s2, floor, last;
    std::size_t run, since, p;
    double pf, nt;
    bool idle;
};

// The directional-movement chain over high, low and close columns: the
// previous bar's high, low and close, the Wilder sums of +DM, -DM and the true
// range (a directional indicator keeps its movement's in sp), ADX and the
// period as a float.
struct DmRun {
    double ph, pl, pc;
    double sp, sm, st;
    double adx;
    double nf;
};

// NATR: the seeded ATR's value and constants and the previous close.
struct NatrRun {
    double value, n_minus_1, recip, pc;
};

// The chunks and scratch of the vectorised TRIMA: the second mean in chunks
// of whole laps (16 periods each), at least 2048 outputs; the first one's
// recent values in a window.
inline std::size_t trima_fast_chunk(std::size_t b) {
    const std::size_t lap = 16 * b;
    return (2048 + lap - 1) / lap * lap;
}
inline std::size_t trima_fast_room(std::size_t a, std::size_t b) { return trima_fast_chunk(b) + b + 16 * a + 8; }

struct Kernels {
    const char* name;
    // The lowest CpuLevel that can run the set.
    CpuLevel needs;
    // std::fma is the processor's instruction in this set (otherwise the
    // library's, with the same correctly rounded result).
    bool fused_fma;

    // Simple moving average: writes out[p-1 .. n-1] (n >= p >= 1); the window
    // sum is re-summed from the input every 16 * p outputs, each output is
    // S * (1/p).
    void (*sma)(const double* x, std::size_t n, std::size_t p, double* out);

    // |x| <= bound for every value (NaN fails).
    bool (*bounded)(const double* x, std::size_t n, double bound);

    // Column validators (see core/ohlcv.hpp).
    bool (*hlc_valid)(const double* h, const double* l, const double* c, std::size_t n);
    bool (*ohlcv_within)(const double* o, const double* h, const double* l, const double* c, const double* v,
                         std::size_t n, double bound);

    // Weighted moving average (n >= p >= 1): NaN at out[0 .. p-2], then
    // out[p-1 .. n-1] = m * W with m = 1 / (p (p + 1) / 2), W advanced by the
    // plain window sums; both sums are re-summed from the input every 16 * p
    // outputs.
    void (*wma)(const double* x, std::size_t n, std::size_t p, double* out);

    // Bollinger bands over x[0 .. len) with window n (1 <= n <= len): rows of
    // (upper, middle, lower, stddev) into out[4 * i ..], NaN rows before
    // n - 1. The window sums run lap by lap (n positions) as prefix sums in u
    // (room for 2n values) and are re-centred or recomputed exactly between
    // laps.
    void (*bollinger)(const double* x, std::size_t len, std::size_t n, double multiplier, double* u,
                      double* out);
    // Read-out of m rows: row i of out becomes (upper, middle, lower, stddev)
    // from the sums s1[i], s2[i] about the anchor k[i], with m1 = s1 / n,
    // var = s2 / n - m1 * m1 (0 when not positive), mean = k + m1,
    // sd = sqrt(var), w = mult * sd; every operation correctly rounded.
    // `stream` asks for stores that bypass the caches (when out is 16-byte
    // aligned); `fence` orders them before the call returns.
    void (*bollinger_rows)(const double* s1, const double* s2, const double* k, std::size_t m, double n,
                           double multiplier, double* out, bool stream, bool fence);

    // Average true range after the seed: for rows i in [start, n)
    // (start >= 1), y = lambda * y + coef * tr(i), tr against close[i - 1],
    // in blocks of 512 rows whose true ranges go to a stack block first, then
    // groups of eight rows by powers of lambda. No fused multiply-add. `y`
    // enters as the seed (row start - 1); answers the last value.
    double (*atr)(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                  double coef, double lambda, double y, double* out);
    // `atr` with the judging of the rows fused in: each block of 512 rows is
    // first tested (every high, low and close within +-bound,
    // low <= close <= high) while its true ranges are formed, and only a block
    // that passes is computed. Answers the first row of the first block that
    // fails (n when none does); *y enters as the seed and leaves as the value
    // of the row before.
    std::size_t (*atr_judged)(const double* h, const double* l, const double* c, std::size_t start,
                              std::size_t n, double coef, double lambda, double bound, double* y, double* out);
    // Exact average true range after the seed: for rows i in [start, n)
    // (start >= 1), v = fma(v, n_minus_1, tr(i)) * recip; inputs finite. Bit
    // for bit the streaming step. Answers the last value.
    double (*atr_exact)(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                        double n_minus_1, double recip, double v, double* out);
    // `atr_exact` with each row judged before it is taken (finite high and
    // low, low <= close <= high): answers the first failing row (n when none
    // fails); *v enters as the seed and leaves as the value of the row before.
    std::size_t (*atr_exact_judged)(const double* h, const double* l, const double* c, std::size_t start,
                                    std::size_t n, double n_minus_1, double recip, double* v, double* out);

    // Rolling population skewness over x[0 .. n) with window p (n >= p >= 3,
    // values within the kernel bound): NaN at out[0 .. p-2], then laps of p
    // outputs from prefix sums of (x - Z), (x - Z)^2, (x - Z)^3 of the
    // incoming minus the outgoing value, re-centred between laps and summed
    // afresh every 16 laps (every lap below p = 16); each output
    // (2 m1^3 + (m3 - 3 m2 m1)) / (var sqrt(var)), 0 for var <= 0, moments by
    // 1/p. A window whose spread falls below `tol` times the largest S2
    // since the last fresh sums restarts its lap from fresh sums; a flat
    // window answers 0. u holds 3p values.
    void (*skewness)(const double* x, std::size_t n, std::size_t p, double tol, double* u, double* out);
    // Rolling product-moment correlation of a and b (n >= p >= 2, values
    // within the kernel bound), laps and guard as `skewness` over the five
    // co-moment sums; each output the covariance over the root of the
    // variance product (the product of the roots where it overflows or is
    // subnormal), 0 when either variance is not positive, clamped to [-1, 1].
    // u holds 5p values.
    void (*pearson)(const double* a, const double* b, std::size_t n, std::size_t p, double tol, double* u,
                    double* out);
    // Chaikin oscillator rows [0, n) of high, low, close, volume once both
    // averages are seeded; state = {line, fast, slow} in and out.
    // Exact: line = flow + line (the streaming step's flow); a line that is
    // not finite gives NaN and leaves the averages; otherwise each average
    // fma(a, line, (1 - a) * E), coef = {a_f, 1 - a_f, a_s, 1 - a_s}, and
    // out = fast - slow. Bit for bit the streaming step.
    void (*chaikin_exact)(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                          const double* coef, double* state, double* out);
    // Sliding-window extremes (core/fast/kernels/window_extremes.inc): for t
    // in [0, count), out[t] = the largest (`highest`) or smallest value of
    // x[t .. t + w - 1]; x holds count + w - 1 values, none NaN, w >= 1. Of
    // values that compare equal (+0.0 and -0.0), the bits are the newest's
    // (`newest`) or the oldest's.
    void (*window_extremes)(const double* x, std::size_t count, std::size_t w, bool highest, bool newest,
                            double* out);
    // The same windows: pos[t] = the place of the extreme from the window's
    // oldest value (0 .. w - 1), the newest or the oldest of equal values.
    void (*window_extreme_places)(const double* x, std::size_t count, std::size_t w, bool highest, bool newest,
                                  double* pos);
    // Rows of the range oscillators over the windows wh and wl (n + w - 1
    // values each, the window of row t from t, as `window_extremes` reads
    // them) with the window's highest high and lowest low (of equal values
    // the newest), the rows' candle rules judged on the way (finite high and
    // low, low <= close <= high); answers whether every row passes. hh and ll
    // are n values of room.
    // Williams %R: out = -50 where hh - ll is 0, else ((hh - c) * -100) / (hh - ll).
    bool (*williams_r_windows)(const double* wh, const double* wl, std::size_t w, const double* h,
                               const double* l, const double* c, std::size_t n, double* hh, double* ll,
                               double* out);
    // %K: k = 50 where hh - ll is 0, else ((c - ll) * 100) / (hh - ll).
    bool (*stochastic_k_windows)(const double* wh, const double* wl, std::size_t w, const double* h,
                                 const double* l, const double* c, std::size_t n, double* hh, double* ll,
                                 double* k);
    // Donchian rows (hh, midpoint, ll) into out (3 n values), of equal
    // extremes the oldest, the midpoint (hh + ll) * 0.5 or, when either
    // magnitude exceeds half the largest double, hh * 0.5 + ll * 0.5; the
    // rows' rules judged on the way (finite high and low, low <= high).
    bool (*donchian_windows)(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                             std::size_t n, double* hh, double* ll, double* out);
    // ----- exact column roads of SMA, EMA, the rate-of-change family, CMO
    // and TRIX, and the judged fast bodies of SMA and EMA -----
    // Each exact road works in blocks of 512 rows, judges a block in the same
    // pass and answers the rows done: it stops before the first block that
    // fails (its outputs then scrap), so the caller can take that block
    // through the streaming step. Every value is bit for bit the step's.

    // Running window sum: s = x[i] + (s - old[i]), out[i] = s / pf; a block
    // after which s is not finite fails. *sum in and out.
    std::size_t (*sma_exact)(const double* x, const double* old, std::size_t n, double pf, double* sum,
                             double* out);
    // Exponential average: y = fma(alpha, x[i], d * y); a block after which y
    // is not finite fails. *y in and out.
    std::size_t (*ema_exact)(const double* x, std::size_t n, double alpha, double d, double* y, double* out);
    // x[i] against base[i]: kind 0 ((x - b) / b) * 100, 1 (x - b) / b, 2 x / b,
    // 3 (x / b) * 100 (each +0.0 for a zero base), 4 x - b; a block holding a
    // non-finite x fails.
    std::size_t (*rate_of_change)(int kind, const double* x, const double* base, std::size_t n, double* out);
    // CMO with the changes taken from the column (x readable from x[-p - 1]):
    // g = (g - old gain) + gain, l likewise, out = ((g - l) * 100) / (g + l)
    // or +0.0; a block after which g or l is not finite (a NaN or an infinity
    // in x reaches both) fails. *g, *l in and out.
    std::size_t (*cmo_exact)(const double* x, std::size_t n, std::size_t p, double* g, double* l, double* out);
    // TRIX once the previous triple average q exists: the three fused
    // averages, out = ((e3 - q) * 100) / q or +0.0; a block after which e1 or
    // e2 is not finite fails. state = {e1, e2, e3, q} in and out.
    std::size_t (*trix_exact)(const double* x, std::size_t n, double alpha, double oma, double* state,
                              double* out);
    // `sma` with every value judged against bound in the same pass; false at
    // the first block that fails (the outputs then scrap).
    bool (*sma_bounded)(const double* x, std::size_t n, std::size_t p, double bound, double* out);
    // The exponential recursion after the seed (y enters as row start - 1)
    // for rows [start, n), every value of x[0 .. n) judged against bound in
    // the same pass: eight rows at a time as two four-row vectors on two
    // interleaved chains, Y = (W4 + d^4 W4') + d^8 Y'' with W4 = V + d^2 V(-2),
    // V = alpha X + (alpha d) X(-1) (X(-k), V(-k): the rows k back); no fused
    // multiply-add. False at the first block that fails (the outputs
    // then scrap); otherwise *y leaves as the last value.
    bool (*ema_bounded)(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound,
                        double* y, double* out);
    // The later rows on the same windows, of equal extremes the newest, each
    // judging its rows' rules on the way (as above: with a close, finite high
    // and low and low <= close <= high; without, finite and low <= high) and
    // answering whether every row passes. hh and ll are n values of room.
    // Stop lines a distance d = a[t] * multiplier from the extremes: hh - d
    // and ll + d, as rows of two at hi when lo is null, else as two columns.
    bool (*stop_windows)(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                         const double* c, const double* a, double multiplier, std::size_t n, double* hh,
                         double* ll, double* hi, double* lo);
    // Rows (ll, hh) into out (2 n values).
    bool (*donchian_stop_windows)(const double* wh, const double* wl, std::size_t w, const double* h,
                                  const double* l, std::size_t n, double* hh, double* ll, double* out);
    // Rows of nine levels k * ((hh - ll) * 0.125) + ll for k = 8 .. 0 (9 n
    // values); where hh - ll overflows, (k * ((hh * 0.125 - ll * 0.125) *
    // 0.5) + ll * 0.5) * 2.
    bool (*murrey_windows)(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                           std::size_t n, double* hh, double* ll, double* out);
    // Over a run x of finite values (n + w - 1, the window of row t from t),
    // of equal extremes the oldest: the midpoint of the window's largest and
    // smallest value as donchian_windows forms it; and the window's newest
    // value x scaled, (x - ll) / (hh - ll), 0.5 where hh - ll is not positive,
    // (x * 0.5 - ll * 0.5) / (hh * 0.5 - ll * 0.5) where it overflows.
    void (*midpoint_windows)(const double* x, std::size_t w, std::size_t n, double* hh, double* ll, double* out);
    void (*min_max_windows)(const double* x, std::size_t w, std::size_t n, double* hh, double* ll, double* out);
    // ----- exact column roads of DEMA, TEMA, T3, RSI and KAMA -----
    // Each works as the roads above: blocks of 512 rows, each judged in the
    // same pass, the rows done answered; every value bit for bit the step's.

    // DEMA once both averages are seeded: e1 = fma(alpha, x, oma * e1),
    // e2 = fma(alpha, e1, oma * e2), out = (e1 + e1) - e2; a block after
    // which e1 is not finite fails. state = {e1, e2} in and out.
    std::size_t (*dema_judged)(const double* x, std::size_t n, double alpha, double oma, double* state,
                               double* out);
    // TEMA likewise with e3 after e2, out = (e1 * 3 - e2 * 3) + e3; a block
    // after which e2 is not finite fails. state = {e1, e2, e3}.
    std::size_t (*tema_judged)(const double* x, std::size_t n, double alpha, double oma, double* state,
                               double* out);
    // T3 once its six averages are seeded: v[k] = fma(alpha, in, oma * v[k])
    // down the chain, out = ((c[1] v5 + c[0] v6) + c[2] v4) + c[3] v3; a
    // block after which v5 is not finite fails. v = the six values in and out.
    std::size_t (*t3_judged)(const double* x, std::size_t n, double alpha, double oma, const double* c, double* v,
                             double* out);
    // RSI once seeded, x readable from x[-1], the previous input: the exact
    // Wilder averages of the changes, out = (g * 100) / (g + l) or 50; a
    // block after which g or l is not finite fails. state = {g, l}.
    std::size_t (*rsi_judged)(const double* x, std::size_t n, double pm1, double inv, double* state, double* out);
    // KAMA once its average exists, x readable from x[-w]: each row's factor
    // sq from its window of w + 1 values (w absolute changes summed oldest
    // first from -0.0, er, sc = span * er + slow, sq = sc * sc), then
    // v = sq * (x - v) + v; a block after which v is not finite fails. *v in
    // and out.
    std::size_t (*kama_judged)(const double* x, std::size_t n, std::size_t w, double span, double slow, double* v,
                               double* out);
    // The fast bodies of DEMA, TEMA and RSI after their seeds, rows
    // [start, n), every value of x[0, n) judged against the bound in the same
    // pass (false at the first test that fails, the outputs then scrap; the
    // averages in and out). Each recursion y = a u + d y in the form of
    // `ema_bounded`: rows start .. start + 7 one at a time, then eight rows at
    // a time, V = a U + (a d) U(-1), W4 = V + d^2 V(-2),
    // Y = (W4 + d^4 W4') + d^8 Y'', the last rows one at a time; no fused
    // multiply-add. DEMA and TEMA chain their stages (each over the values of
    // the one before), out = 2 e1 - e2, resp. (e1 * 3 - e2 * 3) + e3. RSI
    // (start >= 2) runs a = k * change + r * a over the gains and losses of
    // the changes from the row before, out = (g * 100) / (g + l) or 50.
    bool (*dema_bounded)(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound,
                         double* e1, double* e2, double* out);
    bool (*tema_bounded)(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound,
                         double* e1, double* e2, double* e3, double* out);
    bool (*rsi_bounded)(const double* x, std::size_t start, std::size_t n, double r, double k, double bound,
                        double* avg_gain, double* avg_loss, double* out);
    // The exact lap path of the anchored windows (core/fast/kernels/laps.inc
    // says how): eight laps between scheduled rebuilds side by side, every
    // value bit for bit the streaming step's. x[0] follows a scheduled
    // rebuild, x[-p .. 0) is its window; each call takes whole groups of 8p
    // values while they are judged and the step's guard would not act, and
    // answers how many it took. `state` holds the window after that rebuild,
    // in and out; u holds lap_scratch(p) values; 2 <= p <= LAP_MAX_PERIOD.
    // Moment sums (Variance): state = {K, s1, s2, floor, run}, out the
    // population variances.
    std::size_t (*moment_laps)(const double* x, std::size_t n, std::size_t p, double tol, double* state, double* u,
                               double* out);
    // Regression window: fit = {sum x, denominator}, state = {K, sy, sxy, syy,
    // floor, run}; out the readout: 0 the end point, 1 the forecast, 2 the
    // slope, 3 the intercept, 4 r squared.
    std::size_t (*regression_laps)(const double* x, std::size_t n, std::size_t p, double tol, int readout,
                                   const double* fit, double* state, double* u, double* out);
    // Co-moment window of the pairs (a[i], b[i]): state = {Ka, Kb, sa, sb,
    // saa, sbb, sab, floor a, floor b, run a, run b}, u twice lap_scratch(p);
    // out the readout: 0 the correlation, 1 the slope of a on b, 2 the
    // covariance.
    std::size_t (*co_moment_laps)(const double* a, const double* b, std::size_t n, std::size_t p, double tol,
                                  int readout, double* state, double* u, double* out);
    // chaikin_exact judging each row on the way as a candle with the close
    // as its open; false, with state as it came in, at a row that is not.
    bool (*chaikin_exact_judged)(const double* h, const double* l, const double* c, const double* v,
                                 std::size_t n, const double* coef, double* state, double* out);
    // The fast rows of the oscillator (batch_fast) for bars within `bound`:
    // blocks of 512 rows, the line in groups of eight as prefix sums of two
    // halves, each average by the blocked recurrence with w = 1 - a
    // (alpha = {a_f, a_s}), the last n mod 8 rows one at a time; no fused
    // multiply-add. Each bar is judged on the way as a candle with the close
    // as its open within `bound`; false, with state as it came in, at one
    // that is not.
    bool (*chaikin_tail_judged)(const double* h, const double* l, const double* c, const double* v,
                                std::size_t n, const double* alpha, double bound, double* state, double* out);

    // ----- steady runs of the exact column roads -----
    // These kernels carry a class's own running state through whole blocks
    // of rows: the chains of the streaming step, scalar and in its operation
    // order, with the divisions and roots that sit off the chains done four
    // rows at a time (correctly rounded, so every set gives the streaming
    // step's bits). A kernel answers false, with its run record unchanged,
    // when a row of the block needs the streaming step's own handling (an
    // input or an intermediate value that is not finite, a rule the row
    // fails); the caller then takes the block row by row.
    // HMA rows [i0, i1) (a multiple of four) of a steady run: each row the
    // streaming step's full-window arithmetic on the three windows (re-sums
    // included), raw = (h + h) - f, out[i] = root weighted sum / weight
    // total. False when an input or a raw value is not finite.
    bool (*hma_rows)(const double* x, std::size_t i0, std::size_t i1, HmaRun* run, double* out);
    // TRIMA rows [i0, i1) (a multiple of four) of a steady run: the first
    // mean's sum x + (sum - old), its mean sum / p, the second mean's likewise,
    // re-sums oldest first from -0.0. False when an input or a first mean is
    // not finite.
    bool (*trima_rows)(const double* x, std::size_t i0, std::size_t i1, TrimaRun* run, double* out);
    // StdDev rows [i0, i1) (a multiple of four, p >= 2) of a steady run:
    // each row the streaming step's push and read-out, sqrt(max(s2 / p -
    // (s1 / p)^2, 0)). False when a row's spread test fails (a sum not finite
    // or its spread lost) or a window of equal values completes.
    bool (*stddev_rows)(const double* x, std::size_t i0, std::size_t i1, StdDevRun* run, double* out);
    // Seeded rows [i0, i1) (a multiple of four) of the candle classes; every
    // row is judged by the candle rules (finite high and low, low <= close <=
    // high) and the answer is false when one fails, the run then being
    // spoiled. ADX: rows (+DI, -DI, ADX) into out[3 i ..], ADX
    // (DX + (n - 1) ADX) / n. DX: DX. The directional indicators (+ or -):
    // 100 s_DM / s_TR, 0 for a zero range. NATR: the ATR step
    // fma(v, n - 1, tr) * (1/n) and 100 v / close, 0 for a zero close.
    bool (*adx_rows)(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, DmRun* run,
                     double* out);
    bool (*dx_rows)(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, DmRun* run,
                    double* out);
    bool (*di_rows)(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, bool plus,
                    DmRun* run, double* out);
    bool (*natr_rows)(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1,
                      NatrRun* run, double* out);
    // hma_rows with each quotient a product by the reciprocal of the weight
    // total (the vectorised HMA's road, within a unit or two in the last
    // place of it); false when an input lies beyond +-1e100 (or is NaN).
    bool (*hma_fast_rows)(const double* x, std::size_t i0, std::size_t i1, HmaRun* run, double* out);
    // The vectorised TRIMA over a whole column (n >= a + b - 1): the running
    // means by the laps of the mean kernel in prefix blocks of eight, the
    // second in chunks and the first just ahead of it, its recent values in
    // scratch (room for trima_fast_room values); writes out[a + b - 2 .. n).
    // False (and out spoiled) when an input lies beyond +-1e100 or is NaN.
    bool (*trima_fast)(const double* x, std::size_t n, std::size_t a, std::size_t b, double* scratch, double* out);

    // ----- the exact column roads of the fast/slow average oscillators:
    // MACD, MACDFIX, MacdHistogram, APO, PPO and PpoHistogram -----
    // Once the averages are seeded, rows [0, n) as the streaming step takes
    // them: f = fma(af, x, df * f), s = fma(as, x, ds * s), the line f - s
    // (forms 0, 2, 3) or ((f - s) * 100) / s, +0.0 for a zero s (forms 1, 4),
    // and for forms 2 to 4 the signal g = fma(ag, line, dg * g). out: the line
    // (forms 0, 1), rows of (line, g, line - g) (form 2) or line - g (forms 3,
    // 4). coef = {af, df, as, ds, ag, dg}; state = {f, s, g, last line} in and
    // out. Blocks of 512 rows as the exact roads above; a block after which
    // f, s or (with a signal) g is not finite fails.
    std::size_t (*ema_pair_exact)(int form, const double* x, std::size_t n, const double* coef, double* state,
                                  double* out);
    // MACD's batch_fast rows over a whole column from a fresh state,
    // n >= s + g - 1, coef = {a_f, d_f, a_s, d_s, a_g, d_g}: out gets 3 n
    // row-major values (NaN rows before s + g - 2), end the last fast, slow
    // and signal values. The warm-up is the step's (left-to-right seed sums,
    // fused multiply-adds); then sixteen rows one at a time, then eight at a
    // time, each average as Y = Z + d^8 Y(-8), Z the eight taps (a d^j) X(-j)
    // formed by doubling from two (lanes shifted in from the vector before);
    // no fused multiply-add after the warm-up. Every value of x is judged
    // against bound in the same pass: false at the first block that fails
    // (the outputs then scrap).
    bool (*macd_lookahead_bounded)(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                                   const double* coef, double bound, double* out, double* end);

    // BalanceOfPower rows [0, n): (close - open) / (high - low), +0.0 where
    // the range is zero, each row's candle rules (open, high, low, close
    // finite; low <= open, close <= high) judged in the same pass. Answers the
    // first row that breaks a rule (n when none); the outputs before it hold
    // their values.
    std::size_t (*balance_of_power_rows)(const double* o, const double* h, const double* l, const double* c,
                                         std::size_t n, double* out);
    // Ultimate oscillator rows [0, n) once its ring is full: high, low and
    // close readable from row -w - 1 (w the largest of windows = {short, mid,
    // long}, at most 2048) and rows [-w, 0) already taken. Each row's pair
    // against the previous close, the six running sums (sum + new) - leaving
    // (sums = {sb, st, mb, mt, lb, lt} in and out) and the oscillator
    // (((mid + short) + long) * 100) / 7 of the three ratios; the rows' rules
    // (finite high, low, close; low <= close <= high) judged on the way.
    // Answers the first row that breaks a rule (n when none); the sums and
    // outputs before it are the step's.
    std::size_t (*ultimate_oscillator_rows)(const double* h, const double* l, const double* c, std::size_t n,
                                            const std::size_t* windows, double* sums, double* out);
    // MACDEXT's rows from its lines: (line, g, line - g) where g is not NaN,
    // NaN rows where it is; answers whether any row has a value.
    bool (*macd_line_rows)(const double* line, const double* g, std::size_t n, double* out);
    // MACDEXT's simple means over rows [0, n) of x, which is readable from
    // row -max(pf, ps) with every value there finite and taken: the fast and
    // slow running sums x + (s - x[-p]), each re-summed oldest first from -0.0
    // when its count since the last re-sum reaches 16 p, and the line
    // m = sf / pf - ss / ps. Without a signal ring (null), out = m; with one
    // (the signal's full window of pg values, oldest at *head; every m
    // finite), the signal's running sum takes every m the same way (m entering
    // the ring) and out gets the rows (m, sg / pg, m - sg / pg). p = {pf, ps,
    // pg}; sums = {sf, ss, sg} and since = the three counts, in and out.
    void (*macdext_means)(const double* x, std::size_t n, const std::size_t* p, double* sums, std::size_t* since,
                          double* ring, std::size_t* head, double* out);
};

namespace scalar {
extern const Kernels kernels;
}
#if BRENZO_X86_KERNELS
namespace sse2 {
extern const Kernels kernels;
}
namespace avx2 {
extern const Kernels kernels;
}
namespace avx512 {
extern const Kernels kernels;
}
#endif

// Every set built into the library, from the least to the most demanding;
// the scalar set comes first.
std::span<const Kernels* const> kernel_sets();

// Whether this processor can run the set.
bool runs_here(const Kernels& k);

// The set of this process: the most demanding one that runs here. Chosen on
// first use, then fixed.
const Kernels& active_kernels();

// The lap kernels' windows, the groups whose rebuilds run interleaved, and
// their scratch.
inline constexpr std::size_t LAP_MAX_PERIOD = 2048;
inline std::size_t lap_block(std::size_t p) { return p <= 256 ? 8 : 1; }
inline std::size_t lap_scratch(std::size_t p) { return (lap_block(p) + 1) * 8 * p; }

// The largest window the ultimate oscillator's rows take.
inline constexpr std::size_t ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW = 2048;

}  // namespace brenzo::core::fast
