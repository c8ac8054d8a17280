/*
 * Covers Renko bricks and range bars together, since both step an anchor by a fixed size and share
 * the same ways to fail. The tests feed closes in sequence, so each expected brick depends on the
 * anchor left by the closes before it. Refusals and failed allocations are followed by a look at
 * the anchor, which must be the one held before the call.
 */
#include "core/indicators/bars/renko_bars.hpp"

#include <cmath>
#include <new>
#include <vector>

#include "check.hpp"
#include "core/indicators/bars/range_bars.hpp"

using namespace brenzo::core;

namespace {
// A refused close fails the check and gives an empty vector; callers test the size before
// indexing, so the && stops them reading past its end.
std::vector<BrickBar> bricks(RenkoBars& r, double x) {
    BarStep<BrickBar> s = r.update(x);
    CHECK(s.ok());
    return s.ok() ? s.value() : std::vector<BrickBar>{};
}
// Exact comparison holds because the boxes and prices used with it are small whole numbers, which
// doubles add without rounding.
bool is(const BrickBar& b, double open, double close, int dir) {
    return b.open == open && b.close == close && b.direction == dir;
}
bool refused_below_spacing(const CoreError& e, const char* what) {
    return e == CoreError::invalid_parameter(what);
}
}  // namespace

TEST(renko_continues_after_one_box_and_turns_after_two) {
    RenkoBars r = RenkoBars::create(1.0).value();
    CHECK(bricks(r, 10.0).empty());
    std::vector<BrickBar> up = bricks(r, 12.5);
    CHECK(up.size() == 2 && is(up[0], 10, 11, 1) && is(up[1], 11, 12, 1));
    // From 12 going up, a turn needs 12 - 2 = 10. The brick opens one box back, at 11, not at the
    // anchor.
    std::vector<BrickBar> turn = bricks(r, 10.0);
    CHECK(turn.size() == 1 && is(turn[0], 11, 10, -1));
    // The anchor is now 10 going down, so turning up needs 12 and 11.9 falls short.
    CHECK(bricks(r, 11.9).empty());
    std::vector<BrickBar> back = bricks(r, 12.0);
    CHECK(back.size() == 1 && is(back[0], 11, 12, 1));
    // A reversal and the continuation bricks after it, from one close.
    std::vector<BrickBar> fall = bricks(r, 7.0);
    // The turn uses two boxes (12 to 10) for one brick, then 9, 8 and 7 take one box each.
    CHECK(fall.size() == 4 && is(fall[0], 11, 10, -1) && is(fall[1], 10, 9, -1) && is(fall[2], 9, 8, -1) &&
          is(fall[3], 8, 7, -1));
    CHECK(*r.anchor == 7.0 && r.direction == -1);
}

TEST(renko_refuses_a_box_below_the_float_spacing) {
    // 1e-300 cannot move 1e6: the bricks towards any close would never end.
    RenkoBars r = RenkoBars::create(1e-300).value();
    BarStep<BrickBar> s = r.update(1e6);
    CHECK(!s.ok() && refused_below_spacing(s.error(), BOX_BELOW_SPACING));
    CHECK(!r.anchor);
    // An anchor the box moves, and a close where it no longer does.
    RenkoBars q = RenkoBars::create(1e-10).value();
    CHECK(bricks(q, 1.0).empty());
    // Near 1e7 doubles are about 1.9e-9 apart, so adding 1e-10 changes nothing there, though it
    // does at 1.0.
    BarStep<BrickBar> far = q.update(1e7);
    CHECK(!far.ok() && refused_below_spacing(far.error(), BOX_BELOW_SPACING));
    CHECK(*q.anchor == 1.0 && q.direction == 0);
}

TEST(renko_refuses_a_stall_between_the_anchor_and_the_close) {
    // A box of half the spacing moves odd mantissas (ties to even) but not
    // even ones: the first brick lands on an even one and the next would stall.
    const double u = std::ldexp(1.0, -52);
    RenkoBars r = RenkoBars::create(u / 2).value();
    CHECK(bricks(r, 1.0 + u).empty());
    BarStep<BrickBar> s = r.update(1.0 + 3 * u);
    CHECK(!s.ok() && refused_below_spacing(s.error(), BOX_BELOW_SPACING));
    // One brick, to 1 + 2u, was already built when the stall showed. update steps a local copy of
    // the anchor and stores it after the last brick, so the error drops that brick and the state
    // stays.
    CHECK(*r.anchor == 1.0 + u && r.direction == 0);
}

TEST(renko_jump_beyond_memory_is_bad_alloc_and_changes_nothing) {
    RenkoBars r = RenkoBars::create(1.0).value();
    CHECK(bricks(r, 0.0).empty());
    bool threw = false;
    try {
        (void)r.update(1e15);  // 1e15 bricks of 24 bytes
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    CHECK(threw);
    CHECK(*r.anchor == 0.0 && r.direction == 0);
    // The builder must still work after the failed jump: the same anchor of 0 gives an ordinary
    // first brick.
    std::vector<BrickBar> one = bricks(r, 1.0);
    CHECK(one.size() == 1 && is(one[0], 0, 1, 1));
}

TEST(range_bars_step_each_way_and_refuse_a_stall) {
    RangeBars r = RangeBars::create(2.0).value();
    CHECK(r.update(10.0).value().empty());
    std::vector<BrickBar> up = r.update(16.5).value();
    CHECK(up.size() == 3 && is(up[0], 10, 12, 1) && is(up[2], 14, 16, 1));
    // One range is enough to turn: 16 - 2 = 14 is reached by 13, while the next line, 12, is not.
    std::vector<BrickBar> down = r.update(13.0).value();
    CHECK(down.size() == 1 && is(down[0], 16, 14, -1));

    RangeBars tiny = RangeBars::create(1e-300).value();
    BarStep<BrickBar> s = tiny.update(1e6);
    CHECK(!s.ok() && refused_below_spacing(s.error(), RANGE_BELOW_SPACING));
    const double u = std::ldexp(1.0, -52);
    RangeBars half = RangeBars::create(u / 2).value();
    CHECK(half.update(1.0 + u).value().empty());
    // The first bar rounds to 1 + 2u, where adding u / 2 ties back to the same even value.
    BarStep<BrickBar> stall = half.update(1.0 + 3 * u);
    CHECK(!stall.ok() && refused_below_spacing(stall.error(), RANGE_BELOW_SPACING));
    CHECK(*half.anchor == 1.0 + u);

    RangeBars big = RangeBars::create(1.0).value();
    CHECK(big.update(0.0).value().empty());
    bool threw = false;
    try {
        (void)big.update(-1e15);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    // The jump here is downward, so the reservation has to cover falling closes as well as rising
    // ones.
    CHECK(threw && *big.anchor == 0.0);
}
