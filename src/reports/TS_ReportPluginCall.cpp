/*
 * Runs a configured program to render a report and turns its answer into a report object. The
 * element overload gathers the database, object ids and source query, then calls the overload that
 * finds the plug-in, builds the input text, runs the program and loads the XML. Standard
 * exceptions raised on the way from building the request to loading the answer end in one handler,
 * which masks the password and fills lastPluginError. A null result with an empty lastPluginError
 * therefore means no report, not a failure.
 */
#include "reports/TS_ReportPluginCall.h"

#include <exception>
#include <string>
#include <system_error>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "graphics/TS_GraphicElementar.h"
#include "platform/ChildProcess.h"
#include "projectstore/PJO_Database.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQSingleQuery.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportPlugin.h"
#include "reports/TS_ReportPlugins.h"
#include "reports/TS_SReport.h"

namespace stavix {

namespace {

const String kCRLF = u"\r\n";

// A line of the input holds no line break of its own: a clause of the
// template SQL written over several lines goes as one line (a line break is
// blank space to SQL).
String OneLine(const String& text) {
  // Characters are replaced one for one, so a CR LF pair becomes two blanks and the length stays
  // the same.
  String line = text;
  for (char16_t& c : line)
    if (c == u'\r' || c == u'\n') c = u' ';
  return line;
}

// The solution lines when a solution package is loaded.
void AddSolutionLines(std::vector<String>& lines) {
  const TPJO_RightsServices& services = PJO_RightsServices();
  String name, version;
  // ActiveSolution may be unset, so it is tested before it is called; a false return adds no
  // lines.
  if (services.ActiveSolution && services.ActiveSolution(name, version)) {
    lines.push_back(u"SolutionName=" + name);
    lines.push_back(u"SolutionVersion=" + version);
  }
}

String ProgramPath(const TSClass_ReportPlugins& plugins, const TSClass_ReportPlugin& plugin) {
  const String server = plugin.PluginServer();
  // With the folder "/etc/app/", "bin/rep" becomes "/etc/app/bin/rep", while "/opt/rep" stays as
  // it is. The folder brings its own trailing slash, so none is inserted.
  if (!server.empty() && server[0] == u'/') return server;
  return plugins.ConfigFolder() + server;
}

// The error text of a failed run: how it ended and what the program wrote
// to its standard error.
String RunError(const platform::TChildProcessRequest& request, const platform::TChildProcessResult& result) {
  using platform::TChildProcessEnd;
  String text;
  switch (result.End) {
    case TChildProcessEnd::StartFailed:
      text = GetMessageFmt(
          61561, {Variant(FromUtf8(std::error_code(result.StartError, std::generic_category()).message()))});
      break;
    case TChildProcessEnd::Exited:
      text = GetMessageFmt(61562, {Variant(int32_t(result.ExitCode))});
      break;
    case TChildProcessEnd::Signalled:
      text = GetMessageFmt(61563, {Variant(int32_t(result.Signal))});
      break;
    case TChildProcessEnd::Cancelled:  // a plug-in run has no cancel test: reported as the time-out
    case TChildProcessEnd::TimedOut:
      // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and a limit below one second
      // shows as 1 instead of 0.
      text = GetMessageFmt(61564, {Variant(int32_t((request.TimeOut.count() + 999) / 1000))});
      break;
    case TChildProcessEnd::OutputTooLong:
      text = GetMessageFmt(61565, {Variant(int64_t(request.OutputCap))});
      break;
  }
  // The program's own words follow on a new line; output of blanks alone is trimmed away and adds
  // no empty line.
  const String detail = Ext_Str::Trim(FromUtf8(result.ErrorOutput));
  if (!detail.empty()) text += kCRLF + detail;
  return text;
}

// An empty answer counts as blank too, since the loop then finds nothing to reject.
bool BlankAnswer(const std::string& answer) {
  for (char c : answer)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace

String BuildReportPluginInput(const TSClass_ReportPlugin& plugin, const TReportPluginCallData& data) {
  std::vector<String> lines;
  if (data.Database) {
    data.Database->PLUGIN_GetParams(lines, data.ObjectIDs, plugin.PluginModul());
    TSClass_SQSingleQuery* query = data.SourceQuery;
    // Other query types add no [Query] section. The empty line pushed below separates the section
    // from the connection lines before it.
    if (query && query->QueryType() == TSQ_SingleQueryType::sqsqt_UserTemplate) {
      std::vector<String> clauses;
      query->GetTemplateSQLParams(*data.Database, clauses);
      lines.push_back(String());
      lines.push_back(u"[Query]");
      for (const String& clause : clauses) lines.push_back(OneLine(clause));
    }
  } else {
    // Without a database there are no connection lines, so the module name and the solution are
    // written here directly.
    lines.push_back(u"[Params]");
    lines.push_back(u"Module=" + plugin.PluginModul());
    AddSolutionLines(lines);
  }
  String text;
  for (const String& line : lines) text += line + kCRLF;
  return text;
}

StavixPtr<TSClass_GraphicDrawReport> CreatePluginReport(const TSClass_ReportPlugins* plugins,
                                                        const String& pluginName,
                                                        const TReportPluginCallData& data,
                                                        String& lastPluginError,
                                                        const TReportPluginLimits& limits) {
  // Cleared before the first return, so a message from an earlier call can't be taken for the
  // outcome of this one.
  lastPluginError.clear();
  if (pluginName.empty()) return nullptr;
  const TSClass_ReportPlugin* plugin = plugins ? plugins->FindPlugin(pluginName) : nullptr;
  if (!plugin) {
    lastPluginError = GetMessageFmt(3548, {Variant(pluginName)});
    return nullptr;
  }
  // Not treated as an error: lastPluginError stays empty.
  if (!data.Database && !plugin->ExecuteWithoutData()) return nullptr;
  // The service shows no progress; the call is bounded by its time-out.
  const String password = data.Database ? data.Database->Password() : String();
  // The password is fetched before this block because the handler needs it for masking.
  try {
    platform::TChildProcessRequest request;
    // The list can't be null here, as the plug-in was found in it.
    request.Program = ToUtf8(ProgramPath(*plugins, *plugin));
    request.Arguments = {ToUtf8(kReportPluginMethod)};
    request.Input = ToUtf8(BuildReportPluginInput(*plugin, data));
    request.TimeOut = limits.TimeOut;
    request.OutputCap = limits.OutputCap;
    platform::TChildProcessResult result = platform::RunChildProcess(request);
    // Thrown so that a failed run takes the same path through the handler as an error while
    // building the input or reading the answer.
    if (!result.Succeeded()) throw EStavixError::CreateStr(RunError(request, result));
    if (BlankAnswer(result.Output)) return nullptr;  // the Null result
    auto report = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    Bytes answer(result.Output.begin(), result.Output.end());
    result.Output.clear();
    {
      // The inner block limits the reading scope to the load; it also ends when the load throws,
      // and the partly filled report is then released by its owning pointer.
      TSReportPluginReadingScope reading;
      report->LoadFromClassXMLVariant(answer);
    }
    return report;
  } catch (const std::exception& e) {
    // A program may echo what it read: the password never reaches the error text.
    String error = ExceptionMessage(e);
    // RunError trims the program's output, so a password with outer blanks might no longer match
    // in full; its trimmed form still does. A password of blanks alone leaves nothing to search
    // for and is skipped.
    const String secret = Ext_Str::Trim(password);
    if (!secret.empty()) error = Ext_Str::ReplaceAll(error, secret, u"*****");
    lastPluginError = GetMessageFmt(3548, {Variant(plugin->PluginName())}) + u":" + kCRLF + kCRLF + error;
    return nullptr;
  }
}

StavixPtr<TSClass_GraphicDrawReport> CreatePluginReport(const TSClass_GraphicElementar& element,
                                                        const TSClass_Report& report, String& lastPluginError) {
  TReportPluginCallData data;
  data.Database = element.INFO_GetDatabase();
  // Without a database the ids and the query stay empty, and the called overload decides whether
  // the plug-in runs at all.
  if (data.Database) {
    element.GetObjectIDsFromGroup(data.ObjectIDs);
    data.SourceQuery = element.GetSourceQueryFromGroup(report.DataSourceDesc());
  }
  return CreatePluginReport(ReportPlugins(), report.PluginName(), data, lastPluginError);
}

}  // namespace stavix
