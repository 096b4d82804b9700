// Feeds arbitrary bytes to what a document or cross-section layer reads from
// stored maps: the parameter text of a document layer (its Name=Value lines
// and the extent of a placed image, selector bit 0), and the bytes as a
// stored document layer or cross-section layer (bit 1 picks which). A
// parameter value is never longer than the text it comes from.
#include <cmath>
#include <exception>
#include <string>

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
