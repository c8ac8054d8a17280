// The price-bin profile behind every profile class: a window of bars, the
// price span of the window cut into equal bins, each bar's weight (its volume,
// or one count per touched bin) spread over the bins its low-to-high range
// covers, and the readings taken off the histogram (point of control, value
// area). The histogram is rebuilt from the whole window on every reading;
// nothing is carried from one rebuild to the next.
//
// Every size is reserved at construction: a window or a bin count whose
// storage cannot be had throws std::bad_alloc there (a count whose byte size
// would wrap throws std::bad_array_new_length, one of them), so no update
// allocates and no update can fail half way.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/period_checks.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// What a profile reads of a candle.
struct ProfileBar {
    double high;
    double low;
    double volume;
};

// Volume: a bar's volume shared over the bins it covers, zero-volume bars
// skipped. Count: 1.0 to every bin a bar covers, every bar used.
enum class BinWeight : std::uint8_t { Volume, Count };

// The span of a window: its lowest low and highest high, and the bin width
// when the span has a range (high - low > 0).
struct PriceSpan {
    double low;
    double high;
    double width;
    bool ranged;

    // Bin positions, each in its own fixed order of operations.
    double centre(std::size_t i) const { return low + width * (static_cast<double>(i) + 0.5); }
    double lower_edge(std::size_t i) const { return static_cast<double>(i) * width + low; }
    double upper_edge(std::size_t i) const { return low + width * (static_cast<double>(i) + 1.0); }
};

// The bin of a price whose quotient lies within its rounding of a whole
// number k (a price on a bin edge), or whose span's width is below the normal
// range (see below): bin k, the bin above the edge, clamped into the bins.
[[gnu::noinline, gnu::cold]] inline std::size_t price_bin_index_at_edge(double price, double low, double high,
                                                                        double width, std::size_t bins,
                                                                        double slack) {
    const double n = static_cast<double>(bins);
    if (width < 0x1p-968) {
        price = std::ldexp(price, 600);
        low = std::ldexp(low, 600);
        high = std::ldexp(high, 600);
        width = (high - low) / n;
    }
    const double q = (price - low) / width;
    if (!(q > 0.0)) return 0;
    if (q >= n) return bins - 1;
    const double k = std::nearbyint(q);
    const double bound = slack + q * 0x1p-50;
    const double bin = std::fabs(q - k) <= bound ? k : std::floor(q);
    return bin >= n ? bins - 1 : static_cast<std::size_t>(bin);
}

// The bin of a price of the span [low, high]: floor((price - low) / width)
// clamped into 0 ..= bins - 1, so the top of the span lands in the last bin.
// A NaN quotient (a span too wide for a double) lands in bin 0. Inside the
// range the quotient is not negative, where truncation is the floor: no call
// to floor() on the hot path.
//
// A price on an edge, as a price grid gives (100.05 of 100 to 100.5 in ten
// bins), lands in the bin above it, as the data mean it: the quotient of the
// doubles is off the exact one by the rounding of the prices (each within
// 2^-53 of the largest magnitude, `slack` = 2^-50 times that magnitude over
// the width, computed once per span) and of the steps (2^-50 of the
// quotient), and one within that of a whole number k is on the edge, bin k.
// A width below the normal range has lost bits: the span is first scaled up
// by 2^600 (exactly). (Bin counts are bounded far below 2^53, so each is
// exact as a double and as a signed integer.)
inline std::size_t price_bin_index(double price, double low, double high, double width, std::size_t bins,
                                   double slack) {
    if (width < 0x1p-968) [[unlikely]]
        return price_bin_index_at_edge(price, low, high, width, bins, slack);
    const double q = (price - low) / width;
    if (!(q > 0.0)) return 0;
    if (q >= static_cast<double>(static_cast<std::int64_t>(bins))) return bins - 1;
    // Signed conversions, single instructions: q is below the bin count.
    const auto i = static_cast<std::int64_t>(q);
    const double frac = q - static_cast<double>(i);
    if (std::fabs(frac - 0.5) < 0.5 - (slack + q * 0x1p-50)) [[likely]]
        return static_cast<std::size_t>(i);
    return price_bin_index_at_edge(price, low, high, width, bins, slack);
}

// The slack of price_bin_index for a span: the prices' rounding in bins.
inline double price_bin_slack(double low, double high, double width) {
    const double big = std::fmax(std::fabs(low), std::fabs(high));
    const double reach = big / width;
    return is_finite(reach) ? reach * 0x1p-50 : 0.0;
}

// The span of the bars, oldest first, and (when ranged) their weights in
// hist[0 .. bins); hist is zeroed in every case.
inline PriceSpan build_price_bins(const Ring<ProfileBar>& bars, std::size_t bins, BinWeight weight, double* hist) {
    for (std::size_t b = 0; b < bins; ++b) hist[b] = 0.0;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].low < lo) lo = bars[i].low;
        if (bars[i].high > hi) hi = bars[i].high;
    }
    PriceSpan s{lo, hi, 0.0, hi - lo > 0.0};
    if (!s.ranged) return s;
    s.width = (hi - lo) / static_cast<double>(bins);
    const double slack = price_bin_slack(lo, hi, s.width);
    // In blocks: the bins and shares of a block first, so that its
    // divisions overlap instead of waiting on each other, then the block's
    // shares added in window order.
    constexpr std::size_t BLOCK = 32;
    std::size_t from[BLOCK], to[BLOCK];
    double share[BLOCK];
    for (std::size_t start = 0; start < bars.size(); start += BLOCK) {
        const std::size_t m = bars.size() - start < BLOCK ? bars.size() - start : BLOCK;
        for (std::size_t j = 0; j < m; ++j) {
            const ProfileBar& b = bars[start + j];
            from[j] = price_bin_index(b.low, lo, hi, s.width, bins, slack);
            to[j] = price_bin_index(b.high, lo, hi, s.width, bins, slack);
            share[j] = weight == BinWeight::Volume ? b.volume / static_cast<double>(to[j] - from[j] + 1) : 1.0;
            // A zero-volume bar is skipped by a volume profile: an empty run.
            if (weight == BinWeight::Volume && b.volume == 0.0) {
                from[j] = 1;
                to[j] = 0;
            }
        }
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t k = from[j]; k <= to[j]; ++k) hist[k] += share[j];
    }
    return s;
}

// Bins that the exact data fill alike need not hold equal doubles: a bin is
// the sum of at most one share per bar of the window, each a volume (off its
// decimal by half a unit in the last place, u = 2^-53) divided once, added in
// window order (half a unit of the partial sum each), so it is within
// (terms + 2) u of its exact value for `terms` bars. One bin is fuller than
// another only beyond the two bounds together; with no terms given the
// comparison is the plain one. Counts are whole numbers, where any
// difference is beyond the bound.
struct BinTie {
    double shrink = 1.0, grow = 1.0;
    explicit BinTie(std::size_t terms) {
        const double rel = terms == 0 ? 0.0 : static_cast<double>(terms + 2) * 0x1p-53;
        shrink = 1.0 - rel;
        grow = 1.0 + rel;
    }
    // a fuller than b beyond rounding (an infinite bin above every finite one).
    bool above(double a, double b) const { return a * shrink > b * grow; }
};

// The first fullest bin (the lowest index among equal maxima, bins within
// the rounding of `terms` shares of the fullest counting as equal to it; 0
// for zeros).
inline std::size_t point_of_control(std::span<const double> hist, std::size_t terms = 0) {
    std::size_t best = 0;
    double before = 0.0;  // the largest bin below the fullest
    for (std::size_t i = 1; i < hist.size(); ++i)
        if (hist[i] > hist[best]) {
            before = hist[best];
            best = i;
        }
    if (terms == 0 || best == 0) return best;
    const BinTie tie(terms);
    if (tie.above(hist[best], before)) [[likely]]
        return best;
    for (std::size_t i = 0; i < best; ++i)
        if (!tie.above(hist[best], hist[i])) return i;
    return best;
}

// The run of bins grown one at a time around the point of control until it
// holds `fraction` of the total; the fuller neighbour is taken, the upper one
// on a tie (bins within the rounding of `terms` shares counting as tied).
struct BinRun {
    std::size_t lower;
    std::size_t upper;
};
inline BinRun grow_value_area(std::span<const double> hist, std::size_t poc, double fraction, std::size_t terms = 0) {
    const BinTie tie(terms);
    double total = 0.0;
    for (double v : hist) total += v;
    const double target = total * fraction;
    BinRun run{poc, poc};
    double held = hist[poc];
    const std::size_t last = hist.size() - 1;
    while (target > held) {
        const bool up = run.upper < last;
        const bool down = run.lower > 0;
        if (!up && !down) break;
        if (up && (!down || !tie.above(hist[run.lower - 1], hist[run.upper + 1]))) {
            held += hist[++run.upper];
        } else {
            held += hist[--run.lower];
        }
    }
    return run;
}

// The bars of a profile and its histogram, both reserved once.
class ProfileWindow {
public:
    ProfileWindow() = default;
    ProfileWindow(std::size_t capacity, std::size_t bins)
        : bars_(capacity), hist_(new double[bins]), bins_(bins) {}
    ProfileWindow(ProfileWindow&&) noexcept = default;
    ProfileWindow& operator=(ProfileWindow&&) noexcept = default;

    // Rolling window: drops the oldest when full, appends; answers whether
    // the window is now full.
    bool push(const Candle& c) {
        if (bars_.full()) bars_.pop_front();
        bars_.push_back({c.high, c.low, c.volume});
        return bars_.full();
    }
    // Session buffer: appends (the caller clears it once full).
    bool append(const Candle& c) {
        bars_.push_back({c.high, c.low, c.volume});
        return bars_.full();
    }
    PriceSpan build(BinWeight weight) { return build_price_bins(bars_, bins_, weight, hist_.get()); }

    std::span<double> hist() { return {hist_.get(), bins_}; }
    std::span<const double> hist() const { return {hist_.get(), bins_}; }
    const Ring<ProfileBar>& bars() const { return bars_; }
    bool full() const { return bars_.full(); }
    std::size_t capacity() const { return bars_.capacity(); }
    std::size_t bins() const { return bins_; }
    void clear() { bars_.clear(); }

private:
    Ring<ProfileBar> bars_;
    std::unique_ptr<double[]> hist_;
    std::size_t bins_ = 0;
};

// Zero windows and zero bin counts, then the window limit on both, the rule
// of most profile classes.
inline Status check_profile_sizes(std::size_t period, std::size_t bins) {
    if (Status e = check_periods(period, bins)) return *e;
    if (Status e = check_window_limits(period, bins)) return *e;
    return std::nullopt;
}

// A profile over the last `period` candles: no value until the window is
// full, then on every candle the Reading of the rebuilt histogram. A Reading
// has `static constexpr BinWeight weight`, `static Status check(period, bins,
// extra...)` and `answer read(const PriceSpan&, ProfileWindow&) const`.
// Every full window gives a value, so a value is held exactly while the
// window is full.
template <class Reading>
struct RollingProfile {
    ProfileWindow window;
    Reading reading;

    template <class... Extra>
    static Result<RollingProfile> create(std::size_t period, std::size_t bins, Extra... extra) {
        if (Status e = Reading::check(period, bins, extra...)) return *e;
        return RollingProfile{ProfileWindow(period, bins), Reading{extra...}};
    }

    auto update(const Candle& c) -> std::optional<decltype(reading.read(std::declval<const PriceSpan&>(), window))> {
        if (!window.push(c)) return std::nullopt;
        const PriceSpan span = window.build(Reading::weight);
        return reading.read(span, window);
    }
    void reset() { window.clear(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.capacity(); }
    std::size_t period() const { return window.capacity(); }
    std::size_t bin_count() const { return window.bins(); }
};

}  // namespace brenzo::core
