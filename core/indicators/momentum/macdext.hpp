// MACD with a selectable average kind for each of its three lines: simple,
// exponential, weighted, double exponential, triple exponential or triangular.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "core/blocks/settled_level.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/indicators/moving_averages/tema.hpp"
#include "core/indicators/moving_averages/trima.hpp"
#include "core/indicators/moving_averages/wma.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Double exponential average: (e1 + e1) - e2, e2 averaging e1.
struct DemaPair {
    std::size_t period;
    ExponentialAverage first, second;
    void reset() {
        first.reset();
        second.reset();
    }
};

struct MovingAverageKind {
    std::variant<RunningMean, ExponentialAverage, WmaState, DemaPair, TemaState, TrimaState> state;
    std::size_t period;

    // code in 0 ..= 5 and period >= 1, validated by the caller.
    static Result<MovingAverageKind> create(std::uint32_t code, std::size_t period);
    // The first input (counting finite ones) that gives a value.
    std::size_t warmup() const;
    void reset();
};

std::optional<double> moving_average_kind_step(MovingAverageKind& k, double x);

struct MacdExt {
    // update() for one triple of kinds (fast, slow, signal), chosen at
    // construction: each its three steps inline, no kind told on a row.
    using Step = std::optional<std::array<double, 3>> (*)(MacdExt&, double);
    static std::optional<std::array<double, 3>> first_kind_step(MacdExt& e, double x);

    MovingAverageKind fast, slow, signal;
    bool ready = false;
    InputHalt halt;
    bool simple = false;  // all three lines simple means (the default)
    // Until chosen (an object assembled from its kinds, not by create()), the
    // kinds' own step is found on the first update.
    Step kind_step = &first_kind_step;

    // Whether the line is 0.0 at x (halt: x repeats the input before): both
    // averages settled on it, unless both are window averages, which answer
    // an equal window's value themselves.
    bool line_settled(bool h, double x, double f, double s) const;

    static Result<MacdExt> create(std::size_t fast, std::uint32_t fast_matype, std::size_t slow,
                                  std::uint32_t slow_matype, std::size_t signal, std::uint32_t signal_matype);
    // Inline, so that the default kinds go to their own step at once.
    std::optional<std::array<double, 3>> update(double x) {
        if (simple) [[likely]]
            return simple_update(x);
        return kind_step(*this, x);
    }
    // update() where all three lines are simple means: their steps inline.
    std::optional<std::array<double, 3>> simple_update(double x);
    std::optional<std::array<double, 3>> simple_steps(double x);
    std::optional<std::array<double, 3>> simple_burst(double x);
    std::optional<double> signal_burst(double m);
    // Three exponential averages by MACD's road; otherwise chunk by chunk,
    // line by line (the simple means in one pass): the fast and slow lines
    // over the chunk, their difference, the signal over it, each line by its
    // kind's column road where it has one. Values and state are those of
    // update row by row; line by line, each on its column road, is faster
    // than the frame's row loop.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    enum class MeanRoad { None, Line, Rows };
    MeanRoad simple_means(const double* in, std::size_t a, std::size_t m, double* line, double* rows);
    void reset();
    bool is_ready() const { return ready; }
    // The input of the first triple: the later of the fast and slow lines,
    // then the signal's own warm-up over the MACD values.
    std::size_t warmup_period() const;
};

// The update of the kinds (codes 0 ..= 5, validated by the caller).
MacdExt::Step macdext_triple_step(std::uint32_t fast, std::uint32_t slow, std::uint32_t signal);

}  // namespace brenzo::core
