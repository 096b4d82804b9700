// Small configuration classes of the service: the message stack handed to
// the control client, the cache of object-type definitions per object type,
// the input category of an object type and the user rights of a database.
#pragma once

#include <functional>
#include <mutex>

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

// What the cache needs of object-type definitions, served by the data model.
// PENDING(model): until the object-type definitions exist, no definitions
// have object types and nothing can be copied (FirstObjectTypeDescriptor
// answers false, AddObjectTypeDef leaves the new definitions empty).
struct TObjectTypeDefinitionsAccess {
  std::function<bool(const TS_Stavix& definitions, String& descriptor)> FirstObjectTypeDescriptor;
  std::function<void(TS_Stavix& destination, const TS_Stavix& source, const String& descriptor)> AddObjectTypeDef;
};
TObjectTypeDefinitionsAccess& ObjectTypeDefinitionsAccess();

class TSClass_ObjectTypeDefinitionsCache : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeDefinitionsCache, TS_Stavix)
 public:
  void InitProperties() override;
  TS_Stavix* FindObjectTypeDefinitions(const String& objectTypeDescriptor) const;
  TS_Stavix* AddObjectTypeDefinitions(const TS_Stavix& sourceDefinition, const String& objectTypeDescriptor);
};

class TSClass_ObjectTypeInputCategory : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeInputCategory, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return GetPVString(1) + u": " + GetPVString(2); }
};

class TSClass_ObjectTypeInputCategories : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeInputCategories, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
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
