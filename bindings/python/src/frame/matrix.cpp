/*
 * Implements the Python Matrix class over one flat block of doubles stored row after row.
 * `matrix_new` allocates an instance and constructs its C++ members in place, and `dealloc`
 * destroys them again. The slots and methods run under `guarded` and hold a read borrow on the
 * instance's flag while they read. Rows and elements are handed out as copies, so no Python object
 * points into the block.
 */
#include "frame/matrix.hpp"

#include <new>
#include <span>

#include "frame/arrays.hpp"
#include "frame/borrow.hpp"
#include "frame/convert.hpp"
#include "frame/errors.hpp"
#include "frame/types.hpp"

namespace brenzo::py {

namespace {

// `ob_base` must stay first: `mat` casts between the Python object pointer and this struct, which
// works only while both share one address.
struct MatrixObject {
    PyObject ob_base;
    MatrixData data;
    std::size_t rows;
    std::size_t cols;
    BorrowFlag flag;
};

MatrixObject* mat(PyObject* self) { return reinterpret_cast<MatrixObject*>(self); }

constexpr const char* MATRIX_DOC =
    "Row-major, two-dimensional result of 64-bit floats returned by multi-output batch helpers.\n"
    "\n"
    "Rows come back as flat, buffer-protocol `array.array('d')` values. It keeps the ergonomics of\n"
    "the former numpy return type (`result.shape`, integer row access and `result[i, j]` element\n"
    "access) without depending on numpy; callers who want an (nrows, ncols) numpy array build one\n"
    "with `numpy.asarray(result.tolist())`. Exposing the block through the buffer protocol instead\n"
    "would let `numpy.asarray(result)` do it directly, but `Py_buffer` is outside the limited API\n"
    "the module is built against.";

// The instance memory was not created by a C++ `new` of the struct, so the two members with
// placement construction are destroyed by hand, before the memory goes back.
void dealloc(PyObject* self) {
    MatrixObject* m = mat(self);
    m->data.~MatrixData();
    m->flag.~BorrowFlag();
    free_instance(self);
}

// Wraps a possibly negative index once; answers false when out of range.
bool wrap_index(long long& i, std::size_t size) {
    // With size 3, index -1 becomes 2 and is accepted, while -4 becomes -1 and is refused. An
    // empty dimension refuses every index.
    const long long n = static_cast<long long>(size);
    if (i < 0) i += n;
    return i >= 0 && i < n;
}

// Takes integers and objects with `__index__`, but not floats. On false a Python error is pending,
// which the caller must clear or throw, and `out` is untouched.
bool as_index(PyObject* o, long long& out) {
    PyObject* idx = PyNumber_Index(o);
    if (!idx) return false;
    long long v = PyLong_AsLongLong(idx);
    Py_DECREF(idx);
    // -1 is also a valid value, so only a pending error tells failure from a real -1.
    if (v == -1 && PyErr_Occurred()) return false;
    out = v;
    return true;
}

// Row i (wrapped once when negative) as a new array('d') holding a copy.
PyObject* row_copy(const MatrixObject& m, long long i) {
    // Wrapping comes first because the offset below needs a non-negative row. In a 4 by 3 matrix,
    // row -1 becomes 3 and the span covers elements 9 to 11.
    if (!wrap_index(i, m.rows)) raise(PyExc_IndexError, "index out of range");
    return f64_array_from_slice(std::span<const double>(m.data.data() + static_cast<std::size_t>(i) * m.cols, m.cols))
        .release();
}

PyObject* subscript(PyObject* self, PyObject* key) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        MatrixObject* m = mat(self);
        ReadBorrow borrow(m->flag);
        if (PyTuple_Check(key) && PyTuple_Size(key) == 2) {
            long long r = 0, c = 0;
            // `PyTuple_GetItem` returns borrowed references, so neither part is released here.
            if (as_index(PyTuple_GetItem(key, 0), r) && as_index(PyTuple_GetItem(key, 1), c)) {
                if (!wrap_index(r, m->rows) || !wrap_index(c, m->cols)) raise(PyExc_IndexError, "index out of range");
                // In a 4 by 3 matrix, `m[-1, 1]` wraps to row 3 and reads element 3 * 3 + 1 = 10.
                return to_python(m->data[static_cast<std::size_t>(r) * m->cols + static_cast<std::size_t>(c)]);
            }
            // A part was no usable index. Its error is dropped and the whole tuple is tried as a
            // row key below, where a plain tuple fails with a TypeError about the tuple itself.
            PyErr_Clear();
        }
        long long i = 0;
        if (!as_index(key, i)) throw_pending();
        return row_copy(*m, i);
    });
}

// The row slot of iteration (`for row in m`, `list(m)`, `b"".join(m)`): without
// it the runtime reaches each row through a lookup of `__getitem__` and a new
// index object, which costs more than making the row.
PyObject* item(PyObject* self, Py_ssize_t i) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        MatrixObject* m = mat(self);
        ReadBorrow borrow(m->flag);
        // The IndexError raised at `i == rows` is what ends a `for` loop, since the class has no
        // iterator slot of its own.
        return row_copy(*m, i);
    });
}

Py_ssize_t length(PyObject* self) {
    return guarded<Py_ssize_t>(-1, [&]() -> Py_ssize_t {
        MatrixObject* m = mat(self);
        ReadBorrow borrow(m->flag);
        // The slot's result is signed and -1 signals an error, so a larger row count must raise
        // instead of being cast.
        if (m->rows > static_cast<std::size_t>(PY_SSIZE_T_MAX)) {
            PyErr_SetNone(PyExc_OverflowError);
            throw_pending();
        }
        return static_cast<Py_ssize_t>(m->rows);
    });
}

PyObject* repr(PyObject* self) {
    return guarded<PyObject*>(nullptr, [&] {
        MatrixObject* m = mat(self);
        ReadBorrow borrow(m->flag);
        return to_python("Matrix(shape=(" + std::to_string(m->rows) + ", " + std::to_string(m->cols) + "))");
    });
}

PyObject* tolist(PyObject* self, PyObject*) {
    return guarded<PyObject*>(nullptr, [&] {
        MatrixObject* m = mat(self);
        ReadBorrow borrow(m->flag);
        Ref outer(made(PyList_New(static_cast<Py_ssize_t>(m->rows))));
        for (std::size_t r = 0; r < m->rows; ++r) {
            PyObject* row = made(PyList_New(static_cast<Py_ssize_t>(m->cols)));
            // `PyList_SetItem` takes over the reference, so the row belongs to `outer` before it
            // is filled. If a later conversion throws, releasing `outer` frees the partly filled
            // rows too; list slots not yet set are null, which list deallocation accepts.
            PyList_SetItem(outer.get(), static_cast<Py_ssize_t>(r), row);
            for (std::size_t c = 0; c < m->cols; ++c)
                PyList_SetItem(row, static_cast<Py_ssize_t>(c), to_python(m->data[r * m->cols + c]));
        }
        return outer.release();
    });
}

PyObject* shape(PyObject* self, void*) {
    return guarded<PyObject*>(nullptr, [&] {
        MatrixObject* m = mat(self);
        ReadBorrow borrow(m->flag);
        return to_python(std::tuple<std::size_t, std::size_t>{m->rows, m->cols});
    });
}

ClassDescription& describe() {
    static ClassDescription& d = *new ClassDescription([] {
        ClassDescription d;
        d.name = "Matrix";
        d.doc = MATRIX_DOC;
        d.basicsize = sizeof(MatrixObject);
        d.methods.push_back({"tolist", &tolist, METH_NOARGS,
                             "tolist($self)\n--\n\nReturn the matrix as a list of row lists."});
        d.getters.push_back({"shape", &shape, nullptr, nullptr, nullptr});
        d.slots.push_back({Py_mp_length, reinterpret_cast<void*>(&length)});
        d.slots.push_back({Py_mp_subscript, reinterpret_cast<void*>(&subscript)});
        d.slots.push_back({Py_sq_item, reinterpret_cast<void*>(&item)});
        d.slots.push_back({Py_tp_repr, reinterpret_cast<void*>(&repr)});
        d.slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)});
        return d;
    }());  // kept for the process, as the type points into it
    return d;
}

// While this is null, `matrix_new` goes through `matrix_type_object`; afterwards it uses the
// pointer directly.
PyObject* g_matrix_type = nullptr;

// The variable exists for its initialiser, which registers the getter during static
// initialisation. Only the function's address is passed, so this line does not itself call it.
[[maybe_unused]] const bool registered = register_class_getter("Matrix", &matrix_type_object);

}  // namespace

PyObject* matrix_type_object() { return class_type_object(g_matrix_type, &describe); }

// `data` must hold rows * cols values, because the readers compute their offsets from `rows` and
// `cols` alone.
PyObject* matrix_new(MatrixData data, std::size_t rows, std::size_t cols) {
    PyObject* type = g_matrix_type ? g_matrix_type : matrix_type_object();
    PyObject* self = alloc_instance(reinterpret_cast<PyTypeObject*>(type));
    MatrixObject* m = mat(self);
    // Placement new is needed because no vector lives at this address yet; assigning would treat
    // the raw bytes as an existing one.
    new (&m->data) MatrixData(std::move(data));
    m->rows = rows;
    m->cols = cols;
    new (&m->flag) BorrowFlag(0);
    return self;
}

// The allocator is part of the vector's type, so the buffer cannot be moved across and the values
// are copied.
PyObject* matrix_new(const std::vector<double>& data, std::size_t rows, std::size_t cols) {
    return matrix_new(MatrixData(data.begin(), data.end()), rows, cols);
}

}  // namespace brenzo::py
