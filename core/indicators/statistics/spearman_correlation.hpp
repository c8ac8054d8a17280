// Spearman rank correlation of the last `period` pairs: the product-moment
// correlation of the pairs' average ranks (ties share the mean of their
// ranks), recomputed from the window at every full-window pair.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "core/blocks/co_moment_window.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct SpearmanCorrelation {
    struct Ranked {
        double value;
        std::size_t position;  // 0 = oldest
    };
    Ring<CoMomentPair> pairs;
    std::vector<Ranked> order;  // work list of one ranking
    std::unique_ptr<double[]> ranks_x;
    std::unique_ptr<double[]> ranks_y;
    std::size_t period_ = 2;

    static Result<SpearmanCorrelation> create(std::size_t period);
    std::optional<double> update(double x, double y);
    void reset() {
        pairs.clear();
        order.clear();
    }
    bool is_ready() const { return pairs.full(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
