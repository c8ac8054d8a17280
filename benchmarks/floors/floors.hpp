// The floor loops' shared pieces: a vector of the widest instruction set the
// unit is built for, the lagged vector pass beside a scalar chain, sliding
// window extremes by doubling, and the C entry shape.
//
// Every floor computes its class's results with the same operations in the
// same order (the chain being the loop-carried part), writes them into a
// buffer the caller keeps warm, and skips only what is not arithmetic: the
// input checks, the state kept for later calls, the result allocation.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace floors {

using std::size_t;

#if defined(__AVX512F__)
constexpr size_t W = 8;
#elif defined(__AVX2__) || !defined(__SSE2__)
constexpr size_t W = 4;
#else
constexpr size_t W = 2;
#endif

typedef double vd __attribute__((vector_size(W * 8)));
typedef std::int64_t vm __attribute__((vector_size(W * 8)));

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

inline vd load(const double* p) {
    vd v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(double* p, vd v) { std::memcpy(p, &v, sizeof v); }
inline vd splat(double x) { return vd{} + x; }
inline vd iota(double base) {
    vd v;
    for (size_t k = 0; k < W; ++k) v[k] = base + static_cast<double>(k);
    return v;
}
// a if a > b else b (a NaN or a tie answers b), as maxpd / minpd do.
inline vd vmax(vd a, vd b) { return a > b ? a : b; }
inline vd vmin(vd a, vd b) { return a < b ? a : b; }
inline vd vabs(vd a) { return (vd)((vm)a & (vm{} + INT64_C(0x7FFFFFFFFFFFFFFF))); }
// Correctly rounded square roots, one instruction per vector. (The AVX-512
// intrinsic's header leaves a pass-through operand to the compiler, which
// warns about it.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
inline vd vsqrt(vd a) {
#if defined(__AVX512F__)
    return (vd)_mm512_sqrt_pd((__m512d)a);
#elif defined(__AVX2__)
    return (vd)_mm256_sqrt_pd((__m256d)a);
#elif defined(__SSE2__)
    return (vd)_mm_sqrt_pd((__m128d)a);
#else
    vd r;
    for (size_t k = 0; k < W; ++k) r[k] = std::sqrt(a[k]);
    return r;
#endif
}
#pragma GCC diagnostic pop
// v when take, else +0.0, without a branch (the tests are unpredictable).
inline double keep_if(bool take, double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    b &= std::uint64_t{0} - std::uint64_t{take};
    std::memcpy(&v, &b, sizeof v);
    return v;
}
// d when d > 0, else +0.0, as maxsd answers: one instruction, no branch.
inline double positive_part(double d) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(d), _mm_setzero_pd()));
#else
    return keep_if(d > 0.0, d);
#endif
}
// {last[W - 1], cur[0], ..., cur[W - 2]}: the value one row earlier per lane.
inline vd shift_in(vd last, vd cur) {
#if defined(__AVX512F__)
    return __builtin_shuffle(last, cur, vm{7, 8, 9, 10, 11, 12, 13, 14});
#elif defined(__AVX2__) || !defined(__SSE2__)
    return __builtin_shuffle(last, cur, vm{3, 4, 5, 6});
#else
    return __builtin_shuffle(last, cur, vm{1, 2});
#endif
}

// Rows [from, n): chain(i) for every row in order and, W rows at a time and
// LAG rows behind it in the same loop, finish(j) for rows [j, j + W), so
// the vector work runs beside the chain's latency; tail(j) for rows after
// the last whole vector.
constexpr size_t LAG = 8 * W;

template <class Chain, class Finish, class Tail>
inline void lagged(size_t from, size_t n, Chain&& chain, Finish&& finish, Tail&& tail) {
    size_t f = from, i = from;
    for (; i + W <= n; i += W) {
        for (size_t k = 0; k < W; ++k) chain(i + k);
        if (i >= from + LAG) {
            finish(f);
            f += W;
        }
    }
    for (; i < n; ++i) chain(i);
    for (; f + W <= n; f += W) finish(f);
    for (; f < n; ++f) tail(f);
}

// A candle pattern of the last B bars' opens and closes (B = 2 or 3), from
// row B - 1 on: rule(o1, c1, ..., oB, cB), oldest bar first, W rows a vector
// and the last rows one a vector; NaN for the first B - 1 rows.
template <size_t B, class Rule>
inline void bar_pattern(const double* o, const double* c, size_t n, double* out, Rule&& rule) {
    static_assert(B == 2 || B == 3);
    auto at = [&](size_t i, auto get) {
        if constexpr (B == 2)
            return rule(get(o + i - 1), get(c + i - 1), get(o + i), get(c + i));
        else
            return rule(get(o + i - 2), get(c + i - 2), get(o + i - 1), get(c + i - 1), get(o + i), get(c + i));
    };
    for (size_t i = 0; i < B - 1 && i < n; ++i) out[i] = NaN;
    size_t i = B - 1;
    for (; i + W <= n; i += W) store(out + i, at(i, [](const double* p) { return load(p); }));
    for (; i < n; ++i) out[i] = at(i, [](const double* p) { return splat(*p); })[0];
}

// ADL's money-flow volume of a row: ((c - l) - (h - c)) / (h - l) * v, 0.0
// for a zero range.
inline double money_flow(double h, double l, double c, double v) {
    const double r = h - l;
    return r == 0.0 ? 0.0 : ((c - l) - (h - c)) / r * v;
}

// The exponential average's step, seed included: the plain mean of the first
// p values, then fma(alpha, x, (1 - alpha) * value) on its own chain.
struct Ema {
    double alpha, oma, value = 0.0, sum = -0.0;
    size_t p, count = 0;
    bool seeded = false;
    Ema(size_t n, double a) : alpha(a), oma(1.0 - a), p(n) {}
    explicit Ema(size_t n) : Ema(n, 2.0 / (static_cast<double>(n) + 1.0)) {}
    bool step(double x) {
        if (seeded) {
            value = std::fma(alpha, x, oma * value);
            return true;
        }
        sum = x + sum;
        if (++count < p) return false;
        value = sum / static_cast<double>(count);
        seeded = true;
        return true;
    }
    // The step, its value given back through v once there is one.
    bool step(double x, double& v) {
        const bool ready = step(x);
        v = value;
        return ready;
    }
};

// A small ring of per-row stage values, indexed by row.
template <size_t R = 256>
struct Stage {
    static_assert((R & (R - 1)) == 0 && R % W == 0);
    double v[R];
    size_t base = 0;
    double& operator[](size_t row) { return v[(row - base) & (R - 1)]; }
    // W rows from `row`; row - base is a multiple of W.
    vd at(size_t row) { return load(v + ((row - base) & (R - 1))); }
};

// A full running sum of the last q values, re-summed oldest first from -0.0
// every `every` accepted values (the running means); win(k) answers the
// window's k-th value, oldest first, after this step.
struct MeanChain {
    size_t q = 1, every = 1, left = 1;
    double s = 0.0;
    template <class Win>
    [[gnu::always_inline]] inline double step(double x, double old, Win&& win) {
        s = x + (s - old);
        if (--left == 0) [[unlikely]] {
            double r = -0.0;
            for (size_t k = 0; k < q; ++k) r = r + win(k);
            s = r;
            left = every;
        }
        return s;
    }
};

// A full weighted window of q values (weights 1 oldest .. q newest): the
// weighted sum (ws - sum) + q x and the plain sum (sum - old) + x, both
// re-summed oldest first from -0.0 every 16 laps after the fill.
struct WmaChain {
    size_t q = 1, left = 1;
    double nf = 1.0, den = 1.0, ws = 0.0, sum = 0.0;
    explicit WmaChain(size_t n)
        : q(n), nf(static_cast<double>(n)),
          den(((1.0 + static_cast<double>(n)) * static_cast<double>(n)) * 0.5) {}
    // The window's first q values, oldest first.
    template <class Win>
    void fill(Win&& win) {
        sum = 0.0;
        for (size_t k = 0; k < q; ++k) sum = sum + win(k);
        ws = -0.0;
        for (size_t k = 0; k < q; ++k) ws = ws + static_cast<double>(k + 1) * win(k);
        left = 16 * q;
    }
    template <class Win>
    [[gnu::always_inline]] inline double step(double x, double old, Win&& win) {
        ws = (ws - sum) + nf * x;
        sum = (sum - old) + x;
        if (--left == 0) [[unlikely]] {
            double rs = -0.0, rw = -0.0;
            for (size_t k = 0; k < q; ++k) {
                rs = rs + win(k);
                rw = rw + static_cast<double>(k + 1) * win(k);
            }
            sum = rs;
            ws = rw;
            left = 16 * q;
        }
        return ws;
    }
};

// Two chains in one loop over rows [from, n): a(i) on every row; f1(j), a
// vector of rows LAG behind, turns a's values into b's inputs; b(i) 2 LAG
// behind; f2(j), 3 LAG behind, finishes b's values. t1 and t2 are f1 and f2
// for single rows after the last whole vector.
template <class A, class F1, class T1, class B, class F2, class T2>
inline void lagged2(size_t from, size_t n, A&& a, F1&& f1, T1&& t1, B&& b, F2&& f2, T2&& t2) {
    size_t i = from, j1 = from, jb = from, j2 = from;
    for (; i + W <= n; i += W) {
        for (size_t k = 0; k < W; ++k) a(i + k);
        if (i >= from + LAG) {
            f1(j1);
            j1 += W;
        }
        if (i >= from + 2 * LAG) {
            for (size_t k = 0; k < W; ++k) b(jb + k);
            jb += W;
        }
        if (i >= from + 3 * LAG) {
            f2(j2);
            j2 += W;
        }
    }
    for (; i < n; ++i) a(i);
    for (; j1 + W <= n; j1 += W) f1(j1);
    for (; j1 < n; ++j1) t1(j1);
    for (; jb < n; ++jb) b(jb);
    for (; j2 + W <= n; j2 += W) f2(j2);
    for (; j2 < n; ++j2) t2(j2);
}

// out[k] = max (min) of x[k .. k + w) for k < m + 1 - w, by doubling spans
// in place; buf holds m values.
template <bool High>
inline void sliding_extreme(const double* x, size_t m, size_t w, double* buf) {
    auto pick = [](vd a, vd b) { return High ? vmax(a, b) : vmin(a, b); };
    auto pick1 = [](double a, double b) { return High ? (a > b ? a : b) : (a < b ? a : b); };
    size_t span = 1;
    const double* src = x;
    while (2 * span <= w) {
        const size_t cnt = m + 1 - 2 * span;
        size_t k = 0;
        for (; k + W <= cnt; k += W) store(buf + k, pick(load(src + k), load(src + k + span)));
        for (; k < cnt; ++k) buf[k] = pick1(src[k], src[k + span]);
        src = buf;
        span *= 2;
    }
    if (span < w) {
        const size_t cnt = m + 1 - w, off = w - span;
        size_t k = 0;
        for (; k + W <= cnt; k += W) store(buf + k, pick(load(src + k), load(src + k + off)));
        for (; k < cnt; ++k) buf[k] = pick1(src[k], src[k + off]);
    } else if (src != buf) {
        std::memcpy(buf, src, (m + 1 - w) * sizeof(double));
    }
}

}  // namespace floors

// The C entry of a floor; everything it calls is inlined into it, so the
// chain stays in registers.
#define FLOOR_ENTRY(name) \
    extern "C" __attribute__((visibility("default"), flatten)) void name(const double* const* cols, size_t n, double* out, \
                                                                        const double* par)
