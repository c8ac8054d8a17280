// The batch roads of the anchored windows that run their laps in vector lanes
// (lap_batch.hpp): against the classes' own update, answer for answer and
// field for field of the window they leave, on long columns with hazards at
// group edges and inside groups, split into several batches, from fresh and
// from filled objects. They run on the kernel set of the build (the scalar
// build runs them on the scalar set).
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/pairs/beta.hpp"
#include "core/indicators/pairs/rolling_correlation.hpp"
#include "core/indicators/pairs/rolling_covariance.hpp"
#include "core/indicators/statistics/lin_reg_angle.hpp"
#include "core/indicators/statistics/lin_reg_slope.hpp"
#include "core/indicators/statistics/linear_regression.hpp"
#include "core/indicators/statistics/linearreg_intercept.hpp"
#include "core/indicators/statistics/pearson_correlation.hpp"
#include "core/indicators/statistics/r_squared.hpp"
#include "core/indicators/statistics/tsf.hpp"
#include "core/indicators/statistics/variance.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;
using brenzo::testing::fail;
using brenzo::testing::same_bits;
using brenzo::testing::same_value;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Hazards placed where the lap path's groups of 8p values begin and end (the
// first lap of a fresh object starts at p) and inside them.
enum Hazard { CLEAN, GAPS, FLATS, OUTLIERS, ROUNDED, EDGES, BOUNCES, COUNT };

// A walk from 100 with unit normal steps, then overwritten where the hazard asks. The same seed
// gives the same column. Hazard rows are set for a fresh object, whose first lap starts at row p,
// so group k covers p + 8pk up to p + 8p(k + 1): with p = 14, group 1 is rows 126 to 237.
std::vector<double> column(std::size_t n, std::size_t p, int hazard, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<double> x(n);
    double v = 100.0;
    for (double& e : x) e = v += step(g);
    const std::size_t group = 8 * p;
    // Writes past the end are dropped: the GAPS loop tests only the group edge against n, while
    // its last write lands 3p + 1 rows further on.
    auto at = [&](std::size_t i, double value) {
        if (i < n) x[i] = value;
    };
    // Holds x[from] for len rows, cut off at n. The walk then resumes at its own value, so a
    // stretch usually ends in a jump.
    auto flat = [&](std::size_t from, std::size_t len) {
        for (std::size_t i = from; i < from + len && i < n; ++i) x[i] = x[from];
    };
    switch (hazard) {
        case GAPS:
            // Odd groups get a NaN on their first row and a -Inf in their fourth lap, and the
            // group before each ends on an Inf, so gaps fall on both sides of an edge. For p = 2
            // and k = 1 these are rows 18, 25 and 17.
            for (std::size_t k = 1; p + k * group < n; k += 2) {
                at(p + k * group, NaN);
                at(p + k * group - 1, Inf);
                at(p + k * group + 3 * p + 1, -Inf);
            }
            // Lies in the last lap of group 1: for p = 14 that lap is rows 224 to 237 and the NaN
            // is at 231.
            at(2 * group + p / 2, NaN);
            break;
        case FLATS:
            // Just p equal rows, so a window of p holds a single value at one row only. For p = 14
            // they are rows 119 to 132, seven on each side of the edge at 126.
            flat(p + group - p / 2, p);  // across a group edge
            // Starts on a lap edge and runs three rows longer than the window, which therefore
            // stays flat for four rows.
            flat(p + 3 * group + 2 * p, p + 3);
            flat(p + 5 * group, 3 * group);  // whole groups flat
            break;
        case OUTLIERS:
            // The square, 1e24, has neighbouring doubles 2^27 apart, so the squares of ordinary
            // walk values vanish in a sum beside it and are missing once it leaves.
            at(p + group + 2 * p + 1, 1e12);
            at(p + 3 * group, 1e90);   // beyond the judged range
            at(p + 4 * group + 5, 1e-90);
            at(p + 5 * group + 7, 1e200);  // squares overflow
            at(p + 7 * group - 1, 0.0);
            break;
        case ROUNDED:
            // Halving before rounding makes neighbouring rows often equal, so windows are full of
            // ties and small whole numbers.
            for (double& e : x) e = std::round(e * 0.5);
            for (std::size_t i = 7; i < n; i += 13) x[i] = 0.0;
            // Runs after the positive zeros and wins where both fall on one row, the first being
            // row 98 (7 + 7 * 13 and 11 + 3 * 29).
            for (std::size_t i = 11; i < n; i += 29) x[i] = -0.0;
            break;
        case BOUNCES: {
            // A quote on a cent grid near 20.00, stepping a tick or none,
            // with stretches between two prices (windows of two values
            // inside laps and across group edges).
            std::uniform_int_distribution<int> tick(-1, 1);
            // Counted in whole cents, which a double holds exactly, and divided only on writing:
            // each price is rounded once and the walk gathers no error.
            double c = 2000.0;
            for (std::size_t i = 0; i < n; ++i) {
                c += tick(g);
                x[i] = c / 100.0;
            }
            // Each stretch lasts 2p rows, so a window of p lies wholly inside it for p + 1 rows.
            // Rows divisible by 3 are a cent higher. Where the first row is one of them it is
            // raised before the others read it, so they build on the raised price and there are
            // still two values.
            for (std::size_t from : {p + group - p / 2, p + 2 * group + 1, p + 4 * group + 3 * p})
                for (std::size_t i = from; i < from + 2 * p && i < n; ++i) x[i] = x[from] + ((i * 7) % 3 == 0 ? 0.01 : 0.0);
            break;
        }
        case EDGES: {
            // A power of two moves only the exponents and keeps the digits. Values near 100 *
            // 2^270 still have finite squares, but a product of two such squares passes 2^1024; at
            // 2^-270 that product falls below the normal range.
            const double scale = (seed & 1) ? 0x1p270 : 0x1p-270;
            for (double& e : x) e *= scale;
            break;
        }
        default:
            break;
    }
    return x;
}

std::string where(const char* what, std::size_t p, int hazard, std::size_t row) {
    return std::string(what) + " p=" + std::to_string(p) + " hazard=" + std::to_string(hazard) + " row " +
           std::to_string(row);
}

// An empty answer becomes NO_VALUE, so update's answers can be compared row by row with the plain
// doubles batch writes.
template <class A>
double answer(const A& a) {
    return a ? *a : NO_VALUE;
}

// ---- the windows field for field ----

bool same_guard(const SeriesWatch& a, const SeriesWatch& b) {
    // The doubles are compared by bits because == would call a NaN different from itself and 0.0
    // the same as -0.0.
    return same_bits(a.last, b.last) && a.run == b.run && same_bits(a.floor, b.floor);
}
// lap_window works idle out afresh from the rebuilt sums and does not write bad_steps, so both are
// checked against what stepping leaves.
bool same_guard(const SumGuard& a, const SumGuard& b) { return a.bad_steps == b.bad_steps && a.idle == b.idle; }

// The sizes are compared first, and the loop stops at the first difference, so b is not indexed
// past its end. The anchor, the sums and since_rebuild count as much as the values: a difference
// there may not show in the answers so far, only in later ones.
bool same_window(const AnchoredMoments& a, const AnchoredMoments& b) {
    bool same = a.window.size() == b.window.size();
    for (std::size_t i = 0; same && i < a.window.size(); ++i) same = same_bits(a.window[i], b.window[i]);
    return same && same_bits(a.anchor, b.anchor) && same_bits(a.s1, b.s1) && same_bits(a.s2, b.s2) &&
           a.since_rebuild == b.since_rebuild && a.anchored == b.anchored && same_guard(a.watch, b.watch) &&
           same_guard(a.guard, b.guard);
}
bool same_window(const RollingRegression& a, const RollingRegression& b) {
    bool same = a.window.size() == b.window.size();
    for (std::size_t i = 0; same && i < a.window.size(); ++i) same = same_bits(a.window[i], b.window[i]);
    return same && same_bits(a.anchor, b.anchor) && same_bits(a.sum_y, b.sum_y) && same_bits(a.sum_xy, b.sum_xy) &&
           same_bits(a.sum_yy, b.sum_yy) && a.since_rebuild == b.since_rebuild && a.anchored == b.anchored &&
           same_guard(a.watch, b.watch) && same_guard(a.guard, b.guard);
}
// Both series share one guard and one rebuild count but have a watch and an anchor each, so a
// mix-up of the two sides shows here.
bool same_window(const AnchoredCoMoments& a, const AnchoredCoMoments& b) {
    bool same = a.ring.size() == b.ring.size();
    for (std::size_t i = 0; same && i < a.ring.size(); ++i)
        same = same_bits(a.ring[i].a, b.ring[i].a) && same_bits(a.ring[i].b, b.ring[i].b);
    return same && same_bits(a.anchor_a, b.anchor_a) && same_bits(a.anchor_b, b.anchor_b) &&
           same_bits(a.sa, b.sa) && same_bits(a.sb, b.sb) && same_bits(a.saa, b.saa) && same_bits(a.sbb, b.sbb) &&
           same_bits(a.sab, b.sab) && a.since_rebuild == b.since_rebuild && a.anchor_set == b.anchor_set &&
           same_guard(a.watch_a, b.watch_a) && same_guard(a.watch_b, b.watch_b) && same_guard(a.guard, b.guard) &&
           a.wild_left == b.wild_left;
}

const AnchoredMoments& window_of(const Variance& v) { return v.w; }
// The six regression readouts all bind to this overload, so their common window needs a single
// comparison.
const RollingRegression& window_of(const RegressionWindowIndicator& r) { return r.r; }
const AnchoredCoMoments& window_of(const PearsonCorrelation& c) { return c.w; }
const AnchoredCoMoments& window_of(const Beta& c) { return c.w; }
template <class T>
const AnchoredCoMoments& window_of(const PairChangeMoments<T>& c) {
    return c.changes.w;
}
template <class T>
bool same_prev(const T&, const T&) {
    return true;
}
template <class T>
bool same_prev(const PairChangeMoments<T>& a, const PairChangeMoments<T>& b) {
    const auto &p = a.changes.prev, &q = b.changes.prev;
    // Two empty pairs agree. Testing p alone is enough in the second half, because by then q is
    // known to be set whenever p is.
    return p.has_value() == q.has_value() && (!p || (same_bits(p->a, q->a) && same_bits(p->b, q->b)));
}

// The batch's answers against update's, and the windows they left.
bool agree(const char* what, std::size_t p, int hazard, const std::vector<double>& got,
           const std::vector<double>& want, bool same_windows) {
    // Stops at the first differing row, since a wrong sum can carry into the rows after it.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!same_value(got[i], want[i])) {
            fail(__FILE__, __LINE__,
                 where(what, p, hazard, i) + ": " + std::to_string(got[i]) + " vs " + std::to_string(want[i]));
            return false;
        }
    // Reached only when all answers agree. The row printed is then the column's length, one past
    // the last.
    if (!same_windows) fail(__FILE__, __LINE__, where(what, p, hazard, got.size()) + ": the windows differ");
    return same_windows;
}

// Splits of a column into batches: whole, two and three pieces.
std::vector<std::vector<std::size_t>> splits(std::size_t n, std::mt19937_64& g) {
    // Both ends are included, so a piece can be empty and batch is also called with no rows. For n
    // = 203, cuts at 150 and 40 give 203, then 40 and 163, then 40, 110 and 53.
    std::uniform_int_distribution<std::size_t> cut(0, n);
    std::size_t a = cut(g), b = cut(g);
    // The sizes are unsigned: unsorted cuts would make b - a wrap round to a huge length.
    if (a > b) std::swap(a, b);
    return {{n}, {a, n - a}, {a, b - a, n - b}};
}

// Class C over one column: batches of x against update, answer for answer and
// window for window, after `before` updates of y.
template <class C, class Make>
void single_series(const char* what, Make make) {
    std::mt19937_64 g(7);
    for (std::size_t p : {2, 3, 5, 7, 8, 14, 20, 33, 300}) {
        for (int hazard = 0; hazard < COUNT; ++hazard) {
            // Twelve whole groups after the first p rows, with 2p + 5 rows left over for the plain
            // step. For p = 14, n is 1391, which is 14 + 12 * 112 + 33.
            const std::size_t n = 12 * 8 * p + 3 * p + 5;
            const std::vector<double> x = column(n, p, hazard, g());
            // Long enough for the longest warm-up below, 3p + 2 rows, as long as p is at least 2;
            // at p = 2 both are 8.
            const std::vector<double> y = column(4 * p, p, CLEAN, g());
            // Fresh, one value short of a full window, just full, and two rows past the third lap.
            for (std::size_t before : {std::size_t{0}, p - 1, p, 3 * p + 2}) {
                for (const std::vector<std::size_t>& parts : splits(n, g)) {
                    // Both objects are warmed up through update alone, so a later difference comes
                    // from batch.
                    C a = make(p), b = make(p);
                    for (std::size_t i = 0; i < before; ++i) {
                        a.update(y[i]);
                        b.update(y[i]);
                    }
                    std::vector<double> want(n), got(n);
                    for (std::size_t i = 0; i < n; ++i) want[i] = answer(a.update(x[i]));
                    std::size_t from = 0;
                    // The object carries over from piece to piece, so a later batch may begin in
                    // the middle of a lap, and one under 16p rows gets no storage from
                    // lap_scratch.
                    for (std::size_t len : parts) {
                        b.batch(x.data() + from, len, got.data() + from, len);
                        from += len;
                    }
                    // Leaves the whole run at the first failure, so a broken class reports once
                    // and not for every later combination.
                    if (!agree(what, p, hazard, got, want, same_window(window_of(a), window_of(b)))) return;
                }
            }
        }
    }
}

template <class C, class Make>
void pair_series(const char* what, Make make) {
    std::mt19937_64 g(11);
    for (std::size_t p : {2, 3, 7, 8, 14, 20, 33, 300}) {
        for (int hazard = 0; hazard < COUNT; ++hazard) {
            const std::size_t n = 12 * 8 * p + 3 * p + 5;
            const std::vector<double> xa = column(n, p, hazard, g());
            // The second series takes the hazard two places on, so the two sides are disturbed
            // differently: OUTLIERS meets EDGES, and BOUNCES wraps round to GAPS.
            std::vector<double> xb = column(n, p, (hazard + 2) % COUNT, g());
            // The share of xa ties the series together and carries its NaN and infinities into the
            // same rows of xb, while a gap of xb's own leaves xa finite.
            for (std::size_t i = 0; i < n; ++i) xb[i] = 0.5 * xb[i] + 0.25 * xa[i];
            // Uses p + 1 where the single series use p, since p changes between rows take p + 1
            // rows.
            for (std::size_t before : {std::size_t{0}, p - 1, p + 1, 3 * p + 2}) {
                for (const std::vector<std::size_t>& parts : splits(n, g)) {
                    C a = make(p), b = make(p);
                    for (std::size_t i = 0; i < before; ++i) {
                        // Short cycles of 5 and 3 rows repeat as a pair only every 15 rows; row 4
                        // gives 104 and 49.
                        a.update(100.0 + static_cast<double>(i % 5), 50.0 - static_cast<double>(i % 3));
                        b.update(100.0 + static_cast<double>(i % 5), 50.0 - static_cast<double>(i % 3));
                    }
                    std::vector<double> want(n), got(n);
                    for (std::size_t i = 0; i < n; ++i) want[i] = answer(a.update(xa[i], xb[i]));
                    std::size_t from = 0;
                    for (std::size_t len : parts) {
                        b.batch({std::span<const double>(xa.data() + from, len),
                                 std::span<const double>(xb.data() + from, len)},
                                got.data() + from, len);
                        from += len;
                    }
                    if (!agree(what, p, hazard, got, want, same_window(window_of(a), window_of(b)) && same_prev(a, b)))
                        return;
                }
            }
        }
    }
}

// Takes the object out of the result without looking for an error, so the periods listed above
// must be ones that create accepts.
template <class C>
C made(Result<C> r) {
    return std::move(r).value();
}

}  // namespace

TEST(lap_batch_variance) {
    single_series<Variance>("Variance", [](std::size_t p) { return made(Variance::create(p)); });
}

TEST(lap_batch_regression_readouts) {
    single_series<LinearRegression>("LinearRegression",
                                    [](std::size_t p) { return made(LinearRegression::create(p)); });
    single_series<Tsf>("TSF", [](std::size_t p) { return made(Tsf::create(p)); });
    single_series<LinRegSlope>("LinRegSlope", [](std::size_t p) { return made(LinRegSlope::create(p)); });
    single_series<LinRegAngle>("LinRegAngle", [](std::size_t p) { return made(LinRegAngle::create(p)); });
    single_series<LinearRegIntercept>("LINEARREG_INTERCEPT",
                                      [](std::size_t p) { return made(LinearRegIntercept::create(p)); });
    single_series<RSquared>("RSquared", [](std::size_t p) { return made(RSquared::create(p)); });
}

TEST(lap_batch_co_moments) {
    pair_series<PearsonCorrelation>("PearsonCorrelation",
                                    [](std::size_t p) { return made(PearsonCorrelation::create(p)); });
    pair_series<Beta>("Beta", [](std::size_t p) { return made(Beta::create(p)); });
    pair_series<RollingCorrelation>("RollingCorrelation",
                                    [](std::size_t p) { return made(RollingCorrelation::create(p)); });
    pair_series<RollingCovariance>("RollingCovariance",
                                   [](std::size_t p) { return made(RollingCovariance::create(p)); });
}
