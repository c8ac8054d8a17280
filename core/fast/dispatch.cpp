#include "core/fast/dispatch.hpp"

#include <iterator>

#include "core/cpu.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

constexpr const Kernels* SETS[] = {
    &scalar::kernels,
#if BRENZO_X86_KERNELS
    &sse2::kernels,
    &avx2::kernels,
    &avx512::kernels,
#endif
};

const Kernels& choose() {
    const Kernels* best = SETS[0];
    for (const Kernels* k : SETS)
        if (runs_here(*k)) best = k;
    return *best;
}

}  // namespace

std::span<const Kernels* const> kernel_sets() { return SETS; }

bool runs_here(const Kernels& k) { return static_cast<int>(k.needs) <= static_cast<int>(cpu_level()); }

const Kernels& active_kernels() {
    static const Kernels& k = choose();
    return k;
}

void sma(const double* x, std::size_t n, std::size_t p, double* out) { active_kernels().sma(x, n, p, out); }


bool bounded(const double* x, std::size_t n, double bound) { return active_kernels().bounded(x, n, bound); }

bool hlc_valid(const double* h, const double* l, const double* c, std::size_t n) {
    return active_kernels().hlc_valid(h, l, c, n);
}

bool ohlcv_within(const double* o, const double* h, const double* l, const double* c, const double* v,
                  std::size_t n, double bound) {
    return active_kernels().ohlcv_within(o, h, l, c, v, n, bound);
}



void wma(const double* x, std::size_t n, std::size_t p, double* out) { active_kernels().wma(x, n, p, out); }







void bollinger(const double* x, std::size_t len, std::size_t n, double multiplier, double* u, double* out) {
    active_kernels().bollinger(x, len, n, multiplier, u, out);
}

void bollinger_rows(const double* s1, const double* s2, const double* k, std::size_t m, double n, double multiplier,
                    double* out, bool stream, bool fence) {
    active_kernels().bollinger_rows(s1, s2, k, m, n, multiplier, out, stream, fence);
}

double atr(const double* h, const double* l, const double* c, std::size_t start, std::size_t n, double coef,
           double lambda, double y, double* out) {
    return active_kernels().atr(h, l, c, start, n, coef, lambda, y, out);
}

std::size_t atr_judged(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                       double coef, double lambda, double bound, double* y, double* out) {
    return active_kernels().atr_judged(h, l, c, start, n, coef, lambda, bound, y, out);
}

double atr_exact(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                 double n_minus_1, double recip, double v, double* out) {
    return active_kernels().atr_exact(h, l, c, start, n, n_minus_1, recip, v, out);
}

std::size_t atr_exact_judged(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                             double n_minus_1, double recip, double* v, double* out) {
    return active_kernels().atr_exact_judged(h, l, c, start, n, n_minus_1, recip, v, out);
}



void skewness(const double* x, std::size_t n, std::size_t p, double tol, double* u, double* out) {
    active_kernels().skewness(x, n, p, tol, u, out);
}

void pearson(const double* a, const double* b, std::size_t n, std::size_t p, double tol, double* u, double* out) {
    active_kernels().pearson(a, b, n, p, tol, u, out);
}

void chaikin_exact(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                   const double* coef, double* state, double* out) {
    active_kernels().chaikin_exact(h, l, c, v, n, coef, state, out);
}


void window_extremes(const double* x, std::size_t count, std::size_t w, bool highest, bool newest, double* out) {
    active_kernels().window_extremes(x, count, w, highest, newest, out);
}

void window_extreme_places(const double* x, std::size_t count, std::size_t w, bool highest, bool newest,
                           double* pos) {
    active_kernels().window_extreme_places(x, count, w, highest, newest, pos);
}

bool williams_r_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                        const double* c, std::size_t n, double* hh, double* ll, double* out) {
    return active_kernels().williams_r_windows(wh, wl, w, h, l, c, n, hh, ll, out);
}

bool stochastic_k_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                          const double* c, std::size_t n, double* hh, double* ll, double* k) {
    return active_kernels().stochastic_k_windows(wh, wl, w, h, l, c, n, hh, ll, k);
}

bool donchian_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                      std::size_t n, double* hh, double* ll, double* out) {
    return active_kernels().donchian_windows(wh, wl, w, h, l, n, hh, ll, out);
}

std::size_t sma_exact(const double* x, const double* old, std::size_t n, double pf, double* sum, double* out) {
    return active_kernels().sma_exact(x, old, n, pf, sum, out);
}

std::size_t ema_exact(const double* x, std::size_t n, double alpha, double d, double* y, double* out) {
    return active_kernels().ema_exact(x, n, alpha, d, y, out);
}

std::size_t rate_of_change(int kind, const double* x, const double* base, std::size_t n, double* out) {
    return active_kernels().rate_of_change(kind, x, base, n, out);
}

std::size_t cmo_exact(const double* x, std::size_t n, std::size_t p, double* g, double* l, double* out) {
    return active_kernels().cmo_exact(x, n, p, g, l, out);
}

std::size_t trix_exact(const double* x, std::size_t n, double alpha, double oma, double* state, double* out) {
    return active_kernels().trix_exact(x, n, alpha, oma, state, out);
}

bool sma_bounded(const double* x, std::size_t n, std::size_t p, double bound, double* out) {
    return active_kernels().sma_bounded(x, n, p, bound, out);
}

bool ema_bounded(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound, double* y,
                 double* out) {
    return active_kernels().ema_bounded(x, start, n, alpha, d, bound, y, out);
}

bool stop_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                  const double* c, const double* a, double multiplier, std::size_t n, double* hh, double* ll,
                  double* hi, double* lo) {
    return active_kernels().stop_windows(wh, wl, w, h, l, c, a, multiplier, n, hh, ll, hi, lo);
}

bool donchian_stop_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                           std::size_t n, double* hh, double* ll, double* out) {
    return active_kernels().donchian_stop_windows(wh, wl, w, h, l, n, hh, ll, out);
}

bool murrey_windows(const double* wh, const double* wl, std::size_t w, const double* h, const double* l,
                    std::size_t n, double* hh, double* ll, double* out) {
    return active_kernels().murrey_windows(wh, wl, w, h, l, n, hh, ll, out);
}

void midpoint_windows(const double* x, std::size_t w, std::size_t n, double* hh, double* ll, double* out) {
    active_kernels().midpoint_windows(x, w, n, hh, ll, out);
}

void min_max_windows(const double* x, std::size_t w, std::size_t n, double* hh, double* ll, double* out) {
    active_kernels().min_max_windows(x, w, n, hh, ll, out);
}

std::size_t dema_judged(const double* x, std::size_t n, double alpha, double oma, double* state, double* out) {
    return active_kernels().dema_judged(x, n, alpha, oma, state, out);
}

std::size_t tema_judged(const double* x, std::size_t n, double alpha, double oma, double* state, double* out) {
    return active_kernels().tema_judged(x, n, alpha, oma, state, out);
}

std::size_t t3_judged(const double* x, std::size_t n, double alpha, double oma, const double* c, double* v,
                      double* out) {
    return active_kernels().t3_judged(x, n, alpha, oma, c, v, out);
}

std::size_t rsi_judged(const double* x, std::size_t n, double pm1, double inv, double* state, double* out) {
    return active_kernels().rsi_judged(x, n, pm1, inv, state, out);
}

std::size_t kama_judged(const double* x, std::size_t n, std::size_t w, double span, double slow, double* v,
                        double* out) {
    return active_kernels().kama_judged(x, n, w, span, slow, v, out);
}

bool dema_bounded(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound, double* e1,
                  double* e2, double* out) {
    return active_kernels().dema_bounded(x, start, n, alpha, d, bound, e1, e2, out);
}

bool tema_bounded(const double* x, std::size_t start, std::size_t n, double alpha, double d, double bound, double* e1,
                  double* e2, double* e3, double* out) {
    return active_kernels().tema_bounded(x, start, n, alpha, d, bound, e1, e2, e3, out);
}

bool rsi_bounded(const double* x, std::size_t start, std::size_t n, double r, double k, double bound,
                 double* avg_gain, double* avg_loss, double* out) {
    return active_kernels().rsi_bounded(x, start, n, r, k, bound, avg_gain, avg_loss, out);
}

std::size_t moment_laps(const double* x, std::size_t n, std::size_t p, double tol, double* state, double* u,
                        double* out) {
    return active_kernels().moment_laps(x, n, p, tol, state, u, out);
}

std::size_t regression_laps(const double* x, std::size_t n, std::size_t p, double tol, int readout, const double* fit,
                            double* state, double* u, double* out) {
    return active_kernels().regression_laps(x, n, p, tol, readout, fit, state, u, out);
}

std::size_t co_moment_laps(const double* a, const double* b, std::size_t n, std::size_t p, double tol, int readout,
                           double* state, double* u, double* out) {
    return active_kernels().co_moment_laps(a, b, n, p, tol, readout, state, u, out);
}

bool chaikin_exact_judged(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                          const double* coef, double* state, double* out) {
    return active_kernels().chaikin_exact_judged(h, l, c, v, n, coef, state, out);
}

bool chaikin_tail_judged(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                         const double* alpha, double bound, double* state, double* out) {
    return active_kernels().chaikin_tail_judged(h, l, c, v, n, alpha, bound, state, out);
}

bool hma_rows(const double* x, std::size_t i0, std::size_t i1, HmaRun* run, double* out) {
    return active_kernels().hma_rows(x, i0, i1, run, out);
}

bool trima_rows(const double* x, std::size_t i0, std::size_t i1, TrimaRun* run, double* out) {
    return active_kernels().trima_rows(x, i0, i1, run, out);
}

bool stddev_rows(const double* x, std::size_t i0, std::size_t i1, StdDevRun* run, double* out) {
    return active_kernels().stddev_rows(x, i0, i1, run, out);
}

bool adx_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, DmRun* run,
              double* out) {
    return active_kernels().adx_rows(h, l, c, i0, i1, run, out);
}

bool dx_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, DmRun* run,
             double* out) {
    return active_kernels().dx_rows(h, l, c, i0, i1, run, out);
}

bool di_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, bool plus, DmRun* run,
             double* out) {
    return active_kernels().di_rows(h, l, c, i0, i1, plus, run, out);
}

bool natr_rows(const double* h, const double* l, const double* c, std::size_t i0, std::size_t i1, NatrRun* run,
               double* out) {
    return active_kernels().natr_rows(h, l, c, i0, i1, run, out);
}

bool hma_fast_rows(const double* x, std::size_t i0, std::size_t i1, HmaRun* run, double* out) {
    return active_kernels().hma_fast_rows(x, i0, i1, run, out);
}

bool trima_fast(const double* x, std::size_t n, std::size_t a, std::size_t b, double* scratch, double* out) {
    return active_kernels().trima_fast(x, n, a, b, scratch, out);
}

std::size_t ema_pair_exact(int form, const double* x, std::size_t n, const double* coef, double* state, double* out) {
    return active_kernels().ema_pair_exact(form, x, n, coef, state, out);
}

bool macd_lookahead_bounded(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                            const double* coef, double bound, double* out, double* end) {
    return active_kernels().macd_lookahead_bounded(x, n, f, s, g, coef, bound, out, end);
}

std::size_t balance_of_power_rows(const double* o, const double* h, const double* l, const double* c, std::size_t n,
                                  double* out) {
    return active_kernels().balance_of_power_rows(o, h, l, c, n, out);
}

std::size_t ultimate_oscillator_rows(const double* h, const double* l, const double* c, std::size_t n,
                                     const std::size_t* windows, double* sums, double* out) {
    return active_kernels().ultimate_oscillator_rows(h, l, c, n, windows, sums, out);
}

bool macd_line_rows(const double* line, const double* g, std::size_t n, double* out) {
    return active_kernels().macd_line_rows(line, g, n, out);
}

void macdext_means(const double* x, std::size_t n, const std::size_t* p, double* sums, std::size_t* since,
                   double* ring, std::size_t* head, double* out) {
    active_kernels().macdext_means(x, n, p, sums, since, ring, head, out);
}

}  // namespace brenzo::core::fast
