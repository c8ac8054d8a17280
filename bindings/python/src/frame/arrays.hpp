// Result arrays: every single-output batch answers an `array('d')`. On 3.11+
// the result is allocated by repeating a one-element template and written in
// place; otherwise it is computed into a zero-filled bytes object.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

// The standard library's `array.array` type, taken once. A stand-in put in
// its place (a Python class, a subclass) is refused with TypeError: results
// are written at the address that the type's own buffer_info reports.
PyObject* array_type();

struct FreshArray {
    Ref array;
    double* data = nullptr;
    std::size_t size = 0;
};

// A zero-filled array('d') of n writable in place, or an empty FreshArray
// when that road is not available.
FreshArray new_f64_array(std::size_t n);

// A new array('d') holding a copy of the values.
Ref f64_array_from_slice(std::span<const double> values);

// array('d') made from the n*8 bytes of a bytes object.
Ref f64_array_from_bytes(PyObject* bytes);

// Runs fill(double* out) over a buffer of n zeros and answers the array('d').
template <class Fill>
Ref fill_f64_array(std::size_t n, Fill&& fill) {
    FreshArray fresh = new_f64_array(n);
    if (fresh.array) {
        fill(fresh.data);
        return std::move(fresh.array);
    }
    if (n > static_cast<std::size_t>(PY_SSIZE_T_MAX) / 8) {
        PyErr_NoMemory();
        throw_pending();
    }
    Ref bytes = check(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(n * 8)));
    char* data = nullptr;
    Py_ssize_t size = 0;
    PyBytes_AsStringAndSize(bytes.get(), &data, &size);
    std::memset(data, 0, static_cast<std::size_t>(size));
    if (reinterpret_cast<std::uintptr_t>(data) % 8 == 0) {
        fill(reinterpret_cast<double*>(data));
    } else {
        std::vector<double> tmp(n, 0.0);
        fill(tmp.data());
        std::memcpy(data, tmp.data(), n * 8);
    }
    return f64_array_from_bytes(bytes.get());
}

}  // namespace brenzo::py
