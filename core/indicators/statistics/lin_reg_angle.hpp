// Angle in degrees of the least-squares line of the last `period` values:
// atan(slope) * 180 / pi.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/lin_reg_slope.hpp"

namespace brenzo::core {

// Takes its slope from regression_slope_step and converts it on the way out, so window handling
// and the minimum-period message are those of the slope.
struct LinRegAngle : RegressionWindowIndicator {
    static Result<LinRegAngle> create(std::size_t period) {
        return regression_indicator<LinRegAngle>(period, "linear regression slope needs period >= 2");
    }
    // The factor is 180 / pi; a slope of 1 gives 45 degrees and a slope of -1 gives -45.
    static double degrees(double slope) { return std::atan(slope) * 57.29577951308232; }
    std::optional<double> update(double x) {
        std::optional<double> slope = regression_slope_step(r, x);
        if (!slope) return std::nullopt;
        return degrees(*slope);
    }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        // The readout selected here is a plain slope, so the last callable converts it, while
        // update already answers in degrees.
        regression_batch(r, x, n, out, RegressionReadout::Slope, [&](double v) { return update(v); },
                         [](double slope) { return degrees(slope); });
    }
};

}  // namespace brenzo::core
