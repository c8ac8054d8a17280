// Python classes of the market-breadth measures: one cross-section of the
// market's members per tick, read by the frame's cross-section converter.
#include <cstddef>

#include "core/indicators/breadth/absolute_breadth_index.hpp"
#include "core/indicators/breadth/ad_volume_line.hpp"
#include "core/indicators/breadth/advance_decline.hpp"
#include "core/indicators/breadth/advance_decline_ratio.hpp"
#include "core/indicators/breadth/breadth_thrust.hpp"
#include "core/indicators/breadth/bullish_percent_index.hpp"
#include "core/indicators/breadth/cumulative_volume_index.hpp"
#include "core/indicators/breadth/high_low_index.hpp"
#include "core/indicators/breadth/mcclellan_oscillator.hpp"
#include "core/indicators/breadth/mcclellan_summation_index.hpp"
#include "core/indicators/breadth/new_highs_new_lows.hpp"
#include "core/indicators/breadth/percent_above_ma.hpp"
#include "core/indicators/breadth/tick_index.hpp"
#include "core/indicators/breadth/trin.hpp"
#include "core/indicators/breadth/up_down_volume_ratio.hpp"
#include "frame/cross_section.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// Binds the market-breadth measures to Python, one small struct per core type, with the
// computation left to the core. `BreadthClass` supplies what the classes have in common, so a
// struct adds little more than its constructor signature, passed through `declare`. Two measures
// also name a member flag as a second template argument, and two others take a period and
// therefore define `Params`. Each struct is registered by the `BRENZO_CLASS` line that follows it.
struct AdvanceDeclineClass : BreadthClass<core::AdvanceDecline> {
    static constexpr auto options = declare("AdvanceDecline()");
};
BRENZO_CLASS(AdvanceDeclineClass)

struct AdVolumeLineClass : BreadthClass<core::AdVolumeLine> {
    static constexpr auto options = declare("AdVolumeLine()");
};
BRENZO_CLASS(AdVolumeLineClass)

struct CumulativeVolumeIndexClass : BreadthClass<core::CumulativeVolumeIndex> {
    static constexpr auto options = declare("CumulativeVolumeIndex()");
};
BRENZO_CLASS(CumulativeVolumeIndexClass)

struct TickIndexClass : BreadthClass<core::TickIndex> {
    static constexpr auto options = declare("TickIndex()");
};
BRENZO_CLASS(TickIndexClass)

struct NewHighsNewLowsClass : BreadthClass<core::NewHighsNewLows> {
    static constexpr auto options = declare("NewHighsNewLows()");
};
BRENZO_CLASS(NewHighsNewLowsClass)

struct AbsoluteBreadthIndexClass : BreadthClass<core::AbsoluteBreadthIndex> {
    static constexpr auto options = declare("AbsoluteBreadthIndex()");
};
BRENZO_CLASS(AbsoluteBreadthIndexClass)

struct AdvanceDeclineRatioClass : BreadthClass<core::AdvanceDeclineRatio> {
    static constexpr auto options = declare("AdvanceDeclineRatio()");
};
BRENZO_CLASS(AdvanceDeclineRatioClass)

struct TrinClass : BreadthClass<core::Trin> {
    static constexpr auto options = declare("Trin()");
};
BRENZO_CLASS(TrinClass)

struct UpDownVolumeRatioClass : BreadthClass<core::UpDownVolumeRatio> {
    static constexpr auto options = declare("UpDownVolumeRatio()");
};
BRENZO_CLASS(UpDownVolumeRatioClass)

struct McClellanOscillatorClass : BreadthClass<core::McClellanOscillator> {
    static constexpr auto options = declare("McClellanOscillator()");
};
BRENZO_CLASS(McClellanOscillatorClass)

struct McClellanSummationIndexClass : BreadthClass<core::McClellanSummationIndex> {
    static constexpr auto options = declare("McClellanSummationIndex()");
};
BRENZO_CLASS(McClellanSummationIndexClass)

struct PercentAboveMaClass : BreadthClass<core::PercentAboveMa, core::MemberFlag::AboveMa> {
    // The flag `AboveMa` in the base's argument list ties this measure to one particular
    // per-member flag. It has to suit the core type beside it, as the two are chosen separately.
    static constexpr auto options = declare("PercentAboveMa()");
};
BRENZO_CLASS(PercentAboveMaClass)

struct BullishPercentIndexClass : BreadthClass<core::BullishPercentIndex, core::MemberFlag::OnBuySignal> {
    // Built like `PercentAboveMa` but with the flag `OnBuySignal`; copying one struct to make
    // another means changing the core type and the flag together.
    static constexpr auto options = declare("BullishPercentIndex()");
};
BRENZO_CLASS(BullishPercentIndexClass)

struct BreadthThrustClass : BreadthClass<core::BreadthThrust> {
    using Params = py::Params<usize>;
    // `period` has no default, so the caller must give it. The single usize in `Params` stands for
    // this argument, and the two have to change together.
    static constexpr auto options = declare("BreadthThrust(period)");
};
BRENZO_CLASS(BreadthThrustClass)

struct HighLowIndexClass : BreadthClass<core::HighLowIndex> {
    using Params = py::Params<usize>;
    // Takes a required integer period in the same way as `BreadthThrust`; the `Params` alias in
    // the struct hides any alias of that name in the base.
    static constexpr auto options = declare("HighLowIndex(period)");
};
BRENZO_CLASS(HighLowIndexClass)

}  // namespace brenzo::py
