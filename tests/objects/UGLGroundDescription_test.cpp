// The object ground description: boreholes and their standard, layers and
// sub-layers, validation, the layer XML and its texts, the layer table made
// from the layers, and the stored form.
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "GroundDescPrint.h"
#include "UGLTestFolder.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Writes one line of plain text per main layer: the ground types joined by "with", each followed
// by its property values after commas, then the depths and the unit. A Sand layer interbedded with
// soft Clay from 1.25 to 4.00 reads "Sand with Clay, soft (1.25-4.00 m)". The blank before the
// unit sits in xsl:text because a stylesheet drops text nodes that hold nothing but white space.
const char* kMainSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/MAINLAYER\">"
    "<xsl:for-each select=\"INTERBEDDING/GROUNDTYPE\"><xsl:if test=\"position() &gt; 1\"> with </xsl:if>"
    "<xsl:value-of select=\"@Name\"/><xsl:for-each select=\"PROPERTY/CONTENT\">, <xsl:value-of "
    "select=\"@Value\"/></xsl:for-each></xsl:for-each> (<xsl:value-of select=\"@From\"/>-<xsl:value-of "
    "select=\"@To\"/><xsl:text> </xsl:text><xsl:value-of select=\"@Unit\"/>)</xsl:template></xsl:stylesheet>";
// The form depends on whether the At attribute exists, not on its value. In the other branch a
// missing From gives empty text, so a sub-layer with just a bottom of 3.50 reads "-3.50: Clay". In
// XSLT 1.0 value-of takes the first node of a set, so of several ground types the first one is
// named.
const char* kSubSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/SUBLAYER\">"
    "<xsl:choose><xsl:when test=\"@At\">at <xsl:value-of select=\"@At\"/></xsl:when>"
    "<xsl:otherwise><xsl:value-of select=\"@From\"/>-<xsl:value-of select=\"@To\"/></xsl:otherwise></xsl:choose>: "
    "<xsl:value-of select=\"INTERBEDDING/GROUNDTYPE/@Name\"/></xsl:template></xsl:stylesheet>";

// Runs a shell command and returns what it writes to standard output; error output is included if
// the command itself redirects it. The status is the wait status from pclose, so 0 means a normal
// exit with code 0. When popen fails the status is left untouched, which is why a caller presets
// it to a value other than 0.
std::string RunTool(const std::string& cmd, int* status = nullptr) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The pipe is read to its end before this call waits for the process, so the tool cannot block
    // on a full pipe.
    const int rc = ::pclose(p);
    if (status) *status = rc;
  }
  return out;
}

// Shared ground for the tests: a temporary folder, the global set of configurations, and one
// ground description in gd_. A test first calls LoadConf, which puts the configuration LAYGD into
// UGLConfigs(), then NewBorehole, whose borehole refers to it by name, then AddLayer. The helpers
// hand out plain pointers into gd_, so they last no longer than that object.
class UGLGroundDescriptionTest : public ::testing::Test {
 protected:
  // The folder comes first because dir_ and syslib_ are read from it. The configuration set is
  // created empty here; LoadConf fills it.
  void SetUp() override {
    folder_ = std::make_unique<ugltest::TUGLTestFolder>("uglgd");
    AddUGLGroundDescriptionClasses();
    AddUGLSampleClasses();
    dir_ = folder_->Dir;
    syslib_ = folder_->SysLib;
    CreateUGLConfigs();
  }
  // Frees the configurations while their folder still exists. gd_ is released later, together with
  // the fixture object, so it outlives the configurations.
  void TearDown() override {
    FreeUGLConfigs();
    folder_.reset();
  }

  // Standard 1 with properties 3 (Soil, coded through a dictionary that is
  // not registered here) and 7 (Remark, free text), ground types 5 "Clay" and
  // 6 "Sand" linking both (both required in sub-layers; only a property with
  // a dictionary is checked);
  // standard 2 "Other" with a description type "FLD".
  void LoadConf(bool withDescriptionTypes, const char* sheet = kMainSheet) {
    auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    auto* st = conf->UGL_Conf_Standards()->AddStandard(1, u"Std");
    st->UGL_Conf_Properties()->AddProperty(3, u"Soil", u"SOIL");
    st->UGL_Conf_Properties()->AddProperty(7, u"Remark");
    // The first pair spells out its type, and the braced second one takes it over. The name is
    // passed twice because AddGroundType expects two texts.
    for (auto [guid, name] : {std::pair<uint16_t, const char16_t*>{5, u"Clay"}, {6, u"Sand"}}) {
      auto* gt = st->UGL_Conf_GroundTypes()->AddGroundType(guid, name, name);
      gt->UGL_Conf_PropertyLinks()->AddLink(3)->SetSubRequired(true);
      gt->UGL_Conf_PropertyLinks()->AddLink(7)->SetSubRequired(true);
    }
    st->UGL_Conf_TransStyleSheets()->MainLayerXSL()->SetContent(FromUtf8(sheet));
    st->UGL_Conf_TransStyleSheets()->SubLayerXSL()->SetContent(FromUtf8(kSubSheet));
    auto* st2 = conf->UGL_Conf_Standards()->AddStandard(2, u"Other");
    // The type belongs to standard 2, so a borehole with the macro FLD is led to standard 2,
    // whatever GUID it stores.
    if (withDescriptionTypes) st2->UGL_Conf_DescriptionTypes()->AddDescriptionType(u"Field", u"NOPE", u"FLD");
    // The configuration goes through a file and is loaded again, so the tests work on what
    // survives storing and not on the object built above.
    conf->SaveStavixClassToFile(ToUtf8(syslib_ + u"LAYGD.UGL"));
    // Tests call LoadConf several times with different settings under the same name. Dropping the
    // old entry first makes sure that the configuration found afterwards is the one just written.
    UGLConfigs()->DeleteUGL(u"LAYGD");
    UGLConfigs()->CheckLoadUGL(syslib_, u"LAYGD");
    // A failed ASSERT returns from this helper alone; the calling test runs on.
    ASSERT_NE(UGLConfigs()->FindUGL(u"LAYGD"), nullptr);
  }

  // Replaces gd_ by a new description with a single borehole. Boreholes, layers and samples
  // obtained from an earlier call belong to the old object and must not be used afterwards. A test
  // that needs two boreholes side by side adds the second one through gd_ instead.
  TSClass_UGL_Borehole* NewBorehole(uint16_t standard = 1, const String& macro = String()) {
    gd_ = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
    TSClass_UGL_Borehole* b = gd_->UGL_Boreholes()->AddBorehole();
    // The borehole finds its configuration by this name, so it must equal the one LoadConf loads.
    // Any other name leaves the borehole without a standard.
    b->FSampleGD_Config_Descriptor = u"LAYGD";
    b->SetStandardGUID(standard);
    b->SetDescriptionTypeMacro(macro);
    return b;
  }

  // Takes the bottom alone; a layer's top is the bottom of the layer before it. Layers must
  // therefore be added from shallow to deep: bottoms 2.0 and 5.0 give the layers 0-2.0 and
  // 2.0-5.0. The same bottom twice gives a layer without thickness.
  static TSClass_UGL_Layer* AddLayer(TSClass_UGL_Borehole* b, double bottom, uint16_t groundType = 5) {
    TSClass_UGL_Layer* l = b->LayerData()->UGL_Layers()->AddLayer(bottom);
    TSClass_UGL_GroundType* g = l->UGL_Description()->MainGroundType();
    g->SetGroundTypeGUID(groundType);
    // The properties come from the links of the ground type in the borehole's standard, so the
    // configuration must already be loaded at this point.
    g->PrepareNeededProperties(groundType, true);
    return l;
  }

  std::unique_ptr<ugltest::TUGLTestFolder> folder_;
  fs::path dir_;
  String syslib_;
  StavixPtr<TSClass_UGL_ObjectGroundDescription> gd_;
};

TEST_F(UGLGroundDescriptionTest, MainLayersAreFoundByDepth) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  TSClass_UGL_Layer* first = AddLayer(b, 2.0);
  TSClass_UGL_Layer* second = AddLayer(b, 5.0);
  // A depth on a boundary belongs to the upper layer: 2.0 is still the first one, 2.0001 already
  // the second. Depth 0 counts as part of the first layer. Negative depths and depths below the
  // last bottom, such as 5.5, give null.
  const std::vector<std::pair<double, TSClass_UGL_Layer*>> cases = {
      {2.0, first}, {2.0001, second}, {0, first}, {5.0, second}, {5.5, nullptr}, {-1, nullptr}};
  for (auto [depth, expected] : cases) EXPECT_EQ(b->LayerData()->FindMainLayerByDepth(depth), expected) << depth;
  EXPECT_DOUBLE_EQ(second->Top(), 2.0);
  EXPECT_DOUBLE_EQ(b->LayerData()->MaxDepth(), 5.0);
  double top = 0, bottom = 0;
  // The range starts at the surface, the top of the first layer, and not at the first stored depth
  // of 2.0.
  EXPECT_TRUE(gd_->GetMinMaxDepth(top, bottom));
  EXPECT_EQ(std::make_pair(top, bottom), std::make_pair(0.0, 5.0));
}

TEST_F(UGLGroundDescriptionTest, ALayerIsDrawnWhereItOverlapsTheRange) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  AddLayer(b, 2.0);
  TSClass_UGL_Layer* second = AddLayer(b, 5.0);
  TSClass_UGL_Layer* thin = AddLayer(b, 5.0);  // no thickness: it lies at 5.0
  // The drawn part is the overlap of layer and range: the deeper of the two tops and the shallower
  // of the two bottoms. The layer 2.0-5.0 in the range 1.0-3.0 gives 2.0-3.0. A layer without
  // thickness is still drawn if its depth lies in the range.
  struct Case {
    const char* name;
    TSClass_UGL_Layer* layer;
    // With the automatic range the limits passed in are ignored. The first case passes 0 to 0,
    // which the layer 2.0-5.0 does not touch, and still expects the whole layer.
    bool automatic;
    double rangeTop, rangeBottom;
    bool drawn;
    double top, bottom;
  } cases[] = {
      {"automatic range", second, true, 0, 0, true, 2.0, 5.0},
      {"inside the range", second, false, 3.0, 4.0, true, 3.0, 4.0},
      {"across the range's top", second, false, 1.0, 3.0, true, 2.0, 3.0},
      {"below the range", second, false, 5.5, 6.0, false, 0, 0},
      {"a layer at one depth inside the range", thin, false, 4.0, 6.0, true, 5.0, 5.0},
  };
  for (const Case& c : cases) {
    // Neither value is a possible result, so a call that reports success without writing them
    // fails below.
    double top = -1, bottom = -1;
    // Mind the argument order: the range goes in with its bottom before its top, while the results
    // come out top first.
    EXPECT_EQ(c.layer->CheckInsertToGraphic(c.automatic, top, bottom, c.rangeBottom, c.rangeTop), c.drawn) << c.name;
    // The depths have no agreed value for a layer that is not drawn, so they are not compared.
    if (!c.drawn) continue;
    EXPECT_DOUBLE_EQ(top, c.top) << c.name;
    EXPECT_DOUBLE_EQ(bottom, c.bottom) << c.name;
  }
}

TEST_F(UGLGroundDescriptionTest, SubLayerDepthsAndRemarkDepth) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  AddLayer(b, 2.0);
  TSClass_UGL_Layer* l = AddLayer(b, 5.0);
  TSClass_UGL_SubLayer* s = l->UGL_SubLayers()->AddSubLayer();
  // A new sub-layer describes a single depth. This turns it into a range, whose top and bottom can
  // each be given or left open.
  s->SetAtDefined(false);
  // (top given, top, bottom given, bottom) -> remark depth
  const std::vector<std::tuple<bool, double, bool, double, double>> cases = {
      {false, 0, true, 5.0, 4.999}, {false, 0, true, 4.0, 4.0}, {true, 3.0, false, 0, 3.0},
      {true, 3.0, true, 4.0, 3.5},  {false, 0, false, 0, 2.0},
  };
  // The remark sits at the middle when both depths are given, (3.0 + 4.0) / 2 = 3.5, and at the
  // given one when there is just one. A lone bottom equal to the layer's bottom is moved up by
  // 0.001, 5.0 to 4.999, so that it stays inside the layer. With neither given it is the layer's
  // top, 2.0.
  for (auto [hasTop, top, hasBottom, bottom, remark] : cases) {
    s->SetTopDefined(hasTop);
    s->SetTop(top);
    s->SetBottomDefined(hasBottom);
    s->SetBottom(bottom);
    EXPECT_NEAR(s->RemarkDepth(), remark, 1e-12) << top << " " << bottom;
  }
  // The stored numbers are both 0 after the last case, yet the calculated depths are 2.0 and 5.0.
  // An open depth is taken from the enclosing layer and its stored number is ignored.
  s->SetTopDefined(false);
  s->SetBottomDefined(false);
  EXPECT_DOUBLE_EQ(s->TopCalculated(), 2.0);
  EXPECT_DOUBLE_EQ(s->BottomCalculated(), 5.0);
}

TEST_F(UGLGroundDescriptionTest, InterbeddingCodeSetsTheNumberOfGroundTypes) {
  LoadConf(false);
  TSClass_UGL_Layer* l = AddLayer(NewBorehole(), 1.0);
  TSClass_UGL_Description* d = l->UGL_Description();
  EXPECT_EQ(d->UGL_GroundTypes()->Count(), 1);
  // Switching to an interbedding code fills the list up to two ground types. The added one has
  // GUID 0 and waits for a choice.
  d->SetInterbeddedCode(u"wl");
  EXPECT_TRUE(d->IsInterbedded());
  EXPECT_EQ(d->UGL_GroundTypes()->Count(), 2);
  EXPECT_EQ(d->UGL_GroundTypes()->Item(1)->GroundTypeGUID(), 0);
  // A third type, so that the next step has more than the one automatic entry to remove.
  d->UGL_GroundTypes()->AddGroundType(6);
  // The code "no" means not interbedded. The list shrinks from three entries to the first, which
  // keeps its Clay; the others are lost.
  d->SetInterbeddedCode(u"no");
  ASSERT_EQ(d->UGL_GroundTypes()->Count(), 1);
  EXPECT_EQ(d->MainGroundType()->GroundTypeGUID(), 5);
}

TEST_F(UGLGroundDescriptionTest, TheBoreholeFindsItsStandard) {
  // (description types, GUID, macro) -> standard GUID after SetDefaults (0 = none)
  const std::vector<std::tuple<bool, uint16_t, const char16_t*, uint16_t, uint16_t>> cases = {
      {false, 0, u"", 1, 1},     // GUID from SetDefaults
      {true, 0, u"", 0, 0},      // with description types the GUID stays 0: no standard
      {true, 0, u"FLD", 0, 2},   // the description type's standard
      {true, 1, u"FLD", 1, 2},   // the description type wins over the GUID
      {false, 9, u"", 9, 0},     // no such standard
  };
  for (auto [types, guid, macro, guidAfter, standard] : cases) {
    LoadConf(types);
    TSClass_UGL_Borehole* b = NewBorehole(guid, macro);
    // SetDefaults replaces a GUID of 0 by 1 only where the configuration has no description types.
    // The lookups below are made after it, as they depend on the GUID it leaves.
    b->SetDefaults();
    EXPECT_EQ(b->StandardGUID(), guidAfter) << guid << " " << ToUtf8(macro);
    TSClass_UGL_Conf_Standard* st = b->UGL_Config_Standard();
    // The standard is looked up, not written back: with FLD and a stored GUID of 0 the result is
    // standard 2, while the field checked above stays 0.
    EXPECT_EQ(st ? st->GUID() : 0, standard) << guid << " " << ToUtf8(macro);
    // A style the standard does not hold falls back to the standard's default pair.
    EXPECT_EQ(b->TranslationStylePair(), st ? st->UGL_Conf_TransStyleSheets() : nullptr);
    TTS_ValidInfo info;
    EXPECT_EQ(b->ClassIsValid(info), standard != 0);
    if (standard == 0) EXPECT_EQ(info.ErrorMessage, GetMessage(5863));
    // a borehole without a standard makes the configuration file invalid,
    // even when its configuration is loaded
    EXPECT_EQ(gd_->InvalidConfigFile(), standard == 0) << guid << " " << ToUtf8(macro);
  }
  // The first free description type, none once every type is used.
  LoadConf(true);
  // The borehole exists but has no macro yet, so FLD still counts as free in the next check.
  TSClass_UGL_Borehole* typed = NewBorehole(0, u"");
  EXPECT_EQ(gd_->UGL_Boreholes()->GetFirstAvailableDescriptionType(u"LAYGD"), u"FLD");
  typed->SetDescriptionTypeMacro(u"FLD");
  EXPECT_EQ(gd_->UGL_Boreholes()->GetFirstAvailableDescriptionType(u"LAYGD"), u"");
  std::vector<String> names = {u"Other Field", u"Std x"};
  // The entries are matched as standard name plus type name, here "Other Field". With null no
  // borehole is exempt, so each type in use leaves the list. "Std x" matches none and stays.
  gd_->UGL_Boreholes()->RemoveExistingDescriptionTypesFromList(names, nullptr);
  EXPECT_EQ(names, std::vector<String>{u"Std x"});
  // A borehole outside any loaded configuration has no standard.
  TSClass_UGL_Borehole* lost = NewBorehole(1);
  lost->FSampleGD_Config_Descriptor = u"NOTHERE";
  EXPECT_EQ(lost->UGL_Config_Standard(), nullptr);
  EXPECT_TRUE(gd_->InvalidConfigFile());
}

// A new standard invalidates every code: the borehole's layers and the
// layers of each of its samples all go.
TEST_F(UGLGroundDescriptionTest, ChangingTheStandardClearsEveryLayerDescription) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  AddLayer(b, 2.0);
  AddLayer(b, 5.0);
  // SampleData and LayerData hand out more general types, so the casts and the null checks come
  // before their own members are used.
  auto* samples = dynamic_cast<TSClass_UGL_SampleData*>(b->SampleData());
  ASSERT_NE(samples, nullptr);
  std::vector<TSClass_UGL_Layers*> sampleLayers;
  for (const char16_t* id : {u"PRJ0010001SMP001", u"PRJ0010001SMP002"}) {
    auto* data = dynamic_cast<TSClass_UGL_LayerData*>(samples->UGL_Samples()->AddSample(id)->LayerData());
    ASSERT_NE(data, nullptr);
    data->UGL_Layers()->AddLayer(0.5);
    // The collections are remembered before the clearing and counted after it. This relies on them
    // being emptied in place, not replaced by new ones.
    sampleLayers.push_back(data->UGL_Layers());
  }
  // The clearing is called directly; the borehole's GUID is the same before and after.
  b->ClearAllDescriptionsAfterStandardChange();
  EXPECT_EQ(b->LayerData()->UGL_Layers()->Count(), 0);
  for (TSClass_UGL_Layers* layers : sampleLayers) EXPECT_EQ(layers->Count(), 0);
  EXPECT_EQ(samples->UGL_Samples()->Count(), 2);  // the samples themselves stay
}

TEST_F(UGLGroundDescriptionTest, TheBoreholeAnswersFromItsStandardAndDescriptionType) {
  // (description types, GUID, macro) -> the GUID of the standard in use
  const std::vector<std::tuple<bool, uint16_t, const char16_t*, uint16_t>> cases = {
      {false, 1, u"", 1},     // the stored GUID
      {true, 0, u"FLD", 2},   // the description type's standard, though nothing is stored
      {false, 9, u"", 0},     // no such standard
  };
  for (auto [types, guid, macro, standard] : cases) {
    LoadConf(types);
    // Unlike StandardGUID, which returns the stored number, this answers from the standard found.
    // For FLD it is 2 though 0 is stored, and for the unknown GUID 9 it is 0 though 9 is stored.
    // SetDefaults is not called first, so nothing is filled in.
    EXPECT_EQ(NewBorehole(guid, macro)->UGL_StandardGUID(), standard) << guid << " " << ToUtf8(macro);
  }

  // Special translation styles: found by macro in upper case, none without a standard.
  LoadConf(false);
  // The style is added to the loaded configuration in memory, not to its file. Another LoadConf
  // would drop it, and this pointer with it.
  TSClass_UGL_Conf_Standard* st = UGLConfigs()->FindUGL(u"LAYGD")->UGL_Conf_Standards()->Item(0);
  TSClass_UGL_Conf_TransStyleSheets* shortStyle =
      st->UGL_Conf_ExtendedTransStyleSheets()->AddStyle(u"Short", u"SHORTDESC");
  TSClass_UGL_Borehole* b = NewBorehole(1);
  EXPECT_EQ(b->FindSpecialTranslationStyle(u"shortdesc"), shortStyle);
  EXPECT_EQ(b->FindSpecialTranslationStyle(u"LONGDESC"), nullptr);
  auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // Adds one field for each special style of the standard, named by the style's macro. The list is
  // passed in and extended.
  b->AddSpecialTranslationStyleFields(*fields);
  ASSERT_NE(fields->FindFieldDef(u"SHORTDESC"), nullptr);
  EXPECT_EQ(fields->Count(), 1);
  // This call replaces gd_, so b above is no longer usable from here on.
  TSClass_UGL_Borehole* none = NewBorehole(9);
  EXPECT_EQ(none->FindSpecialTranslationStyle(u"SHORTDESC"), nullptr);
  auto noFields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  none->AddSpecialTranslationStyleFields(*noFields);
  EXPECT_EQ(noFields->Count(), 0);
  // Without a configuration there is no layer table structure.
  TSClass_UGL_Borehole* lost = NewBorehole(1);
  lost->FSampleGD_Config_Descriptor = u"NOTHERE";
  EXPECT_EQ(lost->CreateLayerTableStructure(), nullptr);
  EXPECT_EQ(lost->UnitType(), TUnitType::tuc_metric);
}

TEST_F(UGLGroundDescriptionTest, AnAddedBoreholeTakesTheFirstFreeDescriptionType) {
  LoadConf(true);
  TSClass_UGL_Borehole* first = NewBorehole(0, u"");
  // Choosing the type needs the configuration name, which NewBorehole sets after AddBorehole has
  // returned. That is why the step is run here by hand.
  first->AfterAddCollectionItem();
  EXPECT_EQ(first->DescriptionTypeMacro(), u"FLD");
  // Every type in use: the next one gets none.
  TSClass_UGL_Borehole* second = gd_->UGL_Boreholes()->AddBorehole();
  second->FSampleGD_Config_Descriptor = u"LAYGD";
  second->AfterAddCollectionItem();
  EXPECT_EQ(second->DescriptionTypeMacro(), u"");
  // The report lists offer only the boreholes that have a description type.
  std::vector<String> lists;
  // Both calls work on the same list: the first writes the borehole entry, the second adds a
  // sample entry for it. The second borehole has no type and appears in neither.
  gd_->UGL_Boreholes()->GetDescriptionTypesAsList(u"LAYGD", lists);
  gd_->UGL_Boreholes()->GetDescriptionTypesAsListSamples(lists, u"Sample");
  EXPECT_EQ(lists, (std::vector<String>{u"Other Field [LAYGD:FLD]", u"98\tSample Other Field [->SMPREP:FLD]"}));
  // The other boreholes' types leave the list; the borehole's own stays.
  std::vector<String> names = {u"Other Field", u"Std x"};
  // FLD is taken by the first borehole, so its entry goes. The same call on the first borehole
  // further down leaves the entry in place, since a borehole may keep its own type.
  second->RemoveExistingDescriptionTypesFromList(names);
  EXPECT_EQ(names, std::vector<String>{u"Std x"});
  names = {u"Other Field"};
  first->RemoveExistingDescriptionTypesFromList(names);
  EXPECT_EQ(names, std::vector<String>{u"Other Field"});
  // Without description types nothing is chosen.
  LoadConf(false);
  TSClass_UGL_Borehole* plain = NewBorehole(1, u"");
  plain->AfterAddCollectionItem();
  EXPECT_EQ(plain->DescriptionTypeMacro(), u"");
}

TEST_F(UGLGroundDescriptionTest, ValidationReportsTheFirstFault) {
  LoadConf(false);
  // The soil codes and, with the configuration's switch on, the unit symbols
  // of the standard are checked against their dictionaries.
  static TSClass_DictionaryRegistration* registration = nullptr;
  auto reg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  registration = reg.get();
  SetGlobalDictionaryRegistration([] { return registration; });
  // Declared after reg and therefore destroyed before it, so the global hook is cleared while the
  // registration still exists.
  struct TUnset {  // also when an assertion ends the test early
    ~TUnset() {
      SetGlobalDictionaryRegistration(nullptr);
      registration = nullptr;
      StavixConfig()->GetConfigDatabase()->GroundDescriptionUnitSymbol = false;
    }
  } unset;
  for (auto [descriptor, code] : {std::pair<const char16_t*, const char16_t*>{u"SOIL", u"x"}, {u"UNITS", u"qh"}}) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(descriptor);
    d->GetDescription()->SetLanguageID(1);
    d->GetDescription()->SetDelimiters(u",-()");
    d->GetCodes()->AddCode(code)->CodeDefs()->CheckDefaultItem();
    // The delimiters and the codes must be complete before these two calls, which prepare the
    // lookup data from them.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    // The registration takes the dictionary over; d must not be used after this.
    reg->AddLoadedDictionary(std::move(d));
  }
  // Set on the loaded configuration, not in its file. It names the dictionary that the layer's
  // unit symbol is checked against.
  UGLConfigs()->FindUGL(u"LAYGD")->UGL_Conf_Standards()->FindStandard(1)->SetUnitSymbolDictionary(u"UNITS");
  // This is global state shared with other tests, so the guard above sets it back to false.
  StavixConfig()->GetConfigDatabase()->GroundDescriptionUnitSymbol = true;

  TSClass_UGL_Borehole* b = NewBorehole();
  TSClass_UGL_Layer* first = AddLayer(b, 2.0);
  TSClass_UGL_Layer* l = AddLayer(b, 5.0);
  TSClass_UGL_SubLayer* s = l->UGL_SubLayers()->AddSubLayer();
  TSClass_UGL_GroundType* sg = s->UGL_Description()->MainGroundType();
  // A sample from 1.0 to 1.5 m: its layers' depths count from its top.
  auto* samples = dynamic_cast<TSClass_UGL_SampleData*>(b->SampleData());
  ASSERT_NE(samples, nullptr);
  TSClass_UGL_Sample* sample = samples->UGL_Samples()->AddSample(u"PRJ0010001SMP001");
  sample->SampleTop = 1.0;
  sample->SampleBottom = 1.5;
  auto* sampleLayers = dynamic_cast<TSClass_UGL_LayerData*>(sample->LayerData());
  ASSERT_NE(sampleLayers, nullptr);
  // The sample is 1.5 - 1.0 = 0.5 long, so a bottom of 0.5 just fits, while the 0.6 of the last
  // case lies below its end.
  TSClass_UGL_Layer* inSample = sampleLayers->UGL_Layers()->AddLayer(0.5);
  // Each case breaks one thing in a valid state, then validates one object. The same object must
  // be named as the invalid one.
  struct Case {
    const char* name;
    std::function<void()> setup;
    TS_Stavix* object;
    uint16_t message;
  };
  // Puts back what the setups change, so the cases do not depend on their order. A setup that
  // touches another value needs a line here, or the next case starts from a broken state.
  auto reset = [&] {
    first->SetBottom(2.0);
    l->SetBottom(5.0);
    l->SetUserDefinedDescription(false);
    l->MustCalcDescription = false;
    s->SetAtDefined(true);
    s->SetTopDefined(true);
    s->SetTop(3.0);
    s->SetBottomDefined(false);
    sg->SetGroundTypeGUID(5);
    sg->PrepareNeededProperties(5, true);
    sg->SetPropertyValue(3, u"x");
    sg->SetPropertyValue(7, u"");
    l->SetUnitSymbol(u"qh");
    inSample->SetBottom(0.5);
    // Writes the interbedding code straight into its stored field. SetInterbeddedCode would also
    // change the number of ground types.
    inSample->UGL_Description()->SetPVString(1, u"no");
  };
  // The faults are measured against the valid state: a bottom of 1.5 lies above the previous
  // layer's 2.0, and a sub-layer at 5.5 lies below its layer's 5.0. In "x,nope" one unknown part
  // is enough to reject the value. "QH" fails although "qh" is known, because codes are compared
  // with their case.
  const std::vector<Case> cases = {
      {"zero bottom", [&] { first->SetBottom(0); }, first, 5983},
      {"above previous", [&] { l->SetBottom(1.5); }, l, 1845},
      {"empty interbedding", [&] { l->UGL_Description()->SetPVString(1, u""); }, l, 5864},
      {"user text changed", [&] { l->SetUserDefinedDescription(true); l->MustCalcDescription = true; }, l, 5889},
      {"at without depth", [&] { s->SetTopDefined(false); }, s, 5890},
      {"from below to",
       [&] { s->SetAtDefined(false); s->SetTop(4.0); s->SetBottomDefined(true); s->SetBottom(3.0); }, s, 1862},
      {"outside the layer", [&] { s->SetTop(5.5); }, s, 1876},
      {"a given bottom of an at sub-layer outside the layer",
       [&] { s->SetBottomDefined(true); s->SetBottom(6.0); }, s, 1876},
      {"no ground type", [&] { sg->SetGroundTypeGUID(0); }, sg, 5865},
      {"required property", [&] { sg->SetPropertyValue(3, u""); }, sg, 5878},
      {"code outside the dictionary", [&] { sg->SetPropertyValue(3, u"x,nope"); }, sg, 1857},
      {"unit symbol outside the dictionary", [&] { l->SetUnitSymbol(u"QH"); }, l, 2073},
      {"a sample layer below the sample's length", [&] { inSample->SetBottom(0.6); }, inSample, 5982},
  };
  for (const Case& c : cases) {
    reset();
    // The layer's own code is restored here and not in reset, because the later loop puts other
    // codes into it.
    l->UGL_Description()->SetPVString(1, u"no");
    TTS_ValidInfo clean;
    // The object has to be valid before the setup runs; otherwise a rejection below could come
    // from an earlier case and prove nothing.
    ASSERT_TRUE(c.object->ClassIsValid(clean)) << c.name << ": " << ToUtf8(clean.ErrorMessage);
    c.setup();
    TTS_ValidInfo info;
    EXPECT_FALSE(c.object->ClassIsValid(info)) << c.name;
    // Some messages carry a parameter or a second message, so the expected text is built in the
    // same way: 5878 names the property, and 2073 is a heading followed by the reason on the next
    // line.
    const String expected = c.message == 5889   ? GetMessageFmt(5889, {GetMessage(5844)})
                            : c.message == 5878 ? GetMessageFmt(5878, {u"Soil"})
                            : c.message == 2073 ? GetMessageColonBlank(2073) + u"\r\n" + GetMessage(1857)
                                                : GetMessage(c.message);
    // Only the start is compared, since the reported text may go on after the message.
    EXPECT_EQ(ToUtf8(info.ErrorMessage.substr(0, expected.size())), ToUtf8(expected)) << c.name;
    EXPECT_EQ(info.InvalidClass, c.object) << c.name;
  }
  // Coded values pass the dictionary's multiple-code syntax, not only a
  // lookup of each part: brackets must match, and a composite interbedding
  // code of known codes is valid.
  TSClass_UGL_Conf_Standard* standard = UGLConfigs()->FindUGL(u"LAYGD")->UGL_Conf_Standards()->FindStandard(1);
  // The same value is tried as a property and as an interbedding code. The property check also
  // tells which fault was found: an opening bracket left open, a closing one too many, or an
  // unknown code.
  struct CodeCase {
    const char16_t* value;
    uint16_t propertyMessage;  // 0: valid
    bool interbeddingValid;
  };
  const CodeCase codeCases[] = {
      {u"x,x", 0, true},
      {u"x-x", 0, true},
      {u"(x", 1851, false},
      {u"x)", 1850, false},
      {u"X", 1857, false},
  };
  for (const CodeCase& c : codeCases) {
    reset();
    sg->SetPropertyValue(3, c.value);
    TTS_ValidInfo info;
    EXPECT_EQ(sg->ClassIsValid(info), c.propertyMessage == 0) << ToUtf8(c.value);
    if (c.propertyMessage != 0) {
      EXPECT_EQ(ToUtf8(info.ErrorMessage), ToUtf8(GetMessage(c.propertyMessage))) << ToUtf8(c.value);
      EXPECT_EQ(info.InvalidClass, sg) << ToUtf8(c.value);
    }
    // The standard names an interbedding dictionary just for this check and drops it again below.
    // After the last turn the layer still holds the code "X", which SOIL does not know, and reset
    // does not remove it.
    standard->SetInterbeddedDictionary(u"SOIL");
    l->UGL_Description()->SetPVString(1, c.value);
    EXPECT_EQ(l->UGL_Description()->HasValidInterbeddedCode(), c.interbeddingValid) << ToUtf8(c.value);
    standard->SetInterbeddedDictionary(u"");
  }
  // Generating the text clears the pending state.
  reset();
  l->SetUserDefinedDescription(true);
  l->MustCalcDescription = true;
  // The same two flags are rejected in the case "user text changed". Generating the text clears
  // MustCalcDescription, so the layer passes again.
  l->GenerateDescription();
  TTS_ValidInfo info;
  EXPECT_TRUE(l->ClassIsValid(info)) << ToUtf8(info.ErrorMessage);
  // Without the configuration's switch the unit symbol is not checked.
  StavixConfig()->GetConfigDatabase()->GroundDescriptionUnitSymbol = false;
  // This is the value rejected in the table above; the switch alone makes the difference.
  l->SetUnitSymbol(u"QH");
  EXPECT_TRUE(l->ClassIsValid(info)) << ToUtf8(info.ErrorMessage);
}

TEST_F(UGLGroundDescriptionTest, LayerXMLIsWellFormedAndItsTextMatchesAnOutsideProcessor) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  // The text holds the characters that XML must escape, and one outside ASCII, so a fault in
  // escaping or encoding shows in both tools.
  AddLayer(b, 1.25)->UGL_Description()->MainGroundType()->SetPropertyValue(7, u"grey & \"firm\" <moist> \u00FC");
  TSClass_UGL_Layer* l = AddLayer(b, 4.0, 6);
  l->UGL_Description()->SetInterbeddedCode(u"wl");
  // The second ground type was created by the line above with GUID 0, so it is filled in here and
  // not added.
  TSClass_UGL_GroundType* g2 = l->UGL_Description()->UGL_GroundTypes()->Item(1);
  g2->SetGroundTypeGUID(5);
  g2->PrepareNeededProperties(5, true);
  g2->SetPropertyValue(7, u"soft");
  TSClass_UGL_SubLayer* at = l->UGL_SubLayers()->AddSubLayer();
  at->SetTop(2.5);
  at->SetTopDefined(true);
  at->UGL_Description()->MainGroundType()->SetGroundTypeGUID(6);
  TSClass_UGL_SubLayer* range = l->UGL_SubLayers()->AddSubLayer();
  // The top is left open on purpose: the XML then has no From, and the text starts with the dash.
  range->SetAtDefined(false);
  range->SetBottom(3.5);
  range->SetBottomDefined(true);
  range->UGL_Description()->MainGroundType()->SetGroundTypeGUID(5);

  const TSClass_UGL_Conf_TransStyleSheets* pair = b->TranslationStylePair();
  ASSERT_NE(pair, nullptr);
  const fs::path xsl = dir_ / "main.xsl", subXsl = dir_ / "sub.xsl";
  // The outside processor gets the same sheets that LoadConf stored in the configuration. Each
  // temporary stream closes at the end of its statement, so the files are complete before the
  // tools read them.
  std::ofstream(xsl, std::ios::binary) << kMainSheet;
  std::ofstream(subXsl, std::ios::binary) << kSubSheet;
  const std::vector<std::pair<TS_Stavix*, fs::path>> objects = {
      {b->LayerData()->UGL_Layers()->Item(0), xsl}, {l, xsl}, {at, subXsl}, {range, subXsl}};
  std::vector<String> texts;
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::string xml = TSClass_UGL_Borehole::LayerXML(*objects[i].first, 0);
    const fs::path file = dir_ / ("layer" + std::to_string(i) + ".xml");
    std::ofstream(file, std::ios::binary) << xml;
    int status = -1;
    // xmllint judges the form alone and its output is dropped. The status starts at -1, so a tool
    // that could not be started does not pass as success.
    RunTool("xmllint --noout '" + file.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << xml;
    // The options keep xsltproc off the network and stop it from writing files or making folders.
    const std::string theirs =
        RunTool("xsltproc --nonet --nowrite --nomkdir '" + objects[i].second.string() + "' '" + file.string() + "'");
    // An empty answer means that the tool did not run or the sheet did not match; comparing
    // against it would be pointless.
    ASSERT_FALSE(theirs.empty()) << xml;
    // The list holds main layers and sub-layers only, so whatever is not a layer can be cast to a
    // sub-layer without a check.
    if (auto* main = dynamic_cast<TSClass_UGL_Layer*>(objects[i].first)) {
      main->GenerateDescription();
      texts.push_back(main->Description());
    } else {
      auto* sub = static_cast<TSClass_UGL_SubLayer*>(objects[i].first);
      sub->GenerateDescription();
      texts.push_back(sub->Description());
    }
    EXPECT_EQ(ToUtf8(texts.back()), theirs);
  }
  // The texts are also compared with fixed strings, because both processors could agree on a wrong
  // XML. Depths are written with two decimals, 1.25 as "1.25" and 4.0 as "4.00".
  EXPECT_EQ(ToUtf8(texts[0]), "Clay, grey & \"firm\" <moist> \xC3\xBC (0.00-1.25 m)");
  EXPECT_EQ(ToUtf8(texts[1]), "Sand with Clay, soft (1.25-4.00 m)");
  EXPECT_EQ(ToUtf8(texts[2]), "at 2.50: Sand");
  EXPECT_EQ(ToUtf8(texts[3]), "-3.50: Clay");
  // The Russian translation id localises the unit.
  EXPECT_NE(TSClass_UGL_Borehole::LayerXML(*l, 22).find("Unit=\"\xD0\xBC\""), std::string::npos);
}

TEST_F(UGLGroundDescriptionTest, ASubLayerWithoutLayerDataWritesAnEmptyElement) {
  // Created as a root of its own, so there is no layer above it to supply depths and unit. Even
  // the top given here is not written.
  auto sub = TS_Stavix::CreateRoot<TSClass_UGL_SubLayer>();
  sub->SetTop(1.5);
  sub->SetTopDefined(true);
  const std::string xml = TSClass_UGL_Borehole::LayerXML(*sub, 0);
  EXPECT_NE(xml.find("<SUBLAYER/>"), std::string::npos) << xml;
}

TEST_F(UGLGroundDescriptionTest, AFaultyStyleSheetRaisesWithItsErrorLine) {
  // The sheet is well-formed XML; its fault is the unfinished expression in select. The error
  // therefore comes from the stylesheet's content and not from reading it.
  LoadConf(false, "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>");
  TSClass_UGL_Borehole* b = NewBorehole();
  TSClass_UGL_Layer* l = AddLayer(b, 1.0);
  // Marks the old text: a failed generation must leave it as it was.
  l->SetDescription(u"kept");
  try {
    l->GenerateDescription();
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    const String text = GetErrorText(e, false);
    // The message is built with an empty parameter and cut to its first 10 characters, so the
    // comparison does not depend on the details filled in.
    const String head = GetMessageFmt(4230, {u""}).substr(0, 10);
    EXPECT_NE(text.find(head), String::npos) << ToUtf8(text);
    // The error has to name the standard, so that the faulty sheet can be found among several.
    EXPECT_NE(text.find(u"Std"), String::npos) << ToUtf8(text);
  }
  EXPECT_EQ(l->Description(), u"kept");
}

TEST_F(UGLGroundDescriptionTest, SearchAndReplaceCountsTexts) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  TSClass_UGL_Layer* a = AddLayer(b, 1.0);
  TSClass_UGL_Layer* c = AddLayer(b, 2.0);
  a->SetDescription(u"clay clay");
  a->SetGroundUnit(u"clay unit");
  c->SetDescription(u"sand");
  TSClass_UGL_SubLayer* s = c->UGL_SubLayers()->AddSubLayer();
  s->SetDescription(u"with clay");
  // The result counts texts, not places: one layer and one sub-layer changed, hence 2. Within a
  // text the first match alone is replaced, so "clay clay" becomes "silt clay". The field name is
  // accepted in either case.
  EXPECT_EQ(b->SearchAndReplace(u"geoldesc", u"clay", u"silt"), 2);
  EXPECT_EQ(a->Description(), u"silt clay");
  EXPECT_EQ(s->Description(), u"with silt");
  EXPECT_EQ(a->GroundUnit(), u"clay unit");
  EXPECT_EQ(b->SearchAndReplace(u"GROUNDUNIT", u"clay", u"Q"), 1);
  EXPECT_EQ(a->GroundUnit(), u"Q unit");
  // "with" occurs in the sub-layer's description but in no ground unit, so 0 shows that the two
  // fields are kept apart.
  EXPECT_EQ(b->SearchAndReplace(u"GROUNDUNIT", u"with", u"x"), 0);
  EXPECT_EQ(b->SearchAndReplace(u"OTHER", u"sand", u"x"), 0);
  // "clay" is still present in the first layer's "silt clay". The searched text is compared with
  // its case, so nothing matches.
  EXPECT_EQ(b->SearchAndReplace(u"GEOLDESC", u"CLAY", u"x"), 0);
}

TEST_F(UGLGroundDescriptionTest, TheLayerTableGetsOneRecordPerLayerAndSubLayer) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  AddLayer(b, 2.0)->UGL_Description()->MainGroundType()->SetPropertyValue(7, u"G");
  TSClass_UGL_Layer* inter = AddLayer(b, 5.0);
  // This value does not reach the table: the layer becomes interbedded on the next line, and the
  // record of an interbedded layer has its property columns empty.
  inter->UGL_Description()->MainGroundType()->SetPropertyValue(7, u"H");
  inter->UGL_Description()->SetInterbeddedCode(u"wl");
  TSClass_UGL_SubLayer* s = inter->UGL_SubLayers()->AddSubLayer();
  s->SetAtDefined(false);
  s->SetTop(3.0);
  s->SetTopDefined(true);
  s->UGL_Description()->MainGroundType()->SetGroundTypeGUID(5);
  s->UGL_Description()->MainGroundType()->SetPropertyValue(7, u"S");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  b->LayerData()->CreateStavixLayerTable(*table);
  ASSERT_EQ(table->RecordCount(), 3);
  // The column name is built from the standard and the property, each padded to four digits:
  // standard 1 and property 7 give UGL_0001_0007.
  const int prop = table->FieldDefs()->FindFieldIndex(u"UGL_0001_0007");
  ASSERT_GE(prop, 0);
  const TSClass_TableStructure& st = *table->TableStructure();
  // Each row lists layer number, sub-layer number, from, to and property value. Main layers have
  // sub-layer number 0 and an empty from. The sub-layer has number 1, its top 3.00 and an empty
  // to, because its bottom is not given.
  const std::vector<std::tuple<const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*>>
      rows = {{u"0", u"0", u"", u"2.00", u"G"}, {u"1", u"0", u"", u"5.00", u""}, {u"1", u"1", u"3.00", u"", u"S"}};
  for (int i = 0; i < 3; ++i) {
    const TSClass_Record* r = table->GetRecord(i);
    auto [id, cnt, from, to, value] = rows[size_t(i)];
    EXPECT_EQ(r->GetValue(st.GetDepthLayerIDFld()), id) << i;
    EXPECT_EQ(r->GetValue(st.GetDepthLayerCntFld()), cnt) << i;
    EXPECT_EQ(r->GetValue(st.GetDepthFromFldNr()), from) << i;
    EXPECT_EQ(r->GetValue(st.GetDepthToFldNr()), to) << i;
    EXPECT_EQ(r->GetValue(prop), value) << i;
  }
}

TEST_F(UGLGroundDescriptionTest, StoredFormIsReadBackAndASingleBoreholeBecomesOne) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  AddLayer(b, 2.0)->SetDescription(u"first");
  AddLayer(b, 3.0)->UGL_SubLayers()->AddSubLayer()->SetTop(2.5);
  const String whole = gd_->SaveToClassXMLString();
  const String single = b->SaveToClassXMLString();
  // The second text holds a borehole as its outermost element. Reading it into an empty
  // description wraps it, so both texts must give the same structure.
  for (const String& text : {whole, single}) {
    auto read = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
    const std::string utf8 = ToUtf8(text);
    TMemoryStream s;
    s.Write(utf8.data(), utf8.size());
    // Writing leaves the position at the end of the stream; without going back to 0 there would be
    // nothing to read.
    s.SetPosition(0);
    read->LoadFromClassXMLStream(s);
    ASSERT_EQ(read->UGL_Boreholes()->Count(), 1);
    TSClass_UGL_Layers* layers = read->UGL_Boreholes()->Item(0)->LayerData()->UGL_Layers();
    ASSERT_EQ(layers->Count(), 2);
    EXPECT_EQ(layers->Item(0)->Description(), u"first");
    EXPECT_DOUBLE_EQ(layers->Item(1)->UGL_SubLayers()->Item(0)->Top(), 2.5);
  }
  // New GUIDs for every layer and sub-layer, ground types keep theirs.
  const String layerGuid = b->LayerData()->UGL_Layers()->Item(0)->UGL_LayerGUID();
  // The ground type's GUID is noted as well, since the renewal must pass it by.
  const String typeGuid = b->LayerData()->UGL_Layers()->Item(0)->UGL_Description()->MainGroundType()->UGL_GroudTypeGUID();
  gd_->GUID_GenerateNew();
  EXPECT_NE(b->LayerData()->UGL_Layers()->Item(0)->UGL_LayerGUID(), layerGuid);
  EXPECT_EQ(b->LayerData()->UGL_Layers()->Item(0)->UGL_Description()->MainGroundType()->UGL_GroudTypeGUID(), typeGuid);
  // Makes the comparison above meaningful: had the old GUID been empty, any new one would have
  // differed.
  EXPECT_FALSE(layerGuid.empty());
}

TEST_F(UGLGroundDescriptionTest, TheDeveloperListingShowsEachLayersXMLAndText) {
  LoadConf(false);
  TSClass_UGL_Borehole* b = NewBorehole();
  AddLayer(b, 1.5)->UGL_Description()->MainGroundType()->SetPropertyValue(7, u"dry");
  TSClass_UGL_SubLayer* s = b->LayerData()->UGL_Layers()->Item(0)->UGL_SubLayers()->AddSubLayer();
  s->SetTop(0.5);
  s->SetTopDefined(true);
  s->UGL_Description()->MainGroundType()->SetGroundTypeGUID(6);
  // Read back from the stored form, as the command reads a file.
  const std::string stored = ToUtf8(gd_->SaveToClassXMLString());
  TStavixStream stream(Bytes(stored.begin(), stored.end()));
  auto read = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
  read->LoadFromClassXMLStream(stream);
  // The borehole that was read gets the configuration name set by hand, because the listing needs
  // the standard for its name and its sheets.
  read->UGL_Boreholes()->Item(0)->FSampleGD_Config_Descriptor = u"LAYGD";
  std::string out;
  // The result counts the texts written: one layer and one sub-layer.
  EXPECT_EQ(WriteGroundDescriptionListing(*read, out), 2);
  const std::vector<std::string> expected = {
      "borehole 1: Std\n", "layer 0.00-1.50\n", "<MAINLAYER From=\"0.00\" To=\"1.50\" Unit=\"m\">",
      "text: Clay, dry (0.00-1.50 m)\n", "sub-layer 1\n", "<SUBLAYER At=\"0.50\" Unit=\"m\">", "text: at 0.50: Sand\n"};
  // The search goes on behind the last match, so the parts must appear in this order and not
  // merely somewhere in the listing.
  size_t at = 0;
  for (const std::string& e : expected) {
    const size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n" << out;
    at = found + e.size();
  }
}

TEST_F(UGLGroundDescriptionTest, ObjectTypeServicesAnswerFromTheConfigurations) {
  LoadConf(false);
  // Registering overwrites a global set of functions, so a copy is kept and put back at the end.
  const TObjectTypeInstallServices saved = ObjectTypeInstallServices();
  std::vector<String> dialogs;
  // The hook collects the dialog texts and refers to a local list, so it must be removed before
  // the test returns.
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { dialogs.push_back(d.Text); };
  RegisterUGLObjectTypeServices();
  TObjectTypeInstallServices& s = ObjectTypeInstallServices();
  const std::vector<String> dictionaries = s.ConfigurationDictionaries(u"LAYGD");
  EXPECT_NE(std::find(dictionaries.begin(), dictionaries.end(), u"SOIL"), dictionaries.end());
  EXPECT_TRUE(s.ConfigurationDictionaries(u"NONE").empty());
  std::vector<String> names;
  EXPECT_TRUE(s.LayerQueryVariableNames(u"LAYGD", names));
  EXPECT_FALSE(names.empty());
  // Up to here nothing was reported, not even for the unknown configuration in the dictionary
  // query, which answers with an empty list.
  EXPECT_TRUE(dialogs.empty());
  std::vector<String> none;
  // Here the unknown configuration gives false and exactly one dialog, which names the file that
  // was looked for.
  EXPECT_FALSE(s.LayerQueryVariableNames(u"NONE", none));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find(u"NONE.UGL"), String::npos);
  s.DeleteConfiguration(u"LAYGD");
  EXPECT_EQ(UGLConfigs()->FindUGL(u"LAYGD"), nullptr);
  // The deletion removed the configuration from memory. Its file is still in the folder, so it can
  // be loaded again.
  s.LoadConfiguration(syslib_, u"LAYGD");
  EXPECT_NE(UGLConfigs()->FindUGL(u"LAYGD"), nullptr);
  MessageDialogHooks().Log = nullptr;
  ObjectTypeInstallServices() = saved;
}

TEST_F(UGLGroundDescriptionTest, CodedPropertiesWriteTheirTextsWithGrammaticalAgreement) {
  LoadConf(false);
  // SOIL in Russian (translation id 22): a noun of grammar type 2 and an
  // adjective (type 1) whose text agrees with the noun before it.
  static TSClass_DictionaryRegistration* registration = nullptr;
  auto reg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  registration = reg.get();
  SetGlobalDictionaryRegistration([] { return registration; });
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->GetDescription()->SetDescriptor(u"SOIL");
  d->GetDescription()->SetLanguageID(22);
  d->GetDescription()->SetDelimiters(u",-()");
  const std::vector<std::tuple<const char16_t*, const char16_t*, uint8_t, bool>> codes = {
      {u"G", u"\u0433\u043B\u0438\u043D\u0430", 2, false},                      // noun, feminine
      {u"f", u"\u043F\u043B\u043E\u0442\u043D\u044B\u0439", 1, true}};        // adaptable adjective
  for (auto [code, text, grammar, adaptable] : codes) {
    TSClass_DictionaryCode* c = d->GetCodes()->AddCode(code);
    c->CodeDefs()->CheckDefaultItem();
    TSClass_DictionaryCodeDef* def = c->CodeDefs()->DefaultCodeDef();
    def->SetLong(text);
    // The first grammar field marks the adaptable word, the second holds the grammar type. The
    // adjective has to follow its noun in the value, as in "G,f".
    def->Grammar()->SetPVBoolean(1, adaptable);
    def->Grammar()->SetPVByte(2, grammar);
  }
  d->GetDescription()->PrepareDelimiters();
  d->REFRESH_CodesRuntimes();
  reg->AddLoadedDictionary(std::move(d));

  TSClass_UGL_Layer* l = AddLayer(NewBorehole(), 2.0);
  // The last code is not in the dictionary, so one value covers a noun, an agreeing adjective and
  // an unknown part.
  l->UGL_Description()->MainGroundType()->SetPropertyValue(3, u"G,f,X");
  const std::string xml = TSClass_UGL_Borehole::LayerXML(*l, 22);
  // "плотная": the adjective takes the feminine ending; an unknown code stays unknown.
  EXPECT_NE(xml.find("Code=\"f\" Value=\"\xD0\xBF\xD0\xBB\xD0\xBE\xD1\x82\xD0\xBD\xD0\xB0\xD1\x8F\""), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<UNKNOWN/>"), std::string::npos) << xml;
  // Other translation ids keep the dictionary's text.
  EXPECT_NE(TSClass_UGL_Borehole::LayerXML(*l, 1).find("\xD0\xBF\xD0\xBB\xD0\xBE\xD1\x82\xD0\xBD\xD1\x8B\xD0\xB9"),
            std::string::npos);
  // The checks above do not end the test when they fail, so the hook is still cleared, and before
  // reg goes out of scope.
  SetGlobalDictionaryRegistration(nullptr);
  registration = nullptr;
}

TEST_F(UGLGroundDescriptionTest, ACodedPropertyWritesItsCodeTree) {
  LoadConf(false);
  static TSClass_DictionaryRegistration* registration = nullptr;
  auto reg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  registration = reg.get();
  SetGlobalDictionaryRegistration([] { return registration; });
  struct TUnset {
    ~TUnset() {
      SetGlobalDictionaryRegistration(nullptr);
      registration = nullptr;
    }
  } unset;
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->GetDescription()->SetDescriptor(u"SOIL");
  d->GetDescription()->SetLanguageID(1);
  // "+" must be listed here as well, or "G+s(h)" would not be split at it.
  d->GetDescription()->SetDelimiters(u",-+()");
  for (auto [id, name] : {std::pair<uint32_t, const char16_t*>{1, u"Main soil"}, {2, u"Admixture"}}) {
    auto* t = static_cast<TSClass_DictionaryTypeParam*>(
        d->GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
    // Field 1 is the id that the codes below refer to, field 2 the name that appears as Type in
    // the XML.
    t->SetPVWord32(1, id);
    t->SetPVString(2, name);
  }
  for (auto [code, text, type] : {std::tuple<const char16_t*, const char16_t*, uint32_t>{u"G", u"gravel", 1},
                                  {u"s", u"sandy", 2},
                                  {u"h", u"humic", 0}}) {
    TSClass_DictionaryCode* c = d->GetCodes()->AddCode(code);
    c->CodeDefs()->CheckDefaultItem();
    c->CodeDefs()->DefaultCodeDef()->SetLong(text);
    // The code "h" stays without a type, which is the case written as UNKNOWN.
    if (type != 0) c->CodeTypes()->Types()->AddID(type);
  }
  // These parameters supply the words for the two transitions: "+" is written with the value
  // "and", "-" with "to".
  for (auto [name, text] : {std::pair<const char16_t*, const char16_t*>{u"$TRPLUS", u"and"}, {u"$TRMINUS", u"to"}}) {
    auto* p = static_cast<TSClass_DictionaryParam*>(
        d->GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
    p->SetParamName(name);
    p->ParamDefs()->CheckDefaultItem();
    p->ParamDefs()->DefaultParamDef()->SetContent(text);
  }
  d->GetDescription()->PrepareDelimiters();
  d->REFRESH_CodesRuntimes();
  reg->AddLoadedDictionary(std::move(d));

  TSClass_UGL_Borehole* b = NewBorehole();
  TSClass_UGL_Layer* plus = AddLayer(b, 1.0);
  // The plus sign becomes a TRANSITION element around G and s. The code in brackets qualifies the
  // one before it, so h ends up in the ATTRIBUTES of s.
  plus->UGL_Description()->MainGroundType()->SetPropertyValue(3, u"G+s(h)");
  TSClass_UGL_Layer* minus = AddLayer(b, 2.0);
  minus->UGL_Description()->MainGroundType()->SetPropertyValue(3, u"G-s");
  const std::string xml = TSClass_UGL_Borehole::LayerXML(*plus, 0);
  // The tree's root and enumeration nodes write no element of their own; a
  // code carries the first of its types, UNKNOWN when it has none.
  EXPECT_NE(xml.find("<PROPERTY ID=\"3\" Name=\"Soil\"><TRANSITION Code=\"+\" Value=\"and\">"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<CONTENT Type=\"Main soil\" Code=\"G\" Value=\"gravel\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CONTENT Type=\"Admixture\" Code=\"s\" Value=\"sandy\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<ATTRIBUTES><CONTENT Type=\"UNKNOWN\" Code=\"h\" Value=\"humic\"/></ATTRIBUTES>"),
            std::string::npos)
      << xml;
  const std::string other = TSClass_UGL_Borehole::LayerXML(*minus, 0);
  EXPECT_NE(other.find("<TRANSITION Code=\"-\" Value=\"to\">"), std::string::npos) << other;
}

TEST_F(UGLGroundDescriptionTest, AnInterbeddingCodeIsTranslatedAsCodedText) {
  LoadConf(false);
  static TSClass_DictionaryRegistration* registration = nullptr;
  auto reg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  registration = reg.get();
  SetGlobalDictionaryRegistration([] { return registration; });
  struct TUnset {
    ~TUnset() {
      SetGlobalDictionaryRegistration(nullptr);
      registration = nullptr;
    }
  } unset;
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->GetDescription()->SetDescriptor(u"INTB");
  d->GetDescription()->SetLanguageID(1);
  d->GetDescription()->SetDelimiters(u",");
  for (auto [code, text, russian] : {std::tuple<const char16_t*, const char16_t*, const char16_t*>{
                                         u"wl", u"alternating", u"RU alternating"},
                                     {u"ws", u"with sand", u"RU with sand"}}) {
    TSClass_DictionaryCode* c = d->GetCodes()->AddCode(code);
    c->CodeDefs()->CheckDefaultItem();
    c->CodeDefs()->DefaultCodeDef()->SetLong(text);
    // Adds a second definition beside the default one. Translation id 22 selects it; the display
    // text uses the default.
    c->CodeDefs()->LanguageCodeDefNeeded(22)->SetLong(russian);
  }
  d->GetDescription()->PrepareDelimiters();
  d->REFRESH_CodesRuntimes();
  reg->AddLoadedDictionary(std::move(d));
  UGLConfigs()->FindUGL(u"LAYGD")->UGL_Conf_Standards()->FindStandard(1)->SetInterbeddedDictionary(u"INTB");

  TSClass_UGL_Layer* l = AddLayer(NewBorehole(), 2.0);
  // One value with two codes: it is split at the comma and each code is translated by itself.
  l->UGL_Description()->SetInterbeddedCode(u"wl,ws");
  // A composite code reads as the dictionary's text of its codes, in the
  // display text with blanks after the commas, in the XML in the language
  // of the translation id.
  const String shown = l->UGL_Description()->GetUserClassName();
  // Searching backwards from position 0 tests whether the text starts this way; what follows the
  // name of the ground type is left open.
  EXPECT_EQ(shown.rfind(u"alternating, with sand Clay", 0), 0u) << ToUtf8(shown);
  const std::string xml = TSClass_UGL_Borehole::LayerXML(*l, 22);
  // The two translated parts are looked for separately, so the check does not fix what stands
  // between the comma and the second part.
  EXPECT_NE(xml.find("Code=\"wl,ws\" Value=\"RU alternating,"), std::string::npos) << xml;
  EXPECT_NE(xml.find("RU with sand\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace stavix
