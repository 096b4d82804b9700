// Feeds arbitrary bytes to what a GIS layer reads from stored maps and
// requests: the attribute condition of GetFieldValues over a small layer
// (selector bit 0: unique values, bit 1: a maximum of 1), the stored layer
// settings (bit 2: the bytes as a settings object stream) and the file name
// a layer opens. The condition never yields more values than the layer has
// shapes; a refused file name is empty.
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISLayers.h"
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
  const String text = FromUtf8(std::string(in.Rest));

  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  auto kit = std::make_unique<gk::GkVectorLayer>();
  kit->AddField(u"NAME", gk::GkFieldType::String, 20, 0);
  kit->AddField(u"DEPTH", gk::GkFieldType::Float, 10, 2);
  for (int i = 0; i < 4; ++i) {
    gk::GkShape& s = kit->CreateShape(gk::GkShapeKind::Point);
    s.AddPoint({double(i), double(i), 0});
    s.SetField(u"NAME", Variant::FromString(i % 2 ? u"B" + IntToStr(i) : u"A"));
    s.SetField(u"DEPTH", Variant::FromDouble(i * 1.5));
  }
  layer->SetTatukLayer(std::move(kit));
  std::vector<TEGISFieldValue> values;
  layer->GetFieldValues(u"NAME", text, values, in.Selector & 1, (in.Selector & 2) ? 1 : -1, true);
  if (values.size() > 4) __builtin_trap();

  if (in.Selector & 4) {
    TMemoryStream s(Bytes(in.Rest.begin(), in.Rest.end()));
    auto basic = TS_Stavix::CreateRoot<TSClass_EGIS_LayerBasic>();
    try {
      basic->LoadStavixClassFromStream(s);
      (void)basic->LayerConfigString();
      basic->SetLayerTypeByADCType(basic->DisplayName());
    } catch (const EStavixError&) {
    }
  }

  const String resolved = ResolveLayerFileName(text);
  if (!resolved.empty() && !gk::GkIsLocalFileName(resolved)) __builtin_trap();
  return 0;
}
