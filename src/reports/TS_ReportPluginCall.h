#pragma once
// The call of a report plug-in: the input text built from the connection
// data and the element's objects, the plug-in program run through the
// process layer, and the rendered report read back from its answer.
//
// A plug-in is a configured program, started from an argument vector (never
// through a shell) as "<program> StavixGetGraphicReport". It reads the input
// text (UTF-8, lines ended by CR LF) from its standard input and writes the
// rendered report as class XML to its standard output. Exit code 0 with an
// empty answer is the Null result (no report, no error); any other exit
// code is a failure whose standard error output gives the error text. The
// run has a time-out and a cap on the answer's size; only programs named in
// the process-wide plug-in list run. The database password goes only to the
// program's standard input: never into its arguments or environment, a log,
// a file or the error text.
#include <chrono>
#include <cstddef>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TPJO_Database;
class TSClass_GraphicDrawReport;
class TSClass_GraphicElementar;
class TSClass_Report;
class TSClass_ReportPlugin;
class TSClass_ReportPlugins;
class TSClass_SQSingleQuery;

// The method a plug-in program is asked to run (its only argument).
inline constexpr char16_t kReportPluginMethod[] = u"StavixGetGraphicReport";

struct TReportPluginLimits {
  // The whole run of the program.
  std::chrono::milliseconds TimeOut{std::chrono::minutes(2)};
  // The largest answer read (class XML of a rendered report).
  size_t OutputCap = size_t(64) << 20;
};

// What the element hands to the call.
struct TReportPluginCallData {
  // The element's database; none for an element without one.
  TPJO_Database* Database = nullptr;
  // The object ids of the element's group, in group order.
  std::vector<String> ObjectIDs;
  // The element's source query; its template SQL is sent when it is a
  // user-template query.
  TSClass_SQSingleQuery* SourceQuery = nullptr;
};

// The input text of the plug-in, every line followed by CR LF.
String BuildReportPluginInput(const TSClass_ReportPlugin& plugin, const TReportPluginCallData& data);

// Calls the plug-in the report names (found in the list ignoring case) and
// returns its rendered report (owned by the caller), or none: for an empty
// plug-in name, a plug-in missing from the list (lastPluginError: message
// 3548 with the report's plug-in name), an element without a database when
// the plug-in does not run without data, a Null result, or a failure
// (lastPluginError: message 3548 with the plug-in's name, ":", two line
// breaks and the error text). lastPluginError is cleared first.
StavixPtr<TSClass_GraphicDrawReport> CreatePluginReport(const TSClass_ReportPlugins* plugins,
                                                        const String& pluginName,
                                                        const TReportPluginCallData& data,
                                                        String& lastPluginError,
                                                        const TReportPluginLimits& limits = TReportPluginLimits());

// The call for a report element: its database, the object ids of its group
// and the source query of the report's data source, against the
// process-wide plug-in list.
StavixPtr<TSClass_GraphicDrawReport> CreatePluginReport(const TSClass_GraphicElementar& element,
                                                        const TSClass_Report& report, String& lastPluginError);

}  // namespace stavix
