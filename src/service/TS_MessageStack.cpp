/*
 * Implements small configuration classes on the TS_Stavix object model, where values and children
 * sit in numbered slots that InitProperties sets up and the accessors read by the same numbers.
 * Collections name their item class in GetCollectionClassInfo and are searched by linear scans
 * that return the first match. The definitions cache does not know the data model: it reaches it
 * through the two functions in ObjectTypeDefinitionsAccess, which have to be set before lookups
 * can find anything. AddServiceSmallClasses registers the classes.
 */
#include "service/TS_MessageStack.h"

#include "core/StavixMessages.h"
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

// Slot 1 is the string list created in InitProperties. No lock is taken here: the caller holds
// MessageStackLock for as long as it works with the list.
TSClass_StringList* TSClass_MessageStack::GetMessages() const { return GetChild<TSClass_StringList>(1); }

TObjectTypeDefinitionsAccess& ObjectTypeDefinitionsAccess() {
  // Built on the first call, so code that registers the functions during start-up does not depend
  // on the order of static initialisation. The reference lets the data model assign them in place.
  static TObjectTypeDefinitionsAccess access;
  return access;
}

void TSClass_ObjectTypeDefinitionsCache::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection(TS_Stavix::StaticClassInfo());
}

void TSClass_ObjectTypeDefinitionsCache::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Looked up by number at each call rather than fixed in InitProperties, which passes only the
  // base class, so class 951 may be registered later.
  options.CollectionClass = GetStavixClass(951);
}

TS_Stavix* TSClass_ObjectTypeDefinitionsCache::FindObjectTypeDefinitions(const String& descriptor) const {
  auto& access = ObjectTypeDefinitionsAccess();
  // Without the hook no item can tell its object type, so nothing matches.
  if (!access.FirstObjectTypeDescriptor) return nullptr;
  for (TS_Object* o : Items()) {
    if (!o->IsObject()) continue;
    String first;
    // Compares only the first object type of each item, ignoring case; an item without one makes
    // the hook return false and is passed over.
    if (access.FirstObjectTypeDescriptor(*static_cast<TS_Stavix*>(o), first) && SameText(first, descriptor))
      return static_cast<TS_Stavix*>(o);
  }
  return nullptr;
}

TS_Stavix* TSClass_ObjectTypeDefinitionsCache::AddObjectTypeDefinitions(const TS_Stavix& source,
                                                                        const String& descriptor) {
  // An existing entry is returned as it is: nothing of the source is copied into it again.
  if (TS_Stavix* found = FindObjectTypeDefinitions(descriptor)) return found;
  // The new item takes the source's own class, then the hook fills it with the part that belongs
  // to the descriptor.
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
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add,    TCollectionFrameButton::tcfbtn_Insert,
                                   TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up,     TCollectionFrameButton::tcfbtn_Down};
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_ObjectTypeInputCategories::GetUserClassName() const { return GetMessage(2758); }

String TSClass_ObjectTypeInputCategories::GetInputCategoriesCodes() const {
  String r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += u',';
    r += Category(i)->CategoryCode();
  }
  return r;
}

void TSClass_ObjectTypeInputCategories::GetCategoriesNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  // Appends without clearing the list. The pointers are the collection's own items, so they last
  // only as long as those do. Name "Clay" with code "C1" gives "Clay [C1]".
  for (int i = 0; i < Count(); ++i)
    list.emplace_back(Category(i)->CategoryName() + u" [" + Category(i)->CategoryCode() + u"]", Category(i));
}

void TSClass_ObjectTypeInputCategories::GetCategoriesNamesDefault(
    std::vector<std::pair<String, TS_Stavix*>>& list) const {
  // The null pointer marks the entry that stands for no category; callers must test for it.
  list.emplace_back(u"(" + GetMessage(2454) + u")", nullptr);
  GetCategoriesNames(list);
}

bool TSClass_ObjectTypeInputCategories::HasCategoryCode(StringView aCode) const {
  for (int i = 0; i < Count(); ++i)
    if (Category(i)->CategoryCode() == aCode) return true;
  return false;
}

String TSClass_ObjectTypeInputCategories::CategoryName(StringView aCode) const {
  for (int i = 0; i < Count(); ++i)
    if (Category(i)->CategoryCode() == aCode) return Category(i)->CategoryName();
  // An unknown code and a category with an empty name both give an empty string; HasCategoryCode
  // tells them apart.
  return String();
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
  // Val is stored as text, so the number is converted once and compared as text: 7 matches "7" but
  // not "07".
  const String v = IntToStr(rightVal);
  for (TS_Object* o : Items())
    if (o->IsObject() && static_cast<TSClass_UserRight*>(o)->Val() == v) return true;
  return false;
}

String TSClass_UserRights::GetValByTyp(int32_t rightTyp) const {
  // The first right of this type decides; later ones with the same type are not looked at.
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
