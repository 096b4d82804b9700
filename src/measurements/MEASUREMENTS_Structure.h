// Structure changes of the measurement data types of a project database:
// deleting a data type, extending it by parameters, dropping parameters,
// adding the data types of an object type's standard measurement programs,
// and bringing the data types of object types over from another project
// database. Value tables, system tables and the description change
// together; each operation is one transaction, and a failure leaves the
// database and the description as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_FieldDefs;
class TSClass_MeasurementDataType;
class TSDO_SQLCondition;

// Removes a root data type with its sub data types: value tables, register
// rows, system rows and description. Not a root data type: "IERR:QK20120320";
// a failure raises with message 5177 added.
void MEASUREMENTS_DeleteDataType(TPJO_Database& db, TSClass_MeasurementDataType& dataType);
// Adds the parameters of the source (all, or only the selected ones) that
// the project's data type of the same descriptor lacks; nothing when the
// project has no such data type or nothing is missing. A failure raises
// with the texts of 5165, 5166 and 5167.
void MEASUREMENTS_ExtendDataType(TPJO_Database& db, const TSClass_MeasurementDataType& source,
                                 const TSClass_FieldDefs* selection);
// Removes the given parameters with their stored values.
void MEASUREMENTS_DropDataTypeFields(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                     const TSClass_FieldDefs& fields);
// Adds the system library's data types of the object type's standard
// measurement programs that the project lacks (only the programs' fields).
void MEASUREMENTS_AddObjectTypeMesProgDataTypes(TPJO_Database& db, const String& objectType);
// Extends (and with cpop_addDataTypes adds) the project's data types by the
// root data types of the object types in the source database.
void MEASUREMENTS_ExtendObjectsDataTypes(TPJO_Database& db, const std::vector<String>& objectTypes,
                                         TPJO_Database& source, uint8_t copyOptions);
void MEASUREMENTS_ExtendObjectsDataTypes(TPJO_Database& db, const String& objectType, TPJO_Database& source,
                                         uint8_t copyOptions);
// Extends one data type from the source's data type of the same descriptor.
void MEASUREMENTS_ExtendDataTypeFrom(TPJO_Database& db, const TSClass_MeasurementDataType& source,
                                     const std::vector<String>& invTypes, uint8_t copyOptions);
// The data types of the object types the source's locations under the
// condition use, added and extended.
void MEASUREMENTS_AddDataTypes(TPJO_Database& db, TPJO_Database& source, const TSDO_SQLCondition& condition);

// Registers the object manager's hook that brings the data types of a
// project over into another database.
void RegisterMeasurementStructureServices();

}  // namespace stavix
