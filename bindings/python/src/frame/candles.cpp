#include "frame/candles.hpp"

#include "frame/args.hpp"
#include "frame/errors.hpp"
#include "frame/rows.hpp"

namespace brenzo::py {

namespace {

[[noreturn]] void refuse() {
    raise(PyExc_TypeError, "candle must be a 6-tuple (open, high, low, close, volume, timestamp) or a dict");
}

double dict_field(PyObject* dict, const char* key) {
    Ref k = check(PyUnicode_FromString(key));
    PyObject* v = PyDict_GetItemWithError(dict, k.get());
    if (!v) {
        if (PyErr_Occurred()) throw_pending();
        raise(PyExc_ValueError, format("candle missing key '{}'", {key}));
    }
    return f64::convert(v);
}

core::Candle validated(double o, double h, double l, double c, double v, std::int64_t ts) {
    const core::Candle k{o, h, l, c, v, ts};
    // The rules without their messages first; the messages only for a refusal.
    if (candle_ok(k)) [[likely]]
        return k;
    return unwrap(core::candle_new(o, h, l, c, v, ts));
}

}  // namespace

core::Candle extract_candle(PyObject* obj) {
    if (PyTuple_Check(obj)) {
        if (PyTuple_Size(obj) != 6) refuse();
        double f[5];
        std::int64_t ts = 0;
        try {
            for (int i = 0; i < 5; ++i) f[i] = f64::convert(PyTuple_GetItem(obj, i));
            ts = i64::convert(PyTuple_GetItem(obj, 5));
        } catch (const PythonError&) {
            PyErr_Clear();
            refuse();
        }
        return validated(f[0], f[1], f[2], f[3], f[4], ts);
    }
    if (PyDict_Check(obj)) {
        std::int64_t ts = 0;
        Ref key = check(PyUnicode_FromString("timestamp"));
        PyObject* t = PyDict_GetItemWithError(obj, key.get());
        if (t) ts = i64::convert(t);
        else if (PyErr_Occurred()) throw_pending();
        const double o = dict_field(obj, "open");
        const double h = dict_field(obj, "high");
        const double l = dict_field(obj, "low");
        const double c = dict_field(obj, "close");
        const double v = dict_field(obj, "volume");
        return validated(o, h, l, c, v, ts);
    }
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
