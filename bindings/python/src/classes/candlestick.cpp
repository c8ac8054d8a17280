// Python classes of the candlestick patterns.
#include "core/indicators/candlestick/abandoned_baby.hpp"
#include "core/indicators/candlestick/advance_block.hpp"
#include "core/indicators/candlestick/belt_hold.hpp"
#include "core/indicators/candlestick/breakaway.hpp"
#include "core/indicators/candlestick/closing_marubozu.hpp"
#include "core/indicators/candlestick/concealing_baby_swallow.hpp"
#include "core/indicators/candlestick/counterattack.hpp"
#include "core/indicators/candlestick/doji.hpp"
#include "core/indicators/candlestick/doji_star.hpp"
#include "core/indicators/candlestick/downside_gap_three_methods.hpp"
#include "core/indicators/candlestick/dragonfly_doji.hpp"
#include "core/indicators/candlestick/dumpling_top.hpp"
#include "core/indicators/candlestick/engulfing.hpp"
#include "core/indicators/candlestick/evening_doji_star.hpp"
#include "core/indicators/candlestick/falling_three_methods.hpp"
#include "core/indicators/candlestick/fry_pan_bottom.hpp"
#include "core/indicators/candlestick/gap_side_by_side_white.hpp"
#include "core/indicators/candlestick/gravestone_doji.hpp"
#include "core/indicators/candlestick/hammer.hpp"
#include "core/indicators/candlestick/hanging_man.hpp"
#include "core/indicators/candlestick/harami.hpp"
#include "core/indicators/candlestick/harami_cross.hpp"
#include "core/indicators/candlestick/high_wave.hpp"
#include "core/indicators/candlestick/hikkake.hpp"
#include "core/indicators/candlestick/hikkake_modified.hpp"
#include "core/indicators/candlestick/homing_pigeon.hpp"
#include "core/indicators/candlestick/identical_three_crows.hpp"
#include "core/indicators/candlestick/in_neck.hpp"
#include "core/indicators/candlestick/inverted_hammer.hpp"
#include "core/indicators/candlestick/kicking.hpp"
#include "core/indicators/candlestick/kicking_by_length.hpp"
#include "core/indicators/candlestick/ladder_bottom.hpp"
#include "core/indicators/candlestick/long_legged_doji.hpp"
#include "core/indicators/candlestick/long_line.hpp"
#include "core/indicators/candlestick/marubozu.hpp"
#include "core/indicators/candlestick/mat_hold.hpp"
#include "core/indicators/candlestick/matching_low.hpp"
#include "core/indicators/candlestick/morning_doji_star.hpp"
#include "core/indicators/candlestick/morning_evening_star.hpp"
#include "core/indicators/candlestick/new_price_lines.hpp"
#include "core/indicators/candlestick/on_neck.hpp"
#include "core/indicators/candlestick/opening_marubozu.hpp"
#include "core/indicators/candlestick/piercing_dark_cloud.hpp"
#include "core/indicators/candlestick/rickshaw_man.hpp"
#include "core/indicators/candlestick/rising_three_methods.hpp"
#include "core/indicators/candlestick/separating_lines.hpp"
#include "core/indicators/candlestick/shooting_star.hpp"
#include "core/indicators/candlestick/short_line.hpp"
#include "core/indicators/candlestick/spinning_top.hpp"
#include "core/indicators/candlestick/stalled_pattern.hpp"
#include "core/indicators/candlestick/stick_sandwich.hpp"
#include "core/indicators/candlestick/takuri.hpp"
#include "core/indicators/candlestick/tasuki_gap.hpp"
#include "core/indicators/candlestick/three_inside.hpp"
#include "core/indicators/candlestick/three_line_strike.hpp"
#include "core/indicators/candlestick/three_outside.hpp"
#include "core/indicators/candlestick/three_soldiers_or_crows.hpp"
#include "core/indicators/candlestick/three_stars_in_south.hpp"
#include "core/indicators/candlestick/thrusting.hpp"
#include "core/indicators/candlestick/tower_top_bottom.hpp"
#include "core/indicators/candlestick/tristar.hpp"
#include "core/indicators/candlestick/tweezer.hpp"
#include "core/indicators/candlestick/two_crows.hpp"
#include "core/indicators/candlestick/unique_three_river.hpp"
#include "core/indicators/candlestick/upside_gap_three_methods.hpp"
#include "core/indicators/candlestick/upside_gap_two_crows.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// The frame of every pattern here: a candle per update, the four price
// columns per batch, each row checked as a candle.
template <class S>
struct Pattern {
    using State = S;
    using Inputs = Candles<"open", "high", "low", "close">;
};

// Doji alone takes a parameter: `signed` (a bool, never an int) picks the
// reading by the body's place in the range.
struct DojiClass : Pattern<core::Doji> {
    using Params = py::Params<boolean>;
    // `is_signed` is listed under methods, not getters, so Python calls it as `d.is_signed()` and
    // does not read it as an attribute. The lambda captures nothing and takes the state by const
    // reference, so asking for the flag cannot alter the pattern's progress. The default of False
    // in the signature belongs to the one boolean in `Params`.
    static constexpr Options options{
        .signature = "Doji(signed=False)",
        .methods = std::tuple{reader("is_signed", [](const core::Doji& s) { return s.is_signed(); })},
    };
};
BRENZO_CLASS(DojiClass)

struct MarubozuClass : Pattern<core::Marubozu> {
    // The plain form that the patterns below repeat: the base supplies the state type and the four
    // price inputs, no `Params` is defined, and the signature has empty parentheses. To add a
    // pattern, include its header, derive from `Pattern` with the core type, set the signature and
    // register the struct.
    static constexpr Options options{
        .signature = "Marubozu()",
    };
};
BRENZO_CLASS(MarubozuClass)

struct OpeningMarubozuClass : Pattern<core::OpeningMarubozu> {
    // Wraps a core type of its own, not a mode of `Marubozu`; the same holds for `ClosingMarubozu`
    // below, so each of the three keeps separate state.
    static constexpr Options options{
        .signature = "OpeningMarubozu()",
    };
};
BRENZO_CLASS(OpeningMarubozuClass)

struct ClosingMarubozuClass : Pattern<core::ClosingMarubozu> {
    static constexpr Options options{
        .signature = "ClosingMarubozu()",
    };
};
BRENZO_CLASS(ClosingMarubozuClass)

struct BeltHoldClass : Pattern<core::BeltHold> {
    static constexpr Options options{
        .signature = "BeltHold()",
    };
};
BRENZO_CLASS(BeltHoldClass)

struct LongLineClass : Pattern<core::LongLine> {
    static constexpr Options options{
        .signature = "LongLine()",
    };
};
BRENZO_CLASS(LongLineClass)

struct ShortLineClass : Pattern<core::ShortLine> {
    static constexpr Options options{
        .signature = "ShortLine()",
    };
};
BRENZO_CLASS(ShortLineClass)

struct DragonflyDojiClass : Pattern<core::DragonflyDoji> {
    // A class apart from `Doji`: it defines no `Params`, so the `signed` argument and the
    // `is_signed` method are not offered here. The gravestone, long-legged and rickshaw classes
    // follow the same form.
    static constexpr Options options{
        .signature = "DragonflyDoji()",
    };
};
BRENZO_CLASS(DragonflyDojiClass)

struct GravestoneDojiClass : Pattern<core::GravestoneDoji> {
    static constexpr Options options{
        .signature = "GravestoneDoji()",
    };
};
BRENZO_CLASS(GravestoneDojiClass)

struct LongLeggedDojiClass : Pattern<core::LongLeggedDoji> {
    static constexpr Options options{
        .signature = "LongLeggedDoji()",
    };
};
BRENZO_CLASS(LongLeggedDojiClass)

struct RickshawManClass : Pattern<core::RickshawMan> {
    static constexpr Options options{
        .signature = "RickshawMan()",
    };
};
BRENZO_CLASS(RickshawManClass)

struct TakuriClass : Pattern<core::Takuri> {
    static constexpr Options options{
        .signature = "Takuri()",
    };
};
BRENZO_CLASS(TakuriClass)

struct SpinningTopClass : Pattern<core::SpinningTop> {
    static constexpr Options options{
        .signature = "SpinningTop()",
    };
};
BRENZO_CLASS(SpinningTopClass)

struct HighWaveClass : Pattern<core::HighWave> {
    static constexpr Options options{
        .signature = "HighWave()",
    };
};
BRENZO_CLASS(HighWaveClass)

struct HammerClass : Pattern<core::Hammer> {
    // This and the next three classes share the same frame and differ only in core type and
    // signature, so any difference in their results comes from the core.
    static constexpr Options options{
        .signature = "Hammer()",
    };
};
BRENZO_CLASS(HammerClass)

struct HangingManClass : Pattern<core::HangingMan> {
    static constexpr Options options{
        .signature = "HangingMan()",
    };
};
BRENZO_CLASS(HangingManClass)

struct InvertedHammerClass : Pattern<core::InvertedHammer> {
    static constexpr Options options{
        .signature = "InvertedHammer()",
    };
};
BRENZO_CLASS(InvertedHammerClass)

struct ShootingStarClass : Pattern<core::ShootingStar> {
    static constexpr Options options{
        .signature = "ShootingStar()",
    };
};
BRENZO_CLASS(ShootingStarClass)

struct EngulfingClass : Pattern<core::Engulfing> {
    static constexpr Options options{
        .signature = "Engulfing()",
    };
};
BRENZO_CLASS(EngulfingClass)

struct HaramiClass : Pattern<core::Harami> {
    static constexpr Options options{
        .signature = "Harami()",
    };
};
BRENZO_CLASS(HaramiClass)

struct HaramiCrossClass : Pattern<core::HaramiCross> {
    // Registered independently of `Harami`, with its own state; feeding one object does not
    // advance the other.
    static constexpr Options options{
        .signature = "HaramiCross()",
    };
};
BRENZO_CLASS(HaramiCrossClass)

struct HomingPigeonClass : Pattern<core::HomingPigeon> {
    static constexpr Options options{
        .signature = "HomingPigeon()",
    };
};
BRENZO_CLASS(HomingPigeonClass)

struct DojiStarClass : Pattern<core::DojiStar> {
    // Takes no arguments, unlike `Doji`, and its state is a separate core type.
    static constexpr Options options{
        .signature = "DojiStar()",
    };
};
BRENZO_CLASS(DojiStarClass)

struct KickingClass : Pattern<core::Kicking> {
    static constexpr Options options{
        .signature = "Kicking()",
    };
};
BRENZO_CLASS(KickingClass)

struct KickingByLengthClass : Pattern<core::KickingByLength> {
    // A second class and not an option of `Kicking`, so a caller picks the rule by picking the
    // class.
    static constexpr Options options{
        .signature = "KickingByLength()",
    };
};
BRENZO_CLASS(KickingByLengthClass)

struct TweezerClass : Pattern<core::Tweezer> {
    static constexpr Options options{
        .signature = "Tweezer()",
    };
};
BRENZO_CLASS(TweezerClass)

struct MatchingLowClass : Pattern<core::MatchingLow> {
    static constexpr Options options{
        .signature = "MatchingLow()",
    };
};
BRENZO_CLASS(MatchingLowClass)

struct CounterattackClass : Pattern<core::Counterattack> {
    static constexpr Options options{
        .signature = "Counterattack()",
    };
};
BRENZO_CLASS(CounterattackClass)

struct SeparatingLinesClass : Pattern<core::SeparatingLines> {
    static constexpr Options options{
        .signature = "SeparatingLines()",
    };
};
BRENZO_CLASS(SeparatingLinesClass)

struct PiercingDarkCloudClass : Pattern<core::PiercingDarkCloud> {
    // One class with one state stands for this pattern; there is no argument to select a
    // direction.
    static constexpr Options options{
        .signature = "PiercingDarkCloud()",
    };
};
BRENZO_CLASS(PiercingDarkCloudClass)

struct OnNeckClass : Pattern<core::OnNeck> {
    // The next three classes, `OnNeck`, `InNeck` and `Thrusting`, have the same inputs and no
    // arguments. The core type given to `Pattern` is what tells them apart, so it must agree with
    // the name in the signature.
    static constexpr Options options{
        .signature = "OnNeck()",
    };
};
BRENZO_CLASS(OnNeckClass)

struct InNeckClass : Pattern<core::InNeck> {
    static constexpr Options options{
        .signature = "InNeck()",
    };
};
BRENZO_CLASS(InNeckClass)

struct ThrustingClass : Pattern<core::Thrusting> {
    static constexpr Options options{
        .signature = "Thrusting()",
    };
};
BRENZO_CLASS(ThrustingClass)

struct MorningEveningStarClass : Pattern<core::MorningEveningStar> {
    // Exposed as a single class, while the doji forms that follow are split into an evening class
    // and a morning class with separate states.
    static constexpr Options options{
        .signature = "MorningEveningStar()",
    };
};
BRENZO_CLASS(MorningEveningStarClass)

struct EveningDojiStarClass : Pattern<core::EveningDojiStar> {
    // The opposite number of `MorningDojiStar`; a caller who wants both has to feed each candle to
    // both objects.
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
    // Covers its pattern with one class and no arguments; `IdenticalThreeCrows` below is a further
    // class with its own core type, not a stricter setting of this one.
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
    // Easily mixed up with `TwoCrows` just above: the core types differ, and both names must stay
    // matched with their own signature.
    static constexpr Options options{
        .signature = "UpsideGapTwoCrows()",
    };
};
BRENZO_CLASS(UpsideGapTwoCrowsClass)

struct ThreeInsideClass : Pattern<core::ThreeInside> {
    // Multi-candle patterns need no extra declaration here. The frame passes one candle per
    // update, and whatever has to be remembered from earlier candles is held by the core state.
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
    // Has a counterpart in `DownsideGapThreeMethods`, which is a separate class with separate
    // state.
    static constexpr Options options{
        .signature = "UpsideGapThreeMethods()",
    };
};
BRENZO_CLASS(UpsideGapThreeMethodsClass)

struct DownsideGapThreeMethodsClass : Pattern<core::DownsideGapThreeMethods> {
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
    // Kept apart from `FallingThreeMethods` in the same way as the upside and downside gap
    // classes, so each object follows one core type.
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
    // `HikkakeModified` below is another class over another core type; switching between the two
    // means building a new object, with none of the earlier candles carried over.
    static constexpr Options options{
        .signature = "Hikkake()",
    };
};
BRENZO_CLASS(HikkakeClass)

struct HikkakeModifiedClass : Pattern<core::HikkakeModified> {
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
    using Inputs = Hlc;
};

struct FryPanBottomClass : Formation<core::FryPanBottom> {
    // The signature gives the usize from `Formation` its Python name and its default of 9.
    // `repr_style` is repeated in each of the three formations because the base template holds
    // types only, with no options to inherit.
    static constexpr Options options{
        .signature = "FryPanBottom(period=9)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(FryPanBottomClass)

struct DumplingTopClass : Formation<core::DumplingTop> {
    // Uses the same argument name and default as `FryPanBottom`, but the two are written out
    // separately, so a change to one does not reach the other.
    static constexpr Options options{
        .signature = "DumplingTop(period=9)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(DumplingTopClass)

struct NewPriceLinesClass : Formation<core::NewPriceLines> {
    // The argument here is called `count`, not `period`, and defaults to 5 instead of 9. It still
    // fills the one usize that `Formation` declares, so only the signature string carries the
    // difference.
    static constexpr Options options{
        .signature = "NewPriceLines(count=5)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(NewPriceLinesClass)

}  // namespace brenzo::py
