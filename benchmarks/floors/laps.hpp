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
inline void transpose(vd* r) {
#if defined(__AVX512F__)
    {
        const vm lo = {0, 8, 2, 10, 4, 12, 6, 14}, hi = {1, 9, 3, 11, 5, 13, 7, 15};
        const vm even = {0, 1, 4, 5, 8, 9, 12, 13}, odd = {2, 3, 6, 7, 10, 11, 14, 15};
        vd t[8], u[8];
        for (size_t k = 0; k < 8; k += 2) {
            t[k] = __builtin_shuffle(r[k], r[k + 1], lo);
            t[k + 1] = __builtin_shuffle(r[k], r[k + 1], hi);
        }
        for (size_t k = 0; k < 8; k += 4) {
            u[k] = __builtin_shuffle(t[k], t[k + 2], even);
            u[k + 1] = __builtin_shuffle(t[k + 1], t[k + 3], even);
            u[k + 2] = __builtin_shuffle(t[k], t[k + 2], odd);
            u[k + 3] = __builtin_shuffle(t[k + 1], t[k + 3], odd);
        }
        for (size_t k = 0; k < 4; ++k) {
            r[k] = __builtin_shuffle(u[k], u[k + 4], even);
            r[k + 4] = __builtin_shuffle(u[k], u[k + 4], odd);
        }
    }
#else
    double m[W][W];
    for (size_t a = 0; a < W; ++a)
        for (size_t b = 0; b < W; ++b) m[b][a] = r[a][b];
    for (size_t a = 0; a < W; ++a) r[a] = load(m[a]);
#endif
}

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
    by_blocks(p, [&](size_t j) {
        vd r[W];
        for (size_t k = 0; k < W; ++k) r[k] = load(x + k * p + j);
        transpose(r);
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
    by_blocks(p, [&](size_t j) {
        vd r[W];
        for (size_t k = 0; k < W; ++k) r[k] = load(o + (j + k) * W);
        transpose(r);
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

// Keeps a value the floor computes but does not store.
inline void keep(vm v) {
    long any = 0;
    for (size_t k = 0; k < W; ++k) any |= v[k];
    asm volatile("" : : "r"(any));
}

}  // namespace floors::laps
