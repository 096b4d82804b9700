// Frame and GIS results of single queries: the cache of frame results, the
// frame SQL of user templates and user SQL, the columns a portal asks for,
// and the GIS parts and table.
#include "queries/SQFrameResults.h"

#include <algorithm>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQObjectID.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"

namespace stavix {

namespace {

using FrameRO = TReadTableContentOption;

// Frame results exist for these two kinds alone; ActFrameResultNeeded returns nullptr for the
// others.
bool SQFrameIsFrameKind(TSQ_SingleQueryType type) {
  return type == TSQ_SingleQueryType::sqsqt_UserSQL || type == TSQ_SingleQueryType::sqsqt_UserTemplate;
}

bool SQFrameIsRegisterType(int32_t portalObjectQueryType) {
  // ResolvePortalFieldList subtracts 8 and uses the rest as index into an array of three table
  // names, so a wider range here needs more entries there.
  return portalObjectQueryType >= 8 && portalObjectQueryType <= 10;
}

bool SQFrameListHasText(const std::vector<String>& list, StringView text) {
  return std::any_of(list.begin(), list.end(), [&](const String& e) { return SameText(e, text); });
}

// Characters 7-10 of a validated object id as integer; false when they are none.
bool SQFrameLocationNumber(const String& objectID, int32_t& locationID) {
  const StringView digits = SQ_ObjectIDLocation(objectID);
  // Tested before the conversion so that a sign or a blank is refused, as in "-123". An empty text
  // passes this loop and is left to the conversion.
  for (char16_t c : digits)
    if (c < u'0' || c > u'9') return false;
  return Ext_Str::TryTextToInt(digits, locationID);
}

// The prefixed name of "LOC_" and the object type's table of that type; empty when there is none.
String SQFrameObjectTypeTable(const TPJO_Database& db, int tableType, const String& objectType) {
  const TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
  if (!otd) return String();
  const String desc = otd->TableStructureDescByType(tableType, false, objectType);
  return desc.empty() ? String() : db.SDO_GetPrefixTabName(u"LOC_" + desc);
}

}  // namespace

// ---------------------------------------------------------------- cache

std::shared_ptr<const TLoadedSingleQueryResult> TLoadedSingleQueryResults::FindResult(TSQResultObjectType objectType,
                                                                                    StringView invID) const {
  // The id is compared exactly, unlike table and field names, which are compared ignoring case.
  for (const auto& e : items_)
    if (e->ResultObjectType == objectType && e->ResultINVID == invID) return e;
  return nullptr;
}

void TLoadedSingleQueryResults::ClearEmptyINVIDResults() {
  // An empty id marks a result that was read without an object. A caller that still holds a
  // removed entry keeps it alive through its shared pointer.
  items_.erase(std::remove_if(items_.begin(), items_.end(), [](const auto& e) { return e->ResultINVID.empty(); }),
               items_.end());
}

String SQ_GISRealFieldCommaText(const std::vector<String>& realFieldList) {
  String text;
  for (size_t i = 0; i < realFieldList.size(); ++i) {
    String name = realFieldList[i];
    // Searched in an upper-case copy so that " as " is found too; the position is then used on the
    // original text. "T.X as Depth" gives Depth.
    const size_t as = UpperCaseAscii(name).find(u" AS ");
    if (as != String::npos) name = name.substr(as + 4);
    // A name with a blank, comma or quote is quoted and its quotes are doubled, so the commas
    // between names stay distinct from those inside. The entries "T.X AS Depth" and "T.TOP LEVEL"
    // give Depth,"T.TOP LEVEL".
    if (name.find_first_of(u" ,\"") != String::npos) name = u"\"" + Ext_Str::ReplaceAll(name, u"\"", u"\"\"") + u"\"";
    if (i > 0) text += u",";
    text += name;
  }
  return text;
}

void TSClass_SQSingleQuery::ClearLoadedResults() {
  std::lock_guard lock(frameMutex_);
  loadedResults_.Clear();
}

void TSClass_SQSingleQuery::ClearEmptyINVIDResults() {
  std::lock_guard lock(frameMutex_);
  loadedResults_.ClearEmptyINVIDResults();
}

int TSClass_SQSingleQuery::LoadedResultCount() const {
  std::lock_guard lock(frameMutex_);
  return loadedResults_.Count();
}

// ---------------------------------------------------------------- reading a frame result

std::shared_ptr<const TLoadedSingleQueryResult> TSClass_SQSingleQuery::ActFrameResultNeeded(
    TPJO_Database& db, TSQResultObjectType objectType, const String& objectID, const std::vector<String>* fieldList,
    bool useDistinct) {
  if (!SQFrameIsFrameKind(QueryType())) return nullptr;
  // Held until the result is in the cache. The ActFrame and Frame members set below are shared
  // state that the SQL builders read, so a second thread must not replace them in between; it also
  // finds the finished entry instead of reading again.
  std::lock_guard lock(frameMutex_);
  // The key is the object type and id. A hit does not look at fieldList or useDistinct, so other
  // values for these take effect once the cache has been cleared.
  if (auto cached = loadedResults_.FindResult(objectType, objectID)) return cached;
  // Runs before the id is stored or becomes part of a statement. An empty id stands for no object
  // and is not checked.
  if (!objectID.empty()) SQ_CheckObjectID(objectID);
  ActFrameObjectType = objectType;
  ActFrameObjectID = objectID;
  FrameUseDistinct = useDistinct;
  SyncTableLookup(&db);

  // Holds the column names the portal asked for. Without a portal list it stays empty, and
  // RemoveUnrequestedFields then keeps every column.
  std::vector<String> requested;
  if (PortalFieldList) {
    // The request's list is resolved afresh for every frame object: a list
    // resolved in place would come back qualified by the object type's own
    // tables, and the next object would lose its register columns and the
    // data-type names of its measurement columns.
    std::vector<String> portalFields = *PortalFieldList;
    std::vector<String> distinct;
    ResolvePortalFieldList(db, portalFields, requested, distinct);
    // With a portal list the fieldList argument is not used; the resolved names take its place.
    BuildFrameFieldLists(db, &distinct, FrameSelectText, FrameOrderText);
  } else {
    BuildFrameFieldLists(db, fieldList, FrameSelectText, FrameOrderText);
  }

  auto entry = std::make_shared<TLoadedSingleQueryResult>();
  entry->ResultObjectType = objectType;
  entry->ResultINVID = objectID;
  entry->ResultTable = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_Table& table = *entry->ResultTable;

  SetDefaultQueryParams(tsqps_DefaultValue, &db);
  Where()->CheckFinalConditions();
  if (QueryType() == TSQ_SingleQueryType::sqsqt_UserTemplate) {
    // The template statement is sent in two forms: first without condition and order to set up the
    // columns, then complete to fill the records. The colon makes column names of the form
    // table:field, which the steps below search for.
    TableLookup().ReadGoodTableStructure(&db, table, GetFrameTemplateSQL(db, true), FrameSelectText, u":");
    db.ReadBoundStatement(GetFrameTemplateSQL(db, false), table, TReadTableContentOptions{});
  } else {
    // User SQL may select anything, so the columns are created from what the read returns. The
    // loop then turns dots into colons to give the names the same form as in the template case.
    db.ReadBoundStatement(GetFrameUserSQL(db), table, TReadTableContentOptions{FrameRO::rtcoo_ExpandStructure});
    TSClass_FieldDefs& columns = *table.FieldDefs();
    for (int i = 0; i < columns.Count(); ++i)
      columns.Field(i)->SetField_Name(Ext_Str::ReplaceChar(columns.Field(i)->Field_Name(), u'.', u':'));
  }
  // The order matters: the first two steps look up columns that the portal may not have requested,
  // such as the project and location ids, and the third step removes those. The first acts on
  // query types 8 to 10 and the second on 11, so at most one of them changes the table.
  AddRegisterFieldsToFrameResult(db, table, requested);
  ReadDataSequenceFrameResult(db, table);
  RemoveUnrequestedFields(table, requested);
  // Reached only when the reading and adjusting went through; after an exception nothing is cached
  // and the next call tries again.
  loadedResults_.Add(entry);
  return entry;
}

void TSClass_SQSingleQuery::GetActFrameResult(TSQResultObjectType objectType, const String& objectID,
                                              const TSClass_PreSelection* preSelection,
                                              const String& tableSelectionString, TSVO_InterpretationTypes options,
                                              TSClass_Table& resultTable) {
  // Emptied before the lookup, so a result that is not cached leaves an empty table. This method
  // does not read the database; ActFrameResultNeeded has to run first for the same type and id.
  resultTable.TableData()->ClearRecords();
  resultTable.FieldDefs()->FreeAll();
  std::shared_ptr<const TLoadedSingleQueryResult> cached;
  {
    // The lock covers just the lookup. The shared pointer keeps the entry alive if the cache is
    // cleared meanwhile.
    std::lock_guard lock(frameMutex_);
    cached = loadedResults_.FindResult(objectType, objectID);
  }
  if (!cached) return;
  const TSClass_Table& source = *cached->ResultTable;
  // Works on a copy, because the selections and the interpretation below change the table while
  // the cached one serves further calls. The structure goes first, as the records are added to its
  // columns.
  resultTable.TableStructure()->AssignClass(source.TableStructure());
  for (int r = 0; r < source.RecordCount(); ++r) resultTable.AddRecord(*source.GetRecord(r));
  if (options & InterpretOpt(tsvo_BuildSMPDATTIM)) resultTable.BuildSMPDATTIM();
  std::vector<String> selections;
  if (preSelection) preSelection->AddSelectorsToList(selections);
  if (!tableSelectionString.empty()) selections.push_back(tableSelectionString);
  // Runs before the interpretation, so the conditions meet the values as they were read and not
  // the converted ones.
  for (const String& s : selections) resultTable.TryMakeSelection(s, u"%", u"_");
  if (options & InterpretOpt(tsvo_DoInterpret))
    resultTable.MakeInterpretationAndUnitConvert(options, TUnitConversionType::uvc_NoConversion);
}

void TSClass_SQSingleQuery::AddActResultStructure(TSQResultObjectType objectType, const String& objectID,
                                                  TSClass_Table& resultTable) {
  std::shared_ptr<const TLoadedSingleQueryResult> cached;
  {
    std::lock_guard lock(frameMutex_);
    cached = loadedResults_.FindResult(objectType, objectID);
  }
  // Appends the columns without any records; a result that is not cached leaves the table as it
  // was.
  if (cached) resultTable.FieldDefs()->AppendFields(*cached->ResultTable->FieldDefs(), 0, String());
}

// ---------------------------------------------------------------- field lists

void TSClass_SQSingleQuery::BuildFrameFieldLists(TPJO_Database& db, const std::vector<String>* fieldList,
                                                 String& selectText, String& orderText) {
  selectText.clear();
  orderText.clear();
  // Both texts stay empty here. For a template, GetFrameTemplateSQL then selects the fields of its
  // tables and uses the query's own order.
  if (QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL || !fieldList) return;
  TSQFieldNameList entries(*fieldList);
  // The sort fields join the select list because SQL wants the ORDER BY columns of a SELECT
  // DISTINCT among the selected ones.
  Orders()->AddToSelectList(false, entries);
  TSQFieldNameList noted;
  for (const String& entry : entries) {
    const size_t dot = entry.find(u'.');
    String table = dot == String::npos ? String() : entry.substr(0, dot);
    const String field = dot == String::npos ? entry : entry.substr(dot + 1);
    // A table part of three characters is tried as a short code: "ABC.TOP" continues with the full
    // name of ABC if there is one, and otherwise with ABC itself.
    if (table.size() == 3) {
      const String full = Tables()->GetFullMESTableName(db, table);
      if (!full.empty()) table = full;
    }
    if (!Tables()->HasTable(table)) continue;
    auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    String code;
    bool resolved = false;
    try {
      resolved = TableLookup().ResolveTableStructure(table, &db, *structure, code);
    } catch (const EStavixError&) {
      resolved = false;  // a table that does not resolve offers no field
    }
    // Names that cannot be confirmed are left out, since a single unknown column would make the
    // whole statement fail.
    if (!resolved || !structure->FieldDefs()->HasField(field)) continue;
    const String name = table + u"." + field;
    if (!selectText.empty()) selectText += u",";
    selectText += name;
    // Records the names as they stand in the select text, so that the order text is built against
    // the same fully written names.
    noted.push_back(name);
  }
  // No entry was usable. The first column of the first table stands in, which keeps the statement
  // valid and small; "*" remains when that table has no known columns. The order text stays empty,
  // so no ORDER BY follows.
  if (selectText.empty()) {
    selectText = u"*";
    std::vector<String> tables;
    Tables()->GetTableNames(tables);
    if (!tables.empty()) {
      auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
      String code;
      bool resolved = false;
      try {
        resolved = TableLookup().ResolveTableStructure(tables.front(), &db, *structure, code);
      } catch (const EStavixError&) {
        resolved = false;
      }
      if (resolved && structure->FieldDefs()->Count() > 0)
        selectText = tables.front() + u"." + structure->FieldDefs()->Field(0)->Field_Name();
    }
  } else {
    orderText = GetVisualAndOrderOrderBy(false, &noted);
  }
}

void TSClass_SQSingleQuery::ResolvePortalFieldList(TPJO_Database& db, std::vector<String>& portalFieldList,
                                                   std::vector<String>& requested, std::vector<String>& distinct) {
  static constexpr const char16_t* kRegisterTables[] = {u"LOC_FILREG", u"LOC_PRBREG", u"LOC_SNDREG"};
  // Fills two lists that can differ for the same field: requested has the name the portal expects
  // in the result, distinct the name to select. Entries are rewritten in place, so the caller
  // passes a copy.
  for (String& entry : portalFieldList) {
    const size_t dot = entry.find(u'.');
    if (dot != String::npos) {
      requested.push_back(entry);
      if (SQFrameIsRegisterType(PortalObjectQueryType)) {
        // For type 8, LOC_FILREG.NAME is selected from the object type's own table, while
        // requested keeps the register name. AddRegisterFieldsToFrameResult later copies the
        // column back under that name. Without an own table the entry stays unchanged.
        const String reg = db.SDO_GetPrefixTabName(kRegisterTables[PortalObjectQueryType - 8]);
        const String own = SQFrameObjectTypeTable(db, PortalObjectQueryType, PortalObjectType);
        if (SameText(StringView(entry).substr(0, dot), reg) && !own.empty()) entry = own + entry.substr(dot);
      }
    } else {
      auto field = TS_Stavix::CreateRoot<TSClass_FieldDef>();
      String code, table;
      // A name without a table is searched for in the tables of the query. If TOP is found in
      // table T with code ABC, distinct gets T.TOP and requested gets ABC.TOP. A name that is not
      // found goes to distinct unchanged and is not added to requested.
      if (TableLookup().FindFieldInTables(&db, entry, field.get(), code, table)) {
        const String plain = entry;
        if (!table.empty()) entry = table + u"." + plain;
        requested.push_back(code.empty() ? entry : code + u"." + plain);
      }
    }
    // Two entries may resolve to the same column, which is then selected once. Repeats in
    // requested do no harm, as that list just answers whether a name is in it.
    if (!SQFrameListHasText(distinct, entry)) distinct.push_back(entry);
  }
}

// ---------------------------------------------------------------- frame SQL

TSDO_SQLCondition TSClass_SQSingleQuery::GetFrameTemplateSQL(TPJO_Database& db, bool structureOnly) {
  TSDO_SQLCondition sql(u"SELECT ");
  if (FrameSelectText.empty()) {
    sql.Text(Tables()->TablesSelectAll());
  } else {
    // DISTINCT goes with an explicit field list; the full selection is sent without it.
    if (FrameUseDistinct) sql.Text(u"DISTINCT ");
    sql.Text(FrameSelectText);
  }
  sql.Text(u" FROM " + TemplateDef()->Join()->JoinText());
  // The structure form needs nothing but the columns, so it carries neither conditions nor order.
  if (!structureOnly) {
    TSDO_SQLCondition where = GetTemplateNodeWhere(ParentNodeType, ParentTemplateObjID, false);
    if (!ActFrameObjectID.empty()) {
      SQ_CheckObjectID(ActFrameObjectID);
      const TSClass_SQTemplateDestFields& dest = *TemplateDef()->DestFields();
      TSDO_SQLCondition object;
      const bool location = ActFrameObjectType == TSQResultObjectType::tmofot_location;
      // A location is matched by project and location number when the template names both fields.
      // In the other cases the whole id is compared with the INVID field, if there is one.
      if (location && !dest.PRJIDField().empty() && !dest.LOCIDField().empty()) {
        int32_t locationID = 0;
        // Compared as a number, so a location part "0012" matches 12. A part with other characters
        // ends in an exception before any statement is sent.
        if (!SQFrameLocationNumber(ActFrameObjectID, locationID))
          throw EConvertError(u"'" + String(SQ_ObjectIDLocation(ActFrameObjectID)) + u"' is not a valid integer value");
        object.Text(u"(" + dest.PRJIDField() + u" = ")
            .Value(String(SQ_ObjectIDProject(ActFrameObjectID)))
            .Text(u") AND (" + dest.LOCIDField() + u" = ")
            .Value(int64_t(locationID))
            .Text(u")");
      } else if (!dest.INVIDField().empty()) {
        object.Text(u"(" + dest.INVIDField() + u" = ").Value(ActFrameObjectID).Text(u")");
      }
      where.And(object);
    }
    where = AppendWhere(where, false, true);
    if (!where.Empty()) sql.Text(u" WHERE ").Append(where);
    // With chosen fields the order built together with them is used, even when it is empty,
    // because the query's own order could name columns outside the select list.
    const String order = FrameSelectText.empty() ? GetVisualAndOrderOrderBy(false) : FrameOrderText;
    if (!order.empty()) sql.Text(u"  ORDER BY " + order);
  }
  return WithDBOwner(db, sql);
}

TSDO_SQLCondition TSClass_SQSingleQuery::GetFrameUserSQL(TPJO_Database& db) {
  // The user's text is checked first, then the object id replaces the placeholders, and the owner
  // is applied to the finished statement.
  return WithDBOwner(db, SQ_ReplaceObjectPlaceholders(GetCheckedUserSQL(), ActFrameObjectID));
}

// ---------------------------------------------------------------- adjusting a frame result

void TSClass_SQSingleQuery::AddRegisterFieldsToFrameResult(TPJO_Database& db, TSClass_Table& table,
                                                           const std::vector<String>& requested) const {
  // Undoes the renaming of ResolvePortalFieldList: values selected from the object type's own
  // table appear once more under the register table's name.
  if (!SQFrameIsRegisterType(PortalObjectQueryType)) return;
  const String own = SQFrameObjectTypeTable(db, PortalObjectQueryType, PortalObjectType);
  if (own.empty()) return;
  const bool sounding = PortalObjectQueryType == 10;
  const String reg = db.SDO_GetPrefixTabName(PortalObjectQueryType == 8   ? u"LOC_FILREG"
                                             : PortalObjectQueryType == 9 ? u"LOC_PRBREG"
                                                                          : u"LOC_SNDREG");
  std::vector<String> names;
  if (sounding)
    names.assign(std::begin(kSQSoundingRegisterFieldNames), std::end(kSQSoundingRegisterFieldNames));
  else
    names.assign(std::begin(kSQRegisterFieldNames), std::end(kSQRegisterFieldNames));
  TSClass_FieldDefs& columns = *table.FieldDefs();
  for (const String& name : names) {
    // Requested names are written with a dot and result columns with a colon, hence the two
    // spellings of the same name. An empty request takes in every register field.
    if (!requested.empty() && !SQFrameListHasText(requested, reg + u"." + name)) continue;
    const int source = columns.FindFieldIndex(own + u":" + name);
    if (source < 0) continue;
    // Sounding results may already hold the register column itself, which must not appear twice.
    if (sounding && columns.FindFieldIndex(reg + u":" + name) >= 0) continue;
    // The definition passes through a separate list, so it can be renamed without touching the
    // source column, and the append does not read from the list it is extending.
    auto copy = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    copy->AppendFields(columns, source, source, 0, String());
    copy->Field(0)->SetField_Name(reg + u":" + name);
    columns.AppendFields(*copy, 0, String());
    // The new column is the last one. With five columns before, its index is 5, and each row gets
    // the source value there.
    const int target = columns.Count() - 1;
    for (int r = 0; r < table.RecordCount(); ++r) {
      TSClass_Record& row = *table.GetRecord(r);
      row.SetValue(target, row.GetValue(source));
    }
  }
}

void TSClass_SQSingleQuery::ReadDataSequenceFrameResult(TPJO_Database& db, TSClass_Table& table) const {
  if (PortalObjectQueryType != 11) return;
  const TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
  String text;
  int32_t sequenceID = 0;
  // The first record alone identifies the data sequence; further records are not looked at.
  if (table.RecordCount() > 0) {
    const String locreg = db.SDO_GetPrefixTabName(u"LOC_LOCREG");
    const String soundingDesc = otd ? otd->TableStructureDescByType(10, false, PortalObjectType) : String();
    const String soundingColumn =
        soundingDesc.empty() ? String(u"SNDID") : db.SDO_GetPrefixTabName(u"LOC_" + soundingDesc) + u":SNDID";
    const TSClass_FieldDefs& columns = *table.FieldDefs();
    const int prj = columns.FindFieldIndex(locreg + u":PRJ_ID");
    const int loc = columns.FindFieldIndex(locreg + u":LOCID");
    const int snd = columns.FindFieldIndex(soundingColumn);
    // The read needs the three key values and the sounding description. If one is missing, text
    // stays empty and sequenceID 0. In particular, the plain SNDID name chosen above without a
    // description does not lead to a read.
    if (prj >= 0 && loc >= 0 && snd >= 0 && !soundingDesc.empty()) {
      // A reference into the table, so its values have to be used before the records are cleared
      // below.
      const TSClass_Record& first = *table.GetRecord(0);
      sequenceID = first.GetValueInt(snd);
      text = db.LOCATION_ReadDataSequenceBlob(first.GetValue(prj), first.GetValueInt(loc), sequenceID, soundingDesc);
    }
  }
  // The record with the keys has served its purpose; the table now takes the structure of the
  // sequence's values in place of the query's columns.
  table.TableData()->ClearRecords();
  const TSClass_TableStructure* values = otd ? otd->TableStructureByType(11, false, PortalObjectType) : nullptr;
  if (!values) return;
  table.TableStructure()->AssignClass(values);
  table.AddDataSequenceBlobString(sequenceID, text);
  // Done after the values are added, because the blob is read into the full structure; the first
  // two columns are then dropped from the result.
  table.RemoveFields({0, 1});
}

void TSClass_SQSingleQuery::RemoveUnrequestedFields(TSClass_Table& table, const std::vector<String>& requested) {
  // An empty list means that nothing particular was asked for, and not that nothing is wanted.
  if (requested.empty()) return;
  std::vector<int> drop;
  const TSClass_FieldDefs& columns = *table.FieldDefs();
  // Gathers the indexes first and removes them in one call, since removing inside the loop would
  // shift the columns still to be tested. ABC:TOP is compared as ABC.TOP.
  for (int i = 0; i < columns.Count(); ++i)
    if (!SQFrameListHasText(requested, Ext_Str::ReplaceChar(columns.Field(i)->Field_Name(), u':', u'.')))
      drop.push_back(i);
  if (!drop.empty()) table.RemoveFields(drop);
}

// ---------------------------------------------------------------- GIS

bool TSClass_SQSingleQuery::GetGISParamsProjekt(TPJO_Database& db, const String& projectID, TSQLGisParams& gisParams,
                                                std::vector<String>& realFieldList, bool hideParamDialog,
                                                bool useDistinct) {
  // The pointer selects the scope: an id limits the parts to that project, while the null pointer
  // of the database variant spans the whole database.
  return GetGISParams(db, &projectID, gisParams, realFieldList, hideParamDialog, useDistinct);
}

bool TSClass_SQSingleQuery::GetGISParamsDatabase(TPJO_Database& db, TSQLGisParams& gisParams,
                                                 std::vector<String>& realFieldList, bool hideParamDialog,
                                                 bool useDistinct) {
  return GetGISParams(db, nullptr, gisParams, realFieldList, hideParamDialog, useDistinct);
}

bool TSClass_SQSingleQuery::GetGISParams(TPJO_Database& db, const String* projectID, TSQLGisParams& gisParams,
                                         std::vector<String>& realFieldList, bool hideParamDialog, bool useDistinct) {
  const ISQSingleQueryOwner* owner = Owner();
  if (!owner) return false;
  std::lock_guard lock(frameMutex_);
  const auto options = TSQ_ParamsSourceOptions(tsqps_DefaultValue | (hideParamDialog ? tsqps_DisableDialog : 0));
  // The parameters are asked for before the kind is tested. User SQL has no separate select, from
  // and where parts, so it gives false.
  if (!ParamsNeeded(options, &db) || QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL) return false;
  if (QueryType() == TSQ_SingleQueryType::sqsqt_UserTemplate) {
    // For a template, this call fills both the GIS parts and the list of real fields. The code
    // after this block leaves realFieldList as it came.
    GetUserTemplateSQL(db,
                       projectID ? TSQ_QueryDestNodeLevel::sqqnl_project : TSQ_QueryDestNodeLevel::sqqnl_database,
                       false, true, useDistinct, &realFieldList, &gisParams);
    return true;
  }
  const TSQ_QueryResultType resultType = owner->OwnerResultType();
  std::vector<String> tabs;
  GetUsedTables(db.DatabaseOTD(), resultType, tabs);
  // A measurement result with ABC as its first table is identified by ABC.INVID, other results by
  // LOCREG.INVID.
  const String idField = resultType == TSQ_QueryResultType::sqqrt_mes && !tabs.empty() ? tabs.front() + u".INVID"
                                                                                       : String(u"LOCREG.INVID");
  // Id and coordinates come first, and the result fields of the query follow them.
  TSQFieldNameList entries{idField, u"LOCREG.XCOORD", u"LOCREG.YCOORD"};
  ResultFields()->AddToSelectList(entries);
  String select = useDistinct ? u"DISTINCT " : u"";
  for (size_t i = 0; i < entries.size(); ++i) select += (i ? u", " : u"") + entries[i];
  // The coordinates come from LOCREG, so it has to be joined even if the query does not use it. It
  // is inserted after idField was chosen, because that choice reads the first table, and before
  // the joins, which are built from the complete list.
  if (!SQFrameListHasText(tabs, u"LOCREG")) tabs.insert(tabs.begin(), u"LOCREG");
  gisParams.Select = select;
  gisParams.From = GetJoinedTabList(db, tabs);
  const TSDO_SQLCondition joins =
      projectID ? GetProjectJoinedWhere(*projectID, tabs) : TSDO_SQLCondition(GetDatabaseJoinedWhere(tabs));
  gisParams.Where = AppendWhere(joins, false, true);
  gisParams.XField = u"LOCREG.XCOORD";
  gisParams.YField = u"LOCREG.YCOORD";
  gisParams.INVIDField = idField;
  return true;
}

bool TSClass_SQSingleQuery::GetGISResultTable(TPJO_Database& sourceDB, const String& projectID, TSClass_Table& table,
                                              TS_Stavix* stavixColl, bool isDBQuery, bool selectIDOnly) {
  // GetGISParams takes frameMutex_ again on the same thread, so the mutex has to be a recursive
  // one.
  std::lock_guard lock(frameMutex_);
  TSQLGisParams gis;
  std::vector<String> realFields;
  // The returned bool is not looked at. A refusal leaves the select and from parts empty, and the
  // test below turns that into an exception.
  if (isDBQuery)
    GetGISParamsDatabase(sourceDB, gis, realFields, true, selectIDOnly);
  else
    GetGISParamsProjekt(sourceDB, projectID, gis, realFields, true, selectIDOnly);
  const String select = selectIDOnly ? TemplateDef()->DestFields()->INVIDField() : gis.Select;
  // a query without the parts of a GIS statement would send "SELECT  FROM "
  if (Ext_Str::Trim(select).empty() || Ext_Str::Trim(gis.From).empty())
    throw EStavixError::CreateResFmt(kSQMsgGISNoSQL, {GetUserClassName()});
  const String head = u"SELECT " + select + u" FROM " + gis.From;
  // The columns are set up from the statement without its condition, with the real field names as
  // comma text. Names are joined with a dot here, whereas frame results use a colon.
  TableLookup().ReadGoodTableStructure(&sourceDB, table, TSDO_SQLCondition(head), SQ_GISRealFieldCommaText(realFields),
                                       u".");
  // Starts from the same head as the structure read, so the records fit the columns prepared
  // above.
  TSDO_SQLCondition sql(head);
  if (!gis.Where.Empty()) sql.Text(u" WHERE ").Append(gis.Where);
  sourceDB.ReadBoundStatement(sql, table, TReadTableContentOptions{}, stavixColl);
  return true;
}

}  // namespace stavix
