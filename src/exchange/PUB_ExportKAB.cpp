/*
 * Copies soil profiles and their horizons from the project database into two new tables of a
 * SQLite file. Execute builds its statements from the two mapping lists through SelectList, so a
 * list fixes which columns are read, what they are called and in which order the target table gets
 * them. The profiles are read in one go for the project, the horizons object by object into one
 * table in memory, and both are written with one insert. target_ is set only while Execute runs,
 * and the overwrite check depends on it. PUB_OpenExportDatabase also serves the measurement
 * export.
 */
#include "exchange/PUB_ExportKAB.h"

#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

namespace {

constexpr const char16_t* kKABProfileTable = u"STAVIX_LOC_KABPROFI";
constexpr const char16_t* kKABHorizonTable = u"STAVIX_LOC_KABHORIZ";

}  // namespace

std::unique_ptr<TSDOBASDatabase> PUB_OpenExportDatabase(const String& fileName) {
  if (fileName.empty()) throw EStavixError::CreateResFmt(1044, {fileName});
  // An existing file is opened as it stands, so tables of earlier exports are still in it; callers
  // have to look for their table name before they create a table.
  if (!FileExists(fileName)) {
    ForceFileDirectory(fileName);
    CreateEmptyFile(fileName);
  }
  auto db = std::make_unique<TSDOBASDatabase>(TSDO_DataBaseType::FDC_DataBase, u"MDBEXPORT");
  db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + fileName, String(), true);
  return db;
}

namespace {

// A project id that enters a statement (bound) is checked first: 2005.
void CheckPrjID(const String& projectID) {
  if (!TPJO_Database::PRJMAN_IsValidPrjID(projectID)) throw EStavixError::CreateRes(2005);
}

// Sets OTIEF to the previous record's TIEFE ("0" for the first) and UTIEF
// to the record's own, in the order read.
void SetHorizonIntervals(TSClass_Table& horizons) {
  // Depths of 30, 60 and 100 become the intervals 0-30, 30-60 and 60-100. The start value belongs
  // to one call, so the table passed in must hold the horizons of a single object. An empty TIEFE
  // is carried on as it is: it leaves this record's UTIEF and the next record's OTIEF empty.
  String previous = u"0";
  for (int r = 0; r < horizons.RecordCount(); ++r) {
    TSClass_Record* record = horizons.GetRecord(r);
    const String depth = record->GetValue(u"TIEFE");
    record->SetValueByFieldName(u"OTIEF", previous);
    record->SetValueByFieldName(u"UTIEF", depth);
    previous = depth;
  }
}

}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportKAB, TSClass_PublicationMethod)

void TSClass_PublicationMethodExportKAB::InitProperties() {
  // The numbers 6 and 7 are the ones DBName and TableName read and write through, so both places
  // have to change together.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
}

String TSClass_PublicationMethodExportKAB::GetUserClassName() const { return GetMessage(7716); }

String TSClass_PublicationMethodExportKAB::TableName_Profil() const {
  return TableName().empty() ? String() : TableName() + u"_KABPROFIL";
}

String TSClass_PublicationMethodExportKAB::TableName_Horiz() const {
  return TableName().empty() ? String() : TableName() + u"_KABHORIZ";
}

const std::vector<TFieldMapping>& TSClass_PublicationMethodExportKAB::ProfileMappings() {
  // LOCID is read twice and fills both PRONUM and FREMD_PRONUM; RECID has no source column and is
  // filled with empty text. The list is built on the first call and shared by later ones.
  static const std::vector<TFieldMapping> m = {
      {u"LOCID", u"PRONUM"}, {u"LOCID", u"FREMD_PRONUM"}, {u"", u"RECID"}, {u"XCOORD", u"RECHTS"},
      {u"YCOORD", u"HOCH"}, {u"ZCOORDB", u"HOEHE"}, {u"LONGNAME", u"PROFILKENNZEICHNUNG"},
      {u"INSTITUT", u"INSTITUTION"}, {u"PROJEKT", nullptr}, {u"TK25", nullptr}, {u"TK5", nullptr},
      {u"AUFDAT", nullptr}, {u"ERFDAT", nullptr}, {u"KARTIR", nullptr}, {u"AUFART", nullptr}, {u"INTENS", nullptr},
      {u"WITTKLAS", nullptr}, {u"WITT", nullptr}, {u"RELTYP", nullptr}, {u"RELMET", nullptr}, {u"WOELB", nullptr},
      {u"BORPOS", nullptr}, {u"MIKREL", nullptr}, {u"NEIGKLAS", nullptr}, {u"NEIGPROZ", nullptr},
      {u"ORICHT", nullptr}, {u"KULTUR", nullptr}, {u"VEGET", nullptr}, {u"MELIOR", nullptr}, {u"ABAUF", nullptr},
      {u"ABAUF_ZU", nullptr}, {u"KLASSENZ", nullptr}, {u"BESOND", nullptr}, {u"BODENZ", nullptr},
      {u"ACKERZ", nullptr}, {u"BOTYP", nullptr}, {u"HUFORM", nullptr}, {u"WALOCH", nullptr}, {u"WAGUT", nullptr},
      {u"VERNAS", nullptr}, {u"EROSION", nullptr}, {u"BOSUBS", nullptr}, {u"MHGW", nullptr}, {u"MNGW", nullptr},
      {u"RMHGW", nullptr}, {u"SFEUCH", nullptr}, {u"ANMERK", nullptr}, {u"TSONST", nullptr}, {u"USONST", nullptr}};
  return m;
}

const std::vector<TFieldMapping>& TSClass_PublicationMethodExportKAB::HorizonMappings() {
  // OTIEF and UTIEF are selected as empty texts so that the columns exist in the result;
  // SetHorizonIntervals fills them afterwards from TIEFE, which is the source column DEPTH under
  // its alias.
  static const std::vector<TFieldMapping> m = {
      {u"LOCID", u"PRONUM"}, {u"RECID", u"HOR_NR"}, {u"DEPTH", u"TIEFE"}, {u"", u"OTIEF"}, {u"", u"UTIEF"},
      {u"HOGRFO", nullptr}, {u"HORIZ", nullptr}, {u"HNBOD", nullptr}, {u"SKEL", nullptr}, {u"BODSON", nullptr},
      {u"HERKUNFT", nullptr}, {u"ZER", nullptr}, {u"STRAT", nullptr}, {u"GEOGE", nullptr}, {u"SUBSTR", nullptr},
      {u"FARBE_MUNS", u"FARBE_MUNSELL"}, {u"FARBE_VERB", u"FARBE_VERBAL"}, {u"HUMUS", nullptr},
      {u"HYDROOX", nullptr}, {u"HYDRORED", nullptr}, {u"KALK", nullptr}, {u"LD", nullptr}, {u"FEUCH", nullptr},
      {u"WURZLN", nullptr}, {u"BMENG", nullptr}, {u"GEFORM", nullptr}, {u"VERFEST", nullptr}, {u"GAENGE", nullptr},
      {u"HSONST", nullptr}, {u"LABOR", nullptr}};
  return m;
}

// The entries {LOCID, PRONUM}, {empty, RECID} and {PROJEKT, none} give "LOCID AS PRONUM,''AS
// RECID,PROJEKT ". Source has to be a string, if need be an empty one, because it is turned into a
// String untested; Alias may be null. The comma after the last entry is taken off at the end.
String TSClass_PublicationMethodExportKAB::SelectList(const std::vector<TFieldMapping>& mappings) {
  String list;
  for (const TFieldMapping& m : mappings) {
    const String source = m.Source;
    list += source.empty() ? String(u"''") : source + u" ";
    if (m.Alias) list += String(u"AS ") + m.Alias;
    list += u",";
  }
  if (!list.empty()) list.pop_back();
  return list;
}

// Without an open target there is nothing to overwrite and the answer is true. No is the preset
// button, and any answer but yes leaves the table alone. A yes drops the table at once, before any
// data has been read.
bool TSClass_PublicationMethodExportKAB::CheckResultTableExisting(const String& tableName) {
  if (!target_ || !target_->TableInDBExists(tableName)) return true;
  const int answer = MessageDlgResFmtButtons(7650, {tableName}, 1732, TMsgDlgType::mtConfirmation,
                                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo);
  if (answer != mrYes) return false;
  target_->DropTableInDB(tableName);
  return true;
}

bool TSClass_PublicationMethodExportKAB::CheckBeforeExecute() {
  // A no for the profile table ends the check, and the question for the horizon table is not
  // asked.
  return CheckResultTableExisting(TableName_Profil()) && CheckResultTableExisting(TableName_Horiz());
}

void TSClass_PublicationMethodExportKAB::Execute() {
  TSClass_SQQuery* query = ExecutedObjectQuery();
  if (!query || !query->IsExecuted()) return;
  // A database set on the method takes precedence over the one of the tree node.
  TPJO_Database* source = Database ? Database : (SOMClass ? SOMClass->GetSDODatabase() : nullptr);
  if (!source) return;
  // The target table names enter DDL: they must be plain identifiers.
  SDO_CheckTableName(TableName_Profil());
  SDO_CheckTableName(TableName_Horiz());
  const String projectID = SOMClass ? SOMClass->PRJ_ID() : String();
  // Cleans up on every way out, exceptions included. The body runs before the member target is
  // destroyed, so the database is closed while it still exists, and target_ is reset before it
  // could point to a freed object.
  struct End {
    TSClass_PublicationMethodExportKAB* m;
    std::unique_ptr<TSDOBASDatabase> target;
    ~End() {
      if (target) target->SDO_CloseDataBase();
      m->target_ = nullptr;
      m->DoExportProgressEnd();
    }
  } end{this, nullptr};
  const int count = query->ObjectCount();
  DoExportProgressBegin(count);
  end.target = PUB_OpenExportDatabase(DBName());
  // Has to be set before CheckBeforeExecute, which would otherwise report the tables as missing
  // without looking.
  target_ = end.target.get();
  if (!CheckBeforeExecute() || Cancelled()) return;

  // profiles of the element's project
  CheckPrjID(projectID);
  auto profiles = TS_Stavix::CreateRoot<TSClass_Table>();
  TSDO_SQLCondition profileSelect;
  profileSelect.Text(u"SELECT " + SelectList(ProfileMappings()) + u" FROM " + kKABProfileTable + u" WHERE PRJ_ID=")
      .Value(projectID);
  source->ReadBoundStatement(profileSelect, *profiles, TReadTableContentOptions{});
  // The table is created even when the project has no profiles, so the target ends up with an
  // empty table and not with none.
  target_->CreateTableInDB(*profiles->FieldDefs(), TableName_Profil());
  if (profiles->RecordCount() > 0) target_->InsertTableData(TableName_Profil(), *profiles, true);

  // horizons of every object
  const String horizonSelect = u"SELECT " + SelectList(HorizonMappings()) + u" FROM " + kKABHorizonTable + u" ";
  auto horizons = TS_Stavix::CreateRoot<TSClass_Table>();
  // The condition holds for no row: the read delivers just the columns. They give the structure
  // for the tables read per object and for the target table, which is needed even if the query has
  // no objects.
  source->ReadBoundStatement(TSDO_SQLCondition(horizonSelect + u"WHERE 1<>1"), *horizons,
                             TReadTableContentOptions{});
  // A cancel is noticed between two objects. The horizons gathered up to then are still written
  // below.
  for (int i = 0; i < count && !Cancelled(); ++i) {
    const TSClass_SQResultObject& object = *query->ObjectAt(i);
    DoExportProgress(i + 1, count, object.VisName());
    CheckPrjID(object.PRJID());
    // A fresh table per object makes the first horizon of each object start at depth 0 again. It
    // takes over the structure of the collecting table so that its records fit there.
    auto one = TS_Stavix::CreateRoot<TSClass_Table>();
    one->TableStructure()->AssignClass(horizons->TableStructure());
    TSDO_SQLCondition select;
    select.Text(horizonSelect + u"WHERE PRJ_ID=").Value(object.PRJID()).Text(u" AND LOCID=").Value(
        int64_t(object.LocationID()));
    source->ReadBoundStatement(select, *one, TReadTableContentOptions{});
    SetHorizonIntervals(*one);
    for (int r = 0; r < one->RecordCount(); ++r) horizons->AddRecord(*one->GetRecord(r));
  }
  target_->CreateTableInDB(*horizons->FieldDefs(), TableName_Horiz());
  if (horizons->RecordCount() > 0) target_->InsertTableData(TableName_Horiz(), *horizons, true);
}

void AddPublicationExportKABClasses() {
  // Further calls, also from other threads, do nothing, so the class is registered once.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PublicationMethodExportKAB::StaticClassInfo()); });
}

}  // namespace stavix
