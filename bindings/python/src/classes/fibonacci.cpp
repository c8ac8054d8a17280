// Python classes of the Fibonacci tools on swing pivots.
#include "core/indicators/fibonacci/auto_fib.hpp"
#include "core/indicators/fibonacci/fib_arcs.hpp"
#include "core/indicators/fibonacci/fib_channel.hpp"
#include "core/indicators/fibonacci/fib_confluence.hpp"
#include "core/indicators/fibonacci/fib_extension.hpp"
#include "core/indicators/fibonacci/fib_fan.hpp"
#include "core/indicators/fibonacci/fib_projection.hpp"
#include "core/indicators/fibonacci/fib_retracement.hpp"
#include "core/indicators/fibonacci/fib_time_zones.hpp"
#include "core/indicators/fibonacci/golden_pocket.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// No parameters; the high and low of each bar.
#define BRENZO_FIB_TOOL(Core, Width, UpdateDoc)                                                 \
    struct Core##Class {                                                                        \
        using State = core::Core;                                                               \
        using Inputs = Candles<"high", "low">;                                                  \
        static constexpr Options options{                                                      \
            .signature = #Core "()",                                                            \
            .update_doc = UpdateDoc,                                                            \
            .batch_doc = "Batch over input columns high, low. Returns shape `(n, " #Width ")`.", \
        };                                                                                      \
    };                                                                                          \
    BRENZO_CLASS(Core##Class)

// Generates one Python class per Fibonacci tool, each reading a bar's high and low and taking no
// constructor arguments. A macro line declares the struct, ties it to the core type of the same
// name and registers it. FibRetracement with 7, for instance, becomes FibRetracementClass with the
// signature FibRetracement() and a batch doc that promises shape (n, 7). The width goes into that
// doc text and nowhere else, so nothing checks it against the core's output: when a tool gains or
// loses a value, the number and the update text must both be changed by hand.
BRENZO_FIB_TOOL(FibRetracement, 7, "Returns `(level_0, …, level_1000)` (seven levels) or None during warmup.")
BRENZO_FIB_TOOL(FibExtension, 5,
                "Returns `(level_1272, level_1414, level_1618, level_2000, level_2618)` or None.")
BRENZO_FIB_TOOL(FibProjection, 4,
                "Returns `(level_618, level_1000, level_1618, level_2618)` or None during warmup.")
BRENZO_FIB_TOOL(AutoFib, 7, "Returns `(level_0, …, level_1000)` for the dominant leg, or None during warmup.")
BRENZO_FIB_TOOL(GoldenPocket, 3, "Returns `(low, mid, high)` of the golden-pocket band, or None during warmup.")
BRENZO_FIB_TOOL(FibConfluence, 2, "Returns `(price, strength)` of the densest cluster, or None during warmup.")
BRENZO_FIB_TOOL(FibFan, 3, "Returns `(fan_382, fan_500, fan_618)` at the current bar, or None.")
BRENZO_FIB_TOOL(FibArcs, 3, "Returns `(arc_382, arc_500, arc_618)` at the current bar, or None.")
BRENZO_FIB_TOOL(FibChannel, 4, "Returns `(base, level_618, level_1000, level_1618)` at the current bar, or None.")
BRENZO_FIB_TOOL(FibTimeZones, 2, "Returns `(on_zone, bars_to_next)` at the current bar, or None during warmup.")
#undef BRENZO_FIB_TOOL

}  // namespace brenzo::py
