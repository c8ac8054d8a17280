// Rate of change against the finite input `period` finite inputs earlier. The
// state and step are shared by ROC, ROCP, ROCR, ROCR100 and MOM (each with its
// own final formula) and embedded by KST and Coppock with the percent formula.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct RocState {
    std::size_t period = 1;
    Ring<double> window;  // the last period + 1 finite inputs, oldest first
    std::optional<double> last;

    RocState() = default;
    // The caller has validated period (1 ..= MAX_PERIOD).
    explicit RocState(std::size_t p) : period(p), window(p + 1) {}

    // Pushes a finite x; answers the base (the oldest value) once the window
    // holds period + 1 values.
    std::optional<double> push(double x) {
        if (window.full()) window.pop_front();
        window.push_back(x);
        if (!window.full()) return std::nullopt;
        return window.front();
    }
    // The same push answering through `base`; true once the window is full.
    bool push_base(double x, double& base) {
        if (window.full()) {
            window.replace_front(x);
        } else {
            window.push_back(x);
            if (!window.full()) return false;
        }
        base = window.front();
        return true;
    }
    void reset() {
        window.clear();
        last.reset();
    }
};

// ((x - b) / b) * 100, +0.0 for a zero base.
inline double roc_percent(double x, double b) { return b == 0.0 ? 0.0 : ((x - b) / b) * 100.0; }

// The ROC step with the percent formula (used by KST and Coppock).
inline std::optional<double> roc_percent_step(RocState& s, double x) {
    std::optional<double> b = s.push(x);
    if (!b) return std::nullopt;
    const double r = roc_percent(x, *b);
    s.last = r;
    return r;
}

// A rate-of-change indicator; Formula::apply(x, base) gives its result.
template <class Formula>
struct RateOfChange {
    RocState state;

    static Result<RateOfChange> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return RateOfChange{RocState(period)};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        std::optional<double> b = state.push(x);
        if (!b) return std::nullopt;
        const double r = Formula::apply(x, *b);
        state.last = r;
        return r;
    }
    // Once the base of a row is the column's own value `period` rows back
    // (the rows between all taken), blocks on the kernel, each judged in its
    // own pass; the window is written once at the end of a run. Rows before
    // that, and a block that fails, go through the step. Values and state are
    // those of the step row by row.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        const std::size_t p = state.period;
        std::size_t clean = 0;  // rows taken in a row just before the next row
        judged_road(
            n, [&](std::size_t) { return clean < p ? RoadAt::step : RoadAt::kernel; },
            [&](std::size_t i) {
                const std::size_t done = fast::rate_of_change(Formula::kind, in + i, in + (i - p), n - i, out + i);
                if (done > 0) {
                    Ring<double>& w = state.window;
                    const std::size_t keep = done < p + 1 ? done : p + 1;
                    if (keep == p + 1) w.clear();
                    for (std::size_t j = i + done - keep; j < i + done; ++j) {
                        if (w.full()) w.pop_front();
                        w.push_back(in[j]);
                    }
                    state.last = out[i + done - 1];
                    clean += done;
                }
                return done;
            },
            [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    const std::optional<double> v = update(in[i]);
                    out[i] = v ? *v : NO_VALUE;
                    clean = is_finite(in[i]) ? clean + 1 : 0;
                }
            });
    }
    void reset() { state.reset(); }
    bool is_ready() const { return state.window.full(); }
    std::size_t warmup_period() const { return state.period + 1; }
    std::size_t period() const { return state.period; }
    std::optional<double> value() const { return state.last; }
};

struct RocFormula {
    static constexpr int kind = 0;  // the kernel's formula
    static double apply(double x, double b) { return roc_percent(x, b); }
};
using Roc = RateOfChange<RocFormula>;

}  // namespace brenzo::core
