// A minimal test harness for the C++ core: TEST(name) { CHECK(...); }.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace brenzo::testing {

// Collects test functions before main runs and gives them macros for reporting failed comparisons.
// TEST defines a static Registrar beside each test function, and its constructor pushes the name
// and function pointer into the shared list behind registry(). That happens during static
// initialization, so registry() must already work then. The CHECK macros call fail with the file,
// line and expression text when a comparison does not hold.
struct Case {
    const char* name;
    void (*fn)();
};
std::vector<Case>& registry();
void fail(const char* file, int line, const std::string& what);

struct Registrar {
    Registrar(const char* name, void (*fn)()) { registry().push_back({name, fn}); }
};

// Stricter than ==, since 0.0 and -0.0 differ, yet a NaN matches a NaN of identical bits.
inline bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Distance in units in the last place between two finite doubles.
inline std::uint64_t ulp_distance(double a, double b) {
    auto key = [](double x) {
        std::int64_t i = std::bit_cast<std::int64_t>(x);
        // Negative doubles grow in magnitude as their bits count up, so they are mirrored below
        // zero. Thus -0.0 maps to 0 like 0.0, and -5e-324 to -1, two steps from 5e-324.
        return i < 0 ? INT64_MIN - i : i;
    };
    std::int64_t ka = key(a), kb = key(b);
    return ka > kb ? std::uint64_t(ka - kb) : std::uint64_t(kb - ka);
}

}  // namespace brenzo::testing

#define BRZ_CAT2(a, b) a##b
#define BRZ_CAT(a, b) BRZ_CAT2(a, b)
// The forward declaration lets the registrar take the address before the body that follows the
// macro.
#define TEST(name)                                                                          \
    static void name();                                                                     \
    static ::brenzo::testing::Registrar BRZ_CAT(reg_, name)(#name, &name);                  \
    static void name()

#define CHECK(cond)                                                                         \
    do {                                                                                    \
        if (!(cond)) ::brenzo::testing::fail(__FILE__, __LINE__, #cond);                    \
    } while (0)
// Evaluates each operand once; a NaN operand fails because it never equals itself.
#define CHECK_EQ(a, b)                                                                      \
    do {                                                                                    \
        auto _va = (a);                                                                     \
        auto _vb = (b);                                                                     \
        if (!(_va == _vb)) ::brenzo::testing::fail(__FILE__, __LINE__, #a " == " #b);       \
    } while (0)
#define CHECK_BITS(a, b)                                                                    \
    do {                                                                                    \
        if (!::brenzo::testing::same_bits((a), (b)))                                        \
            ::brenzo::testing::fail(__FILE__, __LINE__,                                     \
                                    std::string(#a " bit-equal " #b ": ") +                 \
                                        std::to_string(a) + " vs " + std::to_string(b));    \
    } while (0)
