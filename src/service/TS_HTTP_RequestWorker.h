// One HTTP request carried out: its query and form fields decoded into
// request parameters, the web site and layout chosen, a command text built
// for the text command interface and run, and the result turned into the
// answer (a page from an HTML template, an image, a PDF or data file, a
// stored document or a temporary file). Every failure ends in the error page
// and one entry of the error log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/TS_OBJ.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_TextCommand.h"

namespace stavix {

enum class TStavixHTTPRequestType : uint8_t {
  hrt_GetImage,
  hrt_GetImageTools,
  hrt_GetInfoPage,
  hrt_GetPortalPage,
  hrt_GetPortalFile,
  hrt_GetPortalData,
  hrt_GetPortalReport,
  hrt_ShowDocument,
  hrt_GetDefaultPage,
  hrt_GetPrintFile,
  hrt_GetMap
};

// A request whose work would exceed its bounds; answered with 413.
class ERequestTooLarge : public EStavixError {
 public:
  explicit ERequestTooLarge(EStavixError e) : EStavixError(std::move(e)) {}
};

// Bounds of a request's work: the quick-settings form (Submit items times
// Param fields) and the command text of the text command interface.
inline constexpr size_t kMaxQuickSettingItems = 100;
inline constexpr size_t kMaxQuickSettingFields = 200;
inline constexpr size_t kMaxCommandText = 1024 * 1024;  // characters
// The error (7771) of a command text beyond kMaxCommandText.
ERequestTooLarge CommandTextTooLarge();

// A request as the HTTP layer hands it over.
struct TStavixHTTPRequest {
  String Method = u"GET";
  String PathInfo;
  // Query fields as name=value lines, percent-decoded (UTF-8).
  std::vector<String> QueryFields;
  // Form fields of a POST ("application/x-www-form-urlencoded"), as name=value lines.
  std::vector<String> ContentFields;
  String Host;  // host name the request was sent to, without port
  uint16_t ServerPort = 80;
  String ScriptName;

  // Path and query fields of a request target "path?a=1&b=2".
  void SetTarget(std::string_view target);
  // Splits an "a=1&b=2" text into percent-decoded name=value lines ("+" is a
  // blank, except between the parts of a "QLConfig..." value without "~").
  static std::vector<String> DecodeFormText(std::string_view text);
};

// The answer of a request.
struct TStavixHTTPResponse {
  int StatusCode = 200;
  std::string ContentType;
  std::string ContentEncoding;
  std::string Content;
  std::vector<std::pair<std::string, std::string>> CustomHeaders;
};

// The server settings a request uses.
struct THTTPServerSettings {
  String BaseURL;        // empty: formed from the request's host and port
  String MainPageTitle;
  String ErrorPageHTML;  // template file of the error page; the built-in one when missing
};

// Runs one command text and answers its result; sqlLog receives the SQL trace.
using TDataRequestRunner = std::function<TDataResult(const String& commandText, std::vector<String>& sqlLog)>;

// Everything a worker shares with the other requests.
struct TRequestWorkerContext {
  TSClass_StavixConfigWebSites* WebSites = nullptr;
  THTTPServerSettings Settings;
  std::shared_ptr<IDataRequestBackend> Backend = DefaultDataRequestBackend();
  // When set, replaces the text command interpreter (tests).
  TDataRequestRunner Runner;
};

using TRequestWorkerErrorEvent = std::function<void(TStavixErrorCategorie, const String& message, const String& source)>;
using TRequestWorkerSQLLogEvent = std::function<void(const String& text)>;
using TRegisterTempFileEvent = std::function<void(const String& fileName)>;

// The decoded parameters of one request.
class TRequestParams {
 public:
  TRequestParams(const TStavixHTTPRequest& request, bool isPortalRequest) : request_(request), FIsPortalRequest(isPortalRequest) {}

  void DecodeRequest();
  void PrepareWebSiteInfo(const TSClass_StavixConfigWebSites* sites);
  void PrepareStavixAdditionalSettings();

  std::vector<String> DecodedQueryFields;
  std::vector<String> StavixObjectIDs;
  std::vector<String> StavixQueryParams;
  std::vector<String> StavixQuickSettings;
  TSClass_StavixConfigWebSite* WebSiteInfo = nullptr;

  // Value of the first decoded field of that name (ignoring case); nullptr when missing.
  std::optional<String> Field(StringView name) const;
  String FieldText(StringView name) const;

  int32_t PageNumber() const { return PageField(u"PageNumber"); }
  int32_t StartPageNumber() const { return PageField(u"StartPageNumber"); }
  int32_t EndPageNumber() const { return PageField(u"EndPageNumber"); }
  int32_t Resolution() const;
  int32_t Scale() const;
  int32_t ImageType() const;
  String ImageContentType() const;
  String ProjectID() const { return FieldText(u"PRJID"); }
  int32_t LOCID() const;
  String Version() const { return FieldText(u"VERSION"); }
  String PortalFile() const { return FieldText(u"FILE"); }
  String ReportName() const { return FieldText(u"REPORTNAME"); }
  String DataFormat() const { return FieldText(u"Dataformat"); }
  String DocumentName() const { return FieldText(u"DOCUMENT"); }
  String MapName() const { return FieldText(u"MapName"); }
  bool ImageOnly() const { return FieldText(u"IMAGEONLY") == u"1"; }
  bool UseCompression() const;
  int32_t PortalNb() const;
  String ServiceQuery() const;
  String DatabaseName() const { return WebSiteInfo ? WebSiteInfo->DBAlias() : String(); }
  String UserName() const { return WebSiteInfo ? WebSiteInfo->DBUser() : String(); }
  String Password() const { return WebSiteInfo ? WebSiteInfo->DBPassWD() : String(); }
  bool WebSiteInfoOK() const { return WebSiteInfo != nullptr; }
  // The chosen layout of the site; 8510 or 8511 when there is none.
  TSClass_StavixConfigWebLayout* Layout() const;
  // The layout list file; 8511 when there is none.
  String LayoutListName() const;

 private:
  int32_t PageField(StringView name) const;
  // The layout of a portal request found as a file of the site folder; nullptr when none.
  TSClass_StavixConfigWebLayout* AddSiteFileLayout(const String& name, const String& extension) const;
  const TStavixHTTPRequest& request_;
  bool FIsPortalRequest;
  const TSClass_StavixConfigWebSites* sites_ = nullptr;
};

class TSClass_HTTP_RequestWorker : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_RequestWorker, TS_Stavix)
 public:
  TSClass_HTTP_RequestWorker();
  ~TSClass_HTTP_RequestWorker() override;

  // Must be set before an operation runs.
  const TStavixHTTPRequest* Request = nullptr;
  TStavixHTTPResponse* Response = nullptr;
  const TRequestWorkerContext* Context = nullptr;
  bool IsPortalRequest = false;
  TRequestWorkerErrorEvent OnError;
  TRequestWorkerSQLLogEvent OnSQLLog;
  TRegisterTempFileEvent OnRegisterTempFile;

  void ExecuteGetImage();
  void ExecuteGetImageTools();
  void ExecuteGetInfo();
  void ExecuteGetDefaultPage() { ExecuteGetInfo(); }
  void ExecuteGetPortalPage();
  void ExecuteGetPortalFile();
  void ExecuteGetPortalData();
  void ExecuteGetPortalReport();
  void ExecuteShowDocument();
  void ExecuteGetPrintFile();
  void ExecuteGetMap();

  TRequestParams& RequestParams();
  String BaseURL() const;
  // The page template with every "<#Tag ...>" replaced.
  String FillTemplate(const String& html);
  void HandleException(std::exception_ptr e);

 private:
  void CheckWebSite();
  void WriteServiceParams(TExtMemIniFile& ini);
  // Command, SQL log switch, service, database and object sections of the
  // commands that work on the request's objects.
  void WriteObjectCommandHead(TExtMemIniFile& ini, const String& command);
  void WriteDatabaseSection(TExtMemIniFile& ini);
  void WriteListToSection(TExtMemIniFile& ini, const std::vector<String>& list, const String& section);
  void WriteObjectIDs(TExtMemIniFile& ini);
  void AppendPrefixSection(String& text, const String& prefix, const String& section);
  String NewTempFileName(const String& extension);
  TDataResult ExecuteDataRequest(const String& text);
  void ProduceImage(bool pageCountOnly);
  void SendFile(const String& fileName);
  static std::string ContentTypeOfFile(const String& fileName);
  String HTMLTagHandler(const String& tag, const std::vector<std::pair<String, String>>& params);
  String PageLink(int32_t n);
  String LinkWithFields(const String& path, const std::vector<std::pair<String, String>>& replace);
  String WebSiteListHTML();
  void SendErrorPage();
  void SetAttachment(const String& fileName);
  void Guarded(const std::function<void()>& op);

  double FStartTime = 0;
  std::unique_ptr<TRequestParams> FRequestParams;
  int32_t FCurrentPageCount = 0;
  // What the error page's tag "ErrorMessage" writes: the reason of a failed
  // request, as an HTML paragraph; empty where the page gives none.
  String FErrorReason;
};

// Text helpers of the answers.
String HTMLEscape(StringView text);
std::string PercentEncode(StringView text);
// A file name for "Content-Disposition": only letters, digits, "-", "_" and "." kept.
String SanitizeHeaderFileName(StringView name);
// A value for an INI command text: refused (5163 naming the field) when it holds a line break.
const String& CheckCommandValue(const String& value, const String& field);

void AddServiceHTTPRequestClasses();

}  // namespace stavix
