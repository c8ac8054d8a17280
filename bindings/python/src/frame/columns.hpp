// The column reader: Python objects given for column parameters become
// F64Series. Large `array('d')` and exact numpy arrays are read in place with
// the cyclic collector paused; other 1-D numeric buffers are copied once; the
// rest is read as a sequence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

inline constexpr std::size_t BORROW_THRESHOLD = 8191;

class F64Series {
public:
    enum class Kind { Owned, Bytes, Borrowed };

    F64Series() = default;
    F64Series(F64Series&& o) noexcept;
    F64Series& operator=(F64Series&& o) noexcept;
    F64Series(const F64Series&) = delete;
    F64Series& operator=(const F64Series&) = delete;
    ~F64Series();

    static F64Series owned(std::vector<double> v);
    static F64Series bytes(Ref b);
    static F64Series borrowed(Ref obj, const char* name);

    Kind kind() const { return kind_; }
    // A view valid until Python code next runs (Borrowed) or until release.
    // A borrowed column that can no longer be read in place is copied once,
    // by the road of any other object; a failure there is the column's
    // ordinary conversion error.
    std::span<const double> view();

private:
    Kind kind_ = Kind::Owned;
    std::vector<double> owned_;
    Ref obj_;  // bytes object or the borrowed column
    const char* name_ = "";
    std::optional<std::vector<double>> copy_;
};

// Pauses Python's cyclic collector while columns are read in place (when
// `needed` and it is on), and switches it back on at the end.
class GcPause {
public:
    explicit GcPause(bool needed);
    ~GcPause();
    GcPause(const GcPause&) = delete;
    GcPause& operator=(const GcPause&) = delete;

private:
    bool paused_ = false;
};

// Reads one column argument; failures get the argument note for `name`.
F64Series extract_f64_series(PyObject* obj, const char* name);

// The buffer route with the sequence route behind it.
F64Series series_from_buffer(PyObject* obj);

// The items of an iterable converted one by one in order (the length taken
// first to size the result); the caller has refused what it must refuse.
template <class T, class Conv>
std::vector<T> read_each(PyObject* obj, Conv&& conv) {
    std::vector<T> out;
    Py_ssize_t len = PySequence_Size(obj);
    if (len < 0) PyErr_Clear();
    else out.reserve(static_cast<std::size_t>(len));
    Ref it = check(PyObject_GetIter(obj));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref r(item);
        out.push_back(conv(item));
    }
    if (PyErr_Occurred()) throw_pending();
    return out;
}

// Any sequence read element by element: floats, and bools that are Python or
// numpy booleans (the kinds' own conversions and texts).
std::vector<double> extract_items(PyObject* obj, const char* name);
// The float reading without the argument note, for sequences nested in an
// argument or read by a parameter kind (the caller names the argument).
std::vector<double> read_items(PyObject* obj);
std::vector<bool> extract_flags(PyObject* obj, const char* name);

// Integer column such as timestamps; failures get the argument note for `name`.
std::vector<std::int64_t> extract_i64_series(PyObject* obj, const char* name = "timestamp");

}  // namespace brenzo::py
