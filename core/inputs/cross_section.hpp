// The breadth input: one cross-section of a market's members per tick, built
// from one element of every per-member sequence, validated, and tallied into
// the counts every breadth figure is made of; and the two frames most
// breadth classes share (a figure of the tick alone, a running line).
#pragma once
#include <cstddef>
#include <span>

#include "core/blocks/input_frame.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline constexpr const char* CROSS_SECTION_EMPTY = "cross-section must contain at least one member";
inline constexpr const char* MEMBER_CHANGE_NOT_FINITE = "member change must be finite";
inline constexpr const char* MEMBER_VOLUME_INVALID = "member volume must be finite and non-negative";

// One member of one tick. above_ma and on_buy_signal are false unless the
// class's builder reads them.
struct CrossSectionMember {
    double change;
    double volume;
    bool new_high;
    bool new_low;
    bool above_ma = false;
    bool on_buy_signal = false;
};

// A validated tick, kept as the tally of its members (no class needs the
// members themselves): at least one member, every change finite, every
// volume finite and not negative. The volume sums run in member order from
// -0.0, so a sum over no member is -0.0.
struct CrossSection {
    std::size_t members = 0;
    std::size_t advancers = 0;
    std::size_t decliners = 0;
    std::size_t new_highs = 0;
    std::size_t new_lows = 0;
    std::size_t above_ma = 0;
    std::size_t on_buy_signal = 0;
    double up_volume = -0.0;
    double down_volume = -0.0;

    void add(const CrossSectionMember& m) {
        ++members;
        if (m.change > 0.0) {
            ++advancers;
            up_volume = up_volume + m.volume;
        } else if (m.change < 0.0) {
            ++decliners;
            down_volume = down_volume + m.volume;
        }
        new_highs += m.new_high;
        new_lows += m.new_low;
        above_ma += m.above_ma;
        on_buy_signal += m.on_buy_signal;
    }
};

// The member rules, change first; nullopt when the member passes.
inline Status member_check(const CrossSectionMember& m) {
    if (!is_finite(m.change)) return CoreError{ErrorKind::InvalidCrossSection, MEMBER_CHANGE_NOT_FINITE};
    if (!is_finite(m.volume) || m.volume < 0.0) return CoreError{ErrorKind::InvalidCrossSection, MEMBER_VOLUME_INVALID};
    return std::nullopt;
}

// Which optional flag a builder reads besides new_high and new_low.
enum class MemberFlag : unsigned char { None, AboveMa, OnBuySignal };

// Builds a tick from its per-member sequences, which the caller has found
// equal in length (an unequal length is the caller's own error). `extra` is
// read only for AboveMa and OnBuySignal. Flags are any indexable sequence of
// bools.
template <MemberFlag Extra = MemberFlag::None, class Flags>
Result<CrossSection> build_cross_section(std::span<const double> change, std::span<const double> volume,
                                         const Flags& new_high, const Flags& new_low, const Flags* extra = nullptr) {
    if (change.empty()) return CoreError{ErrorKind::InvalidCrossSection, CROSS_SECTION_EMPTY};
    CrossSection x;
    for (std::size_t i = 0; i < change.size(); ++i) {
        CrossSectionMember m{change[i], volume[i], static_cast<bool>(new_high[i]), static_cast<bool>(new_low[i])};
        if constexpr (Extra == MemberFlag::AboveMa) m.above_ma = static_cast<bool>((*extra)[i]);
        if constexpr (Extra == MemberFlag::OnBuySignal) m.on_buy_signal = static_cast<bool>((*extra)[i]);
        if (Status e = member_check(m)) return *e;
        x.add(m);
    }
    return x;
}

template <class Flags>
Result<CrossSection> build_cross_section_above_ma(std::span<const double> change, std::span<const double> volume,
                                                  const Flags& new_high, const Flags& new_low, const Flags& above_ma) {
    return build_cross_section<MemberFlag::AboveMa>(change, volume, new_high, new_low, &above_ma);
}

template <class Flags>
Result<CrossSection> build_cross_section_on_buy_signal(std::span<const double> change, std::span<const double> volume,
                                                       const Flags& new_high, const Flags& new_low,
                                                       const Flags& on_buy_signal) {
    return build_cross_section<MemberFlag::OnBuySignal>(change, volume, new_high, new_low, &on_buy_signal);
}

// Counts enter float arithmetic one by one.
inline double as_float(std::size_t count) { return static_cast<double>(count); }

// A figure of the tick alone: Self::figure(tick); the ready flag is the state.
template <class Self>
struct BreadthFigure : Stateless<Self> {
    double update(const CrossSection& x) {
        this->seen = true;
        return Self::figure(x);
    }
};

// A running line: each tick adds Self::net(tick) to the total, from +0.0.
template <class Self>
struct BreadthLine {
    double total = 0.0;
    bool ready = false;

    static Result<Self> create() { return Self{}; }
    double update(const CrossSection& x) {
        total = Self::net(x) + total;
        ready = true;
        return total;
    }
    void reset() {
        total = 0.0;
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
