// What object queries use of the measurement description. Queries sit below
// the measurement area: the measurement area registers its implementation at
// start-up (RegisterQueryMeasurementDescription).
//
// Interim answer while none is registered: a database has no measurement
// description, so measurement data-type tables resolve like any other table
// of the database (read from the database itself) and there are no
// inventory types.
#pragma once

#include <vector>

#include "core/StavixTypes.h"
#include "model/TS_TableDescription.h"  // TMesPointRegType

namespace stavix {

class TPJO_Database;
class TSClass_FieldDefs;

// One measurement data type as queries see it.
struct TSQ_MesDataTypeInfo {
  String Descriptor;          // the three-character data-type code
  String DisplayName;         // identifier 2 of the data type
  bool UseTimeStamp = false;  // records carry one date-time instead of date and time
  bool LongData = false;      // values stand one per row (VAL01) rather than one row per sample (TAB01)
};

// One inventory type as queries see it.
struct TSQ_MesInvTypeInfo {
  String Descriptor;
  String DisplayName;
  // The register its measurement points stand in (locations, wells, samples).
  TMesPointRegType RegisterType = TMesPointRegType::mprt_Unknown;
  // The descriptors of the data types measured at it.
  std::vector<String> DataTypes;
};

class ISQMeasurementDescription {
 public:
  virtual ~ISQMeasurementDescription() = default;
  // True when the database has a measurement description to look in.
  virtual bool HasDescription(const TPJO_Database& db) const = 0;
  // The data type, root or sub, whose descriptor equals the code exactly;
  // with fields given, its database-table field definitions replace their
  // content. False when the description holds no such data type.
  virtual bool FindDataType(const TPJO_Database& db, StringView code, TSQ_MesDataTypeInfo& info,
                            TSClass_FieldDefs* databaseTableFields) const = 0;
  // The inventory types of the database's description, in their order.
  virtual void GetInvTypes(const TPJO_Database& db, std::vector<TSQ_MesInvTypeInfo>& list) const = 0;
  // The register of the inventory type's measurement points (location,
  // filter or sample register), found ignoring case among GetInvTypes;
  // mprt_Unknown when the description holds no such inventory type.
  virtual TMesPointRegType InvTypeRegType(const TPJO_Database& db, StringView invType) const {
    std::vector<TSQ_MesInvTypeInfo> list;
    GetInvTypes(db, list);
    for (const TSQ_MesInvTypeInfo& t : list)
      if (SameText(t.Descriptor, invType)) return t.RegisterType;
    return TMesPointRegType::mprt_Unknown;
  }
};

// Set once at start-up (and by tests); nullptr unregisters.
void SetSQMeasurementDescription(const ISQMeasurementDescription* access);
// The registered access, or nullptr (see the interim answer above).
const ISQMeasurementDescription* SQMeasurementDescription();

}  // namespace stavix
