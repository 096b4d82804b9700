/*
 * Exports the measured values of one point, or of the points in an object query, to an Excel
 * workbook, a SQLite table, a CSV file or a CSV file in GMS layout. Execute gathers database, data
 * type, points and selectors in a Context and hands it to the routine of the chosen format. Each
 * routine walks through the points and calls LoadPoint, which returns one finished table per
 * point, or null for a point without values. Cancelling is polled after each point. The settings
 * are stored when a run ends without an exception, and SetDefaults reads them back.
 */
#include "exchange/PUB_ExportMES.h"

#include <algorithm>
#include <mutex>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "database/SDO_CORE_Defs.h"
#include "exchange/PUB_ExportKAB.h"
#include "layouts/ExcelAdapter.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MesdataDataType.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

namespace {

// SetDefaults and StoreSettings share these names; a change here makes settings stored earlier
// unreachable.
constexpr const char16_t* kRegKey = u"ChildWindows";
constexpr const char16_t* kRegSection = u"MesExport";
constexpr const char16_t* kRegSectionExcel = u"MesExport\\Excel";

// The location-register columns every row starts with, and the name the
// register's INVID takes.
const char16_t* const kLocRegColumns[] = {u"PRJ_ID", u"LOCID",   u"INVID",   u"SHORTNAME", u"LONGNAME",
                                          u"XCOORD", u"YCOORD", u"ZCOORDB", u"ZCOORDE"};
// The same three names stand in the statement LoadPoint sends to the file or sample register, and
// its result is read by them.
const char16_t* const kFileRegColumns[] = {u"INVNAME", u"INVZBEG", u"INVZEND"};
// The measured values bring an INVID of their own. Under the same name the register's column would
// come first, and AddFieldCopy would then leave out the one of the values.
constexpr const char16_t* kLocRegINVID = u"LOCREG_INVID";

// The table takes the field definitions: values move to the field of the
// same name, fields the definitions lack are dropped.
void Restructure(TSClass_Table& table, const TSClass_FieldDefs& defs) {
  // The table gets its own copy of the definitions, so the caller keeps defs and can use it for
  // further tables, as ExportAccess does. References to the table's former definitions must not be
  // used after this call.
  table.MapToStructure(defs);
  table.TableStructure()->SetObject(2, defs.CreateCopy().release());
}

void AddFieldCopy(TSClass_FieldDefs& defs, const TSClass_FieldDef& field, const String& name) {
  // The first field of a name wins and a later one is ignored. The order of the calls thus decides
  // both the column order and which source defines a column that several of them have.
  if (defs.FindFieldIndex(name) >= 0) return;
  auto* copy = static_cast<TSClass_FieldDef*>(defs.AddClassCopyToCollection(field));
  copy->SetField_Name(name);
}

void SetInEveryRow(TSClass_Table& table, const String& fieldName, const String& value) {
  // A missing column is passed over silently, so callers can offer register columns that the table
  // did not get.
  if (table.FieldDefs()->FindFieldIndex(fieldName) < 0) return;
  for (int r = 0; r < table.RecordCount(); ++r) table.GetRecord(r)->SetValueByFieldName(fieldName, value);
}

bool AllDigits(StringView s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A point's inventory id: 16 characters, a project id and a location number.
void CheckPointINVID(const String& invID) {
  // The length is tested first, which keeps the substr calls in range. Characters 1 to 6 are the
  // project id and 7 to 10 must be digits; characters 11 to 13 hold the register type that
  // LoadPoint looks up later, and they are not checked here.
  if (invID.size() != 16 || !TPJO_Database::PRJMAN_IsValidPrjID(invID.substr(0, 6)) ||
      !AllDigits(StringView(invID).substr(6, 4)))
    throw EStavixError::CreateResFmt(5931, {invID});
}

// Characters 7 to 10 of a checked inventory id.
int64_t LocationNumber(const String& invID) {
  // The digits "0042" give 42. Four digits cannot exceed 9999, so there is no overflow, but the id
  // must have passed CheckPointINVID, since other characters would give a wrong number.
  int64_t n = 0;
  for (char16_t ch : StringView(invID).substr(6, 4)) n = n * 10 + (ch - u'0');
  return n;
}

double NumberOf(const TSClass_Record& record, const TSClass_FieldDefs& defs, const char16_t* name, bool& ok) {
  const int f = defs.FindFieldIndex(name);
  // ok separates a missing field or an empty value from a real zero; the number returned is 0.0 in
  // both cases.
  ok = f >= 0 && !record.GetValue(f).empty();
  return ok ? record.GetValueReal(f) : 0.0;
}

}  // namespace

// ------------------------------------------------------------------ option classes

STAVIX_IMPLEMENT_CLASS(TSClass_ExportOptions_Excel, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ExportOptions_Access, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ExportOptions_CSV, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ExportOptions_GMS, TS_Stavix)

void TSClass_ExportOptions_Excel::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The preset is applied only if InitProperty returns true; otherwise the header type is left
  // untouched.
  if (InitProperty<TS_PropertyByte>(2)) SetHeaderType(meh_Shortname);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetStartExcel(true);
}

void TSClass_ExportOptions_Access::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_ExportOptions_CSV::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetHeaderType(meh_Shortname);
}

void TSClass_ExportOptions_GMS::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

void TSClass_ExportOptions_GMS::GMSExportCSV(const TSClass_Table& source, TSClass_Table& target) const {
  // The parameters belong to the export method, not to these options, so the method is looked up
  // as parent. Options that stand outside such a method write nothing.
  const auto* owner = static_cast<const TSClass_PublicationMethodExportMES*>(
      GetParentClass(TSClass_PublicationMethodExportMES::StaticClassInfo()));
  if (!owner) return;
  const std::vector<String> parameters = owner->SelectedParameters();
  const TSClass_FieldDefs& defs = *source.FieldDefs();
  std::vector<int> parameterFields;
  // Parameters the source lacks stay in the list with a negative index. Position k therefore keeps
  // matching target column 4 + k, and the missing ones come out as empty text.
  for (const String& p : parameters) parameterFields.push_back(defs.FindFieldIndex(p));
  const int fLong = defs.FindFieldIndex(u"LONGNAME");
  const int fX = defs.FindFieldIndex(u"XCOORD");
  const int fY = defs.FindFieldIndex(u"YCOORD");
  auto value = [](const TSClass_Record& r, int f) { return f >= 0 ? r.GetValue(f) : String(); };
  for (int i = 0; i < source.RecordCount(); ++i) {
    const TSClass_Record& record = *source.GetRecord(i);
    bool hasValue = false;
    // A record without a value in any selected parameter yields no rows, not even the top row for
    // its name. With no parameters selected this applies to every record.
    for (int f : parameterFields) hasValue = hasValue || (f >= 0 && !record.GetValue(f).empty());
    if (!hasValue) continue;
    // The converted name is also the key for the top row below: long names that become equal here
    // share one.
    const String name = ValidFileName(value(record, fLong));
    // Writes one row by position: name, X, Y, height, then the parameters. The target must have
    // its columns in this order, as ExportGMS creates them. Rows without values carry "0" for each
    // parameter, while an empty measured value stays empty in the value row.
    auto addRow = [&](const char16_t* heightField, bool withValues) {
      TSClass_Record* row = target.AppendRecord();
      row->SetValue(0, name);
      row->SetValue(1, value(record, fX));
      row->SetValue(2, value(record, fY));
      row->SetValue(3, value(record, defs.FindFieldIndex(heightField)));
      for (size_t k = 0; k < parameterFields.size(); ++k)
        row->SetValue(int(4 + k), withValues ? value(record, parameterFields[k]) : String(u"0"));
    };
    bool known = false;
    // The search covers all rows written so far, including those of earlier points, because the
    // target collects the whole export.
    for (int r = 0; r < target.RecordCount() && !known; ++r) known = target.GetRecord(r)->GetValue(0) == name;
    // A record gives a value row between zero rows. With a ground height of 100 and a sample from
    // 98 to 97, the first record of a name writes 100 with zeros, 98 with the values and 97 with
    // zeros; a later record of that name writes just its own two rows.
    if (!known) addRow(u"ZCOORDB", false);
    addRow(u"INVZBEG", true);
    addRow(u"INVZEND", false);
  }
}

// ------------------------------------------------------------------ method

struct TSClass_PublicationMethodExportMES::Context {
  // Db, Description, DataType and Selectors are borrowed pointers; what they point to has to
  // outlive the run.
  TPJO_Database* Db = nullptr;
  const TSClass_MeasurementDescription* Description = nullptr;
  const TSClass_MeasurementDataType* DataType = nullptr;
  std::vector<Point> Points;
  // The selectors of a measurement selection's pre-selection (owned there).
  const TSClass_Selectors* Selectors = nullptr;
  // Holds for the whole export: one file or sample point among the points is enough to give every
  // point's table the register columns.
  bool RegisterFlag = false;
  bool OnePoint = false;
  // Set by the loops after a cancel; the Excel, CSV and GMS routines then leave without writing
  // their file.
  bool Aborted = false;
};

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportMES, TSClass_PublicationMethod)

void TSClass_PublicationMethodExportMES::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetOutputFormat(meff_Excel);
  InitProperty<TS_PropertyByte>(8);
  InitStavixClass<TSClass_ExportOptions_Excel>(9);
  InitStavixClass<TSClass_ExportOptions_Access>(10);
  InitStavixClass<TSClass_ExportOptions_CSV>(11);
  InitStavixClass<TSClass_ExportOptions_GMS>(12);
  // Child 13 is the parameter selection. SelectedParameters treats an empty descriptor in it as no
  // selection.
  InitStavixClass<TSClass_MeasurementDataType>(13);
}

void TSClass_PublicationMethodExportMES::SetDefaults() {
  inherited::SetDefaults();
  // One failing read ends the block: settings read before it stay in force, later ones keep their
  // current values.
  try {
    SetDataTypeDescriptor(ReadRegString(kRegKey, kRegSection, u"DATATYPE", DataTypeDescriptor()));
    SetExportIdFields(ReadRegBool(kRegKey, kRegSection, u"ExportIDFields", ExportIdFields()));
    TSClass_ExportOptions_Excel* excel = ExportOptions_Excel();
    // The stored number is brought into the range of the enumeration before the cast; one that is
    // too large becomes meh_LongWithUnit, a negative one meh_None.
    excel->SetHeaderType(TMESExportHeaderType(std::clamp(
        ReadRegInteger(kRegKey, kRegSectionExcel, u"HeaderType", 0), int32_t(meh_None), int32_t(meh_LongWithUnit))));
    excel->SetMesPointWorkSheets(ReadRegBool(kRegKey, kRegSectionExcel, u"MesPointWorkSheets",
                                             excel->MesPointWorkSheets()));
    excel->SetStartExcel(ReadRegBool(kRegKey, kRegSectionExcel, u"StartExcel", excel->StartExcel()));
  } catch (const std::exception&) {
    // settings that cannot be read keep the current values
  }
}

void TSClass_PublicationMethodExportMES::StoreSettings() const {
  // Output format, file names and the parameter selection are not stored, so they do not carry
  // over to the next run.
  WriteRegString(kRegKey, kRegSection, u"DATATYPE", DataTypeDescriptor());
  WriteRegBool(kRegKey, kRegSection, u"ExportIDFields", ExportIdFields());
  const TSClass_ExportOptions_Excel* excel = ExportOptions_Excel();
  WriteRegInteger(kRegKey, kRegSectionExcel, u"HeaderType", int32_t(excel->HeaderType()));
  WriteRegBool(kRegKey, kRegSectionExcel, u"MesPointWorkSheets", excel->MesPointWorkSheets());
  WriteRegBool(kRegKey, kRegSectionExcel, u"StartExcel", excel->StartExcel());
}

String TSClass_PublicationMethodExportMES::GetUserClassName() const { return GetMessage(7206); }

TSClass_MeasurementDataType* TSClass_PublicationMethodExportMES::ParameterSelection() const {
  return GetChild<TSClass_MeasurementDataType>(13);
}

std::vector<String> TSClass_PublicationMethodExportMES::SelectedParameters() const {
  std::vector<String> names;
  const TSClass_MeasurementDataType* selection = ParameterSelection();
  // An empty list has two meanings for the callers: LoadPoint then takes all loaded columns, while
  // the GMS export gets no parameter columns and thus no rows.
  if (!selection || selection->Descriptor().empty()) return names;
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  selection->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_ParametersOnly);
  for (int i = 0; i < defs->Count(); ++i) names.push_back(defs->Field(i)->Field_Name());
  return names;
}

bool TSClass_PublicationMethodExportMES::GetExecuteEnabled() const {
  // Tests the settings alone. Whether there are points to export shows up only in Execute.
  if (DataTypeDescriptor().empty()) return false;
  switch (OutputFormat()) {
    case meff_Excel: return !ExportOptions_Excel()->OutFileName().empty();
    case meff_Access:
      return !ExportOptions_Access()->OutFileName().empty() && !ExportOptions_Access()->Tablename().empty();
    case meff_CSV: return !ExportOptions_CSV()->OutFileName().empty();
    case meff_GMS: return !ExportOptions_GMS()->OutFileName().empty();
  }
  return false;
}

std::vector<TSClass_PublicationMethodExportMES::Point> TSClass_PublicationMethodExportMES::Points(
    bool& registerFlag, const TSClass_MeasurementDescription& description) const {
  std::vector<Point> points;
  registerFlag = false;
  if (!SOMClass) return points;
  auto isFileOrSample = [&description](const String& invID) {
    const TSClass_MeasurementInvTypes* types = description.GetInvTypes();
    // The type stands in characters 11 to 13, so a shorter id cannot be looked up and counts as
    // neither file nor sample.
    if (!types || invID.size() < 13) return false;
    const TMesPointRegType t = types->GetRegType(StringView(invID).substr(10, 3));
    return t == TMesPointRegType::mprt_FilReg || t == TMesPointRegType::mprt_PrbReg;
  };
  // A measurement point node stands for itself: its object query is not consulted, even when the
  // node has no result object and the list stays empty.
  if (SOMClass->NodeKind() == TSOMNodeKind::MesPoint) {
    if (const TSClass_SQResultObject* object = SOMClass->GetQueryResultObject()) {
      points.push_back({object->ObjectIdent(), object->VisName()});
      registerFlag = isFileOrSample(object->ObjectIdent());
    }
    return points;
  }
  TSClass_SQQuery* query = ExecutedObjectQuery();
  if (!query || !query->IsExecuted()) return points;
  for (int i = 0; i < query->ObjectCount(); ++i) {
    const TSClass_SQResultObject* object = query->ObjectAt(i);
    points.push_back({object->ObjectIdent(), object->VisName()});
    // Once true the flag stays true, whatever kinds of points follow.
    registerFlag = registerFlag || isFileOrSample(object->ObjectIdent());
  }
  return points;
}

StavixPtr<TSClass_Table> TSClass_PublicationMethodExportMES::LoadPoint(Context& c, const Point& point) const {
  // Raises 5931 for a malformed id before anything is read; the substr calls further down rely on
  // this check.
  CheckPointINVID(point.INVID);
  // the point's values, narrowed by the selectors of a selection; a cancel
  // is polled between points: the current point is exported whole
  auto container = TS_Stavix::CreateRoot<TSClass_MesdataDataType>();
  container->InitializeDataType(*c.DataType, true);
  container->LoadDataType(*c.Db, *c.DataType, point.INVID, 0, c.Selectors, TUnitConversionType::uvc_NoConversion);
  // The table is taken out of the container and replaced by an empty one, so the container still
  // has a table when it is destroyed.
  StavixPtr<TSClass_Table> table = std::move(container->LoadedDataTypeTable);
  container->LoadedDataTypeTable = TS_Stavix::CreateRoot<TSClass_Table>();
  if (table->RecordCount() == 0) return nullptr;

  // the columns: location register, file or sample register, values
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // The definitions come from the system structures, not from the registers themselves. A column
  // they lack is left out here, and SetInEveryRow passes over it later.
  const TSClass_SystemStructures* system = SystemStructures();
  if (const TSClass_TableStructure* locreg = system ? system->GetSystemStructure(u"LOCREG") : nullptr)
    for (const char16_t* name : kLocRegColumns)
      if (const int f = locreg->FieldDefs()->FindFieldIndex(name); f >= 0)
        AddFieldCopy(*defs, *locreg->FieldDefs()->Field(f), String(name) == u"INVID" ? kLocRegINVID : name);
  if (c.RegisterFlag)
    if (const TSClass_TableStructure* filreg = system ? system->GetSystemStructure(u"FILREG") : nullptr)
      for (const char16_t* name : kFileRegColumns)
        if (const int f = filreg->FieldDefs()->FindFieldIndex(name); f >= 0)
          AddFieldCopy(*defs, *filreg->FieldDefs()->Field(f), name);
  // Refers to the table's present definitions, which Restructure replaces below. After that,
  // fields have to be looked up through table->FieldDefs() again.
  const TSClass_FieldDefs& loaded = *table->FieldDefs();
  const std::vector<String> parameters = SelectedParameters();
  if (ParameterSelection()->Descriptor().empty()) {
    for (int f = 0; f < loaded.Count(); ++f) AddFieldCopy(*defs, *loaded.Field(f), loaded.Field(f)->Field_Name());
  } else {
    // With a selection the values keep their identification and sample columns in front, followed
    // by the selected parameters that were actually loaded.
    for (const char16_t* name : {u"INVID", u"SMPNAME", u"SMPDATE", u"SMPTIME"})
      if (const int f = loaded.FindFieldIndex(name); f >= 0) AddFieldCopy(*defs, *loaded.Field(f), name);
    for (const String& name : parameters)
      if (const int f = loaded.FindFieldIndex(name); f >= 0) AddFieldCopy(*defs, *loaded.Field(f), name);
  }
  // From here on the register columns exist but are empty; the two reads below fill them.
  Restructure(*table, *defs);

  // the file or sample register's name and depths of the point
  if (c.RegisterFlag && c.Description->GetInvTypes()) {
    // The type is determined anew for each point, since RegisterFlag speaks for the whole export.
    // For a point of another kind the three columns exist but stay empty, so the tables of a mixed
    // export keep the same columns.
    const TMesPointRegType type = c.Description->GetInvTypes()->GetRegType(StringView(point.INVID).substr(10, 3));
    const char16_t* registerTable = type == TMesPointRegType::mprt_FilReg   ? u"LOC_FILREG"
                                    : type == TMesPointRegType::mprt_PrbReg ? u"LOC_PRBREG"
                                                                            : nullptr;
    if (registerTable) {
      const String name = c.Db->SDO_GetPrefixTabName(registerTable);
      // The table name becomes part of the statement text and must be a plain identifier, whereas
      // the id is passed as a value.
      SDO_CheckTableName(name);
      auto reg = TS_Stavix::CreateRoot<TSClass_Table>();
      TSDO_SQLCondition select;
      select.Text(u"SELECT INVNAME, INVZBEG, INVZEND FROM " + c.Db->SDO_GetOwnerTabName(name) + u" WHERE INVID=")
          .Value(point.INVID);
      c.Db->ReadBoundStatement(select, *reg, TReadTableContentOptions{});
      // The register describes the point as a whole, so its first record is repeated in all rows;
      // without a record the columns stay empty.
      if (reg->RecordCount() > 0)
        for (const char16_t* column : kFileRegColumns)
          SetInEveryRow(*table, column, reg->GetRecord(0)->GetValue(column));
    }
  }

  // the location register's columns of the point's location
  {
    const String name = c.Db->SDO_GetPrefixTabName(u"LOC_LOCREG");
    SDO_CheckTableName(name);
    auto reg = TS_Stavix::CreateRoot<TSClass_Table>();
    TSDO_SQLCondition select;
    // Project and location come from the id itself: characters 1 to 6 are the project, and "0042"
    // in characters 7 to 10 is searched as the number 42.
    select.Text(u"SELECT * FROM " + c.Db->SDO_GetOwnerTabName(name) + u" WHERE PRJ_ID=")
        .Value(point.INVID.substr(0, 6))
        .Text(u" AND LOCID=")
        .Value(LocationNumber(point.INVID));
    c.Db->ReadBoundStatement(select, *reg, TReadTableContentOptions{});
    if (reg->RecordCount() > 0)
      for (const char16_t* column : kLocRegColumns)
        if (reg->FieldDefs()->FindFieldIndex(column) >= 0)
          SetInEveryRow(*table, String(column) == u"INVID" ? String(kLocRegINVID) : String(column),
                        reg->GetRecord(0)->GetValue(column));
  }

  // columns left out
  std::vector<String> drop = {u"INVTYPE", u"PARSMPID"};
  if (c.DataType->Option_WithoutName()) drop.push_back(u"SMPNAME");
  if (c.DataType->Option_WithoutDateTime()) {
    // Leaving out the date takes the time with it. Leaving out just the time, or using the time
    // stamp, removes SMPTIME and keeps SMPDATE.
    drop.insert(drop.end(), {u"SMPDATE", u"SMPTIME"});
  } else if (c.DataType->Option_WithoutTime() || c.DataType->Option_UseTimpStamp()) {
    drop.push_back(u"SMPTIME");
  }
  if (!ExportIdFields()) drop.insert(drop.end(), {u"INVID", u"SMPID", u"STAVIXGUID", kLocRegINVID, u"PRJ_ID", u"LOCID"});
  std::vector<int> fields;
  for (const String& name : drop)
    if (const int f = table->FieldDefs()->FindFieldIndex(name); f >= 0) fields.push_back(f);
  // The indexes are collected first and removed in one call; removing the fields one at a time
  // would shift the indexes of those behind them.
  table->RemoveFields(fields);
  // The register columns repeat one location's values in every row: no
  // column of an export table is unique.
  table->FieldDefs()->RemoveUniqueIndexes();
  return table;
}

void TSClass_PublicationMethodExportMES::Execute() {
  // Reset before the early return, so a run that finds no data type reports no rows from the run
  // before.
  exportCount_ = 0;
  TPJO_Database* db = Database ? Database : (SOMClass ? SOMClass->GetSDODatabase() : nullptr);
  const TSClass_MeasurementDescription* description = db ? MEASUREMENTS_DatabaseINV(*db) : nullptr;
  const TSClass_MeasurementDataType* dataType = description ? description->FindDataType(DataTypeDescriptor()) : nullptr;
  // Without a database, a measurement description or a known data type nothing happens: no
  // progress is shown and no settings are stored.
  if (!dataType) return;
  Context c;
  c.Db = db;
  c.Description = description;
  c.DataType = dataType;
  // Also sets c.RegisterFlag, which LoadPoint needs for its columns, and so has to come before the
  // export routines.
  c.Points = Points(c.RegisterFlag, *description);
  c.OnePoint = SOMClass && SOMClass->NodeKind() == TSOMNodeKind::MesPoint;
  // Only a measurement selection narrows the values; for other nodes Selectors stays null.
  if (SOMClass && SOMClass->NodeKind() == TSOMNodeKind::MesSelection)
    if (const auto* selection = dynamic_cast<const TSOMDB_MesSelection*>(SOMClass))
      c.Selectors = selection->PSelection ? selection->PSelection->Selectors() : nullptr;
  // Ends the progress display on every way out, also when an export routine throws.
  struct End {
    TSClass_PublicationMethodExportMES* m;
    ~End() { m->DoExportProgressEnd(); }
  } end{this};
  DoExportProgressBegin(int32_t(c.Points.size()) + 1);
  switch (OutputFormat()) {
    case meff_Excel: ExportExcel(c); break;
    case meff_Access: ExportAccess(c); break;
    case meff_CSV: ExportCSV(c); break;
    case meff_GMS: ExportGMS(c); break;
  }
  // Reached after a cancelled export too, but not after an exception.
  StoreSettings();
}

void TSClass_PublicationMethodExportMES::ExportExcel(Context& c) {
  const TSClass_ExportOptions_Excel& options = *ExportOptions_Excel();
  TExcelAdapter sheet;
  // Counts the points that had values, not the loop index. Points without data thus leave no gap
  // between the worksheets, and the header comes with the first table that exists. If the first of
  // three points is empty, the second one gets worksheet 0.
  int exported = 0;
  for (size_t i = 0; i < c.Points.size(); ++i) {
    DoExportProgress(int32_t(i + 1), int32_t(c.Points.size()), c.Points[i].VisName);
    StavixPtr<TSClass_Table> table = LoadPoint(c, c.Points[i]);
    if (table) {
      exportCount_ += table->RecordCount();
      if (c.OnePoint) {
        sheet.ConnectTable(*table, options.HeaderType());
      } else if (options.MesPointWorkSheets()) {
        sheet.SetActiveWorksheet(exported);
        sheet.SetActiveWorkSheetCaption(c.Points[i].VisName);
        sheet.ConnectTable(*table, options.HeaderType());
        sheet.ApplyBestFit();
      } else {
        // The points share one sheet here, so just the first table brings the header line.
        sheet.ConnectTable(*table, exported == 0 ? options.HeaderType() : meh_None);
      }
      ++exported;
    }
    if (Cancelled()) {
      c.Aborted = true;
      break;
    }
  }
  // A cancelled export is dropped as a whole: no workbook is saved.
  if (c.Aborted) return;
  if (!options.MesPointWorkSheets()) sheet.ApplyBestFit();
  sheet.SaveToFile(options.OutFileName());
  if (options.StartExcel()) sheet.CheckShowExcelFile(options.OutFileName());
}

void TSClass_PublicationMethodExportMES::ExportAccess(Context& c) {
  const TSClass_ExportOptions_Access& options = *ExportOptions_Access();
  const String tableName = options.Tablename();
  // Checked before the target is opened, so that a bad name does not leave a new empty file
  // behind.
  SDO_CheckTableName(tableName);
  std::unique_ptr<TSDOBASDatabase> target = PUB_OpenExportDatabase(options.OutFileName());
  // Declared after target and therefore destroyed before it: the connection is closed while the
  // object still exists.
  struct Close {
    TSDOBASDatabase* db;
    ~Close() { db->SDO_CloseDataBase(); }
  } close{target.get()};
  if (target->TableInDBExists(tableName)) {
    const int answer = MessageDlgResFmtButtons(7650, {tableName}, 1732, TMsgDlgType::mtConfirmation,
                                               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo);
    // Any answer but yes ends the export with the existing table unchanged.
    if (answer != mrYes) return;
    target->DropTableInDB(tableName);
  }
  // The first point with values decides the columns of the target table. Later tables are brought
  // into that form, which drops columns the first one lacked. If no point has values, no table is
  // created.
  StavixPtr<TSClass_FieldDefs> first;
  for (size_t i = 0; i < c.Points.size(); ++i) {
    DoExportProgress(int32_t(i + 1), int32_t(c.Points.size()), c.Points[i].VisName);
    StavixPtr<TSClass_Table> table = LoadPoint(c, c.Points[i]);
    if (table) {
      if (!first) {
        target->CreateTableInDB(*table->FieldDefs(), tableName);
        // A copy is needed because the table, and its definitions with it, goes away at the end of
        // this pass.
        first.reset(static_cast<TSClass_FieldDefs*>(table->FieldDefs()->CreateCopy().release()));
      } else {
        Restructure(*table, *first);
      }
      target->InsertTableData(tableName, *table, true);
      exportCount_ += table->RecordCount();
    }
    // Unlike the file formats, this one writes point by point; nothing here takes back the points
    // inserted before the cancel.
    if (Cancelled()) {
      c.Aborted = true;
      break;
    }
  }
}

void TSClass_PublicationMethodExportMES::ExportCSV(Context& c) {
  StavixPtr<TSClass_Table> all;
  for (size_t i = 0; i < c.Points.size(); ++i) {
    DoExportProgress(int32_t(i + 1), int32_t(c.Points.size()), c.Points[i].VisName);
    StavixPtr<TSClass_Table> table = LoadPoint(c, c.Points[i]);
    if (table) {
      // Counted before the table may be moved into all, after which the pointer can no longer be
      // used.
      exportCount_ += table->RecordCount();
      if (!all)
        all = std::move(table);
      else
        all->AppendTableByStructure(*table);
    }
    if (Cancelled()) {
      c.Aborted = true;
      break;
    }
  }
  // No file is written after a cancel or when no point had values, so a file of that name from an
  // earlier run stays as it is.
  if (c.Aborted || !all) return;
  all->SaveToSimpleCSV(ExportOptions_CSV()->OutFileName(), ExportOptions_CSV()->HeaderType());
}

void TSClass_PublicationMethodExportMES::ExportGMS(Context& c) {
  const TSClass_ExportOptions_GMS& options = *ExportOptions_GMS();
  auto target = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs& defs = *target->FieldDefs();
  // The column order is fixed by GMSExportCSV, which fills name, X, Y, Z and the parameters by
  // position. Both take the parameters from SelectedParameters and thus in the same order.
  defs.AddField(GetMessage(1360), u"C", 255, 0);
  for (const char16_t* name : {u"X", u"Y", u"Z"}) defs.AddField(name, u"N", 15, 5);
  for (const String& name : SelectedParameters()) defs.AddField(name, u"N", 15, 5);
  for (size_t i = 0; i < c.Points.size(); ++i) {
    DoExportProgress(int32_t(i + 1), int32_t(c.Points.size()), c.Points[i].VisName);
    StavixPtr<TSClass_Table> table = LoadPoint(c, c.Points[i]);
    if (table) {
      exportCount_ += table->RecordCount();
      // the sample depths of the point's own record become elevations
      if (TSClass_Record* record = table->FindRecordByINVID(c.Points[i].INVID)) {
        // The flags tell an empty depth from a depth of 0, so a sample that starts at the surface
        // is still converted.
        bool okTop = false, okBeg = false, okEnd = false;
        const TSClass_FieldDefs& f = *table->FieldDefs();
        const double top = NumberOf(*record, f, u"ZCOORDB", okTop);
        const double beg = NumberOf(*record, f, u"INVZBEG", okBeg);
        const double end = NumberOf(*record, f, u"INVZEND", okEnd);
        // The conversion needs all three columns and a ground height. With ZCOORDB 100, INVZBEG
        // 2.5 and INVZEND 3 the record gets 97.5 and 97; an empty depth stays empty.
        if (f.FindFieldIndex(u"ZCOORDB") >= 0 && f.FindFieldIndex(u"INVZBEG") >= 0 &&
            f.FindFieldIndex(u"INVZEND") >= 0 && okTop) {
          if (okBeg) record->SetValueReal(f.FindFieldIndex(u"INVZBEG"), top - beg);
          if (okEnd) record->SetValueReal(f.FindFieldIndex(u"INVZEND"), top - end);
        }
      }
      // Comes after the conversion, because the depths are written as heights exactly as they
      // stand in the table.
      options.GMSExportCSV(*table, *target);
    }
    if (Cancelled()) {
      c.Aborted = true;
      break;
    }
  }
  if (c.Aborted) return;
  // sorted by name; the rows of one name keep their order (top row first)
  std::vector<const TSClass_Record*> records;
  // Pointers are sorted instead of records. They point into target, which must not change until
  // the sorted table has been filled.
  for (int r = 0; r < target->RecordCount(); ++r) records.push_back(target->GetRecord(r));
  std::stable_sort(records.begin(), records.end(), [](const TSClass_Record* a, const TSClass_Record* b) {
    return a->GetValue(0) < b->GetValue(0);
  });
  auto sorted = TS_Stavix::CreateRoot<TSClass_Table>();
  // The new table needs the columns of target before it can take over its records.
  sorted->TableStructure()->AssignClass(target->TableStructure());
  for (const TSClass_Record* record : records) sorted->AddRecord(*record);
  std::vector<String> lines;
  sorted->CreateASCII(lines, u',', meh_Shortname);
  String text;
  // Each line, the last one included, ends with a carriage return and line feed.
  for (const String& line : lines) text += line + u"\r\n";
  Ext_Str::SaveTextFile(options.OutFileName(), text);
}

void AddPublicationExportMESClasses() {
  static std::once_flag once;
  // The option classes are registered along with the method, which creates them as its children 9
  // to 12.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ExportOptions_Excel::StaticClassInfo());
    AddImplementedClass(TSClass_ExportOptions_Access::StaticClassInfo());
    AddImplementedClass(TSClass_ExportOptions_CSV::StaticClassInfo());
    AddImplementedClass(TSClass_ExportOptions_GMS::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethodExportMES::StaticClassInfo());
  });
}

}  // namespace stavix
