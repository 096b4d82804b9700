#pragma once
// The XML export publication method: every result object of an element's
// executed query (or the element's single object) written through the
// template chosen in the options as one XML file, one entry of a zip
// archive, or, through an XSL transformation, one object inserted into a
// target database; a log file collects the errors per object.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Ext_Str.h"
#include "exchange/PUB_PublicationMethod.h"
#include "exchange/XML_Templates.h"

struct zip;
struct _xsltStylesheet;

namespace stavix {

class TSClass_DatabaseProject;
class TSClass_SQResultObject;
class TSClass_SQQuery;

enum class TExportTarget : uint8_t { xmlET_File = 0, xmlET_ZipFile = 1, xmlET_Database = 2 };
enum class TExportMode : uint8_t { em_Query, em_singleObject };

// 1 OverrideExisting.
class TSClass_XML_ExportOptionsFile : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportOptionsFile, TS_Stavix)
 public:
  void InitProperties() override;
  bool OverrideExisting() const { return GetPVBoolean(1); }
  void SetOverrideExisting(bool v) { SetPVBoolean(1, v); }
};

// 1 Source_IDField, 2 Source_TimeStampField, 3 Source_UpdateBMLID,
// 4 Target_DB, 5 Target_IDField, 6 Target_TimeStampField.
class TSClass_XML_ExportOptionsDB : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportOptionsDB, TS_Stavix)
 public:
  void InitProperties() override;
  String Source_IDField() const { return GetPVString(1); }
  void SetSource_IDField(const String& v) { SetPVString(1, v); }
  String Source_TimeStampField() const { return GetPVString(2); }
  void SetSource_TimeStampField(const String& v) { SetPVString(2, v); }
  bool Source_UpdateBMLID() const { return GetPVBoolean(3); }
  void SetSource_UpdateBMLID(bool v) { SetPVBoolean(3, v); }
  String Target_DB() const { return GetPVString(4); }
  void SetTarget_DB(const String& v) { SetPVString(4, v); }
  String Target_IDField() const { return GetPVString(5); }
  void SetTarget_IDField(const String& v) { SetPVString(5, v); }
  String Target_TimeStampField() const { return GetPVString(6); }
  void SetTarget_TimeStampField(const String& v) { SetPVString(6, v); }
};

// 1 XML_ExportOptionsFile, 2 XML_ExportOptionsDB.
class TSClass_XML_ExportTargetOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportTargetOptions, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_XML_ExportOptionsFile* File() const { return GetChild<TSClass_XML_ExportOptionsFile>(1); }
  TSClass_XML_ExportOptionsDB* DB() const { return GetChild<TSClass_XML_ExportOptionsDB>(2); }
};

// 1 WriteLog.
class TSClass_XML_ExportLogOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportLogOptions, TS_Stavix)
 public:
  void InitProperties() override;
  bool WriteLog() const { return GetPVBoolean(1); }
  void SetWriteLog(bool v) { SetPVBoolean(1, v); }
};

// 1 TemplateName, 2 ExportFolder, 3 ExportTarget, 4 XML_ExportTargetOptions, 5 XML_ExportLogOptions.
class TSClass_XML_ExportOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String TemplateName() const { return GetPVString(1); }
  void SetTemplateName(const String& v) { SetPVString(1, v); }
  String ExportFolder() const { return GetPVString(2); }
  void SetExportFolder(const String& v) { SetPVString(2, v); }
  TExportTarget ExportTarget() const { return TExportTarget(GetPVByte(3)); }
  void SetExportTarget(TExportTarget v) { SetPVByte(3, uint8_t(v)); }
  TSClass_XML_ExportTargetOptions* TargetOptions() const { return GetChild<TSClass_XML_ExportTargetOptions>(4); }
  TSClass_XML_ExportLogOptions* LogOptions() const { return GetChild<TSClass_XML_ExportLogOptions>(5); }

  bool ExportFolderOK() const;
  // "<folder>/Export_dd.mm.yyyy (hh.mm.ss)" fixed at first use, with ".log" or ".zip".
  String ExportLogFileName() const;
  String ExportZipFileName() const;
  // False only for the file target with an existing file and OverrideExisting off.
  bool CanWriteFile(const String& fileName) const;

 private:
  String BaseName() const;
  mutable String baseName_;
};

// The import style sheet of the database target: compiled once, applied to
// the XML of each object; it reads no file and no network while it runs.
class TXMLImportTransformation {
 public:
  // The style sheet of the file with what it imports and includes, all of
  // which must lie in the file's folder (links resolved, at most 64 files);
  // none when it cannot be read, leaves the folder or does not compile.
  static std::shared_ptr<const TXMLImportTransformation> Load(const String& fileName);
  ~TXMLImportTransformation();
  TXMLImportTransformation(const TXMLImportTransformation&) = delete;
  TXMLImportTransformation& operator=(const TXMLImportTransformation&) = delete;
  // The transformed text of the XML (UTF-8), whatever output encoding the
  // style sheet names; raises the processor's own report.
  String Transform(const std::string& xml) const;

 private:
  TXMLImportTransformation() = default;
  _xsltStylesheet* sheet_ = nullptr;
};

// 6 ExportOptions (the base's 1 to 3 before it).
class TSClass_PublicationMethodExportXML : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportXML, TSClass_PublicationMethod)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;

  TSClass_XML_ExportOptions* ExportOptions() const { return GetChild<TSClass_XML_ExportOptions>(6); }

  // --- run-time state ---
  bool ExportRunning = false;
  StavixPtr<TSClass_XML_TemplateConfig> TemplateColl;
  TExportMode ExportMode = TExportMode::em_Query;
  bool AutoStart = false;
  // The executed query to export in place of the element's (a host without
  // an object-manager element); not owned.
  TSClass_SQQuery* QuerySource = nullptr;
  int32_t CurrentExportCount = 0;
  int32_t ToDoCount = 0;
  // The objects of the last Execute that failed (nothing of them was
  // written or imported) or were written with export errors; each is
  // reported through OnProgressEventErrorDoc and in the log.
  int32_t FailedCount = 0;
  std::function<void(const String& name)> OnCanNotWriteFile;
  std::function<void(const String& name)> OnSingleItemStart;
  std::function<void(int32_t panel, const String& text)> OnProgressTextMessage;
  std::function<void(int32_t row, int32_t sizeKB, int32_t imageIndex)> OnSingleItemFinish;
  std::function<void(int32_t row, const StringList& errors)> OnProgressEventErrorDoc;

  TSClass_XML_Document* CurrentTemplate() const;
  bool CanExportToDB() const;
  bool CheckTargetDB();
  bool CheckExportToDB();
  void SaveTemplateCollection();
  // Reads the template configuration from the file (when it exists).
  void LoadTemplateCollection(const String& fileName);

  void InitMethod() override;
  void Execute() override;
  bool GetExecuteEnabled() const override;

 private:
  struct ZipCloser {
    void operator()(::zip* z) const;
  };
  std::unique_ptr<::zip, ZipCloser> zip_;
  bool errorLogged_ = false;
  // The failure that ends the run is in the log already (the object of a
  // single-object run).
  bool failureLogged_ = false;
  double startTime_ = 0;
  int64_t lastSeconds_ = -1;
  TPJO_Database* targetDB_ = nullptr;
  std::shared_ptr<const TXMLImportTransformation> xslt_;

  // Raises why the database target cannot be used (CheckExportToDB failed).
  [[noreturn]] void RaiseDatabaseTargetError();
  void ExportQuery();
  void ExportSingleObject();
  void ExportObject(TSClass_SQResultObject& object, const String& fileName, int32_t row);
  int TargetState(TSClass_XML_Document& document);
  void OutputDocument(TSClass_XML_Document& document, int state);
  // Saves the changed source object to project (the one it was read from).
  void WriteBack(TSClass_XML_Document& document, TSClass_DatabaseProject* project);
  // Reports an object whose export failed with the message (nothing of it
  // was written): counted, the error event, and the log under its file name.
  void ObjectFailed(int32_t row, const String& fileName, const String& message);
  void AppendLog(const StringList& lines);
  void CloseArchive();
};

void AddXMLExportMethodClasses();

}  // namespace stavix
