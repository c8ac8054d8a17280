// Candle arguments (6-tuples or dicts) and timestamped candle columns.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/ohlcv.hpp"
#include "frame/py.hpp"
#include "frame/rows.hpp"

namespace brenzo::py {

// A validated candle from a 6-tuple or a dict; errors carry no argument note.
core::Candle extract_candle(PyObject* obj);

namespace candle_fields {
// The roads off the common candle's: a field that is no float, a timestamp
// that is no int (each converted by its own __float__ or __index__), an int
// out of range, a tuple of another length, a candle that breaks a rule.
[[gnu::noinline]] double other_field(PyObject* item);
[[gnu::noinline]] std::int64_t other_timestamp(PyObject* item);
[[noreturn, gnu::cold, gnu::noinline]] void timestamp_failed(PyObject* item);
[[noreturn, gnu::cold, gnu::noinline]] void not_a_candle();
[[gnu::cold, gnu::noinline]] core::Candle checked(const core::Candle& k);
}  // namespace candle_fields

// A candle from a 6-tuple (or a subclass of tuple), which holds its items
// for as long as it lives. Floats and an int timestamp, the common candle,
// are read without a branch to the slower roads.
[[gnu::always_inline]] inline core::Candle tuple_candle(PyObject* obj) {
    using namespace candle_fields;
    PyObject* item[6];
    if (!PyArg_UnpackTuple(obj, "candle", 6, 6, &item[0], &item[1], &item[2], &item[3], &item[4], &item[5]))
        [[unlikely]] {
        PyErr_Clear();
        not_a_candle();
    }
    auto field = [](PyObject* it) __attribute__((always_inline)) {
        return PyFloat_CheckExact(it) ? PyFloat_AsDouble(it) : other_field(it);
    };
    core::Candle k;
    // In the fields' order, one statement each: their conversions may run Python code.
    k.open = field(item[0]);
    k.high = field(item[1]);
    k.low = field(item[2]);
    k.close = field(item[3]);
    k.volume = field(item[4]);
    if (PyLong_CheckExact(item[5])) [[likely]] {
        k.timestamp = PyLong_AsLongLong(item[5]);
        if (k.timestamp == -1 && PyErr_Occurred()) [[unlikely]]
            timestamp_failed(item[5]);
    } else {
        k.timestamp = other_timestamp(item[5]);
    }
    // The rules without their messages first; the messages only for a refusal.
    if (candle_ok(k)) [[likely]]
        return k;
    return checked(k);
}

// The parameter kind of a `candle` argument: an exact tuple read in place,
// any other object by extract_candle.
struct candle {
    using value_type = core::Candle;
    static constexpr bool adds_note = false;
    [[gnu::always_inline]] static core::Candle convert(PyObject* o) {
        if (Py_TYPE(o) == &PyTuple_Type) [[likely]]
            return tuple_candle(o);
        return extract_candle(o);
    }
    static core::Candle parse_default(std::string_view) { return {}; }
};

// Joins five float columns and a timestamp column into validated candles;
// every row is checked before any candle is returned.
std::vector<core::Candle> candles_from_columns(std::span<const double> open, std::span<const double> high,
                                               std::span<const double> low, std::span<const double> close,
                                               std::span<const double> volume,
                                               const std::vector<std::int64_t>& timestamps);

}  // namespace brenzo::py
