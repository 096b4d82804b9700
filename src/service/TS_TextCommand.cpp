/*
 * Runs a service request written as ini text and hands back its result as text or bytes. Execute
 * parses the text into FDataRequestParams, and the entry EXECUTE picks a handler, which passes the
 * raw text or single parsed values to the backend. The backend comes from a process-wide slot
 * guarded by a mutex; an interpreter built without one takes the slot's current backend and keeps
 * it. Printing takes a longer path: it builds a second command text, has the backend prepare a
 * document from it and prints the chosen pages to a file. An SQL trace can be taken around the
 * command.
 */
#include "service/TS_TextCommand.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/Variant.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

// ---- results

TDataResult TDataResult::FromText(String text) {
  TDataResult r;
  r.Kind = TKind::Text;
  r.Text = std::move(text);
  return r;
}

TDataResult TDataResult::FromBytes(Bytes data) {
  TDataResult r;
  r.Kind = TKind::Bytes;
  r.Data = std::move(data);
  return r;
}

// Bytes are decoded as UTF-8, the counterpart of AsBytes. Content that is not text, such as an
// image, has to be fetched with AsBytes, which returns it unchanged.
String TDataResult::AsText() const {
  if (Kind == TKind::Bytes) return FromUtf8(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()));
  return Text;
}

Bytes TDataResult::AsBytes() const {
  if (Kind == TKind::Text) {
    std::string u = ToUtf8(Text);
    return Bytes(u.begin(), u.end());
  }
  return Data;
}

// ---- services

namespace {

// The backend at the bottom: every graphic command ends in a clear error.
// At start-up the layout backend (portal pages, images, data, layout-list
// reports and printing) and the database backend (database list, documents,
// maps) are laid over it; only a program that registers neither ends here.
class TPendingDataRequestBackend final : public IDataRequestBackend {
 public:
  TDataResult PortalPage(const String&) override { Fail(u"ProducePortalPage"); }
  TDataResult PortalReport(const String&, bool, const String&) override { Fail(u"ProducePortalReport"); }
  TDataResult PortalData(const String&) override { Fail(u"ProducePortalData"); }
  TDataResult PortalImage(const String&) override { Fail(u"ProducePortalImage"); }
  TDataResult PortalDocument(const String&, const String&, const String&, const String&, const String&) override {
    Fail(u"ProducePortalDocument");
  }
  TDataResult PortalMap(const String&, const String&, const String&, const String&, const String&, const String&,
                        const String&) override {
    Fail(u"GetMap");
  }
  // Both printing calls report ProducePrintFile, since they are two stages of that one command.
  // GetPrintFile resolves the printer first, so without a real backend it ends here, before a
  // temporary file name is taken.
  String ResolvePrinter(const String&) override { Fail(u"ProducePrintFile"); }
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String&) override { Fail(u"ProducePrintFile"); }
  // Does not raise: with no backend registered, ApplicationInfo answers GetDatabaseList with an
  // empty text.
  std::vector<std::pair<String, String>> DatabaseList() override { return {}; }

 private:
  // Being noreturn, it lets the overrides above do without a return value. The name passed in is
  // the command as the request spells it, so PortalMap reports GetMap.
  [[noreturn]] static void Fail(const String& command) {
    throw EStavixError(0, u"The graphic output of this service is not available: the command " + command +
                              u" cannot be carried out.",
                       TStavixErrorCategorie::EC_LayoutEngine_Error);
  }
};

// A function-local static is built on first use, so a registration made during static
// initialization already finds the mutex ready.
std::mutex& BackendMutex() {
  static std::mutex m;
  return m;
}

// Use the returned reference only while holding BackendMutex. The slot is never null: it starts
// with the pending backend, and SetDefaultDataRequestBackend puts that back when given null.
std::shared_ptr<IDataRequestBackend>& BackendSlot() {
  static std::shared_ptr<IDataRequestBackend> slot = std::make_shared<TPendingDataRequestBackend>();
  return slot;
}

bool IsTrue(const String& v) { return v == u"1" || SameText(v, u"True"); }

}  // namespace

// Returns a copy of the shared pointer, so an interpreter that holds it keeps its backend alive
// and in use after another one has been registered.
std::shared_ptr<IDataRequestBackend> DefaultDataRequestBackend() {
  std::lock_guard lock(BackendMutex());
  return BackendSlot();
}

void SetDefaultDataRequestBackend(std::shared_ptr<IDataRequestBackend> backend) {
  std::lock_guard lock(BackendMutex());
  BackendSlot() = backend ? std::move(backend) : std::make_shared<TPendingDataRequestBackend>();
}

namespace {
std::mutex& CommandTempFoldersMutex() {
  static std::mutex m;
  return m;
}
std::vector<String>& CommandTempFoldersSlot() {
  static std::vector<String> folders;
  return folders;
}
}  // namespace

// Replaces the whole list; folders set earlier are not merged in.
void SetCommandTempFolders(std::vector<String> folders) {
  std::lock_guard lock(CommandTempFoldersMutex());
  CommandTempFoldersSlot() = std::move(folders);
}

// The copy is made under the lock, so the caller can walk the list while another thread sets a new
// one.
std::vector<String> CommandTempFolders() {
  std::lock_guard lock(CommandTempFoldersMutex());
  return CommandTempFoldersSlot();
}

// Unlike the backend slot, this reference is handed out without a lock, so the hooks must be
// filled before requests run on other threads.
TSQLTraceHooks& SQLTraceHooks() {
  // Filled at start-up with the database layer's per-thread trace; empty, no trace is taken.
  static TSQLTraceHooks hooks;
  return hooks;
}

// ---- interpreter

TInterface_DataRequest::TInterface_DataRequest(std::shared_ptr<IDataRequestBackend> backend)
    : backend_(backend ? std::move(backend) : DefaultDataRequestBackend()) {}

// The result is reset first and assigned only when a handler returns, so a failing command leaves
// it empty. The handlers read FDataRequestParams, which each call overwrites, so one object must
// not run two commands at once.
void TInterface_DataRequest::Execute(const String& requestParams, std::vector<String>& sqlLog, TDataResult& result) {
  result = TDataResult();
  FDataRequestParams.SetStringsFromString(requestParams);
  const String command = FDataRequestParams.ReadString(u"Params", u"EXECUTE", String());
  const bool trace = IsTrue(FDataRequestParams.ReadString(u"Params", u"SQLLog", u"0"));
  TSQLTraceHooks& hooks = SQLTraceHooks();
  // Remembers whether Start really ran, so that Stop is called only as its partner. SQLLog=1
  // without a Start hook runs the command untraced.
  const bool traceStarted = trace && hooks.Start;
  if (traceStarted) hooks.Start();
  auto handOverTrace = [&] {
    if (!traceStarted) return;
    if (hooks.Text) {
      // The text is fetched before Stop ends the trace. It replaces the caller's log; when no text
      // comes back, sqlLog stays as it was.
      if (std::optional<String> text = hooks.Text()) {
        sqlLog.clear();
        Ext_Str::SplitLines(*text, &sqlLog);
      }
    }
    if (hooks.Stop) hooks.Stop();
  };
  try {
    if (SameText(command, u"ProducePortalPage"))
      result = ProducePortalPage(requestParams);
    else if (SameText(command, u"ProducePortalReport"))
      result = ProducePortalReport(requestParams);
    else if (SameText(command, u"ProducePortalData"))
      result = ProducePortalData(requestParams);
    else if (SameText(command, u"ProducePortalDocument"))
      result = ProducePortalDocument(requestParams);
    else if (SameText(command, u"GetMap"))
      result = GetMap(requestParams);
    else if (SameText(command, u"ProducePrintFile"))
      result = ProducePrintFile(requestParams);
    else if (SameText(command, u"ProducePortalImage"))
      result = ProducePortalImage(requestParams);
    else if (SameText(command, u"ApplicationInfo"))
      result = ApplicationInfo(requestParams);
    else
      // The command text holds the database password: the message names the command only.
      throw EStavixError::CreateResFmt(5163, TStavixErrorCategorie::EC_WebService_URL_Error,
                                       {command, String(u"ProduceData")});
  } catch (...) {
    // A failed command hands over its trace too, so the log shows the statements that led to the
    // error, and the trace does not stay running on this thread.
    handOverTrace();
    throw;
  }
  handOverTrace();
}

TDataResult TInterface_DataRequest::ProducePortalPage(const String& text) { return backend_->PortalPage(text); }

// The extension of LAYOUTLIST sets the backend's flag: .SLL passes false and .SLC passes true.
TDataResult TInterface_DataRequest::ProducePortalReport(const String& text) {
  const String listFile = FDataRequestParams.ReadString(u"Params", u"LAYOUTLIST", String());
  const String ext = ExtractFileExt(listFile);
  if (SameText(ext, u".SLL")) return backend_->PortalReport(listFile, false, text);
  if (SameText(ext, u".SLC")) return backend_->PortalReport(listFile, true, text);
  // Any other file is no layout list: the request names it by its name alone.
  throw EStavixError::CreateResFmt(8511, TStavixErrorCategorie::EC_WebService_URL_Error,
                                   {RemoveFileExt(ExtractFileName(listFile))});
}

TDataResult TInterface_DataRequest::ProducePortalData(const String& text) { return backend_->PortalData(text); }

TDataResult TInterface_DataRequest::ProducePortalDocument(const String&) {
  // The portal data record of the text: database, first object id and document name.
  std::vector<String> ids;
  FDataRequestParams.ReadSectionValues(u"Objects", ids);
  String firstId;
  // The first entry whose name starts with ObjectID wins, whatever its number: with ObjectID3=A
  // listed before ObjectID1=B, the id is A. A matching line without an equals sign ends the search
  // with an empty id.
  for (const String& line : ids) {
    size_t eq = line.find(u'=');
    String name = eq == String::npos ? line : line.substr(0, eq);
    if (name.size() >= 8 && SameText(StringView(name).substr(0, 8), u"ObjectID")) {
      firstId = eq == String::npos ? String() : line.substr(eq + 1);
      break;
    }
  }
  return backend_->PortalDocument(FDataRequestParams.ReadString(u"Database", u"Name", String()),
                                  FDataRequestParams.ReadString(u"Database", u"Username", String()),
                                  FDataRequestParams.ReadString(u"Database", u"Password", String()), firstId,
                                  FDataRequestParams.ReadString(u"DOCUMENT", u"Name", String()));
}

TDataResult TInterface_DataRequest::GetMap(const String&) {
  const TExtMemIniFile& p = FDataRequestParams;
  return backend_->PortalMap(p.ReadString(u"Database", u"Name", String()),
                             p.ReadString(u"Database", u"Username", String()),
                             p.ReadString(u"Database", u"Password", String()), p.ReadString(u"Params", u"MapName", String()),
                             p.ReadString(u"Params", u"TempFileFolder", String()),
                             p.ReadString(u"Params", u"WEBSITE", String()), p.ReadString(u"Params", u"Service", String()));
}

TDataResult TInterface_DataRequest::ProducePortalImage(const String& text) { return backend_->PortalImage(text); }

TDataResult TInterface_DataRequest::ProducePrintFile(const String&) {
  const TExtMemIniFile& p = FDataRequestParams;
  String projectID = p.ReadString(u"Params", u"PROJECTID", String());
  int32_t locID = p.ReadInteger(u"Params", u"LOCID", -1);
  const String objectID = p.ReadString(u"Objects", u"ObjectID1", String());
  // An object id overrides PROJECTID and LOCID. Its first six characters are the project and the
  // next four the location: ABC1230042 gives project ABC123 and location 42.
  if (!objectID.empty()) {
    projectID = objectID.substr(0, 6);
    const String locText = objectID.size() > 6 ? objectID.substr(6, 4) : String();
    int64_t v;
    if (!TryStrToInt64(locText, v) || v < INT32_MIN || v > INT32_MAX)
      throw EConvertError(u"'" + locText + u"' is not a valid integer value");
    locID = int32_t(v);
  }
  // GetPrintFile needs a place for the page count, which is not used here. The empty output name
  // in the call makes it print to a temporary file and return the bytes.
  int pageCount = 0;
  return GetPrintFile(p.ReadString(u"Database", u"Name", String()), p.ReadString(u"Database", u"Username", String()),
                      p.ReadString(u"Database", u"Password", String()), projectID, locID,
                      p.ReadString(u"Params", u"VersionName", String()), p.ReadString(u"Params", u"LAYOUT", String()),
                      String(), p.ReadString(u"Params", u"PrintDevice", String()), p.ReadInteger(u"Params", u"Scale", 0),
                      p.ReadInteger(u"Params", u"StartPageNumber", 0), p.ReadInteger(u"Params", u"EndPageNumber", 0),
                      pageCount);
}

// Clamps the request to the document. With 10 pages, 3 to 5 stays as it is, 8 to 0 gives page 8
// alone, and 12 to 20 gives page 10. A start of 0 or less selects all pages and ignores the end.
void TInterface_DataRequest::PrintPageRange(int pageCount, int32_t startPageNumber, int32_t endPageNumber, int& first,
                                            int& last) {
  if (startPageNumber > 0) {
    first = std::min(startPageNumber, pageCount);
    last = std::max(endPageNumber, first);
    last = std::min(last, pageCount);
  } else {
    first = 1;
    last = pageCount;
  }
}

TDataResult TInterface_DataRequest::GetPrintFile(const String& database, const String& userName,
                                                 const String& password, const String& projectID, int32_t locationID,
                                                 const String& versionName, const String& layoutFileName,
                                                 const String& outFileName, const String& printDevice, int32_t scale,
                                                 int32_t startPageNumber, int32_t endPageNumber, int& pageCount) {
  // Stays empty when the caller names an output file: the pages are then in that file, which is
  // kept.
  TDataResult result;
  pageCount = 0;
  const String printer = backend_->ResolvePrinter(printDevice);
  const bool temporary = outFileName.empty();
  const String outFile = temporary ? GetTempFileName() : outFileName;
  // Deletes the temporary file on every way out, exceptions included. It refers to outFile, so it
  // must be declared after it; doc is declared later still and is therefore destroyed before the
  // deletion.
  struct TempGuard {
    const String& name;
    bool active;
    ~TempGuard() {
      if (active) TryDeleteFile(name);
    }
  } guard{outFile, temporary};
  PrepareFileCreate(outFile);
  String loc = IntToStr(locationID);
  // Pads the location to the four digits an object id has room for: 42 becomes 0042.
  if (loc.size() < 4) loc.insert(0, 4 - loc.size(), u'0');
  // This text goes straight to the backend and not through Execute, so the parsed parameters of
  // the outer request stay untouched.
  const String text = u"[Params]\r\nEXECUTE=ProducePortalImage\r\nLAYOUT=" + layoutFileName + u"\r\nScale=" +
                      IntToStr(scale) + u"\r\nVersionName=" + versionName + u"\r\n\r\n[Database]\r\nName=" + database +
                      u"\r\nUsername=" + userName + u"\r\nPassword=" + password + u"\r\n\r\n[Objects]\r\nObjectID1=" +
                      projectID + loc + u"???000\r\n\r\n";
  std::unique_ptr<IPrintDocument> doc = backend_->PreparePrintDocument(text);
  pageCount = doc->PageCount();
  int first = 1, last = 0;
  PrintPageRange(pageCount, startPageNumber, endPageNumber, first, last);
  doc->PrintToFile(first, last, outFile, printer);
  if (temporary) {
    int spool = 0;
    // The setting is in seconds and blocks the calling thread, giving the spooler time to finish
    // the file before it is read. Without a configuration, or with 0, the file is read at once.
    if (TSClass_StavixConfig* config = StavixConfig()) spool = config->GetConfigSystem()->SpoolTimeOut;
    if (spool > 0) std::this_thread::sleep_for(std::chrono::seconds(spool));
    result = TDataResult::FromBytes(FileToVariantBytes(outFile));
  }
  return result;
}

TDataResult TInterface_DataRequest::ApplicationInfo(const String& text) {
  std::vector<String> lines;
  Ext_Str::SplitLines(text, &lines);
  // The method is looked up in the raw lines, not in the parsed parameters. An unknown method
  // yields an empty text, not an error.
  if (!SameText(Ext_Str::GetValue(lines, u"Method"), u"GetDatabaseList")) return TDataResult::FromText(String());
  String out;
  // Each database gives two lines, its name in brackets followed by a blank, then its parameter: a
  // pair Plant and X becomes "[Plant] " and "X".
  for (const auto& [name, param] : backend_->DatabaseList()) out += u"[" + name + u"] \r\n" + param + u"\r\n";
  return TDataResult::FromText(out);
}

}  // namespace stavix
