#include "frame/arrays.hpp"

#include "frame/columns.hpp"
#include "frame/convert.hpp"
#include "frame/errors.hpp"

namespace brenzo::py {

namespace {

PyObject* template_array() {
    static PyObject* tmpl = nullptr;
    if (!tmpl) {
        PyObject* t = PyObject_CallFunction(array_type(), "s[d]", "d", 0.0);
        if (!t) throw_pending();
        if (tmpl) Py_DECREF(t);
        else tmpl = t;
    }
    return tmpl;
}

std::size_t as_size(PyObject* o) {
    unsigned long long v = PyLong_AsUnsignedLongLong(o);
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw_pending();
    return static_cast<std::size_t>(v);
}

}  // namespace

FreshArray new_f64_array(std::size_t n) {
    if (!python_at_least_3_11()) return {};
    PyObject* tmpl = template_array();
    Ref count(PyLong_FromSize_t(n));
    if (!count) core::assertion_failed("could not make the array length", __FILE__, __LINE__);
    Ref arr = check(PyNumber_Multiply(tmpl, count.get()));
    Ref info = check(PyObject_CallMethod(arr.get(), "buffer_info", nullptr));
    if (!PyTuple_Check(info.get())) raise(PyExc_TypeError, "buffer_info() did not answer a tuple");
    if (PyTuple_Size(info.get()) != 2) raise(PyExc_TypeError, "buffer_info() did not answer a pair");
    const std::size_t addr = as_size(PyTuple_GetItem(info.get(), 0));
    const std::size_t len = as_size(PyTuple_GetItem(info.get(), 1));
    if (len != n || (n > 0 && addr % 8 != 0)) return {};
    return FreshArray{std::move(arr), reinterpret_cast<double*>(addr), n};
}

Ref f64_array_from_bytes(PyObject* bytes) { return check(PyObject_CallFunction(array_type(), "sO", "d", bytes)); }

Ref f64_array_from_slice(std::span<const double> values) {
    FreshArray fresh = new_f64_array(values.size());
    if (fresh.array) {
        if (!values.empty()) std::memcpy(fresh.data, values.data(), values.size() * 8);
        return std::move(fresh.array);
    }
    PyObject* b = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(values.data()),
                                            static_cast<Py_ssize_t>(values.size() * 8));
    if (!b) core::assertion_failed("could not copy a finished series", __FILE__, __LINE__);
    Ref bytes(b);
    return f64_array_from_bytes(b);
}

PyObject* to_python(const std::vector<double>& v) { return f64_array_from_slice(v).release(); }

}  // namespace brenzo::py
