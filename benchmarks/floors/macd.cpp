// The oscillators of a fast and a slow exponential average: MACD (and
// MACDFIX, its fixed constants given), MacdHistogram, APO, PPO and
// PpoHistogram. Each average fma(alpha, in, (1 - alpha) * v) on its own chain
// once seeded; the signal average's chain takes the line's values.
#include "floors.hpp"

using namespace floors;

namespace {

inline double ppo(double f, double s) { return s == 0.0 ? 0.0 : ((f - s) * 100.0) / s; }

// Rows [0, from) of a line oscillator with a signal (from the step, the
// rows without a value NaN, `width` values a row); answers the first row
// after the signal's seed. The line is f - s (MACD) or PPO's.
size_t warm_up(const double* x, size_t n, Ema& f, Ema& s, Ema& g, bool percent, size_t width, double* out) {
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < width; ++k) out[width * i + k] = NaN;
        const bool a = f.step(x[i]), b = s.step(x[i]);
        if (!(a && b)) continue;
        const double m = percent ? ppo(f.value, s.value) : f.value - s.value;
        if (!g.step(m)) continue;
        if (width == 3) {
            out[3 * i] = m;
            out[3 * i + 1] = g.value;
        }
        out[width * i + width - 1] = m - g.value;
        return i + 1;
    }
    return n;
}

// The fast/slow pair alone up to the slow seed; answers its row.
size_t warm_pair(const double* x, size_t n, Ema& f, Ema& s) {
    for (size_t i = 0; i < n; ++i) {
        const bool a = f.step(x[i]), b = s.step(x[i]);
        if (a && b) return i;
    }
    return n;
}

void macd(const double* x, size_t n, double* out, const double* par, bool rows) {
    const size_t fp = static_cast<size_t>(par[0]), sp = static_cast<size_t>(par[1]), gp = static_cast<size_t>(par[2]);
    const bool fixed = par[3] != 0.0;
    Ema f = fixed ? Ema(fp, 0.15) : Ema(fp), s = fixed ? Ema(sp, 0.075) : Ema(sp), g(gp);
    const size_t width = rows ? 3 : 1;
    const size_t from = warm_up(x, n, f, s, g, false, width, out);
    double a = f.value, b = s.value, c = g.value;
    const double af = f.alpha, df = f.oma, as = s.alpha, ds = s.oma, ag = g.alpha, dg = g.oma;
    for (size_t i = from; i < n; ++i) {
        a = std::fma(af, x[i], df * a);
        b = std::fma(as, x[i], ds * b);
        const double m = a - b;
        c = std::fma(ag, m, dg * c);
        if (rows) {
            out[3 * i] = m;
            out[3 * i + 1] = c;
            out[3 * i + 2] = m - c;
        } else {
            out[i] = m - c;
        }
    }
}

// APO (the difference) or PPO (the percent, its division beside the chains,
// one a row: on this processor as fast as a vector of them); par: fast, slow.
template <bool PERCENT>
void line(const double* x, size_t n, double* out, const double* par) {
    auto value = [](double f, double s) { return PERCENT ? ppo(f, s) : f - s; };
    Ema f(static_cast<size_t>(par[0])), s(static_cast<size_t>(par[1]));
    const size_t at = warm_pair(x, n, f, s);
    for (size_t i = 0; i < at && i < n; ++i) out[i] = NaN;
    if (at >= n) return;
    double a = f.value, b = s.value;
    out[at] = value(a, b);
    const double af = f.alpha, df = f.oma, as = s.alpha, ds = s.oma;
    for (size_t i = at + 1; i < n; ++i) {
        a = std::fma(af, x[i], df * a);
        b = std::fma(as, x[i], ds * b);
        out[i] = value(a, b);
    }
}

}  // namespace

// par: fast, slow, signal, and 1 for MACDFIX's fixed constants.
FLOOR_ENTRY(floor_macd) { macd(cols[0], n, out, par, true); }
FLOOR_ENTRY(floor_macd_histogram) { macd(cols[0], n, out, par, false); }

FLOOR_ENTRY(floor_apo) { line<false>(cols[0], n, out, par); }
FLOOR_ENTRY(floor_ppo) { line<true>(cols[0], n, out, par); }

// par: fast, slow, signal. The signal's chain takes each row's percent.
FLOOR_ENTRY(floor_ppo_histogram) {
    const double* x = cols[0];
    Ema f(static_cast<size_t>(par[0])), s(static_cast<size_t>(par[1])), g(static_cast<size_t>(par[2]));
    const size_t from = warm_up(x, n, f, s, g, true, 1, out);
    double a = f.value, b = s.value, c = g.value;
    const double af = f.alpha, df = f.oma, as = s.alpha, ds = s.oma, ag = g.alpha, dg = g.oma;
    for (size_t i = from; i < n; ++i) {
        a = std::fma(af, x[i], df * a);
        b = std::fma(as, x[i], ds * b);
        const double p = ppo(a, b);
        c = std::fma(ag, p, dg * c);
        out[i] = p - c;
    }
}
