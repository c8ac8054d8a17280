#include "core/indicators/momentum/macdext.hpp"

#include <cfloat>

#include "core/assert.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/momentum/macd.hpp"
#include "core/indicators/moving_averages/dema.hpp"
#include "core/indicators/moving_averages/ema.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<MovingAverageKind> MovingAverageKind::create(std::uint32_t code, std::size_t p) {
    if (code == 5) {
        Result<TrimaState> t = trima_new(p);
        if (!t) return t.error();
        return MovingAverageKind{std::move(t).value(), p};
    }
    if (p > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    switch (code) {
        case 0: return MovingAverageKind{RunningMean(p), p};
        case 1: return MovingAverageKind{ExponentialAverage(p), p};
        case 2: return MovingAverageKind{WmaState(p), p};
        case 3: return MovingAverageKind{DemaPair{p, ExponentialAverage(p), ExponentialAverage(p)}, p};
        default: return MovingAverageKind{TemaState(p), p};
    }
}

std::size_t MovingAverageKind::warmup() const {
    switch (state.index()) {
        case 3: return 2 * period - 1;
        case 4: return 3 * period - 2;
        default: return period;
    }
}

void MovingAverageKind::reset() {
    std::visit([](auto& s) { s.reset(); }, state);
}

// The exponential kinds keep an input equal to their value at its level
// (level_step), as their column roads and the EMA and DEMA classes do: a run
// at 101.2 averages to exactly 101.2 on every road.
std::optional<double> moving_average_kind_step(MovingAverageKind& k, double x) {
    switch (k.state.index()) {
        case 0: return std::get<0>(k.state).step(x);
        case 1:
            if (!is_finite(x)) return std::nullopt;
            return std::get<1>(k.state).level_step(x);
        case 2: return wma_step(std::get<2>(k.state), x);
        case 3: {
            DemaPair& d = std::get<3>(k.state);
            return dema_step(d.first, d.second, x);
        }
        case 4: return tema_step(std::get<4>(k.state), x);
        default: return trima_step(std::get<5>(k.state), x);
    }
}


Result<MacdExt> MacdExt::create(std::size_t fast, std::uint32_t fast_matype, std::size_t slow,
                                std::uint32_t slow_matype, std::size_t signal, std::uint32_t signal_matype) {
    constexpr const char* CODE = "unsupported moving-average type code (expected 0..=5)";
    if (fast_matype > 5 || slow_matype > 5 || signal_matype > 5) return CoreError::invalid_period(CODE);
    if (Status e = check_periods(fast, slow, signal)) return *e;
    if (fast >= slow) return CoreError::invalid_period("fast period must be < slow period");
    Result<MovingAverageKind> f = MovingAverageKind::create(fast_matype, fast);
    if (!f) return f.error();
    Result<MovingAverageKind> s = MovingAverageKind::create(slow_matype, slow);
    if (!s) return s.error();
    Result<MovingAverageKind> g = MovingAverageKind::create(signal_matype, signal);
    if (!g) return g.error();
    const bool simple = fast_matype == 0 && slow_matype == 0 && signal_matype == 0;
    const MacdExt::Step step = macdext_triple_step(fast_matype, slow_matype, signal_matype);
    return MacdExt{std::move(f).value(), std::move(s).value(), std::move(g).value(), false, InputHalt{}, simple,
                   step};
}

namespace {
bool window_kind(const MovingAverageKind& k) {
    const std::size_t i = k.state.index();
    return i == 0 || i == 2 || i == 5;
}
}  // namespace

bool MacdExt::line_settled(bool h, double x, double f, double s) const {
    return h && !(window_kind(fast) && window_kind(slow)) && pair_settled(x, f, fast.warmup(), s, slow.warmup());
}


// The steps of a finite x, of two window kinds: the line is never settled,
// so the halt only notes x.
[[gnu::always_inline]] inline std::optional<std::array<double, 3>> MacdExt::simple_steps(double x) {
    if (fast.state.index() != 0 || slow.state.index() != 0 || signal.state.index() != 0) __builtin_unreachable();
    halt.previous = x;
    const std::optional<double> f = std::get_if<0>(&fast.state)->step(x);
    const std::optional<double> s = std::get_if<0>(&slow.state)->step(x);
    if (!f || !s) return std::nullopt;
    const double m = *f - *s;
    // The signal's own test of m, made here, keeps its cold road a call apart.
    RunningMean& sg = *std::get_if<0>(&signal.state);
    const std::optional<double> g = below_burst(m) ? sg.step(m) : signal_burst(m);
    if (!g) return std::nullopt;
    ready = true;
    return std::array<double, 3>{m, *g, m - *g};
}

[[gnu::cold, gnu::noinline]] std::optional<double> MacdExt::signal_burst(double m) {
    return std::get_if<0>(&signal.state)->step(m);
}

// The means' own test of x (below_burst) is made once: a value at or above
// the bound (or not finite) takes the cold call, so the common road knows it
// for both steps.
std::optional<std::array<double, 3>> MacdExt::simple_update(double x) {
    if (!below_burst(x)) [[unlikely]]
        return simple_burst(x);
    return simple_steps(x);
}

[[gnu::cold, gnu::noinline]] std::optional<std::array<double, 3>> MacdExt::simple_burst(double x) {
    if (!is_finite(x)) return std::nullopt;
    return simple_steps(x);
}

namespace {

constexpr std::size_t LINE_CHUNK = 1024;

// The simple, exponential and triangular averages never hold a NaN (their
// sums of finite values overflow to an infinity of one sign at most), so in
// their columns a NaN stands for "no value" alone.
bool nan_means_none(const MovingAverageKind& k) {
    const std::size_t i = k.state.index();
    return i == 0 || i == 1 || i == 5;
}

// One average over m inputs: its value, or NaN where it holds none; by the
// kind's column road where it has one, else by its step.
void kind_line(MovingAverageKind& k, const double* x, std::size_t m, double* out) {
    switch (k.state.index()) {
        case 0: sma_batch_exact(std::get<0>(k.state), x, m, out, m); return;
        case 1: ema_batch_exact(std::get<1>(k.state), x, m, out, m); return;
        case 2: wma_batch_exact(std::get<2>(k.state), x, m, out, m); return;
        case 3: {
            DemaPair& d = std::get<3>(k.state);
            dema_batch_exact(d.first, d.second, x, m, out, m);
            return;
        }
        case 4: tema_batch_exact(std::get<4>(k.state), x, m, out, m); return;
        case 5: trima_batch_exact(std::get<5>(k.state), x, m, out, m); return;
        default:
            for (std::size_t i = 0; i < m; ++i) {
                const std::optional<double> v = moving_average_kind_step(k, x[i]);
                out[i] = v ? *v : NO_VALUE;
            }
    }
}

}  // namespace

// Full simple means for the fast and slow lines whose windows are the
// column's own (the rows before a are taken and, with the chunk's, within
// 1e300) and whose sums are finite, so that no sum overflows and every MACD
// value is finite: rows [a, a + m)
// in one pass, the MACD line into `line`, or, with a full simple mean for the
// signal too, the rows into `rows` (answered true); their rings then written
// from the column. Answers false, changing nothing, where that does not hold.
MacdExt::MeanRoad MacdExt::simple_means(const double* in, std::size_t a, std::size_t m, double* line, double* rows) {
    if (fast.state.index() != 0 || slow.state.index() != 0) return MeanRoad::None;
    RunningMean& f = std::get<0>(fast.state);
    RunningMean& s = std::get<0>(slow.state);
    const std::size_t back = f.period > s.period ? f.period : s.period;
    if (!(f.ready() && s.ready() && is_finite(f.sum) && is_finite(s.sum) && a >= back &&
          fast::bounded(in + a - back, m + back, 1e300)))
        return MeanRoad::None;
    // A window of equal inputs answers their value (a window of two or
    // more), which the line takes: rows with one go through the averages'
    // own roads. Both averages count the same run; the fast one is shorter.
    LevelRun equal = f.equal;
    if (fast::macdext_levels(in + a, m, f.period > 1 ? f.period : s.period, &equal.last, &equal.run, nullptr))
        return MeanRoad::None;
    RunningMean* g = nullptr;
    if (signal.state.index() == 0) {
        RunningMean& r = std::get<0>(signal.state);
        if (r.ready() && is_finite(r.sum)) g = &r;
    }
    const std::size_t p[3] = {f.period, s.period, g ? g->period : 1};
    double sums[3] = {f.sum, s.sum, g ? g->sum : 0.0};
    std::size_t since[3] = {f.since_reseed, s.since_reseed, g ? g->since_reseed : 0};
    const bool repeats = fast::macdext_means(in + a, m, p, sums, since, g ? g->ring.data() : nullptr,
                                             g ? &g->head : nullptr, g ? rows : line, g ? line : nullptr);
    // Each ring as the steps would leave it: the head m slots on, the last
    // period values from it.
    const double* end = in + a + m;
    for (RunningMean* r : {&f, &s}) {
        const std::size_t q = r->period;
        r->head = (r->head + m) % q;
        for (std::size_t j = 0; j < q; ++j) r->ring[(r->head + j) % q] = end[j - q];
    }
    f.sum = sums[0];
    s.sum = sums[1];
    f.since_reseed = since[0];
    s.since_reseed = since[1];
    f.equal = s.equal = equal;
    if (!g) return MeanRoad::Line;
    g->sum = sums[2];
    g->since_reseed = since[2];
    // The signal's equal windows of the line (kept in `line`) answer its
    // value. A line without two equal values in a row has none: each value
    // starts a run.
    LevelRun& run = g->equal;
    if (!repeats && rows[0] != run.last) [[likely]] {
        run.run = 1;
        run.last = rows[3 * (m - 1)];
        ready = true;
        return MeanRoad::Rows;
    }
    fast::macdext_levels(line, m, g->period, &run.last, &run.run, rows);
    ready = true;
    return MeanRoad::Rows;
}

// The lines are independent: the fast and slow averages take every input, and
// the signal takes the MACD value of the rows where both hold one; a NaN
// there (either holds none, or a value that is NaN) changes nothing in the
// signal, as update skips it.
void MacdExt::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    BRZ_ASSERT(out_n / 3 == n && out_n % 3 == 0, "batch output must hold three values per input");
    // Three exponential averages make MACD's step: its road.
    if (fast.state.index() == 1 && slow.state.index() == 1 && signal.state.index() == 1) {
        average_pair_road(
            std::get<1>(fast.state), std::get<1>(slow.state), &std::get<1>(signal.state), halt, 2, in, n, out,
            [&](double, double) { ready = true; },
            [&](std::size_t i) {
                const auto t = update(in[i]);
                for (std::size_t k = 0; k < 3; ++k) out[3 * i + k] = t ? (*t)[k] : NO_VALUE;
            });
        return;
    }
    double f[LINE_CHUNK], s[LINE_CHUNK], g[LINE_CHUNK];
    for (std::size_t a = 0; a < n; a += LINE_CHUNK) {
        const std::size_t m = n - a < LINE_CHUNK ? n - a : LINE_CHUNK;
        double* o = out + 3 * a;
        const MeanRoad road = simple_means(in, a, m, f, o);
        if (road != MeanRoad::None) halt.previous = in[a + m - 1];
        if (road == MeanRoad::Rows) continue;
        if (road == MeanRoad::None) {
            kind_line(fast, in + a, m, f);
            kind_line(slow, in + a, m, s);
            for (std::size_t k = 0; k < m; ++k) {
                const double x = in[a + k];
                const bool h = is_finite(x) && halt.take(x);
                f[k] = line_settled(h, x, f[k], s[k]) ? 0.0 : f[k] - s[k];
            }
        }
        if (nan_means_none(signal)) {
            kind_line(signal, f, m, g);
            ready = fast::macd_line_rows(f, g, m, o) || ready;
            continue;
        }
        for (std::size_t k = 0; k < m; ++k) {
            const std::optional<double> v = moving_average_kind_step(signal, f[k]);
            if (v) {
                ready = true;
                o[3 * k] = f[k];
                o[3 * k + 1] = *v;
                o[3 * k + 2] = f[k] - *v;
            } else {
                o[3 * k] = o[3 * k + 1] = o[3 * k + 2] = NO_VALUE;
            }
        }
    }
}

void MacdExt::reset() {
    fast.reset();
    slow.reset();
    signal.reset();
    halt.reset();
    ready = false;
}

std::size_t MacdExt::warmup_period() const {
    const std::size_t wf = fast.warmup(), ws = slow.warmup();
    return (wf > ws ? wf : ws) + signal.warmup() - 1;
}

}  // namespace brenzo::core
