// DEMA and TEMA after their seeds, 256-bit body: the blocked recurrence of the
// exponential average (blocks of eight, powers of d = 1 - alpha, no fused
// multiply-add) for every stage of the chain in one sweep, each stage taking
// the previous stage's block straight from registers. Per stage the operations
// are those of a stage-by-stage evaluation.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Carries the state of each smoothing stage through blocks of eight and feeds one stage's output
// vectors to the next without a trip through memory. Block8 holds the powers of d and computes one
// stage's block with scan4 and splat3. The two chain functions make two or three such calls per
// block, combine the outputs, and finish the last n % 8 elements with the plain recursion. Stage
// states enter and leave through the e*_io pointers.
inline __m256d scan4(__m256d a, __m256d d1, __m256d d2, __m256d nz) {
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(a, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    // Lane 3 is now a3 + a2*d; the two-lane shift below adds (a1 + a0*d)*d^2, so it ends as a3 +
    // a2*d + a1*d^2 + a0*d^3.
    const __m256d p = _mm256_add_pd(a, _mm256_mul_pd(s1, d1));
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(p, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(p, _mm256_mul_pd(s2, d2));
}

inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }

// One block of eight of y = alpha * x + d * y, y carried broadcast in `yv`.
struct Block8 {
    __m256d av, dv, d2v, d8v, nz, pw1, pw2;

    explicit Block8(double alpha, double d) {
        const double d2 = d * d;
        const double d3 = d * d2;
        const double d4 = d2 * d2;
        const double d8 = d4 * d4;
        pw1 = _mm256_setr_pd(d, d2, d3, d4);
        pw2 = _mm256_setr_pd(d4 * d, d4 * d2, d4 * d3, d4 * d4);
        av = _mm256_set1_pd(alpha);
        dv = _mm256_set1_pd(d);
        d2v = _mm256_set1_pd(d2);
        d8v = _mm256_set1_pd(d8);
        nz = _mm256_set1_pd(-0.0);
    }

    inline void run(__m256d lo, __m256d hi, __m256d& yv, __m256d& olo, __m256d& ohi) const {
        const __m256d p = scan4(_mm256_mul_pd(av, lo), dv, d2v, nz);
        __m256d q = scan4(_mm256_mul_pd(av, hi), dv, d2v, nz);
        // The upper half was scanned as if nothing came before it; the last prefix of the lower
        // half, scaled by d to d^4, supplies its history.
        q = _mm256_add_pd(q, _mm256_mul_pd(splat3(p), pw1));
        olo = _mm256_add_pd(_mm256_mul_pd(yv, pw1), p);
        ohi = _mm256_add_pd(_mm256_mul_pd(pw2, yv), q);
        // Must come after olo and ohi, which still need the incoming state. The new state equals
        // lane 3 of ohi.
        yv = _mm256_add_pd(splat3(q), _mm256_mul_pd(d8v, yv));
    }
};

}  // namespace

void dema_chain_avx2(const double* x, std::size_t n, double alpha, double d, double* e1_io, double* e2_io,
                     double* out) {
    const Block8 b(alpha, d);
    __m256d y1 = _mm256_set1_pd(*e1_io), y2 = _mm256_set1_pd(*e2_io);
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        __m256d a_lo, a_hi, b_lo, b_hi;
        b.run(_mm256_loadu_pd(x + i), _mm256_loadu_pd(x + i + 4), y1, a_lo, a_hi);
        b.run(a_lo, a_hi, y2, b_lo, b_hi);
        _mm256_storeu_pd(out + i, _mm256_sub_pd(_mm256_add_pd(a_lo, a_lo), b_lo));
        _mm256_storeu_pd(out + i + 4, _mm256_sub_pd(_mm256_add_pd(a_hi, a_hi), b_hi));
    }
    // All lanes of a state are equal, so lane 0 gives the average after the last full block.
    double e1 = _mm256_cvtsd_f64(y1), e2 = _mm256_cvtsd_f64(y2);
    for (; i < n; ++i) {
        e1 = alpha * x[i] + d * e1;
        // Takes the e1 just updated. With alpha = d = 0.5, both states 2 and x = 4, e1 becomes 3,
        // e2 becomes 2.5 and the output is 3.5.
        e2 = alpha * e1 + d * e2;
        out[i] = (e1 + e1) - e2;
    }
    *e1_io = e1;
    *e2_io = e2;
}

void tema_chain_avx2(const double* x, std::size_t n, double alpha, double d, double* e1_io, double* e2_io,
                     double* e3_io, double* out) {
    const Block8 b(alpha, d);
    const __m256d three = _mm256_set1_pd(3.0);
    __m256d y1 = _mm256_set1_pd(*e1_io), y2 = _mm256_set1_pd(*e2_io), y3 = _mm256_set1_pd(*e3_io);
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        __m256d a_lo, a_hi, b_lo, b_hi, c_lo, c_hi;
        b.run(_mm256_loadu_pd(x + i), _mm256_loadu_pd(x + i + 4), y1, a_lo, a_hi);
        b.run(a_lo, a_hi, y2, b_lo, b_hi);
        b.run(b_lo, b_hi, y3, c_lo, c_hi);
        // Grouped like the scalar tail: two products, their difference, then the third stage.
        _mm256_storeu_pd(out + i, _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(a_lo, three), _mm256_mul_pd(b_lo, three)), c_lo));
        _mm256_storeu_pd(out + i + 4,
                         _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(a_hi, three), _mm256_mul_pd(b_hi, three)), c_hi));
    }
    double e1 = _mm256_cvtsd_f64(y1), e2 = _mm256_cvtsd_f64(y2), e3 = _mm256_cvtsd_f64(y3);
    for (; i < n; ++i) {
        e1 = alpha * x[i] + d * e1;
        e2 = alpha * e1 + d * e2;
        e3 = alpha * e2 + d * e3;
        out[i] = (e1 * 3.0 - e2 * 3.0) + e3;
    }
    *e1_io = e1;
    *e2_io = e2;
    *e3_io = e3;
}

}  // namespace brenzo::core::fast
