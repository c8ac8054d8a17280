// The check the module's initialisation runs on what the build registered:
// a class registered twice, or built but left out of the order, is a fault.
#include <algorithm>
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
    CHECK(registration_faults({"SMA", "EMA", "fetch_binance_klines", "M2Measure"}, {}).empty());
    CHECK(registration_faults({}, {}).empty());
}

TEST(registration_refuses_a_class_registered_twice) {
    const auto faults = registration_faults({"SMA", "EMA"}, {"EMA"});
    CHECK(faults.size() == 1);
    CHECK(names(faults, "EMA (registered twice)"));
}

TEST(registration_refuses_a_class_missing_from_the_order) {
    const auto faults = registration_faults({"SMA", "SMAX", "Unlisted"}, {});
    CHECK(faults.size() == 2);
    CHECK(names(faults, "SMAX (not in the registration order)"));
    CHECK(names(faults, "Unlisted (not in the registration order)"));
}

TEST(registration_refuses_an_order_listing_a_name_twice) {
    const char* order[] = {"Matrix", "SMA", "EMA", "SMA"};
    const auto faults = registration_faults({"SMA"}, {}, order, std::size(order));
    CHECK(faults.size() == 1);
    CHECK(names(faults, "SMA (listed twice in the order)"));
}

TEST(registration_order_is_the_modules) {
    // 519 classes and the module function, each once.
    CHECK(std::size(REGISTRATION_ORDER) == 520);
    const std::vector<std::string> order(std::begin(REGISTRATION_ORDER), std::end(REGISTRATION_ORDER));
    CHECK(registration_faults(order, {}).empty());
    CHECK(order[0] == "Matrix" && order[1] == "SMA" && order[2] == "EMA" && order[3] == "WMA" && order[4] == "RSI");
    CHECK(order[257] == "BinanceFeed" && order[258] == "fetch_binance_klines" && order[259] == "Doji");
    CHECK(order[519] == "M2Measure");
}
