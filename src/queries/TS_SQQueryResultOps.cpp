// Bulk work over the result objects of an executed object query: the
// measurement and document marks, and search and replace in the locations.
#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/RequestScope.h"
#include "database/SDO_CORE.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

TSQ_LayerDataServices& SQ_LayerDataServices() {
  static TSQ_LayerDataServices services;
  return services;
}

std::function<void(const String& text)>& SQ_OperationLog() {
  static std::function<void(const String& text)> log;
  return log;
}

namespace {

bool SQOps_Cancelled(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load()) return true;
  const std::atomic<bool>* request = TRequestScope::CurrentCancelFlag();
  return request && request->load();
}

// The location's key: project id and location number as 4 digits.
String SQOps_LocationKey(const TSClass_SQResultObject& object) {
  return object.PRJID() + Ext_Str::IntToStrZeroPad(object.LocationID(), 4);
}

// A value of INVID matches the location: its key followed by six characters
// (measurements), or by three characters and "000" (its own documents).
bool SQOps_LocationMatches(const String& key, const String& value, bool ownDocumentsOnly) {
  if (value.size() != key.size() + 6 || value.compare(0, key.size(), key) != 0) return false;
  return !ownDocumentsOnly || value.compare(key.size() + 3, 3, u"000") == 0;
}

void SQOps_LogSwallowed(const char16_t* what, const std::exception& error) {
  const String text = String(what) + u": " + FromUtf8(error.what());
  if (const auto& log = SQ_OperationLog())
    log(text);
  else
    std::cerr << ToUtf8(text) << "\n";
}

}  // namespace

void TSClass_SQQuery::CheckObjectDetailData(TSClass_SQResultObject& object, TSQ_ChkDetailData chk) {
  try {
    TSClass_DatabaseProject* project = ProjektNeeded(object);
    if (!project || !project->Database()) return;
    TPJO_Database& db = *project->Database();
    const bool mesPoint = GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes;
    if (chk & chkd_mes) {
      object.HasINV = false;
      if (project->DatabaseINV())
        object.HasINV = mesPoint ? db.INFO_MesPointHasINV(object.INVID())
                                 : db.INFO_LocationHasINV(object.PRJID(), object.LocationID());
    }
    if (chk & chkd_adc) {
      object.HasADC = false;
      object.HasADC = mesPoint ? db.INFO_MesPointHasADC(object.INVID())
                               : db.INFO_LocationHasADC(object.PRJID(), object.LocationID());
    }
  } catch (const std::exception& error) {
    SQOps_LogSwallowed(u"detail check of a result object", error);
  }
}

void TSClass_SQQuery::CheckAllObjectDetailData(TPJO_Database& db, TSQ_ChkDetailData chk,
                                               const std::atomic<bool>* cancel) {
  if ((chk & (chkd_adc | chkd_mes)) == 0) return;
  try {
    const bool mesPoint = GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes;
    const int count = ObjectCount();
    for (int start = 0; start < count; start += kSQDetailBlockSize) {
      if (SQOps_Cancelled(cancel)) break;
      const int end = std::min(count, start + kSQDetailBlockSize);
      TSDO_SQLCondition mesCondition, adcCondition;
      auto addCondition = [&](TSDO_SQLCondition& list, const TSClass_SQResultObject& object) {
        if (!list.Empty()) list.Text(u" OR ");
        if (mesPoint)
          list.Text(u"(INVID = ").Value(object.INVID()).Text(u")");
        else
          list.Text(u"(INVID LIKE ").Value(SQOps_LocationKey(object) + db.SDO_SingleJoker(6)).Text(u")");
      };
      for (int i = start; i < end; ++i) {
        TSClass_SQResultObject& object = *ObjectAt(i);
        if (chk & chkd_mes) {
          object.HasINV = false;
          addCondition(mesCondition, object);
        }
        if (chk & chkd_adc) {
          object.HasADC = false;
          addCondition(adcCondition, object);
        }
      }
      auto mark = [&](const TSDO_SQLCondition& condition, const String& table, bool documents) {
        if (condition.Empty()) return;
        std::vector<String> values;
        db.ReadFieldValues(db.SDO_GetPrefixTabName(table), u"INVID", condition, true, &values);
        for (String& value : values) value = Ext_Str::TrimRight(value);
        for (int i = start; i < end; ++i) {
          TSClass_SQResultObject& object = *ObjectAt(i);
          bool found = false;
          if (mesPoint) {
            found = std::find(values.begin(), values.end(), object.INVID()) != values.end();
          } else {
            const String key = SQOps_LocationKey(object);
            found = std::any_of(values.begin(), values.end(),
                                [&](const String& v) { return SQOps_LocationMatches(key, v, documents); });
          }
          if (found) (documents ? object.HasADC : object.HasINV) = true;
        }
      };
      mark(mesCondition, u"MES_MESREG", false);
      if (db.HasADCTabs) mark(adcCondition, u"ADC_ADCLINK", true);
    }
  } catch (const std::exception& error) {
    SQOps_LogSwallowed(u"detail check of the result objects", error);
  }
}

int TSClass_SQQuery::DoSearchAndReplace(const String& table, const String& fieldName, const String& toSearch,
                                        const String& toReplace, const TTableTypeSet& tabSet,
                                        std::vector<String>& protocol, int& readOnlyCount, bool withWildCard,
                                        const std::atomic<bool>* cancel) {
  readOnlyCount = 0;
  int total = 0;
  const auto& replace = SQ_LayerDataServices().SearchAndReplace;
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_DatabaseProject* project =
        QLoadStavixObject(object, *location, TUnitType::tuc_original, tabSet, TTableTypeSet(), 0);
    if (!project) continue;
    bool metReadOnly = false;
    const bool readOnly = location->ObjectReadOnly();
    if (!readOnly && replace) {
      bool tablesChanged = false;
      const int count =
          replace(*location, table, fieldName, toSearch, toReplace, withWildCard, metReadOnly, tablesChanged);
      if (count > 0) {
        total += count;
        if (tablesChanged) {
          // the save updates the location register when the location asks for it
          project->OBJECT_SaveUpdates(*location);
          protocol.push_back(u"(" + Ext_Str::IntToStrZeroPad(count, 4) + u")  " + object.VisName());
        }
      }
    }
    if (readOnly || metReadOnly) ++readOnlyCount;
  }
  return total;
}

}  // namespace stavix
