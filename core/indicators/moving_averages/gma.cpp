#include "core/indicators/moving_averages/gma.hpp"

#include <bit>
#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// x > 0 finite as m 2^e with m in [0.5, 1), off the bits (a subnormal x
// first times 2^54, exactly).
struct Split {
    double mantissa;
    int exponent;
};
Split split(double x) {
    auto u = std::bit_cast<std::uint64_t>(x);
    int shift = 0;
    if (u >> 52 == 0) {
        u = std::bit_cast<std::uint64_t>(x * 0x1p54);
        shift = 54;
    }
    const double m = std::bit_cast<double>((u & 0x000fffffffffffffULL) | 0x3fe0000000000000ULL);
    return {m, static_cast<int>(u >> 52) - 1022 - shift};
}

// y 2^q, one rounding: a product with 2^q while that is a normal double.
double times_power_of_two(double y, std::int64_t q) {
    if (q < -1022 || q > 1023) return std::ldexp(y, static_cast<int>(q));
    return y * std::bit_cast<double>(static_cast<std::uint64_t>(q + 1023) << 52);
}
}  // namespace

namespace {
// The step of an accepted x (finite, above zero): true with the mean in v
// once the window is full.
[[gnu::always_inline]] inline bool advance(GmaState& s, double x, double& v) {
    const Split parts = split(x);
    const double l = std::log(parts.mantissa);
    std::int64_t r = s.exponent_remainder;
    if (s.logs.full()) {
        const GmaState::Term old = s.logs.replace_front({l, parts.exponent});
        s.log_sum = s.log_sum - old.log_mantissa;
        r -= old.exponent;
    } else {
        s.logs.push_back({l, parts.exponent});
    }
    s.log_sum = l + s.log_sum;
    r += parts.exponent;
    const auto n = static_cast<std::int64_t>(s.period);
    if (static_cast<std::uint64_t>(r) >= static_cast<std::uint64_t>(n)) [[unlikely]] {
        // r < 0 or r >= n: floored, the remainder back into [0, n) and the
        // rest to the quotient.
        std::int64_t q = r / n;
        r -= q * n;
        if (r < 0) {
            r += n;
            --q;
        }
        s.exponent_quotient += q;
    }
    s.exponent_remainder = r;
    if (++s.since_rebuild >= s.period) [[unlikely]] {
        double sum = -0.0;
        s.logs.each([&](const GmaState::Term& t) { sum = sum + t.log_mantissa; });
        s.log_sum = sum;
        s.since_rebuild = 0;
    }
    if (!s.logs.full()) [[unlikely]]
        return false;
    // The mean of the logs is (sum of the mantissas' logs + r ln 2) / n plus
    // the whole power q ln 2.
    const double t = (s.log_sum + static_cast<double>(r) * 0.6931471805599453) / s.count;
    v = times_power_of_two(std::exp(t), s.exponent_quotient);
    return true;
}
}  // namespace

std::optional<double> gma_step(GmaState& s, double x) {
    double v;
    if (is_finite(x) && x > 0.0 && advance(s, x, v)) return v;
    return std::nullopt;
}

void gma_batch(GmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = in[i];
        double v = NO_VALUE;
        if (is_finite(x) && x > 0.0) [[likely]]
            advance(s, x, v);
        out[i] = v;
    }
}

Result<Gma> Gma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    Gma g;
    g.state.logs = Ring<GmaState::Term>(period);
    g.state.period = period;
    g.state.count = static_cast<double>(period);
    return g;
}


}  // namespace brenzo::core
