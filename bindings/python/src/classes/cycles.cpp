// Python classes of the cycle and filter indicators: the Hilbert-transform
// family, the recursive filters and the cycle oscillators.
#include "core/indicators/cycles/adaptive_cycle.hpp"
#include "core/indicators/cycles/autocorrelation_periodogram.hpp"
#include "core/indicators/cycles/bandpass.hpp"
#include "core/indicators/cycles/center_of_gravity.hpp"
#include "core/indicators/cycles/cti.hpp"
#include "core/indicators/cycles/cybernetic_cycle.hpp"
#include "core/indicators/cycles/decycler.hpp"
#include "core/indicators/cycles/decycler_oscillator.hpp"
#include "core/indicators/cycles/ehlers_stochastic.hpp"
#include "core/indicators/cycles/empirical_mode_decomposition.hpp"
#include "core/indicators/cycles/evenbettersine.hpp"
#include "core/indicators/cycles/fama.hpp"
#include "core/indicators/cycles/fisher_transform.hpp"
#include "core/indicators/cycles/highpass.hpp"
#include "core/indicators/cycles/hilbert_dominant_cycle.hpp"
#include "core/indicators/cycles/ht_dcphase.hpp"
#include "core/indicators/cycles/ht_phasor.hpp"
#include "core/indicators/cycles/ht_trendmode.hpp"
#include "core/indicators/cycles/instantaneous_trendline.hpp"
#include "core/indicators/cycles/inverse_fisher_transform.hpp"
#include "core/indicators/cycles/mama.hpp"
#include "core/indicators/cycles/reflex.hpp"
#include "core/indicators/cycles/roofing_filter.hpp"
#include "core/indicators/cycles/sine_wave.hpp"
#include "core/indicators/cycles/super_smoother.hpp"
#include "core/indicators/cycles/trendflex.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

// ---- the Hilbert-transform family ----

struct HtPhasorClass {
    using State = core::HtPhasor;
    // The two ways of reading warmup differ: update gives None, while batch keeps a row of NaN so
    // that output rows stay lined up with the input. For 100 closes the batch result has shape
    // (100, 2). No `fast` is set here or in MamaClass, the two classes in these bindings of cycles
    // whose update returns a pair.
    static constexpr Options options{
        .signature = "HT_PHASOR()",
        .update_doc = "Returns `(inphase, quadrature)` or `None` during warmup.",
        .batch_doc = "Batch over a series of closes. Returns a 2D array of shape `(n, 2)`\n"
            "with columns `[inphase, quadrature]`. Warmup rows are NaN.",
    };
};
BRENZO_CLASS(HtPhasorClass)

struct HilbertDominantCycleClass {
    using State = core::HilbertDominantCycle;
    // `using State` has to stand above this line: the initializer of a static member sees just the
    // names declared before it, and `&State::value` needs the alias.
    static constexpr Options options{
        .signature = "HilbertDominantCycle()",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(HilbertDominantCycleClass)

struct AdaptiveCycleClass {
    using State = core::AdaptiveCycle;
    static constexpr Options options{
        .signature = "AdaptiveCycle()",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(AdaptiveCycleClass)

struct HtDcPhaseClass {
    using State = core::HtDcPhase;
    static constexpr Options options{
        .signature = "HT_DCPHASE()",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(HtDcPhaseClass)

struct SineWaveClass {
    using State = core::SineWave;
    // The lead is offered as a getter of its own beside the value. Both are read from the object
    // after an update, so a caller who wants the lead for each bar has to read it before feeding
    // the next one.
    static constexpr Options options{
        .signature = "SineWave()",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"value", &State::value},
            Getter{"lead", &State::lead},
        },
    };
};
BRENZO_CLASS(SineWaveClass)

struct HtTrendModeClass {
    using State = core::HtTrendMode;
    static constexpr Options options{
        .signature = "HT_TRENDMODE()",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"value", &State::value}},
    };
};
BRENZO_CLASS(HtTrendModeClass)

struct MamaClass {
    using State = core::Mama;
    using Params = py::Params<f64, f64>;
    // The two limits share one getter, `limits`, instead of having one each. There is no `value`
    // getter: the pair comes from update or batch, so a caller who needs it later has to keep it.
    static constexpr Options options{
        .signature = "MAMA(fast_limit=0.5, slow_limit=0.05)",
        .update_doc = "Returns `(mama, fama)` or `None` during warmup.",
        .batch_doc = "Batch returns shape `(n, 2)` columns `[mama, fama]`. Warmup rows NaN.",
        .getters = std::tuple{Getter{"limits", &State::limits}},
    };
};
BRENZO_CLASS(MamaClass)

struct FamaClass {
    using State = core::Fama;
    using Params = py::Params<f64, f64>;
    // The same arguments and defaults as MAMA, repeated by hand in this string, so a change of
    // default there has to be copied here to keep the two in step. This class has a `value`
    // getter, which MAMA lacks, and sets `fast`.
    static constexpr Options options{
        .signature = "FAMA(fast_limit=0.5, slow_limit=0.05)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"limits", &State::limits},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(FamaClass)

// ---- recursive filters ----

struct HighpassClass {
    using State = core::Highpass;
    using Params = py::Params<usize>;
    // `name_text` holds a second name, HighpassFilter, that differs from the HIGHPASS of the
    // signature. Neither is derived from the other, so a rename has to visit both.
    static constexpr Options options{
        .signature = "HIGHPASS(period=48)",
        .name_text = "HighpassFilter",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(HighpassClass)

struct RoofingFilterClass {
    using State = core::RoofingFilter;
    using Params = py::Params<usize, usize>;
    // The low-pass period comes first, then the high-pass one: RoofingFilter(10, 48).
    // EVENBETTERSINE takes its high-pass period first, and all four values are usize, so arguments
    // carried over by position from one to the other end up in the wrong places without a type
    // error.
    static constexpr Options options{
        .signature = "RoofingFilter(lp_period=10, hp_period=48)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(RoofingFilterClass)

struct SuperSmootherClass {
    using State = core::SuperSmoother;
    using Params = py::Params<usize>;
    // No default is written for the period, in contrast to HIGHPASS(period=48), so a caller has to
    // choose one.
    static constexpr Options options{
        .signature = "SuperSmoother(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(SuperSmootherClass)

struct BandpassClass {
    using State = core::Bandpass;
    using Params = py::Params<usize, f64>;
    // The types in Params follow the signature by position: usize for the period, f64 for the
    // bandwidth. Reversing one list without the other would send 0.3 to an integer parameter.
    static constexpr Options options{
        .signature = "BANDPASS(period=20, bandwidth=0.3)",
        .name_text = "BandpassFilter",
        .fast = Fast::SameAsBatch,
        .getters = params_and_value<State>,
    };
};
BRENZO_CLASS(BandpassClass)

struct DecyclerClass {
    using State = core::Decycler;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "Decycler(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(DecyclerClass)

struct DecyclerOscillatorClass {
    using State = core::DecyclerOscillator;
    using Params = py::Params<usize, usize>;
    // Neither period has a default, and both are usize, so the names `fast` and `slow` are what
    // tells them apart for a caller. The getter returns the periods; the last result is not among
    // the getters and has to be kept from update.
    static constexpr Options options{
        .signature = "DecyclerOscillator(fast, slow)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{Getter{"periods", &State::periods}},
    };
};
BRENZO_CLASS(DecyclerOscillatorClass)

struct InstantaneousTrendlineClass {
    using State = core::InstantaneousTrendline;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "InstantaneousTrendline(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(InstantaneousTrendlineClass)

// ---- cycle measures over filtered series ----

struct EvenBetterSineClass {
    using State = core::EvenBetterSine;
    using Params = py::Params<usize, usize>;
    // High-pass period first, smoother length second, so EVENBETTERSINE(40, 10) spells out the
    // defaults. The order is the reverse of RoofingFilter's.
    static constexpr Options options{
        .signature = "EVENBETTERSINE(hp_period=40, ssf_length=10)",
        .name_text = "EvenBetterSinewave",
        .fast = Fast::SameAsBatch,
        .getters = params_and_value<State>,
    };
};
BRENZO_CLASS(EvenBetterSineClass)

struct AutocorrelationPeriodogramClass {
    using State = core::AutocorrelationPeriodogram;
    using Params = py::Params<usize, usize>;
    // The bounds go in as smallest, then largest: 10 and 48 by default. Their types are the same,
    // so the type list cannot catch a swapped pair.
    static constexpr Options options{
        .signature = "AUTOCORRPGRAM(min_period=10, max_period=48)",
        .name_text = "AutocorrelationPeriodogram",
        .fast = Fast::SameAsBatch,
        .getters = periods_and_value<State>,
    };
};
BRENZO_CLASS(AutocorrelationPeriodogramClass)

struct ReflexClass {
    using State = core::Reflex;
    using Params = py::Params<usize>;
    // The getter set is a variable template shared with HIGHPASS, TRENDFLEX and CTI; an edit to
    // that template reaches all four classes, while a change meant for one of them needs its own
    // tuple, as in FamaClass.
    static constexpr Options options{
        .signature = "REFLEX(period=20)",
        .name_text = "Reflex",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(ReflexClass)

struct TrendflexClass {
    using State = core::Trendflex;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "TRENDFLEX(period=20)",
        .name_text = "Trendflex",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(TrendflexClass)

struct CtiClass {
    using State = core::Cti;
    using Params = py::Params<usize>;
    // The signature has the short name CTI, while `name_text` spells it out in full.
    static constexpr Options options{
        .signature = "CTI(period=20)",
        .name_text = "CorrelationTrendIndicator",
        .fast = Fast::SameAsBatch,
        .getters = period_only<State>,
    };
};
BRENZO_CLASS(CtiClass)

struct EmpiricalModeDecompositionClass {
    using State = core::EmpiricalModeDecomposition;
    using Params = py::Params<usize, f64>;
    static constexpr Options options{
        .signature = "EmpiricalModeDecomposition(period=20, fraction=0.1)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"period", &State::period},
            Getter{"fraction", &State::fraction},
            Getter{"upper", &State::upper,
                   "Upper trend threshold `fraction \u00b7 SMA(peak, 50)` after the last update."},
            Getter{"lower", &State::lower,
                   "Lower trend threshold `fraction \u00b7 SMA(valley, 50)` after the last update."},
        },
    };
};
BRENZO_CLASS(EmpiricalModeDecompositionClass)

// ---- oscillators and transforms ----

struct FisherTransformClass {
    using State = core::FisherTransform;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "FisherTransform(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(FisherTransformClass)

struct InverseFisherTransformClass {
    using State = core::InverseFisherTransform;
    using Params = py::Params<f64>;
    // The argument is an f64 scale and not a window length, so none of the shared period getters
    // fits and the tuple is written out, with `scale` beside `value`.
    static constexpr Options options{
        .signature = "InverseFisherTransform(scale=1.0)",
        .fast = Fast::SameAsBatch,
        .getters = std::tuple{
            Getter{"scale", &State::scale},
            Getter{"value", &State::value},
        },
    };
};
BRENZO_CLASS(InverseFisherTransformClass)

struct CenterOfGravityClass {
    using State = core::CenterOfGravity;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "CenterOfGravity(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(CenterOfGravityClass)

struct CyberneticCycleClass {
    using State = core::CyberneticCycle;
    using Params = py::Params<usize>;
    // The period is an unsigned integer type and has no default; a caller has to pass it, here as
    // in CenterOfGravity and EhlersStochastic.
    static constexpr Options options{
        .signature = "CyberneticCycle(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
BRENZO_CLASS(CyberneticCycleClass)

struct EhlersStochasticClass {
    using State = core::EhlersStochastic;
    using Params = py::Params<usize>;
    static constexpr Options options{
        .signature = "EhlersStochastic(period)",
        .fast = Fast::SameAsBatch,
        .getters = period_and_value<State>,
    };
};
// A new class in this group also needs its core header included above, and a Params list whenever
// its constructor takes arguments; the Hilbert-transform classes without arguments leave Params
// out.
BRENZO_CLASS(EhlersStochasticClass)

}  // namespace brenzo::py
