#pragma once
// The units of time spans and periods used by time lines and measurement
// loading: minutes to years, half-years, and the single-month, single
// half-year and all-years periods.
#include <cstdint>

namespace stavix {

enum TTimeRange : uint8_t {
  tiaxrt_minutes, tiaxrt_hours, tiaxrt_days, tiaxrt_months, tiaxrt_years, tiaxrt_halfyears,
  tiaxrt_singlemonth, tiaxrt_singlehalfyear, tiaxrt_allyears
};

}  // namespace stavix
