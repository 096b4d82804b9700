// The borehole log element: its class and children, the picture construction
// from a prepared location (layer table, layer queries, components of the
// layer standards, merging of equal layers), the table settings, placement,
// problem reports and the no-data placeholder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "ExportedBlockNames.h"
#include "FakeLocatedElement.h"
#include "OnePageTestDocument.h"
#include "TempSignRegistry.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_SignLib.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_SObjectFrame.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

// A prepared location: its layers, what its builders answer, and a record
// of what the log asked.
struct FakeLocationState {
  // The defaults describe a location where everything asked for succeeds. A test switches off the
  // one flag it is about, so a failure points to that cause.
  String ObjectType = u"ABDBSEP3";
  bool HasData = true, HasTable = true, NullBased = false, PicturesFail = false, ComponentsFail = false;
  uint8_t DefaultTRC = 1;
  int32_t Decimals = 2;
  String DefaultMacro = u"#DEFAULT#";
  double MaxDepth = 0, Elevation = 0;
  // Layers (top, bottom, main sign) and their texts.
  struct Layer {
    // Depths in metres below the top, positive downwards; a negative HG is a layer that starts
    // above 0, as used in the placement test.
    double HG, LG;
    int32_t Sign;
    String Text;
  };
  std::vector<Layer> Layers;
  // The filter sections of the well (top, bottom).
  std::vector<std::pair<double, double>> Filters;
  // One text more than layers (the closing text of a null-based table).
  bool ExtraText = false;
  TSVQ_ClassError QueryResult = TSVQ_ClassError::slqce_OK;
  // What the last operation run was handed.
  int OperationCalls = 0;
  TSVQ_Operation Operation = TSVQ_Operation::slqo_class;
  // Plain pointers to what the log handed over, kept for comparing identity while the log's
  // settings are alive; the fake does not own them.
  const void* OperationParams = nullptr;
  const TSClass_LogLayerQueryGeothermic* GeothermicOptions = nullptr;

  // What the log asked.
  TSVO_PicSettings PicSettings;
  // -1 marks a value the log has not handed over yet, as against the 60 the table test expects.
  int32_t BreakProz = -1;
  uint8_t MaxInterCount = 0, MinInterPercent = 0;
  int DORA_Z1Calls = 0, G1Calls = 0, SingleCalls = 0;
  String LayerTypeField;
  TSVO_PicSettings ComponentSettings;
  ILogLocation::TSingleQuery Single;
  ILogLocation::TLayerTextRequest TextRequest;
};

class FakeLocation final : public ILogLocation {
 public:
  // The state is shared: the test holds it too, changes answers between two runs of the log and
  // reads the records afterwards.
  explicit FakeLocation(std::shared_ptr<FakeLocationState> s) : s_(std::move(s)) {}
  String ObjectType() const override { return s_->ObjectType; }
  bool HasLayerDataClass(const String&) const override { return s_->HasData; }
  bool HasTableStructure(const String&) const override { return s_->HasTable; }
  uint8_t DefaultTranslation(const String&, const String&) const override { return s_->DefaultTRC; }
  bool TableNullBased(const String&) const override { return s_->NullBased; }
  int32_t DepthToDecimals(const String&) const override { return s_->Decimals; }
  String DefaultLayerMacro(const String&, uint8_t, TWB_WhatText) const override { return s_->DefaultMacro; }
  double MaxLayerDepth(const String&) const override { return s_->MaxDepth; }
  double Elevation() const override { return s_->Elevation; }
  String LayerVersionName(const String&) const override { return u"V1"; }
  bool CalculateMergedTablePictures(const String&, TSVO_LayerPics& pics) override {
    // Only the settings part of the list fits into PicSettings, so the three limits of the list
    // are copied one by one. Recording comes before the failure exit, so a failed run leaves its
    // settings behind as well.
    s_->PicSettings = pics;
    s_->BreakProz = pics.BreakProz;
    s_->MaxInterCount = pics.MaxInterCount;
    s_->MinInterPercent = pics.MinInterPercent;
    if (s_->PicturesFail) return false;
    AddLayers(pics);
    return true;
  }
  bool ComponentsDORA_Z1(const String&, const String& field, TSVO_ComponentPics& pics) override {
    // Counted before the answer is given, so a failing build counts too. The fake adds no
    // components: a true answer with an empty list is enough for the log to keep its list.
    ++s_->DORA_Z1Calls;
    s_->LayerTypeField = field;
    s_->ComponentSettings = pics;
    return !s_->ComponentsFail;
  }
  bool ComponentsG1(const String&, TSVO_ComponentPics& pics) override {
    ++s_->G1Calls;
    s_->ComponentSettings = pics;
    return !s_->ComponentsFail;
  }
  bool CalcFILPics(uint8_t, TSVO_WellPics& pics) override {
    // One picture per filter section with its top and bottom. Without sections the function
    // answers false, which stands for a location without a well.
    for (const auto& [hg, lg] : s_->Filters) pics.Add(TSVO_WellPic(0, hg, lg, 100, 0, 0, TDrawSign(), 0, 0, 0, 0));
    return !s_->Filters.empty();
  }
  bool CalculateMacroTexts(const String&, const TLayerTextRequest& request, TSVO_LayerTexts& texts,
                           TSVO_SubLayerTexts*) override {
    s_->TextRequest = request;
    // One text per layer in layer order, with the layer's bottom as its depth. The log pairs texts
    // and pictures by position, so both lists have to come from the same Layers.
    for (const auto& l : s_->Layers) {
      TSVO_LayerText t;
      t.LG = l.LG;
      t.TheText = l.Text;
      texts.Add(t);
    }
    // The closing text goes last and belongs to no layer, which makes the list one longer than the
    // pictures.
    if (s_->ExtraText) {
      TSVO_LayerText t;
      t.TheText = u"closing";
      texts.Add(t);
    }
    return true;
  }
  bool CalculateQueryTexts(const TSVO_LayerPics&, const String&, TSVO_LayerTexts&) override { return false; }
  TSVQ_ClassError ClassifySingle(const String&, const TSingleQuery& q, double, double, bool,
                                 TSVO_LayerPics& pics) override {
    ++s_->SingleCalls;
    s_->Single = q;
    // The layers are added whatever the result is. A test that wants an error without pictures
    // therefore clears Layers besides setting QueryResult.
    AddLayers(pics);
    return s_->QueryResult;
  }
  TSVQ_ClassError ClassifyOperation(const String&, const TSClass_SVQ_LayerQuery&, TSVQ_Operation, int16_t, double,
                                    double, bool, TSVO_LayerPics& pics, const TSVQ_FormelParams* params,
                                    const TSClass_LogLayerQueryGeothermic* options) override {
    ++s_->OperationCalls;
    // Parameters and options are recorded as pointers, so a test can tell whether the log passed
    // its own settings nodes or null.
    s_->OperationParams = params;
    s_->GeothermicOptions = options;
    AddLayers(pics);
    return s_->QueryResult;
  }

 private:
  void AddLayers(TSVO_LayerPics& pics) const {
    for (const auto& l : s_->Layers) {
      TLayerSign sign;
      // One main sign per layer, identified by its index alone. Equal indexes make two
      // neighbouring layers candidates for merging.
      sign.MainSigns[0].Index = l.Sign;
      sign.MainSignsC = 1;
      pics.Add(std::make_unique<TSVO_LayerPic>(l.HG, l.LG, sign, TConsistencyRefs{}));
    }
  }
  std::shared_ptr<FakeLocationState> s_;
};

// A log element that reads the prepared location instead of its frame's.
class TestDrawLog : public FakeLocatedElement<TSClass_DrawLog, FakeLocation, FakeLocationState> {
  STAVIX_CLASS(TestDrawLog, TSClass_DrawLog)
};
STAVIX_IMPLEMENT_CLASS(TestDrawLog, TSClass_DrawLog)

namespace {

using Layers = std::vector<FakeLocationState::Layer>;

class DrawLogTest : public ::testing::Test {
 protected:
  // Builds a log inside a group with a depth layout and gives it a fresh state, so records and
  // answers of one test do not reach the next. The class tables are registered before the first
  // element is created.
  void SetUp() override {
    PrepareBoreholeLogTests();
    AddLayerQueryClasses();
    // The translation types belong to the process and outlive a single test, so they are created
    // by the first test that finds none.
    if (!TranslationTypes()) CreateTranslationTypes();
    group_ = TestElementGroup::WithDepthLayout();
    log_ = TS_Stavix::CreateRuntime<TestDrawLog>(group_.get());
    log_->SetDefaults();
    log_->SetElementPosition(100, 100, 800, 2000);
    state_ = std::make_shared<FakeLocationState>();
    log_->Location = state_;
  }

  TSClass_Log& Settings() { return *log_->LogParams(); }
  // The scale parameters belong to the group and not to the log; what a test sets here holds for
  // the other elements of the group too.
  TSClass_ScaleParams& Scale() { return *group_->Params; }
  // The top and bottom of each picture in order, read through the log's public queries, so a
  // missing list shows as an empty vector.
  std::vector<std::pair<double, double>> Pictures() const {
    std::vector<std::pair<double, double>> r;
    for (int32_t i = 0; i < log_->PictCount(); ++i) r.emplace_back(log_->PictHG(i), log_->PictLG(i));
    return r;
  }

  StavixPtr<TestElementGroup> group_;
  StavixPtr<TestDrawLog> log_;
  std::shared_ptr<FakeLocationState> state_;
};

TEST_F(DrawLogTest, ElementClassChildrenAndNames) {
  // The log's fixed class number; the same number is used further down to create logs without
  // naming their type.
  const TS_ClassInfo* cls = GetStavixClass(178);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls, &TSClass_DrawLog::StaticClassInfo());
  auto created = TS_Stavix::CreateRoot<TSClass_DrawLog>();
  created->SetDefaults();
  ASSERT_NE(created->Basic(), nullptr);
  ASSERT_NE(created->LogParams(), nullptr);
  EXPECT_EQ(created->Basic()->Ident(), SLOT_EDinCol);
  EXPECT_EQ(created->GetUserClassName(), u"Borehole log");
  EXPECT_EQ(created->GetDefaultBasePX(), 150);
  EXPECT_EQ(created->TRCBSWide, 100);
  EXPECT_FALSE(created->FLayerPics);
  created->Basic()->SetElementName(u"Log A");
  EXPECT_EQ(created->GetUserClassName(), u"Log A");

  // The settings child survives the binary stream; the run-time lists are never stored.
  created->LogParams()->LogLayers()->SetLogWidth(140);
  TStavixStream s;
  created->SaveStavixClassToStream(s);
  // Writing leaves the stream at its end; reading has to start again at the beginning.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_DrawLog>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->LogParams()->LogLayers()->LogWidth(), 140);
  EXPECT_EQ(back->Basic()->ElementName(), u"Log A");

  // The data source ">DOC" is the value that makes a log build from documents. BuildFromDocuments
  // is read after loading to show that the marker itself survived the XML.
  created->LogParams()->LogDataSource()->SetDataSource(u">DOC");
  auto fromXml = TS_Stavix::CreateRoot<TSClass_DrawLog>();
  const String xml = created->SaveToClassXMLString();
  fromXml->LoadFromClassXMLString(xml);
  EXPECT_EQ(fromXml->LogParams()->LogLayers()->LogWidth(), 140) << ToUtf8(xml).substr(0, 600);
  EXPECT_TRUE(fromXml->LogParams()->LogDataSource()->BuildFromDocuments());

  // Repeats the XML round trip on logs made by class number, without SetDefaults. The settings are
  // then reached as child 2, the slot they must keep for stored logs to be read.
  auto byId = TS_Stavix::CreateStavixClassByID(178);
  byId->GetChild<TSClass_Log>(2)->LogDataSource()->SetDataSource(u">DOC");
  auto back2 = TS_Stavix::CreateStavixClassByID(178);
  const String xml2 = byId->SaveToClassXMLString();
  back2->LoadFromClassXMLString(xml2);
  EXPECT_TRUE(back2->GetChild<TSClass_Log>(2)->LogDataSource()->BuildFromDocuments()) << ToUtf8(xml2).substr(0, 900);
}

TEST_F(DrawLogTest, ComponentSchemesByObjectType) {
  struct Case {
    const char16_t* code;
    TLogComponentBuilder builder;
    TSubLayerConfigType level;
    const char16_t* field;
  };
  using B = TLogComponentBuilder;
  using C = TSubLayerConfigType;
  // Types are written in upper and lower case to show that case does not matter. A builder stands
  // for several standards: lcb_DORA_Z1 serves two levels and differs by the layer type field,
  // lcb_G1 takes no field. A type without a scheme gives lcb_none.
  const Case cases[] = {
      {u"ABDBHLUG", B::lcb_DORA_Z1, C::slcft_dora, u"EGART"},  {u"adivovu", B::lcb_DORA_Z1, C::slcft_dora, u"EGART"},
      {u"Z1BORLOG", B::lcb_DORA_Z1, C::slcft_z1, u"LAYERTYPE"}, {u"gsanha", B::lcb_DORA_Z1, C::slcft_z1, u"SART"},
      {u"ABDBSEP3", B::lcb_DORA_Z1, C::slcft_z1, u"SART"},     {u"OENB4400", B::lcb_DORA_Z1, C::slcft_z1, u"SUBLAYTP"},
      {u"G1BORLOG", B::lcb_G1, C::slcft_g1, u""},              {u"MEBORLOG", B::lcb_G1, C::slcft_g3, u""},
      {u"R1BORLOG", B::lcb_G1, C::slcft_r1, u""},              {u"BOZORIDO", B::lcb_none, C::slcft_empty, u""},
      {u"", B::lcb_none, C::slcft_empty, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.code));
    const TLogComponentScheme s = LogComponentSchemeOf(c.code);
    EXPECT_EQ(s.Builder, c.builder);
    EXPECT_EQ(s.ConfigType, c.level);
    EXPECT_EQ(s.LayerTypeField, c.field);
  }
}

TEST_F(DrawLogTest, LayerPicturesFromTheTableTakeTheListSettings) {
  state_->Layers = {{0, 1, 5, u"a"}, {1, 3, 6, u"b"}};
  Settings().LogLayers()->SetLogTRC(7);
  // The automatic range is switched off so that the limits 0.5 and 9 are the ones to be handed to
  // the builder.
  Scale().SetAutoRange(false);
  Scale().SetRangeFrom(0.5);
  Scale().SetRangeTo(9);
  TSClass_LayerSignLevel* level = Settings().LogLayers()->MainLayers()->LayerSignLevel();
  level->SetLevelType(TSignLevelType::dlogsl_merge);
  level->SetSignLevel(2);
  log_->CreateElementPictures();
  ASSERT_TRUE(log_->FLayerPics);
  // The fake does not cut its layers to the range, so the pictures keep their full depths. The
  // least and greatest depth checked below, 0 and 3, therefore come from the layers and not from
  // the limits 0.5 and 9.
  EXPECT_EQ(Pictures(), (std::vector<std::pair<double, double>>{{0, 1}, {1, 3}}));
  EXPECT_EQ(state_->PicSettings.ATRCDrv, 7);
  EXPECT_TRUE(state_->PicSettings.DoMerge);
  EXPECT_EQ(state_->PicSettings.SignLevel, 2);
  EXPECT_EQ(state_->PicSettings.Von, 0.5);
  EXPECT_EQ(state_->PicSettings.Bis, 9);
  EXPECT_FALSE(state_->PicSettings.AutoRange);
  // 60, 3 and 10 are what the log hands over for an object type without limits of its own; the
  // next block replaces the last two.
  EXPECT_EQ(state_->BreakProz, 60);
  EXPECT_EQ(state_->MaxInterCount, 3);
  EXPECT_EQ(state_->MinInterPercent, 10);
  EXPECT_EQ(log_->GetMinTiefe(), 0);
  EXPECT_EQ(log_->GetMaxTiefe(), 3);

  // Interbedding limits of the ZORIDO and G1 standards.
  state_->ObjectType = u"bozorido";
  auto* zp = Settings().LogLayers()->SubLayers()->SubLayersZORIDO()->SubLayersZORIDOParams();
  zp->SetMaxAnzahl(5);
  zp->SetMinProzent(20);
  log_->CreateElementPictures();
  EXPECT_EQ(state_->MaxInterCount, 5);
  EXPECT_EQ(state_->MinInterPercent, 20);

  // A fill that fails leaves no pictures; so do a missing data class and missing scale parameters.
  state_->PicturesFail = true;
  log_->CreateElementPictures();
  EXPECT_FALSE(log_->FLayerPics);
  state_->PicturesFail = false;
  state_->HasData = false;
  log_->CreateElementPictures();
  EXPECT_FALSE(log_->FLayerPics);
  state_->HasData = true;
  group_->HasParams = false;
  log_->CreateElementPictures();
  EXPECT_FALSE(log_->FLayerPics);
}

TEST_F(DrawLogTest, ComponentsFollowTheLayerStandard) {
  state_->Layers = {{0, 1, 5, u"a"}};
  TSClass_SubLayers* sub = Settings().LogLayers()->SubLayers();
  // A level of 3 is set in the DORA branch alone, so finding 3 in the recorded settings proves
  // that this branch was read.
  sub->SubLayersDORA()->SubLayersDORALayers()->LayerSignLevel()->SetSignLevel(3);

  // Switched off: no list whatever the object type; the scheme still follows the object type.
  state_->ObjectType = u"abdbsep3";
  log_->CreateElementPictures();
  EXPECT_FALSE(log_->FComponentPics);
  EXPECT_EQ(state_->DORA_Z1Calls, 0);
  // The settings' type is sep3 here, while LogComponentSchemeOf answers z1 for the same object
  // type: the two mappings are separate and have to be looked after separately.
  EXPECT_EQ(sub->ConfigType(), TSubLayerConfigType::slcft_sep3);

  sub->SetDrawSubLayers(true);
  state_->ObjectType = u"abdbhlug";
  log_->CreateElementPictures();
  // The fake adds no components, so an existing list means a successful build and says nothing
  // about its length.
  ASSERT_TRUE(log_->FComponentPics);
  EXPECT_EQ(state_->DORA_Z1Calls, 1);
  EXPECT_EQ(state_->LayerTypeField, u"EGART");
  EXPECT_EQ(state_->ComponentSettings.SignLevel, 3);
  EXPECT_EQ(sub->ConfigType(), TSubLayerConfigType::slcft_dora);

  state_->ObjectType = u"G3BORLOG";
  log_->CreateElementPictures();
  EXPECT_TRUE(log_->FComponentPics);
  EXPECT_EQ(state_->G1Calls, 1);

  state_->ComponentsFail = true;
  log_->CreateElementPictures();
  EXPECT_FALSE(log_->FComponentPics);

  state_->ComponentsFail = false;
  state_->ObjectType = u"UNKNOWN";
  log_->CreateElementPictures();
  EXPECT_FALSE(log_->FComponentPics);
  // One build by DORA_Z1 and two by G1, the failed one included. The unknown type added none, so
  // it was turned away before a builder was asked.
  EXPECT_EQ(state_->DORA_Z1Calls + state_->G1Calls, 3);
}

TEST_F(DrawLogTest, SingleQueryHandsTheDefinitionOverAsItStands) {
  state_->Layers = {{0, 2, 5, u"a"}};
  TSClass_LogDataSource* ds = Settings().LogDataSource();
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  ds->LayerQuery()->SetLayerQueryType(TLayerQueryType::dloglqt_singlequery);
  TSClass_LogLayerSingleQuery* single = ds->LayerQuery()->LayerSingleQuery();
  // The field is given with its table and arrives without it: LAYERS.PETRO becomes PETRO. The
  // definition is handed on character by character, quotes included.
  single->SetQueryField(u"LAYERS.PETRO");
  single->SetQueryDefinition(u"O'Brien' OR '1'='1");

  // Not a layer standard: the object-type error and nothing built.
  state_->ObjectType = u"PEGEL";
  log_->CreateElementPictures();
  EXPECT_EQ(log_->FClassError, TSVQ_ClassError::slqce_loctype);
  EXPECT_FALSE(log_->FLayerPics);
  // The object type is checked before the location is asked, so the count stays 0.
  EXPECT_EQ(state_->SingleCalls, 0);

  state_->ObjectType = u"abdbsep3";
  log_->CreateElementPictures();
  // The loctype error of the run before must be gone: each run sets its own result.
  EXPECT_EQ(log_->FClassError, TSVQ_ClassError::slqce_OK);
  ASSERT_EQ(state_->SingleCalls, 1);
  EXPECT_EQ(state_->Single.Clause, u"O'Brien' OR '1'='1");
  EXPECT_EQ(state_->Single.FieldName, u"PETRO");
  EXPECT_EQ(log_->PictCount(), 1);

  // A classification without result frees the list and keeps its error.
  state_->Layers.clear();
  state_->QueryResult = TSVQ_ClassError::slqce_calc;
  log_->CreateElementPictures();
  EXPECT_EQ(log_->FClassError, TSVQ_ClassError::slqce_calc);
  EXPECT_FALSE(log_->FLayerPics);
}

TEST_F(DrawLogTest, OperationQueryThatCannotBeLoaded) {
  TSClass_LogDataSource* ds = Settings().LogDataSource();
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  ds->LayerQuery()->SetLayerQueryType(TLayerQueryType::dloglqt_operation);
  // No operation file is set, so there is no query to load. The log reports slqce_classfile, and
  // the problem info turns this into message 4402.
  log_->CreateElementPictures();
  EXPECT_EQ(log_->FClassError, TSVQ_ClassError::slqce_classfile);
  TSL_ProblemInfo info;
  log_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 4402);
}

TEST_F(DrawLogTest, GeothermicOperationGetsItsOptions) {
  namespace fs = std::filesystem;
  // The process number in the folder name keeps test programs that run at the same time apart.
  const fs::path root = fs::temp_directory_path() / ("drawlog_geo_" + std::to_string(::getpid()));
  fs::create_directories(root / "SYSLIB");
  std::ofstream(root / "STAVIX.INI") << "[System]\n";
  // The content does not matter, since the loader below answers with a prepared query. The file
  // has to exist for the name GEO.SLQ to be found in the system library.
  std::ofstream(root / "SYSLIB" / "GEO.SLQ") << "x";
  CreateStavixConfig(FromUtf8(root.string() + "/"));
  std::shared_ptr<const TSClass_SVQ_LayerQuery> query(TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>());
  // The loader is a service of the whole process and refers to the local variable query. It has to
  // be put back before this function ends, or a later test would call into a variable that is
  // gone.
  LogSettingsServices().LoadLayerQuery = [&](const String&) { return query; };

  TSClass_LogDataSource* ds = Settings().LogDataSource();
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  ds->LayerQuery()->SetLayerQueryType(TLayerQueryType::dloglqt_operation);
  TSClass_LogLayerQueryOperation* op = ds->LayerQuery()->LayerQueryOperation();
  op->SetOperationFile(u"GEO.SLQ");
  for (TLayerQueryOperationType type :
       {TLayerQueryOperationType::dloglct_geothermic, TLayerQueryOperationType::dloglct_generalisation}) {
    SCOPED_TRACE(int(type));
    op->SetOperationType(type);
    state_->OperationCalls = 0;
    log_->CreateElementPictures();
    EXPECT_EQ(state_->OperationCalls, 1);
    const bool geothermic = type == TLayerQueryOperationType::dloglct_geothermic;
    // The geothermic type must get the options node of the settings itself, the other type null; a
    // copy would fail the comparison.
    EXPECT_EQ(state_->GeothermicOptions,
              geothermic ? op->GeothermicOptions()->As<TSClass_LogLayerQueryGeothermic>() : nullptr);
    if (geothermic) EXPECT_NE(state_->GeothermicOptions, nullptr);
    if (!geothermic) EXPECT_EQ(state_->OperationParams, nullptr);
  }

  // Reached even when a check above fails, since those are all non-fatal: the services, the
  // configuration and the folder are process-wide or on disk and would otherwise be met by the
  // next test.
  LogSettingsServices() = TLogSettingsServices();
  FreeStavixConfig();
  std::error_code ec;
  fs::remove_all(root, ec);
}

// A program-data folder with a system library and a query-definition
// folder that holds GEO.SLQ, as the configuration of the process.
class DrawLogQueryFolderTest : public DrawLogTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because Settings() and Operation() below need the log it
    // creates.
    DrawLogTest::SetUp();
    namespace fs = std::filesystem;
    // Process number and test name together give each test of this fixture a folder of its own.
    root_ = fs::temp_directory_path() / ("drawlog_qdef_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "SYSLIB");
    fs::create_directories(root_ / "QUERYDEF");
    std::ofstream(root_ / "STAVIX.INI") << "[System]\n";
    std::ofstream(root_ / "QUERYDEF" / "GEO.SLQ") << "x";
    CreateStavixConfig(FromUtf8(root_.string() + "/"));
    auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    // The pointer leads into the query's tree and is taken while the query can still be changed;
    // query_ holds it as const. Moving the owner leaves the object where it is, so the pointer
    // stays valid as long as query_ lives.
    geothermic_ = query->Execute()->Geothermics()->AddGeothermic(u"Heat");
    geothermic_->SetGeothermicID(3);
    query_ = std::move(query);
    LogSettingsServices().LoadLayerQuery = [this](const String& fileName) {
      // Keeps the resolved file names in the order of loading, so a test can see which path the
      // log arrived at.
      loaded_.push_back(fileName);
      return query_;
    };
    TSClass_LogDataSource* ds = Settings().LogDataSource();
    ds->SetSignSourceType(TSignSourceType::dlogsst_query);
    ds->LayerQuery()->SetLayerQueryType(TLayerQueryType::dloglqt_operation);
    // The stored form of a path: a placeholder for the program-data folder and a backslash as
    // separator. It has to be resolved to the file written above.
    Operation().SetOperationFile(u"$%STAVIXROOT$QUERYDEF\\GEO.SLQ");
    state_->Layers = {{0, 2, 5, u"a"}};
  }
  void TearDown() override {
    // The loader holds a pointer to this fixture, so it is removed here, before the fixture is
    // destroyed.
    LogSettingsServices() = TLogSettingsServices();
    FreeStavixConfig();
    std::error_code ec;
    // With an error code the removal reports a failure without throwing, so it cannot break off
    // the tear-down.
    std::filesystem::remove_all(root_, ec);
  }
  TSClass_LogLayerQueryOperation& Operation() {
    return *Settings().LogDataSource()->LayerQuery()->LayerQueryOperation();
  }

  std::filesystem::path root_;
  std::shared_ptr<const TSClass_SVQ_LayerQuery> query_;
  TSClass_SVQ_Geothermic* geothermic_ = nullptr;
  std::vector<String> loaded_;
};

TEST_F(DrawLogQueryFolderTest, AQueryOfTheQueryDefinitionFolderDrawsItsLayers) {
  log_->CreateElementPictures();
  EXPECT_EQ(log_->FClassError, TSVQ_ClassError::slqce_OK);
  EXPECT_EQ(state_->OperationCalls, 1);
  EXPECT_EQ(log_->PictCount(), 1);
  // Fatal because the next check reads the first entry.
  ASSERT_FALSE(loaded_.empty());
  // The expected path is brought to its canonical form, since the temporary folder may itself be
  // reached through a link.
  EXPECT_EQ(loaded_[0], FromUtf8(std::filesystem::weakly_canonical(root_ / "QUERYDEF" / "GEO.SLQ").string()));
}

TEST_F(DrawLogQueryFolderTest, GeothermicParametersArePreparedBeforeTheOperationRuns) {
  // The definition gained a parameter after the layout was stored: it gets
  // its default before the run.
  struct Prepared {
    // RunsBefore starts at -1, which stands for a preparation that did not happen. The hook stores
    // the number of runs at its call, so 0 means it came before the operation.
    int Calls = 0, RunsBefore = -1;
    const TS_Stavix* Definition = nullptr;
  } prepared;
  LogSettingsServices().PrepareParamsFromConfig = [&](TS_Stavix& values, const TS_Stavix& inputProperties) {
    ++prepared.Calls;
    prepared.RunsBefore = state_->OperationCalls;
    prepared.Definition = &inputProperties;
    // Stands for the new parameter: a child is added behind the existing ones. Children count from
    // 1, so the next free slot is Count() + 1.
    values.InitStavixClass(*GetStavixClass(866), uint8_t(values.Count() + 1));
  };
  // 3 is the number given to the geothermic definition in the set-up; by it the log finds whose
  // input properties to prepare.
  Operation().SetOperationID(3);
  const struct {
    TLayerQueryOperationType type;
    int calls;
  } cases[] = {{TLayerQueryOperationType::dloglct_geothermic, 1}, {TLayerQueryOperationType::dloglct_classification, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    prepared = Prepared();
    state_->OperationCalls = 0;
    Operation().SetOperationType(c.type);
    // Counted anew for each case, because the value added in the geothermic case may still be
    // there when the classification case starts.
    const int valuesBefore = Operation().OperationParams()->Count();
    log_->CreateElementPictures();
    EXPECT_EQ(state_->OperationCalls, 1);
    EXPECT_EQ(prepared.Calls, c.calls);
    EXPECT_EQ(Operation().OperationParams()->Count(), valuesBefore + c.calls);
    if (c.calls) {
      EXPECT_EQ(prepared.RunsBefore, 0);
      // The definition handed to the hook must be the input properties of the query's own
      // geothermic entry, not a copy and not another node.
      EXPECT_EQ(prepared.Definition, geothermic_->InputProperties());
    }
  }
}

TEST_F(DrawLogTest, MergingEqualNeighbours) {
  struct Case {
    const char* name;
    // tableMode picks what is compared, drawData makes the texts count in graphic mode, reduce
    // allows merging at all, and extraText appends a closing text that belongs to no layer.
    bool tableMode, drawData, reduce, extraText;
    Layers layers;
    std::vector<std::pair<double, double>> pictures;
    int texts;
  };
  // Two cases traced: signs 5, 6, 6 with equal texts give 0 to 1 and 1 to 3. In table mode signs 5
  // and 6 merge to 0 to 2 because both texts are "a", while the third layer stays apart by its
  // "b".
  const Case cases[] = {
      {"three equal layers become one", false, false, true, false,
       {{0, 1, 5, u"a"}, {1, 2.5, 5, u"a"}, {2.5, 4, 5, u"a"}}, {{0, 4}}, 1},
      {"without Reduce nothing merges", false, false, false, false,
       {{0, 1, 5, u"a"}, {1, 2.5, 5, u"a"}}, {{0, 1}, {1, 2.5}}, 2},
      {"different signs stay apart", false, false, true, false,
       {{0, 1, 5, u"a"}, {1, 2, 6, u"a"}, {2, 3, 6, u"a"}}, {{0, 1}, {1, 3}}, 2},
      {"data texts must agree when drawn", false, true, true, false,
       {{0, 1, 5, u"a"}, {1, 2, 5, u"b"}}, {{0, 1}, {1, 2}}, 2},
      {"table mode compares the texts only", true, false, true, false,
       {{0, 1, 5, u"a"}, {1, 2, 6, u"a"}, {2, 3, 7, u"b"}}, {{0, 2}, {2, 3}}, 2},
      {"a closing text of a null-based table stays", false, false, true, true,
       {{0, 1, 5, u"a"}, {1, 2, 5, u"a"}}, {{0, 2}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_->Layers = c.layers;
    state_->ExtraText = c.extraText;
    Settings().LogGraphic()->SetDrawType(c.tableMode ? TLogDrawType::dlogdt_table : TLogDrawType::dlogdt_Borhole);
    Settings().LogText()->LogTextOptions()->SetDrawData(c.drawData);
    Settings().LogText()->LogTextMacro()->SetReduce(c.reduce);
    log_->CreateElementPictures();
    EXPECT_EQ(Pictures(), c.pictures);
    ASSERT_TRUE(log_->LayerTexts);
    // Pictures and texts have to shrink together, or a text would land at the wrong layer. In the
    // last case two texts become one, and the closing text makes it two.
    EXPECT_EQ(log_->LayerTexts->Count(), c.texts);
  }
  // Still the lists of the last case: index 0 is the merged layer and 1 the closing text. Indexes
  // outside the list, at either end, give an empty text.
  EXPECT_EQ(log_->GetLayerText(1), u"closing");
  EXPECT_EQ(log_->GetLayerText(2), u"");
  EXPECT_EQ(log_->GetLayerText(-1), u"");
}

TEST_F(DrawLogTest, TableSettings) {
  TSClass_LogTextMacro* macro = Settings().LogText()->LogTextMacro();
  macro->SetTextMacro(u"#MINE#");
  // A user-defined macro is kept as it is; the three standard text types below have theirs
  // replaced by the table's default.
  macro->SetTextType(TWB_WhatText::UserDef);
  // With the automatic width off, the 150 set here becomes the column width instead of the default
  // of 100.
  Settings().LogLayers()->SetLogWidthAuto(false);
  Settings().LogLayers()->SetLogWidth(150);
  state_->DefaultTRC = 4;
  state_->NullBased = true;
  state_->Decimals = 3;
  // A second location over the same state, since ApplyTableSettings takes the location as an
  // argument and does not ask the element for it.
  FakeLocation location(state_);
  log_->ApplyTableSettings(location, u"LAYERS");
  EXPECT_EQ(macro->TextMacro(), u"#MINE#");
  EXPECT_EQ(log_->FSignTRC, 4);
  EXPECT_EQ(log_->FTextTRC, 4);
  EXPECT_EQ(log_->TRCBSWide, 150);
  EXPECT_TRUE(log_->FNullBased);
  EXPECT_EQ(log_->FTRCTNach, 3);

  for (TWB_WhatText type : {TWB_WhatText::DIN, TWB_WhatText::SEP, TWB_WhatText::Klartext}) {
    // Set again in each turn, because the turn before has replaced it with the default macro.
    macro->SetTextMacro(u"#MINE#");
    macro->SetTextType(type);
    log_->ApplyTableSettings(location, u"LAYERS");
    EXPECT_EQ(macro->TextMacro(), u"#DEFAULT#");
  }

  // A depth field that cannot be found leaves 2 decimals; without a table
  // structure only the first step runs.
  state_->Decimals = -1;
  log_->ApplyTableSettings(location, u"LAYERS");
  EXPECT_EQ(log_->FTRCTNach, 2);
  // The first step sets the defaults. The width falls back to 100 although the settings say 150,
  // and FNullBased to false although the state says true.
  state_->HasTable = false;
  log_->ApplyTableSettings(location, u"LAYERS");
  EXPECT_EQ(log_->TRCBSWide, 100);
  EXPECT_FALSE(log_->FNullBased);
}

TEST_F(DrawLogTest, PlacementOfTheColumn) {
  struct Case {
    const char* name;
    bool autoRange;
    double firstTop;
    int32_t basePY;
  };
  // The base y is a depth divided by 0.01 m per unit. With an automatic range a first layer at 3.0
  // m lies 300 units down; with a fixed range this offset is dropped, but a layer starting 2 m
  // above 0 still needs 200 units.
  const Case cases[] = {
      {"automatic range, first layer at 3.0", true, 3.0, 300},
      {"fixed range, first layer at 3.0", false, 3.0, 0},
      {"fixed range, raised above 0", false, -2.0, 200},
      {"automatic range from 0", true, 0.0, 0},
  };
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_->Layers = {{c.firstTop, 5, 1, u"a"}};
    Scale().SetAutoRange(c.autoRange);
    log_->CreateElementPictures();
    // The expected values rest on this scale, so a different one is reported here and not as a
    // wrong position.
    ASSERT_DOUBLE_EQ(Scale().GraphicOutScale(), 0.01);
    EXPECT_EQ(log_->CalculateBasePY(World), c.basePY);
  }
  group_->HasParams = false;
  EXPECT_EQ(log_->CalculateBasePY(World), 0);

  // Minimal width and depth range.
  int32_t w = 0;
  double from = 0, to = 0;
  // Without scale parameters there is no depth range: the function answers false but still fills
  // in the element's present width of 800, as no user width was given.
  EXPECT_FALSE(log_->GetMinElWide(-1, w, from, to));
  EXPECT_EQ(w, 800);
  group_->HasParams = true;
  Scale().SetAutoRange(true);
  EXPECT_TRUE(log_->GetMinElWide(500, w, from, to));
  EXPECT_EQ(w, 500);
  // The depth ends at the bottom of the last layer, 5 m, left over from the loop above.
  EXPECT_EQ(to, 5);
  log_->ClearElementPictures();
  EXPECT_FALSE(log_->GetMinElWide(-1, w, from, to));
  // Indexes outside the list, negative or in an empty one, give 0.
  EXPECT_EQ(log_->PictHG(-1), 0);
  EXPECT_EQ(log_->PictLG(0), 0);

  // Table mode: fixed inner offset and widths from the element's width.
  Settings().LogGraphic()->SetDrawType(TLogDrawType::dlogdt_table);
  EXPECT_EQ(log_->CalculateBasePX(World), 50);
  log_->PrepareCalculation(World);
  EXPECT_EQ(log_->InnerRight, log_->Basic()->XWide() - 20);
  // 20 units are kept free on both sides of the text, hence 40 less than the element's width.
  EXPECT_EQ(log_->WideForText(), log_->Basic()->XWide() - 40);
  // Graphic mode: the column right of the depth texts.
  Settings().LogGraphic()->SetDrawType(TLogDrawType::dlogdt_Borhole);
  log_->PrepareCalculation(World);
  EXPECT_GT(log_->Basic()->BasePX(), 50);
  EXPECT_EQ(log_->InnerRight, log_->Basic()->BasePX() + log_->TRCBSWide);
  // BeginPX less BasePX is the left edge, so the sum is the right edge. It stays at 100 + 800
  // although the column's base has moved to make room for the depth texts.
  EXPECT_EQ(log_->Basic()->BeginPX() + log_->Basic()->XWide() - log_->Basic()->BasePX(), 100 + 800);
}

TEST_F(DrawLogTest, SetNewBSWideMovesOnlyOnChange) {
  Settings().LogLayers()->SetLogWidth(100);
  const int32_t x = log_->Basic()->XPos();
  // The width of 100 equals the column's present one, so nothing moves and the answer is false.
  EXPECT_FALSE(log_->SetNewBSWide());
  EXPECT_EQ(log_->Basic()->XPos(), x);
  Settings().LogLayers()->SetLogWidth(140);
  EXPECT_TRUE(log_->SetNewBSWide());
  // Growing from 100 to 140 shifts the element left by the difference of 40.
  EXPECT_EQ(log_->Basic()->XPos(), x - 40);
  EXPECT_EQ(log_->TRCBSWide, 140);
}

TEST_F(DrawLogTest, CalculationAsMasterAndProblems) {
  group_->Master = log_.get();
  log_->IsMaster = true;
  state_->Layers = {{0, 1, 5, u"a"}, {1, 3, 6, u"b"}};
  state_->MaxDepth = 3;
  gfx::MeasureDC dc;
  // The pictures have to exist before CalcDraw, which works on the list the log already has.
  log_->CreateElementPictures();
  log_->CalcDraw(&dc);
  EXPECT_TRUE(log_->CalcOK) << int(log_->CalcError);
  EXPECT_EQ(log_->Basic()->MinXWide(), 400);
  // The pictures end at 3 m, and so does the table. Raising the table's depth to 10 m below
  // changes the answer without another calculation, as the depth is asked for at the call.
  EXPECT_FALSE(log_->IsCutAboveTableEnd());
  state_->MaxDepth = 10;
  EXPECT_TRUE(log_->IsCutAboveTableEnd());
  ASSERT_FALSE(group_->Updates.empty());
  // Only the last update counts here: a calculated master has to tell its group, whose other
  // elements depend on it.
  EXPECT_EQ(group_->Updates.back(), SLPU_Master);
  // The first 21 characters are just the name and the master mark; what follows them is left open.
  EXPECT_EQ(log_->GetObjName().substr(0, 21), u"Borehole log (Master)");

  // No layers: 1186.
  state_->Layers.clear();
  log_->CreateElementPictures();
  log_->CalcDraw(&dc);
  EXPECT_FALSE(log_->CalcOK);
  TSL_ProblemInfo info;
  log_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1186);
  EXPECT_EQ(info.TheProblemStr, u"The chosen layer data table for this object is empty.");

  // A layer that does not fit: 1187 with its solution.
  log_->CalcError = 2;
  state_->Layers = {{0, 1, 5, u"a"}};
  log_->CreateElementPictures();
  // The state of a failed calculation is set by hand after the pictures were built, since the
  // report looks at the layers, CalcOK and CalcError together.
  log_->CalcOK = false;
  log_->CalcError = 2;
  log_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1187);
  EXPECT_EQ(info.TheLoesung, 1188);
}

TEST_F(DrawLogTest, NoDataPlaceholderTellsTheCause) {
  struct Case {
    const char* name;
    bool location;
    Layers layers;
    TSVQ_ClassError error;
    gfx::TColor color;
  };
  // The causes rank in this order: a missing location, a classification error, missing layers.
  // Layers that exist but were not calculated share the colour of the error.
  const Case cases[] = {
      {"no location", false, {}, TSVQ_ClassError::slqce_OK, 0xFF0000},
      {"location without layers", true, {}, TSVQ_ClassError::slqce_OK, 0xFF00FF},
      {"classification error", true, {}, TSVQ_ClassError::slqce_calc, 0x0000FF},
      {"layers that were not calculated", true, {{0, 1, 5, u"a"}}, TSVQ_ClassError::slqce_OK, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_->Location = c.location ? state_ : nullptr;
    state_->Layers = c.layers;
    log_->CreateElementPictures();
    // Set after the run, because CreateElementPictures writes its own result into this field.
    log_->FClassError = c.error;
    gfx::TColor color = 0;
    ASSERT_TRUE(log_->NoDataPlaceholderColor(color));
    EXPECT_EQ(color, c.color);
  }

  // Drawn only where marks are asked for.
  log_->Location = nullptr;
  log_->CalcOK = false;
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  for (bool marks : {false, true}) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    // For the printer the switch NoDataOther decides; the depth scale's placeholder test covers
    // NoDataScreen for the screen. Without it the page must stay empty.
    opt.NoDataOther = marks;
    TSL_RenderSettings render;
    log_->DrawToDevice(&dc, nullptr, World, opt, render);
    EXPECT_EQ(dc.Recording().Records.empty(), !marks);
  }
}

// The well's filter sections reach the column: drawn, each is a band of its
// own numbered in the well's order.
TEST_F(DrawLogTest, TheWellsFiltersAreDrawnAsNumberedBands) {
  // a sign registry with its standard library, which the column draws with
  const TempSignRegistry signs("stavix_drawlog_filters", kTestLineSign);
  state_->Layers = {{0, 4, 5, u"a"}, {4, 10, 6, u"b"}};
  // A section of 5 to 7 m lies inside the second layer, so the band cannot be mistaken for a
  // layer's own block.
  state_->Filters = {{5, 7}};
  Settings().LogGraphic()->LogSpecialElements()->LogFilters()->SetDrawFilters(true);
  log_->CreateElementPictures();
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  TGrfExpRecorder exported;
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_DXF;
  TSL_RenderSettings render;
  // Without a device the column goes to the export recorder alone, where the bands can be counted
  // by their block names.
  log_->DrawBoreholeColumn(nullptr, &exported, 20, 0, 1, opt, World, render);
  std::vector<std::string> names = ExportedBlockNames(exported);
  // One section must give one block with number 1 and none with number 2.
  EXPECT_EQ(std::count(names.begin(), names.end(), "FILTER1"), 1) << ::testing::PrintToString(names);
  EXPECT_EQ(std::count(names.begin(), names.end(), "FILTER2"), 0);

  // without a well no band
  state_->Filters.clear();
  // The filters are read when the pictures are built, so clearing them takes effect only after a
  // new run.
  log_->CreateElementPictures();
  // A new recorder, as the first still holds the band of the run before.
  TGrfExpRecorder none;
  log_->DrawBoreholeColumn(nullptr, &none, 20, 0, 1, opt, World, render);
  names = ExportedBlockNames(none);
  EXPECT_EQ(std::count(names.begin(), names.end(), "FILTER1"), 0);
}

// The image log: a log from documents beside a layer log of 0-20 m. Its
// photographs are pictures of one colour per metre row band.
class ImageLogTest : public DrawLogTest {
 protected:
  void SetUp() override {
    DrawLogTest::SetUp();
    // The layer log is the master and supplies the depths; the image log follows it and is told
    // apart only by its data source ">DOC". Both read the same state.
    group_->Master = log_.get();
    log_->IsMaster = true;
    state_->Layers = {{0, 10, 5, u"a"}, {10, 20, 6, u"b"}};
    state_->MaxDepth = 20;
    image_ = TS_Stavix::CreateRuntime<TestDrawLog>(group_.get());
    image_->SetDefaults();
    image_->SetElementPosition(1000, 100, 300, 2000);
    image_->Location = state_;
    image_->LogParams()->LogDataSource()->SetDataSource(u">DOC");
  }
  // A photograph of 10 columns, 10 rows per metre, calibrated to the range.
  void AddPhotograph(double top, double bottom) {
    auto doc = std::make_unique<TADCObject>();
    doc->ADC_TYPE = u"PNG";
    auto picture = std::make_unique<TADCRasterPicture>();
    // 10 rows per metre: a photograph of 10 m has 100 rows, one of 20 m has 200.
    const int32_t rows = int32_t((bottom - top) * 10);
    gfx::TBitmap bitmap(10, rows);
    // Every pixel carries its row number in its low bits, so a rendered pixel tells which row of
    // the photograph it came from.
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < 10; ++x) bitmap.Pixels[size_t(y) * 10 + size_t(x)] = 0xFF000000u | uint32_t(y);
    picture->Image.BitmapToImage(std::move(bitmap));
    doc->ADC_PRDATA = std::move(picture);
    doc->ADC_PicLogInfo = std::make_unique<TADCPicLogInfo>();
    doc->ADC_PicLogInfo->DepthTop = top;
    doc->ADC_PicLogInfo->DepthBottom = bottom;
    // 0 means that the picture has no header rows; the header test changes this afterwards.
    doc->ADC_PicLogInfo->PixHeaderBottom = 0;
    // The list takes over the document. Tests call CreateElementPictures on the image log before
    // this, since that run fills the list itself.
    image_->FGraphicADCs->ADCList.Add(std::move(doc));
  }
  // Builds and calculates the master first, because the image log depends on it. The image log's
  // pictures are not rebuilt, so photographs added by hand stay. A failed assertion only leaves
  // this helper; callers check the image log's CalcOK themselves.
  void Calculate() {
    gfx::MeasureDC dc;
    log_->CreateElementPictures();
    log_->CalcDraw(&dc);
    ASSERT_TRUE(log_->CalcOK);
    image_->CalcDraw(&dc);
  }
  // The bitmaps drawn for a page.
  std::vector<gfx::TRecord> DrawPage(int32_t page, double begin, double end) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    TSL_RenderSettings render;
    image_->DrawPictureLog(&dc, nullptr, end, begin, page, opt, TWO_System::CreatePage(2100, 2970), render);
    std::vector<gfx::TRecord> bitmaps;
    for (const gfx::TRecord& r : dc.Recording().Records)
      if (r.Kind == gfx::RecordKind::Bitmap) bitmaps.push_back(r);
    return bitmaps;
  }
  StavixPtr<TestDrawLog> image_;
};

TEST_F(ImageLogTest, WithoutDocumentsNothingIsCalculated) {
  image_->CreateElementPictures();  // no project database: no documents
  EXPECT_FALSE(image_->HasPict());
  Calculate();
  EXPECT_FALSE(image_->CalcOK);
  EXPECT_EQ(image_->Basic()->MinXWide(), 10);
  TSL_ProblemInfo info;
  image_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 2880);
  // The same log without documents gives another problem number once the group has no master: the
  // missing master is reported first.
  group_->Master = nullptr;
  image_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 2910);
}

TEST_F(ImageLogTest, PagesAreRenderedOncePerCalculation) {
  image_->CreateElementPictures();
  AddPhotograph(0, 10);
  AddPhotograph(10, 20);
  EXPECT_TRUE(image_->HasPict());
  Calculate();
  ASSERT_TRUE(image_->CalcOK) << int(image_->CalcError);
  // The arguments are page, end and begin, so this asks for 5 to 15 m, a stretch across the joint
  // of the two photographs.
  TADCPictureLogPage* page = image_->GetPictureLogPage(1, 15, 5);
  ASSERT_NE(page, nullptr);
  // 5-15 m at 10 rows per metre: rows 50-99 of the first, 0-49 of the second.
  ASSERT_EQ(page->PageImage->Height(), 100);
  EXPECT_EQ(page->PageImage->Bitmap()->At(0, 0), 0xFF000000u | 50u);
  EXPECT_EQ(page->PageImage->Bitmap()->At(9, 99), 0xFF000000u | 49u);
  // The same pointer and a count of 1 show that the page came from the cache and was not rendered
  // again.
  EXPECT_EQ(image_->GetPictureLogPage(1, 15, 5), page);
  EXPECT_EQ(image_->FGraphicADCs->PictureLogPages.Count(), 1);
  image_->GetPictureLogPage(2, 20, 15);
  EXPECT_EQ(image_->FGraphicADCs->PictureLogPages.Count(), 2);
  gfx::MeasureDC dc;
  // A new calculation empties the cache, since the pages depend on its result. The pointer page is
  // not used from here on.
  image_->CalcDraw(&dc);
  EXPECT_EQ(image_->FGraphicADCs->PictureLogPages.Count(), 0);
  // An image log as master of its group is not calculated.
  image_->IsMaster = true;
  image_->CalcDraw(&dc);
  EXPECT_FALSE(image_->CalcOK);
}

TEST_F(ImageLogTest, CutLeftIsKeptWithinTheImage) {
  image_->CreateElementPictures();
  AddPhotograph(0, 20);
  Calculate();
  ASSERT_TRUE(image_->CalcOK);
  TSClass_LogBoreholeDocuments& conf = *image_->LogParams()->LogBoreholeDocuments();
  struct Case {
    int32_t cutLeft, newLeft;
  };
  // The page 0-20 m is 200 rows of 10 columns drawn into a strip far higher
  // than wide: a part of the columns is shown.
  image_->SetElementPosition(1000, 100, 60, 2000);
  // -1 as the expected value stands for the greatest cut. A cut of -5 is raised to 0, 1 is taken
  // as it is, and 1000 is lowered to MaxCutLeft, the 10 columns less those displayed.
  for (const Case& c : {Case{-5, 0}, Case{1, 1}, Case{1000, -1}}) {
    conf.SetCutLeft(c.cutLeft);
    const std::vector<gfx::TRecord> bitmaps = DrawPage(1, 0, 20);
    ASSERT_EQ(bitmaps.size(), 1u);
    // the source strip: from NewLeft, DisplayWidth columns, all rows
    EXPECT_EQ(bitmaps[0].I[4], conf.NewLeft) << bitmaps[0].I[5] << " " << bitmaps[0].I[6] << " " << bitmaps[0].I[7];
    EXPECT_EQ(bitmaps[0].I[6], conf.NewLeft + conf.DisplayWidth);
    // At least one column must be left to cut, or the case of 1 would end at 0 as well.
    ASSERT_GT(conf.MaxCutLeft, 0);
    EXPECT_EQ(conf.MaxCutLeft, 10 - conf.DisplayWidth);
    EXPECT_EQ(conf.NewLeft, c.newLeft < 0 ? conf.MaxCutLeft : c.newLeft) << c.cutLeft;
  }
}

TEST_F(ImageLogTest, HeaderOnTheFirstPageUnlessRepeated) {
  image_->CreateElementPictures();
  AddPhotograph(0, 20);
  TADCPicLogInfo& info = *image_->FGraphicADCs->ADCList.At(0)->ADC_PicLogInfo;
  info.PixHeaderTop = 0;
  info.PixHeaderBottom = 20;
  // The core now has 180 rows for 20 m, 9 per metre, since 20 of the 200 rows belong to the
  // header.
  info.PixTop = 20;  // rows 0-19 are the header, 20-199 the core of 0-20 m
  TSClass_LogBoreholeDocuments& conf = *image_->LogParams()->LogBoreholeDocuments();
  conf.LogBoreholeDocumentsHeader()->SetDrawHeader(true);
  conf.SetAlignFull(true);
  Calculate();
  ASSERT_TRUE(image_->CalcOK);
  for (bool repeat : {false, true}) {
    conf.LogBoreholeDocumentsHeader()->SetRepeatHeader(repeat);
    // Two bitmaps on the first page, header and core, with or without repetition. The second page
    // has the header only when it is repeated, otherwise just the core.
    EXPECT_EQ(DrawPage(1, 0, 10).size(), 2u) << repeat;
    EXPECT_EQ(DrawPage(2, 10, 20).size(), repeat ? 2u : 1u) << repeat;
  }
  ASSERT_TRUE(image_->FGraphicADCs->PictureLogPages.Header);
}

// The editing aids of a master log of four layers, the second one thin
// (0.20 m, 20 page units at the fixed scale).
class LogEditingAidsTest : public DrawLogTest {
 protected:
  void SetUp() override {
    DrawLogTest::SetUp();
    group_->Master = log_.get();
    log_->IsMaster = true;
    // With a fixed scale a layer's height in page units is known beforehand; an automatic scale
    // would stretch it to the page and upset the distances the tests use.
    Scale().SetAutoScale(false);
    Scale().SetScale(100);
    state_->Layers = {{0, 1, 5, u"a"}, {1, 1.2, 6, u"b"}, {1.2, 3, 5, u"c"}, {3, 4, 6, u"d"}};
    state_->MaxDepth = 4;
    gfx::MeasureDC dc;
    log_->CreateElementPictures();
    log_->CalcDraw(&dc);
    ASSERT_TRUE(log_->CalcOK) << int(log_->CalcError);
    layers_ = log_->HitTestLayers(1);
    // A failed assertion in SetUp keeps the test body from running, so the tests may index layers
    // 0 to 3 freely.
    ASSERT_EQ(layers_.size(), 4u);
  }
  // A point inside layer i (0-based) of the column.
  TPoint Inside(size_t i) const {
    return TPoint{log_->BeginPX() + 10, (layers_[i].Top + layers_[i].Bottom) / 2};
  }
  std::vector<TSClass_DrawLog::TLogHitLayer> layers_;
};

TEST_F(LogEditingAidsTest, SnapPointsAtLayerBoundariesTheLaterWinsATie) {
  EXPECT_EQ(layers_[1].Bottom - layers_[1].Top, 20);
  const int32_t left = log_->BeginPX();
  // between the top and the bottom of the thin layer: both 10 away, the lower is taken
  TPoint snapped{};
  // 3 units right of the left edge also checks that x is pulled to the edge, not merely y to the
  // boundary.
  ASSERT_TRUE(log_->SnapPoint(nullptr, TPoint{left + 3, layers_[1].Top + 10}, snapped));
  EXPECT_EQ(snapped.Y, layers_[1].Bottom);
  EXPECT_EQ(snapped.X, left);
  // nearer to the top
  ASSERT_TRUE(log_->SnapPoint(nullptr, TPoint{left, layers_[1].Top + 4}, snapped));
  EXPECT_EQ(snapped.Y, layers_[1].Top);
  // the right end of the column
  ASSERT_TRUE(log_->SnapPoint(nullptr, TPoint{left + log_->TRCBSWide - 5, layers_[3].Bottom}, snapped));
  EXPECT_EQ(snapped.X, left + log_->TRCBSWide);
  // far from every boundary, and with layers not drawn
  EXPECT_FALSE(log_->SnapPoint(nullptr, Inside(2), snapped));
  Settings().LogLayers()->SetDrawLayers(false);
  // The point lies exactly on a boundary, so it is the switched-off layers that prevent the snap.
  EXPECT_FALSE(log_->SnapPoint(nullptr, TPoint{left, layers_[1].Top}, snapped));
}

TEST_F(LogEditingAidsTest, RightInfoNamesTheLayerUnderTheMouse) {
  TSL_RightInfo info;
  log_->GetRightInfo(nullptr, Inside(2), info);
  // Layers are reported counting from 1, so index 2 is number 3.
  EXPECT_EQ(info.RightIParam, 3);
  EXPECT_EQ(info.RightRect.Top, layers_[2].Top);
  EXPECT_EQ(info.RightRect.Bottom, layers_[2].Bottom);
  EXPECT_EQ(info.RightDParam, log_->DataSourceDesc());
  // left of the column nothing is found
  log_->GetRightInfo(nullptr, TPoint{log_->BeginPX() - 50, Inside(2).Y}, info);
  EXPECT_EQ(info.RightIParam, -1);
  EXPECT_TRUE(info.RightDParam.empty());
}

TEST_F(LogEditingAidsTest, SectionToolPicksGrowsShrinksAndDrops) {
  TSO_SectionTool tool;
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(0), false));
  ASSERT_EQ(tool.SectionToolItems.size(), 1u);
  // This reference is used only until the next call. Later calls change or empty the list, so the
  // tool's items are read afresh after each of them.
  const TSO_SectionToolItem& item = tool.SectionToolItems[0];
  EXPECT_EQ(item.GraphicElement, log_.get());
  EXPECT_EQ(item.LayerSign.MainSigns[0].Index, 5);
  // without Shift the picked column stays as it is
  EXPECT_FALSE(log_->FindSectionToolLayer(nullptr, &tool, Inside(1), false));
  // Shift adds the next layer, then shrinks from the top, then drops the item
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(1), true));
  EXPECT_EQ(tool.SectionToolItems[0].RightInfo.RightRect.Top, layers_[0].Top);
  EXPECT_EQ(tool.SectionToolItems[0].RightInfo.RightRect.Bottom, layers_[1].Bottom);
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(0), true));
  EXPECT_EQ(tool.SectionToolItems[0].RightInfo.RightRect.Top, layers_[1].Top);
  EXPECT_EQ(tool.SectionToolItems[0].RightInfo.RightRect.Bottom, layers_[1].Bottom);
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(1), true));
  EXPECT_TRUE(tool.SectionToolItems.empty());
  // a layer in the middle of an item removes it
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(0), false));
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(2), true));
  ASSERT_TRUE(log_->FindSectionToolLayer(nullptr, &tool, Inside(1), true));
  EXPECT_TRUE(tool.SectionToolItems.empty());
  // Without a tool there is nothing to fill, and the answer is false.
  EXPECT_FALSE(log_->FindSectionToolLayer(nullptr, nullptr, Inside(0), false));
}

TEST_F(LogEditingAidsTest, TableListWithoutLocationAndLayerPreviewSettings) {
  // Without a location no tables can be listed, so the automatic entry has to be the single one.
  log_->Location = nullptr;
  std::vector<String> list;
  log_->TabList_AddListItems(nullptr, 1, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(list[0].find(u"(Automatic)"), String::npos) << ToUtf8(list[0]);
  EXPECT_EQ(log_->TabList_GetInfoHint(1), GetMessage(2715));

  struct Case {
    const char16_t* type;
    bool merged;
    TWB_WhatText text;
  };
  // The first two types get merged signs and plain text, G1BORLOG the DIN text without merging.
  // BOREHOLE, which is none of these standards, gets plain text without merging.
  for (const Case& c : {Case{u"ABDBHLUG", true, TWB_WhatText::Klartext}, Case{u"adivovu", true, TWB_WhatText::Klartext},
                        Case{u"G1BORLOG", false, TWB_WhatText::DIN}, Case{u"BOREHOLE", false, TWB_WhatText::Klartext}}) {
    SCOPED_TRACE(ToUtf8(c.type));
    // Switched on before each call, so that finding it off proves LayerPreview_Init did it.
    Settings().LogText()->LogTextOptions()->SetDrawDepth(true);
    log_->LayerPreview_Init(c.type, u"BHLAYERS", nullptr, 7);
    EXPECT_EQ(Settings().LogDataSource()->DataSource(), u"BHLAYERS");
    EXPECT_FALSE(Settings().LogText()->LogTextOptions()->DrawDepth());
    EXPECT_FALSE(Settings().LogText()->LogTextOptions()->DrawData());
    EXPECT_EQ(Settings().LogText()->LogTextOptions()->TextTRC(), 7);
    EXPECT_TRUE(Settings().LogText()->LogTextMacro()->IgnoreUnknownFields());
    EXPECT_TRUE(Settings().LogLayers()->SubLayers()->DrawSubLayers());
    EXPECT_EQ(Settings().LogText()->LogTextMacro()->TextType(), c.text);
    const TSClass_LayerSignLevel* level = Settings().LogLayers()->MainLayers()->LayerSignLevel();
    EXPECT_EQ(level->LevelType() == TSignLevelType::dlogsl_merge, c.merged);
    if (c.merged) {
      // For the merged types the background colour follows level 2 and the sign level 1.
      EXPECT_EQ(level->BackColorLevel(), 2);
      EXPECT_EQ(level->SignLevel(), 1);
    }
  }
  // a template's settings are taken and kept
  auto templ = TS_Stavix::CreateRuntime<TestDrawLog>(group_.get());
  templ->SetDefaults();
  templ->LogParams()->LogText()->LogTextMacro()->SetTextType(TWB_WhatText::SEP);
  templ->LogParams()->LogText()->LogTextMacro()->SetTextMacro(u"$SOIL$");
  // With a template its settings replace those of the runs before: drawing of sub-layers goes off
  // again, and no merging is set although the type ABDBHLUG would get it without a template.
  log_->LayerPreview_Init(u"ABDBHLUG", u"BHLAYERS", templ.get(), 2);
  EXPECT_EQ(Settings().LogText()->LogTextMacro()->TextType(), TWB_WhatText::SEP);
  EXPECT_EQ(Settings().LogText()->LogTextMacro()->TextMacro(), u"$SOIL$");
  EXPECT_FALSE(Settings().LogLayers()->SubLayers()->DrawSubLayers());
  EXPECT_NE(Settings().LogLayers()->MainLayers()->LayerSignLevel()->LevelType(), TSignLevelType::dlogsl_merge);
  log_->SetLayerTextTranslation(4);
  EXPECT_EQ(Settings().LogText()->LogTextOptions()->TextTRC(), 4);
}

// The outline of a moved log: corner marks of the extent and the column
// inside it; table mode and corner drags keep the element's plain outline.
TEST_F(DrawLogTest, MoveOutlineMarksTheCornersAndTheColumn) {
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  const int32_t x0 = log_->BeginPX();
  auto lastRect = [](const gfx::RecordingDC& dc) {
    // The column is drawn last, so the last record is its rectangle.
    const gfx::TRecord& r = dc.Recording().Records.back();
    EXPECT_EQ(r.Kind, gfx::RecordKind::Rectangle);
    return std::vector<int32_t>{r.I[0], r.I[1], r.I[2], r.I[3]};
  };
  struct Case {
    const char* name;
    int32_t right;                   // right edge of the extent
    int32_t columnLeft, columnRight;  // expected column, moved by 10
  };
  // The move is 10 to the right. In the wide element the 100 units of the column shift along. The
  // narrow extent ends at x0 + 40, moved at x0 + 50, and the column ends 20 before that, at x0 +
  // 30.
  const Case cases[] = {
      {"wide element", 900, x0 + 10, x0 + 10 + 100},
      {"narrow element: the column keeps inside", x0 + 40, x0, x0 + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_->ExtR = TRect{100, 100, c.right, 2100};
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    log_->DrawFaks(dc, fm_draw, World, 0, 10, 20);
    ASSERT_EQ(dc.Recording().Records.size(), 17u) << dc.Recording().Dump();
    // The recorded right and bottom edges lie one unit beyond the outline: 2100 moved by 20 gives
    // 2121.
    EXPECT_EQ(lastRect(dc), (std::vector<int32_t>{c.columnLeft, 120, c.columnRight + 1, 2121}));
  }
  // corner drags, table mode and image logs: the base outline
  auto baseOutline = [&](uint8_t corner) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    // Names the base class, so the call goes past the log's own override and gives the plain
    // outline to compare with.
    log_->TSClass_GraphicElementar::DrawFaks(dc, fm_draw, World, corner, 10, 20);
    return dc.Recording().Dump();
  };
  auto outline = [&](uint8_t corner) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    log_->DrawFaks(dc, fm_draw, World, corner, 10, 20);
    return dc.Recording().Dump();
  };
  // Corner 0 stands for moving the whole element, the one case in which the log draws its own
  // outline.
  EXPECT_NE(outline(0), baseOutline(0));
  EXPECT_EQ(outline(2), baseOutline(2));
  Settings().LogGraphic()->SetDrawType(TLogDrawType::dlogdt_table);
  EXPECT_EQ(outline(0), baseOutline(0));
  // Back to the column mode, so that the document source alone is the reason for the plain outline
  // in the last check.
  Settings().LogGraphic()->SetDrawType(TLogDrawType::dlogdt_Borhole);
  Settings().LogDataSource()->SetDataSource(u">DOC");
  EXPECT_EQ(outline(0), baseOutline(0));
}

TEST_F(DrawLogTest, PositionOutlineStandsAtTheColumnCentre) {
  // This test needs a document of its own, because the position point is kept there. Being
  // declared first, it is destroyed after the group and the log.
  auto doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  auto group = TS_Stavix::CreateRuntime<TestElementGroup>(doc.get());
  group->Extent = TRect{0, 0, 2100, 2970};
  auto log = TS_Stavix::CreateRuntime<TestDrawLog>(group.get());
  log->SetDefaults();
  log->SetElementPosition(100, 100, 800, 2000);
  const TSClass_GraphicBasic& b = *log->Basic();
  log->ExtR = TRect{b.XPos(), b.YPos(), b.XPos() + b.XWide(), b.YPos() + b.YWide()};
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC moved(TRect{0, 0, 2100, 2970});
  // The outline of a move by 30 and 40, taken as the pattern that the typed position must
  // reproduce.
  log->DrawFaks(moved, fm_draw, World, 0, 30, 40);
  const std::string expected = moved.Recording().Dump();

  // the position point of the move is the column centre at the base y
  log->SetPosPoint(2, 0, 30, 40);
  TSL_ObjPKoord& p = doc->ObjPosPoint();
  // The point is the new corner plus the column's base and half the column width, so 50 more for a
  // column of 100.
  const int32_t cx = b.XPos() + 30 + b.BasePX() + log->TRCBSWide / 2, cy = b.YPos() + 40 + b.BasePY();
  EXPECT_EQ(p.ObjPointX1, cx);
  EXPECT_EQ(p.ObjPointY1, cy);
  // and back to the element's corner; in table mode the point is the corner
  int32_t px = cx, py = cy;
  // Converts in place and undoes the sum above. In table mode there is no column, so the point
  // stays unchanged.
  log->PositionPointToColumn(px, py);
  EXPECT_EQ(px, b.XPos() + 30);
  EXPECT_EQ(py, b.YPos() + 40);
  log->LogParams()->LogGraphic()->SetDrawType(TLogDrawType::dlogdt_table);
  px = cx;
  py = cy;
  log->PositionPointToColumn(px, py);
  EXPECT_EQ(px, cx);
  EXPECT_EQ(py, cy);
  log->LogParams()->LogGraphic()->SetDrawType(TLogDrawType::dlogdt_Borhole);
  p.ChangeStatus = 0;
  // The new point is given at the column's centre. DrawPositionFaks has to turn it back into the
  // corner before drawing, or the outline would stand off by the base and half a column.
  p.NewPointX1 = cx;
  p.NewPointY1 = cy;
  p.NewPointX2 = b.XWide();
  p.NewPointY2 = b.YWide();
  gfx::RecordingDC typed(TRect{0, 0, 2100, 2970});
  log->DrawPositionFaks(typed, World);
  EXPECT_EQ(typed.Recording().Dump(), expected);
  // while it changes, the old position first, then the new one
  p.ChangeStatus = 1;
  // The old point equals the new one, so two outlines show up as the same record text twice.
  p.OldNewPointX1 = cx;
  p.OldNewPointY1 = cy;
  p.OldNewPointX2 = b.XWide();
  p.OldNewPointY2 = b.YWide();
  gfx::RecordingDC both(TRect{0, 0, 2100, 2970});
  log->DrawPositionFaks(both, World);
  EXPECT_EQ(both.Recording().Dump(), expected + expected);
  // only the old one when the move is over
  p.ChangeStatus = 2;
  gfx::RecordingDC old(TRect{0, 0, 2100, 2970});
  log->DrawPositionFaks(old, World);
  EXPECT_EQ(old.Recording().Dump(), expected);
}

TEST_F(DrawLogTest, TreeDefaultNodeAndNoClipboardFormat) {
  // A log opens on the scale parameters of its group, not on a node of its own.
  EXPECT_EQ(log_->TreeViewUI_DefaultClass(), group_->Params.get());
  TTS_ClipboardInfo info;
  // Filled with 7 beforehand, so a 0 afterwards must have been written by the call.
  info.ClipboardInfo = 7;
  log_->GetClipboardInfo(&TSClass_DrawLog::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
}

TEST_F(DrawLogTest, SettingsTreeOpensOnTheGroupScaleInALayout) {
  // in a frame with scale settings they come first in the settings' tree
  TSE_MemoryTreeViewHandler view;
  Settings().TreeViewUI_AddRootClassTree(&view);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  std::vector<TS_Stavix*> shown;
  for (const auto& child : view.Root.FirstChild()->Children) shown.push_back(child->Data);
  // The group's own node is shown, not a copy, so editing it in the log's tree changes the scale
  // of the whole group.
  EXPECT_EQ(shown, (std::vector<TS_Stavix*>{group_->Params.get(), Settings().LogDataSource(), Settings().LogGraphic(),
                                            Settings().LogText()}));
  // Without scale parameters the list simply starts with the data source.
  group_->HasParams = false;
  EXPECT_EQ(Settings().TreeViewUI_ChildNodes(),
            (std::vector<TS_Stavix*>{Settings().LogDataSource(), Settings().LogGraphic(), Settings().LogText()}));
}

TEST_F(ImageLogTest, ImageLogRefreshesUpToTheGroupTop) {
  // The group's top at 40 lies above the element's top at 100. The refresh rectangle is raised to
  // 40 and keeps its other three edges.
  group_->Extent = TRect{0, 40, 2100, 2970};
  image_->ExtR = TRect{1000, 100, 1300, 2100};
  EXPECT_EQ(image_->CalculateScreenRefreshRectangle(), (TRect{1000, 40, 1300, 2100}));
  // The result is also stored in the element, not merely returned.
  EXPECT_EQ(image_->ScreenRefreshRectangle.Top, 40);
  // a graphic log keeps its own rectangle
  log_->ExtR = TRect{100, 100, 900, 2100};
  EXPECT_EQ(log_->CalculateScreenRefreshRectangle(), (TRect{100, 100, 900, 2100}));
}

// The layer preview takes its log settings from the template layout of the
// system library: the log column named like the drawing table, not merely
// the first one of the template's frame.
TEST(LayerPreviewTemplateTest, TheTemplateLogIsTheOneNamedLikeTheDrawingTable) {
  PrepareBoreholeLogTests();
  AddLayoutClasses();
  AddObjectFrameClasses();
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("layerpreview_" + std::to_string(::getpid()));
  fs::create_directories(root / "SYSLIB");
  std::ofstream(root / "STAVIX.INI") << "[System]\n";
  CreateStavixConfig(FromUtf8(root.string() + "/"));
  {
    auto templ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    auto* frame = static_cast<TSClass_SObjectFrame*>(
        templ->GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
    frame->Basic()->SetIdent(SLOT_SObjectFrame);
    frame->SetElementPosition(0, 0, 1000, 1000);
    // The wanted log is the second one and is written in lower case, while the drawing table is
    // asked for in upper case. Taking the first log or comparing case by case would give $FIRST$
    // or nothing.
    for (auto [name, macro] : {std::pair{u"OTHER", u"$FIRST$"}, std::pair{u"bhlayers", u"$NAMED$"}}) {
      auto* log = static_cast<TSClass_DrawLog*>(
          TSClass_GraphicObjects::GroupMembers(frame)->AddClassToCollection(TSClass_DrawLog::StaticClassInfo()));
      log->Basic()->SetIdent(SLOT_EDinCol);
      log->Basic()->SetElementName(name);
      log->LogParams()->LogText()->LogTextMacro()->SetTextMacro(macro);
    }
    // The template reaches the preview only through this file: the object made here ends with the
    // block, before the preview document is created.
    templ->SaveToFile(FromUtf8((root / "SYSLIB" / "LAYERPREVIEW.SLO").string()));
  }
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // The preview is prepared first; LayerPreview_Init then fills its frame and log for the given
  // table.
  doc->LayerPreview_Prepare();
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  doc->LayerPreview_Init(*object, u"BHLAYERS", 1);
  const auto* frame = doc->GraphicObjects()->Element(1)->As<TSClass_SObjectFrame>();
  ASSERT_NE(frame, nullptr);
  // Collections count from 0: the frame is the second element of the document, the log the first
  // member of the frame.
  const auto* log = dynamic_cast<const TSClass_DrawLog*>(TSClass_GraphicObjects::GroupMembers(frame)->Element(0));
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->LogParams()->LogText()->LogTextMacro()->TextMacro(), u"$NAMED$");
  FreeStavixConfig();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace stavix
