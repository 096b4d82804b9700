// What the document archive of a project database uses of other areas (the
// object-manager settings), the projects of the database, and the
// checks it applies to the keys and types it puts into names and statements.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TPJO_Database;
class TADCObject;
class TSClass_Table;
class TSClass_TableStructure;
class TSDO_SQLCondition;
class TSDODatabase;

// Message id of a holder key (project id, inventory id) that is not valid.
inline constexpr uint16_t kADCMsgInvalidHolder = 60301;  // "The document holder '%s' / '%s' is not valid."
// The longest extension a document type gives a delivered file.
inline constexpr size_t kADCMaxExtensionLength = 8;

// One project of the database's project list.
struct TPJO_DocumentProjectEntry {
  String ProjectID;
  String Name;
  bool ReadOnly = false;
};


namespace adcutil {
String TrimBlank(StringView s);
bool TryInt32(StringView text, int32_t& v);
// A holder key goes into literal statement text only when it passes: project
// id up to 6 and inventory id up to 16 letters, digits, "_", "-" ("?" in the
// inventory id); 60301 otherwise.
void CheckHolderKey(const String& projectID, const String& invID);
// A project id of six letters or digits; 60301 otherwise.
void CheckProjectID(const String& projectID);
// The type reduced to letters and digits, at most kADCMaxExtensionLength of
// them; "dat" when none is left.
String SafeExtension(StringView type);
// An empty table of the structure.
StavixPtr<TSClass_Table> NewTable(const TSClass_TableStructure& structure);
// Runs the function in one transaction (a savepoint inside an open one);
// an error rolls it back and passes on.
// Reads the columns of the select into the records of a table that has its
// structure already (the values by column position); the number of rows.
int ReadRows(TPJO_Database& db, const String& tableName, const String& fieldList,
             const TSDO_SQLCondition& condition, const String& orderBy, TSClass_Table& target);
}  // namespace adcutil

}  // namespace stavix
