// Python classes of the chart and harmonic patterns and pivot reversal.
#include "core/indicators/chart_patterns/abcd.hpp"
#include "core/indicators/chart_patterns/bat.hpp"
#include "core/indicators/chart_patterns/butterfly.hpp"
#include "core/indicators/chart_patterns/crab.hpp"
#include "core/indicators/chart_patterns/cup_and_handle.hpp"
#include "core/indicators/chart_patterns/cypher.hpp"
#include "core/indicators/chart_patterns/double_top_bottom.hpp"
#include "core/indicators/chart_patterns/flag_pennant.hpp"
#include "core/indicators/chart_patterns/gartley.hpp"
#include "core/indicators/chart_patterns/head_and_shoulders.hpp"
#include "core/indicators/chart_patterns/pivot_reversal.hpp"
#include "core/indicators/chart_patterns/rectangle_range.hpp"
#include "core/indicators/chart_patterns/shark.hpp"
#include "core/indicators/chart_patterns/three_drives.hpp"
#include "core/indicators/chart_patterns/triangle.hpp"
#include "core/indicators/chart_patterns/triple_top_bottom.hpp"
#include "core/indicators/chart_patterns/wedge.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// The swing-pivot patterns: no parameters, four candle columns.
#define BRENZO_SWING_PATTERN(Decl, Core)                                         \
    struct Decl {                                                                \
        using State = core::Core;                                                \
        using Params = py::Params<>;                                             \
        using Inputs = Candles<"open", "high", "low", "close">;                  \
        static constexpr Options options{.signature = #Core "()"};               \
    };                                                                           \
    BRENZO_CLASS(Decl)

// The first argument names the C++ struct; the second picks the core type and, through `#Core`,
// supplies the Python name. Here `#Core "()"` becomes "DoubleTopBottom" "()", which the compiler
// joins into "DoubleTopBottom()". Renaming a core type therefore renames the Python class too,
// unlike the structs written out by hand. The prefix `core::` is untouched by the substitution
// because macro parameters are case-sensitive.
BRENZO_SWING_PATTERN(DoubleTopBottomClass, DoubleTopBottom)
BRENZO_SWING_PATTERN(TripleTopBottomClass, TripleTopBottom)
BRENZO_SWING_PATTERN(HeadAndShouldersClass, HeadAndShoulders)
BRENZO_SWING_PATTERN(TriangleClass, Triangle)
BRENZO_SWING_PATTERN(WedgeClass, Wedge)
BRENZO_SWING_PATTERN(RectangleRangeClass, RectangleRange)
BRENZO_SWING_PATTERN(FlagPennantClass, FlagPennant)
BRENZO_SWING_PATTERN(CupAndHandleClass, CupAndHandle)
BRENZO_SWING_PATTERN(AbcdClass, Abcd)
BRENZO_SWING_PATTERN(GartleyClass, Gartley)
BRENZO_SWING_PATTERN(BatClass, Bat)
BRENZO_SWING_PATTERN(ButterflyClass, Butterfly)
BRENZO_SWING_PATTERN(CrabClass, Crab)
BRENZO_SWING_PATTERN(SharkClass, Shark)
BRENZO_SWING_PATTERN(CypherClass, Cypher)
BRENZO_SWING_PATTERN(ThreeDrivesClass, ThreeDrives)
#undef BRENZO_SWING_PATTERN

struct PivotReversalClass {
    using State = core::PivotReversal;
    using Params = py::Params<usize, usize>;
    using Inputs = Hlc;
    // Both arguments are usize, so swapping left and right would still fit Params<usize, usize>;
    // the signature has to keep the order that core::PivotReversal expects. The batch takes no
    // open column, unlike the swing patterns above, and the doc text spells out the columns, so it
    // has to change together with Inputs.
    static constexpr Options options{
        .signature = "PivotReversal(left=2, right=2)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(PivotReversalClass)

}  // namespace brenzo::py
