#include "data/net/fifo_slots.hpp"

#include <optional>

#include "check.hpp"

using brenzo::live::FifoSlots;

TEST(fifo_slots_go_to_the_waiters_in_the_order_they_asked) {
    FifoSlots<int> slots(2);
    CHECK(slots.enter(1));
    CHECK(slots.enter(2));
    for (int job : {3, 4, 5}) CHECK(!slots.enter(job));
    CHECK(slots.running() == 2 && slots.waiting() == 3);
    // Each freed slot goes to the head of the line and stays taken.
    CHECK(slots.pass_on() == std::optional<int>(3));
    CHECK(slots.pass_on() == std::optional<int>(4));
    CHECK(slots.running() == 2 && slots.waiting() == 1);
    // One who asks now queues behind the one still waiting, though slots were freed meanwhile.
    CHECK(!slots.enter(6));
    CHECK(slots.pass_on() == std::optional<int>(5));
    CHECK(slots.pass_on() == std::optional<int>(6));
    // Nobody waits: the slots are freed, one by one.
    CHECK(slots.pass_on() == std::nullopt);
    CHECK(slots.running() == 1);
    CHECK(slots.pass_on() == std::nullopt);
    CHECK(slots.running() == 0 && slots.waiting() == 0);
    CHECK(slots.enter(7));
}

TEST(fifo_slots_a_waiter_that_leaves_loses_nothing_for_the_others) {
    FifoSlots<int> slots(1);
    CHECK(slots.enter(1));
    for (int job : {2, 3, 4}) CHECK(!slots.enter(job));
    // The head leaves: the slot freed next goes to the one behind it.
    CHECK(slots.leave(2));
    CHECK(!slots.leave(2));
    CHECK(slots.pass_on() == std::optional<int>(3));
    // A holder of a slot, or a stranger, is not in line.
    CHECK(!slots.leave(3));
    CHECK(!slots.leave(9));
    CHECK(slots.leave(4));
    CHECK(slots.running() == 1 && slots.waiting() == 0);
    CHECK(slots.pass_on() == std::nullopt);
    CHECK(slots.running() == 0);
}

TEST(fifo_slots_clear_leaves_every_slot_free) {
    FifoSlots<int> slots(2);
    CHECK(slots.enter(1));
    CHECK(slots.enter(2));
    CHECK(!slots.enter(3));
    slots.clear();
    CHECK(slots.running() == 0 && slots.waiting() == 0);
    CHECK(slots.enter(4));
    CHECK(slots.enter(5));
    CHECK(!slots.enter(6));
}
