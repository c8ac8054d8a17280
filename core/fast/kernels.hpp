// Vectorised kernel bodies, one definition per instruction set, each in its own
// translation unit under core/fast/<isa>/. Plain C-style interfaces only: the
// bodies share no inline code with the rest of the library. The dispatcher
// (core/fast/dispatch.cpp) picks one by CpuLevel.
#pragma once
#include <cstddef>

namespace brenzo::core::fast {

// Simple moving average: writes out[p-1 .. n-1] (n >= p >= 1); the window sum is
// re-summed from the input every 16 * p outputs, each output is S * (1/p).
void sma_portable(const double* x, std::size_t n, std::size_t p, double* out);
void sma_avx2(const double* x, std::size_t n, std::size_t p, double* out);

// Exponential recursion after the seed: for i in [start, n),
// y = alpha * x[i] + d * y, evaluated in blocks of eight with powers of d.
// `y` enters as the seed value (output start - 1); answers the last value.
double ema_portable(const double* x, std::size_t start, std::size_t n, double alpha, double d,
                    double y, double* out);
double ema_avx2(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y,
                double* out);

// |x| <= bound for every value of the block (NaN fails).
bool bounded_portable(const double* x, std::size_t n, double bound);
bool bounded_avx2(const double* x, std::size_t n, double bound);

// Column validators (see core/ohlcv.hpp).
bool hlc_valid_portable(const double* h, const double* l, const double* c, std::size_t n);
bool hlc_valid_avx2(const double* h, const double* l, const double* c, std::size_t n);
bool ohlcv_within_portable(const double* o, const double* h, const double* l, const double* c,
                           const double* v, std::size_t n, double bound);
bool ohlcv_within_avx2(const double* o, const double* h, const double* l, const double* c,
                       const double* v, std::size_t n, double bound);
bool ohlcv_within_avx512(const double* o, const double* h, const double* l, const double* c,
                         const double* v, std::size_t n, double bound);

// T3 once its six exponential averages are seeded. For each x[i]: out[i] is
// NaN when x[i] is NaN/inf or a stage value is not finite (the stages before
// it keep their new values, the later ones are not fed); otherwise
// v[k] = fma(alpha, in, oma * v[k]) down the chain and
// out[i] = ((c[1] v5 + c[0] v6) + c[2] v4) + c[3] v3. Exact: the fused steps
// round once in every body, so all bodies agree bit for bit. v holds the six
// values (in/out); answers the number of values written, the last in *last.
std::size_t t3_chain_portable(const double* x, std::size_t n, double alpha, double oma, const double* c,
                              double* v, double* out, double* last);
std::size_t t3_chain_avx2(const double* x, std::size_t n, double alpha, double oma, const double* c,
                          double* v, double* out, double* last);

// Sliding sums in a fixed order, one per output t in [0, count):
// sums[t] = ((-0.0 + d[t + 1]) + d[t + 2]) + ... + d[t + m], each sum added in
// index order (vectorised across outputs, never within a sum), so every body
// gives exactly the scalar result. d holds count + m values.
void ordered_window_sums_portable(const double* d, std::size_t m, std::size_t count, double* sums);
void ordered_window_sums_avx2(const double* d, std::size_t m, std::size_t count, double* sums);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// RSI after the seed, for i in [start, n): the change from x[i - 1], Wilder
// averages in place, output (g * 100) / (g + l) or 50 when flat.
// The exact loop with the FMA instruction: fma(avg, pm1, change) * inv.
void rsi_wilder_fma_avx2(const double* x, std::size_t start, std::size_t n, double pm1, double inv,
                         double* prev, double* avg_gain, double* avg_loss, double* out);
// The blockwise form a = r * a + k * change, groups of eight as a parallel
// prefix (portable: two lanes, AVX2: four lanes; same arithmetic).
void rsi_blocks_portable(const double* x, std::size_t start, std::size_t n, double r, double k,
                         double* avg_gain, double* avg_loss, double* out);
void rsi_blocks_avx2(const double* x, std::size_t start, std::size_t n, double r, double k,
                     double* avg_gain, double* avg_loss, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// Weighted moving average (n >= p >= 1): NaN at out[0 .. p-2], then
// out[p-1 .. n-1] = m * W with m = 1 / (p (p + 1) / 2), W advanced by the plain
// window sums; both sums are re-summed from the input every 16 * p outputs.
void wma_portable(const double* x, std::size_t n, std::size_t p, double* out);
void wma_avx2(const double* x, std::size_t n, std::size_t p, double* out);
void wma_avx512(const double* x, std::size_t n, std::size_t p, double* out);
// The two passes of the 256-bit body without the NaN fill.
void wma_passes_avx2(const double* x, std::size_t n, std::size_t p, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// Exact DEMA / TEMA steps over x[0 .. n) once every average is seeded, with the
// FMA instruction: a non-finite input, or a non-finite average, gives NaN and
// stops the chain there for that input, as the streaming step does.
void dema_exact_fma_avx2(const double* x, std::size_t n, double alpha, double oma, double* e1, double* e2,
                         double* out);
void tema_exact_fma_avx2(const double* x, std::size_t n, double alpha, double oma, double* e1, double* e2,
                         double* e3, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// DEMA / TEMA after the seeds over x[0 .. n): every average by the blocked
// recurrence of ema_* (blocks of eight from x[0], the last n mod 8 one at a
// time), all stages in one sweep; out = 2 e1 - e2, resp. 3 e1 - 3 e2 + e3.
void dema_chain_avx2(const double* x, std::size_t n, double alpha, double d, double* e1, double* e2, double* out);
void tema_chain_avx2(const double* x, std::size_t n, double alpha, double d, double* e1, double* e2, double* e3,
                     double* out);
// Bollinger bands over x[0 .. len) with window n (1 <= n <= len): rows of
// (upper, middle, lower, stddev) into out[4 * i ..], NaN rows before n - 1.
// The window sums run lap by lap (n positions) as prefix sums in u (room for
// 2n values) and are re-centred or recomputed exactly between laps.
void bollinger_portable(const double* x, std::size_t len, std::size_t n, double multiplier, double* u,
                        double* out);
void bollinger_avx2(const double* x, std::size_t len, std::size_t n, double multiplier, double* u, double* out);
// Read-out of m rows: row i of out becomes (upper, middle, lower, stddev) from
// the sums s1[i], s2[i] about the anchor k[i], with m1 = s1 / n, var = s2 / n
// - m1 * m1 (0 when not positive), mean = k + m1, sd = sqrt(var), w = mult *
// sd. Every operation is correctly rounded, so all bodies give the same bits.
// `stream` asks for stores that bypass the caches (when out is 16-byte
// aligned); `fence` orders them before the call returns.
void bollinger_rows_portable(const double* s1, const double* s2, const double* k, std::size_t m, double n,
                             double multiplier, double* out, bool stream, bool fence);
void bollinger_rows_avx2(const double* s1, const double* s2, const double* k, std::size_t m, double n,
                         double multiplier, double* out, bool stream, bool fence);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// Average true range after the seed: for rows i in [start, n) (start >= 1),
// y = lambda * y + c * tr(i), tr against close[i - 1], in blocks of 512 rows
// whose true ranges go to a stack block first, then groups of eight rows by
// powers of lambda; the tail of the last block row by row. No fused
// multiply-add. `y` enters as the seed (row start - 1); answers the last value.
double atr_portable(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                    double coef, double lambda, double y, double* out);
double atr_avx2(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                double coef, double lambda, double y, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// Exact average true range after the seed: for rows i in [start, n)
// (start >= 1), v = fma(v, n_minus_1, tr(i)) * recip, tr against close[i - 1];
// inputs finite. Bit for bit the streaming step (one fused multiply-add is
// exactly rounded on every body). Answers the last value.
double atr_exact_portable(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                          double n_minus_1, double recip, double v, double* out);
double atr_exact_avx2(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                      double n_minus_1, double recip, double v, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// atr_* above with the judging of the rows fused in: each block of 512 rows
// is first tested (every high, low and close within +-bound, low <= close <=
// high) while its true ranges are formed, and only a block that passes is
// computed. Answers the first row of the first block that fails (n when none
// does); *y enters as the seed and leaves as the value of the row before.
std::size_t atr_judged_portable(const double* h, const double* l, const double* c, std::size_t start,
                                std::size_t n, double coef, double lambda, double bound, double* y, double* out);
std::size_t atr_judged_avx2(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                            double coef, double lambda, double bound, double* y, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// atr_exact_* with each row judged before it is taken (finite high and low,
// low <= close <= high): answers the first failing row (n when none fails);
// *v enters as the seed and leaves as the value of the row before.
std::size_t atr_exact_judged_portable(const double* h, const double* l, const double* c, std::size_t start,
                                      std::size_t n, double n_minus_1, double recip, double* v, double* out);
std::size_t atr_exact_judged_avx2(const double* h, const double* l, const double* c, std::size_t start,
                                  std::size_t n, double n_minus_1, double recip, double* v, double* out);
// MACD over a whole column from a fresh state, n >= s + g - 1. coef holds
// {a_f, d_f, a_s, d_s, a_g, d_g}; out gets 3 * n row-major values (NaN rows
// before s + g - 2); end gets the final fast, slow and signal averages.
// The warm-up (left-to-right seed sums, fused multiply-adds) is exact in
// every body.
// Exact steady state: fused multiply-adds, bit-identical to the MACD step;
// every body gives the same bits.
void macd_exact_portable(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                         const double* coef, double* out, double* end);
void macd_exact_avx2(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                     const double* coef, double* out, double* end);
// Look-ahead steady state: blocks of 512 rows, groups of eight inputs with
// powers of d, separate multiplies and adds (a few ULPs from the exact path).
void macd_lookahead_portable(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                             const double* coef, double* out, double* end);
void macd_lookahead_avx2(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                         const double* coef, double* out, double* end);

}  // namespace brenzo::core::fast
