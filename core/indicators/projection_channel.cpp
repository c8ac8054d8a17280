#include "core/indicators/projection_channel.hpp"

#include "core/indicators/band_batch.hpp"

namespace brenzo::core {

Result<ProjectionChannel> ProjectionChannel::create(std::size_t period) {
    Result<ProjectionState> s = projection_state_new(period);
    if (!s) return s.error();
    return ProjectionChannel{std::move(s).value()};
}

std::optional<std::array<double, 3>> ProjectionChannel::update(const Candle& c) {
    auto b = projection_bands_step(s, c.high, c.low);
    if (!b) return std::nullopt;
    return std::array<double, 3>{b->upper, b->middle, b->lower};
}

Status ProjectionChannel::batch(const std::array<std::span<const double>, 2>& cols, double* out,
                                std::size_t out_len) {
    // A row built from a high and a low is judged by exactly the finiteness
    // and high >= low rules.
    return candle_band_rows<3>(hl_columns(cols), out, out_len, [&](const Candle& c) { return update(c); });
}

}  // namespace brenzo::core
