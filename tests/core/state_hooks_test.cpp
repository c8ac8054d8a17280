// The checks a class declaration passes at compile time: `.fast =
// Fast::Kernel` needs a road to a kernel (the state's batch_fast of the form
// its columns call, or a whole-column hook of the declaration), so a
// declaration that promises a kernel the state lacks does not compile. The
// toy states below stand for the forms the frame meets.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "check.hpp"
#include "frame/hooks.hpp"

using brenzo::py::BatchRoad;
using brenzo::py::ColumnSpans;
using brenzo::py::kernel_reachable;
using brenzo::py::StateRoutine;
using brenzo::py::UncheckedRows;

namespace {

struct StepOnly {
    std::optional<double> update(double x) { return x; }
};
struct Routine : StepOnly {
    void batch(const double*, std::size_t, double*, std::size_t) {}
};
struct Kernel : Routine {
    void batch_fast(const double*, std::size_t, double*, std::size_t) {}
};
// A kernel over two columns (a pair of series).
struct PairKernel : StepOnly {
    void batch(const ColumnSpans<2>&, double*, std::size_t) {}
    void batch_fast(const ColumnSpans<2>&, double*, std::size_t) {}
};
// batch_fast of a form the frame never calls.
struct OddKernel : Routine {
    void batch_fast(std::span<const double>, double*) {}
};
struct Folded : StepOnly {
    bool unchecked_rows(const double*, const double*, const double*, std::size_t, std::size_t, double*) {
        return true;
    }
};

constexpr BatchRoad one_series{};
constexpr BatchRoad one_candle_column{.columns = 1, .one_series = false};
constexpr BatchRoad pair{.columns = 2, .one_series = false};
constexpr BatchRoad three_columns{.columns = 3, .one_series = false};
constexpr BatchRoad hook{.columns = 3, .one_series = false, .hook = true};
constexpr BatchRoad folded{.columns = 3, .one_series = false, .folded = true};

struct Case {
    const char* what;
    bool reachable;  // what the check answers
    bool expected;
};
constexpr Case kernel_cases[] = {
    {"a kernel over one series", kernel_reachable<Kernel, one_series>, true},
    {"a kernel over a pair of columns", kernel_reachable<PairKernel, pair>, true},
    {"a hook of the declaration", kernel_reachable<StepOnly, hook>, true},
    {"no batch_fast at all", kernel_reachable<StepOnly, one_series>, false},
    {"a batch routine but no batch_fast", kernel_reachable<Routine, one_series>, false},
    {"batch_fast of another form", kernel_reachable<OddKernel, one_series>, false},
    {"a one-series kernel on a candle column", kernel_reachable<Kernel, one_candle_column>, false},
    {"a pair kernel on three columns", kernel_reachable<PairKernel, three_columns>, false},
    {"a one-series kernel on a pair", kernel_reachable<Kernel, pair>, false},
    {"the folded check, which runs no kernel", kernel_reachable<Kernel, folded>, false},
};

// The whole-column routines the batch road picks up, and the folded pass.
constexpr Case routine_cases[] = {
    {"a routine over one series", StateRoutine<Routine, 1, true>, true},
    {"a one-series routine on a candle column", StateRoutine<Routine, 1, false>, false},
    {"a routine over a pair", StateRoutine<PairKernel, 2, false>, true},
    {"a pair routine on three columns", StateRoutine<PairKernel, 3, false>, false},
    {"no routine at all", StateRoutine<StepOnly, 1, true>, false},
    {"an unchecked pass", UncheckedRows<Folded>, true},
    {"no unchecked pass", UncheckedRows<Kernel>, false},
};

template <std::size_t N>
void check_cases(const Case (&cases)[N], const char* what) {
    for (const Case& c : cases)
        if (c.reachable != c.expected) brenzo::testing::fail(__FILE__, __LINE__, std::string(what) + c.what);
}

}  // namespace

TEST(a_kernel_declaration_needs_a_road_to_a_kernel) { check_cases(kernel_cases, "kernel road wrong for "); }

TEST(state_routines_are_found_in_the_forms_the_frame_calls) {
    check_cases(routine_cases, "routine found wrongly for ");
}
