// DayOfWeekProfile: the mean close-to-close return of each local weekday, Monday first.
#pragma once
#include "core/indicators/sessions/calendar_profile.hpp"

namespace brenzo::core {

using DayOfWeekProfile = CalendarProfile<MeanSlots, ProfileSample::Return, ProfileSlot::Weekday>;

}  // namespace brenzo::core
