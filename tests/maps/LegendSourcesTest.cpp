// Site plans and sections as the sources of a legend element: a legend
// linked to a site plan's name, and a legend on a section-object layer,
// copy the legend items the plan or the section keeps.
#include <gtest/gtest.h>

#include "SectionTestSupport.h"
#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_PenBrushStyles.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SitePlan.h"

namespace stavix {
namespace {

// Checks where a drawn legend takes its items from. Both tests fill the legend items of a source,
// a site plan in one and the master section in the other, with AddItem, then place a legend
// element on a layer with AddLegend and run Calculate on it. After that CalcOK tells whether a
// source was found, and m_RuntimeLegendItems holds the copied items. The fixture loads the
// messages, sets the language and creates the style palettes before it builds the graphic, and
// TearDown frees the palettes.
void AddItem(TSClass_LegendItems& items, const String& text) {
  auto* item = static_cast<TSClass_LegendItem*>(items.AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
  item->SetText(text);
  item->LegendSymbols()->AddClassToCollection(TSClass_SignOutLine::StaticClassInfo());
}

TSClass_DrawGraphicLegend* AddLegend(TS_Stavix& into, uint8_t layer, const String& source) {
  auto* legend = static_cast<TSClass_DrawGraphicLegend*>(
      into.AddClassToCollection(TSClass_DrawGraphicLegend::StaticClassInfo()));
  legend->Basic()->SetLayer(layer);
  legend->SetElementPosition(100, 100, 800, 300);
  legend->GraphicLegend()->LegendOptions()->SetSourceElementName(source);
  return legend;
}

class LegendSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateStylePalettes();
    graphic_ = sectiontest::NewGraphicWithSection();
  }
  void TearDown() override { FreeStylePalettes(); }
  // Runs only the calculation, on a measuring device with a fixed text advance, so the result does
  // not hang on the fonts of the machine.
  static void Calculate(TSClass_DrawGraphicLegend& legend) {
    gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
    legend.CalcDraw(&dc);
  }
  StavixPtr<TSClass_Graphic> graphic_;
};

TEST_F(LegendSourcesTest, ALegendLinkedToASitePlanCopiesItsItems) {
  auto* plan = graphic_->GetChild(9)->As<TSClass_SitePlan>();
  ASSERT_NE(plan, nullptr);
  plan->SetPropertyValue(5, Variant::FromString(u"Overview"));
  AddItem(*plan->LegendItems(), u"Borehole");
  AddItem(*plan->LegendItems(), u"Well");
  auto* group = static_cast<TSClass_GraphicGroup*>(
      graphic_->GraphicObjects()->AddClassToCollection(TSClass_GraphicGroup::StaticClassInfo()));
  // The legend lies inside a group, so the plan must be found from a nested collection. The name
  // differs from the plan's in case only, so the match must ignore case.
  TSClass_DrawGraphicLegend* legend = AddLegend(*group->GroupObjects(), 1, u"OVERVIEW");
  Calculate(*legend);
  EXPECT_TRUE(legend->CalcOK);
  ASSERT_EQ(legend->m_RuntimeLegendItems->Count(), 2);
  EXPECT_EQ(legend->m_RuntimeLegendItems->Item(1)->Text(), u"Well");
  EXPECT_NE(legend->m_RuntimeLegendItems.get(), plan->LegendItems()) << "a copy";

  // The same legend is calculated again with a name no plan bears: the earlier success must not
  // leave CalcOK set.
  legend->GraphicLegend()->LegendOptions()->SetSourceElementName(u"Elsewhere");
  Calculate(*legend);
  EXPECT_FALSE(legend->CalcOK);
}

TEST_F(LegendSourcesTest, ALegendOnASectionObjectLayerCopiesThatSectionsItems) {
  TSClass_Section* master = sectiontest::MasterSection(*graphic_);
  ASSERT_NE(master, nullptr);
  TSClass_Layers* layers = graphic_->GraphicLayers()->Layers();
  TSClass_Layer* layer = layers->AddNewLayer(u"Section objects");
  layer->SetSectionObjectLayer(true);
  layers->CreateVisTab();
  // This object ties the section to the layer: it belongs to the master section and carries the
  // layer's number, which is how the legend gets from its layer to the section's items.
  TSClass_SectionObject* object = sectiontest::AddObjectAt(*master, 1, 0, 0);
  object->SetPositionType(spt_direct);
  object->SetGraphicLayerID(layer->Number());
  AddItem(*master->LegendItems(), u"Clay");

  // the name plays no part on such a layer
  TSClass_DrawGraphicLegend* legend = AddLegend(*graphic_->GraphicObjects(), layer->Number(), u"");
  Calculate(*legend);
  EXPECT_TRUE(legend->CalcOK);
  ASSERT_EQ(legend->m_RuntimeLegendItems->Count(), 1);
  EXPECT_EQ(legend->m_RuntimeLegendItems->Item(0)->Text(), u"Clay");

  // a section-object layer no section owns gives no source
  TSClass_Layer* other = layers->AddNewLayer(u"Orphan");
  // No object carries this layer's number, so moving the legend here must turn CalcOK from true
  // back to false.
  other->SetSectionObjectLayer(true);
  legend->Basic()->SetLayer(other->Number());
  Calculate(*legend);
  EXPECT_FALSE(legend->CalcOK);
}

}  // namespace
}  // namespace stavix
