// The Hilbert-transform family against a plain reference written from the
// formulas: histories as vectors with the newest value inserted at the front.
// Both sides call the same libm functions in the same order, so the answers
// agree bit for bit.
#include "core/indicators/cycles/hilbert_core.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/cycles/adaptive_cycle.hpp"
#include "core/indicators/cycles/fama.hpp"
#include "core/indicators/cycles/hilbert_dominant_cycle.hpp"
#include "core/indicators/cycles/ht_dcphase.hpp"
#include "core/indicators/cycles/ht_phasor.hpp"
#include "core/indicators/cycles/ht_trendmode.hpp"
#include "core/indicators/cycles/mama.hpp"
#include "core/indicators/cycles/sine_wave.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

namespace {

constexpr double PI = 3.141592653589793;
constexpr double EPS = 2.220446049250313e-16;

void push_front(std::vector<double>& h, double v, std::size_t cap) {
    h.insert(h.begin(), v);
    if (h.size() > cap) h.pop_back();
}

struct RefKernel {
    std::vector<double> price, smooth, det, q1s, i1s;
    double i2 = 0, q2 = 0, re = 0, im = 0, mag = 0, period = 0;
    // Filled by step().
    bool has_smooth = false, complete = false;
    double s = 0, i1 = 0, q1 = 0;

    double f(const std::vector<double>& h, double gain) const {
        return (((0.5769 * h[2] + 0.0962 * h[0]) - 0.5769 * h[4]) - 0.0962 * h[6]) * gain;
    }
    // The detrender: a residue within 16 EPS of the terms' magnitudes is 0.
    double detrend(const std::vector<double>& h, double gain) const {
        const double sum = ((0.5769 * h[2] + 0.0962 * h[0]) - 0.5769 * h[4]) - 0.0962 * h[6];
        const double size = 0.0962 * std::fabs(h[0]) + 0.5769 * std::fabs(h[2]) + 0.5769 * std::fabs(h[4]) +
                            0.0962 * std::fabs(h[6]);
        return std::fabs(sum) <= 16 * EPS * size ? 0.0 : sum * gain;
    }
    void step(double x) {
        has_smooth = complete = false;
        push_front(price, x, 4);
        if (price.size() < 4) return;
        s = (((4 * x + 3 * price[1]) + 2 * price[2]) + price[3]) / 10;
        has_smooth = true;
        push_front(smooth, s, 7);
        if (smooth.size() < 7) return;
        const double gain = 0.075 * std::min(std::max(period, 6.0), 50.0) + 0.54;
        push_front(det, detrend(smooth, gain), 7);
        if (det.size() < 7) return;
        q1 = f(det, gain);
        i1 = det[3];
        push_front(q1s, q1, 7);
        push_front(i1s, i1, 7);
        if (q1s.size() < 7) return;
        const double ji = f(i1s, gain), jq = f(q1s, gain);
        const double pi2 = i2, pq2 = q2;
        i2 = 0.2 * (i1 - jq) + 0.8 * pi2;
        q2 = 0.2 * (q1 + ji) + 0.8 * pq2;
        re = 0.2 * (i2 * pi2 + q2 * pq2) + 0.8 * re;
        im = 0.2 * (i2 * pq2 - q2 * pi2) + 0.8 * im;
        mag = 0.2 * ((std::fabs(i2) + std::fabs(q2)) * (std::fabs(pi2) + std::fabs(pq2))) + 0.8 * mag;
        const bool moves = std::fabs(re) > EPS * mag && std::fabs(im) > EPS * mag;
        double c = moves ? 6.283185307179586 / std::atan2(im, re) : period;
        c = std::min(c, 1.5 * period);
        c = std::max(c, 0.67 * period);
        c = std::min(std::max(c, 6.0), 50.0);
        period = 0.8 * period + 0.2 * c;
        complete = true;
    }
};

struct RefPhase {
    double phase;
    std::size_t p;
};

RefPhase ref_phase(const std::vector<double>& sh, double sp) {
    std::size_t k = 0.5 + sp > 0 ? static_cast<std::size_t>(0.5 + sp) : 0;
    const std::size_t p = std::min(std::max<std::size_t>(k, 1), sh.size());
    double real = 0, imag = 0, size = 0;
    for (std::size_t i = 0; i < p; ++i) {
        const double t = ((2.0 * static_cast<double>(i)) * PI) / static_cast<double>(p);
        real = real + sh[i] * std::sin(t);
        imag = imag + sh[i] * std::cos(t);
        size = size + std::fabs(sh[i]);
    }
    // Residues within 64 EPS of the values' magnitudes are 0; the arctangent
    // where |imag| is above 1e-5 of their mean.
    if (std::fabs(real) <= 64 * EPS * size) real = 0;
    if (std::fabs(imag) <= 64 * EPS * size) imag = 0;
    const bool arctangent = std::fabs(imag) > 1e-5 * (size / static_cast<double>(p));
    double ph = arctangent ? std::atan(real / imag) * 57.29577951308232 + 90 : (real < 0 ? 0.0 : 180.0);
    ph = 360 / sp + ph;
    if (imag < 0) ph += 180;
    if (ph > 315) ph -= 360;
    return {ph, p};
}

// The reference answers per finite input of every class of the family.
struct RefFamily {
    RefKernel k;
    std::vector<double> sh, inputs;
    double sp = 0;
    std::size_t n = 0;
    // trend mode
    double prev_phase = 0, prev_sine = 0, prev_lead = 0, days = 0;
    double it[3] = {0, 0, 0};
    // MAMA
    double mama = 0, fama = 0, mphase = 0;

    std::optional<std::array<double, 2>> phasor;
    std::optional<double> cycle, phase, trend;
    std::optional<std::array<double, 2>> mesa;

    void step(double x) {
        phasor.reset();
        cycle.reset();
        phase.reset();
        trend.reset();
        mesa.reset();
        ++n;
        push_front(inputs, x, 50);
        k.step(x);
        if (k.has_smooth) push_front(sh, k.s, 50);
        if (k.has_smooth && k.smooth.size() < 7) mama = fama = k.s;
        if (!k.complete) return;
        phasor = std::array<double, 2>{k.i1, k.q1};
        sp = 0.67 * sp + 0.33 * k.period;
        const RefPhase ph = ref_phase(sh, sp);
        if (n >= 50) {
            cycle = sp;
            phase = ph.phase;
        }
        const double sine = std::sin((ph.phase * PI) / 180), lead = std::sin(((45 + ph.phase) * PI) / 180);
        double sum = 0;
        for (std::size_t i = 0; i < ph.p; ++i) sum += inputs[i];
        const double itrend = sum / static_cast<double>(ph.p);
        const double tl = (((4 * itrend + 3 * it[0]) + 2 * it[1]) + it[2]) / 10;
        it[2] = it[1];
        it[1] = it[0];
        it[0] = itrend;
        double t = 1.0;
        if ((sine > lead && prev_lead >= prev_sine) || (lead > sine && prev_sine >= prev_lead)) {
            days = 0;
            t = 0.0;
        }
        days += 1;
        if (days < 0.5 * sp) t = 0.0;
        const double delta = ph.phase - prev_phase;
        if (sp != 0 && 0.67 * 360 / sp < delta && delta < 1.5 * 360 / sp) t = 0.0;
        if (tl != 0 && std::fabs((k.s - tl) / tl) >= 0.015) t = 1.0;
        prev_phase = ph.phase;
        prev_sine = sine;
        prev_lead = lead;
        if (n >= 50) trend = t;

        const double old = mphase;
        if (k.i1 != 0.0) mphase = std::atan(k.q1 / k.i1) * 57.29577951308232;
        const double d = std::max(old - mphase, 1.0);
        const double a = std::max(0.5 / d, 0.05);
        mama = (1 - a) * mama + x * a;
        fama = (1 - a * 0.5) * fama + (a * 0.5) * mama;
        if (n >= 33) mesa = std::array<double, 2>{mama, fama};
    }
};

// A cycle of 20 bars with a shorter one and a drift, non-finite values mixed in.
std::vector<double> series(std::size_t n) {
    std::vector<double> xs;
    for (std::size_t t = 0; t < n; ++t) {
        const double v = static_cast<double>(t);
        xs.push_back(100 + 10 * std::sin(2 * PI * v / 20) + 3 * std::sin(2 * PI * v / 7) + 0.05 * v);
        if (t % 37 == 5) xs.push_back(std::nan(""));
        if (t % 53 == 9) xs.push_back(t % 2 ? INFINITY : -INFINITY);
    }
    return xs;
}

bool same_opt(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}
bool same_pair(const std::optional<std::array<double, 2>>& a, const std::optional<std::array<double, 2>>& b) {
    return a.has_value() == b.has_value() && (!a || (same_bits((*a)[0], (*b)[0]) && same_bits((*a)[1], (*b)[1])));
}

}  // namespace

TEST(recent_history_reads_by_age) {
    RecentHistory<3> h;
    CHECK_EQ(h.size(), std::size_t{0});
    for (double v : {1.0, 2.0, 3.0, 4.0}) h.push(v);
    CHECK(h.full() && h[0] == 4.0 && h[1] == 3.0 && h[2] == 2.0);
    // Past a wrap the values held lie newest first from newest().
    for (double v : {5.0, 6.0}) h.push(v);
    const double* in = h.newest();
    CHECK(in[0] == 6.0 && in[1] == 5.0 && in[2] == 4.0);
    h.clear();
    h.push(9.0);
    CHECK(h.size() == 1 && h[0] == 9.0);
}

TEST(hilbert_family_matches_the_reference) {
    HtPhasor phasor;
    HilbertDominantCycle cycle;
    AdaptiveCycle adaptive;
    HtDcPhase dcphase;
    SineWave wave;
    HtTrendMode trend;
    Mama mama = Mama::create(0.5, 0.05).value();
    Fama fama = Fama::create(0.5, 0.05).value();
    RefFamily ref;
    std::size_t finite = 0, checked_trend_ones = 0, checked_trend_zeros = 0;
    for (double x : series(400)) {
        const auto ph = phasor.update(x);
        const auto cy = cycle.update(x);
        const auto ad = adaptive.update(x);
        const auto dp = dcphase.update(x);
        const auto sw = wave.update(x);
        const auto tm = trend.update(x);
        const auto mm = mama.update(x);
        const auto fm = fama.update(x);
        if (!std::isfinite(x)) {
            CHECK(!ph && !cy && !ad && !dp && !sw && !tm && !mm && !fm);
            continue;
        }
        ++finite;
        ref.step(x);
        CHECK(same_pair(ph, ref.phasor));
        CHECK(same_opt(cy, ref.cycle));
        CHECK(same_opt(dp, ref.phase));
        CHECK(same_opt(tm, ref.trend));
        CHECK(same_pair(mm, ref.mesa));
        CHECK(same_opt(fm, ref.mesa ? std::optional<double>((*ref.mesa)[1]) : std::nullopt));
        if (ref.cycle) {
            const double a = std::min(std::max(std::round(0.5 * *ref.cycle), 3.0), 25.0);
            CHECK(ad && same_bits(*ad, a));
            const double r = *ref.phase * 0.017453292519943295;
            CHECK(sw && same_bits(*sw, std::sin(r)) && same_bits(wave.lead(), std::sin(r + 0.7853981633974483)));
        } else {
            CHECK(!ad && !sw && wave.lead() == 0.0);
        }
        if (tm) (*tm == 1.0 ? checked_trend_ones : checked_trend_zeros)++;
        // Timelines in finite inputs.
        CHECK_EQ(phasor.is_ready(), finite >= 22);
        CHECK_EQ(cycle.is_ready(), finite >= 50);
        CHECK_EQ(mama.is_ready(), finite >= 33);
        CHECK_EQ(fama.is_ready(), finite >= 33);
    }
    CHECK(checked_trend_ones > 0 && checked_trend_zeros > 0);
    // Settled on the 20-bar cycle.
    CHECK(*cycle.value() > 15.0 && *cycle.value() < 25.0);
    // value survives a non-finite input.
    const double last = *dcphase.value();
    CHECK(!dcphase.update(std::nan("")) && *dcphase.value() == last);
    // Reset returns to fresh: the same inputs give the same answers.
    cycle.reset();
    HilbertDominantCycle fresh;
    for (double x : series(120)) CHECK(same_opt(cycle.update(x), fresh.update(x)));
    trend.reset();
    CHECK(!trend.is_ready() && !trend.value() && trend.state.samples == 0);
}

TEST(hilbert_period_start_and_short_cycles) {
    // All-zero input: re and im stay within epsilon, so the period follows
    // P <- 0.8 P + 0.2 * 6 from 0.
    DominantCycleState z;
    double p = 0.0;
    for (int i = 1; i <= 60; ++i) {
        ht_dominant_cycle_step(z, 0.0);
        if (i >= 22) p = 0.8 * p + 0.2 * 6.0;
        CHECK_BITS(z.core.cycle_period, p);
    }
    // A four-bar cycle: the first smoothed periods lie below 6 and the
    // adaptive length is 3.
    HilbertDominantCycle c;
    AdaptiveCycle a;
    std::optional<double> first;
    for (int i = 0; i < 80; ++i) {
        const double x = 100.0 + (i % 4 < 2 ? 1.0 : -1.0);
        const auto v = c.update(x);
        if (v && !first) first = v;
        const auto w = a.update(x);
        if (w) CHECK(*w == 3.0);
    }
    CHECK(first && *first < 6.0 && *first > 5.0);
}

TEST(mama_limits_and_flat_series) {
    struct Case {
        double fast, slow;
        bool ok;
    };
    const Case cases[] = {{0.5, 0.5, true},   {1.0, 1.0, true},  {0.5, 0.05, true},       {0.05, 0.5, false},
                          {0.5, 0.0, false},  {1.5, 0.05, false}, {std::nan(""), 0.05, false},
                          {0.5, std::nan(""), false}, {0.5, -0.1, false}, {INFINITY, 0.5, false}};
    for (const Case& c : cases) {
        auto m = Mama::create(c.fast, c.slow);
        CHECK_EQ(m.ok(), c.ok);
        if (!m) CHECK(m.error().kind == ErrorKind::InvalidPeriod &&
                      std::string(m.error().message) ==
                          "fast_limit, slow_limit must satisfy 0 < slow_limit <= fast_limit <= 1");
        CHECK_EQ(Fama::create(c.fast, c.slow).ok(), c.ok);
    }
    Mama m = Mama::create(0.5, 0.05).value();
    for (int i = 1; i <= 60; ++i) {
        const auto v = m.update(100.0);
        CHECK_EQ(v.has_value(), i >= 33);
        if (v) CHECK((*v)[0] == 100.0 && (*v)[1] == 100.0);
    }
    m.reset();
    CHECK(!m.is_ready() && m.state.count == 0 && std::get<0>(m.limits()) == 0.5);
}

TEST(equal_smoothed_prices_leave_no_residue) {
    // A constant input at a price whose filter products do not cancel when
    // computed: the smoothed prices are equal, so the detrender and every
    // component after it are exactly 0, re and im stay 0, and the period
    // follows the all-zero recursion P <- 0.8 P + 0.2 * 6 bit for bit.
    for (double price : {92.12, 33.33, 0.3, 7.77, 1234.567}) {
        HilbertCore core;
        double p = 0.0;
        for (int i = 1; i <= 120; ++i) {
            const HilbertOutcome r = core.advance(price);
            if (r.reach != HilbertReach::Complete) continue;
            p = 0.8 * p + 0.2 * 6.0;
            CHECK(r.i1 == 0.0 && r.q1 == 0.0 && core.re == 0.0 && core.im == 0.0);
            CHECK_BITS(core.cycle_period, p);
        }
    }
}

TEST(a_halt_after_motion_zeroes_the_components_in_turn) {
    // The walk's last value repeated: its smoothed prices are equal from the
    // third halt input on (the price history then holds only the halt), the
    // detrender is 0 from the ninth (seven equal smoothed prices), I1 (the
    // detrender three inputs back) from the twelfth and Q1 from the
    // fifteenth; before each of those the component still carries the walk.
    std::vector<double> walk;
    for (int t = 0; t < 80; ++t) walk.push_back(60.0 + 7.0 * std::sin(0.37 * t) + 0.013 * t * t / 7.0);
    HilbertCore core;
    for (double x : walk) core.advance(x);
    const double last = walk.back();
    for (int h = 1; h <= 40; ++h) {
        const HilbertOutcome r = core.advance(last);
        CHECK_EQ(core.detrender[0] == 0.0, h >= 9);
        CHECK_EQ(r.i1 == 0.0, h >= 12);
        CHECK_EQ(r.q1 == 0.0, h >= 15);
    }
}

TEST(flat_phase_and_mesa_factor_on_a_constant) {
    // At 92.12 as at 100.0: the phase is 180 + 360 / smoothed period (both
    // phase sums 0), the sine its sine, and MAMA's phase stays 0, so its
    // factor is the fast limit on every bar.
    for (double price : {92.12, 100.0, 0.1}) {
        HtDcPhase phase;
        SineWave wave;
        Mama mama = Mama::create(0.5, 0.05).value();
        double p = 0.0, sp = 0.0, m = 0.0, f = 0.0;
        for (int i = 1; i <= 300; ++i) {
            const auto ph = phase.update(price);
            const auto sw = wave.update(price);
            const auto mm = mama.update(price);
            if (i >= 4 && i <= 9) {
                const double s = (((4.0 * price + 3.0 * price) + 2.0 * price) + price) / 10.0;
                m = f = s;
            }
            if (i >= 22) {
                p = 0.8 * p + 0.2 * 6.0;
                sp = 0.67 * sp + 0.33 * p;
                m = (1.0 - 0.5) * m + price * 0.5;
                f = (1.0 - 0.5 * 0.5) * f + (0.5 * 0.5) * m;
            }
            CHECK_EQ(ph.has_value(), i >= 50);
            if (!ph) continue;
            const double want = 180.0 + 360.0 / sp;
            CHECK_BITS(*ph, want);
            CHECK_BITS(*sw, std::sin(want * 0.017453292519943295));
            CHECK(mm && same_bits((*mm)[0], m) && same_bits((*mm)[1], f));
        }
        CHECK(std::fabs(*phase.value() - 240.0) < 1e-9);
    }
}

TEST(a_bounce_a_tick_apart_leaves_no_residue) {
    // Closes alternating a tick apart: the smoothed prices alternate, the
    // filter's taps (lags 0, 2, 4, 6) meet equal values, so the detrender and
    // every component after it are exactly 0 and the period follows the
    // all-zero recursion, at every price.
    for (double price : {100.0, 110.00000000000001, 92.12, 2.5e-5, 5500.0}) {
        HilbertCore core;
        double p = 0.0;
        for (int i = 1; i <= 300; ++i) {
            const HilbertOutcome r = core.advance(i % 2 == 0 ? price * 1.0001 : price);
            if (r.reach != HilbertReach::Complete) continue;
            p = 0.8 * p + 0.2 * 6.0;
            CHECK(r.i1 == 0.0 && r.q1 == 0.0 && core.re == 0.0 && core.im == 0.0);
            CHECK_BITS(core.cycle_period, p);
        }
    }
}

TEST(the_kernel_answers_alike_in_any_unit) {
    // A walk times 2^-40 or 2^40: every product and sum is the exact one
    // scaled, the relative tests take the same branches, the components come
    // out scaled and the period bit for bit, also through a long halt where
    // re and im fade (an absolute threshold froze the period there at a time
    // that depended on the unit; past bar 3,000 they would be subnormal and
    // are held lifted) and the walk after it.
    std::vector<double> xs;
    double v = 100.0;
    for (int t = 0; t < 400; ++t) xs.push_back(v += std::sin(1.7 * t) + 0.3 * std::cos(0.23 * t));
    xs.resize(4400, xs.back());
    for (int t = 0; t < 200; ++t) xs.push_back(v += std::sin(1.3 * t));
    for (double k : {0x1p-40, 0x1p40}) {
        HilbertCore a, b;
        for (double x : xs) {
            const HilbertOutcome ra = a.advance(x), rb = b.advance(x * k);
            CHECK_BITS(rb.i1, ra.i1 * k);
            CHECK_BITS(rb.q1, ra.q1 * k);
            CHECK_BITS(b.cycle_period, a.cycle_period);
        }
        CHECK(a.lift == 0 && b.lift == 0);  // put back by the walk
    }
}
