// Layer texts of a ground description: the layers and sub-layers of its
// borehole fill a work record of the borehole's layer structure, and the
// macro and its sub-layer blocks are translated against it.
#include <memory>

#include "LayerDataFixture.h"
#include "UGLTestFolder.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix::laytest {
namespace {

class LayerTextsGround : public LayerDataFixture {
 protected:
  void SetUp() override {
    LayerDataFixture::SetUp();
    folder_ = std::make_unique<ugltest::TUGLTestFolder>("ugltexts");
    AddUGLGroundDescriptionClasses();
    CreateUGLConfigs();
    auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    auto* st = conf->UGL_Conf_Standards()->AddStandard(1, u"Std");
    st->UGL_Conf_Properties()->AddProperty(7, u"Remark");
    st->UGL_Conf_GroundTypes()->AddGroundType(5, u"Clay", u"Clay")->UGL_Conf_PropertyLinks()->AddLink(7);
    conf->SaveStavixClassToFile(ToUtf8(folder_->SysLib + u"LAYGD.UGL"));
    UGLConfigs()->CheckLoadUGL(folder_->SysLib, u"LAYGD");
  }
  void TearDown() override {
    LayerDataFixture::TearDown();
    FreeUGLConfigs();
    folder_.reset();
  }
  std::unique_ptr<ugltest::TUGLTestFolder> folder_;
};

TEST_F(LayerTextsGround, LayersAndSubLayersFillTheWorkRecord) {
  MakeTyped(u"GDTYPE", {{u"GDLAYERS", u"LOCDEPTN", 2, {}, false, true}});
  TSClass_Table* table = object_->TABLES_TableNeeded(u"GDLAYERS");
  ASSERT_NE(table, nullptr);
  auto* gd = dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(table->TableClassData());
  ASSERT_NE(gd, nullptr);
  TSClass_UGL_Borehole* b = gd->UGL_Boreholes()->AddBorehole();
  b->FSampleGD_Config_Descriptor = u"LAYGD";
  b->SetStandardGUID(1);
  TSClass_UGL_Layer* first = b->LayerData()->UGL_Layers()->AddLayer(2.0);
  first->SetDescription(u"topsoil");
  first->SetGroundUnit(u"U1");
  TSClass_UGL_Layer* second = b->LayerData()->UGL_Layers()->AddLayer(5.0);
  second->SetDescription(u"clay");
  TSClass_UGL_SubLayer* sub = second->UGL_SubLayers()->AddSubLayer();
  sub->SetTop(3.0);
  sub->SetTopDefined(true);
  sub->SetBottom(4.0);
  sub->SetBottomDefined(true);
  sub->SetDescription(u"sand band");

  const String macro = u"$GEOLDESC$ $GROUNDUNIT$\u00A7+$GEOLDESC$\u00A7";
  TSVO_LayerTexts texts;
  object_->LAYERS_CalculateMacro(nullptr, u"GDLAYERS", 0, 0, 0, true, 0, macro, 1, texts, nullptr);
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_EQ(texts[0].TheText, u"topsoil U1");
  EXPECT_EQ(texts[0].LG, 2);
  EXPECT_EQ(texts[0].LayerRecord, nullptr);
  EXPECT_EQ(texts[1].TheText, u"clay +sand band");

  TSVO_LayerTexts main;
  TSVO_SubLayerTexts subs;
  object_->LAYERS_CalculateMacro(nullptr, u"GDLAYERS", 0, 3.5, 6, false, 0, macro, 1, main, &subs);
  ASSERT_EQ(main.Count(), 1);  // the window holds the second layer only
  EXPECT_EQ(main[0].TheText, u"clay ");
  ASSERT_EQ(subs.Count(), 1);
  EXPECT_EQ(subs[0].TheText, u"+sand band");
  EXPECT_EQ(subs[0].HG, 3);
  EXPECT_EQ(subs[0].LG, 4);
  EXPECT_EQ(object_->LAYERS_GetDefaultMacro(u"GDLAYERS", 0, TWB_WhatText::DIN), TSClass_UGL_LayerData::GetDefaultMacro());
}

}  // namespace
}  // namespace stavix::laytest
