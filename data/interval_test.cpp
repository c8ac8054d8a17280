/*
 * Walks the codes 0 to 15 from code to interval to text and back to the code, then checks that
 * sample codes from 16 up to 255 give no interval.
 */
#include "data/interval.hpp"

#include <string_view>

#include "check.hpp"

using namespace brenzo::data;

TEST(interval_codes_and_texts) {
    // Written out again rather than read from INTERVAL_TEXTS, so a changed or swapped table entry
    // fails.
    const std::string_view texts[] = {"1s", "1m", "3m", "5m", "15m", "30m", "1h", "2h",
                                      "4h", "6h", "8h", "12h", "1d", "3d", "1w", "1M"};
    for (int code = 0; code < 16; ++code) {
        const auto i = interval_from_code(static_cast<std::uint8_t>(code));
        CHECK(i.has_value());
        if (i) {
            CHECK(interval_text(*i) == texts[code]);
            CHECK_EQ(int(interval_code(*i)), code);
        }
    }
    CHECK(interval_text(Interval::OneMinute) == "1m");
    CHECK(interval_text(Interval::OneMonth) == "1M");
    for (int code : {16, 17, 200, 255}) CHECK(!interval_from_code(static_cast<std::uint8_t>(code)));
    CHECK(std::string_view(UNKNOWN_INTERVAL_MESSAGE) == "unknown interval code (expected 0..=15)");
}
