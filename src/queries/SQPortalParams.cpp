// Portal request lines of a frame query: rebuilding it as a measurement-data
// or object-data query, the requested field list and the parameter values.
//
// Everything here comes from a request: values are bound when the query
// runs (never quoted into its text), numbers and dates are checked, the
// data type must be one of the database's description and the table-name
// extension one of a fixed set. A value that cannot be used is a request
// error (EC_WebService_URL_Error), which the service answers with 400.
#include <algorithm>
#include <cmath>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_StavixTree.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"

namespace stavix {

namespace {

// The table-name extensions a request may append to the value table of a
// measurement data type: none. The value table "<prefix>_MES_<code>TAB01"
// is the only table of a data type that carries INVID, SMPDATE and SMPTIME
// under that stem; any other text would name a table that does not exist
// or one the request has no business with.
constexpr const char16_t* kPortalAllowedQueryExt[] = {u""};

String PortalValue(const std::vector<String>& params, StringView name) { return Ext_Str::GetValue(params, name); }

[[noreturn]] void PortalRequestError(uint16_t message, const FormatArgs& args) {
  throw EStavixError::CreateResFmt(message, TStavixErrorCategorie::EC_WebService_URL_Error, args);
}

// Two digits at the position as a number; false when they are none.
bool PortalTwoDigits(StringView text, size_t at, int& value) {
  if (at + 2 > text.size()) return false;
  const char16_t a = text[at], b = text[at + 1];
  if (a < u'0' || a > u'9' || b < u'0' || b > u'9') return false;
  value = (a - u'0') * 10 + (b - u'0');
  return true;
}

}  // namespace

bool PortalReadDateTime(const String& text, double& value) {
  const String t = Ext_Str::Trim(text);
  bool number = false;
  const double d = Ext_Str::TextToFloatCheck(Ext_Str::ReplaceChar(t, u',', u'.'), number);
  // Day numbers count from 30.12.1899: a negative one is an earlier date.
  // Only 0 (the value of no date at all) is refused.
  if (number) {
    value = d;
    return std::isfinite(d) && d != 0;
  }
  if (t.find(u'-') != String::npos) {
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-') return false;
    int year = 0, month = 0, day = 0;
    if (!Ext_Str::TryTextToInt(StringView(t).substr(0, 4), year) || !PortalTwoDigits(t, 5, month) ||
        !PortalTwoDigits(t, 8, day) || !Ext_Str::TryEncodeDate(year, month, day, value))
      return false;
    if (t.size() == 10) return true;
    if (t[10] != u'T' && t[10] != u't') return false;
    const StringView time = StringView(t).substr(11);
    int hour = 0, minute = 0, second = 0;
    double fraction = 0;
    if (!PortalTwoDigits(time, 0, hour) || !PortalTwoDigits(time, 3, minute) || !PortalTwoDigits(time, 6, second) ||
        !Ext_Str::TryEncodeTime(hour, minute, second, 0, fraction))
      return false;
    // before 30.12.1899 the day counts down while the time of day counts forward
    value = value < 0 ? value - fraction : value + fraction;
    return true;
  }
  try {
    value = Ext_Str::DMYStrToDateTime(t);
  } catch (const std::exception&) {
    return false;
  }
  return value != 0;
}

void TSClass_SQSingleQuery::Portal_CheckBuildQuery(const std::vector<String>& params, TPJO_Database& db) {
  std::lock_guard lock(frameMutex_);
  PortalObjectQueryType = -1;
  PortalObjectType = PortalValue(params, u"BuildObjectQuery");
  if (PortalObjectType.empty()) {
    const String code = PortalValue(params, u"BuildMesdataQuery");
    if (code.size() != 3) return;
    // only a data type of the database's own description makes a table name
    const ISQMeasurementDescription* mes = SQMeasurementDescription();
    TSQ_MesDataTypeInfo info;
    if (!mes || !mes->FindDataType(db, code, info, nullptr)) return;
    const String ext = PortalValue(params, u"QueryExt");
    if (std::none_of(std::begin(kPortalAllowedQueryExt), std::end(kPortalAllowedQueryExt),
                     [&](const char16_t* allowed) { return SameText(ext, allowed); }))
      PortalRequestError(kSQMsgPortalQueryExt, {ext});
    const String table = db.SDO_GetPrefixTabName(u"MES_" + info.Descriptor + u"TAB01") + ext;
    SDO_CheckIdentifier(table);
    Tables()->FreeAll();
    Tables()->AddTable(table);
    TemplateDef()->Join()->SetJoinText(table);
    Where()->FreeAll();
    TSClass_SQOr* group = Where()->AddOr();
    group->AddAnd(table + u".INVID", u"=:?", true);
    group->AddAnd(table + u".SMPDATE", u">=:?", false);
    group->AddAnd(table + u".SMPDATE", u"<=:?", false);
    Orders()->FreeAll();
    Orders()->AddOrder(table + u".SMPDATE");
    if (!info.UseTimeStamp) Orders()->AddOrder(table + u".SMPTIME");
    return;
  }
  PortalBuildObjectQuery(params, db);
}

void TSClass_SQSingleQuery::PortalBuildObjectQuery(const std::vector<String>& params, TPJO_Database& db) {
  int32_t tableType = 0;
  PortalObjectQueryType =
      Ext_Str::TryTextToInt(Ext_Str::Trim(PortalValue(params, u"ObjectQueryType")), tableType) ? tableType : 1;
  auto templates = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  templates->PrepareAllTemplates(db, *tree, 0);
  const TSClass_SQSingleQuery* found =
      PortalObjectQueryType == 11
          ? templates->FindObjectDataQueryTemplate(PortalObjectType, String(), 10)
          : templates->FindObjectDataQueryTemplate(PortalObjectType, PortalValue(params, u"TAB_DESC"),
                                                   PortalObjectQueryType);
  if (!found) return;
  // the sounding id is a number: it enters the condition as a checked integer
  int32_t soundingID = 0;
  if (PortalObjectQueryType == 11 &&
      !Ext_Str::TryTextToInt(Ext_Str::Trim(PortalValue(params, u"SNDID")), soundingID))
    soundingID = 1;
  Tables()->AssignClass(found->Tables());
  TemplateDef()->AssignClass(found->TemplateDef());
  Where()->FreeAll();
  const String locreg = db.SDO_GetPrefixTabName(u"LOC_LOCREG");
  TSClass_SQOr* group = Where()->AddOr();
  group->AddAnd(locreg + u".PRJ_ID", u"=:?", false);
  group->AddAnd(locreg + u".INVID", u"=:?", false);
  if (PortalObjectQueryType == 11) {
    const TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
    const String desc = otd ? otd->TableStructureDescByType(10, false, PortalObjectType) : String();
    const String field = desc.empty() ? String(u"SNDID") : db.SDO_GetPrefixTabName(u"LOC_" + desc) + u".SNDID";
    group->AddAnd(field, u"=" + IntToStr(soundingID), true);
  }
}

void TSClass_SQSingleQuery::Portal_CheckFieldList(const std::vector<String>& params) {
  std::lock_guard lock(frameMutex_);
  PortalFieldList = std::make_unique<std::vector<String>>();
  for (const String& line : params) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos || !StartsWithText(StringView(line).substr(0, eq), u"Fld")) continue;
    const String value = line.substr(eq + 1);
    if (!value.empty()) PortalFieldList->push_back(value);
  }
  if (PortalFieldList->empty()) PortalFieldList.reset();
}

void TSClass_SQSingleQuery::Portal_SetQueryParams(const std::vector<String>& params, TPJO_Database& db) {
  std::lock_guard lock(frameMutex_);
  Where()->ClearParams();
  SyncTableLookup(&db);
  for (int g = 0; g < Where()->Count(); ++g) {
    TSClass_SQOr& group = *Where()->Or(g);
    int counter = 0;
    for (int i = 0; i < group.AndCount(); ++i) {
      TSClass_SQAnd& a = *group.And(i);
      a.FinalCondition = a.Condition();
      if (!a.IsParam()) continue;
      ++counter;
      String value = PortalValue(params, u"Param" + IntToStr(counter));
      if (value.empty()) continue;
      const char16_t type = TableLookup().Field_TypeNeeded(a.FieldName(), &db);
      switch (type) {
        case u'D':
        case u'S': {
          double dt = 0;
          if (!PortalReadDateTime(value, dt)) PortalRequestError(kSQMsgPortalNoDate, {value, a.FieldName()});
          value = type == u'D' ? Ext_Str::DateToDMYStr(dt)
                                : Ext_Str::DateToDMYStr(dt) + u" " + Ext_Str::FormatDateTime(u"hh:nn:ss", dt);
          break;
        }
        case u'N': {
          value = Ext_Str::ReplaceChar(value, u',', u'.');
          bool ok = false;
          Ext_Str::TextToFloatCheck(value, ok);
          if (!ok) PortalRequestError(kSQMsgPortalNoNumber, {value, a.FieldName()});
          break;
        }
        default:
          break;
      }
      a.RuntimeParam = value;
      // the value is bound when the query runs: "O'Brien" reaches the database as it is
      a.SetFinalConditionParamValue(value, type);
    }
  }
}

void TSClass_SQSingleQueries::SetQueryParams(const ISQPortalQueries* portalQueries, TPJO_Database* db) {
  if (portalQueries && db) {
    for (int e = 0; e < portalQueries->PortalQueryCount(); ++e) {
      TSClass_SQSingleQuery* query = FindQuery(portalQueries->PortalQueryName(e));
      if (!query) continue;
      const std::vector<String>& lines = portalQueries->PortalQueryParams(e);
      query->Portal_CheckBuildQuery(lines, *db);
      query->Portal_CheckFieldList(lines);
      query->Portal_SetQueryParams(lines, *db);
    }
  }
  for (int i = 0; i < Count(); ++i) Query(i)->SetDefaultQueryParams(tsqps_DefaultValue, db);
}

void TSClass_SQSingleQueries::ClearLoadedResults() {
  for (int i = 0; i < Count(); ++i) Query(i)->ClearLoadedResults();
}

}  // namespace stavix
