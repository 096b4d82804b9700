#include "reports/TS_ReportColsDef.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportColsAutoDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportColsDef, TS_Stavix)

namespace {

constexpr uint16_t kClassIdReport = 249;
constexpr uint8_t kReportColsIdent = 2;

}  // namespace

void TSClass_ReportColsAutoDef::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetAutoDefHeaderType(TReportColsAutoDefHeaderType::rpcadh_Short);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyString>(6);
}

String TSClass_ReportColsAutoDef::GetUserClassName() const { return GetMessage(1367); }

void TSClass_ReportColsDef::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt32>(1)) SetReportWidthFixed(1000);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetReportHorizontalAlign(TReportHorizontalAlign::rha_Left);
  if (InitProperty<TS_PropertyByte>(4)) SetReportVerticalAlign(TReportVerticalAlign::rva_Top);
  if (InitProperty<TS_PropertyByte>(5)) SetColumDefinitionType(TReportColumDefinitionType::rcdft_Manually);
  InitStavixClass<TSClass_ReportColsAutoDef>(6);
}

String TSClass_ReportColsDef::GetUserClassName() const { return GetMessage(3224); }

TS_Stavix* TSClass_ReportColsDef::TreeViewUI_ChildNode() const {
  if (ColumDefinitionType() == TReportColumDefinitionType::rcdft_DataSource) return ReportColsAutoDef();
  if (TS_Stavix* report = GetParentClass(kClassIdReport)) return report->GetChild(kReportColsIdent);
  return ReportColsAutoDef();
}

void AddReportColsDefClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ReportColsAutoDef::StaticClassInfo());
    AddImplementedClass(TSClass_ReportColsDef::StaticClassInfo());
  });
}

}  // namespace stavix
