// The Hilbert-transform kernel shared by the dominant-cycle, phase, trend-mode
// and MESA indicators: a four-bar smoothing of the prices, a detrender, the
// in-phase and quadrature components and a homodyne discriminator that
// estimates the dominant-cycle period. Each step that uses it embeds its own
// copy. Plain multiplies and adds in the order written; no fused multiply-add.
// Its tests are relative to the terms they test, so that the same prices in
// any unit (times a power of two: bit for bit) take the same branches, and a
// filter whose taps cancel in exact arithmetic (equal or alternating smoothed
// prices) answers 0, not the rounding residue whose sign would steer the
// phase, MAMA's factor and the trend mode.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/numeric.hpp"

namespace brenzo::core {

// The last K values pushed, read by age: [0] is the newest. Starts empty; a
// stage that needs K values waits for K pushes. Each value is written twice,
// K apart, so that the K newest lie in order from newest() and a read by age
// is one load, without a wrap.
template <std::size_t K>
class RecentHistory {
public:
    void push(double v) {
        head_ = head_ == 0 ? K - 1 : head_ - 1;
        buf_[head_] = v;
        buf_[head_ + K] = v;
        if (len_ < K) ++len_;
    }
    double operator[](std::size_t k) const { return buf_[head_ + k]; }
    // The values held, newest first: size() of them.
    const double* newest() const { return buf_.data() + head_; }
    std::size_t size() const { return len_; }
    bool full() const { return len_ == K; }
    void clear() {
        head_ = 0;
        len_ = 0;
    }

private:
    std::array<double, 2 * K> buf_{};
    std::size_t head_ = 0;
    std::size_t len_ = 0;
};

// min that passes over a NaN operand (answers the other one).
inline double min_skip_nan(double p, double q) {
    if (std::isnan(q)) return p;
    if (std::isnan(p)) return q;
    return p < q ? p : q;
}

// The larger of v and lo, then the smaller of that and hi.
inline double clamp_skip_nan(double v, double lo, double hi) { return min_skip_nan(max_skip_nan(v, lo), hi); }

// How far one kernel run got for an input.
enum class HilbertReach : std::uint8_t {
    Price,      // fewer than 4 prices: no smoothed price yet
    Smooth,     // a smoothed price, fewer than 7 of them
    Filling,    // the detrender or the phasor histories are still filling
    Complete,   // the period was updated
};

struct HilbertOutcome {
    HilbertReach reach = HilbertReach::Price;
    double smooth = 0.0;  // the smoothed price (reach Smooth and beyond)
    double i1 = 0.0;      // in-phase and quadrature components (reach Complete)
    double q1 = 0.0;
};

struct HilbertCore {
    static constexpr double EPSILON = 2.220446049250313e-16;
    // A detrender within this many units of EPSILON of the sum of its terms'
    // magnitudes is a rounding residue of an exact 0: the taps of equal
    // smoothed prices, or of prices equal in exact arithmetic, cancel (the
    // sum's own rounding and that of the smoothed prices stay below it).
    static constexpr double RESIDUE = 16.0 * EPSILON;

    RecentHistory<4> price;
    RecentHistory<7> smooth;
    RecentHistory<7> detrender;
    RecentHistory<7> q1;
    RecentHistory<7> i1;
    double i2 = 0.0;
    double q2 = 0.0;
    double re = 0.0;
    double im = 0.0;
    // The same average of the magnitudes of the products in re and im: the
    // scale the period's test holds them against, so that it asks whether
    // they are nonzero beyond rounding, in any unit of price.
    double mag = 0.0;
    double cycle_period = 0.0;
    // While the components feed nothing (a halt), I2 and Q2 decay by 0.8 a
    // bar and re, im and mag with them; the period reads only their ratios.
    // Below FADE_FLOOR they are held times 2^lift (I2, Q2) and 2^(2 lift)
    // (re, im, mag), which keeps their bits where the subnormal range would
    // not, and put back as they truly are on the next input that feeds them.
    std::int64_t lift = 0;

    // One finite input through the stages; the first Complete comes with the
    // 22nd input, and every input after that completes.
    HilbertOutcome advance(double x) {
        HilbertOutcome out;
        price.push(x);
        if (!price.full()) return out;
        const double s = (((4.0 * x + 3.0 * price[1]) + 2.0 * price[2]) + price[3]) / 10.0;
        smooth.push(s);
        out.smooth = s;
        out.reach = HilbertReach::Smooth;
        if (!smooth.full()) return out;
        out.reach = HilbertReach::Filling;
        const double g = 0.075 * clamp_skip_nan(cycle_period, 6.0, 50.0) + 0.54;
        detrender.push(detrend(smooth, g));
        if (!detrender.full()) return out;
        const double q = filter(detrender, g);
        const double i = detrender[3];
        q1.push(q);
        i1.push(i);
        if (!q1.full() || !i1.full()) return out;
        const double ji = filter(i1, g);
        const double jq = filter(q1, g);
        const double fi = i - jq, fq = q + ji;
        if ((lift != 0) | (mag < FADE_FLOOR)) [[unlikely]]
            refade(fi != 0.0 || fq != 0.0);
        const double i2p = i2, q2p = q2;
        i2 = 0.2 * fi + 0.8 * i2p;
        q2 = 0.2 * fq + 0.8 * q2p;
        re = 0.2 * (i2 * i2p + q2 * q2p) + 0.8 * re;
        im = 0.2 * (i2 * q2p - q2 * i2p) + 0.8 * im;
        mag = 0.2 * ((std::fabs(i2) + std::fabs(q2)) * (std::fabs(i2p) + std::fabs(q2p))) + 0.8 * mag;
        const double p = cycle_period;
        double c = p;
        const double floor = EPSILON * mag;
        if (std::fabs(re) > floor && std::fabs(im) > floor) c = 6.283185307179586 / std::atan2(im, re);
        c = min_skip_nan(c, 1.5 * p);
        c = max_skip_nan(c, 0.67 * p);
        c = clamp_skip_nan(c, 6.0, 50.0);
        cycle_period = 0.8 * p + 0.2 * c;
        out.reach = HilbertReach::Complete;
        out.i1 = i;
        out.q1 = q;
        return out;
    }

    void reset() {
        price.clear();
        smooth.clear();
        detrender.clear();
        q1.clear();
        i1.clear();
        i2 = q2 = re = im = mag = cycle_period = 0.0;
        lift = 0;
    }

private:
    // Before the averages move: puts them back if this input feeds them, lifts
    // them if it does not and they have faded below the floor. Unfed, they
    // move as 0.8 times themselves, homogeneous in the lift.
    [[gnu::cold, gnu::noinline]] void refade(bool fed) {
        if (fed) {
            if (lift != 0) drop();
        } else if (mag < FADE_FLOOR && mag > 0.0) {
            raise();
        }
    }
    void raise() {
        const int by = -std::ilogb(mag) / 2;
        i2 = std::ldexp(i2, by);
        q2 = std::ldexp(q2, by);
        re = std::ldexp(re, 2 * by);
        im = std::ldexp(im, 2 * by);
        mag = std::ldexp(mag, 2 * by);
        lift += by;
    }
    void drop() {
        // Below 2^-2200 every finite double is 0.
        const int e = lift > 1100 ? 1100 : static_cast<int>(lift);
        i2 = std::ldexp(i2, -e);
        q2 = std::ldexp(q2, -e);
        re = std::ldexp(re, -2 * e);
        im = std::ldexp(im, -2 * e);
        mag = std::ldexp(mag, -2 * e);
        lift = 0;
    }

    static double filter(const RecentHistory<7>& h, double g) {
        return (((0.0962 * h[0] + 0.5769 * h[2]) - 0.5769 * h[4]) - 0.0962 * h[6]) * g;
    }
    // The filter on the smoothed prices, 0 where its taps cancel to within
    // rounding. The filters after it read detrender values, which cancel
    // exactly where the prices' do (0 in, 0 out).
    static double detrend(const RecentHistory<7>& h, double g) {
        const double a0 = 0.0962 * h[0], a2 = 0.5769 * h[2], a4 = 0.5769 * h[4], a6 = 0.0962 * h[6];
        const double sum = ((a0 + a2) - a4) - a6;
        const double size = ((std::fabs(a0) + std::fabs(a2)) + std::fabs(a4)) + std::fabs(a6);
        if (std::fabs(sum) <= RESIDUE * size) [[unlikely]]
            return 0.0;
        return sum * g;
    }
};

}  // namespace brenzo::core
