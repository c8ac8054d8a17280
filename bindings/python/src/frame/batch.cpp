/*
 * Runs one batch call: reads the column arguments into C++ storage, passes raw pointers to the
 * class's own row loop and wraps the output as an array or a Matrix. Conversions come first
 * because they may run Python code, and the collector is paused after them if a column is read in
 * place. For a result of known size, the views are taken once to learn the length and again after
 * allocation, and the round is repeated if they changed.
 */
#include "frame/batch.hpp"

#include <cstring>
#include <memory>
#include <vector>

#include "frame/arrays.hpp"
#include "frame/columns.hpp"
#include "frame/errors.hpp"
#include "frame/matrix.hpp"
#include "frame/rows.hpp"

namespace brenzo::py {

namespace {

// Holds what the pointers in Columns refer to, so it must outlive the row loop. For column k only
// the member matching column_kinds[k] is filled; the other arrays stay empty at that index.
struct ReadColumns {
    F64Series f64[Columns::MAX];
    std::vector<std::int64_t> i64[Columns::MAX];
    std::vector<double> items[Columns::MAX];
    // A plain bool array, because std::vector<bool> packs its bits and has no bool pointer to hand
    // out.
    std::unique_ptr<bool[]> flags[Columns::MAX];
    std::size_t flag_count[Columns::MAX] = {};
    std::size_t count = 0;
    bool borrowed = false;
};

// Views and the common length of every column; false when a column's view
// differs from `before` (something moved it since).
bool take_views(ReadColumns& read, const ClassRecord& rec, Columns& cols, const Columns* before) {
    for (std::size_t k = 0; k < read.count; ++k) {
        std::size_t len = 0;
        switch (rec.column_kinds[k]) {
            case ColumnKind::F64: {
                std::span<const double> v = read.f64[k].view();
                cols.data[k] = v.data();
                len = v.size();
                break;
            }
            case ColumnKind::I64:
                cols.data[k] = read.i64[k].data();
                len = read.i64[k].size();
                break;
            case ColumnKind::Items:
                cols.data[k] = read.items[k].data();
                len = read.items[k].size();
                break;
            case ColumnKind::Flags:
                cols.data[k] = read.flags[k].get();
                len = read.flag_count[k];
                break;
        }
        // The first column sets the length and the others must match it. A mismatch in the last
        // column uses its own message when the record has one.
        if (k == 0) cols.n = len;
        else if (len != cols.n)
            raise(PyExc_ValueError, k + 1 == read.count && rec.unequal_last ? rec.unequal_last : rec.unequal);
        // Returns at the first difference, which leaves cols partly filled; the caller must then
        // discard it.
        if (before && (cols.data[k] != before->data[k] || cols.n != before->n)) return false;
    }
    return true;
}

// A single-output result: array('d') written in place on 3.11+, else a
// bytes buffer turned into an array afterwards.
struct ArrayResult {
    FreshArray fresh;
    Ref bytes;
    std::vector<double> unaligned;
    double* out = nullptr;

    // `out` points into the fresh array, the bytes object or the spare vector. New bytes are not
    // zeroed, so the row loop cannot count on finding zeros.
    explicit ArrayResult(std::size_t n) {
        fresh = new_f64_array(n);
        if (fresh.array) {
            out = fresh.data;
            return;
        }
        // Keeps n * 8 within Py_ssize_t before it is used as a size.
        if (n > static_cast<std::size_t>(PY_SSIZE_T_MAX) / 8) throw std::bad_alloc();
        bytes = check(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(n * 8)));
        char* data = nullptr;
        Py_ssize_t size = 0;
        PyBytes_AsStringAndSize(bytes.get(), &data, &size);
        if (reinterpret_cast<std::uintptr_t>(data) % 8 == 0) {
            out = reinterpret_cast<double*>(data);
        } else {
            unaligned.resize(n);
            out = unaligned.data();
        }
    }
    // Gives the reference away, so it is called once, after the row loop has filled `out`.
    PyObject* finish() {
        if (fresh.array) return fresh.array.release();
        if (!unaligned.empty()) {
            char* data = nullptr;
            Py_ssize_t size = 0;
            PyBytes_AsStringAndSize(bytes.get(), &data, &size);
            std::memcpy(data, unaligned.data(), unaligned.size() * 8);
        }
        return f64_array_from_bytes(bytes.get()).release();
    }
};

}  // namespace

PyObject* run_batch(void* state, const ClassRecord& rec, PyObject* const* slots, bool fast) {
    // A record with object_batch handles the whole call itself, and none of the column reading
    // below applies.
    if (rec.object_batch) return rec.object_batch(state, slots, rec, fast);
    const Signature& sig = parsed_runtime(rec).batch;
    ReadColumns read;
    read.count = rec.columns;
    // Every conversion first: they may run Python code.
    for (std::size_t k = 0; k < read.count; ++k) {
        // Columns are matched to names by position, so the batch signature must list them first
        // and in the order of column_kinds.
        const char* name = sig.names[k].c_str();
        switch (rec.column_kinds[k]) {
            case ColumnKind::F64:
                read.f64[k] = extract_f64_series(slots[k], name);
                read.borrowed |= read.f64[k].kind() == F64Series::Kind::Borrowed;
                break;
            case ColumnKind::I64: read.i64[k] = extract_i64_series(slots[k], name); break;
            case ColumnKind::Items: read.items[k] = extract_items(slots[k], name); break;
            case ColumnKind::Flags: {
                std::vector<bool> v = extract_flags(slots[k], name);
                read.flag_count[k] = v.size();
                read.flags[k].reset(new bool[v.size()]);
                for (std::size_t i = 0; i < v.size(); ++i) read.flags[k][i] = v[i];
                break;
            }
        }
    }
    // From here on no Python code runs that could move a column read in place.
    GcPause pause(read.borrowed);
    Columns cols{};
    const std::size_t width = rec.width_of ? rec.width_of(state) : rec.width;
    if (rec.grow_rows) {
        // The row count is not known ahead, so no result is allocated before the loop and one
        // taking of the views is enough.
        take_views(read, rec, cols, nullptr);
        RowSink sink;
        sink.width = width;
        unwrap(rec.grow_rows(state, cols, sink));
        sink.finish();
        const std::size_t rows = sink.rows;
        return matrix_new(std::move(sink.data), rows, width);
    }
    for (;;) {
        take_views(read, rec, cols, nullptr);
        const std::size_t n = cols.n;
        Columns again{};
        // A class whose width depends on its state gets a Matrix even when that width is 1.
        if (width == 1 && !rec.width_of) {
            ArrayResult result(n);
            // Making the array calls into the interpreter, which may have moved or resized a
            // column. On a change the result is dropped and the next round allocates for the new
            // length.
            if (!take_views(read, rec, again, &cols)) continue;
            unwrap(rec.rows(state, again, result.out, fast));
            return result.finish();
        }
        // Refuses an n * width that would wrap around; the width must not be zero, since it
        // divides here.
        if (n > SIZE_MAX / width) throw std::bad_alloc();
        MatrixData out(n * width);
        if (!take_views(read, rec, again, &cols)) continue;
        unwrap(rec.rows(state, again, out.data(), fast));
        return matrix_new(std::move(out), n, width);
    }
}

}  // namespace brenzo::py
