// Loading and saving of location objects: the rows of the object's tables
// read with one read command set, incremental changes written with one
// execute command set, complete rewrites in batches, the filter and sample
// register rows, the history rows and the object-type defaults.
#include <algorithm>
#include <functional>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "core/TS_StringList.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_MessageStack.h"

namespace stavix {

// Numbers outside 0 to 255 are dropped without an error. An empty list gives an empty set, which
// loading and saving read as "no restriction on the types", not as "no table".
TTableTypeSet TableTypes(std::initializer_list<int> types) {
  TTableTypeSet s;
  for (int t : types)
    if (t >= 0 && t < 256) s.set(size_t(t));
  return s;
}

namespace {

// A type number outside 0 to 255 counts as not contained, so it never gets as far as test(), which
// throws for a position beyond the set.
bool InSet(const TTableTypeSet& set, int kind) { return kind >= 0 && kind < 256 && set.test(size_t(kind)); }

// The default order of the rows of a table type.
String DefaultOrderOfType(const TSClass_TableStructure& s) {
  // Depth-numbered layer tables sort by DEPTHTO first; rows with the same DEPTHTO are then told
  // apart by LAYERID and LAYERCNTR. The other layer tables have DEPTH as their one sort column.
  const bool depthNumbered = s.Description()->IsDepthNumb();
  switch (s.Description()->Tab_Type()) {
    case 2: return depthNumbered ? u"DEPTHTO,LAYERID,LAYERCNTR" : u"DEPTH";
    case 4: case 27: return u"BLBEG";
    case 5: case 28: return u"VFBEG";
    case 6: case 29: case 7: case 30: return u"ELBEG";
    case 8: case 31: return u"INVZBEG";
    case 9: return u"INVZEND";
    case 11: return u"DEPTH";
    case 15: case 32: return u"SPBEG";
    case 18: case 26: return u"INTV";
    case 19: return depthNumbered ? u"INTV,DEPTHTO,LAYERID,LAYERCNTR" : u"DEPTH";
    case 22: return u"SUBID";
    // field 4 of the structure as it is read, with PRJ_ID in front: field 3 here
    case 23: return s.FieldDefs()->Count() > 3 ? s.FieldDefs()->Field(3)->Field_Name() : String(u"SUBID");
    // The empty text makes OBJECT_LoadFromDatabase leave out ORDER BY, so the rows of such a table
    // come in whatever order the database returns them.
    default: return String();
  }
}

// An ORDER BY list taken from the definitions: column names with an
// optional ASC or DESC, each name checked.
String CheckedOrder(const String& order) {
  Ext_Str::StringList parts;
  Ext_Str::SplitByChar(order, u',', parts, true, true);
  for (const String& part : parts) {
    String name = part;
    const size_t blank = part.find(u' ');
    if (blank != String::npos) {
      // Cut at the first blank: "DEPTH DESC" gives the name DEPTH and the direction DESC, while a
      // plain "DEPTH" is checked as a whole.
      name = part.substr(0, blank);
      String dir = Ext_Str::Trim(part.substr(blank + 1));
      if (!SameText(dir, u"ASC") && !SameText(dir, u"DESC")) SDO_CheckIdentifier(dir);
    }
    SDO_CheckIdentifier(name);
  }
  // The list goes back as it came, since the parts were split just for checking. The check matters
  // because column names are joined into the SQL text; a parameter cannot stand for them.
  return order;
}

// The last field of a statement: the given one (or the last), BLOB fields and
// the run-time fields ("%" names, e.g. the project fields added for graphics)
// at the end left out: neither is a column of the table.
int StatementLastField(const TSClass_FieldDefs& f, int lastField) {
  // A negative lastField means no limit, and one beyond the end changes nothing: with 9 fields, 5
  // gives 5 and -1 gives 8; with 4 fields, 5 gives 3.
  int last = f.Count() - 1;
  if (lastField >= 0 && lastField < last) last = lastField;
  auto stored = [&](int i) {
    const TSClass_FieldDef& d = *f.Field(i);
    const String& name = d.Field_Name();
    return d.FieldTypeType() != TStavixFieldType::stavft_Blob && (name.empty() || name[0] != u'%');
  };
  while (last >= 0 && !stored(last)) --last;
  // The loop stops at the first stored field from the end, so a BLOB or "%" field that has a
  // stored field after it stays inside the range. The result is -1 when no field is stored.
  return last;
}

// Project id swapped for the time of a database access of the defaults.
class TProjectKeySwap {
 public:
  // With swap set, the project parameters carry the upper-case user name as project id, or
  // "000000" when there is none, until this object goes out of scope. Code that reads the id from
  // the parameters meanwhile gets the swapped one, so keep the scope as small as the database
  // access.
  TProjectKeySwap(TSClass_DatabaseProject& project, bool swap) : project_(project) {
    if (!swap) return;
    saved_ = project.ProjectParams()->PrjID();
    swapped_ = true;
    String user = Ext_Str::GetWindowsUserNameUpper();
    project.ProjectParams()->SetPrjID(user.empty() ? String(u"000000") : user);
  }
  // Runs on an exception as well, so a failed read or write of defaults does not leave the project
  // under the swapped id.
  ~TProjectKeySwap() {
    if (swapped_) project_.ProjectParams()->SetPrjID(saved_);
  }

 private:
  TSClass_DatabaseProject& project_;
  String saved_;
  // Tells "nothing was swapped" apart from a swapped project whose saved id was empty.
  bool swapped_ = false;
};

// The general-data record of the object (made with `make` when the table
// or its record is missing); nullptr without a general-data structure.
TSClass_Record* LocdefGenDataRecord(TPJO_LocationObject& object, bool make) {
  TSClass_TableStructure* general = object.LocationDefinitions()->TableStructureByType(1, false);
  if (!general) return nullptr;
  const String desc = general->Description()->Tab_Desc();
  // Without make the table is just looked up, so a caller that wants to read leaves the object's
  // tables as they are. With make, a missing table is requested from the object.
  TSClass_Table* head = make ? object.TABLES_TableNeeded(desc) : object.TABLES_FindTable(desc);
  if (!head) return nullptr;
  if (head->RecordCount() > 0) return head->GetRecord(0);
  if (!make) return nullptr;
  TSClass_Record* r = head->AppendObjectRecord(true);
  // RECID identifies the row in later updates and deletes, so a new record without a positive id
  // gets 1, the first record of the table.
  if (r->RecordID <= 0) r->RecordID = 1;
  return r;
}

// "hh:mm" of a date-time.
String HistoryTimeText(double dateTime) {
  // The whole part of the value counts days and the fraction is the time of day: 45000.75 gives
  // 0.75, which is 1080 minutes and so "18:00".
  const double frac = dateTime - double(int64_t(dateTime));
  // Adding 0.5 rounds to the nearest minute. From 23:59:30 on this gives 1440, which the modulo
  // turns into "00:00" instead of "24:00".
  const int minutes = int(frac * 24 * 60 + 0.5) % (24 * 60);
  return Ext_Str::IntToStrZeroPad(minutes / 60, 2) + u":" + Ext_Str::IntToStrZeroPad(minutes % 60, 2);
}

}  // namespace

// Blanks around the name are cut because callers join it into statements with blanks of their own
// and hand it to SDO_CheckTableName.
String TSClass_DatabaseProject::OBJECT_TableName(const String& name) const {
  return Ext_Str::Trim(SQL_GetTableName(name));
}

// ================================================================ loading

std::vector<String> TSClass_DatabaseProject::TableDescriptorsOfTypes(const String& objectType,
                                                                     const TTableTypeSet& types) const {
  std::vector<String> out;
  // An empty set returns an empty list before any definitions are looked up; OBJECT_Load passes
  // one whenever a caller sets no restriction.
  if (types.none()) return out;
  TSClass_ObjectTypeDefinitions* otd = DatabaseOTD();
  if (!otd || !otd->FindObjectType(objectType, false)) {
    // a type not registered yet: the system library's definitions name its tables
    const auto& global = PJO_ObjectTypeServices().SystemObjectTypeDefinitions;
    // The definitions are exchanged as a whole, so the type and the structures of its tables are
    // looked up in the same place below.
    otd = global ? global() : nullptr;
  }
  const TSClass_ObjectType* type = otd ? otd->FindObjectType(objectType, false) : nullptr;
  // A type known to neither set of definitions gives an empty list, not an error. For OBJECT_Load
  // it is the registration with otrop_MustExist that deals with an unknown type.
  if (!type) return out;
  for (const String& name : type->GetTableNames())
    if (const TSClass_TableStructure* s = otd->TableStructureByDescriptor(name))
      if (InSet(types, s->Description()->Tab_Type())) out.push_back(name);
  return out;
}

// The order of the steps matters: the type is registered and its defaults put into the database's
// definitions before the object is initialised from them, then the rows are read, and units, locks
// and run-time tables follow on the read rows. An error at any step is raised again with message
// 2014 added.
void TSClass_DatabaseProject::OBJECT_Load(TPJO_LocationObject& object, int32_t locationID, TObjectLoadOptions options,
                                          const TTableTypeSet& skip, const TTableTypeSet& load, TUnitType unitType,
                                          int32_t regOptions, const String& createDate, const String& objectType) {
  try {
    TPJO_Database& db = NeedDatabase();
    TObjectTypeRegisterOptions reg = uint8_t(TObjectTypeRegisterOption::otrop_MustExist);
    if (HasOption(options, TObjectLoadOption::oblopt_LoadTabsDictionaries))
      reg |= uint8_t(TObjectTypeRegisterOption::otrop_LoadTabsDictionaries);
    PROJECT_RegisterLocType(objectType, nullptr, TableDescriptorsOfTypes(objectType, skip),
                            TableDescriptorsOfTypes(objectType, load), reg);
    db.TABLES_CheckObjectTypeLOCTables(objectType);
    // Changes the field defaults in the database's definitions, so it comes before the object is
    // initialised from DatabaseOTD().
    LOCDEF_GetDefaults(objectType);
    // the run-time tables derived from the data are built once, after the data are read (below)
    object.RUNTIME_InitialisationBeforeLoad(DatabaseName(), ProjectID(), locationID, *DatabaseOTD(), objectType,
                                            createDate, regOptions);
    // the unit system the project's settings resolve the wanted one to
    const TUnitType resolved = GetLoadUnitType(unitType);
    object.UNITS_PrepareDynamicUnitFldFmt(resolved);
    OBJECT_LoadFromDatabase(object, load, u"LOC_", skip);
    // Type 11 holds the data sequence values. The object notes whether they were skipped, so that
    // missing values can be told from values that were not loaded.
    object.SetLocationDataSeqDataLoaded(!InSet(skip, 11));
    object.TABLES_RemoveEmptyTables();
    // Filling the tables is not a change by the user. The flags are reset so that a later save
    // finds just the changes made after loading.
    object.TABLES_ResetUpdateFlags();
    // The same types in the form UNITS_CheckConversion takes. An empty load set stays empty here,
    // although the tables of all types not skipped were read.
    std::set<int> loadedTypes;
    for (size_t k = 0; k < load.size(); ++k)
      if (load.test(k)) loadedTypes.insert(int(k));
    object.UNITS_CheckConversion(resolved, loadedTypes);
    if (HasOption(options, TObjectLoadOption::oblopt_LockMeasurementPoints))
      OBJECT_MarkLockedINV(object, TPJO_LockInvMode::lim_OnLoad);
    // Follows the unit check, so the derived tables are built from the values that check leaves
    // behind.
    object.RUNTIME_PrepareTempTables();
    object.RUNTIME_SpecialInitsAfterLoad();
    object.RUNTIME_PrepareForGraphic();
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 2014);
  }
}

// Takes type, options and creation date from the register entry LOCRegInfo holds at this moment,
// without reading the register. The caller must have read the entry of this same location before;
// PhysFile is the field that goes in as creation date.
void TSClass_DatabaseProject::OBJECT_Load(TPJO_LocationObject& object, int32_t locationID, const TTableTypeSet& skip,
                                          const TTableTypeSet& load) {
  const TPJO_LOCRegInfo& entry = *LOCRegInfo.Get();
  OBJECT_Load(object, locationID, 0, skip, load, TUnitType::tuc_original, entry.OptParam(), entry.PhysFile(),
              entry.LocType());
}

void TSClass_DatabaseProject::OBJECT_LoadByID(TPJO_LocationObject& object, int32_t locationID,
                                              TObjectLoadOptions options, const TTableTypeSet& skip,
                                              const TTableTypeSet& load, TUnitType unitType) {
  // Checked before the id is narrowed to 16 bits in the next call: 65537 would become 1 there and
  // the register row of another object would be read.
  if (locationID < 1 || locationID > kPJOMaxLocationID) throw EStavixError::CreateResFmt(60602, {locationID});
  LOCREG_ReadInfo(int16_t(locationID), {TPJ_LocRegLoad::lrlLOC}, unitType);
  // The values come from the entry that LOCREG_ReadInfo has just put into LOCRegInfo, so nothing
  // that reads another location may come between the two calls.
  OBJECT_Load(object, locationID, options, skip, load, unitType, LOCRegInfo->OptParam(), LOCRegInfo->PhysFile(),
              LOCRegInfo->LocType());
}

void TSClass_DatabaseProject::OBJECT_LoadWithoutDataSequenceData(TPJO_LocationObject& object, int32_t locationID,
                                                                 bool parentIsGroup, const String& parentNodeName,
                                                                 TObjectLoadOptions options, TUnitType unitType) {
  // (the progress of the two steps has no display in the service)
  TTableTypeSet skip;
  // Skipping type 11 also makes OBJECT_Load record in the object that its data sequence values are
  // not loaded.
  skip.set(11);
  OBJECT_LoadByID(object, locationID, options, skip, TTableTypeSet(), unitType);
  // Table rights depend on the node the object was opened from; without a node name the object
  // keeps the table options of its definitions.
  if (parentNodeName.empty()) return;
  const TSClass_UserRights* rights = NeedDatabase().FUserRights();
  if (rights && object.LocationDefinitions())
    object.LocationDefinitions()->SetUserRightTableOptions(*rights, String(), parentNodeName, parentIsGroup);
}

// Works in two passes: the first builds one read command per wanted table, the second copies the
// results into the object after all commands have run as one set. Layers from ZORIDO, data
// sequence blobs and class data tables are read by their own steps afterwards. The pathRoot picks
// the stored tables: "LOC_" for objects, "DEF_" for defaults.
void TSClass_DatabaseProject::OBJECT_LoadFromDatabase(TPJO_LocationObject& object, const TTableTypeSet& load,
                                                      const String& pathRoot, const TTableTypeSet& skip) {
  TPJO_Database& db = NeedDatabase();
  const int32_t locationID = object.LocationID();
  const TSDO_SQLCondition condition = SQL_GetLocIDClausel(locationID);
  TSClass_ObjectTypeDefinitions& otd = *object.LocationDefinitions();
  const String descriptor = object.LocationDescriptor();
  const bool wellVersions = object.TABLES_HasWellVersions();
  const bool zorido = db.LocLoadZORIDO();
  const bool dataSeqBlobs = object.DATASEQ_HasBlobs();

  // Pairs a table with the command that reads it, because the rows arrive after the loop has
  // ended. The command belongs to the set, which therefore has to live until the results are
  // copied.
  struct Pending {
    TSClass_Table* table;
    TSDO_DF_ReadCommand* cmd;
  };
  std::vector<Pending> pending;
  TSDO_DF_ReadCommandSet set;
  TSClass_TableStructures& all = *otd.TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    TSClass_TableStructure& s = *all.Structure(i);
    const TSClass_TableDescription& d = *s.Description();
    const int kind = d.Tab_Type();
    // OBJECT_SaveTables leaves out the same types by the same test; the two have to stay alike, or
    // rows would be written that are not read back, or the reverse.
    if (wellVersions && ((kind >= 3 && kind <= 8) || kind == 15)) continue;
    // The layer rows of these types are supplied by OBJECT_LoadZORIDOSchichten further down.
    if (zorido && (kind == 2 || kind == 18 || kind == 19)) continue;
    if (d.HasClassData()) continue;
    // An empty load set lets each type through, and skip wins over load: with load {1, 11} and
    // skip {11}, type 1 alone is read.
    if ((load.any() && !InSet(load, kind)) || InSet(skip, kind)) continue;
    // The values of such an object are stored as blobs, one per sequence, and are read after the
    // ordinary tables.
    if (kind == 11 && dataSeqBlobs) continue;
    if (!s.ObjectTypeStructureChecked) continue;
    // An order defined for this object type and table comes before the default order of the table
    // type.
    String order = otd.GetObjectTypeVarsSQLOrder(descriptor, d.Tab_Desc());
    if (order.empty()) order = DefaultOrderOfType(s);
    TSClass_Table* table = object.TABLES_TableNeeded(d.Tab_Desc());
    if (!table) continue;
    TSDO_DF_ReadCommand* cmd = set.Add();
    cmd->SQLCmd.SQLCmd = u"SELECT * FROM " + OBJECT_TableName(pathRoot + d.Tab_Desc()) + u" WHERE " +
                         condition.Render() + (order.empty() ? String() : u" ORDER BY " + CheckedOrder(order));
    // the stored columns: PRJ_ID, then the table's fields, read in place
    table->FieldDefs()->AssignToDFTabDefWithPrjID(cmd->TabDef);
    // Counted from 0: PRJ_ID is column 0, LOCID 1 and RECID 2. Table fields lack PRJ_ID, so there
    // LOCID is 0 and RECID 1.
    cmd->RecIDField = 2;
    cmd->ReadColumns = cmd->TabDef.Count();
    // The statement text holds placeholders for the location condition; their values travel in
    // this one data record.
    condition.AssignParams(*cmd->DataRecords.Add());
    pending.push_back({table, cmd});
  }
  if (!set.CommandSet.empty()) db.SDO_ReadCommandSet(set);
  for (const Pending& p : pending) {
    TSClass_TableData& data = *p.table->TableData();
    // Rows the table already had are replaced, not added to, so loading into a used object does
    // not double them.
    data.ClearRecords();
    // column 3 on holds field 2 on; PRJ_ID, LOCID and RECID are no values
    data.AssignDataFromSDOOffset(p.cmd->DataRecords, 3, -1, true);
    // The table was requested before it was known whether rows exist. One without rows is taken
    // out of the object again, and its pointer must not be used after this.
    if (data.Count() == 0) object.LocationTables()->DeleteTableByDescriptor(p.table->Descriptor());
  }
  if (zorido) OBJECT_LoadZORIDOSchichten(object);

  // Repeats the skip and load tests of the loop above for type 11, since these values bypass that
  // loop.
  if (dataSeqBlobs && !InSet(skip, 11) && (load.none() || InSet(load, 11))) {
    TSClass_Table* reg = nullptr;
    // Stops at the first table of type 10, which lists the sequences. Without one there is no
    // sequence id to read a blob for.
    for (int i = 0; i < object.LocationTables()->Count() && !reg; ++i)
      if (object.LocationTables()->Table(i)->Tab_Type() == 10) reg = object.LocationTables()->Table(i);
    TSClass_TableStructure* valuesStructure = otd.TableStructureByType(11, false);
    if (reg && valuesStructure) {
      TSClass_Table* values = object.TABLES_TableNeeded(valuesStructure->Description()->Tab_Desc());
      if (values) {
        values->TableData()->ClearRecords();
        for (int r = 0; r < reg->RecordCount(); ++r) {
          // Field 2 is the first one after LOCID and RECID. It holds the sequence id, which is
          // also the key of the blob.
          const int32_t seqID = reg->GetRecord(r)->GetValueInt(2);
          const String text = db.LOCATION_ReadDataSequenceBlob(ProjectID(), locationID, seqID, reg->Descriptor());
          // one line per value: depth, tab, value
          int32_t recID = values->TableData()->RecordIDs_GetFreeRecordID();
          Ext_Str::StringList lines;
          Ext_Str::SplitByChar(text, u'\n', lines, true, true);
          for (const String& line : lines) {
            Ext_Str::StringList parts;
            Ext_Str::SplitByChar(line, u'\t', parts, true, false);
            // The free id is asked for once per sequence and counted up from there, so the lines
            // of a sequence get consecutive record ids.
            TSClass_Record* rec = values->TableData()->AppendRecord(recID++, false);
            rec->SetValueInt(2, seqID);
            // The parts follow the sequence id: for sequence 7, the line "1.5", tab, "20" gives
            // field 2 = 7, field 3 = 1.5 and field 4 = 20.
            for (size_t k = 0; k < parts.size(); ++k) rec->SetValue(int(3 + k), parts[k]);
          }
        }
      }
    }
  }
  OBJECT_LoadClassDataTables(object, load, pathRoot, skip);
}

// ================================================================ saving

void TSClass_DatabaseProject::OBJECT_Save(TPJO_LocationObject& object, TPJO_SaveLOCOptions options) {
  try {
    TPJO_Database& db = NeedDatabase();
    db.TABLES_CheckObjectTypeLOCTables(object.LocationDescriptor());
    // Done before the tables are written, so that the stored rows hold the recoded values.
    object.TABLES_RecodeInputCodes();
    // One transaction: a save that fails part-way leaves the stored rows as
    // they were instead of an object half old and half new.
    db.SDO_InTransaction([&] { OBJECT_SaveTables(object, TTableTypeSet(), u"LOC_", options); });
    // Reached just when the transaction did not throw. After a failed save the change flags are
    // still set, so the same changes can be saved again.
    object.TABLES_RemoveEmptyTables();
    object.TABLES_ResetUpdateFlags();
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 2017);
  }
}

void TSClass_DatabaseProject::OBJECT_SaveUpdates(TPJO_LocationObject& object) {
  // Set before anything can fail and cleared in the last line, so an exception on the way leaves
  // the flag standing. OBJECT_DeleteObject clears it too.
  LastSaveLocFailed = true;
  TPJO_Database& db = NeedDatabase();
  // Puts the register row and the table rows into one transaction. OBJECT_Save calls
  // SDO_InTransaction again inside it.
  db.SDO_InTransaction([&] {
    if (object.LocationRegUpdate()) LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, object.LocationStavix());
    OBJECT_Save(object, uint8_t(TPJO_SaveLOCOption::slo_History));
  });
  object.RUNTIME_PrepareTempTables();
  LastSaveLocFailed = false;
}

// Sorts the changed tables into two groups: those changed row by row, whose commands are collected
// in one set, and those replaced completely. The collected set runs first, then the rewrites, the
// history rows, the sequence blobs and the class data. With slo_OnlyRegTabs just the filter and
// probe register rows are written.
void TSClass_DatabaseProject::OBJECT_SaveTables(TPJO_LocationObject& object, const TTableTypeSet& tables,
                                                const String& pathRoot, TPJO_SaveLOCOptions options) {
  TPJO_Database& db = NeedDatabase();
  const bool onlyReg = HasOption(options, TPJO_SaveLOCOption::slo_OnlyRegTabs);
  const bool extractBlobs = HasOption(options, TPJO_SaveLOCOption::slo_ExtractDSBlobs);
  const int32_t locationID = object.LocationID();
  TSClass_ObjectTypeDefinitions& otd = *object.LocationDefinitions();
  TSClass_TableStructures* dbStructures = DatabaseStructures();
  const bool wellVersions = object.TABLES_HasWellVersions();
  const bool dataSeqBlobs = object.DATASEQ_HasBlobs();
  TSClass_ObjectTypeDefinitions* dbOTD = DatabaseOTD();

  TSDO_DF_ExecuteCommandSet set;
  std::vector<TSClass_Table*> rewrite;
  // Filled with tables that are changed row by row. Rewritten tables, and a save of the register
  // rows alone, leave no history.
  std::vector<const TSClass_Table*> history;
  bool writeSoundings = false;
  TSClass_TableStructures& all = *otd.TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    const TSClass_TableDescription& d = *all.Structure(i)->Description();
    const int kind = d.Tab_Type();
    if (wellVersions && ((kind >= 3 && kind <= 8) || kind == 15)) continue;
    // An empty set stands for all types here too; the defaults pass {1} to write the general data
    // alone.
    if (tables.any() && !InSet(tables, kind)) continue;
    if (d.HasClassData()) continue;
    TSClass_Table* t = object.TABLES_FindTable(d.Tab_Desc());
    // A table the object does not have, or one without changes, is passed over. Callers that edit
    // records must have the update flags calculated before saving.
    if (!t || !t->TableData()->WasUpdateC) continue;
    // With slo_ExtractDSBlobs the values are to become rows, so the table is marked for a complete
    // rewrite. Otherwise the values of an object with blobs stay in its blobs and no rows are
    // written.
    if (kind == 11) {
      if (extractBlobs)
        t->TableData()->DuplRecIDsLoaded = true;
      else if (dataSeqBlobs)
        continue;
    }
    if (kind == 10 && dataSeqBlobs && !onlyReg) writeSoundings = true;
    // Single rows are addressed by RECID. Where record ids occur twice, an update or delete would
    // hit several rows, so the whole table is replaced. Types 26 to 32 take the same way.
    if ((kind >= 26 && kind <= 32) || t->TableData()->DuplRecIDsLoaded) {
      rewrite.push_back(t);
      continue;
    }
    if (!onlyReg) {
      OBJECT_UpdateTable(locationID, OBJECT_TableName(pathRoot + d.Tab_Desc()), false, -1, set, *t->TableStructure(),
                         *t);
      // Whether a table keeps a history is decided by the database's definitions, not by those the
      // object carries.
      if (dbOTD) {
        TSClass_TableStructure* own = dbOTD->TableStructureByDescriptor(d.Tab_Desc());
        if (own && own->HistoryTableFieldDefs) history.push_back(t);
      }
    }
    // Changes to tables of type 8 and 9 are carried over to a register of the location as well,
    // also when nothing but the registers is written.
    const char16_t* regTable = kind == 8 ? u"FILREG" : kind == 9 ? u"PRBREG" : nullptr;
    if (regTable && dbStructures) {
      if (TSClass_TableStructure* regStructure = dbStructures->TableStructureByDescriptor(regTable)) {
        // The same records are written through the register's own structure, up to its field 5, so
        // the register keeps just the leading columns.
        OBJECT_UpdateTable(locationID, OBJECT_TableName(String(u"LOC_") + regTable), false, 5, set, *regStructure,
                           *t);
        // the cached rows of that register are read again when next asked for
        LOCRegInfo->Clear({kind == 8 ? TPJ_LocRegClear::lrcFIL : TPJ_LocRegClear::lrcPRB});
      }
    }
  }
  // Has to run before the rewrites: a complete OBJECT_UpdateTable empties this set at its start,
  // and commands still waiting in it would be lost.
  if (!set.CommandSet.empty()) db.SDO_ExecuteCommandSet(set);

  TSClass_TableStructure* filterRegister = dbStructures ? dbStructures->TableStructureByDescriptor(u"FILREG") : nullptr;
  for (TSClass_Table* t : rewrite) {
    if (!onlyReg && otd.TableStructureByDescriptor(t->Descriptor()))
      OBJECT_UpdateTable(locationID, OBJECT_TableName(pathRoot + t->Descriptor()), true, -1, set,
                         *t->TableStructure(), *t);
    // The filters of all well versions make the location's filter register:
    // written completely (also when only the register rows are written), so
    // that a changed or removed filter leaves no row behind.
    if (t->Tab_Type() == 31 && filterRegister) {
      // Builds the register rows from the filters of all versions, in a temporary table that is
      // freed after the write.
      const StavixPtr<TSClass_Table> rows = object.WELL_CreateFILREGTable(*t);
      OBJECT_UpdateTable(locationID, OBJECT_TableName(u"LOC_FILREG"), true, 5, set, *filterRegister, *rows);
      LOCRegInfo->Clear({TPJ_LocRegClear::lrcFIL});
    }
  }
  // Comes after the data rows were written, so a failure there leaves before any history row is
  // made.
  if (HasOption(options, TPJO_SaveLOCOption::slo_History) && !history.empty())
    OBJECT_CheckHistoryUpdate(locationID, pathRoot, history);
  if (writeSoundings) OBJECT_SaveSoundingBlobs(object);
  if (!onlyReg) OBJECT_SaveClassDataTables(object, tables, pathRoot);
  // A dictionary of this database bound to the object type sees the saved object.
  if (const auto& reload = DatabaseProjectServices().ReloadObjectTypeDictionary)
    reload(db, object.LocationDescriptor());
}

// Works in two ways. With complete set, it deletes the location's rows and inserts the table's
// records at once, using the set as its own workspace. Otherwise it appends up to three commands
// (delete, update, insert) to the set and leaves running them to the caller.
void TSClass_DatabaseProject::OBJECT_UpdateTable(int32_t locationID, const String& tableName, bool complete,
                                                 int lastField, TSDO_DF_ExecuteCommandSet& set,
                                                 const TSClass_TableStructure& structure, const TSClass_Table& table) {
  TPJO_Database& db = NeedDatabase();
  const TSClass_FieldDefs& f = *structure.FieldDefs();
  const int last = StatementLastField(f, lastField);
  const TSDO_SQLCondition condition = SQL_GetLocIDClausel(locationID);
  const TSClass_TableData& data = *table.TableData();
  auto newInsert = [&] {
    return structure.LOCATION_CreateInsertCmd(tableName, ProjectID(), true, locationID, last);
  };
  auto addInsert = [&](TSDO_DF_ExecuteCommand& cmd, const TSClass_Record& r) {
    TSDO_DF_DataRecord* dr = r.AddDFRecord(cmd);
    // Position 1 is RECID. The id is taken from the record object, which is what the change
    // tracking goes by, and not from a field value.
    dr->SetIntValue(1, r.RecordID);
  };

  if (complete) {
    set.CommandSet.clear();
    // Runs for an empty table too; that is how removing the last record clears the stored rows.
    db.DeleteTableData(tableName, condition);
    const int n = data.Count();
    // Keeps the number of rows per command bounded. With a batch of 100, 250 records would go out
    // as 100, 100 and 50; with no records the loop does not run.
    for (int start = 0; start < n; start += kPJORewriteBatch) {
      set.CommandSet.clear();
      auto cmd = newInsert();
      for (int i = start; i < std::min(n, start + kPJORewriteBatch); ++i) addInsert(*cmd, *data.Record(i));
      set.CommandSet.push_back(std::move(cmd));
      db.SDO_ExecuteCommandSet(set);
    }
    // The caller goes on using the set, so the last batch must not stay in it and be inserted a
    // second time.
    set.CommandSet.clear();
    return;
  }

  if (data.RecordIDs_HasDeletedRecords()) {
    SDO_CheckTableName(tableName);
    auto cmd = std::make_unique<TSDO_DF_ExecuteCommand>();
    // P1 refers to position 1 of the column list built next, which is RECID; LOCID takes position
    // 0.
    cmd->SQLCmd.SQLCmd = u"DELETE FROM " + tableName + u" WHERE " + condition.Render() + u" AND (RECID = :P1)";
    cmd->TabDef.Add(u"LOCID", TStavixFieldType::stavft_Long, 4);
    cmd->TabDef.Add(u"RECID", TStavixFieldType::stavft_Long, 4);
    // The ids of the records the table still has. Known ids missing from it are the deleted ones:
    // with known ids 1, 2, 3 and records 1 and 3, row 2 is deleted.
    std::set<int32_t> present;
    for (int i = 0; i < data.Count(); ++i) present.insert(data.Record(i)->RecordID);
    for (const String& id : data.RecordIDs) {
      const int32_t v = Ext_Str::TextToInt(id);
      if (present.count(v)) continue;
      TSDO_DF_DataRecord* dr = cmd->AppendRecord();
      dr->SetIntValue(1, v);
      condition.AssignParams(*dr);
    }
    set.CommandSet.push_back(std::move(cmd));
  }
  // Fields 0 and 1 are the keys LOCID and RECID. With a last field below 2 there is no column left
  // to change.
  if (data.RecordIDs_HasUpdatedRecords() && last >= 2) {
    auto cmd = structure.LOCATION_CreateUpdateCmd(tableName, condition.Render(), last);
    for (int i = 0; i < data.Count(); ++i) {
      const TSClass_Record& r = *data.Record(i);
      if (!data.RecordIDs_RecordWasUpdated(r)) continue;
      TSDO_DF_DataRecord* dr = r.AddDFRecord(*cmd);
      dr->SetIntValue(1, r.RecordID);
      // Adds the values for the location condition, so the update reaches the row of this location
      // and not one with the same RECID elsewhere.
      condition.AssignParams(*dr);
    }
    set.CommandSet.push_back(std::move(cmd));
  }
  if (data.RecordIDs_HasInsertedRecords()) {
    auto cmd = newInsert();
    for (int i = 0; i < data.Count(); ++i)
      if (data.RecordIDs_RecordWasInserted(*data.Record(i))) addInsert(*cmd, *data.Record(i));
    set.CommandSet.push_back(std::move(cmd));
  }
}

// ================================================================ history rows

void TSClass_DatabaseProject::OBJECT_CheckHistoryUpdate(int32_t locationID, const String& pathRoot,
                                                        const std::vector<const TSClass_Table*>& changedTables) {
  TPJO_Database& db = NeedDatabase();
  TSClass_ObjectTypeDefinitions* dbOTD = DatabaseOTD();
  if (!dbOTD) return;
  const String owner = db.SDO_GetObjOwner();
  // Taken once, so the history rows of one save share the same date and time across its tables.
  const double now = Ext_Str::NowDateTime();
  for (const TSClass_Table* t : changedTables) {
    TSClass_TableStructure* own = dbOTD->TableStructureByDescriptor(t->Descriptor());
    if (!own || !own->HistoryTableFieldDefs) continue;
    const auto& his = static_cast<const TSClass_FieldDefs&>(*own->HistoryTableFieldDefs);
    String tableName = OBJECT_TableName(pathRoot + t->Descriptor());
    // The search runs on an upper-case copy, which has the same length, so the position also fits
    // the original. A prefix in front is kept, and a table name without "LOC_" gets no history.
    const size_t at = UpperCaseAscii(tableName).find(u"LOC_");
    if (at == String::npos) continue;
    tableName.replace(at, 4, u"HIS_");
    const TSClass_TableData& data = *t->TableData();
    TSDO_DF_ExecuteCommandSet set;
    // Stays null until the first changed record is found, so a table without one costs neither a
    // command nor a query for a free id.
    TSDO_DF_ExecuteCommand* cmd = nullptr;
    int32_t lastID = 0;
    int32_t nextID = 0;
    for (int i = 0; i < data.Count(); ++i) {
      const TSClass_Record& r = *data.Record(i);
      // History rows show the new state of inserted and changed records. A deleted record is no
      // longer in the table and leaves none.
      if (!data.RecordIDs_RecordWasInserted(r) && !data.RecordIDs_RecordWasUpdated(r)) continue;
      if (!cmd) {
        cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set, tableName,
                                           his.GetFieldName(0), his, -1, false);
        // The condition is empty, so the free id is looked for across all projects and locations.
        // It is asked for once per table and then counted up.
        nextID = db.GetFreeID(tableName, his.GetFieldName(0), TSDO_SQLCondition(), lastID);
      }
      TSDO_DF_DataRecord* dr = cmd->AppendRecord();
      for (int h = 0; h < his.Count(); ++h) {
        const String name = his.GetFieldName(h);
        // The names tested here are filled by this save. Other history fields take the value of
        // the record's field with the same name, and stay unset when the record has none.
        if (SameText(name, u"HISID")) dr->SetIntValue(h, nextID++);
        else if (SameText(name, u"HISDATE")) dr->SetDateValue(h, double(int64_t(now)));
        else if (SameText(name, u"HISTIME")) dr->SetStringValue(h, HistoryTimeText(now));
        else if (SameText(name, u"DB_USER")) dr->SetStringValue(h, owner);
        else if (SameText(name, u"PRJ_ID")) dr->SetStringValue(h, ProjectID());
        else if (SameText(name, u"LOCID")) dr->SetIntValue(h, locationID);
        else if (SameText(name, u"RECID")) dr->SetIntValue(h, 0);
        else if (int k = r.FindFieldIndex(name); k >= 0) dr->SetStringValue(h, r.GetValue(k));
      }
    }
    if (cmd) db.SDO_ExecuteCommandSet(set);
  }
}

// ================================================================ defaults

void TSClass_DatabaseProject::LOCDEF_LoadDefaults(const String& objectType, TPJO_LocationObject& object) {
  // Errors are not passed on. Callers learn the outcome from the object itself, by looking for a
  // general-data table or record.
  try {
    TPJO_Database& db = NeedDatabase();
    object.RUNTIME_InitialisationLoadFromProject(DatabaseName(), ProjectID(), kPJODefaultsLocationID, *DatabaseOTD(),
                                                 objectType, String(), 0);
    // Without a checked table of defaults the object stays initialised but has no stored values.
    if (!DatabaseOTD()->ObjectTypeHasCheckedDefaultTable(objectType)) return;
    {
      // The inner block ends the swap right after the read, so the steps below run under the real
      // project id again.
      TProjectKeySwap swap(*this, db.DatabaseDefs().FUniqueLocationID);
      OBJECT_LoadFromDatabase(object, TableTypes({1}), u"DEF_", TTableTypeSet());
    }
    object.TABLES_RemoveEmptyTables();
    object.TABLES_ResetUpdateFlags();
    object.RUNTIME_PrepareTempTables();
  } catch (const std::exception&) {
    // the object holds what was read so far
  }
}

void TSClass_DatabaseProject::LOCDEF_StoreDefaults(TPJO_LocationObject& object) {
  TPJO_Database& db = NeedDatabase();
  if (!DatabaseOTD()->ObjectTypeHasCheckedDefaultTable(object.LocationDescriptor())) return;
  // Turns the passed object into the holder of the defaults. The caller must not save it as a real
  // location afterwards.
  object.SetLocationID(kPJODefaultsLocationID);
  object.SetLocationRegUpdate(false);
  // OBJECT_SaveTables writes changed tables alone, so the changes have to be worked out first.
  object.TABLES_CalculateUpdated();
  // Lives to the end of the method and so covers the whole transaction; the real id comes back
  // after it.
  TProjectKeySwap swap(*this, db.DatabaseDefs().FUniqueLocationID);
  // only the general data have tables of defaults
  db.SDO_InTransaction([&] { OBJECT_SaveTables(object, TableTypes({1}), u"DEF_", 0); });
}

// Copies the values of the object's first general-data record into the field defaults of the
// database's definitions, which new objects are initialised from. With withStoring they are also
// written to the "DEF_" tables.
void TSClass_DatabaseProject::LOCDEF_SetDefaults(TPJO_LocationObject& object, bool withStoring) {
  TSClass_ObjectTypeDefinitions* dbOTD = DatabaseOTD();
  TSClass_ObjectType* type = dbOTD ? dbOTD->FindObjectType(object.LocationDescriptor(), false) : nullptr;
  if (!type) return;
  for (const String& name : type->GetTableNames()) {
    TSClass_TableStructure* s = dbOTD->TableStructureByDescriptor(name);
    if (!s || !s->ObjectTypeStructureChecked || s->Description()->Tab_Type() != 1) continue;
    TSClass_Table* t = object.TABLES_FindTable(name);
    if (!t || t->RecordCount() == 0) continue;
    const TSClass_Record& r = *t->GetRecord(0);
    TSClass_FieldDefs& f = *s->FieldDefs();
    for (int i = 0; i < f.Count(); ++i) {
      const String fieldName = f.Field(i)->Field_Name();
      // Index 0 and 1 are LOCID and RECID and must not become defaults. The test for 2 and above
      // rejects them together with -1, the result for a field the record does not have.
      const int k = r.FindFieldIndex(fieldName);
      if (k >= 2) f.Field(i)->SetField_Def(r.GetValue(k));
    }
  }
  // Gives the object the location id of the defaults, so it comes last.
  if (withStoring) LOCDEF_StoreDefaults(object);
}

// Reads the stored defaults, lets fill change the general-data record and stores the result. It
// goes on without an error when something fails, so that creating the object is not stopped by its
// defaults.
void TSClass_DatabaseProject::LOCDEF_PrepareFirstDefaults(const String& objectType,
                                                         const std::function<void(TSClass_Record&)>& fill) {
  try {
    const auto& make = DatabaseProjectServices().CreateLocationObject;
    if (!make) return;
    StavixPtr<TS_Stavix> made = make();
    TPJO_LocationObject* o = AsLocationObject(made.get());
    if (!o) return;
    LOCDEF_LoadDefaults(objectType, *o);
    TSClass_Record* head = LocdefGenDataRecord(*o, true);
    if (!head) return;
    fill(*head);
    // A record in the read state counts as unchanged and would not be saved. A record that was
    // just appended keeps its own state, so that it is inserted and not updated.
    if (head->RecordState() == TRecordState::trst_read) head->SetRecordState(TRecordState::trst_update);
    LOCDEF_SetDefaults(*o, true);
  } catch (const std::exception&) {
    // first defaults that cannot be prepared leave the stored ones
  }
}

void TSClass_DatabaseProject::LOCDEF_PrepareFirstG1BORLOGDefaults() {
  const TSClass_ProjectParams& params = *ProjectParams();
  LOCDEF_PrepareFirstDefaults(u"G1BORLOG", [&](TSClass_Record& head) {
    head.SetValueByFieldName(u"PROJNAME", params.PrjName());
    head.SetValueByFieldName(u"AUTHOR", params.PrjAuthor());
    // one group: the first missing parameter ends it
    const TSClass_StringList* extra = params.EnhancedProjectParams();
    // The names stand in the order of the parameter lines: with two lines, REPORTNO and PROJTITLE
    // are filled and the other two keep their stored defaults.
    const char16_t* const fields[] = {u"REPORTNO", u"PROJTITLE", u"CLIENT", u"GEOGRZONE"};
    for (int k = 0; k < 4 && extra && k < extra->LineCount(); ++k)
      head.SetValueByFieldName(fields[k], extra->GetString(k));
  });
}

void TSClass_DatabaseProject::LOCDEF_PrepareFIBV_WFMDefaults() {
  const TSClass_ProjectParams& params = *ProjectParams();
  LOCDEF_PrepareFirstDefaults(u"IBBORSND", [&](TSClass_Record& head) {
    head.SetValueByFieldName(u"PROJECTID", params.PrjAlias());
    // each field on its own: a missing parameter skips that field
    const TSClass_StringList* extra = params.EnhancedProjectParams();
    const char16_t* const fields[] = {u"Project",    u"SUBTITLE",   u"PROJCITY",   u"ADDRESS",
                                      u"REFERENCE",  u"CLIENT",     u"CONTACTPER", u"CONTACTTEL",
                                      u"CONTACTEMA", u"PROJECTLDR", u"PROJECTASS"};
    for (int k = 0; k < 11; ++k)
      if (extra && k < extra->LineCount()) head.SetValueByFieldName(fields[k], extra->GetString(k));
  });
}

// Puts the current project's defaults into the definitions, which the projects of a database
// share. The database remembers per object type whose defaults are in there, so changing between
// projects loads them again.
void TSClass_DatabaseProject::LOCDEF_GetDefaults(const String& objectType) {
  TSClass_ObjectTypeDefinitions* dbOTD = DatabaseOTD();
  TSClass_ObjectType* type = dbOTD ? dbOTD->FindObjectType(objectType, false) : nullptr;
  if (!type) return;
  TPJO_Database& db = NeedDatabase();
  // The definitions already hold this project's values. For a type not loaded yet the stored id is
  // empty.
  if (db.LOCDEF_LastLoadedID(objectType) == ProjectID()) return;
  if (SameText(objectType, u"G1GRGRM")) {
    // the option fields that take the last measured value get the values of
    // the G1BORLOG defaults
    TSClass_TableStructure* options = dbOTD->TableStructureByDescriptor(u"G1GROOPT");
    // Leaves without noting the project, so the next call tries again, for instance after G1BORLOG
    // has been registered.
    if (!options || !dbOTD->FindObjectType(u"G1BORLOG", false)) return;
    try {
      db.TABLES_CheckObjectTypeLOCTables(u"G1BORLOG");
      if (DatabaseProjectServices().CreateLocationObject) {
        StavixPtr<TS_Stavix> made = DatabaseProjectServices().CreateLocationObject();
        if (TPJO_LocationObject* o = AsLocationObject(made.get())) {
          LOCDEF_LoadDefaults(u"G1BORLOG", *o);
          const TSClass_Record* head = LocdefGenDataRecord(*o, false);
          TSClass_FieldDefs& fields = *options->FieldDefs();
          for (int i = 0; i < fields.Count(); ++i) {
            TSClass_FieldDef& f = *fields.Field(i);
            if (!f.MesParamLastValueDefault()) continue;
            const int k = head ? head->FindFieldIndex(f.Field_Name()) : -1;
            // A flagged field that has no counterpart in G1BORLOG, or finds no stored record, is
            // emptied, so no value of a project loaded earlier remains.
            f.SetField_Def(k >= 0 ? head->GetValue(k) : String());
          }
        }
      }
    } catch (const std::exception&) {
      // the G1GRGRM defaults stay as they are
    }
    // Noted after a failure too: the attempt is not repeated for this project until another
    // project's defaults have been loaded for the type.
    db.LOCDEF_SetLastLoadedID(objectType, ProjectID());
    return;
  }
  bool applied = false;
  try {
    if (dbOTD->ObjectTypeHasCheckedDefaultTable(objectType) && DatabaseProjectServices().CreateLocationObject) {
      StavixPtr<TS_Stavix> made = DatabaseProjectServices().CreateLocationObject();
      if (TPJO_LocationObject* o = AsLocationObject(made.get())) {
        LOCDEF_LoadDefaults(objectType, *o);
        // LOCDEF_LoadDefaults removes empty tables, so a table of type 1 that is still there has
        // stored defaults in it.
        for (int i = 0; i < o->LocationTables()->Count() && !applied; ++i)
          applied = o->LocationTables()->Table(i)->Tab_Type() == 1;
        // Passes false because the values have just been read from the tables of defaults and need
        // not be written back.
        if (applied) LOCDEF_SetDefaults(*o, false);
      }
    }
  } catch (const std::exception&) {
    applied = false;
  }
  db.LOCDEF_SetLastLoadedID(objectType, ProjectID());
  // Without stored defaults the definitions might still hold those of another project, so they are
  // reset from the system library's definitions.
  if (!applied) {
    if (auto& global = PJO_ObjectTypeServices().SystemObjectTypeDefinitions)
      if (TSClass_ObjectTypeDefinitions* g = global()) g->ResetGeneralDataDefaults(*dbOTD);
  }
}

}  // namespace stavix

namespace stavix {

// Keys are in upper case, so the spelling of the type does not matter. The result is a copy and
// stays valid after the lock is released.
String TPJO_Database::LOCDEF_LastLoadedID(const String& objectType) const {
  std::lock_guard<std::mutex> lock(defaultsMutex_);
  auto it = lastLoadedDefaults_.find(UpperCaseAscii(objectType));
  return it == lastLoadedDefaults_.end() ? String() : it->second;
}

// Replaces the project noted before: one project per object type is remembered, matching the
// single set of defaults in the definitions.
void TPJO_Database::LOCDEF_SetLastLoadedID(const String& objectType, const String& projectID) {
  std::lock_guard<std::mutex> lock(defaultsMutex_);
  lastLoadedDefaults_[UpperCaseAscii(objectType)] = projectID;
}

}  // namespace stavix
