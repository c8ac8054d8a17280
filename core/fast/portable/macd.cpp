// MACD bodies for the baseline instruction set. Fused multiply-adds go
// through the correctly rounded builtin; the look-ahead runs the fast and slow
// averages as the two lanes of SSE2 vectors.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

struct Line {
    double fast, slow, signal;
};

// Rows 0 .. W - 1 exactly as the MACD step gives them; answers the averages
// after row W - 1.
Line warm_up(const double* x, std::size_t f, std::size_t s, std::size_t g, const double* c, double* out) {
    const std::size_t w = s + g - 1;
    const double nan = __builtin_nan("");
    for (std::size_t i = 0; i + 1 < w; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = nan;
    double sum = -0.0;
    for (std::size_t i = 0; i < f; ++i) sum = sum + x[i];
    double fast = sum / static_cast<double>(f);
    for (std::size_t i = f; i < s; ++i) fast = __builtin_fma(c[0], x[i], c[1] * fast);
    sum = -0.0;
    for (std::size_t i = 0; i < s; ++i) sum = sum + x[i];
    double slow = sum / static_cast<double>(s);
    double acc = fast - slow;
    for (std::size_t i = s; i < w; ++i) {
        fast = __builtin_fma(c[0], x[i], c[1] * fast);
        slow = __builtin_fma(c[2], x[i], c[3] * slow);
        acc = acc + (fast - slow);
    }
    const double macd = fast - slow;
    const double signal = acc / static_cast<double>(g);
    double* row = out + 3 * (w - 1);
    row[0] = macd;
    row[1] = signal;
    row[2] = macd - signal;
    return {fast, slow, signal};
}

// Powers d .. d^8 of one decay: d2 = d*d, d3 = d*d2, d4 = d2*d2, d5..d8 = d..d4 times d4.
template <class V, class Mul>
void powers(V d, V* p, Mul mul) {
    p[0] = d;
    p[1] = mul(d, d);
    p[2] = mul(d, p[1]);
    p[3] = mul(p[1], p[1]);
    for (int k = 0; k < 4; ++k) p[4 + k] = mul(p[k], p[3]);
}

// One group of eight steps of an average in look-ahead form. V is a lane
// type (a double, or two averages in an __m128d); u[k] = alpha * x_k on entry,
// the eight averages on exit; y carries the value before/after the group.
template <class V, class Add, class Mul>
inline void group8(V* u, const V* pw, V& y, Add add, Mul mul) {
    // Four-lane prefix scans: shift by one with factor d, then by two with d^2.
    V a[4], b[4];
    for (int h = 0; h < 2; ++h) {
        V* v = u + 4 * h;
        a[0] = v[0];
        a[1] = add(v[1], mul(v[0], pw[0]));
        a[2] = add(v[2], mul(v[1], pw[0]));
        a[3] = add(v[3], mul(v[2], pw[0]));
        b[0] = a[0];
        b[1] = a[1];
        b[2] = add(a[2], mul(a[0], pw[1]));
        b[3] = add(a[3], mul(a[1], pw[1]));
        for (int k = 0; k < 4; ++k) v[k] = b[k];
    }
    const V p3 = u[3];
    for (int k = 0; k < 4; ++k) u[4 + k] = add(u[4 + k], mul(p3, pw[k]));
    const V q7 = u[7];
    for (int k = 0; k < 4; ++k) u[k] = add(mul(y, pw[k]), u[k]);
    for (int k = 4; k < 8; ++k) u[k] = add(u[k], mul(pw[k], y));
    y = add(q7, mul(pw[7], y));
}

inline double dadd(double a, double b) { return a + b; }
inline double dmul(double a, double b) { return a * b; }
inline __m128d vadd(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d vmul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }

}  // namespace

void macd_exact_portable(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                         const double* c, double* out, double* end) {
    Line l = warm_up(x, f, s, g, c, out);
    for (std::size_t i = s + g - 1; i < n; ++i) {
        l.fast = __builtin_fma(c[0], x[i], c[1] * l.fast);
        l.slow = __builtin_fma(c[2], x[i], c[3] * l.slow);
        const double macd = l.fast - l.slow;
        l.signal = __builtin_fma(c[4], macd, c[5] * l.signal);
        out[3 * i] = macd;
        out[3 * i + 1] = l.signal;
        out[3 * i + 2] = macd - l.signal;
    }
    end[0] = l.fast;
    end[1] = l.slow;
    end[2] = l.signal;
}

void macd_lookahead_portable(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                             const double* c, double* out, double* end) {
    const Line l = warm_up(x, f, s, g, c, out);
    constexpr std::size_t BLOCK = 512;
    double macd_buf[BLOCK] = {};
    double signal_buf[BLOCK] = {};
    const __m128d alpha = _mm_setr_pd(c[0], c[2]);
    __m128d pw[8];
    powers(_mm_setr_pd(c[1], c[3]), pw, vmul);
    double pg[8];
    powers(c[5], pg, dmul);
    __m128d y = _mm_setr_pd(l.fast, l.slow);
    double yg = l.signal;
    for (std::size_t b = s + g - 1; b < n; b += BLOCK) {
        const std::size_t len = n - b < BLOCK ? n - b : BLOCK;
        const double* xb = x + b;
        std::size_t k = 0;
        for (; len - k >= 8; k += 8) {
            __m128d u[8];
            for (int j = 0; j < 8; ++j) u[j] = _mm_mul_pd(alpha, _mm_set1_pd(xb[k + j]));
            group8(u, pw, y, vadd, vmul);
            for (int j = 0; j < 8; ++j) macd_buf[k + j] = _mm_cvtsd_f64(_mm_sub_sd(u[j], _mm_unpackhi_pd(u[j], u[j])));
        }
        if (k < len) {
            double yf = _mm_cvtsd_f64(y), ys = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
            for (; k < len; ++k) {
                yf = c[1] * yf + c[0] * xb[k];
                ys = c[3] * ys + c[2] * xb[k];
                macd_buf[k] = yf - ys;
            }
            y = _mm_setr_pd(yf, ys);
        }
        k = 0;
        for (; len - k >= 8; k += 8) {
            double u[8];
            for (int j = 0; j < 8; ++j) u[j] = c[4] * macd_buf[k + j];
            group8(u, pg, yg, dadd, dmul);
            for (int j = 0; j < 8; ++j) signal_buf[k + j] = u[j];
        }
        for (; k < len; ++k) {
            yg = c[5] * yg + c[4] * macd_buf[k];
            signal_buf[k] = yg;
        }
        for (std::size_t j = 0; j < len; ++j) {
            double* row = out + 3 * (b + j);
            row[0] = macd_buf[j];
            row[1] = signal_buf[j];
            row[2] = macd_buf[j] - signal_buf[j];
        }
    }
    end[0] = _mm_cvtsd_f64(y);
    end[1] = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
    end[2] = yg;
}

}  // namespace brenzo::core::fast
