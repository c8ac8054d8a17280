// Running sums of per-value terms over a window: a value's term is added when
// the value enters and subtracted when it leaves. Such a sum keeps the
// rounding of every large term that has passed through it: the small terms
// that entered beside a large one went under with it, so once it has left the
// sum can be far from the window's (a residue where no term is left, zero
// where some are). Each TermSum therefore follows the largest magnitude it has
// held since it was last summed exactly, and its owner re-sums it from the
// window when what the window holds falls 2^26 below that, or when it has
// turned infinite or NaN and the term that broke it has had time to leave
// (SumGuard's schedule). What the window holds is the sum itself for terms of
// one sign, and the sum of their magnitudes for values of either sign (whose
// sum may rightly be near 0). A history on which nothing fires keeps the
// bits of the plain running sum.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/blocks/return_window.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline constexpr double TERM_SUM_TOLERANCE = 0x1p-26;

struct TermSum {
    double value = 0.0;
    double peak = 0.0;  // largest |value| since the last exact sum

    void enter(double t) {
        value = t + value;
        watch();
    }
    void leave(double t) {
        value = value - t;
        watch();
    }
    // Precision lost to cancellation, against `held`, the magnitude of what
    // the window holds; for terms of one sign that is the sum itself.
    bool lost_against(double held) const { return held < peak * TERM_SUM_TOLERANCE; }
    bool lost() const { return lost_against(std::fabs(value)); }
    bool finite() const { return is_finite(value); }
    // An exact value: a re-sum, or 0 where the window holds no term.
    void set(double exact) {
        value = exact;
        peak = std::fabs(exact);
    }
    void reset() { set(0.0); }

private:
    void watch() {
        const double a = std::fabs(value);
        if (a > peak) peak = a;
    }
};

// The terms of a window's values summed oldest first from -0.0.
template <class F>
double sum_terms(const Ring<double>& w, F&& term) {
    double s = -0.0;
    for (std::size_t i = 0; i < w.size(); ++i) s = s + term(w[i]);
    return s;
}

// True when the owner's sums are to be re-summed now.
template <class... S>
bool term_sums_due(SumGuard& guard, std::size_t period, const S&... sums) {
    const bool finite = (sums.finite() && ...);
    const bool lost = (sums.lost() || ...);
    return guard.recompute_due(finite, true, false, lost, period);
}

inline double identity_term(double x) { return x; }
inline double magnitude_term(double x) { return std::fabs(x); }

// The running sum of values of either sign, with the running sum of their
// magnitudes that tells what the window holds.
struct SignedSum {
    TermSum sum;
    TermSum mass;

    void enter(double x) {
        sum.enter(x);
        mass.enter(std::fabs(x));
    }
    void leave(double x) {
        sum.leave(x);
        mass.leave(std::fabs(x));
    }
    double value() const { return sum.value; }
    bool finite() const { return sum.finite() && mass.finite(); }
    bool lost() const { return sum.lost_against(mass.value); }
    void resum(const Ring<double>& w) {
        sum.set(sum_terms(w, identity_term));
        mass.set(sum_terms(w, magnitude_term));
    }
    void reset() {
        sum.reset();
        mass.reset();
    }
};

// A window with the running sum of its values, re-summed exactly every
// `period` pushes (the first re-sum comes with the push that fills it) and off
// that schedule when the sum is due.
struct SummedWindow {
    ReturnWindow window;
    SignedSum sum;
    std::size_t since_resum = 0;
    SumGuard guard;

    SummedWindow() = default;
    // The caller has validated n (1 ..= MAX_PERIOD).
    explicit SummedWindow(std::size_t n) : window(n) {}

    // As ReturnWindow::accept: the oldest value leaves the sum before x
    // enters it.
    bool accept(double x) {
        if (!is_finite(x)) return false;
        window.enter(x, [&](double o) { sum.leave(o); });
        sum.enter(x);
        const std::size_t n = window.period();
        if (++since_resum >= n) {
            resum();
            since_resum = 0;
        } else if (term_sums_due(guard, n, sum)) [[unlikely]] {
            resum();
        }
        return window.is_ready();
    }
    // The window mean once it is full.
    double mean() const { return sum.value() / static_cast<double>(window.period()); }
    void reset() {
        window.reset();
        sum.reset();
        since_resum = 0;
        guard.reset();
    }

private:
    void resum() { sum.resum(window.values); }
};

// A window with the running sum of its values and of the magnitudes of its
// losses (values below 0), and the count of those losses. The loss sum of a
// window without a loss is exactly 0.
struct LossSummedWindow {
    ReturnWindow window;
    SignedSum total;
    TermSum losses;
    std::size_t loss_count = 0;
    SumGuard guard;

    LossSummedWindow() = default;
    // The caller has validated n (1 ..= MAX_PERIOD).
    explicit LossSummedWindow(std::size_t n) : window(n) {}

    // As ReturnWindow::accept: the oldest value's terms leave before x's
    // enter.
    bool accept(double x) {
        if (!is_finite(x)) return false;
        window.enter(x, [&](double o) {
            total.leave(o);
            if (o < 0.0) {
                losses.leave(-o);
                --loss_count;
            }
        });
        total.enter(x);
        if (x < 0.0) {
            losses.enter(-x);
            ++loss_count;
        }
        if (loss_count == 0) losses.set(0.0);
        if (term_sums_due(guard, window.period(), total, losses)) [[unlikely]] {
            total.resum(window.values);
            losses.set(sum_terms(window.values, [](double v) { return v < 0.0 ? -v : 0.0; }));
        }
        return window.is_ready();
    }
    void reset() {
        window.reset();
        total.reset();
        losses.reset();
        loss_count = 0;
        guard.reset();
    }
    bool is_ready() const { return window.is_ready(); }
    std::size_t warmup_period() const { return window.period(); }
    std::size_t period() const { return window.period(); }
};

}  // namespace brenzo::core
