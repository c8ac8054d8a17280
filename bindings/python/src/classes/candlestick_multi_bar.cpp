// Python classes of the candlestick patterns of three bars and more, and of
// the windowed close formations.
#include "core/indicators/abandoned_baby.hpp"
#include "core/indicators/advance_block.hpp"
#include "core/indicators/breakaway.hpp"
#include "core/indicators/concealing_baby_swallow.hpp"
#include "core/indicators/downside_gap_three_methods.hpp"
#include "core/indicators/dumpling_top.hpp"
#include "core/indicators/evening_doji_star.hpp"
#include "core/indicators/falling_three_methods.hpp"
#include "core/indicators/fry_pan_bottom.hpp"
#include "core/indicators/gap_side_by_side_white.hpp"
#include "core/indicators/hikkake.hpp"
#include "core/indicators/hikkake_modified.hpp"
#include "core/indicators/identical_three_crows.hpp"
#include "core/indicators/ladder_bottom.hpp"
#include "core/indicators/mat_hold.hpp"
#include "core/indicators/morning_doji_star.hpp"
#include "core/indicators/morning_evening_star.hpp"
#include "core/indicators/new_price_lines.hpp"
#include "core/indicators/rising_three_methods.hpp"
#include "core/indicators/stalled_pattern.hpp"
#include "core/indicators/stick_sandwich.hpp"
#include "core/indicators/tasuki_gap.hpp"
#include "core/indicators/three_inside.hpp"
#include "core/indicators/three_line_strike.hpp"
#include "core/indicators/three_outside.hpp"
#include "core/indicators/three_soldiers_or_crows.hpp"
#include "core/indicators/three_stars_in_south.hpp"
#include "core/indicators/tower_top_bottom.hpp"
#include "core/indicators/tristar.hpp"
#include "core/indicators/two_crows.hpp"
#include "core/indicators/unique_three_river.hpp"
#include "core/indicators/upside_gap_three_methods.hpp"
#include "core/indicators/upside_gap_two_crows.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// The frame of every pattern here: a candle per update, the four price
// columns per batch, each row checked as a candle.
template <class S>
struct Pattern {
    using State = S;
    using Inputs = Candles<"open", "high", "low", "close">;
};

// A pattern of three bars or more cannot be judged from one update, so a caller feeds candles one
// at a time, oldest first, to the same object. State and Inputs come from Pattern, which leaves
// just the Python text to give here. Neither struct names a Params, which fits the empty
// parentheses of the signature.
struct MorningEveningStarClass : Pattern<core::MorningEveningStar> {
    // A static constexpr member needs an initializer made of constant expressions, and it is
    // implicitly inline, so no definition has to follow outside the struct. The class name inside
    // the string is plain text and does not follow the State type: after a rename in core it has
    // to be edited by hand.
    static constexpr Options options{
        .signature = "MorningEveningStar()",
    };
};
// The macro receives the struct's name and nothing else, so whatever sets this Python class apart
// has to be a member of the struct or of its base.
BRENZO_CLASS(MorningEveningStarClass)

struct EveningDojiStarClass : Pattern<core::EveningDojiStar> {
    // Evening and morning doji stars are two classes over two core types, while MorningEveningStar
    // carries both names on one type. A caller who wants both doji stars has to feed each candle
    // to two objects.
    static constexpr Options options{
        .signature = "EveningDojiStar()",
    };
};
BRENZO_CLASS(EveningDojiStarClass)

struct MorningDojiStarClass : Pattern<core::MorningDojiStar> {
    static constexpr Options options{
        .signature = "MorningDojiStar()",
    };
};
BRENZO_CLASS(MorningDojiStarClass)

struct AbandonedBabyClass : Pattern<core::AbandonedBaby> {
    // The base template Pattern is defined a second time in candlestick_one_two_bar.cpp, in the
    // same namespace. C++ permits that as long as the two definitions stay identical, so a change
    // to one has to be made to the other as well, or one of them needs a new name.
    static constexpr Options options{
        .signature = "AbandonedBaby()",
    };
};
BRENZO_CLASS(AbandonedBabyClass)

struct TristarClass : Pattern<core::Tristar> {
    static constexpr Options options{
        .signature = "Tristar()",
    };
};
BRENZO_CLASS(TristarClass)

struct ThreeSoldiersOrCrowsClass : Pattern<core::ThreeSoldiersOrCrows> {
    // These structs have external linkage in brenzo::py, so a new one must not reuse a name from
    // another source file of the bindings, such as DojiStarClass.
    static constexpr Options options{
        .signature = "ThreeSoldiersOrCrows()",
    };
};
BRENZO_CLASS(ThreeSoldiersOrCrowsClass)

struct IdenticalThreeCrowsClass : Pattern<core::IdenticalThreeCrows> {
    static constexpr Options options{
        .signature = "IdenticalThreeCrows()",
    };
};
BRENZO_CLASS(IdenticalThreeCrowsClass)

struct AdvanceBlockClass : Pattern<core::AdvanceBlock> {
    static constexpr Options options{
        .signature = "AdvanceBlock()",
    };
};
BRENZO_CLASS(AdvanceBlockClass)

struct StalledPatternClass : Pattern<core::StalledPattern> {
    static constexpr Options options{
        .signature = "StalledPattern()",
    };
};
BRENZO_CLASS(StalledPatternClass)

struct TwoCrowsClass : Pattern<core::TwoCrows> {
    static constexpr Options options{
        .signature = "TwoCrows()",
    };
};
BRENZO_CLASS(TwoCrowsClass)

struct UpsideGapTwoCrowsClass : Pattern<core::UpsideGapTwoCrows> {
    // The pattern's name stands in three places: the type given to Pattern, the signature and the
    // macro argument. With names as close as TwoCrows and UpsideGapTwoCrows, a copied block whose
    // base was left unchanged would still name a valid type, and would put the wrong detector
    // behind the Python name.
    static constexpr Options options{
        .signature = "UpsideGapTwoCrows()",
    };
};
BRENZO_CLASS(UpsideGapTwoCrowsClass)

struct ThreeInsideClass : Pattern<core::ThreeInside> {
    static constexpr Options options{
        .signature = "ThreeInside()",
    };
};
BRENZO_CLASS(ThreeInsideClass)

struct ThreeOutsideClass : Pattern<core::ThreeOutside> {
    static constexpr Options options{
        .signature = "ThreeOutside()",
    };
};
BRENZO_CLASS(ThreeOutsideClass)

struct ThreeLineStrikeClass : Pattern<core::ThreeLineStrike> {
    static constexpr Options options{
        .signature = "ThreeLineStrike()",
    };
};
BRENZO_CLASS(ThreeLineStrikeClass)

struct StickSandwichClass : Pattern<core::StickSandwich> {
    static constexpr Options options{
        .signature = "StickSandwich()",
    };
};
BRENZO_CLASS(StickSandwichClass)

struct UniqueThreeRiverClass : Pattern<core::UniqueThreeRiver> {
    static constexpr Options options{
        .signature = "UniqueThreeRiver()",
    };
};
BRENZO_CLASS(UniqueThreeRiverClass)

struct ThreeStarsInSouthClass : Pattern<core::ThreeStarsInSouth> {
    static constexpr Options options{
        .signature = "ThreeStarsInSouth()",
    };
};
BRENZO_CLASS(ThreeStarsInSouthClass)

struct TasukiGapClass : Pattern<core::TasukiGap> {
    static constexpr Options options{
        .signature = "TasukiGap()",
    };
};
BRENZO_CLASS(TasukiGapClass)

struct UpsideGapThreeMethodsClass : Pattern<core::UpsideGapThreeMethods> {
    static constexpr Options options{
        .signature = "UpsideGapThreeMethods()",
    };
};
BRENZO_CLASS(UpsideGapThreeMethodsClass)

struct DownsideGapThreeMethodsClass : Pattern<core::DownsideGapThreeMethods> {
    // The downside form has its own core type and its own state; candles given to
    // UpsideGapThreeMethods do not reach it.
    static constexpr Options options{
        .signature = "DownsideGapThreeMethods()",
    };
};
BRENZO_CLASS(DownsideGapThreeMethodsClass)

struct GapSideBySideWhiteClass : Pattern<core::GapSideBySideWhite> {
    static constexpr Options options{
        .signature = "GapSideBySideWhite()",
    };
};
BRENZO_CLASS(GapSideBySideWhiteClass)

struct RisingThreeMethodsClass : Pattern<core::RisingThreeMethods> {
    static constexpr Options options{
        .signature = "RisingThreeMethods()",
    };
};
BRENZO_CLASS(RisingThreeMethodsClass)

struct FallingThreeMethodsClass : Pattern<core::FallingThreeMethods> {
    static constexpr Options options{
        .signature = "FallingThreeMethods()",
    };
};
BRENZO_CLASS(FallingThreeMethodsClass)

struct MatHoldClass : Pattern<core::MatHold> {
    static constexpr Options options{
        .signature = "MatHold()",
    };
};
BRENZO_CLASS(MatHoldClass)

struct BreakawayClass : Pattern<core::Breakaway> {
    static constexpr Options options{
        .signature = "Breakaway()",
    };
};
BRENZO_CLASS(BreakawayClass)

struct LadderBottomClass : Pattern<core::LadderBottom> {
    static constexpr Options options{
        .signature = "LadderBottom()",
    };
};
BRENZO_CLASS(LadderBottomClass)

struct ConcealingBabySwallowClass : Pattern<core::ConcealingBabySwallow> {
    static constexpr Options options{
        .signature = "ConcealingBabySwallow()",
    };
};
BRENZO_CLASS(ConcealingBabySwallowClass)

struct TowerTopBottomClass : Pattern<core::TowerTopBottom> {
    static constexpr Options options{
        .signature = "TowerTopBottom()",
    };
};
BRENZO_CLASS(TowerTopBottomClass)

struct HikkakeClass : Pattern<core::Hikkake> {
    static constexpr Options options{
        .signature = "Hikkake()",
    };
};
BRENZO_CLASS(HikkakeClass)

struct HikkakeModifiedClass : Pattern<core::HikkakeModified> {
    // A separate class, not an option of Hikkake. An option would need a Params alias and a named
    // argument in the signature, the way DojiClass declares `signed`.
    static constexpr Options options{
        .signature = "HikkakeModified()",
    };
};
BRENZO_CLASS(HikkakeModifiedClass)

// The close formations read the close of each bar; their batch takes high,
// low and close, the open taken as the close. They keep the host's repr.
template <class S>
struct Formation {
    using State = S;
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
};

// With the open taken as the close, a batch row of high 12, low 10, close 11 stands for the candle
// open 11, high 12, low 10, close 11.
struct FryPanBottomClass : Formation<core::FryPanBottom> {
    // Params<usize> gives the type of the argument but neither its name nor a default; in this
    // struct and its base both stand in the signature string alone. `repr_style` comes after
    // `signature` because designated initializers must follow the order in which the members are
    // declared.
    static constexpr Options options{
        .signature = "FryPanBottom(period=9)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(FryPanBottomClass)

struct DumplingTopClass : Formation<core::DumplingTop> {
    // Python's own object repr does not show the period, so two objects built with 9 and 5 cannot
    // be told apart by their settings when printed.
    static constexpr Options options{
        .signature = "DumplingTop(period=9)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(DumplingTopClass)

struct NewPriceLinesClass : Formation<core::NewPriceLines> {
    // The argument is called `count` here and `period` in the two classes above, though all three
    // share the same Params<usize>. Callers may pass it by keyword, so the name is part of the
    // interface.
    static constexpr Options options{
        .signature = "NewPriceLines(count=5)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(NewPriceLinesClass)

}  // namespace brenzo::py
