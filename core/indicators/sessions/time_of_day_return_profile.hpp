// TimeOfDayReturnProfile: the mean close-to-close return of each of `buckets` equal parts of
// the local day.
#pragma once
#include "core/indicators/sessions/calendar_profile.hpp"

namespace brenzo::core {

using TimeOfDayReturnProfile = CalendarProfile<MeanSlots, ProfileSample::Return, ProfileSlot::TimeOfDay>;

}  // namespace brenzo::core
