// Python classes of the price-bin profiles: volume and TPO profiles, value
// area and composite profile, profile shape, volume nodes, naked POC and
// single prints.
#include <cstdint>
#include <new>
#include <span>
#include <tuple>

#include "core/indicators/composite_profile.hpp"
#include "core/indicators/high_low_volume_nodes.hpp"
#include "core/indicators/naked_poc.hpp"
#include "core/indicators/profile_shape.hpp"
#include "core/indicators/single_prints.hpp"
#include "core/indicators/tpo_profile.hpp"
#include "core/indicators/value_area.hpp"
#include "core/indicators/volume_profile.hpp"
#include "frame/arrays.hpp"
#include "frame/columns.hpp"
#include "frame/declare.hpp"
#include "frame/matrix.hpp"

namespace brenzo::py {

// A whole profile: (price_low, price_high, the bins as a new array('d')).
PyObject* to_python(const core::BinProfile& p) {
    Ref bins = f64_array_from_slice(p.bins);
    Ref low(to_python(p.price_low));
    Ref high(to_python(p.price_high));
    return detail::tuple_of({low.release(), high.release(), bins.release()});
}

namespace {

struct ProfileColumns {
    using Inputs = Candles<"high", "low", "volume">;
};

constexpr auto profile_params =
    std::tuple{Getter{"params", [](const auto& s) { return std::tuple{s.period(), s.bin_count()}; }}};

// The batch of a whole-profile class. Its rows are bin_count + 2 wide, a
// width that belongs to the object, so it reads its columns itself, by the
// frame's column reader and candle rows: every column converted first, the
// views taken again after the result is allocated (and the whole taken anew
// if a column moved meanwhile), each row checked as a candle just before
// its step, the rows before a bad one left applied.
template <class In, class State>
PyObject* profile_rows(State& s, PyObject* const* slots, const Signature& sig, const char* unequal) {
    F64Series read[In::count];
    bool borrowed = false;
    for (std::size_t k = 0; k < In::count; ++k) {
        read[k] = extract_f64_series(slots[k], sig.names[k].c_str());
        borrowed |= read[k].kind() == F64Series::Kind::Borrowed;
    }
    GcPause pause(borrowed);
    auto views = [&](Columns& c) {
        for (std::size_t k = 0; k < In::count; ++k) {
            const std::span<const double> v = read[k].view();
            c.data[k] = v.data();
            if (k == 0) c.n = v.size();
            else if (v.size() != c.n) raise(PyExc_ValueError, unequal);
        }
    };
    // The bins were allocated at construction, so this cannot wrap.
    const std::size_t width = s.bin_count() + 2;
    for (;;) {
        Columns cols{}, again{};
        views(cols);
        if (cols.n > SIZE_MAX / width) throw std::bad_alloc();
        MatrixData out(cols.n * width);
        views(again);
        bool moved = again.n != cols.n;
        for (std::size_t k = 0; k < In::count; ++k) moved |= again.data[k] != cols.data[k];
        if (moved) continue;
        for (std::size_t i = 0; i < cols.n; ++i) {
            const core::Candle k = In::row(cols, i);
            if (!candle_ok(k)) [[unlikely]]
                unwrap(candle_error(k));
            double* row = out.data() + i * width;
            if (const auto p = s.update(k)) {
                row[0] = p->price_low;
                row[1] = p->price_high;
                for (std::size_t b = 0; b < p->bins.size(); ++b) row[2 + b] = p->bins[b];
            } else {
                for (std::size_t j = 0; j < width; ++j) row[j] = core::NO_VALUE;
            }
        }
        return matrix_new(std::move(out), cols.n, width);
    }
}

Ref profile_answer(const std::optional<core::BinProfile>& p) { return Ref(p ? to_python(*p) : none()); }

}  // namespace

// ---- the whole histogram ----

struct VolumeProfileClass : ProfileColumns {
    using State = core::VolumeProfile;
    static constexpr const char* signature = "VolumeProfile(period=20, bin_count=50)";
    using Params = py::Params<usize, usize>;
    static constexpr const char* update_doc =
        "Streaming update. Returns `(price_low, price_high, bins)` once warm, else `None`.";
    static constexpr const char* batch_doc =
        "Batch over input columns high, low, volume. Returns shape `(n, bin_count + 2)`\n"
        "with columns `[price_low, price_high, bin_0, ..., bin_{k-1}]`; warmup rows are `NaN`.";
    static constexpr auto getters = profile_params;
    static Ref update(State& s, const core::Candle& c) { return profile_answer(s.update(c)); }
    static PyObject* batch_objects(State& s, PyObject* const* slots, const Signature& sig, bool) {
        return profile_rows<Inputs>(s, slots, sig, Inputs::unequal.c_str());
    }
};
BRENZO_CLASS(VolumeProfileClass)

// Its batch rows stand for candles of volume 1.0, which the count ignores.
struct TpoProfileClass {
    using State = core::TpoProfile;
    static constexpr const char* signature = "TpoProfile(period=30, bin_count=50)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr const char* unequal = "high, low must be equal length";
    static constexpr const char* update_doc =
        "Streaming update. Returns `(price_low, price_high, counts)` once warm, else `None`.";
    static constexpr const char* batch_doc =
        "Batch over input columns high, low. Returns shape `(n, bin_count + 2)`\n"
        "with columns `[price_low, price_high, count_0, ..., count_{k-1}]`; warmup rows are `NaN`.";
    static constexpr auto getters = profile_params;
    static Ref update(State& s, const core::Candle& c) { return profile_answer(s.update(c)); }
    static PyObject* batch_objects(State& s, PyObject* const* slots, const Signature& sig, bool) {
        return profile_rows<Inputs>(s, slots, sig, unequal);
    }
};
BRENZO_CLASS(TpoProfileClass)

// ---- levels read off the volume profile ----

struct ValueAreaClass : ProfileColumns {
    using State = core::ValueArea;
    static constexpr const char* signature = "ValueArea(period=20, bin_count=50, value_area_pct=0.70)";
    using Params = py::Params<usize, usize, f64>;
    static constexpr const char* batch_doc =
        "Batch over input columns high, low, volume. Returns shape `(n, 3)`\n"
        "with columns `[poc, vah, val]`; warmup rows are `NaN`.";
    static constexpr auto getters = std::tuple{Getter{"params", &core::value_area_params}};
};
BRENZO_CLASS(ValueAreaClass)

struct CompositeProfileClass : ProfileColumns {
    using State = core::CompositeProfile;
    static constexpr const char* signature = "CompositeProfile(period=20, bin_count=24, value_area_pct=0.70)";
    using Params = py::Params<usize, usize, f64>;
    static constexpr const char* batch_doc =
        "Batch over high, low, volume columns. Returns shape `(n, 3)` `[poc, vah, val]`.";
};
BRENZO_CLASS(CompositeProfileClass)

struct ProfileShapeClass : ProfileColumns {
    using State = core::ProfileShape;
    static constexpr const char* signature = "ProfileShape(period=20, bin_count=24)";
    using Params = py::Params<usize, usize>;
    static constexpr const char* batch_doc = "Batch over high, low, volume series (1-D, equal length).";
};
BRENZO_CLASS(ProfileShapeClass)

struct HighLowVolumeNodesClass : ProfileColumns {
    using State = core::HighLowVolumeNodes;
    static constexpr const char* signature = "HighLowVolumeNodes(period=20, bin_count=24)";
    using Params = py::Params<usize, usize>;
    static constexpr const char* batch_doc =
        "Batch over high, low, volume columns. Returns shape `(n, 2)` `[hvn, lvn]`.";
};
BRENZO_CLASS(HighLowVolumeNodesClass)

// ---- sessions and single prints ----

struct NakedPocClass {
    using State = core::NakedPoc;
    static constexpr const char* signature = "NakedPoc(session_len=20, bin_count=24)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low", "close", "volume">;
    static constexpr const char* batch_doc = "Batch over high, low, close, volume series (all 1-D, equal length).";
};
BRENZO_CLASS(NakedPocClass)

struct SinglePrintsClass {
    using State = core::SinglePrints;
    static constexpr const char* signature = "SinglePrints(period=20, bin_count=24)";
    using Params = py::Params<usize, usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr const char* batch_doc = "Batch over high, low series (1-D, equal length).";
};
BRENZO_CLASS(SinglePrintsClass)

}  // namespace brenzo::py
