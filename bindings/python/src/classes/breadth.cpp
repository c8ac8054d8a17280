// Python classes of the market-breadth measures: one cross-section of the
// market's members per tick, read by the frame's cross-section converter.
#include <cstddef>

#include "core/indicators/absolute_breadth_index.hpp"
#include "core/indicators/ad_volume_line.hpp"
#include "core/indicators/advance_decline.hpp"
#include "core/indicators/advance_decline_ratio.hpp"
#include "core/indicators/breadth_thrust.hpp"
#include "core/indicators/bullish_percent_index.hpp"
#include "core/indicators/cumulative_volume_index.hpp"
#include "core/indicators/high_low_index.hpp"
#include "core/indicators/mcclellan_oscillator.hpp"
#include "core/indicators/mcclellan_summation_index.hpp"
#include "core/indicators/new_highs_new_lows.hpp"
#include "core/indicators/percent_above_ma.hpp"
#include "core/indicators/tick_index.hpp"
#include "core/indicators/trin.hpp"
#include "core/indicators/up_down_volume_ratio.hpp"
#include "frame/cross_section.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

struct AdvanceDeclineClass : BreadthClass<core::AdvanceDecline> {
    static constexpr const char* signature = "AdvanceDecline()";
};
BRENZO_CLASS(AdvanceDeclineClass)

struct AdVolumeLineClass : BreadthClass<core::AdVolumeLine> {
    static constexpr const char* signature = "AdVolumeLine()";
};
BRENZO_CLASS(AdVolumeLineClass)

struct CumulativeVolumeIndexClass : BreadthClass<core::CumulativeVolumeIndex> {
    static constexpr const char* signature = "CumulativeVolumeIndex()";
};
BRENZO_CLASS(CumulativeVolumeIndexClass)

struct TickIndexClass : BreadthClass<core::TickIndex> {
    static constexpr const char* signature = "TickIndex()";
};
BRENZO_CLASS(TickIndexClass)

struct NewHighsNewLowsClass : BreadthClass<core::NewHighsNewLows> {
    static constexpr const char* signature = "NewHighsNewLows()";
};
BRENZO_CLASS(NewHighsNewLowsClass)

struct AbsoluteBreadthIndexClass : BreadthClass<core::AbsoluteBreadthIndex> {
    static constexpr const char* signature = "AbsoluteBreadthIndex()";
};
BRENZO_CLASS(AbsoluteBreadthIndexClass)

struct AdvanceDeclineRatioClass : BreadthClass<core::AdvanceDeclineRatio> {
    static constexpr const char* signature = "AdvanceDeclineRatio()";
};
BRENZO_CLASS(AdvanceDeclineRatioClass)

struct TrinClass : BreadthClass<core::Trin> {
    static constexpr const char* signature = "Trin()";
};
BRENZO_CLASS(TrinClass)

struct UpDownVolumeRatioClass : BreadthClass<core::UpDownVolumeRatio> {
    static constexpr const char* signature = "UpDownVolumeRatio()";
};
BRENZO_CLASS(UpDownVolumeRatioClass)

struct McClellanOscillatorClass : BreadthClass<core::McClellanOscillator> {
    static constexpr const char* signature = "McClellanOscillator()";
};
BRENZO_CLASS(McClellanOscillatorClass)

struct McClellanSummationIndexClass : BreadthClass<core::McClellanSummationIndex> {
    static constexpr const char* signature = "McClellanSummationIndex()";
};
BRENZO_CLASS(McClellanSummationIndexClass)

struct PercentAboveMaClass : BreadthClass<core::PercentAboveMa, core::MemberFlag::AboveMa> {
    static constexpr const char* signature = "PercentAboveMa()";
};
BRENZO_CLASS(PercentAboveMaClass)

struct BullishPercentIndexClass : BreadthClass<core::BullishPercentIndex, core::MemberFlag::OnBuySignal> {
    static constexpr const char* signature = "BullishPercentIndex()";
};
BRENZO_CLASS(BullishPercentIndexClass)

struct BreadthThrustClass : BreadthClass<core::BreadthThrust> {
    static constexpr const char* signature = "BreadthThrust(period)";
    using Params = py::Params<usize>;
};
BRENZO_CLASS(BreadthThrustClass)

struct HighLowIndexClass : BreadthClass<core::HighLowIndex> {
    static constexpr const char* signature = "HighLowIndex(period)";
    using Params = py::Params<usize>;
};
BRENZO_CLASS(HighLowIndexClass)

}  // namespace brenzo::py
