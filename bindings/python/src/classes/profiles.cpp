// Python classes of the price-bin profiles: volume and TPO profiles, value
// area and composite profile, profile shape, volume nodes, naked POC and
// single prints.
#include <cstdint>
#include <new>
#include <span>
#include <tuple>

#include "core/indicators/profiles/composite_profile.hpp"
#include "core/indicators/profiles/high_low_volume_nodes.hpp"
#include "core/indicators/profiles/naked_poc.hpp"
#include "core/indicators/profiles/profile_shape.hpp"
#include "core/indicators/profiles/single_prints.hpp"
#include "core/indicators/profiles/tpo_profile.hpp"
#include "core/indicators/profiles/value_area.hpp"
#include "core/indicators/profiles/volume_profile.hpp"
#include "frame/arrays.hpp"
#include "frame/declare.hpp"

namespace brenzo::core {

// A whole profile in Python: (price_low, price_high, the bins as a new
// array('d')); found by argument-dependent lookup from the frame's answers.
PyObject* to_python(const BinProfile& p) {
    // Each new Python object sits in a Ref while the others are still being built, so an early
    // exit from this function does not leave it without an owner.
    py::Ref bins = py::f64_array_from_slice(p.bins);
    // The py:: qualifier matters. Inside brenzo::core an unqualified to_python finds the
    // BinProfile overload above, and a plain number has no namespace of its own through which the
    // other overloads could be found.
    py::Ref low(py::to_python(p.price_low));
    py::Ref high(py::to_python(p.price_high));
    // release gives up each reference so that the tuple, not the Ref, owns it from here on. The
    // bins were created first but go last, giving the order (price_low, price_high, bins) that the
    // update docs promise.
    return py::detail::tuple_of({low.release(), high.release(), bins.release()});
}

}  // namespace brenzo::core

namespace brenzo::py {

// A batch row of a whole profile: price_low, price_high, then the bins.
template <>
struct RowOf<core::BinProfile> {
    // Writes bins.size() + 2 values, so the row must be at least that wide. The loop follows the
    // bins and not the row, which means width_of has to agree with the profile: 50 bins fill
    // row[0] to row[51], 52 values in all.
    static core::Status put(double* row, const core::BinProfile& p) {
        row[0] = p.price_low;
        row[1] = p.price_high;
        for (std::size_t b = 0; b < p.bins.size(); ++b) row[2 + b] = p.bins[b];
        return std::nullopt;
    }
};

namespace {

// Base of the classes that read exactly high, low and volume. Those that need no volume, or need
// close as well, declare their own Inputs.
struct ProfileColumns {
    using Inputs = Candles<"high", "low", "volume">;
};

// The lambda is generic, so one constant serves both histogram classes; a State needs only
// period() and bin_count(). The tuple holds copies in constructor order, (20, 50) for a
// VolumeProfile with the default arguments.
constexpr auto profile_params =
    std::tuple{Getter{"params", [](const auto& s) { return std::tuple{s.period(), s.bin_count()}; }}};

// Rows of bin_count + 2 values, a width the object fixes at construction.
template <class State>
std::size_t profile_width(const State& s) {
    // The bins were allocated at construction, so this cannot wrap.
    return s.bin_count() + 2;
}

}  // namespace

// ---- the whole histogram ----

struct VolumeProfileClass : ProfileColumns {
    using State = core::VolumeProfile;
    using Params = py::Params<usize, usize>;
    // Fixes the template to this State, so that &width_of below names one ordinary function. It
    // must stand before options, because the initializer of a static member sees only the names
    // declared above it.
    static std::size_t width_of(const State& s) { return profile_width(s); }
    // The row width depends on an argument, which is why width_of is set: bin_count=50 gives 52
    // columns with bin_0 in column 2, and bin_count=24 gives 26.
    static constexpr Options options{
        .signature = "VolumeProfile(period=20, bin_count=50)",
        .update_doc = "Streaming update. Returns `(price_low, price_high, bins)` once warm, else `None`.",
        .batch_doc = "Batch over input columns high, low, volume. Returns shape `(n, bin_count + 2)`\n"
            "with columns `[price_low, price_high, bin_0, ..., bin_{k-1}]`; warmup rows are `NaN`.",
        .getters = profile_params,
        .width_of = &width_of,
    };
};
BRENZO_CLASS(VolumeProfileClass)

// Its batch rows stand for candles of volume 1.0, which the count ignores.
struct TpoProfileClass {
    using State = core::TpoProfile;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static std::size_t width_of(const State& s) { return profile_width(s); }
    // The unequal text is the message for columns of different lengths; the other profile classes
    // leave it unset. The getter and the row layout match VolumeProfile, with counts in place of
    // volumes.
    static constexpr Options options{
        .signature = "TpoProfile(period=30, bin_count=50)",
        .update_doc = "Streaming update. Returns `(price_low, price_high, counts)` once warm, else `None`.",
        .batch_doc = "Batch over input columns high, low. Returns shape `(n, bin_count + 2)`\n"
            "with columns `[price_low, price_high, count_0, ..., count_{k-1}]`; warmup rows are `NaN`.",
        .unequal = "high, low must be equal length",
        .getters = profile_params,
        .width_of = &width_of,
    };
};
BRENZO_CLASS(TpoProfileClass)

// ---- levels read off the volume profile ----

struct ValueAreaClass : ProfileColumns {
    using State = core::ValueArea;
    using Params = py::Params<usize, usize, f64>;
    // The getter calls a function from core because profile_params would leave out the third
    // parameter, value_area_pct. A row has three columns whatever bin_count is, so no width_of is
    // needed.
    static constexpr Options options{
        .signature = "ValueArea(period=20, bin_count=50, value_area_pct=0.70)",
        .batch_doc = "Batch over input columns high, low, volume. Returns shape `(n, 3)`\n"
            "with columns `[poc, vah, val]`; warmup rows are `NaN`.",
        .getters = std::tuple{Getter{"params", &core::value_area_params}},
    };
};
BRENZO_CLASS(ValueAreaClass)

struct CompositeProfileClass : ProfileColumns {
    using State = core::CompositeProfile;
    using Params = py::Params<usize, usize, f64>;
    // Same argument types and result columns as ValueArea, but the default is 24 bins instead of
    // 50 and no params getter is declared. With default arguments the two therefore work on
    // different bin grids.
    static constexpr Options options{
        .signature = "CompositeProfile(period=20, bin_count=24, value_area_pct=0.70)",
        .batch_doc = "Batch over high, low, volume columns. Returns shape `(n, 3)` `[poc, vah, val]`.",
    };
};
BRENZO_CLASS(CompositeProfileClass)

struct ProfileShapeClass : ProfileColumns {
    using State = core::ProfileShape;
    using Params = py::Params<usize, usize>;
    static constexpr Options options{
        .signature = "ProfileShape(period=20, bin_count=24)",
        .batch_doc = "Batch over high, low, volume series (1-D, equal length).",
    };
};
BRENZO_CLASS(ProfileShapeClass)

struct HighLowVolumeNodesClass : ProfileColumns {
    using State = core::HighLowVolumeNodes;
    using Params = py::Params<usize, usize>;
    // hvn comes before lvn in each row. As with the other level classes, bin_count sets how finely
    // the prices are divided and not how wide the row is.
    static constexpr Options options{
        .signature = "HighLowVolumeNodes(period=20, bin_count=24)",
        .batch_doc = "Batch over high, low, volume columns. Returns shape `(n, 2)` `[hvn, lvn]`.",
    };
};
BRENZO_CLASS(HighLowVolumeNodesClass)

// ---- sessions and single prints ----

struct NakedPocClass {
    using State = core::NakedPoc;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low", "close", "volume">;
    // The first argument is a session length and not a rolling period, so callers who pass
    // keywords must write session_len. close stands before volume in the column order, and a
    // positional call has to keep to that.
    static constexpr Options options{
        .signature = "NakedPoc(session_len=20, bin_count=24)",
        .batch_doc = "Batch over high, low, close, volume series (all 1-D, equal length).",
    };
};
BRENZO_CLASS(NakedPocClass)

struct SinglePrintsClass {
    using State = core::SinglePrints;
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    // Takes no volume column, so Inputs is declared in the class instead of coming from
    // ProfileColumns.
    static constexpr Options options{
        .signature = "SinglePrints(period=20, bin_count=24)",
        .batch_doc = "Batch over high, low series (1-D, equal length).",
    };
};
BRENZO_CLASS(SinglePrintsClass)

}  // namespace brenzo::py
