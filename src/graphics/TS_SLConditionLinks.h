// Conditional portal links: several links of which the first whose record
// or result condition holds applies.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_SLLink.h"

namespace stavix {

class TSClass_Record;
class TSClass_StavixTree;
class TSClass_TableStructure;
enum class TStavixFieldType : uint8_t;

enum Tcltype : uint8_t { tcl_withoutcondition = 0, tcl_recordcondition = 1, tcl_resultcondition = 2 };

// 1 ConditionLinkName, 2 ConditionLinkType, 3 Condition, 4 CellTextFormat,
// 5 SLLink, 6 FontColor.
class TSClass_SLConditionLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLConditionLink, TS_Stavix)
 public:
  void InitProperties() override;
  // "<n>.) <name>", or the condition cut to 15 characters with "...".
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  String ConditionLinkName() const { return GetPVString(1); }
  void SetConditionLinkName(const String& v) { SetPVString(1, v); }
  Tcltype ConditionLinkType() const { return Tcltype(GetPVByte(2)); }
  void SetConditionLinkType(Tcltype v) { SetPVByte(2, uint8_t(v)); }
  String Condition() const { return GetPVString(3); }
  void SetCondition(const String& v) { SetPVString(3, v); }
  uint8_t CellTextFormat() const { return GetPVByte(4); }
  void SetCellTextFormat(uint8_t v) { SetPVByte(4, v); }
  TSClass_SLLink* SLLink() const;
  int32_t FontColor() const { return GetPVInt32(6); }
  void SetFontColor(int32_t v) { SetPVInt32(6, v); }

  // 2 reals, 4 dates, 8 date-times, anything else text.
  TStavixFieldType CellFieldType() const;
  // False for a go-to-page link that leads nowhere from the element's page.
  bool CheckCanGoToPage(const TSLLinkContext& Context = TSLLinkContext()) const;
  // Adds "CALCPARS" with "%CELLTEXT" and "%ObjectCount".
  void BuildCellTextParameters(TSClass_StavixTree& Tree) const;
};

class TSClass_SLConditionLinks : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLConditionLinks, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  TSClass_SLConditionLink* Item(int index) const;
  TSClass_SLConditionLink* AddConditionLink();
  // The first applying conditional link, or nullptr.
  TSClass_SLConditionLink* FindTrueCondition(const String& AConditionText, TSClass_Record* DS,
                                             TSClass_TableStructure* TableStructure, int32_t CurrentObjectCount,
                                             const TSLLinkContext& Context = TSLLinkContext()) const;
  void AddQueryFieldNames(std::vector<String>& List) const;
};

}  // namespace stavix
