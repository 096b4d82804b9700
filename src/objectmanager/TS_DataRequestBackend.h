// What the text commands of the portal ask of the databases: the list of
// configured databases, the documents of the document store and the web maps
// of its map documents. The graphic commands go on to the backend this one
// is laid over.
#pragma once

#include <memory>

#include "service/TS_TextCommand.h"

namespace stavix {

class TDatabaseDataRequestBackend final : public IDataRequestBackend {
 public:
  explicit TDatabaseDataRequestBackend(std::shared_ptr<IDataRequestBackend> graphics);

  TDataResult PortalPage(const String& commandText) override { return graphics_->PortalPage(commandText); }
  TDataResult PortalReport(const String& layoutListFile, bool referenceList, const String& commandText) override {
    return graphics_->PortalReport(layoutListFile, referenceList, commandText);
  }
  TDataResult PortalData(const String& commandText) override { return graphics_->PortalData(commandText); }
  TDataResult PortalImage(const String& commandText) override { return graphics_->PortalImage(commandText); }
  // The database is found or opened through the registry's web-service look-up.
  TDataResult PortalDocument(const String& database, const String& userName, const String& password,
                             const String& objectId, const String& documentName) override;
  // The web map of the database's map document, made into the temporary
  // folder; the answer lists the files written, page first.
  TDataResult PortalMap(const String& database, const String& userName, const String& password,
                        const String& mapName, const String& tempFileFolder, const String& webSite,
                        const String& service) override;
  String ResolvePrinter(const String& printDevice) override { return graphics_->ResolvePrinter(printDevice); }
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String& commandText) override {
    return graphics_->PreparePrintDocument(commandText);
  }
  // The configured databases of the application root in name order, with
  // their connection parameters (passwords masked).
  std::vector<std::pair<String, String>> DatabaseList() override;

 private:
  std::shared_ptr<IDataRequestBackend> graphics_;
};

// Lays the database backend over the registered one and hands the database
// layer's per-thread SQL trace to the text commands.
void RegisterDatabaseDataRequestBackend();

}  // namespace stavix
