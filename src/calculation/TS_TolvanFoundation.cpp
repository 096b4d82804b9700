#include "calculation/TS_TolvanFoundation.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Foundation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Foundations, TS_Stavix)

void AddFoundationClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_TolvanO_Foundation::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_Foundations::StaticClassInfo());
  });
}

void TSClass_TolvanO_Foundation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyString>(2)) SetGUID(Ext_Str::NewGUIDString());
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 3);
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValuesCollection), 4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  AnalysesAdded = !LoaderHasClass(8) && LoadedStavix() != nullptr;
  InitStavixClass(RequireStavixClass(kClassIdTolvanO_Analyses), 8);
  if (InitProperty<TS_PropertyString>(9)) SetUnitSystemGUID(kTolvanDefaultUnitSystemGUID);
  if (InitProperty<TS_PropertyByte>(10)) SetPVBoolean(10, false);
  InitProperty<TS_PropertyString>(11);
  InitProperty<TS_PropertyString>(12);
  InitProperty<TS_PropertyString>(13);
}

void TSClass_TolvanO_Foundation::InitRuntimeFields() { inherited::InitRuntimeFields(); }

std::vector<TS_Stavix*> TSClass_TolvanO_Foundation::SectionSets() const {
  std::vector<TS_Stavix*> sets;
  if (TS_Stavix* c = SubInputPropertyValues())
    for (int i = 0; i < c->Count(); ++i)
      if (TS_Stavix* s = c->ObjectAt(i)) sets.push_back(s);
  return sets;
}

bool TSClass_TolvanO_Foundation::IsGenerator() const { return TolvanObjectIsGenerator(*this); }
TS_Stavix* TSClass_TolvanO_Foundation::GetFoundationType() const { return nullptr; }
bool TSClass_TolvanO_Foundation::TypeHasSections() const {
  TS_Stavix* t = GetFoundationType();
  return t && t->GetPVBoolean(6);
}
int64_t TSClass_TolvanO_Foundation::VariationCount() const { return 1; }

String TSClass_TolvanO_Foundation::GetUserClassName() const {
  String n;
  if (IsGenerator())
    n = Name().empty() ? GetMessage(1042) : Name();
  else
    n = TreeName();
  return n.empty() ? Name() : n;
}

void TSClass_TolvanO_Foundation::SObjectClassData_AfterLoad() {}
void TSClass_TolvanO_Foundation::SObjectClassData_AfterCreate(bool createCopy) { (void)createCopy; }
void TSClass_TolvanO_Foundation::SObjectClassData_SetName(const String& newName) { SetName(newName); }
String TSClass_TolvanO_Foundation::SObjectClassData_GetVersion() const { return ConfigVersion(); }
void TSClass_TolvanO_Foundation::SObjectClassData_SetVersion() {}
void TSClass_TolvanO_Foundation::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
}
void TSClass_TolvanO_Foundation::PrepareProperties() {}
void TSClass_TolvanO_Foundation::PrepareOldSpudcans() {}
void TSClass_TolvanO_Foundation::SetupUnitSystem() {}
void TSClass_TolvanO_Foundation::RefreshFieldContentOnSVObject() {}
TTolvanSpudcanPreview TSClass_TolvanO_Foundation::BuildSpudcanPreview(TStavixClassPreviewOptions options) const {
  (void)options;
  return {};
}
bool TSClass_TolvanO_Foundation::DrawClassEditPreview(gfx::DeviceContext& drawDC, const TRect& destination,
                                                      TStavixClassPreviewOptions options) const {
  (void)drawDC;
  (void)destination;
  (void)options;
  return false;
}

void TSClass_TolvanO_Foundations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_Foundation>();
}

String TSClass_TolvanO_Foundations::GetUserClassName() const { return GetMessage(4354); }

void TSClass_TolvanO_Foundations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_Foundation::StaticClassInfo();
  options.CheckUniqueProperty = 2;
}

TSClass_TolvanO_Foundation* TSClass_TolvanO_Foundations::Foundation(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_TolvanO_Foundation>() ? static_cast<TSClass_TolvanO_Foundation*>(o) : nullptr;
}

}  // namespace stavix
