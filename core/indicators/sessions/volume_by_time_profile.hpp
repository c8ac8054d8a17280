// VolumeByTimeProfile: the mean candle volume of each of `buckets` equal parts
// of the local day; it answers from the first candle on.
#pragma once
#include "core/indicators/sessions/calendar_profile.hpp"

namespace brenzo::core {

using VolumeByTimeProfile = CalendarProfile<MeanSlots, ProfileSample::Volume, ProfileSlot::TimeOfDay>;

}  // namespace brenzo::core
