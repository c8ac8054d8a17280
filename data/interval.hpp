// Kline interval codes: 0 ..= 15, each with the exchange's own name for it.
// Only the text is ever used; nothing computes with an interval as a span and
// nothing parses a text back into a code.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brenzo::data {

enum class Interval : std::uint8_t {
    OneSecond,
    OneMinute,
    ThreeMinutes,
    FiveMinutes,
    FifteenMinutes,
    ThirtyMinutes,
    OneHour,
    TwoHours,
    FourHours,
    SixHours,
    EightHours,
    TwelveHours,
    OneDay,
    ThreeDays,
    OneWeek,
    OneMonth,
};

// Indexed by code. "1m" (minute) and "1M" (month) differ only in case.
inline constexpr std::array<std::string_view, 16> INTERVAL_TEXTS = {
    "1s", "1m", "3m", "5m", "15m", "30m", "1h", "2h", "4h", "6h", "8h", "12h", "1d", "3d", "1w", "1M",
};

// The message for a code of 16 ..= 255; the caller raises it directly.
inline constexpr const char* UNKNOWN_INTERVAL_MESSAGE = "unknown interval code (expected 0..=15)";

// The interval of an 8-bit code, or nullopt for 16 ..= 255.
constexpr std::optional<Interval> interval_from_code(std::uint8_t code) {
    if (code >= INTERVAL_TEXTS.size()) return std::nullopt;
    return static_cast<Interval>(code);
}

constexpr std::uint8_t interval_code(Interval i) { return static_cast<std::uint8_t>(i); }

constexpr std::string_view interval_text(Interval i) { return INTERVAL_TEXTS[interval_code(i)]; }

}  // namespace brenzo::data
