// Feeds arbitrary bytes to what a document or cross-section layer reads from
// stored maps: the parameter text of a document layer (its Name=Value lines,
// the extent of a placed image and a tile service's address, selector bit
// 0), a change record's old=new lines of document ids (bit 2), and the bytes
// as a stored document layer or cross-section layer (bit 1 picks which). A
// parameter value is never longer than the text it comes from.
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_Maps.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddMapClasses();
    return true;
  }();
  (void)ready;
  const fuzz::Input in(data, size);
  if (in.Selector & 1) {
    const String text = in.RestText();
    for (const char16_t* name : {u"XMIN", u"LAYER", u"ADO", u""})
      if (EGIS_SpecialParamValue(text, name).size() > text.size()) __builtin_trap();
    if (const auto e = EGIS_SpecialParamsExtent(text))
      if (!std::isfinite(e->XMin) || !std::isfinite(e->YMax)) __builtin_trap();
    if (EGIS_TileServiceAddress(text).size() > text.size()) __builtin_trap();
    return 0;
  }
  if (in.Selector & 4) {
    std::vector<String> lines;
    const String text = in.RestText();
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == u'\n') {
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    for (uint32_t id : {0u, 1u, 7u, 70000u, 4294967295u}) (void)EGIS_MappedDocumentID(lines, id);
    return 0;
  }
  TMemoryStream s(in.RestBytes());
  try {
    if (in.Selector & 2) {
      auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerCrossSection>();
      layer->LoadStavixClassFromStream(s);
    } else {
      auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerADC>();
      layer->LoadStavixClassFromStream(s);
      (void)layer->SpecialParams()->ParamString();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
