// Python classes of the derivatives measures: funding rates, basis and
// premium ratios, positioning ratios and open interest. Their batch columns
// are read element by element (never in place), except EstimatedLeverageRatio's.
#include "core/indicators/calendar_spread.hpp"
#include "core/indicators/estimated_leverage_ratio.hpp"
#include "core/indicators/funding_basis.hpp"
#include "core/indicators/funding_implied_apr.hpp"
#include "core/indicators/funding_rate.hpp"
#include "core/indicators/funding_rate_mean.hpp"
#include "core/indicators/funding_rate_z_score.hpp"
#include "core/indicators/liquidation_features.hpp"
#include "core/indicators/long_short_ratio.hpp"
#include "core/indicators/oi_price_divergence.hpp"
#include "core/indicators/oi_to_volume_ratio.hpp"
#include "core/indicators/oi_weighted.hpp"
#include "core/indicators/open_interest_delta.hpp"
#include "core/indicators/open_interest_momentum.hpp"
#include "core/indicators/perpetual_premium_index.hpp"
#include "core/indicators/taker_buy_sell_ratio.hpp"
#include "core/indicators/term_structure_basis.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using TwoFloats = Params<f64, f64>;

// ---- funding rates ----

using FundingRates = Elements<Params<f64>, "funding_rate">;

struct FundingRateClass {
    using State = core::FundingRate;
    static constexpr const char* signature = "FundingRate()";
    using Inputs = FundingRates;
};
BRENZO_CLASS(FundingRateClass)

struct FundingImpliedAprClass {
    using State = core::FundingImpliedApr;
    static constexpr const char* signature = "FundingImpliedApr(intervals_per_year)";
    using Params = py::Params<f64>;
    using Inputs = FundingRates;
};
BRENZO_CLASS(FundingImpliedAprClass)

struct FundingRateMeanClass {
    using State = core::FundingRateMean;
    static constexpr const char* signature = "FundingRateMean(window)";
    using Params = py::Params<usize>;
    using Inputs = FundingRates;
};
BRENZO_CLASS(FundingRateMeanClass)

struct FundingRateZScoreClass {
    using State = core::FundingRateZScore;
    static constexpr const char* signature = "FundingRateZScore(window)";
    using Params = py::Params<usize>;
    using Inputs = FundingRates;
};
BRENZO_CLASS(FundingRateZScoreClass)

// ---- basis and premium ----

struct FundingBasisClass {
    using State = core::FundingBasis;
    static constexpr const char* signature = "FundingBasis()";
    using Inputs = Elements<TwoFloats, "mark_price", "index_price">;
};
BRENZO_CLASS(FundingBasisClass)

struct PerpetualPremiumIndexClass {
    using State = core::PerpetualPremiumIndex;
    static constexpr const char* signature = "PerpetualPremiumIndex()";
    using Inputs = Elements<TwoFloats, "mark_price", "index_price">;
};
BRENZO_CLASS(PerpetualPremiumIndexClass)

struct TermStructureBasisClass {
    using State = core::TermStructureBasis;
    static constexpr const char* signature = "TermStructureBasis()";
    using Inputs = Elements<TwoFloats, "futures_price", "index_price">;
};
BRENZO_CLASS(TermStructureBasisClass)

struct CalendarSpreadClass {
    using State = core::CalendarSpread;
    static constexpr const char* signature = "CalendarSpread()";
    using Inputs = Elements<TwoFloats, "futures_price", "mark_price">;
};
BRENZO_CLASS(CalendarSpreadClass)

// ---- positioning ----

struct LongShortRatioClass {
    using State = core::LongShortRatio;
    static constexpr const char* signature = "LongShortRatio()";
    using Inputs = Elements<TwoFloats, "long_size", "short_size">;
};
BRENZO_CLASS(LongShortRatioClass)

struct TakerBuySellRatioClass {
    using State = core::TakerBuySellRatio;
    static constexpr const char* signature = "TakerBuySellRatio()";
    using Inputs = Elements<TwoFloats, "taker_buy_volume", "taker_sell_volume">;
};
BRENZO_CLASS(TakerBuySellRatioClass)

struct LiquidationFeaturesClass {
    using State = core::LiquidationFeatures;
    static constexpr const char* signature = "LiquidationFeatures()";
    using Inputs = Elements<TwoFloats, "long_liquidation", "short_liquidation">;
    static constexpr const char* update_doc = "Returns (long, short, net, total, imbalance).";
};
BRENZO_CLASS(LiquidationFeaturesClass)

// Non-finite pairs are ignored like a value series' inputs; the columns go
// through the column reader.
struct EstimatedLeverageRatioClass {
    using State = core::EstimatedLeverageRatio;
    static constexpr const char* signature = "EstimatedLeverageRatio()";
    using Inputs = Zip<"open_interest", "exchange_reserve">;
    static constexpr const char* batch_doc =
        "Batch over two equally-sized series: `open_interest` and `exchange_reserve`.";
};
BRENZO_CLASS(EstimatedLeverageRatioClass)

struct OiToVolumeRatioClass {
    using State = core::OiToVolumeRatio;
    static constexpr const char* signature = "OiToVolumeRatio()";
    using Inputs = Elements<Params<f64, f64, f64>, "open_interest", "taker_buy_volume", "taker_sell_volume">;
};
BRENZO_CLASS(OiToVolumeRatioClass)

// ---- open interest ----

using OpenInterest = Elements<Params<f64>, "open_interest">;

struct OpenInterestDeltaClass {
    using State = core::OpenInterestDelta;
    static constexpr const char* signature = "OpenInterestDelta()";
    using Inputs = OpenInterest;
};
BRENZO_CLASS(OpenInterestDeltaClass)

struct OIWeightedClass {
    using State = core::OIWeighted;
    static constexpr const char* signature = "OIWeighted()";
    using Inputs = Elements<TwoFloats, "mark_price", "open_interest">;
};
BRENZO_CLASS(OIWeightedClass)

struct OpenInterestMomentumClass {
    using State = core::OpenInterestMomentum;
    static constexpr const char* signature = "OpenInterestMomentum(period)";
    using Params = py::Params<usize>;
    using Inputs = OpenInterest;
};
BRENZO_CLASS(OpenInterestMomentumClass)

struct OIPriceDivergenceClass {
    using State = core::OIPriceDivergence;
    static constexpr const char* signature = "OIPriceDivergence(window)";
    using Params = py::Params<usize>;
    using Inputs = Elements<TwoFloats, "open_interest", "mark_price">;
};
BRENZO_CLASS(OIPriceDivergenceClass)

}  // namespace brenzo::py
