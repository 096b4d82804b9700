// The measurement-import definition of the previous generation, read from
// its class XML file and taken over by the measurement import: update and
// search options, parameter links and measurement-point links.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

// The numeric value, 0 to 4 in this order, is what property 2 of the options holds. Reordering or
// inserting names would change the meaning of stored definitions.
enum class IV_upMode : uint8_t { IV_upExistChange, IV_upExistComplete, IV_upExistIgnore, IV_upNewIgnore, IV_upImportParams };

// Switches are held as bytes, and a value other than 0 reads as true. HeadLine and SearchSmpName
// have no setter, so through this class they can only be read.
class TSClass_MesImportOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImportOptions, TS_Stavix)
 public:
  void InitProperties() override;
  bool DoUpdate() const { return GetPVByte(1) != 0; }
  void SetDoUpdate(bool v) { SetPVByte(1, v); }
  // The stored byte is cast without a range check, so a switch over the result needs a default
  // branch for values above 4.
  IV_upMode RecordHandlingType() const { return IV_upMode(GetPVByte(2)); }
  void SetRecordHandlingType(IV_upMode v) { SetPVByte(2, uint8_t(v)); }
  bool RecordHandlingIgnore() const { return GetPVByte(3) != 0; }
  void SetRecordHandlingIgnore(bool v) { SetPVByte(3, v); }
  String HeadLine() const { return GetPVString(4); }
  bool SearchDateTime() const { return GetPVByte(5) != 0; }
  void SetSearchDateTime(bool v) { SetPVByte(5, v); }
  bool SearchSmpName() const { return GetPVByte(6) != 0; }
};

// Links one source field to one destination field, with a factor and a command text.
class TSClass_MesImportParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImportParam, TS_Stavix)
 public:
  void InitProperties() override;
  String SourceField() const { return GetPVString(1); }
  void SetSourceField(const String& v) { SetPVString(1, v); }
  String DestField() const { return GetPVString(2); }
  void SetDestField(const String& v) { SetPVString(2, v); }
  double Factor() const { return GetPVReal(3); }
  void SetFactor(double v) { SetPVReal(3, v); }
  String Command() const { return GetPVString(4); }
};

class TSClass_MesImportParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImportParams, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Gives null when the collection has no object at i, so callers must test the result before
  // using it.
  TSClass_MesImportParam* Param(int i) const { return ObjectAt(i) ? ObjectAt(i)->As<TSClass_MesImportParam>() : nullptr; }
  TSClass_MesImportParam* AddParam();
};

// One pair of texts, an id and a value; both are kept as strings and not checked here.
class TSClass_MesImportInvid : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImportInvid, TS_Stavix)
 public:
  void InitProperties() override;
  String InvId() const { return GetPVString(1); }
  void SetInvId(const String& v) { SetPVString(1, v); }
  String Value() const { return GetPVString(2); }
  void SetValue(const String& v) { SetPVString(2, v); }
};

// The collection of id and value pairs, owned by TSClass_MesImportInvids as its slot 2.
class TSClass_MesImportInvidlist : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImportInvidlist, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // As with Param, an index without an object gives null.
  TSClass_MesImportInvid* Invid(int i) const { return ObjectAt(i) ? ObjectAt(i)->As<TSClass_MesImportInvid>() : nullptr; }
  TSClass_MesImportInvid* AddInvid();
};

// Combines one source field name with the list of pairs that belongs to it.
class TSClass_MesImportInvids : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImportInvids, TS_Stavix)
 public:
  void InitProperties() override;
  String SourceField() const { return GetPVString(1); }
  void SetSourceField(const String& v) { SetPVString(1, v); }
  TSClass_MesImportInvidlist* MesImportInvidList() const { return GetChild<TSClass_MesImportInvidlist>(2); }
};

// Root of the definition. The accessors return children that this object owns, so the pointers
// must not be deleted or kept beyond its lifetime.
class TSClass_MesImport : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesImport, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_MesImportOptions* MesImportOptions() const { return GetChild<TSClass_MesImportOptions>(1); }
  TSClass_MesImportParams* MesImportParams() const { return GetChild<TSClass_MesImportParams>(2); }
  TSClass_MesImportInvids* MesImportInvids() const { return GetChild<TSClass_MesImportInvids>(3); }
  TSClass_MesImportParams* MesImportParamExt() const { return GetChild<TSClass_MesImportParams>(4); }
};

}  // namespace stavix
