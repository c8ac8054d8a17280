// The percent-reversal swing tracker: stepped once per bar on the bar's high
// and low, it follows the running extreme of the leg in progress, confirms a
// swing high (low) when a bar's low (high) turns back from that extreme by the
// fraction `deviation`, and keeps the last N confirmed pivots, oldest first.
//
// The leg (SwingLeg, which ZigZag wraps): the first bar opens an up-leg at its high, a
// strictly higher high (strictly lower low) extends the leg, and otherwise a
// low at or below (1 - deviation) × extreme, or a high at or above
// (deviation + 1) × extreme, turns it; the turning bar's other end opens the
// next leg. So pivots alternate, the first is a swing high, a bar confirms at
// most one, and every pivot lies on a bar before the one that confirmed it.
//
// The history is bounded by N at compile time and lives inside the object:
// no step allocates and no size can wrap.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace brenzo::core {

// The leg in progress: its direction (+1.0 up, -1.0 down) and running extreme;
// a step answers the (price, kind) of the pivot a bar confirms, if any.
struct SwingLeg {
    double threshold = 0.05;
    bool has_leg = false;
    double direction = 1.0;
    double extreme = 0.0;

    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double h, double l) {
        if (!has_leg) {
            has_leg = true;
            direction = 1.0;
            extreme = h;
            return std::nullopt;
        }
        const double e = extreme;
        if (direction > 0.0) {
            if (h > e) {
                extreme = h;
                return std::nullopt;
            }
            if (l <= (1.0 - threshold) * e) {
                direction = -1.0;
                extreme = l;
                return std::array<double, 2>{e, 1.0};
            }
            return std::nullopt;
        }
        if (l < e) {
            extreme = l;
            return std::nullopt;
        }
        if (h >= (threshold + 1.0) * e) {
            direction = 1.0;
            extreme = h;
            return std::array<double, 2>{e, -1.0};
        }
        return std::nullopt;
    }
    void reset() {
        has_leg = false;
        direction = 1.0;
        extreme = 0.0;
    }
};

struct SwingPivot {
    double price;             // the extreme at which the leg turned
    double kind;              // +1.0 swing high, -1.0 swing low
    std::uint64_t bar_index;  // the bar that set the extreme, from 0 at construction or reset

    friend bool operator==(const SwingPivot&, const SwingPivot&) = default;
};

template <std::size_t N>
class ZigZagTracker {
    static_assert(N >= 1, "a tracker keeps at least one pivot");

public:
    static constexpr std::size_t max_pivots = N;

    // Nothing to validate: every user passes its own fraction (0.05 so far).
    explicit ZigZagTracker(double deviation = 0.05) : leg_{.threshold = deviation} {}

    // Steps one bar (finite, high >= low); true when the bar confirmed a pivot.
    bool update(double high, double low) {
        const std::uint64_t i = bars_++;
        const bool started = leg_.has_leg;
        const double before = leg_.extreme;
        if (const auto turn = leg_.step(high, low)) {
            push({(*turn)[0], (*turn)[1], extreme_index_});
            extreme_index_ = i;  // this bar's other end opens the new leg
            return true;
        }
        // An extension is strict, so a moved extreme is a new one.
        if (!started || leg_.extreme != before) extreme_index_ = i;
        return false;
    }

    // The confirmed pivots, oldest first; N of them once N were confirmed.
    std::span<const SwingPivot> pivots() const { return {held_.data(), count_}; }
    std::size_t pivot_count() const { return count_; }
    bool full() const { return count_ == N; }
    // Bars stepped since construction or reset; the bar just stepped has
    // index bar_count() - 1.
    std::uint64_t bar_count() const { return bars_; }
    double deviation() const { return leg_.threshold; }

    void reset() {
        leg_.reset();
        extreme_index_ = 0;
        count_ = 0;
        bars_ = 0;
    }

private:
    // Appends; a full history drops its oldest pivot (N is a handful, so a
    // shift is cheaper than a wrapping index and keeps the span contiguous).
    void push(const SwingPivot& p) {
        if (count_ < N) {
            held_[count_++] = p;
            return;
        }
        for (std::size_t k = 1; k < N; ++k) held_[k - 1] = held_[k];
        held_[N - 1] = p;
    }

    SwingLeg leg_;
    std::uint64_t extreme_index_ = 0;
    std::array<SwingPivot, N> held_{};
    std::size_t count_ = 0;
    std::uint64_t bars_ = 0;
};

}  // namespace brenzo::core
