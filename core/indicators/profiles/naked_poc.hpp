// NakedPoc: the candle stream cut into consecutive sessions of `session_len`
// candles; each completed session records the point of control of its
// volume profile (the centre of its fullest bin) as a naked POC, which stays
// open until a later candle's low-to-high range touches it. From the first
// completed session on, every candle answers the open POC nearest to its
// close (the older on equal distances), or the close when none is open.
//
// A POC is a bin centre, low + width * (i + 0.5), computed from the session's
// prices: where the decimals put it on a price (112.40) the double may land a
// unit beside it (112.39999999999999). The object keeps the largest rounding
// bound of the centres it has recorded since construction or reset, and a
// touch or a distance is decided within it, as the same candles in whole
// ticks decide exactly (the bound lies far below any tick).
//
// The open levels are kept in recording order and bounded: at most
// `level_cap` (MAX_PERIOD unless given), the oldest dropped to make room for
// a new one. Without a bound a market that never returns would grow the list
// by one level a session for ever, and with it the two scans of every step.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/indicators/profiles/price_bin_profile.hpp"

namespace brenzo::core {

struct NakedPoc {
    ProfileWindow session;       // the candles of the session being collected
    std::vector<double> levels;  // the open POCs, oldest first
    double bound = 0.0;          // the largest rounding bound of a recorded centre
    std::size_t level_cap = MAX_PERIOD;
    double last_close = 0.0;
    bool completed = false;  // a session has completed since construction or reset

    static Result<NakedPoc> create(std::size_t session_len, std::size_t bin_count,
                                   std::size_t level_cap = MAX_PERIOD) {
        if (Status e = check_profile_sizes(session_len, bin_count)) return *e;
        NakedPoc p;
        p.session = ProfileWindow(session_len, bin_count);
        p.level_cap = level_cap > 0 ? level_cap : 1;
        return p;
    }

    std::optional<double> update(const Candle& c) {
        // Room for the level this candle may record is had before anything
        // changes, so a refused allocation leaves the object as it was.
        if (session.bars().size() + 1 == session.capacity() && levels.size() == levels.capacity() &&
            levels.size() < level_cap)
            levels.reserve(std::min(level_cap, std::max<std::size_t>(16, levels.size() * 2)));
        {
            const double lo = c.low - bound, hi = c.high + bound;
            std::erase_if(levels, [&](double p) { return lo <= p && p <= hi; });
        }
        last_close = c.close;
        if (session.append(c)) {
            const PriceSpan s = session.build(BinWeight::Volume);
            const double poc = s.ranged ? s.centre(point_of_control(session.hist(), session.bars().size())) : s.low;
            if (levels.size() == level_cap) levels.erase(levels.begin());
            levels.push_back(poc);
            if (s.ranged) bound = std::fmax(bound, centre_bound(s));
            session.clear();
            completed = true;
        }
        if (!completed) return std::nullopt;
        if (levels.empty()) return last_close;
        // A later level is nearer only beyond both levels' rounding.
        const double tie = bound + bound;
        double best = levels[0];
        double gap = std::fabs(best - last_close) - tie;
        for (std::size_t i = 1; i < levels.size(); ++i) {
            const double d = std::fabs(levels[i] - last_close);
            if (d < gap) {
                best = levels[i];
                gap = d - tie;
            }
        }
        return best;
    }
    // The centre's rounding: the span's two prices (each within 2^-53 of the
    // larger magnitude m), the width's division and product and the sum,
    // within a few units of 2^-53 m; taken as 2^-49 m.
    static double centre_bound(const PriceSpan& s) {
        return std::fmax(std::fabs(s.low), std::fabs(s.high)) * 0x1p-49;
    }
    void reset() {
        session.clear();
        levels.clear();
        bound = 0.0;
        last_close = 0.0;
        completed = false;
    }
    bool is_ready() const { return completed; }
    std::size_t warmup_period() const { return session.capacity(); }
    std::size_t open_levels() const { return levels.size(); }
};

}  // namespace brenzo::core
