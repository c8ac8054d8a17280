// New highs minus new lows of the tick.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

struct NewHighsNewLows : BreadthFigure<NewHighsNewLows> {
    static double figure(const CrossSection& x) { return as_float(x.new_highs) - as_float(x.new_lows); }
};

}  // namespace brenzo::core
