// Feeds arbitrary text to the loading of layer polylines into a section
// (INI sections "LAYER_..." of 3D point lines projected onto the master
// section's line). Every polyline counted was appended with at least one
// point, nothing else is appended, and a second load of the same text adds
// as many again.
#include <string>

#include "FuzzInput.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_Maps.h"
#include "maps/TS_Section.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddLayoutClasses();
    AddMapClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  try {
    auto g = TS_Stavix::CreateRoot<TSClass_Graphic>();
    g->SetIsLayout(true);
    TS_Stavix* child = g->GetChild(8);
    TSClass_Section* section = child ? child->As<TSClass_Section>() : nullptr;
    if (!section) return 0;
    section->LoadSLine({{{0, 0}, {100, 0}, {100, 100}}});
    section->SectionParams()->SetHorizontalScale(in.Selector & 1 ? 0 : 1000);
    if (TSClass_ProjectionParams* projection = g->GetGraphicPageClass()->ProjectionParams()) {
      projection->SetPaperPosX(100);
      projection->SetPaperPosY(200);
      projection->SetWorldPosY(5000);
      projection->SetScaleY(in.Selector & 2 ? 0 : 10);
    }
    const String text = in.RestText();
    const int before = g->GraphicObjects()->Count();
    const int32_t added = g->LoadLayers(text, nullptr);
    const TSClass_GraphicObjects* objects = g->GraphicObjects();
    STAVIX_FUZZ_CHECK(added >= 0 && objects->Count() == before + added);
    for (int i = before; i < objects->Count(); ++i) {
      const auto* poly = objects->Element(i)->As<TSClass_DrawPolyLine>();
      STAVIX_FUZZ_CHECK(poly && poly->PolyPoints()->Count() > 0);
    }
    STAVIX_FUZZ_CHECK(g->LoadLayers(text, nullptr) == added);
  } catch (const std::exception&) {
  }
  return 0;
}
