// The kernels of the process's instruction set (core/fast/kernels.hpp says
// what each one computes). Every call goes through the one table that
// active_kernels() chose by CpuLevel.
#pragma once
#include <cstddef>

namespace brenzo::core::fast {

struct HmaRun;
struct TrimaRun;
struct StdDevRun;
struct DmRun;
struct NatrRun;

void sma(const double* x, std::size_t n, std::size_t p, double* out);
bool bounded(const double* x, std::size_t n, double bound);
bool hlc_valid(const double* h, const double* l, const double* c, std::size_t n);
bool ohlcv_within(const double* o, const double* h, const double* l, const double* c, const double* v,
                  std::size_t n, double bound);
void wma(const double* x, std::size_t n, std::size_t p, double* out);

void bollinger(const double* x, std::size_t len, std::size_t n, double multiplier, double* u, double* out);
void bollinger_rows(const double* s1, const double* s2, const double* k, std::size_t m, double n, double multiplier,
                    double* out, bool stream, bool fence);

double atr(const double* h, const double* l, const double* c, std::size_t start, std::size_t n, double coef,
           double lambda, double y, double* out);
std::size_t atr_judged(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                       double coef, double lambda, double bound, double* y, double* out);
double atr_exact(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                 double n_minus_1, double recip, double v, double* out);
std::size_t atr_exact_judged(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                             double n_minus_1, double recip, double* v, double* out);

void skewness(const double* x, std::size_t n, std::size_t p, double tol, double* u, double* out);
void pearson(const double* a, const double* b, std::size_t n, std::size_t p, double tol, double* u, double* out);
void chaikin_exact(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                   const double* coef, double* state, double* out);
bool chaikin_exact_judged(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                          const double* coef, double* state, double* out);
bool chaikin_tail_judged(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                         const double* alpha, double bound, double* state, double* out);

// Sliding-window extremes and the range oscillators' rows (core/fast/kernels.hpp).
void window_extremes(const double* x, std::size_t count, std::size_t w, bool highest, bool newest, double* out);
void window_extreme_places(const double* x, std::size_t count, std::size_t w, bool highest, bool newest,
                           double* pos);
bool williams_r_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                        const double* c, std::size_t n, double* hh, double* ll, double* out);
bool stochastic_k_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                          const double* c, std::size_t n, double* hh, double* ll, double* k);
bool donchian_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                      std::size_t n, double* hh, double* ll, double* out);
bool stop_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                  const double* c, const double* a, double multiplier, std::size_t n, double* hh, double* ll,
                  double* hi, double* lo);
bool donchian_stop_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                           std::size_t n, double* hh, double* ll, double* out);
bool murrey_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                    std::size_t n, double* hh, double* ll, double* out);
void midpoint_windows(const double* x, std::size_t w, std::size_t n, double* hh, double* ll, double* out);
void min_max_windows(const double* x, std::size_t w, std::size_t n, double* hh, double* ll, double* out);

// The exact column roads and the judged fast bodies of SMA, EMA, the
// rate-of-change family, CMO and TRIX.
std::size_t sma_exact(const double* x, const double* old, std::size_t n, double pf, double* sum, double* out);
std::size_t ema_exact(const double* x, std::size_t n, double alpha, double d, double* y, double* out);
std::size_t rate_of_change(int kind, const double* x, const double* base, std::size_t n, double* out);
std::size_t cmo_exact(const double* x, std::size_t n, std::size_t p, double* g, double* l, double* out);
std::size_t trix_exact(const double* x, std::size_t n, double alpha, double oma, double* state, double* out);
bool sma_bounded(const double* x, std::size_t n, std::size_t p, double bound, double* out);
bool ema_bounded(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound, double* y,
                 double* out);

// The exact column roads of DEMA, TEMA, T3, RSI and KAMA.
std::size_t dema_judged(const double* x, std::size_t n, double alpha, double oma, double* state, double* out);
std::size_t tema_judged(const double* x, std::size_t n, double alpha, double oma, double* state, double* out);
std::size_t t3_judged(const double* x, std::size_t n, double alpha, double oma, const double* c, double* v,
                      double* out);
std::size_t rsi_judged(const double* x, std::size_t n, double pm1, double inv, double* state, double* out);
std::size_t kama_judged(const double* x, std::size_t n, std::size_t w, double span, double slow, double* v,
                        double* out);

// The judged fast bodies of DEMA, TEMA and RSI.
bool dema_bounded(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound, double* e1,
                  double* e2, double* out);
bool tema_bounded(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound, double* e1,
                  double* e2, double* e3, double* out);
bool rsi_bounded(const double* x, std::size_t start, std::size_t n, double r, double k, double bound,
                 double* avg_gain, double* avg_loss, double* out);

std::size_t moment_laps(const double* x, std::size_t n, std::size_t p, double tol, double* state, double* u,
                        double* out);

std::size_t regression_laps(const double* x, std::size_t n, std::size_t p, double tol, int readout, const double* fit,
                            double* state, double* u, double* out);

std::size_t co_moment_laps(const double* a, const double* b, std::size_t n, std::size_t p, double tol, int readout,
                           double* state, double* u, double* out);

// The steady runs of the exact column roads, and the vectorised HMA and TRIMA.
bool hma_rows(const double* x, std::size_t i0, std::size_t i1, HmaRun* run, double* out);
bool trima_rows(const double* x, std::size_t i0, std::size_t i1, TrimaRun* run, double* out);
bool stddev_rows(const double* x, std::size_t i0, std::size_t i1, StdDevRun* run, double* out);
bool adx_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, DmRun* run,
              double* out);
bool dx_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, DmRun* run,
             double* out);
bool di_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, bool plus, DmRun* run,
             double* out);
bool natr_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, NatrRun* run,
               double* out);
bool hma_fast_rows(const double* x, std::size_t i0, std::size_t i1, HmaRun* run, double* out);
bool trima_fast(const double* x, std::size_t n, std::size_t a, std::size_t b, double* scratch, double* out);

// The exact column roads of the fast/slow average oscillators.
std::size_t ema_pair_exact(int form, const double* x, std::size_t n, const double* coef, double* state, double* out);
bool macd_lookahead_bounded(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                            const double* coef, double bound, double* out, double* end);

// The column roads of BalanceOfPower, UltimateOscillator and MACDEXT.
std::size_t balance_of_power_rows(const double* o, const double* h, const double* l, const double* c, std::size_t n,
                                  double* out);
std::size_t ultimate_oscillator_rows(const double* h, const double* l, const double* c, std::size_t n,
                                     const std::size_t* windows, double* sums, double* out);
bool macd_line_rows(const double* line, const double* g, std::size_t n, double* out);
void macdext_means(const double* x, std::size_t n, const std::size_t* p, double* sums, std::size_t* since,
                   double* ring, std::size_t* head, double* out);

}  // namespace brenzo::core::fast
