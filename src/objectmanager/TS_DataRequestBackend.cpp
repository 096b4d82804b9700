/*
 * Answers the portal's document, map and database-list requests from the configured databases, and
 * passes the graphic ones to the backend it wraps. Document and map requests share one helper that
 * finds the connection and collects the answer text. The registration puts this layer over the
 * current default backend and connects the SQL trace hooks.
 */
#include "objectmanager/TS_DataRequestBackend.h"

#include <functional>

#include "database/SDO_CORE_Defs.h"
#include "database/SDO_CORE_Trace.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {
// The text a portal request's database work answers: the work runs on the
// web service's connection to the named database; without the application
// or that database the answer is empty.
TDataResult WithWebServiceDatabase(const String& database, const String& userName, const String& password,
                                   const std::function<void(TPJO_Database&, String&)>& work) {
  // The work fills this text by reference before the helper returns, which is why the callers'
  // lambdas may capture their arguments by reference.
  String answer;
  if (TSClass_StavixApplication* root = StavixApplication())
    if (TPJO_Database* db = root->GetDatabases()->WebServiceDataBaseNeeded(database, userName, true, password))
      work(*db, answer);
  return TDataResult::FromText(answer);
}
}  // namespace

// The wrapped backend must not be null: the forwarding methods in the header use it without a
// test.
TDatabaseDataRequestBackend::TDatabaseDataRequestBackend(std::shared_ptr<IDataRequestBackend> graphics)
    : graphics_(std::move(graphics)) {}

TDataResult TDatabaseDataRequestBackend::PortalDocument(const String& database, const String& userName,
                                                        const String& password, const String& objectId,
                                                        const String& documentName) {
  return WithWebServiceDatabase(database, userName, password, [&](TPJO_Database& db, String& answer) {
    db.DOCUMENTS_ShowDocument(objectId, documentName, answer, true);
  });
}

TDataResult TDatabaseDataRequestBackend::PortalMap(const String& database, const String& userName,
                                                   const String& password, const String& mapName,
                                                   const String& tempFileFolder, const String& webSite,
                                                   const String& service) {
  return WithWebServiceDatabase(database, userName, password, [&](TPJO_Database& db, String& answer) {
    db.DOCUMENTS_ProducePortalMap(mapName, tempFileFolder, answer, webSite, service);
  });
}

std::vector<std::pair<String, String>> TDatabaseDataRequestBackend::DatabaseList() {
  std::vector<std::pair<String, String>> out;
  TSClass_StavixApplication* root = StavixApplication();
  if (!root) return out;
  std::vector<std::pair<String, TSClass_Database*>> items;
  // Both database kinds are combined into one set, so a single call collects them all.
  root->GetDatabases()->GetDBNames(SDOKinds(TSDO_DataBaseType::ADO_DataBase) | SDOKinds(TSDO_DataBaseType::FDC_DataBase),
                                   items);
  // The parameters as configured, read by a connection object of the list's
  // own: a database of the registry may be opening on another request.
  const String mainIni = PJO_OpenServices().MainConfigFileName ? PJO_OpenServices().MainConfigFileName() : String();
  out.reserve(items.size());
  for (const auto& [name, item] : items) {
    // The section name, not the listed name, locates the parameters in the configuration; the
    // listed name serves only as the label in the result.
    const String section = item->SDODatabase->DatabaseName();
    TSDODatabase probe(item->SDODatabase->StavixDBType(), section);
    probe.SDO_GetIniParams(section, mainIni, false);
    // Masking happens here, before the string leaves the method, so callers receive no plain
    // password.
    out.emplace_back(name, SDO_MaskConnectionString(probe.DatabaseConnectionParam()));
  }
  return out;
}

void RegisterDatabaseDataRequestBackend() {
  // The current default is fetched before the new one replaces it, so it ends up inside. A second
  // call would wrap this layer in another.
  SetDefaultDataRequestBackend(std::make_shared<TDatabaseDataRequestBackend>(DefaultDataRequestBackend()));
  TSQLTraceHooks& hooks = SQLTraceHooks();
  hooks.Start = [] { StartSQLTrace(); };
  // No value means that no trace is running, which differs from a running trace with no text yet.
  // The trace is kept per thread, so start, text and stop belong on the same one.
  hooks.Text = []() -> std::optional<String> {
    if (!SQLTraceActive()) return std::nullopt;
    return SQLTraceText();
  };
  hooks.Stop = [] { StopSQLTrace(String()); };
}

}  // namespace stavix
