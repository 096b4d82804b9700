// Inventory ids of locations, filters and samples: the records of a loaded
// object that measurements or documents hang on, the inventory lists of the
// choosers, the measurement-point ids of the cached register entry, and the
// result objects that the calculation module stored in a project.
#include <algorithm>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "projectstore/TS_DatabaseProject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

// The function-local static is built on the first call and shared by all callers, so a service
// assigned through the returned reference is seen by later calls. Its members may be unset, which
// is why the code below tests DictionaryCodesOfType and VirtualProjectNeeded before it calls them.
TPJO_InventoryServices& PJO_InventoryServices() {
  static TPJO_InventoryServices services;
  return services;
}

namespace {

// Exact, case-sensitive comparison by linear search; an id that differs in case or in trailing
// blanks does not match.
bool InList(const std::vector<String>& list, const String& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Every record of the table gets the lock type of its inventory id (field 2).
template <class LockOf>
void MarkTable(TSClass_Table& table, const LockOf& lockOf) {
  for (int r = 0; r < table.RecordCount(); ++r) {
    TSClass_Record& rec = *table.GetRecord(r);
    // The lock type is overwritten, not merged, so anything that raises a lock on other grounds
    // has to run after this pass.
    rec.RecordLockType = lockOf(rec.GetValue(2));
  }
}

// The statement of an operator's query file in which every "?" stands for
// the value: a bare "?" becomes a bound parameter of the value, and so does
// a quoted text holding "?" (its "?" replaced by the value, which gives the
// same comparison the pasted id would, without the id ever entering the
// SQL). Quoted names and comments are kept as they are.
TSDO_SQLCondition BindQueryPlaceholders(const String& sql, const String& value) {
  // With the value 12, the text WHERE A = ? AND B LIKE '%?%' becomes the text "WHERE A = ", the
  // bound 12, the text " AND B LIKE " and the bound %12%. The quotes around the second placeholder
  // disappear because a parameter needs none.
  TSDO_SQLCondition statement;
  String text;
  const size_t n = sql.size();
  size_t i = 0;
  // Text collected so far has to reach the statement before a value does, otherwise the parameter
  // would land in front of the SQL that precedes it. An empty buffer adds no text part.
  auto flush = [&] {
    if (!text.empty()) statement.Text(text);
    text.clear();
  };
  while (i < n) {
    const char16_t c = sql[i];
    // Quotes are tested first, so comment marks or brackets inside a quoted text are treated as
    // its content and do not start a comment or a name.
    if (c == u'\'') {
      // a quoted text, '' standing for one quote
      size_t j = i + 1;
      String content;
      bool closed = false;
      while (j < n) {
        if (sql[j] == u'\'') {
          if (j + 1 < n && sql[j + 1] == u'\'') {
            // The doubled quote is reduced to one here because a bound value is not parsed as a
            // literal: 'O''?' with the value 7 is bound as O'7.
            content += u'\'';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        content += sql[j++];
      }
      const size_t end = closed ? j + 1 : n;
      if (content.find(u'?') == String::npos) {
        // Without a placeholder the literal is copied from the source, not from content, so its
        // outer quotes and doubled inner quotes stay valid SQL.
        text += sql.substr(i, end - i);
      } else {
        flush();
        statement.Value(Ext_Str::ReplaceAll(content, u"?", value));
      }
      i = end;
    } else if (c == u'"' || c == u'[' || c == u'`') {
      // A bracketed name ends with the opposite bracket, the other two kinds with the character
      // that opened them. A doubled closing quote inside a name simply reads as two adjacent
      // names, and the copied text is the same.
      const char16_t close = c == u'[' ? u']' : c;
      const size_t j = sql.find(close, i + 1);
      const size_t end = j == String::npos ? n : j + 1;
      text += sql.substr(i, end - i);
      i = end;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      const size_t j = sql.find(u'\n', i);
      // The line feed itself is left for the next pass, which copies it as ordinary text; the
      // comment therefore still ends where it did in the file.
      const size_t end = j == String::npos ? n : j;
      text += sql.substr(i, end - i);
      i = end;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const size_t j = sql.find(u"*/", i + 2);
      const size_t end = j == String::npos ? n : j + 2;
      text += sql.substr(i, end - i);
      i = end;
    } else if (c == u'?') {
      flush();
      statement.Value(value);
      ++i;
    } else {
      // A single minus or slash that opens no comment also arrives here and is copied as an
      // operator.
      text += c;
      ++i;
    }
  }
  // Text behind the last placeholder is still in the buffer at this point; without this call the
  // end of the statement would be lost.
  flush();
  return statement;
}

// The value of a column of a row read into a table shaped by the result.
String Column(const TSClass_Table& table, const TSClass_Record& row, const char16_t* name) {
  // A column that the result does not have reads as an empty string, the same as an empty value,
  // so callers cannot tell the two apart.
  const int f = table.FieldDefs()->FindFieldIndex(name);
  return f < 0 ? String() : row.GetValue(f);
}

// Creates an empty location object through the registered factory and hands its ownership to the
// caller. A missing factory raises an error; callers still have to check with AsLocationObject
// that the object is of the needed type.
StavixPtr<TS_Stavix> NewResultOrSampleObject() {
  const auto& make = DatabaseProjectServices().CreateLocationObject;
  if (!make) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
  return make();
}

}  // namespace

// ================================================================ locked records

void TSClass_DatabaseProject::OBJECT_MarkLockedINV(TPJO_LocationObject& object, TPJO_LockInvMode mode) {
  // Reads the ids with measurements and those with documents once, then marks the records in
  // memory from these two lists. Tables of type 9 and 6 are marked in both modes, the category
  // tables in lim_OnRuntime mode, and the extra filter query runs in lim_OnLoad mode for LGRBSTV2
  // objects.
  TPJO_Database& db = NeedDatabase();
  const int32_t locationID = object.LocationID();
  std::vector<String> measurementIDs, documentIDs;
  // Each list is read when the database has the tables for it; otherwise it stays empty and
  // matches no id.
  if (db.HasDatTypes()) OBJECT_GetINVListForLock(locationID, u"MES_MESREG", String(), measurementIDs);
  if (db.HasADCTabs) OBJECT_GetINVListForLock(locationID, u"ADC_ADCLINK", String(), documentIDs);
  auto lockOf = [&](const String& invID) {
    if (invID.empty()) return TRecordLockType::rlockt_None;
    // Measurements are tested first, so an id found in both lists is reported as
    // rlockt_HasMeasurements.
    if (InList(measurementIDs, invID)) return TRecordLockType::rlockt_HasMeasurements;
    if (InList(documentIDs, invID)) return TRecordLockType::rlockt_HasDocuments;
    return TRecordLockType::rlockt_None;
  };

  TSClass_Tables& tables = *object.LocationTables();
  const bool filterMeasurements =
      mode == TPJO_LockInvMode::lim_OnLoad && SameText(object.LocationDescriptor(), u"LGRBSTV2");
  for (int i = 0; i < tables.Count(); ++i) {
    TSClass_Table& t = *tables.Table(i);
    const int kind = t.Tab_Type();
    if (kind == 9) MarkTable(t, lockOf);
    // The filter step below applies to type 6 tables; type 9 tables are finished once they are
    // marked.
    if (kind != 6) continue;
    MarkTable(t, lockOf);
    if (!filterMeasurements) continue;
    // a pipe whose filter has measurements of its own
    TSClass_Table* filters = object.TABLES_FindTable(u"LGR2FILT");
    if (!filters) continue;
    for (int r = 0; r < t.RecordCount(); ++r) {
      TSClass_Record& rec = *t.GetRecord(r);
      // Records that already carry a lock keep it. This preserves rlockt_HasDocuments and also
      // saves a query for each of them.
      if (rec.RecordLockType != TRecordLockType::rlockt_None) continue;
      const String invID = rec.GetValue(2);
      if (invID.empty()) continue;
      // The pipe and its filter share the inventory id in field 2; field 8 of the filter record
      // holds the id that the measurement query is asked for.
      TSClass_Record* filter = filters->TableData()->FindRecordByFieldValue(2, invID);
      if (filter && LGR2_HasMeasurements(filter->GetValue(8)))
        rec.RecordLockType = TRecordLockType::rlockt_HasMeasurements;
    }
  }
  if (mode == TPJO_LockInvMode::lim_OnRuntime)
    if (TSClass_Tables* categories = object.TABLES_CategoryTables())
      for (int i = 0; i < categories->Count(); ++i) MarkTable(*categories->Table(i), lockOf);
}

// Answers whether the operator's query returns at least one row for the filter id. An empty id or
// a false LocCreateDOZA gives false before the query file is touched, so the file is needed only
// when both tests pass.
bool TSClass_DatabaseProject::LGR2_HasMeasurements(const String& filterINVID) {
  if (filterINVID.empty()) return false;
  TPJO_Database& db = NeedDatabase();
  if (!db.LocCreateDOZA()) return false;
  const TSClass_StavixConfig* config = StavixConfig();
  // Without a configuration the folder is empty and the file name is used as it stands.
  const String folder = config ? config->GetConfigSystem()->GetProgramDataFolder() : String();
  // a missing file raises the file error
  const String sql = Ext_Str::LoadTextFile(folder + kPJOFilterMeasurementsQueryFile);
  std::vector<String> values;
  return db.GetValueListBoundSQL(BindQueryPlaceholders(Ext_Str::Trim(sql), filterINVID), &values) > 0;
}

// ================================================================ measurement points

void TSClass_DatabaseProject::MES_GetInvIDList(TMesPointRegType kind, int32_t sampleType,
                                               std::vector<String>& list) {
  // Ids are appended, so earlier entries of the list remain. Without a cached register entry the
  // list is left unchanged.
  if (!LOCRegInfo) return;
  // The sample type narrows sample registers alone; for other kinds, or with type 0, the ids come
  // straight from the cached entry and no object is loaded.
  if (kind != TMesPointRegType::mprt_PrbReg || sampleType == 0) {
    LOCRegInfo->GetRegTypInvidList(list, kind);
    return;
  }
  const int32_t locationID = LOCRegInfo->LocLocId();
  if (locationID < 1) return;
  TPJO_Database& db = NeedDatabase();
  StavixPtr<TS_Stavix> made = NewResultOrSampleObject();
  TPJO_LocationObject* object = AsLocationObject(made.get());
  if (!object) return;
  // Only tables of type 9 are requested, because the filter below needs nothing but the sample
  // records. The remaining arguments come from the cached register entry.
  OBJECT_Load(*object, locationID, 0, TTableTypeSet(), TableTypes({9}), TUnitType::tuc_original,
              LOCRegInfo->OptParam(), LOCRegInfo->PhysFile(), LOCRegInfo->LocType());
  TSClass_Tables& tables = *object->LocationTables();
  TSClass_Table* samples = nullptr;
  // The loop stops at the first table of type 9; any further ones are not considered.
  for (int i = 0; i < tables.Count() && !samples; ++i)
    if (tables.Table(i)->Tab_Type() == 9) samples = tables.Table(i);
  if (!samples) return;
  const int sign = samples->FieldDefs()->GetFirstPrimarySignField();
  if (sign < 0) return;
  String dictionary;
  // The sample type can be resolved only through the dictionary of the first primary sign field.
  // When the field, its dictionary or the service is missing, nothing is added, rather than the
  // unfiltered ids.
  if (!samples->FieldDefs()->Field(sign)->DICT_GetDictDesc(dictionary) || dictionary.empty()) return;
  const auto& codesOfType = PJO_InventoryServices().DictionaryCodesOfType;
  std::vector<String> codes;
  if (!codesOfType || !codesOfType(db, dictionary, sampleType, codes)) return;
  // The codes are put into a set because they are looked up once for each sample record.
  const std::set<String> wanted(codes.begin(), codes.end());
  for (int r = 0; r < samples->RecordCount(); ++r) {
    const TSClass_Record& rec = *samples->GetRecord(r);
    if (wanted.count(rec.GetValue(sign))) list.push_back(rec.GetValue(2));
  }
}

// ================================================================ lists for choosers

void TSClass_DatabaseProject::OBJECT_GetInvList(int kind, int32_t excludeLocationID, std::vector<String>& list,
                                                const String& invType) {
  // Kind 1 lists locations, 2 the entries of LOC_PRBREG and 3 those of LOC_FILREG; any other kind
  // leaves the list as it is.
  if (kind < 1 || kind > 3) return;
  TPJO_Database& db = NeedDatabase();
  // The pattern fixes the type text behind ten arbitrary characters and in front of three more, so
  // it matches by position and not anywhere in the id.
  const String pattern = invType.empty() ? String() : db.SDO_SingleJoker(10) + invType + db.SDO_SingleJoker(3);
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  if (kind == 1) {
    TSDO_SQLCondition where;
    // An excludeLocationID of -1 means that no location is left out.
    if (excludeLocationID != -1) where = TSDO_SQLCondition::Compare(u"LOCID", u"<>", int64_t(excludeLocationID));
    if (!pattern.empty()) where.And(TSDO_SQLCondition::Compare(u"INVID", u"LIKE", pattern));
    db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), u"LONGNAME,INVID", where, u"LONGNAME",
                                 false, *rows, TReadTableContentOptions{});
    for (int r = 0; r < rows->RecordCount(); ++r) {
      const TSClass_Record& row = *rows->GetRecord(r);
      // The id stands in brackets behind a tab, so that a chooser can show the name and still
      // recover the id from the line.
      list.push_back(row.GetValue(0) + u"\t[" + row.GetValue(1) + u"]");
    }
    return;
  }
  const String reg = SQL_GetTableName(u"LOC_LOCREG");
  const String inv = SQL_GetTableName(kind == 2 ? u"LOC_PRBREG" : u"LOC_FILREG");
  // Table names cannot be bound as parameters and are joined into the statement text, so both are
  // checked before it is built.
  SDO_CheckTableName(Ext_Str::Trim(reg));
  SDO_CheckTableName(Ext_Str::Trim(inv));
  TSDO_SQLCondition statement(u"SELECT LOCREG.LOCID, LOCREG.SHORTNAME, INVREG.INVID, INVREG.INVNAME FROM " +
                              Ext_Str::Trim(reg) + u" LOCREG, " + Ext_Str::Trim(inv) +
                              u" INVREG WHERE (LOCREG.PRJ_ID = INVREG.PRJ_ID) AND (LOCREG.LOCID = INVREG.LOCID) ");
  if (excludeLocationID != -1) statement.Text(u" AND (LOCREG.LOCID<>").Value(int64_t(excludeLocationID)).Text(u")");
  if (!pattern.empty()) statement.Text(u" AND (INVREG.INVID LIKE ").Value(pattern).Text(u")");
  db.ReadBoundStatement(statement, *rows, TReadTableContentOptions{});
  for (int r = 0; r < rows->RecordCount(); ++r) {
    const TSClass_Record& row = *rows->GetRecord(r);
    // A location B1 with an entry F2 is listed as "B1 - F2", followed by the tab and the bracketed
    // id. This statement has no ORDER BY, so the order is the one the database returns.
    list.push_back(row.GetValue(1) + u" - " + row.GetValue(3) + u"\t[" + row.GetValue(2) + u"]");
  }
}

// ================================================================ calculation-module results

void TSClass_DatabaseProject::TOLVAN_ReadObjects(const String& objectType, TS_Stavix& collection,
                                                 bool objectsInResult, const String& objectGUID, int32_t kind) {
  // Adds one item per matching result object: the loaded object itself with objectsInResult,
  // otherwise a copy of the class data found in its tables. An object type that the definitions do
  // not know adds nothing and raises no error.
  TSClass_ObjectTypeDefinitions* otd = DatabaseOTD();
  if (!otd || !otd->FindObjectType(objectType, false)) return;
  TPJO_Database& db = NeedDatabase();
  const String reg = Ext_Str::Trim(SQL_GetTableName(u"LOC_LOCREG"));
  const String results = Ext_Str::Trim(SQL_GetTableName(kPJOResultObjectsTable));
  TSDO_SQLCondition statement(u"SELECT " + reg + u".LOCID," + reg + u".PRJ_ID,LOCTYPE,PHYSFILE,OPT_PARAM FROM " +
                              TSDOBASDatabase::InnerJoinPRJID_LOCID(reg, results) + u" WHERE ");
  statement.Text(u"(LOCTYPE = ").Value(objectType).Text(u")");
  // A given GUID replaces the restriction to this project, so the rows found may belong to other
  // projects. A kind of 0 leaves OBJECTOPT unrestricted.
  if (objectGUID.empty())
    statement.Text(u" AND (" + reg + u".PRJ_ID = ").Value(ProjectID()).Text(u")");
  else
    statement.Text(u" AND (OBJECTGUID = ").Value(objectGUID).Text(u")");
  if (kind != 0) statement.Text(u" AND (OBJECTOPT = ").Value(int64_t(kind)).Text(u")");
  statement.Text(u" ORDER BY " + reg + u".LONGNAME");  // the result table may have a LONGNAME too
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  db.ReadBoundStatement(statement, *rows, TReadTableContentOptions{});

  const auto& virtualProject = PJO_InventoryServices().VirtualProjectNeeded;
  for (int r = 0; r < rows->RecordCount(); ++r) {
    const TSClass_Record& row = *rows->GetRecord(r);
    const String projectID = Column(*rows, row, u"PRJ_ID");
    TSClass_DatabaseProject* project = nullptr;
    // With the service registered, it supplies the project for each row, including rows of this
    // project. Without it, only rows of this project can be loaded and any other row ends the call
    // with an error.
    if (virtualProject)
      project = virtualProject(db, projectID);
    else if (projectID == ProjectID())
      project = this;
    if (!project) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {u"Project " + projectID});
    const int32_t locationID = Ext_Str::TextToInt(Column(*rows, row, u"LOCID"));
    const int32_t options = Ext_Str::TextToInt(Column(*rows, row, u"OPT_PARAM"));
    const String physFile = Column(*rows, row, u"PHYSFILE");
    const String locType = Column(*rows, row, u"LOCTYPE");
    StavixPtr<TS_Stavix> made = NewResultOrSampleObject();
    if (objectsInResult) {
      // The temporary object serves here to supply the class; the item that is loaded is created
      // and owned by the collection.
      TS_Stavix* item = collection.AddClassToCollection(made->ClassInfo());
      made.reset();
      try {
        TPJO_LocationObject* object = AsLocationObject(item);
        if (!object) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
        project->OBJECT_Load(*object, locationID, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_metric, options,
                             physFile, locType);
      } catch (...) {
        // An item whose load failed is taken out again before the error goes on, so no half-loaded
        // object stays behind. Items of earlier rows remain.
        collection.FreeCollectionItem(item);
        throw;
      }
      continue;
    }
    TPJO_LocationObject* object = AsLocationObject(made.get());
    if (!object) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
    // Tables of type 1 are enough here, since the object is dropped after its class data has been
    // copied.
    project->OBJECT_Load(*object, locationID, 0, TTableTypeSet(), TableTypes({1}), TUnitType::tuc_metric, options,
                         physFile, locType);
    TSClass_Tables& tables = *object->LocationTables();
    for (int i = 0; i < tables.Count(); ++i) {
      TSClass_Table& t = *tables.Table(i);
      // The first table with non-empty class data supplies the item; an object without such a
      // table adds nothing.
      if (!t.TableStructure()->Description()->HasClassData() || t.EmptyTableClassData()) continue;
      TS_Stavix* item = collection.AddClassCopyToCollection(*t.TableClassData());
      // The count is taken after the copy was added, so in a collection that started empty the
      // first item gets 1.
      item->SortID = collection.Count();
      break;
    }
  }
}

bool TSClass_DatabaseProject::TOLVAN_HasResultObject(const String& objectGUID) {
  TPJO_Database& db = NeedDatabase();
  return db.GetDistinctRecordCount(kPJOResultObjectsTable, u"OBJECTGUID",
                                   TSDO_SQLCondition::Compare(u"OBJECTGUID", u"=", objectGUID)) > 0;
}

}  // namespace stavix
