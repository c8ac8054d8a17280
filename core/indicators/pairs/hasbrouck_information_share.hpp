// Hasbrouck information share of price a against price b of one asset over
// the last `period` change records: a two-equation error-correction model
// with one lag and the cointegrating vector (1, -1), its residual covariance
// decomposed in both Cholesky orders; the midpoint of a's upper and lower
// bounds, in [0, 1]. 0.5 where the model cannot be fitted.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct HasbrouckInformationShare {
    struct Record {
        double da;       // a_t - a_(t-1)
        double db;       // b_t - b_(t-1)
        double z;        // a_(t-1) - b_(t-1)
        double da_prev;  // a_(t-1) - a_(t-2)
        double db_prev;  // b_(t-1) - b_(t-2)
    };
    Ring<CoMomentPair> prices;  // the last two accepted pairs
    Ring<Record> records;

    static Result<HasbrouckInformationShare> create(std::size_t period) {
        if (Status e = check_min_period(period, 6, "information share needs period >= 6")) return *e;
        return HasbrouckInformationShare{Ring<CoMomentPair>(2), Ring<Record>(period)};
    }
    std::optional<double> update(double a, double b);
    void reset() {
        prices.clear();
        records.clear();
    }
    bool is_ready() const { return records.full(); }
    std::size_t warmup_period() const { return records.capacity() + 2; }
    std::size_t period() const { return records.capacity(); }

private:
    double share() const;
};

}  // namespace brenzo::core
