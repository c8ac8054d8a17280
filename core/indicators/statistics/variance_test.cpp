// Variance, ZScore, CoefficientOfVariation, Skewness and Kurtosis, and the
// guard of their anchored sums.
#include "core/indicators/statistics/variance.hpp"

#include <cmath>
#include <vector>

#include "core/indicators/statistics/coefficient_of_variation.hpp"
#include "core/indicators/statistics/kurtosis.hpp"
#include "core/indicators/statistics/skewness.hpp"
#include "core/indicators/statistics/z_score.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {

// The moment window without any guard: anchor at the first value, exact
// rebuild around the mean every n values, nothing else.
struct PlainMoments {
    std::vector<double> w;
    std::size_t n;
    // k is the anchor, and s1 to s4 are the sums of the first to fourth powers of each value's
    // distance from it.
    double k = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    std::size_t since = 0;
    bool set = false;
    explicit PlainMoments(std::size_t p) : n(p) {}
    // Adds or removes the powers of one distance. The grouping of the products matters, since the
    // sums are compared with the real ones bit by bit.
    void terms(double d, double sign) {
        const double d2 = d * d;
        if (sign > 0) {
            s1 = d + s1, s2 = d2 + s2, s3 = d2 * d + s3, s4 = d2 * d2 + s4;
        } else {
            s1 = s1 - d, s2 = s2 - d2, s3 = s3 - d2 * d, s4 = s4 - d2 * d2;
        }
    }
    // The oldest value is removed before the new one is added, and against the current anchor, the
    // one its terms were summed with. Moving the anchor is possible only because every sum is then
    // recomputed from the stored values.
    bool push(double x) {
        if (w.size() == n) {
            terms(w.front() - k, -1);
            w.erase(w.begin());
        }
        w.push_back(x);
        if (!set) k = x, set = true;
        terms(x - k, 1);
        // The count starts with the first value, so rebuilds fall on values n, 2n, 3n and so on,
        // the first one just as the window fills.
        if (++since >= n) {
            double sum = 0.0;
            for (double v : w) sum = sum + v;
            k = sum / static_cast<double>(w.size());
            s1 = s2 = s3 = s4 = 0.0;
            for (double v : w) terms(v - k, 1);
            since = 0;
        }
        return w.size() == n;
    }
};

// A repeatable series without random numbers: each move is at most step in size, and the factor i
// % 7 + 1 keeps the sine from settling into a smooth curve.
std::vector<double> walk(std::size_t len, double start, double step) {
    std::vector<double> xs;
    double x = start;
    for (std::size_t i = 0; i < len; ++i) {
        x += step * std::sin(0.37 * static_cast<double>(i) * static_cast<double>(i % 7 + 1));
        xs.push_back(x);
    }
    return xs;
}

}  // namespace

TEST(moments_reference_values) {
    Variance v = Variance::create(3).value();
    // Both windows have a variance of 2/3. The first is read just after a rebuild around the mean
    // 2, the second from sums still anchored there, 5/3 - 1, so the last digit differs.
    CHECK_ANSWERS(feed(v, {1, 2, 3, 4}), none, none, 0.6666666666666666, 0.6666666666666667);
    ZScore z = ZScore::create(3).value();
    CHECK_ANSWERS(feed(z, {1, 2, 3, 4}), none, none, 1.224744871391589, 1.224744871391589);
    CoefficientOfVariation c = CoefficientOfVariation::create(3).value();
    // The deviation stays near 0.8165 while the mean grows from 2 to 3, so the ratio falls by a
    // third.
    CHECK_ANSWERS(feed(c, {1, 2, 3, 4}), none, none, 0.408248290463863, 0.2721655269759087);
    Skewness s = Skewness::create(3).value();
    // The second window {2, 4, 8} is the first one doubled, and skewness does not depend on scale.
    CHECK_ANSWERS(feed(s, {1, 2, 4, 8}), none, none, 0.38180177416060623, 0.3818017741606062);
    Kurtosis k = Kurtosis::create(4).value();
    // This is excess kurtosis: {1, 2, 3, 10} has mean 4, second moment 12.5 and fourth moment
    // 348.5, and 348.5 / 156.25 - 3 = -0.7696.
    CHECK_ANSWERS(feed(k, {1, 2, 3, 10, 4}), none, none, none, -0.7696000000000001, -0.7980853277835589);
}

TEST(moments_degenerate_windows) {
    Variance v = Variance::create(1).value();
    ZScore z = ZScore::create(1).value();
    CoefficientOfVariation c = CoefficientOfVariation::create(1).value();
    CHECK_ANSWERS(feed(v, {3, -7}), 0.0, 0.0);
    CHECK_ANSWERS(feed(z, {3, -7}), 0.0, 0.0);
    // A zero deviation over the mean -7 gives -0.0, while the mean of 0 at the first value answers
    // 0.0.
    CHECK_ANSWERS(feed(c, {0, 3, -7}), 0.0, 0.0, -0.0);
    // A mean of exactly zero answers 0 whatever the spread.
    CoefficientOfVariation c2 = CoefficientOfVariation::create(2).value();
    CHECK_ANSWERS(feed(c2, {-1, 1}), none, 0.0);
    Skewness s = Skewness::create(3).value();
    Kurtosis k = Kurtosis::create(4).value();
    CHECK_ANSWERS(feed(s, {5, 5, 5, 5}), none, none, 0.0, 0.0);
    CHECK_ANSWERS(feed(k, {5, 5, 5, 5}), none, none, none, 0.0);
}

TEST(moments_skip_non_finite_and_reset) {
    Variance a = Variance::create(3).value();
    Variance b = Variance::create(3).value();
    const Answers dirty = feed(a, {1, NaN, 2, Inf, 3, -Inf, 4});
    const Answers clean = feed(b, {1, 2, 3, 4});
    // The even positions hold the finite inputs, and their answers must match those of the clean
    // series one for one.
    CHECK_ANSWERS(Answers({dirty[0], dirty[2], dirty[4], dirty[6]}), clean[0], clean[1], clean[2], clean[3]);
    CHECK(!dirty[1] && !dirty[3] && !dirty[5]);
    CHECK(a.is_ready() && a.warmup_period() == 3);
    a.reset();
    CHECK(!a.is_ready());
    // After a reset the same inputs give the same answers, so no anchor or sum has survived it.
    CHECK_ANSWERS(feed(a, {1, 2, 3, 4}), clean[0], clean[1], clean[2], clean[3]);
}

TEST(moments_constructor_rules) {
    CHECK(Variance::create(0).error() == CoreError::period_zero());
    CHECK(ZScore::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(CoefficientOfVariation::create(MAX_PERIOD).ok());
    CHECK(Skewness::create(2).error() == CoreError::invalid_period("skewness needs period >= 3"));
    // Skewness reports a period of 0 with its own minimum message, unlike Variance, which reports
    // a zero period.
    CHECK(Skewness::create(0).error() == CoreError::invalid_period("skewness needs period >= 3"));
    CHECK(Kurtosis::create(3).error() == CoreError::invalid_period("kurtosis needs period >= 4"));
    CHECK(Kurtosis::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(Skewness::create(3).ok() && Kurtosis::create(MAX_PERIOD).ok());
}

TEST(moments_ordinary_histories_keep_their_bits) {
    // Without a flat stretch or an outlier the guard never fires: the answers
    // are those of the plain anchored sums, bit for bit.
    for (std::size_t p : {4, 5, 20, 61}) {
        // The three walks cover an ordinary level, a level of 1e9 that is huge next to its moves,
        // and tiny moves starting from zero.
        for (const std::vector<double>& xs : {walk(3000, 100.0, 1.0), walk(3000, 1e9, 3.0), walk(3000, 0.0, 1e-3)}) {
            PlainMoments ref(p);
            Variance v = Variance::create(p).value();
            Skewness s = Skewness::create(p).value();
            Kurtosis k = Kurtosis::create(p).value();
            bool same = true;
            for (double x : xs) {
                const bool full = ref.push(x);
                const auto av = v.update(x), as = s.update(x), ak = k.update(x);
                if (!full) continue;
                // The anchors are compared as well as the sums, because a rebuild off the schedule
                // would move them.
                same = same && ref.k == v.w.anchor && ref.k == s.w.anchor && ref.k == k.w.anchor;
                same = same && same_bits(ref.s2, v.w.s2) && same_bits(ref.s4, k.w.s4) && same_bits(ref.s3, s.w.s3);
                same = same && av && as && ak;
            }
            CHECK(same);
        }
    }
}

TEST(moments_flat_window_after_a_varying_prefix_is_exact) {
    // Without the guard these answer 2.2e-16, 671088640.0 and -1.98e17.
    const std::initializer_list<double> xs = {3.7, 1.1, 9.2, 4.4, 0.3, 2.9, 7.7, 2.5, 2.5, 2.5, 2.5, 2.5};
    Variance v = Variance::create(5).value();
    Skewness s = Skewness::create(5).value();
    Kurtosis k = Kurtosis::create(5).value();
    ZScore z = ZScore::create(5).value();
    CoefficientOfVariation c = CoefficientOfVariation::create(5).value();
    // The twelfth value is the first to make the window all 2.5. The last scheduled rebuild was at
    // the tenth, while 7.7 was still inside, so only an extra recompute can clear the rounding
    // left by the prefix.
    CHECK_BITS(*feed(v, xs).back(), 0.0);
    CHECK_BITS(*feed(s, xs).back(), 0.0);
    CHECK_BITS(*feed(k, xs).back(), 0.0);
    CHECK_BITS(*feed(z, xs).back(), 0.0);
    CHECK_BITS(*feed(c, xs).back(), 0.0);
    // A flat value whose mean does not round back to it stays exact too.
    Skewness t = Skewness::create(4).value();
    Answers a = feed(t, {1, 9, 4, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
    // Index 6 ends the first window that holds nothing but 0.1.
    for (std::size_t i = 6; i < a.size(); ++i) CHECK_BITS(*a[i], 0.0);
    // The anchor has to be the flat value itself, so that every distance from it is exactly zero.
    CHECK_BITS(t.w.anchor, 0.1);
}

TEST(moments_recover_at_once_after_an_outlier_leaves) {
    // The outlier enters at the 6th value and leaves at the 11th, between two
    // scheduled rebuilds (5th, 10th, 15th): windows 7..11 to 10..14 have a
    // variance of exactly 2.
    Variance v = Variance::create(5).value();
    Answers a = feed(v, {1, 2, 3, 4, 5, 1e12, 7, 8, 9, 10, 11, 12, 13, 14});
    // Five consecutive integers have squared distances 4, 1, 0, 1, 4 from their mean, which
    // average to 2.
    for (std::size_t i = 10; i < 14; ++i) CHECK_BITS(*a[i], 2.0);
    Kurtosis k = Kurtosis::create(5).value();
    a = feed(k, {1, 2, 3, 4, 5, 1e12, 7, 8, 9, 10, 11, 12, 13, 14});
    // The fourth powers average 6.8, and 6.8 / 4 - 3 = -1.3. That value has no exact double, hence
    // the tolerance.
    for (std::size_t i = 10; i < 14; ++i) CHECK(std::fabs(*a[i] + 1.3) < 1e-12);
}

TEST(moments_heal_when_an_overflowing_term_leaves) {
    // 1e200 enters at the 5th value (its square overflows) and leaves at the
    // 9th; the next scheduled rebuild would be the 12th.
    Variance v = Variance::create(4).value();
    Answers a = feed(v, {1, 2, 3, 4, 1e200, 6, 7, 8, 9, 10, 11});
    // At index 8 the window is {6, 7, 8, 9}, with variance 1.25. Subtracting the outlier's
    // infinite square from an infinite sum would leave a NaN, so the sums have to be recomputed
    // from the values.
    for (std::size_t i = 8; i < 11; ++i) CHECK_BITS(*a[i], 1.25);
    Skewness s = Skewness::create(4).value();
    a = feed(s, {1, 2, 3, 4, -1e200, 6, 7, 8, 9, 10, 11});
    // Evenly spaced values are symmetric about their mean, so the third moment is exactly 0.
    for (std::size_t i = 8; i < 11; ++i) CHECK_BITS(*a[i], 0.0);
}

TEST(moments_guard_does_not_refire_on_a_window_at_its_precision_floor) {
    // Nearly equal values whose window mean is less certain than their
    // spread: a recompute cannot help, so the guard idles until the next
    // scheduled rebuild instead of rescanning the window on every value. A
    // huge floor planted before each value makes every value look lost; only
    // the idle flag keeps the sums from being recomputed (which would reset
    // the floor).
    const std::size_t n = 4096;
    const double base = 0.1, up = std::nextafter(0.1, 1.0);
    AnchoredMoments m(n);
    std::size_t recomputed = 0;
    for (std::size_t i = 0; i < 4 * n; ++i) {
        if (m.full()) m.watch.floor = 1e300;
        // One slightly larger value in every 1500 leaves two or three of them in each full window,
        // so it is never entirely flat.
        m.push(i % 1500 == 0 ? up : base);
        // A changed floor reveals a recompute. Scheduled rebuilds also replace it, but they leave
        // since_rebuild at 0 and are not counted.
        if (i >= n && m.since_rebuild != 0 && m.watch.floor != 1e300) ++recomputed;
    }
    CHECK(m.guard.idle);
    CHECK_EQ(recomputed, std::size_t{0});
}

namespace {
// The phase i * i % 97 makes the moves irregular but repeatable, and scale sets their size.
std::vector<double> skew_walk(std::size_t n, double scale = 1.0) {
    std::vector<double> x;
    double v = 100.0;
    for (std::size_t i = 0; i < n; ++i) x.push_back(v += scale * std::sin(1.7 * static_cast<double>(i * i % 97)));
    return x;
}
std::vector<double> exact_skewness(Skewness& s, const std::vector<double>& x) {
    std::vector<double> out;
    for (double v : x) out.push_back(s.update(v).value_or(NaN));
    return out;
}
std::vector<double> fast_skewness(Skewness& s, const std::vector<double>& x) {
    // The output starts as -7.0, so a slot that batch_fast fails to write shows up in the
    // comparison with NaN or the expected answer.
    std::vector<double> out(x.size(), -7.0);
    s.batch_fast(x.data(), x.size(), out.data(), out.size());
    return out;
}
// The tolerance is relative to b where its size is above 1 and absolute below that. Two NaNs
// match, which covers the warm-up rows.
bool near(const std::vector<double>& a, const std::vector<double>& b, double tol) {
    bool ok = a.size() == b.size();
    for (std::size_t i = 0; ok && i < a.size(); ++i)
        ok = (std::isnan(a[i]) && std::isnan(b[i])) || std::fabs(a[i] - b[i]) <= tol * std::fmax(1.0, std::fabs(b[i]));
    return ok;
}
// Two NaNs match whatever their bits; all other values must agree bit for bit, including the sign
// of zero.
bool identical(const std::vector<double>& a, const std::vector<double>& b) {
    bool ok = a.size() == b.size();
    for (std::size_t i = 0; ok && i < a.size(); ++i) ok = same_bits(a[i], b[i]) || (std::isnan(a[i]) && std::isnan(b[i]));
    return ok;
}
}  // namespace

TEST(skewness_batch_fast_follows_batch_and_leaves_a_fresh_tail_state) {
    for (std::size_t p : {3, 5, 16, 20, 33}) {
        // The lengths run from a single full window through two windows and a length that is no
        // multiple of p up to a long series.
        for (std::size_t n : {p, 2 * p, 17 * p + 2, std::size_t{2000}}) {
            const std::vector<double> x = skew_walk(n);
            Skewness f = Skewness::create(p).value(), e = Skewness::create(p).value();
            const auto got = fast_skewness(f, x), want = exact_skewness(e, x);
            CHECK(near(got, want, 1e-9));
            for (std::size_t i = 0; i + 1 < p; ++i) CHECK(std::isnan(got[i]));
            // The state is that of a fresh object fed the last p values.
            Skewness tail = Skewness::create(p).value();
            for (std::size_t i = n - p; i < n; ++i) tail.update(x[i]);
            CHECK(f.is_ready() && same_bits(f.w.anchor, tail.w.anchor) && same_bits(f.w.s3, tail.w.s3) &&
                  f.w.since_rebuild == 0);
            const std::vector<double> more = skew_walk(50, 2.0);
            // Feeding both objects further values shows that the parts of the state not compared
            // above agree too, at least as far as later answers depend on them.
            CHECK(identical(exact_skewness(f, more), exact_skewness(tail, more)));
        }
    }
}

TEST(skewness_batch_fast_takes_the_exact_path_when_ineligible) {
    const std::vector<double> x = skew_walk(300);
    // Each series breaks one condition: the first meets an object that is not fresh, the second
    // gets a NaN, the third a value just above 1e100, and the fourth has 4 values for a period of
    // 5.
    auto cases = std::vector<std::vector<double>>{x, x, x, std::vector<double>(x.begin(), x.begin() + 4)};
    cases[1][100] = NaN;
    cases[2][250] = std::nextafter(1e100, Inf);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        Skewness f = Skewness::create(5).value(), e = Skewness::create(5).value();
        if (c == 0) {  // an object that already holds a value
            f.update(3.0);
            e.update(3.0);
        }
        // The answers must be identical here, where the eligible runs only have to be near.
        CHECK(identical(fast_skewness(f, cases[c]), exact_skewness(e, cases[c])));
        // The state must match the row-by-row object as well, so that streaming can go on from it.
        CHECK(f.w.since_rebuild == e.w.since_rebuild && same_bits(f.w.s2, e.w.s2) && f.w.window.size() == e.w.window.size());
    }
    // 1e100 itself is eligible, and a window of equal values answers 0.
    std::vector<double> y = x;
    y[10] = 1e100;
    Skewness f = Skewness::create(5).value(), e = Skewness::create(5).value();
    CHECK(near(fast_skewness(f, y), exact_skewness(e, y), 1e-9));
    Skewness flat = Skewness::create(4).value();
    const auto z = fast_skewness(flat, std::vector<double>(40, 0.1));
    // Index 3 ends the first full window of period 4.
    for (std::size_t i = 3; i < z.size(); ++i) CHECK_BITS(z[i], 0.0);
}

TEST(skewness_batch_fast_on_flat_stretches_and_outliers_follows_batch) {
    std::vector<double> x = skew_walk(3000);
    for (std::size_t i = 500; i < 700; ++i) x[i] = 2.5;
    // This single jump of 1e12 stands far from both flat stretches, so each disturbance enters and
    // leaves the window on its own.
    x[1500] = 1e12;
    for (std::size_t i = 2000; i < 2100; ++i) x[i] = 0.1;
    for (std::size_t p : {5, 20}) {
        Skewness f = Skewness::create(p).value(), e = Skewness::create(p).value();
        const auto got = fast_skewness(f, x), want = exact_skewness(e, x);
        CHECK(near(got, want, 1e-9));
        // From index 500 + p the window lies wholly inside the stretch of 2.5, where the answer
        // must be exactly 0 and not merely within the tolerance.
        for (std::size_t i = 500 + p; i < 700; ++i) CHECK_BITS(got[i], 0.0);
    }
}
