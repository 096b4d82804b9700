/*
 * Answers portal and print requests for layouts. Page, image and print requests load the layout
 * named in the request text, prepare it with that same text and then produce their result from it.
 * Data requests go straight to the portal, and reports start from a layout list file instead.
 * Registration puts this backend in front of the previous default, which it receives as its next
 * one.
 */
#include "layouts/TS_LayoutDataRequestBackend.h"

#include <memory>
#include <utility>

#include "core/ExtIniFile.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "layouts/TS_StavixPrinter.h"

namespace stavix {

namespace {

// The document of the layout a request names, loaded as the portal loads it.
StavixPtr<TSClass_Graphic> RequestLayout(const String& commandText) {
  // The request text is read as an ini file held in memory; without a LAYOUT entry under Params,
  // an empty name goes to CreateLoaded.
  TExtMemIniFile ini;
  ini.SetStringsFromString(commandText);
  return TSClass_Graphic::CreateLoaded(ini.ReadString(u"Params", u"LAYOUT", String()));
}

}  // namespace

TLayoutDataRequestBackend::TLayoutDataRequestBackend(std::shared_ptr<IDataRequestBackend> next)
    : next_(std::move(next)) {}

TDataResult TLayoutDataRequestBackend::PortalPage(const String& commandText) {
  auto doc = RequestLayout(commandText);
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(commandText, false, false, nullptr);
  return TDataResult::FromText(portal.PORTAL_GetPortalPage());
}

TDataResult TLayoutDataRequestBackend::PortalImage(const String& commandText) {
  auto doc = RequestLayout(commandText);
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(commandText, false, false, nullptr);
  auto result = portal.PORTAL_ProduceImage(commandText);
  // The result holds either a number, sent back as text, or the image bytes. The number must be
  // tested first, as std::get throws when the variant holds the other type.
  if (const int32_t* count = std::get_if<int32_t>(&result)) return TDataResult::FromText(IntToStr(*count));
  return TDataResult::FromBytes(std::move(std::get<Bytes>(result)));
}

TDataResult TLayoutDataRequestBackend::PortalData(const String& commandText) {
  return TDataResult::FromBytes(TGraphicPortal::PORTAL_ProduceData(commandText));
}

TDataResult TLayoutDataRequestBackend::PortalReport(const String& layoutListFile, bool referenceList,
                                                    const String& commandText) {
  // Declared outside the branches so that the result outlives the list that produced it.
  TPortalReportResult result;
  if (referenceList) {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
    list->LoadFromFile(layoutListFile);
    result = list->PORTAL_ProduceReport(commandText);
  } else {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    list->LoadFromFile(layoutListFile);
    result = list->PORTAL_ProduceReport(commandText);
  }
  // A String result is returned as text, anything else as bytes.
  if (String* file = std::get_if<String>(&result)) return TDataResult::FromText(std::move(*file));
  return TDataResult::FromBytes(std::move(std::get<Bytes>(result)));
}

namespace {

// A prepared document of a print request; the request's thread owns it.
class TLayoutPrintDocument final : public IPrintDocument {
 public:
  explicit TLayoutPrintDocument(StavixPtr<TSClass_Graphic> doc) : doc_(std::move(doc)) {}
  int PageCount() override { return TGraphicDocumentOutput(*doc_).PageCount(); }
  void PrintToFile(int firstPage, int lastPage, const String& outFileName, const String& printerName) override {
    // Built anew for each call on the kept document, and named so that it outlives the output
    // object that prints from it.
    TGraphicDocumentOutput page(*doc_);
    TSClass_GraphicOutput(page).PrintGraphFile(printerName, outFileName, 1, firstPage, lastPage);
  }

 private:
  StavixPtr<TSClass_Graphic> doc_;
};

}  // namespace

String TLayoutDataRequestBackend::ResolvePrinter(const String& printDevice) {
  TStavixPrinter printer;
  return printer.CheckDeviceName(printDevice);
}

std::unique_ptr<IPrintDocument> TLayoutDataRequestBackend::PreparePrintDocument(const String& commandText) {
  auto doc = RequestLayout(commandText);
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(commandText, false, false, nullptr);
  // Ownership of the prepared document passes to the print document, so it stays alive for page
  // counting and printing after this call returns.
  return std::make_unique<TLayoutPrintDocument>(std::move(doc));
}

void RegisterLayoutDataRequestBackend() {
  RegisterPortalReportPrinter();
  // The current default is fetched before it is replaced and becomes the next backend. A second
  // call would wrap this backend in another one, so register once.
  SetDefaultDataRequestBackend(std::make_shared<TLayoutDataRequestBackend>(DefaultDataRequestBackend()));
}

}  // namespace stavix
