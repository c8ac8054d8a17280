// Double exponential smoothing (level and trend), answering level + trend.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct HoltWinters {
    bool running = false;  // level and trend present
    double level_ = 0.0;
    double trend_ = 0.0;
    std::optional<double> first;
    double alpha_ = 0.2;
    double beta_ = 0.1;

    static Result<HoltWinters> create(double alpha, double beta);
    std::optional<double> update(double x);
    // update() row by row, the running rows on locals.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    // The steps before the level and trend run: the first two finite inputs.
    std::optional<double> start(double x);
    void reset() {
        running = false;
        level_ = trend_ = 0.0;
        first.reset();
    }
    bool is_ready() const { return running; }
    std::size_t warmup_period() const { return 2; }
    double alpha() const { return alpha_; }
    double beta() const { return beta_; }
    std::optional<double> level() const { return running ? std::optional<double>(level_) : std::nullopt; }
    std::optional<double> trend() const { return running ? std::optional<double>(trend_) : std::nullopt; }
    std::optional<double> value() const {
        return running ? std::optional<double>(trend_ + level_) : std::nullopt;
    }
};

}  // namespace brenzo::core
