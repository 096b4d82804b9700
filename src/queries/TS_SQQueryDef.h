// A stored record that names an object query (id, descriptor, name, owner)
// and may carry the query itself, and a list of them.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_SQQuery;

class TSClass_SQQueryDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQQueryDef, TS_Stavix)
 public:
  void InitProperties() override;

  int32_t ID() const { return GetPVInt32(1); }
  void SetID(int32_t v) { SetPVInt32(1, v); }
  String Descriptor() const { return GetPVString(2); }
  void SetDescriptor(const String& v) { SetPVString(2, v); }
  String Name() const { return GetPVString(3); }
  void SetName(const String& v) { SetPVString(3, v); }
  String Owner() const { return GetPVString(4); }
  void SetOwner(const String& v) { SetPVString(4, v); }
  // The query under identifier 5, or none (a definition holds one only
  // when one was set or read).
  TSClass_SQQuery* GetSQQuery() const;
  // Puts the query under identifier 5 (the definition owns it), replacing
  // any earlier one.
  void SetSQQuery(StavixPtr<TSClass_SQQuery> query);
};

class TSClass_SQQueryDefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQQueryDefs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SQQueryDef* Definition(int i) const { return static_cast<TSClass_SQQueryDef*>(At(i)); }
};

}  // namespace stavix
