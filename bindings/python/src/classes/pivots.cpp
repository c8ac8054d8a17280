// Python classes of the pivot levels: the floor pivots, Murrey math lines and
// volume-weighted support and resistance. None of them has a repr of its own.
#include "core/indicators/pivots/camarilla.hpp"
#include "core/indicators/pivots/central_pivot_range.hpp"
#include "core/indicators/pivots/classic_pivots.hpp"
#include "core/indicators/pivots/fibonacci_pivots.hpp"
#include "core/indicators/pivots/murrey_math_lines.hpp"
#include "core/indicators/pivots/volume_weighted_sr.hpp"
#include "core/indicators/pivots/woodie_pivots.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// Their rows take the folded check: the levels of a block in one pass.
struct FloorPivotClass {
    using Inputs = Hlc;
};

}  // namespace

// Declares the Python classes of the pivot levels, each of which turns a bar into a tuple of price
// levels. The first five share FloorPivotClass, which supplies high, low and close as Inputs; they
// take no constructor arguments, so they declare no Params, and they choose Rows::FoldedCheck. The
// last two take a period, name their own columns and leave rows unset. Every descriptor sets
// Repr::Object and is handed to BRENZO_CLASS once it is complete.
struct ClassicPivotsClass : FloorPivotClass {
    using State = core::ClassicPivots;
    static constexpr Options options{
        .signature = "ClassicPivots()",
        .update_doc = "Returns `(pp, r1, r2, r3, s1, s2, s3)` or None during warmup.",
        .batch_doc = "Batch over input columns high, low, close. Returns shape `(n, 7)` for\n`[pp, r1, r2, r3, s1, s2, s3]`.",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(ClassicPivotsClass)

struct FibonacciPivotsClass : FloorPivotClass {
    using State = core::FibonacciPivots;
    static constexpr Options options{
        .signature = "FibonacciPivots()",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(FibonacciPivotsClass)

struct CamarillaClass : FloorPivotClass {
    using State = core::Camarilla;
    // Nine columns: the pivot, four resistances, four supports. s1 therefore sits at index 5, not
    // at 4 as in ClassicPivots, so column numbers do not carry over between the two.
    static constexpr Options options{
        .signature = "Camarilla()",
        .update_doc = "Returns `(pp, r1, r2, r3, r4, s1, s2, s3, s4)` or None during warmup.",
        .batch_doc = "Batch over input columns high, low, close. Returns shape `(n, 9)` for\n"
            "`[pp, r1, r2, r3, r4, s1, s2, s3, s4]`.",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(CamarillaClass)

struct WoodiePivotsClass : FloorPivotClass {
    using State = core::WoodiePivots;
    // Two levels on each side of the pivot make five columns, with s1 at index 3.
    static constexpr Options options{
        .signature = "WoodiePivots()",
        .update_doc = "Returns `(pp, r1, r2, s1, s2)` or None during warmup.",
        .batch_doc = "Batch over input columns high, low, close. Returns shape `(n, 5)` for\n`[pp, r1, r2, s1, s2]`.",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(WoodiePivotsClass)

struct CentralPivotRangeClass : FloorPivotClass {
    using State = core::CentralPivotRange;
    // The tuple puts tc before bc, after the pivot itself.
    static constexpr Options options{
        .signature = "CentralPivotRange()",
        .update_doc = "Returns `(pivot, tc, bc)`.",
        .repr_style = Repr::Object,
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(CentralPivotRangeClass)

struct MurreyMathLinesClass {
    using State = core::MurreyMathLines;
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low">;
    // Nine lines listed from the top down: mm8_8 is at index 0 and mm0_8 at index 8, so line k of
    // 8 is found at index 8 - k. Only high and low are read, which is why Hlc is not used.
    static constexpr Options options{
        .signature = "MurreyMathLines(period=64)",
        .update_doc = "Returns `(mm8_8, mm7_8, mm6_8, mm5_8, mm4_8, mm3_8, mm2_8, mm1_8, mm0_8)`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(MurreyMathLinesClass)

struct VolumeWeightedSrClass {
    using State = core::VolumeWeightedSr;
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "volume">;
    // Reads volume in place of close, as the third column after high and low. The result puts
    // support before resistance.
    static constexpr Options options{
        .signature = "VolumeWeightedSr(period=20)",
        .update_doc = "Returns `(support, resistance)`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(VolumeWeightedSrClass)

}  // namespace brenzo::py
