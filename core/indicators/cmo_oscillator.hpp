// The CMO indicator: one CmoState behind the class.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cmo.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Both update and batch work on the one state s, so a batch goes on from whatever earlier updates
// left there.
struct Cmo {
    CmoState s;

    static Result<Cmo> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Cmo{CmoState(period)};
    }
    std::optional<double> update(double x) { return cmo_step(s, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        default_batch_loop(*this, in, n, out, out_n);
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    // A window of period price changes needs one more price than changes: period 14 takes 15
    // inputs.
    std::size_t warmup_period() const { return s.period + 1; }
    std::size_t period() const { return s.period; }
    std::optional<double> value() const { return s.last; }
};

}  // namespace brenzo::core
