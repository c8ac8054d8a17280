// The sliding-window extremes and the rows that read them, on every set.
#include "kernel_inputs.hpp"

// ----- sliding-window extremes -----

namespace {
// The window from t scanned from its oldest value: a value replaces the kept
// one when it is larger (smaller), or equal and the newest is asked for.
struct Scanned {
    double value;
    double place;
};
Scanned scan_window(const std::vector<double>& x, std::size_t t, std::size_t w, bool highest, bool newest) {
    Scanned s{x[t], 0.0};
    for (std::size_t k = 1; k < w; ++k) {
        const double v = x[t + k];
        const bool beyond = highest ? v > s.value : v < s.value;
        if (beyond || (newest && v == s.value)) s = {v, static_cast<double>(k)};
    }
    return s;
}

// Small integers and both zeros: ties everywhere, and extremes of either
// sign of zero.
std::vector<double> tied_values(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    const double pool[] = {-2.0, -1.0, -0.0, 0.0, 1.0, 2.0};
    std::vector<double> x(n);
    for (double& v : x) v = pool[std::uniform_int_distribution<int>(0, 5)(g)];
    return x;
}

// Every kernel output of one window length over x, framed by sentinels:
// values then places, for the four rules.
std::vector<double> run_extremes(const Kernels& k, const std::vector<double>& x, std::size_t w) {
    const std::size_t count = x.size() >= w ? x.size() - w + 1 : 0;
    std::vector<double> all;
    for (int rule = 0; rule < 4; ++rule) {
        const bool highest = rule & 1, newest = rule & 2;
        std::vector<double> out(count + 2, SENTINEL), pos(count + 2, SENTINEL);
        k.window_extremes(x.data(), count, w, highest, newest, out.data());
        k.window_extreme_places(x.data(), count, w, highest, newest, pos.data());
        all.insert(all.end(), out.begin(), out.end());
        all.insert(all.end(), pos.begin(), pos.end());
    }
    return all;
}

const std::size_t EXTREME_WINDOWS[] = {1, 2, 3, 4, 5, 7, 8, 9, 14, 15, 16, 17, 20, 31, 33, 100, 511, 512, 513, 700, 1500};
}  // namespace

TEST(kernels_window_extremes_against_a_scan) {
    for (std::size_t w : EXTREME_WINDOWS) {
        // Lengths around the chunks of the levels and the blocks of long
        // windows; fewer values than a window give no output at all.
        for (std::size_t n : {std::size_t{0}, w - 1, w, w + 6, w + 7, w + 8, 3 * w + 5, std::size_t{3100}}) {
            for (int kind = 0; kind < 2; ++kind) {
                const std::vector<double> x = kind == 0 ? tied_values(n, w * 31 + n) : walk(n, w + 7 * n);
                const std::size_t count = n >= w ? n - w + 1 : 0;
                std::vector<double> want;
                for (int rule = 0; rule < 4; ++rule) {
                    const bool highest = rule & 1, newest = rule & 2;
                    std::vector<double> vals, places;
                    for (std::size_t t = 0; t < count; ++t) {
                        const Scanned s = scan_window(x, t, w, highest, newest);
                        vals.push_back(s.value);
                        places.push_back(s.place);
                    }
                    want.insert(want.end(), vals.begin(), vals.end());
                    want.insert(want.end(), {SENTINEL, SENTINEL});
                    want.insert(want.end(), places.begin(), places.end());
                    want.insert(want.end(), {SENTINEL, SENTINEL});
                }
                const std::string what = "window extremes w=" + std::to_string(w) + " n=" + std::to_string(n);
                same_column(what, run_extremes(ref(), x, w), want);
                matches_scalar(what, [&](const Kernels& k) { return run_extremes(k, x, w); });
            }
        }
    }
}

TEST(kernels_window_extremes_keep_the_asked_zero) {
    // One window of zeros of both signs: the newest is -0.0, the oldest +0.0.
    const std::vector<double> x = {0.0, -0.0, 0.0, -0.0};
    check_each_set("signed zeros", [&](const Kernels& k) {
        double out[4];
        bool ok = true;
        k.window_extremes(x.data(), 1, 4, true, true, out);
        ok = ok && same_bits(out[0], -0.0);
        k.window_extremes(x.data(), 1, 4, true, false, out);
        ok = ok && same_bits(out[0], 0.0);
        k.window_extremes(x.data(), 1, 4, false, true, out);
        ok = ok && same_bits(out[0], -0.0);
        k.window_extreme_places(x.data(), 1, 4, false, true, out);
        ok = ok && out[0] == 3.0;
        k.window_extreme_places(x.data(), 1, 4, false, false, out);
        return ok && out[0] == 0.0;
    });
}

namespace {
// Rows of the range oscillators by their formulas over scanned windows:
// hh, ll the newest of equal extremes of the window from t.
std::vector<double> range_reference(const std::vector<double>& wh, const std::vector<double>& wl, std::size_t w,
                                    const Hlc& b, bool williams) {
    std::vector<double> out;
    for (std::size_t t = 0; t < b.h.size(); ++t) {
        const double hh = scan_window(wh, t, w, true, true).value, ll = scan_window(wl, t, w, false, true).value;
        const double range = hh - ll;
        if (range == 0.0) out.push_back(williams ? -50.0 : 50.0);
        else if (williams) out.push_back(((hh - b.c[t]) * -100.0) / range);
        else out.push_back(((b.c[t] - ll) * 100.0) / range);
    }
    return out;
}

// The kernel's rows framed by sentinels, then 1 when it found every row good.
std::vector<double> run_range_windows(const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                                      std::size_t w, const Hlc& b, bool williams) {
    const std::size_t n = b.h.size();
    std::vector<double> out(n + 2, SENTINEL), hh(n), ll(n);
    const bool ok = (williams ? k.williams_r_windows : k.stochastic_k_windows)(
        wh.data(), wl.data(), w, b.h.data(), b.l.data(), b.c.data(), n, hh.data(), ll.data(), out.data());
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}

// Windows of tied values with both zeros, lows below the highs: flat ranges,
// and numerators of either sign of zero.
void range_windows_of(std::size_t n, std::size_t w, std::uint64_t seed, std::vector<double>& wh,
                      std::vector<double>& wl, Hlc& b) {
    wh = tied_values(n + w - 1, seed);
    wl = tied_values(n + w - 1, seed + 1);
    for (std::size_t i = 0; i < wl.size(); ++i)
        if (wl[i] > wh[i]) std::swap(wl[i], wh[i]);
    b = Hlc{};
    for (std::size_t t = 0; t < n; ++t) {
        b.h.push_back(wh[t + w - 1]);
        b.l.push_back(wl[t + w - 1]);
        b.c.push_back(t % 3 == 0 ? b.h.back() : t % 3 == 1 ? b.l.back() : (t % 2 ? 0.0 : -0.0));
        if (b.c.back() > b.h.back() || b.c.back() < b.l.back()) b.c.back() = b.l.back();
    }
}

// fails(set, wh, wl, w, bars) for bars with one bad row, at the edges of the
// eight-row groups and in the tail, for windows by levels and by blocks; the
// first `rules` of: high NaN, low -inf, low above high, close above the high,
// close below the low, close NaN.
template <class Fails>
void each_bad_row(int rules, Fails fails) {
    for (std::size_t w : {3u, 600u}) {
        std::vector<double> wh, wl;
        Hlc good;
        range_windows_of(19, w, 5, wh, wl, good);
        for (std::size_t at : {0u, 7u, 8u, 15u, 18u}) {
            for (int rule = 0; rule < rules; ++rule) {
                Hlc b = good;
                if (rule == 0) b.h[at] = QNAN;
                if (rule == 1) b.l[at] = -INF;
                if (rule == 2) b.l[at] = b.h[at] + 1.0;
                if (rule == 3) b.c[at] = b.h[at] + 1.0;
                if (rule == 4) b.c[at] = b.l[at] - 1.0;
                if (rule == 5) b.c[at] = QNAN;
                check_each_set("a bad row at " + std::to_string(at) + " (rule " + std::to_string(rule) + ")",
                               [&](const Kernels& k) { return fails(k, wh, wl, w, b); });
            }
        }
    }
}
}  // namespace

TEST(kernels_range_windows) {
    for (std::size_t w : {1u, 2u, 3u, 5u, 14u, 15u, 512u, 513u, 700u}) {
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 600u, 2000u}) {
            std::vector<double> wh, wl;
            Hlc b;
            range_windows_of(n, w, w * 13 + n, wh, wl, b);
            for (bool williams : {true, false}) {
                std::vector<double> want = range_reference(wh, wl, w, b, williams);
                want.insert(want.end(), {SENTINEL, SENTINEL, 1.0});
                const std::string what = std::string(williams ? "williams" : "%K") + " w=" + std::to_string(w) +
                                         " n=" + std::to_string(n);
                same_column(what, run_range_windows(ref(), wh, wl, w, b, williams), want);
                matches_scalar(what, [&](const Kernels& k) { return run_range_windows(k, wh, wl, w, b, williams); });
            }
        }
    }
    // Each rule fails a row wherever it sits, in the eight-row groups or after.
    for (bool williams : {true, false})
        each_bad_row(6, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                            std::size_t w, const Hlc& b) {
            return run_range_windows(k, wh, wl, w, b, williams).back() == 0.0;
        });
}

namespace {
std::vector<double> run_donchian_windows(const Kernels& k, const std::vector<double>& wh,
                                         const std::vector<double>& wl, std::size_t w, const Hlc& b) {
    const std::size_t n = b.h.size();
    std::vector<double> out(3 * n + 2, SENTINEL), hh(n), ll(n);
    const bool ok = k.donchian_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), n, hh.data(), ll.data(),
                                       out.data());
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}
}  // namespace

TEST(kernels_donchian_windows) {
    for (std::size_t w : {1u, 2u, 3u, 20u, 33u, 512u, 513u, 700u}) {
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 600u, 2000u}) {
            std::vector<double> wh, wl;
            Hlc b;
            range_windows_of(n, w, w * 17 + n, wh, wl, b);
            // Extremes near the largest double: the midpoint halves first.
            if (n > 3) {
                wh[w - 1 + 2] = b.h[2] = 1e308;
                wl[w - 1 + 2] = b.l[2] = -1e308;
            }
            std::vector<double> want;
            for (std::size_t t = 0; t < n; ++t) {
                const double hh = scan_window(wh, t, w, true, false).value;
                const double ll = scan_window(wl, t, w, false, false).value;
                const double half = 8.988465674311579e307;
                const double mid = std::fabs(hh) <= half && std::fabs(ll) <= half ? (hh + ll) * 0.5
                                                                                 : hh * 0.5 + ll * 0.5;
                want.insert(want.end(), {hh, mid, ll});
            }
            want.insert(want.end(), {SENTINEL, SENTINEL, 1.0});
            const std::string what = "donchian w=" + std::to_string(w) + " n=" + std::to_string(n);
            same_column(what, run_donchian_windows(ref(), wh, wl, w, b), want);
            matches_scalar(what, [&](const Kernels& k) { return run_donchian_windows(k, wh, wl, w, b); });
        }
    }
    // The close is not read: only the rules on high and low can fail.
    each_bad_row(3, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl, std::size_t w,
                        const Hlc& b) { return run_donchian_windows(k, wh, wl, w, b).back() == 0.0; });
}

// ---- the stops and levels on the same windows ----

namespace {
const std::size_t LATER_WINDOWS[] = {1u, 2u, 3u, 14u, 22u, 512u, 513u, 700u};
const std::size_t LATER_ROWS[] = {0u, 1u, 7u, 8u, 9u, 600u, 2000u};

// Averages of either sign of zero among small ones (a zero distance keeps the
// extreme's zero), one infinite and one NaN (an average that overflowed).
std::vector<double> averages_of(std::size_t n, std::uint64_t seed) {
    std::vector<double> a = tied_values(n, seed);
    for (double& v : a) v = std::fabs(v) == 2.0 ? 0.25 * v : v;
    if (n > 5) a[5] = INF;
    if (n > 6) a[6] = QNAN;
    return a;
}

// stop_windows as rows of two (columns = false) or as two columns, laid out
// as rows of two for the comparison; then whether every row passed.
std::vector<double> run_stop_windows(const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                                     std::size_t w, const Hlc& b, const std::vector<double>& a, bool columns) {
    const std::size_t n = b.h.size();
    std::vector<double> out(2 * n + 2, SENTINEL), lo(n + 1, SENTINEL), hh(n), ll(n);
    const bool ok = k.stop_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), b.c.data(), a.data(), 1.5, n,
                                   hh.data(), ll.data(), out.data(), columns ? lo.data() : nullptr);
    if (columns)
        for (std::size_t t = n; t-- > 0;) {
            out[2 * t] = out[t];
            out[2 * t + 1] = lo[t];
        }
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}

std::vector<double> run_pair_windows(const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                                     std::size_t w, const Hlc& b, std::size_t width) {
    const std::size_t n = b.h.size();
    std::vector<double> out(width * n + 2, SENTINEL), hh(n), ll(n);
    const bool ok = width == 2 ? k.donchian_stop_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), n,
                                                         hh.data(), ll.data(), out.data())
                               : k.murrey_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), n, hh.data(),
                                                  ll.data(), out.data());
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}

// Windows of tied values, and now and then extremes at the ends of the
// doubles' range, so that ranges overflow.
// body(w, n, wh, wl, bars) over every window length and row count.
template <class Body>
void each_wide_window(std::uint64_t seed, Body&& body) {
    for (std::size_t w : LATER_WINDOWS) {
        for (std::size_t n : LATER_ROWS) {
            std::vector<double> wh, wl;
            Hlc b;
            range_windows_of(n, w, w * seed + n, wh, wl, b);
            for (std::size_t t = 3; t < n; t += 97) {
                wh[t + w - 1] = b.h[t] = 1.7e308;
                wl[t + w - 1] = b.l[t] = -1.7e308;
                b.c[t] = 0.0;
            }
            body(w, n, wh, wl, b);
        }
    }
}
}  // namespace

TEST(kernels_stop_windows) {
    each_wide_window(19, [](std::size_t w, std::size_t n, const std::vector<double>& wh, const std::vector<double>& wl,
                            const Hlc& b) {
        const std::vector<double> a = averages_of(n, n + 3);
        std::vector<double> want;
        for (std::size_t t = 0; t < n; ++t) {
            const double d = a[t] * 1.5;
            want.push_back(scan_window(wh, t, w, true, true).value - d);
            want.push_back(scan_window(wl, t, w, false, true).value + d);
        }
        want.insert(want.end(), {SENTINEL, SENTINEL, 1.0});
        for (bool columns : {false, true}) {
            const std::string what = std::string("stop lines") + (columns ? " (columns)" : "") +
                                     " w=" + std::to_string(w) + " n=" + std::to_string(n);
            if (!columns) same_column(what, run_stop_windows(ref(), wh, wl, w, b, a, columns), want);
            matches_scalar(what, [&](const Kernels& k) { return run_stop_windows(k, wh, wl, w, b, a, columns); });
        }
    });
    each_bad_row(6, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl, std::size_t w,
                        const Hlc& b) {
        return run_stop_windows(k, wh, wl, w, b, averages_of(b.h.size(), 1), false).back() == 0.0;
    });
}

TEST(kernels_donchian_stop_and_murrey_windows) {
    each_wide_window(23, [](std::size_t w, std::size_t n, const std::vector<double>& wh, const std::vector<double>& wl,
                            const Hlc& b) {
        std::vector<double> edges, levels;
        for (std::size_t t = 0; t < n; ++t) {
            const double hh = scan_window(wh, t, w, true, true).value;
            const double ll = scan_window(wl, t, w, false, true).value;
            edges.insert(edges.end(), {ll, hh});
            const double range = hh - ll;
            for (int k = 8; k >= 0; --k)
                levels.push_back(std::isfinite(range)
                                     ? k * (range * 0.125) + ll
                                     : (k * ((hh * 0.125 - ll * 0.125) * 0.5) + ll * 0.5) * 2.0);
        }
        for (std::vector<double>* want : {&edges, &levels}) want->insert(want->end(), {SENTINEL, SENTINEL, 1.0});
        const std::string at = " w=" + std::to_string(w) + " n=" + std::to_string(n);
        same_column("stop edges" + at, run_pair_windows(ref(), wh, wl, w, b, 2), edges);
        same_column("eighths" + at, run_pair_windows(ref(), wh, wl, w, b, 9), levels);
        for (std::size_t width : {2u, 9u})
            matches_scalar("width " + std::to_string(width) + at,
                           [&](const Kernels& k) { return run_pair_windows(k, wh, wl, w, b, width); });
    });
    for (std::size_t width : {2u, 9u})
        each_bad_row(3, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                            std::size_t w, const Hlc& b) { return run_pair_windows(k, wh, wl, w, b, width).back() == 0.0; });
}

namespace {
std::vector<double> run_value_windows(const Kernels& k, const std::vector<double>& x, std::size_t w, std::size_t n,
                                      bool scaled) {
    std::vector<double> out(n + 2, SENTINEL), hh(n), ll(n);
    (scaled ? k.min_max_windows : k.midpoint_windows)(x.data(), w, n, hh.data(), ll.data(), out.data());
    return out;
}
}  // namespace

TEST(kernels_midpoint_and_min_max_windows) {
    for (std::size_t w : LATER_WINDOWS) {
        for (std::size_t n : LATER_ROWS) {
            std::vector<double> x = tied_values(n + w - 1, w * 29 + n);
            for (std::size_t t = 2; t < x.size(); t += 89) x[t] = t % 2 ? 1.7e308 : -1.7e308;
            std::vector<double> mids, scaled;
            for (std::size_t t = 0; t < n; ++t) {
                const double hh = scan_window(x, t, w, true, false).value;
                const double ll = scan_window(x, t, w, false, false).value;
                const double half = 8.988465674311579e307, v = x[t + w - 1], range = hh - ll;
                mids.push_back(std::fabs(hh) <= half && std::fabs(ll) <= half ? (hh + ll) * 0.5 : hh * 0.5 + ll * 0.5);
                scaled.push_back(!(range > 0.0)       ? 0.5
                                 : std::isfinite(range) ? (v - ll) / range
                                                        : (v * 0.5 - ll * 0.5) / (hh * 0.5 - ll * 0.5));
            }
            for (std::vector<double>* want : {&mids, &scaled}) want->insert(want->end(), {SENTINEL, SENTINEL});
            const std::string at = " w=" + std::to_string(w) + " n=" + std::to_string(n);
            same_column("midpoints" + at, run_value_windows(ref(), x, w, n, false), mids);
            if (w > 1) same_column("scaled" + at, run_value_windows(ref(), x, w, n, true), scaled);
            for (bool s : {false, true})
                matches_scalar((s ? "scaled" : "midpoints") + at,
                               [&](const Kernels& k) { return run_value_windows(k, x, w, n, s); });
        }
    }
}
