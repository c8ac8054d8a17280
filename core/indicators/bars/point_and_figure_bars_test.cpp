/*
 * Drives point-and-figure columns through a rise, a reversal down and a reversal up, then through
 * box sizes that cannot give a usable level. Closes go in through update, and the fields are read
 * directly to see what the unfinished column holds.
 */
#include "core/indicators/bars/point_and_figure_bars.hpp"

#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
std::vector<PointFigureColumn> cols(PointAndFigureBars& p, double x) {
    BarStep<PointFigureColumn> s = p.update(x);
    CHECK(s.ok());
    return s.ok() ? s.value() : std::vector<PointFigureColumn>{};
}
}  // namespace

TEST(point_figure_columns_reverse_after_reversal_boxes) {
    PointAndFigureBars p = PointAndFigureBars::create(1.0, 3).value();
    CHECK(cols(p, 100.4).empty());
    CHECK(cols(p, 101.2).empty());
    CHECK(cols(p, 105.7).empty());
    // 102.9 snaps to 102, which is 105 - 3 boxes, so the rising column ends. The new one starts a
    // box below the old high, at 104.
    std::vector<PointFigureColumn> a = cols(p, 102.9);
    CHECK(a.size() == 1 && a[0].direction == 1 && a[0].high == 105.0 && a[0].low == 100.0);
    CHECK(p.direction == -1 && p.high == 104.0 && p.low == 102.0);
    CHECK(cols(p, 102.0).empty());
    // 104.5 snaps to 104, one box short of the 102 + 3 needed to turn.
    CHECK(cols(p, 104.5).empty());
    std::vector<PointFigureColumn> b = cols(p, 105.0);
    CHECK(b.size() == 1 && b[0].direction == -1 && b[0].high == 104.0 && b[0].low == 102.0);
    CHECK(p.direction == 1 && p.low == 103.0 && p.high == 105.0);
}

TEST(point_figure_refuses_box_levels_out_of_scale) {
    struct Case {
        double box, close;
        const char* message;
    };
    const Case cases[] = {
        {5e-324, 1.0, BOX_BELOW_SPACING},        // close / box overflows
        {1e-300, 1e6, BOX_BELOW_SPACING},        // finite level the box cannot move
        {1e308, -1.7e308, BOX_LEVEL_OVERFLOW},   // floor(-1.7) * 1e308 overflows
    };
    for (const Case& c : cases) {
        PointAndFigureBars p = PointAndFigureBars::create(c.box, 3).value();
        BarStep<PointFigureColumn> s = p.update(c.close);
        CHECK(!s.ok() && s.error() == CoreError::invalid_parameter(c.message));
        // A refused first close must not start the chart, or later columns would grow from a level
        // of 0.0.
        CHECK(!p.started && p.high == 0.0 && p.low == 0.0);
    }
    // The same box at a price it fits starts the chart.
    PointAndFigureBars p = PointAndFigureBars::create(1e-300, 3).value();
    // 1e-290 is about 1e10 boxes, well within double precision, so one box still moves it.
    CHECK(cols(p, 1e-290).empty() && p.started);
}
