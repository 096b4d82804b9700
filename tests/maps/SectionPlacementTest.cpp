// Where a cross-section puts the elements of its frames: log columns with
// their borehole on the object's distance along the line, and the name texts
// above or below the columns by their alignment.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "SectionTestSupport.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionScenes.h"

namespace stavix {
namespace {

class SectionPlacement : public frametest::FrameRegistryFixture {
 protected:
  void SetUp() override {
    FrameRegistryFixture::SetUp();
    sectiontest::RegisterSectionClasses();
    SaveLocation(1, u"50", u"West");
    SaveLocation(2, u"52", u"East");
    graphic_ = sectiontest::NewGraphicWithSection();
    section_ = sectiontest::MasterSection(*graphic_);
    ASSERT_NE(section_, nullptr);
    sectiontest::AddTwoLocationsOnALine(*section_);
    ASSERT_EQ(section_->SectionObjects()->Count(), 2);
  }

  TSClass_SectionObject* ByLocation(int16_t id) const { return section_->SectionObjects()->ReturnBrg(u"DEMO01", id); }
  TSClass_SectionScene* SceneOf(TSL_OType type) const {
    TSClass_SectionScenes* scenes = section_->SectionScenes();
    for (int i = 0; i < scenes->Count(); ++i)
      if (scenes->Scene(i)->SceneObjectType() == type) return scenes->Scene(i);
    return nullptr;
  }
  TSClass_GraphicElementar* ElementOf(int16_t id, const TSClass_SectionScene& scene) const {
    const TSClass_SectionObject* o = ByLocation(id);
    return o && o->ObjectFrame ? o->ObjectFrame->GroupObjects()->FindByName(uint16_t(scene.SceneObjectType()),
                                                                            scene.SceneElementNameIdent())
                               : nullptr;
  }

  StavixPtr<TSClass_Graphic> graphic_;
  TSClass_Section* section_ = nullptr;
};

// A log column drawn as a borehole stands with the middle of its borehole on
// the object's page x; a log drawn as a table starts there.
TEST_F(SectionPlacement, ALogColumnStandsWithItsBoreholeOnTheObject) {
  TSClass_SectionScene* scene = SceneOf(SLOT_EDinCol);
  ASSERT_NE(scene, nullptr);
  scene->SetOffsetX(30);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  for (TLogDrawType type : {TLogDrawType::dlogdt_table, TLogDrawType::dlogdt_Borhole}) {
    SCOPED_TRACE(int(type));
    for (int16_t id : {1, 2})
      dynamic_cast<TSClass_DrawLog*>(ElementOf(id, *scene))->LogParams()->LogGraphic()->SetDrawType(type);
    section_->SectionDimensionChanged(0);
    for (int16_t id : {1, 2}) {
      SCOPED_TRACE(id);
      auto* log = dynamic_cast<TSClass_DrawLog*>(ElementOf(id, *scene));
      ASSERT_NE(log, nullptr);
      const TSClass_GraphicBasic* b = log->Basic();
      const int32_t x = ByLocation(id)->PapX + 30;
      if (type == TLogDrawType::dlogdt_Borhole)
        EXPECT_EQ(b->XPos() + b->BasePX() + log->TRCBSWide / 2, x);
      else
        EXPECT_EQ(b->XPos(), x);
    }
  }
}

// The page's projection that the section sets matches its placed frames, for
// logs drawn as boreholes and as tables: the log's position point (the middle
// of its borehole, or its left edge) stands at the object's page x.
TEST_F(SectionPlacement, TheProjectionCheckAcceptsThePlacedLogs) {
  TSClass_SectionScene* scene = SceneOf(SLOT_EDinCol);
  ASSERT_NE(scene, nullptr);
  scene->SetOffsetX(0);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  for (TLogDrawType type : {TLogDrawType::dlogdt_Borhole, TLogDrawType::dlogdt_table}) {
    SCOPED_TRACE(int(type));
    for (int16_t id : {1, 2}) {
      auto* log = dynamic_cast<TSClass_DrawLog*>(ElementOf(id, *scene));
      ASSERT_NE(log, nullptr);
      log->LogParams()->LogGraphic()->SetDrawType(type);
    }
    section_->SectionDimensionChanged(0);
    // the frame's elevation comes from its log (the project has no layers
    // that would make it the frame's master)
    for (int16_t id : {1, 2}) ElementOf(id, *scene)->IsMaster = true;
    EXPECT_EQ(section_->SectionProjectionOK(), 0);
    // a log moved off its object is found
    ElementOf(1, *scene)->Basic()->SetXPos(ElementOf(1, *scene)->Basic()->XPos() + 10);
    EXPECT_EQ(section_->SectionProjectionOK(), 5);
  }
}

// A name text keeps its place when it is top-aligned and not rotated; a
// rotated top-aligned text ends at the object's top, and a text that is not
// top-aligned stands below the columns. Vertical texts then move by their
// width as they are centred or right-aligned, on top of the move the text
// makes itself when it measures its size (a vertical text anchored at its
// bottom or, at 270 degrees, at its top moves left by its width).
TEST_F(SectionPlacement, NameTextsStandAboveOrBelowTheColumnsByTheirAlignment) {
  TSClass_SectionScene* scene = SceneOf(SLOT_ESCText);
  ASSERT_NE(scene, nullptr);
  scene->SetOffsetX(0);
  scene->SetOffsetY(-50);
  struct Case {
    const char* name;
    uint16_t angle, align;
    int above;         // 1 above the top, 0 at the top, -1 below the columns
    int widths, halves;  // the page x: the object's x plus so many widths and half widths
  } const cases[] = {
      {"top left, level", 0, 0, 0, 0, 0},
      {"top centred, vertical", 900, 6, 1, 0, -1},
      {"top right, vertical at 270", 2700, 2, 1, -2, 0},
      {"top left, oblique", 450, 0, 1, 0, 0},
      {"bottom left, level", 0, 8, -1, 0, 0},
      {"bottom centred, vertical", 900, 14, -1, -1, 1},
      {"bottom right, vertical", 900, 10, -1, 0, 0},
  };
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  auto* text = ElementOf(1, *scene);
  ASSERT_NE(text, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text->GetFont()->SetFontAngle(c.angle);
    text->GetFont()->SetTextAlign(c.align);
    section_->SectionDimensionChanged(0);
    const TSClass_SectionObject* o = ByLocation(1);
    const TSClass_GraphicBasic* b = text->Basic();
    ASSERT_GT(b->XWide(), 1);
    const int32_t y = o->PapY - 50;
    EXPECT_EQ(b->YPos(), c.above == 1 ? y - b->YWide() : c.above == 0 ? y : y + o->PapYWide);
    EXPECT_EQ(b->XPos(), o->PapX + c.widths * b->XWide() + c.halves * (b->XWide() / 2));
  }
  // a rich text keeps the width its scene gives it
  text->GetFont()->SetFontAngle(0);
  text->GetFont()->SetTextAlign(0);
  text->As<TSClass_DrawText>()->TextO()->TextParams()->SetAsRTF(true);
  scene->SetUserWide(600);
  section_->SectionDimensionChanged(0);
  EXPECT_EQ(text->Basic()->XWide(), text->GetSceneWide(600));
}

}  // namespace
}  // namespace stavix
