#pragma once
// What other elements of a graphic group read of the group's well column
// (element kind SLOT_EAusbau): its horizontal scale, the widening of its
// borehole and the lengths of its pipe sequences. The well column of the
// borehole logs implements it; the variable text reads it through here.
#include <cstdint>
#include <vector>

namespace stavix {

class IGraphicElementGroup;
class TLTO_CalculatedLocTypeVars;

class IWellElementValues {
 public:
  virtual ~IWellElementValues() = default;
  // The horizontal scale in tenths (10: diameters drawn as they are).
  virtual uint16_t WellHorizontalScale() const = 0;
  // The widening of the borehole in percent.
  virtual int16_t WellBoreHolePercent() const = 0;
  // The width factor 1 + percent / 100.
  virtual double WellWidthFactor() const = 0;
  // The lengths of pipe sequences 1 to 9 (m); empty when the well has no pipes.
  virtual std::vector<double> WellPipeSequenceLengths() const = 0;
};

// The calculated variables of the group's well column (its first member of
// kind SLOT_EAusbau): 4 "1:" and its horizontal scale, 5 the widening of its
// borehole in percent, 6 its width factor with two decimals and, when it has
// pipes, 24 to 32 the lengths of pipe sequences 1 to 9 with two decimals.
// Nothing without such a member.
void AddWellElementVars(const IGraphicElementGroup* Group, TLTO_CalculatedLocTypeVars& Vars);

}  // namespace stavix
