// The extension attributes of one measurement value (qualifier sign,
// detection limit, method, comment, laboratory data, condition, creation,
// edit and quality-check stamps): the attribute table, the in-memory list of
// one value's attributes, the map of a value table's columns to attributes
// and the stored form of the attributes.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_TableStructure;

enum class TMesValueExtensionReadType : uint8_t { mvert_float, mvert_integer, mvert_string, mvert_date, mvert_datetime };

struct TMesValueExtensionType {
  const char16_t* MVExt_Type;  // column name of the value tables
  uint8_t MVExt_Value;         // attribute number
  TMesValueExtensionReadType MVExt_Read;
};

inline constexpr int kMesValueExtensionTypeCount = 27;
// The attributes in table order.
extern const std::array<TMesValueExtensionType, kMesValueExtensionTypeCount> kMesValueExtensionTypes;

// Attribute numbers.
enum TMesValueExtensionNumber : uint8_t {
  mvx_MesChar = 2, mvx_MesSensib = 4, mvx_MesMethod = 5, mvx_MesComment = 7, mvx_MesLaboratory = 8,
  mvx_MesLabNr = 9, mvx_MesEvidence = 10, mvx_MesConfidence = 11, mvx_MesMatrix = 12, mvx_MesExtraction = 13,
  mvx_MesDate = 14, mvx_MesTime = 15, mvx_MesPlausibility = 16, mvx_MesPreparation = 17,
  mvx_MesResultRelation = 18, mvx_MesInterpretation = 19, mvx_MesCond = 20, mvx_FieldLab = 21,
  mvx_MesMature = 22, mvx_CreateDate = 23, mvx_CreateUser = 24, mvx_EditDate = 25, mvx_EditUser = 26,
  mvx_QualiFlag = 27, mvx_QualiText = 28, mvx_QualiDate = 29, mvx_QualiUser = 30
};

// The attributes of one measurement value as lines number=text, in the
// order in which they were first set.
class TMEMClass_MesValueExtension {
 public:
  using TLine = std::pair<uint8_t, String>;

  void SetExtensionValue(int number, const String& text);
  String GetExtensionValue(int number) const;
  int32_t GetExtensionValueInt(int number) const;
  double GetExtensionValueDate(int number) const;
  double GetExtensionValueDateTime(int number) const;
  void SetExtensionValueInt(int number, int32_t value);
  void SetExtensionValueDate(int number, double value);
  void SetExtensionValueDateTime(int number, double value);

  const std::vector<TLine>& Lines() const { return lines_; }
  // The lines "number=text", each followed by CR LF.
  String Text() const;

#define STAVIX_MVX_TEXT(Name) \
  String Name() const { return GetExtensionValue(mvx_##Name); } \
  void Set##Name(const String& v) { SetExtensionValue(mvx_##Name, v); }
  STAVIX_MVX_TEXT(MesChar) STAVIX_MVX_TEXT(MesSensib) STAVIX_MVX_TEXT(MesComment) STAVIX_MVX_TEXT(MesLaboratory)
  STAVIX_MVX_TEXT(MesLabNr) STAVIX_MVX_TEXT(MesEvidence) STAVIX_MVX_TEXT(MesConfidence) STAVIX_MVX_TEXT(MesMatrix)
  STAVIX_MVX_TEXT(MesExtraction) STAVIX_MVX_TEXT(MesTime) STAVIX_MVX_TEXT(MesPlausibility)
  STAVIX_MVX_TEXT(MesPreparation) STAVIX_MVX_TEXT(MesResultRelation) STAVIX_MVX_TEXT(MesInterpretation)
  STAVIX_MVX_TEXT(MesCond) STAVIX_MVX_TEXT(FieldLab) STAVIX_MVX_TEXT(CreateUser) STAVIX_MVX_TEXT(EditUser)
  STAVIX_MVX_TEXT(QualiText) STAVIX_MVX_TEXT(QualiUser)
#undef STAVIX_MVX_TEXT
  int32_t MesMethod() const { return GetExtensionValueInt(mvx_MesMethod); }
  void SetMesMethod(int32_t v) { SetExtensionValueInt(mvx_MesMethod, v); }
  int32_t QualiFlag() const { return GetExtensionValueInt(mvx_QualiFlag); }
  void SetQualiFlag(int32_t v) { SetExtensionValueInt(mvx_QualiFlag, v); }
  double MesDate() const { return GetExtensionValueDate(mvx_MesDate); }
  void SetMesDate(double v) { SetExtensionValueDate(mvx_MesDate, v); }
  double MesMature() const { return GetExtensionValueDate(mvx_MesMature); }
  void SetMesMature(double v) { SetExtensionValueDate(mvx_MesMature, v); }
  double CreateDate() const { return GetExtensionValueDateTime(mvx_CreateDate); }
  void SetCreateDate(double v) { SetExtensionValueDateTime(mvx_CreateDate, v); }
  double EditDate() const { return GetExtensionValueDateTime(mvx_EditDate); }
  void SetEditDate(double v) { SetExtensionValueDateTime(mvx_EditDate, v); }
  double QualiDate() const { return GetExtensionValueDateTime(mvx_QualiDate); }
  void SetQualiDate(double v) { SetExtensionValueDateTime(mvx_QualiDate, v); }

  bool HasData() const;
  bool HasBelowChar() const { return MesChar() == u"<"; }
  String MesCondText() const;
  // "<column name>: <text>" for every attribute with a text, in table order.
  String GetExtMesValText() const;
  uint32_t HashCode() const;

 private:
  std::vector<TLine> lines_;
};

// A column of a value table and the attribute it holds.
struct TMesValueExtensionItem {
  uint8_t MVExt_Value = 0;
  TMesValueExtensionReadType MVExt_Read = TMesValueExtensionReadType::mvert_string;
  int32_t MVExt_Index = -1;
};

// The attribute columns of a value table, with the columns of the value
// row's keys that the value-table code fills.
class TMesValueExtensionItems {
 public:
  int32_t INVIDIndex = -1;
  int32_t SMPIDIndex = -1;
  int32_t PARAMDESCIndex = -1;
  int32_t VALUEIndex = -1;
  std::vector<TMesValueExtensionItem> Items;
  bool Empty() const { return Items.empty(); }
  int Count() const { return int(Items.size()); }
  void PrepareExtensionItems(const TSClass_TableStructure& structure);
};

// The stored form of one value's attributes (properties with the attribute
// numbers as idents).
class TSClass_MesValueExtension : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueExtension, TS_Stavix)
 public:
  void InitProperties() override;
  void AssignMEM2ClassItems(const TMEMClass_MesValueExtension& list);
  void AssignClass2MEMItems(TMEMClass_MesValueExtension& list) const;
};

}  // namespace stavix
