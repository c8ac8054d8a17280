// Python classes of the session and calendar family: day-based session
// measures, calendar profiles, the seasonal z-score, the turn-of-month
// return, and the opening range and initial balance.
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "core/indicators/sessions/average_daily_range.hpp"
#include "core/indicators/sessions/day_of_week_profile.hpp"
#include "core/indicators/sessions/initial_balance.hpp"
#include "core/indicators/sessions/intraday_volatility_profile.hpp"
#include "core/indicators/sessions/opening_range.hpp"
#include "core/indicators/sessions/overnight_gap.hpp"
#include "core/indicators/sessions/overnight_intraday_return.hpp"
#include "core/indicators/sessions/seasonal_z_score.hpp"
#include "core/indicators/sessions/session_high_low.hpp"
#include "core/indicators/sessions/session_range.hpp"
#include "core/indicators/sessions/session_vwap.hpp"
#include "core/indicators/sessions/time_of_day_return_profile.hpp"
#include "core/indicators/sessions/turn_of_month.hpp"
#include "core/indicators/sessions/volume_by_time_profile.hpp"
#include "core/traits.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// Timestamped candles: update(candle), batch over the six columns with an
// integer timestamp column; every row is checked before the first step, so a
// failing batch leaves the object as it was.
struct TimedCandles {
    using Inputs = Candles<"open", "high", "low", "close", "volume", "timestamp">;
};

constexpr auto offset_getter =
    std::tuple{Getter{"utc_offset_minutes", [](const auto& s) { return s.utc_offset_minutes(); }}};
constexpr auto params_getter = std::tuple{Getter{"params", [](const auto& s) { return s.params(); }}};

// The calendar profiles answer k = their slot count values per candle, a
// width the object fixes at construction: update gives an array('d') (None
// while nothing is answered) and batch a Matrix (n, k) with a NaN row where
// update gives None.
constexpr auto slot_width = [](const auto& s) -> std::size_t { return s.slots(); };

// The classes whose one parameter is the offset, and those with a count
// before it.
struct OffsetOnly : TimedCandles {
    using Params = py::Params<i32>;
};
struct CountAndOffset : TimedCandles {
    using Params = py::Params<usize, i32>;
};

}  // namespace

// ---- returns split at the local day boundary ----

struct OvernightGapClass : OffsetOnly {
    using State = core::OvernightGap;
    static constexpr Options options{
        .signature = "OvernightGap(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
    };
};
BRENZO_CLASS(OvernightGapClass)

struct OvernightIntradayReturnClass : OffsetOnly {
    using State = core::OvernightIntradayReturn;
    static constexpr Options options{
        .signature = "OvernightIntradayReturn(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
    };
};
BRENZO_CLASS(OvernightIntradayReturnClass)

// ---- session levels ----

struct SessionHighLowClass : OffsetOnly {
    using State = core::SessionHighLow;
    static constexpr Options options{
        .signature = "SessionHighLow(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
    };
};
BRENZO_CLASS(SessionHighLowClass)

struct SessionVwapClass : OffsetOnly {
    using State = core::SessionVwap;
    static constexpr Options options{
        .signature = "SessionVwap(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
    };
};
BRENZO_CLASS(SessionVwapClass)

struct SessionRangeClass : OffsetOnly {
    using State = core::SessionRange;
    static constexpr Options options{
        .signature = "SessionRange(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
    };
};
BRENZO_CLASS(SessionRangeClass)

struct AverageDailyRangeClass : CountAndOffset {
    using State = core::AverageDailyRange;
    static constexpr Options options{
        .signature = "AverageDailyRange(period=14, utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = params_getter,
    };
};
BRENZO_CLASS(AverageDailyRangeClass)

// ---- calendar profiles ----

struct TimeOfDayReturnProfileClass : CountAndOffset {
    using State = core::TimeOfDayReturnProfile;
    static constexpr Options options{
        .signature = "TimeOfDayReturnProfile(buckets=24, utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = params_getter,
        .width_of = slot_width,
    };
};
BRENZO_CLASS(TimeOfDayReturnProfileClass)

struct IntradayVolatilityProfileClass : CountAndOffset {
    using State = core::IntradayVolatilityProfile;
    static constexpr Options options{
        .signature = "IntradayVolatilityProfile(buckets=24, utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = params_getter,
        .width_of = slot_width,
    };
};
BRENZO_CLASS(IntradayVolatilityProfileClass)

struct VolumeByTimeProfileClass : CountAndOffset {
    using State = core::VolumeByTimeProfile;
    static constexpr Options options{
        .signature = "VolumeByTimeProfile(buckets=24, utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = params_getter,
        .width_of = slot_width,
    };
};
BRENZO_CLASS(VolumeByTimeProfileClass)

struct DayOfWeekProfileClass : OffsetOnly {
    using State = core::DayOfWeekProfile;
    static constexpr Options options{
        .signature = "DayOfWeekProfile(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
        .width_of = slot_width,
    };
};
BRENZO_CLASS(DayOfWeekProfileClass)

// ---- seasonal and turn-of-month returns ----

struct SeasonalZScoreClass : OffsetOnly {
    using State = core::SeasonalZScore;
    static constexpr Options options{
        .signature = "SeasonalZScore(utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = offset_getter,
    };
};
BRENZO_CLASS(SeasonalZScoreClass)

struct TurnOfMonthClass : TimedCandles {
    using State = core::TurnOfMonth;
    using Params = py::Params<u32, u32, i32>;
    static constexpr Options options{
        .signature = "TurnOfMonth(n_first=3, n_last=1, utc_offset_minutes=0)",
        .rows = Rows::CheckedFirst,
        .getters = params_getter,
    };
};
BRENZO_CLASS(TurnOfMonthClass)

// ---- the range of the first candles ----

struct OpeningRangeClass {
    using State = core::OpeningRange;
    using Params = py::Params<usize>;
    using Inputs = Hlc;
    static constexpr Options options{
        .signature = "OpeningRange(period=6)",
        .batch_doc = "Batch over input columns high, low, close. Returns shape `(n, 3)`\n"
            "with columns `[high, low, breakout_distance]`.",
        .getters = period_only<State>,
        .methods = std::tuple{reader("is_locked", &State::is_locked)},
    };
};
BRENZO_CLASS(OpeningRangeClass)

struct InitialBalanceClass {
    using State = core::InitialBalance;
    using Params = py::Params<usize>;
    using Inputs = Candles<"high", "low">;
    static constexpr Options options{
        .signature = "InitialBalance(period=12)",
        .batch_doc = "Batch over input columns high, low. Returns shape `(n, 2)` with\n"
            "columns `[high, low]`.",
        .getters = period_only<State>,
        .methods = std::tuple{reader("is_locked", &State::is_locked)},
    };
};
BRENZO_CLASS(InitialBalanceClass)

}  // namespace brenzo::py
