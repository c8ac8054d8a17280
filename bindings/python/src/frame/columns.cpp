/*
 * Turns Python column arguments into C++ numbers, by reading the object's own memory in place,
 * copying its buffer once, or converting it item by item. A long float column that live_view can
 * read is kept as a Borrowed series; other float columns go to series_from_buffer, which tries
 * probe_buffer first and read_sequence after it. A Borrowed series is checked again at each view()
 * call, since Python code may have resized or changed the column in between. GcPause turns the
 * cyclic collector off and back on around such reads. The ndarray type and the gc functions, once
 * found, are kept in static storage.
 */
#include "frame/columns.hpp"

#include <cstring>

#include "frame/args.hpp"
#include "frame/arrays.hpp"
#include "frame/errors.hpp"

namespace brenzo::py {

namespace {

// Null until a type first passes the name checks in is_numpy_ndarray. It then owns a reference, so
// the address stays that of a live type and comparing pointers is enough.
PyObject* g_ndarray_type = nullptr;

// Owned references to three functions of the gc module, either all null or all set, because
// gc_funcs assigns them together.
struct GcFuncs {
    PyObject* isenabled = nullptr;
    PyObject* disable = nullptr;
    PyObject* enable = nullptr;
};

// Looks the functions up on first use. On failure it returns null with the Python error still set,
// which the caller must clear, and caches nothing, so the next call tries again.
const GcFuncs* gc_funcs() {
    static GcFuncs funcs;
    static bool ready = false;
    if (!ready) {
        PyObject* mod = PyImport_ImportModule("gc");
        if (!mod) return nullptr;
        Ref m(mod);
        PyObject* a = PyObject_GetAttrString(mod, "isenabled");
        PyObject* b = PyObject_GetAttrString(mod, "disable");
        PyObject* c = PyObject_GetAttrString(mod, "enable");
        if (!a || !b || !c) {
            Py_XDECREF(a);
            Py_XDECREF(b);
            Py_XDECREF(c);
            return nullptr;
        }
        // The import and the attribute lookups can run other Python code, which may have come
        // through here first. The references already stored are kept and this call's own are
        // dropped, so none leaks.
        if (ready) {  // initialised meanwhile
            Py_DECREF(a);
            Py_DECREF(b);
            Py_DECREF(c);
        } else {
            funcs = {a, b, c};
            ready = true;
        }
    }
    return &funcs;
}

// numpy's ndarray, recognised by name without importing numpy. Only a static
// (non-heap) type qualifies, so a Python class dressed up with those names
// cannot steer the reader to arbitrary memory.
bool is_numpy_ndarray(PyTypeObject* type) {
    // Once a type is remembered, identity alone decides and the names are not read again.
    if (g_ndarray_type) return reinterpret_cast<PyObject*>(type) == g_ndarray_type;
    if (PyType_GetFlags(type) & Py_TPFLAGS_HEAPTYPE) return false;
    PyObject* t = reinterpret_cast<PyObject*>(type);
    if (type_attr(t, "__module__") != "numpy") return false;
    if (type_attr(t, "__qualname__") != "ndarray") return false;
    if (!g_ndarray_type) {
        Py_INCREF(t);
        g_ndarray_type = t;
    }
    return true;
}

// Accepts a non-negative int that fits and clears the Python error otherwise: -1 makes the
// conversion raise OverflowError, and the answer is false with no error pending. The object must
// not be null.
bool read_size(PyObject* o, std::size_t& out) {
    if (!PyLong_Check(o)) return false;
    unsigned long long v = PyLong_AsUnsignedLongLong(o);
    // The largest unsigned value is also the error marker, so only a pending error tells failure
    // from a real value.
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    out = static_cast<std::size_t>(v);
    return true;
}

// Selects how the raw bytes of an element are decoded. Unsupported is never stored in a Probe by
// probe_buffer.
enum class ElemKind { Float, Signed, Unsigned, Unsupported };

// Classifies a buffer format: "<q" with 8-byte items is Signed, while ">d" is Unsupported because
// nothing here swaps bytes. Unsupported formats are left to the item-by-item reading.
ElemKind buffer_format_kind(const std::string& fmt, std::size_t itemsize) {
    char letter;
    if (fmt.size() == 1) letter = fmt[0];
    else if (fmt.size() == 2 && (fmt[0] == '<' || fmt[0] == '=' || fmt[0] == '@')) letter = fmt[1];
    else return ElemKind::Unsupported;
    const bool int_size = itemsize == 1 || itemsize == 2 || itemsize == 4 || itemsize == 8;
    // The width is taken from itemsize and not from the letter, since a native 'l' has 4 bytes on
    // some platforms and 8 on others.
    if (std::strchr("bhilnq", letter) && int_size) return ElemKind::Signed;
    if (std::strchr("BHILNQ", letter) && int_size) return ElemKind::Unsigned;
    if ((letter == 'd' || letter == 'f') && (itemsize == 4 || itemsize == 8)) return ElemKind::Float;
    return ElemKind::Unsupported;
}

// A private copy of the elements, so later changes to the source object do not reach it. The
// itemsize has passed buffer_format_kind and is 1, 2, 4 or 8.
struct Probe {
    Ref bytes;
    ElemKind kind;
    std::size_t itemsize;
};

// A one-dimensional numeric buffer copied once through a memory view.
std::optional<Probe> probe_buffer(PyObject* obj) {
    // Leaves lists and tuples to the sequence reading without first raising and clearing the
    // memory view's TypeError.
    if (PyList_Check(obj) || PyTuple_Check(obj)) return std::nullopt;
    PyObject* view = PyMemoryView_FromObject(obj);
    if (!view) {
        PyErr_Clear();
        return std::nullopt;
    }
    Ref v(view);
    auto fail = [] {
        PyErr_Clear();
        return std::nullopt;
    };
    Ref ndim(PyObject_GetAttrString(view, "ndim"));
    std::size_t nd = 0;
    // Only one dimension is taken. The view is released explicitly on this exit too, because an
    // array('d') cannot be resized while its buffer is exported.
    if (!ndim || !read_size(ndim.get(), nd) || nd != 1) {
        PyObject* r = PyObject_CallMethod(view, "release", nullptr);
        Py_XDECREF(r);
        return fail();
    }
    Ref isz(PyObject_GetAttrString(view, "itemsize"));
    Ref fmt(PyObject_GetAttrString(view, "format"));
    std::size_t itemsize = 0;
    std::optional<Probe> out;
    if (isz && fmt && read_size(isz.get(), itemsize) && PyUnicode_Check(fmt.get())) {
        std::string f;
        // A format text that cannot be read leaves f empty, which classifies as Unsupported, so no
        // bytes are copied and the error is cleared below.
        try {
            f = utf8(fmt.get());
        } catch (const PythonError&) {
        }
        ElemKind kind = buffer_format_kind(f, itemsize);
        if (kind != ElemKind::Unsupported) {
            // tobytes writes the elements in logical order without gaps, so a stepped view such as
            // a[::2] also arrives contiguous.
            PyObject* b = PyObject_CallMethod(view, "tobytes", nullptr);
            if (b && PyBytes_Check(b)) out = Probe{Ref(b), kind, itemsize};
            else Py_XDECREF(b);
        }
    }
    // Cleared before release, which must not be called with an error set, and again after it, so
    // that a failing release does not spoil a copy already made.
    PyErr_Clear();
    PyObject* r = PyObject_CallMethod(view, "release", nullptr);
    Py_XDECREF(r);
    PyErr_Clear();
    return out;
}

// Widens each element to double. Integers of 64 bits beyond 2^53 are rounded: 9007199254740993
// becomes 9007199254740992.
std::vector<double> convert_bytes(const Probe& p) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    PyBytes_AsStringAndSize(p.bytes.get(), &data, &size);
    // For example, 12 bytes of 4-byte items give 3 values.
    const std::size_t n = static_cast<std::size_t>(size) / p.itemsize;
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Elements are read with memcpy, as their address need not be aligned for their type.
        const char* at = data + i * p.itemsize;
        double v = 0.0;
        switch (p.kind) {
            case ElemKind::Float:
                if (p.itemsize == 4) {
                    float f;
                    std::memcpy(&f, at, 4);
                    v = f;
                } else {
                    std::memcpy(&v, at, 8);
                }
                break;
            case ElemKind::Signed:
                switch (p.itemsize) {
                    case 1: { std::int8_t x; std::memcpy(&x, at, 1); v = static_cast<double>(x); break; }
                    case 2: { std::int16_t x; std::memcpy(&x, at, 2); v = static_cast<double>(x); break; }
                    case 4: { std::int32_t x; std::memcpy(&x, at, 4); v = static_cast<double>(x); break; }
                    // The default case is 8 bytes, the only other size buffer_format_kind lets
                    // through.
                    default: { std::int64_t x; std::memcpy(&x, at, 8); v = static_cast<double>(x); break; }
                }
                break;
            case ElemKind::Unsigned:
                switch (p.itemsize) {
                    case 1: { std::uint8_t x; std::memcpy(&x, at, 1); v = static_cast<double>(x); break; }
                    case 2: { std::uint16_t x; std::memcpy(&x, at, 2); v = static_cast<double>(x); break; }
                    case 4: { std::uint32_t x; std::memcpy(&x, at, 4); v = static_cast<double>(x); break; }
                    default: { std::uint64_t x; std::memcpy(&x, at, 8); v = static_cast<double>(x); break; }
                }
                break;
            case ElemKind::Unsupported: break;
        }
        out[i] = v;
    }
    return out;
}

// Refuses a str and non-sequences with the reader's texts.
void check_sequence(PyObject* obj) {
    // A str passes PySequence_Check as a sequence of one-character strings, so it has to be
    // refused before that test.
    if (PyUnicode_Check(obj)) raise(PyExc_TypeError, "a str cannot be read as a column of numbers");
    if (!PySequence_Check(obj)) raise_not_instance(obj, "Sequence", true);
}

// The checks come before any item is converted. The length read_each asks for only reserves space;
// the iterator decides how many items there are, so a column that changes size during a conversion
// does not overrun the result.
template <class T, class Conv>
std::vector<T> read_sequence(PyObject* obj, Conv&& conv) {
    check_sequence(obj);
    return read_each<T>(obj, conv);
}

}  // namespace

// ---- F64Series ----

F64Series::F64Series(F64Series&& o) noexcept
    : kind_(o.kind_),
      owned_(std::move(o.owned_)),
      obj_(std::move(o.obj_)),
      name_(o.name_),
      copy_(std::move(o.copy_)) {
    // A moved-from optional still counts as holding a value. Without the reset, the source would
    // go on offering its emptied vector as the copy.
    o.copy_.reset();
}

F64Series& F64Series::operator=(F64Series&& o) noexcept {
    // On self-assignment the reset below would throw away the series' own copy.
    if (this != &o) {
        kind_ = o.kind_;
        owned_ = std::move(o.owned_);
        obj_ = std::move(o.obj_);
        name_ = o.name_;
        copy_ = std::move(o.copy_);
        o.copy_.reset();
    }
    return *this;
}

F64Series::~F64Series() = default;

F64Series F64Series::owned(std::vector<double> v) {
    F64Series s;
    s.kind_ = Kind::Owned;
    s.owned_ = std::move(v);
    return s;
}

// The bytes must hold whole 8-byte doubles at an 8-byte aligned address. series_from_buffer tests
// this and view() asserts it.
F64Series F64Series::bytes(Ref b) {
    F64Series s;
    s.kind_ = Kind::Bytes;
    s.obj_ = std::move(b);
    return s;
}

// The reference keeps the object alive but does not fix its memory, so no address is stored. The
// name is kept as a bare pointer and must outlive the series, as view() may need it for an
// argument note.
F64Series F64Series::borrowed(Ref obj, const char* name) {
    F64Series s;
    s.kind_ = Kind::Borrowed;
    s.obj_ = std::move(obj);
    s.name_ = name;
    return s;
}

// ---- the collector pause ----

GcPause::GcPause(bool needed) {
    // A collection can run finalizers, and so Python code that resizes a column while a span still
    // points into it.
    if (!needed) return;
    const GcFuncs* gc = gc_funcs();
    // The pause is best effort: a failure here is cleared and the call goes on with the collector
    // as it was.
    if (!gc) {
        PyErr_Clear();
        return;
    }
    PyObject* r = PyObject_CallObject(gc->isenabled, nullptr);
    const int on = r ? PyObject_IsTrue(r) : -1;
    Py_XDECREF(r);
    // If the collector is already off, paused_ stays false and the destructor leaves it off. With
    // nested pauses, only the outer one switches it back on.
    if (on == 1) {
        PyObject* d = PyObject_CallObject(gc->disable, nullptr);
        paused_ = d != nullptr;
        Py_XDECREF(d);
    }
    PyErr_Clear();
}

GcPause::~GcPause() {
    if (!paused_ || !runtime_running()) return;
    if (const GcFuncs* gc = gc_funcs()) {
        PyObject *t, *v, *tb;
        // The destructor may run with a Python error pending. It is set aside because enable must
        // not be called with one set, and a failure of enable itself is dropped.
        PyErr_Fetch(&t, &v, &tb);  // keep the call's own exception
        PyObject* r = PyObject_CallObject(gc->enable, nullptr);
        Py_XDECREF(r);
        PyErr_Clear();
        PyErr_Restore(t, v, tb);
    }
}

namespace {

// The live memory of a borrowed column, or nullopt when it no longer qualifies.
std::optional<std::span<const double>> live_view(PyObject* obj) {
    // Everything is read afresh, since appending to an array('d') can move its memory. Whatever
    // fails gives nullopt with no Python error left pending.
    PyObject* atype = nullptr;
    try {
        atype = array_type();
    } catch (const PythonError&) {
        PyErr_Clear();
        return std::nullopt;
    }
    std::size_t addr = 0, len = 0;
    PyTypeObject* type = Py_TYPE(obj);
    // Exact type only: a subclass could override typecode or buffer_info and report any address.
    if (reinterpret_cast<PyObject*>(type) == atype) {
        Ref tc(PyObject_GetAttrString(obj, "typecode"));
        if (!tc || !PyUnicode_Check(tc.get()) || PyUnicode_CompareWithASCIIString(tc.get(), "d") != 0) {
            PyErr_Clear();
            return std::nullopt;
        }
        // buffer_info answers the address and the length in elements, not bytes. The size test
        // comes first, so that the item reads after it cannot give null.
        Ref info(PyObject_CallMethod(obj, "buffer_info", nullptr));
        if (!info || !PyTuple_Check(info.get()) || PyTuple_Size(info.get()) != 2 ||
            !read_size(PyTuple_GetItem(info.get(), 0), addr) || !read_size(PyTuple_GetItem(info.get(), 1), len)) {
            PyErr_Clear();
            return std::nullopt;
        }
    } else if (is_numpy_ndarray(type)) {
        Ref ai(PyObject_GetAttrString(obj, "__array_interface__"));
        if (!ai || !PyDict_Check(ai.get())) {
            PyErr_Clear();
            return std::nullopt;
        }
        // The entries fetched below are borrowed references, valid only while ai holds the dict.
        PyObject* d = ai.get();
        PyObject* typestr = PyDict_GetItemString(d, "typestr");
        PyObject* shape = PyDict_GetItemString(d, "shape");
        PyObject* strides = PyDict_GetItemString(d, "strides");
        PyObject* data = PyDict_GetItemString(d, "data");
        // Requires one dimension of little-endian 8-byte floats. The second item of data is the
        // read-only flag; it must be a bool, but either value is accepted, as the memory is only
        // read.
        if (!typestr || !PyUnicode_Check(typestr) || PyUnicode_CompareWithASCIIString(typestr, "<f8") != 0 ||
            !shape || !PyTuple_Check(shape) || PyTuple_Size(shape) != 1 || !read_size(PyTuple_GetItem(shape, 0), len) ||
            !strides || !data || !PyTuple_Check(data) || PyTuple_Size(data) != 2 ||
            !read_size(PyTuple_GetItem(data, 0), addr) || !PyBool_Check(PyTuple_GetItem(data, 1))) {
            PyErr_Clear();
            return std::nullopt;
        }
        // None means contiguous. Otherwise the step must be 8 bytes: a[::2] has 16 and is
        // declined, and a reversed array has -8, which read_size refuses.
        if (strides != Py_None) {
            std::size_t st = 0;
            if (!PyTuple_Check(strides) || PyTuple_Size(strides) != 1 || !read_size(PyTuple_GetItem(strides, 0), st) ||
                st != 8) {
                PyErr_Clear();
                return std::nullopt;
            }
        }
    } else {
        return std::nullopt;
    }
    // Tested before the address, because an empty column may report address 0.
    if (len == 0) return std::span<const double>();
    // An address such as 20 leaves 4 when divided by 8, so doubles cannot be read there in place;
    // the column is then copied.
    if (addr == 0 || addr % 8 != 0) return std::nullopt;
    return std::span<const double>(reinterpret_cast<const double*>(addr), len);
}

}  // namespace

// Owned and Bytes give the same memory at each call. A Borrowed series looks its column up again,
// so both address and length may differ from the previous call, and callers must use the size of
// the span they just got.
std::span<const double> F64Series::view() {
    switch (kind_) {
        case Kind::Owned: return {owned_.data(), owned_.size()};
        case Kind::Bytes: {
            char* data = nullptr;
            Py_ssize_t size = 0;
            PyBytes_AsStringAndSize(obj_.get(), &data, &size);
            BRZ_ASSERT(reinterpret_cast<std::uintptr_t>(data) % 8 == 0 && size % 8 == 0,
                       "checked aligned at extraction");
            return {reinterpret_cast<const double*>(data), static_cast<std::size_t>(size) / 8};
        }
        case Kind::Borrowed: break;
    }
    // Live memory is tried first even when a copy exists. The copy is made at most once and then
    // kept, so repeated fallbacks return the same storage.
    if (auto live = live_view(obj_.get())) return *live;
    if (!copy_) {
        // Code that ran since the column was read changed it: one copy by the
        // road of any other object.
        F64Series again;
        try {
            again = series_from_buffer(obj_.get());
        } catch (const PythonError&) {
            // This failure comes after extract_f64_series has returned, so the argument note has
            // to be added here.
            add_argument_note(name_);
            throw;
        }
        if (again.kind_ == Kind::Owned) {
            copy_ = std::move(again.owned_);
        } else {
            // series_from_buffer never answers Borrowed, so this is a Bytes series and the call
            // goes no deeper. Its values are copied because the bytes object goes away with again.
            auto v = again.view();
            copy_ = std::vector<double>(v.begin(), v.end());
        }
    }
    return {copy_->data(), copy_->size()};
}

F64Series series_from_buffer(PyObject* obj) {
    if (auto probe = probe_buffer(obj)) {
        char* data = nullptr;
        Py_ssize_t size = 0;
        PyBytes_AsStringAndSize(probe->bytes.get(), &data, &size);
        // Aligned 8-byte floats are kept in the bytes object itself, which saves a second copy.
        // Otherwise convert_bytes builds a vector, also for doubles that happen to be misaligned.
        if (probe->kind == ElemKind::Float && probe->itemsize == 8 &&
            reinterpret_cast<std::uintptr_t>(data) % 8 == 0 && size % 8 == 0)
            return F64Series::bytes(std::move(probe->bytes));
        return F64Series::owned(convert_bytes(*probe));
    }
    return F64Series::owned(read_sequence<double>(obj, [](PyObject* item) { return f64::convert(item); }));
}

F64Series extract_f64_series(PyObject* obj, const char* name) {
    try {
        PyObject* atype = nullptr;
        // Without the array type nothing is borrowed, but the column can still be read by copying,
        // so the error is dropped.
        try {
            atype = array_type();
        } catch (const PythonError&) {
            PyErr_Clear();
        }
        bool candidate = false;
        PyTypeObject* type = Py_TYPE(obj);
        if (atype && reinterpret_cast<PyObject*>(type) == atype) {
            Ref tc(PyObject_GetAttrString(obj, "typecode"));
            candidate = tc && PyUnicode_Check(tc.get()) && PyUnicode_CompareWithASCIIString(tc.get(), "d") == 0;
            PyErr_Clear();
        } else if (atype && is_numpy_ndarray(type)) {
            candidate = true;
        }
        // Held in place only when it can be read in place now; anything else
        // takes the road of a small column, with its ordinary errors.
        if (candidate) {
            Py_ssize_t len = PyObject_Size(obj);
            if (len < 0) PyErr_Clear();
            // A column of 8191 items is copied and one of 8192 may be borrowed. The cast keeps the
            // comparison signed, so a failed length of -1 does not pass as a huge number. The span
            // from live_view serves only as a test here; view() fetches its own.
            if (len > static_cast<Py_ssize_t>(BORROW_THRESHOLD) && live_view(obj))
                return F64Series::borrowed(Ref::borrow(obj), name);
        }
        return series_from_buffer(obj);
    } catch (const PythonError&) {
        // series_from_buffer adds no note itself, so the argument is named once.
        add_argument_note(name);
        throw;
    }
}

std::vector<std::int64_t> extract_i64_series(PyObject* obj, const char* name) {
    try {
        if (auto probe = probe_buffer(obj)) {
            // Float buffers are not truncated here; they go to the item-by-item reading, where
            // i64::convert decides on each value.
            if (probe->kind == ElemKind::Signed || probe->kind == ElemKind::Unsigned) {
                char* data = nullptr;
                Py_ssize_t size = 0;
                PyBytes_AsStringAndSize(probe->bytes.get(), &data, &size);
                const std::size_t sz = probe->itemsize, n = static_cast<std::size_t>(size) / sz;
                std::vector<std::int64_t> out(n);
                bool ok = true;
                for (std::size_t i = 0; i < n && ok; ++i) {
                    const char* at = data + i * sz;
                    if (probe->kind == ElemKind::Signed) {
                        switch (sz) {
                            case 1: { std::int8_t x; std::memcpy(&x, at, 1); out[i] = x; break; }
                            case 2: { std::int16_t x; std::memcpy(&x, at, 2); out[i] = x; break; }
                            case 4: { std::int32_t x; std::memcpy(&x, at, 4); out[i] = x; break; }
                            default: { std::int64_t x; std::memcpy(&x, at, 8); out[i] = x; break; }
                        }
                    } else {
                        switch (sz) {
                            case 1: { std::uint8_t x; std::memcpy(&x, at, 1); out[i] = x; break; }
                            case 2: { std::uint16_t x; std::memcpy(&x, at, 2); out[i] = x; break; }
                            case 4: { std::uint32_t x; std::memcpy(&x, at, 4); out[i] = x; break; }
                            default: {
                                std::uint64_t x;
                                std::memcpy(&x, at, 8);
                                // A value such as 9223372036854775808 does not fit in a signed
                                // 64-bit integer. The loop stops, the partly filled result is
                                // dropped, and the whole column is read again through
                                // i64::convert.
                                if (x > static_cast<std::uint64_t>(INT64_MAX)) ok = false;
                                else out[i] = static_cast<std::int64_t>(x);
                                break;
                            }
                        }
                    }
                }
                if (ok) return out;
            }
        }
        return read_sequence<std::int64_t>(obj, [](PyObject* item) { return i64::convert(item); });
    } catch (const PythonError&) {
        add_argument_note(name);
        throw;
    }
}

// Does not try the buffer first: even an array is iterated, and each item goes through
// f64::convert.
std::vector<double> read_items(PyObject* obj) {
    return read_sequence<double>(obj, [](PyObject* item) { return f64::convert(item); });
}

std::vector<double> extract_items(PyObject* obj, const char* name) {
    try {
        return read_items(obj);
    } catch (const PythonError&) {
        add_argument_note(name);
        throw;
    }
}

// Uses the same reading with boolean::convert for each item. std::vector<bool> packs its elements,
// so the result cannot be viewed as an array of bool.
std::vector<bool> extract_flags(PyObject* obj, const char* name) {
    try {
        return read_sequence<bool>(obj, [](PyObject* item) { return boolean::convert(item); });
    } catch (const PythonError&) {
        add_argument_note(name);
        throw;
    }
}

}  // namespace brenzo::py
