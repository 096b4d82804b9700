/*
 * Keeps three limits on enclosed foreign layers, each behind its own switch and initialised to off
 * and 0, and rejects a definition with a limit switched on but left at 0.
 */
#include "queries/TS_SVQ_PaketGeneral.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_PaketGeneral, TS_Stavix)

void TSClass_SVQ_PaketGeneral::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetUseMaechtEinzel(false);
  if (InitProperty<TS_PropertyReal>(2)) SetMaechtEinzel(0);
  if (InitProperty<TS_PropertyByte>(3)) SetUseMaechtSumme(false);
  if (InitProperty<TS_PropertyReal>(4)) SetMaechtSumme(0);
  if (InitProperty<TS_PropertyByte>(5)) SetUseAnzahlEinzel(false);
  if (InitProperty<TS_PropertyInt16>(6)) SetAnzahlEinzel(0);
}

String TSClass_SVQ_PaketGeneral::GetUserClassName() const { return GetMessage(4524); }

bool TSClass_SVQ_PaketGeneral::ClassIsValid(TTS_ValidInfo& info) const {
  // One bad pair is enough: a sum limit of 2 does not help when the number limit is on at 0. A 0
  // behind a switch that is off is ignored.
  if ((UseMaechtEinzel() && MaechtEinzel() == 0) || (UseMaechtSumme() && MaechtSumme() == 0) ||
      (UseAnzahlEinzel() && AnzahlEinzel() == 0))
    return SVQ_InvalidWith(info, *this, GetMessage(4498));
  return true;
}

}  // namespace stavix
