#include "service/TS_MessageStack.h"

#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StringList.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MessageStack, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeDefinitionsCache, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeInputCategory, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeInputCategories, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserRight, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserRights, TS_Stavix)

void TSClass_MessageStack::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StringList>(1);
}

TSClass_StringList* TSClass_MessageStack::GetMessages() const { return GetChild<TSClass_StringList>(1); }

TObjectTypeDefinitionsAccess& ObjectTypeDefinitionsAccess() {
  static TObjectTypeDefinitionsAccess access;
  return access;
}

void TSClass_ObjectTypeDefinitionsCache::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection(TS_Stavix::StaticClassInfo());
}

TS_Stavix* TSClass_ObjectTypeDefinitionsCache::FindObjectTypeDefinitions(const String& descriptor) const {
  auto& access = ObjectTypeDefinitionsAccess();
  if (!access.FirstObjectTypeDescriptor) return nullptr;
  for (TS_Object* o : Items()) {
    if (!o->IsObject()) continue;
    String first;
    if (access.FirstObjectTypeDescriptor(*static_cast<TS_Stavix*>(o), first) && SameText(first, descriptor))
      return static_cast<TS_Stavix*>(o);
  }
  return nullptr;
}

TS_Stavix* TSClass_ObjectTypeDefinitionsCache::AddObjectTypeDefinitions(const TS_Stavix& source,
                                                                        const String& descriptor) {
  if (TS_Stavix* found = FindObjectTypeDefinitions(descriptor)) return found;
  TS_Stavix* defs = AddClassToCollection(source.ClassInfo());
  if (auto& add = ObjectTypeDefinitionsAccess().AddObjectTypeDef) add(*defs, source, descriptor);
  return defs;
}

void TSClass_ObjectTypeInputCategory::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_ObjectTypeInputCategories::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ObjectTypeInputCategory>();
}

void TSClass_ObjectTypeInputCategories::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ObjectTypeInputCategory::StaticClassInfo();
}

void TSClass_UserRight::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyInt32>(3);
  InitProperty<TS_PropertyInt32>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
}

void TSClass_UserRights::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UserRight>();
}

void TSClass_UserRights::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_UserRight::StaticClassInfo();
}

bool TSClass_UserRights::HasRightVal(int32_t rightVal) const {
  const String v = IntToStr(rightVal);
  for (TS_Object* o : Items())
    if (o->IsObject() && static_cast<TSClass_UserRight*>(o)->Val() == v) return true;
  return false;
}

String TSClass_UserRights::GetValByTyp(int32_t rightTyp) const {
  for (TS_Object* o : Items())
    if (o->IsObject() && static_cast<TSClass_UserRight*>(o)->Typ() == rightTyp)
      return static_cast<TSClass_UserRight*>(o)->Val();
  return String();
}

void AddServiceSmallClasses() {
  AddImplementedClass(TSClass_MessageStack::StaticClassInfo());
  AddImplementedClass(TSClass_ObjectTypeDefinitionsCache::StaticClassInfo());
  AddImplementedClass(TSClass_ObjectTypeInputCategory::StaticClassInfo());
  AddImplementedClass(TSClass_ObjectTypeInputCategories::StaticClassInfo());
  AddImplementedClass(TSClass_UserRight::StaticClassInfo());
  AddImplementedClass(TSClass_UserRights::StaticClassInfo());
}

}  // namespace stavix
