#include "core/fast/dispatch.hpp"

#include "core/cpu.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {
bool at_least_avx2() { return cpu_level() != CpuLevel::Portable; }
}  // namespace

void sma(const double* x, std::size_t n, std::size_t p, double* out) {
    if (at_least_avx2())
        sma_avx2(x, n, p, out);
    else
        sma_portable(x, n, p, out);
}

double ema(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y, double* out) {
    return at_least_avx2() ? ema_avx2(x, start, n, alpha, d, y, out)
                           : ema_portable(x, start, n, alpha, d, y, out);
}

bool bounded(const double* x, std::size_t n, double bound) {
    return at_least_avx2() ? bounded_avx2(x, n, bound) : bounded_portable(x, n, bound);
}

bool hlc_valid(const double* h, const double* l, const double* c, std::size_t n) {
    return at_least_avx2() ? hlc_valid_avx2(h, l, c, n) : hlc_valid_portable(h, l, c, n);
}

bool ohlcv_within(const double* o, const double* h, const double* l, const double* c, const double* v,
                  std::size_t n, double bound) {
    switch (cpu_level()) {
        case CpuLevel::Avx512: return ohlcv_within_avx512(o, h, l, c, v, n, bound);
        case CpuLevel::Avx2: return ohlcv_within_avx2(o, h, l, c, v, n, bound);
        case CpuLevel::Portable: break;
    }
    return ohlcv_within_portable(o, h, l, c, v, n, bound);
}

std::size_t t3_chain(const double* x, std::size_t n, double alpha, double oma, const double* c, double* v,
                     double* out, double* last) {
    return cpu_has_avx2_fma() ? t3_chain_avx2(x, n, alpha, oma, c, v, out, last)
                              : t3_chain_portable(x, n, alpha, oma, c, v, out, last);
}

void ordered_window_sums(const double* d, std::size_t m, std::size_t count, double* sums) {
    if (at_least_avx2())
        ordered_window_sums_avx2(d, m, count, sums);
    else
        ordered_window_sums_portable(d, m, count, sums);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

bool fma_available() { return cpu_level() != CpuLevel::Portable; }

void rsi_wilder_fma(const double* x, std::size_t start, std::size_t n, double pm1, double inv, double* prev,
                    double* avg_gain, double* avg_loss, double* out) {
    rsi_wilder_fma_avx2(x, start, n, pm1, inv, prev, avg_gain, avg_loss, out);
}

void rsi_blocks(const double* x, std::size_t start, std::size_t n, double r, double k, double* avg_gain,
                double* avg_loss, double* out) {
    if (cpu_level() != CpuLevel::Portable)
        rsi_blocks_avx2(x, start, n, r, k, avg_gain, avg_loss, out);
    else
        rsi_blocks_portable(x, start, n, r, k, avg_gain, avg_loss, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

void wma(const double* x, std::size_t n, std::size_t p, double* out) {
    switch (cpu_level()) {
        case CpuLevel::Avx512: return wma_avx512(x, n, p, out);
        case CpuLevel::Avx2: return wma_avx2(x, n, p, out);
        case CpuLevel::Portable: break;
    }
    wma_portable(x, n, p, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

void dema_exact_fma(const double* x, std::size_t n, double alpha, double oma, double* e1, double* e2, double* out) {
    dema_exact_fma_avx2(x, n, alpha, oma, e1, e2, out);
}

void tema_exact_fma(const double* x, std::size_t n, double alpha, double oma, double* e1, double* e2, double* e3,
                    double* out) {
    tema_exact_fma_avx2(x, n, alpha, oma, e1, e2, e3, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

bool dema_chain(const double* x, std::size_t n, double alpha, double d, double* e1, double* e2, double* out) {
    if (cpu_level() == CpuLevel::Portable) return false;
    dema_chain_avx2(x, n, alpha, d, e1, e2, out);
    return true;
}

bool tema_chain(const double* x, std::size_t n, double alpha, double d, double* e1, double* e2, double* e3,
                double* out) {
    if (cpu_level() == CpuLevel::Portable) return false;
    tema_chain_avx2(x, n, alpha, d, e1, e2, e3, out);
    return true;
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

void bollinger(const double* x, std::size_t len, std::size_t n, double multiplier, double* u, double* out) {
    if (at_least_avx2())
        bollinger_avx2(x, len, n, multiplier, u, out);
    else
        bollinger_portable(x, len, n, multiplier, u, out);
}

void bollinger_rows(const double* s1, const double* s2, const double* k, std::size_t m, double n, double multiplier,
                    double* out, bool stream, bool fence) {
    if (at_least_avx2())
        bollinger_rows_avx2(s1, s2, k, m, n, multiplier, out, stream, fence);
    else
        bollinger_rows_portable(s1, s2, k, m, n, multiplier, out, stream, fence);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

double atr(const double* h, const double* l, const double* c, std::size_t start, std::size_t n, double coef,
           double lambda, double y, double* out) {
    return cpu_level() != CpuLevel::Portable ? atr_avx2(h, l, c, start, n, coef, lambda, y, out)
                                             : atr_portable(h, l, c, start, n, coef, lambda, y, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

double atr_exact(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                 double n_minus_1, double recip, double v, double* out) {
    return cpu_level() != CpuLevel::Portable ? atr_exact_avx2(h, l, c, start, n, n_minus_1, recip, v, out)
                                             : atr_exact_portable(h, l, c, start, n, n_minus_1, recip, v, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

std::size_t atr_judged(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                       double coef, double lambda, double bound, double* y, double* out) {
    return cpu_level() != CpuLevel::Portable ? atr_judged_avx2(h, l, c, start, n, coef, lambda, bound, y, out)
                                             : atr_judged_portable(h, l, c, start, n, coef, lambda, bound, y, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

std::size_t atr_exact_judged(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                             double n_minus_1, double recip, double* v, double* out) {
    return cpu_level() != CpuLevel::Portable
               ? atr_exact_judged_avx2(h, l, c, start, n, n_minus_1, recip, v, out)
               : atr_exact_judged_portable(h, l, c, start, n, n_minus_1, recip, v, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// Levels 1 and 2 share the AVX2 bodies.
void macd_exact(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g, const double* coef,
                double* out, double* end) {
    if (cpu_level() != CpuLevel::Portable)
        macd_exact_avx2(x, n, f, s, g, coef, out, end);
    else
        macd_exact_portable(x, n, f, s, g, coef, out, end);
}

void macd_lookahead(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                    const double* coef, double* out, double* end) {
    if (cpu_level() != CpuLevel::Portable)
        macd_lookahead_avx2(x, n, f, s, g, coef, out, end);
    else
        macd_lookahead_portable(x, n, f, s, g, coef, out, end);
}

}  // namespace brenzo::core::fast
