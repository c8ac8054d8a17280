// Python classes of the chart and harmonic patterns and pivot reversal.
#include "core/indicators/abcd.hpp"
#include "core/indicators/bat.hpp"
#include "core/indicators/butterfly.hpp"
#include "core/indicators/crab.hpp"
#include "core/indicators/cup_and_handle.hpp"
#include "core/indicators/cypher.hpp"
#include "core/indicators/double_top_bottom.hpp"
#include "core/indicators/flag_pennant.hpp"
#include "core/indicators/gartley.hpp"
#include "core/indicators/head_and_shoulders.hpp"
#include "core/indicators/pivot_reversal.hpp"
#include "core/indicators/rectangle_range.hpp"
#include "core/indicators/shark.hpp"
#include "core/indicators/three_drives.hpp"
#include "core/indicators/triangle.hpp"
#include "core/indicators/triple_top_bottom.hpp"
#include "core/indicators/wedge.hpp"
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
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Options options{
        .signature = "PivotReversal(left=2, right=2)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(PivotReversalClass)

}  // namespace brenzo::py
