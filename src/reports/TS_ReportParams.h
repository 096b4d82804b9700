#pragma once
// The container through which the report element holds its report
// definition (child 1).
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Report;

class TSClass_ReportParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_Report* GetReport() const;
  // Passes the sign-library switch to the report's columns, layout, heading
  // row and laboratory lines, in that order; each loads the sign and symbol
  // libraries it uses.
  void LoadSgnSymTabs(const String& signLibName);
};

void AddReportParamsClass();

}  // namespace stavix
