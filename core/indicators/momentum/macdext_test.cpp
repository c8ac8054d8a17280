// MACDEXT's column road (line by line, and the simple means in one pass)
// against the step, column by column.
#include "core/indicators/momentum/macdext.hpp"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"

namespace {

using namespace brenzo::core;
using brenzo::testing::RowColumn;
using brenzo::testing::same_average;
using brenzo::testing::same_bits;
using brenzo::testing::same_mean;

// Both running sums go through same_bits rather than ==, which would take 0.0 and -0.0 as equal,
// while the ring is compared with ==. The head, the fill count, the laps since the last reseed and
// the run of equal inputs are compared too, since a road may give the right outputs and still
// leave state that sends later rows astray.
bool same_wma(const WmaState& a, const WmaState& b) {
    return a.head == b.head && a.filled == b.filled && a.laps_since_reseed == b.laps_since_reseed &&
           same_bits(a.sum, b.sum) && same_bits(a.weighted_sum, b.weighted_sum) && a.ring == b.ring &&
           a.equal.run == b.equal.run && same_bits(a.equal.last, b.equal.last);
}

// The index test comes first because std::get throws when the variant holds another alternative;
// once the indices match, one switch serves both sides. The composite kinds are compared stage by
// stage, and the default branch is index 5, the triangular average.
bool same_kind(const MovingAverageKind& a, const MovingAverageKind& b) {
    if (a.state.index() != b.state.index()) return false;
    switch (a.state.index()) {
        case 0: return same_mean(std::get<0>(a.state), std::get<0>(b.state));
        case 1: return same_average(std::get<1>(a.state), std::get<1>(b.state));
        case 2: return same_wma(std::get<2>(a.state), std::get<2>(b.state));
        case 3:
            return same_average(std::get<3>(a.state).first, std::get<3>(b.state).first) &&
                   same_average(std::get<3>(a.state).second, std::get<3>(b.state).second);
        case 4: {
            const TemaState &x = std::get<4>(a.state), &y = std::get<4>(b.state);
            return same_average(x.ema1, y.ema1) && same_average(x.ema2, y.ema2) && same_average(x.ema3, y.ema3);
        }
        default: {
            const TrimaState &x = std::get<5>(a.state), &y = std::get<5>(b.state);
            return same_mean(x.stage1, y.stage1) && same_mean(x.stage2, y.stage2);
        }
    }
}

// Compares ready and the three averages. The halt, the simple flag and kind_step are left out, so
// a difference in the halt shows here only through the values of later rows.
bool same_ext(const MacdExt& a, const MacdExt& b) {
    return a.ready == b.ready && same_kind(a.fast, b.fast) && same_kind(a.slow, b.slow) &&
           same_kind(a.signal, b.signal);
}

template <int K>
using ExtColumn = RowColumn<K, MacdExt>;

// Periods f, s and g, each followed by its kind code from 0 to 5, in the argument order of
// MacdExt::create.
struct Params {
    std::size_t f;
    std::uint32_t fk;
    std::size_t s;
    std::uint32_t sk;
    std::size_t g;
    std::uint32_t gk;
};

// Gives period/kind pairs, so {5, 1, 35, 3, 5, 2} reads MACDEXT(5/1,35/3,5/2) in a failure.
std::string named(const Params& p) {
    return "MACDEXT(" + std::to_string(p.f) + "/" + std::to_string(p.fk) + "," + std::to_string(p.s) + "/" +
           std::to_string(p.sk) + "," + std::to_string(p.g) + "/" + std::to_string(p.gk) + ")";
}

// Checks one output column K of the three (line, signal, difference). The lambda copies fresh on
// each call, so every run starts from the same unused state, and the warm-up goes along to the
// sweep.
template <int K>
void sweep_column(const Params& p) {
    const MacdExt fresh = MacdExt::create(p.f, p.fk, p.s, p.sk, p.g, p.gk).value();
    brenzo::testing::sweep_block_roads(
        named(p) + " column " + std::to_string(K), [fresh] { return ExtColumn<K>{fresh}; }, fresh.warmup_period(),
        [](const ExtColumn<K>& a, const ExtColumn<K>& b) { return same_ext(a.s, b.s); });
}

}  // namespace

TEST(macdext_road_matches_updates) {
    // All six kinds appear as the fast line. {3, 0, 7, 0, 4, 1} takes the one-pass means for the
    // line only and then the signal's column road, a weighted or double exponential signal is
    // stepped row by row, and {2, 2, 5, 2, 3, 5} has two window kinds, for which the settled test
    // is off.
    const Params cases[] = {
        {12, 0, 26, 0, 9, 0},  // simple means: the rows in one pass
        {1, 0, 2, 0, 1, 0},    {3, 0, 7, 0, 2, 0},
        {12, 1, 26, 1, 9, 1},  // exponential averages: MACD's road
        {1, 1, 2, 1, 1, 1},    {3, 0, 7, 0, 4, 1},  // simple fast and slow, an exponential signal
        {2, 0, 5, 0, 3, 2},    // a weighted signal (its NaN holds a value)
        {5, 1, 35, 3, 5, 2},   {10, 4, 26, 0, 9, 5}, {10, 5, 12, 4, 4, 3}, {2, 2, 5, 2, 3, 5}, {1, 3, 2, 4, 1, 3},
    };
    for (const Params& p : cases) {
        sweep_column<0>(p);
        sweep_column<1>(p);
        sweep_column<2>(p);
    }
}

// Values near the 1e300 bound of the one-pass road, and beyond it (the sums
// overflow there and the line road takes the chunk).
TEST(macdext_road_near_the_bound) {
    std::vector<double> x = brenzo::testing::walk(5000, 12);
    for (double& v : x) v *= 1e297;
    // The signs alternate, so no two neighbours are equal and no run of equal inputs hides the
    // sums; a full window of 12 or 26 inside this stretch holds as many of each sign.
    for (std::size_t k = 2000; k < 2050; ++k) x[k] = k % 2 ? 1e300 : -1e300;
    // Two of these already sum past the range of double, and the ten in a row also form a run of
    // equal inputs.
    for (std::size_t k = 3000; k < 3010; ++k) x[k] = DBL_MAX;
    for (const Params& p : {Params{12, 0, 26, 0, 9, 0}, Params{1, 0, 2, 0, 1, 0}}) {
        const MacdExt fresh = MacdExt::create(p.f, p.fk, p.s, p.sk, p.g, p.gk).value();
        auto same = [](const auto& a, const auto& b) { return same_ext(a.s, b.s); };
        brenzo::testing::batch_matches_updates(named(p) + " near the bound", [fresh] { return ExtColumn<0>{fresh}; },
                                               {}, x, {}, same);
        // The signal averages the line and not the input, so it makes its own test of size on each
        // line value and needs its own check here.
        brenzo::testing::batch_matches_updates(named(p) + " near the bound, signal",
                                               [fresh] { return ExtColumn<1>{fresh}; }, {}, x, {1500, 3005}, same);
    }
}

// An object assembled from its kinds (not by create()) finds its kinds' step
// on the first update and answers as the one create() makes.
TEST(macdext_assembled_from_its_kinds_steps_as_created) {
    const std::vector<double> x = brenzo::testing::walk(300, 5);
    // Neither triple is all simple, so both objects go through kind_step. The assembled one starts
    // at first_kind_step, which looks up the table entry: kinds 1, 2, 5 give (1 * 6 + 2) * 6 + 5 =
    // 53, and 4, 3, 1 give 163.
    for (const Params& p : {Params{3, 1, 7, 2, 4, 5}, Params{2, 4, 5, 3, 3, 1}}) {
        MacdExt made = MacdExt::create(p.f, p.fk, p.s, p.sk, p.g, p.gk).value();
        MacdExt assembled;
        assembled.fast = MovingAverageKind::create(p.fk, p.f).value();
        assembled.slow = MovingAverageKind::create(p.sk, p.s).value();
        assembled.signal = MovingAverageKind::create(p.gk, p.g).value();
        for (double v : x) {
            const auto a = made.update(v);
            const auto b = assembled.update(v);
            // Presence is compared on its own, because the value check below is skipped when
            // either side has no triple.
            CHECK(a.has_value() == b.has_value());
            if (a && b) CHECK((*a)[0] == (*b)[0] && (*a)[1] == (*b)[1] && (*a)[2] == (*b)[2]);
        }
    }
}
