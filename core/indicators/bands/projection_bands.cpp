/*
 * Passes each candle's high and low to the shared projection state and lists its result as upper,
 * middle, lower; an error from building that state is handed on unchanged.
 */
#include "core/indicators/bands/projection_bands.hpp"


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


}  // namespace brenzo::core
