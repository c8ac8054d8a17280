/*
 * Keeps a window of finite pairs and, on each accepted pair that leaves it full, ranks the two
 * members separately and hands the sums of the ranks and their products to correlation_readout.
 * The window is the only state that matters between updates: the order list and both rank arrays
 * are work space, overwritten by the next ranking.
 */
#include "core/indicators/statistics/spearman_correlation.hpp"

#include <algorithm>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/sorted_window.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// Average 1-based ranks of one member of every pair, written by position.
template <class Field>
void rank(const Ring<CoMomentPair>& pairs, Field field, std::vector<SpearmanCorrelation::Ranked>& order,
          double* ranks) {
    order.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) order.push_back({pairs[i].*field, i});
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return total_order_less(a.value, b.value); });
    const std::size_t n = order.size();
    for (std::size_t s = 0; s < n;) {
        std::size_t e = s + 1;
        while (e < n && order[e].value == order[s].value) ++e;
        // Sorted slots s to e - 1 hold the 1-based ranks s + 1 to e, whose mean goes to the whole
        // run. For 5, 7, 7, 9 the two sevens have s = 1 and e = 3, so both get 2.5.
        const double r = (static_cast<double>(e) + (static_cast<double>(s) + 1.0)) * 0.5;
        // Writing back by position keeps ranks_x[i] and ranks_y[i] on the same pair, which the sum
        // of products depends on.
        for (std::size_t k = s; k < e; ++k) ranks[order[k].position] = r;
        s = e;
    }
}
}  // namespace

Result<SpearmanCorrelation> SpearmanCorrelation::create(std::size_t period) {
    if (Status e = check_min_period(period, 2, "spearman correlation needs period >= 2")) return *e;
    SpearmanCorrelation s;
    s.pairs = Ring<CoMomentPair>(period);
    // One ranking pushes at most period entries, so update never has to grow the list.
    s.order.reserve(period);
    s.ranks_x.reset(new double[period]);
    s.ranks_y.reset(new double[period]);
    s.period_ = period;
    return s;
}

std::optional<double> SpearmanCorrelation::update(double x, double y) {
    // One non-finite member drops the whole pair and leaves the window as it was.
    if (!is_finite(x) || !is_finite(y)) return std::nullopt;
    if (pairs.full()) pairs.pop_front();
    pairs.push_back({x, y});
    if (!pairs.full()) return std::nullopt;
    rank(pairs, &CoMomentPair::a, order, ranks_x.get());
    rank(pairs, &CoMomentPair::b, order, ranks_y.get());
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < period_; ++i) {
        const double rx = ranks_x[i], ry = ranks_y[i];
        sx = sx + rx;
        sy = sy + ry;
        sxx = sxx + rx * rx;
        syy = syy + ry * ry;
        sxy = sxy + ry * rx;
    }
    return correlation_readout(sx, sy, sxx, syy, sxy, static_cast<double>(period_));
}

}  // namespace brenzo::core
