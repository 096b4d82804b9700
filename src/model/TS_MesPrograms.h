// Measurement programs: named selections of the parameters of a measurement
// data type, of which at most one is the data type's standard program.
#pragma once

#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TSClass_MesProgram : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesProgram, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8066); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return Standard() ? 17 : 390; }
  bool CollectionCompareItemID(String& id) const override {
    id = Name();
    return true;
  }
  bool GetDisplayCompareFrame() const override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TSClass_StringList* FieldList() const { return GetChild<TSClass_StringList>(2); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
  bool Standard() const { return GetPVByte(4) != 0; }
  void SetStandard(bool v) { SetPVByte(4, v ? 1 : 0); }

  void GetFields(std::vector<String>& list) const;
  void SetStandardProgram(bool flag);
  // False with the message in the validation record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_MesPrograms : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesPrograms, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8066); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 389; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MesProgram* Program(int i) const { return static_cast<TSClass_MesProgram*>(At(i)); }
  int CountMesProgram(StringView name) const;
  // Appends the names with their programs, sorted by name (duplicates kept).
  void GetNames(std::vector<std::pair<String, TSClass_MesProgram*>>& list) const;
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
