// The rate-of-change family's column road against the streaming step, and
// the formulas on hand-made cases.
#include "core/indicators/momentum/roc.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/indicators/momentum/mom.hpp"
#include "core/indicators/momentum/rocp.hpp"
#include "core/indicators/momentum/rocr.hpp"
#include "core/indicators/momentum/rocr100.hpp"

namespace {

using namespace brenzo::core;
using brenzo::testing::answer;
using brenzo::testing::QNAN;
using brenzo::testing::same_bits;

// Compares what later rows depend on, the window from oldest to newest, and the last answer. The
// period is not compared; sweep builds its objects from one p.
template <class R>
bool same_window(const R& a, const R& b) {
    const RocState &x = a.state, &y = b.state;
    // Equal sizes are settled first, so the loop below can index both windows by x's size.
    if (x.window.size() != y.window.size() || x.last.has_value() != y.last.has_value()) return false;
    if (x.last && !same_bits(*x.last, *y.last)) return false;
    for (std::size_t k = 0; k < x.window.size(); ++k)
        if (!same_bits(x.window[k], y.window[k])) return false;
    return true;
}

template <class R>
void sweep(const char* name) {
    for (std::size_t p : {1, 2, 10, 64}) {
        auto make = [p] { return R::create(p).value(); };
        // Row p, counted from 0, is the first with a base, so p is passed here and not
        // warmup_period's p + 1.
        brenzo::testing::sweep_block_roads(std::string(name) + "(" + std::to_string(p) + ")", make, p,
                                           same_window<R>);
    }
}

}  // namespace

TEST(roc_block_roads_match_updates) {
    sweep<Roc>("ROC");
    sweep<Rocp>("ROCP");
    sweep<Rocr>("ROCR");
    sweep<Rocr100>("ROCR100");
    sweep<Mom>("MOM");
}

// Each formula by hand, through the kernel rows: a long column whose bases
// cycle through a zero of either sign, a negative and a positive value.
TEST(roc_formulas_on_the_column_road) {
    const std::size_t p = 3, n = 700;
    const double bases[] = {0.0, -0.0, -10.0, 8.0};
    std::vector<double> x(n);
    // Even rows take the bases and odd rows 5 to 11. As p is odd, an odd row looks back to an even
    // one: row 7 holds 5 over row 4's -10, so ROC is (15 / -10) * 100 = -150.
    for (std::size_t i = 0; i < n; ++i) x[i] = i % 2 ? 5.0 + static_cast<double>(i % 7) : bases[(i / 2) % 4];
    auto check = [&](auto r, auto formula, const char* name) {
        std::vector<double> out(n);
        r.batch(x.data(), n, out.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            // Testing i < p first also keeps the unsigned i - p from wrapping.
            const double want = i < p ? QNAN : formula(x[i], x[i - p]);
            // Comparing bits lets the NaN of the warmup rows match, which == would not, and tells
            // +0.0 from -0.0 for the zero bases.
            if (!same_bits(out[i], want)) {
                brenzo::testing::fail(__FILE__, __LINE__, std::string(name) + " row " + std::to_string(i));
                return;
            }
        }
    };
    check(Roc::create(p).value(), [](double v, double b) { return b == 0.0 ? 0.0 : ((v - b) / b) * 100.0; }, "ROC");
    check(Rocp::create(p).value(), [](double v, double b) { return b == 0.0 ? 0.0 : (v - b) / b; }, "ROCP");
    check(Rocr::create(p).value(), [](double v, double b) { return b == 0.0 ? 0.0 : v / b; }, "ROCR");
    check(Rocr100::create(p).value(), [](double v, double b) { return b == 0.0 ? 0.0 : (v / b) * 100.0; },
          "ROCR100");
    // MOM has no zero rule: row 3 is 8 over a base of 0.0 and gives 8, where the other four give
    // 0.0.
    check(Mom::create(p).value(), [](double v, double b) { return v - b; }, "MOM");
}
