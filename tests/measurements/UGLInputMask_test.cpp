// The input mask of a ground type: one page with a label and an edit per
// property offered in main or sub-layers, headings above given properties.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_String.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_Mask.h"
#include "measurements/UGLInputMask.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldValidate.h"
#include "objects/TS_UGLConfig.h"

namespace stavix {
namespace {

using RL = TResourceLanguage;

// Builds a small configuration: one standard with three properties and a ground type linked to
// them. The visibility flags make the main and the sub-layer mask differ: Soil is in both, Remark
// only in the main one, Colour only in the sub-layer one.
class UGLInputMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddMeasurementInputMaskClasses();
    AddUGLConfigClasses();
    RegisterUGLInputMaskBuilder();
    conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    auto* st = conf->UGL_Conf_Standards()->AddStandard(1, u"Std");
    // The German name differs from the English one so the tests can see that the label takes over
    // each language, not just one text for all.
    st->UGL_Conf_Properties()->AddProperty(3, u"Soil", u"SOIL")->Name_LocalizeStrings()->SetString(RL::sstr_german,
                                                                                                  u"Boden");
    // Unlike its two neighbours, this property is given no third argument. Its edit is then
    // expected without validation, while Soil gets a dictionary.
    st->UGL_Conf_Properties()->AddProperty(7, u"Remark");
    st->UGL_Conf_Properties()->AddProperty(12, u"Colour", u"COLOUR");
    gt = st->UGL_Conf_GroundTypes()->AddGroundType(5, u"Clay", u"CL");
    gt->UGL_Conf_PropertyLinks()->AddLink(3);
    gt->UGL_Conf_PropertyLinks()->AddLink(99);  // no such property: skipped
    gt->UGL_Conf_PropertyLinks()->AddLink(7)->SetSubVisible(false);
    gt->UGL_Conf_PropertyLinks()->AddLink(12)->SetMainVisible(false);
    // The heading is tied to property 12, not to a position. In the main mask, where Colour is not
    // offered, the heading is left out with it.
    auto* header = gt->MaskHeaders()->AddHeader(12);
    auto* label = static_cast<TSClass_MaskItem_Label*>(header->MaskItem_Label());
    label->LabelLocalizeStrings()->SetString(RL::sstr_english, u"Appearance");
  }

  // Lists the items of the first page in order. The pointers still belong to the mask, so the mask
  // must outlive the vector, and it must have at least one page.
  static std::vector<TS_Stavix*> ItemsOf(const TSClass_Mask& mask) {
    std::vector<TS_Stavix*> items;
    const TSClass_MaskItems* list = mask.MaskPages()->Page(0)->MaskItems();
    for (int i = 0; i < list->Count(); ++i) items.push_back(list->Item(i));
    return items;
  }

  StavixPtr<TSClass_UGL_Conf> conf;
  // Owned by the configuration above and valid only as long as that lives.
  TSClass_UGL_Conf_GroundType* gt = nullptr;
};

TEST_F(UGLInputMaskTest, MainLayerMaskHoldsTheOfferedPropertiesInLinkOrder) {
  // The first argument chooses sub-layers (true) or the main layer (false); the second is the
  // width of the labels.
  StavixPtr<TS_Stavix> built = gt->MaskNeeded(false, 100);
  ASSERT_NE(built, nullptr);
  auto* mask = built->As<TSClass_Mask>();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->Descriptor(), u"$_UGLRT");
  EXPECT_EQ(mask->Name(), u"Clay");
  EXPECT_EQ(mask->CaptionLocalizeStrings()->GetString(RL::sstr_english), u"Clay");
  ASSERT_EQ(mask->MaskPages()->Count(), 1);
  EXPECT_EQ(mask->MaskPages()->Page(0)->CaptionLocalizeStrings()->GetString(RL::sstr_english), u"Properties");
  const auto items = ItemsOf(*mask);
  ASSERT_EQ(items.size(), 4u);  // Soil and Remark: a label and an edit each
  auto* soil = items[0]->As<TSClass_MaskItem_Label>();
  ASSERT_NE(soil, nullptr);
  EXPECT_EQ(soil->LabelLocalizeStrings()->GetString(RL::sstr_english), u"Soil");
  EXPECT_EQ(soil->LabelLocalizeStrings()->GetString(RL::sstr_german), u"Boden");
  auto* soilEdit = items[1]->As<TSClass_MaskItem_Edit>();
  ASSERT_NE(soilEdit, nullptr);
  // The edit is bound to its property by the property's number written as text, not by its name.
  EXPECT_EQ(soilEdit->FieldName(), u"3");
  EXPECT_TRUE(soilEdit->Enabled());
  EXPECT_EQ(soilEdit->ValidationType(), TVAL_VType::VDictV);
  EXPECT_EQ(soilEdit->EditValidDictionary()->DictionaryInputType(), TVAL_InpFldType::TVQC_Multi);
  auto* remarkEdit = items[3]->As<TSClass_MaskItem_Edit>();
  ASSERT_NE(remarkEdit, nullptr);
  EXPECT_EQ(remarkEdit->ValidationType(), TVAL_VType::VNoV);
  struct Box {
    int left, top, width, height;
  };
  // Rows start at 10 and are 25 apart, 20 for the item and 5 of space. The edit stands 10 to the
  // right of the label: 10 + 100 + 10 = 120.
  const std::vector<Box> boxes = {{10, 10, 100, 20}, {120, 10, 200, 20}, {10, 35, 100, 20}, {120, 35, 200, 20}};
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto* pos = static_cast<TSClass_MaskItem_Basic*>(items[i])->Position();
    EXPECT_EQ(pos->Left(), boxes[i].left) << i;
    EXPECT_EQ(pos->Top(), boxes[i].top) << i;
    EXPECT_EQ(pos->Width(), boxes[i].width) << i;
    EXPECT_EQ(pos->Height(), boxes[i].height) << i;
  }
  // The right edge of the edits, 120 + 200 = 320, plus 20.
  EXPECT_EQ(mask->Width(), 340);
  // Two rows of 25 plus a fixed 40, which gives 90.
  EXPECT_EQ(mask->Height(), 2 * 25 + 40);
}

TEST_F(UGLInputMaskTest, SubLayerMaskPutsTheHeadingAboveItsProperty) {
  StavixPtr<TS_Stavix> built = gt->MaskNeeded(true, 80);
  auto* mask = built->As<TSClass_Mask>();
  const auto items = ItemsOf(*mask);
  ASSERT_EQ(items.size(), 5u);  // Soil (label, edit), heading, Colour (label, edit)
  auto* heading = items[2]->As<TSClass_MaskItem_Label>();
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(heading->IsGroundDescriptionHeader);
  EXPECT_EQ(heading->LabelLocalizeStrings()->GetString(RL::sstr_english), u"Appearance");
  EXPECT_EQ(heading->Position()->Top(), 35);
  // The heading spans label and edit together: the label width of 80, the gap of 10 and the edit
  // width of 200.
  EXPECT_EQ(heading->Position()->Width(), 80 + 210);
  auto* colour = items[3]->As<TSClass_MaskItem_Label>();
  // The heading takes a full row of its own, so Colour moves from 35 to 60, and the height below
  // counts three rows.
  EXPECT_EQ(colour->Position()->Top(), 60);
  EXPECT_EQ(mask->Height(), 3 * 25 + 40);
}

TEST_F(UGLInputMaskTest, NoOfferedPropertyGivesOneEmptyPage) {
  // Hides the remaining links for sub-layers, so that no property is offered there.
  for (int i = 0; i < gt->UGL_Conf_PropertyLinks()->Count(); ++i) gt->UGL_Conf_PropertyLinks()->Item(i)->SetSubVisible(false);
  StavixPtr<TS_Stavix> built = gt->MaskNeeded(true, 100);
  auto* mask = built->As<TSClass_Mask>();
  ASSERT_EQ(mask->MaskPages()->Count(), 1);
  EXPECT_TRUE(ItemsOf(*mask).empty());
  EXPECT_EQ(mask->Height(), 40);
  // The width follows from the label width alone and stays the same without items, while the
  // height shrinks to the fixed 40.
  EXPECT_EQ(mask->Width(), 340);
}

}  // namespace
}  // namespace stavix
