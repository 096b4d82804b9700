/*
 * Exports objects as XML by filling a copy of a template for each one, and delivers the result as
 * a file, as an entry of a zip archive or, after an XSL transformation, as an object of another
 * database. Execute runs the export: it prepares the template and starts the query or the
 * single-object export, and both lead through ExportObject to OutputDocument. A run shares the
 * target database and transformation set by CheckExportToDB, the archive opened with the first
 * document, and the flags that say what the log already holds. In a query an object's failure is
 * counted and reported and the run goes on, except when memory runs out.
 */
#include "exchange/XML_ExportMethod.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_Property.h"
#include "database/SDO_CORE.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "objects/XsltErrors.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;

// ------------------------------------------------------------------ options

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportOptionsFile, TS_Stavix)

void TSClass_XML_ExportOptionsFile::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty returns true; otherwise the value stays as it
  // is.
  if (InitProperty<TS_PropertyByte>(1)) SetOverrideExisting(true);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportOptionsDB, TS_Stavix)

void TSClass_XML_ExportOptionsDB::InitProperties() {
  inherited::InitProperties();
  // TargetState and WriteBack find the id and the change time in the source object by these names,
  // and TargetState searches the target table by the two names of slots 5 and 6.
  if (InitProperty<TS_PropertyString>(1)) SetSource_IDField(u"BMLID");
  if (InitProperty<TS_PropertyString>(2)) SetSource_TimeStampField(u"AENDERUNG");
  if (InitProperty<TS_PropertyByte>(3)) SetSource_UpdateBMLID(true);
  InitProperty<TS_PropertyString>(4);
  if (InitProperty<TS_PropertyString>(5)) SetTarget_IDField(u"BMLID");
  if (InitProperty<TS_PropertyString>(6)) SetTarget_TimeStampField(u"EXPORTDATE");
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportTargetOptions, TS_Stavix)

void TSClass_XML_ExportTargetOptions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_XML_ExportOptionsFile>(1);
  InitStavixClass<TSClass_XML_ExportOptionsDB>(2);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportLogOptions, TS_Stavix)

void TSClass_XML_ExportLogOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetWriteLog(true);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportOptions, TS_Stavix)

void TSClass_XML_ExportOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyString>(2)) {
    TSClass_StavixConfig* config = StavixConfig();
    // The folder is proposed only when it exists. Otherwise the option gets no value here, and
    // GetExecuteEnabled stays false until a folder that exists is set.
    const String folder = config ? config->GetConfigSystem()->GetProgramDataFolder() + u"Export" : String();
    if (!folder.empty() && DirectoryExists(folder)) SetExportFolder(folder);
  }
  InitProperty<TS_PropertyByte>(3);
  InitStavixClass<TSClass_XML_ExportTargetOptions>(4);
  InitStavixClass<TSClass_XML_ExportLogOptions>(5);
}

bool TSClass_XML_ExportOptions::ExportFolderOK() const {
  return !ExportFolder().empty() && DirectoryExists(ExportFolder());
}

// Built at the first call and then kept, so that the log and the archive share one name and each
// AppendLog reaches the same file although time passes. The time is read once, so date and time of
// day belong together even around midnight. It is written with dots because Windows allows no
// colon in file names.
String TSClass_XML_ExportOptions::BaseName() const {
  if (baseName_.empty()) {
    const double now = NowDateTime();
    baseName_ = IncludeTrailingPathDelimiter(ExportFolder()) + GetMessage(5830) + u"_" +
                FormatDateTime(u"dd.mm.yyyy", now) + u" (" + FormatDateTime(u"hh.nn.ss", now) + u")";
  }
  return baseName_;
}

String TSClass_XML_ExportOptions::ExportLogFileName() const { return BaseName() + u".log"; }
String TSClass_XML_ExportOptions::ExportZipFileName() const { return BaseName() + u".zip"; }

// Refuses in one case only: the target is single files, the file exists and overriding is off. For
// the archive and the database the answer is true even if such a file exists.
bool TSClass_XML_ExportOptions::CanWriteFile(const String& fileName) const {
  return !(ExportTarget() == TExportTarget::xmlET_File && FileExists(fileName) &&
           !TargetOptions()->File()->OverrideExisting());
}

// ------------------------------------------------------------------ the XSL transformation

namespace {

// No network; external entities are not loaded (no XML_PARSE_NOENT or DTD
// loading); the parser's reports are collected, not printed.
constexpr int kXmlParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

// Raises the processor's own report, else the fallback.
[[noreturn]] void RaiseTransformErrors(const TXsltErrors& errors, const char16_t* fallback) {
  // Line breaks at the end of the report are cut off. A report of nothing but line breaks becomes
  // empty and so gives way to the fallback.
  std::string text = errors.Text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  throw EStavixError::CreateStr(text.empty() ? String(fallback) : FromUtf8(text));
}

// Style sheets read for one transformation at most (itself and what it
// imports and includes), and their nesting.
constexpr int kMaxStyleSheetFiles = 64;
// The first sheet has depth 0, so depth 16 is still read and 17 is refused. This also ends the
// descent into a sheet that imports itself.
constexpr int kMaxStyleSheetDepth = 16;

// Whether every file the style sheet imports or includes (and so on) is a
// relative name without ".." that lies in the folder (links resolved), and
// none has a document type: the compiler reads imported files with their
// entities and DTD, which could name any file. A file that cannot be read
// is left to the compiler, which refuses it.
bool StyleSheetStaysInFolder(const std::filesystem::path& file, const std::filesystem::path& folder, int& budget,
                             int depth) {
  // The budget is passed by reference and shared by the whole tree, so a file reached by two ways
  // counts twice. Starting from 64, the 64th call brings it to 0 and goes on, and the 65th is
  // refused. The depth counts along one path only.
  if (--budget < 0 || depth > kMaxStyleSheetDepth) return false;
  xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, kXmlParseOptions);
  if (!doc) return true;
  std::vector<std::filesystem::path> referenced;
  bool inside = !doc->intSubset && !doc->extSubset;
  const xmlNode* root = xmlDocGetRootElement(doc);
  // Only children of the root are looked at, since XSLT allows imports and includes at the top
  // level only. The name is compared without its prefix, so any prefix is covered.
  for (const xmlNode* n = root ? root->children : nullptr; n && inside; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(n->name);
    if (name != "import" && name != "include") continue;
    // xmlGetProp returns a copy that the caller must free, hence the std::string before xmlFree. A
    // missing href becomes the empty target that is refused below.
    xmlChar* href = xmlGetProp(n, reinterpret_cast<const xmlChar*>("href"));
    const std::string target = href ? reinterpret_cast<const char*>(href) : "";
    if (href) xmlFree(href);
    const std::filesystem::path p(target);
    // The colon rules out names with a scheme such as file: as well as Windows drive letters.
    inside = !target.empty() && target.find(':') == std::string::npos && !p.is_absolute();
    // Whole path parts are compared, not characters: "a..b.xsl" passes, while "sub/../x.xsl" is
    // refused although it would end up in the folder.
    for (const auto& part : p)
      if (part == "..") inside = false;
    if (!inside) break;
    std::error_code ec;
    // Names are relative to the sheet that refers to them, not to the first sheet. The weak form
    // also accepts a file that does not exist.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file.parent_path() / p, ec);
    // The folder must be a prefix part by part. For the folder /a/b, /a/b/c.xsl lies inside but
    // /a/bc/c.xsl does not, which a comparison of characters would let through.
    inside = !ec && std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end()).first == folder.end();
    if (inside) referenced.push_back(resolved);
  }
  // Freed before the descent, so that only one document is held at a time; referenced keeps its
  // own copies of the paths.
  xmlFreeDoc(doc);
  for (const std::filesystem::path& r : referenced)
    if (!inside || !StyleSheetStaysInFolder(r, folder, budget, depth + 1)) return false;
  return inside;
}

}  // namespace

// Frees the document the sheet was compiled from as well, since the sheet owns it.
TXMLImportTransformation::~TXMLImportTransformation() {
  if (sheet_) xsltFreeStylesheet(sheet_);
}

// Gives null for every reason a sheet cannot be used: no file, a reference out of its folder, no
// well-formed XML or errors in compiling. CheckExportToDB turns that into false, and
// RaiseDatabaseTargetError finds the message.
std::shared_ptr<const TXMLImportTransformation> TXMLImportTransformation::Load(const String& fileName) {
  if (fileName.empty() || !FileExists(fileName)) return nullptr;
  std::error_code ec;
  // Links are resolved first, so the folder that bounds the imports is the one where the file
  // really lies, in the same form as the resolved paths compared with it.
  const std::filesystem::path path = std::filesystem::weakly_canonical(ToUtf8(fileName), ec);
  if (ec) return nullptr;
  int budget = kMaxStyleSheetFiles;
  if (!StyleSheetStaysInFolder(path, path.parent_path(), budget, 0)) return nullptr;
  // the compiler's reports are collected, not printed: a sheet that gives
  // any is refused below
  TXsltErrors errors;
  const TXsltErrorScope scope(errors, true);
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, kXmlParseOptions);
  if (!doc) return nullptr;
  std::shared_ptr<TXMLImportTransformation> t(new TXMLImportTransformation());
  t->sheet_ = xsltParseStylesheetDoc(doc);  // owns doc from here on
  if (!t->sheet_) {
    // After a failed compilation the document still belongs to this method; after a successful
    // one, freeing it here would free it twice.
    xmlFreeDoc(doc);
    return nullptr;
  }
  // The compiler can return a sheet and still have counted errors in it. The sheet is released
  // with t.
  if (t->sheet_->errors) return nullptr;
  return t;
}

// Each call has its own document and context, so one loaded sheet serves all objects of a run. The
// libxml2 and libxslt objects are plain pointers, which is why each exit has to free by hand what
// exists at that point.
String TXMLImportTransformation::Transform(const std::string& xml) const {
  TXsltErrors errors;
  TXsltErrorScope scope(errors, false);
  // The name "export.xml" only identifies the document, for instance in messages; the text comes
  // from memory.
  xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "export.xml", nullptr, kXmlParseOptions);
  if (!doc) RaiseTransformErrors(errors, u"The produced XML is no well-formed XML document.");
  xsltTransformContextPtr ctxt = xsltNewTransformContext(sheet_, doc);
  if (!ctxt) {
    xmlFreeDoc(doc);
    throw std::bad_alloc();
  }
  // the transformation reads no file
  xsltSetCtxtSecurityPrefs(XsltSecurityPrefs(true), ctxt);
  xsltSetTransformErrorFunc(ctxt, &errors, &TXsltErrors::Generic);
  xmlDocPtr result = xsltApplyStylesheetUser(sheet_, doc, nullptr, nullptr, nullptr, ctxt);
  // A result tree alone does not prove success: the state also shows an error or a stop by the
  // sheet itself. It has to be read before the context is freed.
  const bool failed = !result || ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED;
  xsltFreeTransformContext(ctxt);
  xmlFreeDoc(doc);
  if (failed) {
    // A failed run may still have produced a tree, which has to be freed before the exception
    // leaves.
    if (result) xmlFreeDoc(result);
    RaiseTransformErrors(errors, u"The style sheet cannot be applied.");
  }
  // Serialised as UTF-8 whatever output encoding the style sheet names
  // (characters it cannot hold become references): the text is imported
  // as UTF-8 whatever its declaration says.
  xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
  if (!buffer) {
    xmlFreeDoc(result);
    throw std::bad_alloc();
  }
  const int written = xsltSaveResultTo(buffer, result, sheet_);
  xmlFreeDoc(result);
  std::string bytes;
  // The content belongs to the buffer and is gone after xmlOutputBufferClose, so it is copied
  // first. The error is raised only after the close, so the buffer is released on that path too.
  if (written >= 0 && xmlOutputBufferGetContent(buffer))
    bytes.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)), xmlOutputBufferGetSize(buffer));
  xmlOutputBufferClose(buffer);
  if (written < 0) RaiseTransformErrors(errors, u"The style sheet cannot be applied.");
  return FromUtf8(bytes);
}

// ------------------------------------------------------------------ method

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportXML, TSClass_PublicationMethod)

void TSClass_PublicationMethodExportXML::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_XML_ExportOptions>(6);
}

void TSClass_PublicationMethodExportXML::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Gives the method an empty collection even where no configuration names a template file.
  TemplateColl = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  if (TSClass_StavixConfig* config = StavixConfig())
    LoadTemplateCollection(config->GetConfigSystem()->XMLTemplateFile());
}

void TSClass_PublicationMethodExportXML::FreeRuntimeFields() {
  CloseArchive();
  xslt_.reset();
  TemplateColl.reset();
  inherited::FreeRuntimeFields();
}

// The old collection is replaced in any case, so a missing file leaves no templates of an earlier
// one. After a failed load a new collection is made again, because the first may be partly filled.
// Template pointers taken before this call are no longer valid.
void TSClass_PublicationMethodExportXML::LoadTemplateCollection(const String& fileName) {
  TemplateColl = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  if (fileName.empty() || !FileExists(fileName)) return;
  try {
    TemplateColl->LoadFromFile(fileName);
  } catch (const EStavixError&) {
    // A file of a foreign or newer stream: the method has no templates.
    TemplateColl = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  }
}

// Writes to the file that InitRuntimeFields reads. Without a configuration or a collection nothing
// is saved and nothing is reported.
void TSClass_PublicationMethodExportXML::SaveTemplateCollection() {
  TSClass_StavixConfig* config = StavixConfig();
  if (config && TemplateColl) TemplateColl->SaveToFile(config->GetConfigSystem()->XMLTemplateFile());
}

String TSClass_PublicationMethodExportXML::GetUserClassName() const { return GetMessage(5703); }

// Looked up by name at each call, so a change of the option or of the collection takes effect at
// once. The template is borrowed from TemplateColl, and callers have to test for null.
TSClass_XML_Document* TSClass_PublicationMethodExportXML::CurrentTemplate() const {
  return TemplateColl ? TemplateColl->XML_Documents()->FindByName(ExportOptions()->TemplateName()) : nullptr;
}

bool TSClass_PublicationMethodExportXML::CanExportToDB() const {
  const TSClass_XML_Document* t = CurrentTemplate();
  return t && t->CanUseForDBExport();
}

// Derives the mode Execute branches on. Both tests are made, so a class that satisfies both counts
// as a single object; without SOMClass the mode stays as it was.
void TSClass_PublicationMethodExportXML::InitMethod() {
  if (!SOMClass) return;
  if (SOMClass->Is<TSOMDB_ObjectQuery>()) ExportMode = TExportMode::em_Query;
  if (SOMClass->Is<TSOMDB_Object>()) ExportMode = TExportMode::em_singleObject;
}

// For the database target only the template's suitability is asked here; the database and the
// style sheet are looked up in CheckExportToDB. The folder is required for that target as well,
// because the log is written there.
bool TSClass_PublicationMethodExportXML::GetExecuteEnabled() const {
  if (ExportRunning || !TemplateColl) return false;
  if (!CurrentTemplate() || !ExportOptions()->ExportFolderOK()) return false;
  if (ExportOptions()->ExportTarget() == TExportTarget::xmlET_Database) return CanExportToDB();
  return true;
}

// An empty name is refused unless AutoStart is set; then DataBaseNeed is asked with the empty
// name. A database refused for its location ids stays in targetDB_, which lets
// RaiseDatabaseTargetError tell that case from a database not found.
bool TSClass_PublicationMethodExportXML::CheckTargetDB() {
  const String target = ExportOptions()->TargetOptions()->DB()->Target_DB();
  if (target.empty() && !AutoStart) return false;
  TSClass_StavixApplication* app = StavixApplication();
  targetDB_ = app && app->GetDatabases() ? app->GetDatabases()->DataBaseNeed(target) : nullptr;
  // A database with projects is no target: the message box is not shown here.
  if (targetDB_ && !targetDB_->DatabaseDefs().FUniqueLocationID) return false;
  return targetDB_ != nullptr;
}

bool TSClass_PublicationMethodExportXML::CheckExportToDB() {
  if (!CheckTargetDB() || !CurrentTemplate()) return false;
  if (xslt_) return false;
  xslt_ = TXMLImportTransformation::Load(CurrentTemplate()->ImportXSLT());
  return xslt_ != nullptr;
}

// Runs when zip_ is reset or destroyed without CloseArchive: the pending entries are dropped and
// no archive is written.
void TSClass_PublicationMethodExportXML::ZipCloser::operator()(::zip* z) const {
  if (z) zip_discard(z);
}

// Ownership is released before closing, because a successful zip_close frees the handle and the
// closer would then touch it again. Without an open archive this does nothing.
void TSClass_PublicationMethodExportXML::CloseArchive() {
  if (!zip_) return;
  ::zip* z = zip_.release();
  // libzip writes the entries only now, so a full disk shows up here. After a failure the handle
  // is still valid; its error text is copied before zip_discard frees it.
  if (zip_close(z) != 0) {
    const std::string error = zip_strerror(z);
    zip_discard(z);
    throw EStavixError::CreateStr(FromUtf8(error));
  }
}

// The file is opened and closed for each call, so lines already written remain if the run breaks
// off. Binary mode keeps Windows from turning the line end into "\r\r\n".
void TSClass_PublicationMethodExportXML::AppendLog(const StringList& lines) {
  std::ofstream log(ToUtf8(ExportOptions()->ExportLogFileName()), std::ios::binary | std::ios::app);
  for (const String& l : lines) log << ToUtf8(l) << "\r\n";
}

// Goes through the causes in the order in which CheckExportToDB meets them: no database, a
// database without unique location ids, then the style sheet. Every path throws.
void TSClass_PublicationMethodExportXML::RaiseDatabaseTargetError() {
  const String target = ExportOptions()->TargetOptions()->DB()->Target_DB();
  if (!targetDB_) throw EStavixError::CreateResFmt(kOMMsgDatabaseNeedNotFound, {target});
  if (!targetDB_->DatabaseDefs().FUniqueLocationID) throw EStavixError::CreateRes(8434);
  const String file = CurrentTemplate() ? CurrentTemplate()->ImportXSLT() : String();
  if (file.empty() || !FileExists(file))
    throw EStavixError::CreateERes(EStavixError::CreateResFmt(3692, {file}), 8433);
  throw EStavixError::CreateRes(8433);
}

// Without a template or after a cancellation it returns without an error. An object that fails in
// a query shows only in FailedCount, the events and the log, while an exception that leaves this
// method means that the run has ended.
void TSClass_PublicationMethodExportXML::Execute() {
  TSClass_XML_Document* tmpl = CurrentTemplate();
  if (Cancelled() || !tmpl) return;
  TSClass_XML_ExportOptions* options = ExportOptions();
  // The database target works with its database and transformation: a host
  // that checked neither first gets them checked here, and a run that could
  // import nothing fails before anything is written.
  if (options->ExportTarget() == TExportTarget::xmlET_Database && !targetDB_ && !xslt_ && !CheckExportToDB())
    RaiseDatabaseTargetError();
  FailedCount = 0;
  const bool writeLog = options->LogOptions()->WriteLog();
  errorLogged_ = false;
  failureLogged_ = false;
  // Creates or empties the log before anything is appended.
  if (writeLog) WriteFileAtomic(ToUtf8(options->ExportLogFileName()), std::string());
  try {
    // Done once on the template itself, which ExportObject then copies for each object.
    tmpl->PrepareDocument(true, Database);
    if (tmpl->RootNode()) tmpl->RootNode()->OptimizeMemory();
    // Empties zip_ on each way out of the try block. After CloseArchive it is empty already; after
    // an exception the unfinished archive is dropped before the handlers run.
    struct ArchiveGuard {
      TSClass_PublicationMethodExportXML* m;
      ~ArchiveGuard() { m->zip_.reset(); }
    } guard{this};
    if (ExportMode == TExportMode::em_Query)
      ExportQuery();
    else
      ExportSingleObject();
    // Closed inside the try block so that a failure here gets into the log. After a cancelled
    // query the archive is closed too and holds the documents finished so far.
    if (options->ExportTarget() == TExportTarget::xmlET_ZipFile) CloseArchive();
  } catch (const std::bad_alloc&) {
    // Passed on without a log line, since writing one needs memory as well.
    throw;
  } catch (const std::exception& e) {
    // The reason a run ends (a template that cannot be written as XML, an
    // archive that cannot be closed) is the log's last line.
    if (writeLog && !failureLogged_) AppendLog({ExceptionMessage(e)});
    throw;
  }
  // Written only if no object put an error into the log, so a log with object errors ends with the
  // last report instead.
  if (writeLog && !errorLogged_) AppendLog({GetMessage(8441)});
}

// A query set in QuerySource goes before the executed one. No query and an empty query both raise,
// so a run without objects does not pass for a success.
void TSClass_PublicationMethodExportXML::ExportQuery() {
  startTime_ = NowDateTime();
  TSClass_SQQuery* query = QuerySource ? QuerySource : ExecutedObjectQuery();
  if (!query || query->ObjectCount() == 0)
    throw EStavixError::CreateResFmt(8297, {query ? query->GetUserClassName() : String()});
  if (Cancelled()) return;
  // Elapsed seconds are never -1 at the start, so the first document already gives a time message.
  lastSeconds_ = -1;
  ToDoCount = query->ObjectCount();
  DoExportProgressBegin(ToDoCount);
  const String folder = IncludeTrailingPathDelimiter(ExportOptions()->ExportFolder());
  for (int p = 0; p < query->ObjectCount() && !Cancelled(); ++p) {
    TSClass_SQResultObject* object = query->ObjectAt(p);
    const String name = object->VisName();
    // The row number keeps objects with the same visible name apart: two objects named A become "A
    // (1).XML" and "A (2).XML".
    const String file = folder + ValidFileName(name + u" (" + IntToStr(p + 1) + u")") + u".XML";
    if (ExportOptions()->CanWriteFile(file)) {
      DoExportProgress(p, ToDoCount, name);
      try {
        ExportObject(*object, file, p);
      } catch (const std::bad_alloc&) {
        // Running out of memory ends the whole run, unlike the failures of a single object below.
        throw;
      } catch (const std::exception& e) {
        // A failing object does not stop the export; it is reported.
        ObjectFailed(p, file, ExceptionMessage(e));
      }
    } else {
      // Skipped objects leave the total used for progress and the time estimate, which does not
      // fall below 0.
      ToDoCount = std::max(0, ToDoCount - 1);
      if (OnCanNotWriteFile) OnCanNotWriteFile(name);
    }
  }
}

// The file name has no row number here, as there is only one object. Without a class or a query
// result it returns without exporting or raising.
void TSClass_PublicationMethodExportXML::ExportSingleObject() {
  startTime_ = NowDateTime();
  TSClass_SQResultObject* object = SOMClass ? SOMClass->GetQueryResultObject() : nullptr;
  if (!object) return;
  const String name = object->VisName();
  ToDoCount = 1;
  const String file = IncludeTrailingPathDelimiter(ExportOptions()->ExportFolder()) + ValidFileName(name) + u".XML";
  if (ExportOptions()->CanWriteFile(file)) {
    if (OnProgressTextMessage) OnProgressTextMessage(1, name);
    try {
      ExportObject(*object, file, 0);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // Reported like an object of a query, then passed to the caller.
      ObjectFailed(0, file, ExceptionMessage(e));
      // ObjectFailed has already logged the message; the flag keeps Execute from appending it
      // again.
      failureLogged_ = true;
      throw;
    }
  } else {
    ToDoCount = std::max(0, ToDoCount - 1);
  }
}

// Takes one object from loading to output: copy the template, load, ask the target's state, fill
// the document, write back, deliver. The query is found among the object's parents, and an object
// without one is left out.
void TSClass_PublicationMethodExportXML::ExportObject(TSClass_SQResultObject& object, const String& fileName,
                                                      int32_t row) {
  TSClass_XML_Document* tmpl = CurrentTemplate();
  auto* query = static_cast<TSClass_SQQuery*>(object.GetParentClass(TSClass_SQQuery::StaticClassInfo()));
  if (!query) return;
  // Each object gets its own copy, so nodes and errors of one do not reach the next. The release
  // hands the copy to a pointer of the document type, so it has one owner throughout.
  StavixPtr<TS_Stavix> c = tmpl->CreateCopy();
  StavixPtr<TSClass_XML_Document> document(static_cast<TSClass_XML_Document*>(c.release()));
  document->OutFileName = fileName;
  document->QueryResultSource = &object;
  // For a database the first load reads only table type 1, from which TargetState takes the id and
  // the change time. The full set is read only when the object is really exported, which spares
  // the reading for objects that are current.
  const bool toDB = ExportOptions()->ExportTarget() == TExportTarget::xmlET_Database;
  // The project the object is read from is the one its write-back is saved to.
  TSClass_DatabaseProject* project = query->QLoadStavixObject(
      object, *document->LocObj, toDB ? TableTypes({1}) : document->TabsetToLoad, TTableTypeSet());
  // An object that cannot be read gives no document (not one of an empty object).
  if (!project) throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {object.PRJID()});
  if (OnSingleItemStart) OnSingleItemStart(object.VisName());
  document->RowNumber = row;
  const int state = toDB ? TargetState(*document) : 0;
  // TargetState gives 1 for new, 2 for replaced, 3 for current and 4 for an object without an id;
  // 0 stands for the other targets. Only 3 needs no document.
  if (state < 3 || state == 4) {
    if (toDB) {
      // A new object takes the full load, so it does not mix with the data of the first, smaller
      // one.
      document->LocObj = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      project = query->QLoadStavixObject(object, *document->LocObj, document->TabsetToLoad, TTableTypeSet());
    }
    document->RunTransformation();
  }
  // Comes after the transformation, because WriteBack takes the id from the nodes filled there.
  if (state == 4 && ExportOptions()->TargetOptions()->DB()->Source_UpdateBMLID()) WriteBack(*document, project);
  // Called for state 3 too: nothing is sent then, but the object counts in the progress and gets
  // its finish event.
  OutputDocument(*document, state);
}

// Not a mere query: an outdated object is deleted from the target here, before the new one is
// built and inserted.
int TSClass_PublicationMethodExportXML::TargetState(TSClass_XML_Document& document) {
  const TSClass_XML_ExportOptionsDB* db = ExportOptions()->TargetOptions()->DB();
  TSClass_StavixObject& obj = *document.LocObj;
  const String id = obj.GENDATA_GetFieldContent(db->Source_IDField());
  if (id.empty()) return 4;
  // No target, no head table description or no such table all mean that nothing can be there yet,
  // so the object counts as new.
  if (!targetDB_) return 1;
  const TSClass_TableStructure* head = targetDB_->TABLES_GetHeadTabStructByOTDescriptor(u"BMLLOCAT");
  if (!head) return 1;
  const String table = targetDB_->OneTableSetPrefix() + u"_LOC_" + head->Description()->Tab_Desc();
  if (!targetDB_->TableInDBExists(table)) return 1;
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  // The order of the columns fixes the indexes used below: 0 is the project, 1 the object's id and
  // 2 the export time.
  targetDB_->ReadUnstructuredTableData(table, u"PRJ_ID, LOCID, " + db->Target_TimeStampField(),
                                       TSDO_SQLCondition::Compare(db->Target_IDField(), u"=", id), String(), false,
                                       *rows,
                                       {TReadTableContentOption::rtcoo_ExpandStructure,
                                        TReadTableContentOption::rtcoo_DetectDateTimeFields});
  if (rows->RecordCount() == 0) return 1;
  // Only a single match can be current. With several rows under one id all are deleted, and one
  // new object takes their place.
  if (rows->RecordCount() == 1) {
    const double source = obj.GENDATA_GetFieldContentDateTime(db->Source_TimeStampField());
    // The export time with its time of day: an object changed later on the
    // same day is replaced, one changed at the export time is current.
    const double target = rows->GetRecord(0)->GetValueTimeStamp(2);
    // Changed at 10:00 and exported at 12:00 is current; changed at 14:00 goes on to the deletion.
    // A change time of 0 never counts as current.
    if (source != 0 && source <= target) return 3;
  }
  TSClass_StavixApplication* app = StavixApplication();
  if (!app) throw EStavixError::CreateResFmt(kOMMsgDatabaseNotFound, {targetDB_->DatabaseName()});
  for (int i = 0; i < rows->RecordCount(); ++i) {
    TSClass_Record* r = rows->GetRecord(i);
    // The target object's project, opened when no request has it open yet.
    TSClass_DatabaseProject* project = app->GetDatabases()->VirtualProjectNeeded(*targetDB_, r->GetValue(0));
    project->OBJECT_DeleteObject(r->GetValueInt(1), TPJ_DeleteObjectOptions(0));
  }
  return 2;
}

// Stores the id and the time of this export in the source object, so that the next run finds the
// id and can compare. Without a target database or a root node it does nothing.
void TSClass_PublicationMethodExportXML::WriteBack(TSClass_XML_Document& document, TSClass_DatabaseProject* project) {
  if (!targetDB_ || !document.RootNode()) return;
  const TSClass_XML_ExportOptionsDB* db = ExportOptions()->TargetOptions()->DB();
  TSClass_StavixObject& obj = *document.LocObj;
  const TSClass_XML_Nodes* children = document.RootNode()->XML_Nodes();
  // Only direct children of the root are searched, and the first with exactly this tag, prefix
  // included, is taken.
  auto child = [&](const char16_t* tag) -> const TSClass_XML_Node* {
    for (int i = 0; i < children->Count(); ++i)
      if (const TSClass_XML_Node* n = children->Item(i); n && n->TagName() == tag) return n;
    return nullptr;
  };
  const TSClass_XML_Node* id = child(u"bml:id");
  // An id the object already has is kept.
  if (id && !id->NodeText().empty() && obj.GENDATA_GetFieldContent(db->Source_IDField()).empty())
    obj.GENDATA_SetFieldContent(db->Source_IDField(), id->NodeText(), true, false);
  // The node only has to be present and filled; the value stored is the current time, not the
  // node's text.
  const TSClass_XML_Node* date = child(u"bml:exportDate");
  if (date && !date->NodeText().empty())
    obj.GENDATA_SetFieldContent(db->Source_TimeStampField(), FormatDateTime(u"dd.mm.yyyy hh:nn:ss:zzz", NowDateTime()),
                                true, false);
  // Saved also when only the id was set: an id kept in memory alone would
  // be lost with the document's copy of the object.
  if (!project) project = obj.ParentProject();
  // The project of the load does the saving, and the object's parent project stands in when there
  // is none. Nothing is saved when no table has changed.
  if (project && obj.TABLES_CalculateUpdated()) project->OBJECT_SaveUpdates(obj);
}

// Delivers a document to the chosen target and then reports it. Errors gathered in the document do
// not raise; they are counted at the end, while exceptions go to the caller and end in
// ObjectFailed.
void TSClass_PublicationMethodExportXML::OutputDocument(TSClass_XML_Document& document, int state) {
  ++CurrentExportCount;
  // Differences of NowDateTime are in days, hence the factor 86400.
  const int64_t seconds = int64_t((NowDateTime() - startTime_) * 86400.0);
  if (seconds != lastSeconds_) {
    int64_t left = int64_t(std::llround(double(seconds) * ToDoCount / double(CurrentExportCount + 1)));
    String text = GetMessage(8282) + u": ";
    // Splits seconds into days, hours, minutes and seconds: 3725 gives 0, 1, 2 and 5. Parts that
    // are 0 are left out of the text, so 3600 shows the hour alone.
    const std::pair<int64_t, uint16_t> parts[] = {
        {left / 86400, 5426}, {left / 3600 % 24, 5425}, {left / 60 % 60, 5424}, {left % 60, 5423}};
    for (const auto& [n, unit] : parts)
      if (n != 0) text += u" " + IntToStr(n) + GetMessage(unit);
    if (OnProgressTextMessage) OnProgressTextMessage(2, text);
    lastSeconds_ = seconds;
  }
  int64_t size = 0;
  const TExportTarget target = ExportOptions()->ExportTarget();
  if (target == TExportTarget::xmlET_File || target == TExportTarget::xmlET_ZipFile) {
    const std::string xml = document.WriteXML();
    if (target == TExportTarget::xmlET_File) {
      WriteFileAtomic(ToUtf8(document.OutFileName), xml);
    } else {
      // Opened with the first document and kept in zip_ for the following ones, so a run without
      // documents creates no archive. An existing file of that name is replaced.
      if (!zip_) {
        int error = 0;
        ::zip* z = zip_open(ToUtf8(ExportOptions()->ExportZipFileName()).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!z) throw EStavixError::CreateResFmt(1044, {ExportOptions()->ExportZipFileName()});
        zip_.reset(z);
      }
      // libzip reads the data only when the archive is closed, long after xml is gone, so it needs
      // its own copy. The last argument of zip_source_buffer makes libzip release it with free,
      // hence malloc and not new. At least one byte is asked for, because malloc(0) may return
      // null and would look like a lack of memory.
      void* copy = std::malloc(std::max<size_t>(xml.size(), 1));
      if (!copy) throw std::bad_alloc();
      std::memcpy(copy, xml.data(), xml.size());
      zip_source_t* source = zip_source_buffer(zip_.get(), copy, xml.size(), 1);
      // Without a source the copy still belongs to this method.
      if (!source) {
        std::free(copy);
        throw std::bad_alloc();
      }
      const zip_int64_t index = zip_file_add(zip_.get(), ToUtf8(ExtractFileName(document.OutFileName)).c_str(), source,
                                             ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
      // zip_file_add takes over the source only when it succeeds. Freeing the source here also
      // frees the copy it holds.
      if (index < 0) {
        zip_source_free(source);
        throw EStavixError::CreateStr(FromUtf8(zip_strerror(zip_.get())));
      }
      zip_set_file_compression(zip_.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // In units of 1024 bytes, rounded down: 2047 bytes give 1.
    size = int64_t(xml.size()) / 1024;
  } else if ((state == 1 || state == 2 || state == 4) && xslt_) {
    // Reached for the database target only, and not for state 3, whose size stays 0.
    const String xml = document.WriteXMLText();
    String text;
    try {
      text = xslt_->Transform(ToUtf8(xml));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      document.AddExportError(TExportErrorType::eet_XMLTransform, u"Root", ExceptionMessage(e));
    }
    auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
    path->AddPathItem(kApplicationRootStepName);
    path->AddPathItem(u"Databases");
    path->AddPathItem(u"Database", ExportOptions()->TargetOptions()->DB()->Target_DB(), false);
    path->AddPathItem(u"DatabaseObject");
    API_InsertObject(*path, Variant::FromString(text));
    String message;
    // The outcome of the insertion is read from the path and becomes an error of the document.
    if (path->HasStateMessage(message))
      document.AddExportError(TExportErrorType::eet_APIError, u"RootNode", message);
    size = int64_t(xml.size()) / 1024;
  }
  if (!document.HasError()) {
    if (OnSingleItemFinish) OnSingleItemFinish(document.RowNumber, int32_t(size), state == 2 ? 191 : state == 3 ? 423 : 364);
  } else {
    ++FailedCount;
    if (OnProgressEventErrorDoc) OnProgressEventErrorDoc(document.RowNumber, document.CreateSummaryErrorReport());
    if (ExportOptions()->LogOptions()->WriteLog()) {
      // Keeps Execute from adding its closing line for a run without errors.
      errorLogged_ = true;
      StringList report = document.CreateSummaryErrorReport();
      // Heads the report with the file name without folder and extension, as ObjectFailed does, so
      // that entries of both kinds look alike: "A (1).XML" gives [A (1)].
      report.insert(report.begin(), u"[" + RemoveFileExt(ExtractFileName(document.OutFileName)) + u"]");
      AppendLog(report);
    }
  }
}

// The counterpart of the error branch above for failures that arrive as exceptions. No document is
// at hand then, so the caller supplies the row and the file name.
void TSClass_PublicationMethodExportXML::ObjectFailed(int32_t row, const String& fileName, const String& message) {
  ++FailedCount;
  if (OnProgressEventErrorDoc) OnProgressEventErrorDoc(row, StringList{message});
  if (ExportOptions()->LogOptions()->WriteLog()) {
    errorLogged_ = true;
    AppendLog({u"[" + RemoveFileExt(ExtractFileName(fileName)) + u"]", message});
  }
}

void AddXMLExportMethodClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The template classes come along, because the method creates their collection itself in
    // InitRuntimeFields.
    AddXMLTemplateClasses();
    for (const TS_ClassInfo* c :
         {&TSClass_XML_ExportOptionsFile::StaticClassInfo(), &TSClass_XML_ExportOptionsDB::StaticClassInfo(),
          &TSClass_XML_ExportTargetOptions::StaticClassInfo(), &TSClass_XML_ExportLogOptions::StaticClassInfo(),
          &TSClass_XML_ExportOptions::StaticClassInfo(), &TSClass_PublicationMethodExportXML::StaticClassInfo()})
      AddImplementedClass(*c);
  });
}

}  // namespace stavix
