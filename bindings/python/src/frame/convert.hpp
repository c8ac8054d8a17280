// Conversion of step results to Python objects.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/ohlcv.hpp"
#include "frame/errors.hpp"
#include "frame/py.hpp"

namespace brenzo::py {

// A result object the host failed to create: its error (a MemoryError as a
// rule) is the call's. A null without an error is a failed internal check.
[[noreturn, gnu::cold, gnu::noinline]] inline void not_made() {
    if (PyErr_Occurred()) throw_pending();
    core::assertion_failed("PyObject pointer is null", __FILE__, __LINE__);
}
[[gnu::always_inline]] inline PyObject* made(PyObject* o) {
    if (!o) [[unlikely]]
        not_made();
    return o;
}

// The hot answers are inlined into update, so that an optional answer stays
// in registers instead of a round trip through memory.
[[gnu::always_inline]] inline PyObject* to_python(double v) { return made(PyFloat_FromDouble(v)); }
inline PyObject* to_python(bool v) { return made(PyBool_FromLong(v ? 1 : 0)); }
inline PyObject* to_python(std::size_t v) { return made(PyLong_FromSize_t(v)); }
inline PyObject* to_python(std::uint32_t v) { return made(PyLong_FromUnsignedLong(v)); }
inline PyObject* to_python(std::uint8_t v) { return made(PyLong_FromUnsignedLong(v)); }
inline PyObject* to_python(std::int8_t v) { return made(PyLong_FromLong(v)); }
inline PyObject* to_python(std::int32_t v) { return made(PyLong_FromLong(v)); }
inline PyObject* to_python(std::int64_t v) { return made(PyLong_FromLongLong(v)); }
inline PyObject* to_python(const std::string& v) {
    return made(PyUnicode_FromStringAndSize(v.data(), static_cast<Py_ssize_t>(v.size())));
}
inline PyObject* to_python(const char* v) { return made(PyUnicode_FromString(v)); }
inline PyObject* to_python(Ref r) { return r.release(); }
inline PyObject* none() {
    Py_INCREF(Py_None);
    return Py_None;
}
inline PyObject* to_python(std::nullopt_t) { return none(); }

// A row of values whose count the object sets (a profile's slots): array('d').
PyObject* to_python(const std::vector<double>& v);
template <class T>
PyObject* to_python(const std::optional<T>& v);
template <class T, std::size_t K>
PyObject* to_python(const std::array<T, K>& v);
template <class... T>
PyObject* to_python(const std::tuple<T...>& v);
template <class T>
PyObject* to_python(core::Result<T>&& r);
template <class T>
PyObject* to_python(const std::vector<T>& v);
template <class T>
    requires requires(const T& r) { r.fields(); }
PyObject* to_python(const T& record);
inline PyObject* to_python(const core::Status& s) {
    unwrap(s);
    return none();
}

template <class T>
[[gnu::always_inline]] inline PyObject* to_python(const std::optional<T>& v) {
    return v ? to_python(*v) : none();
}

namespace detail {
inline PyObject* tuple_of(std::initializer_list<PyObject*> items) {
    PyObject* t = PyTuple_New(static_cast<Py_ssize_t>(items.size()));
    if (!t) {
        for (PyObject* i : items) Py_DECREF(i);
        return made(nullptr);
    }
    Py_ssize_t k = 0;
    for (PyObject* i : items) PyTuple_SetItem(t, k++, i);
    return t;
}
}  // namespace detail

template <class T, std::size_t K>
PyObject* to_python(const std::array<T, K>& v) {
    PyObject* t = made(PyTuple_New(static_cast<Py_ssize_t>(K)));
    for (std::size_t i = 0; i < K; ++i) {
        PyObject* item;
        try {
            item = to_python(v[i]);
        } catch (ForcedUnwind&) {
            throw;
        } catch (...) {
            Py_DECREF(t);
            throw;
        }
        PyTuple_SetItem(t, static_cast<Py_ssize_t>(i), item);
    }
    return t;
}

template <class... T>
PyObject* to_python(const std::tuple<T...>& v) {
    return std::apply([](const auto&... items) { return detail::tuple_of({to_python(items)...}); }, v);
}

// A record (a struct whose fields() answers its fields in order, such as the
// bar builders' bars): a tuple, floats as floats and integers as ints.
// Records come in lists that may be long: running out of memory is a
// MemoryError.
template <class T>
    requires requires(const T& r) { r.fields(); }
PyObject* to_python(const T& record) {
    return std::apply(
        [](const auto&... f) {
            Ref t = check(PyTuple_New(static_cast<Py_ssize_t>(sizeof...(f))));
            Py_ssize_t k = 0;
            bool complete = true;
            auto put = [&](PyObject* item) {
                complete &= item != nullptr;
                PyTuple_SetItem(t.get(), k++, item);  // a missing item stays null until the tuple goes
            };
            (put(std::is_floating_point_v<std::remove_cvref_t<decltype(f)>>
                     ? PyFloat_FromDouble(static_cast<double>(f))
                     : PyLong_FromLongLong(static_cast<long long>(f))),
             ...);
            if (!complete) throw_pending();
            return t.release();
        },
        record.fields());
}

// A list, as the bar builders' rows per update; a MemoryError when it cannot
// be had.
template <class T>
PyObject* to_python(const std::vector<T>& v) {
    Ref list = check(PyList_New(static_cast<Py_ssize_t>(v.size())));
    for (std::size_t i = 0; i < v.size(); ++i)
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), to_python(v[i]));
    return list.release();
}

template <class T>
PyObject* to_python(core::Result<T>&& r) {
    return to_python(unwrap(std::move(r)));
}

}  // namespace brenzo::py
