// The average-pair roads of APO, PPO and PpoHistogram against the step.
#include "core/indicators/momentum/ppo.hpp"

#include <cfloat>
#include <cstddef>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/indicators/momentum/apo.hpp"
#include "core/indicators/momentum/ppo_histogram.hpp"

namespace {

using namespace brenzo::core;
using brenzo::testing::same_average;
using brenzo::testing::same_bits;

// Two empty values match, and an empty one does not match a present one. Testing !a before the
// dereference is valid for both, since has_value is already known to agree.
bool same_optional(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}

// settled is left out: a step that answers sets it again before Ppo reads it, so its old value
// does not affect later PPO results.
bool same_pair(const AveragePair& a, const AveragePair& b) {
    return same_average(a.fast, b.fast) && same_average(a.slow, b.slow) &&
           same_bits(a.halt.previous, b.halt.previous);
}

bool same_ppo(const Ppo& a, const Ppo& b) { return same_optional(a.last, b.last) && same_pair(a.pair, b.pair); }

// The inner PPO is compared as well, because batch writes ppo.last and last separately and one
// could be right without the other.
bool same_histogram(const PpoHistogram& a, const PpoHistogram& b) {
    return same_ppo(a.ppo, b.ppo) && same_optional(a.last, b.last) && same_average(a.signal, b.signal);
}

struct Pair {
    std::size_t f, s;
};

std::string named(const char* what, std::size_t a, std::size_t b) {
    return std::string(what) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

}  // namespace

TEST(apo_ppo_block_roads_match_updates) {
    // warmup_period is the slow period, so these pairs first answer after 26, 2 and 7 inputs.
    for (const Pair& p : {Pair{12, 26}, Pair{1, 2}, Pair{3, 7}}) {
        brenzo::testing::sweep_block_roads(named("APO", p.f, p.s), [p] { return Apo::create(p.f, p.s).value(); },
                                           p.s, [](const Apo& a, const Apo& b) { return same_pair(a.pair, b.pair); });
        brenzo::testing::sweep_block_roads(named("PPO", p.f, p.s), [p] { return Ppo::create(p.f, p.s).value(); },
                                           p.s, same_ppo);
    }
}

TEST(ppo_histogram_block_road_matches_updates) {
    // The length handed to the sweep is the sum warmup_period gives. For slow 26 and signal 9 it
    // is 26 + 9 - 1 = 34: the PPO value that ends its own warmup is also the first of the nine the
    // signal needs.
    for (std::size_t g : {1, 9})
        for (const Pair& p : {Pair{12, 26}, Pair{1, 2}})
            brenzo::testing::sweep_block_roads(named("PpoHistogram", p.f, p.s) + " signal " + std::to_string(g),
                                               [p, g] { return PpoHistogram::create(p.f, p.s, g).value(); },
                                               p.s + g - 1, same_histogram);
}

// A slow average of exactly zero (the zero rule) on the kernel's rows, and
// percents that overflow while the averages stay finite (the histogram's
// signal does not take them).
TEST(ppo_block_roads_zero_base_and_overflow) {
    std::vector<double> zero(3000, 0.0);
    // Thirteen values of -1 and thirteen of 1 sum to 0 over the slow period of 26, while the
    // twelve most recent are all 1, so the fast and slow averages differ where the zero rule
    // applies.
    for (std::size_t k = 0; k < 13; ++k) zero[k] = -1.0;
    for (std::size_t k = 13; k < 26; ++k) zero[k] = 1.0;
    std::vector<double> tiny = brenzo::testing::walk(3000, 3, 0.0);
    for (double& v : tiny) v *= 1e-300;
    // With x = 0 a seeded step leaves one_minus_alpha * value, so the averages shrink across these
    // hundred rows, and the repeated input also brings in the settle test.
    for (std::size_t k = 1500; k < 1600; ++k) tiny[k] = 0.0;
    for (const auto& x : {zero, tiny}) {
        brenzo::testing::batch_matches_updates("PPO on zeros", [] { return Ppo::create(12, 26).value(); }, {}, x, {},
                                               same_ppo);
        brenzo::testing::batch_matches_updates("PpoHistogram on zeros",
                                               [] { return PpoHistogram::create(12, 26, 9).value(); }, {}, x, {},
                                               same_histogram);
        // Warmup is only 2 + 1 - 1 = 2 inputs here, so the opening nonzero rows are compared with
        // answers too, not just as warmup.
        brenzo::testing::batch_matches_updates("PpoHistogram(1,2,1) on zeros",
                                               [] { return PpoHistogram::create(1, 2, 1).value(); }, {}, x, {},
                                               same_histogram);
    }
    // (f - s) * 100 overflows where the slow average is tiny.
    std::vector<double> big = brenzo::testing::walk(2000, 4);
    // The inputs are finite but above STEADY_INPUT_BOUND. A difference beyond about 1.8e306 passes
    // the largest double, about 1.8e308, once multiplied by 100.
    for (std::size_t k = 700; k < 760; ++k) big[k] = k % 2 ? 1e307 : -1e307;
    brenzo::testing::batch_matches_updates("PpoHistogram overflowing percent",
                                           [] { return PpoHistogram::create(1, 2, 1).value(); }, {}, big, {},
                                           same_histogram);
    // Unlike the histogram, Ppo::update returns an infinite percent and stores it in last, so the
    // same column needs a check of its own here.
    brenzo::testing::batch_matches_updates("PPO overflowing percent", [] { return Ppo::create(1, 2).value(); }, {},
                                           big, {}, same_ppo);
}
