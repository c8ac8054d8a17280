// The walks of the drawdown measures over a window, oldest first. Nothing is
// kept between two walks.
//
// Level walks read the values themselves (prices, an equity curve): the
// running peak starts at -infinity, so the first value is the first peak, and
// a point takes part in a drawdown only under a positive peak.
//
// Equity walks read returns and compound them from an equity of 1.0, which
// counts as the first peak; the peak never falls below 1.0.
#pragma once
#include <cstddef>
#include <limits>

#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// The largest (peak - value) / peak.
inline double level_max_drawdown(const Ring<double>& w) {
    double peak = -std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double x = w[i];
        if (x > peak) peak = x;
        if (peak > 0.0) {
            const double d = (peak - x) / peak;
            if (d > worst) worst = d;
        }
    }
    return worst;
}

// The sum of every point's (peak - value) / peak.
inline double level_drawdown_sum(const Ring<double>& w) {
    double peak = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double x = w[i];
        if (x > peak) peak = x;
        if (peak > 0.0) sum = (peak - x) / peak + sum;
    }
    return sum;
}

// Drawdown episodes of levels: a value below the running peak opens one (or
// deepens the open one), a value at or above it closes it. The depths of the
// episodes whose peak is positive, the one still open at the end included.
struct DepthTotal {
    double total = 0.0;
    std::size_t count = 0;
};
inline DepthTotal level_episode_depths(const Ring<double>& w) {
    double peak = -std::numeric_limits<double>::infinity();
    bool open = false;
    double start = 0.0, lowest = 0.0, depth = 0.0;
    DepthTotal t;
    auto close = [&] {
        if (start > 0.0) {
            t.total = t.total + depth;
            ++t.count;
        }
        open = false;
    };
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double x = w[i];
        if (x >= peak) {
            peak = x;
            if (open) close();
        } else if (!open) {
            open = true;
            start = peak;
            lowest = x;
            depth = (start - x) / start;
        } else if (x < lowest) {
            lowest = x;
            depth = (start - x) / start;
        }
    }
    if (open) close();
    return t;
}

// The largest drawdown of the compounded equity (a NaN drawdown is skipped).
inline double equity_max_drawdown(const Ring<double>& w) {
    double equity = 1.0, peak = 1.0, worst = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        equity = equity * (w[i] + 1.0);
        if (equity > peak) peak = equity;
        const double d = (peak - equity) / peak;
        if (d > worst) worst = d;
    }
    return worst;
}

// The return sum and the sum of squared percentage drawdowns of the
// compounded equity, one term per point.
struct UlcerSums {
    double returns = 0.0;
    double squares = 0.0;
};
inline UlcerSums equity_ulcer_sums(const Ring<double>& w) {
    double equity = 1.0, peak = 1.0;
    UlcerSums s;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double r = w[i];
        s.returns = s.returns + r;
        equity = equity * (r + 1.0);
        if (equity > peak) peak = equity;
        const double d = ((peak - equity) * 100.0) / peak;
        s.squares = s.squares + d * d;
    }
    return s;
}

// Drawdown episodes of the compounded equity, the peak held between
// recoveries: an equity below the peak (or NaN) opens an episode or lowers
// its trough (a NaN never wins), one at or above it closes the episode and
// becomes the peak. The return sum and the depths (peak - trough) / peak,
// the episode still open at the end included.
struct EquityEpisodes {
    double returns = 0.0;
    double depths = 0.0;
    double depth_squares = 0.0;
    std::size_t count = 0;
};
inline EquityEpisodes equity_episodes(const Ring<double>& w) {
    double equity = 1.0, peak = 1.0, trough = 0.0;
    bool open = false;
    EquityEpisodes e;
    auto record = [&] {
        const double d = (peak - trough) / peak;
        e.depths = e.depths + d;
        e.depth_squares = e.depth_squares + d * d;
        ++e.count;
    };
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double r = w[i];
        e.returns = e.returns + r;
        equity = equity * (r + 1.0);
        if (!(equity >= peak)) {
            if (!open) {
                open = true;
                trough = equity;
            } else {
                trough = min_of(trough, equity);
            }
        } else {
            if (open) {
                record();
                open = false;
            }
            peak = equity;
        }
    }
    if (open) record();
    return e;
}

}  // namespace brenzo::core
