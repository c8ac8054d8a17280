// IntradayVolatilityProfile: the sample standard deviation of the close-to-close
// returns of each of `buckets` equal parts of the local day.
#pragma once
#include "core/indicators/sessions/calendar_profile.hpp"

namespace brenzo::core {

using IntradayVolatilityProfile = CalendarProfile<DeviationSlots, ProfileSample::Return, ProfileSlot::TimeOfDay>;

}  // namespace brenzo::core
