// The text command interface: one command text in INI form (section
// "Params", key "EXECUTE" names the command) is interpreted and its result
// handed back as HTML text, bytes (image, PDF, print file, data) or plain
// text. The graphic documents, layout lists, databases and the SQL trace are
// reached through services that the higher areas register at start-up.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/ExtIniFile.h"
#include "core/StavixTypes.h"

namespace stavix {

// The result of a command: nothing, a text or bytes.
struct TDataResult {
  enum class TKind : uint8_t { Empty, Text, Bytes };
  TKind Kind = TKind::Empty;
  String Text;
  Bytes Data;

  static TDataResult FromText(String text);
  static TDataResult FromBytes(Bytes data);
  bool IsEmpty() const { return Kind == TKind::Empty; }
  // A text as is; bytes read as UTF-8.
  String AsText() const;
  // Bytes as they are; a text as UTF-8.
  Bytes AsBytes() const;
};

// A graphic document prepared for printing.
class IPrintDocument {
 public:
  virtual ~IPrintDocument() = default;
  virtual int PageCount() = 0;
  // Prints pages first to last (counted from 1), one copy, into the file.
  virtual void PrintToFile(int firstPage, int lastPage, const String& outFileName, const String& printerName) = 0;
};

// What the commands need of the graphic documents, layout lists and the
// project databases. Every call receives the whole command text where the
// document reads further keys from it.
class IDataRequestBackend {
 public:
  virtual ~IDataRequestBackend() = default;
  // A graphic document prepared with the text; its portal page as HTML.
  virtual TDataResult PortalPage(const String& commandText) = 0;
  // The report of a layout list file (".SLL" list or ".SLC" reference list).
  virtual TDataResult PortalReport(const String& layoutListFile, bool referenceList, const String& commandText) = 0;
  virtual TDataResult PortalData(const String& commandText) = 0;
  // Image bytes, or the page count as text when "RESULTTYPE" is "PageCount".
  virtual TDataResult PortalImage(const String& commandText) = 0;
  // The text answer of the document store for the first object id and the document name.
  virtual TDataResult PortalDocument(const String& database, const String& userName, const String& password,
                                     const String& objectId, const String& documentName) = 0;
  virtual TDataResult PortalMap(const String& database, const String& userName, const String& password,
                                const String& mapName, const String& tempFileFolder, const String& webSite,
                                const String& service) = 0;
  // The installed printer's name for a device name.
  virtual String ResolvePrinter(const String& printDevice) = 0;
  virtual std::unique_ptr<IPrintDocument> PreparePrintDocument(const String& commandText) = 0;
  // The configured databases as (name, connection parameters without password).
  virtual std::vector<std::pair<String, String>> DatabaseList() = 0;
};

// The backend registered at start-up; until then one whose graphic output
// raises a clear error and whose database list is empty.
std::shared_ptr<IDataRequestBackend> DefaultDataRequestBackend();
void SetDefaultDataRequestBackend(std::shared_ptr<IDataRequestBackend> backend);

// The folders besides the process's temporary folder into which commands may
// write the files a command text names: the web sites' temporary-file
// folders, set whenever the HTTP server starts.
void SetCommandTempFolders(std::vector<String> folders);
std::vector<String> CommandTempFolders();

// The SQL trace of the database layer, of the calling thread.
struct TSQLTraceHooks {
  std::function<void()> Start;
  // The trace text; nullopt when no trace buffer exists.
  std::function<std::optional<String>()> Text;
  std::function<void()> Stop;  // ends the trace without writing a file
};
TSQLTraceHooks& SQLTraceHooks();

class TInterface_DataRequest {
 public:
  explicit TInterface_DataRequest(std::shared_ptr<IDataRequestBackend> backend = DefaultDataRequestBackend());

  // Runs the command of the text. When the text asks for it, the SQL trace
  // of the command replaces the lines of sqlLog (also after an error).
  void Execute(const String& requestParams, std::vector<String>& sqlLog, TDataResult& result);

  TDataResult GetPrintFile(const String& database, const String& userName, const String& password,
                           const String& projectID, int32_t locationID, const String& versionName,
                           const String& layoutFileName, const String& outFileName, const String& printDevice,
                           int32_t scale, int32_t startPageNumber, int32_t endPageNumber, int& pageCount);

  // The page range printed of a document with pageCount pages.
  static void PrintPageRange(int pageCount, int32_t startPageNumber, int32_t endPageNumber, int& first, int& last);

 private:
  TDataResult ProducePortalPage(const String& text);
  TDataResult ProducePortalReport(const String& text);
  TDataResult ProducePortalData(const String& text);
  TDataResult ProducePortalDocument(const String& text);
  TDataResult GetMap(const String& text);
  TDataResult ProducePrintFile(const String& text);
  TDataResult ProducePortalImage(const String& text);
  TDataResult ApplicationInfo(const String& text);

  std::shared_ptr<IDataRequestBackend> backend_;
  TExtMemIniFile FDataRequestParams;
};

}  // namespace stavix
