#pragma once

#include <cstddef>

namespace brenzo::core {

// Rows of a steady run go to a chain kernel in blocks of this many rows; a
// block the kernel declines is taken row by row.
inline constexpr std::size_t STEADY_BLOCK = 2048;

// The rows i .. n - 1 of a batch, shared by the classes whose batch runs a
// chain kernel over rows whose window the input column holds. `step(k)` takes
// row k through the streaming step and answers whether its input was finite;
// `streak` counts the finite inputs in a row up to i in this call, and
// `holds(streak)` says whether the column then holds the window. `run(k)` takes
// steady rows from k through the kernel and answers the first row not taken.
// The block a run declines, or the last few rows, go row by row; after a
// declined block the next run waits for a full window of rows.
template <class Holds, class Step, class Run>
void steady_runs(std::size_t i, std::size_t n, std::size_t streak, Holds&& holds, Step&& step, Run&& run) {
    auto row = [&](std::size_t k) { streak = step(k) ? streak + 1 : 0; };
    while (i < n) {
        if (holds(streak) && n - i >= 4) {
            i = run(i);
            const std::size_t end = n - i < STEADY_BLOCK ? n : i + STEADY_BLOCK;
            for (; i < end; ++i) row(i);
            streak = 0;
        } else {
            while (i < n) {
                row(i++);
                if (holds(streak)) break;
            }
        }
    }
}

// Rows after a judged kernel stops short go through the step in a block of
// this many before the kernel is tried again.
inline constexpr std::size_t STEP_BLOCK = 512;

// What a row of a judged road takes: the step (the state not yet one the
// kernel carries), the kernel, or the step for every row left (a state the
// kernel never takes again, such as an average that has overflowed).
enum class RoadAt { step, kernel, rest };

// The rows 0 .. n - 1 of a batch whose exact road is a judged kernel, each of
// its blocks judged in its own pass. `at(i)` tells what row i takes;
// `steps(from, to)` takes rows [from, to) through the class's step;
// `run(i)` runs the kernel from row i, writes back the state it leaves and
// answers the rows it took. A run stops short only at a block it declines:
// the STEP_BLOCK rows from there go through the step.
template <class At, class Run, class Steps>
void judged_road(std::size_t n, At&& at, Run&& run, Steps&& steps) {
    std::size_t i = 0;
    while (i < n) {
        const RoadAt road = at(i);
        if (road == RoadAt::step) {
            steps(i, i + 1);
            ++i;
            continue;
        }
        if (road == RoadAt::rest) {
            steps(i, n);
            return;
        }
        i += run(i);
        if (i < n) {
            const std::size_t to = n - i < STEP_BLOCK ? n : i + STEP_BLOCK;
            steps(i, to);
            i = to;
        }
    }
}

}  // namespace brenzo::core
