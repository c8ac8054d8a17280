/*
 * Checks the period and multiplier before any state is built, so a rejected pair returns the error
 * and no bands object.
 */
#include "core/indicators/bands/bollinger_bands.hpp"

#include <cmath>

#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/bands/bollinger_state.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<BollingerBands> BollingerBands::create(std::size_t period, double multiplier) {
    if (Status e = check_bollinger(period, multiplier)) return *e;
    return BollingerBands{BollingerState(period, multiplier)};
}

}  // namespace brenzo::core
