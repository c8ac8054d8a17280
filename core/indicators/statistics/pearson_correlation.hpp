// Product-moment correlation of the last `period` pairs of two series.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/period_checks.hpp"

namespace brenzo::core {

inline std::optional<double> pearson_step(AnchoredCoMoments& w, double a, double b) {
    if (!w.push(a, b) || !w.full()) return std::nullopt;
    return w.correlation();
}

struct PearsonCorrelation {
    AnchoredCoMoments w;

    static Result<PearsonCorrelation> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "pearson correlation needs period >= 2")) return *e;
        return PearsonCorrelation{AnchoredCoMoments(period)};
    }
    std::optional<double> update(double a, double b) { return pearson_step(w, a, b); }
    void batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        BRZ_ASSERT(cols[1].size() == cols[0].size() && out_len == cols[0].size(),
                   "both series and the output must be equal length");
        co_moment_batch(w, cols[0].data(), cols[1].data(), cols[0].size(), out, CoMomentReadout::Correlation,
                        [&](double a, double b) { return update(a, b); });
    }
    // The vectorised kernel on a fresh window over bounded columns of at
    // least `period` pairs (values within a few units in the last place of
    // update's, the state then that of a fresh object fed the last `period`
    // pairs); the exact path otherwise.
    void batch_fast(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len);
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
};

}  // namespace brenzo::core
