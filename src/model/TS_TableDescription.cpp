/*
 * Sets up the numbered properties of a table description and derives display names, unit support,
 * register kind and a three-character investigation code from them. InitProperties fixes which
 * type sits at each index, and the accessors read and write by that same index, so the two must
 * change together.
 */
#include "model/TS_TableDescription.h"

#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "model/ModelServices.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TableDescription, TS_Stavix)

void TSClass_TableDescription::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyWord16>(4);
  InitProperty<TS_PropertyWord16>(5);
  InitProperty<TS_PropertyString>(6);
  InitStavixClass<TSClass_LocalizeStrings>(7);
}

void TSClass_TableDescription::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The flag is not a numbered property, so it is copied here by hand; a source of another type
  // leaves it unchanged.
  if (auto* s = dynamic_cast<const TSClass_TableDescription*>(source))
    FAllwaysShowContentDecimals = s->FAllwaysShowContentDecimals;
}

TSClass_LocalizeStrings* TSClass_TableDescription::DisplayName_LocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(7);
}

bool TSClass_TableDescription::CanHaveUnits() const {
  const int k = Tab_Type();
  return (k >= 1 && k <= 10) || k == 33;
}

TMesPointRegType TSClass_TableDescription::GetInvTypeRegType() const {
  switch (Tab_Type()) {
    case 1: return TMesPointRegType::mprt_LocReg;
    case 8: return TMesPointRegType::mprt_FilReg;
    case 9: return TMesPointRegType::mprt_PrbReg;
    default: return TMesPointRegType::mprt_Unknown;
  }
}

String TSClass_TableDescription::GetInvTypeDesc() const {
  const String t = Tab_InvestigationType();
  return t.size() > 2 ? t.substr(0, 3) : String(u"???");
}

void TSClass_TableDescription::CorrectInvType() {
  String t = Tab_InvestigationType();
  if (t.size() >= 3) return;
  t.append(3 - t.size(), u'?');
  SetTab_InvestigationType(t);
}

String TSClass_TableDescription::DisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  if (!l) return DisplayNameCLDefault();
  // The default name goes along as second argument, next to the language derived from
  // Tab_LanguageID.
  return l->BuildUIString(ModelTableSetResourceLanguage(Tab_LanguageID()), DisplayNameCLDefault());
}

String TSClass_TableDescription::DisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  if (!l) return DisplayNameCLDefault();
  return l->BuildIPString(ModelTableSetResourceLanguage(Tab_LanguageID()), DisplayNameCLDefault());
}

}  // namespace stavix
