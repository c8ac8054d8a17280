// The exact column roads of SMA, EMA, the rates of change, CMO and TRIX, and the judged
// fast bodies of SMA and EMA, on every set.
#include "core/blocks/bounded_ratio.hpp"
#include "kernel_inputs.hpp"

// ----- the exact column roads of SMA, EMA, the rates of change, CMO, TRIX,
// and the judged fast bodies of SMA and EMA -----

namespace {
// CMO's rows [0, n) of `in` (readable from p + 1 rows before row 0) on every
// set against the plain step: the window's nonzero gains and losses counted
// from the column's p changes before row 0; a sum whose window holds none is
// zero, and one that was not finite then refuses its block, as does a sum
// below zero. At row due - 1 and every `every` rows after it each sum is
// checked against its window summed again, oldest first from -0.0, and takes
// that sum where it strays from it by more than 2^-30 of the window's
// magnitude (unless the window has none, or its sum is not finite); a sum
// not finite there refuses its block. Answers how many checks of the rows
// done took the window's sum.
std::size_t cmo_is_the_plain_step(const std::string& what, const double* in, std::size_t n, std::size_t p,
                           std::size_t due = 7, std::size_t every = 224) {
    constexpr double DRIFT = 0x1p-30;
    auto cmo = [&](const Kernels& k) {
        std::vector<double> out(n, SENTINEL);
        double g = 4.0, l = 2.5;
        std::size_t left = due;
        const std::size_t done = k.cmo_exact(in, n, p, &g, &l, &left, every, DRIFT, out.data());
        return answer_of(done, {g, l, static_cast<double>(left)}, out);
    };
    struct Sums {
        double g = 4.0, l = 2.5;
        int gains = 0, losses = 0;
        std::size_t left, taken = 0;
    } sums;
    sums.left = due;
    for (std::size_t j = 1; j <= p; ++j) {
        const double c = *(in - j) - *(in - j - 1);
        sums.gains += c > 0.0;
        sums.losses += -c > 0.0;
    }
    std::vector<double> out(n, SENTINEL);
    auto gain = [](double c) { return c > 0.0 ? c : 0.0; };
    auto held = [](double c) { return c > 0.0 || c != c; };  // a nonzero gain as the kernel forms it
    // The sum s against the window of row i's gains (sign +1) or losses (-1).
    auto checked = [&](double s, std::size_t i, double sign) {
        double e = -0.0, a = 0.0;
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(i), first = last + 1 - static_cast<std::ptrdiff_t>(p);
        for (std::ptrdiff_t j = first; j <= last; ++j) {
            const double t = gain(sign * (in[j] - in[j - 1]));
            e = e + t;
            a = a + std::fabs(t);
        }
        const bool kept = std::fabs(s - e) <= DRIFT * a || a == 0.0;
        return kept || !fin(e) ? s : e;
    };
    const std::size_t done = plain_blocks(
        n, sums,
        [&](Sums& t, std::size_t i, bool& ok) {
            ok = ok && fin(in[i]);
            const double c = in[i] - in[i - 1], e = in[i - p] - in[i - p - 1];
            t.g = (t.g - gain(e)) + gain(c);
            t.l = (t.l - gain(-e)) + gain(-c);
            t.gains += held(c) - held(e);
            t.losses += held(-c) - held(-e);
            if (t.gains == 0) {
                ok = ok && fin(t.g);
                t.g = 0.0;
            }
            if (t.losses == 0) {
                ok = ok && fin(t.l);
                t.l = 0.0;
            }
            // A sum below zero is the step's to mend: its block is refused.
            ok = ok && !(t.g < 0.0) && !(t.l < 0.0);
            // So is a sum that a change 2^16 times it has left, where its
            // window still holds a term of its kind.
            auto spiked = [&](double out, double sum, int terms) {
                return p > 1 && std::fabs(out) > 65536.0 * std::fabs(sum) && terms > 0;
            };
            ok = ok && !spiked(gain(e), t.g, t.gains) && !spiked(gain(-e), t.l, t.losses);
            if (--t.left == 0) {
                // A sum that is not finite refuses its block before the
                // check could heal it (the step then takes the block).
                ok = ok && fin(t.g) && fin(t.l);
                t.left = every;
                const double g = checked(t.g, i, 1.0), l = checked(t.l, i, -1.0);
                t.taken += !same_bits(g, t.g) || !same_bits(l, t.l);
                t.g = g;
                t.l = l;
            }
            // The quotient's rule: one-sided sums answer +-100 exactly.
            return brenzo::core::percent_balance(t.g, t.l);
        },
        [](const Sums& t) { return fin(t.g) && fin(t.l); }, out);
    same_column(what, cmo(ref()), answer_of(done, {sums.g, sums.l, static_cast<double>(sums.left)}, out));
    matches_scalar(what, cmo);
    return sums.taken;
}
}  // namespace

TEST(kernels_exact_roads_are_the_plain_steps) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(9), std::size_t(512), std::size_t(1301)}) {
        for (const auto& x : road_columns(n + 70, n)) {
            const double* in = x.data() + 70;  // 70 readable values before the rows
            for (std::size_t p : {1, 5, 14}) {
                const double pf = static_cast<double>(p);
                // SMA: the leaving values are the column's own, p rows back.
                auto sma = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    MeanRows st{3.5, INFINITY, in[-1], 0, 0, false};
                    const std::size_t done = k.mean_rows(in, in - p, n, p, SIZE_MAX, true, &st, out.data());
                    return answer_of(done, {st.sum, st.last, static_cast<double>(st.run)}, out);
                };
                {
                    // The equal run starts afresh at row 0 (run 0: no value before counts).
                    struct Mean {
                        double sum = 3.5, last;
                        std::size_t run = 0;
                    } st{3.5, in[-1], 0};
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, st,
                        [&](Mean& t, std::size_t i, bool& ok) {
                            t.sum = in[i] + (t.sum - in[i - p]);
                            // A value leaving a rest below 2^-16 of it (a
                            // spike): the step re-sums, so the block is refused.
                            ok = ok && !(p > 1 && std::fabs(in[i - p]) * 0x1p-16 > std::fabs(t.sum));
                            t.run = in[i] == t.last ? t.run + 1 : 1;
                            t.last = in[i];
                            return p > 1 && t.run >= p ? in[i] : t.sum / pf;
                        },
                        [](const Mean& t) { return fin(t.sum); }, out);
                    same_column("mean_rows p=" + std::to_string(p), sma(ref()),
                                answer_of(done, {st.sum, st.last, static_cast<double>(st.run)}, out));
                }
                matches_scalar("mean_rows p=" + std::to_string(p), sma);

                // EMA.
                const double a = 2.0 / (pf + 1.0), d = 1.0 - a;
                auto ema = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double y = 50.0;
                    const std::size_t done = k.ema_exact(in, n, a, d, &y, out.data());
                    return answer_of(done, {y}, out);
                };
                {
                    std::vector<double> out(n, SENTINEL);
                    double y = 50.0;
                    const std::size_t done = plain_blocks(
                        n, y, [&](double& t, std::size_t i, bool&) { return t = std::fma(a, in[i], d * t); }, fin,
                        out);
                    same_column("ema_exact p=" + std::to_string(p), ema(ref()), answer_of(done, {y}, out));
                }
                matches_scalar("ema_exact p=" + std::to_string(p), ema);

                // SMMA: the Wilder step, the average kept where it is fed it.
                auto smma = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double y = 50.0;
                    const std::size_t done = k.smma_exact(in, n, pf, &y, out.data());
                    return answer_of(done, {y}, out);
                };
                {
                    std::vector<double> out(n, SENTINEL);
                    double y = 50.0;
                    const std::size_t done = plain_blocks(
                        n, y,
                        [&](double& t, std::size_t i, bool&) {
                            return t = in[i] == t ? t : (in[i] + (pf - 1.0) * t) / pf;
                        },
                        fin, out);
                    same_column("smma_exact p=" + std::to_string(p), smma(ref()), answer_of(done, {y}, out));
                }
                matches_scalar("smma_exact p=" + std::to_string(p), smma);

                // The rates of change, each kind.
                for (int kind = 0; kind < 5; ++kind) {
                    auto roc = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        return answer_of(k.rate_of_change(kind, in, in - p, n, out.data()), {}, out);
                    };
                    std::vector<double> out(n, SENTINEL);
                    int none = 0;
                    const std::size_t done = plain_blocks(
                        n, none,
                        [&](int&, std::size_t i, bool& ok) {
                            const double v = in[i], b = in[i - p];
                            ok = ok && fin(v);
                            if (kind == 4) return v - b;
                            if (b == 0.0) return 0.0;
                            if (kind == 0) return ((v - b) / b) * 100.0;
                            if (kind == 1) return (v - b) / b;
                            if (kind == 2) return v / b;
                            return (v / b) * 100.0;
                        },
                        [](int) { return true; }, out);
                    const std::string what = "rate_of_change kind " + std::to_string(kind);
                    same_column(what, roc(ref()), answer_of(done, {}, out));
                    matches_scalar(what, roc);
                }

                // CMO: both changes from the column.
                cmo_is_the_plain_step("cmo_exact p=" + std::to_string(p), in, n, p);

                // TRIX.
                auto trix = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double st[4] = {100.0, 99.0, 98.0, 97.0};
                    const std::size_t done = k.trix_exact(in, n, a, d, st, out.data());
                    return answer_of(done, {st[0], st[1], st[2], st[3]}, out);
                };
                {
                    struct Chain {
                        double e1 = 100.0, e2 = 99.0, e3 = 98.0, q = 97.0;
                    } ch;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, ch,
                        [&](Chain& t, std::size_t i, bool&) {
                            t.e1 = std::fma(a, in[i], d * t.e1);
                            t.e2 = std::fma(a, t.e1, d * t.e2);
                            t.e3 = std::fma(a, t.e2, d * t.e3);
                            const double v = t.q == 0.0 ? 0.0 : ((t.e3 - t.q) * 100.0) / t.q;
                            t.q = t.e3;
                            return v;
                        },
                        [](const Chain& t) { return fin(t.e1) && fin(t.e2); }, out);
                    same_column("trix_exact p=" + std::to_string(p), trix(ref()),
                                 answer_of(done, {ch.e1, ch.e2, ch.e3, ch.q}, out));
                }
                matches_scalar("trix_exact p=" + std::to_string(p), trix);
            }
        }
    }
}

TEST(kernels_smma_exact_keeps_the_value_it_is_fed) {
    // 92.12 fed to an average holding it: the plain step at period 14 answers
    // a neighbour, the road keeps 92.12, in the second block too; then a
    // walk moves it.
    std::vector<double> x(700, 92.12);
    const auto w = walk(100, 3);
    std::copy(w.begin(), w.end(), x.begin() + 600);
    CHECK((92.12 + 13.0 * 92.12) / 14.0 != 92.12);
    check_each_set("smma_exact keeps 92.12", [&](const Kernels& k) {
        std::vector<double> out(x.size(), SENTINEL);
        double y = 92.12;
        const std::size_t done = k.smma_exact(x.data(), x.size(), 14.0, &y, out.data());
        bool kept = done == x.size();
        for (std::size_t i = 0; i < 600; ++i) kept = kept && out[i] == 92.12;
        return kept && out[600] != 92.12;
    });
}

TEST(kernels_judged_fast_bodies) {
    for (std::size_t p : {1, 3, 14, 40}) {
        for (std::size_t n : {p, p + 5, p + 8, p + 17, 16 * p + 9, 3000 + p}) {
            const auto x = walk(n, n * 3 + p);
            // Clean columns: the values of the plain references.
            auto sma = [&](const Kernels& k, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                const bool ok = k.sma_bounded(col.data(), n, p, 1e100, out.data());
                out.push_back(ok ? 1.0 : 0.0);
                return out;
            };
            const double a = 2.0 / (static_cast<double>(p) + 1.0), d = 1.0 - a;
            auto ema = [&](const Kernels& k, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double y = 100.0;
                const bool ok = k.ema_bounded(col.data(), p, n, a, d, 1e100, &y, out.data());
                out.push_back(y);
                out.push_back(ok ? 1.0 : 0.0);
                return out;
            };
            {
                std::vector<double> want(n + 4, SENTINEL);
                brenzo::testing::ref_sma_laps(x.data(), n, p, want.data());
                want.push_back(1.0);
                same_column("sma_bounded n=" + std::to_string(n), sma(ref(), x), want);
                // Nothing after the seed (n = p): the seed answered, nothing
                // written.
                std::vector<double> ewant(n + 4, SENTINEL);
                ewant.push_back(brenzo::testing::ref_ema_taps(x.data(), p, n, a, d, 100.0, ewant.data()));
                ewant.push_back(1.0);
                same_column("ema_bounded n=" + std::to_string(n), ema(ref(), x), ewant);
            }
            // Every set on the walk and on values with the edges planted
            // (the bound itself, signed zeros, the smallest subnormal).
            const auto e = with_edges(n, n * 7 + p);
            for (const auto* col : {&x, &e}) {
                matches_scalar("sma_bounded", [&](const Kernels& k) { return sma(k, *col); });
                matches_scalar("ema_bounded", [&](const Kernels& k) { return ema(k, *col); });
            }
            // The first window, a lap's first row, a block edge, the tail.
            std::vector<std::size_t> at = {0, p - 1, p, p + 1, n - 1, n / 2};
            for (std::size_t s = p - 1 + 16 * p; s < n; s += 16 * p) at.push_back(s);
            at = with_block_edges(at, p, n);
            const std::string shape = " n=" + std::to_string(n) + " p=" + std::to_string(p);
            finds_each_hazard("sma_bounded" + shape, x, at,
                              [&](const Kernels& k, const std::vector<double>& y) { return sma(k, y).back() == 1.0; });
            finds_each_hazard("ema_bounded" + shape, x, at,
                              [&](const Kernels& k, const std::vector<double>& y) { return ema(k, y).back() == 1.0; });
        }
    }
}

// CMO's kernel counts the runs of changes without gains and without losses
// only in the groups of four rows where one can reach the window, a bound on
// them kept between. Stretches without gains (falling or flat), without
// losses (rising or flat) and flat, at prices whose sums leave residues
// (2.2, 9.99, 12.34), of every length around the window from every offset
// within a group: begun in the changes before row 0, in the middle of a
// block, across the end of a block of 512 rows; one that ends in a NaN or an
// overflowing change; a column flat throughout.
TEST(kernels_cmo_exact_runs_from_any_offset) {
    for (std::size_t p : {1, 3, 4, 5, 6, 8, 9, 14, 20}) {
        for (int kind = 0; kind < 3; ++kind) {  // falling, rising, flat
            for (std::size_t len : {p - 1, p, p + 1, p + 3, p + 4, 2 * p + 5}) {
                for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3)}) {
                    const std::size_t n = 1100, before = 70;
                    std::vector<double> x = walk(n + before, 13 * p + 5 * len + at + static_cast<std::size_t>(kind));
                    const double levels[] = {2.2, 9.99, 12.34};
                    for (std::size_t from : {before - 2 - at, before + 100 + at, before + 512 - len / 2 - at}) {
                        double v = levels[(from + len) % 3];
                        for (std::size_t i = from; i < from + len + 1; ++i) {
                            x[i] = v;
                            v = kind == 0 ? v - 0.37 * static_cast<double>(i % 3) : kind == 1 ? v + 0.37 * static_cast<double>(i % 3) : v;
                        }
                    }
                    const std::string what = "cmo_exact runs p=" + std::to_string(p) + " kind " + std::to_string(kind) +
                                             " len " + std::to_string(len) + " at " + std::to_string(at);
                    cmo_is_the_plain_step(what, x.data() + before, n, p);
                    // The same with a NaN, then an overflowing change, at a
                    // stretch's end.
                    std::vector<double> y = x;
                    y[before + 100 + at + len] = QNAN;
                    cmo_is_the_plain_step(what + " NaN", y.data() + before, n, p);
                    y = x;
                    y[before + 100 + at + len] = kind == 1 ? DBL_MAX : -DBL_MAX;
                    y[before + 100 + at + len + 1] = kind == 1 ? -DBL_MAX : DBL_MAX;
                    cmo_is_the_plain_step(what + " overflow", y.data() + before, n, p);
                }
            }
        }
        std::vector<double> flat(900, 33.33);
        cmo_is_the_plain_step("cmo_exact flat throughout p=" + std::to_string(p), flat.data() + 70, 830, p);
    }
}

// CMO's kernel checks its sums against the window inside its groups, the
// check row at every offset within a group of four, at the end of a block of
// 512 rows and just past it, on cadences shorter and longer than a group:
// spikes of 1e12 to 7e12 that enter and leave: the block where one leaves
// goes to the step, which re-sums there (the spike rule); every other row is
// the kernel's, bit for bit the plain step's. Windows of whole groups of
// four changes and of groups and a rest.
TEST(kernels_cmo_exact_checks_the_sums_within_the_groups) {
    for (std::size_t p : {1, 3, 4, 8, 14}) {
        const std::size_t n = 1300, before = 70;
        std::vector<double> x = walk(n + before, 91 + p);
        for (std::size_t at = before + 40; at < before + n - 2; at += 97) {
            x[at] = x[at - 1] + 1e12 * static_cast<double>(1 + at % 7);
            x[at + 1] = x[at - 1];
        }
        const double* in = x.data() + before;
        for (std::size_t every : {std::size_t(3), std::size_t(16 * p), std::size_t(16 * p + 5)}) {
            for (std::size_t due : {1, 2, 3, 4, 5, 6, 7, 8, 511, 512, 513}) {
                if (due > every && due < 500) continue;
                const std::string what = "cmo_exact checks p=" + std::to_string(p) + " every " +
                                         std::to_string(every) + " due " + std::to_string(due);
                cmo_is_the_plain_step(what, in, n, p, due, every);
            }
        }
    }
}
