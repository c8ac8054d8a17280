// Python classes of the rate-of-change and moving-average oscillators.
#include "core/indicators/accelerator_oscillator.hpp"
#include "core/indicators/apo.hpp"
#include "core/indicators/awesome_oscillator.hpp"
#include "core/indicators/awesome_oscillator_histogram.hpp"
#include "core/indicators/balance_of_power.hpp"
#include "core/indicators/cfo.hpp"
#include "core/indicators/coppock.hpp"
#include "core/indicators/disparity_index.hpp"
#include "core/indicators/dpo.hpp"
#include "core/indicators/elder_impulse.hpp"
#include "core/indicators/elder_ray.hpp"
#include "core/indicators/kst.hpp"
#include "core/indicators/macd.hpp"
#include "core/indicators/macd_histogram.hpp"
#include "core/indicators/macdext.hpp"
#include "core/indicators/macdfix.hpp"
#include "core/indicators/mom.hpp"
#include "core/indicators/pgo.hpp"
#include "core/indicators/pmo.hpp"
#include "core/indicators/ppo.hpp"
#include "core/indicators/ppo_histogram.hpp"
#include "core/indicators/projection_oscillator.hpp"
#include "core/indicators/qstick.hpp"
#include "core/indicators/roc.hpp"
#include "core/indicators/rocp.hpp"
#include "core/indicators/rocr.hpp"
#include "core/indicators/rocr100.hpp"
#include "core/indicators/stc.hpp"
#include "core/indicators/trix.hpp"
#include "core/indicators/tsf_oscillator.hpp"
#include "core/indicators/tsi.hpp"
#include "core/indicators/wave_pm.hpp"
#include "core/indicators/wave_trend.hpp"
#include "core/indicators/zero_lag_macd.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
// Describes the momentum and moving-average oscillators to the binding frame, one struct per
// indicator with the calculation left to a core state. A struct pairs a signature string, which
// holds the argument names and defaults, with a Params list of their kinds, and both must agree in
// number and order. Structs that read bars name their columns in Inputs; the others are fed a
// single series. Optional members add doc texts, getters, a repr style, a fast mode or a factory,
// and a struct leaves out what it does not need.
constexpr const char* MACD_UPDATE_DOC = "Returns `(macd, signal, histogram)` or `None` during warmup.";
// Shared by MACD, MACDFIX and MACDEXT, as is the update text above. An edit reaches all three, so
// it must stay true of each: three columns in this order.
constexpr const char* MACD_BATCH_DOC =
    "Batch over a series of closes. Returns a 2D array of shape `(n, 3)`\n"
    "with columns `[macd, signal, histogram]`. Warmup rows are NaN.";
}  // namespace

struct MacdClass {
    using State = core::MacdState;
    // The defaults 12, 26 and 9 stand only in this text, since Params gives kinds without values.
    // Changing a default means changing the string.
    static constexpr const char* signature = "MACD(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
    // MACD and MACDFIX use Kernel; the other structs here that set a fast mode use Batch, and
    // those reading Candles columns set none.
    static constexpr Fast fast = Fast::Kernel;
    static constexpr const char* update_doc = MACD_UPDATE_DOC;
    static constexpr const char* batch_doc = MACD_BATCH_DOC;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
};
BRENZO_CLASS(MacdClass)

struct MacdFixClass {
    using State = core::MacdFix;
    // Only the signal period can be chosen. The fast and slow periods are not arguments, so a
    // caller who needs others has to use MACD.
    static constexpr const char* signature = "MACDFIX(signal=9)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Kernel;
    static constexpr const char* update_doc = MACD_UPDATE_DOC;
    static constexpr const char* batch_doc = MACD_BATCH_DOC;
    // The fast results may differ from batch in the last digits, so compare the two with a
    // tolerance and not for equality.
    static constexpr const char* batch_fast_doc =
        "Opt-in fast batch, shape `(n, 3)` like `batch`; each value agrees with\n"
        "`batch` to within a few units in the last place.";
    // signal_period is a plain field of the state, read through a lambda; most getters here pass a
    // member pointer instead.
    static constexpr auto getters =
        std::tuple{Getter{"signal_period", [](const State& s) { return s.signal_period; }}};
};
BRENZO_CLASS(MacdFixClass)

struct MacdHistogramClass {
    using State = core::MacdHistogram;
    // Takes the same three periods and defaults as MACD, so the two line up when built without
    // arguments.
    static constexpr const char* signature = "MacdHistogram(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(MacdHistogramClass)


struct ZeroLagMacdClass {
    using State = core::ZeroLagMacd;
    // Python's spelling ends in MACD while the core type ends in Macd; search for both when
    // renaming.
    static constexpr const char* signature = "ZeroLagMACD(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
};
BRENZO_CLASS(ZeroLagMacdClass)

struct MacdExtClass {
    using State = core::MacdExt;
    // Each period is followed by its own type code, so positional calls differ from MACD:
    // MACDEXT(12, 26) sets fast_matype to 26 and leaves slow at its default. Keywords avoid the
    // mix-up.
    static constexpr const char* signature =
        "MACDEXT(fast=12, fast_matype=0, slow=26, slow_matype=0, signal=9, signal_matype=0)";
    using Params = py::Params<usize, u32, usize, u32, usize, u32>;
    static constexpr Repr repr_style = Repr::Parens;
    static constexpr const char* update_doc = MACD_UPDATE_DOC;
    static constexpr const char* batch_doc = MACD_BATCH_DOC;
};
BRENZO_CLASS(MacdExtClass)

struct CoppockClass {
    using State = core::Coppock;
    // The long period comes first, the opposite of the fast-then-slow order used by PPO and APO.
    // All three are integers, so a swap passes conversion.
    static constexpr const char* signature = "Coppock(roc_long=14, roc_short=11, wma_period=10)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}};
};
BRENZO_CLASS(CoppockClass)

struct PpoClass {
    using State = core::Ppo;
    // There is no signal period here; PpoHistogram adds it as a third argument with a default of
    // 9.
    static constexpr const char* signature = "PPO(fast=12, slow=26)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}};
};
BRENZO_CLASS(PpoClass)

struct ApoClass {
    using State = core::Apo;
    // Same arguments and defaults as PPO, but no getters are exposed, so the periods cannot be
    // read back through a property.
    static constexpr const char* signature = "APO(fast=12, slow=26)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(ApoClass)

struct PpoHistogramClass {
    using State = core::PpoHistogram;
    static constexpr const char* signature = "PpoHistogram(fast=12, slow=26, signal=9)";
    using Params = py::Params<usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(PpoHistogramClass)

struct ElderImpulseClass {
    using State = core::ElderImpulse;
    // The first argument is the EMA period and the MACD periods follow: ElderImpulse(5) changes
    // the EMA alone and keeps 12, 26 and 9.
    static constexpr const char* signature = "ElderImpulse(ema_period=13, macd_fast=12, macd_slow=26, macd_signal=9)";
    using Params = py::Params<usize, usize, usize, usize>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(ElderImpulseClass)

template <class S>
constexpr auto rate_getters() {
    // Works for a state whose member is called period. Those that call it get_period, such as Cfo
    // and Dpo, fail to compile with this helper and build their own tuple.
    return std::tuple{Getter{"period", &S::period}};
}

struct RocClass {
    using State = core::Roc;
    // ROC, ROCP, ROCR and ROCR100 are declared alike: one period with a default of 10, the same
    // fast mode and the same getter. A change to one most likely belongs in all four.
    static constexpr const char* signature = "ROC(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = rate_getters<State>();
};
BRENZO_CLASS(RocClass)

struct RocpClass {
    using State = core::Rocp;
    static constexpr const char* signature = "ROCP(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = rate_getters<State>();
};
BRENZO_CLASS(RocpClass)

struct RocrClass {
    using State = core::Rocr;
    static constexpr const char* signature = "ROCR(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = rate_getters<State>();
};
BRENZO_CLASS(RocrClass)

struct Rocr100Class {
    using State = core::Rocr100;
    static constexpr const char* signature = "ROCR100(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = rate_getters<State>();
};
BRENZO_CLASS(Rocr100Class)

struct MomClass {
    using State = core::Mom;
    static constexpr const char* signature = "MOM(period=10)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    // Built by hand and not with rate_getters, because the current value is exposed next to the
    // period.
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}, Getter{"value", &State::value}};
};
BRENZO_CLASS(MomClass)

struct KstClass {
    using State = core::Kst;
    // Nine integers in three groups: four rate-of-change periods, the four averages that go with
    // them by number, then the signal. Nothing but position keeps roc4 apart from sma1 in a
    // positional call.
    static constexpr const char* signature =
        "KST(roc1=10, roc2=15, roc3=20, roc4=30, sma1=10, sma2=10, sma3=10, sma4=15, signal=9)";
    using Params = py::Params<usize, usize, usize, usize, usize, usize, usize, usize, usize>;
    static constexpr Repr repr_style = Repr::Bare;
    using Values = Params::values;
    // The factory returns constructor arguments, not a finished object, in signature order: 10,
    // 15, 20, 30, then 10, 10, 10, 15, then 9. They equal the defaults above, so KST() and
    // KST.classic() agree only while both places are edited together.
    static constexpr auto methods =
        std::tuple{StaticFactory{"classic", [] { return Values{10, 15, 20, 30, 10, 10, 10, 15, 9}; }}};
};
BRENZO_CLASS(KstClass)

struct PmoClass {
    using State = core::Pmo;
    static constexpr const char* signature = "PMO(smoothing1=35, smoothing2=20)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}};
};
BRENZO_CLASS(PmoClass)

struct TrixClass {
    using State = core::Trix;
    static constexpr const char* signature = "TRIX(period=30)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(TrixClass)

struct TsiClass {
    using State = core::Tsi;
    // Long comes before short here too, so TSI(13, 25) would reverse the two periods without a
    // conversion error.
    static constexpr const char* signature = "TSI(long=25, short=13)";
    using Params = py::Params<usize, usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}, Getter{"value", &State::value}};
};
BRENZO_CLASS(TsiClass)

struct StcClass {
    using State = core::Stc;
    // The factor is the one float among the arguments, which is why Params ends in f64 after three
    // integer periods.
    static constexpr const char* signature = "STC(fast=23, slow=50, schaff_period=10, factor=0.5)";
    using Params = py::Params<usize, usize, usize, f64>;
    static constexpr Fast fast = Fast::Batch;
};
BRENZO_CLASS(StcClass)

struct AwesomeOscillatorClass {
    using State = core::AwesomeOscillator;
    // Reads high and low only; a close is not part of the input, so callers must not pass a third
    // column.
    static constexpr const char* signature = "AwesomeOscillator(fast=5, slow=34)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr Repr repr_style = Repr::Default;
};
BRENZO_CLASS(AwesomeOscillatorClass)

struct AwesomeOscillatorHistogramClass {
    using State = core::AwesomeOscillatorHistogram;
    // Extends the arguments of AwesomeOscillator by one averaging period, with the same high and
    // low inputs and the same first two defaults.
    static constexpr const char* signature = "AwesomeOscillatorHistogram(fast=5, slow=34, sma_period=5)";
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low">;
};
BRENZO_CLASS(AwesomeOscillatorHistogramClass)

struct AcceleratorOscillatorClass {
    using State = core::AcceleratorOscillator;
    static constexpr const char* signature = "AcceleratorOscillator(ao_fast=5, ao_slow=34, signal_period=5)";
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low">;
    // The column names are written out again in this text, so a change to Inputs has to be
    // repeated here.
    static constexpr const char* batch_doc = "Batch over input columns high, low (both equal length).";
    // The property is called params, where MACD, PPO and WaveTrend call theirs periods; code that
    // reads it generically must allow for both.
    static constexpr auto getters = std::tuple{Getter{"params", &State::params}};
};
BRENZO_CLASS(AcceleratorOscillatorClass)

struct WaveTrendClass {
    using State = core::WaveTrend;
    static constexpr const char* signature = "WaveTrend(channel_period=10, average_period=21, signal_period=4)";
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Candles<"high", "low", "close">;
    using Values = Params::values;
    static constexpr auto getters = std::tuple{Getter{"periods", &State::periods}};
    // The values 10, 21 and 4 repeat the signature's defaults in the same order, so the two places
    // must change together.
    static constexpr auto methods = std::tuple{StaticFactory{"classic", [] { return Values{10, 21, 4}; }}};
};
BRENZO_CLASS(WaveTrendClass)

struct WavePmClass {
    using State = core::WavePm;
    static constexpr const char* signature = "WAVE_PM(length=32, smoothing=3)";
    using Params = py::Params<usize, usize>;
    // Gives the name as WavePm, which differs from the WAVE_PM of the signature; both spellings
    // are in use and neither follows from the other.
    static constexpr const char* name_text = "WavePm";
    static constexpr Fast fast = Fast::Batch;
    static constexpr Repr repr_style = Repr::Default;
    // The core accessors carry a get_ prefix that the Python properties drop, so Python reads
    // length and smoothing.
    static constexpr auto getters =
        std::tuple{Getter{"length", &State::get_length}, Getter{"smoothing", &State::get_smoothing}};
};
BRENZO_CLASS(WavePmClass)

struct ElderRayClass {
    using State = core::ElderRay;
    static constexpr const char* signature = "ElderRay(period=13)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr Repr repr_style = Repr::Default;
    // Column 0 is bull power and column 1 is bear power. The order comes from the core's output,
    // so this text must follow it.
    static constexpr const char* batch_doc =
        "Batch over high/low/close input columns. Returns shape `(n, 2)` for\n`[bull_power, bear_power]`.";
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period}};
};
BRENZO_CLASS(ElderRayClass)

struct BalanceOfPowerClass {
    using State = core::BalanceOfPower;
    // Takes no arguments, here written as an explicit empty Params. All four prices of a bar are
    // needed, in the order open, high, low, close.
    static constexpr const char* signature = "BalanceOfPower()";
    using Params = py::Params<>;
    using Inputs = Candles<"open", "high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns open, high, low, close (all equal length).";
};
BRENZO_CLASS(BalanceOfPowerClass)

struct QstickClass {
    using State = core::Qstick;
    static constexpr const char* signature = "Qstick(period=10)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "close">;
    // Text for columns of different lengths, given here with this struct's own column names; it
    // must be updated if Inputs changes.
    static constexpr const char* unequal = "open, close must be equal length";
    static constexpr Repr repr_style = Repr::Default;
    // The body is close minus open, although open is the first column: a bar that opens at 10 and
    // closes at 12 counts as +2.
    static constexpr const char* batch_doc = "Batch over open/close input columns (Qstick reads the body close-open).";
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period}};
};
BRENZO_CLASS(QstickClass)

struct TsfOscillatorClass {
    using State = core::TsfOscillator;
    static constexpr const char* signature = "TsfOscillator(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period}};
};
BRENZO_CLASS(TsfOscillatorClass)

struct CfoClass {
    using State = core::Cfo;
    static constexpr const char* signature = "CFO(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period}};
};
BRENZO_CLASS(CfoClass)

struct ProjectionOscillatorClass {
    using State = core::ProjectionOscillator;
    // The input is a full high, low and close bar, unlike TsfOscillator and CFO, which share the
    // default period of 14 but take a single series.
    static constexpr const char* signature = "ProjectionOscillator(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    static constexpr const char* batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).";
    static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
};
BRENZO_CLASS(ProjectionOscillatorClass)

struct DpoClass {
    using State = core::Dpo;
    static constexpr const char* signature = "DPO(period=20)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    // The shift is not a constructor argument; it is read from the state, so Python can see it but
    // not choose it.
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period},
                                               Getter{"shift", &State::get_shift},
                                               Getter{"value", &State::get_value}};
};
BRENZO_CLASS(DpoClass)

struct DisparityIndexClass {
    using State = core::DisparityIndex;
    static constexpr const char* signature = "DisparityIndex(period=14)";
    using Params = py::Params<usize>;
    static constexpr Fast fast = Fast::Batch;
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period}};
};
BRENZO_CLASS(DisparityIndexClass)

struct PgoClass {
    using State = core::Pgo;
    static constexpr const char* signature = "PGO(period=14)";
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low", "close">;
    // Overrides the wording for unequal columns as Qstick does. The phrase differs slightly from
    // Qstick's, so tests that match the message need the exact text.
    static constexpr const char* unequal = "high, low and close must be equal length";
    static constexpr auto getters = std::tuple{Getter{"period", &State::get_period}};
};
BRENZO_CLASS(PgoClass)

}  // namespace brenzo::py
