// The portal commands of the text command interface carried out on graphic
// documents: each request loads its layout into a document of its own,
// prepares it with the request and answers the portal page, the image or the
// data. The other commands go on to the backend this one is laid over.
#pragma once

#include <memory>

#include "service/TS_TextCommand.h"

namespace stavix {

class TLayoutDataRequestBackend final : public IDataRequestBackend {
 public:
  explicit TLayoutDataRequestBackend(std::shared_ptr<IDataRequestBackend> next);

  TDataResult PortalPage(const String& commandText) override;
  TDataResult PortalData(const String& commandText) override;
  // Image bytes, or the page count as text.
  TDataResult PortalImage(const String& commandText) override;

  // The report of a layout list (.SLL) or layout reference list (.SLC),
  // read for this request alone: the PDF's bytes, or its file name when the
  // request asks for it.
  TDataResult PortalReport(const String& layoutListFile, bool referenceList, const String& commandText) override;
  TDataResult PortalDocument(const String& database, const String& userName, const String& password,
                             const String& objectId, const String& documentName) override {
    return next_->PortalDocument(database, userName, password, objectId, documentName);
  }
  TDataResult PortalMap(const String& database, const String& userName, const String& password,
                        const String& mapName, const String& tempFileFolder, const String& webSite,
                        const String& service) override {
    return next_->PortalMap(database, userName, password, mapName, tempFileFolder, webSite, service);
  }
  // The printer of a configured print-device alias (2815 for an alias
  // without value, 2798 for a printer not in the list).
  String ResolvePrinter(const String& printDevice) override;
  // The layout of the text, loaded into a document of its own and bound to
  // the text's objects, printed through the printer wrapper.
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String& commandText) override;
  std::vector<std::pair<String, String>> DatabaseList() override { return next_->DatabaseList(); }

 private:
  std::shared_ptr<IDataRequestBackend> next_;
};

// Lays the layout backend over the registered one (before the database
// backend is laid over both).
void RegisterLayoutDataRequestBackend();

}  // namespace stavix
