// The result tables a location object keeps as the class data of one of its
// tables; chart elements address their columns as ">DYM:" + table
// descriptor + "." + field name.
#pragma once

#include "core/TS_OBJ.h"
#include "model/TS_TableData.h"

namespace stavix {

class TSClass_Table;

class TSClass_DynamicMeasurementData : public TS_Stavix {
  STAVIX_CLASS(TSClass_DynamicMeasurementData, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 71; }
  // One child node per result table.
  void TreeViewUI_CreateChildNodes() override;

  TSClass_Tables* GetDataTables() const { return GetChild<TSClass_Tables>(1); }

  // The table the chart macro's references address: each "$"-delimited
  // reference names a table by the text after ">DYM:" up to its first ".";
  // none as soon as one names no table, else the table of the last one;
  // none for a macro without references.
  TSClass_Table* FindGraphicMacroTable(StringView graphicMacro) const;
  // Field names become ">DYM:" + table descriptor + "." + field name ...
  static void PrepareDynFieldNames(TSClass_Table& dataTable);
  // ... and back: each name becomes its text after the first "." (empty without one).
  static void ResetDynFieldNames(TSClass_Table& dataTable);
};

}  // namespace stavix
