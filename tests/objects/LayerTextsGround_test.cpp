// Layer texts of a ground description: the layers and sub-layers of its
// borehole fill a work record of the borehole's layer structure, and the
// macro and its sub-layer blocks are translated against it.
#include <memory>
#include <stdexcept>
#include <vector>

#include "LayerDataFixture.h"
#include "UGLTestFolder.h"
#include "dictionaries/StavixSelections.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObjectServices.h"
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
    // a special style: "to" and the base of a main layer, "sub" for a sub-layer
    auto* style = st->UGL_Conf_ExtendedTransStyleSheets()->AddStyle(u"Short", u"SHORTDESC");
    const String head =
        u"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        u"<xsl:output method=\"text\" encoding=\"UTF-8\"/>";
    style->MainLayerXSL()->SetContent(head + u"<xsl:template match=\"/MAINLAYER\">to <xsl:value-of "
                                             u"select=\"@To\"/></xsl:template></xsl:stylesheet>");
    style->SubLayerXSL()->SetContent(head + u"<xsl:template match=\"/SUBLAYER\">sub</xsl:template></xsl:stylesheet>");
    conf->SaveStavixClassToFile(ToUtf8(folder_->SysLib + u"LAYGD.UGL"));
    UGLConfigs()->CheckLoadUGL(folder_->SysLib, u"LAYGD");
  }
  void TearDown() override {
    LayerDataFixture::TearDown();
    FreeUGLConfigs();
    folder_.reset();
  }
  // A ground description of two layers (0-2 topsoil of unit U1, 2-5 clay
  // with a sand band 3-4) in the table GDLAYERS of a new object.
  TSClass_UGL_Borehole& GroundDescription(const char16_t* typeName = u"GDTYPE") {
    MakeTyped(typeName, {{u"GDLAYERS", u"LOCDEPTN", 2, {}, false, true}});
    TSClass_Table* table = object_->TABLES_TableNeeded(u"GDLAYERS");
    auto* gd = table ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(table->TableClassData()) : nullptr;
    if (!gd) throw std::runtime_error("no ground description");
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
    return *b;
  }
  std::unique_ptr<ugltest::TUGLTestFolder> folder_;
};

TEST_F(LayerTextsGround, LayersAndSubLayersFillTheWorkRecord) {
  GroundDescription();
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

TEST_F(LayerTextsGround, SpecialStylesNamedInTheMacroAreGenerated) {
  GroundDescription();
  TSVO_LayerTexts texts;
  object_->LAYERS_CalculateMacro(nullptr, u"GDLAYERS", 0, 0, 0, true, 0, u"$SHORTDESC$\u00A7/$shortdesc$\u00A7", 1,
                                 texts, nullptr);
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_EQ(texts[0].TheText.substr(0, 4), u"to 2");
  EXPECT_EQ(texts[1].TheText.substr(0, 4), u"to 5");
  EXPECT_NE(texts[1].TheText.find(u"/sub"), String::npos) << ToUtf8(texts[1].TheText);
}

// A style field is reached by its name in every form of a field macro: with
// texts in brackets before or after it and in any case of letters.
TEST_F(LayerTextsGround, SpecialStylesAreFoundInEveryFormOfTheMacro) {
  GroundDescription();
  struct Case {
    const char16_t *Macro, *First;
  } cases[] = {
      {u"$GEOLDESC$$[, ]SHORTDESC$", u"topsoil, to 2"},
      {u"$GEOLDESC$$[ (]SHORTDESC[)]$", u"topsoil (to 2"},
      {u"$[= ]shortdesc$", u"= to 2"},
      {u"$SHORTDESC[ m]$", u"to 2"},
  };
  for (const Case& c : cases) {
    TSVO_LayerTexts texts;
    object_->LAYERS_CalculateMacro(nullptr, u"GDLAYERS", 0, 0, 0, true, 0, c.Macro, 1, texts, nullptr);
    ASSERT_EQ(texts.Count(), 2) << ToUtf8(c.Macro);
    EXPECT_EQ(texts[0].TheText.substr(0, String(c.First).size()), c.First) << ToUtf8(c.Macro);
    EXPECT_EQ(texts[0].TheText.find(u"SHORTDESC"), String::npos) << ToUtf8(texts[0].TheText);
  }
  // a qualified name or a longer name is another field
  TSVO_LayerTexts texts;
  object_->LAYERS_CalculateMacro(nullptr, u"GDLAYERS", 0, 0, 0, true, 0, u"$SHORTDESCX$", 1, texts, nullptr);
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_EQ(texts[0].TheText, u"$SHORTDESCX$");
}

TEST_F(LayerTextsGround, RuntimeTextsOfTheDescriptionsReachTheMacro) {
  TSClass_UGL_Borehole& b = GroundDescription();
  TSClass_ObjectTypeVars* vars = object_->ObjectTypeDefinitions()->FindObjectTypeVars(u"GDTYPE");
  ASSERT_NE(vars, nullptr);
  vars->AddVar(u"AGSNAME", u"AGS name", 1, u"36");
  TSClass_UGL_Layers& layers = *b.LayerData()->UGL_Layers();
  layers.Item(0)->UGL_Description()->AGSRuntime1 = u"L1";
  layers.Item(1)->UGL_SubLayers()->Item(0)->UGL_Description()->AGSRuntime1 = u"S1";
  TSVO_LayerTexts texts;
  object_->LAYERS_CalculateMacro(nullptr, u"GDLAYERS", 0, 0, 0, true, 0, u"$%AGSNAME$\u00A7:$%AGSNAME$\u00A7", 1,
                                 texts, nullptr);
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_EQ(texts[0].TheText, u"L1");
  EXPECT_EQ(texts[1].TheText, u":S1");
}

TEST_F(LayerTextsGround, PreviewScalesTheLayerAndItsSubLayers) {
  TSClass_UGL_Borehole& source = GroundDescription();
  StavixPtr<TSClass_StavixObject> sourceObject = std::move(object_);
  auto otd = std::move(otd_);
  MakeTyped(u"GDTYPE", {{u"GDLAYERS", u"LOCDEPTN", 2, {}, false, true}});
  object_->LAYERS_LayerPreview_Change(*sourceObject, u"GDLAYERS", u"GDLAYERS", source.LayerData()->UGL_Layers(), 1);
  auto* b = dynamic_cast<TSClass_UGL_Borehole*>(object_->TABLES_FindLayerDataClass(u"GDLAYERS"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->StandardGUID(), 1);
  const TSClass_UGL_Layers& layers = *b->LayerData()->UGL_Layers();
  ASSERT_EQ(layers.Count(), 1);
  EXPECT_EQ(layers.Item(0)->Bottom(), 2.0);
  EXPECT_EQ(layers.Item(0)->Description(), u"clay");
  const TSClass_UGL_SubLayer& sub = *layers.Item(0)->UGL_SubLayers()->Item(0);
  EXPECT_DOUBLE_EQ(sub.Top(), 2.0 / 3);  // (3 - 2) * 2 / 3
  EXPECT_DOUBLE_EQ(sub.Bottom(), 4.0 / 3);
  object_.reset();
  sourceObject.reset();
}

TEST_F(LayerTextsGround, GroundUnitsOfDataDepths) {
  GroundDescription();
  auto data = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* f : {u"DEPTH", u"VALUE", u"UNIT"}) data->FieldDefs()->AddField(f, u"C", 20, 0);
  for (const char16_t* depth : {u"1", u"1.5", u"3"}) data->AppendRecord()->SetValue(0, depth);
  auto depths = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* f : {u"TOP", u"BOTTOM", u"UNIT"}) depths->FieldDefs()->AddField(f, u"C", 20, 0);
  object_->LAYERS_AddGroundUnitData(*data, *depths, u"$GDLAYERS.GROUNDUNIT$");
  EXPECT_EQ(data->GetRecord(0)->GetValue(2), u"U1");
  EXPECT_EQ(data->GetRecord(1)->GetValue(2), u"U1");
  EXPECT_EQ(data->GetRecord(2)->GetValue(2), u"");
  // the layers of a unit are listed the first time it occurs
  ASSERT_EQ(depths->RecordCount(), 1);
  EXPECT_EQ(depths->GetRecord(0)->GetValue(1), u"2");
  EXPECT_EQ(depths->GetRecord(0)->GetValue(2), u"U1");
  // a macro without a table names none
  auto none = TS_Stavix::CreateRoot<TSClass_Table>();
  object_->LAYERS_AddGroundUnitData(*data, *none, u"$GROUNDUNIT$");
  EXPECT_EQ(none->RecordCount(), 0);
}

// Search and replace by "descriptor:description type" reaches the borehole
// of that description type in the object's own ground-description table,
// also when the definitions list another type's ground description first.
TEST_F(LayerTextsGround, SearchAndReplaceFindsTheOwnGroundDescription) {
  TSClass_UGL_Borehole& b = GroundDescription();
  b.SetDescriptionTypeMacro(u"FLD");
  TSClass_TableStructures& all = *object_->ObjectTypeDefinitions()->TableStructures();
  auto* foreign =
      static_cast<TSClass_TableStructure*>(all.AddClassCopyToCollection(*object_->TABLES_FindStructure(u"GDLAYERS")));
  foreign->Description()->SetTab_Desc(u"OTHERGD");
  foreign->ObjectTypeStructureChecked = true;
  all.MoveItem(all.Count() - 1, 0);
  bool readOnly = true;
  EXPECT_EQ(object_->TABLES_SearchAndReplace(u"GDLAYERS:FLD", u"GEOLDESC", u"clay", u"loam", readOnly, false), 1);
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(b.LayerData()->UGL_Layers()->Item(1)->Description(), u"loam");
}

TEST_F(LayerTextsGround, AGroundTypeShowsItsDescriptionTemplate) {
  TSClass_UGL_Borehole& b = GroundDescription();
  TSClass_UGL_Conf_GroundType* clay =
      UGLConfigs()->FindUGL(u"LAYGD")->UGL_Conf_Standards()->Item(0)->UGL_Conf_GroundTypes()->FindGroundType(5);
  ASSERT_NE(clay, nullptr);
  TSClass_UGL_GroundType* g = b.LayerData()->UGL_Layers()->Item(1)->UGL_Description()->MainGroundType();
  g->SetGroundTypeGUID(5);
  g->PrepareNeededProperties(5, true);
  g->SetPropertyValue(7, u"stones");
  // Without a template: the name.
  EXPECT_EQ(g->CreateClassNameDescriptionRecord(nullptr), u"Clay");
  // The template is translated against the ground type's properties, or
  // against the record given.
  clay->SetClassNameDescriptionMacro(u"Clay with $7$");
  EXPECT_EQ(g->CreateClassNameDescriptionRecord(nullptr), u"Clay with stones");
  StavixPtr<TSClass_TableStructure> structure;
  StavixPtr<TSClass_Record> record;
  ASSERT_TRUE(g->CreateStructureAndRuntimeRecord(structure, record));
  const int field = structure->FieldDefs()->FindFieldIndex(u"7");
  ASSERT_GE(field, 0);
  record->SetValue(field, u"gravel");
  EXPECT_EQ(g->CreateClassNameDescriptionRecord(record.get()), u"Clay with gravel");
  // A template that gives nothing falls back to the name.
  clay->SetClassNameDescriptionMacro(u"$7$");
  g->SetPropertyValue(7, u"");
  EXPECT_EQ(g->CreateClassNameDescriptionRecord(nullptr), u"Clay");
  // No configuration ground type: no text.
  g->SetGroundTypeGUID(99);
  EXPECT_EQ(g->CreateClassNameDescriptionRecord(nullptr), u"");

  // The configuration ground types in use and wanted, with their links.
  g->SetGroundTypeGUID(5);
  TSClass_UGL_Conf_GroundType* current = nullptr;
  TSClass_UGL_Conf_GroundType* next = nullptr;
  std::vector<uint16_t> newGuids{1}, currentGuids;
  g->GetActAndNewConfGroundType(99, current, &newGuids, &currentGuids, next);
  EXPECT_EQ(current, clay);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(currentGuids, std::vector<uint16_t>{7});
  EXPECT_TRUE(newGuids.empty());
  g->GetActAndNewConfGroundType(5, current, nullptr, nullptr, next);
  EXPECT_EQ(next, clay);
  EXPECT_EQ(g->UGL_Conf_GroundTypes(), clay->ParentStavix);
}

// A depth selector on the ground-description table tests the borehole's main
// layer at the depth by its top, base, description and ground unit.
class GroundDepthSelection : public LayerTextsGround {
 protected:
  void SetUp() override {
    LayerTextsGround::SetUp();
    saved_ = StavixObjectServices();
    StavixObjectServices().ExpressionHolds = [](const TDepthSelectorInfo& sel, const TSClass_TableStructure& ts,
                                                const TSClass_Record& r) {
      return IsRecordConditionTrueDefault(sel.Expression, &r, ts.FieldDefs());
    };
  }
  void TearDown() override {
    StavixObjectServices() = saved_;
    LayerTextsGround::TearDown();
  }
  TStavixObjectServices saved_;
};

TEST_F(GroundDepthSelection, TheLayerAtTheDepthMeetsTheSelector) {
  GroundDescription();
  struct Case {
    const char16_t* Expression;
    double Depth;
    bool Passes;
  } const cases[] = {
      {u"$GEOLDESC$='clay'", 3.0, true},
      {u"$GEOLDESC$='clay'", 1.0, false},  // topsoil
      {u"$GEOLDESC$='clay'", 2.0, false},  // the base of the topsoil
      {u"$GROUNDUNIT$='U1'", 1.0, true},
      {u"$DEPTHFROM$=2", 4.5, true},
      {u"$GEOLDESC$='clay'", 6.0, false},  // below the last layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Expression) + " at " + std::to_string(c.Depth));
    const std::vector<TDepthSelectorInfo> selectors{{u"GDLAYERS", c.Expression}};
    StavixObjectServices().Selectors = [selectors](const TS_Stavix&) { return selectors; };
    ASSERT_TRUE(object_->LAYERS_HasDepthSelection(object_.get()));
    EXPECT_EQ(object_->LAYERS_CheckDepthSelection(object_.get(), c.Depth), c.Passes);
  }
}

// The layer pictures of a ground description: each ground type gives a sign
// through its coded property; a layer of several ground types is drawn as
// interbedding with one component a ground type.
class GroundLayerPictures : public LayerTextsGround {
 protected:
  void SetUp() override {
    LayerTextsGround::SetUp();
    TSClass_UGL_Conf_Standard* st = UGLConfigs()->FindUGL(u"LAYGD")->UGL_Conf_Standards()->Item(0);
    st->UGL_Conf_Properties()->AddProperty(8, u"Soil", u"LSOIL");
    st->UGL_Conf_GroundTypes()->FindGroundType(5)->UGL_Conf_PropertyLinks()->AddLink(8);
  }
  // The ground types of a description, each of the clay type with this soil.
  static void Soils(TSClass_UGL_Description& d, const std::vector<String>& soils) {
    TSClass_UGL_GroundTypes* types = d.UGL_GroundTypes();
    for (size_t i = 0; i < soils.size(); ++i) {
      TSClass_UGL_GroundType* g = int(i) < types->Count() ? types->Item(int(i)) : types->AddGroundType(5);
      g->SetGroundTypeGUID(5);
      g->PrepareNeededProperties(5, true);
      g->SetPropertyValue(8, soils[i]);
    }
  }
};

TEST_F(GroundLayerPictures, EachGroundTypeOfAnInterbeddedLayerIsAComponent) {
  TSClass_UGL_Borehole& b = GroundDescription();
  TSClass_UGL_Layers* layers = b.LayerData()->UGL_Layers();
  Soils(*layers->Item(0)->UGL_Description(), {u"S"});
  Soils(*layers->Item(1)->UGL_Description(), {u"S", u"G", u"C"});
  TSVO_LayerPics pics;
  pics.AutoRange = true;
  pics.ATRCDrv = 1;
  pics.MinInterPercent = 0;
  pics.MaxInterCount = 5;
  int32_t breakProz = 0;
  ASSERT_TRUE(object_->LAYERS_CalculateTablePictures(u"GDLAYERS", 1, pics, breakProz));
  EXPECT_EQ(breakProz, 73);
  ASSERT_EQ(pics.Count(), 2);
  // one ground type: a main layer with its sign and no components
  EXPECT_EQ(pics[0].DrawType, TSVO_LayerDrawType::svoldt_mainlayer);
  EXPECT_EQ(pics[0].FillSign.MainSignsC, 1);
  EXPECT_EQ(pics[0].FillSign.MainSigns[0].Index, 101);
  EXPECT_TRUE(!pics[0].SubPics || pics[0].SubPics->Count() == 0);
  // three: interbedding without its own sign, three components over the layer
  EXPECT_EQ(pics[1].DrawType, TSVO_LayerDrawType::svoldt_interbedding);
  EXPECT_EQ(pics[1].FillSign.MainSignsC, 0);
  ASSERT_TRUE(pics[1].SubPics);
  ASSERT_EQ(pics[1].SubPics->Count(), 3);
  const int32_t signs[] = {101, 102, 103};
  const char16_t* legends[] = {u"Sand", u"Gravel", u"Clay"};
  for (int i = 0; i < 3; ++i) {
    const TSVO_ComponentPic& c = (*pics[1].SubPics)[i];
    EXPECT_EQ(c.DrawType, TSVO_ComponentDrawType::svocdt_layer) << i;
    EXPECT_EQ(c.FillSign.MainSigns[0].Index, signs[i]) << i;
    EXPECT_EQ(c.LegendText, legends[i]) << i;
    EXPECT_EQ(c.HG, 2) << i;
    EXPECT_EQ(c.LG, 5) << i;
    EXPECT_EQ(c.Anteil, 33) << i;  // no shares: a third each
  }
  // a window below the first layer leaves the second, clipped
  TSVO_LayerPics window;
  window.AutoRange = false;
  window.Von = 3;
  window.Bis = 10;
  window.MaxInterCount = 5;
  ASSERT_TRUE(object_->LAYERS_CalculateTablePictures(u"GDLAYERS", 1, window, breakProz));
  ASSERT_EQ(window.Count(), 1);
  EXPECT_EQ(window[0].HG, 3);
  EXPECT_EQ(window[0].LG, 5);
}

TEST_F(GroundLayerPictures, PlottedSubLayersOfG1TypesBecomeComponents) {
  for (const char16_t* type : {u"G1BORLOG", u"GDTYPE"}) {
    SCOPED_TRACE(ToUtf8(type));
    TSClass_UGL_Borehole& b = GroundDescription(type);
    TSClass_UGL_Layer* clay = b.LayerData()->UGL_Layers()->Item(1);
    TSClass_UGL_SubLayer* band = clay->UGL_SubLayers()->Item(0);
    Soils(*band->UGL_Description(), {u"S"});
    band->SetPlotToGraphic(true);
    band->SetPVByte(8, 1);  // drawn transparent
    TSClass_UGL_SubLayer* lens = clay->UGL_SubLayers()->AddSubLayer();  // from the layer's top, not plotted
    Soils(*lens->UGL_Description(), {u"G"});
    TSVO_ComponentPics comps;
    comps.AutoRange = true;
    comps.ATRCDrv = 1;
    comps.MergeLevel = 1;
    const bool g1 = String(type) == u"G1BORLOG";
    EXPECT_EQ(object_->LAYERS_ComponentsG1(u"GDLAYERS", comps), g1);
    ASSERT_EQ(comps.Count(), g1 ? 1 : 0);
    if (!g1) continue;
    EXPECT_EQ(comps[0].HG, 3);
    EXPECT_EQ(comps[0].LG, 4);
    EXPECT_EQ(comps[0].FillSign.MainSigns[0].Index, 101);
    EXPECT_TRUE(comps[0].Transparent);
    lens->SetPlotToGraphic(true);
    TSVO_ComponentPics both;
    both.AutoRange = true;
    both.ATRCDrv = 1;
    both.MergeLevel = 1;
    ASSERT_TRUE(object_->LAYERS_ComponentsG1(u"GDLAYERS", both));
    ASSERT_EQ(both.Count(), 2);
    EXPECT_EQ(both[1].HG, 2);  // the calculated top: the layer's
    EXPECT_EQ(both[1].LG, 5);
    EXPECT_EQ(both[1].FillSign.MainSigns[0].Index, 102);
    EXPECT_FALSE(both[1].Transparent);
  }
}

}  // namespace
}  // namespace stavix::laytest
