#include "core/indicators/bands/bollinger_state.hpp"

#include <cmath>
#include <type_traits>

#include "core/blocks/spike.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Status check_bollinger(std::size_t period, double multiplier) {
    if (Status e = check_period(period)) return e;
    return check_multiplier(multiplier);
}

namespace {

// One accepted (finite) value on the given fields; the order of operations is
// the one every road shares.
// A window that has just become flat: anchored on its value, sums zero.
inline void settle_flat(BollingerFields& f, double x) {
    f.anchor = x;
    f.anchored = true;
    f.s1 = 0.0;
    f.s2 = 0.0;
}

struct AboutMean {
    double mean, s1, s2;
};

// The exact sums of a window about its mean, oldest first: the values
// p[0 .. m) and then q[0 .. k). In line: a call would cost the callers'
// loops the registers that hold their fields.
[[gnu::always_inline]] inline AboutMean sums_about_mean(const double* p, std::size_t m, const double* q, std::size_t k) {
    double sum = 0.0;
    for (std::size_t i = 0; i < m; ++i) sum = sum + p[i];
    for (std::size_t i = 0; i < k; ++i) sum = sum + q[i];
    const double mean = sum / static_cast<double>(m + k);
    double a = 0.0, b = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double e = p[i] - mean;
        a = a + e;
        b = b + e * e;
    }
    for (std::size_t i = 0; i < k; ++i) {
        const double e = q[i] - mean;
        a = a + e;
        b = b + e * e;
    }
    return {mean, a, b};
}

inline void about_mean(BollingerFields& f, const double* p, std::size_t m, const double* q, std::size_t k) {
    const AboutMean r = sums_about_mean(p, m, q, k);
    f.anchor = r.mean;
    f.anchored = true;
    f.s1 = r.s1;
    f.s2 = r.s2;
}

// A spike leaving the window (spike_left, core/blocks/spike.hpp): `o` has
// left a window whose values now sum to n K + s1. Its rounding stays in the
// sums (and in an anchor a rebuild set while it was in), so the window is
// rebuilt about its mean at once.
[[gnu::always_inline]] inline bool spike_left_window(const BollingerFields& f, double o, double nf) {
    return spike_left(o, f.anchor * nf + f.s1);
}

// A near-flat window after motion (zero_spread.hpp's screen, on the sums
// at hand): the spread n s2 - s1^2 is the difference of the two sums' terms,
// whose magnitude is n s2, and keeps their rounding of the order of eps n s2.
// Where the anchor lies far from the window's values and the spread falls
// below BANDS_NEAR_FLAT of that (a quote cycling a tick or two after a walk:
// the anchor is the walk's mean), the width would answer off a fresh
// object's by far more than rounding, and the window is rebuilt about its
// mean at once. The test is one compare a row on the variance the read-out
// takes anyway, var n / BANDS_NEAR_FLAT < s2, and runs once a push has taken
// its other rebuilds (about the mean, it cannot fire). Windows of fewer than
// BANDS_NEAR_FLAT_FROM values keep the plain sums: there a spread that small
// comes by chance on any walk, and the rebuild every n values clears the
// residue within a few rows.
constexpr double BANDS_NEAR_FLAT = 0x1p-12;
constexpr std::size_t BANDS_NEAR_FLAT_FROM = 8;

// The variance of the read-out, before it is clamped at 0.
[[gnu::always_inline]] inline double raw_variance(const BollingerFields& f, double nf) {
    const double m1 = f.s1 / nf;
    return f.s2 / nf - m1 * m1;
}
[[gnu::always_inline]] inline bool near_flat_window(const BollingerFields& f, std::size_t n, double nf) {
    return n >= BANDS_NEAR_FLAT_FROM && raw_variance(f, nf) * (nf * (1.0 / BANDS_NEAR_FLAT)) < f.s2;
}

// One push without the near-flat test (push_value runs it).
// nf is n as a double.
[[gnu::always_inline]] inline bool push_rolled(BollingerFields& f, TwoValueRun& two, double* ring, std::size_t n,
                                               double nf, double x) {
    bool spike = false;
    // An ordinary value (a third one after a short run of equal values) in
    // one branch: it starts a run of one, and the window holds more than two
    // values.
    const bool moved = two.moved(x, f.watch, n);
    if (moved) [[likely]] {
        f.watch.last = x;
        f.watch.run = 1;
    } else {
        two.value(x, f.watch, n);
        f.watch.value(x, n);
    }
    if (f.held == n) {
        BRZ_ASSERT(f.next < n, "ring index within the window");
        const double o = ring[f.next];
        const double d = o - f.anchor;
        const double t1 = f.s1 - d;
        const double t2 = f.s2 - d * d;
        ring[f.next] = x;
        if (!f.anchored) {
            f.anchor = x;
            f.anchored = true;
        }
        const double e = x - f.anchor;
        f.s1 = t1 + e;
        f.s2 = t2 + e * e;
        spike = spike_left_window(f, o, nf);
    } else {
        ring[f.next] = x;
        if (!f.anchored) {
            f.anchor = x;
            f.anchored = true;
        }
        const double e = x - f.anchor;
        f.s1 = f.s1 + e;
        f.s2 = f.s2 + e * e;
        ++f.held;
    }
    if (++f.next == n) f.next = 0;
    if (++f.pushes == n && !moved && f.watch.flat(f.held)) {
        // The rebuild of a flat window: about its value, exactly zero.
        settle_flat(f, x);
        f.pushes = 0;
    } else if (f.pushes == n || (!moved && two.just_two(n) && f.watch.run != n) || spike) {
        // Exact rebuild about the window mean, oldest first: on schedule, or
        // off it where the window has just come to hold only two values, a
        // spike has left it or its spread is near flat.
        const std::size_t start = f.held == n ? f.next : 0;
        about_mean(f, ring + start, f.held - start, ring, start);
        if (f.pushes == n) f.pushes = 0;
    }
    if (!moved && f.watch.run == n) settle_flat(f, x);
    return f.held == n;
}

// The window rebuilt about its mean where its spread is near flat.
[[gnu::always_inline]] inline void settle_near_flat(BollingerFields& f, const double* ring, std::size_t n,
                                                    double nf) {
    if (f.held == n && near_flat_window(f, n, nf)) [[unlikely]]
        about_mean(f, ring + f.next, n - f.next, ring, f.next);
}

[[gnu::always_inline]] inline bool push_value(BollingerFields& f, TwoValueRun& two, double* ring, std::size_t n, double x) {
    const double nf = static_cast<double>(n);
    const bool full = push_rolled(f, two, ring, n, nf, x);
    settle_near_flat(f, ring, n, nf);
    return full;
}

inline BollingerRow read_out(const BollingerFields& f, double nf, double multiplier) {
    const double m1 = f.s1 / nf;
    const double mean = f.anchor + m1;
    double var = f.s2 / nf - m1 * m1;
    if (!(var > 0.0)) var = 0.0;
    const double sd = std::sqrt(var);
    const double w = multiplier * sd;
    return {mean + w, mean, mean - w, sd};
}

inline void put_row(double* out, const BollingerRow& r) {
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    out[3] = r[3];
}

inline void put_nan_row(double* out) { out[0] = out[1] = out[2] = out[3] = NO_VALUE; }

bool all_finite(const double* x, std::size_t n) {
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) ok &= is_finite(x[i]);
    return ok;
}

// Rows waiting for their read-out: the sums and anchor of up to CAP
// consecutive rows, read out in one vectorised pass.
struct PendingRows {
    static constexpr std::size_t CAP = 64;
    double s1[CAP];
    double s2[CAP];
    double k[CAP];
    std::size_t count = 0;
    std::size_t first_row = 0;
    double* out;
    double n;
    double mult;
    bool stream;

    void add(std::size_t row, const BollingerFields& f) {
        if (count == 0) first_row = row;
        s1[count] = f.s1;
        s2[count] = f.s2;
        k[count] = f.anchor;
        if (++count == CAP) flush(false);
    }
    void flush(bool last) {
        fast::bollinger_rows(s1, s2, k, count, n, mult, out + 4 * first_row, stream, last);
        count = 0;
    }
};

// The pushes of bollinger_step over a fresh state and an all-finite column,
// with the fields in locals. From a fresh state value x[i] sits in ring slot
// i mod n and the value it evicts is x[i - n]; every rebuild falls at the end
// of a lap of n values and runs over exactly that lap's inputs, oldest first.
// A rebuild depends on the inputs only, so its two passes run interleaved with
// the rolling updates (the sum one lap ahead, the centred sums during the lap);
// each sum keeps its own order of additions, so the bits are those of the
// step. The ring is written once at the end.
// The equal values that end the window, and the run of at most two distinct
// values, are followed only in the laps where a window of n such values can
// end (see may_hold_two); elsewhere they are left and found again, where
// needed, from the column. A window that comes to hold only two values off
// the schedule is re-summed about its mean from the column, as the step does
// from its ring.
void batch_bands_fresh(BollingerState& st, const double* x, std::size_t len, double* out) {
    const std::size_t n = st.period;
    const double nf = static_cast<double>(n);
    BollingerFields f = st.f;
    TwoValueRun two = st.two;
    const std::size_t first = len < n ? len : n;
    // A large result is written past the caches: it is not read back soon.
    PendingRows rows;
    rows.out = out;
    rows.n = nf;
    rows.mult = st.multiplier;
    rows.stream = len >= (std::size_t{1} << 16);
    // First lap: the window fills; the sum of the second lap runs beside it.
    double sum = 0.0, ahead = 0.0;
    const bool second_full = len >= 2 * n;
    for (std::size_t i = 0; i < first; ++i) {
        two.value(x[i], f.watch, n);
        f.watch.value(x[i], n);
        if (!f.anchored) {
            f.anchor = x[i];
            f.anchored = true;
        }
        const double e = x[i] - f.anchor;
        f.s1 = f.s1 + e;
        f.s2 = f.s2 + e * e;
        sum = sum + x[i];
        if (second_full) ahead = ahead + x[n + i];
        if (i + 1 < n) put_nan_row(out + 4 * i);
    }
    if (first == n && f.watch.flat(n)) {
        settle_flat(f, x[n - 1]);
        rows.add(n - 1, f);
    } else if (first == n) {
        const double mean = sum / nf;
        double a = 0.0, b = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const double e = x[k] - mean;
            a = a + e;
            b = b + e * e;
        }
        f.anchor = mean;
        f.s1 = a;
        f.s2 = b;
        rows.add(n - 1, f);
    }
    // Whether f.watch holds the equal values that end the rows taken.
    bool watched = true;
    // f.watch after rows [0, end), from the column (a fresh state took them).
    auto watch_to = [&](std::size_t end) __attribute__((always_inline)) {
        std::size_t run = 1;
        while (run <= n && run < end && x[end - 1 - run] == x[end - run]) ++run;
        f.watch.run = run;
        f.watch.last = x[end - 1];
        if (end > n)
            two.found(x + end - n - 1, n + 1, n);
        else
            two.found(x, end, n);
        watched = true;
    };
    // Whether a window of n values of at most two distinct ones (equal ones
    // among them) can end in the lap [lap, lap + n): every window ending in
    // its first h = n / 2 rows holds rows lap + h - n .. lap, every one ending
    // in the rest rows lap + 1 .. lap + h, and three rows in a row of such a
    // window hold two equal ones.
    auto may_hold_two = [&](std::size_t lap) __attribute__((always_inline)) {
        if (n < 6) return true;
        const std::size_t h = n / 2;
        auto pair = [&](std::size_t i) __attribute__((always_inline)) {
            return static_cast<bool>((x[i] == x[i + 1]) | (x[i + 1] == x[i + 2]) | (x[i] == x[i + 2]));
        };
        return static_cast<bool>(pair(lap - 2) | pair(lap + h - 2));
    };
    // One rolling push: the oldest value x[i - n] leaves before x[i] enters.
    // Answers whether a spike has left the window (spike_left_window).
    auto roll = [&](std::size_t i) __attribute__((always_inline)) {
        const double d = x[i - n] - f.anchor;
        const double t1 = f.s1 - d;
        const double t2 = f.s2 - d * d;
        const double e = x[i] - f.anchor;
        f.s1 = t1 + e;
        f.s2 = t2 + e * e;
        return spike_left_window(f, x[i - n], nf);
    };
    // The near-flat test once row i's push has taken its other rebuilds.
    auto settle_near = [&](std::size_t i) __attribute__((always_inline)) {
        if (near_flat_window(f, n, nf)) [[unlikely]]
            about_mean(f, x + i + 1 - n, n, x, 0);
    };
    // Full windows, lap by lap: the oldest value leaves before the new one enters.
    for (std::size_t lap = n; lap < len; lap += n) {
        if (len - lap < n) {
            if (!watched) watch_to(lap);
            for (std::size_t i = lap; i < len; ++i) {
                two.value(x[i], f.watch, n);
                f.watch.value(x[i], n);
                const bool spike = roll(i);
                if (f.watch.run == n) [[unlikely]]
                    settle_flat(f, x[i]);
                else if (two.just_two(n) || spike) [[unlikely]]
                    about_mean(f, x + i + 1 - n, n, x, 0);
                settle_near(i);
                rows.add(i, f);
            }
            break;
        }
        const double mean = ahead / nf;  // the rebuild at the end of this lap
        const bool next_full = len - lap >= 2 * n;
        const double* nx = x + lap + n;
        ahead = 0.0;
        double a = 0.0, b = 0.0;
        const std::size_t last = lap + n - 1;
        // The lap's pushes, the equal values that end the window followed
        // (or not) on the way.
        auto pushes = [&](auto follow) __attribute__((always_inline)) {
            for (std::size_t i = lap; i < last; ++i) {
                if constexpr (decltype(follow)::value) {
                    two.value(x[i], f.watch, n);
                    f.watch.value(x[i], n);
                }
                const bool spike = roll(i);
                if constexpr (decltype(follow)::value) {
                    if (f.watch.run == n) [[unlikely]]
                        settle_flat(f, x[i]);
                    else if (two.just_two(n) || spike) [[unlikely]]
                        about_mean(f, x + i + 1 - n, n, x, 0);
                } else if (spike) [[unlikely]] {
                    about_mean(f, x + i + 1 - n, n, x, 0);
                }
                settle_near(i);
                const double c = x[i] - mean;
                a = a + c;
                b = b + c * c;
                if (next_full) ahead = ahead + nx[i - lap];
                rows.add(i, f);
            }
            // The lap's last push: its rolling sums are replaced by the
            // rebuild (of a flat lap: about its value).
            const double c = x[last] - mean;
            a = a + c;
            b = b + c * c;
            if (next_full) ahead = ahead + nx[n - 1];
            bool flat = false;
            if constexpr (decltype(follow)::value) {
                two.value(x[last], f.watch, n);
                f.watch.value(x[last], n);
                flat = f.watch.flat(n);
            }
            if (flat) [[unlikely]] {
                settle_flat(f, x[last]);
            } else {
                f.anchor = mean;
                f.s1 = a;
                f.s2 = b;
            }
            rows.add(last, f);
        };
        if (may_hold_two(lap)) [[unlikely]] {
            if (!watched) watch_to(lap);
            pushes(std::true_type{});
        } else {
            pushes(std::false_type{});
            watched = false;
        }
    }
    if (!watched) watch_to(len);
    rows.flush(true);
    // The state those pushes leave.
    double* ring = st.ring.get();
    const std::size_t from = len < n ? 0 : len - n;
    for (std::size_t i = from; i < len; ++i) ring[i % n] = x[i];
    f.held = first;
    f.next = len % n;
    f.pushes = len % n;
    st.f = f;
    st.two = two;
}

// The steps over an all-finite column from a state whose window is full,
// with the fields in locals and the rows read out in vectorised passes.
void batch_bands_full(BollingerState& st, const double* x, std::size_t len, double* out) {
    const std::size_t n = st.period;
    BollingerFields f = st.f;
    TwoValueRun two = st.two;
    double* ring = st.ring.get();
    PendingRows rows;
    rows.out = out;
    rows.n = static_cast<double>(n);
    rows.mult = st.multiplier;
    rows.stream = len >= (std::size_t{1} << 16);
    for (std::size_t i = 0; i < len; ++i) {
        push_value(f, two, ring, n, x[i]);
        rows.add(i, f);
    }
    rows.flush(true);
    st.f = f;
    st.two = two;
}

}  // namespace

namespace {

// bollinger_step in line: the readings' update takes it without a call.
[[gnu::always_inline]] inline std::optional<BollingerRow> step_in_line(BollingerState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const double nf = static_cast<double>(s.period);
    if (!push_rolled(s.f, s.two, s.ring.get(), s.period, nf, x)) return std::nullopt;
    settle_near_flat(s.f, s.ring.get(), s.period, nf);
    return read_out(s.f, nf, s.multiplier);
}

}  // namespace

std::optional<BollingerRow> bollinger_step(BollingerState& s, double x) { return step_in_line(s, x); }

void batch_bands(BollingerState& s, const double* x, std::size_t n, double* out, std::size_t out_len) {
    if (out_len % 4 != 0 || out_len / 4 != n) assertion_failed("batch_bands output must hold four values per input", __FILE__, __LINE__);
    if (all_finite(x, n)) {
        if (s.f.held == 0) {
            batch_bands_fresh(s, x, n, out);
            return;
        }
        std::size_t i = 0;
        for (; i < n && !s.full(); ++i) {
            auto r = bollinger_step(s, x[i]);
            if (r)
                put_row(out + 4 * i, *r);
            else
                put_nan_row(out + 4 * i);
        }
        if (i < n) batch_bands_full(s, x + i, n - i, out + 4 * i);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto r = bollinger_step(s, x[i]);
        if (r)
            put_row(out + 4 * i, *r);
        else
            put_nan_row(out + 4 * i);
    }
}

void bollinger_batch_fast(BollingerState& s, const double* x, std::size_t n, double* out, std::size_t out_len) {
    const std::size_t p = s.period;
    if (!(n >= p && s.f.held == 0 && fast_input_bounded(x, n))) {
        batch_bands(s, x, n, out, out_len);
        return;
    }
    if (out_len % 4 != 0 || out_len / 4 != n) assertion_failed("batch_bands output must hold four values per input", __FILE__, __LINE__);
    {
        FastScratch::Lease u(2 * p);
        fast::bollinger(x, n, p, s.multiplier, u.data(), out);
    }
    // The streaming state of a fresh object fed only the last p values.
    s.reset();
    for (std::size_t i = n - p; i < n; ++i) push_value(s.f, s.two, s.ring.get(), p, x[i]);
}

Result<BollingerReading> BollingerReading::create(Kind kind, std::size_t period, double multiplier) {
    if (Status e = check_bollinger(period, multiplier)) return *e;
    BollingerReading r;
    r.w = BollingerState(period, multiplier);
    r.kind = kind;
    return r;
}

namespace {

// The reading of an answered row of bands at input x; false where it has none.
template <BollingerReading::Kind K>
[[gnu::always_inline]] inline bool reading_of(double upper, double middle, double lower, double x, double& v) {
    const double width = upper - lower;
    if constexpr (K == BollingerReading::Kind::Bandwidth) {
        if (middle == 0.0) {
            // A band with a width around a zero mean has no finite relative
            // width: no value rather than a misleading 0.0.
            if (width != 0.0) return false;
            v = 0.0;
        } else {
            v = width / middle;
        }
    } else {
        v = width == 0.0 ? 0.5 : (x - lower) / width;
    }
    return true;
}

template <BollingerReading::Kind K>
[[gnu::always_inline]] inline std::optional<double> reading_step(BollingerReading& r, double x) {
    const auto b = step_in_line(r.w, x);
    double v;
    if (!b || !reading_of<K>((*b)[0], (*b)[1], (*b)[2], x, v)) return std::nullopt;
    r.last = v;
    return v;
}

// The bands' batch a block of rows at a time, each block then read out. A
// row the step answers has a standard deviation (never NaN); the others are
// NaN throughout.
template <BollingerReading::Kind K>
void reading_batch(BollingerReading& r, const double* x, std::size_t n, double* out) {
    constexpr std::size_t BLOCK = 512;
    double rows[4 * BLOCK];
    bool any = false;
    double last = 0.0;
    for (std::size_t at = 0; at < n; at += BLOCK) {
        const std::size_t m = n - at < BLOCK ? n - at : BLOCK;
        batch_bands(r.w, x + at, m, rows, 4 * m);
        for (std::size_t i = 0; i < m; ++i) {
            const double* row = rows + 4 * i;
            double v = NO_VALUE;
            if (!std::isnan(row[3]) && reading_of<K>(row[0], row[1], row[2], x[at + i], v)) {
                any = true;
                last = v;
            }
            out[at + i] = v;
        }
    }
    if (any) r.last = last;
}

}  // namespace

std::optional<double> BollingerReading::update(double x) {
    if (kind == Kind::Bandwidth) return reading_step<Kind::Bandwidth>(*this, x);
    return reading_step<Kind::PercentB>(*this, x);
}

void BollingerReading::batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
    if (out_len != n) assertion_failed("a Bollinger reading's batch writes one value per input", __FILE__, __LINE__);
    if (kind == Kind::Bandwidth) reading_batch<Kind::Bandwidth>(*this, x, n, out);
    else reading_batch<Kind::PercentB>(*this, x, n, out);
}

}  // namespace brenzo::core
