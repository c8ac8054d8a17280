// The price-bin profile behind every profile class: a window of bars, the
// price span of the window cut into equal bins, each bar's weight (its volume,
// or one count per touched bin) spread over the bins its low-to-high range
// covers, and the readings taken off the histogram (point of control, value
// area). The histogram is summed from the whole window on every reading; only
// each bar's bins are kept, while the span they were found in holds.
//
// Every size is reserved at construction: a window or a bin count whose
// storage cannot be had throws std::bad_alloc there (a count whose byte size
// would wrap throws std::bad_array_new_length, one of them), so no update
// allocates and no update can fail half way.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/period_checks.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// What a profile reads of a candle.
// The last three fields are the bar's placement: its bins and its share
// under the span of the rebuild that placed it.
struct ProfileBar {
    double high;
    double low;
    double volume;
    double share = 0.0;
    std::uint32_t from = 0, to = 0;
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

// How far the quotient of the doubles, q = (p - l) / ((h - l) / n), can lie
// from the quotient Q = n (P - L) / (H - L) of the decimals P, L, H whose
// nearest doubles the prices p, l, h are, in bins. With u = 2^-53 and M the
// span's larger magnitude, each price is within e <= u M of its decimal, so
//   n (p - l) / (h - l) - Q = (n e_p - Q e_h - (n - Q) e_l) / (h - l),
// at most (n + Q + (n - Q)) u M / (h - l) = 2 u M n / (h - l) for Q in
// [0, n], where n / (h - l) is within (1 + u)^2 of 1 / width. The four
// roundings of q's steps (p - l, h - l, the division by n and the quotient's)
// add 4 u q. So |q - Q| <= 2^-52 M / width + 2^-51 q, but for terms of u^2
// and the rounding of the bound's own products and sum (a few u of it), which
// the rates' factor 1 + 2^-32 covers many times over. `slack` is the first
// term (price_bin_slack), formed once per span.
inline constexpr double EDGE_PRICE_RATE = 0x1.00000001p-52;
inline constexpr double EDGE_STEP_RATE = 0x1.00000001p-51;
inline double edge_bound(double slack, double q) { return slack + q * EDGE_STEP_RATE; }

// The bin of a price whose quotient lies within edge_bound of a whole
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
    // The floor by truncation (q is positive and below the bin count) and
    // the nearest whole number, halves to even, as nearbyint gives it.
    const auto i = static_cast<std::int64_t>(q);
    const double floor_q = static_cast<double>(i);
    const double frac = q - floor_q;  // exact
    const double k = frac > 0.5 || (frac == 0.5 && (i & 1) != 0) ? floor_q + 1.0 : floor_q;
    const double bin = std::fabs(q - k) <= edge_bound(slack, q) ? k : floor_q;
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
// doubles is off the decimals' one by at most edge_bound (the rounding of
// the prices and of the steps), and one within that of a whole number k is
// on the edge, bin k; one farther from every whole number is in its floor
// bin (as is every decimal price more than twice that from an edge).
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
    if (std::fabs(frac - 0.5) < 0.5 - edge_bound(slack, q)) [[likely]]
        return static_cast<std::size_t>(i);
    return price_bin_index_at_edge(price, low, high, width, bins, slack);
}

// The slack of price_bin_index for a span (low <= high): the prices' rounding in bins.
inline double price_bin_slack(double low, double high, double width) {
    const double big = high > -low ? high : -low;  // the larger magnitude, as low <= high
    const double reach = big / width;
    return is_finite(reach) ? reach * EDGE_PRICE_RATE : 0.0;
}

// The bin grid of a span of a finite width in the normal range, for the
// prices of the span (low <= price <= high). `clear` is a loose margin for
// every such price at once (the slack and the quotient's rounding taken at
// their largest, the bin count): a position within its bin farther than that
// from both edges is farther than its own bound too, as the rounded sums and
// differences keep their order, so one compare settles a price off the
// edges. It also fails at the ends of the span, whose quotients are 0 and
// within 2n units (2^-53) of n, so the clamps are needed only where it fails;
// there the top of the span, whose quotient d / (d / n) may fall just short
// of n, is the last bin without an exact decision (its distance from n is
// inside the bound's q * EDGE_STEP_RATE), and price_bin_index decides the
// rest.
//
// A span whose larger magnitude is at most 2^32 widths has a slack of at
// most SLACK_CAP (the slack of 2^32 widths), so its margin is the one of
// that slack, fixed by the bin count (`fixed_clear`): no division a span.
// A wider reach takes its own slack.
// A margin below a price's own bound only sends more prices to the exact
// decision, which places them alike.
struct BinGrid {
    static constexpr double SLACK_CAP = 0x1p32 * EDGE_PRICE_RATE;
    double low, high, width;
    std::size_t bins;
    double clear;

    static double clear_of(double slack, std::size_t bins) {
        return 0.5 - edge_bound(slack, static_cast<double>(static_cast<std::int64_t>(bins)));
    }
    static double fixed_clear(std::size_t bins) { return clear_of(SLACK_CAP, bins); }

    // `fixed` is fixed_clear(bins).
    BinGrid(double low_, double high_, double width_, std::size_t bins_, double fixed)
        : low(low_), high(high_), width(width_), bins(bins_), clear(fixed) {
        const double big = high_ > -low_ ? high_ : -low_;  // the larger magnitude, as low <= high
        if (!(big <= width_ * 0x1p32)) [[unlikely]]
            clear = clear_of(price_bin_slack(low_, high_, width_), bins_);
    }

    // Whether the width is one this grid takes (else price_bin_index alone).
    static bool takes(double width) { return width >= 0x1p-968 && width <= std::numeric_limits<double>::max(); }

    std::size_t index(double price) const {
        // q lies in [0, n + 1): the conversion is defined.
        const double q = (price - low) / width;
        const auto i = static_cast<std::int64_t>(q);
        const double frac = q - static_cast<double>(i);
        if (std::fabs(frac - 0.5) < clear) [[likely]]
            return static_cast<std::size_t>(i);
        if (!(q > 0.0)) return 0;
        if (q >= static_cast<double>(static_cast<std::int64_t>(bins)) || price == high) return bins - 1;
        return price_bin_index(price, low, high, width, bins, price_bin_slack(low, high, width));
    }
};

// A bar's bins and share (bin counts are at most MAX_PERIOD, so a bin fits
// 32 bits and a count of bins converts as a signed number).
template <BinWeight W>
void set_placement(ProfileBar& b, std::size_t from, std::size_t to) {
    b.from = static_cast<std::uint32_t>(from);
    b.to = static_cast<std::uint32_t>(to);
    if constexpr (W == BinWeight::Volume) {
        b.share = b.volume / static_cast<double>(static_cast<std::int64_t>(to - from + 1));
        // A zero-volume bar is skipped by a volume profile: an empty run.
        if (b.volume == 0.0) {
            b.from = 1;
            b.to = 0;
        }
    } else {
        b.share = 1.0;
    }
}

// `share` added to hist[from ..= to] (nothing where from > to). The bins
// take it two at a time where the compiler has vector types: each lane is
// the one addition a bin takes, so the sums are the same.
inline void add_share(double* hist, std::size_t from, std::size_t to, double share) {
    if (from > to) return;
    std::size_t k = from;
#if defined(__GNUC__) && !defined(__clang__)
    if (((to - k) & 1) == 0) {  // an odd count of bins: one alone first
        hist[k] += share;
        ++k;
    }
    typedef double Pair __attribute__((vector_size(16)));
    const Pair both = {share, share};
    for (; k < to; k += 2) {
        Pair v;
        std::memcpy(&v, hist + k, sizeof v);
        v += both;
        std::memcpy(hist + k, &v, sizeof v);
    }
#else
    for (; k <= to; ++k) hist[k] += share;
#endif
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
//
// The bars lie oldest first in one run of slots: a full window drops its
// oldest by moving the run's start, and the run moves to the front of the
// slots only where it reaches their end (after at least min(capacity, 64)
// bars, at most 4096 more slots than the window), so every pass over the
// bars is a plain loop.
//
// A bar's bins are a function of its prices, the span and the bin count
// alone, so a rebuild over the span of the one before keeps the placements
// of the bars that it placed (the same prices, span, grid and bound give the
// same bins and shares) and places only the bars that came since; a span
// that moved places every bar anew. The sums are added from zero in window
// order on every rebuild, as ever, each bar's as it is placed.
class ProfileWindow {
public:
    ProfileWindow() = default;
    ProfileWindow(std::size_t capacity, std::size_t bins)
        : slots_(slot_count(capacity)), bars_(new ProfileBar[slots_]), hist_(new double[bins]), cap_(capacity),
          bins_(bins), fixed_clear_(BinGrid::fixed_clear(bins)) {}
    ProfileWindow(ProfileWindow&&) noexcept = default;
    ProfileWindow& operator=(ProfileWindow&&) noexcept = default;

    // Rolling window: drops the oldest when full, appends; answers whether
    // the window is now full.
    [[gnu::always_inline]] bool push(const Candle& c) {
        if (size_ == cap_) {
            ++start_;
            --size_;
        }
        return append(c);
    }
    // Session buffer: appends (the caller clears it once full).
    [[gnu::always_inline]] bool append(const Candle& c) {
        if (start_ + size_ == slots_) [[unlikely]]
            slide();
        bars_[start_ + size_] = {c.high, c.low, c.volume};
        ++size_;
        if (unplaced_ < size_) ++unplaced_;
        return size_ == cap_;
    }
    // The span of the bars, oldest first, and (when ranged) their weights in
    // the histogram, which is zeroed in every case.
    PriceSpan build(BinWeight weight) {
        return weight == BinWeight::Volume ? build_as<BinWeight::Volume>() : build_as<BinWeight::Count>();
    }
    template <BinWeight W>
    PriceSpan build_as() {
        double* hist = hist_.get();
        for (std::size_t b = 0; b < bins_; ++b) hist[b] = 0.0;
        ProfileBar* const bars = bars_.get() + start_;
        const std::size_t n = size_;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        const auto widen = [&](const ProfileBar& b) {
            if (b.low < lo) lo = b.low;
            if (b.high > hi) hi = b.high;
        };
        // A short window in a plain loop, which has no set-up.
        if (n <= SHORT) {
            for (std::size_t i = 0; i < n; ++i) widen(bars[i]);
        } else {
#pragma GCC unroll 4
            for (std::size_t i = 0; i < n; ++i) widen(bars[i]);
        }
        PriceSpan s{lo, hi, 0.0, hi - lo > 0.0};
        if (!s.ranged) return s;
        s.width = (hi - lo) / static_cast<double>(bins_);
        if (n == 1) [[unlikely]] {
            // One bar is the span: its low is bin 0 and its high the top
            // (the last bin; bin 0 where the width is infinite, a NaN
            // quotient), as price_bin_index finds them.
            set_placement<W>(bars[0], 0, is_finite(s.width) ? bins_ - 1 : 0);
            placed_ = NONE;  // no span kept
            unplaced_ = 0;
            add_share(hist, bars[0].from, bars[0].to, bars[0].share);
            return s;
        }
        const bool same = placed_ == key<W>() && std::bit_cast<std::uint64_t>(lo) == placed_low_ &&
                          std::bit_cast<std::uint64_t>(hi) == placed_high_;
        const std::size_t first = same ? n - unplaced_ : 0;
        for (std::size_t j = 0; j < first; ++j) add_share(hist, bars[j].from, bars[j].to, bars[j].share);
        if (BinGrid::takes(s.width)) [[likely]] {
            const BinGrid grid(lo, hi, s.width, bins_, fixed_clear_);
            for (std::size_t j = first; j < n; ++j) {
                ProfileBar& b = bars[j];
                set_placement<W>(b, grid.index(b.low), grid.index(b.high));
                add_share(hist, b.from, b.to, b.share);
            }
        } else {
            const double slack = price_bin_slack(lo, hi, s.width);
            for (std::size_t j = first; j < n; ++j) {
                ProfileBar& b = bars[j];
                set_placement<W>(b, price_bin_index(b.low, lo, hi, s.width, bins_, slack),
                                 price_bin_index(b.high, lo, hi, s.width, bins_, slack));
                add_share(hist, b.from, b.to, b.share);
            }
        }
        unplaced_ = 0;
        placed_ = key<W>();
        placed_low_ = std::bit_cast<std::uint64_t>(lo);
        placed_high_ = std::bit_cast<std::uint64_t>(hi);
        return s;
    }

    std::span<double> hist() { return {hist_.get(), bins_}; }
    std::span<const double> hist() const { return {hist_.get(), bins_}; }
    std::span<const ProfileBar> bars() const { return {bars_.get() + start_, size_}; }
    bool full() const { return size_ == cap_; }
    std::size_t capacity() const { return cap_; }
    std::size_t bins() const { return bins_; }
    void clear() {
        start_ = 0;
        size_ = 0;
        unplaced_ = 0;
    }

private:
    static constexpr std::size_t SHORT = 4;
    // What the kept placements were made for: none, or a weight.
    static constexpr std::uint8_t NONE = 0;
    template <BinWeight W>
    static constexpr std::uint8_t key() {
        return W == BinWeight::Volume ? 1 : 2;
    }

    // The window and the room it slides over (a count past the limit of a
    // size is left to fail the allocation).
    static std::size_t slot_count(std::size_t capacity) {
        const std::size_t room = capacity < 64 ? 64 : capacity > 4096 ? 4096 : capacity;
        return capacity > std::numeric_limits<std::size_t>::max() - room ? std::numeric_limits<std::size_t>::max()
                                                                        : capacity + room;
    }
    // The bars moved to the front of the slots, their placements with them.
    [[gnu::noinline]] void slide() {
        ProfileBar* d = bars_.get();
        for (std::size_t i = 0; i < size_; ++i) d[i] = d[start_ + i];
        start_ = 0;
    }

    std::size_t slots_ = 0;
    std::unique_ptr<ProfileBar[]> bars_;
    std::unique_ptr<double[]> hist_;
    std::size_t cap_ = 0, bins_ = 0;
    std::size_t start_ = 0, size_ = 0;
    double fixed_clear_ = 0.0;
    // The span (its bits) and weight under which the bars before the last
    // `unplaced_` were placed.
    std::size_t unplaced_ = 0;
    std::uint8_t placed_ = NONE;
    std::uint64_t placed_low_ = 0, placed_high_ = 0;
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
