// The depth scales of a section: a scale whose scene follows the section's
// height takes the section's elevation range, highest first, into its
// scene and into the element of the object's frame; one that does not
// keeps its own range.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "SectionTestSupport.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionScenes.h"

namespace stavix {
namespace {

class SectionDepthScales : public frametest::FrameRegistryFixture {
 protected:
  void SetUp() override {
    FrameRegistryFixture::SetUp();
    sectiontest::RegisterSectionClasses();
    SaveLocation(1, u"50", u"West");
    SaveLocation(2, u"53.5", u"East");
    graphic_ = sectiontest::NewGraphicWithSection();
    section_ = sectiontest::MasterSection(*graphic_);
    ASSERT_NE(section_, nullptr);
    sectiontest::AddTwoLocationsOnALine(*section_);
    ASSERT_EQ(section_->SectionObjects()->Count(), 2);
    for (int i = 0; i < section_->SectionObjects()->Count(); ++i) {
      TSClass_SectionObject* o = section_->SectionObjects()->Object(i);
      if (o->PositionType() == spt_none && section_->CheckBrgVertical(*o)) o->SetPositionType(spt_projection);
    }
  }
  // The depth scale of the scene in the frame of the location.
  TSClass_DrawDepthScale* ScaleOf(int16_t location, uint8_t sceneID) const {
    TSClass_SectionObject* o = section_->SectionObjects()->ReturnBrg(u"DEMO01", location);
    if (!o || !o->ObjectFrame) return nullptr;
    TSClass_GraphicElementar* e =
        o->ObjectFrame->GroupObjects()->FindByName(SLOT_EMSkala, IntToStr(int64_t(sceneID)));
    return dynamic_cast<TSClass_DrawDepthScale*>(e);
  }
  TSClass_DepthScale* Template(uint8_t sceneID) const {
    return section_->SectionScenes()->FindSceneByID(sceneID)->SceneObject()->As<TSClass_DepthScale>();
  }

  StavixPtr<TSClass_Graphic> graphic_;
  TSClass_Section* section_ = nullptr;
};

TEST_F(SectionDepthScales, TheScalesTakeTheSectionsElevationRange) {
  // scene 3 is the scale left of the left-most object, scene 4 right of the right-most
  Template(4)->Axis()->SetCrossSectionHeight(false);
  Template(4)->Axis()->SetRangeFrom(7);
  Template(4)->Axis()->SetRangeTo(3);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  ASSERT_GT(section_->MaxNN, section_->MinNN);
  EXPECT_DOUBLE_EQ(section_->MaxNN, 53.5);

  TSClass_DrawDepthScale* left = ScaleOf(1, 3);
  ASSERT_NE(left, nullptr);
  const TSClass_DepthScaleAxis* axis = left->DrawParam()->Axis();
  EXPECT_TRUE(axis->UserRange());
  EXPECT_EQ(axis->Direction(), TDepthScaleDirection::dsc_absolute);
  EXPECT_DOUBLE_EQ(axis->RangeFrom(), section_->MaxNN);
  EXPECT_DOUBLE_EQ(axis->RangeTo(), section_->MinNN);
  EXPECT_DOUBLE_EQ(Template(3)->Axis()->RangeFrom(), section_->MaxNN);
  EXPECT_EQ(left->DrawParam()->Text()->TickOrientation(), TDepthScaleTickOrientation::dsto_left);

  TSClass_DrawDepthScale* right = ScaleOf(2, 4);
  ASSERT_NE(right, nullptr);
  EXPECT_DOUBLE_EQ(right->DrawParam()->Axis()->RangeFrom(), 7);
  EXPECT_DOUBLE_EQ(right->DrawParam()->Axis()->RangeTo(), 3);
  EXPECT_EQ(right->DrawParam()->Text()->TickOrientation(), TDepthScaleTickOrientation::dsto_right);
}

}  // namespace
}  // namespace stavix
