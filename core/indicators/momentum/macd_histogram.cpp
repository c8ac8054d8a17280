/*
 * Wraps a MACD state and passes on only the third value of its triples, by the step or by the
 * shared column road. Both advance the same state, so a series may switch between them.
 */
#include "core/indicators/momentum/macd_histogram.hpp"

#include <cmath>

#include "core/assert.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/momentum/macd.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<MacdHistogram> MacdHistogram::create(std::size_t fast, std::size_t slow, std::size_t signal) {
    Result<MacdState> m = MacdState::create(fast, slow, signal);
    if (!m) return m.error();
    return MacdHistogram{std::move(m).value()};
}

std::optional<double> MacdHistogram::update(double x) {
    std::optional<MacdTriple> t = macd.update(x);
    if (!t) return std::nullopt;
    return (*t)[2];
}

void MacdHistogram::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    // macd_road takes no output length, so it is checked here.
    assert_batch_lengths(n, out_n);
    macd_road(macd, 3, in, n, out);
}

}  // namespace brenzo::core
