// Plain scalar references of the fast-kernel arithmetic, written out term by
// term from the block formulas, for checking the vectorised bodies bit for bit.
#pragma once
#include <cmath>
#include <cstddef>

namespace brenzo::testing {

// Window sum in eight lane-wise partial sums: lane k takes offsets 8i + k, a
// leftover group of four goes to lanes 0-3, the lanes are combined as
// ((l0 + l4) + (l2 + l6)) + ((l1 + l5) + (l3 + l7)), then the last values are
// added one after another.
inline double ref_window_sum(const double* w, std::size_t p) {
    double l[8];
    for (double& v : l) v = -0.0;
    std::size_t j = 0;
    for (; p - j >= 8; j += 8)
        for (int k = 0; k < 8; ++k) l[k] = l[k] + w[j + k];
    if (p - j >= 4) {
        for (int k = 0; k < 4; ++k) l[k] = l[k] + w[j + k];
        j += 4;
    }
    double s = ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7]));
    for (; j < p; ++j) s = s + w[j];
    return s;
}

// Running window mean over laps of 16 * p outputs from output p - 1: a fresh
// window sum at each lap start, then differences in blocks of four (in pairs
// while eight or more outputs of the lap remain), then one at a time.
inline void ref_sma_laps(const double* x, std::size_t n, std::size_t p, double* out) {
    const double r = 1.0 / static_cast<double>(p);
    const std::size_t lap = 16 * p;
    for (std::size_t s = p - 1; s < n; s += lap) {
        const std::size_t e = (n - s) > lap ? s + lap : n;
        double S = ref_window_sum(x + (s + 1 - p), p);
        out[s] = r * S;
        std::size_t i = s + 1;
        for (; e - i >= 8; i += 8) {
            for (std::size_t q = i; q < i + 8; q += 4) {
                const double d0 = x[q] - x[q - p], d1 = x[q + 1] - x[q + 1 - p];
                const double d2 = x[q + 2] - x[q + 2 - p], d3 = x[q + 3] - x[q + 3 - p];
                const double c0 = S + d0;
                const double c1 = S + (d1 + d0);
                const double c2 = S + ((d2 + d1) + d0);
                const double c3 = S + ((d3 + d2) + (d1 + d0));
                out[q] = r * c0;
                out[q + 1] = r * c1;
                out[q + 2] = r * c2;
                out[q + 3] = r * c3;
                S = c3;
            }
        }
        for (; i < e; ++i) {
            S = S + (x[i] - x[i - p]);
            out[i] = r * S;
        }
    }
}

// The exponential recursion of the judged EMA body: rows start .. start + 7
// one at a time, then eight rows at a time from the two-tap sums
// V(r) = alpha x_r + (alpha d) x_(r-1) and W4(r) = V(r) + d^2 V(r - 2), as
// y_r = (W4(r) + d^4 W4(r - 4)) + d^8 y_(r-8); the rest one at a time.
// Answers the last value.
inline double ref_ema_taps(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y,
                           double* out) {
    std::size_t i = start;
    for (const std::size_t head = n - i < 8 ? n : i + 8; i < head; ++i) {
        y = alpha * x[i] + d * y;
        out[i] = y;
    }
    if (n - i >= 8) {
        const double d2 = d * d, d4 = d2 * d2, d8 = d4 * d4, c1 = alpha * d;
        auto v2 = [&](std::size_t r) { return alpha * x[r] + c1 * x[r - 1]; };
        auto w4 = [&](std::size_t r) { return v2(r) + d2 * v2(r - 2); };
        for (; n - i >= 8; i += 8)
            for (std::size_t r = i; r < i + 8; ++r) out[r] = (w4(r) + d4 * w4(r - 4)) + d8 * out[r - 8];
        y = out[i - 1];
    }
    for (; i < n; ++i) {
        y = alpha * x[i] + d * y;
        out[i] = y;
    }
    return y;
}

// The exact running mean's step over rows [0, n) of a column whose p values
// before row 0 are readable: s = x[i] + (s - x[i - p]); the window summed
// again, oldest first from -0.0, where a value leaves a sum whose rest is
// below 2^-16 of it (windows of two or more), and where the rows since the
// last such sum (by the lap) reach lap; out[i] = s / p, or with `level`
// x[i] where the p (two or more) values up to it are equal.
struct RefMean {
    double sum, last;
    std::size_t since, run;
};
inline void ref_mean_step(const double* x, std::size_t n, std::size_t p, std::size_t lap, bool level, RefMean& st,
                          double* out) {
    for (std::size_t i = 0; i < n; ++i) {
        auto resum = [&] {
            double w = -0.0;
            for (std::size_t j = p; j > 0; --j) w = w + x[i + 1 - j];
            return w;
        };
        const double old = x[static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(p)];
        st.sum = x[i] + (st.sum - old);
        if (p > 1 && std::fabs(old) * 0x1p-16 > std::fabs(st.sum)) st.sum = resum();
        if (++st.since >= lap) {
            st.sum = resum();
            st.since = 0;
        }
        st.run = x[i] == st.last ? st.run + 1 : 1;
        st.last = x[i];
        out[i] = level && p > 1 && st.run >= p ? x[i] : st.sum / static_cast<double>(p);
    }
}

}  // namespace brenzo::testing
