#pragma once
// The KAB export method: the soil profiles (Kartieranleitung Boden) of the
// element's project and the horizons of every object of its object query,
// copied from the project database's tables STAVIX_LOC_KABPROFI and
// STAVIX_LOC_KABHORIZ into two tables of a target database with the
// standard's exchange column names. The target is a SQLite database file
// (created when missing) opened as the export database "MDBEXPORT".
#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

class TSDOBASDatabase;

// A source column and its alias; an empty source is the empty text constant.
struct TFieldMapping {
  const char16_t* Source;
  const char16_t* Alias;  // none: the column keeps its name
};

// 6 DBName (the target database file), 7 TableName (base name of the two tables).
class TSClass_PublicationMethodExportKAB : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportKAB, TSClass_PublicationMethod)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(4223); }
  String GetUserClassName() const override;

  String DBName() const { return GetPVString(6); }
  void SetDBName(const String& v) { SetPVString(6, v); }
  String TableName() const { return GetPVString(7); }
  void SetTableName(const String& v) { SetPVString(7, v); }
  // TableName + "_KABPROFIL" / "_KABHORIZ"; empty without TableName.
  String TableName_Profil() const;
  String TableName_Horiz() const;

  bool GetExecuteEnabled() const override { return !TableName().empty(); }
  // Reads the profiles (bound PRJ_ID of the element's project) and the
  // horizons of every result object (bound PRJ_ID and LOCID; OTIEF and UTIEF
  // from the depths in the order read) and writes them into the two new
  // target tables. Existing target tables are kept unless the overwrite
  // question is answered yes (the service answers no: nothing changes).
  // Nothing without an executed object query. The target is closed in
  // every case; failures pass on.
  void Execute() override;

  // The select list of a mapping table ("LOCID AS PRONUM,'' AS RECID,...").
  static String SelectList(const std::vector<TFieldMapping>& mappings);
  static const std::vector<TFieldMapping>& ProfileMappings();
  static const std::vector<TFieldMapping>& HorizonMappings();

  // With the target open: true when the table is missing; when it exists
  // asks 7650 and drops it on yes (true), else false.
  bool CheckResultTableExisting(const String& tableName);
  bool CheckBeforeExecute();

 private:
  TSDOBASDatabase* target_ = nullptr;
};

// The export database "MDBEXPORT" over a SQLite file, created empty when
// missing (1044 for an empty name).
std::unique_ptr<TSDOBASDatabase> PUB_OpenExportDatabase(const String& fileName);

void AddPublicationExportKABClasses();

}  // namespace stavix
