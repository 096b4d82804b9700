// The measurement description of a project database: read from its six
// system tables (SYS_INVTYPES, SYS_INVTABS, SYS_DATTYPES, SYS_STFGRP,
// SYS_MESSTRS and the optional SYS_DATRELAT) into the database's
// DatabaseINV when the database opens, the writers of those tables, the
// loading of the data types' dictionaries, and the project-store hooks that
// answer from the description.
#pragma once

#include <vector>

#include "core/TS_String.h"
#include "database/SDO_CORE_Records.h"

namespace stavix {

class TPJO_Database;
class TSClass_FieldDef;
class TSClass_MeasurementDataType;
class TSClass_MeasurementDescription;

// --- loading ---
// Replaces DatabaseINV by the description read from the system tables;
// every error is raised with the line of message 6864 added.
void MEASUREMENTS_LoadSystemData(TPJO_Database& db);
// The system library's description changed: its translations and system
// options of the data types and inventory types go into DatabaseINV again
// (nothing while the database has no description). Calls are serialised;
// the description stays the same object.
void MEASUREMENTS_SystemMeasurementDescriptionChanged(TPJO_Database& db);
// True when the relation table is available (its structure is cached then).
bool MEASUREMENTS_HasDataTypeRelations(TPJO_Database& db);
// Moves the sub data types of the relation rows (RELATIONID, PARENTID,
// SORTID, RELAT_TYP, RELAT_NAME, DAT_TYPE, STAVIXGUID by position) from the
// root collection into the data-type groups of their parents. Rows that
// find nothing are skipped; each row is used once.
void DESCRIPTION_COMPLEX_BuildStructure(TSClass_MeasurementDescription& description,
                                        const TSDO_DF_DataRecords& datRelatRows);

// --- writers (each runs in one transaction) ---
void MEASUREMENTS_DATTYPES(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType);
void MEASUREMENTS_STFGRP(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType);
void MEASUREMENTS_MESSTRS(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType);
// Updates the row of one parameter, found by the data type and the old
// name; raises 5247 when no such row exists or the update fails. On success
// the old definition takes over the new one.
void MEASUREMENTS_MESSTRS_FIELDUPDATE(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                      TSClass_FieldDef& oldDef, const TSClass_FieldDef& newDef);
void MEASUREMENTS_INVTYPESTABS(TPJO_Database& db, TExeCmdAction action, const String& dataTypeDescriptor);
void MEASUREMENTS_DATRELAT(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType);
void MEASUREMENTS_CheckTimeStampVersion(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);

// --- dictionaries ---
void MEASUREMENTS_LoadDataTypeDictionaries(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                           std::vector<String>& missingDictionaries);
// Raises 7527 naming every dictionary that did not load.
void MEASUREMENTS_LoadDictionaries(TPJO_Database& db);

// --- queries ---
bool MEASUREMENTS_DataTypeExist(TPJO_Database& db, const String& dataTypeDescriptor);

// Registers the project store's hooks that answer from a project's
// measurement description (opening, user rights, conditions, project definitions,
// database project).
void RegisterDatabaseMeasurementServices();

}  // namespace stavix
