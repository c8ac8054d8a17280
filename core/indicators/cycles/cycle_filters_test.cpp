// The value-series classes of the cycle family: the recursive filters, the
// oscillators and transforms, REFLEX and TRENDFLEX, CTI and the empirical
// mode decomposition.
#include "core/indicators/cycles/cycle_filters.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/cycles/autocorrelation_periodogram.hpp"
#include "core/indicators/cycles/bandpass.hpp"
#include "core/indicators/cycles/center_of_gravity.hpp"
#include "core/indicators/cycles/cti.hpp"
#include "core/indicators/cycles/cybernetic_cycle.hpp"
#include "core/indicators/cycles/decycler_oscillator.hpp"
#include "core/indicators/cycles/ehlers_stochastic.hpp"
#include "core/indicators/cycles/empirical_mode_decomposition.hpp"
#include "core/indicators/cycles/evenbettersine.hpp"
#include "core/indicators/cycles/fisher_transform.hpp"
#include "core/indicators/cycles/highpass.hpp"
#include "core/indicators/cycles/instantaneous_trendline.hpp"
#include "core/indicators/cycles/inverse_fisher_transform.hpp"
#include "core/indicators/cycles/reflex.hpp"
#include "core/indicators/cycles/roofing_filter.hpp"
#include "core/indicators/cycles/super_smoother.hpp"
#include "core/indicators/cycles/trendflex.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;
using brenzo::testing::ulp_distance;

namespace {

// Runs a whole series through the batch loop and returns one row per input, NaN where there is no
// answer. The indicator is taken by reference, so its state carries on after the call and a second
// run continues the series unless reset comes between.
template <class I>
std::vector<double> run(I& ind, const std::vector<double>& xs) {
    std::vector<double> out(xs.size());
    default_batch_loop(ind, xs.data(), xs.size(), out.data(), out.size());
    return out;
}

// Compares bits rather than values because warm-up rows are NaN, which == would report as
// different even where both series agree.
bool same_series(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_bits(a[i], b[i])) return false;
    return true;
}

bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// An error's message is the text (no message for none): the same text may
// sit at another address in another translation unit.
bool message_is(const CoreError& e, const char* text) {
    // With a null on either side only the pointers are compared, so two nulls match and one null
    // does not; this also keeps null out of std::string.
    if (e.message == nullptr || text == nullptr) return e.message == text;
    return std::string(e.message) == text;
}

}  // namespace

TEST(fixed_roofing_constants_match_their_formulas) {
    // libm enters: a few units in the last place.
    const SuperSmootherCoefficients c = super_smoother_coefficients(10.0);
    CHECK(ulp_distance(c.c1, SUPER_SMOOTHER_10.c1) <= 4);
    CHECK(ulp_distance(c.c2, SUPER_SMOOTHER_10.c2) <= 4);
    CHECK(ulp_distance(c.c3, SUPER_SMOOTHER_10.c3) <= 4);
    const double w = 2.0 * 3.141592653589793 / 48.0;
    CHECK(ulp_distance(EHLERS_HIGHPASS_ALPHA, (std::cos(w) + std::sin(w) - 1.0) / std::cos(w)) <= 4);
    // Ties the fixed coefficient to length 48: the general constructor must arrive at the same
    // alpha, although it adds the sine and cosine in the other order.
    CHECK(ulp_distance(OnePoleHighPass(48.0).alpha, EHLERS_HIGHPASS_ALPHA) <= 4);
}

TEST(super_smoother_passes_two_inputs_then_recurses) {
    SuperSmoother s = SuperSmoother::create(10).value();
    CHECK(!s.is_ready() && !s.value());
    // The NaN row is skipped without touching the history, so the input 3.0 still finds 2.0 and
    // 1.0 as the two previous outputs and 2.0 as the previous input, whose midpoint with 3.0 is
    // 2.5.
    const std::vector<double> out = run(s, {1.0, 2.0, std::nan(""), 3.0});
    const SuperSmootherCoefficients c = s.filter.c;
    CHECK_BITS(out[0], 1.0);
    CHECK_BITS(out[1], 2.0);
    CHECK(std::isnan(out[2]));
    CHECK_BITS(out[3], (c.c1 * 2.5 + c.c2 * 2.0) + c.c3 * 1.0);
    CHECK(near(out[3], 2.5378, 1e-4));
    CHECK(s.value() && same_bits(*s.value(), out[3]));
    // The midpoint does not overflow near the largest double.
    SuperSmoother big = SuperSmoother::create(3).value();
    for (double x : {1.7e308, 1.7e308, 1.7e308}) big.update(x);
    CHECK(std::isfinite(*big.value()));
}

TEST(highpass_values_and_overflow) {
    Highpass h = Highpass::create(48).value();
    const std::vector<double> out = run(h, {1.0, 2.0, 4.0, 8.0});
    CHECK_BITS(out[0], 0.0);
    CHECK_BITS(out[1], 0.0);
    CHECK(near(out[2], 0.913445179489, 5e-13));
    CHECK(near(out[3], 3.49207629557, 5e-12));
    // The third input has the second difference 4 - 2 * 2 + 1 = 1 and both earlier outputs are 0,
    // so the answer is the squared gain factor alone.
    const double k = h.filter.alpha * -0.5 + 1.0;
    CHECK_BITS(out[2], 1.0 * (k * k));
    // A straight line has no second difference.
    Highpass line = Highpass::create(5).value();
    for (double v : run(line, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})) CHECK_BITS(v, 0.0);
    // A finite input whose result overflows is still answered.
    Highpass o = Highpass::create(48).value();
    // Doubling the middle input gives 1.8e308, beyond the largest double of about 1.797e308, so
    // the second difference is infinite. Only the input is tested for finiteness, not the result.
    const std::vector<double> big = run(o, {-9e307, 9e307, -9e307});
    CHECK(std::isinf(big[2]));
    CHECK(o.is_ready());
}

TEST(roofing_filter_first_values_and_checks) {
    RoofingFilter r = RoofingFilter::create(10, 48).value();
    const std::vector<double> out = run(r, {1.0, 2.0});
    CHECK_BITS(out[0], 0.0);
    // The smoother passes its first two inputs through, so this is the bare high-pass value (2 -
    // 1) * (1 - alpha / 2), with alpha about 0.123 for length 48.
    CHECK(ulp_distance(out[1], 0.9384882314963784) <= 4);
    CHECK(r.is_ready());
    r.reset();
    CHECK(!r.is_ready());
    // The same bits after a reset show that neither the high-pass nor the smoother kept any
    // history.
    CHECK(same_series(run(r, {1.0, 2.0}), out));

    struct Case {
        std::size_t lp, hp;
        ErrorKind kind;
        const char* message;
    };
    const char* order = "lp_period must be strictly less than hp_period";
    // The pair (0, 0) breaks the zero rule and the order rule and must report the zero. The last
    // row is in order, so only the size limit can refuse it.
    const Case bad[] = {
        {10, 10, ErrorKind::InvalidPeriod, order},
        {11, 10, ErrorKind::InvalidPeriod, order},
        {0, 0, ErrorKind::PeriodZero, nullptr},
        {0, 10, ErrorKind::PeriodZero, nullptr},
        {MAX_PERIOD + 1, MAX_PERIOD + 2, ErrorKind::InvalidPeriod, MAX_PERIOD_MESSAGE},
    };
    for (const Case& c : bad) {
        auto e = RoofingFilter::create(c.lp, c.hp);
        CHECK(!e && e.error().kind == c.kind && message_is(e.error(), c.message));
    }
    // The size limit applies to lp_period alone; a longer hp_period is accepted.
    CHECK(RoofingFilter::create(10, MAX_PERIOD + 100));
}

TEST(bandpass_coefficients_and_checks) {
    Bandpass b = Bandpass::create(20, 0.3).value();
    const double g = 1.0 / std::cos((12.566370614359172 * 0.3) / 20.0);
    CHECK(near(g, 1.0180321, 1e-7));
    CHECK(near(b.filter.alpha, 0.8272719, 1e-7));
    CHECK(near(b.filter.beta, 0.9510565, 1e-7));
    // The filter reads x - x2, which is 0 for a constant, and its recursion starts from zeros, so
    // nothing ever enters it.
    for (double v : run(b, std::vector<double>(30, 7.5))) CHECK_BITS(v, 0.0);
    CHECK(b.is_ready());
    // The third input runs the recursion with zero history.
    Bandpass c = Bandpass::create(20, 0.3).value();
    const std::vector<double> out = run(c, {1.0, 5.0, 4.0});
    CHECK_BITS(out[0], 0.0);
    CHECK_BITS(out[1], 0.0);
    // The difference is taken over two bars, 4 - 1; the middle input 5 does not enter this answer.
    CHECK_BITS(out[2], (4.0 - 1.0) * ((1.0 - c.filter.alpha) * 0.5));

    // Both ends of the range are excluded, and NaN and infinity must fail too instead of slipping
    // through a plain comparison.
    for (double w : {1.0, 0.0, -0.0, -0.5, std::nan(""), double(INFINITY)}) {
        auto e = Bandpass::create(20, w);
        CHECK(!e && e.error().kind == ErrorKind::InvalidParameter);
    }
    // Both arguments are wrong here, and the period has to be the one reported.
    auto z = Bandpass::create(0, 5.0);
    CHECK(!z && z.error().kind == ErrorKind::PeriodZero);
    CHECK(Bandpass::create(20, 5e-324));
    // Short windows diverge but are accepted.
    Bandpass two = Bandpass::create(2, 0.3).value();
    // The angle is about 1.885, past a quarter turn, so its cosine is negative and alpha falls
    // below -1. As alpha weighs the older output, the recursion grows; beta is the cosine of half
    // a turn.
    CHECK(near(two.filter.alpha, -6.3138, 1e-4) && two.filter.beta == -1.0);
}

TEST(decycler_follows_lines_and_oscillator_checks) {
    Decycler d = Decycler::create(20).value();
    CHECK(near(d.state.hp.alpha, 0.2006526, 1e-7));
    const std::vector<double> line = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
    // The high-pass of a straight line is 0, and the decycler is the input less its high-pass, so
    // the line comes back bit for bit.
    CHECK(same_series(run(d, line), line));
    // A bend gives a high-pass of (second difference) * k^2 on the third input.
    Decycler e = Decycler::create(20).value();
    const std::vector<double> bent = run(e, {1.0, 1.0, 3.0});
    const double k = e.state.hp.alpha * -0.5 + 1.0;
    // The second difference is 3 - 2 * 1 + 1 = 2, and the high-pass 2 * k * k is taken from the
    // input 3.
    CHECK_BITS(bent[2], 3.0 - 2.0 * (k * k));

    DecyclerOscillator o = DecyclerOscillator::create(10, 30).value();
    for (double v : run(o, std::vector<double>(40, 3.25))) CHECK_BITS(v, 0.0);
    DecyclerOscillator p = DecyclerOscillator::create(10, 30).value();
    DecyclerCore fast(10), slow(30);
    // The oscillator must equal two separate decyclers fed the same inputs, fast minus slow, with
    // no further scaling or rounding step.
    for (double x : {1.0, 4.0, 2.0, 8.0, 5.0}) CHECK_BITS(*p.update(x), fast.step(x) - slow.step(x));

    const char* order = "fast period must be strictly less than slow period";
    for (auto [f, s] : {std::pair<std::size_t, std::size_t>{30, 10}, {10, 10}}) {
        auto e2 = DecyclerOscillator::create(f, s);
        CHECK(!e2 && e2.error().kind == ErrorKind::InvalidPeriod && message_is(e2.error(), order));
    }
    CHECK(!DecyclerOscillator::create(0, 10) && DecyclerOscillator::create(0, 10).error().kind == ErrorKind::PeriodZero);
    // Here the longer period is held to the size limit, unlike the high-pass length of
    // RoofingFilter.
    auto m = DecyclerOscillator::create(10, MAX_PERIOD + 1);
    CHECK(!m && message_is(m.error(), MAX_PERIOD_MESSAGE));
}

TEST(instantaneous_trendline_start_and_recursion) {
    InstantaneousTrendline a = InstantaneousTrendline::create(10).value();
    const std::vector<double> out = run(a, {4.0, 8.0});
    CHECK_BITS(out[0], 4.0);
    // The second answer is the midpoint of the first two inputs, (4 + 8) / 2, not yet the
    // recursion.
    CHECK_BITS(out[1], 6.0);
    InstantaneousTrendline b = InstantaneousTrendline::create(10).value();
    const std::vector<double> s = run(b, {1.0, 2.0, 3.0});
    CHECK_BITS(s[1], 1.5);
    CHECK_BITS(s[2], 2.0);
    // Period 1 (alpha 1): from the seventh input 0.75 x + 0.5 x[1] - 0.25 x[2].
    InstantaneousTrendline c = InstantaneousTrendline::create(1).value();
    // The NaN is not counted, so 7.0 in row 7 is the seventh finite input and the first to be
    // answered by the recursion. With alpha 1 no earlier output enters the formula, which lets the
    // next rows be checked from three inputs: 5.25 + 3 - 1.25 = 7.
    const std::vector<double> r = run(c, {1.0, 2.0, std::nan(""), 3.0, 4.0, 5.0, 6.0, 7.0, 9.0});
    CHECK(std::isnan(r[2]));
    CHECK_BITS(r[7], 0.75 * 7.0 + 0.5 * 6.0 - 0.25 * 5.0);
    CHECK_BITS(r[8], 0.75 * 9.0 + 0.5 * 7.0 - 0.25 * 6.0);
    // Nine rows went in, but only the eight finite ones count.
    CHECK_EQ(c.state.count, std::uint64_t{8});
}

// A high-pass value that overflows is skipped like a non-finite input: the
// answers are those of the series without that input, and the series goes on.
template <class I>
void check_overflow_skipped(I a, I b) {
    // The step from -9e307 to 9e307 is 1.8e308 and overflows, though both inputs are finite. The
    // second series leaves that input out, so the two agree only if the overflow changes no state.
    std::vector<double> with = {-9e307, 9e307};
    std::vector<double> without = {-9e307};
    for (int i = 0; i < 80; ++i) {
        const double x = 100.0 + 10.0 * std::sin(i * 0.7);
        with.push_back(x);
        without.push_back(x);
    }
    std::vector<double> ra = run(a, with);
    const std::vector<double> rb = run(b, without);
    CHECK(std::isnan(ra[1]));
    // The skipped input still has its NaN row; removing it lines the two series up again.
    ra.erase(ra.begin() + 1);
    CHECK(same_series(ra, rb));
    // Two series that stayed NaN to the end would also compare equal, so the last row has to be a
    // real answer.
    CHECK(!std::isnan(ra.back()));
}

TEST(high_pass_overflow_is_skipped_like_non_finite_input) {
    check_overflow_skipped(RoofingFilter::create(10, 48).value(), RoofingFilter::create(10, 48).value());
    check_overflow_skipped(EhlersStochastic::create(5).value(), EhlersStochastic::create(5).value());
    check_overflow_skipped(EvenBetterSine::create(40, 10).value(), EvenBetterSine::create(40, 10).value());
    check_overflow_skipped(AutocorrelationPeriodogram::create(10, 20).value(),
                           AutocorrelationPeriodogram::create(10, 20).value());
}

// ---- oscillators and transforms ----
TEST(fisher_transform_values) {
    // Period 3 counts finite inputs: the NaN in row 2 delays the first answer to row 3, when 1, 2
    // and 3 are held.
    FisherTransform f = FisherTransform::create(3).value();
    const std::vector<double> out = run(f, {1.0, 2.0, std::nan(""), 3.0, 4.0, 5.0});
    CHECK(std::isnan(out[0]) && std::isnan(out[1]) && std::isnan(out[2]));
    CHECK_BITS(out[3], std::fma(std::log((0.33 + 1.0) / (1.0 - 0.33)), 0.5, 0.0));
    // Each newest input tops its window, so the smoothed value goes 0.33, then 0.33 + 0.67 * 0.33
    // = 0.5511, and so on. An answer is half the logarithm plus half the previous answer: 0.6200 +
    // 0.1714 gives 0.7914.
    CHECK(near(out[3], 0.342828, 1e-6) && near(out[4], 0.791374, 1e-6) && near(out[5], 1.261493, 1e-6));
    // A rising series pins the smoothed value at 0.999; the answers tend to ln(1999).
    std::optional<double> v;
    for (int i = 6; i < 200; ++i) v = f.update(static_cast<double>(i));
    // At 0.999 the ratio is 1.999 / 0.001 = 1999. With half of the previous answer added each
    // time, the limit is twice half its logarithm, hence ln(1999).
    CHECK(f.state.smoothed == 0.999 && near(*v, std::log(1999.0), 1e-9));
    // A window of one value, and a constant input, have no range.
    FisherTransform one = FisherTransform::create(1).value();
    for (double x : run(one, {3.0, -8.0, 100.0})) CHECK_BITS(x, 0.0);
    FisherTransform flat = FisherTransform::create(4).value();
    // NaN covers the warm-up rows; from the first full window on, a zero range must answer 0.0 and
    // not divide.
    for (double x : run(flat, std::vector<double>(10, 2.5))) CHECK(std::isnan(x) || x == 0.0);
    CHECK(!FisherTransform::create(0) && FisherTransform::create(0).error().kind == ErrorKind::PeriodZero);
    f.reset();
    // The smoothed value must be cleared with the window, or the first answer of the next series
    // would depend on the old one.
    CHECK(!f.is_ready() && f.state.smoothed == 0.0 && f.state.window.empty());
}

TEST(inverse_fisher_transform_values_and_scale) {
    InverseFisherTransform a = InverseFisherTransform::create(1.0).value();
    CHECK(near(*a.update(0.5), 0.462117, 1e-6));
    // Infinity gets no answer, but value() goes on reporting the last good one.
    CHECK(!a.update(INFINITY) && near(*a.value(), 0.462117, 1e-6));
    InverseFisherTransform b = InverseFisherTransform::create(2.0).value();
    // The scale multiplies the input: 2 * 0.5 gives the hyperbolic tangent of 1.
    CHECK(near(*b.update(0.5), 0.761594, 1e-6));
    InverseFisherTransform c = InverseFisherTransform::create(10.0).value();
    // The scaled input overflows to infinity, and the answer must still be the limit 1.0 rather
    // than NaN.
    CHECK_BITS(*c.update(1e308), 1.0);
    // A bad scale is reported as InvalidPeriod, although it is not a period; callers that test the
    // kind depend on this.
    for (double s : {0.0, -0.0, -1.0, std::nan(""), double(INFINITY), -double(INFINITY)}) {
        auto e = InverseFisherTransform::create(s);
        CHECK(!e && e.error().kind == ErrorKind::InvalidPeriod &&
              std::string(e.error().message) == "scale must be a positive finite number");
    }
    CHECK(InverseFisherTransform::create(5e-324));
}

TEST(center_of_gravity_values) {
    CenterOfGravity g = CenterOfGravity::create(3).value();
    const std::vector<double> out = run(g, {1.0, 2.0, 3.0});
    CHECK(std::isnan(out[1]));
    // The weighted sum is 3 * 1 + 2 * 2 + 1 * 3 = 10 and the plain sum 6, so the answer is 2 - 10
    // / 6. The last digits are those this order of operations leaves.
    CHECK_BITS(out[2], 0.33333333333333326);
    CenterOfGravity z = CenterOfGravity::create(3).value();
    // The inputs sum to zero, so the division is skipped and 0.0 stands in for it.
    CHECK_BITS(run(z, {-1.0, 0.0, 1.0})[2], 0.0);
    CenterOfGravity two = CenterOfGravity::create(2).value();
    CHECK_BITS(run(two, {1.0, 1.0})[1], 0.0);
    CHECK_BITS(*two.update(-1.0), 0.0);  // window 1, -1 sums to zero
    auto big = CenterOfGravity::create(MAX_PERIOD + 1);
    CHECK(!big && message_is(big.error(), MAX_PERIOD_MESSAGE));
    CHECK(CenterOfGravity::create(MAX_PERIOD));
}

TEST(cybernetic_cycle_values) {
    CyberneticCycle c = CyberneticCycle::create(5).value();
    const std::vector<double> out = run(c, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    CHECK_BITS(out[0], 0.0);
    CHECK_BITS(out[1], 0.5);
    // For period 5 alpha is 1/3. The third input has no second difference, which leaves 0.5 * 4/3
    // = 2/3. The fourth is the first to be smoothed: (1 + 4 + 6 + 4) / 6 = 2.5 against 3 and 2
    // gives -1.5, and -1.5 * 25/36 + 2/3 * 4/3 - 0.5 * 4/9 = -0.375.
    CHECK(near(out[2], 2.0 / 3.0, 1e-15) && near(out[3], -0.375, 1e-15));
    CHECK(near(out[4], 0.245370, 1e-6) && near(out[5], 0.493827, 1e-6));
    CyberneticCycle d = CyberneticCycle::create(5).value();
    // The second answer is half the change of the input, (3 - 1) / 2, whatever the period.
    CHECK_BITS(run(d, {1.0, 3.0})[1], 1.0);
    CyberneticCycle k = CyberneticCycle::create(9).value();
    for (double x : run(k, std::vector<double>(20, 4.0))) CHECK_BITS(x, 0.0);
    CHECK(!CyberneticCycle::create(0) && !CyberneticCycle::create(MAX_PERIOD + 1));
}

TEST(ehlers_stochastic_values) {
    EhlersStochastic s = EhlersStochastic::create(3).value();
    std::vector<double> rising;
    for (int i = 1; i <= 39; ++i) rising.push_back(i);
    const std::vector<double> out = run(s, rising);
    CHECK(std::isnan(out[0]) && std::isnan(out[1]));
    // While the filtered series rises, its newest value is the window's maximum, so each raw value
    // is 1 and so is the mean of two.
    for (std::size_t i = 2; i < out.size(); ++i) CHECK_BITS(out[i], 1.0);
    EhlersStochastic flat = EhlersStochastic::create(4).value();
    for (double x : run(flat, std::vector<double>(20, 9.0))) CHECK(std::isnan(x) || x == 0.0);
    EhlersStochastic one = EhlersStochastic::create(1).value();
    // A window of one value has no range, so the answer is 0.0 from the first input on.
    for (double x : run(one, {1.0, 5.0, 2.0, 8.0})) CHECK_BITS(x, 0.0);
    // Later answers are the mean of the last two raw values.
    EhlersStochastic m = EhlersStochastic::create(3).value();
    const std::vector<double> zig = run(m, {1.0, 2.0, 3.0, 1.0});
    // The reference takes three inputs through the real step, then the fourth is done by hand on
    // its filter and window: filter first, drop the oldest value, then add the new one.
    EhlersStochasticState ref(3);
    for (double x : {1.0, 2.0, 3.0}) ehlers_stochastic_step(ref, x);
    const double y = *ref.roofing.step(1.0);
    ref.window.pop_front();
    ref.window.push_back(y);
    const double o = unit_position(y, window_min(ref.window), window_max(ref.window));
    // The previous raw value is known to be 1.0, because the first three inputs rise.
    CHECK_BITS(zig[3], midpoint(1.0, o));
}

// ---- REFLEX, TRENDFLEX, CTI, EMD ----
TEST(reflex_and_trendflex_by_hand) {
    Trendflex t = Trendflex::create(1).value();
    const std::vector<double> a = run(t, {1.0, 2.0});
    CHECK(std::isnan(a[0]));
    CHECK_BITS(a[1], 5.0);  // s = 1, ms = 0.04
    Reflex r = Reflex::create(1).value();
    const std::vector<double> b = run(r, {1.0, 2.0});
    // With period 1 the line from the newest value to the oldest meets both points, so the
    // deviation is 0, and the answer is 0.0 instead of 0 / 0.
    CHECK(std::isnan(b[0]) && b[1] == 0.0);
    // Period 2 (smoother length 1): three inputs, the first two passed through.
    Reflex r2 = Reflex::create(2).value();
    const std::vector<double> c = run(r2, {1.0, 4.0, 2.0});
    const double g0 = 1.0, g1 = 4.0;
    const SuperSmootherCoefficients k = r2.state.smoother.c;
    // The smoother's third output: 3.0 is the midpoint of 4 and 2, and the first two inputs stand
    // as the previous outputs.
    const double newest = (k.c1 * 3.0 + k.c2 * 4.0) + k.c3 * 1.0;
    const double slope = (g0 - newest) / 2.0;
    // Each term is the height of the straight line i bars back less the filtered value there. The
    // second term is zero in exact arithmetic but is kept, since its rounding enters the bits
    // compared.
    double sum = (((1.0 * slope) + newest) - g1) + 0.0;
    sum = (((2.0 * slope) + newest) - g0) + sum;
    const double s = sum / 2.0;
    // The mean square starts from zero, so after one update it is 0.04 * s * s and the answer has
    // a magnitude of about 5.
    CHECK_BITS(c[2], s / std::sqrt((0.04 * s) * s));
    // Zero input answers 0.0 once ready; warm-up is period + 1.
    Reflex z = Reflex::create(20).value();
    CHECK_EQ(z.warmup_period(), std::size_t{21});
    const std::vector<double> zs = run(z, std::vector<double>(30, 0.0));
    // Period 20 needs 21 values, so index 20 is the first answer.
    CHECK(std::isnan(zs[19]) && zs[20] == 0.0);
    auto e = Reflex::create(MAX_PERIOD + 1);
    CHECK(!e && message_is(e.error(), MAX_PERIOD_MESSAGE) && !Trendflex::create(0));
}

TEST(cti_correlation_values) {
    struct Case {
        std::size_t period;
        std::vector<double> in;
        double want;
    };
    const Case cases[] = {{2, {1.0, 2.0}, 1.0}, {2, {2.0, 1.0}, -1.0},
                          {3, {1.0, 2.0, 3.0}, 1.0}, {3, {3.0, 2.0, 1.0}, -1.0},
                          {20, std::vector<double>(20, 0.1), 0.0}};
    for (const Case& c : cases) {
        Cti t = Cti::create(c.period).value();
        const std::vector<double> out = run(t, c.in);
        // Each input just fills the window, so only the last row may hold an answer.
        for (std::size_t i = 0; i + 1 < out.size(); ++i) CHECK(std::isnan(out[i]));
        CHECK_BITS(out.back(), c.want);
    }
    // Against the textbook correlation with the time index.
    Cti t = Cti::create(5).value();
    const std::vector<double> xs = {3.0, 1.0, 4.0, 1.0, 5.0};
    const double got = run(t, xs).back();
    // The mean of the indices 0 to 4 is 2. The sums come to 4.0, 12.8 and 10, a correlation of 4 /
    // sqrt(128), about 0.354.
    double mx = 0, my = 2.0;
    for (double x : xs) mx += x / 5.0;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < 5; ++i) {
        sxy += (xs[i] - mx) * (i - my);
        sxx += (xs[i] - mx) * (xs[i] - mx);
        syy += (i - my) * (i - my);
    }
    CHECK(std::fabs(got - sxy / std::sqrt(sxx * syy)) < 1e-14);
    // Zero is reported as InvalidPeriod here, not as PeriodZero as in the other classes.
    for (std::size_t p : {std::size_t{0}, std::size_t{1}}) {
        auto e = Cti::create(p);
        CHECK(!e && e.error().kind == ErrorKind::InvalidPeriod && std::string(e.error().message) == "CTI needs period >= 2");
    }
    CHECK(!Cti::create(MAX_PERIOD + 1) && Cti::create(MAX_PERIOD));
}

TEST(emd_thresholds_and_trend) {
    EmpiricalModeDecomposition a = EmpiricalModeDecomposition::create(20, 0.1).value();
    CHECK_EQ(a.warmup_period(), std::size_t{50});
    // The warm-up is the larger of 50 and twice the period: 60 for period 30, still 50 for 25.
    CHECK_EQ(EmpiricalModeDecomposition::create(30, 0.1).value().warmup_period(), std::size_t{60});
    CHECK_EQ(EmpiricalModeDecomposition::create(25, 0.1).value().warmup_period(), std::size_t{50});
    const std::vector<double> flat = run(a, std::vector<double>(60, 3.0));
    CHECK(std::isnan(flat[48]) && flat[49] == 0.0 && a.upper() == 0.0 && a.lower() == 0.0);

    // Against a reference that keeps whole histories and sums the windows anew.
    EmpiricalModeDecomposition e = EmpiricalModeDecomposition::create(5, 0.5).value();
    // Two leading zeros stand for the outputs before the first input, so the look-back by two
    // works from the start. They shift `bps` by two places against `xs`.
    std::vector<double> bps = {0.0, 0.0}, peaks, valleys, xs;
    double peak = 0, valley = 0;
    const BandPassCore& f = e.state.bandpass;
    for (int t = 0; t < 120; ++t) {
        const double x = 10.0 * std::sin(t * 0.9) + std::cos(t * 0.31) + 0.125 * t;
        xs.push_back(x);
        const std::size_t n = xs.size();
        const double bp = n >= 3 ? (((1.0 + f.alpha) * f.beta) * bps.back() + (x - xs[n - 3]) * ((1.0 - f.alpha) * 0.5)) -
                                       f.alpha * bps[bps.size() - 2]
                                 : 0.0;
        const double b1 = bps.back(), b2 = bps[bps.size() - 2];
        // A bar is a peak only once the next value is known, so b1 is judged against both
        // neighbours before bp is stored. Between turns the last peak and valley are held.
        if (b1 > bp && b1 > b2) peak = b1;
        if (bp > b1 && b2 > b1) valley = b1;
        bps.push_back(bp);
        // The held level is stored on every bar, so the averages below weigh a peak by how long it
        // stood.
        peaks.push_back(peak);
        valleys.push_back(valley);
        const auto v = e.update(x);
        CHECK_EQ(v.has_value(), n >= 50);
        if (!v) {
            CHECK(e.upper() == 0.0 && e.lower() == 0.0);
            continue;
        }
        double band = 0, ps = 0, vs = 0;
        // The band averages the last 2 * 5 = 10 band-pass values, while the thresholds average 50
        // bars whatever the period. No answer comes before input 50, so n - 50 cannot wrap.
        for (std::size_t i = bps.size() - 10; i < bps.size(); ++i) band += bps[i];
        for (std::size_t i = n - 50; i < n; ++i) {
            ps += peaks[i];
            vs += valleys[i];
        }
        CHECK(std::fabs(*v - band / 10.0) < 1e-9);
        // The factor 0.5 is the fraction given to create; the tolerance allows for sums rounded in
        // another order.
        CHECK(std::fabs(e.upper() - 0.5 * ps / 50.0) < 1e-9 && std::fabs(e.lower() - 0.5 * vs / 50.0) < 1e-9);
    }
    // Thresholds stuck at zero would say nothing about the scaling, so both must have moved to
    // their own side.
    CHECK(e.upper() > 0.0 && e.lower() < 0.0);
    e.reset();
    CHECK(!e.is_ready() && e.upper() == 0.0 && e.state.band.empty());

    struct Bad {
        std::size_t period;
        double fraction;
        ErrorKind kind;
    };
    // The first two rows also carry a bad fraction and must still report the period. A bad
    // fraction alone is reported as InvalidPeriod.
    const Bad bad[] = {{0, 5.0, ErrorKind::PeriodZero}, {MAX_PERIOD + 1, 5.0, ErrorKind::InvalidPeriod},
                       {20, 0.0, ErrorKind::InvalidPeriod}, {20, -0.1, ErrorKind::InvalidPeriod},
                       {20, std::nan(""), ErrorKind::InvalidPeriod}, {20, 1.5, ErrorKind::InvalidPeriod}};
    for (const Bad& b : bad) {
        auto r = EmpiricalModeDecomposition::create(b.period, b.fraction);
        CHECK(!r && r.error().kind == b.kind);
    }
    CHECK(std::string(EmpiricalModeDecomposition::create(20, 0.0).error().message) == "fraction must be in (0, 1]");
    // The upper end 1.0 is allowed here, unlike the bandwidth of Bandpass.
    CHECK(EmpiricalModeDecomposition::create(20, 1.0) && EmpiricalModeDecomposition::create(20, 5e-324));
}

TEST(unit_gain_filters_hold_a_repeated_value) {
    // The rounded coefficients sum to 1 only nearly: 0.3 once came back as
    // 0.29999999999999993. With equal inputs and outputs the value is held.
    for (double p : {0.3, 0.1, 7.77, 92.12, 1e-300, 1.7e308}) {
        SuperSmootherCore f(super_smoother_coefficients(10.0));
        // The first two steps return the input anyway; from the third on, the input and all held
        // values are equal and the hold applies.
        for (int i = 0; i < 50; ++i) CHECK_BITS(f.step(p), p);
        InstantaneousTrendline t = InstantaneousTrendline::create(20).value();
        // The bound on p keeps 1.7e308 for the smoother alone.
        for (int i = 0; i < 50 && p < 1e300; ++i) CHECK_BITS(*t.update(p), p);
    }
    // Any other row recurses as written.
    SuperSmootherCore f(super_smoother_coefficients(10.0));
    for (double x : {2.0, 2.0, 2.0}) f.step(x);
    const SuperSmootherCoefficients c = f.c;
    // The new input breaks the equality, so the formula runs with the midpoint 2.5 and both
    // previous outputs 2.0.
    CHECK_BITS(f.step(3.0), (c.c1 * 2.5 + c.c2 * 2.0) + c.c3 * 2.0);
}

TEST(high_pass_pair_decays_by_the_pole_on_a_bounce) {
    // h = p h1 + k (x - x1) on 1, 2, 1, 2: from the third input on the sum of
    // the last two values is the previous sum times p.
    const double p = 0.75, k = 0.5;
    const double xs[] = {1.0, 2.0, 1.0, 2.0, 1.0};
    HighPassPair pair;
    std::optional<double> x1;
    double h1 = 0.0, sum = 0.0;
    for (int i = 0; i < 5; ++i) {
        const double x = xs[i];
        const double h = x1 ? p * h1 + k * (x - *x1) : 0.0;
        const bool back = pair.repeats(x);
        // The pair learns the input two bars back from the second advance, so the third input is
        // the first that can repeat it.
        CHECK(back == (i >= 2));
        pair.advance(back, x1, h1, h, p);
        // In numbers: h runs 0, 0.5, -0.125, 0.40625. The sums are 0.5, 0.375 and 0.28125, each
        // 0.75 times the one before from the third input on.
        sum = i >= 2 ? sum * p : h1 + h;
        CHECK_BITS(pair.sum, sum);
        // The previous input and value move on only after advance, which needs them as they were
        // before x.
        x1 = x;
        h1 = h;
    }
    // The magnitudes add up to nearly 2, so the threshold is just under 2^-11: a sum of 2^-13
    // counts as cancelled, one of exactly 2^-11 does not.
    CHECK(sum_cancelled(1.0, -1.0 + 0x1p-13) && !sum_cancelled(1.0, -1.0 + 0x1p-11));
}
