// A data-request backend for the fuzz targets: small fixed answers, no
// database, no files, and no printing.
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "service/TS_TextCommand.h"

namespace stavix {

// Serves the portal requests from constants and keeps no state, so a repeated request gets the
// same answer and one object can serve any number of runs. Report, document and map requests get a
// default-constructed result.
struct FuzzQuietBackend : IDataRequestBackend {
  TDataResult PortalPage(const String&) override { return TDataResult::FromText(u"<p/>"); }
  TDataResult PortalReport(const String&, bool, const String&) override { return TDataResult(); }
  TDataResult PortalData(const String&) override { return TDataResult::FromText(u"a"); }
  // Text containing "PageCount" gets the text "1"; other text gets one byte, 'I', so both the text
  // and the bytes form of a result occur.
  TDataResult PortalImage(const String& t) override {
    return t.find(u"PageCount") != String::npos ? TDataResult::FromText(u"1") : TDataResult::FromBytes(Bytes{'I'});
  }
  TDataResult PortalDocument(const String&, const String&, const String&, const String&, const String&) override {
    return TDataResult();
  }
  TDataResult PortalMap(const String&, const String&, const String&, const String&, const String&, const String&,
                        const String&) override {
    return TDataResult();
  }
  String ResolvePrinter(const String& d) override { return d; }
  // Throws instead of returning null, so the caller has to catch std::exception.
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String&) override {
    throw std::runtime_error("no printing here");
  }
  std::vector<std::pair<String, String>> DatabaseList() override { return {}; }
};

}  // namespace stavix
