// Pieces of the lap floors (the anchored windows rebuilt every p values):
// laps into lanes and back by W x W transposes, the correctly rounded
// quotient by an integer, the shared buffers.
#pragma once
#include <type_traits>

#include "floors.hpp"

namespace floors::laps {

// Groups of W laps a block whose rebuilds run interleaved; windows up to MAXP.
constexpr size_t BLOCK = 8;
constexpr size_t MAXP = 512;

// The lanes' buffers (the floors run on one thread): lap values in, results
// out, rows of W.
struct Buffers {
    double t[BLOCK * W * MAXP];
    double o[W * MAXP];
    double t2[BLOCK * W * MAXP];
};
inline Buffers buf;

// r[k] becomes column k of the W x W block whose rows were r[0 .. W).
// (The intrinsics' header leaves a pass-through operand to the compiler,
// which warns about it.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
[[gnu::always_inline]] inline void transpose(vd* r) {
#if defined(__AVX512F__)
    const __m512d t0 = _mm512_unpacklo_pd((__m512d)r[0], (__m512d)r[1]);
    const __m512d t1 = _mm512_unpackhi_pd((__m512d)r[0], (__m512d)r[1]);
    const __m512d t2 = _mm512_unpacklo_pd((__m512d)r[2], (__m512d)r[3]);
    const __m512d t3 = _mm512_unpackhi_pd((__m512d)r[2], (__m512d)r[3]);
    const __m512d t4 = _mm512_unpacklo_pd((__m512d)r[4], (__m512d)r[5]);
    const __m512d t5 = _mm512_unpackhi_pd((__m512d)r[4], (__m512d)r[5]);
    const __m512d t6 = _mm512_unpacklo_pd((__m512d)r[6], (__m512d)r[7]);
    const __m512d t7 = _mm512_unpackhi_pd((__m512d)r[6], (__m512d)r[7]);
    const __m512d u0 = _mm512_shuffle_f64x2(t0, t2, 0x88), u1 = _mm512_shuffle_f64x2(t1, t3, 0x88);
    const __m512d u2 = _mm512_shuffle_f64x2(t0, t2, 0xDD), u3 = _mm512_shuffle_f64x2(t1, t3, 0xDD);
    const __m512d u4 = _mm512_shuffle_f64x2(t4, t6, 0x88), u5 = _mm512_shuffle_f64x2(t5, t7, 0x88);
    const __m512d u6 = _mm512_shuffle_f64x2(t4, t6, 0xDD), u7 = _mm512_shuffle_f64x2(t5, t7, 0xDD);
    r[0] = (vd)_mm512_shuffle_f64x2(u0, u4, 0x88);
    r[4] = (vd)_mm512_shuffle_f64x2(u0, u4, 0xDD);
    r[1] = (vd)_mm512_shuffle_f64x2(u1, u5, 0x88);
    r[5] = (vd)_mm512_shuffle_f64x2(u1, u5, 0xDD);
    r[2] = (vd)_mm512_shuffle_f64x2(u2, u6, 0x88);
    r[6] = (vd)_mm512_shuffle_f64x2(u2, u6, 0xDD);
    r[3] = (vd)_mm512_shuffle_f64x2(u3, u7, 0x88);
    r[7] = (vd)_mm512_shuffle_f64x2(u3, u7, 0xDD);
#else
    double m[W][W];
    for (size_t a = 0; a < W; ++a)
        for (size_t b = 0; b < W; ++b) m[b][a] = r[a][b];
    for (size_t a = 0; a < W; ++a) r[a] = load(m[a]);
#endif
}
#pragma GCC diagnostic pop

// t[j W + k] = x[k p + j]: lap k of the group into lane k. Rows go by
// blocks of W, the last block ending at row p - 1 (overlapping the one
// before when W does not divide p).
template <class Block>
inline void by_blocks(size_t p, Block&& block) {
    if (p < W) return;
    size_t j = 0;
    for (; j + W <= p; j += W) block(j);
    if (j < p) block(p - W);
}
inline void lanes_in(const double* x, size_t p, double* t) {
    if (p < W) {
        for (size_t j = 0; j < p; ++j)
            for (size_t k = 0; k < W; ++k) t[j * W + k] = x[k * p + j];
        return;
    }
    by_blocks(p, [&](size_t j) __attribute__((always_inline)) {
        vd r[W];
#pragma GCC unroll 8
        for (size_t k = 0; k < W; ++k) r[k] = load(x + k * p + j);
        transpose(r);
#pragma GCC unroll 8
        for (size_t k = 0; k < W; ++k) store(t + (j + k) * W, r[k]);
    });
}

// out[k p + j] = o[j W + k].
inline void lanes_out(const double* o, size_t p, double* out) {
    if (p < W) {
        for (size_t j = 0; j < p; ++j)
            for (size_t k = 0; k < W; ++k) out[k * p + j] = o[j * W + k];
        return;
    }
    by_blocks(p, [&](size_t j) __attribute__((always_inline)) {
        vd r[W];
#pragma GCC unroll 8
        for (size_t k = 0; k < W; ++k) r[k] = load(o + (j + k) * W);
        transpose(r);
#pragma GCC unroll 8
        for (size_t k = 0; k < W; ++k) store(out + k * p + j, r[k]);
    });
}

// x in every lane (splat() adds +0.0, which loses the sign of -0.0).
inline vd broadcast(const double* x) {
#if defined(__AVX512F__)
    return (vd)_mm512_set1_pd(*x);
#elif defined(__AVX2__)
    return (vd)_mm256_set1_pd(*x);
#else
    return (vd)_mm_set1_pd(*x);
#endif
}
// (f, v[0], ..., v[W - 2]).
inline vd shift_in_at(const double* f, vd v) { return shift_in(broadcast(f), v); }
inline vd shift_in_value(double f, vd v) { return shift_in(broadcast(&f), v); }

// Quotients by a positive integer b below 2^48, correctly rounded: with
// y = 1 / b rounded, q = a y is within two units of a / b, the remainder
// a - b q is exact, and q + r y lies within 2^-52 units of a / b, nearer to
// it than any midpoint between doubles (a double over such a b is never a
// midpoint, and lies at least 2^-50 units from one). That holds while a / b
// is a normal double, as every sum the lap floors divide is over data within
// [2^-280, 2^280] in magnitude (or zero), and for a = +0.0; their sums are
// never -0.0 (a sum or difference is -0.0 only from a -0.0 operand).
struct Divisor {
    vd b, y;
    explicit Divisor(double d) : b(splat(d)), y(splat(1.0 / d)) {}
    vd quotient(vd a) const {
#if defined(__AVX512F__)
        const __m512d q0 = (__m512d)(a * y);
        const __m512d r = _mm512_fnmadd_pd(q0, (__m512d)b, (__m512d)a);
        return (vd)_mm512_fmadd_pd(r, (__m512d)y, q0);
#elif defined(__AVX2__) && defined(__FMA__)
        const __m256d q0 = (__m256d)(a * y);
        const __m256d r = _mm256_fnmadd_pd(q0, (__m256d)b, (__m256d)a);
        return (vd)_mm256_fmadd_pd(r, (__m256d)y, q0);
#else
        return a / b;
#endif
    }
};

// A rebuild's mean over w[0 .. m): oldest first from +0.0, over the count;
// the last value where the window is flat.
inline double window_mean(const double* w, size_t m) {
    bool flat = true;
    double sum = 0.0;
    for (size_t j = 0; j < m; ++j) {
        sum = sum + w[j];
        flat &= w[j] == w[m - 1];
    }
    return flat ? w[m - 1] : sum / static_cast<double>(m);
}

// The means of the rebuilds closing the laps of NB groups (lane k of group
// b: lap k, its column of t).
template <size_t NB>
inline void lap_means(const double* t, size_t p, const vd& nv, vd* mean) {
    vd sum[NB], notflat[NB], last[NB];
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) {
        sum[b] = notflat[b] = splat(0.0);
        last[b] = load(t + (b * p + p - 1) * W);
    }
    for (size_t j = 0; j < p; ++j)
#pragma GCC unroll 8
        for (size_t b = 0; b < NB; ++b) {
            const vd v = load(t + (b * p + j) * W);
            sum[b] = sum[b] + v;
            notflat[b] = (vd)((vm)notflat[b] | (v != last[b]));
        }
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) mean[b] = (vm)notflat[b] ? sum[b] / nv : last[b];
}

// groups(integral_constant<NB>) for blocks of BLOCK groups, then single
// groups, while whole groups remain after value g; answers the value after
// the last group.
template <class Groups>
inline size_t all_groups(size_t n, size_t g, size_t p, Groups&& groups) {
    if (p > MAXP) return g;
    for (; n - g >= BLOCK * W * p; g += BLOCK * W * p) groups(std::integral_constant<size_t, BLOCK>{}, g);
    for (; n - g >= W * p; g += W * p) groups(std::integral_constant<size_t, 1>{}, g);
    return g;
}

// Keeps a value the floor computes but does not store.
inline void keep(vm v) {
    long any = 0;
    for (size_t k = 0; k < W; ++k) any |= v[k];
    asm volatile("" : : "r"(any));
}

}  // namespace floors::laps
