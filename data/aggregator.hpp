// Rolling observations up into candles of a fixed bucket size: trade ticks
// (TickAggregator) and finer candles (Resampler). Both align timestamps to
// bucket starts, close a bar into a validated candle when a later bucket
// begins, and can fill the buckets skipped in between with flat candles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/ohlcv.hpp"
#include "data/data_error.hpp"

namespace brenzo::data {

// The most flat candles one gap fill may add.
inline constexpr std::int64_t GAP_FILL_CAP = 1'000'000;

// t minus the Euclidean remainder of t by size (size >= 1), saturating at the
// bottom of the 64-bit range.
std::int64_t bucket_start(std::int64_t t, std::int64_t size);

// The bucket being filled.
struct OpenBar {
    std::int64_t start;  // becomes the candle's timestamp
    double open;
    double high;
    double low;
    double close;
    double volume;
};

// The finished candle of a bar after the candle rules, or IndicatorCore.
DataResult<core::Candle> close_bar(const OpenBar& bar);

// Appends one flat candle (all prices p.close, volume 0) per bucket of size s
// between p and the bucket starting at next; refuses more than GAP_FILL_CAP of
// them, and a step past the top of the 64-bit range, before allocating.
// Nothing is appended on failure.
DataStatus fill_skipped_buckets(const core::Candle& p, std::int64_t next, std::int64_t s,
                                std::vector<core::Candle>& out);

// One trade. Built through tick_new, which checks it.
struct Tick {
    double price;
    double size;
    std::int64_t timestamp;
};

// NonFiniteInput for a NaN or infinite price or size, else InvalidTick for a
// negative size (minus zero passes). Any price is taken, zero and below included.
core::Result<Tick> tick_new(double price, double size, std::int64_t timestamp);

class TickAggregator {
public:
    // InvalidTimeframe for a bucket below 1.
    static DataResult<TickAggregator> create(std::int64_t bucket, bool gap_fill);

    // Takes one tick (from tick_new); answers the candles it closed, in time
    // order: none, or the closed bar and, with gap filling on, its flat
    // candles. A tick older than the open bar, or earlier than the last tick
    // of its bucket, and a gap fill that is refused change nothing. A bar
    // whose summed volume overflowed cannot close: the tick that would close
    // it gets that error, the bar is dropped and the tick opens the next one.
    // The open bar is never handed out.
    DataResult<std::vector<core::Candle>> push(const Tick& tick);

    bool fills_gaps() const { return gap_fill_; }
    std::int64_t bucket() const { return bucket_; }

private:
    TickAggregator(std::int64_t bucket, bool gap_fill) : bucket_(bucket), gap_fill_(gap_fill) {}
    void open_with(const Tick& tick, std::int64_t start);

    std::optional<OpenBar> bar_;
    std::int64_t last_ = 0;  // timestamp of the latest tick taken into the bar
    std::int64_t bucket_;
    bool gap_fill_;
};

class Resampler {
public:
    // InvalidTimeframe for a timeframe below 1 (the text speaks of the bucket size).
    static DataResult<Resampler> create(std::int64_t timeframe, bool gap_fill);

    // Merges one valid candle into the bar of its bucket (in any order within
    // the bucket; the last one merged sets the close); a candle of a later
    // bucket closes the bar and answers it, followed by its flat candles with
    // gap filling on. A failure changes nothing.
    DataResult<std::vector<core::Candle>> update(const core::Candle& c);

    // Hands out the open bar, or nullopt when none is open. The resampler is
    // empty afterwards, also when the bar fails to close; no gap filling.
    DataResult<std::optional<core::Candle>> flush();

    bool fills_gaps() const { return gap_fill_; }
    std::int64_t timeframe() const { return timeframe_; }

private:
    Resampler(std::int64_t timeframe, bool gap_fill) : timeframe_(timeframe), gap_fill_(gap_fill) {}

    std::optional<OpenBar> bar_;
    std::int64_t timeframe_;
    bool gap_fill_;
};

}  // namespace brenzo::data
