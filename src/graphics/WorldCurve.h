#pragma once
// The world system as the chart world through which tables calculate their
// curve points.
#include "graphics/World.h"
#include "model/TS_Table.h"

namespace stavix {

// World positions to device positions of a world system (rounded as the
// system rounds).
class TWO_CurveWorld final : public TCurveWorld {
 public:
  explicit TWO_CurveWorld(const TWO_System& world) : world_(world) {}
  double ConWX(double x) const override { return world_.ConWX(x); }
  double ConWY(double y) const override { return world_.ConWY(y); }

 private:
  const TWO_System& world_;
};

}  // namespace stavix
