#pragma once
// Rounding of drawing coordinates: to the nearest integer with an exact half
// to the even neighbour (2.5 gives 2, 3.5 gives 4), saturated to the 32-bit
// range (NaN gives 0).
#include <cmath>
#include <cstdint>
#include <limits>

namespace stavix {

// Rounded as a real, not saturated (NaN and infinities unchanged).
inline double RoundHalfEvenReal(double v) {
  if (!std::isfinite(v)) return v;
  // Independent of the thread's floating-point rounding mode.
  double r = std::floor(v);
  const double diff = v - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

// Rounded to a 32-bit integer.
inline int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  const double r = RoundHalfEvenReal(v);
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

// The sum of two coordinates saturated to the 32-bit range: a position and a
// width read from a file may each be anywhere in it.
inline int32_t AddSaturated(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) + int64_t(b);
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(s);
}

}  // namespace stavix
