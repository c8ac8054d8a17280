// Python classes of the volume and money-flow family.
#include "core/indicators/volume/ad_oscillator.hpp"
#include "core/indicators/volume/adl.hpp"
#include "core/indicators/volume/anchored_vwap.hpp"
#include "core/indicators/volume/better_volume.hpp"
#include "core/indicators/volume/candle_volume.hpp"
#include "core/indicators/volume/chaikin_money_flow.hpp"
#include "core/indicators/volume/chaikin_oscillator.hpp"
#include "core/indicators/volume/demand_index.hpp"
#include "core/indicators/volume/ease_of_movement.hpp"
#include "core/indicators/volume/equivolume.hpp"
#include "core/indicators/volume/force_index.hpp"
#include "core/indicators/volume/intraday_intensity.hpp"
#include "core/indicators/volume/kvo.hpp"
#include "core/indicators/volume/market_facilitation_index.hpp"
#include "core/indicators/volume/mfi.hpp"
#include "core/indicators/volume/nvi.hpp"
#include "core/indicators/volume/obv.hpp"
#include "core/indicators/volume/pvi.hpp"
#include "core/indicators/volume/rolling_vwap.hpp"
#include "core/indicators/volume/trade_volume_index.hpp"
#include "core/indicators/volume/tsv.hpp"
#include "core/indicators/volume/twiggs_money_flow.hpp"
#include "core/indicators/volume/volume_oscillator.hpp"
#include "core/indicators/volume/volume_price_trend.hpp"
#include "core/indicators/volume/volume_weighted_macd.hpp"
#include "core/indicators/volume/vwap.hpp"
#include "core/indicators/volume/vzo.hpp"
#include "core/indicators/volume/wad.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// The column sets of the family.
struct CloseVolume {
    using Inputs = Candles<"close", "volume">;
};
// Base for classes that read four columns. The order high, low, close, volume is a contract:
// ChaikinOscillatorClass::batch picks the columns by index, with 0 for high and 3 for volume, so
// reordering the names here would feed it the wrong data without a compile error. A class inherits
// only Inputs and still names its own State.
struct Hlcv {
    using Inputs = Candles<"high", "low", "close", "volume">;
};
// For states that need the bar's range and its volume but not its close. Volume is at index 2 here
// and at index 3 in Hlcv, so code that picks columns by index cannot be moved between the two.
struct Hlv {
    using Inputs = Candles<"high", "low", "volume">;
};

// One getter tuple serves many classes because the lambda is generic: it calls period() on
// whichever state it is given, whereas a pointer to member would have to name one State type. The
// state arrives by const reference, so period() must be callable on a const object. A state
// without such a member fails to compile when the getter is used with it, not on this line.
constexpr auto period_getter = std::tuple{Getter{"period", [](const auto& s) { return s.period(); }}};

}  // namespace

// ---- cumulative lines over close and volume ----

struct ObvClass : CloseVolume {
    using State = core::Obv;
    // There is no Params alias because the constructor takes no arguments; only classes with
    // settings declare one. The running total is published as value.
    static constexpr Options options{
        .signature = "OBV()",
        .batch_doc = "Batch over close + volume series.",
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(ObvClass)

struct VolumePriceTrendClass : CloseVolume {
    using State = core::VolumePriceTrend;
    // name_text holds VPT while the signature says VolumePriceTrend. The two strings are
    // independent, so renaming the class in one place does not carry over to the other.
    static constexpr Options options{
        .signature = "VolumePriceTrend()",
        .name_text = "VPT",
        .batch_doc = "Batch over close + volume series (both 1-D, equal length).",
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(VolumePriceTrendClass)

struct NviClass : CloseVolume {
    using State = core::Nvi;
    using Params = py::Params<f64>;
    // The baseline is an f64 with its default in the signature text, so NVI() stands for
    // NVI(1000.0). No getter is declared, which means this table offers no way to read the
    // baseline back.
    static constexpr Options options{
        .signature = "NVI(baseline=1000.0)",
        .batch_doc = "Batch over close + volume series.",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(NviClass)

struct PviClass : CloseVolume {
    using State = core::Pvi;
    using Params = py::Params<f64>;
    static constexpr Options options{
        .signature = "PVI(baseline=1000.0)",
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(PviClass)

struct TradeVolumeIndexClass : CloseVolume {
    using State = core::TradeVolumeIndex;
    using Params = py::Params<f64>;
    // The argument is published again under its own name, min_tick, so a caller can read back
    // which threshold an object was built with; TradeVolumeIndex() gives 0.25.
    static constexpr Options options{
        .signature = "TradeVolumeIndex(min_tick=0.25)",
        .batch_doc = "Batch over close + volume series (both 1-D, equal length).",
        .getters = std::tuple{Getter{"min_tick", &State::min_tick}},
    };
};
BRENZO_CLASS(TradeVolumeIndexClass)

// ---- accumulation/distribution ----

struct AdlClass : Hlcv {
    using State = core::Adl;
    static constexpr Options options{
        .signature = "ADL()",
        .batch_doc = "Batch over input columns: high, low, close, volume (all equal length).",
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(AdlClass)

struct IntradayIntensityClass : Hlcv {
    using State = core::IntradayIntensity;
    static constexpr Options options{
        .signature = "IntradayIntensity()",
        .batch_doc = "Batch over high, low, close, volume series (all 1-D, equal length).",
    };
};
BRENZO_CLASS(IntradayIntensityClass)

struct WadClass {
    using State = core::Wad;
    using Inputs = Hlc;
    // Sits among the accumulation lines but reads no volume, which is why the struct names Hlc
    // itself instead of deriving from Hlcv as its neighbours do.
    static constexpr Options options{
        .signature = "Wad()",
        .batch_doc = "Batch over high, low, close series (all 1-D, equal length).",
    };
};
BRENZO_CLASS(WadClass)

struct AdOscillatorClass {
    using State = core::AdOscillator;
    using Inputs = Hlc;
    // Like WadClass this needs only high, low and close. It sets Rows::FoldedCheck, and its
    // name_text is longer than the name in the signature, so the two strings have to be maintained
    // separately.
    static constexpr Options options{
        .signature = "AdOscillator()",
        .name_text = "WilliamsAdOscillator",
        .batch_doc = "Batch over high/low/close input columns.",
        .rows = Rows::FoldedCheck,
    };
};
BRENZO_CLASS(AdOscillatorClass)

// Every row is judged before the first is applied: a bad row leaves the
// object as it was. The whole-column routines do the judging and the rows;
// batch_fast takes the vectorised tail when the object is fresh.
struct ChaikinOscillatorClass : Hlcv {
    using State = core::ChaikinOscillator;
    using Params = py::Params<usize, usize>;
    // Runs the whole batch in one core call and returns that call's Status to the caller instead
    // of raising here. Columns arrive in the order of Hlcv: c[0] high, c[1] low, c[2] close, c[3]
    // volume.
    static core::Status batch(State& s, const std::array<std::span<const double>, 4>& c, double* out,
                              std::size_t out_len, bool fast) {
        // The first column's length is used for all four, so the caller must already have made
        // sure that they are equally long; a shorter column would be read past its end.
        const std::size_t n = c[0].size();
        // The two branches pass identical arguments and return the same kind of Status, so the
        // flag changes only which core routine does the work. An argument added to one call most
        // likely belongs in the other as well.
        if (fast) return s.batch_fast(c[0].data(), c[1].data(), c[2].data(), c[3].data(), n, out, out_len);
        return s.batch(c[0].data(), c[1].data(), c[2].data(), c[3].data(), n, out, out_len);
    }
    // Must follow batch in the struct, because the static initialiser can refer only to members
    // declared before it. Fast::Kernel goes with a batch function that takes the fast flag and
    // acts on it; dropping the flag's branch above would leave both requests on the same routine.
    static constexpr Options options{
        .signature = "ChaikinOscillator(fast=3, slow=10)",
        .batch_doc = "Batch over input columns: high, low, close, volume (all equal length).",
        .fast = Fast::Kernel,
        .getters = std::tuple{Getter{"periods", &State::periods}},
        .batch = &batch,
    };
};
BRENZO_CLASS(ChaikinOscillatorClass)

// ---- volume-weighted prices ----

struct VwapClass : Hlcv {
    using State = core::Vwap;
    // Nothing to configure and no getters, so the table holds just the signature and the repr
    // style. The columns come from Hlcv, and fields not named here keep the defaults of Options.
    static constexpr Options options{
        .signature = "VWAP()",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(VwapClass)

struct RollingVwapClass : Hlcv {
    using State = core::RollingVwap;
    using Params = py::Params<usize>;
    // The period has no default, unlike the other classes here that take one, so RollingVWAP()
    // without an argument does not satisfy the signature.
    static constexpr Options options{
        .signature = "RollingVWAP(period)",
        .getters = period_getter,
    };
};
BRENZO_CLASS(RollingVwapClass)

struct AnchoredVwapClass : Hlcv {
    using State = core::AnchoredVwap;
    // The only class here with an extra method. set_anchor does not take effect on bars already
    // consumed: after bars 1 to 5, calling it makes bar 6 the first of the new window. A caller
    // who wants bar 5 included has to call it before passing bar 5.
    static constexpr Options options{
        .signature = "AnchoredVWAP()",
        .batch_doc = "Batch over high/low/close/volume input columns.",
        .methods = std::tuple{
            writer("set_anchor", &State::set_anchor, "Re-anchor the cumulative window at the next bar that arrives."),
        },
    };
};
BRENZO_CLASS(AnchoredVwapClass)

// ---- money flow ----

struct MfiClass : Hlcv {
    using State = core::Mfi;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "MFI(period=14)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(MfiClass)

struct ChaikinMoneyFlowClass : Hlcv {
    using State = core::ChaikinMoneyFlow;
    using Params = py::Params<usize>;
    // The short form CMF appears in name_text and the full name in the signature. period_getter
    // calls period() on the state, so core::ChaikinMoneyFlow has to keep that member.
    static constexpr Options options{
        .signature = "ChaikinMoneyFlow(period=20)",
        .name_text = "CMF",
        .batch_doc = "Batch over input columns: high, low, close, volume (all equal length).",
        .getters = period_getter,
    };
};
BRENZO_CLASS(ChaikinMoneyFlowClass)

struct TwiggsMoneyFlowClass : Hlcv {
    using State = core::TwiggsMoneyFlow;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "TwiggsMoneyFlow(period=21)",
        .batch_doc = "Batch over high, low, close, volume series (all 1-D, equal length).",
        .getters = period_getter,
    };
};
BRENZO_CLASS(TwiggsMoneyFlowClass)

struct DemandIndexClass : Hlcv {
    using State = core::DemandIndex;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "DemandIndex(period=10)",
        .batch_doc = "Batch over high/low/close/volume input columns.",
        .getters = period_getter,
    };
};
BRENZO_CLASS(DemandIndexClass)

// ---- oscillators of volume ----

struct ForceIndexClass : CloseVolume {
    using State = core::ForceIndex;
    using Params = py::Params<usize>;
    // Close comes before volume in the inherited column set. Both are plain series of doubles, so
    // a caller who swaps them gets no type error.
    static constexpr Options options{
        .signature = "ForceIndex(period=13)",
        .batch_doc = "Batch over close + volume series (both 1-D, equal length).",
        .getters = period_getter,
    };
};
BRENZO_CLASS(ForceIndexClass)

// Reads the volume alone: update takes a candle, batch one volume column whose
// rows are judged by the volume's candle rules.
struct VolumeOscillatorClass {
    using State = core::VolumeOscillator;
    using Params = py::Params<usize, usize>;
    using Inputs = Values<"volume">;
    using Update = py::Params<candle>;
    // The step of update (a candle, checked when it was built) and of each
    // batch row (a volume, checked here).
    struct Step {
        // Chosen when the argument is a candle. It returns a bare optional because it has no
        // failure to report: the candle was checked on construction. An empty optional means that
        // there is no value for this step.
        [[gnu::always_inline]] std::optional<double> operator()(State& s, const core::Candle& k) const {
            return s.update(k);
        }
        // Chosen when the argument is a double, that is, for a batch row. Its Result wraps the
        // optional so that three outcomes stay apart: an error, no value yet, and a value.
        [[gnu::always_inline]] core::Result<std::optional<double>> operator()(State& s, double volume) const {
            // Reuses the candle check with zeros in the four price places, so that the volume is
            // what decides the outcome. Status tests true when it holds an error, and *e hands
            // that error on. The return comes before s.step, so a rejected volume never reaches
            // the state.
            if (core::Status e = core::candle_check(0.0, 0.0, 0.0, 0.0, volume)) return *e;
            return s.step(volume);
        }
    };
    // update and batch take different inputs, so the table names both: update_signature describes
    // a single candle, while batch_doc describes a volume column. In CPython text signatures $self
    // marks the bound object. Step has to be defined above this table, because Step{} needs a
    // complete type; it holds no data, so one constant instance can serve many objects.
    static constexpr Options options{
        .signature = "VolumeOscillator(fast=14, slow=28)",
        .update_signature = "update($self, candle)",
        .batch_doc = "Batch over a 1-D volume series.",
        .getters = std::tuple{Getter{"periods", &State::periods}},
        .update = Step{},
    };
};
BRENZO_CLASS(VolumeOscillatorClass)

struct VzoClass : CloseVolume {
    using State = core::Vzo;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "VZO(period=14)",
        .batch_doc = "Batch over close + volume input columns.",
        .getters = period_getter,
    };
};
BRENZO_CLASS(VzoClass)

struct KvoClass : Hlcv {
    using State = core::Kvo;
    using Params = py::Params<usize, usize>;
    // fast and slow are both usize and are told apart only by position: KVO(34, 55) puts the fast
    // length first. The getter periods covers the two together.
    static constexpr Options options{
        .signature = "KVO(fast=34, slow=55)",
        .batch_doc = "Batch over high/low/close/volume input columns.",
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(KvoClass)

struct TsvClass : CloseVolume {
    using State = core::Tsv;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "TSV(period=18)",
        .batch_doc = "Batch over close + volume input columns.",
        .getters = period_getter,
    };
};
BRENZO_CLASS(TsvClass)

struct EaseOfMovementClass : Hlv {
    using State = core::EaseOfMovement;
    using Params = py::Params<usize, f64>;
    // The arguments have different types, usize and then f64, so the default divisor is written
    // with a decimal point. Each has its own getter instead of a joint one, which is why the
    // shared period_getter is not used here.
    static constexpr Options options{
        .signature = "EaseOfMovement(period=14, divisor=100000000.0)",
        .batch_doc = "Batch over input columns: high, low, volume (all equal length).",
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"divisor", &State::divisor},
        },
    };
};
BRENZO_CLASS(EaseOfMovementClass)

struct VolumeWeightedMacdClass : CloseVolume {
    using State = core::VolumeWeightedMacd;
    using Params = py::Params<usize, usize, usize>;
    // Each input row yields three numbers, so 100 rows come back with shape (100, 3). Rows in the
    // warmup are kept as NaN rather than dropped, which keeps output row i aligned with input row
    // i. The two adjacent string literals join into one text, so the newline at the end of the
    // first is what separates the lines.
    static constexpr Options options{
        .signature = "VolumeWeightedMacd(fast=12, slow=26, signal=9)",
        .batch_doc = "Batch over close + volume series. Returns shape `(n, 3)` with\n"
            "columns `[macd, signal, histogram]`; warmup rows are `NaN`.",
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(VolumeWeightedMacdClass)

// ---- bars shaped and coded by volume ----

struct EquivolumeClass : Hlv {
    using State = core::Equivolume;
    using Params = py::Params<usize>;
    // update returns a pair, height first and width second. The order is stated only in this text,
    // so it has to be changed together with the state's output.
    static constexpr Options options{
        .signature = "Equivolume(period=20)",
        .update_doc = "Returns `(height, width)`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(EquivolumeClass)

struct CandleVolumeClass {
    using State = core::CandleVolume;
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "close", "volume">;
    // Needs open and close but neither high nor low, a set that no shared base offers, so the
    // struct lists its own columns. update returns the body first and the width second.
    static constexpr Options options{
        .signature = "CandleVolume(period=20)",
        .update_doc = "Returns `(body, width)`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(CandleVolumeClass)

struct MarketFacilitationIndexClass : Hlv {
    using State = core::MarketFacilitationIndex;
    // Reads high, low and volume through Hlv and takes no constructor arguments, so there is
    // neither a Params alias nor a getter.
    static constexpr Options options{
        .signature = "MarketFacilitationIndex()",
        .batch_doc = "Batch over high/low/volume input columns.",
    };
};
BRENZO_CLASS(MarketFacilitationIndexClass)

struct BetterVolumeClass {
    using State = core::BetterVolume;
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close", "volume">;
    // Takes all five candle columns, with open first, so each index is one higher than in Hlcv:
    // close is at 3 and volume at 4. The period is read back through the shared getter.
    static constexpr Options options{
        .signature = "BetterVolume(period=14)",
        .batch_doc = "Batch over open, high, low, close, volume series (all 1-D, equal length).",
        .getters = period_getter,
    };
};
BRENZO_CLASS(BetterVolumeClass)

}  // namespace brenzo::py
