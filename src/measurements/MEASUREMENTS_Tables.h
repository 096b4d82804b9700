// The measurement tables of a project database: the value tables of each
// measurement data type in its short (TAB01, TAB02) or long data model
// (VAL01, TXT01, DAT01), the cache of their checked structures, the
// extension of the sample register MES_MESREG for complex data types,
// global ids and time stamps, and the table steps of adding a data type to
// a project (test of the short model, creation, roll-back).
//
// The operations belong to the project database; they live here because
// they need the measurement description, which sits above the project
// store. Every logical write runs in one transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_FieldDef;
class TSClass_MeasurementDataType;
class TSClass_MeasurementDescription;
class TSClass_TableStructure;

// The table kind of a cached value-table structure.
inline constexpr uint16_t kMeasurementValueTableKind = 17;

// The project's measurement description (none before it was loaded).
TSClass_MeasurementDescription* MEASUREMENTS_DatabaseINV(const TPJO_Database& db);

// --- value tables ---
// Makes sure every value table of the data type's form exists and is cached
// as checked; no database access when all of them are.
void MEASUREMENTS_CheckDataTypeStructures(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
// The same for the data type and every sub data type of its tree.
void MEASUREMENTS_CheckComplexDataTypeStructures(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
// The cached structure of the table that holds the value attributes of a
// parameter of the type letter; none when not cached or the type has none.
TSClass_TableStructure* MEASUREMENTS_GetExtMesValStructure(const TPJO_Database& db,
                                                           const TSClass_MeasurementDataType& dataType,
                                                           char16_t typeLetter);
// The prefixed table name that holds the parameter's values.
String MEASUREMENTS_ParameterTableName(const TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                       const TSClass_FieldDef& parameter);
// Removes every cached value-table structure.
void MEASUREMENTS_ClearDataTypeStructures(TPJO_Database& db);
// Removes the cached value-table structures whose data type the project no
// longer has or whose suffix does not belong to the data type's form.
void MEASUREMENTS_RemoveInvalidDataTypeStructures(TPJO_Database& db);

// --- register extension ---
bool MEASUREMENTS_MESREGHasDateTime(const TPJO_Database& db);
bool MEASUREMENTS_DataTypeNeedMESREGExtension(const TSClass_MeasurementDataType& dataType);
bool MEASUREMENTS_DataBaseNeedMESREGExtension(const TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
// Adds PARSMPID, STAVIXGUID (with its unique index) and a time-stamp
// SMPDATE to the register and the relation table to the database when the
// data type needs them, in one transaction; a failure leaves the register
// and the structure cache as they were.
void MEASUREMENTS_DataTypeCheckMESREGExtension(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);

// --- adding a data type ---
enum class TMESAddDataTypeOption : uint8_t { madtop_AskLDM = 1 };
using TMESAddDataTypeOptions = uint8_t;  // the bits of TMESAddDataTypeOption

// Switches a short-model data type to the long model when its TAB01 table
// cannot be created (a test table is created and dropped); always true.
bool MEASUREMENTS_TestShortDataModel(TPJO_Database& db, TSClass_MeasurementDataType& dataType);
// Creates the value tables of the data type's form and caches their structures.
void MEASUREMENTS_CreateDataTypeTables(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
// Drops the value tables of the data type's form and their cached structures.
void MEASUREMENTS_DropDataTypeTables(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);
// Creates the tables and the system-table rows of one data type in one
// transaction; a failure leaves neither and raises with message 7350 added.
bool MEASUREMENTS_CreateDataType(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                 TMESAddDataTypeOptions options);
// Adds a root data type of another description with its sub data types to
// the project: description, value tables, system rows and relation rows in
// one transaction. False when the source belongs to no description; a
// failure leaves the project as it was and passes the error on.
bool MEASUREMENTS_ROOT_AddDataType(TPJO_Database& db, const TSClass_MeasurementDataType& source,
                                   TMESAddDataTypeOptions options, const std::vector<String>* selectedFields,
                                   const std::vector<String>& validInvTypes);

}  // namespace stavix
