// Python classes of the rate-of-change and moving-average oscillators.
#include "core/indicators/momentum/accelerator_oscillator.hpp"
#include "core/indicators/momentum/apo.hpp"
#include "core/indicators/momentum/awesome_oscillator.hpp"
#include "core/indicators/momentum/awesome_oscillator_histogram.hpp"
#include "core/indicators/momentum/balance_of_power.hpp"
#include "core/indicators/momentum/cfo.hpp"
#include "core/indicators/momentum/coppock.hpp"
#include "core/indicators/momentum/disparity_index.hpp"
#include "core/indicators/momentum/dpo.hpp"
#include "core/indicators/momentum/elder_impulse.hpp"
#include "core/indicators/momentum/elder_ray.hpp"
#include "core/indicators/momentum/kst.hpp"
#include "core/indicators/momentum/macd.hpp"
#include "core/indicators/momentum/macd_histogram.hpp"
#include "core/indicators/momentum/macdext.hpp"
#include "core/indicators/momentum/macdfix.hpp"
#include "core/indicators/momentum/mom.hpp"
#include "core/indicators/momentum/pgo.hpp"
#include "core/indicators/momentum/pmo.hpp"
#include "core/indicators/momentum/ppo.hpp"
#include "core/indicators/momentum/ppo_histogram.hpp"
#include "core/indicators/momentum/projection_oscillator.hpp"
#include "core/indicators/momentum/qstick.hpp"
#include "core/indicators/momentum/roc.hpp"
#include "core/indicators/momentum/rocp.hpp"
#include "core/indicators/momentum/rocr.hpp"
#include "core/indicators/momentum/rocr100.hpp"
#include "core/indicators/momentum/stc.hpp"
#include "core/indicators/momentum/trix.hpp"
#include "core/indicators/momentum/tsf_oscillator.hpp"
#include "core/indicators/momentum/tsi.hpp"
#include "core/indicators/momentum/wave_pm.hpp"
#include "core/indicators/momentum/wave_trend.hpp"
#include "core/indicators/momentum/zero_lag_macd.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
// Shared by MacdClass, MacdFixClass and MacdExtClass, so any change in wording has to stay true
// for all three. The order named here is also the column order of the batch text below.
constexpr const char* MACD_UPDATE_DOC = "Returns `(macd, signal, histogram)` or `None` during warmup.";
// Adjacent literals join into one string, and the explicit \n is what breaks the line in the
// Python help. The same three classes use it.
constexpr const char* MACD_BATCH_DOC =
    "Batch over a series of closes. Returns a 2D array of shape `(n, 3)`\n"
    "with columns `[macd, signal, histogram]`. Warmup rows are NaN.";
}  // namespace

// The three usize entries follow the signature order fast, slow, signal. Since the types are
// equal, the compiler cannot notice if two names are swapped in the text.
struct MacdClass {
    using State = core::MacdState;
    using Params = py::Params<usize, usize, usize>;
    // The defaults are written in the signature text and nowhere else in this struct, so MACD(8)
    // means fast 8 with slow 26 and signal 9. Getter takes a member pointer, so renaming periods
    // in the core class breaks the build here instead of silently losing the attribute.
    static constexpr Options options{
        .signature = "MACD(fast=12, slow=26, signal=9)",
        .update_doc = MACD_UPDATE_DOC,
        .batch_doc = MACD_BATCH_DOC,
        .fast = Fast::Kernel,
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(MacdClass)

struct MacdFixClass {
    using State = core::MacdFix;
    using Params = py::Params<usize>;
    // Only the signal length can be chosen, so MACDFIX(5) sets signal, while MACD(5) sets fast.
    // The fast batch has its own text because its values may differ from batch in the last places;
    // callers who need identical values should use batch.
    static constexpr Options options{
        .signature = "MACDFIX(signal=9)",
        .update_doc = MACD_UPDATE_DOC,
        .batch_doc = MACD_BATCH_DOC,
        .batch_fast_doc = "Opt-in fast batch, shape `(n, 3)` like `batch`; each value agrees with\n"
            "`batch` to within a few units in the last place.",
        .fast = Fast::Kernel,
        .getters = std::tuple{Getter{"signal_period", &State::signal_period}},
    };
};
BRENZO_CLASS(MacdFixClass)

struct MacdHistogramClass {
    using State = core::MacdHistogram;
    using Params = py::Params<usize, usize, usize>;
    // Takes the same three arguments as MACD but is marked SameAsBatch instead of Kernel. It does
    // not reuse the shared MACD texts, which describe a triple of values.
    static constexpr Options options{
        .signature = "MacdHistogram(fast=12, slow=26, signal=9)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(MacdHistogramClass)


struct ZeroLagMacdClass {
    using State = core::ZeroLagMacd;
    using Params = py::Params<usize, usize, usize>;
    // Arguments and defaults match MACD, but no fast mode, getters or own texts are set, so
    // whatever Options holds by default applies to those.
    static constexpr Options options{
        .signature = "ZeroLagMACD(fast=12, slow=26, signal=9)",
    };
};
BRENZO_CLASS(ZeroLagMacdClass)

struct MacdExtClass {
    using State = core::MacdExt;
    using Params = py::Params<usize, u32, usize, u32, usize, u32>;
    // Each length is followed by its u32 average type, so positions differ from MACD. MACDEXT(12,
    // 26, 9) would bind fast=12, fast_matype=26 and slow=9; naming the arguments avoids this. The
    // types in Params alternate in the same way and have to be kept in step with the names.
    static constexpr Options options{
        .signature = "MACDEXT(fast=12, fast_matype=0, slow=26, slow_matype=0, signal=9, signal_matype=0)",
        .update_doc = MACD_UPDATE_DOC,
        .batch_doc = MACD_BATCH_DOC,
        .repr_style = Repr::Parens,
    };
};
BRENZO_CLASS(MacdExtClass)

struct CoppockClass {
    using State = core::Coppock;
    using Params = py::Params<usize, usize, usize>;
    // The longer length comes first here, the reverse of the fast, slow order used by the MACD
    // classes. Coppock(11, 14) would thus make roc_long 11 and roc_short 14.
    static constexpr Options options{
        .signature = "Coppock(roc_long=14, roc_short=11, wma_period=10)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(CoppockClass)

struct PpoClass {
    using State = core::Ppo;
    using Params = py::Params<usize, usize>;
    // Two lengths and no signal argument. Besides periods it exposes value, so Python code can
    // read the state without feeding another input.
    static constexpr Options options{
        .signature = "PPO(fast=12, slow=26)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(PpoClass)

struct ApoClass {
    using State = core::Apo;
    using Params = py::Params<usize, usize>;
    // Arguments and defaults are the same as for PPO, but no getters are declared, so periods and
    // value are not offered here.
    static constexpr Options options{
        .signature = "APO(fast=12, slow=26)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(ApoClass)

struct PpoHistogramClass {
    using State = core::PpoHistogram;
    using Params = py::Params<usize, usize, usize>;
    // Adds a signal length as third argument to the two that PPO takes; the first two keep the
    // same defaults.
    static constexpr Options options{
        .signature = "PpoHistogram(fast=12, slow=26, signal=9)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(PpoHistogramClass)

struct ElderImpulseClass {
    using State = core::ElderImpulse;
    using Params = py::Params<usize, usize, usize, usize>;
    // The ema_period stands before the three MACD lengths. ElderImpulse(12, 26, 9) therefore sets
    // ema_period 12, macd_fast 26 and macd_slow 9, and leaves macd_signal at its default 9.
    static constexpr Options options{
        .signature = "ElderImpulse(ema_period=13, macd_fast=12, macd_slow=26, macd_signal=9)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(ElderImpulseClass)

struct RocClass {
    using State = core::Roc;
    using Params = py::Params<usize>;
    // The getter list comes from a template instantiated on State instead of a tuple written out
    // here. ROCP, ROCR and ROCR100 below use the same options, so the four differ just in State
    // and in the name in the signature.
    static constexpr Options options{
        .signature = "ROC(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(RocClass)

struct RocpClass {
    using State = core::Rocp;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "ROCP(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(RocpClass)

struct RocrClass {
    using State = core::Rocr;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "ROCR(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(RocrClass)

struct Rocr100Class {
    using State = core::Rocr100;
    using Params = py::Params<usize>;
    // The 100 belongs to the class name and is not an argument; the period in parentheses is the
    // sole parameter, as in the other three rate-of-change classes.
    static constexpr Options options{
        .signature = "ROCR100(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(Rocr100Class)

struct MomClass {
    using State = core::Mom;
    using Params = py::Params<usize>;
    // Takes period_and_value where the rate-of-change classes take period_only, so the choice of
    // template is what decides which attributes are offered.
    static constexpr Options options{
        .signature = "MOM(period=10)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(MomClass)

struct KstClass {
    using State = core::Kst;
    using Params = py::Params<usize, usize, usize, usize, usize, usize, usize, usize, usize>;
    using Values = Params::values;
    // Nine lengths of equal type are told apart by position alone: four roc, four sma, then
    // signal. The classic factory repeats the defaults of the signature in that order, so its
    // eighth number, 15, is sma4 and the ninth, 9, is signal. Changing a default in one place
    // leaves the other as it was, so edit both if they are to agree.
    static constexpr Options options{
        .signature = "KST(roc1=10, roc2=15, roc3=20, roc4=30, sma1=10, sma2=10, sma3=10, sma4=15, signal=9)",
        .repr_style = Repr::Bare,
        .methods = std::tuple{StaticFactory{"classic", [] { return Values{10, 15, 20, 30, 10, 10, 10, 15, 9}; }}},
    };
};
BRENZO_CLASS(KstClass)

struct PmoClass {
    using State = core::Pmo;
    using Params = py::Params<usize, usize>;
    // Both smoothing lengths are usize and are read back together through periods, not as two
    // separate attributes.
    static constexpr Options options{
        .signature = "PMO(smoothing1=35, smoothing2=20)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(PmoClass)

struct TrixClass {
    using State = core::Trix;
    using Params = py::Params<usize>;
    // Repr::Object is chosen and no getters are declared, so this class does not offer its period
    // as an attribute the way ROC does.
    static constexpr Options options{
        .signature = "TRIX(period=30)",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(TrixClass)

struct TsiClass {
    using State = core::Tsi;
    using Params = py::Params<usize, usize>;
    // As in Coppock, the long length precedes the short one. Carrying over the fast, slow habit
    // from PPO and writing TSI(13, 25) would give long=13 and short=25.
    static constexpr Options options{
        .signature = "TSI(long=25, short=13)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(TsiClass)

struct StcClass {
    using State = core::Stc;
    using Params = py::Params<usize, usize, usize, f64>;
    // The first three arguments are whole-number lengths and the last is an f64, so 0.5 is a valid
    // factor but would not fit any of the other positions.
    static constexpr Options options{
        .signature = "STC(fast=23, slow=50, schaff_period=10, factor=0.5)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(StcClass)

struct AwesomeOscillatorClass {
    using State = core::AwesomeOscillator;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    // Inputs names just high and low, so an update takes two prices and a batch two columns, in
    // that order.
    static constexpr Options options{
        .signature = "AwesomeOscillator(fast=5, slow=34)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(AwesomeOscillatorClass)

struct AwesomeOscillatorHistogramClass {
    using State = core::AwesomeOscillatorHistogram;
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low">;
    // The first two lengths match AwesomeOscillator in meaning and default, and sma_period is
    // added behind them. Both classes read the same high and low columns.
    static constexpr Options options{
        .signature = "AwesomeOscillatorHistogram(fast=5, slow=34, sma_period=5)",
    };
};
BRENZO_CLASS(AwesomeOscillatorHistogramClass)

struct AcceleratorOscillatorClass {
    using State = core::AcceleratorOscillator;
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low">;
    // The getter is called params here, while MACD and its kin call theirs periods. The two names
    // are part of what Python code sees, so making them uniform would break callers.
    static constexpr Options options{
        .signature = "AcceleratorOscillator(ao_fast=5, ao_slow=34, signal_period=5)",
        .batch_doc = "Batch over input columns high, low (both equal length).",
        .getters = std::tuple{Getter{"params", &State::params}},
    };
};
BRENZO_CLASS(AcceleratorOscillatorClass)

struct WaveTrendClass {
    using State = core::WaveTrend;
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Hlc;
    using Values = Params::values;
    // The classic factory returns 10, 21, 4, the same numbers as the defaults, so WaveTrend() and
    // WaveTrend.classic() start from equal settings. Values is the type behind Params, which keeps
    // the factory result in line with the constructor arguments.
    static constexpr Options options{
        .signature = "WaveTrend(channel_period=10, average_period=21, signal_period=4)",
        .getters = std::tuple{Getter{"periods", &State::periods}},
        .methods = std::tuple{StaticFactory{"classic", [] { return Values{10, 21, 4}; }}},
    };
};
BRENZO_CLASS(WaveTrendClass)

struct WavePmClass {
    using State = core::WavePm;
    using Params = py::Params<usize, usize>;
    // The signature says WAVE_PM while name_text says WavePm, so both spellings need attention in
    // a rename. It is the one class in this group that sets in_place. Its two lengths are offered
    // as separate attributes, not as one periods value.
    static constexpr Options options{
        .signature = "WAVE_PM(length=32, smoothing=3)",
        .name_text = "WavePm",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
        .in_place = true,
        .getters = std::tuple{Getter{"length", &State::length}, Getter{"smoothing", &State::smoothing}},
    };
};
BRENZO_CLASS(WavePmClass)

struct ElderRayClass {
    using State = core::ElderRay;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The text promises two columns, bull_power then bear_power, so it has to change along with
    // the output of the core class. The close is an input as well, since Hlc supplies all three
    // prices.
    static constexpr Options options{
        .signature = "ElderRay(period=13)",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for\n`[bull_power, bear_power]`.",
        .repr_style = Repr::Object,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(ElderRayClass)

struct BalanceOfPowerClass {
    using State = core::BalanceOfPower;
    using Params = py::Params<>;
    using Inputs = Candles<"open", "high", "low", "close">;
    // Params is spelled out as an empty list, which agrees with the empty parentheses. The four
    // columns are taken in the order open, high, low, close, and the batch text repeats that
    // order.
    static constexpr Options options{
        .signature = "BalanceOfPower()",
        .batch_doc = "Batch over input columns open, high, low, close (all equal length).",
    };
};
BRENZO_CLASS(BalanceOfPowerClass)

struct QstickClass {
    using State = core::Qstick;
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "close">;
    // Reads open and close without high or low. The unequal text names those two columns by hand,
    // so it has to be edited together with Inputs; the compiler does not link the two.
    static constexpr Options options{
        .signature = "Qstick(period=10)",
        .batch_doc = "Batch over open/close input columns (Qstick reads the body close-open).",
        .unequal = "open, close must be equal length",
        .repr_style = Repr::Object,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(QstickClass)

struct TsfOscillatorClass {
    using State = core::TsfOscillator;
    using Params = py::Params<usize>;
    // Takes one input series, as no Inputs alias is given, and shares its options with CFO below
    // apart from the name in the signature.
    static constexpr Options options{
        .signature = "TsfOscillator(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(TsfOscillatorClass)

struct CfoClass {
    using State = core::Cfo;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "CFO(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(CfoClass)

struct ProjectionOscillatorClass {
    using State = core::ProjectionOscillator;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Unlike the two classes above it takes high, low and close, and the batch text states the
    // order in which the columns are expected.
    static constexpr Options options{
        .signature = "ProjectionOscillator(period=14)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(ProjectionOscillatorClass)

struct DpoClass {
    using State = core::Dpo;
    using Params = py::Params<usize>;
    // The getters are listed by hand because shift is offered alongside period and value. Each
    // name is tied to a member of State, so all three have to exist there for this to compile.
    static constexpr Options options{
        .signature = "DPO(period=20)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"period", &State::period},
                                                   Getter{"shift", &State::shift},
                                                   Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(DpoClass)

struct DisparityIndexClass {
    using State = core::DisparityIndex;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "DisparityIndex(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(DisparityIndexClass)

struct PgoClass {
    using State = core::Pgo;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // The text for unequal columns is given by hand and names the three Hlc inputs. Keep it in
    // step with Inputs, as with the similar text in Qstick.
    static constexpr Options options{
        .signature = "PGO(period=14)",
        .unequal = "high, low and close must be equal length",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(PgoClass)

}  // namespace brenzo::py
