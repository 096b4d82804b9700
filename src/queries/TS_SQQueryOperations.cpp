// The object query's operations on the projects and objects of its result,
// what the object manager offers on a query node, and the initialisers of
// the standard location queries.
#include <algorithm>

#include "core/LegacyHooks.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "database/SDO_CORE_Defs.h"
#include "database/SDO_CORE_Messages.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/SQResultMap.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"

namespace stavix {

namespace {

// The first single query of the union list, or none.
TSClass_SQSingleQuery* SQOps_FirstQuery(const TSClass_SQQuery& query) {
  // The pointer is borrowed from the query's list and must not be kept beyond a change to that
  // list.
  TSClass_SQSingleQueries& list = *query.Queries()->UnionQueries();
  return list.Count() > 0 ? list.Query(0) : nullptr;
}

// A new template single query over the table: the table, the template join
// of the table alone, its PRJ_ID and LOCID as destinations.
TSClass_SQSingleQuery* SQOps_AddLocTemplateQuery(TSClass_SQQuery& query, const String& tableName) {
  // Both standard location queries start from here. The new single query is handed back so that
  // the caller can add its own conditions and display fields.
  query.SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  query.SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_sqlselect);
  TSClass_SQSingleQuery* single = query.Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  single->Tables()->AddTable(tableName);
  TSClass_SQTemplateDef& def = *single->TemplateDef();
  def.Join()->SetJoinText(tableName);
  // The destinations are numbered, project first and location second. For a table WELLS they
  // become WELLS.PRJ_ID and WELLS.LOCID.
  def.DestFields()->SetField(1, tableName + u".PRJ_ID");
  def.DestFields()->SetField(2, tableName + u".LOCID");
  return single;
}

}  // namespace

// ---------------------------------------------------------------- projects and objects

TSClass_DatabaseProject* TSClass_SQQuery::ProjektNeeded(const TSClass_SQResultObject& object) const {
  // Before a run there is no result to ask, so the answer is null. The loops over the result
  // objects take that as a sign to skip the object.
  return IsExecuted() ? QueryResult()->ProjektNeeded(object) : nullptr;
}

// Follows the same rule as ProjektNeeded: null before a run, otherwise whatever the result gives
// for the object.
TPJO_LOCRegInfo* TSClass_SQQuery::ReadLOCREGInfo(const TSClass_SQResultObject& object, TPJ_LocRegLoadSet load,
                                                 TUnitType unitType) const {
  return IsExecuted() ? QueryResult()->ReadLOCREGInfo(object, load, unitType) : nullptr;
}

TSClass_DatabaseProject* TSClass_SQQuery::QLoadStavixObject(const TSClass_SQResultObject& object,
                                                            TSClass_StavixObject& target, TUnitType unitType,
                                                            const TTableTypeSet& loadTabs,
                                                            const TTableTypeSet& skipTabs,
                                                            TObjectLoadOptions options) {
  TSClass_DatabaseProject* project = ProjektNeeded(object);
  // Mind the order: OBJECT_LoadByID takes the tables to skip before those to load, the reverse of
  // this method's own parameters. Both have the same type, so the compiler would not notice a
  // swap.
  if (project) project->OBJECT_LoadByID(target, object.LocationID(), options, skipTabs, loadTabs, unitType);
  // Null means that no project was found and the target was left as it was. Otherwise the caller
  // gets the project back and can save through it.
  return project;
}

String TSClass_SQQuery::GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles) {
  // the locations are read through the query, so nothing before a run
  const TSQ_MapLocationReader through = SQ_ResultLocationReader(*QueryResult());
  // The inner reader is captured by reference, which works because both live until this method
  // returns. The reader must not be stored for later use.
  const TSQ_MapLocationReader reader = [this, &through](const TSClass_SQResultObject& object,
                                                        TSQ_MapLocation& location) {
    return IsExecuted() && through(object, location);
  };
  return SQ_GetResultMapHtml(*QueryResult(), QueryName(), reader, showMessageOnly, tempFiles);
}

TSClass_SQSingleQuery* TSClass_SQQuery::SourceQueryOf(const TSClass_SQResultObject& object) const {
  // An object that does not name its source query has no match, so the search is spared.
  if (!object.SourceQuery) return nullptr;
  // the pointer is only compared: a query freed since the run is not found
  for (TSClass_SQSingleQueries* list : {Queries()->UnionQueries(), Queries()->SequenceQueries()})
    for (int i = 0; i < list->Count(); ++i)
      if (list->Query(i) == object.SourceQuery) return list->Query(i);
  return nullptr;
}

// Builds the name from the display fields of the single query that delivered the object, in their
// order. With the fields T.LOCID, extended by " / ", and T.LONGNAME, location 12 called North
// becomes "12 / North".
String TSClass_SQQuery::GetChangedObjectName(const TSClass_SQResultObject& object, TSClass_StavixObject& location,
                                             bool& found) const {
  String name;
  found = false;
  const TSClass_SQSingleQuery* single = SourceQueryOf(object);
  if (!single) return name;
  const TSClass_SQVisuals& visuals = *single->Visuals();
  for (int i = 0; i < visuals.Count(); ++i) {
    const TSClass_SQVisual& visual = *visuals.Visual(i);
    const String fieldName = visual.FieldName();
    if (fieldName.empty()) continue;
    const size_t dot = fieldName.find(u'.');
    // Only the part behind the first dot counts, since the values come from the object and the
    // loaded location, not from the table named in front.
    const String field = dot == String::npos ? String() : fieldName.substr(dot + 1);
    // The two key fields are answered from the result object itself. Other names are looked up in
    // the location's general data.
    if (field == u"LOCID") {
      name += IntToStr(object.LocationID());
      found = true;
    } else if (field == u"PRJ_ID") {
      name += object.PRJID();
      found = true;
    } else {
      found = location.GENDATA_FindField(field) != nullptr;
      if (found) name += location.GENDATA_GetFieldContent(field);
    }
    // The extension text follows each field that has a name, even when its value turned out empty.
    name += visual.ExtendText();
  }
  return name;
}

// Gives the section head "[Query]", one line for each template parameter and an empty line at the
// end. Without a single query the text is empty, without even the head.
String TSClass_SQQuery::LastSQueryPluginParams(TPJO_Database& db) const {
  TSClass_SQSingleQuery* first = SQOps_FirstQuery(*this);
  if (!first) return String();
  std::vector<String> items;
  first->GetTemplateSQLParams(db, items);
  String out = u"[Query]\r\n";
  for (const String& item : items) out += item + u"\r\n";
  return out + u"\r\n";
}

// ---------------------------------------------------------------- node offers

bool TSClass_SQQuery::CanCreateLoc() const {
  switch (GetQueryType()) {
    case TSQ_QueryType::sqsqt_AllObjects:
    case TSQ_QueryType::sqsqt_AllObjectsReplace:
      return true;
    // Here the answer depends on whether the system knows the object type. The definitions come
    // through a service that may not be set, and then no location can be created.
    case TSQ_QueryType::sqsqt_LocTypes: {
      const auto& system = PJO_ObjectTypeServices().SystemObjectTypeDefinitions;
      const TSClass_ObjectTypeDefinitions* otd = system ? system() : nullptr;
      return otd && otd->HasObjectType(ObjectDescriptor, false);
    }
    default:
      return false;
  }
}

bool TSClass_SQQuery::CanSEPExport() const {
  // The limits below concern queries by location type alone; all other query types can be
  // exported.
  if (GetQueryType() != TSQ_QueryType::sqsqt_LocTypes) return true;
  if (SameText(ObjectDescriptor, u"ABDBSEP3")) return false;
  // The exchange-format filters read at start-up decide.
  const auto& hasFilter = LegacyConversionHooks().HasSEPFilter;
  // Without the hook no filter is known, and the export is not offered.
  return hasFilter && hasFilter(ObjectDescriptor);
}

bool TSClass_SQQuery::ObjectsHasFILPRBRegType(const TPJO_Database& db) const {
  const ISQMeasurementDescription* mes = SQMeasurementDescription();
  // Only queries with a measurement description can tell the register type of an object, so the
  // others answer no without looking at their result.
  if (!mes) return false;
  const TSClass_SQResultObjects& objects = *QueryResult()->GetObjects();
  for (int i = 0; i < objects.Count(); ++i) {
    const TMesPointRegType type = mes->InvTypeRegType(db, objects.Object(i)->INVTYPE());
    // The first object of either type settles the answer. An empty result gives false.
    if (type == TMesPointRegType::mprt_FilReg || type == TMesPointRegType::mprt_PrbReg) return true;
  }
  return false;
}

// ---------------------------------------------------------------- standard initialisers

void TSClass_SQQuery::InitSimpleLocQuery(const String& tableName, const String& conditionField,
                                         const String& condition, bool addVisual) {
  // The old union queries go first, so that the new one is the first of the list. AddCondition
  // relies on that position.
  Queries()->UnionQueries()->FreeAll();
  TSClass_SQSingleQuery* single = SQOps_AddLocTemplateQuery(*this, tableName);
  // The condition text is passed on as given. An empty field name leaves the query without any
  // condition, so it covers the whole table.
  if (!conditionField.empty()) single->Where()->AddOr()->AddAnd(conditionField, condition, true);
  if (addVisual) single->Visuals()->AddVisual(tableName + u".LONGNAME");
}

void TSClass_SQQuery::AddCondition(const String& conditionField, const String& condition) {
  TSClass_SQSingleQuery* first = SQOps_FirstQuery(*this);
  if (!first) return;
  TSClass_SQWhere& where = *first->Where();
  // The condition narrows the first OR branch: A OR B becomes (A AND new) OR B, and B is not
  // touched. A query without conditions gets its first branch here.
  TSClass_SQOr* branch = where.Count() > 0 ? where.Or(0) : where.AddOr();
  branch->AddAnd(conditionField, condition, true);
}

// Selects the locations of one project number by SQL text of its own. The union list is not
// emptied first, so queries already in it remain.
void TSClass_SQQuery::InitZODIProjectQuery(int32_t pnr, const String& oneTableSetPrefix, const String& visNameField) {
  // the names go into the SQL text as they are: only plain identifiers
  const String table = oneTableSetPrefix + u"_ZODI_PRJLOC";
  SDO_CheckIdentifier(table);
  // the display field is a column name behind its leading "."
  if (visNameField.empty() || visNameField.front() != u'.')
    throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {visNameField});
  SDO_CheckIdentifier(StringView(visNameField).substr(1));
  SetQueryType(TSQ_QueryType::sqsqt_VirtualProjekt);
  TSClass_SQSingleQuery* single = Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  // With prefix A, field .NAME and number 7, the text selects PRJ_ID, LOCID and NAME from
  // A_ZODI_PRJLOC where PNR = 7, each column with the table name in front. The number is an
  // integer and so cannot bring other text into the statement.
  single->SetUserSQLText(u"SELECT " + table + u".PRJ_ID," + table + u".LOCID," + table + visNameField + u" FROM " +
                         table + u" WHERE " + table + u".PNR = " + IntToStr(pnr));
  // The field name already carries its dot, so table and field are joined without one.
  single->Visuals()->AddVisual(table + visNameField);
}

void TSClass_SQQuery::InitCreateLocNowQuery(const String& locRegTableName) {
  TSClass_SQSingleQuery* single = SQOps_AddLocTemplateQuery(*this, locRegTableName);
  // The day is written as eight digits without separators and compared as text, so the column has
  // to hold the same form to match.
  const String today = Ext_Str::FormatDateTime(u"yyyymmdd", Ext_Str::NowDateTime());
  // The condition carries its own operator and quotes, so the text reads ='...' and not just the
  // value.
  single->Where()->AddOr()->AddAnd(locRegTableName + u".PHYSFILE", u"='" + today + u"'", true);
  single->Visuals()->AddVisual(locRegTableName + u".LONGNAME");
}

}  // namespace stavix
