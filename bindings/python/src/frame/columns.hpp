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
    static F64Series borrowed(Ref obj, bool paused_gc);

    Kind kind() const { return kind_; }
    bool has_copy() const { return copy_.has_value(); }
    // A view valid until Python code next runs (Borrowed) or until release.
    std::span<const double> view();

private:
    void release();
    Kind kind_ = Kind::Owned;
    std::vector<double> owned_;
    Ref obj_;  // bytes object or the borrowed column
    bool paused_gc_ = false;
    std::optional<std::vector<double>> copy_;
};

// Reads one column argument; failures get the argument note for `name`.
F64Series extract_f64_series(PyObject* obj, const char* name);

// The buffer route with the sequence route behind it.
F64Series series_from_buffer(PyObject* obj);

// Views of several columns of one call, taken together: if a view has to fall
// back to a copy (which may run Python code), all views are taken again so
// none refers to memory that code could have moved.
template <std::size_t K>
std::array<std::span<const double>, K> take_views(std::array<F64Series*, K> series) {
    std::array<std::span<const double>, K> views;
    for (;;) {
        bool copied = false;
        for (std::size_t i = 0; i < K; ++i) {
            const bool had = series[i]->has_copy();
            views[i] = series[i]->view();
            copied |= (!had && series[i]->has_copy());
        }
        if (!copied) return views;
    }
}

// Integer timestamp column (argument name "timestamp").
std::vector<std::int64_t> extract_i64_series(PyObject* obj);

// The `array.array` type (cached).
PyObject* array_type();

}  // namespace brenzo::py
