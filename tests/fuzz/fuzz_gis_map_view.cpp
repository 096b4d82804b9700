// Feeds arbitrary bytes to what the GIS kit's map view reads from stored
// maps: the layer groups' text form (selector bit 0: read into a view that
// has groups already) and a layer's look parameters (selector bit 1: the
// bytes as the parameter list, then a small print of the layer). A text the
// groups refuse leaves the groups as they were; a text they take is written
// back to the same text form.
#include <exception>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "graphics/GfxCairo.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Input in(data, size);
  const String text = in.RestText();
  try {
    gk::GkHierarchy h;
    if (in.Selector & 1) h.CreateGroup(u"Kept", u"Kept");
    try {
      h.ParseHierarchy(text);
      gk::GkHierarchy again;
      again.ParseHierarchy(h.GetHierarchy());
      if (again.GetHierarchy() != h.GetHierarchy()) __builtin_trap();
    } catch (const gk::GkError&) {
      if ((in.Selector & 1) && !h.FindGroup(u"Kept")) __builtin_trap();
    }
    if (in.Selector & 2) {
      gk::MapView view;
      auto layer = std::make_unique<gk::GkVectorLayer>();
      layer->AddField(u"NAME", gk::GkFieldType::String, 20, 0);
      layer->LoadParamsFromText(text);
      gk::GkShape& p = layer->CreateShape(gk::GkShapeKind::Point);
      p.AddPoint({5, 5, 0});
      p.SetField(u"NAME", Variant::FromString(u"B1"));
      gk::GkShape& a = layer->CreateShape(gk::GkShapeKind::Polygon);
      for (auto [x, y] : {std::pair{1.0, 1.0}, {9.0, 1.0}, {9.0, 9.0}}) a.AddPoint({x, y, 0});
      layer->RecalcExtent();
      view.Add(std::move(layer));
      gfx::CairoRasterDC page(64, 64, 96);
      view.Print(page, {0, 0, 64, 64}, {0, 0, 10, 10}, 96);
      view.PrintLegend(page, {0, 0, 64, 64}, 96);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
