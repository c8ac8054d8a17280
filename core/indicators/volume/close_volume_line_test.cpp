#include "core/indicators/volume/close_volume_line.hpp"

#include <vector>

#include "check.hpp"
#include "core/indicators/volume/obv.hpp"
#include "core/indicators/volume/volume_price_trend.hpp"

using namespace brenzo::core;

namespace {
template <class Line>
std::vector<double> run(Line& line, const std::vector<double>& closes, const std::vector<double>& volumes) {
    std::vector<double> out;
    for (std::size_t i = 0; i < closes.size(); ++i) out.push_back(line.step(closes[i], volumes[i]));
    return out;
}
}  // namespace

TEST(obv_counts_up_and_down_closes_after_the_first) {
    Obv o = Obv::create().value();
    CHECK(!o.value() && !o.is_ready() && o.warmup_period() == 1);
    CHECK((run(o, {10, 11, 11, 10}, {100, 50, 70, 20}) == std::vector<double>{0, 50, 50, 30}));
    CHECK(o.value() && *o.value() == 30.0);
    o.reset();
    CHECK(!o.value() && !o.is_ready());
    CHECK_BITS(o.step(5.0, 1.0), 0.0);  // the first bar after reset is not counted
}

TEST(volume_price_trend_weights_the_relative_change) {
    VolumePriceTrend v = VolumePriceTrend::create().value();
    CHECK((run(v, {10, 11}, {100, 100}) == std::vector<double>{0, 10}));
    // A previous close of zero gives the ratio 0; a negative one flips its sign.
    // (-2.5 - 5) / 5 = -1.5; (-5 - -2.5) / -2.5 = +1.0 although the close fell.
    CHECK((run(v, {0, 5, -2.5, -5}, {50, 50, 10, 10}) == std::vector<double>{-40, -40, -55, -45}));
}
