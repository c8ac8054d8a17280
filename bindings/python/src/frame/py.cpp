/*
 * Converts Python text to std::string, reads the interpreter's version and fills message
 * templates. `utf8` is the strict reader, throwing with the Python exception pending; `str_of` and
 * `type_attr` build on it but clear the error and answer a fallback.
 */
#include "frame/py.hpp"

#include <cstdlib>

namespace brenzo::py {

std::string utf8(PyObject* str) {
    Ref bytes = check(PyUnicode_AsUTF8String(str));
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(bytes.get(), &data, &size) < 0) throw_pending();
    // The explicit size keeps embedded NULs, and the copy is made before `bytes` drops its
    // reference.
    return std::string(data, static_cast<std::size_t>(size));
}

std::string str_of(PyObject* o) {
    PyObject* s = PyObject_Str(o);
    if (!s) {
        PyErr_Clear();
        return "<unprintable>";
    }
    Ref r(s);
    try {
        return utf8(s);
    } catch (const PythonError&) {
        // Catching the C++ exception leaves Python's error indicator set, so it is cleared
        // separately.
        PyErr_Clear();
        return "<unprintable>";
    }
}

std::string type_attr(PyObject* type, const char* attr) {
    PyObject* v = PyObject_GetAttrString(type, attr);
    if (!v) {
        PyErr_Clear();
        return {};
    }
    Ref r(v);
    if (!PyUnicode_Check(v)) return {};
    try {
        return utf8(v);
    } catch (const PythonError&) {
        PyErr_Clear();
        return {};
    }
}

bool python_at_least(int want_major, int want_minor) {
    static const std::pair<long, long> version = [] {
        const char* v = Py_GetVersion();
        char* end = nullptr;
        long major = std::strtol(v, &end, 10);
        // Parsing stops at the first non-digit: "3.11.4" gives {3, 11}, compared as numbers, so
        // 3.9 ranks below 3.11.
        long minor = (end && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
        return std::pair<long, long>{major, minor};
    }();
    return version.first > want_major || (version.first == want_major && version.second >= want_minor);
}

std::string format(std::string_view tmpl, std::initializer_list<std::string_view> args) {
    std::string out;
    auto it = args.begin();
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        // Once the arguments run out, a remaining "{}" is copied literally; inserted text is not
        // scanned again.
        if (tmpl[i] == '{' && i + 1 < tmpl.size() && tmpl[i + 1] == '}' && it != args.end()) {
            out += *it++;
            ++i;
        } else {
            out += tmpl[i];
        }
    }
    return out;
}

}  // namespace brenzo::py
