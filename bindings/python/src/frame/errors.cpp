/*
 * Turns C++ failures into pending Python exceptions. An entry point's `guarded` catches whatever
 * its body throws and calls `caught_to_python`, which rethrows it to sort it by type; failed
 * internal checks then go through `set_internal_error`.
 */
#include "frame/errors.hpp"

#include <cstdio>

namespace brenzo::py {

PyObject* internal_error_type() {
    static PyObject* type = nullptr;
    // If creation fails, `type` stays null, so the next call tries again.
    if (!type) {
        type = PyErr_NewExceptionWithDoc(
            "brenzo._brenzo.InternalError",
            "Raised when the native code of the module fails an internal check.\n"
            "It derives from BaseException, so `except Exception` does not catch it.",
            PyExc_BaseException, nullptr);
    }
    return type;
}

void raise_core_error(const core::CoreError& e) { raise(PyExc_ValueError, core::core_error_text(e)); }

#ifdef BRENZO_HAVE_DATA_ERROR
void raise_data_error(const data::DataError& e) { raise(PyExc_ValueError, data::data_error_text(e)); }
#endif

void set_internal_error(const char* message, const char* file, int line) {
    // Printed before the class is fetched, so the message still reaches stderr when creating the
    // class fails.
    std::fprintf(stderr, "brenzo: internal check failed at %s:%d: %s\n", file, line,
                 message && *message ? message : "native code failed");
    PyObject* type = internal_error_type();
    if (!type) return;  // creating the class failed: its error is pending
    PyErr_SetString(type, message && *message ? message : "native code failed");
}

void caught_to_python() {
    try {
        // Needs an exception in flight; outside a handler, a bare `throw` terminates the process.
        // Handler order matters: `bad_alloc` and `length_error` derive from `std::exception`, so
        // they must precede it to become MemoryError.
        throw;
    } catch (ForcedUnwind&) {
        throw;
    } catch (const PythonError&) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
    } catch (const core::AssertionFailure& a) {
        set_internal_error(a.message.c_str(), a.file, a.line);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::length_error&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        set_internal_error(e.what(), __FILE__, __LINE__);
    } catch (...) {
        set_internal_error("native code failed", __FILE__, __LINE__);
    }
}

}  // namespace brenzo::py
