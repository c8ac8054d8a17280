// Python classes of the candlestick patterns of one and two bars, and of the
// long and short lines that judge a candle against the five before it.
#include "core/indicators/belt_hold.hpp"
#include "core/indicators/closing_marubozu.hpp"
#include "core/indicators/counterattack.hpp"
#include "core/indicators/doji.hpp"
#include "core/indicators/doji_star.hpp"
#include "core/indicators/dragonfly_doji.hpp"
#include "core/indicators/engulfing.hpp"
#include "core/indicators/gravestone_doji.hpp"
#include "core/indicators/hammer.hpp"
#include "core/indicators/hanging_man.hpp"
#include "core/indicators/harami.hpp"
#include "core/indicators/harami_cross.hpp"
#include "core/indicators/high_wave.hpp"
#include "core/indicators/homing_pigeon.hpp"
#include "core/indicators/in_neck.hpp"
#include "core/indicators/inverted_hammer.hpp"
#include "core/indicators/kicking.hpp"
#include "core/indicators/kicking_by_length.hpp"
#include "core/indicators/long_legged_doji.hpp"
#include "core/indicators/long_line.hpp"
#include "core/indicators/marubozu.hpp"
#include "core/indicators/matching_low.hpp"
#include "core/indicators/on_neck.hpp"
#include "core/indicators/opening_marubozu.hpp"
#include "core/indicators/piercing_dark_cloud.hpp"
#include "core/indicators/rickshaw_man.hpp"
#include "core/indicators/separating_lines.hpp"
#include "core/indicators/shooting_star.hpp"
#include "core/indicators/short_line.hpp"
#include "core/indicators/spinning_top.hpp"
#include "core/indicators/takuri.hpp"
#include "core/indicators/thrusting.hpp"
#include "core/indicators/tweezer.hpp"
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
    // The one argument in the signature has to match the one type in Params<boolean>. The lambda
    // takes the state by const reference, so asking for `is_signed` cannot change it, and it
    // captures nothing, which lets it be part of a constexpr object.
    static constexpr Options options{
        .signature = "Doji(signed=False)",
        .methods = std::tuple{reader("is_signed", [](const core::Doji& s) { return s.is_signed(); })},
    };
};
BRENZO_CLASS(DojiClass)

struct MarubozuClass : Pattern<core::Marubozu> {
    // Unlike DojiClass, this struct adds neither Params nor methods to Pattern, and the ones after
    // it follow the same form: the core type in the base, the Python text in options.
    static constexpr Options options{
        .signature = "Marubozu()",
    };
};
BRENZO_CLASS(MarubozuClass)

struct OpeningMarubozuClass : Pattern<core::OpeningMarubozu> {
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
    // In a batch counted from row 0, row 5 is the first with five candles before it; rows 0 to 4
    // have fewer. A streaming caller meets the same limit on a new object, where the sixth candle
    // is the first with five behind it.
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
    // The `signed` switch of Doji has no counterpart here: with no Params in this struct or in
    // Pattern, a call such as DragonflyDoji(signed=True) has nowhere to put the value.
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
    // In charting, a hammer and a hanging man share one candle shape and differ by the trend that
    // leads up to it. The binding has no trend argument, and its inputs are the four prices, so
    // any reading of the trend has to come from the candles themselves.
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
    // The inverted hammer and the shooting star are another pair of like shape, again bound as two
    // types with separate state.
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
    // Engulfing compares two neighbouring candles while an update brings one, so the order of the
    // updates matters and a gap in the feed would pair candles that were not neighbours. A single
    // candle, or the first row of a batch, has no partner yet.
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
    // A class of its own and not a stricter setting of Harami: to watch both, a caller has to
    // update two objects with the same candle.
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
    // Differs from KickingClass in its core type and its Python name; the inputs are the same, so
    // a caller can switch between the two without changing the data passed in.
    static constexpr Options options{
        .signature = "KickingByLength()",
    };
};
BRENZO_CLASS(KickingByLengthClass)

struct TweezerClass : Pattern<core::Tweezer> {
    // There is no argument for how close two prices must be to count as equal. Whatever rule core
    // applies, a Python caller cannot set it.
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
    // One class with a joint name for the piercing line and the dark cloud cover, so one object
    // and one feed serve both.
    static constexpr Options options{
        .signature = "PiercingDarkCloud()",
    };
};
BRENZO_CLASS(PiercingDarkCloudClass)

struct OnNeckClass : Pattern<core::OnNeck> {
    // By charting convention the on-neck, in-neck, thrusting and piercing patterns differ in how
    // far the second close climbs into the first candle's body. After a fall from 20 to 10 the
    // body's middle is 15, so a second close of 13 leans to thrusting and one of 16 to piercing.
    // The exact limits belong to each core type, and changing one of them does not move the
    // others.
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
// A further pattern needs the same three steps as those above: the include of its core header, a
// struct derived from Pattern, and this macro with the struct's name.
BRENZO_CLASS(ThrustingClass)

}  // namespace brenzo::py
