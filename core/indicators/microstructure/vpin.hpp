// Volume-synchronised probability of informed trading: trade sizes fill
// buckets of exactly `bucket_volume`; each full bucket records
// |buy volume - sell volume|, and the answer is the sum of the last
// `num_buckets` imbalances over the volume they span.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/inputs/trade.hpp"

namespace brenzo::core {

struct Vpin : TradeInput<Vpin> {
    RollingSum imbalances;
    double bucket_volume = 1.0;
    double bucket_buy = 0.0;
    double bucket_sell = 0.0;
    double bucket_fill = 0.0;
    // Accepted trades, and the count at the first value: the warm-up depends
    // on the sizes traded.
    std::uint64_t trades = 0;
    std::optional<std::uint64_t> first_value_at;

    static Result<Vpin> create(double bucket_volume, std::size_t num_buckets) {
        if (Status e = check_period(num_buckets)) return *e;
        if (!is_finite(bucket_volume) || !(bucket_volume > 0.0))
            return CoreError::invalid_parameter("VPIN bucket_volume must be finite and positive");
        Vpin s;
        s.imbalances = RollingSum(num_buckets);
        s.bucket_volume = bucket_volume;
        return s;
    }

    std::optional<double> step(const Trade& t) {
        ++trades;
        const double v = bucket_volume;
        const double n = static_cast<double>(imbalances.capacity());
        double room = v - bucket_fill;
        double d = t.size;
        // A pour beyond num_buckets whole buckets only rotates the window:
        // keep the open bucket's room, num_buckets buckets and the remainder.
        if (t.size > room && (t.size - room) / v > n) d = std::fmod(t.size - room, v) + (room + v * n);
        while (d > 0.0) {
            room = v - bucket_fill;
            const double f = std::isnan(room) || d < room ? d : room;
            (t.is_buy ? bucket_buy : bucket_sell) += f;
            bucket_fill += f;
            if (bucket_fill >= v) close_bucket();
            d = d - f;
        }
        if (!imbalances.full()) return std::nullopt;
        if (!first_value_at) first_value_at = trades;
        return imbalances.sum / (n * v);
    }
    void close_bucket() {
        imbalances.push(std::fabs(bucket_buy - bucket_sell));
        bucket_buy = 0.0;
        bucket_sell = 0.0;
        bucket_fill = 0.0;
    }
    void reset() {
        imbalances.reset();
        bucket_buy = 0.0;
        bucket_sell = 0.0;
        bucket_fill = 0.0;
        trades = 0;
        first_value_at.reset();
    }
    bool is_ready() const { return imbalances.full(); }
    // The number of trades up to and including the first value; until that
    // value has come, the earliest trade that can still bring it (one trade
    // can close every bucket at once).
    std::size_t warmup_period() const {
        return static_cast<std::size_t>(first_value_at ? *first_value_at : trades + 1);
    }
};

}  // namespace brenzo::core
