#include "data/aggregator.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "same_candles.hpp"

using namespace brenzo;
using core::Candle;
using testing::same;
using data::DataResult;
using data::Resampler;
using data::TickAggregator;

namespace {

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double BIG = std::numeric_limits<double>::max();

TickAggregator aggregator(std::int64_t bucket, bool gap_fill) {
    return TickAggregator::create(bucket, gap_fill).value();
}

Resampler resampler(std::int64_t timeframe, bool gap_fill) {
    return Resampler::create(timeframe, gap_fill).value();
}

// Pushes a tick that must be valid; answers the closed candles or the error text.
DataResult<std::vector<Candle>> push(TickAggregator& a, double price, double size, std::int64_t t) {
    core::Result<data::Tick> tick = data::tick_new(price, size, t);
    CHECK(tick.ok());
    return a.push(tick.value());
}

std::string error_text(const DataResult<std::vector<Candle>>& r) {
    return r ? std::string("ok") : data::data_error_text(r.error());
}

const char* const VOLUME_NOT_FINITE = "indicator-core error: invalid candle: volume must be finite";

}  // namespace

TEST(bucket_start_aligns_downwards_and_saturates) {
    struct Case {
        std::int64_t t, size, start;
    };
    const Case cases[] = {
        {0, 60, 0},
        {59, 60, 0},
        {60, 60, 60},
        {-1, 60, -60},
        {-60, 60, -60},
        {-61, 60, -120},
        {7, 1, 7},
        {I64_MAX, 60, I64_MAX - I64_MAX % 60},
        {I64_MIN, 1, I64_MIN},
        {I64_MIN, 3, I64_MIN},      // -2^63 + 1 would be below the range: clamped
        {I64_MIN + 1, 3, I64_MIN},  // the multiple of 3 below is out of range too
        {I64_MIN + 2, 3, I64_MIN + 2},
        {5, I64_MAX, 0},
        {-5, I64_MAX, -I64_MAX},
    };
    for (const Case& c : cases) CHECK_EQ(data::bucket_start(c.t, c.size), c.start);
}

TEST(tick_checks_and_bucket_size_errors) {
    const double NaN = std::nan("");
    struct Case {
        double price, size;
        const char* text;  // nullptr: valid
    };
    const Case cases[] = {
        {100.0, 1.0, nullptr},
        {0.0, 0.0, nullptr},
        {-5.0, -0.0, nullptr},  // negative prices and minus zero sizes are taken
        {NaN, -1.0, "input value must be finite (got NaN or infinity)"},
        {1.0, INF, "input value must be finite (got NaN or infinity)"},
        {-INF, 1.0, "input value must be finite (got NaN or infinity)"},
        {1.0, -1.0, "invalid tick: tick volume must be non-negative"},
    };
    for (const Case& c : cases) {
        core::Result<data::Tick> t = data::tick_new(c.price, c.size, 0);
        CHECK_EQ(t.ok(), c.text == nullptr);
        if (!t) CHECK_EQ(core::core_error_text(t.error()), std::string(c.text));
    }
    for (std::int64_t bad : {std::int64_t{0}, std::int64_t{-5}, I64_MIN}) {
        DataResult<TickAggregator> a = TickAggregator::create(bad, false);
        DataResult<Resampler> r = Resampler::create(bad, true);
        const std::string expect = "invalid timeframe: bucket size must be positive, got " + std::to_string(bad);
        CHECK(!a.ok() && !r.ok());
        if (!a) CHECK_EQ(data::data_error_text(a.error()), expect);
        if (!r) CHECK_EQ(data::data_error_text(r.error()), expect);
    }
    CHECK(aggregator(60, true).fills_gaps());
    CHECK(!resampler(300, false).fills_gaps());
}

TEST(tick_aggregator_forms_bars_and_refuses_disorder) {
    TickAggregator a = aggregator(60, false);
    CHECK(push(a, 100.0, 1.0, 0).value().empty());
    CHECK(push(a, 102.0, 2.0, 30).value().empty());
    CHECK(push(a, 99.0, 0.5, 30).value().empty());  // an equal timestamp is taken
    CHECK_EQ(error_text(push(a, 1.0, 1.0, 20)),
             std::string("malformed payload: tick timestamp 20 predates the last tick 30 in the same bucket"));
    CHECK(push(a, 101.0, 0.25, 59).value().empty());
    DataResult<std::vector<Candle>> closed = push(a, 200.0, 1.0, 60);
    CHECK(closed.ok());
    if (closed) CHECK(same(closed.value(), {{100.0, 102.0, 99.0, 101.0, 3.75, 0}}));
    // a refused tick changed nothing: the bar at 60 still opens at 200
    CHECK_EQ(error_text(push(a, 1.0, 1.0, 30)),
             std::string("malformed payload: tick timestamp 30 is older than the open bar start 60"));
    closed = push(a, 5.0, 1.0, -1 + 180);
    CHECK(closed.ok());
    if (closed) CHECK(same(closed.value(), {{200.0, 200.0, 200.0, 200.0, 1.0, 60}}));  // no gap filling

    // negative timestamps align downwards
    TickAggregator n = aggregator(60, false);
    CHECK(push(n, 1.0, 1.0, -1).value().empty());
    CHECK(push(n, 3.0, 1.0, -60).ok() == false);  // -60 < -1 within the bucket starting at -60
    closed = push(n, 2.0, 1.0, 0);
    if (closed) CHECK(same(closed.value(), {{1.0, 1.0, 1.0, 1.0, 1.0, -60}}));
}

TEST(tick_aggregator_predates_then_accepts_later_tick) {
    TickAggregator a = aggregator(60, false);
    CHECK(push(a, 10.0, 1.0, 55).ok());
    CHECK_EQ(error_text(push(a, 11.0, 1.0, 50)),
             std::string("malformed payload: tick timestamp 50 predates the last tick 55 in the same bucket"));
    CHECK(push(a, 12.0, 1.0, 56).ok());
    DataResult<std::vector<Candle>> closed = push(a, 1.0, 1.0, 120);
    if (closed) CHECK(same(closed.value(), {{10.0, 12.0, 10.0, 12.0, 2.0, 0}}));
}

TEST(tick_aggregator_gap_filling_and_its_cap) {
    TickAggregator a = aggregator(60, true);
    CHECK(push(a, 100.0, 1.0, 0).ok());
    CHECK(push(a, 101.5, 1.0, 10).ok());
    DataResult<std::vector<Candle>> r = push(a, 7.0, 1.0, 180);
    CHECK(r.ok());
    if (r)
        CHECK(same(r.value(), {{100.0, 101.5, 100.0, 101.5, 2.0, 0},
                               {101.5, 101.5, 101.5, 101.5, 0.0, 60},
                               {101.5, 101.5, 101.5, 101.5, 0.0, 120}}));
    // the next bucket directly: no flat candles
    r = push(a, 8.0, 1.0, 240);
    if (r) CHECK_EQ(r.value().size(), std::size_t{1});

    // bucket 1: a gap of exactly the cap is filled, one more is refused
    TickAggregator b = aggregator(1, true);
    CHECK(push(b, 5.0, 1.0, 0).ok());
    r = push(b, 6.0, 1.0, 1'000'002);
    CHECK_EQ(error_text(r), std::string("malformed payload: gap-fill between bucket 0 and 1000002 would emit 1000001 "
                                        "flat candles at step 1, exceeding the 1000000 cap; reject the "
                                        "discontinuity instead of allocating"));
    r = push(b, 6.0, 1.0, 1'000'001);  // the bar at 0 stayed open
    CHECK(r.ok());
    if (r) {
        const std::vector<Candle>& out = r.value();
        CHECK_EQ(out.size(), std::size_t{1'000'001});
        CHECK(same(out.front(), {5.0, 5.0, 5.0, 5.0, 1.0, 0}));
        CHECK(same(out[1], {5.0, 5.0, 5.0, 5.0, 0.0, 1}));
        CHECK(same(out.back(), {5.0, 5.0, 5.0, 5.0, 0.0, 1'000'000}));
    }

    // a gap of about 1e12 buckets, and the widest gap there is, are refused at once
    TickAggregator c = aggregator(1, true);
    CHECK(push(c, 5.0, 1.0, I64_MIN).ok());
    r = push(c, 5.0, 1.0, I64_MAX);
    CHECK(error_text(r).rfind("malformed payload: gap-fill between bucket -9223372036854775808 and "
                              "9223372036854775807 would emit 9223372036854775807 flat candles", 0) == 0);
    TickAggregator d = aggregator(1000, true);
    CHECK(push(d, 5.0, 1.0, 0).ok());
    CHECK(error_text(push(d, 5.0, 1.0, 1'000'000'000'000'000)).find("would emit 999999999999 flat") !=
          std::string::npos);
}

TEST(fill_skipped_buckets_rules) {
    std::vector<Candle> out;
    const Candle p{1.0, 2.0, 0.5, 1.5, 3.0, 0};
    // nothing skipped
    CHECK(!data::fill_skipped_buckets(p, 60, 60, out));
    CHECK(out.empty());
    // a start that is not aligned still counts whole buckets, rounded up
    CHECK(!data::fill_skipped_buckets(p, 150, 60, out));
    CHECK(same(out, {{1.5, 1.5, 1.5, 1.5, 0.0, 60}, {1.5, 1.5, 1.5, 1.5, 0.0, 120}}));
    // the overflow test comes first, even with nothing to fill
    out.clear();
    const Candle top{1.0, 1.0, 1.0, 1.0, 1.0, I64_MAX - 10};
    data::DataStatus s = data::fill_skipped_buckets(top, I64_MAX - 10, 60, out);
    CHECK(s.has_value());
    if (s) CHECK_EQ(data::data_error_text(*s), std::string("malformed payload: timestamp overflow while gap-filling"));
    CHECK(out.empty());
    // at the top of the range: the step past the last flat candle must not overflow
    const Candle high{1.0, 1.0, 1.0, 1.0, 1.0, I64_MAX - 25};
    CHECK(!data::fill_skipped_buckets(high, I64_MAX, 10, out));
    CHECK_EQ(out.size(), std::size_t{2});
    if (out.size() == 2) {
        CHECK_EQ(out[0].timestamp, I64_MAX - 15);
        CHECK_EQ(out[1].timestamp, I64_MAX - 5);
    }
}

TEST(tick_aggregator_volume_overflow_does_not_block) {
    // Sizes summing to infinity are taken within their bucket. The tick that
    // would close that bar gets the error; the bar is dropped and that tick
    // opens the next bar, so later buckets go on.
    TickAggregator a = aggregator(60, true);
    CHECK(push(a, 10.0, BIG, 0).ok());
    CHECK(push(a, 11.0, BIG, 10).ok());
    CHECK(push(a, 12.0, 1.0, 20).ok());  // the bar's own bucket still takes ticks
    CHECK_EQ(error_text(push(a, 20.0, 2.0, 130)), std::string(VOLUME_NOT_FINITE));
    CHECK(push(a, 21.0, 3.0, 140).ok());
    DataResult<std::vector<Candle>> r = push(a, 30.0, 1.0, 180);
    CHECK(r.ok());
    if (r) CHECK(same(r.value(), {{20.0, 21.0, 20.0, 21.0, 5.0, 120}}));
}

TEST(resampler_merges_closes_and_flushes) {
    Resampler r = resampler(300, false);
    const Candle in[] = {
        {10.0, 12.0, 9.0, 11.0, 1.0, 0},     {11.0, 15.0, 10.0, 14.0, 2.0, 60}, {14.0, 14.5, 8.0, 9.0, 0.5, 120},
        {9.0, 10.0, 8.5, 9.5, 0.25, 180},    {9.5, 9.75, 9.25, 9.5, 0.25, 240},
    };
    for (const Candle& c : in) CHECK(r.update(c).value().empty());
    DataResult<std::vector<Candle>> out = r.update({20.0, 21.0, 19.0, 20.5, 3.0, 300});
    CHECK(out.ok());
    if (out) CHECK(same(out.value(), {{10.0, 15.0, 8.0, 9.5, 4.0, 0}}));
    // older bucket refused, nothing changes
    out = r.update({1.0, 1.0, 1.0, 1.0, 1.0, 0});
    CHECK_EQ(error_text(out), std::string("malformed payload: candle timestamp 0 is older than the open bar start 300"));
    DataResult<std::optional<Candle>> f = r.flush();
    CHECK(f.ok() && f.value().has_value());
    if (f && f.value()) CHECK(same(*f.value(), {20.0, 21.0, 19.0, 20.5, 3.0, 300}));
    CHECK(r.flush().ok() && !r.flush().value().has_value());
    // after a flush an earlier bucket opens a new bar
    CHECK(r.update({1.0, 2.0, 0.5, 1.5, 1.0, 10}).ok());
    f = r.flush();
    if (f && f.value()) CHECK(same(*f.value(), {1.0, 2.0, 0.5, 1.5, 1.0, 0}));
}

TEST(resampler_any_order_within_bucket_and_gap_filling) {
    Resampler r = resampler(300, false);
    CHECK(r.update({10.0, 11.0, 9.0, 10.5, 1.0, 120}).ok());
    CHECK(r.update({10.5, 12.0, 10.0, 11.5, 1.0, 60}).ok());  // earlier in the same bucket: merged, sets the close
    DataResult<std::vector<Candle>> out = r.update({1.0, 1.0, 1.0, 1.0, 1.0, 600});
    if (out) CHECK(same(out.value(), {{10.0, 12.0, 9.0, 11.5, 2.0, 0}}));

    Resampler g = resampler(300, true);
    CHECK(g.update({98.0, 100.0, 97.0, 99.0, 5.0, 0}).ok());
    out = g.update({1.0, 1.0, 1.0, 1.0, 1.0, 1200});
    CHECK(out.ok());
    if (out)
        CHECK(same(out.value(), {{98.0, 100.0, 97.0, 99.0, 5.0, 0},
                                 {99.0, 99.0, 99.0, 99.0, 0.0, 300},
                                 {99.0, 99.0, 99.0, 99.0, 0.0, 600},
                                 {99.0, 99.0, 99.0, 99.0, 0.0, 900}}));
    // a refused gap fill leaves the bar open
    Resampler c = resampler(1, true);
    CHECK(c.update({5.0, 5.0, 5.0, 5.0, 1.0, 0}).ok());
    CHECK(error_text(c.update({5.0, 5.0, 5.0, 5.0, 1.0, 1'000'000'000'000})).find("would emit 999999999999 flat") !=
          std::string::npos);
    DataResult<std::optional<Candle>> f = c.flush();
    if (f && f.value()) CHECK(same(*f.value(), {5.0, 5.0, 5.0, 5.0, 1.0, 0}));
}

TEST(resampler_volume_overflow) {
    // The bar whose volume overflowed cannot close: update of a later bucket
    // fails and keeps it; flush reports it and empties the resampler.
    Resampler r = resampler(60, false);
    CHECK(r.update({1.0, 1.0, 1.0, 1.0, BIG, 0}).ok());
    CHECK(r.update({1.0, 1.0, 1.0, 1.0, BIG, 30}).ok());
    CHECK_EQ(error_text(r.update({1.0, 1.0, 1.0, 1.0, 1.0, 60})), std::string(VOLUME_NOT_FINITE));
    DataResult<std::optional<Candle>> f = r.flush();
    CHECK(!f.ok());
    if (!f) CHECK_EQ(data::data_error_text(f.error()), std::string(VOLUME_NOT_FINITE));
    CHECK(r.flush().ok() && !r.flush().value().has_value());
    CHECK(r.update({1.0, 1.0, 1.0, 1.0, 1.0, 60}).ok());
}
