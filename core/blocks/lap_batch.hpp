// The batch driver of the anchored windows whose laps between scheduled
// rebuilds run eight at a time in vector lanes (core/fast/kernels/laps.inc):
// rows go through the class's own step until the window sits just after a
// scheduled rebuild with its last p accepted values the last p rows, then the
// lap kernel takes whole groups of 8p rows while it can, the group that
// stopped it goes row by row, and so on. Results and state are the step's,
// bit for bit.
#pragma once
#include <cstddef>
#include <memory>
#include <new>

#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// The kernels' scratch for window p, `per` times lap_scratch(p) values; empty
// where the lap path does not apply (a window outside 2 .. LAP_MAX_PERIOD, a
// column too short to be worth it) or the storage cannot be had.
inline std::unique_ptr<double[]> lap_scratch(std::size_t p, std::size_t n, std::size_t per = 1) {
    if (p < 2 || p > fast::LAP_MAX_PERIOD || n < 16 * p) return nullptr;
    return std::unique_ptr<double[]>(new (std::nothrow) double[per * fast::lap_scratch(p)]);
}

// A one-series window as a lap kernel's closing rebuild leaves it: its last p
// values `last`, the guard's run count and floor as the kernel answers them,
// its idle mark from the rebuilt sums s1, s2 (as SeriesWatch::recomputed).
inline void lap_window(Ring<double>& window, SeriesWatch& watch, SumGuard& guard, const double* last, std::size_t p,
                       double run, double floor, double s1, double s2) {
    window.clear();
    for (std::size_t j = 0; j < p; ++j) window.push_back(last[j]);
    watch.last = last[p - 1];
    watch.run = static_cast<std::size_t>(run);
    watch.floor = floor;
    guard.idle = s2 * static_cast<double>(p) - s1 * s1 < floor;
}

// step(i): row i through the step, true when its input was accepted;
// at_lap_start(): the window is full and has just rebuilt on schedule;
// laps(i): the kernel from row i, once the rows i - history .. i were all
// accepted (the window then holding what they made), answers the rows it
// took, the window left as they leave it.
template <class Step, class AtLapStart, class Laps>
void lap_batch(std::size_t n, std::size_t p, std::size_t history, bool lanes, Step&& step, AtLapStart&& at_lap_start,
               Laps&& laps) {
    const std::size_t group = 8 * p;
    std::size_t i = 0;
    std::size_t clean = 0;  // rows accepted in a row, the last of them row i - 1
    auto rows = [&](std::size_t stop) {
        for (; i < stop; ++i) clean = step(i) ? clean + 1 : 0;
    };
    if (lanes) {
        while (n - i >= group) {
            if (clean < history || !at_lap_start()) {
                rows(i + 1);
                continue;
            }
            i += laps(i);
            rows(n - i < group ? n : i + group);
        }
    }
    rows(n);
}

}  // namespace brenzo::core
