#include "core/indicators/bands/double_bollinger.hpp"

#include <cmath>

#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/bands/bollinger_state.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<DoubleBollinger> DoubleBollinger::create(std::size_t period, double k_inner, double k_outer) {
    if (check_multiplier(k_inner) || check_multiplier(k_outer)) return CoreError::non_positive_multiplier();
    if (k_inner >= k_outer) return CoreError::invalid_period("double bollinger requires k_outer > k_inner");
    if (Status e = check_period(period)) return *e;
    DoubleBollinger d;
    d.w = BollingerState(period, k_outer);
    d.k_inner = k_inner;
    return d;
}

std::optional<std::array<double, 5>> DoubleBollinger::update(double x) {
    auto b = bollinger_step(w, x);
    if (!b) return std::nullopt;
    const double d = (*b)[3] * k_inner;
    const double mid = (*b)[1];
    return std::array<double, 5>{(*b)[0], mid + d, mid, mid - d, (*b)[2]};
}

void DoubleBollinger::batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
    if (out_len != 5 * n) assertion_failed("batch output must hold five values per input", __FILE__, __LINE__);
    for (std::size_t i = 0; i < n; ++i) {
        auto r = update(x[i]);
        for (std::size_t k = 0; k < 5; ++k) out[5 * i + k] = r ? (*r)[k] : NO_VALUE;
    }
}

}  // namespace brenzo::core
