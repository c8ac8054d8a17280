/*
 * Reads order book input from Python: a sequence of 4-tuples becomes a vector of `BookSnapshot`,
 * each tuple holding bid prices, bid sizes, ask prices and ask sizes in that order. The pairing of
 * sides is a separate check on plain vectors, which reading does not run.
 */
#include "frame/order_book.hpp"

#include <string>

namespace brenzo::py {

namespace {

BookSnapshot snapshot_of(PyObject* item) {
    if (!PyTuple_Check(item)) raise_not_instance(item, "tuple", false);
    const Py_ssize_t k = PyTuple_Size(item);
    // Checked before any access, since `PyTuple_GetItem` returns null past the end.
    if (k != 4)
        raise(PyExc_ValueError, format("expected tuple of length 4, but got tuple of length {}", {std::to_string(k)}));
    BookSnapshot b;
    b.bid_px = read_items(PyTuple_GetItem(item, 0));
    b.bid_sz = read_items(PyTuple_GetItem(item, 1));
    b.ask_px = read_items(PyTuple_GetItem(item, 2));
    b.ask_sz = read_items(PyTuple_GetItem(item, 3));
    return b;
}

}  // namespace

std::vector<BookSnapshot> extract_snapshot_list(PyObject* obj, const char* name) {
    try {
        // A str passes `PySequence_Check`, so it has to be refused first.
        if (PyUnicode_Check(obj)) raise(PyExc_TypeError, "a str cannot be read as a list of snapshots");
        if (!PySequence_Check(obj)) raise_not_instance(obj, "Sequence", true);
        return read_each<BookSnapshot>(obj, snapshot_of);
    } catch (const PythonError&) {
        // Errors from single items arrive here too, so they also get the argument's name.
        add_argument_note(name);
        throw;
    }
}

void require_paired_sides(const std::vector<double>& bid_px, const std::vector<double>& bid_sz,
                          const std::vector<double>& ask_px, const std::vector<double>& ask_sz) {
    if (!core::book_sides_paired(bid_px.size(), bid_sz.size(), ask_px.size(), ask_sz.size()))
        raise(PyExc_ValueError, core::BOOK_SIDES_UNPAIRED);
}

}  // namespace brenzo::py
