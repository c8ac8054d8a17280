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
