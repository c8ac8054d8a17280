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

}  // namespace brenzo::core
