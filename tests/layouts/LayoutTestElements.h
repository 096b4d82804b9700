#pragma once
// Elements and groups for the layouts tests: an element with its placement
// block that counts its drawings, and a group holding its members in an
// element collection.
#include <functional>
#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

class TestLayoutElement : public TSClass_GraphicElementar {
  STAVIX_CLASS(TestLayoutElement, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  bool CheckDraw(gfx::DeviceContext*, IGrfExpGroup*, const TWO_System&, TSL_DrawOptions& opt,
                 const TSL_RenderSettings&) override {
    ++DrawCount;
    SawOnlySelected = opt.DrawOnlySelected;
    if (OnDraw) OnDraw();
    return true;
  }
  // The pages the element spans (the document's page count follows it).
  int32_t GetPageC() const override { return Pages; }
  // The version name a log or well column shows.
  String GetBoreholeVersionName() const override { return ColumnVersionName; }
  String GetWellVersionName() const override { return ColumnVersionName; }
  String ColumnVersionName;
  int DrawCount = 0;
  int32_t Pages = 1;
  bool SawOnlySelected = false;
  std::function<void()> OnDraw;
};
inline STAVIX_IMPLEMENT_CLASS(TestLayoutElement, TSClass_GraphicElementar)

class TestLayoutGroup : public TSClass_GraphicElementar, public IGraphicElementGroup {
  STAVIX_CLASS(TestLayoutGroup, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
    InitStavixClass<TSClass_GraphicObjects>(3);
  }
  TSClass_GraphicObjects* Members() const { return GetChild<TSClass_GraphicObjects>(3); }
  TRect GroupExtent() const override { return ExtR; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return 1; }
};
inline STAVIX_IMPLEMENT_CLASS(TestLayoutGroup, TSClass_GraphicElementar)

inline void RegisterLayoutTestClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAllClassTables();
    AddLayoutClasses();
    RegisterStavixClass(TestLayoutElement::StaticClassInfo(), 62601);
    RegisterStavixClass(TestLayoutGroup::StaticClassInfo(), 62602);
  });
}

// Appends an element of the kind, name and layer at the end of the collection.
template <class T = TestLayoutElement>
T* AddTestElement(TSClass_GraphicObjects& to, uint16_t kind, const String& name, uint8_t layer) {
  auto* e = static_cast<T*>(to.AddClassToCollection(T::StaticClassInfo()));
  e->Basic()->SetIdent(kind);
  e->Basic()->SetElementName(name);
  e->Basic()->SetLayer(layer);
  return e;
}

}  // namespace stavix
