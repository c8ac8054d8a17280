// Python classes of the bounded momentum oscillators.
#include "core/indicators/oscillators/adaptive_cci.hpp"
#include "core/indicators/oscillators/adaptive_rsi.hpp"
#include "core/indicators/oscillators/anchored_rsi.hpp"
#include "core/indicators/oscillators/cci.hpp"
#include "core/indicators/oscillators/cmo.hpp"
#include "core/indicators/oscillators/connors_rsi.hpp"
#include "core/indicators/oscillators/derivative_oscillator.hpp"
#include "core/indicators/oscillators/dynamic_momentum_index.hpp"
#include "core/indicators/oscillators/fisher_rsi.hpp"
#include "core/indicators/oscillators/imi.hpp"
#include "core/indicators/oscillators/inertia.hpp"
#include "core/indicators/oscillators/kase_permission_stochastic.hpp"
#include "core/indicators/oscillators/laguerre_rsi.hpp"
#include "core/indicators/oscillators/qqe.hpp"
#include "core/indicators/oscillators/rmi.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/indicators/oscillators/rsx.hpp"
#include "core/indicators/oscillators/rvi.hpp"
#include "core/indicators/oscillators/smi.hpp"
#include "core/indicators/oscillators/stoch_rsi.hpp"
#include "core/indicators/oscillators/stochastic.hpp"
#include "core/indicators/oscillators/stochastic_cci.hpp"
#include "core/indicators/oscillators/ultimate_oscillator.hpp"
#include "core/indicators/oscillators/universal_oscillator.hpp"
#include "core/indicators/oscillators/volume_rsi.hpp"
#include "core/indicators/oscillators/williams_r.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {
}  // namespace

// ---- value series ----

struct AnchoredRsiClass {
    using State = core::AnchoredRsi;
    using Params = py::Params<>;
    // The constructor takes no arguments, which the empty Params<> and the empty parentheses both
    // state. set_anchor changes a live object, so it is listed under methods through writer rather
    // than among the getters, which only point at something to read. Its help text promises that
    // the new window starts with the next bar, not with the last one already fed.
    static constexpr Options options{
        .signature = "AnchoredRSI()",
        .batch_doc = "Batch over a close-price column.",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"value", &State::value}},
        .methods = std::tuple{
            writer("set_anchor", &State::set_anchor, "Re-anchor the cumulative window at the next bar that arrives."),
        },
    };
};
BRENZO_CLASS(AnchoredRsiClass)

struct AdaptiveRsiClass {
    using State = core::AdaptiveRsi;
    using Params = py::Params<usize>;
    // The signature spells the name ADAPTIVERSI while name_text holds AdaptiveRsi. These are two
    // separate strings, so a rename has to touch both.
    static constexpr Options options{
        .signature = "ADAPTIVERSI(period=14)",
        .name_text = "AdaptiveRsi",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(AdaptiveRsiClass)

struct CmoClass {
    using State = core::Cmo;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "CMO(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(CmoClass)

struct RmiClass {
    using State = core::Rmi;
    using Params = py::Params<usize, usize>;
    // Neither argument has a default, so the signature asks for both. They share the type usize,
    // and only their order, period then momentum, keeps them apart.
    static constexpr Options options{
        .signature = "RMI(period, momentum)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"momentum", &State::momentum},
        },
    };
};
BRENZO_CLASS(RmiClass)

struct DynamicMomentumIndexClass {
    using State = core::DynamicMomentumIndex;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "DynamicMomentumIndex(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(DynamicMomentumIndexClass)

struct LaguerreRsiClass {
    using State = core::LaguerreRsi;
    using Params = py::Params<f64>;
    // The attribute is called gamma while the member behind it is gamma_value; the two halves of a
    // Getter need not match. The single argument is an f64 with default 0.5, not a usize window.
    static constexpr Options options{
        .signature = "LaguerreRSI(gamma=0.5)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"gamma", &State::gamma_value}},
    };
};
BRENZO_CLASS(LaguerreRsiClass)

struct RsxClass {
    using State = core::Rsx;
    using Params = py::Params<usize>;
    // Builds the text from the state rather than from the constructor values, which is why the
    // second parameter stays unnamed; it is there to fit the signature of the repr hook. The
    // member period is printed under the label length, the name the getter uses too, so a state
    // whose period is 14 gives `RSX(length=14)`.
    static std::string repr(const State& s, const Params::values&) {
        return "RSX(length=" + std::to_string(s.period) + ")";
    }
    // Repr::Custom goes together with the function pointer in the repr field. The function has to
    // be declared above this line, because the initializer of a static member sees only the class
    // members declared before it.
    static constexpr Options options{
        .signature = "RSX(period=14)",
        .repr_style = Repr::Custom,
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"length", &State::length}},
        .repr = &repr,
    };
};
BRENZO_CLASS(RsxClass)

struct UniversalOscillatorClass {
    using State = core::UniversalOscillator;
    using Params = py::Params<usize>;
    // As with ADAPTIVERSI, the name in the signature and the one in name_text differ, here
    // UNIVERSALOSC and UniversalOscillator.
    static constexpr Options options{
        .signature = "UNIVERSALOSC(period=20)",
        .name_text = "UniversalOscillator",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(UniversalOscillatorClass)


// ---- embedding the RSI state ----

struct ConnorsRsiClass {
    using State = core::ConnorsRsi;
    using Params = py::Params<usize, usize, usize>;
    // All three arguments are usize, so position alone separates them: 3 for period_rsi, 2 for
    // period_streak, 100 for period_rank. Reordering them in the signature would still compile and
    // quietly change what a positional call means.
    static constexpr Options options{
        .signature = "ConnorsRSI(period_rsi=3, period_streak=2, period_rank=100)",
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(ConnorsRsiClass)

struct FisherRsiClass {
    using State = core::FisherRsi;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "FisherRSI(period=14)",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(FisherRsiClass)

struct StochRsiClass {
    using State = core::StochRsi;
    using Params = py::Params<usize, usize>;
    // Two arguments but a single getter for them: periods points at one member of State, so there
    // are no separate rsi_period and stoch_period attributes in this list.
    static constexpr Options options{
        .signature = "StochRSI(rsi_period=14, stoch_period=14)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"periods", &State::periods},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(StochRsiClass)

struct QqeClass {
    using State = core::Qqe;
    using Params = py::Params<usize, usize, f64>;
    // The result is a pair, so both help texts fix the order: rsi_ma is column 0 and trailing_line
    // column 1. The text is split across two literals that the compiler joins; the space after
    // `rows` has to stay, or the words would run together. Of the three arguments only factor is
    // listed as an attribute. No fast path is set, unlike in the other classes of this group.
    static constexpr Options options{
        .signature = "QQE(rsi_period=14, smoothing=5, factor=4.236)",
        .update_doc = "Returns `(rsi_ma, trailing_line)` or `None` during warmup.",
        .batch_doc = "Batch over a series of closes. Returns shape `(n, 2)` with columns\n`[rsi_ma, trailing_line]`. Warmup rows "
            "are NaN.",
        .repr_style = Repr::Object,
        .getters = std::tuple{Getter{"factor", &State::factor}},
    };
};
BRENZO_CLASS(QqeClass)

struct DerivativeOscillatorClass {
    using State = core::DerivativeOscillator;
    using Params = py::Params<usize, usize, usize, usize>;
    // Four usize arguments in a row, with defaults 14, 5, 3 and 9. The compiler cannot notice a
    // swap, so the signature is the reference for their order.
    static constexpr Options options{
        .signature = "DerivativeOscillator(rsi_period=14, smooth1=5, smooth2=3, signal_period=9)",
        .repr_style = Repr::Object,
        .fast = Fast::SameAsBatch,
    };
};
BRENZO_CLASS(DerivativeOscillatorClass)

// ---- candles ----

struct StochasticClass {
    using State = core::Stochastic;
    using Params = py::Params<usize, usize>;
    using Inputs = Hlc;
    // From here to VolumeRsi the classes declare Inputs and leave fast unset. Each bar yields two
    // numbers, so a batch of 100 bars has shape `(100, 2)`, with k in column 0 and d in column 1.
    static constexpr Options options{
        .signature = "Stochastic(k_period=14, d_period=3)",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for `[k, d]`.",
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(StochasticClass)

struct KaseClass {
    using State = core::KasePermissionStochastic;
    using Params = py::Params<usize, usize>;
    using Inputs = Hlc;
    // Like Stochastic it gives two columns, but they are called fast and slow. Here fast names an
    // output column, not the Options field.
    static constexpr Options options{
        .signature = "KasePermissionStochastic(length=9, smooth=3)",
        .batch_doc = "Batch over high/low/close input columns. Returns shape `(n, 2)` for\n`[fast, slow]`.",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(KaseClass)

struct SmiClass {
    using State = core::Smi;
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Hlc;
    // unequal holds the message about columns of different length. It lists the columns by hand,
    // so it has to be edited together with Inputs.
    static constexpr Options options{
        .signature = "SMI(period=5, d_period=3, d2_period=3)",
        .unequal = "high, low and close must be equal length",
    };
};
BRENZO_CLASS(SmiClass)

struct WilliamsRClass {
    using State = core::WilliamsR;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // Lists no getters, so period is not among the declared attributes, unlike in CCI below.
    static constexpr Options options{
        .signature = "WilliamsR(period=14)",
        .repr_style = Repr::Object,
    };
};
BRENZO_CLASS(WilliamsRClass)

struct CciClass {
    using State = core::Cci;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "CCI(period=20)",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(CciClass)

struct StochasticCciClass {
    using State = core::StochasticCci;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "StochasticCCI(period=14)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(StochasticCciClass)

struct ImiClass {
    using State = core::Imi;
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    // Inputs spells out four columns because the open is needed as well, which Hlc would not
    // supply. Column order is open, high, low, close. period has no default.
    static constexpr Options options{
        .signature = "IMI(period)",
        .batch_doc = "Batch over open/high/low/close input columns (the IMI needs the open).",
        .repr_style = Repr::Object,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(ImiClass)

struct UltimateOscillatorClass {
    using State = core::UltimateOscillator;
    using Params = py::Params<usize, usize, usize>;
    using Inputs = Hlc;
    // The value attribute points at State::current, as the names differ between Python and the
    // core type. The arguments are ordered from the shortest window to the longest, 7, 14, 28, and
    // periods is the one getter that stands for them.
    static constexpr Options options{
        .signature = "UltimateOscillator(short=7, mid=14, long=28)",
        .batch_doc = "Batch over input columns: high, low, close (all 1-D, equal length).",
        .getters = std::tuple{
            Getter{"periods", &State::periods},
            Getter{"value", &State::current},
        },
    };
};
BRENZO_CLASS(UltimateOscillatorClass)

struct RviClass {
    using State = core::Rvi;
    using Params = py::Params<usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    // The message in unequal names four columns because Inputs has four; the three-column wording
    // used for SMI would leave out the open.
    static constexpr Options options{
        .signature = "RVI(period=10)",
        .unequal = "open, high, low and close must be equal length",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(RviClass)

struct AdaptiveCciClass {
    using State = core::AdaptiveCci;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    // name_text again carries a spelling of its own, AdaptiveCci, next to ADAPTIVECCI in the
    // signature.
    static constexpr Options options{
        .signature = "ADAPTIVECCI(period=20)",
        .name_text = "AdaptiveCci",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(AdaptiveCciClass)

struct InertiaClass {
    using State = core::Inertia;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"open", "high", "low", "close">;
    // Same four columns and same message as RVI. Both arguments are usize, rvi_period=14 first and
    // linreg_period=20 second, and neither is listed as a getter.
    static constexpr Options options{
        .signature = "Inertia(rvi_period=14, linreg_period=20)",
        .unequal = "open, high, low and close must be equal length",
    };
};
BRENZO_CLASS(InertiaClass)

struct VolumeRsiClass {
    using State = core::VolumeRsi;
    using Params = py::Params<usize>;
    using Inputs = Candles<"close", "volume">;
    // Close comes first and volume second. Both columns hold plain numbers, so a caller who swaps
    // them gets no type error.
    static constexpr Options options{
        .signature = "VolumeRsi(period=14)",
        .batch_doc = "Batch over close + volume series (both 1-D, equal length).",
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(VolumeRsiClass)

struct RsiClass {
    using State = core::Rsi;
    using Params = py::Params<usize>;
    // The one class in this group of oscillators that asks for Fast::Kernel; the others use
    // Fast::SameAsBatch or leave the field unset. It reads a single series and therefore declares
    // no Inputs.
    static constexpr Options options{
        .signature = "RSI(period=14)",
        .fast = Fast::Kernel,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(RsiClass)

}  // namespace brenzo::py
