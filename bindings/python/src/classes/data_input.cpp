// Python classes of the market-data input: candles from CSV text, trade ticks
// rolled up into candles, and candles resampled to a coarser timeframe.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ohlcv.hpp"
#include "data/aggregator.hpp"
#include "data/candle_reader.hpp"
#include "data/data_error.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// Gives Python three stateful market-data inputs by wrapping data-layer objects in class
// descriptions that the binding frame turns into types. Arguments are converted first, then create
// or a method calls the data layer; unwrap_data turns a failed DataResult into a Python exception,
// and finished candles leave through candle_list and candle_tuple as lists of six-item tuples. The
// CSV reader does its parsing at construction and afterwards only lists what it holds. The tick
// aggregator and the resampler carry an open candle from call to call, so their results depend on
// the order in which input is pushed.
template <class T>
T unwrap_data(data::DataResult<T>&& r) {
    if (!r) raise_data_error(r.error());
    return std::move(r).value();
}

// (open, high, low, close, volume, timestamp): five floats and an integer.
// Running out of memory is a MemoryError: a long list of candles can be large.
Ref candle_tuple(const core::Candle& c) {
    Ref t = check(PyTuple_New(6));
    // All six objects are created before one is stored, so a failed creation shows up as a null
    // entry here and is dealt with after the loop.
    PyObject* items[6] = {PyFloat_FromDouble(c.open),   PyFloat_FromDouble(c.high),
                          PyFloat_FromDouble(c.low),    PyFloat_FromDouble(c.close),
                          PyFloat_FromDouble(c.volume), PyLong_FromLongLong(c.timestamp)};
    // The loop runs to the end even after a null. PyTuple_SetItem takes over each reference, so if
    // the third item failed, the other five still end up owned by the tuple and are freed with it;
    // leaving early would leak the rest.
    bool complete = true;
    for (int i = 0; i < 6; ++i) {
        complete &= items[i] != nullptr;
        PyTuple_SetItem(t.get(), i, items[i]);  // a missing item stays null until the tuple goes
    }
    // Thrown before the tuple is returned, so Python code never sees one with a null slot.
    if (!complete) throw_pending();
    return t;
}

// The list starts with null slots and is filled by index. If a tuple fails halfway, the unfilled
// slots stay null, which a list accepts when it is freed. No candles gives an empty list, not
// None.
Ref candle_list(const std::vector<core::Candle>& candles) {
    Ref list = check(PyList_New(static_cast<Py_ssize_t>(candles.size())));
    // PyList_SetItem takes over the reference, hence release(): otherwise the Ref and the list
    // would both drop it.
    for (std::size_t i = 0; i < candles.size(); ++i)
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), candle_tuple(candles[i]).release());
    return list;
}

// A str argument as its UTF-8 bytes, read where they lie: the one copy is
// the encoding itself, released when the call ends.
struct Utf8 {
    // Owns the buffer that text points into, so the two must travel together and text must not
    // outlive this member.
    Ref bytes;
    std::string_view text;
};
struct utf8_text {
    using value_type = Utf8;
    // Checks the type, encodes, then takes a view of the encoded bytes. A str holding a lone
    // surrogate has no UTF-8 form and fails in the encoding step.
    static Utf8 convert(PyObject* o) {
        if (!PyUnicode_Check(o)) raise_not_instance(o, "str", false);
        Ref bytes = check(PyUnicode_AsUTF8String(o));
        char* data = nullptr;
        Py_ssize_t size = 0;
        // Because a size pointer is passed, embedded null bytes are accepted and counted instead
        // of being an error.
        if (PyBytes_AsStringAndSize(bytes.get(), &data, &size) < 0) throw_pending();
        // Moving the Ref moves a pointer and not the bytes object, so the view stays valid in the
        // returned value.
        return {std::move(bytes), std::string_view(data, static_cast<std::size_t>(size))};
    }
    static Utf8 parse_default(std::string_view) { return {}; }
};

}  // namespace

struct CandleReaderClass {
    using State = data::CandleReader;
    using Params = py::Params<utf8_text>;
    // A malformed CSV fails here, in the constructor, and not at the first read. The text lies in
    // a buffer held by the argument, so the reader must be done with it when parse returns.
    static core::Result<State> create(const Utf8& csv) { return unwrap_data(State::parse(csv.text)); }
    // C++ requires designated initialisers in the order the fields are declared in Options, so a
    // new entry cannot be put just anywhere.
    static constexpr Options options{
        .signature = "CandleReader(csv)",
        .docstring = "Parse OHLCV candles from a CSV string (header `timestamp,open,high,low,close,\n"
            "volume`; a leading UTF-8 BOM is stripped).",
        .repr_style = Repr::Object,
        .indicator = false,
        .methods = std::tuple{
            reader("read", [](const State& s) { return candle_list(s.candles()); },
                   "Return every parsed candle as `(open, high, low, close, volume, timestamp)`."),
        },
        .create = &create,
    };
};
BRENZO_CLASS(CandleReaderClass)

struct TickAggregatorClass {
    using State = data::TickAggregator;
    using Params = py::Params<i64, boolean>;
    static core::Result<State> create(std::int64_t bucket, bool gap_fill) {
        return unwrap_data(State::create(bucket, gap_fill));
    }
    // Ignores the constructor arguments and asks the state, so the bucket does not appear: the
    // result is, for example, TickAggregator(fills_gaps=false), in lower case.
    static std::string repr(const State& s, const std::tuple<std::int64_t, bool>&) {
        return std::string("TickAggregator(fills_gaps=") + (s.fills_gaps() ? "true" : "false") + ")";
    }
    static constexpr Options options{
        .signature = "TickAggregator(bucket, gap_fill=False)",
        .docstring = "Roll trade ticks up into fixed-timeframe OHLCV candles.",
        .repr_style = Repr::Custom,
        .indicator = false,
        .getters = std::tuple{Getter{"fills_gaps", &State::fills_gaps}},
        .methods = std::tuple{
            writer_with(
                "push", "push($self, price, size, timestamp)", py::Params<f64, f64, i64>{},
                [](State& s, double price, double size, std::int64_t timestamp) {
                    // The tick is validated before the aggregator is touched, so a rejected one
                    // raises and leaves the open candle as it was.
                    const data::Tick tick = unwrap(data::tick_new(price, size, timestamp));
                    return candle_list(unwrap_data(s.push(tick)));
                },
                "Push one trade tick; returns the candles closed as a result, each a\n"
                "`(open, high, low, close, volume, timestamp)` tuple."),
        },
        .create = &create,
        .repr = &repr,
    };
};
BRENZO_CLASS(TickAggregatorClass)

// flush empties the resampler even when the bar it hands out fails to close.
struct ResamplerClass {
    using State = data::Resampler;
    using Params = py::Params<i64, boolean>;
    using Update = py::Params<f64, f64, f64, f64, f64, i64>;
    static core::Result<State> create(std::int64_t timeframe, bool gap_fill) {
        return unwrap_data(State::create(timeframe, gap_fill));
    }
    // Five neighbouring parameters are doubles, so their order must match both Update and
    // update_signature; a swap would still compile.
    static Ref update(State& s, double open, double high, double low, double close, double volume,
                      std::int64_t timestamp) {
        const core::Candle c = unwrap(core::candle_new(open, high, low, close, volume, timestamp));
        return candle_list(unwrap_data(s.update(c)));
    }
    static constexpr Options options{
        .signature = "Resampler(timeframe, gap_fill=False)",
        .docstring = "Resample candles into a higher timeframe (e.g. 1m -> 5m).",
        .update_signature = "update($self, open, high, low, close, volume, timestamp)",
        .update_doc = "Push one candle; returns the higher-timeframe candles it completed, each\n"
            "`(open, high, low, close, volume, timestamp)`. Normally that is an empty\n"
            "list or one element; with gap filling on, input that skips whole buckets\n"
            "completes several at once.",
        .repr_style = Repr::Object,
        .indicator = false,
        .has_update = true,
        .getters = std::tuple{
            Getter{"fills_gaps", &State::fills_gaps,
                   "Whether the resampler emits a flat placeholder candle for skipped\nbuckets."},
        },
        .methods = std::tuple{
            writer(
                "flush",
                [](State& s) {
                    // A failure raises here and no candle is returned; a second flush does not
                    // bring it back.
                    const std::optional<core::Candle> c = unwrap_data(s.flush());
                    return c ? candle_tuple(*c) : Ref(none());
                },
                "Emit the final, still-open candle (or `None` if none is pending)."),
        },
        .create = &create,
        .update = &update,
    };
};
BRENZO_CLASS(ResamplerClass)

}  // namespace brenzo::py
