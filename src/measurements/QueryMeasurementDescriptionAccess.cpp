/*
 * Answers the object queries' questions about data types and inventory types from a measurement
 * description. Each look-up resolves the description anew for the database it is given, through
 * one shared helper, and falls back to false, an empty list or an unknown type when nothing is
 * found. The access object keeps no state, so a single constant instance is registered for all
 * queries.
 */
#include "measurements/QueryMeasurementDescriptionAccess.h"

#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/SQMeasurementDescription.h"

namespace stavix {

namespace {

// The database's own description; the system library's while the project
// store loads none for a database (data types of a database take their
// definitions from the system description of the same descriptor anyway).
const TSClass_MeasurementDescription* DescriptionOf(const TPJO_Database& db) {
  const auto& hook = DatabaseProjectServices().DatabaseINV;
  // The hook may be unset, return null or return an object of another class; the cast turns the
  // last two cases into the system fallback as well.
  if (hook)
    if (auto* own = dynamic_cast<const TSClass_MeasurementDescription*>(hook(db))) return own;
  return GetSystemMeasurementDescription();
}

class QueryMeasurementDescriptionAccess final : public ISQMeasurementDescription {
 public:
  bool HasDescription(const TPJO_Database& db) const override { return DescriptionOf(db) != nullptr; }

  bool FindDataType(const TPJO_Database& db, StringView code, TSQ_MesDataTypeInfo& info,
                    TSClass_FieldDefs* databaseTableFields) const override {
    const TSClass_MeasurementDescription* d = DescriptionOf(db);
    const TSClass_MeasurementDataType* t = d ? d->FindDataType(code) : nullptr;
    // An unknown code leaves both info and databaseTableFields untouched.
    if (!t) return false;
    info.Descriptor = t->Descriptor();
    info.DisplayName = t->DisplayNameCLDefault();
    info.UseTimeStamp = t->INFO_UseTimeStamp();
    info.LongData = t->Option_LDM();
    // The field definitions are optional: with a null pointer only info is filled.
    if (databaseTableFields)
      t->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*databaseTableFields, TDataTypeFieldListType::dtfltp_DatabaseTable);
    return true;
  }

  void GetInvTypes(const TPJO_Database& db, std::vector<TSQ_MesInvTypeInfo>& list) const override {
    // Cleared before the early return, so a database without inventory types yields an empty list
    // rather than the caller's earlier entries.
    list.clear();
    const TSClass_MeasurementDescription* d = DescriptionOf(db);
    const TSClass_MeasurementInvTypes* types = d ? d->GetInvTypes() : nullptr;
    if (!types) return;
    for (int i = 0; i < types->Count(); ++i) {
      const TSClass_MeasurementInvType* t = types->InvType(i);
      list.push_back({t->Descriptor(), t->DisplayNameCLDefault(), t->GetRegTyp(),
                      t->DataTypes() ? t->DataTypes()->GetItems() : std::vector<String>()});
    }
  }

  TMesPointRegType InvTypeRegType(const TPJO_Database& db, StringView invType) const override {
    const TSClass_MeasurementDescription* d = DescriptionOf(db);
    const TSClass_MeasurementInvTypes* types = d ? d->GetInvTypes() : nullptr;
    return types ? types->GetRegType(invType) : TMesPointRegType::mprt_Unknown;
  }
};

}  // namespace

void RegisterQueryMeasurementDescription() {
  // Static because the registered pointer must stay valid after this function returns; repeated
  // calls register the same object.
  static const QueryMeasurementDescriptionAccess access;
  SetSQMeasurementDescription(&access);
}

}  // namespace stavix
