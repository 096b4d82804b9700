#pragma once
// The AGS export method: writes the objects of an element's object query as
// an AGS data file (AGS 4.0, or the older AGS 3 style) as an export
// definition describes it. The definition is a layout list whose report
// "AGSExport" names layouts: each layout's report elements write their AGS
// groups; a layout whose comment parameter AGSEXPORT is "GEOL" makes the
// method write the GEOL and DETL groups from the objects' layer
// descriptions itself. In AGS 4 mode the TRAN group comes first.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

class TSClass_Table;
class TSClass_SQQuery;

// The fields of the TRAN record, in their order.
inline constexpr const char16_t* kAGSTRANFields[] = {u"TRAN_ISNO", u"TRAN_DATE", u"TRAN_PROD", u"TRAN_STAT",
                                                      u"TRAN_DESC", u"TRAN_AGS",  u"TRAN_RECV", u"TRAN_DLIM",
                                                      u"TRAN_RCON", u"TRAN_REM"};

// The file in the configuration folder an export definition defaults to.
inline constexpr const char16_t* kAGSExportDefinitionFile = u"AGSExport.AED";

class TSClass_PublicationMethodExportAGS : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportAGS, TSClass_PublicationMethod)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // The defaults of a new method: the TRAN record (SetTRANDefaults).
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(56); }
  String GetUserClassName() const override;  // 5416

  // Does nothing when cancelled; otherwise writes the files (below).
  void Execute() override;
  // The definition file exists and a ground-description type is chosen.
  bool GetExecuteEnabled() const override;

  // --- run-time options, set by the host before Run ---
  // The single TRAN record: structure "TRAN" with the fields of kAGSTRANFields.
  TSClass_Table* TRANTable() const { return tranTable_.get(); }
  // The TRAN defaults: "0", the date and time now, "4.0", "|" and "+".
  void SetTRANDefaults();
  String TRANValue(const String& field) const;
  void SetTRANValue(const String& field, const String& value);
  // The export definition (a layout-list file).
  String UsedConfigFile;
  bool UseSingleFiles = false;
  bool UseVersion4 = false;
  int32_t DescriptionItemIndex = -1;
  // The output file; in single-file mode the path prefix of the files.
  String ExportFileName;
  // The ground-description type whose layers are exported.
  String DescriptionTypeDesc;

  // --- what the last run did ---
  // The files written, in order.
  std::vector<String> WrittenFiles;
  // The warning shown at the end (empty: the export succeeded without one).
  String WarningText;

  // The five lines of the TRAN group.
  void WriteTRANGroup(std::vector<String>& lines) const;
  // The GEOL and DETL groups of the query's objects at the indexes.
  void WriteGEOLAndDETL(TSClass_SQQuery& query, const std::vector<int>& objectIndexes, std::vector<String>& lines,
                        std::vector<String>& abbreviations);

 private:
  void WriteFiles(TSClass_SQQuery& query);
  StavixPtr<TSClass_Table> tranTable_;
  double tranDate_ = 0;
};

// Encloses the value in double quotes, doubling a double quote inside it.
String AGSQuoted(StringView value);
// The values quoted and joined by commas.
String AGSLine(const std::vector<String>& values);

void AddExportAGSClasses();

}  // namespace stavix
