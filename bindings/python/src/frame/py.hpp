// The Python side of the frame: the limited C API, owned references, and the
// convention that a failed Python call throws PythonError after the Python
// exception has been set. Every entry point catches it (see entry.cpp).
#pragma once
#ifndef Py_LIMITED_API
#error "the bindings build against the limited API: CMake defines Py_LIMITED_API"
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace brenzo::py {

// Thrown once a Python exception is pending.
struct PythonError {};

// The unwind by which the runtime ends a thread that takes the interpreter
// lock back while it finalises (pthread_exit on glibc). It must pass through
// every frame of ours: each `catch (...)` catches it first and rethrows it.
#ifdef __GLIBCXX__
using ForcedUnwind = abi::__forced_unwind;
#else
struct ForcedUnwind {};  // never thrown where the runtime does not unwind
#endif

// False once the runtime finalises. A thread it ends then unwinds without
// the interpreter lock, so what is destroyed on the way must leave Python
// objects alone (the process is ending: a reference left is no leak).
inline bool runtime_running() { return Py_IsInitialized() != 0; }

[[noreturn]] inline void throw_pending() { throw PythonError{}; }

// An owned (strong) reference.
class Ref {
public:
    Ref() = default;
    explicit Ref(PyObject* owned) : p_(owned) {}
    static Ref borrow(PyObject* b) {
        Py_XINCREF(b);
        return Ref(b);
    }
    Ref(const Ref& o) : p_(o.p_) { Py_XINCREF(p_); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_ && runtime_running()) Py_DECREF(p_);
    }

    PyObject* get() const { return p_; }
    PyObject* release() { return std::exchange(p_, nullptr); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    PyObject* p_ = nullptr;
};

// Wraps a new reference from the API; throws when it is null (error set).
inline Ref check(PyObject* owned) {
    if (!owned) throw_pending();
    return Ref(owned);
}

[[noreturn]] inline void raise(PyObject* type, const std::string& text) {
    PyErr_SetString(type, text.c_str());
    throw PythonError{};
}

// Text of a str object (UTF-8); throws on failure.
std::string utf8(PyObject* str);
// Python's own str() of an object, or "<unprintable>".
std::string str_of(PyObject* o);
// __qualname__ / __name__ / __module__ of a type, or std::nullopt-like "" on failure.
std::string type_attr(PyObject* type, const char* attr);

// Whether the running interpreter is at least major.minor (version read once).
bool python_at_least(int major, int minor);
inline bool python_at_least_3_11() { return python_at_least(3, 11); }

// Simple text templating: replaces each "{}" with the next argument.
std::string format(std::string_view tmpl, std::initializer_list<std::string_view> args);

}  // namespace brenzo::py
