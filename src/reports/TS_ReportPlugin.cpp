/*
 * Sets up four numbered properties, three strings and a byte; their numbers and types must match
 * the accessors in the header, which read and write them by number.
 */
#include "reports/TS_ReportPlugin.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportPlugin, TS_Stavix)

void AddReportPluginClass() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_ReportPlugin::StaticClassInfo()); });
}

void TSClass_ReportPlugin::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

}  // namespace stavix
