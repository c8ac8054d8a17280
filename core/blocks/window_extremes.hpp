// Window extremes: a full scan of a ring of values, the highest high and
// lowest low of a sliding window of bars kept incrementally, and the run of
// values that a batch reads its windows from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/assert.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Full scans from -infinity and +infinity; a NaN entry never wins a
// comparison and so is skipped.
inline double window_max(const Ring<double>& w) {
    double m = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] > m) m = w[i];
    return m;
}

inline double window_min(const Ring<double>& w) {
    double m = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] < m) m = w[i];
    return m;
}

// The longest window whose batches run in blocks; the head copy and the
// block buffers take a few times this many values. Longer windows run row by
// row.
inline constexpr std::size_t WINDOW_BLOCKS_MAX = 65536;

// The scratch of this thread's window batches. It only grows; nothing that
// holds it calls back out.
inline std::vector<double>& window_batch_scratch() {
    static thread_local std::vector<double> s;
    return s;
}

// A batch of n rows of highs h and lows l that continues a window of w bars
// holding at least w - 1 of them: the window's w - 1 newest bars and then the
// rows, read as one run per column. The window of row i is run[i .. i + w).
// Rows below w - 1 read a copy of the held bars and the first rows; the later
// rows read the columns themselves.
class WindowRun {
public:
    // held(k, high, low) sets the k-th of the window's w - 1 newest bars,
    // oldest first. `buffers` blocks of scratch are kept for the caller.
    template <class Held>
    WindowRun(std::size_t w, const double* h, const double* l, std::size_t n, std::size_t buffers, Held&& held)
        : w_(w), n_(n), h_(h), l_(l) {
        split_ = n < w - 1 ? n : w - 1;
        head_len_ = (w - 1) + split_;
        block_ = rows_per_block(w);
        head_h_ = reserve(w, n, buffers);
        head_l_ = head_h_ + head_len_;
        bufs_ = head_l_ + head_len_;
        for (std::size_t k = 0; k + 1 < w; ++k) held(k, head_h_[k], head_l_[k]);
        for (std::size_t j = 0; j < split_; ++j) {
            head_h_[w - 1 + j] = h[j];
            head_l_[w - 1 + j] = l[j];
        }
    }
    // Rows of a block: a few hundred, or a window's worth for longer windows,
    // so that a block reads about twice its rows.
    static std::size_t rows_per_block(std::size_t w) { return w <= 256 ? 256 : w; }
    // The scratch of a run, grown ahead (an allocation that fails then fails
    // before any row is applied).
    static double* reserve(std::size_t w, std::size_t n, std::size_t buffers) {
        const std::size_t split = n < w - 1 ? n : w - 1;
        const std::size_t need = 2 * ((w - 1) + split) + buffers * rows_per_block(w);
        std::vector<double>& s = window_batch_scratch();
        if (s.size() < need) s.resize(need);
        return s.data();
    }
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    std::size_t width() const { return w_; }
    // Rows of a block at most, and the caller's k-th buffer of that many values.
    std::size_t block() const { return block_; }
    double* buffer(std::size_t k) const { return bufs_ + k * block_; }

    // Runs the rows in blocks, none across row w - 1:
    // ok = fn(i0, i1, wh, wl), wh[k .. k + w) being the window of highs of
    // row i0 + k (wl of lows). Answers the first row of the first block that
    // is not ok, n when every block is.
    template <class Block>
    std::size_t blocks(Block&& fn) const {
        std::size_t i0 = 0;
        while (i0 < n_) {
            const std::size_t end = i0 < split_ ? split_ : n_;
            const std::size_t i1 = end - i0 < block_ ? end : i0 + block_;
            const bool in_head = i0 < split_;
            const double* wh = in_head ? head_h_ + i0 : h_ + (i0 - (w_ - 1));
            const double* wl = in_head ? head_l_ + i0 : l_ + (i0 - (w_ - 1));
            if (!fn(i0, i1, wh, wl)) return i0;
            i0 = i1;
        }
        return n_;
    }
    // Position v of the run (v < w - 1 + n): the held bars, then the rows.
    double high(std::size_t v) const { return v < head_len_ ? head_h_[v] : h_[v - (w_ - 1)]; }
    double low(std::size_t v) const { return v < head_len_ ? head_l_[v] : l_[v - (w_ - 1)]; }
    // The window's bars after rows [0, r) (r >= 1), oldest first:
    // bar(k, high, low) for k in [0, w).
    template <class Bar>
    void window_after(std::size_t r, Bar&& bar) const {
        for (std::size_t k = 0; k < w_; ++k) bar(k, high(r - 1 + k), low(r - 1 + k));
    }

private:
    std::size_t w_, n_;
    const double* h_;
    const double* l_;
    std::size_t split_ = 0, head_len_ = 0, block_ = 0;
    double* head_h_ = nullptr;
    double* head_l_ = nullptr;
    double* bufs_ = nullptr;
};

// The batch of a class over a window of w bars that holds `held` of them:
// the rows that fill the window to w - 1 bars go one by one, then blocks of
// the run, then whatever is left one by one again (after a block with a bad
// row, from that block's start, so the bad row ends the batch after the rows
// before it). Short batches go one by one: blocks pay from a few rows on
// where each row's step scans the window (`step_scans`), otherwise once the
// rows outnumber a quarter of the window (the run copies up to 2w values and
// the window is rebuilt once).
//   rows(from, to): the rows one by one, each judged before it is applied;
//   held(k, high, low): the k-th of the window's w - 1 newest bars;
//   block(run, r, m, wh, wl): rows [r, r + m) from the windows at wh, wl,
//     answering whether they all passed their rules, without touching the
//     window (the rest of the state may advance only when they did);
//   take(run, done): the window after the run's first `done` rows.
template <class Rows, class Held, class Block, class Take>
Status window_batch(std::size_t w, std::size_t held, bool step_scans, const double* h, const double* l,
                    std::size_t n, std::size_t buffers, Rows&& rows, Held&& held_at, Block&& block, Take&& take) {
    const std::size_t missing = w - 1 - (held < w - 1 ? held : w - 1);
    const std::size_t quiet = missing < n ? missing : n;
    const std::size_t left = n - quiet;
    const bool pays = w <= WINDOW_BLOCKS_MAX && (step_scans ? left >= 8 : left >= 32 && left >= w / 4);
    if (!pays) return rows(0, n);
    WindowRun::reserve(w, left, buffers);
    if (Status e = rows(0, quiet)) return e;
    const WindowRun run(w, h + quiet, l + quiet, left, buffers, held_at);
    const std::size_t done = run.blocks([&](std::size_t i0, std::size_t i1, const double* wh, const double* wl) {
        return block(run, quiet + i0, i1 - i0, wh, wl);
    });
    if (done > 0) take(run, done);
    return rows(quiet + done, n);
}

// A run of values that windows of w values read while a batch appends to it
// block by block, in `cap` values of scratch: up to the w - 1 newest values
// from before the batch, then each block's. When the room after the run runs
// short its w newest values (the window after it, whatever follows) move to
// the front; with cap >= capacity(w, block) that is once per w appended.
class ValueRun {
public:
    static std::size_t capacity(std::size_t w, std::size_t block) { return 2 * w + block; }
    ValueRun(double* buf, std::size_t cap, std::size_t w) : buf_(buf), cap_(cap), w_(w) {}

    // One of the values from before the batch, oldest first (w - 1 at most).
    void hold(double v) {
        buf_[len_++] = v;
        ++count_;
    }
    // Room for m more values after the run (m <= the block).
    double* room(std::size_t m) {
        if (len_ + m > cap_) {
            const std::size_t keep = len_ < w_ ? len_ : w_;
            std::memmove(buf_, buf_ + len_ - keep, keep * sizeof(double));
            len_ = keep;
        }
        return buf_ + len_;
    }
    // The m values written into the room join the run.
    void commit(std::size_t m) {
        len_ += m;
        count_ += m;
    }
    // Values held and appended, the first ones counted only up to w - 1.
    std::size_t count() const { return count_; }
    // How many of the next m values still find fewer than w - 1 before them.
    std::size_t filling(std::size_t m) const {
        const std::size_t short_by = count_ + 1 >= w_ ? 0 : w_ - 1 - count_;
        return short_by < m ? short_by : m;
    }
    // The windows of the last k values (each with a full window): k + w - 1
    // values, the first window from the start.
    const double* windows(std::size_t k) const { return buf_ + len_ - k - (w_ - 1); }
    // The window after the run: its newest min(count, w) values, oldest
    // first, through put(value).
    template <class Put>
    void window(Put&& put) const {
        const std::size_t k = count_ < w_ ? count_ : w_;
        for (std::size_t j = len_ - k; j < len_; ++j) put(buf_[j]);
    }

private:
    double* buf_;
    std::size_t cap_, w_;
    std::size_t len_ = 0, count_ = 0;
};

// The batch of a value-series class over the ring of its last w finite
// values (values that are not finite are skipped: they answer nothing and
// change nothing). Blocks of the inputs: their finite values join a run that
// holds the ring's w - 1 newest values before them, rows(windows, k, out, hh,
// ll) answers the k full windows of those values (windows holds k + w - 1
// values; hh and ll are k values of room), and the answers go to their rows,
// NaN at the skipped ones and while the window fills; the ring is rebuilt
// from the run at the end. Short batches and windows longer than
// WINDOW_BLOCKS_MAX go one by one through step(x). Answers the last row that
// answered, n when none did.
template <class Step, class Rows>
std::size_t value_window_batch(Ring<double>& ring, const double* x, std::size_t n, double* out, Step&& step,
                               Rows&& rows) {
    const std::size_t w = ring.capacity(), held = ring.size();
    std::size_t last = n;
    if (n < 8 || w > WINDOW_BLOCKS_MAX) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::optional<double> v = step(x[i]);
            out[i] = v ? *v : NO_VALUE;
            if (v) last = i;
        }
        return last;
    }
    const std::size_t block = WindowRun::rows_per_block(w);
    const std::size_t cap = ValueRun::capacity(w, block);
    std::vector<double>& scratch = window_batch_scratch();
    if (scratch.size() < cap + 3 * block) scratch.resize(cap + 3 * block);
    ValueRun run(scratch.data(), cap, w);
    double* answers = scratch.data() + cap;
    double* hh = answers + block;
    double* ll = hh + block;
    for (std::size_t k = held - (held < w - 1 ? held : w - 1); k < held; ++k) run.hold(ring[k]);
    const std::size_t before = run.count();
    for (std::size_t i0 = 0; i0 < n; i0 += block) {
        const std::size_t m = n - i0 < block ? n - i0 : block;
        const double* in = x + i0;
        double* dst = run.room(m);
        const bool finite = fast::bounded(in, m, std::numeric_limits<double>::max());
        std::size_t k = m;
        if (finite) {
            std::memcpy(dst, in, m * sizeof(double));
        } else {
            k = 0;
            for (std::size_t j = 0; j < m; ++j) {
                dst[k] = in[j];
                k += is_finite(in[j]);
            }
        }
        const std::size_t skip = run.filling(k);
        run.commit(k);
        if (finite) {
            for (std::size_t j = 0; j < skip; ++j) out[i0 + j] = NO_VALUE;
            if (k > skip) {
                rows(run.windows(k - skip), k - skip, out + i0 + skip, hh, ll);
                last = i0 + m - 1;
            }
            continue;
        }
        if (k > skip) rows(run.windows(k - skip), k - skip, answers, hh, ll);
        std::size_t t = 0;  // finite values of the block so far
        for (std::size_t j = 0; j < m; ++j) {
            const bool answers_here = is_finite(in[j]) && t >= skip;
            out[i0 + j] = answers_here ? answers[t - skip] : NO_VALUE;
            if (answers_here) last = i0 + j;
            t += is_finite(in[j]);
        }
    }
    if (run.count() > before) {
        ring.clear();
        run.window([&](double v) { ring.push_back(v); });
    }
    return last;
}

// Highest high and lowest low of the last `period` bars. The current extreme
// is kept with its bar and the window is rescanned only when that bar leaves
// it, so the answers are those of a full scan at a fraction of the cost.
struct WindowExtremes {
    std::unique_ptr<double[]> highs;
    std::unique_ptr<double[]> lows;
    std::size_t period = 1;
    std::size_t head = 0;  // slot of the next bar
    std::uint64_t bars = 0;
    double hh = 0.0, ll = 0.0;
    std::uint64_t hh_bar = 0, ll_bar = 0;

    WindowExtremes() = default;
    explicit WindowExtremes(std::size_t n) : highs(new double[n]), lows(new double[n]), period(n) {}
    WindowExtremes(const WindowExtremes& o) : WindowExtremes(o.period) {
        for (std::size_t i = 0; i < period; ++i) {
            highs[i] = o.highs[i];
            lows[i] = o.lows[i];
        }
        head = o.head;
        bars = o.bars;
        hh = o.hh;
        ll = o.ll;
        hh_bar = o.hh_bar;
        ll_bar = o.ll_bar;
    }
    WindowExtremes(WindowExtremes&&) noexcept = default;
    WindowExtremes& operator=(WindowExtremes&&) noexcept = default;

    [[gnu::always_inline]] void push(double high, double low) {
        const std::uint64_t i = bars++;
        highs[head] = high;
        lows[head] = low;
        if (++head == period) head = 0;
        const std::uint64_t lo = i + 1 >= period ? i + 1 - period : 0;
        if (i == 0 || high >= hh) {
            hh = high;
            hh_bar = i;
        } else if (hh_bar < lo) {
            const Extreme e = rescan<true>(highs.get(), period, head, i);
            hh = e.value;
            hh_bar = e.bar;
        }
        if (i == 0 || low <= ll) {
            ll = low;
            ll_bar = i;
        } else if (ll_bar < lo) {
            const Extreme e = rescan<false>(lows.get(), period, head, i);
            ll = e.value;
            ll_bar = e.bar;
        }
    }
    struct Extreme {
        double value;
        std::uint64_t bar;
    };
    // A full window, oldest first from slot `head`; with >= (<=) the newest
    // bar wins a tie.
    template <bool High>
    [[gnu::noinline]] static Extreme rescan(const double* v, std::size_t period, std::size_t head,
                                            std::uint64_t newest) {
        // Oldest first: slots head .. period - 1, then 0 .. head - 1.
        double best = v[head];
        std::size_t age = 0;  // position from the oldest
        std::size_t pos = 1;
        auto take = [&](std::size_t from, std::size_t to) {
            for (std::size_t j = from; j < to; ++j, ++pos) {
                const double x = v[j];
                const bool better = High ? x >= best : x <= best;
                best = better ? x : best;
                age = better ? pos : age;
            }
        };
        take(head + 1, period);
        take(0, head);
        return {best, newest + 1 - period + age};
    }
    // The k-th of the w - 1 newest bars, oldest first (at least w - 1 held).
    void newest(std::size_t k, double& high, double& low) const {
        std::size_t slot = head + 1 + k;
        slot = slot >= period ? slot - period : slot;
        high = highs[slot];
        low = lows[slot];
    }
    // After a batch's rows [0, r) of `run`: the window as push() would have
    // left it, its extremes those of a scan that keeps the newest of equal
    // values.
    void take_rows(const WindowRun& run, std::size_t r) {
        if (r == 0) return;
        run.window_after(r, [&](std::size_t k, double h, double l) {
            highs[k] = h;
            lows[k] = l;
        });
        head = 0;
        bars += r;
        const std::uint64_t first = bars - period;
        hh = highs[0];
        ll = lows[0];
        hh_bar = ll_bar = first;
        for (std::size_t k = 1; k < period; ++k) {
            if (highs[k] >= hh) {
                hh = highs[k];
                hh_bar = first + k;
            }
            if (lows[k] <= ll) {
                ll = lows[k];
                ll_bar = first + k;
            }
        }
    }
    bool full() const { return bars >= period; }
    double highest() const { return hh; }
    double lowest() const { return ll; }
    void reset() {
        head = 0;
        bars = 0;
    }
};

// The batch (window_batch) of a class on a WindowExtremes window over rows
// of high and low, or of high, low and close when c is not null, each row
// judged by the rules of its columns before it is applied.
//   step(i): row i through the class's update, its answer to its row;
//   block(run, r, m, wh, wl): as for window_batch;
//   taken(run, done): the rest of the state after the blocks' rows, once the
//     window has taken them.
template <class Step, class Block, class Taken>
Status extremes_batch(WindowExtremes& window, const double* h, const double* l, const double* c, std::size_t n,
                      std::size_t buffers, Step&& step, Block&& block, Taken&& taken) {
    const std::size_t w = window.period;
    const std::size_t held = window.bars < w ? static_cast<std::size_t>(window.bars) : w;
    return window_batch(
        w, held, false, h, l, n, buffers,
        [&](std::size_t from, std::size_t to) -> Status {
            for (std::size_t i = from; i < to; ++i) {
                if (c ? !hlc_row_ok(h[i], l[i], c[i]) : !hl_row_ok(h[i], l[i]))
                    return c ? hlc_row_error(h[i], l[i], c[i]) : hl_row_error(h[i], l[i]);
                step(i);
            }
            return std::nullopt;
        },
        [&](std::size_t k, double& hi, double& lo) { window.newest(k, hi, lo); }, block,
        [&](const WindowRun& run, std::size_t done) {
            window.take_rows(run, done);
            taken(run, done);
        });
}

template <class Step, class Block>
Status extremes_batch(WindowExtremes& window, const double* h, const double* l, const double* c, std::size_t n,
                      std::size_t buffers, Step&& step, Block&& block) {
    return extremes_batch(window, h, l, c, n, buffers, step, block, [](const WindowRun&, std::size_t) {});
}

}  // namespace brenzo::core
