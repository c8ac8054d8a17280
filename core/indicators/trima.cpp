#include "core/indicators/trima.hpp"

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<TrimaState> trima_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    TrimaState s;
    s.stage1 = RunningMean(period - period / 2);
    s.stage2 = RunningMean(period / 2 + 1);
    s.period = period;
    return s;
}

std::optional<double> trima_step(TrimaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const auto m1 = s.stage1.step(x);
    if (!m1) return std::nullopt;
    return s.stage2.step(*m1);
}

void trima_fast_kernel(TrimaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(s.stage1.fresh() && s.stage2.fresh() && n >= p && fast_input_bounded(in, n))) {
        default_batch_loop(in, n, out, out_n, [&](double x) { return trima_step(s, x); });
        return;
    }
    const std::size_t a = s.stage1.period;
    const std::size_t b = s.stage2.period;
    {
        FastScratch::Lease lease(n);
        double* mid = lease.data();
        fast::sma(in, n, a, mid);
        fast::sma(mid + (a - 1), n - (a - 1), b, out + (a - 1));
        for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    }
    s.reset();
    for (std::size_t k = n - p; k < n; ++k) trima_step(s, in[k]);
}

Result<Trima> Trima::create(std::size_t period) {
    auto s = trima_new(period);
    if (!s) return s.error();
    return Trima{std::move(s).value()};
}

namespace {

// A full running mean's moving fields held in locals for a column loop; the
// operations are those of RunningMean::step on a full window.
struct FullMean {
    double* ring;
    std::size_t period;
    std::size_t head;
    std::size_t since_reseed;
    std::size_t reseed_at;
    double sum;
    double pf;

    explicit FullMean(RunningMean& m)
        : ring(m.ring.data()), period(m.period), head(m.head), since_reseed(m.since_reseed),
          reseed_at(RESEED_LAPS * m.period), sum(m.sum), pf(static_cast<double>(m.period)) {}

    double step(double x) {
        const double old = ring[head];
        ring[head] = x;
        sum = x + (sum - old);
        if (++head == period) head = 0;
        if (++since_reseed >= reseed_at) {
            double r = -0.0;
            for (std::size_t i = head; i < period; ++i) r = r + ring[i];
            for (std::size_t i = 0; i < head; ++i) r = r + ring[i];
            sum = r;
            since_reseed = 0;
        }
        return sum / pf;
    }
    void store(RunningMean& m) const {
        m.head = head;
        m.since_reseed = since_reseed;
        m.sum = sum;
    }
};

}  // namespace

void Trima::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    std::size_t i = 0;
    for (; i < n && !st.stage2.ready(); ++i) {
        auto v = trima_step(st, in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    if (i == n) return;
    // Both windows full: the same steps with the moving fields in locals.
    FullMean a(st.stage1), b(st.stage2);
    for (; i < n; ++i) {
        const double x = in[i];
        if (!is_finite(x)) {
            out[i] = NO_VALUE;
            continue;
        }
        const double m1 = a.step(x);
        out[i] = is_finite(m1) ? b.step(m1) : NO_VALUE;
    }
    a.store(st.stage1);
    b.store(st.stage2);
}

}  // namespace brenzo::core
