// The list of measurement value methods, filled from the method files of the
// system library.
#pragma once

#include <utility>
#include <vector>

#include "measurements/TS_MesValueMethod.h"

namespace stavix {

class TSClass_MesValueMethods : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueMethods, TS_Stavix)
 public:
  void InitProperties() override;
  // Sorts the methods ascending by name (exact comparison).
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(8504); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MesValueMethod* Method(int i) const { return static_cast<TSClass_MesValueMethod*>(At(i)); }

  // Replaces the methods by one per line "number;name;DIN;comment"; a first
  // field that is no integer raises the conversion error.
  void ImportMethods(const std::vector<String>& lines);
  // An empty first entry, then each method's name (with its DIN suffix when
  // asked) with the method.
  void GetNameList(std::vector<std::pair<String, TSClass_MesValueMethod*>>& list, bool withDIN) const;
  // The index of the entry of such a list whose method has the number; 0 when none.
  static int GetListIndex(const std::vector<std::pair<String, TSClass_MesValueMethod*>>& list, int32_t methodID);
  TSClass_MesValueMethod* FindMethod(int32_t methodIdent) const;
  String GetMethodName(int32_t methodIdent) const;
};

}  // namespace stavix
