// The measurement import: a source table of samples (one row each, one
// column per parameter) taken into a project database as samples of one
// data type. Rows are linked to measurement points, columns to fields;
// existing samples are found and updated, extended or kept; values are
// converted and checked, rules and formulas applied; a readable protocol
// tells what happened to every row. Configured by its stored definitions,
// by a parameter text (TS_SMesImportParams.cpp) or by an older definition.
//
// Nothing in the service calls the import from a request: a caller reads
// the source named by the parameter text and passes it in.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/TS_SMesImportDefs.h"

namespace stavix {

class TPJO_Database;
class TSClass_DatabaseProject;
class TSClass_MesImport;
class IMesdataDataType;
class TSClass_MesdataData;
class TSClass_MeasurementDataType;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_TableStructure;

// Which of the stored definitions a loaded configuration replaces.
enum class TSMesImportLoadConfig : uint8_t { smilcfg_DataSource, smilcfg_MesPointLinks, smilcfg_ParameterLinks, smilcfg_Options };

// The last-error stage code that the import sets when the database its
// parameter text names cannot be opened. The request processing defines no
// stage code of its own, so this process-wide value is the one reported.
std::atomic<int>& MesImportLastErrorStage();
inline constexpr int kMesImportStageDatabase = 6;

class TSClass_SMesImport : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImport, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }

  TSClass_SMesImportDataSource* DataSource() const { return GetChild<TSClass_SMesImportDataSource>(1); }
  TSClass_SMesImportMesPointLink* MesPointLink() const { return GetChild<TSClass_SMesImportMesPointLink>(2); }
  TSClass_SMesImportParameterLink* ParameterLink() const { return GetChild<TSClass_SMesImportParameterLink>(3); }
  TSClass_SMesImportOptions* Options() const { return GetChild<TSClass_SMesImportOptions>(4); }
  String DestinationMesPoint() const { return GetPVString(5); }
  void SetDestinationMesPoint(const String& v) { SetPVString(5, v); }

  // --- configuration (TS_SMesImportParams.cpp) ---
  // Reads the parameter text (work linear in its length; the caller bounds
  // it, stavix-dev to 1 MB); opens the named database when db is null
  // (through the opener below) and hands it back. Configuration errors are
  // appended to errorMessages and end the call; nothing raises for them.
  void InitializeFromParams(TPJO_Database*& db, const String& params, std::vector<String>& errorMessages);
  void AssignDefinitions(const TSClass_MesImport& mesImport);
  // Opens a database by name, user and password for the web service; the
  // default goes through the application's database registry.
  using TDatabaseOpener = std::function<TPJO_Database*(const String& name, const String& user, const String& password)>;
  static void SetDatabaseOpener(TDatabaseOpener opener);

  const String& ParamsImportFile() const { return paramsImportFile_; }
  const String& ParamsImportTable() const { return paramsImportTable_; }
  const String& ParamsImpRepFile() const { return paramsImpRepFile_; }
  bool ParamsFirstLineHeader() const { return paramsFirstLineHeader_; }

  // --- the import (TS_SMesImport.cpp) ---
  void BuildImportData(TPJO_Database& db, const TSClass_Table* importTable,
                       const TSClass_TableStructure* sampleTableStructure);
  void ProtocolPreview(const TSClass_Table& importTable);
  // False when cancelled (the protocol then ends with the cancel message).
  bool ExecuteImportData(const TSClass_Table& importTable, const TSClass_TableStructure* sampleTableStructure);

  // Copies the measurement data of the source object (its location, filter
  // and sample ids) into the destination database under the destination
  // object's ids, with the import's options. False when a load failed.
  bool AddDataToArchive(TPJO_Database& sourceDatabase, TPJO_Database& destinationDatabase,
                        TSClass_StavixObject& sourceObject, TSClass_StavixObject& destinationObject);

  TSClass_Table* ImportData() const { return importData_.get(); }
  int CountNewRecords = 0, CountUpdateRecords = 0, CountKeepRecords = 0, CountNoImportRecords = 0;
  std::vector<String> ImportProtocol;
  int32_t PARSMPID = 0;
  // Asked before each written record (beside the request's cancel flag); true stops the import.
  std::function<bool()> CancelRequested;

 private:
  // A value attribute the source carries as a line of each value's comment.
  struct TValueExtItem {
    uint8_t Value = 0;
    uint8_t Read = 0;  // TMesValueExtensionReadType
    int Line = 0;
  };
  const TSClass_MeasurementDataType* FindDataType() const;
  bool PrepareSearchFields(const TSClass_Table& source);
  String RowINVID(const TSClass_Table& source, int row) const;
  String SourceSearchKey(const TSClass_Table& source, int row, const String& invID, bool withKind) const;
  String ExistingSearchKey(const TSClass_Record& record) const;
  void LoadExistingSamples(const TSClass_Table& source);
  void FillImportData(const TSClass_Table& source);
  void TransferValue(TSClass_Record& record, int target, const String& sourceText, double factor);
  void TransferValueExtension(const TSClass_Record& source, int column, TSClass_Record& record, int target);
  void PrepareEventHandlers();
  TSClass_StavixObject* ObjectOfINVID(const String& invID);
  TSClass_DatabaseProject* ProjectOfID(const String& projectID) const;
  // The sample import: the sample table of the location object of an
  // INVID (created when missing; null without object or table), the sample
  // of that table with the record's depths and name, the check after
  // filling and the writing of samples and their measurement rows.
  TSClass_Table* SampleTableOf(const String& invID, const TSClass_TableStructure& structure);
  const TSClass_Record* FindSample(const TSClass_Table& table, const TSClass_Record& record) const;
  void CheckSamples();
  bool ExecuteSampleImport(const TSClass_Table& importTable, const TSClass_TableStructure& structure);
  String ObjectDescriptorOfINVID(const String& invID);
  IMesdataDataType* RelatedDataOfCurrentINVID(const String& descriptor);
  void FreeRelatedData();
  void ApplyPlausibility();
  void ApplyFormulas();
  void WriteChangeProtocol();
  void FillStateFields();
  void PrepareImportDataStructure();
  void RestoreImportDataStructure();
  void ProtocolHeader();
  void ProtocolRecord(const TSClass_Table& source, int recordIndex);
  void ProtocolFooter(bool cancelled);

  TPJO_Database* database_ = nullptr;
  const TSClass_MeasurementDataType* dataType_ = nullptr;
  StavixPtr<TSClass_MesdataData> mesdataData_;
  StavixPtr<TSClass_Table> importData_;
  StavixPtr<TSClass_Table> existing_;  // the loaded existing samples
  StavixPtr<TSClass_StringSearchIDs> searchIndex_;
  std::map<String, StavixPtr<TSClass_StavixObject>> objects_;  // loaded location objects by INVID
  std::set<String> searchedKeys_;  // keys already looked for
  String currentFormulaRecINVID_;  // the inventory id of the record whose rules and formulas run
  std::map<String, TSClass_Record*> existingBySMPID_;
  TSClass_Record* ExistingBySMPID(const String& smpID);
  std::vector<int> columnTarget_;     // per source column: field in ImportData or -1
  std::vector<double> columnFactor_;
  std::vector<TValueExtItem> valueExtItems_;
  bool hasParameterLinks_ = false;
  bool searchPrepared_ = false;
  bool sampleImport_ = false;
  const TSClass_TableStructure* sampleStructure_ = nullptr;  // the caller's, during a build
  int searchDate_ = -1, searchTime_ = -1, searchName_ = -1, searchSmpID_ = -1;
  int linkColumn_ = -1;
  int fINVID_ = -1, fINVTYPE_ = -1, fSMPID_ = -1, fPARSMPID_ = -1, fSMPNAME_ = -1, fSMPDATE_ = -1, fSMPTIME_ = -1;
  int fINVIDMI_ = -1, fINVZBEG_ = -1, fINVZEND_ = -1, fINVNAME_ = -1;
  int fValState_ = -1, fUpdState_ = -1, fWriState_ = -1;
  String paramsImportFile_, paramsImportTable_, paramsImpRepFile_;
  bool paramsFirstLineHeader_ = false;
};

// Reads the source table the parameter text named: a text file of at most
// kMesImportMaxSourceBytes with the separator of ParamsImportTable; the
// first line names the columns when ParamsFirstLineHeader is set. Other
// source kinds (Access, dBase) raise 7882.
inline constexpr int64_t kMesImportMaxSourceBytes = 64LL << 20;
void MesImportReadSourceTable(const TSClass_SMesImport& import, TSClass_Table& table);
// The same for the bytes of such a file.
void MesImportReadSourceText(const std::string& bytes, char16_t separator, bool firstLineHeader, TSClass_Table& table);

}  // namespace stavix
