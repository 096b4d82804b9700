// Database files of connection strings named relative to the program-data
// folder.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// The connection string of a database file (SQLite, Access) whose file is
// named relative to the folder: the file item ("Database=" of a FireDAC
// string, "Data Source=" of an ADO string) becomes folder + name, so that a
// configuration copied or moved with its folder reads its own file. Absolute
// paths, ":memory:", SQLite URIs ("file:..."), server connections and an empty
// folder leave the string as it is; the other items keep their text.
String SDO_ResolveRelativeDatabaseFile(StringView connectionString, bool ado, const String& folder);

}  // namespace stavix
