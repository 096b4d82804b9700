/*
 * Declares the graphic sign child of a definition and resets the sort ids below it.
 */
#include "queries/SVQ_DefinitionSign.h"

#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"

namespace stavix {

namespace {
constexpr uint16_t kClassIdGraphicSign = 103;
}  // namespace

void SVQ_InitDefinitionSign(TS_Stavix& owner, uint8_t ident, int32_t sortId) {
  // Without a registered sign class the owner simply gets no sign, and the defaults step below
  // then finds no child and does nothing.
  if (const TS_ClassInfo* sign = GetStavixClass(kClassIdGraphicSign)) owner.InitStavixClass(*sign, ident, sortId);
}

void SVQ_DefinitionSignDefaults(TS_Stavix& owner, uint8_t ident) {
  TS_Stavix* sign = owner.GetChild(ident);
  if (!sign) return;
  for (uint8_t part : {uint8_t(1), uint8_t(2)})
    if (TS_Stavix* child = sign->GetChild(part)) child->SortID = 0;
}

}  // namespace stavix
