// Python classes of the derivatives measures: funding rates, basis and
// premium ratios, positioning ratios and open interest. Their batch columns
// are read element by element (never in place), except EstimatedLeverageRatio's.
#include "core/indicators/derivatives/calendar_spread.hpp"
#include "core/indicators/derivatives/estimated_leverage_ratio.hpp"
#include "core/indicators/derivatives/funding_basis.hpp"
#include "core/indicators/derivatives/funding_implied_apr.hpp"
#include "core/indicators/derivatives/funding_rate.hpp"
#include "core/indicators/derivatives/funding_rate_mean.hpp"
#include "core/indicators/derivatives/funding_rate_z_score.hpp"
#include "core/indicators/derivatives/liquidation_features.hpp"
#include "core/indicators/derivatives/long_short_ratio.hpp"
#include "core/indicators/derivatives/oi_price_divergence.hpp"
#include "core/indicators/derivatives/oi_to_volume_ratio.hpp"
#include "core/indicators/derivatives/oi_weighted.hpp"
#include "core/indicators/derivatives/open_interest_delta.hpp"
#include "core/indicators/derivatives/open_interest_momentum.hpp"
#include "core/indicators/derivatives/perpetual_premium_index.hpp"
#include "core/indicators/derivatives/taker_buy_sell_ratio.hpp"
#include "core/indicators/derivatives/term_structure_basis.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

using TwoFloats = Params<f64, f64>;

// ---- funding rates ----

using FundingRates = Elements<Params<f64>, "funding_rate">;

// Describes the derivatives measures to the binding frame, one small struct per measure. Each
// names the core state that does the calculation, the constructor arguments if it takes some, and
// the input columns; BRENZO_CLASS then registers the struct. No arithmetic happens here. The
// column names serve as the link between Python arguments and the core's inputs, and since the
// values are plain floats, their order is what tells them apart. Measures with the same single
// input share an alias, so changing the alias changes all of them.
struct FundingRateClass {
    using State = core::FundingRate;
    using Inputs = FundingRates;
    static constexpr Options options{
        .signature = "FundingRate()",
    };
};
BRENZO_CLASS(FundingRateClass)

struct FundingImpliedAprClass {
    using State = core::FundingImpliedApr;
    using Params = py::Params<f64>;
    using Inputs = FundingRates;
    // The count is a float and has no default, so the caller must state it. With funding paid
    // every eight hours it would be 3 x 365 = 1095.
    static constexpr Options options{
        .signature = "FundingImpliedApr(intervals_per_year)",
    };
};
BRENZO_CLASS(FundingImpliedAprClass)

struct FundingRateMeanClass {
    using State = core::FundingRateMean;
    using Params = py::Params<usize>;
    using Inputs = FundingRates;
    // Params lists the kinds in the order of the names in the signature, so the two are edited
    // together. The window has no default.
    static constexpr Options options{
        .signature = "FundingRateMean(window)",
    };
};
BRENZO_CLASS(FundingRateMeanClass)

struct FundingRateZScoreClass {
    using State = core::FundingRateZScore;
    using Params = py::Params<usize>;
    using Inputs = FundingRates;
    // Takes the same single column and window argument as FundingRateMean; only the core state
    // behind it differs.
    static constexpr Options options{
        .signature = "FundingRateZScore(window)",
    };
};
BRENZO_CLASS(FundingRateZScoreClass)

// ---- basis and premium ----

struct FundingBasisClass {
    using State = core::FundingBasis;
    using Inputs = Elements<TwoFloats, "mark_price", "index_price">;
    // Without a Params alias the constructor takes no arguments, which the empty parentheses of
    // the signature repeat.
    static constexpr Options options{
        .signature = "FundingBasis()",
    };
};
BRENZO_CLASS(FundingBasisClass)

struct PerpetualPremiumIndexClass {
    using State = core::PerpetualPremiumIndex;
    using Inputs = Elements<TwoFloats, "mark_price", "index_price">;
    // The inputs are the same pair in the same order as for FundingBasis, so one set of columns
    // can feed both.
    static constexpr Options options{
        .signature = "PerpetualPremiumIndex()",
    };
};
BRENZO_CLASS(PerpetualPremiumIndexClass)

struct TermStructureBasisClass {
    using State = core::TermStructureBasis;
    using Inputs = Elements<TwoFloats, "futures_price", "index_price">;
    // The first column is the futures price here, not the mark price that the two measures above
    // start with.
    static constexpr Options options{
        .signature = "TermStructureBasis()",
    };
};
BRENZO_CLASS(TermStructureBasisClass)

struct CalendarSpreadClass {
    using State = core::CalendarSpread;
    using Inputs = Elements<TwoFloats, "futures_price", "mark_price">;
    // The second column is the mark price, where TermStructureBasis takes the index price. Both
    // are floats, so passing the wrong series raises no type error.
    static constexpr Options options{
        .signature = "CalendarSpread()",
    };
};
BRENZO_CLASS(CalendarSpreadClass)

// ---- positioning ----

struct LongShortRatioClass {
    using State = core::LongShortRatio;
    using Inputs = Elements<TwoFloats, "long_size", "short_size">;
    // Long comes before short. Swapped columns would convert just as well and silently give a
    // result for the opposite side.
    static constexpr Options options{
        .signature = "LongShortRatio()",
    };
};
BRENZO_CLASS(LongShortRatioClass)

struct TakerBuySellRatioClass {
    using State = core::TakerBuySellRatio;
    using Inputs = Elements<TwoFloats, "taker_buy_volume", "taker_sell_volume">;
    static constexpr Options options{
        .signature = "TakerBuySellRatio()",
    };
};
BRENZO_CLASS(TakerBuySellRatioClass)

struct LiquidationFeaturesClass {
    using State = core::LiquidationFeatures;
    using Inputs = Elements<TwoFloats, "long_liquidation", "short_liquidation">;
    // One update yields five values, so the doc text spells out their order; it has to follow the
    // core's output if that changes.
    static constexpr Options options{
        .signature = "LiquidationFeatures()",
        .update_doc = "Returns (long, short, net, total, imbalance).",
    };
};
BRENZO_CLASS(LiquidationFeaturesClass)

// Non-finite pairs are ignored like a value series' inputs; the columns go
// through the column reader.
struct EstimatedLeverageRatioClass {
    using State = core::EstimatedLeverageRatio;
    using Inputs = Zip<"open_interest", "exchange_reserve">;
    // Zip is given column names alone, with no element kinds as Elements has. The batch doc
    // repeats the names in the same order and must be kept in step by hand.
    static constexpr Options options{
        .signature = "EstimatedLeverageRatio()",
        .batch_doc = "Batch over two equally-sized series: `open_interest` and `exchange_reserve`.",
    };
};
BRENZO_CLASS(EstimatedLeverageRatioClass)

struct OiToVolumeRatioClass {
    using State = core::OiToVolumeRatio;
    using Inputs = Elements<Params<f64, f64, f64>, "open_interest", "taker_buy_volume", "taker_sell_volume">;
    // Buy and sell volume are passed separately and not as one total, so an update takes three
    // numbers, with open interest first.
    static constexpr Options options{
        .signature = "OiToVolumeRatio()",
    };
};
BRENZO_CLASS(OiToVolumeRatioClass)

// ---- open interest ----

using OpenInterest = Elements<Params<f64>, "open_interest">;

struct OpenInterestDeltaClass {
    using State = core::OpenInterestDelta;
    using Inputs = OpenInterest;
    // Shares the OpenInterest alias with OpenInterestMomentum; renaming the column there renames
    // it for both.
    static constexpr Options options{
        .signature = "OpenInterestDelta()",
    };
};
BRENZO_CLASS(OpenInterestDeltaClass)

struct OIWeightedClass {
    using State = core::OIWeighted;
    using Inputs = Elements<TwoFloats, "mark_price", "open_interest">;
    // Price comes first and open interest second, the reverse of OIPriceDivergence below.
    static constexpr Options options{
        .signature = "OIWeighted()",
    };
};
BRENZO_CLASS(OIWeightedClass)

struct OpenInterestMomentumClass {
    using State = core::OpenInterestMomentum;
    using Params = py::Params<usize>;
    using Inputs = OpenInterest;
    static constexpr Options options{
        .signature = "OpenInterestMomentum(period)",
    };
};
BRENZO_CLASS(OpenInterestMomentumClass)

struct OIPriceDivergenceClass {
    using State = core::OIPriceDivergence;
    using Params = py::Params<usize>;
    using Inputs = Elements<TwoFloats, "open_interest", "mark_price">;
    // Open interest comes first and price second. Code that feeds OIWeighted as well must swap the
    // pair between the two calls.
    static constexpr Options options{
        .signature = "OIPriceDivergence(window)",
    };
};
BRENZO_CLASS(OIPriceDivergenceClass)

}  // namespace brenzo::py
