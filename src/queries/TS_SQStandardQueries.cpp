// The system-query conditions of an object query and the initialisers of
// the standard location, measurement-point and layer-query queries.
#include "core/EStavixError.h"
#include "core/TS_StringList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"

namespace stavix {

namespace {

// "The inventory type '%s' cannot be used in a query condition."
constexpr uint16_t kStdQueryMsgBadInvType = 60902;

// Puts the prefix in front of a fixed suffix: prefix "AB" gives "AB_LOC_LOCREG". Each template
// initialiser below uses this full name as table name, join text and field qualifier, so the three
// always agree.
String StdQuery_LocReg(const String& oneTableSetPrefix) { return oneTableSetPrefix + u"_LOC_LOCREG"; }

// The inventory type goes into the text of a stored condition: only a
// descriptor of up to three letters, digits or "_" is taken.
void StdQuery_CheckInvType(const String& invType) {
  bool valid = !invType.empty() && invType.size() <= 3;
  // A single bad character makes the result false for good. Quotes, blanks, percent signs and
  // letters outside A to Z fail, so the text cannot end the literal it is later placed in.
  for (char16_t c : invType)
    valid = valid && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_');
  if (!valid) throw EStavixError::CreateResFmt(kStdQueryMsgBadInvType, {invType});
}

}  // namespace

// ---------------------------------------------------------------- system-query conditions

bool TSClass_SQQuery::CheckSysExecuteCondition(TSQ_QueryParentNodeType parentNodeType,
                                               const TPJO_Database& db) const {
  // The cheap tests come first; the database is asked only for a query of this type whose
  // configuration exists and names exactly this parent node type.
  if (GetQueryType() != TSQ_QueryType::sqsqt_SysExecute) return false;
  const TSClass_SQConfig* config = QueryConfig();
  if (!config || config->ConfigSysExecute()->ParentNodeType() != parentNodeType) return false;
  return db.INFO_CheckConfigConditions(*config->QueryConditions());
}

// Works like CheckSysExecuteCondition but without a parent node type, so the answer is the same at
// every node.
bool TSClass_SQQuery::CheckSysTemplateCondition(const TPJO_Database& db) const {
  if (GetQueryType() != TSQ_QueryType::sqsqt_SysTemplate) return false;
  const TSClass_SQConfig* config = QueryConfig();
  return config && db.INFO_CheckConfigConditions(*config->QueryConditions());
}

void TSClass_SQQuery::SetOnlyIfResultsExists(bool value) {
  // Without a configuration the value is dropped silently.
  if (TSClass_SQConfig* config = QueryConfig()) config->ConfigSysExecute()->SetOnlyIfResultsExists(value);
}

// ---------------------------------------------------------------- standard initialisers

void TSClass_SQQuery::InitLocTypeQuery(const String& locType, const String& oneTableSetPrefix) {
  const String reg = StdQuery_LocReg(oneTableSetPrefix);
  SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_sqlselect);
  // The single query is added to the union list, which is not cleared first, so a second call on
  // the same object query adds another member.
  TSClass_SQSingleQuery* single = Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  single->Tables()->AddTable(reg);
  single->TemplateDef()->Join()->SetJoinText(reg);
  single->SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Where);
  single->SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Dest);
  // With an empty type the condition tree stays empty and the query is not narrowed by location
  // type.
  if (!locType.empty()) {
    // the descriptor comes from the object-type definitions; it is written
    // as a text literal with its quotes doubled
    String quoted;
    // A type such as A'B is stored as the condition ='A''B', so the quote stays inside the
    // literal.
    for (char16_t c : locType) quoted += c == u'\'' ? String(u"''") : String(1, c);
    single->Where()->AddOr()->AddAnd(reg + u".LOCTYPE", u"='" + quoted + u"'", true);
  }
  single->Visuals()->AddVisual(reg + u".LONGNAME");
  single->ResultFields()->AddResultField(reg + u".LONGNAME");
}

void TSClass_SQQuery::InitInvTypeQuery(const String& invType, int32_t regTyp, const TPJO_Database& db) {
  // Checked before anything is set, so a refused type leaves the object query unchanged. An empty
  // type is allowed and means no restriction by type.
  if (!invType.empty()) StdQuery_CheckInvType(invType);
  const String prefix = db.OneTableSetPrefix();
  const String reg = StdQuery_LocReg(prefix);
  SetQueryResultType(TSQ_QueryResultType::sqqrt_mes);
  SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_sqlselect);
  TSClass_SQSingleQuery* single = Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  String registerTable, join;
  if (regTyp == int32_t(TMesPointRegType::mprt_LocReg)) {
    // Here the location register itself supplies INVID, so one table is enough and the join text
    // is just its name.
    registerTable = reg;
    join = reg;
    single->Visuals()->AddVisual(reg + u".LONGNAME");
    single->ResultFields()->AddResultField(reg + u".LONGNAME");
  } else if (regTyp == int32_t(TMesPointRegType::mprt_FilReg) || regTyp == int32_t(TMesPointRegType::mprt_PrbReg)) {
    registerTable = prefix + (regTyp == int32_t(TMesPointRegType::mprt_FilReg) ? u"_LOC_FILREG" : u"_LOC_PRBREG");
    single->Tables()->AddTable(registerTable);
    const TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
    // Without object-type definitions this is false, and the depth range then closes with "m)".
    const bool borehole = otd && otd->HasObjectType(u"G1BORLOG", false);
    TSClass_SQVisuals& visuals = *single->Visuals();
    // The second argument is the text that follows the value, giving a name such as "B1 : F1 (2 -
    // 5m)".
    visuals.AddVisual(reg + u".SHORTNAME", u" : ");
    visuals.AddVisual(registerTable + u".INVNAME", u" (");
    visuals.AddVisual(registerTable + u".INVZBEG", u" - ");
    visuals.AddVisual(registerTable + u".INVZEND", borehole ? u")" : u"m)");
    for (const String& field : {reg + u".SHORTNAME", registerTable + u".INVNAME", registerTable + u".INVZBEG",
                                registerTable + u".INVZEND"})
      single->ResultFields()->AddResultField(field);
    join = TSDOBASDatabase::InnerJoinPRJID_LOCID(reg, registerTable);
  }
  single->Tables()->AddTable(reg);
  single->TemplateDef()->Join()->SetJoinText(join);
  single->SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Where);
  // The destination fields are set one by one because they come from two tables: INVID from the
  // chosen register table, project, location and coordinates from the location register. The first
  // argument picks the slot, so the order of these calls does not matter.
  TSClass_SQTemplateDestFields& dest = *single->TemplateDef()->DestFields();
  dest.SetField(1, reg + u".PRJ_ID");
  dest.SetField(2, reg + u".LOCID");
  dest.SetField(4, reg + u".XCOORD");
  dest.SetField(5, reg + u".YCOORD");
  dest.SetField(3, registerTable + u".INVID");
  dest.SetField(6, registerTable + u".INVID");
  dest.SetField(7, reg + u".EPSG");
  // INVID has 16 characters: ten free positions, a three-letter type and three more free positions
  // fill it exactly, so the type is compared at positions 11 to 13.
  if (!invType.empty())
    single->Where()->AddOr()->AddAnd(registerTable + u".INVID",
                                     u" LIKE '" + db.SDO_SingleJoker(10) + invType + db.SDO_SingleJoker(3) + u"'",
                                     true);
}

// Fills a single query supplied by the caller and leaves the result type of the object query
// alone. Tables and fields are added to those already there, so it expects an empty single query.
void TSClass_SQQuery::InitLocRegQuery(TSClass_SQSingleQuery& single, const TPJO_Database& db) {
  const String reg = StdQuery_LocReg(db.OneTableSetPrefix());
  single.SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  single.Tables()->AddTable(reg);
  single.Visuals()->AddVisual(reg + u".LONGNAME");
  single.ResultFields()->AddResultField(reg + u".LONGNAME");
  single.TemplateDef()->Join()->SetJoinText(reg);
  single.SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Where);
  single.SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Dest);
}

void TSClass_SQQuery::InitSLQQuery(uint16_t slqID, bool withResID) {
  TSClass_SQSingleQuery* single = Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserJoin);
  // Table names carry no prefix here, unlike in the template queries above, because the join of
  // this query kind is built from the table list and not from a stored join text.
  single->Tables()->AddTable(u"LOCREG");
  single->Tables()->AddTable(u"SLQLAYER");
  // Both conditions go into one branch and are therefore combined with AND while InvertedLogic is
  // off: slqID 7 with withResID gives SLQ_ID =7 AND RES_ID <>0. The id is a number, so it needs no
  // quoting.
  TSClass_SQOr* branch = single->Where()->AddOr();
  branch->AddAnd(u"SLQLAYER.SLQ_ID", u"=" + IntToStr(slqID), true);
  if (withResID) branch->AddAnd(u"SLQLAYER.RES_ID", u"<>0", true);
  single->Visuals()->AddVisual(u"LOCREG.LONGNAME", String());
}

}  // namespace stavix
