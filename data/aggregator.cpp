/*
 * Rolls ticks or finer candles up into fixed-width bars, with at most one bar open per object.
 * push and update turn a timestamp into its bucket with bucket_start: the same bucket merges into
 * the open bar, an earlier one is refused, and a later one sends the bar through close_bar and,
 * with gap filling on, fill_skipped_buckets. The new bar replaces the old one last, so a refused
 * gap fill leaves the old bar open. The two differ when a bar cannot close: push drops it and goes
 * on, while update keeps it until flush takes it out.
 */
#include "data/aggregator.hpp"

#include <limits>
#include <string>
#include <utility>

#include "core/assert.hpp"
#include "core/traits.hpp"

namespace brenzo::data {

namespace {

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();

DataError bucket_size_error(std::int64_t size) {
    return DataError::invalid_timeframe("bucket size must be positive, got " + std::to_string(size));
}

// Signed overflow is undefined in C++, so the builtin detects it. A sum can only leave the range
// in the direction of b, whose sign therefore picks the limit.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    return __builtin_add_overflow(a, b, &r) ? (b > 0 ? I64_MAX : I64_MIN) : r;
}

// A bar of one bucket, opened with the values of a candle.
OpenBar bar_of(const core::Candle& c, std::int64_t start) {
    return {start, c.open, c.high, c.low, c.close, c.volume};
}

}  // namespace

std::int64_t bucket_start(std::int64_t t, std::int64_t size) {
    // The % operator truncates towards zero, so a negative t can leave a negative remainder, which
    // adding size moves into 0 to size - 1. For t = -61 and size 60, r goes from -1 to 59 and the
    // start is -120, not -60.
    std::int64_t r = t % size;
    if (r < 0) r += size;
    std::int64_t start;
    return __builtin_sub_overflow(t, r, &start) ? I64_MIN : start;
}

DataResult<core::Candle> close_bar(const OpenBar& bar) {
    core::Result<core::Candle> c = core::candle_new(bar.open, bar.high, bar.low, bar.close, bar.volume, bar.start);
    if (!c) return DataError::indicator_core(c.error());
    return c.value();
}

DataStatus fill_skipped_buckets(const core::Candle& p, std::int64_t next, std::int64_t s,
                                std::vector<core::Candle>& out) {
    // p may live in out itself (the bar just closed): read it before out grows.
    const double price = p.close;
    const std::int64_t from = p.timestamp;
    std::int64_t first;
    if (__builtin_add_overflow(from, s, &first))
        return DataError::malformed_payload("timestamp overflow while gap-filling");
    if (first >= next) return std::nullopt;
    std::int64_t span;
    if (__builtin_sub_overflow(next, first, &span)) span = I64_MAX;
    // Rounds up so that a partial last step still gets its candle: from 0 to next = 150 at step
    // 60, first is 60 and span 90, giving 1 + 1 = 2 candles, at 60 and 120.
    const std::int64_t count = span / s + (span % s != 0 ? 1 : 0);
    if (count > GAP_FILL_CAP)
        return DataError::malformed_payload(
            "gap-fill between bucket " + std::to_string(from) + " and " + std::to_string(next) +
            " would emit " + std::to_string(count) + " flat candles at step " + std::to_string(s) +
            ", exceeding the " + std::to_string(GAP_FILL_CAP) +
            " cap; reject the discontinuity instead of allocating");
    out.reserve(out.size() + static_cast<std::size_t>(count));
    std::int64_t ts = first;
    for (std::int64_t k = 0; k < count; ++k) {
        out.push_back({price, price, price, price, 0.0, ts});
        // This also runs after the last candle, where the unused sum may pass the top of the
        // range: with first at I64_MAX - 15, step 10 and two candles, the second is at I64_MAX - 5
        // and the next sum saturates.
        ts = saturating_add(ts, s);
    }
    return std::nullopt;
}

core::Result<Tick> tick_new(double price, double size, std::int64_t timestamp) {
    // Finiteness is tested first because NaN < 0.0 is false, so a NaN size would pass the sign
    // test.
    if (!core::is_finite(price) || !core::is_finite(size)) return core::CoreError{core::ErrorKind::NonFiniteInput};
    if (size < 0.0) return core::CoreError{core::ErrorKind::InvalidTick, "tick volume must be non-negative"};
    return Tick{price, size, timestamp};
}

DataResult<TickAggregator> TickAggregator::create(std::int64_t bucket, bool gap_fill) {
    // bucket_start divides by this value and relies on it being positive.
    if (bucket < 1) return bucket_size_error(bucket);
    return TickAggregator(bucket, gap_fill);
}

void TickAggregator::open_with(const Tick& tick, std::int64_t start) {
    bar_ = OpenBar{start, tick.price, tick.price, tick.price, tick.price, tick.size};
    last_ = tick.timestamp;
}

DataResult<std::vector<core::Candle>> TickAggregator::push(const Tick& tick) {
    BRZ_ASSERT(core::is_finite(tick.price) && core::is_finite(tick.size) && !(tick.size < 0.0),
               "tick must come from tick_new");
    const std::int64_t b = bucket_start(tick.timestamp, bucket_);
    if (!bar_) {
        open_with(tick, b);
        return std::vector<core::Candle>{};
    }
    OpenBar& bar = *bar_;
    if (b < bar.start)
        return DataError::malformed_payload("tick timestamp " + std::to_string(tick.timestamp) +
                                            " is older than the open bar start " + std::to_string(bar.start));
    if (b == bar.start) {
        // last_ matters only inside a bucket; a later bucket start already implies a later
        // timestamp. An equal timestamp is accepted.
        if (tick.timestamp < last_)
            return DataError::malformed_payload("tick timestamp " + std::to_string(tick.timestamp) +
                                                " predates the last tick " + std::to_string(last_) +
                                                " in the same bucket");
        if (tick.price > bar.high) bar.high = tick.price;
        if (tick.price < bar.low) bar.low = tick.price;
        bar.close = tick.price;
        bar.volume = tick.size + bar.volume;
        last_ = tick.timestamp;
        return std::vector<core::Candle>{};
    }
    DataResult<core::Candle> closed = close_bar(bar);
    if (!closed) {
        // Only an overflowed volume sum gets here. Keeping the bar would refuse
        // every later bucket for good, so it is dropped and the tick goes on.
        open_with(tick, b);
        return std::move(closed).error();
    }
    std::vector<core::Candle> out{closed.value()};
    if (gap_fill_)
        if (DataStatus failed = fill_skipped_buckets(out.front(), b, bucket_, out)) return std::move(*failed);
    open_with(tick, b);
    return out;
}

DataResult<Resampler> Resampler::create(std::int64_t timeframe, bool gap_fill) {
    if (timeframe < 1) return bucket_size_error(timeframe);
    return Resampler(timeframe, gap_fill);
}

DataResult<std::vector<core::Candle>> Resampler::update(const core::Candle& c) {
    const std::int64_t b = bucket_start(c.timestamp, timeframe_);
    if (!bar_) {
        bar_ = bar_of(c, b);
        return std::vector<core::Candle>{};
    }
    OpenBar& bar = *bar_;
    if (b == bar.start) {
        if (c.high > bar.high) bar.high = c.high;
        if (c.low < bar.low) bar.low = c.low;
        bar.close = c.close;
        bar.volume = bar.volume + c.volume;
        return std::vector<core::Candle>{};
    }
    if (b < bar.start)
        return DataError::malformed_payload("candle timestamp " + std::to_string(c.timestamp) +
                                            " is older than the open bar start " + std::to_string(bar.start));
    DataResult<core::Candle> closed = close_bar(bar);
    // Returning here leaves bar_ as it was: the incoming candle is not taken, and the next candle
    // of a later bucket tries to close the same bar again.
    if (!closed) return std::move(closed).error();
    std::vector<core::Candle> out{closed.value()};
    if (gap_fill_)
        if (DataStatus failed = fill_skipped_buckets(out.front(), b, timeframe_, out)) return std::move(*failed);
    bar_ = bar_of(c, b);
    return out;
}

DataResult<std::optional<core::Candle>> Resampler::flush() {
    // The bar is taken out before close_bar runs, so success and failure both leave bar_ empty. A
    // candle of an earlier bucket can then open a new bar instead of being refused.
    std::optional<OpenBar> bar = std::exchange(bar_, std::nullopt);
    if (!bar) return std::optional<core::Candle>{};
    DataResult<core::Candle> closed = close_bar(*bar);
    if (!closed) return std::move(closed).error();
    return std::optional<core::Candle>{closed.value()};
}

}  // namespace brenzo::data
