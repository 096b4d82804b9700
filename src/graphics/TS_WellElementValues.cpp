/*
 * Turns the scale, borehole widening and pipe lengths of a graphic group's well column into
 * numbered text variables, which one forward scan of the members appends to the caller's list.
 */
#include "graphics/TS_WellElementValues.h"

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

void AddWellElementVars(const IGraphicElementGroup* Group, TLTO_CalculatedLocTypeVars& Vars) {
  if (!Group) return;
  auto add = [&Vars](int32_t id, const String& value) { Vars.Items.push_back(TLTO_CalculatedLocTypeVar{id, value}); };
  for (int32_t i = 0; i < Group->GroupMemberCount(); ++i) {
    const TSClass_GraphicElementar* member = Group->GroupMember(i);
    if (!member || !member->Basic() || member->Basic()->Ident() != SLOT_EAusbau) continue;
    const auto* well = dynamic_cast<const IWellElementValues*>(member);
    // A member of this kind that lacks the interface ends the search, so a later well is not
    // tried.
    if (!well) return;
    add(4, u"1:" + IntToStr(int64_t(well->WellHorizontalScale())));
    add(5, IntToStr(int64_t(well->WellBoreHolePercent())));
    add(6, Ext_Str::FloatToDotStrFixed(2, well->WellWidthFactor()));
    const std::vector<double> lengths = well->WellPipeSequenceLengths();
    // Two lengths fill ids 24 and 25; a tenth would be dropped.
    for (size_t k = 0; k < lengths.size() && k < 9; ++k)
      add(int32_t(24 + k), Ext_Str::FloatToDotStrFixed(2, lengths[k]));
    return;
  }
}

}  // namespace stavix
