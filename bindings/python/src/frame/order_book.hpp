// Order-book snapshots from Python, read once for every book class: the four
// number sequences of one snapshot in `update`, the list of 4-tuples of them
// in `batch(snapshots)`, and the declaration base the book classes share.
//
//   struct MicropriceClass : BookClass<core::Microprice> {
//       static constexpr auto options = declare("Microprice()");
//   };
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/inputs/order_book.hpp"
#include "frame/args.hpp"
#include "frame/arrays.hpp"
#include "frame/columns.hpp"
#include "frame/declare.hpp"
#include "frame/errors.hpp"
#include "frame/inputs.hpp"
#include "frame/rows.hpp"

namespace brenzo::py {

// One side's prices or sizes: any sequence but a str, its elements read one
// by one as floats; a failure is reported under the argument's name.
struct book_sequence {
    using value_type = std::vector<double>;
    static value_type convert(PyObject* o) { return read_items(o); }
    static value_type parse_default(std::string_view) { return {}; }
};

struct BookSnapshot {
    std::vector<double> bid_px, bid_sz, ask_px, ask_sz;
};

// The whole snapshot list: a sequence but a str of tuples (or subclasses) of
// exactly four number sequences, every element converted before the first
// snapshot is built; any failure is reported under `name`.
std::vector<BookSnapshot> extract_snapshot_list(PyObject* obj, const char* name);

// Unequal price and size lengths on a side: the plain ValueError, before the
// snapshot rules.
void require_paired_sides(const std::vector<double>& bid_px, const std::vector<double>& bid_sz,
                          const std::vector<double>& ask_px, const std::vector<double>& ask_sz);

// The input of the book classes: update(bid_px, bid_sz, ask_px, ask_sz),
// batch(snapshots).
struct OrderBooks : detail::Names<"snapshots"> {
    static constexpr Loop loop = Loop::Zip;
    using Update = Params<book_sequence, book_sequence, book_sequence, book_sequence>;
    static constexpr const char* update_signature = "update($self, bid_px, bid_sz, ask_px, ask_sz)";
    static constexpr ColumnKind kind(std::size_t) { return ColumnKind::Items; }
};

// The declaration members every book class shares: its input, the step of
// `update` on one snapshot and `batch` over the snapshot list (a float per
// snapshot, NaN where update answers None; at an invalid snapshot the call
// raises and the snapshots before it stay applied).
template <class S>
struct BookClass {
    using State = S;
    using Inputs = OrderBooks;
    using Side = std::vector<double>;

    static auto update(S& s, const Side& bid_px, const Side& bid_sz, const Side& ask_px, const Side& ask_sz) {
        require_paired_sides(bid_px, bid_sz, ask_px, ask_sz);
        return s.update(bid_px, bid_sz, ask_px, ask_sz);
    }
    static PyObject* batch_objects(S& s, PyObject* const* slots, const Signature& sig, bool) {
        const std::vector<BookSnapshot> books = extract_snapshot_list(slots[0], sig.names[0].c_str());
        std::vector<double> out;
        out.reserve(books.size());
        for (const BookSnapshot& b : books) {
            double v;
            unwrap(put_row(&v, update(s, b.bid_px, b.bid_sz, b.ask_px, b.ask_sz)));
            out.push_back(v);
        }
        return f64_array_from_slice(out).release();
    }
    // The options of a book class: its signature and the two hooks above.
    static constexpr auto declare(const char* signature) {
        return Options{.signature = signature, .update = &update, .batch_objects = &batch_objects};
    }
};

}  // namespace brenzo::py
