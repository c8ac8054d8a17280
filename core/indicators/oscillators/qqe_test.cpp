#include "core/indicators/oscillators/qqe.hpp"

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

namespace {
// A walk with a NaN, an infinity, a halt and a bounce a tick apart, then
// values below 2 (RSI(1) 0, 50 or 100): more rows than a chunk of the RSI.
std::vector<double> column() {
    std::mt19937_64 g(29);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x;
    double v = 100.0;
    for (int i = 0; i < 1500; ++i) x.push_back(v += d(g));
    x[40] = std::nan("");
    x[700] = INFINITY;
    for (int i = 0; i < 300; ++i) x.push_back(v);
    for (int i = 0; i < 300; ++i) x.push_back(v + (i % 2) * 0.01);
    const double low[] = {0.5, 1.25, 1.5};
    for (int i = 0; i < 400; ++i) x.push_back(low[g() % 3]);
    return x;
}

bool rows_alike(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_bits(a[i], b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    return true;
}
}  // namespace

TEST(qqe_batch_is_update_row_by_row) {
    const std::vector<double> x = column();
    for (auto [rp, sm, f] : {std::tuple{14, 5, 4.236}, std::tuple{1, 1, 4.236}, std::tuple{2, 1, 1.0}}) {
        Qqe u = Qqe::create(rp, sm, f).value();
        std::vector<double> want(2 * x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            const auto r = u.update(x[i]);
            want[2 * i] = r ? (*r)[0] : NO_VALUE;
            want[2 * i + 1] = r ? (*r)[1] : NO_VALUE;
        }
        // Whole, and in pieces that cut a warm-up and a chunk.
        for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{1030}}) {
            Qqe b = Qqe::create(rp, sm, f).value();
            std::vector<double> got(2 * x.size());
            b.batch(x.data(), cut, got.data(), 2 * cut);
            b.batch(x.data() + cut, x.size() - cut, got.data() + 2 * cut, 2 * (x.size() - cut));
            CHECK(rows_alike(got, want));
            // The state too: the next row alike.
            Qqe t = Qqe::create(rp, sm, f).value();
            for (double v : x) t.update(v);
            CHECK(b.is_ready() && t.is_ready());
            const auto nt = t.update(101.5), nb = b.update(101.5);
            CHECK(nt && nb && same_bits((*nt)[0], (*nb)[0]) && same_bits((*nt)[1], (*nb)[1]));
        }
    }
}
