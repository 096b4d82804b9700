// Settings of the borehole log element: defaults of a new tree, display
// names, the document data source, the layer-query file inside the query
// folders or the system library, the parameters of a geothermic operation, loading the sign
// libraries, the text macro of older files, and what survives the binary
// stream and class XML.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "SettingsRoundTrip.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TranslationTypes.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Each test builds a settings tree from its root class, changes values through the setters and
// compares what getters, child lists or a reloaded copy report. Tests that resolve query files
// first call MakeConfig, which writes a small folder tree to disk and makes it the configuration
// of the process. Configuration, service hooks, query manager and translation types are
// process-wide, so state left behind would reach the next test. TearDown resets the log-settings
// hooks and the configuration; a test that creates a query manager or translation types, or
// replaces the table-set hooks, has to undo that itself.
class LogSettingsTest : public ::testing::Test {
 protected:
  // English is selected because the tests compare display names with English text. The class
  // tables must be registered before a test looks up a class by number or creates an element from
  // its class id.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddLogSettingsClasses();
    AddLayerQueryClasses();
  }

  // Tests install hooks that capture their own locals by reference, so the hooks must be replaced
  // before the next test can call them. An empty root_ means MakeConfig did not run and there is
  // no configuration to free. The error_code overload keeps a failed delete from throwing out of
  // the teardown.
  void TearDown() override {
    LogSettingsServices() = TLogSettingsServices();
    if (!root_.empty()) {
      FreeStavixConfig();
      std::error_code ec;
      fs::remove_all(root_, ec);
    }
  }

  // A program-data folder with its system library, as the configuration of the process.
  void MakeConfig() {
    // Process id and test name together keep test processes running side by side out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("logset_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // This one call creates SYSLIB as well, since missing parents are made too.
    fs::create_directories(root_ / "SYSLIB" / "QUERIES");
    fs::create_directories(root_ / "QUERYDEF");
    // The INI file lies one level above both query folders, which makes it the target for paths
    // that try to climb out of them. The .SLQ files hold only an "x": enough to resolve a path,
    // but not a readable layer query.
    std::ofstream(root_ / "STAVIX.INI") << "[System]\n";
    std::ofstream(root_ / "QUERYDEF" / "HEAT.SLQ") << "x";
    std::ofstream(root_ / "SYSLIB" / "SOIL.SLQ") << "x";
    std::ofstream(root_ / "SYSLIB" / "QUERIES" / "GEO.SLQ") << "x";
    CreateStavixConfig(FromUtf8(root_.string() + "/"));
  }

  // The folder is made canonical first, because the temp directory may itself be reached through a
  // link and the resolved names are compared as text. The name is appended afterwards, so it may
  // belong to a file that does not exist.
  String Syslib(const std::string& name) const {
    return FromUtf8(fs::weakly_canonical(root_ / "SYSLIB").string() + "/" + name);
  }
  String QueryDef(const std::string& name) const {
    return FromUtf8(fs::weakly_canonical(root_ / "QUERYDEF").string() + "/" + name);
  }

  // Adds parameter values (one object per value, named in its property 1).
  static void AddParamValues(TS_Stavix& params, std::initializer_list<const char16_t*> names) {
    // Numbering continues after the items already present: in an empty object two names get the
    // identifiers 1 and 2. This needs existing items to be numbered from 1 without gaps, otherwise
    // an identifier could be taken already.
    uint8_t ident = uint8_t(params.Count() + 1);
    for (const char16_t* name : names) {
      params.InitStavixClass(*GetStavixClass(866), ident);
      // The identifier advances only after the lookup, so the child fetched is the one created on
      // the line before.
      TS_Stavix* value = params.GetChild(ident++);
      value->InitProperty<TS_PropertyString>(1);
      value->SetPVString(1, name);
    }
  }

  // Plain properties are skipped, so the result is the number of parameter values whatever else
  // the object stores.
  static int ObjectItems(const TS_Stavix& o) {
    int n = 0;
    for (const TS_Object* item : o) n += item->IsObject() ? 1 : 0;
    return n;
  }

  // Stays empty until MakeConfig sets it; TearDown relies on that to decide whether to clean up.
  fs::path root_;
};

// The objects come from a fresh tree through the typed accessors, so the test ties together three
// things: the class number, the class actually built at that place in the tree and its English
// name.
TEST_F(LogSettingsTest, ClassesAreRegisteredUnderTheirIdsWithTheirNames) {
  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  TSClass_LogDataSource* ds = log->LogDataSource();
  TSClass_LogGraphic* g = log->LogGraphic();
  TSClass_LogLayers* layers = log->LogLayers();
  TSClass_LogSpecialElements* special = g->LogSpecialElements();
  // An empty name, as for 179, is an expectation too: that class has no display name.
  const struct {
    uint16_t id;
    const TS_Stavix* object;
    const char16_t* name;
  } rows[] = {
      {173, ds, u"Data source"},
      {174, g->LogBorhole(), u"graphically"},
      {175, g->LogTable(), u"tabular"},
      {176, g, u"Drawing type"},
      {177, log.get(), u"Properties"},
      {179, log->LogText()->LogTextOptions(), u""},
      {180, log->LogText(), u"Text"},
      {181, layers, u"Graphical log"},
      {182, layers->MainLayers(), u"Main layers"},
      {183, layers->MainLayers()->LayerSign(), u"Fill pattern mixer"},
      {185, log->LogText()->LogTextMacro(), u"Text macro"},
      {187, ds->LayerQuery(), u"Layer query"},
      {188, ds->LayerQuery()->LayerQueryOperation(), u"Layer query file"},
      {189, ds->LayerQuery()->LayerSingleQuery(), u"Single condition"},
      {193, layers->SubLayers(), u"Interbedding / Components"},
      {194, special->LogLines(), u"Show as line"},
      {195, special->LogPlasticity(), u"Consistency"},
      {196, special, u"Special elements"},
      {197, special->LogFilters(), u"Show filters"},
      {728, log->LogBoreholeDocuments()->LogBoreholeDocumentsHeader(), u"Header"},
      {729, log->LogBoreholeDocuments(), u"Document settings"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    // Stops the test here, because the next two checks dereference the object.
    ASSERT_NE(r.object, nullptr);
    // Addresses are compared, so the registry must return the very class description the object
    // uses; a second class with equal contents under the same number would fail.
    EXPECT_EQ(GetStavixClass(r.id), &r.object->ClassInfo());
    EXPECT_EQ(r.object->GetUserClassName(), r.name);
  }
  EXPECT_EQ(ds->LayerQuery()->LayerQueryOperation()->OperationParams()->ClassName(), u"TSClass_InputPropertiesValues");
  EXPECT_EQ(ds->LayerQuery()->LayerQueryOperation()->GeothermicOptions()->ClassName(),
            u"TSClass_LogLayerQueryGeothermic");
  // The typed view is needed to reach the option values, and the assertion below guards the reads
  // that follow.
  const auto* options =
      ds->LayerQuery()->LayerQueryOperation()->GeothermicOptions()->As<TSClass_LogLayerQueryGeothermic>();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->GetUserClassName(), u"Presentation options");
  EXPECT_EQ(options->Intervalls(), u"40,50,60,70,80,90,100,130");
  EXPECT_EQ(options->EndDepth(), 130);
}

// The lists are compared as pointers in order, so a right set of children in the wrong sequence
// fails as well. One tree is changed step by step, and each switch is tested in both positions.
TEST_F(LogSettingsTest, TheEditorTreeShowsOnlyTheChildrenTheValuesUse) {
  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  TSClass_LogDataSource* ds = log->LogDataSource();
  TSClass_LogGraphic* g = log->LogGraphic();
  TSClass_LogLayers* layers = log->LogLayers();
  TSClass_MainLayers* main = layers->MainLayers();
  using Nodes = std::vector<TS_Stavix*>;
  // This value is also the default; setting it keeps the check independent of what a new tree
  // contains.
  ds->SetSignSourceType(TSignSourceType::dlogsst_data);
  EXPECT_EQ(ds->TreeViewUI_ChildNodes(), Nodes{});
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  EXPECT_EQ(ds->TreeViewUI_ChildNodes(), Nodes{ds->LayerQuery()});
  TSClass_LogLayerQuery* query = ds->LayerQuery();
  query->SetLayerQueryType(TLayerQueryType::dloglqt_operation);
  EXPECT_EQ(query->TreeViewUI_ChildNodes(), Nodes{query->LayerQueryOperation()});
  query->SetLayerQueryType(TLayerQueryType::dloglqt_singlequery);
  // The sign belongs to the single condition, yet it is listed beside it as a second child of the
  // query node and not beneath it.
  EXPECT_EQ(query->TreeViewUI_ChildNodes(),
            (Nodes{query->LayerSingleQuery(), query->LayerSingleQuery()->QuerySign()}));
  g->SetDrawType(TLogDrawType::dlogdt_table);
  EXPECT_EQ(g->TreeViewUI_ChildNodes(), Nodes{g->LogTable()});
  g->SetDrawType(TLogDrawType::dlogdt_Borhole);
  EXPECT_EQ(g->TreeViewUI_ChildNodes(), (Nodes{g->LogBorhole(), g->LogSpecialElements()}));
  layers->SetDrawLayers(false);
  EXPECT_EQ(layers->TreeViewUI_ChildNodes(), Nodes{});
  layers->SetDrawLayers(true);
  EXPECT_EQ(layers->TreeViewUI_ChildNodes(), (Nodes{main, layers->SubLayers()}));
  main->SetDrawMainLayers(false);
  EXPECT_EQ(main->TreeViewUI_ChildNodes(), Nodes{});
  main->SetDrawMainLayers(true);
  EXPECT_EQ(main->TreeViewUI_ChildNodes(), (Nodes{main->LayerSign(), main->LayerSignLevel(), main->LayerBorders()}));
}

// The tree view of the root, the operation, the table and the document
// settings shows only the children their values use.
TEST_F(LogSettingsTest, TheTreeViewOfTheLogOperationTableAndDocumentsFollowsTheValues) {
  using Nodes = std::vector<TS_Stavix*>;
  // The cases hold functions rather than pointers because every case gets its own tree: set
  // changes it, node picks the object to display, and shown names the children expected under it.
  struct Case {
    const char* name;
    std::function<void(TSClass_Log&)> set;
    std::function<TS_Stavix*(TSClass_Log&)> node;
    std::function<Nodes(TSClass_Log&)> shown;
  };
  // The cases below capture these accessors by reference, so they have to be declared before the
  // table and live as long as it does.
  auto op = [](TSClass_Log& l) { return l.LogDataSource()->LayerQuery()->LayerQueryOperation(); };
  auto docs = [](TSClass_Log& l) { return l.LogBoreholeDocuments(); };
  auto table = [](TSClass_Log& l) { return l.LogGraphic()->LogTable(); };
  // The data source decides what the root shows: ">DOC:PHOTO" replaces graphic and text by the
  // document settings, while ">doc" does not match the upper-case prefix and leaves them. For the
  // document settings the expected second child is the outline inside SignOutLine(), not that
  // object itself.
  const Case cases[] = {
      {"layer data: graphic and text", [](TSClass_Log&) {}, [](TSClass_Log& l) -> TS_Stavix* { return &l; },
       [](TSClass_Log& l) { return Nodes{l.LogDataSource(), l.LogGraphic(), l.LogText()}; }},
      {"documents", [](TSClass_Log& l) { l.LogDataSource()->SetDataSource(u">DOC:PHOTO"); },
       [](TSClass_Log& l) -> TS_Stavix* { return &l; },
       [](TSClass_Log& l) { return Nodes{l.LogDataSource(), l.LogBoreholeDocuments()}; }},
      {"lower-case doc is a layer table", [](TSClass_Log& l) { l.LogDataSource()->SetDataSource(u">doc"); },
       [](TSClass_Log& l) -> TS_Stavix* { return &l; },
       [](TSClass_Log& l) { return Nodes{l.LogDataSource(), l.LogGraphic(), l.LogText()}; }},
      {"classification", [](TSClass_Log&) {}, op, [](TSClass_Log&) { return Nodes{}; }},
      {"profile type",
       [&](TSClass_Log& l) { op(l)->SetOperationType(TLayerQueryOperationType::dloglct_profiletype); }, op,
       [](TSClass_Log&) { return Nodes{}; }},
      {"geothermic", [&](TSClass_Log& l) { op(l)->SetOperationType(TLayerQueryOperationType::dloglct_geothermic); },
       op, [&](TSClass_Log& l) { return Nodes{op(l)->OperationParams(), op(l)->GeothermicOptions()}; }},
      {"table with lines", [](TSClass_Log&) {}, table,
       [&](TSClass_Log& l) { return Nodes{table(l)->Boundaries(), table(l)->Sides(), table(l)->Ticks()}; }},
      {"rectangles", [&](TSClass_Log& l) { table(l)->SetTableType(TLogTableType::dlogtt_rectangle); }, table,
       [&](TSClass_Log& l) { return Nodes{table(l)->SignOutLine()}; }},
      {"circles", [&](TSClass_Log& l) { table(l)->SetTableType(TLogTableType::dlogtt_circle); }, table,
       [&](TSClass_Log& l) { return Nodes{table(l)->SignOutLine()}; }},
      {"document settings", [](TSClass_Log&) {}, docs,
       [&](TSClass_Log& l) { return Nodes{docs(l)->LogBoreholeDocumentsHeader(), docs(l)->SignOutLine()->OutLine()}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree per case keeps one case's settings out of the next. The change has to run before
    // the expected children are collected.
    auto log = TS_Stavix::CreateRoot<TSClass_Log>();
    c.set(*log);
    TS_Stavix* node = c.node(*log);
    const Nodes expected = c.shown(*log);
    // the tree view shows exactly these children under the node
    TSE_MemoryTreeViewHandler view;
    // The handler receives the node itself as the single top entry, so the children to compare sit
    // one level below it.
    node->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    Nodes shown;
    for (const auto& child : view.Root.FirstChild()->Children) shown.push_back(child->Data);
    EXPECT_EQ(shown, expected);
  }
}

// These values are what a reader of a new log sees before anything is set, so a changed default
// alters every tree that relies on it. The round-trip test further down picks values that differ
// from them.
TEST_F(LogSettingsTest, NewLogHasTheDefaults) {
  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  const TSClass_LogDataSource* ds = log->LogDataSource();
  EXPECT_EQ(ds->DataSource(), u"");
  EXPECT_EQ(ds->SignSourceType(), TSignSourceType::dlogsst_data);
  // The query objects exist although the sign source is the layer data; values decide which
  // children are shown, not whether they are there.
  EXPECT_EQ(ds->LayerQuery()->LayerQueryType(), TLayerQueryType::dloglqt_operation);
  EXPECT_EQ(ds->LayerQuery()->LayerQueryOperation()->OperationType(),
            TLayerQueryOperationType::dloglct_classification);
  EXPECT_EQ(ds->LayerQuery()->LayerQueryOperation()->OperationID(), 0);
  EXPECT_EQ(ds->MFrameObjIndex(), 1);
  EXPECT_FALSE(ds->BuildFromDocuments());

  EXPECT_EQ(log->LogGraphic()->DrawType(), TLogDrawType::dlogdt_Borhole);
  const TSClass_LogLayers* layers = log->LogLayers();
  EXPECT_TRUE(layers->DrawLayers());
  EXPECT_EQ(layers->LogTRC(), 0);
  EXPECT_TRUE(layers->LogWidthAuto());
  // The width has a value of its own even while automatic width is on, so switching that off
  // leaves 100 to work with.
  EXPECT_EQ(layers->LogWidth(), 100);
  const TSClass_MainLayers* main = layers->MainLayers();
  EXPECT_TRUE(main->DrawMainLayers());
  EXPECT_TRUE(main->DrawColors());
  EXPECT_FALSE(main->Transparent());
  EXPECT_EQ(main->SignPenWidth(), 0);
  EXPECT_EQ(main->LayerSign()->SignType(), TLayerSignType::dlogst_auto);
  EXPECT_EQ(main->LayerSignLevel()->LevelType(), TSignLevelType::dlogsl_unique);
  EXPECT_EQ(main->LayerBorders()->Boundaries()->Style(), 1);
  EXPECT_EQ(main->LayerBorders()->Sides()->Style(), 1);
  EXPECT_FALSE(layers->SubLayers()->DrawSubLayers());

  const TSClass_LogSpecialElements* special = log->LogGraphic()->LogSpecialElements();
  EXPECT_TRUE(special->LogPlasticity()->DrawPlasticity());
  EXPECT_TRUE(special->LogPlasticity()->ShowInLegend());
  EXPECT_FALSE(special->LogLines()->DrawLines());
  EXPECT_FALSE(special->LogFilters()->DrawFilters());
  EXPECT_EQ(log->LogGraphic()->LogTable()->TableType(), TLogTableType::dlogtt_table);

  const TSClass_LogTextOptions* options = log->LogText()->LogTextOptions();
  EXPECT_EQ(options->TextTRC(), 0);
  EXPECT_TRUE(options->DrawDepth());
  EXPECT_FALSE(options->AbsoluteDepth());
  EXPECT_TRUE(options->DrawData());
  EXPECT_FALSE(options->DepthRelatedComponents());
  EXPECT_EQ(options->TextAlignTRC(), 0);
  EXPECT_FALSE(options->TextOnLayerBottomOnly());
  EXPECT_FALSE(options->UseObjectAngle());
  const TSClass_LogTextMacro* macro = log->LogText()->LogTextMacro();
  EXPECT_EQ(macro->TextType(), TWB_WhatText::Klartext);
  EXPECT_EQ(macro->GetPVByte(1), 2);  // the stored ordinal of Klartext
  EXPECT_EQ(macro->TextMacro(), u"");
  EXPECT_FALSE(macro->IgnoreBackSlashInDBFields());
  EXPECT_FALSE(macro->Reduce());
  EXPECT_FALSE(macro->IgnoreUnknownFields());
  EXPECT_NE(log->LogText()->Schriftart(), nullptr);

  const TSClass_LogBoreholeDocuments* docs = log->LogBoreholeDocuments();
  EXPECT_FALSE(docs->MaxWidthScale());
  EXPECT_FALSE(docs->DisplayStatic());
  EXPECT_EQ(docs->Align(), FitType::LeftLower);
  EXPECT_FALSE(docs->AlignFull());
  // MaxCutLeft is a plain run-time member, read without a getter, unlike the stored values around
  // it.
  EXPECT_EQ(docs->MaxCutLeft, 0);
  EXPECT_FALSE(docs->LogBoreholeDocumentsHeader()->DrawHeader());
  EXPECT_TRUE(docs->LogBoreholeDocumentsHeader()->RepeatHeader());
  EXPECT_FALSE(docs->LogBoreholeDocumentsHeader()->UserSelection());
}

// The text kind is stored as a number in property 1, so renumbering the enum would change the
// meaning of trees already saved. Each ordinal is written raw and read through the typed getter,
// then set as an enum value and read back raw.
TEST_F(LogSettingsTest, TextKindsKeepTheirStoredOrdinals) {
  const struct {
    uint8_t ordinal;
    TWB_WhatText kind;
  } cases[] = {{0, TWB_WhatText::DIN}, {1, TWB_WhatText::SEP}, {2, TWB_WhatText::Klartext}, {3, TWB_WhatText::UserDef}};
  auto macro = TS_Stavix::CreateRoot<TSClass_LogTextMacro>();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.ordinal));
    macro->SetPVByte(1, c.ordinal);
    EXPECT_EQ(macro->TextType(), c.kind);
    macro->SetTextType(c.kind);
    EXPECT_EQ(macro->GetPVByte(1), c.ordinal);
  }
}

// The prefix must stand at the very start and in upper case: " >DOC" fails because leading blanks
// are not trimmed, and "DOC" fails for lack of the ">". Anything may follow it, as in ">DOCPHOTO".
// One object serves all cases, so the answer has to follow each change of the data source.
TEST_F(LogSettingsTest, OnlyAnUpperCaseDocPrefixBuildsFromDocuments) {
  const struct {
    const char16_t* source;
    bool documents;
  } cases[] = {
      {u">DOC", true}, {u">DOCPHOTO", true}, {u">doc", false},  {u">Doc", false},
      {u"DOC", false}, {u" >DOC", false},    {u"", false},      {u"LAYERS", false},
  };
  auto ds = TS_Stavix::CreateRoot<TSClass_LogDataSource>();
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.source));
    ds->SetDataSource(c.source);
    EXPECT_EQ(ds->BuildFromDocuments(), c.documents);
  }
}

// The part of the field up to the first dot is dropped and the rest kept: "LAYERS.SOIL" gives
// "SOIL", "A.B.C" gives "B.C", and a field without a dot stays whole. The definition is put
// between quotes unchanged.
TEST_F(LogSettingsTest, SingleConditionNamesItsClauseAfterTheField) {
  const struct {
    const char16_t* field;
    const char16_t* definition;
    const char16_t* name;
  } cases[] = {
      {u"LAYERS.SOIL", u"G", u"SOIL contains 'G'"},
      {u"SOIL", u"fS", u"SOIL contains 'fS'"},
      {u"A.B.C", u"x", u"B.C contains 'x'"},
      {u"SOIL", u"it's", u"SOIL contains 'it's'"},  // a display name: apostrophes are not doubled
  };
  auto q = TS_Stavix::CreateRoot<TSClass_LogLayerSingleQuery>();
  // A new single condition already owns its sign object, without any value being set.
  ASSERT_NE(q->QuerySign(), nullptr);
  for (const auto& c : cases) {
    q->SetQueryField(c.field);
    q->SetQueryDefinition(c.definition);
    EXPECT_EQ(q->ClauselName(), c.name);
  }
}

// The settings and the query engine have separate enums, so the pairing is pinned value by value;
// a type added to one side needs its partner here.
TEST_F(LogSettingsTest, OperationTypesMapToEngineOperations) {
  EXPECT_EQ(LogEngineOperation(TLayerQueryOperationType::dloglct_classification), TSVQ_Operation::slqo_class);
  EXPECT_EQ(LogEngineOperation(TLayerQueryOperationType::dloglct_generalisation), TSVQ_Operation::slqo_general);
  EXPECT_EQ(LogEngineOperation(TLayerQueryOperationType::dloglct_profiletype), TSVQ_Operation::slqo_abfolge);
  EXPECT_EQ(LogEngineOperation(TLayerQueryOperationType::dloglct_geothermic), TSVQ_Operation::slqo_geothermic);
}

// The values are added for every type, but only the geothermic type writes them out. Type and
// operation number come back in all cases, so just the parameter values are left behind. Both
// storage forms have to agree on this.
TEST_F(LogSettingsTest, OnlyAGeothermicOperationStoresParameterValues) {
  const struct {
    TLayerQueryOperationType type;
    int kept;
  } cases[] = {
      {TLayerQueryOperationType::dloglct_classification, 0},
      {TLayerQueryOperationType::dloglct_generalisation, 0},
      {TLayerQueryOperationType::dloglct_profiletype, 0},
      {TLayerQueryOperationType::dloglct_geothermic, 2},
  };
  for (const auto& c : cases) {
    for (int way = 0; way < 2; ++way) {
      SCOPED_TRACE(testing::Message() << int(c.type) << (way == 0 ? " stream" : " class XML"));
      auto log = TS_Stavix::CreateRoot<TSClass_Log>();
      TSClass_LogLayerQueryOperation* op = log->LogDataSource()->LayerQuery()->LayerQueryOperation();
      op->SetOperationType(c.type);
      op->SetOperationID(4);
      AddParamValues(*op->OperationParams(), {u"LAMBDA", u"RHO"});
      auto back = way == 0 ? StreamRoundTrip(*log) : XmlRoundTrip(*log);
      const TSClass_LogLayerQueryOperation* backOp = back->LogDataSource()->LayerQuery()->LayerQueryOperation();
      EXPECT_EQ(backOp->OperationType(), c.type);
      EXPECT_EQ(backOp->OperationID(), 4);
      // The parameter object itself comes back even when its values were not stored; it is then
      // merely empty.
      ASSERT_NE(backOp->OperationParams(), nullptr);
      EXPECT_EQ(ObjectItems(*backOp->OperationParams()), c.kept);
      if (c.kept == 2) {
        // Position 1 is the second value added, so this shows that the order survived as well as
        // the count.
        EXPECT_EQ(backOp->OperationParams()->ObjectAt(1)->GetPVString(1), u"RHO");
      }
    }
  }
}

// A stored name is first turned into a real path, and only then is it checked whether that path
// lies in a permitted folder. A name that fails gives an empty string, not an exception.
TEST_F(LogSettingsTest, OperationFileResolvesOnlyInsideTheQueryFoldersAndTheSystemLibrary) {
  auto op = TS_Stavix::CreateRoot<TSClass_LogLayerQueryOperation>();
  // This check has to come before MakeConfig, since it covers a process in which the root
  // placeholder cannot be replaced yet.
  op->SetOperationFile(u"$%STAVIXROOT$SYSLIB/SOIL.SLQ");
  EXPECT_EQ(op->OperationFileName(), u"");  // no configuration yet

  MakeConfig();
  // Both links sit in permitted folders but point elsewhere, so a check of the path text alone
  // would let them through; the links must be followed first.
  fs::create_symlink("/etc/hostname", root_ / "SYSLIB" / "OUT.SLQ");
  fs::create_symlink("/etc/hostname", root_ / "QUERYDEF" / "OUT.SLQ");
  // The root placeholder works in either case, backslashes count as separators, and a bare name is
  // looked up in SYSLIB. What counts is where a path ends: "../QUERYDEF/HEAT.SLQ" leaves SYSLIB
  // but lands in the other permitted folder and is accepted, while "QUERYDEF/../STAVIX.INI" starts
  // in a permitted folder, ends in the root and gives an empty name.
  const struct {
    const char16_t* stored;
    String resolved;
  } cases[] = {
      {u"$%STAVIXROOT$SYSLIB/SOIL.SLQ", Syslib("SOIL.SLQ")},
      {u"$%stavixroot$SYSLIB\\QUERIES\\GEO.SLQ", Syslib("QUERIES/GEO.SLQ")},
      {u"SOIL.SLQ", Syslib("SOIL.SLQ")},
      {u"QUERIES/../SOIL.SLQ", Syslib("SOIL.SLQ")},
      {u"NEW.SLQ", Syslib("NEW.SLQ")},  // not there yet: loading it fails later
      {u"$%STAVIXROOT$QUERYDEF\\HEAT.SLQ", QueryDef("HEAT.SLQ")},
      {u"$%STAVIXROOT$QUERYDEF/NEW.SLQ", QueryDef("NEW.SLQ")},
      {u"$%STAVIXROOT$QUERYDEF/../STAVIX.INI", u""},
      {u"../QUERYDEF/HEAT.SLQ", QueryDef("HEAT.SLQ")},
      {u"", u""},
      {u"$%STAVIXROOT$STAVIX.INI", u""},
      {u"../STAVIX.INI", u""},
      {u"$%STAVIXROOT$SYSLIB/../STAVIX.INI", u""},
      {u"/etc/passwd", u""},
      {u"OUT.SLQ", u""},  // a link out of the folder
      {u"$%STAVIXROOT$QUERYDEF/OUT.SLQ", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.stored));
    op->SetOperationFile(c.stored);
    EXPECT_EQ(op->OperationFileName(), c.resolved);
  }
}

// The same absolute path is tried before and after the query manager knows its folder, so the
// order of the steps is the point of the test: the search path alone turns the refusal into an
// accepted name.
TEST_F(LogSettingsTest, OperationFileMayLieInAFolderTheQueryManagerSearches) {
  MakeConfig();
  fs::create_directories(root_ / "USER");
  std::ofstream(root_ / "USER" / "MINE.SLQ") << "x";
  // The environment belongs to the whole process, so the old value is remembered and put back at
  // the end. It is copied into a string because the pointer from getenv may no longer be valid
  // once setenv has run.
  const char* oldSettings = std::getenv("STAVIX_SETTINGS_FILE");
  const std::string keep = oldSettings ? oldSettings : "";
  ::setenv("STAVIX_SETTINGS_FILE", (root_ / "settings.ini").c_str(), 1);
  auto op = TS_Stavix::CreateRoot<TSClass_LogLayerQueryOperation>();
  op->SetOperationFile(FromUtf8((root_ / "USER" / "MINE.SLQ").string()));
  EXPECT_EQ(op->OperationFileName(), u"");  // no manager: the query-definition folder only

  CreateLayerQueries(nullptr);
  LayerQueries()->AddSearchPath(FromUtf8((root_ / "USER").string() + "/"));
  EXPECT_EQ(op->OperationFileName(), FromUtf8(fs::weakly_canonical(root_ / "USER" / "MINE.SLQ").string()));
  // With a manager present the query-definition folder still counts, and the root still does not,
  // although it is the parent of the added folder.
  op->SetOperationFile(u"$%STAVIXROOT$QUERYDEF/HEAT.SLQ");
  EXPECT_EQ(op->OperationFileName(), QueryDef("HEAT.SLQ"));
  op->SetOperationFile(u"$%STAVIXROOT$STAVIX.INI");
  EXPECT_EQ(op->OperationFileName(), u"");
  // The manager is process-wide and TearDown does not free it. If it stayed, the later test that
  // reads a query file without a manager would find this one.
  FreeLayerQueries();
  if (oldSettings)
    ::setenv("STAVIX_SETTINGS_FILE", keep.c_str(), 1);
  else
    ::unsetenv("STAVIX_SETTINGS_FILE");
}

// Both services are replaced by stubs, which shows how far PrepareOperationParams gets in each
// case: whether it asks for the query file, whether it finds the definition, and whether the
// operation's own values are changed.
TEST_F(LogSettingsTest, GeothermicParametersArePreparedFromTheirDefinition) {
  MakeConfig();
  auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  TSClass_SVQ_Geothermic* geo = query->Execute()->Geothermics()->AddGeothermic(u"Heat");
  geo->SetGeothermicID(3);
  // Ownership moves to the shared pointer while the object stays at its address, so geo remains
  // valid as long as shared lives.
  std::shared_ptr<const TSClass_SVQ_LayerQuery> shared(std::move(query));

  std::vector<String> loaded;
  int prepared = 0;
  bool failLoad = false;
  // The name is recorded before the possible throw, so a failed load still counts as one attempt.
  LogSettingsServices().LoadLayerQuery = [&](const String& fileName) {
    loaded.push_back(fileName);
    if (failLoad) throw EStavixError::CreateResFmt(1044, {fileName});
    return shared;
  };
  // Comparing addresses proves that the input properties come from the definition with the
  // matching number. Removing one value makes the call visible in the operation's own list, which
  // drops from two values to one.
  LogSettingsServices().PrepareParamsFromConfig = [&](TS_Stavix& values, const TS_Stavix& inputProperties) {
    ++prepared;
    EXPECT_EQ(&inputProperties, geo->InputProperties());
    values.FreeObject(1);  // the definition does not know the first value
  };

  // Only the first case goes all the way. A classification never asks for a file, number 9 is
  // loaded for but not found, a failing load ends before the preparation, and the path to the INI
  // file is refused before any load. In these four cases both values remain.
  const struct {
    TLayerQueryOperationType type;
    int16_t id;
    const char16_t* file;
    bool failLoad;
    int loads, prepares, valuesAfter;
  } cases[] = {
      {TLayerQueryOperationType::dloglct_geothermic, 3, u"SOIL.SLQ", false, 1, 1, 1},
      {TLayerQueryOperationType::dloglct_classification, 3, u"SOIL.SLQ", false, 0, 0, 2},
      {TLayerQueryOperationType::dloglct_geothermic, 9, u"SOIL.SLQ", false, 1, 0, 2},  // no such definition
      {TLayerQueryOperationType::dloglct_geothermic, 3, u"SOIL.SLQ", true, 1, 0, 2},   // unreadable query
      {TLayerQueryOperationType::dloglct_geothermic, 3, u"../STAVIX.INI", false, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.id << " " << ToUtf8(c.file));
    loaded.clear();
    prepared = 0;
    failLoad = c.failLoad;
    auto op = TS_Stavix::CreateRoot<TSClass_LogLayerQueryOperation>();
    op->SetOperationType(c.type);
    op->SetOperationID(c.id);
    op->SetOperationFile(c.file);
    AddParamValues(*op->OperationParams(), {u"A", u"B"});
    // A failing load must stay inside the call, because an unreadable query file is no reason to
    // lose the operation's stored values.
    EXPECT_NO_THROW(op->PrepareOperationParams());
    EXPECT_EQ(int(loaded.size()), c.loads);
    EXPECT_EQ(prepared, c.prepares);
    EXPECT_EQ(ObjectItems(*op->OperationParams()), c.valuesAfter);
    if (c.loads == 1) {
      // The loader gets the resolved full path, not the short name stored in the operation.
      EXPECT_EQ(loaded[0], Syslib("SOIL.SLQ"));
    }
  }
}

// No manager is created and LoadLayerQuery keeps its default here, so the file has to be found and
// parsed by the default path. The preparation stub only counts, and it is reached only if
// definition 5 was found in the file.
TEST_F(LogSettingsTest, WithoutAQueryManagerTheQueryFileIsReadDirectly) {
  MakeConfig();
  auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  query->Execute()->Geothermics()->AddGeothermic(u"Heat")->SetGeothermicID(5);
  // Saving a real query through the class's own writer gives the test a file that can be parsed,
  // unlike the dummy files of MakeConfig.
  query->SaveStavixClassToFile(ToUtf8(Syslib("GEO5.SLQ")));
  int prepared = 0;
  LogSettingsServices().PrepareParamsFromConfig = [&](TS_Stavix&, const TS_Stavix&) { ++prepared; };

  auto op = TS_Stavix::CreateRoot<TSClass_LogLayerQueryOperation>();
  op->SetOperationType(TLayerQueryOperationType::dloglct_geothermic);
  op->SetOperationID(5);
  op->SetOperationFile(u"$%STAVIXROOT$SYSLIB/GEO5.SLQ");
  op->PrepareOperationParams();
  EXPECT_EQ(prepared, 1);
  // A file that is no layer query is dropped like a missing one.
  op->SetOperationFile(u"SOIL.SLQ");
  EXPECT_NO_THROW(op->PrepareOperationParams());
  // The count is still 1, so the second call stopped before the preparation: SOIL.SLQ exists and
  // resolves, but its content is just "x".
  EXPECT_EQ(prepared, 1);
}

TEST_F(LogSettingsTest, SignLibrariesLoadOnlyForAChosenTableSetAndFailuresAreDropped) {
  CreateTranslationTypes();
  // TearDown does not reset these services, so the test keeps a copy and restores it itself; the
  // stubs below refer to the local list and must not outlive it.
  const TTableSetLibraryServices saved = TableSetLibraryServices();
  std::vector<String> asked;
  // The request is recorded before the throw, which lets the test see both that the library was
  // asked for and that the failure was dropped.
  TableSetLibraryServices().LoadSignLib = [&](const String& d) {
    asked.push_back(d);
    throw EStavixError::CreateResFmt(1614, {d});
  };
  TableSetLibraryServices().LoadSymbolLib = [&](const String& d) { asked.push_back(d); };

  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  // A new tree has table set 0 for both layers and text, which means none chosen, so nothing may
  // be requested.
  log->LoadSgnSymTabs();
  EXPECT_TRUE(asked.empty());
  // The first table set that names a sign library.
  uint16_t trc = 0;
  // The value 0 doubles as "not found yet", which ends the loop at the first match and is what the
  // assertion below rejects.
  for (int i = 0; i < TranslationTypes()->Count() && trc == 0; ++i)
    if (!TranslationTypes()->GetSignTable(TranslationTypes()->Item(i)->TranslationID()).empty())
      trc = TranslationTypes()->Item(i)->TranslationID();
  ASSERT_NE(trc, 0);
  // The setter takes a single byte, so a larger number would be cut by the cast and select a
  // different table set.
  ASSERT_LT(trc, 256);
  log->LogLayers()->SetLogTRC(uint8_t(trc));
  EXPECT_NO_THROW(log->LoadSgnSymTabs());
  ASSERT_FALSE(asked.empty());
  // The sign library is the first one requested for the chosen table set.
  EXPECT_EQ(asked[0], TranslationTypes()->GetSignTable(trc));
  TableSetLibraryServices() = saved;
  FreeTranslationTypes();
}

// The byte E9 is "é" in the Western code page but "й" in code page 1251. Only the combination of
// character set 204 and kept 8-bit bytes leads to a new decoding; if either is missing, the text
// stays "aé".
TEST_F(LogSettingsTest, MacroOfAnOlderFileWithCyrillicFontIsDecodedFromCodePage1251) {
  const struct {
    uint8_t charSet;
    bool readAs8Bit;
    String macro;
  } cases[] = {
      {204, true, u"a\u0439"},
      {0, true, u"a\u00E9"},
      {204, false, u"a\u00E9"},  // a current file keeps its macro
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.charSet) << " " << c.readAs8Bit);
    auto text = TS_Stavix::CreateRoot<TSClass_LogText>();
    text->Schriftart()->SetFontCharSet(c.charSet);
    // This is the text as already converted with the Western reading. It cannot tell which code
    // page was meant, so the raw bytes added below are what makes a correct decoding possible.
    text->LogTextMacro()->SetTextMacro(u"a\u00E9");
    if (c.readAs8Bit) {
      // As the reader of the 8-bit text mode leaves the property.
      static_cast<TS_PropertyString*>(text->LogTextMacro()->GetProperty(2))->FAnsiValue =
          std::make_unique<std::string>("a\xE9");
    }
    // The decoding happens in this call, so the font's character set and the raw bytes must both
    // be in place before it.
    text->SetDefaults();
    EXPECT_EQ(text->LogTextMacro()->TextMacro(), c.macro);
  }
}

// Nearly every value set here differs from its default, so a property lost on the way shows up as
// the default instead of passing unnoticed. Some also probe the format: a negative width, 70000
// that does not fit in 16 bits, a Cyrillic letter, and an apostrophe in the query text.
TEST_F(LogSettingsTest, TreeSurvivesStreamAndClassXml) {
  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  TSClass_LogDataSource* ds = log->LogDataSource();
  ds->SetDataSource(u"LAYERS");
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  ds->SetMFrameObjIndex(3);
  ds->SetDocumentSource(u"$DOCTYPE$");
  ds->LayerQuery()->SetLayerQueryType(TLayerQueryType::dloglqt_singlequery);
  // The query type was just set to a single condition, so this file is not in use; it must be
  // stored all the same, or switching back would lose it.
  ds->LayerQuery()->LayerQueryOperation()->SetOperationFile(u"$%STAVIXROOT$SYSLIB/SOIL.SLQ");
  ds->LayerQuery()->LayerSingleQuery()->SetQueryField(u"LAYERS.SOIL");
  ds->LayerQuery()->LayerSingleQuery()->SetQueryDefinition(u"G'");
  TSClass_LogLayers* layers = log->LogLayers();
  log->LogGraphic()->SetDrawType(TLogDrawType::dlogdt_table);
  layers->SetDrawLayers(false);
  layers->SetLogTRC(7);
  layers->SetLogWidthAuto(false);
  layers->SetLogWidth(-250);
  layers->MainLayers()->SetTransparent(true);
  layers->MainLayers()->SetSignPenWidth(3);
  layers->MainLayers()->LayerSign()->SetSignType(TLayerSignType::dlogst_mainprozent);
  layers->MainLayers()->LayerSignLevel()->SetMergedLevel(2);
  layers->MainLayers()->LayerBorders()->Sides()->SetStyle(0);
  layers->SubLayers()->SetDrawSubLayers(true);
  // Only the legend flag is changed; its neighbour DrawPlasticity keeps its default, and both are
  // checked after reloading.
  log->LogGraphic()->LogSpecialElements()->LogPlasticity()->SetShowInLegend(false);
  log->LogGraphic()->LogSpecialElements()->LogLines()->SetDrawLines(true);
  log->LogGraphic()->LogSpecialElements()->LogLines()->BottomLine()->SetStyle(2);
  log->LogGraphic()->LogSpecialElements()->LogFilters()->SetDrawFilters(true);
  log->LogGraphic()->LogTable()->SetTableType(TLogTableType::dlogtt_circle);
  log->LogText()->LogTextOptions()->SetDrawDepth(false);
  log->LogText()->LogTextOptions()->SetTextAlignTRC(3);
  log->LogText()->LogTextOptions()->SetUseObjectAngle(true);
  log->LogText()->LogTextMacro()->SetTextType(TWB_WhatText::UserDef);
  log->LogText()->LogTextMacro()->SetTextMacro(u"$SOIL$ \u0439");
  log->LogText()->LogTextMacro()->SetReduce(true);
  TSClass_LogBoreholeDocuments* docs = log->LogBoreholeDocuments();
  docs->SetPosLeft(-5);
  docs->SetPosRight(70000);
  docs->SetCutLeft(12);
  docs->SetAlign(FitType::RightUpper);
  docs->SetAlignFull(true);
  docs->LogBoreholeDocumentsHeader()->SetRepeatHeader(false);
  docs->LogBoreholeDocumentsHeader()->SetPosBottom(33);

  // Both ways start from the same source tree, so a difference between them can come only from the
  // storage form.
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "stream" : "class XML");
    auto back = way == 0 ? StreamRoundTrip(*log) : XmlRoundTrip(*log);
    const TSClass_LogDataSource* bds = back->LogDataSource();
    EXPECT_EQ(bds->DataSource(), u"LAYERS");
    EXPECT_EQ(bds->SignSourceType(), TSignSourceType::dlogsst_query);
    EXPECT_EQ(bds->MFrameObjIndex(), 3);
    EXPECT_EQ(bds->DocumentSource(), u"$DOCTYPE$");
    EXPECT_EQ(bds->LayerQuery()->LayerQueryType(), TLayerQueryType::dloglqt_singlequery);
    EXPECT_EQ(bds->LayerQuery()->LayerQueryOperation()->OperationFile(), u"$%STAVIXROOT$SYSLIB/SOIL.SLQ");
    // The clause name is built from field and definition, so one check covers both: "LAYERS.SOIL"
    // and "G'" give "SOIL contains 'G''", where the last quote closes the text and the one before
    // it belongs to the definition.
    EXPECT_EQ(bds->LayerQuery()->LayerSingleQuery()->ClauselName(), u"SOIL contains 'G''");
    ASSERT_NE(bds->LayerQuery()->LayerSingleQuery()->QuerySign(), nullptr);
    const TSClass_LogLayers* bl = back->LogLayers();
    EXPECT_EQ(back->LogGraphic()->DrawType(), TLogDrawType::dlogdt_table);
    EXPECT_FALSE(bl->DrawLayers());
    EXPECT_EQ(bl->LogTRC(), 7);
    EXPECT_FALSE(bl->LogWidthAuto());
    EXPECT_EQ(bl->LogWidth(), -250);
    EXPECT_TRUE(bl->MainLayers()->Transparent());
    EXPECT_EQ(bl->MainLayers()->SignPenWidth(), 3);
    EXPECT_EQ(bl->MainLayers()->LayerSign()->SignType(), TLayerSignType::dlogst_mainprozent);
    EXPECT_EQ(bl->MainLayers()->LayerSignLevel()->MergedLevel(), 2);
    EXPECT_EQ(bl->MainLayers()->LayerBorders()->Sides()->Style(), 0);
    EXPECT_TRUE(bl->SubLayers()->DrawSubLayers());
    const TSClass_LogSpecialElements* sp = back->LogGraphic()->LogSpecialElements();
    EXPECT_FALSE(sp->LogPlasticity()->ShowInLegend());
    EXPECT_TRUE(sp->LogPlasticity()->DrawPlasticity());
    EXPECT_TRUE(sp->LogLines()->DrawLines());
    EXPECT_EQ(sp->LogLines()->BottomLine()->Style(), 2);
    EXPECT_TRUE(sp->LogFilters()->DrawFilters());
    EXPECT_EQ(back->LogGraphic()->LogTable()->TableType(), TLogTableType::dlogtt_circle);
    EXPECT_FALSE(back->LogText()->LogTextOptions()->DrawDepth());
    EXPECT_EQ(back->LogText()->LogTextOptions()->TextAlignTRC(), 3);
    EXPECT_TRUE(back->LogText()->LogTextOptions()->UseObjectAngle());
    EXPECT_EQ(back->LogText()->LogTextMacro()->TextType(), TWB_WhatText::UserDef);
    EXPECT_EQ(back->LogText()->LogTextMacro()->TextMacro(), u"$SOIL$ \u0439");
    EXPECT_TRUE(back->LogText()->LogTextMacro()->Reduce());
    const TSClass_LogBoreholeDocuments* bd = back->LogBoreholeDocuments();
    EXPECT_EQ(bd->PosLeft(), -5);
    EXPECT_EQ(bd->PosRight(), 70000);
    EXPECT_EQ(bd->CutLeft(), 12);
    EXPECT_EQ(bd->Align(), FitType::RightUpper);
    EXPECT_TRUE(bd->AlignFull());
    EXPECT_FALSE(bd->LogBoreholeDocumentsHeader()->RepeatHeader());
    EXPECT_EQ(bd->LogBoreholeDocumentsHeader()->PosBottom(), 33);
  }
}

// Like the tree-view tests above, but for EditorChildNodes. One tree is changed step by step,
// starting from the defaults, so each check depends on the lines before it and they cannot be
// reordered freely.
TEST_F(LogSettingsTest, EditorShowsTheChildrenThatMatterForTheValues) {
  using V = std::vector<TS_Stavix*>;
  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  TSClass_LogDataSource* ds = log->LogDataSource();
  TSClass_LogLayerQuery* query = ds->LayerQuery();
  TSClass_LogGraphic* graphic = log->LogGraphic();
  TSClass_LogLayers* layers = log->LogLayers();
  TSClass_LogTable* table = graphic->LogTable();

  EXPECT_EQ(log->EditorChildNodes(), (V{ds, graphic, log->LogText()}));
  ds->SetDataSource(u">DOC");
  EXPECT_EQ(log->EditorChildNodes(), (V{ds, log->LogBoreholeDocuments()}));

  EXPECT_EQ(ds->EditorChildNodes(), V{});
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  EXPECT_EQ(ds->EditorChildNodes(), V{query});
  EXPECT_EQ(query->EditorChildNodes(), V{query->LayerQueryOperation()});
  query->SetLayerQueryType(TLayerQueryType::dloglqt_singlequery);
  EXPECT_EQ(query->EditorChildNodes(), (V{query->LayerSingleQuery(), query->LayerSingleQuery()->QuerySign()}));
  TSClass_LogLayerQueryOperation* op = query->LayerQueryOperation();
  EXPECT_EQ(op->EditorChildNodes(), V{});
  op->SetOperationType(TLayerQueryOperationType::dloglct_geothermic);
  EXPECT_EQ(op->EditorChildNodes(), (V{op->OperationParams(), op->GeothermicOptions()}));

  // The editor lists the layers object directly here, while TreeViewUI_ChildNodes names
  // LogBorhole() in the same situation; the two lists are not interchangeable.
  EXPECT_EQ(graphic->EditorChildNodes(), (V{layers, graphic->LogSpecialElements()}));
  graphic->SetDrawType(TLogDrawType::dlogdt_table);
  EXPECT_EQ(graphic->EditorChildNodes(), V{table});
  // The graphic is in table mode at this point and no longer lists the layers, yet they still
  // report their own children: each node answers from its own values.
  EXPECT_EQ(layers->EditorChildNodes(), (V{layers->MainLayers(), layers->SubLayers()}));
  layers->SetDrawLayers(false);
  EXPECT_EQ(layers->EditorChildNodes(), V{});
  TSClass_MainLayers* main = layers->MainLayers();
  EXPECT_EQ(main->EditorChildNodes(), (V{main->LayerSign(), main->LayerSignLevel(), main->LayerBorders()}));
  main->SetDrawMainLayers(false);
  EXPECT_EQ(main->EditorChildNodes(), V{});
  EXPECT_EQ(table->EditorChildNodes(), (V{table->Boundaries(), table->Sides(), table->Ticks()}));
  table->SetTableType(TLogTableType::dlogtt_roundrectangle);
  EXPECT_EQ(table->EditorChildNodes(), V{table->SignOutLine()});
  TSClass_LogBoreholeDocuments* docs = log->LogBoreholeDocuments();
  EXPECT_EQ(docs->EditorChildNodes(), (V{docs->LogBoreholeDocumentsHeader(), docs->SignOutLine()->OutLine()}));
}

// The log element keeps the tree as its child 2; a stored element gives the
// tree back as the implemented classes, whatever holds it.
TEST_F(LogSettingsTest, TreeInsideAStoredElementReadsAsTheSettingsClasses) {
  auto element = TS_Stavix::CreateStavixClassByID(178);
  // the registered log element declares its settings itself
  if (!element->GetChild<TSClass_Log>(2)) element->InitStavixClass(TSClass_Log::StaticClassInfo(), 2);
  auto* log = element->GetChild<TSClass_Log>(2);
  ASSERT_NE(log, nullptr);
  // The symbol width is set on the nested DORA object and read back below through the SubLayers
  // accessor, so the configuration type has to survive together with the value.
  log->LogLayers()->SubLayers()->SetConfigType(TSubLayerConfigType::slcft_dora);
  log->LogLayers()->SubLayers()->SubLayersDORA()->SubLayersDORASymbols()->SetXWide(55);
  log->LogDataSource()->SetDataSource(u">DOC");
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "stream" : "class XML");
    // The target is a new element created by class number, so whatever is found in it afterwards
    // comes from the stored data or from the defaults.
    auto back = TS_Stavix::CreateStavixClassByID(178);
    if (way == 0) {
      TStavixStream s;
      element->SaveStavixClassToStream(s);
      // Writing leaves the stream at its end, so reading has to start again from the beginning.
      s.SetPosition(0);
      back->LoadStavixClassFromStream(s);
    } else {
      back->LoadFromClassXMLString(element->SaveToClassXMLString());
    }
    auto* backLog = back->GetChild<TSClass_Log>(2);
    ASSERT_NE(backLog, nullptr);
    EXPECT_TRUE(backLog->LogDataSource()->BuildFromDocuments());
    EXPECT_EQ(backLog->LogLayers()->SubLayers()->ConfigType(), TSubLayerConfigType::slcft_dora);
    EXPECT_EQ(backLog->LogLayers()->SubLayers()->SymbolXWide(), 55);
    // The offset was not set above, so 80 is the default and shows that loading the width leaves
    // its neighbour alone.
    EXPECT_EQ(backLog->LogLayers()->SubLayers()->SymbolXOffset(), 80);
  }
}

// These members are plain fields outside the stored properties, so a copy carries them only where
// the class does so itself. The test pins which ones are: MaxCutLeft arrives as 17, DisplayWidth
// falls from 5 to 0, and Pixel of the nested header arrives as 44.
TEST_F(LogSettingsTest, RunTimeFieldsOfDocumentPicturesFollowACopy) {
  auto log = TS_Stavix::CreateRoot<TSClass_Log>();
  log->LogBoreholeDocuments()->MaxCutLeft = 17;
  log->LogBoreholeDocuments()->DisplayWidth = 5;
  log->LogBoreholeDocuments()->LogBoreholeDocumentsHeader()->Pixel = 44;
  auto copy = log->CreateCopy();
  // The copy is handed out as a general object; the cast holds because a copy of the root has the
  // root's class.
  auto* docs = static_cast<TSClass_Log*>(copy.get())->LogBoreholeDocuments();
  EXPECT_EQ(docs->MaxCutLeft, 17);
  EXPECT_EQ(docs->DisplayWidth, 0);  // only MaxCutLeft is carried over
  EXPECT_EQ(docs->LogBoreholeDocumentsHeader()->Pixel, 44);
}

}  // namespace
}  // namespace stavix
