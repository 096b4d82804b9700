// The layer-query manager: the file list over several folders, loading each
// file once, the search folders in the settings store, the syntax classes
// of the object types and the classification of the AGS legend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "dictionaries/TS_Dictionary.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/TS_RangeLegendItems.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObjectAGS.h"
#include "objects/TS_StavixObjectServices.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "svq_layerquery_fixture.h"

namespace stavix::test {
namespace {

namespace fs = std::filesystem;

// Runs the layer-query manager against real files: the tests build a query in memory, save it into
// temporary folders and have a TSVQ_LayerQueries list, load or evaluate it. SetUp prepares the
// folders sys, user and syslib and points the settings store at a file beside them, so search
// folders stored by one test reach neither the next test nor the user's settings. TearDown puts
// the environment back before it removes the folders. Definitions must be added to the query
// before Save, as the manager sees only the file.
class LayerQueryManager : public LayerQueryRunFixture {
 protected:
  void SetUp() override {
    LayerQueryRunFixture::SetUp();
    // Process id and test name in the folder name keep tests running side by side out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("slqmgr-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sys");
    fs::create_directories(dir_ / "user");
    fs::create_directories(dir_ / "syslib");
    const char* old = std::getenv("STAVIX_SETTINGS_FILE");
    // The text is copied before setenv runs, since a later change of the environment may
    // invalidate the pointer from getenv. The separate flag tells an unset variable from an empty
    // one.
    if (old) oldSettings_ = old;
    hadSettings_ = old != nullptr;
    ::setenv("STAVIX_SETTINGS_FILE", (dir_ / "settings.ini").c_str(), 1);
  }
  void TearDown() override {
    if (hadSettings_)
      ::setenv("STAVIX_SETTINGS_FILE", oldSettings_.c_str(), 1);
    else
      ::unsetenv("STAVIX_SETTINGS_FILE");
    fs::remove_all(dir_);
    LayerQueryRunFixture::TearDown();
  }
  String Folder(const char* name) const { return FromUtf8((dir_ / name).string() + "/"); }
  // Writes the query as it stands at the moment of the call, so a test can save under the same
  // name again after adding definitions.
  String Save(const char* folder, const char* file) {
    const fs::path path = dir_ / folder / file;
    query->SaveStavixClassToFile(path.string());
    return FromUtf8(path.string());
  }
  // Sand (clause S) and gravel (clause G) as layer definitions, classified
  // together under the name of the plain layer table.
  void SandAndGravel() {
    // The numbers tie the parts together: $1: and $2: in the layer conditions mean clauses 1 and
    // 2, and the operation lists layers 1 and 2. Its own id 4 is what the syntax lookup later has
    // to return.
    AddClausel(1, u"S");
    AddClausel(2, u"G");
    AddLayer(1, u"Sand", u"$1:", 101);
    AddLayer(2, u"Gravel", u"$2:", 102);
    TSClass_SVQ_Operation* op = query->Execute()->Classifications()->AddOperation(u"LQLAYER");
    op->SetOperationID(4);
    op->IDs()->AddID(1);
    op->IDs()->AddID(2);
  }

  fs::path dir_;
  std::string oldSettings_;
  bool hadSettings_ = false;
};

TEST_F(LayerQueryManager, LoadsEachFileOnceWhateverTheLetterCase) {
  const String file = Save("sys", "Soil.SLQ");
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  EXPECT_EQ(manager.GetLayerQuery(file), nullptr);
  // requests asking at once still read the file once
  std::vector<TSVQ_LayerQueries::QueryPtr> got(4);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot of got, so no lock is needed here; i is captured by value
  // because the loop variable goes on changing.
  for (size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = manager.LoadLayerQuery(file); });
  for (auto& t : threads) t.join();
  for (const auto& q : got) EXPECT_EQ(q, got[0]);
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[0]->SourceFile, file);
  String upper = file;
  // The whole path is turned to capitals, folders included. Where file names are case-sensitive no
  // such file exists, so the answer has to come from the queries already loaded.
  for (auto& c : upper) c = char16_t(std::toupper(int(c)));
  EXPECT_EQ(manager.LoadLayerQuery(upper), got[0]);
  EXPECT_EQ(manager.GetLayerQuery(upper), got[0]);

  // once unloaded the file is read again, the first copy stays with its holders
  manager.UnLoadLayerQuery(got[0].get());
  EXPECT_EQ(manager.GetLayerQuery(file), nullptr);
  const auto again = manager.LoadLayerQuery(file);
  // The vector got still holds the first copy, so the new one cannot lie at the same address and
  // the comparison is meaningful.
  EXPECT_NE(again, got[0]);
  EXPECT_EQ(got[0]->ObjectTypeDesc(), u"LQTEST");
}

TEST_F(LayerQueryManager, DamagedOrMissingFilesAreNotKept) {
  const fs::path broken = dir_ / "sys" / "Broken.SLQ";
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // manager reads it.
  std::ofstream(broken) << "not a query";
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  for (const String& f : {FromUtf8(broken.string()), Folder("sys") + u"Missing.SLQ"}) {
    EXPECT_ANY_THROW(manager.LoadLayerQuery(f));
    EXPECT_EQ(manager.LoadLayerQueryIgnExc(f), nullptr);
    EXPECT_EQ(manager.GetLayerQuery(f), nullptr);
  }
}

TEST_F(LayerQueryManager, ListsTheFilesOfAllFoldersWithTheirIndex) {
  const String a = Save("sys", "A.SLQ");
  const String b = Save("user", "b.SLQ");
  std::ofstream(dir_ / "user" / "notes.txt") << "x";
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  // The number in brackets is the position of the folder in the search order, 0 for the system
  // folder and 1 for this one. Adding it again must not create a second entry.
  manager.AddSearchPath(Folder("user"));
  manager.AddSearchPath(Folder("user"));  // known already
  EXPECT_EQ(manager.SearchFolders(), Folder("sys") + u";" + Folder("user"));

  // Entries are appended here: what the caller had in the list stays. GetOperations further down
  // replaces the content instead.
  std::vector<String> list{u"kept"};
  manager.GetLayerQueriesList(list);
  EXPECT_EQ(list, (std::vector<String>{u"kept", u"A [0]", u"b [1]"}));
  // A selection is resolved by name and bracketed index together. An index beyond the folders, a
  // negative one, one that is no number or a missing one gives an empty name, not an exception.
  struct Case {
    const char16_t* Selection;
    String Expected;
  } cases[] = {{u"b [1]", b}, {u"A [0]", a}, {u"b [7]", u""}, {u"b [-1]", u""}, {u"b [x]", u""}, {u"b", u""}};
  for (const Case& c : cases) EXPECT_EQ(manager.GetIndexFileName(c.Selection), c.Expected) << ToUtf8(c.Selection);

  SandAndGravel();
  Save("user", "b.SLQ");
  // The old entry has to vanish: the saved classification alone makes 1, and an unknown index
  // leaves the list empty.
  std::vector<String> operations{u"old"};
  manager.GetOperations(u"b [1]", TSVQ_Operation::slqo_class, operations, TSVQ_CalculationBasis::qlcb_all);
  EXPECT_EQ(operations.size(), 1u);
  manager.GetOperations(u"b [9]", TSVQ_Operation::slqo_class, operations, TSVQ_CalculationBasis::qlcb_all);
  EXPECT_TRUE(operations.empty());
}

TEST_F(LayerQueryManager, SearchFoldersAreStoredWithoutTheSystemFolder) {
  {
    TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
    EXPECT_EQ(manager.SearchFolders(), Folder("sys"));
    manager.SetSearchPath({u"", Folder("sys"), Folder("user")});
    EXPECT_EQ(manager.SearchFolders(), Folder("sys") + u";" + Folder("user"));
  }
  std::vector<String> stored;
  ReadRegStringList(kSLQSearchPathKey, kSLQSearchPathSection, u"P", stored, 100);
  EXPECT_EQ(stored, std::vector<String>{Folder("user")});
  // the next start puts the system folder in front again
  TSVQ_LayerQueries next(Folder("sys"), Folder("syslib"));
  EXPECT_EQ(next.SearchFolders(), Folder("sys") + u";" + Folder("user"));
}

TEST_F(LayerQueryManager, MissingFoldersAndRemovedFilesDropOutOfTheList) {
  const String a = Save("sys", "A.SLQ");
  Save("user", "B.SLQ");
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  manager.SetSearchPath({Folder("sys"), Folder("gone"), Folder("user")});
  EXPECT_EQ(manager.GetFileNames().size(), 2u);
  fs::remove(dir_ / "user" / "B.SLQ");
  // every call searches again
  EXPECT_EQ(manager.GetFileNames(), std::vector<String>{a});
}

TEST_F(LayerQueryManager, SyntaxClassNamesTheLayerDefinitionARecordSatisfies) {
  SandAndGravel();
  // The file is named after the object type, which is how LoadSyntaxClasses finds it in the second
  // folder given to the manager.
  Save("syslib", "LQTEST.SLS");
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  manager.LoadSyntaxClasses(*otd_);
  ASSERT_NE(manager.GetSyntaxClass(u"lqtest"), nullptr);
  EXPECT_TRUE(manager.GetSyntaxClass(u"LQTEST")->IsSyntax);
  EXPECT_EQ(manager.GetSyntaxClass(u"OTHER"), nullptr);
  // 4 is the id set in SandAndGravel, found whatever the letter case. -1 stands for an operation
  // or an object type that is not there.
  EXPECT_EQ(manager.GetSyntaxOperationID(u"LQTEST", u"lqlayer"), 4);
  EXPECT_EQ(manager.GetSyntaxOperationID(u"LQTEST", u"LQCOMP"), -1);
  EXPECT_EQ(manager.GetSyntaxOperationID(u"OTHER", u"LQLAYER"), -1);

  // No clause covers the code U, so the third record satisfies no layer definition and gets an
  // empty name.
  TSClass_Table& t = PlainLayers({{u"2", u"G"}, {u"5", u"S"}, {u"7", u"U"}});
  const char16_t* expected[] = {u"Gravel", u"Sand", u""};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(manager.CheckSchichtSyntaxSLS(*object, u"LQLAYER", t, *t.GetRecord(i)), expected[i]) << i;
  EXPECT_EQ(manager.CheckSchichtSyntaxSLS(*object, u"LQCOMP", t, *t.GetRecord(0)), u"");
}

TEST_F(LayerQueryManager, ObjectTypesWithoutSyntaxFileHaveNone) {
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  manager.LoadSyntaxClasses(*otd_);
  EXPECT_EQ(manager.GetSyntaxClass(u"LQTEST"), nullptr);
  TSClass_Table& t = PlainLayers({{u"2", u"G"}});
  EXPECT_EQ(manager.CheckSchichtSyntaxSLS(*object, u"LQLAYER", t, *t.GetRecord(0)), u"");
}

TEST_F(LayerQueryManager, LocationVariableOnlyForTheGeothermalMean) {
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  TSClass_Table& t = PlainLayers({{u"2", u"G"}});
  // The path leads nowhere on purpose: a manager that opened the file would throw, as operation 5
  // does below.
  const String missing = Folder("sys") + u"Missing.SLQ";
  // another operation answers empty without reading the file
  for (int32_t op : {0, 1, 4, 6}) EXPECT_EQ(manager.LOCVAR_Macro(missing, op, 1, *object, t, t.GetRecord(0)), u"");
  EXPECT_ANY_THROW(manager.LOCVAR_Macro(missing, 5, 1, *object, t, t.GetRecord(0)));
  // a query without that geothermal definition gives no value
  const String file = Save("sys", "Geo.SLQ");
  EXPECT_EQ(manager.LOCVAR_Macro(file, 5, 3, *object, t, t.GetRecord(0)), u"");
}

TEST_F(LayerQueryManager, LocationVariableIsTheUnweightedGeothermalMean) {
  AddClausel(1, u"S");
  AddClausel(2, u"G");
  AddLayer(1, u"Sand", u"$1:").LayerResult()->SetResultParams(u"W=2");
  AddLayer(2, u"Gravel", u"$2:").LayerResult()->SetResultParams(u"W=4");
  AddClassification(1, {1, 2});
  TSClass_SVQ_Geothermic* g = query->Execute()->Geothermics()->AddGeothermic(u"Heat");
  g->SetGeothermicID(3);
  g->SetBasisID(1);
  // Three different factors show which expression was used. No water level is known, so the last
  // one applies: 4*100 = 400 for gravel and 2*100 = 200 for sand.
  g->SetExpressionWithoutWater(u"$W$*10");
  g->SetExpressionWithWater(u"$W$*20");
  g->SetExpressionUnknownWater(u"$W$*100");
  const String file = Save("sys", "Geo.SLQ");
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  // gravel 0-1 m gives 400, sand 1-5 m 200, silt no value (no level known)
  TSClass_Table& t = PlainLayers({{u"1", u"G"}, {u"5", u"S"}, {u"6", u"U"}});
  // A null record asks for all layers: (400 + 200) / 2 = 300, with the layer without value left
  // out. Weighted by the thicknesses of 1 m and 4 m it would be 240. The last two ids have 3 in
  // their lower 16 bits, so cutting them to 16 bits would find definition 3 by mistake.
  struct Case {
    const char* Name;
    TSClass_Record* Record;
    int32_t OperationID;
    String Expected;
  } cases[] = {
      {"one layer", t.GetRecord(0), 3, u"400"},
      {"the other layer", t.GetRecord(1), 3, u"200"},
      {"a layer without value", t.GetRecord(2), 3, u""},
      {"all layers: the mean of the values, not weighted by thickness", nullptr, 3, u"300"},
      {"another geothermal definition", nullptr, 4, u""},
      {"an id beyond 16 bits is no definition", nullptr, 0x10000 + 3, u""},
      {"a negative id is no definition", nullptr, -0x10000 + 3, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(manager.LOCVAR_Macro(file, 5, c.OperationID, *object, t, c.Record), c.Expected);
  }
}

// The geothermal legend becomes an in-memory dictionary: a code per legend
// item named by its sort id (its place in the legend), its sign on the
// default code definition.
TEST_F(LayerQueryManager, GeothermalLegendBecomesAnInMemoryDictionary) {
  AddClausel(1, u"S");
  AddLayer(1, u"Sand", u"$1:");
  AddClassification(1, {1});
  TSClass_SVQ_Geothermic* g = query->Execute()->Geothermics()->AddGeothermic(u"Heat");
  g->SetGeothermicID(3);
  g->SetBasisID(1);
  struct Item {
    int32_t SortID;
    TSVQ_SignStyle Style;
  } items[] = {{1, {12, 0x0000FF, 0x00FF00}}, {2, {0, 0x112233, 0xFFFFFF}}};
  for (const Item& i : items) {
    // The sort id is not set here; it has to come from the order of adding, so the table lists 1
    // and 2 in that order.
    TSClass_RangeLegendItem* item = g->Legend()->AddItem();
    item->SetMinState(TRangeLegendItemComp::trltc_Equal);
    item->SetMinValue(i.SortID);
    SVQ_WriteGraphicSign(*item->Sign(), i.Style);
  }
  const String file = Save("sys", "Geo.SLQ");
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));

  auto definition = manager.GeothermicLegendToDictionary(file, u"$GEOLEG", 3);
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->GeothermicName(), u"Heat");
  TSClass_Dictionary* d = registration_->GetDictionaryByDescriptor(u"$GEOLEG");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDescription()->DisplayName(), u"$GEOLEG");
  ASSERT_EQ(d->GetCodes()->Count(), 2);
  for (const Item& i : items) {
    SCOPED_TRACE(i.SortID);
    const TSClass_DictionaryCode* code = d->GetCodes()->SEARCH_SearchCode(IntToStr(i.SortID), false);
    ASSERT_NE(code, nullptr);
    const TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Long(), IntToStr(i.SortID));
    EXPECT_EQ(def->Sign()->Intensity(), 10);
    EXPECT_EQ(def->Sign()->Sign1(), i.Style.SignNr);
    EXPECT_EQ(def->Sign()->SignColor(), i.Style.SignColor);
    EXPECT_EQ(def->Sign()->BackColor(), i.Style.BackColor);
  }

  // an unknown definition or file gives none and an empty dictionary in place of the old one
  struct Case {
    const char* Name;
    String File;
    int32_t Id;
  } cases[] = {{"another definition", file, 4}, {"a missing file", Folder("sys") + u"NONE.SLQ", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(manager.GeothermicLegendToDictionary(c.File, u"$GEOLEG", c.Id), nullptr);
    // Looked up afresh, since the dictionary under this name may have been replaced and d may no
    // longer be valid.
    TSClass_Dictionary* empty = registration_->GetDictionaryByDescriptor(u"$GEOLEG");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCodes()->Count(), 0);
  }
}

TEST_F(LayerQueryManager, AGSLegendClassificationThroughTheManager) {
  SandAndGravel();
  const String file = Save("sys", "AGSLEGEND.SLQ");
  TSVQ_LayerQueries manager(Folder("sys"), Folder("syslib"));
  TSClass_Table& t = PlainLayers({{u"2", u"G"}, {u"5", u"S"}});
  struct Case {
    String File;
    int Code;
    String Text;
  } cases[] = {{file, 0, u""}, {Folder("sys") + u"NONE.SLQ", 1, GetMessage(4402)}};
  for (const Case& c : cases) {
    // Preset so that success has to clear the text and failure has to overwrite it.
    String text = u"old";
    EXPECT_EQ(SVQ_ClassifyLayersWithQuery(manager, *object, c.File, t, text), c.Code);
    EXPECT_EQ(text, c.Text);
  }
  // the process-wide manager registers the classification and the variable
  EXPECT_EQ(LayerQueries(), nullptr);
  CreateLayerQueries(otd_.get());
  ASSERT_NE(LayerQueries(), nullptr);
  ASSERT_TRUE(AGSServices().ClassifyLayers);
  ASSERT_TRUE(StavixObjectServices().LayerQueryVariable);
  String text;
  EXPECT_EQ(AGSServices().ClassifyLayers(*object, file, t, text), 0);
  // Freeing also withdraws the registered classification, so no later call through that service
  // can reach a manager that is gone.
  FreeLayerQueries();
  EXPECT_EQ(LayerQueries(), nullptr);
  EXPECT_FALSE(AGSServices().ClassifyLayers);
}

}  // namespace
}  // namespace stavix::test
