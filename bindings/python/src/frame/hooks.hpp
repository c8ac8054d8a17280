// What a state offers the frame's batch besides its step, in the forms the
// frame calls: a whole-column routine (`batch`), a vectorised kernel
// (`batch_fast`) and an unchecked pass over (high, low, close) rows
// (`unchecked_rows`). A declaration that asks for one of them is checked
// against these at compile time (declare.hpp). Plain C++, so the checks are
// tested on their own.
#pragma once
#include <array>
#include <cstddef>
#include <span>

namespace brenzo::py {

// The batch columns of a class over K value columns, as a whole-column
// routine receives them.
template <std::size_t K>
using ColumnSpans = std::array<std::span<const double>, K>;

// batch(in, n, out, out_len) and batch_fast(in, n, out, out_len) over one column.
template <class S>
concept ColumnRoutine = requires(S& s, const double* in, std::size_t n, double* out) { s.batch(in, n, out, n); };
template <class S>
concept ColumnKernel = requires(S& s, const double* in, std::size_t n, double* out) { s.batch_fast(in, n, out, n); };

// batch(columns, out, out_len) and batch_fast(columns, out, out_len) over K columns.
template <class S, std::size_t K>
concept ColumnsRoutine =
    requires(S& s, const ColumnSpans<K>& c, double* out, std::size_t len) { s.batch(c, out, len); };
template <class S, std::size_t K>
concept ColumnsKernel =
    requires(S& s, const ColumnSpans<K>& c, double* out, std::size_t len) { s.batch_fast(c, out, len); };

// unchecked_rows(h, l, c, from, to, out): rows [from, to) without the candle
// check, answering whether every row would have passed it.
template <class S>
concept UncheckedRows = requires(S& s, const double* p, double* out) { s.unchecked_rows(p, p, p, 0, 0, out); };

// The state's own routine and kernel for a batch over K columns, where
// `one_series` says whether a single column is a plain value series (a single
// candle column goes through the frame's row loop, which checks each candle).
template <class S, std::size_t K, bool one_series>
concept StateRoutine = (K == 1 && one_series && ColumnRoutine<S>) || (K > 1 && ColumnsRoutine<S, K>);
template <class S, std::size_t K, bool one_series>
concept StateKernel = (K == 1 && one_series && ColumnKernel<S>) || (K > 1 && ColumnsKernel<S, K>);

// How a declaration's batch reaches its state: the number of columns,
// whether a single column is a value series, whether the declaration gives a
// whole-column hook of its own (which receives the fast flag) and whether its
// candle rows take the folded check (a pass without a kernel).
struct BatchRoad {
    std::size_t columns = 1;
    bool one_series = true;
    bool hook = false;
    bool folded = false;
};

// Whether batch_fast on that road can run a kernel: the declaration's hook,
// or else the state's batch_fast of the form its columns call.
template <class S, BatchRoad R>
inline constexpr bool kernel_reachable = R.hook || (!R.folded && StateKernel<S, R.columns, R.one_series>);

}  // namespace brenzo::py
