// States of a linear recursion that fade on a halt, held times a power of two.
//
// On steps that feed them nothing, the values of a chain of exponential
// averages or of a filter ringing down shrink towards 0 together, and an
// answer that reads only their ratios (a quotient of two averages, a
// correlation or a range position of filtered values) is the same for the
// values times any factor. Times a power of two, arithmetic on normal
// numbers gives the same bits; in the subnormal range it does not, and the
// ratios lose their bits. So a class whose values fade below its floor on
// such a step lifts them all by a power of two (the largest into [1, 2)),
// noting the exponent, and answers from the lifted values what the exact ones
// give; before a step that feeds them again it puts them back as they truly
// are (rounded into the subnormal range, or to 0, as they had become).
// Nothing is lifted on a history whose values stay above the floor, so its
// answers keep their bits.
//
// `each(f)` calls f(v) on a reference to every value of the state that is
// lifted (and on nothing else).
#pragma once
#include <cmath>
#include <cstdint>

namespace brenzo::core {

struct FadeLift {
    std::int64_t exponent = 0;  // the held values are the true ones times 2^exponent

    bool lifted() const { return exponent != 0; }
    // Lifts the values when the largest is below `below` (and not 0).
    template <class Each>
    void lift_all(Each&& each, double below = 1.0) {
        double largest = 0.0;
        each([&](double& v) { largest = std::fmax(largest, std::fabs(v)); });
        if (!(largest < below && largest > 0.0)) return;
        const int by = -std::ilogb(largest);
        each([&](double& v) { v = std::ldexp(v, by); });
        exponent += by;
    }
    // Puts the values back as they truly are; the lift is over.
    template <class Each>
    void drop_all(Each&& each) {
        // Below 2^-2200 every finite double is 0.
        const int e = exponent > 2200 ? 2200 : static_cast<int>(exponent);
        each([&](double& v) { v = std::ldexp(v, -e); });
        exponent = 0;
    }
    // The same for values named one by one.
    template <class... D>
    void lift(D&... v) {
        lift_all([&](auto&& f) { (f(v), ...); });
    }
    template <class... D>
    void drop(D&... v) {
        drop_all([&](auto&& f) { (f(v), ...); });
    }
    void reset() { exponent = 0; }
};

}  // namespace brenzo::core
