// Average true range recurrence after the seed, 256-bit body. Products and
// sums are rounded one by one (no fused multiply-add).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Rows per pass: 512 true ranges make a 4 KiB stack buffer. Keep it a multiple of 8, so that only
// the last block can leave rows to the one-by-one loop.
constexpr std::size_t BLOCK = 512;

// True ranges of rows [i, i + m) into tr; inputs are finite, so the plain
// maximum equals the NaN-skipping one.
void true_ranges(const double* h, const double* l, const double* c, std::size_t i, std::size_t m,
                 double* tr) {
    const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_C(0x7FFFFFFFFFFFFFFF)));
    std::size_t k = 0;
    for (; k + 4 <= m; k += 4) {
        const __m256d hv = _mm256_loadu_pd(h + i + k);
        const __m256d lv = _mm256_loadu_pd(l + i + k);
        // Row i + k reads the close of the row before it, so the first row handled must be at
        // least 1.
        const __m256d pv = _mm256_loadu_pd(c + i + k - 1);
        const __m256d d = _mm256_sub_pd(hv, lv);
        const __m256d a = _mm256_and_pd(_mm256_sub_pd(hv, pv), abs_mask);
        const __m256d b = _mm256_and_pd(_mm256_sub_pd(lv, pv), abs_mask);
        _mm256_storeu_pd(tr + k, _mm256_max_pd(_mm256_max_pd(d, a), b));
    }
    for (; k < m; ++k) {
        const double p = c[i + k - 1];
        const double d = h[i + k] - l[i + k];
        double a = h[i + k] - p;
        a = a < 0.0 ? -a : a;
        double b = l[i + k] - p;
        b = b < 0.0 ? -b : b;
        const double t = d > a ? d : a;
        tr[k] = t > b ? t : b;
    }
}

// a(j) = u(j) + lam * u(j - 1), then q(j) = a(j) + lam^2 * a(j - 2), lanes
// outside the half taking -0.0.
inline __m256d scan4(__m256d u, __m256d lam, __m256d lam2, __m256d nz) {
    // -0.0 times a positive lam stays -0.0, which changes no value it is added to, not even the
    // sign of a zero. With lam 0.5 and u = (2, 2, 2, 2), a is (2, 3, 3, 3) and the result (2, 3,
    // 3.5, 3.75).
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(u, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    const __m256d a = _mm256_add_pd(u, _mm256_mul_pd(lam, s1));
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(a, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(a, _mm256_mul_pd(lam2, s2));
}

inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }

}  // namespace

// Solves y = lambda * y + coef * tr eight rows at a time, from y as the value at row start - 1.
// Returns the last value written, or y itself when start >= n. out must not share memory with c: a
// later block reads the close just before it, a row already written by then.
double atr_avx2(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                double coef, double lambda, double y, double* out) {
    const double l2 = lambda * lambda;
    const double l4 = l2 * l2;
    const double l3 = lambda * l2;
    const double l8 = l4 * l4;
    const __m256d pw1 = _mm256_setr_pd(lambda, l2, l3, l4);
    const __m256d pw2 = _mm256_setr_pd(lambda * l4, l2 * l4, l3 * l4, l4 * l4);
    const __m256d cv = _mm256_set1_pd(coef);
    const __m256d lv = _mm256_set1_pd(lambda);
    const __m256d l2v = _mm256_set1_pd(l2);
    const __m256d l8v = _mm256_set1_pd(l8);
    const __m256d nz = _mm256_set1_pd(-0.0);
    alignas(32) double tr[BLOCK];
    for (std::size_t i = start; i < n;) {
        const std::size_t m = n - i < BLOCK ? n - i : BLOCK;
        true_ranges(h, l, c, i, m, tr);
        __m256d yv = _mm256_set1_pd(y);
        std::size_t k = 0;
        for (; k + 8 <= m; k += 8) {
            const __m256d q = scan4(_mm256_mul_pd(cv, _mm256_load_pd(tr + k)), lv, l2v, nz);
            __m256d r = scan4(_mm256_mul_pd(cv, _mm256_load_pd(tr + k + 4)), lv, l2v, nz);
            // Carries the first half into the second: lane j gains lambda^(j + 1) times the last
            // lane of q.
            r = _mm256_add_pd(r, _mm256_mul_pd(pw1, splat3(q)));
            // With lambda and coef 0.5, y = 8 and true ranges of 4, pw1 * y = (4, 2, 1, 0.5) plus
            // q = (2, 3, 3.5, 3.75) gives 6, 5, 4.5, 4.25, as the plain recurrence does.
            _mm256_storeu_pd(out + i + k, _mm256_add_pd(_mm256_mul_pd(pw1, yv), q));
            _mm256_storeu_pd(out + i + k + 4, _mm256_add_pd(_mm256_mul_pd(pw2, yv), r));
            // The same products and sum as the last lane just stored, so yv equals out[i + k + 7]
            // and groups are linked by one multiply and one add.
            yv = _mm256_add_pd(_mm256_mul_pd(l8v, yv), splat3(r));
        }
        y = _mm256_cvtsd_f64(yv);
        for (; k < m; ++k) {
            y = lambda * y + coef * tr[k];
            out[i + k] = y;
        }
        i += m;
    }
    return y;
}

}  // namespace brenzo::core::fast
