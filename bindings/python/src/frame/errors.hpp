// Error conversion at the Python boundary and the guard every entry point runs
// its body under.
#pragma once
#include <new>
#include <stdexcept>

#include "core/assert.hpp"
#include "core/ohlcv.hpp"
#if __has_include("data/data_error.hpp")
#include "data/data_error.hpp"
#define BRENZO_HAVE_DATA_ERROR 1
#endif
#include "frame/py.hpp"

namespace brenzo::py {

// The exception class for failed internal assertions, derived directly from
// BaseException (created once per process).
PyObject* internal_error_type();

// Raises ValueError carrying the error's display text.
[[noreturn]] void raise_core_error(const core::CoreError& e);
#ifdef BRENZO_HAVE_DATA_ERROR
[[noreturn]] void raise_data_error(const data::DataError& e);
#endif

// Unwraps a core Result or raises its error as ValueError.
template <class T>
T unwrap(core::Result<T>&& r) {
    if (!r.ok()) raise_core_error(r.error());
    return std::move(r).value();
}
inline void unwrap(const core::Status& s) {
    if (s) raise_core_error(*s);
}

// Reports a failed assertion on stderr and raises the internal-error exception.
void set_internal_error(const char* message, const char* file, int line);

// Called in a handler, for the exception being handled: sets the host's
// error for it (the pending Python error, an internal error, MemoryError).
// The forced unwind by which the runtime ends a thread at its exit is thrown
// on (which is why neither this nor guarded is noexcept, nor may anything be
// between here and a call that runs Python code).
[[gnu::cold, gnu::noinline]] void caught_to_python();

// Runs `body` and turns every way out of it into the host's convention:
// the result, or `fail` with a Python exception set. No C++ exception leaves.
template <class R, class F>
R guarded(R fail, F&& body) {
    try {
        return body();
    } catch (...) {
        caught_to_python();
    }
    return fail;
}

}  // namespace brenzo::py
