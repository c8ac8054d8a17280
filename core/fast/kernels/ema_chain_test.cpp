// The exact roads and the judged fast bodies of DEMA, GD, TEMA, T3, RSI and KAMA, on every set.
#include "core/blocks/bounded_ratio.hpp"
#include "kernel_inputs.hpp"

// ----- the exact column roads of DEMA, GD, TEMA, T3, RSI and KAMA -----

TEST(kernels_exact_roads_of_the_chains_rsi_and_kama) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(9), std::size_t(512), std::size_t(1301)}) {
        for (const auto& x : road_columns(n + 70, n + 11)) {
            const double* in = x.data() + 70;  // 70 readable values before the rows
            for (std::size_t p : {1, 5, 14}) {
                const double pf = static_cast<double>(p);
                // The weights of an average of period p: p = 5 gives a = 1/3 and d = 2/3, while p
                // = 1 gives a = 1 and d = 0, so that each average is its input.
                const double a = 2.0 / (pf + 1.0), d = 1.0 - a;
                // DEMA and TEMA: the fused stages, the tested stage last but
                // one; seeds that are finite, or with a stage not finite
                // from the start.
                for (const auto& seed : {std::array<double, 3>{100.0, 99.0, 98.0},
                                         std::array<double, 3>{100.0, INF, 98.0},
                                         std::array<double, 3>{INF, 99.0, 98.0}}) {
                    // Each call copies the seed into its own state, so every set starts alike. The
                    // answer joins the count of rows done, the state left behind and the rows, so
                    // a set that stops at the right row with a wrong state still differs.
                    auto dema = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        double st[2] = {seed[0], seed[1]};
                        const std::size_t done = k.dema_judged(in, n, a, d, st, out.data());
                        return answer_of(done, {st[0], st[1]}, out);
                    };
                    auto tema = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        double st[3] = {seed[0], seed[1], seed[2]};
                        const std::size_t done = k.tema_judged(in, n, a, d, st, out.data());
                        return answer_of(done, {st[0], st[1], st[2]}, out);
                    };
                    // The references carry their state here through plain_blocks, and what is left
                    // in it afterwards is compared with the state the kernel wrote back.
                    struct Chain {
                        std::array<double, 3> e;
                    } two{seed}, three{seed};
                    auto stages = [&](Chain& t, std::size_t i, std::size_t count) {
                        double v = in[i];
                        // Each stage takes the new value of the stage before, not the one of the
                        // previous row. With p = 5, an input of 103 moves 100 to about 101, and
                        // that 101 moves 99 to about 99.67. The product d * e is rounded before
                        // the fused step, so the order of operations is part of what is compared.
                        for (std::size_t s = 0; s < count; ++s) v = t.e[s] = std::fma(a, v, d * t.e[s]);
                    };
                    std::vector<double> out2(n, SENTINEL), out3(n, SENTINEL);
                    // DEMA is judged by its first stage alone. With the seed 100, INF, 98 that
                    // stage is finite at the start, so the infinite second stage does not by
                    // itself fail a block, and its effect on the rows is compared too.
                    const std::size_t done2 = plain_blocks(
                        n, two,
                        [&](Chain& t, std::size_t i, bool&) {
                            stages(t, i, 2);
                            return (t.e[0] + t.e[0]) - t.e[1];
                        },
                        [](const Chain& t) { return fin(t.e[0]); }, out2);
                    // TEMA is judged by its second stage. It takes the first as input, so a first
                    // stage that is not finite reaches it in the same row. The seed 100, INF, 98
                    // therefore fails here from the first row, though the same seed does not by
                    // itself fail DEMA.
                    const std::size_t done3 = plain_blocks(
                        n, three,
                        [&](Chain& t, std::size_t i, bool&) {
                            stages(t, i, 3);
                            return (t.e[0] * 3.0 - t.e[1] * 3.0) + t.e[2];
                        },
                        [](const Chain& t) { return fin(t.e[1]); }, out3);
                    // GD at the default volume factor: e1 itself where e2 is e1.
                    auto gd = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        double st[2] = {seed[0], seed[1]};
                        const std::size_t done = k.gd_judged(in, n, a, d, 0.7, st, out.data());
                        return answer_of(done, {st[0], st[1]}, out);
                    };
                    Chain gd2{seed};
                    std::vector<double> outg(n, SENTINEL);
                    // The weights are 1 + 0.7 and 0.7. Where both averages are equal, the two
                    // rounded products need not differ by exactly that average, so the equal case
                    // is answered apart.
                    const std::size_t doneg = plain_blocks(
                        n, gd2,
                        [&](Chain& t, std::size_t i, bool&) {
                            stages(t, i, 2);
                            return t.e[0] == t.e[1] ? t.e[0] : t.e[0] * 1.7 - t.e[1] * 0.7;
                        },
                        [](const Chain& t) { return fin(t.e[0]); }, outg);
                    const std::string ps = " p=" + std::to_string(p) + " seed " + show(seed[0]) + ", " + show(seed[1]);
                    // Two comparisons work together: the reference set is held to the plain loops
                    // written here, and then the other sets are held to the reference set. An
                    // error common to all sets would show in the first.
                    same_column("dema_judged" + ps, dema(ref()), answer_of(done2, {two.e[0], two.e[1]}, out2));
                    same_column("tema_judged" + ps, tema(ref()),
                                 answer_of(done3, {three.e[0], three.e[1], three.e[2]}, out3));
                    same_column("gd_judged" + ps, gd(ref()), answer_of(doneg, {gd2.e[0], gd2.e[1]}, outg));
                    matches_scalar("gd_judged" + ps, gd);
                    matches_scalar("dema_judged" + ps, dema);
                    matches_scalar("tema_judged" + ps, tema);
                }

                // T3 with the default volume factor's weights.
                const double c[4] = {-0.343, 2.499, -6.069, 4.913};
                // With the factor 0.7 the weights are -0.7^3 for the sixth average up to 4.913 for
                // the third. They add up to 1 (7.412 - 6.412), so a constant column answers its
                // own value but for rounding.
                auto t3 = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double v[6] = {100.0, 99.5, 99.0, 98.5, 98.0, 97.5};
                    const std::size_t done = k.t3_judged(in, n, a, d, c, v, out.data());
                    return answer_of(done, {v[0], v[1], v[2], v[3], v[4], v[5]}, out);
                };
                {
                    struct Six {
                        double e[6] = {100.0, 99.5, 99.0, 98.5, 98.0, 97.5};
                    } six;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, six,
                        [&](Six& t, std::size_t i, bool&) {
                            double v = in[i];
                            // The loop variable is a reference, so each stage is stored as it is
                            // computed and its new value feeds the next.
                            for (double& e : t.e) v = e = std::fma(a, v, d * e);
                            // Only the third to sixth averages enter the result; the first two
                            // just feed them. Floating-point sums depend on their grouping, so the
                            // terms are added in the kernel's order, the fifth and sixth averages
                            // first.
                            return ((c[1] * t.e[4] + c[0] * t.e[5]) + c[2] * t.e[3]) + c[3] * t.e[2];
                        },
                        [](const Six& t) { return fin(t.e[4]); }, out);
                    const Six& s = six;
                    same_column("t3_judged p=" + std::to_string(p), t3(ref()),
                                 answer_of(done, {s.e[0], s.e[1], s.e[2], s.e[3], s.e[4], s.e[5]}, out));
                }
                matches_scalar("t3_judged p=" + std::to_string(p), t3);

                // RSI: the changes from the column, x[-1] the previous input.
                // A block in which the averages fade below 2^-969 is the
                // step's (never with p = 1).
                const double pm1 = static_cast<double>(p - 1), inv = 1.0 / pf;
                // With p = 1 an average is just the last gain or loss, and a total of 0 only means
                // an unchanged input. The floor of 0 keeps such rows in the block, since a total
                // of two values that are not negative is never below 0.
                const double faded = p == 1 ? 0.0 : 0x1p-969;
                auto rsi = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double st[2] = {0.75, 0.5};
                    const std::size_t done = k.rsi_judged(in, n, pm1, inv, faded, st, out.data());
                    return answer_of(done, {st[0], st[1]}, out);
                };
                {
                    struct Avgs {
                        double g = 0.75, l = 0.5;
                    } avgs;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, avgs,
                        [&](Avgs& t, std::size_t i, bool& ok) {
                            // The input has to be tested itself. A NaN makes the change NaN, both
                            // comparisons below are then false, and each average takes in 0.0: the
                            // averages stay finite and the test at the end of the block could not
                            // tell.
                            ok = ok && fin(in[i]);
                            const double ch = in[i] - in[i - 1];
                            // The Wilder step, multiplied by the inverse instead of divided. With
                            // p = 5 and a gain of 1, the average gain goes from 0.75 to (0.75 * 4
                            // + 1) / 5 = 0.8 and the average loss from 0.5 to 0.4, for an RSI of
                            // about 66.7.
                            t.g = std::fma(t.g, pm1, ch > 0.0 ? ch : 0.0) * inv;
                            t.l = std::fma(t.l, pm1, ch < 0.0 ? -ch : 0.0) * inv;
                            const double total = t.g + t.l;
                            ok = ok && !(total < faded);
                            return brenzo::core::percent_share(t.g, t.l, 50.0);  // the quotient's rule
                        },
                        [](const Avgs& t) { return fin(t.g) && fin(t.l); }, out);
                    same_column("rsi_judged p=" + std::to_string(p), rsi(ref()),
                                 answer_of(done, {avgs.g, avgs.l}, out));
                }
                matches_scalar("rsi_judged p=" + std::to_string(p), rsi);

                // KAMA: windows of p + 1 values from the column.
                const double fast_sc = 2.0 / 3.0, slow_sc = 2.0 / 31.0, span = fast_sc - slow_sc;
                // The squared weight of the step runs from (2/31)^2, for a window that ends where
                // it began, to (2/3)^2, for one that moved in a single direction.
                auto kama = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double v = 101.0;
                    const std::size_t done = k.kama_judged(in, n, p, span, slow_sc, &v, out.data());
                    return answer_of(done, {v}, out);
                };
                {
                    double v = 101.0;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, v,
                        [&](double& t, std::size_t i, bool&) {
                            // For the first row this reaches back to in[-p], at most 14 places,
                            // well within the values kept before the rows.
                            const double* r = in + i - p;  // the window, oldest first
                            // Starting at -0.0 adds nothing, not even a sign, to the first term.
                            double vol = -0.0;
                            for (std::size_t j = 1; j <= p; ++j) vol = vol + std::fabs(r[j] - r[j - 1]);
                            // A window of one repeated value has no path to divide by; its ratio
                            // is 0, which gives the slowest weight.
                            const double er = vol == 0.0 ? 0.0 : std::fabs(r[p] - r[0]) / vol;
                            // A ratio of 0.5 gives about 0.366, and its square 0.134 is the share
                            // of the distance to the input that the average moves.
                            const double sc = span * er + slow_sc;
                            return t = (sc * sc) * (in[i] - t) + t;
                        },
                        [](double t) { return fin(t); }, out);
                    same_column("kama_judged p=" + std::to_string(p), kama(ref()), answer_of(done, {v}, out));
                }
                matches_scalar("kama_judged p=" + std::to_string(p), kama);
            }
        }
    }
}

TEST(kernels_judged_fast_bodies_of_dema_tema_and_rsi) {
    using brenzo::testing::ref_ema_taps;
    for (std::size_t p : {1, 3, 14, 40}) {
        const double pf = static_cast<double>(p);
        const double a = 2.0 / (pf + 1.0), d = 1.0 - a;
        // Wilder's average written as an EMA: k weighs the change and r the old average, so p = 3
        // gives 1/3 and 2/3. r is the rounded product (p - 1) * (1 / p), and the reference below
        // takes the same r; computing it as 1 - k could differ in the last bit.
        const double r = static_cast<double>(p - 1) * (1.0 / pf), k = 1.0 / pf;
        const std::size_t start = 2 * p;  // at least 2, as RSI's
        // The first length has no rows after the start, so the body has nothing to write there;
        // the others leave 5, 8, 17, 600 and 3000 rows.
        for (std::size_t n : {start, start + 5, start + 8, start + 17, start + 600, start + 3000}) {
            const auto x = walk(n, n * 5 + p);
            auto dema = [&](const Kernels& kk, const std::vector<double>& col) {
                // The sentinels before start and in the four places past n are part of the
                // comparison, so a store outside the rows start to n - 1 shows as a difference.
                std::vector<double> out(n + 4, SENTINEL);
                double e1 = 100.0, e2 = 99.0;
                const bool ok = kk.dema_bounded(col.data(), start, n, a, d, 1e100, &e1, &e2, out.data());
                // The averages left behind and then the verdict go at the end; the hazard checks
                // below rely on the verdict being last.
                out.insert(out.end(), {e1, e2, ok ? 1.0 : 0.0});
                return out;
            };
            auto tema = [&](const Kernels& kk, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double e1 = 100.0, e2 = 99.0, e3 = 98.0;
                const bool ok = kk.tema_bounded(col.data(), start, n, a, d, 1e100, &e1, &e2, &e3, out.data());
                out.insert(out.end(), {e1, e2, e3, ok ? 1.0 : 0.0});
                return out;
            };
            auto rsi = [&](const Kernels& kk, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double g = 0.75, l = 0.5;
                // The floor follows the rule of the exact road: none for p = 1, where a total of 0
                // is an ordinary unchanged input.
                const bool ok =
                    kk.rsi_bounded(col.data(), start, n, r, k, 1e100, p == 1 ? 0.0 : 0x1p-969, &g, &l, out.data());
                out.insert(out.end(), {g, l, ok ? 1.0 : 0.0});
                return out;
            };
            {
                // Each stage the judged EMA body's recursion over the stage before.
                std::vector<double> s1(n + 4, SENTINEL), s2(n + 4, SENTINEL), s3(n + 4, SENTINEL);
                // The stages run one whole column after another here, while the kernel takes them
                // together in one call. Both start from the same seeds 100, 99 and 98, which stand
                // for the averages at row start - 1.
                const double e1 = ref_ema_taps(x.data(), start, n, a, d, 100.0, s1.data());
                const double e2 = ref_ema_taps(s1.data(), start, n, a, d, 99.0, s2.data());
                const double e3 = ref_ema_taps(s2.data(), start, n, a, d, 98.0, s3.data());
                std::vector<double> w2(n + 4, SENTINEL), w3(n + 4, SENTINEL);
                // Only the rows from start on are filled, so the expected columns keep the same
                // sentinels around them as the kernel's output.
                for (std::size_t i = start; i < n; ++i) {
                    w2[i] = (s1[i] + s1[i]) - s2[i];
                    w3[i] = (s1[i] * 3.0 - s2[i] * 3.0) + s3[i];
                }
                // The closing 1.0 expects the body to accept this plain walk.
                w2.insert(w2.end(), {e1, e2, 1.0});
                w3.insert(w3.end(), {e1, e2, e3, 1.0});
                same_column("dema_bounded n=" + std::to_string(n), dema(ref(), x), w2);
                same_column("tema_bounded n=" + std::to_string(n), tema(ref(), x), w3);
                // RSI: the gains and losses of the changes, each recursion alone.
                std::vector<double> gain(n, 0.0), loss(n, 0.0), G(n + 4, SENTINEL), L(n + 4, SENTINEL);
                // Row 0 has no value before it and keeps a change of 0; the outputs begin at row 2
                // or later.
                for (std::size_t i = 1; i < n; ++i) {
                    const double c = x[i] - x[i - 1];
                    gain[i] = c > 0.0 ? c : 0.0;
                    loss[i] = c < 0.0 ? -c : 0.0;
                }
                // The weights go in as k and r where the stages above pass a and d, since the
                // Wilder average is the same recursion with another share for the new value.
                const double g = ref_ema_taps(gain.data(), start, n, k, r, 0.75, G.data());
                const double l = ref_ema_taps(loss.data(), start, n, k, r, 0.5, L.data());
                std::vector<double> want(n + 4, SENTINEL);
                for (std::size_t i = start; i < n; ++i) {
                    want[i] = brenzo::core::percent_share(G[i], L[i], 50.0);
                }
                want.insert(want.end(), {g, l, 1.0});
                same_column("rsi_bounded n=" + std::to_string(n), rsi(ref(), x), want);
            }
            // Near the exact Wilder averages of the streaming step (the
            // same seed at row start - 1): within the fast road's budget.
            {
                // This bounds the distance between the two roads, which the bit comparisons above
                // do not do: the fast body weighs with a rounded r, while the step multiplies by p
                // - 1 and then by k. The budget of 1e-11 is on a scale of 0 to 100.
                const auto got = rsi(ref(), x);
                double g = 0.75, l = 0.5;
                for (std::size_t i = start; i < n; ++i) {
                    const double c = x[i] - x[i - 1];
                    g = std::fma(g, static_cast<double>(p - 1), c > 0.0 ? c : 0.0) * k;
                    l = std::fma(l, static_cast<double>(p - 1), c < 0.0 ? -c : 0.0) * k;
                    const double t = g + l;
                    CHECK(std::fabs(got[i] - (t == 0.0 ? 50.0 : (g * 100.0) / t)) <= 1e-11);
                }
            }
            const auto e = with_edges(n, n * 11 + p);
            for (const auto* col : {&x, &e}) {
                // On the column with edge values no verdict is expected here; the sets only have
                // to agree on everything returned: rows, averages and verdict.
                matches_scalar("dema_bounded", [&](const Kernels& kk) { return dema(kk, *col); });
                matches_scalar("tema_bounded", [&](const Kernels& kk) { return tema(kk, *col); });
                matches_scalar("rsi_bounded", [&](const Kernels& kk) { return rsi(kk, *col); });
            }
            // The seed, the head, a block edge, the tail.
            const auto at = with_block_edges({0, start - 1, start, start + 3, start + 9, n - 1, n / 2}, start, n);
            const std::string shape = " n=" + std::to_string(n) + " p=" + std::to_string(p);
            using Col = std::vector<double>;
            // Only the verdict, the last element, is read here, so what a body wrote before it
            // refused a column does not matter. The places before start count as well, because the
            // seed comes from those rows.
            finds_each_hazard("dema_bounded" + shape, x, at,
                              [&](const Kernels& kk, const Col& y) { return dema(kk, y).back() == 1.0; });
            finds_each_hazard("tema_bounded" + shape, x, at,
                              [&](const Kernels& kk, const Col& y) { return tema(kk, y).back() == 1.0; });
            finds_each_hazard("rsi_bounded" + shape, x, at,
                              [&](const Kernels& kk, const Col& y) { return rsi(kk, y).back() == 1.0; });
        }
    }
}

TEST(kernels_unit_averages_keep_a_held_zero_and_its_sign) {
    // Period 1 (alpha 1, d 0): each average is its input, and keeping the
    // average where the input equals it moves only a zero's sign: a +0.0
    // after a -0.0 keeps -0.0, where the plain step answers +0.0. Zeros of
    // both signs after negative and positive values, repeats of other
    // values, across the 512-row blocks; the reference is the step with its
    // rule (y kept where x is y), stage by stage.
    std::vector<double> x;
    const double pattern[] = {-1.0, -0.0, 0.0, 0.0, 2.5, 2.5, -0.0, 0.0, -0.0, 7.0, 0.0, -0.0, -3.0, -3.0};
    // Seven rows in every 97 come from the pattern, the others from a short cycle near 20. As 97
    // is not a multiple of 14, the pattern is entered at another place each time.
    for (std::size_t i = 0; i < 1300; ++i) x.push_back(i % 97 < 90 ? 20.0 + 0.01 * double(i % 7) : pattern[i % 14]);
    // The whole pattern, in order. Row 600 is -1.0, so row 601 computes -0.0 + 0.0 * -1.0 = -0.0,
    // and the +0.0 of row 602 equals it and leaves it in place. Row 606 brings a -0.0 after 2.5
    // and answers +0.0, as the old average then adds a +0.0.
    for (std::size_t i = 600; i < 614; ++i) x[i] = pattern[i - 600];
    CHECK(std::signbit(std::fma(1.0, 0.0, 0.0 * -0.0)) == false);  // the plain step's +0.0
    const std::size_t n = x.size();
    // The comparison takes 0.0 and -0.0 as equal, and it is y that is returned, so the sign of the
    // held zero survives.
    auto held = [](double u, double y) { return u == y ? y : std::fma(1.0, u, 0.0 * y); };
    std::vector<double> e1(n), e2(n), e3(n), sm(n);
    double a = 5.0, b = 5.0, c = 5.0, s = 5.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Each stage applies the rule to the held value of the stage before, not to the input, so
        // a kept sign passes on down the chain.
        a = e1[i] = held(x[i], a);
        b = e2[i] = held(a, b);
        c = e3[i] = held(b, c);
        // The smoothed average has its own step, (x + (p - 1) * s) / p with p = 1, and the same
        // rule of keeping an equal value.
        s = sm[i] = x[i] == s ? s : (x[i] + 0.0 * s) / 1.0;
    }
    std::vector<double> ema(n), smma(n), dema(n), tema(n);
    for (std::size_t i = 0; i < n; ++i) {
        ema[i] = e1[i];
        smma[i] = sm[i];
        // Where both stages hold -0.0 this is -0.0 - -0.0 = +0.0, so the combined columns need not
        // show the sign that the stages keep.
        dema[i] = (e1[i] + e1[i]) - e2[i];
        tema[i] = (e1[i] * 3.0 - e2[i] * 3.0) + e3[i];
    }
    // Makes sure that the column really brings about a held -0.0, in the first stage and in the
    // last; without one the comparisons below could pass and prove nothing about the rule.
    CHECK(std::signbit(e1[602]) && std::signbit(e3[602]));  // the kept -0.0
    for (const Kernels* k : runnable_sets()) {
        std::vector<double> out(n, SENTINEL);
        double y = 5.0;
        const std::size_t d1 = k->ema_exact(x.data(), n, 1.0, 0.0, &y, out.data());
        CHECK(same_column("ema_exact p=1", answer_of(d1, {y}, out), answer_of(n, {a}, ema)));
        // The kernel leaves its last average in y, so the seed is set again before the next call.
        y = 5.0;
        const std::size_t ds = k->smma_exact(x.data(), n, 1.0, &y, out.data());
        CHECK(same_column("smma_exact p=1", answer_of(ds, {y}, out), answer_of(n, {s}, smma)));
        double st2[2] = {5.0, 5.0};
        const std::size_t d2 = k->dema_judged(x.data(), n, 1.0, 0.0, st2, out.data());
        CHECK(same_column("dema_judged p=1", answer_of(d2, {st2[0], st2[1]}, out), answer_of(n, {a, b}, dema)));
        double st3[3] = {5.0, 5.0, 5.0};
        const std::size_t d3 = k->tema_judged(x.data(), n, 1.0, 0.0, st3, out.data());
        CHECK(same_column("tema_judged p=1", answer_of(d3, {st3[0], st3[1], st3[2]}, out),
                          answer_of(n, {a, b, c}, tema)));
    }
}

// An input equal to the value the average holds, at each place of a block of
// 512 and of a round of four (a block's first and last rows, the rows of the
// short last block): the average keeps its value there, as the streaming step
// does, and the rows around it follow the step; each set answers alike.
TEST(kernels_ema_exact_keeps_a_held_value_at_every_place) {
    const std::size_t n = 1030;  // two blocks of 512, then 6 rows
    // The weights of period 14, where a step on an equal input is a real computation and not a
    // plain copy.
    const double a = 2.0 / 15.0, d = 1.0 - a;
    for (const std::size_t at : {0u, 1u, 2u, 3u, 4u, 5u, 510u, 511u, 512u, 513u, 515u, 516u, 1024u, 1027u, 1029u}) {
        auto x = walk(n, 41 + at);
        // The reference: the step with its rule, x[at] set to the value
        // held before it.
        std::vector<double> want(n);
        double y = 100.0;
        for (std::size_t i = 0; i < n; ++i) {
            // The held value is known only after the rows before it, so the column is changed
            // while the reference runs. At place 0 the input becomes the seed, 100.
            if (i == at) x[i] = y;
            // With an input equal to y, a * y + d * y may round to a neighbour of y, and that
            // difference would carry into the rows after it; the step is skipped instead.
            if (x[i] != y) y = std::fma(a, x[i], d * y);
            want[i] = y;
        }
        for (const Kernels* k : runnable_sets()) {
            std::vector<double> out(n, SENTINEL);
            double v = 100.0;
            // The column is complete by now, with its planted value, and all 1030 rows must be
            // reported as done: a repeated value is no reason to stop.
            const std::size_t done = k->ema_exact(x.data(), n, a, d, &v, out.data());
            CHECK(same_column("ema_exact held at " + std::to_string(at) + " " + k->name, answer_of(done, {v}, out),
                              answer_of(n, {y}, want)));
        }
    }
}
