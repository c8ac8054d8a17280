#include "frame/arrays.hpp"

#include "frame/convert.hpp"
#include "frame/errors.hpp"

namespace brenzo::py {

namespace {

// A type implemented in C: a static type, or a heap type made immutable
// (3.10+), which no class statement can make.
bool is_native_type(PyObject* t) {
    constexpr unsigned long IMMUTABLE = 1UL << 8;
    const unsigned long flags = PyType_GetFlags(reinterpret_cast<PyTypeObject*>(t));
    return !(flags & Py_TPFLAGS_HEAPTYPE) || (flags & IMMUTABLE);
}

PyObject* template_array() {
    static PyObject* tmpl = nullptr;
    if (!tmpl) {
        PyObject* type = array_type();
        Ref t = check(PyObject_CallFunction(type, "s[d]", "d", 0.0));
        if (reinterpret_cast<PyObject*>(Py_TYPE(t.get())) != type)
            raise(PyExc_TypeError, "array.array('d', [0.0]) did not make an array");
        if (!tmpl) tmpl = t.release();
    }
    return tmpl;
}

// Made once: a row of a Matrix calls buffer_info, and a name made per call
// costs about as much as the call.
PyObject* buffer_info_name() {
    static PyObject* name = nullptr;
    if (!name) name = check(PyUnicode_InternFromString("buffer_info")).release();
    return name;
}

// PyLong_AsSize_t reads a small integer's digits directly; the 64-bit unsigned
// conversion goes through a byte array first.
std::size_t as_size(PyObject* o) {
    const std::size_t v = PyLong_AsSize_t(o);
    if (v == static_cast<std::size_t>(-1) && PyErr_Occurred()) throw_pending();
    return v;
}

}  // namespace

PyObject* array_type() {
    static PyObject* type = nullptr;
    if (!type) {
        Ref mod = check(PyImport_ImportModule("array"));
        Ref t = check(PyObject_GetAttrString(mod.get(), "array"));
        if (!PyType_Check(t.get()) || !is_native_type(t.get()) || type_attr(t.get(), "__module__") != "array" ||
            type_attr(t.get(), "__qualname__") != "array")
            raise(PyExc_TypeError, "array.array is not the standard library's array type");
        if (!type) type = t.release();
    }
    return type;
}

FreshArray new_f64_array(std::size_t n) {
    if (!python_at_least_3_11()) return {};
    PyObject* tmpl = template_array();
    Ref count = check(PyLong_FromSize_t(n));
    Ref arr = check(PyNumber_Multiply(tmpl, count.get()));
    // Only the genuine type's own buffer is written.
    if (reinterpret_cast<PyObject*>(Py_TYPE(arr.get())) != array_type())
        raise(PyExc_TypeError, "repeating the result template did not make an array");
    Ref info = check(PyObject_CallMethodObjArgs(arr.get(), buffer_info_name(), nullptr));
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
    Ref bytes = check(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(values.data()),
                                                static_cast<Py_ssize_t>(values.size() * 8)));
    return f64_array_from_bytes(bytes.get());
}

PyObject* to_python(const std::vector<double>& v) { return f64_array_from_slice(v).release(); }

}  // namespace brenzo::py
