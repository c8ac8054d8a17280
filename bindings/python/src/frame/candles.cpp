#include "frame/candles.hpp"

#include <initializer_list>

#include "frame/args.hpp"
#include "frame/errors.hpp"
#include "frame/rows.hpp"

namespace brenzo::py {

namespace {

[[noreturn]] void refuse() {
    raise(PyExc_TypeError, "candle must be a 6-tuple (open, high, low, close, volume, timestamp) or a dict");
}

// The keys of a candle dict, made once per process: a lookup with an interned
// key needs no new str and usually matches the caller's key by identity.
enum Key { OPEN, HIGH, LOW, CLOSE, VOLUME, TIMESTAMP, KEYS };
constexpr unsigned ALL = (1u << KEYS) - 1;
constexpr const char* KEY_TEXT[KEYS] = {"open", "high", "low", "close", "volume", "timestamp"};

PyObject* const* dict_keys() {
    static PyObject* keys[KEYS] = {};
    if (!keys[KEYS - 1]) [[unlikely]] {
        for (int k = 0; k < KEYS; ++k)
            if (!keys[k]) keys[k] = check(PyUnicode_InternFromString(KEY_TEXT[k])).release();
    }
    return keys;
}

// A value of a candle dict, held while it is converted: its __float__ or
// __index__ may empty the dict or replace the entry, and so drop the dict's
// reference. Null when the key is absent; a failed lookup raises.
Ref dict_value(PyObject* dict, PyObject* key) {
    Ref v = Ref::borrow(PyDict_GetItemWithError(dict, key));
    if (!v && PyErr_Occurred()) throw_pending();
    return v;
}

double dict_field(PyObject* dict, PyObject* const* keys, Key key) {
    const Ref v = dict_value(dict, keys[key]);
    if (!v) raise(PyExc_ValueError, format("candle missing key '{}'", {KEY_TEXT[key]}));
    return f64::convert(v.get());
}

// One pass over a candle dict's entries, for the common dict written with
// literal keys (which are the interned keys themselves) and float or int
// values: each key matched by identity, each value of an exact type whose
// conversion runs no Python code, so the dict cannot change before the values
// are read. Answers false when the dict is not of that kind; the lookups then
// decide, with their errors.
bool scan_dict(PyObject* dict, PyObject* const* keys, PyObject** values) {
    unsigned seen = 0;
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    int expect = 0;
    while (PyDict_Next(dict, &pos, &key, &value)) {
        // Most dicts list the keys in one order: try the next one first.
        int k = keys[expect] == key ? expect : -1;
        for (int i = 0; k < 0 && i < KEYS; ++i)
            if (keys[i] == key) k = i;
        if (k < 0) return false;
        if (k == TIMESTAMP ? !PyLong_CheckExact(value) : !(PyFloat_CheckExact(value) || PyLong_CheckExact(value)))
            return false;
        values[k] = value;
        seen |= 1u << k;
        if (seen == ALL) return true;
        expect = (k + 1) % KEYS;
    }
    return (seen | 1u << TIMESTAMP) == ALL;
}

// Whether the failed conversion of a tuple item was raised by the item's own
// code (its __float__ or __index__), which the caller gets unchanged. An item
// without those methods, or an int out of range, is the refusal.
[[gnu::cold]] bool raised_by_item(PyObject* item, std::initializer_list<const char*> hooks) {
    if (PyLong_Check(item) && PyErr_ExceptionMatches(PyExc_OverflowError)) return false;
    PyObject *t, *v, *tb;
    PyErr_Fetch(&t, &v, &tb);
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(item));
    bool own = false;
    for (const char* hook : hooks) own = own || PyObject_HasAttrString(type, hook);
    PyErr_Restore(t, v, tb);
    return own;
}

// A tuple item that failed to convert: its own error is raised, any other
// failure is the refusal.
[[noreturn, gnu::cold]] void item_failed(PyObject* item, std::initializer_list<const char*> hooks) {
    if (raised_by_item(item, hooks)) throw_pending();
    PyErr_Clear();
    refuse();
}

core::Candle validated(double o, double h, double l, double c, double v, std::int64_t ts) {
    const core::Candle k{o, h, l, c, v, ts};
    if (candle_ok(k)) [[likely]]
        return k;
    return candle_fields::checked(k);
}

[[gnu::noinline]] core::Candle dict_candle(PyObject* obj) {
    PyObject* const* keys = dict_keys();
    PyObject* values[KEYS] = {};
    if (scan_dict(obj, keys, values)) [[likely]] {
        // Floats and ints only: their conversions run no Python code, so
        // the borrowed values stay valid.
        const std::int64_t ts = values[TIMESTAMP] ? i64::convert(values[TIMESTAMP]) : 0;
        double f[KEYS];
        for (int k = OPEN; k < TIMESTAMP; ++k) f[k] = f64::convert(values[k]);
        return validated(f[OPEN], f[HIGH], f[LOW], f[CLOSE], f[VOLUME], ts);
    }
    std::int64_t ts = 0;
    if (const Ref t = dict_value(obj, keys[TIMESTAMP])) ts = i64::convert(t.get());
    const double o = dict_field(obj, keys, OPEN);
    const double h = dict_field(obj, keys, HIGH);
    const double l = dict_field(obj, keys, LOW);
    const double c = dict_field(obj, keys, CLOSE);
    const double v = dict_field(obj, keys, VOLUME);
    return validated(o, h, l, c, v, ts);
}

}  // namespace

namespace candle_fields {

double other_field(PyObject* item) {
    const double v = PyFloat_AsDouble(item);
    if (v == -1.0 && PyErr_Occurred()) [[unlikely]]
        item_failed(item, {"__float__", "__index__"});
    return v;
}

std::int64_t other_timestamp(PyObject* item) {
    try {
        return i64::convert(item);
    } catch (const PythonError&) {
        item_failed(item, {"__index__"});
    }
}

void timestamp_failed(PyObject* item) { item_failed(item, {"__index__"}); }

void not_a_candle() { refuse(); }

core::Candle checked(const core::Candle& k) {
    return unwrap(core::candle_new(k.open, k.high, k.low, k.close, k.volume, k.timestamp));
}

}  // namespace candle_fields

core::Candle extract_candle(PyObject* obj) {
    // The candle is an argument of the call, which holds it (keyword values
    // included) for the whole call, whatever its fields' conversions run.
    const unsigned long flags = PyType_GetFlags(Py_TYPE(obj));
    if (flags & Py_TPFLAGS_TUPLE_SUBCLASS) return tuple_candle(obj);
    if (flags & Py_TPFLAGS_DICT_SUBCLASS) return dict_candle(obj);
    refuse();
}

std::vector<core::Candle> candles_from_columns(std::span<const double> open, std::span<const double> high,
                                               std::span<const double> low, std::span<const double> close,
                                               std::span<const double> volume,
                                               const std::vector<std::int64_t>& timestamps) {
    const std::size_t n = open.size();
    if (high.size() != n || low.size() != n || close.size() != n || volume.size() != n || timestamps.size() != n)
        raise(PyExc_ValueError, "open, high, low, close, volume, timestamp must be equal length");
    std::vector<core::Candle> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(validated(open[i], high[i], low[i], close[i], volume[i], timestamps[i]));
    return out;
}

}  // namespace brenzo::py
