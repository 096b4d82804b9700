// The measurement data of objects and projects as a whole: copying the
// samples of an object into another object (of the same or another project
// database), deleting the samples of an object or a project, and converting
// a data type between the short and the long data model.
//
// Every logical write runs in one transaction: a copy, a deletion or a
// conversion either completes or leaves the database as it was. A
// conversion drops the old value tables only once the new ones hold the
// data and the new form is committed.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_MeasurementDataType;
class TSDO_SQLCondition;
enum class TMESDataModelConversion : uint8_t;

// Copies every sample of the source object (with its values, attributes and
// sub-type samples) into the destination object. Called on the source
// database. Only the root data types that both databases have are copied;
// the copies get new sample ids, inventory ids of the destination object
// and, inside one database, new global ids. One transaction on the
// destination.
void MEASUREMENTS_CopyObject(TPJO_Database& db, TPJO_Database& destination, const String& objectType,
                             int32_t destinationObjectNr, int32_t sourceObjectNr,
                             const String& destinationProjectID, const String& sourceProjectID);
// Deletes the value rows of the data type and its sub data types (sub data
// types first) under the condition.
void MEASUREMENTS_DeleteDataTypeRows(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                     const TSDO_SQLCondition& condition);
// Deletes the register rows under the condition.
void MEASUREMENTS_DeleteMESREGRows(TPJO_Database& db, const TSDO_SQLCondition& condition);
// Deletes the samples of one object of the object type, in one transaction.
void MEASUREMENTS_DeleteObject(TPJO_Database& db, const String& objectType, const String& projectID,
                               int32_t objectNr);
// Deletes the samples of every data type of the project, in one transaction.
void MEASUREMENTS_DeleteProject(TPJO_Database& db, const String& projectID);
// Converts the data type into the other storage form; false when it has
// that form already or the short form cannot hold it (message 7985).
bool MEASUREMENTS_ConvertDataModel(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                   TMESDataModelConversion direction);

// Registers the hooks of the project store and the object manager that
// delete and copy measurement data and bring data types into a database.
void RegisterMeasurementDataServices();

}  // namespace stavix
