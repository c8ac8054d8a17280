// The check the module's initialisation runs on what the build registered:
// a class registered twice, built but left out of the order, or listed but
// never built, is a fault.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "check.hpp"
#include "frame/registration.hpp"

using brenzo::py::REGISTRATION_ORDER;
using brenzo::py::registration_faults;

namespace {

bool names(const std::vector<std::string>& faults, const std::string& fault) {
    return std::find(faults.begin(), faults.end(), fault) != faults.end();
}

}  // namespace

TEST(registration_of_listed_classes_is_sound) {
    const char* order[] = {"SMA", "EMA", "fetch_binance_klines", "M2Measure"};
    CHECK(registration_faults({"SMA", "EMA", "fetch_binance_klines", "M2Measure"}, {}, order, std::size(order)).empty());
    CHECK(registration_faults({}, {}, order, 0).empty());
}

TEST(registration_refuses_a_class_registered_twice) {
    const char* order[] = {"SMA", "EMA"};
    const auto faults = registration_faults({"SMA", "EMA"}, {"EMA"}, order, std::size(order));
    CHECK(faults.size() == 1);
    CHECK(names(faults, "EMA (registered twice)"));
}

TEST(registration_refuses_a_class_missing_from_the_order) {
    const char* order[] = {"SMA"};
    const auto faults = registration_faults({"SMA", "SMAX", "Unlisted"}, {}, order, std::size(order));
    CHECK(faults.size() == 2);
    CHECK(names(faults, "SMAX (not in the registration order)"));
    CHECK(names(faults, "Unlisted (not in the registration order)"));
}

TEST(registration_refuses_a_listed_name_never_built) {
    // The module's own order: every name but the two left unbuilt is built.
    std::vector<std::string> built(std::begin(REGISTRATION_ORDER), std::end(REGISTRATION_ORDER));
    built.erase(std::find(built.begin(), built.end(), "KAMA"));
    built.erase(std::find(built.begin(), built.end(), "fetch_binance_klines"));
    const auto faults = registration_faults(built, {});
    CHECK(faults.size() == 2);
    CHECK(names(faults, "KAMA (listed but never built)"));
    CHECK(names(faults, "fetch_binance_klines (listed but never built)"));
    // A name built twice over an order missing another reports both.
    const char* order[] = {"SMA", "EMA", "WMA"};
    const auto both = registration_faults({"SMA", "EMA"}, {"EMA"}, order, std::size(order));
    CHECK(both.size() == 2);
    CHECK(names(both, "EMA (registered twice)") && names(both, "WMA (listed but never built)"));
}

TEST(registration_refuses_an_order_listing_a_name_twice) {
    const char* order[] = {"Matrix", "SMA", "EMA", "SMA"};
    const auto faults = registration_faults({"Matrix", "SMA", "EMA"}, {}, order, std::size(order));
    CHECK(faults.size() == 1);
    CHECK(names(faults, "SMA (listed twice in the order)"));
}

TEST(registration_order_is_the_modules) {
    // What the order holds whatever classes are added: every name once, the
    // first five, and the module function directly between BinanceFeed and
    // Doji. A new class is appended at the end; the import itself refuses a
    // class built but not listed, or listed but not built.
    const std::vector<std::string> order(std::begin(REGISTRATION_ORDER), std::end(REGISTRATION_ORDER));
    CHECK(registration_faults(order, {}).empty());
    const std::vector<std::string> head = {"Matrix", "SMA", "EMA", "WMA", "RSI"};
    CHECK(order.size() >= head.size() && std::equal(head.begin(), head.end(), order.begin()));
    const std::vector<std::string> feed = {"BinanceFeed", "fetch_binance_klines", "Doji"};
    CHECK(std::search(order.begin(), order.end(), feed.begin(), feed.end()) != order.end());
    // One module function; every other entry is a class (capitalised).
    const auto functions = std::count_if(order.begin(), order.end(), [](const std::string& n) {
        return !n.empty() && n[0] >= 'a' && n[0] <= 'z';
    });
    CHECK_EQ(functions, std::ptrdiff_t{1});
}
