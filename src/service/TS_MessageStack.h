// Small configuration classes of the service: the message stack handed to
// the control client, the cache of object-type definitions per object type,
// the input category of an object type and the user rights of a database.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringList;

class TSClass_MessageStack : public TS_Stavix {
  STAVIX_CLASS(TSClass_MessageStack, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_StringList* GetMessages() const;
  // Guards the messages: whoever adds, sends or clears them holds it.
  std::mutex& MessageStackLock() const { return lock_; }

 private:
  mutable std::mutex lock_;
};

// What the cache needs of object-type definitions, served by the data model
// (registered with its classes). Unset: no definitions have object types and
// nothing is copied.
struct TObjectTypeDefinitionsAccess {
  std::function<bool(const TS_Stavix& definitions, String& descriptor)> FirstObjectTypeDescriptor;
  std::function<void(TS_Stavix& destination, const TS_Stavix& source, const String& descriptor)> AddObjectTypeDef;
};
TObjectTypeDefinitionsAccess& ObjectTypeDefinitionsAccess();

class TSClass_ObjectTypeDefinitionsCache : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeDefinitionsCache, TS_Stavix)
 public:
  void InitProperties() override;
  // Items are object-type definitions (class 951), once that class is registered.
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TS_Stavix* FindObjectTypeDefinitions(const String& objectTypeDescriptor) const;
  TS_Stavix* AddObjectTypeDefinitions(const TS_Stavix& sourceDefinition, const String& objectTypeDescriptor);
};

class TSClass_ObjectTypeInputCategory : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeInputCategory, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return GetPVString(1) + u": " + GetPVString(2); }
  String CategoryCode() const { return GetPVString(1); }
  void SetCategoryCode(const String& v) { SetPVString(1, v); }
  String CategoryName() const { return GetPVString(2); }
  void SetCategoryName(const String& v) { SetPVString(2, v); }
};

class TSClass_ObjectTypeInputCategories : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeInputCategories, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 310; }

  TSClass_ObjectTypeInputCategory* Category(int i) const { return static_cast<TSClass_ObjectTypeInputCategory*>(At(i)); }
  // The codes joined by ",".
  String GetInputCategoriesCodes() const;
  String InputCategoriesCodes() const { return GetInputCategoriesCodes(); }
  // "name [code]" per category, with the category.
  void GetCategoriesNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  // "(not selected)" first, then the names.
  void GetCategoriesNamesDefault(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  // Case-sensitive.
  bool HasCategoryCode(StringView aCode) const;
  String CategoryName(StringView aCode) const;
};

class TSClass_UserRight : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserRight, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t Id() const { return GetPVInt32(1); }
  String User() const { return GetPVString(2); }
  int32_t Typ() const { return GetPVInt32(3); }
  int32_t Opt() const { return GetPVInt32(4); }
  String Val() const { return GetPVString(5); }
  String Des() const { return GetPVString(6); }
  String Sel() const { return GetPVString(7); }
};

class TSClass_UserRights : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserRights, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  bool HasRightVal(int32_t rightVal) const;
  String GetValByTyp(int32_t rightTyp) const;
};

void AddServiceSmallClasses();

}  // namespace stavix
