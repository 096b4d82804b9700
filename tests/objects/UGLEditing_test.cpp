// Editing a ground description: the layer selection of a borehole by depth,
// layers a user adds to samples, and the clipboard (what may be pasted
// where, and what a paste changes).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UGLTestFolder.h"
#include "core/TS_OBJ.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"

namespace stavix {
namespace {

// Each test gets a fresh fixture: a temporary folder holding a configuration file, the
// configuration loaded from it, and one borehole bound to both by descriptor and standard number.
// The borehole finds its configuration by the name EDGD, so the tests can change the loaded
// standard, or the name, and see the borehole's answers change.
class UGLEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<ugltest::TUGLTestFolder>("ugledit");
    AddUGLGroundDescriptionClasses();
    AddUGLSampleClasses();
    CreateUGLConfigs();
    // one standard with the ground types 5 "Clay" and 6 "Sand"
    auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    auto* standard = conf->UGL_Conf_Standards()->AddStandard(1, u"Std");
    // Property 7 is added before the ground types because each of them links to it by that number.
    standard->UGL_Conf_Properties()->AddProperty(7, u"Remark");
    // The explicit pair type on the first element lets the compiler deduce the type of the whole
    // list; the second element is converted to it.
    for (auto [guid, name] : {std::pair<uint16_t, const char16_t*>{5, u"Clay"}, {6, u"Sand"}})
      standard->UGL_Conf_GroundTypes()->AddGroundType(guid, name, name)->UGL_Conf_PropertyLinks()->AddLink(7);
    // The tests work on the standard as read back from this file, not on conf, which ends with
    // SetUp. The file must therefore be complete before the load below.
    conf->SaveStavixClassToFile(ToUtf8(folder_->SysLib + u"EDGD.UGL"));
    UGLConfigs()->DeleteUGL(u"EDGD");
    UGLConfigs()->CheckLoadUGL(folder_->SysLib, u"EDGD");
    // A fatal failure here keeps the test body from running, but TearDown still runs and then
    // finds gd_ empty.
    ASSERT_NE(UGLConfigs()->FindUGL(u"EDGD"), nullptr);

    gd_ = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
    borehole_ = gd_->UGL_Boreholes()->AddBorehole();
    borehole_->FSampleGD_Config_Descriptor = u"EDGD";
    borehole_->SetStandardGUID(1);
  }
  void TearDown() override {
    // The borehole refers to the configuration and the configuration came from the folder, so they
    // are released in reverse order of their setup.
    gd_.reset();
    FreeUGLConfigs();
    folder_.reset();
  }

  // Only the bottom is given. A layer begins where the one before it ends, so callers add layers
  // from shallow to deep: bottoms 2.0 and 5.0 give the ranges 0 to 2 and 2 to 5.
  TSClass_UGL_Layer* AddLayer(double bottom, const String& description, const String& groundUnit) {
    TSClass_UGL_Layer* l = borehole_->LayerData()->UGL_Layers()->AddLayer(bottom);
    l->SetDescription(description);
    l->SetGroundUnit(groundUnit);
    return l;
  }
  // Top and bottom are depths in the borehole, while the layers inside a sample are measured from
  // the sample's top: a sample from 1.0 to 1.5 has layers down to 0.5.
  TSClass_UGL_Sample* AddSample(const String& invID, double top, double bottom) {
    auto* data = dynamic_cast<TSClass_UGL_SampleData*>(borehole_->SampleData());
    TSClass_UGL_Sample* sample = data->UGL_Samples()->AddSample(invID);
    sample->SampleTop = top;
    sample->SampleBottom = bottom;
    return sample;
  }
  static TSClass_UGL_Layers* LayersOf(TSClass_UGL_Sample* sample) {
    return dynamic_cast<TSClass_UGL_LayerData*>(sample->LayerData())->UGL_Layers();
  }
  // A layer appended to the sample the way an editor adds one for a user.
  static TSClass_UGL_Layer* UserAddsLayer(TSClass_UGL_Sample* sample) {
    // The bottom of 0 is provisional. The call that follows sets the real one from the sample's
    // length, and may also take over content from the sample before, so it has to come after the
    // layer is in its collection.
    TSClass_UGL_Layer* l = LayersOf(sample)->AddLayer(0);
    l->AfterNewUserCollectionItem();
    return l;
  }

  std::unique_ptr<ugltest::TUGLTestFolder> folder_;
  StavixPtr<TSClass_UGL_ObjectGroundDescription> gd_;
  // Points into the tree held by gd_, so it must not be used once the boreholes are freed.
  TSClass_UGL_Borehole* borehole_ = nullptr;
};

// The depth picks one layer and the condition is then tested on that layer alone. A bottom belongs
// to the layer above it, so 2.0 picks the sand and 5.0 still picks the clay, while 5.5 picks
// nothing and gives false.
TEST_F(UGLEditingTest, TheLayerAtADepthIsTestedByTheCondition) {
  AddLayer(2.0, u"sand, grey", u"U1");
  AddLayer(5.0, u"clay", u"U2");
  struct Case {
    const char16_t* Condition;
    double Depth;
    bool Expected;
  } const cases[] = {
      {u"$GEOLDESC$='clay'", 3.0, true},
      {u"$GEOLDESC$='clay'", 2.0, false},  // 2.0 is the bottom of the first layer
      {u"$GEOLDESC$ LIKE 'sand%'", 0.0, true},
      {u"$GROUNDUNIT$ LIKE 'U_'", 4.0, true},
      {u"$DEPTHFROM$>=2 AND $DEPTHTO$<=5", 5.0, true},
      {u"$DEPTHTO$=2", 1.0, true},
      {u"$GEOLDESC$='clay'", 5.5, false},  // below the last layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Condition) + " at " + std::to_string(c.Depth));
    EXPECT_EQ(borehole_->CalulateLayerSelection(c.Condition, c.Depth), c.Expected);
  }
  // without its configuration the borehole selects nothing
  borehole_->FSampleGD_Config_Descriptor = u"NOSUCH";
  // The same condition and depth gave true in the first case, so the false here comes from the
  // unknown configuration name alone.
  EXPECT_FALSE(borehole_->CalulateLayerSelection(u"$GEOLDESC$='clay'", 3.0));
}

// A style sheet whose text is the word given.
String ConstantSheet(const char* word) {
  // The template matches the document root and copies nothing from the input, so the result shows
  // only which sheet ran. The word goes into the markup unescaped and must be free of XML special
  // characters.
  return FromUtf8(std::string("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:output method=\"text\"/><xsl:template match=\"/\">") +
                  word + "</xsl:template></xsl:stylesheet>");
}

TEST_F(UGLEditingTest, TheDescriptionTypesStyleMakesTheTextAndSpecialStylesFillTheirFields) {
  // This is the loaded standard that the borehole uses, so sheets set here take effect in the
  // calls below.
  TSClass_UGL_Conf_Standard* standard = UGLConfigs()->FindUGL(u"EDGD")->UGL_Conf_Standards()->Item(0);
  standard->UGL_Conf_TransStyleSheets()->MainLayerXSL()->SetContent(ConstantSheet("default"));
  TSClass_UGL_Conf_ExtendedTransStyleSheets* styles = standard->UGL_Conf_ExtendedTransStyleSheets();
  styles->AddStyle(u"Short", u"SHORTDESC")->MainLayerXSL()->SetContent(ConstantSheet("short"));
  styles->AddStyle(u"Long", u"LONGDESC")->MainLayerXSL()->SetContent(ConstantSheet("long"));
  // the description type names its style in another letter case
  standard->UGL_Conf_DescriptionTypes()->AddDescriptionType(u"Field", u"shortdesc", u"FLD");
  TSClass_UGL_Layer* layer = AddLayer(2.0, u"old", u"U1");
  // No description type is set yet, so the main sheet of the standard runs and its text replaces
  // "old".
  borehole_->GenerateDescription(*layer);
  EXPECT_EQ(layer->Description(), u"default");
  // The macro FLD leads to the description type, its style name shortdesc to the style SHORTDESC,
  // and that style's sheet to the text "short".
  borehole_->SetDescriptionTypeMacro(u"FLD");
  borehole_->GenerateDescription(*layer);
  EXPECT_EQ(layer->Description(), u"short");

  // Only the styles the fields hold get their text.
  auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  fields->AddField(u"NAME", u"C", 20, 0);
  fields->AddField(u"LONGDESC", u"C", 254, 0);
  auto record = TS_Stavix::CreateRoot<TSClass_Record>();
  record->SetValue(0, u"name");
  // Styles are matched to fields by name. LONGDESC is field 1 and receives "long"; NAME has no
  // style and keeps its value; SHORTDESC has a style but no field, so its text goes nowhere.
  borehole_->TranslateSpecialStyles(*layer, *fields, *record);
  EXPECT_EQ(record->GetValue(0), u"name");
  EXPECT_EQ(record->GetValue(1), u"long");
}

// The new layer's bottom is the length of its sample, 1.5 - 1.0 = 0.5 for the first. Content is
// taken over only when the sample has no layer yet and an earlier sample has one.
TEST_F(UGLEditingTest, ALayerAUserAddsToASampleReachesItsBottom) {
  TSClass_UGL_Sample* first = AddSample(u"PRJ0010017SMP001", 1.0, 1.5);
  TSClass_UGL_Sample* second = AddSample(u"PRJ0010017SMP002", 3.0, 3.4);
  // the first sample has no sample before it: an empty layer down to its bottom
  TSClass_UGL_Layer* own = UserAddsLayer(first);
  EXPECT_DOUBLE_EQ(own->Bottom(), 0.5);
  EXPECT_TRUE(own->Description().empty());
  own->SetDescription(u"silt");
  own->UGL_Description()->MainGroundType()->SetGroundTypeGUID(6);

  // the first layer of the next sample continues the last one before it
  TSClass_UGL_Layer* continued = UserAddsLayer(second);
  EXPECT_EQ(continued->Description(), u"silt");
  EXPECT_EQ(continued->UGL_Description()->MainGroundType()->GroundTypeGUID(), 6);
  // The bottom comes from this sample's own length, not from the copied layer's 0.5. The tolerance
  // is needed because 3.4 - 3.0 is not exactly 0.4 in binary floating point.
  EXPECT_NEAR(continued->Bottom(), 0.4, 1e-12);
  EXPECT_NE(continued->UGL_LayerGUID(), own->UGL_LayerGUID()) << "the copy is a layer of its own";

  // a further layer of the sample takes nothing over
  TSClass_UGL_Layer* further = UserAddsLayer(second);
  EXPECT_TRUE(further->Description().empty());
  EXPECT_NEAR(further->Bottom(), 0.4, 1e-12);

  // a layer of the borehole keeps its depth
  TSClass_UGL_Layer* main = borehole_->LayerData()->UGL_Layers()->AddLayer(7.0);
  // The same call as for sample layers, but outside a sample there is no length to fit, so 7.0
  // stays.
  main->AfterNewUserCollectionItem();
  EXPECT_DOUBLE_EQ(main->Bottom(), 7.0);
}

TEST_F(UGLEditingTest, WhatTheClipboardMayPasteWhere) {
  TSClass_UGL_Sample* sample = AddSample(u"PRJ0010017SMP001", 1.0, 1.5);
  // A mask of the three options that let something in; one set bit is enough to count as
  // pasteable.
  const TClipInsertOptions paste =
      ClipOption(tclpo_PasteClass) | ClipOption(tclpo_ReplaceItems) | ClipOption(tclpo_AddItems);
  struct Case {
    const char* Name;
    const TS_Stavix* Target;
    const TS_ClassInfo* Clip;
    bool Pastes;
  } const cases[] = {
      {"a borehole onto a borehole", borehole_, &TSClass_UGL_Borehole::StaticClassInfo(), false},
      {"a sample onto a sample", sample, &TSClass_UGL_Sample::StaticClassInfo(), false},
      {"a sample into the samples", sample->ParentStavix, &TSClass_UGL_Sample::StaticClassInfo(), false},
      {"a layer onto a layer", borehole_->LayerData()->UGL_Layers()->AddLayer(1.0),
       &TSClass_UGL_Layer::StaticClassInfo(), true},
      {"a layer into the layers", borehole_->LayerData()->UGL_Layers(), &TSClass_UGL_Layer::StaticClassInfo(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTS_ClipboardInfo info;
    c.Target->GetClipboardInfo(c.Clip, info);
    EXPECT_EQ((info.ClipboardInfo & paste) != 0, c.Pastes);
    // Copying stays possible in each case, including those where pasting is refused.
    EXPECT_TRUE(info.ClipboardInfo & ClipOption(tclpo_CopyClass));
  }
  // the object ground description answers for its boreholes: one borehole
  // without description types, so there is no room for a pasted one
  for (const TS_ClassInfo* clip : {&TSClass_UGL_Borehole::StaticClassInfo(), &TSClass_UGL_Layer::StaticClassInfo()}) {
    // Both objects are asked the same question and only the agreement of their answers is checked,
    // not the options themselves.
    TTS_ClipboardInfo own, boreholes;
    gd_->GetClipboardInfo(clip, own);
    gd_->UGL_Boreholes()->GetClipboardInfo(clip, boreholes);
    EXPECT_EQ(own.ClipboardInfo, boreholes.ClipboardInfo);
    EXPECT_EQ(own.ItemClassName, boreholes.ItemClassName);
  }
  // This has to stay at the end, as borehole_ and the sample above belong to the collection being
  // emptied. With no borehole left, adding one is offered again.
  gd_->UGL_Boreholes()->FreeAll();
  TTS_ClipboardInfo empty;
  gd_->GetClipboardInfo(&TSClass_UGL_Borehole::StaticClassInfo(), empty);
  EXPECT_TRUE(empty.ClipboardInfo & ClipOption(tclpo_AddItems));
}

// A paste overwrites the target with the source's content, bottom included: the target goes from
// 4.0 to 2.0. Sub-layers come along in a borehole layer but are dropped in a sample layer.
TEST_F(UGLEditingTest, APastedLayerIsCopiedAndASampleLayerLosesItsSubLayers) {
  TSClass_UGL_Layer* source = AddLayer(2.0, u"gravel", u"U3");
  source->UGL_SubLayers()->AddSubLayer()->SetDescription(u"lens");
  TSClass_UGL_Layer* target = AddLayer(4.0, u"clay", u"U1");
  target->ExecutePasteFromClipboard(source, tclpo_PasteClass);
  EXPECT_EQ(target->Description(), u"gravel");
  EXPECT_DOUBLE_EQ(target->Bottom(), 2.0);
  EXPECT_EQ(target->UGL_SubLayers()->Count(), 1);

  TSClass_UGL_Sample* sample = AddSample(u"PRJ0010017SMP001", 1.0, 1.5);
  TSClass_UGL_Layer* sampleLayer = LayersOf(sample)->AddLayer(0.5);
  // The source is the same layer with its one sub-layer, so the count of 0 depends only on where
  // the target sits.
  sampleLayer->ExecutePasteFromClipboard(source, tclpo_PasteClass);
  EXPECT_EQ(sampleLayer->Description(), u"gravel");
  EXPECT_EQ(sampleLayer->UGL_SubLayers()->Count(), 0);
}

TEST_F(UGLEditingTest, APastedGroundTypeShowsItsOwnName) {
  TSClass_UGL_Layer* layer = AddLayer(2.0, u"", u"");
  TSClass_UGL_GroundType* clay = layer->UGL_Description()->MainGroundType();
  clay->SetGroundTypeGUID(5);
  // Reading the name before the paste matters: a name remembered from ground type 5 would still
  // show as "Clay" in the last check, even though the number had changed to 6.
  EXPECT_EQ(clay->ClassNameDescription(), u"Clay");
  TSClass_UGL_Layer* other = AddLayer(4.0, u"", u"");
  TSClass_UGL_GroundType* sand = other->UGL_Description()->MainGroundType();
  sand->SetGroundTypeGUID(6);
  clay->ExecutePasteFromClipboard(sand, tclpo_PasteClass);
  EXPECT_EQ(clay->GroundTypeGUID(), 6);
  EXPECT_EQ(clay->ClassNameDescription(), u"Sand");
}

}  // namespace
}  // namespace stavix
