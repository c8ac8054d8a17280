// VolumeWeightedSr: support and resistance of the last `period` bars as the
// volume-weighted means of their lows and of their highs, or the plain means
// when the window carries no volume. The sums run incrementally and are
// recomputed exactly from the window every `period` updates, and at once
// where a spike leaves one of them (spike_left, core/blocks/spike.hpp).
//
// Whether the window carries volume is decided by counting its bars of
// positive volume, not from the running volume sum: after the volume has
// left the window that sum can keep a rounding residue (some 1e-17), which
// would otherwise be divided into the residues of the weighted sums.
//
// A window of one low (or one high) answers it, weighted or plain: the
// rounded sums need not divide back to it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/blocks/spike.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct VolumeWeightedSr {
    Ring<double> highs, lows, volumes;
    double high_volume_sum = 0.0, low_volume_sum = 0.0, volume_sum = 0.0, high_sum = 0.0, low_sum = 0.0;
    std::size_t since_rebuild = 0;
    std::size_t with_volume = 0;  // bars of the window with volume > 0
    std::size_t period = 1;
    LevelRun equal_highs, equal_lows;  // the equal prices in a row ending with the newest

    static Result<VolumeWeightedSr> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        VolumeWeightedSr s;
        s.highs = Ring<double>(period);
        s.lows = Ring<double>(period);
        s.volumes = Ring<double>(period);
        s.period = period;
        return s;
    }

    std::optional<std::array<double, 2>> update(const Candle& c) { return step(c.high, c.low, c.volume); }
    // Columns high, low, volume of equal length, two values a row; stops at
    // the first invalid row with its error, after the rows before it. A
    // block the vector pass vouches for (valid rows, no high and no low
    // equal to the one before) leaves the runs of equal prices out of its
    // rows.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(2 * n, out_len);
        const double *h = cols[0].data(), *l = cols[1].data(), *v = cols[2].data();
        constexpr std::size_t BLOCK = 2048;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            if (plain_high_low_volume_block(h + from, l + from, v + from, to - from, equal_highs.last,
                                            equal_lows.last)) {
                VolumeWeightedSr t = std::move(*this);  // a local stays in registers
                for (std::size_t i = from; i < to; ++i) put_answer(out + 2 * i, t.step<false>(h[i], l[i], v[i]));
                t.equal_highs = LevelRun{h[to - 1], 1};
                t.equal_lows = LevelRun{l[to - 1], 1};
                *this = std::move(t);
                continue;
            }
            VolumeWeightedSr t = std::move(*this);
            for (std::size_t i = from; i < to; ++i) {
                if (Status e = candle_check(l[i], h[i], l[i], l[i], v[i])) [[unlikely]] {
                    *this = std::move(t);
                    return e;
                }
                put_answer(out + 2 * i, t.step(h[i], l[i], v[i]));
            }
            *this = std::move(t);
        }
        return std::nullopt;
    }
    // With `runs` false the runs of equal prices are left as they are and
    // the row answers as the end of runs of one: for a high and a low that
    // are not the ones before (the caller sets the runs after such rows).
    template <bool runs = true>
    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double high, double low, double volume) {
        const Candle c{low, high, low, low, volume, 0};
        bool spike_volume = false, spike_price = false;
        if (highs.full()) {
            const double h = highs.replace_front(c.high), l = lows.replace_front(c.low),
                         v = volumes.replace_front(c.volume);
            high_volume_sum -= h * v;
            low_volume_sum -= l * v;
            volume_sum -= v;
            high_sum -= h;
            low_sum -= l;
            with_volume -= v > 0.0;
            // Sums of finite values are never NaN (an overflow leaves them
            // infinite); the weighted ones may be, their terms overflowing.
            spike_volume = spike_left(h * v, high_volume_sum) | spike_left(l * v, low_volume_sum) |
                           spike_left_finite(v, volume_sum);
            spike_price = spike_left_finite(h, high_sum) | spike_left_finite(l, low_sum);
        } else {
            highs.push_back(c.high);
            lows.push_back(c.low);
            volumes.push_back(c.volume);
        }
        volume_sum += c.volume;
        high_volume_sum += c.volume * c.high;
        low_volume_sum += c.volume * c.low;
        high_sum += c.high;
        low_sum += c.low;
        with_volume += c.volume > 0.0;
        const bool flat_high = (runs ? equal_highs.take(c.high) : 1) >= period;
        const bool flat_low = (runs ? equal_lows.take(c.low) : 1) >= period;
        if (++since_rebuild == period) {
            rebuild();
            since_rebuild = 0;
        } else if (spike_volume | spike_price) [[unlikely]] {
            // Only the sums a spike has left: the others keep their bits.
            resum(spike_volume, spike_price);
        }
        if (!highs.full()) return std::nullopt;
        // Volume in the window always sums to a positive value exactly; a
        // running sum that has drifted to zero or below is summed again.
        if (with_volume > 0 && !(volume_sum > 0.0)) rebuild();
        double support, resistance;
        if (with_volume > 0 && volume_sum > 0.0) {
            support = low_volume_sum / volume_sum;
            resistance = high_volume_sum / volume_sum;
        } else {
            const double n = static_cast<double>(period);
            support = low_sum / n;
            resistance = high_sum / n;
        }
        return std::array{flat_low ? c.low : support, flat_high ? c.high : resistance};
    }
    void reset() {
        highs.clear();
        lows.clear();
        volumes.clear();
        high_volume_sum = low_volume_sum = volume_sum = high_sum = low_sum = 0.0;
        since_rebuild = 0;
        with_volume = 0;
        equal_highs.reset();
        equal_lows.reset();
    }
    bool is_ready() const { return highs.full(); }
    std::size_t warmup_period() const { return period; }

private:
    // The volume-weighted sums and the volume sum (`volume`), the plain
    // price sums (`price`) over the window, oldest first, from zero.
    void resum(bool volume, bool price) {
        double hv = 0.0, lv = 0.0, vs = 0.0, hs = 0.0, ls = 0.0;
        for (std::size_t i = 0; i < highs.size(); ++i) {
            const double h = highs[i], l = lows[i], v = volumes[i];
            hv += h * v;
            lv += l * v;
            vs += v;
            hs += h;
            ls += l;
        }
        if (volume) {
            high_volume_sum = hv;
            low_volume_sum = lv;
            volume_sum = vs;
        }
        if (price) {
            high_sum = hs;
            low_sum = ls;
        }
    }
    // The five sums over the window, oldest first, from zero.
    void rebuild() { resum(true, true); }
};

}  // namespace brenzo::core
