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

struct MorningEveningStarClass : Pattern<core::MorningEveningStar> {
    static constexpr const char* signature = "MorningEveningStar()";
};
BRENZO_CLASS(MorningEveningStarClass)

struct EveningDojiStarClass : Pattern<core::EveningDojiStar> {
    static constexpr const char* signature = "EveningDojiStar()";
};
BRENZO_CLASS(EveningDojiStarClass)

struct MorningDojiStarClass : Pattern<core::MorningDojiStar> {
    static constexpr const char* signature = "MorningDojiStar()";
};
BRENZO_CLASS(MorningDojiStarClass)

struct AbandonedBabyClass : Pattern<core::AbandonedBaby> {
    static constexpr const char* signature = "AbandonedBaby()";
};
BRENZO_CLASS(AbandonedBabyClass)

struct TristarClass : Pattern<core::Tristar> {
    static constexpr const char* signature = "Tristar()";
};
BRENZO_CLASS(TristarClass)

struct ThreeSoldiersOrCrowsClass : Pattern<core::ThreeSoldiersOrCrows> {
    static constexpr const char* signature = "ThreeSoldiersOrCrows()";
};
BRENZO_CLASS(ThreeSoldiersOrCrowsClass)

struct IdenticalThreeCrowsClass : Pattern<core::IdenticalThreeCrows> {
    static constexpr const char* signature = "IdenticalThreeCrows()";
};
BRENZO_CLASS(IdenticalThreeCrowsClass)

struct AdvanceBlockClass : Pattern<core::AdvanceBlock> {
    static constexpr const char* signature = "AdvanceBlock()";
};
BRENZO_CLASS(AdvanceBlockClass)

struct StalledPatternClass : Pattern<core::StalledPattern> {
    static constexpr const char* signature = "StalledPattern()";
};
BRENZO_CLASS(StalledPatternClass)

struct TwoCrowsClass : Pattern<core::TwoCrows> {
    static constexpr const char* signature = "TwoCrows()";
};
BRENZO_CLASS(TwoCrowsClass)

struct UpsideGapTwoCrowsClass : Pattern<core::UpsideGapTwoCrows> {
    static constexpr const char* signature = "UpsideGapTwoCrows()";
};
BRENZO_CLASS(UpsideGapTwoCrowsClass)

struct ThreeInsideClass : Pattern<core::ThreeInside> {
    static constexpr const char* signature = "ThreeInside()";
};
BRENZO_CLASS(ThreeInsideClass)

struct ThreeOutsideClass : Pattern<core::ThreeOutside> {
    static constexpr const char* signature = "ThreeOutside()";
};
BRENZO_CLASS(ThreeOutsideClass)

struct ThreeLineStrikeClass : Pattern<core::ThreeLineStrike> {
    static constexpr const char* signature = "ThreeLineStrike()";
};
BRENZO_CLASS(ThreeLineStrikeClass)

struct StickSandwichClass : Pattern<core::StickSandwich> {
    static constexpr const char* signature = "StickSandwich()";
};
BRENZO_CLASS(StickSandwichClass)

struct UniqueThreeRiverClass : Pattern<core::UniqueThreeRiver> {
    static constexpr const char* signature = "UniqueThreeRiver()";
};
BRENZO_CLASS(UniqueThreeRiverClass)

struct ThreeStarsInSouthClass : Pattern<core::ThreeStarsInSouth> {
    static constexpr const char* signature = "ThreeStarsInSouth()";
};
BRENZO_CLASS(ThreeStarsInSouthClass)

struct TasukiGapClass : Pattern<core::TasukiGap> {
    static constexpr const char* signature = "TasukiGap()";
};
BRENZO_CLASS(TasukiGapClass)

struct UpsideGapThreeMethodsClass : Pattern<core::UpsideGapThreeMethods> {
    static constexpr const char* signature = "UpsideGapThreeMethods()";
};
BRENZO_CLASS(UpsideGapThreeMethodsClass)

struct DownsideGapThreeMethodsClass : Pattern<core::DownsideGapThreeMethods> {
    static constexpr const char* signature = "DownsideGapThreeMethods()";
};
BRENZO_CLASS(DownsideGapThreeMethodsClass)

struct GapSideBySideWhiteClass : Pattern<core::GapSideBySideWhite> {
    static constexpr const char* signature = "GapSideBySideWhite()";
};
BRENZO_CLASS(GapSideBySideWhiteClass)

struct RisingThreeMethodsClass : Pattern<core::RisingThreeMethods> {
    static constexpr const char* signature = "RisingThreeMethods()";
};
BRENZO_CLASS(RisingThreeMethodsClass)

struct FallingThreeMethodsClass : Pattern<core::FallingThreeMethods> {
    static constexpr const char* signature = "FallingThreeMethods()";
};
BRENZO_CLASS(FallingThreeMethodsClass)

struct MatHoldClass : Pattern<core::MatHold> {
    static constexpr const char* signature = "MatHold()";
};
BRENZO_CLASS(MatHoldClass)

struct BreakawayClass : Pattern<core::Breakaway> {
    static constexpr const char* signature = "Breakaway()";
};
BRENZO_CLASS(BreakawayClass)

struct LadderBottomClass : Pattern<core::LadderBottom> {
    static constexpr const char* signature = "LadderBottom()";
};
BRENZO_CLASS(LadderBottomClass)

struct ConcealingBabySwallowClass : Pattern<core::ConcealingBabySwallow> {
    static constexpr const char* signature = "ConcealingBabySwallow()";
};
BRENZO_CLASS(ConcealingBabySwallowClass)

struct TowerTopBottomClass : Pattern<core::TowerTopBottom> {
    static constexpr const char* signature = "TowerTopBottom()";
};
BRENZO_CLASS(TowerTopBottomClass)

struct HikkakeClass : Pattern<core::Hikkake> {
    static constexpr const char* signature = "Hikkake()";
};
BRENZO_CLASS(HikkakeClass)

struct HikkakeModifiedClass : Pattern<core::HikkakeModified> {
    static constexpr const char* signature = "HikkakeModified()";
};
BRENZO_CLASS(HikkakeModifiedClass)

// The close formations read the close of each bar; their batch takes high,
// low and close, the open taken as the close. They keep the host's repr.
template <class S>
struct Formation {
    using State = S;
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
};

struct FryPanBottomClass : Formation<core::FryPanBottom> {
    static constexpr const char* signature = "FryPanBottom(period=9)";
};
BRENZO_CLASS(FryPanBottomClass)

struct DumplingTopClass : Formation<core::DumplingTop> {
    static constexpr const char* signature = "DumplingTop(period=9)";
};
BRENZO_CLASS(DumplingTopClass)

struct NewPriceLinesClass : Formation<core::NewPriceLines> {
    static constexpr const char* signature = "NewPriceLines(count=5)";
};
BRENZO_CLASS(NewPriceLinesClass)

}  // namespace brenzo::py
