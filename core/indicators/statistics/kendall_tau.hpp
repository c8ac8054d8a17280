// Kendall's tau-b of the last `period` pairs, from counts of concordant,
// discordant and tied pairs of pairs kept up to date as pairs enter and leave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/co_moment_window.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct KendallTau {
    std::optional<double> last;
    Ring<CoMomentPair> pairs;
    std::size_t period_ = 2;
    std::int64_t concordant = 0;
    std::int64_t discordant = 0;
    std::int64_t ties_x = 0;
    std::int64_t ties_y = 0;

    static Result<KendallTau> create(std::size_t period);
    std::optional<double> update(double x, double y);
    void reset() {
        last.reset();
        pairs.clear();
        concordant = discordant = ties_x = ties_y = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
    std::optional<double> value() const { return last; }

private:
    // Adds (+1) or removes (-1) the pairs that (a, b) forms with every member.
    void count_against(double a, double b, std::int64_t sign);
};

}  // namespace brenzo::core
