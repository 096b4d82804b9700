// Reading and writing the measurement records of a project database: the
// sample register MES_MESREG and the value tables of a data type read into
// one in-memory table whose records follow the data type's complete field
// list (INVID 0, INVTYPE 1, SMPID 2, SMPNAME 3, SMPDATE 4, SMPTIME 5,
// PARSMPID 6, STAVIXGUID 7, the parameters from 8), and such records
// written back one at a time or as a whole table in batches.
//
// Ids are always compared as they are: an id holding "%" or "_" is one id,
// never a pattern. Loading every sample of a data type, or the samples of
// an inventory-id prefix, is asked for by a load option. Every logical
// write runs in one transaction, and new sample ids are taken inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "database/SDO_CORE_Records.h"
#include "projectstore/SDO_BAS.h"
#include "service/TS_DataTypeLoadMode.h"

namespace stavix {

class TPJO_Database;
class TSClass_MeasurementDataType;
class TSClass_Record;
class TSClass_Table;
class TSClass_TableStructure;
class TStavixSortedIDIndexCollection;
class TMesValueExtensionItems;

// The load options, a set passed as a 16-bit word (bit values).
namespace TMESLoad {
inline constexpr uint16_t mlopt_LoadExtMesVal = 1;     // also read the value attributes
inline constexpr uint16_t mlopt_LoadSMPIds = 2;        // the ids are sample ids
inline constexpr uint16_t mlopt_InterpreteNumeric = 4;  // passed on
inline constexpr uint16_t mlopt_InterpreteText = 8;     // passed on
inline constexpr uint16_t mlopt_SortByDepth = 16;       // passed on
inline constexpr uint16_t mlopt_GetStatParams = 32;     // register information: count, first and last date
inline constexpr uint16_t mlopt_CountTimeRange = 64;    // register information: count in the interval
inline constexpr uint16_t mlopt_LoadTimeInterval = 128; // register information: the dates of the interval
inline constexpr uint16_t mlopt_DBDataSource = 256;     // hand back the TAB01 statement instead of loading
// Every sample of the data type; the id list is not used.
inline constexpr uint16_t mlopt_AllSamples = 512;
// The one id given is an inventory-id prefix: every sample whose INVID
// begins with it (its characters taken literally).
inline constexpr uint16_t mlopt_INVIDPrefix = 1024;
}  // namespace TMESLoad
using TMESLoadOptionWord = uint16_t;

// The load information of one data type: what a load is restricted to and
// what the register information gathers.
struct TMESLoadInformation {
  int32_t SampleCount = 0;             // counted samples
  double FirstDate = 2147483647.0;     // the earliest SMPDATE seen
  double LastDate = -2147483647.0;     // the latest SMPDATE seen
  TDataTypeLoadMode LoadMode = TDataTypeLoadMode::dtlm_all;
  double LoadStart = 0;                // start <= SMPDATE < end with dtlm_timerange
  double LoadEnd = 0;
  double IntervalStart = 0;            // the counted interval
  double IntervalEnd = 0;
  int32_t IntervalCount = 0;           // samples counted in the interval
  std::vector<String> FIDs;            // the ids of the register information
  TSClass_Table* FIntervalTable = nullptr;  // receives the sample dates of the interval; not owned
};

// Polled between chunks and records; true stops the work. Each request has
// its own (none: never cancelled).
using TMESCancel = std::function<bool()>;

// Ids are sent in chunks of this many per statement.
inline constexpr int kMESLoadChunk = 100;

// --- reading ---
// The register condition: "(DAT_TYPE = <descriptor>)" and, when ids
// restrict it, " AND (" the id condition ")"; values bound. Raises
// "Internal Error: 514B/150212" for a prefix load with more than one id.
TSDO_SQLCondition MEASUREMENTS_MESREGClause(const std::vector<String>& ids, const String& dataTypeDescriptor,
                                            TMESLoadOptionWord options);
// Loads the samples of the ids into the destination table (its field list
// is set to the data type's complete list when it has none): register rows
// first, then the values, sorted and put into the order of the ids. False
// when cancelled (the table is emptied then). With mlopt_DBDataSource
// nothing is loaded: the statement over the short-form table (TAB01) for
// the ids becomes the data source's statement, which is opened.
bool MEASUREMENTS_LoadDataType(TPJO_Database& db, const std::vector<String>& ids,
                               const TSClass_MeasurementDataType& dataType, TSDO_DF_DataSource* dataSource,
                               const TMESLoadInformation* loadInfo, uint16_t captionID, TMESLoadOptionWord options,
                               TSClass_Table& table, const TMESCancel& cancel = {});
bool MEASUREMENTS_LoadDataType(TPJO_Database& db, const String& id, const TSClass_MeasurementDataType& dataType,
                               const TMESLoadInformation* loadInfo, uint16_t captionID, TMESLoadOptionWord options,
                               TSClass_Table& table, const TMESCancel& cancel = {});
// Reads the register rows of the ids into the table (fields 0 to 7) and
// pairs each sample id with its record number in the id index.
void MEASUREMENTS_LoadMESREG(TPJO_Database& db, const std::vector<String>& ids,
                             const TSClass_MeasurementDataType& dataType, const TMESLoadInformation* loadInfo,
                             TMESLoadOptionWord options, TStavixSortedIDIndexCollection& idIndex, TSClass_Table& table,
                             const TMESCancel& cancel = {});
void MEASUREMENTS_LoadMESREG(TPJO_Database& db, const String& id, const TSClass_MeasurementDataType& dataType,
                             const TMESLoadInformation* loadInfo, TMESLoadOptionWord options, TSClass_Table& table,
                             const TMESCancel& cancel = {});
// Fills the load information from the register for its ids (FIDs):
// statistics, the dates of the interval or the interval count, by options.
void MEASUREMENTS_LoadMESREGInfo(TPJO_Database& db, TMESLoadInformation& loadInfo,
                                 const TSClass_MeasurementDataType& dataType, TMESLoadOptionWord options);

// --- writing ---
// The save options (bit values).
namespace TMESSave {
inline constexpr uint8_t msop_NewSMPID = 1;             // bulk insert: new sample ids and register rows
inline constexpr uint8_t msop_KeepSMPID = 2;            // single insert: keep the record's sample id
inline constexpr uint8_t msop_WithOutMESREGUpdate = 4;  // single update: leave the register row alone
}  // namespace TMESSave
using TMESSaveOptionWord = uint8_t;

// The column map of a value table: key columns, the value column (MESVALUE,
// else MESTEXT, else MESDATE) and the attribute columns.
void MEASUREMENTS_PrepareValueColumns(const TSClass_TableStructure& structure, TMesValueExtensionItems& columns);
// Inserts, updates or deletes one record with its register row and value
// rows in one transaction; an update replaces the value rows of the sample.
// After an insert or update the record's state is trst_read.
void MEASUREMENTS_RecordAction(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, TSClass_Record& record,
                               TMESSaveOptionWord options, TExeCmdAction action);
// Inserts every record of the table in batches (10 rows per batch without
// array inserts, else 500 for the short and 100 for the long model), all
// in one transaction: a failure writes nothing. A cancel stops after the
// batch being filled, which is still written; false then.
bool MEASUREMENTS_InsertTable(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, TSClass_Table& table,
                              TMESSaveOptionWord options, uint16_t captionID, const TMESCancel& cancel = {});
// The batch size of a bulk insert of the data type on the database.
int MEASUREMENTS_InsertBatchSize(const TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
// The next free sample id. Called inside a writing transaction, the
// register stays locked against other writers until it ends.
int32_t MEASUREMENTS_GetNewSMPID(TPJO_Database& db);
// Rewrites the inventory id in the register and value tables of every data
// type of the object type (sub data types included), in one transaction.
void MEASUREMENTS_ChangeINVID(TPJO_Database& db, const String& objectType, const String& oldINVID,
                              const String& newINVID);
int MEASUREMENTS_CountRecords(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
int MEASUREMENTS_CountRecords(TPJO_Database& db, const String& dataTypeDescriptor, const String& invTypeDescriptor);
// The number of stored values of the parameter; 0 when the data type has none of that name.
int MEASUREMENTS_CountFieldValues(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                  const String& parameterName);
// The sample ids of the sub-type rows of the parent sample.
void MEASUREMENTS_GetChildSMPIDs(TPJO_Database& db, const String& dataTypeDescriptor, const String& parentSMPID,
                                 std::vector<String>& list);

}  // namespace stavix
