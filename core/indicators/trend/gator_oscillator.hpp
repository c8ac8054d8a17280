// GatorOscillator: the distances between the Alligator's lines.
#pragma once
#include "core/indicators/trend/alligator.hpp"

namespace brenzo::core {

struct GatorOscillator {
    AlligatorState s;

    static Result<GatorOscillator> create(std::size_t jaw, std::size_t teeth, std::size_t lips) {
        auto st = alligator_state_new(jaw, teeth, lips);
        if (!st) return st.error();
        return GatorOscillator{std::move(st).value()};
    }
    // (|jaw - teeth|, -|teeth - lips|): the lower bar is never positive.
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) {
        auto l = s.step(c.high, c.low);
        if (!l) return std::nullopt;
        return std::array<double, 2>{std::fabs((*l)[0] - (*l)[1]), -std::fabs((*l)[1] - (*l)[2])};
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.warmup(); }
};

}  // namespace brenzo::core
