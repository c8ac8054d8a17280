// The vectorised kernels as one table per instruction set. Each kernel is
// named once, with what it computes, in core/fast/kernel_list.inc, and its
// body written once (core/fast/kernels/*.inc) against a small vector layer
// (core/fast/<set>/vector.inc). Each set compiles the bodies in its own
// units (core/fast/<set>/*.cpp, with that set's compiler flags), one of
// which fills the set's table (core/fast/kernels/unit.inc). The vectors of
// every layer (two, four and eight lanes) give the same bits lane for lane,
// so every set answers exactly what the scalar set answers. One policy, by
// CpuLevel, picks the table for the process (core/fast/dispatch.cpp; the
// entry points of core/fast/dispatch.hpp call it).
//
// Sets: `scalar` (plain C++, any processor), and on x86-64 `sse2` (the
// baseline), `avx2` (AVX2 + FMA) and `avx512` (AVX-512F); BRENZO_X86_KERNELS
// says whether the x86 sets are built.
#pragma once
#include <cstddef>
#include <span>

#include "core/blocks/spike.hpp"
#include "core/cpu.hpp"

namespace brenzo::core::fast {

// The run records of the steady-run kernels (the last entries of Kernels):
// a class's running state as the kernels carry it through a block of rows.

// One weighted window in a steady run, every value it holds already taken:
// its weighted and plain sums, its period and weight total, and m, the rows
// since its last exact re-sum (laps * period + head); the re-sum falls on the
// row that brings m to `cycle` (16 periods).
struct WmaLanes {
    double ws, sum;
    std::size_t m, cycle, p;
    double pf, den;
};

// An exact running mean's moving fields from one column call to the next:
// its sum, a bound on the sum's rounding error (infinite where its history
// is unknown), the rows since its last re-sum and, for the level rule, the
// last value and the equal values in a row ending with it; `equal` answers
// whether the call's rows may have held nine equal values in a row, or as
// many as the window where it is shorter (two at least); false: they did
// not.
struct MeanRows {
    double sum, drift, last;
    std::size_t since, run;
    bool equal;
};

// A window over a derived series, whose values a run keeps on a tape: a ring
// of mask + 1 slots (a multiple of four) where value k of the window's
// sequence sits at slot (k + off) & mask, (p + off) a multiple of four, and
// four more slots that repeat the first four. Values 0 .. p - 1 are the
// window's contents when the run began, oldest first, then the series'
// values in order; `taken` (a multiple of four) counts those, so the window
// holds values taken .. taken + p - 1.
struct Tape {
    double* slots;
    std::size_t mask, off, taken;
};

// HMA: the half and full windows over the input column (the value a window
// drops at row i is x[i - p]), the root window over the raw series on a tape;
// `seen`, at least the magnitude of every value the windows held when the
// run began or have taken since (blocks taken raise it); `repeats`, set by a
// block taken, whether a row of it equals the row before it (only then can a
// span of equal inputs end in the block).
struct HmaRun {
    WmaLanes half, full, root;
    Tape raw;
    double seen;
    bool repeats;
};

// StdDev: the window over the input column of the anchored sums s1 and s2
// (about `anchor`), rebuilt every p rows, and the streaming step's guard: the
// floor under the spread, the last value and the count of equal values in a
// row ending with it (at most p + 1), whether the last rebuild lost the
// spread; `since` counts the values since the last rebuild; nt is p times
// the guard's tolerance.
struct StdDevRun {
    double anchor, s1, s2, floor, last;
    std::size_t run, since, p;
    double pf, nt;
    bool idle;
};

// The directional-movement chain over high, low and close columns: the
// previous bar's high, low and close, the Wilder sums of +DM, -DM and the true
// range (a directional indicator keeps its movement's in sp), ADX, the
// period as a float, and the floor below which the sums are about to fade
// (the step's rows then; 0 for none).
struct DmRun {
    double ph, pl, pc;
    double sp, sm, st;
    double adx;
    double nf;
    double faded;
};

// NATR: the seeded ATR's value and constants and the previous close.
struct NatrRun {
    double value, n_minus_1, recip, pc;
};

// The chunks and scratch of the vectorised TRIMA: the second mean in chunks
// of whole laps (16 periods each), at least 2048 outputs; the first one's
// recent values in a window.
inline std::size_t trima_fast_chunk(std::size_t b) {
    const std::size_t lap = 16 * b;
    return (2048 + lap - 1) / lap * lap;
}
inline std::size_t trima_fast_room(std::size_t a, std::size_t b) { return trima_fast_chunk(b) + b + 16 * a + 8; }

// A block of a candlestick pattern's batch: the columns open, high, low and
// close of n rows, the rows [from, to) to score into out, the pattern's rule
// (of the kernel's pattern) and whether every low the rows read is at least
// zero.
struct PatternBlock {
    const double *o, *h, *l, *c;
    std::size_t n, from, to;
    const void* rule;
    bool lows_clear;
    double* out;
};

struct Kernels {
    const char* name;
    // The lowest CpuLevel that can run the set.
    CpuLevel needs;
    // std::fma is the processor's instruction in this set (otherwise the
    // library's, with the same correctly rounded result).
    bool fused_fma;

    // One pointer per kernel of core/fast/kernel_list.inc, in its order.
#define BRZ_KERNEL(name, result, parameters) result(*name) parameters;
#include "core/fast/kernel_list.inc"
#undef BRZ_KERNEL
};

namespace scalar {
extern const Kernels kernels;
}
#if BRENZO_X86_KERNELS
namespace sse2 {
extern const Kernels kernels;
}
namespace avx2 {
extern const Kernels kernels;
}
namespace avx512 {
extern const Kernels kernels;
}
#endif

// Every set built into the library, from the least to the most demanding;
// the scalar set comes first.
std::span<const Kernels* const> kernel_sets();

// Whether this processor can run the set.
bool runs_here(const Kernels& k);

// The set the process takes for a value of the environment variable
// BRENZO_KERNELS (null when it is unset): the scalar set for "scalar", which
// runs on any processor; for any other value or none, the most demanding set
// that runs here. No value can pick a set this processor cannot run.
const Kernels& kernels_for(const char* request);

// The set of this process: kernels_for(BRENZO_KERNELS), read on first use,
// then fixed.
const Kernels& active_kernels();

// The lap kernels' windows, the groups whose rebuilds run interleaved, and
// their scratch.
inline constexpr std::size_t LAP_MAX_PERIOD = 2048;
inline std::size_t lap_block(std::size_t p) { return p <= 256 ? 8 : 1; }
inline std::size_t lap_scratch(std::size_t p) { return (lap_block(p) + 1) * 8 * p; }

// The largest window the ultimate oscillator's rows take.
inline constexpr std::size_t ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW = 2048;

}  // namespace brenzo::core::fast
