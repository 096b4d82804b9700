// Running an execution of the test project against the engine stand-in:
// the input document it writes (checked against the schema), one engine run
// for an analysis and the one it depends on, the result objects imported
// with OBJECTOPT 2 and their PARENTGUIDs, the engine messages, a result
// without analysis type, a missing engine and a cancelled run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CalcConfigFixture.h"
#include "CalcProjectFixture.h"
#include "TolvanObjectsTestSupport.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "calculation/TS_TolvanResultImport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMsg.h"
#include "core/TSE_ViewHandlers.h"
#include "dictionaries/TS_Dictionary.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix::calctest {
namespace {

namespace fs = std::filesystem;

// A missing file reads as empty text, so an absent record fails the comparison that uses it
// without throwing.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TolvanExecute : public CalcProjectFixture {
 protected:
  void SetUp() override {
    // The base class goes first: the project and database it provides are used below to load and
    // save the foundation.
    CalcProjectFixture::SetUp();
    config_.emplace(ConfigWithBottomDepth());
    for (const char16_t* guid : {kAnalyseBase, kAnalyseDependent})
      config_->Config()->FindAnalyse(guid)->SetExecuteApplication(FromUtf8(TOLVAN_ENGINE_STANDIN));
    root_ = fs::temp_directory_path() / ("tolvan-exec-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "runs");
    fs::create_directories(root_ / "record");
    // Unset also clears "record", so that variable has to be set after this call.
    Unset();
    ::setenv("record", (root_ / "record").c_str(), 1);
    options_.TemporaryFolder = (root_ / "runs").string();
    // the foundation gets a known type, so that the engine sees it
    auto fdObject = LoadObject(FoundationID);
    auto* fd = ClassDataAs<TSClass_TolvanO_Foundation>(*fdObject);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
    // foundation with a known type.
    ASSERT_NE(fd, nullptr);
    fd->SetFoundationTypeGUID(kFoundationTypeStrip);
    // The change is marked, the tables are calculated and then the object is saved, in this order.
    // The tests load the foundation again from the project, so a change that stays in this object
    // would not reach them.
    fdObject->GENDATA_SetStavixClassTableUpdated();
    fdObject->TABLES_CalculateUpdated();
    project->OBJECT_SaveUpdates(*fdObject);
  }
  void TearDown() override {
    Unset();
    fs::remove_all(root_);
    // The loaded object is released first, while the configuration and the project still exist.
    // The base class takes its own state down last.
    execObject_.reset();
    config_.reset();
    CalcProjectFixture::TearDown();
  }
  static void Unset() {
    for (const char* v : {"results", "errors", "warnings", "gap", "no-type", "sleep", "exit", "no-output", "record"})
      ::unsetenv(v);
  }
  // The fixture's execution with both analyses, the ground mass and the foundation chosen.
  TSClass_TolvanO_AnalyseExecute& Execution() {
    // Each call loads the execution anew and replaces the held object. A reference from an earlier
    // call, or a pointer taken from it, must not be used after the next one. Choices made on the
    // old object and not saved are gone.
    execObject_ = LoadObject(ExecutionID);
    auto* exe = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*execObject_);
    EXPECT_NE(exe, nullptr);
    auto* analyses = exe->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>();
    // The base analysis is added before the dependent one. The input document must still list the
    // dependent one first, so that order cannot come from the order of adding.
    analyses->AddAnalyse(kAnalyseBase);
    analyses->AddAnalyse(kAnalyseDependent);
    exe->SetGroundMassGUIDs(ObjectGUID(GroundMassID));
    // The second GUID belongs to no object of the project. Tests rely on it to show that unknown
    // entries are left out of documents, names and counts but stay in the stored list.
    exe->SetActionGUIDs(ObjectGUID(FoundationID) + u",{00000000-0000-0000-0000-00000000DEAD}");
    exe->PrepareProperties();
    return *exe;
  }
  std::vector<int32_t> ResultObjects(const String& type) {
    // OBJECTOPT 2 marks stored results, while the generators have 1. The order by LOCID lets
    // callers treat the entries beyond an earlier size as the new ones.
    std::vector<String> ids;
    db->GetValueListUserSQL(u"SELECT R.LOCID FROM STAVIX_LOC_G1GROOPT R JOIN STAVIX_LOC_LOCREG L ON "
                            u"L.PRJ_ID = R.PRJ_ID AND L.LOCID = R.LOCID WHERE R.OBJECTOPT = 2 AND L.LOCTYPE = '" +
                                type + u"' ORDER BY R.LOCID",
                            &ids);
    std::vector<int32_t> out;
    for (const String& id : ids) out.push_back(Ext_Str::TextToInt(id));
    return out;
  }
  int Runs() {
    std::ifstream in(root_ / "record" / "runs");
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }

  // Optional because the configuration is made in SetUp and must end in TearDown before the base
  // class cleans up.
  std::optional<ScopedCalcConfig> config_;
  // Holds the object behind the reference that Execution returns. Tests also use it to reach the
  // tables of that execution.
  StavixPtr<TSClass_StavixObject> execObject_;
  fs::path root_;
  TTolvanRunOptions options_;
};

TEST_F(TolvanExecute, Scenarios) {
  // The answer is 0 when the engine sent no messages and 2 when they are to be viewed, which is
  // the default button of the dialog. For a row with an error code the answer, the counts and the
  // message records are not compared.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    bool cancel;
    std::optional<uint16_t> error;
    int answer, results, errors, warnings, messageRecords;
  } cases[] = {
      {"one result", {}, false, {}, 0, 1, 0, 0, 0},
      {"results 1, 2 and 4", {{"gap", "1"}}, false, {}, 0, 2, 0, 0, 0},
      {"errors and warnings", {{"errors", "2"}, {"warnings", "3"}}, false, {}, 2, 1, 2, 3, 5},
      {"no analysis type", {{"no-type", "1"}}, false, 4670, 0, 0, 0, 0, 0},
      {"cancelled", {{"sleep", "30"}}, true, {}, 0, 0, 0, 0, 0},
      {"non-zero exit", {{"exit", "9"}}, false, 1632, 0, 0, 0, 0, 0},
      {"output file removed", {{"no-output", "1"}}, false, 3692, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The project keeps the results of the earlier cases, so each case is judged by what it adds.
    // The sizes after the first three cases are 1, 3 and 4, and the remaining cases add nothing.
    const std::vector<int32_t> before = ResultObjects(u"G1GRANLY");
    Unset();
    ::setenv("record", (root_ / "record").c_str(), 1);
    // Cleared so that the run count and the recorded arguments belong to this case alone.
    fs::remove_all(root_ / "record");
    fs::create_directories(root_ / "record");
    for (const auto& [k, v] : c.env) ::setenv(k, v, 1);
    // Loaded fresh in each case, so messages and counts of the previous run do not carry over in
    // the object.
    TSClass_TolvanO_AnalyseExecute& exe = Execution();
    TTolvanRunOptions options = options_;
    const auto start = std::chrono::steady_clock::now();
    if (c.cancel)
      options.Cancelled = [start] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); };
    std::optional<uint16_t> error;
    // A value that no row expects, so an answer that was not assigned cannot pass as 0.
    int answer = -1;
    try {
      // An empty first argument asks for a real run. With a file name the input is written for
      // debugging and no engine is started.
      answer = exe.ExecuteAnalyse(String(), options);
    } catch (const EStavixError& e) {
      error = e.SDError();
      // The text is reported just for rows that expect no error, where the number alone would not
      // explain what went wrong.
      if (!c.error) ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(error, c.error);
    if (!c.error) {
      EXPECT_EQ(answer, c.answer);
    }

    // one engine run for the dependent analysis and its prerequisite
    EXPECT_EQ(Runs(), 1);
    const std::string argv = ReadText(root_ / "record" / "argv");
    const std::string cwd = ReadText(root_ / "record" / "cwd");
    // The working directory of the engine is its run folder. The folder's name is not known
    // beforehand, so it is taken from the record to build the expected argument vector.
    const std::string runFolder = cwd.substr(0, cwd.find('\n'));
    EXPECT_EQ(argv, std::string(TOLVAN_ENGINE_STANDIN) + "\n" + runFolder + "/input.xml\n");
    EXPECT_FALSE(fs::exists(runFolder));
    EXPECT_TRUE(fs::is_empty(root_ / "runs"));
    const pid_t pid = pid_t(std::atoi(ReadText(root_ / "record" / "pid").c_str()));
    EXPECT_EQ(::kill(pid, 0), -1);

    const std::vector<int32_t> after = ResultObjects(u"G1GRANLY");
    // Must stop the test on a mismatch, because the loop below indexes the new entries and numbers
    // them from the old size.
    ASSERT_EQ(int(after.size()), int(before.size()) + c.results);
    // results 1.. of this run: OBJECTOPT 2 under the execution, each with
    // a result ground mass and foundation under its own GUID
    for (size_t k = before.size(); k < after.size(); ++k) {
      EXPECT_EQ(ParentGUID(after[k]), ObjectGUID(ExecutionID));
      const String copyGUID = ObjectGUID(after[k]);
      // The result has a GUID of its own, and its two parts hang below that GUID and not below the
      // execution. This chain is what a deletion later follows.
      EXPECT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"OBJECTOPT = 2 AND PARENTGUID = '" + copyGUID + u"'"), 2);
      auto result = LoadObject(after[k]);
      auto* copy = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*result);
      ASSERT_NE(copy, nullptr);
      EXPECT_FALSE(copy->IsGenerator());
      EXPECT_EQ(ToUtf8(copy->KernelName()), "Stand-in");
      // The tree names count from 1 in each run: with 1 result before and k = 2, the expected name
      // is "Tree 2".
      EXPECT_EQ(ToUtf8(copy->TreeName()), "Tree " + std::to_string(k - before.size() + 1));
      EXPECT_EQ(ToUtf8(result->GENDATA_GetFieldContent(u"ANTYPEGUID")), ToUtf8(kAnalyseDependent));
      // the parameters the engine handed back are the result's values
      auto* values = dynamic_cast<TSClass_InputPropertiesValues*>(copy->InputPropertiesValues());
      // Fatal like the other pointer checks of this loop, since the next line reads through the
      // pointer.
      ASSERT_NE(values, nullptr);
      const TSClass_InputPropertyValue* depth = values->GetPropertyValueByGUID(kPropDepth);
      ASSERT_NE(depth, nullptr);
      EXPECT_EQ(ToUtf8(depth->InputValue()), "2.50");  // the default 2.5 with the unit's 2 decimals
      // the model choices the engine handed back
      auto* copied = copy->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>();
      ASSERT_NE(copied->FindAnalyse(kAnalyseDependent), nullptr);
      const TSClass_TolvanO_ModelNorm* choice =
          copied->FindAnalyse(kAnalyseDependent)->ModelNorms()->FindModel(kModelDependent);
      ASSERT_NE(choice, nullptr);
      EXPECT_TRUE(choice->HasNormGUID(kNormSettlement));
      // the data points of the result
      TSClass_Table* dyda = result->TABLES_FindTable(u"G1GRDYDA");
      ASSERT_NE(dyda, nullptr);
      auto* dynamic = dynamic_cast<TSClass_DynamicMeasurementData*>(dyda->TableClassData());
      ASSERT_NE(dynamic, nullptr);
      TSClass_Table* curve = dynamic->GetDataTables()->FindTableByDescriptor(u"LOADCURVE");
      ASSERT_NE(curve, nullptr);
      EXPECT_EQ(curve->Tab_Type(), 38);
      ASSERT_EQ(curve->RecordCount(), 2);
      // Records are counted from 0, so this is the second of the two data points.
      EXPECT_EQ(ToUtf8(curve->GetRecord(1)->GetValue(u"LABEL")), "b");
      // the result ground mass with its unit
      std::vector<String> gmIDs;
      db->GetValueListUserSQL(u"SELECT R.LOCID FROM STAVIX_LOC_G1GROOPT R JOIN STAVIX_LOC_LOCREG L ON L.LOCID = "
                              u"R.LOCID WHERE L.LOCTYPE = 'G1GRGRM' AND R.PARENTGUID = '" + copyGUID + u"'",
                              &gmIDs);
      // One result has one ground mass. The next checks read the first entry, so any other number
      // must end the test here.
      ASSERT_EQ(gmIDs.size(), 1u);
      // The result points to its own imported ground mass, not to the generator it was calculated
      // for. Later changes to the generator therefore do not alter what the result shows.
      EXPECT_EQ(copy->GroundMassGUIDs(), ObjectGUID(Ext_Str::TextToInt(gmIDs[0])));
      auto gmObject = LoadObject(Ext_Str::TextToInt(gmIDs[0]));
      auto* gm = ClassDataAs<TSClass_TolvanO_GroundMass>(*gmObject);
      ASSERT_NE(gm, nullptr);
      EXPECT_EQ(ToUtf8(gm->TreeName()), "GM " + std::to_string(k - before.size() + 1));
      ASSERT_EQ(gm->TolvanO_GroundUnits()->Count(), 1);
      // ground type "C" of the test dictionary, shown by its long text
      EXPECT_EQ(ToUtf8(gm->TolvanO_GroundUnits()->Unit(0)->GroundType()), "Clay");
      EXPECT_DOUBLE_EQ(gm->TolvanO_GroundUnits()->Unit(0)->Bottom(), 4.5);
      // the behaviour's long text becomes its code again
      EXPECT_EQ(ToUtf8(gm->TolvanO_GroundUnits()->Unit(0)->GroundBehaviour()), "k");
    }
    // nothing is left of a result that failed
    EXPECT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"OBJECTOPT = 2"), 3 * int(after.size()));
    // The ground mass, the foundation and the execution of the fixture are the three generators.
    // Each stored result takes three rows with OBJECTOPT 2, so 4 results give 12, and a failed
    // import must leave no row of its own.
    EXPECT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"OBJECTOPT = 1"), 3);
    // The counts below are compared for runs that returned, not for those that ended in an
    // exception.
    if (c.error) continue;
    EXPECT_EQ(exe.ErrorCount(), c.errors);
    EXPECT_EQ(exe.WarningCount(), c.warnings);
    TSClass_Table* messages = execObject_->TABLES_FindTable(u"G1GRWAER");
    // An execution without messages may have no such table at all, which counts as 0 records.
    EXPECT_EQ(messages ? messages->RecordCount() : 0, c.messageRecords);
  }
}

TEST_F(TolvanExecute, TheInputDocumentHoldsTheSeriesDependentFirstAndIsValid) {
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  // The ampersand has to survive the way through the written file and back through the reader.
  exe.SetName(u"Quay & wall");
  ASSERT_EQ(exe.ExecuteAnalyse(String(), options_), 0);
  // The run folder is deleted after the run, so the test reads the copy of the input that lies in
  // the record folder.
  const fs::path input = root_ / "record" / "input.xml";
  const auto doc = LoadTolvanXmlFile(FromUtf8(input.string()));
  const TTolvanXmlNode* generator = doc->Find(u"AnalysisGenerator");
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(ToUtf8(generator->Attr(u"name")), "Quay & wall");
  const TTolvanXmlNode* type = generator->Child(u"parameter");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(ToUtf8(type->Attr(u"variation")), "values");
  EXPECT_EQ(ToUtf8(type->Attr(u"values")), "Settlement,BearingCapacity");
  // The GUIDs stand in the same order as the names above them, the dependent analysis first,
  // although Execution added it second.
  EXPECT_EQ(ToUtf8(type->Attr(u"valuesGUID")), ToUtf8(String(kAnalyseDependent) + u"," + kAnalyseBase));
  // the one foundation of the project; the unknown GUID is left out
  const TTolvanXmlNode* actions = doc->Find(u"ActionGenerators");
  ASSERT_NE(actions, nullptr);
  // Execution chose two GUIDs and one of them names no object, so a single element is left.
  EXPECT_EQ(actions->Children.size(), 1u);
  EXPECT_EQ(ToUtf8(doc->Find(u"GroundmassModelGenerator")->Attr(u"guid")), ToUtf8(ObjectGUID(GroundMassID)));
  EXPECT_EQ(ToUtf8(doc->Attr(u"version")), "2.1");

  const std::string command = "xmllint --noout --relaxng '" TOLVAN_TEST_DATA "/TolvanEngineInput.rng' '" +
                              input.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(input);
}

TEST_F(TolvanExecute, AMissingEngineAnswers0AndStartsNothing) {
  // The path is changed before Execution loads the object. The dependent analysis leads the
  // series, so its path decides whether the run can start.
  config_->Config()->FindAnalyse(kAnalyseDependent)->SetExecuteApplication(FromUtf8((root_ / "missing").string()));
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  // The missing engine gives the answer 0 here and no exception. RunTolvanEngineDocument, called
  // directly, reports the same situation as error 3692.
  EXPECT_EQ(exe.ExecuteAnalyse(String(), options_), 0);
  EXPECT_FALSE(fs::exists(root_ / "record" / "runs"));
  EXPECT_TRUE(ResultObjects(u"G1GRANLY").empty());
}

TEST_F(TolvanExecute, DebugModeWritesTheInputBesideTheDebugFile) {
  // The slash cannot stand in a file name and must be replaced: "run.xml" and "Settle/ment"
  // together give run_Settle_ment.xml.
  config_->Config()->FindAnalyse(kAnalyseDependent)->SetName(u"Settle/ment");
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  const fs::path debug = root_ / "run.xml";
  EXPECT_EQ(exe.ExecuteAnalyse(FromUtf8(debug.string()), options_), 0);
  const fs::path input = root_ / "run_Settle_ment.xml";
  ASSERT_TRUE(fs::exists(input));
  EXPECT_TRUE(fs::exists(root_ / "run_Settle_ment_TolvanOut.xml"));
  // The output file is created empty beside the input, ready for an engine that is started by
  // hand.
  EXPECT_EQ(fs::file_size(root_ / "run_Settle_ment_TolvanOut.xml"), 0u);
  // The input must name that output file, or a run started by hand would write its results
  // somewhere else.
  EXPECT_NE(ReadText(input).find("run_Settle_ment_TolvanOut.xml"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "record" / "runs"));  // no engine started
}

TEST_F(TolvanExecute, DeletingTheGeneratorAfterARunDeletesEverythingItProduced) {
  ::setenv("results", "2", 1);
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  ASSERT_EQ(exe.ExecuteAnalyse(String(), options_), 0);
  // Two results with a ground mass and a foundation each give 2 x 3 = 6 rows.
  ASSERT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"OBJECTOPT = 2"), 6);
  // The loaded object is let go before its stored form is deleted.
  execObject_.reset();
  project->OBJECT_DeleteObject(ExecutionID, 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"OBJECTOPT = 2"), 0);
  // Of the three generators the ground mass and the foundation remain. The deletion takes the
  // execution and what it produced, not what it was calculated from.
  EXPECT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"OBJECTOPT = 1"), 2);
}

}  // namespace
}  // namespace stavix::calctest

namespace stavix::calctest {
namespace {

// The data sequences of a result name their independent series by the
// display name the analysis definition gives it (its engine name compared
// ignoring case); a series it does not list keeps the engine's name.
TEST_F(TolvanExecute, ResultSequencesNameTheirIndependentSeriesByItsDisplayName) {
  TSClass_Tolvan_Analyse* definition = config_->Config()->FindAnalyse(kAnalyseDependent);
  ASSERT_NE(definition, nullptr);
  // The name is given in capitals while the engine writes "depth1", so the test also covers the
  // comparison that ignores case.
  definition->ParameterTranslations()->AddTranslation(u"DEPTH1", u"Depth below top");
  ASSERT_EQ(Execution().ExecuteAnalyse(String(), options_), 0);
  const std::vector<int32_t> results = ResultObjects(u"G1GRANLY");
  ASSERT_EQ(results.size(), 1u);
  auto result = LoadObject(results[0]);
  // The sequences have to be loaded before they can be found by name.
  result->DATASEQ_CheckLoadGraphicData(false, String());
  for (const char16_t* name : {u"settlement [cm]", u"stress [kPa]"}) {
    SCOPED_TRACE(ToUtf8(name));
    TSClass_Table* sequence = result->DATASEQ_FindTableByName(name);
    ASSERT_NE(sequence, nullptr);
    // The display name replaces the engine's name, and the unit from the result stays behind it.
    EXPECT_EQ(ToUtf8(result->DATASEQ_GetUniplotParamDescription(sequence->Descriptor())),
              "TolvanDepthName:Depth below top [m]");
  }

  // The first translation is removed and another series is translated instead, so depth1 has no
  // entry and must keep its own name.
  definition->ParameterTranslations()->Clear();
  definition->ParameterTranslations()->AddTranslation(u"depth2", u"Other depth");
  ASSERT_EQ(Execution().ExecuteAnalyse(String(), options_), 0);
  const std::vector<int32_t> again = ResultObjects(u"G1GRANLY");
  ASSERT_EQ(again.size(), 2u);
  // The first result is still stored. The list is ordered by LOCID, so the new one stands at index
  // 1.
  auto second = LoadObject(again[1]);
  second->DATASEQ_CheckLoadGraphicData(false, String());
  TSClass_Table* sequence = second->DATASEQ_FindTableByName(u"settlement [cm]");
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(ToUtf8(second->DATASEQ_GetUniplotParamDescription(sequence->Descriptor())), "TolvanDepthName:depth1 [m]");
}

// A result whose DataSet holds series also shows the depth profiles of the
// imported ground mass's model values as data sequences named "GM ..."; a
// DataSet of one child does not.
TEST_F(TolvanExecute, AResultWithSeriesShowsTheGroundMassProfiles) {
  TSClass_InputProperty* depth = config_->Config()->FindInputProperty(kPropDepth);
  ASSERT_NE(depth, nullptr);
  // The depth is turned into a property that is edited as a profile with the cohesion as its
  // parameter. Depths and cohesions with the same position then belong together.
  depth->NumericDefinitions()->SetEditProfile(true);
  depth->NumericDefinitions()->SetProfileParam(kPropCohesion);
  // Builds the smallest result the test needs: an analysis type, a ground mass with two lists of
  // equal length and a data set that differs by case. The GUID {X} names no object of the project.
  auto document = [&](const std::string& dataSet) {
    return "<AnalysisResultData kernel-name=\"K\" kernel-version=\"1\">"
           "<Analysis name=\"A\" tree-name=\"T\"><parameter name=\"analysisType\" value=\"Base\" valueGUID=\"" +
           ToUtf8(kAnalyseBase) +
           "\"/></Analysis>"
           "<GroundmassModel name=\"GM\" guid=\"{X}\" tree-name=\"GM t\">"
           "<parameter guid=\"" + ToUtf8(kPropDepth) + "\" variation=\"values\" values=\"1,2\"/>"
           "<parameter guid=\"" + ToUtf8(kPropCohesion) + "\" variation=\"values\" values=\"10,20\"/>"
           "</GroundmassModel><DataSet>" + dataSet + "</DataSet></AnalysisResultData>";
  };
  // Two series, the second over the first. They are the engine's own sequence and must appear
  // beside the profile.
  const std::string series =
      "<parameterSeries name=\"depth1\" unit=\"m\" seperator=\";\">0;1</parameterSeries>"
      "<parameterSeries name=\"s\" unit=\"cm\" seperator=\";\" independent-parameter-series=\"depth1\">1;2"
      "</parameterSeries>";
  const struct {
    const char* label;
    std::string dataSet;
    bool profile;
  } cases[] = {{"series", series, true}, {"one child", "<parameterSeries name=\"depth1\">0;1</parameterSeries>", false}};
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  // One import object serves both cases and keeps adding to its list of result objects, which is
  // why the newest one is read with back().
  TTolvanResultImport import(exe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = root_ / "result_1.xml";
    // The file is written anew for each case, and the temporary stream closes it before the import
    // opens it.
    std::ofstream(file, std::ios::trunc) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << document(c.dataSet);
    import.ReadResult(FromUtf8(file.string()));
    // back() on an empty list is undefined, so a failed import has to end the test here.
    ASSERT_FALSE(import.ResultObjects().empty());
    auto result = LoadObject(import.ResultObjects().back());
    result->DATASEQ_CheckLoadGraphicData(false, String());
    TSClass_Table* profile = result->DATASEQ_FindTableByName(u"GM Cohesion [kPa]");
    EXPECT_EQ(profile != nullptr, c.profile);
    // Without a profile there are no rows to compare, and the pointer is null.
    if (!profile) continue;
    std::vector<std::string> rows;
    for (int i = 0; i < profile->RecordCount(); ++i)
      rows.push_back(ToUtf8(profile->GetRecord(i)->GetValue(3) + u"=" + profile->GetRecord(i)->GetValue(4)));
    // The depths 1 and 2 are written with three decimals and paired with the cohesions 10 and 20
    // by position.
    EXPECT_EQ(rows, (std::vector<std::string>{"1.000=10", "2.000=20"}));
    EXPECT_NE(result->DATASEQ_FindTableByName(u"s [cm]"), nullptr);
  }
}

// The objects of a result stand where the ground mass they were calculated
// for stands: its coordinates go to the result, its ground mass and its
// foundation; a ground mass without coordinates hands on nothing.
TEST_F(TolvanExecute, ResultObjectsTakeTheCoordinatesOfTheirSourceGroundMass) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  // The field definitions of this table are shared by the objects stored in it, so the two fields
  // reach the result, its ground mass and its foundation alike.
  TSClass_FieldDefs* shared = otd.TableStructureByDescriptor(u"G1GROOPT")->FieldDefs();
  for (const char16_t* name : {u"LATITUDE", u"LONGITUDE"})
    shared->AddField(name, u"C", 20, 0)->SetMesParamLastValueDefault(true);
  // The new fields need their numbers before the structures of the object types are checked in the
  // next call.
  shared->RenumberFieldCnt();
  otd.CheckObjectTypeStructures();
  // The database table must get the same columns as the definitions, with the same length of 20.
  // This happens before the execution is loaded below.
  for (const char16_t* name : {u"LATITUDE", u"LONGITUDE"})
    Sql(u"ALTER TABLE STAVIX_LOC_G1GROOPT ADD COLUMN " + String(name) + u" VARCHAR(20)");
  const String source = ObjectGUID(GroundMassID);
  // The GUID is the one the result document names as its source. The second row has coordinates in
  // the project but names another ground mass, so nothing may be handed on.
  const struct {
    const char* label;
    const char* latitude;  // of the source ground mass
    String guid;           // of the ground mass the result names
    const char* expected;
  } cases[] = {{"with coordinates", "49.45", source, "49.45"},
               {"unknown ground mass", "49.45", u"{00000000-0000-0000-0000-00000000BEEF}", ""},
               {"without coordinates", "", source, ""}};
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  TTolvanResultImport import(exe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The source is changed in the database after the execution was loaded. The import must
    // therefore take the coordinates as they are stored when a result is read, not from an earlier
    // case.
    Sql(u"UPDATE STAVIX_LOC_G1GROOPT SET LATITUDE = '" + FromUtf8(c.latitude) + u"', LONGITUDE = '" +
        FromUtf8(*c.latitude ? "11.08" : "") + u"' WHERE LOCID = " + IntToStr(GroundMassID));
    const fs::path file = root_ / "result_1.xml";
    std::ofstream(file, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AnalysisResultData>"
           "<Analysis name=\"A\"><parameter name=\"analysisType\" value=\"Base\" valueGUID=\"" +
               ToUtf8(kAnalyseBase) + "\"/></Analysis><GroundmassModel name=\"GM\" guid=\"" + ToUtf8(c.guid) +
               "\"/><Action name=\"FD\"/></AnalysisResultData>";
    import.ReadResult(FromUtf8(file.string()));
    const int32_t result = import.ResultObjects().back();
    std::vector<String> rows;
    // COALESCE turns NULL into an empty text, so a column that was not written and one written
    // empty compare alike.
    db->GetValueListUserSQL(u"SELECT COALESCE(LATITUDE, '') FROM STAVIX_LOC_G1GROOPT WHERE LOCID = " +
                                IntToStr(result) + u" OR PARENTGUID = '" + ObjectGUID(result) + u"'",
                            &rows);
    // The rows are the result itself and the two objects below its GUID. A missing one would
    // otherwise go unnoticed in the loop.
    ASSERT_EQ(rows.size(), 3u);
    for (const String& latitude : rows) EXPECT_EQ(ToUtf8(latitude), c.expected);
  }
}

// A post-processing execution hands the chosen stored results to the engine
// in their result form and imports its results as G1GRPANL objects.
TEST_F(TolvanExecute, APostProcessingRunWritesTheChosenResultsAndImportsItsOwn) {
  ::setenv("results", "2", 1);
  // An ordinary run comes first, since the post-processing needs stored results to choose from.
  ASSERT_EQ(Execution().ExecuteAnalyse(String(), options_), 0);
  const std::vector<int32_t> stored = ResultObjects(u"G1GRANLY");
  ASSERT_EQ(stored.size(), 2u);

  const int32_t postID = AddObject(u"G1GRPANL", u"Post processing");
  auto postObject = LoadObject(postID);
  auto* post = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*postObject);
  ASSERT_NE(post, nullptr);
  // The object type G1GRPANL alone makes this a post-processing execution; nothing else was set on
  // it.
  EXPECT_EQ(post->AnalysisProcessType(), tanltp_postprocessing);
  post->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()->AddAnalyse(kAnalyseBase);
  // The chosen results are named by GUID together with the analysis that produced them.
  for (int32_t id : stored) post->PostProcExeResults()->AddResult(ObjectGUID(id), kAnalyseDependent, u"r");
  // a chosen result that no longer exists is left out
  post->PostProcExeResults()->AddResult(u"{00000000-0000-0000-0000-00000000BEEF}", kAnalyseDependent, u"gone");
  ::setenv("results", "1", 1);
  // The first run left its line in this file. Removing it lets the count below show the
  // post-processing run alone.
  fs::remove(root_ / "record" / "runs");
  ASSERT_EQ(post->ExecuteAnalyse(String(), options_), 0);
  EXPECT_EQ(Runs(), 1);

  const fs::path input = root_ / "record" / "input.xml";
  const auto doc = LoadTolvanXmlFile(FromUtf8(input.string()));
  // The root element differs from that of an ordinary run, yet the same schema must accept both
  // documents.
  EXPECT_EQ(ToUtf8(doc->Name), "PostProcessingInputData");
  const TTolvanXmlNode* results = doc->Find(u"AnalysisResults");
  ASSERT_NE(results, nullptr);
  // Three results were chosen and one of them does not exist, so two are written.
  ASSERT_EQ(results->Children.size(), 2u);
  const TTolvanXmlNode& first = *results->Children[0];
  // Date, time and kernel name were imported with the stored result and are written back in the
  // form of the engine documents.
  EXPECT_EQ(ToUtf8(first.Attr(u"run-date")), "2024-05-06");
  EXPECT_EQ(ToUtf8(first.Attr(u"run-time")), "07:08:09");
  EXPECT_EQ(ToUtf8(first.Attr(u"kernel-name")), "Stand-in");
  EXPECT_EQ(ToUtf8(first.Find(u"Analysis")->Attr(u"tree-name")), "Tree 1");
  EXPECT_EQ(ToUtf8(first.Find(u"Analysis")->Child(u"parameter")->Attr(u"valueGUID")), ToUtf8(kAnalyseDependent));
  ASSERT_NE(first.Find(u"GroundmassModel"), nullptr);
  EXPECT_EQ(ToUtf8(first.Find(u"GroundmassModel")->Attr(u"tree-name")), "GM 1");
  const std::string command = "xmllint --noout --relaxng '" TOLVAN_TEST_DATA "/TolvanEngineInput.rng' '" +
                              input.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadText(input);

  // The post-processing object has the same type as its results. The filter on OBJECTOPT 2 keeps
  // the object itself out of this list.
  const std::vector<int32_t> own = ResultObjects(u"G1GRPANL");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(ParentGUID(own[0]), ObjectGUID(postID));
}

}  // namespace
}  // namespace stavix::calctest

namespace stavix::calctest {
namespace {

// Collects the message dialogs shown while it lives and answers them with
// the given answer (0: the default button).
class DialogRecorder {
 public:
  // The hooks are global, so the present ones are saved before they are replaced. An answer of 0
  // leaves the choice to the default button of each dialog.
  explicit DialogRecorder(int answer = 0) : saved_(MessageDialogHooks()) {
    MessageDialogHooks().Answer = [answer](const TStavixMessageDialog& d) { return answer ? answer : d.DefaultResult(); };
    // The hook holds the address of this object. It must therefore stay in place while it lives,
    // which is one reason why copying is forbidden below.
    MessageDialogHooks().Log = [this](const TStavixMessageDialog& d, int) { Dialogs.push_back(d); };
  }
  // Puts back what was in force before. Recorders may be nested as long as the inner one ends
  // first.
  ~DialogRecorder() { MessageDialogHooks() = saved_; }
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;
  // The dialog text with its wrapping undone.
  static std::string Plain(const TStavixMessageDialog& d) { return ToUtf8(d.Text); }
  // Copies of the dialogs in the order they were shown, so they can be read after the call that
  // raised them has returned.
  std::vector<TStavixMessageDialog> Dialogs;

 private:
  // Filled in the initializer list, before the constructor body overwrites the global hooks.
  TMessageDialogHooks saved_;
};

TEST_F(TolvanExecute, CanExecuteNamesWhatIsMissing) {
  TSClass_Tolvan_Analyse* base = config_->Config()->FindAnalyse(kAnalyseBase);
  // The post-processing analysis needs between 1 and 2 results of the dependent one. So 0 chosen
  // is too few, 1 is enough and 3 is too many.
  base->ExeResultTypes()->AddResultType(kAnalyseDependent, 1, 2);
  const int32_t postID = AddObject(u"G1GRPANL", u"Post processing");
  struct Case {
    const char* name;
    bool post;
    bool withAnalysis;
    const char16_t* actions;
    const char16_t* masses;
    int chosen;  // results chosen (post-processing)
    bool can;
    const char* caption;
    const char* text;  // the start of the dialog's text
  } cases[] = {
      {"basic, all chosen", false, true, u"{A}", u"{G}", 0, true, "", ""},
      {"no foundation", false, true, u"", u"{G}", 0, false, "Error", "Foundation:\r\n\r\nInput required!"},
      {"no ground mass", false, true, u"{A}", u"", 0, false, "Error", "Ground model:\r\n\r\nInput required!"},
      {"post, no analysis", true, false, u"", u"", 0, false, "Post processing analysis types", "Please add an analysis."},
      {"post, too few results", true, true, u"", u"", 0, false, "Error", "Please select the following analysis results:"},
      {"post, enough results", true, true, u"", u"", 1, true, "", ""},
      {"post, too many results", true, true, u"", u"", 3, false, "Error", "Please select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = LoadObject(c.post ? postID : ExecutionID);
    auto* exe = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*object);
    ASSERT_NE(exe, nullptr);
    // The row without an analysis covers the first thing asked of a post-processing execution. Its
    // message comes before one about missing results.
    if (c.withAnalysis) exe->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()->AddAnalyse(kAnalyseBase);
    // CanExecute accepts any entry in these lists: "{A}" and "{G}" name no objects and still count
    // as chosen. The post-processing rows leave both empty and are not refused for it.
    exe->SetActionGUIDs(c.actions);
    exe->SetGroundMassGUIDs(c.masses);
    for (int i = 0; i < c.chosen; ++i)
      exe->PostProcExeResults()->AddResult(u"{R" + IntToStr(i) + u"}", kAnalyseDependent, u"r");
    // Installed right before the call, so a dialog raised while the object was being prepared
    // would not be counted.
    DialogRecorder dialogs;
    EXPECT_EQ(exe->CanExecute(), c.can);
    if (c.can) {
      EXPECT_TRUE(dialogs.Dialogs.empty());
      continue;
    }
    // One message at a time: the check reports the first thing that is missing and stops. The
    // lines below also need the first entry to exist.
    ASSERT_EQ(dialogs.Dialogs.size(), 1u);
    EXPECT_EQ(ToUtf8(dialogs.Dialogs[0].Caption), c.caption);
    // rfind with position 0 tests for a prefix. An empty or shortened expected text is enough,
    // because the rest of the dialog depends on the results listed.
    EXPECT_EQ(DialogRecorder::Plain(dialogs.Dialogs[0]).rfind(c.text, 0), 0u) << DialogRecorder::Plain(dialogs.Dialogs[0]);
  }
}

// The variation count: one count per selected analysis (values x model
// choices x ground masses x foundations of the project), joined by " + "
// with the sum; the totals are kept until refreshed.
TEST_F(TolvanExecute, VariationCountsCountTheObjectsOfTheProject) {
  const int32_t second = AddObject(u"G1GRGRM", u"Ground model D");
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  // the foundation list names one foundation of the project and one GUID that names none
  exe.SetGroundMassGUIDs(ObjectGUID(GroundMassID) + u"," + ObjectGUID(second));
  // For each analysis two ground masses and one existing foundation give 2, and the values and
  // models add no further variation. The unknown foundation GUID is not counted, or the figures
  // would double.
  EXPECT_EQ(ToUtf8(exe.VariationCount()), "2 + 2 = 4");
  auto* analyses = exe.TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>();
  // The series of the dependent analysis includes the base analysis it depends on, so its count is
  // 2 + 2 = 4.
  EXPECT_EQ(exe.AnalyseSerieVariationCount(*analyses->FindAnalyse(kAnalyseDependent)), 4);
  // the totals are kept ...
  exe.SetGroundMassGUIDs(ObjectGUID(GroundMassID));
  // One ground mass is left, but the old totals are still shown. Code that changes the choice has
  // to ask for the refreshed count.
  EXPECT_EQ(ToUtf8(exe.VariationCount()), "2 + 2 = 4");
  // ... until refreshed
  EXPECT_EQ(ToUtf8(exe.VariationCountRefreshed()), "1 + 1 = 2");
  // one analysis: a bare number
  analyses->AtFree(1);
  // The dependent analysis was removed, so there is a single count and no sum to show.
  EXPECT_EQ(ToUtf8(exe.VariationCount()), "1");
  // a run expects the count of the series
  analyses->AddAnalyse(kAnalyseDependent);
  ASSERT_EQ(exe.ExecuteAnalyse(String(), options_), 0);
  // With one ground mass and one foundation the two analyses of the series give 1 + 1 results.
  EXPECT_EQ(exe.ExpectedResultCount(), 2);
}

TEST_F(TolvanExecute, FoundationAndGroundMassChoices) {
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  const String fdGUID = ObjectGUID(FoundationID);
  const String gmGUID = ObjectGUID(GroundMassID);
  // the pick lists
  exe.PrepareInputAction();
  TSClass_InputPropertyValue* action = exe.InputAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(ToUtf8(action->PropertyDefinitions()->Description()), "Foundation");
  EXPECT_EQ(ToUtf8(action->InputValue()), "Strip footing B");  // the unknown GUID names nothing
  // The stored text holds two GUIDs, so the input counts as a list even though one of them names
  // nothing. The ground mass below has a single GUID and is a constant.
  EXPECT_EQ(action->VariationType(), TInputPropertyVariationType::ipnt_list);
  EXPECT_TRUE(action->AllowEdit);
  EXPECT_FALSE(action->ShowUseInAnalysisName);
  exe.PrepareInputGroundMass();
  EXPECT_EQ(ToUtf8(exe.InputGroundMass()->PropertyDefinitions()->Description()), "Ground model");
  EXPECT_EQ(ToUtf8(exe.InputGroundMass()->InputValue()), "Ground model A");
  EXPECT_EQ(exe.InputGroundMass()->VariationType(), TInputPropertyVariationType::ipnt_constant);

  // a constant pick stores the picked object; a varied value the saved list
  TInputPickupItems current;
  exe.GetCurrentFoundationGUIDs(current);
  // The unknown GUID is skipped, so one item comes back for two stored entries.
  ASSERT_EQ(current.size(), 1u);
  action->SetVariationType(TInputPropertyVariationType::ipnt_constant);
  // The flag is set on the input value and must arrive in the execution together with the picked
  // object.
  action->SetUseInAnalysisName(false);
  exe.ActionGUIDsValueChange(action, current[0].Object.get());
  EXPECT_EQ(exe.ActionGUIDs(), fdGUID);
  EXPECT_FALSE(exe.UseActionInAnalysisName());
  action->SetVariationType(TInputPropertyVariationType::ipnt_list);
  // No object is passed for a list. The execution goes back to the list it had before the constant
  // pick, with the unknown GUID still in it.
  exe.ActionGUIDsValueChange(action, nullptr);
  EXPECT_EQ(exe.ActionGUIDs(), fdGUID + u",{00000000-0000-0000-0000-00000000DEAD}");
  // a pick that is no foundation stores nothing
  action->SetVariationType(TInputPropertyVariationType::ipnt_constant);
  TInputPickupItems masses;
  exe.GetCurrentGroundMassGUIDs(masses);
  ASSERT_EQ(masses.size(), 1u);
  exe.ActionGUIDsValueChange(action, masses[0].Object.get());
  // The object passed is a ground mass. The foundation list ends up empty and does not keep its
  // former content.
  EXPECT_EQ(exe.ActionGUIDs(), u"");
  exe.GroundMassGUIDsValueChange(exe.InputGroundMass(), masses[0].Object.get());
  EXPECT_EQ(exe.GroundMassGUIDs(), gmGUID);

  // the items set become the stored list
  exe.SetCurrentFoundationGUIDs(current);
  EXPECT_EQ(exe.ActionGUIDs(), fdGUID);
  exe.SetCurrentGroundMassGUIDs(masses);
  EXPECT_EQ(exe.GroundMassGUIDs(), gmGUID);

  // possible: only objects whose analyses satisfy the execution's; the
  // stored list loses the others
  TInputPickupItems possible;
  // The foundation has no analyses yet, so it does not satisfy the execution and is not offered.
  // Asking for the possible ones also changes the execution: its stored list is emptied.
  exe.GetPossibleFoundationGUIDs(possible, TInputPropertyVariationType::ipnt_list);
  EXPECT_TRUE(possible.empty());
  EXPECT_EQ(exe.ActionGUIDs(), u"");
  auto fdObject = LoadObject(FoundationID);
  auto* fd = ClassDataAs<TSClass_TolvanO_Foundation>(*fdObject);
  ASSERT_NE(fd, nullptr);
  // Both analyses are needed, because the execution made by Execution has both selected.
  fd->TolvanO_Analyses()->AddAnalyse(kAnalyseBase);
  fd->TolvanO_Analyses()->AddAnalyse(kAnalyseDependent);
  fdObject->GENDATA_SetStavixClassTableUpdated();
  fdObject->TABLES_CalculateUpdated();
  // The change has to be saved, since the execution loaded next reads the foundations from the
  // project.
  project->OBJECT_SaveUpdates(*fdObject);
  TSClass_TolvanO_AnalyseExecute& fresh = Execution();  // reads the choosable objects anew
  fresh.GetPossibleFoundationGUIDs(possible, TInputPropertyVariationType::ipnt_list);
  ASSERT_EQ(possible.size(), 1u);
  EXPECT_EQ(ToUtf8(possible[0].Name), "Strip footing B");
  // Execution had again stored the known and the unknown GUID. Asking for the possible foundations
  // has removed the unknown one.
  EXPECT_EQ(fresh.ActionGUIDs(), fdGUID);
}

TEST_F(TolvanExecute, AResultShowsItsObjectsByTheirTreeNamesReadOnly) {
  ASSERT_EQ(Execution().ExecuteAnalyse(String(), options_), 0);
  const std::vector<int32_t> results = ResultObjects(u"G1GRANLY");
  ASSERT_EQ(results.size(), 1u);
  auto object = LoadObject(results[0]);
  auto* result = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*object);
  ASSERT_NE(result, nullptr);
  TInputPickupItems items;
  result->GetCurrentGroundMassGUIDs(items);
  ASSERT_EQ(items.size(), 1u);
  // A result names its objects by the tree name from the engine. A generator shows the name of the
  // object instead, as in "Ground model A".
  EXPECT_EQ(ToUtf8(items[0].Name), "GM 1");
  // the copy handed to the pick list carries the tree name as its name
  auto* mass = items[0].Object ? items[0].Object->As<TSClass_TolvanO_GroundMass>() : nullptr;
  ASSERT_NE(mass, nullptr);
  EXPECT_EQ(ToUtf8(mass->Name()), "GM 1");
  TInputPickupItems foundations;
  result->GetCurrentFoundationGUIDs(foundations);
  ASSERT_EQ(foundations.size(), 1u);
  // The object of an item may be null, so it is tested before the cast.
  auto* foundation = foundations[0].Object ? foundations[0].Object->As<TSClass_TolvanO_Foundation>() : nullptr;
  ASSERT_NE(foundation, nullptr);
  EXPECT_EQ(foundation->Name(), foundations[0].Name);
  EXPECT_EQ(foundation->Name(), foundation->TreeName());
  result->PrepareInputGroundMass();
  EXPECT_EQ(ToUtf8(result->InputGroundMass()->InputValue()), "GM 1");
  // The objects of a result are fixed by the run, so the input can neither be edited nor show
  // variations.
  EXPECT_FALSE(result->InputGroundMass()->AllowEdit);
  EXPECT_FALSE(result->InputGroundMass()->ShowVariations);
}

TEST_F(TolvanExecute, ChosenResultsFillThePostProcessingTableAndLoseTheGoneOnes) {
  const int32_t postID = AddObject(u"G1GRPANL", u"Post processing");
  auto object = LoadObject(postID);
  auto* post = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*object);
  ASSERT_NE(post, nullptr);
  // Fetched before any result is chosen, so the test can see when the table is filled and when it
  // is left alone.
  TSClass_Table* table = object->TABLES_TableNeeded(u"G1PCAREL");
  ASSERT_NE(table, nullptr);
  // any object of the project's result table counts as an existing result
  const String kept = ObjectGUID(GroundMassID);
  post->PostProcExeResults()->AddResult(kept, kAnalyseDependent, u"kept");
  post->CheckExistingPostProcExeResults();
  // Adding a result in code does not write the table. The check refreshes it just when it has
  // removed something.
  EXPECT_EQ(table->RecordCount(), 0);  // nothing removed: nothing refreshed
  post->PostProcExeResults()->AddResult(u"{00000000-0000-0000-0000-00000000BEEF}", kAnalyseBase, u"gone");
  post->CheckExistingPostProcExeResults();
  // The entry that names no stored object is gone. This removal also brought the kept entry into
  // the table.
  ASSERT_EQ(post->PostProcExeResults()->Count(), 1);
  ASSERT_EQ(table->RecordCount(), 1);
  EXPECT_EQ(table->GetRecord(0)->GetValue(u"CONSANGUID"), kept);
  EXPECT_EQ(table->GetRecord(0)->GetValue(u"ANTYPEGUID"), String(kAnalyseDependent));
  // a deletion by the user refreshes the table
  post->PostProcExeResults()->DeleteResult(kept);
  // DeleteResult is followed by the notice that the user deleted something, and the empty table
  // shows that the two together bring it up to date.
  post->PostProcExeResults()->AfterUserDeleteCollectionItem();
  EXPECT_EQ(table->RecordCount(), 0);

  // adding by the user chooses nothing; without needed result types it says so
  DialogRecorder dialogs;
  EXPECT_FALSE(post->SelectAnalysisResults());
  EXPECT_FALSE(post->PostProcExeResults()->DoUserDlgNewCollectionItems());
  // Two calls were made and one dialog was shown, so just one of them reports the missing
  // analysis.
  ASSERT_EQ(dialogs.Dialogs.size(), 1u);
  EXPECT_EQ(ToUtf8(dialogs.Dialogs[0].Text), "Please add an analysis.");
  config_->Config()->FindAnalyse(kAnalyseBase)->ExeResultTypes()->AddResultType(kAnalyseDependent, 1, 1);
  post->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()->AddAnalyse(kAnalyseBase);
  // Now an analysis with needed result types exists, so no further dialog appears. Nothing is
  // chosen either, and the answer is still false.
  EXPECT_FALSE(post->PostProcExeResults()->DoUserDlgNewCollectionItems());
  EXPECT_EQ(dialogs.Dialogs.size(), 1u);
  // the analyses of a post-processing execution are named as such
  EXPECT_EQ(ToUtf8(post->TolvanO_Analyses()->GetUserClassName()), "Post processing analysis types");
}

TEST_F(TolvanExecute, SetupUnitSystemSwitchesTheValues) {
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  auto* values = dynamic_cast<TSClass_InputPropertiesValues*>(exe.InputPropertiesValues());
  ASSERT_NE(values, nullptr);
  // The pointer is used again after the switch: the same value object must change its unit, not be
  // replaced by a new one.
  TSClass_InputPropertyValue* depth = values->GetPropertyValueByGUID(kPropDepth);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(ToUtf8(depth->GetCurrentUnitAbbreviation()), "m");
  exe.SetUnitSystemGUID(kUnitSystemImperial);
  // The GUID names the unit system, and this call then brings the values over to it. Both steps
  // are needed in this order.
  exe.SetupUnitSystem();
  EXPECT_EQ(ToUtf8(depth->GetCurrentUnitAbbreviation()), "ft");
}

TEST_F(TolvanExecute, EngineMessagesAreOfferedInADialog) {
  ::setenv("errors", "2", 1);
  ::setenv("warnings", "3", 1);
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  DialogRecorder dialogs(mrNo);
  // The answer 1 means that there were messages and the user did not want to see them. In the
  // second run Yes gives 2.
  EXPECT_EQ(exe.ExecuteAnalyse(String(), options_), 1);
  ASSERT_EQ(dialogs.Dialogs.size(), 1u);
  const TStavixMessageDialog& d = dialogs.Dialogs[0];
  EXPECT_EQ(ToUtf8(d.Caption), "Analysis");
  // A single error makes this an error dialog. With 0 errors and 3 warnings the second run must
  // show a warning.
  EXPECT_EQ(d.DlgType, TMsgDlgType::mtError);
  EXPECT_EQ(ToUtf8(d.Text), "The analysis returned the following messages:\r\n\r\nErrors:  2\r\nWarnings:  3\r\n\r\n"
                            "Do you want to view the messages?");
  ::setenv("errors", "0", 1);
  // This recorder lies inside the first one. It takes over the hooks while it lives and hands them
  // back to the outer one before that one ends.
  DialogRecorder yes(mrYes);
  EXPECT_EQ(exe.ExecuteAnalyse(String(), options_), 2);
  ASSERT_EQ(yes.Dialogs.size(), 1u);
  EXPECT_EQ(yes.Dialogs[0].DlgType, TMsgDlgType::mtWarning);
}

}  // namespace
}  // namespace stavix::calctest


namespace stavix::calctest {
namespace {

// The objects a tree view shows under the object's node.
std::vector<TS_Stavix*> TreeChildren(TS_Stavix& object) {
  // The view lives in this function alone, so the objects must be disconnected from its nodes
  // before it goes out of scope. The returned pointers are not owned and stay valid as long as the
  // object that holds them.
  TSE_MemoryTreeViewHandler view;
  object.TreeViewUI_AddRootClassTree(&view);
  std::vector<TS_Stavix*> out;
  // The object's own node is the first below the root, and its direct children are collected.
  // Deeper levels are not, so a test that wants them calls this function for the child.
  if (const TSE_TreeNode* root = view.Root.FirstChild())
    for (const auto& c : root->Children) out.push_back(c->Data);
  // the view ends here: nothing may keep a node of it
  for (TS_Stavix* c : out)
    if (c) c->TreeViewUI_ClearConnection();
  // The object itself was connected to the view too, not just its children.
  object.TreeViewUI_ClearConnection();
  return out;
}

TEST_F(TolvanExecute, TreesShowTheChildrenTheirObjectsName) {
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  EXPECT_EQ(TreeChildren(exe), std::vector<TS_Stavix*>{exe.TolvanO_Analyses()});

  auto gmObject = LoadObject(GroundMassID);
  auto* gm = ClassDataAs<TSClass_TolvanO_GroundMass>(*gmObject);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(TreeChildren(*gm), (std::vector<TS_Stavix*>{gm->TolvanO_Analyses(), gm->TolvanO_GroundUnits()}));
  // The coordinates join the tree when this flag is set, and then they stand in front of the
  // analyses.
  gm->HasCoordinates = true;
  EXPECT_EQ(TreeChildren(*gm), (std::vector<TS_Stavix*>{gm->Coordinates.get(), gm->TolvanO_Analyses(),
                                                         gm->TolvanO_GroundUnits()}));
  // a result shows its ground units only
  auto result = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundMass>();
  // This ground mass was created by itself and not loaded as a generator, so its analyses are not
  // shown.
  EXPECT_EQ(TreeChildren(*result), std::vector<TS_Stavix*>{result->TolvanO_GroundUnits()});

  auto fdObject = LoadObject(FoundationID);
  auto* fd = ClassDataAs<TSClass_TolvanO_Foundation>(*fdObject);
  ASSERT_NE(fd, nullptr);
  // Depends on the strip type that SetUp stored. Without a type that has sections the next
  // comparison could not hold.
  ASSERT_TRUE(fd->TypeHasSections());
  EXPECT_EQ(TreeChildren(*fd), (std::vector<TS_Stavix*>{fd->TolvanO_Analyses(), fd->SubInputPropertyValues()}));
  // An unknown type has no sections, so that branch must disappear from the tree while the
  // analyses stay.
  fd->SetFoundationTypeGUID(u"{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(TreeChildren(*fd), std::vector<TS_Stavix*>{fd->TolvanO_Analyses()});

  TSClass_Tolvan_Analyse* definition = config_->Config()->FindAnalyse(kAnalyseBase);
  EXPECT_EQ(TreeChildren(*definition), (std::vector<TS_Stavix*>{definition->PropertyRefs(), definition->Models(),
                                                                 definition->ParameterTranslations()}));
  // The process type decides the middle branch: an ordinary analysis shows its models, a
  // post-processing one the result types it needs.
  definition->SetAnalysisProcessType(tanltp_postprocessing);
  EXPECT_EQ(TreeChildren(*definition), (std::vector<TS_Stavix*>{definition->PropertyRefs(),
                                                                 definition->ExeResultTypes(),
                                                                 definition->ParameterTranslations()}));

  TSClass_InputProperty* depth = config_->Config()->InputProperties()->FindByGUID(kPropDepth);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(TreeChildren(*depth), (std::vector<TS_Stavix*>{depth->NumericsDefinitions(), depth->Dependencies()}));
  // the unit definitions: the main one first
  const std::vector<TS_Stavix*> numerics = TreeChildren(*depth->NumericsDefinitions());
  // The count of the collection leaves out the main unit definition, which the tree shows as well,
  // hence the 1 added.
  ASSERT_EQ(numerics.size(), size_t(depth->NumericsDefinitions()->Count()) + 1);
  EXPECT_EQ(numerics[0], depth->NumericDefinitions());
  TSClass_InputProperty* soil = config_->Config()->InputProperties()->FindByGUID(kPropSoil);
  ASSERT_NE(soil, nullptr);
  EXPECT_EQ(TreeChildren(*soil), (std::vector<TS_Stavix*>{soil->StringDefinitions(), soil->Dependencies()}));
  EXPECT_TRUE(TreeChildren(*soil->StringDefinitions()).empty());
  // The dictionary is shown when the text property takes its values from one. Before the change
  // the same node had no children.
  soil->StringDefinitions()->SetPropertyType(tipt_Dict);
  EXPECT_EQ(TreeChildren(*soil->StringDefinitions()), std::vector<TS_Stavix*>{soil->StringDefinitions()->Dictionary()});
  TSClass_InputProperty* file = config_->Config()->InputProperties()->FindByGUID(kPropResultFile);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TreeChildren(*file), (std::vector<TS_Stavix*>{file->FileNameDefinitions(), file->Dependencies()}));
}

}  // namespace
}  // namespace stavix::calctest

namespace stavix::calctest {
namespace {

// Each object writes its own part of the engine input.
TEST_F(TolvanExecute, ObjectsWriteTheirEngineInputElements) {
  auto gmObject = LoadObject(GroundMassID);
  auto* gm = ClassDataAs<TSClass_TolvanO_GroundMass>(*gmObject);
  ASSERT_NE(gm, nullptr);
  // The insertion gives the ground mass a unit, which the expected GroundUnit elements depend on.
  ASSERT_NE(gm->TolvanO_GroundUnits()->UserInsertUnit(-1), nullptr);
  gm->SetTreeName(u"GM tree");
  auto fdObject = LoadObject(FoundationID);
  auto* fd = ClassDataAs<TSClass_TolvanO_Foundation>(*fdObject);
  ASSERT_NE(fd, nullptr);
  fd->SetTreeName(u"FD tree");
  // Adds a section, so that the foundation has a Layersections element to write.
  fd->SubInputPropertyValues()->AddClassToCollection(TSClass_InputPropertiesValues::StaticClassInfo());
  // The rows mix the id flag with the result form on purpose: the ground mass result has the flag
  // set and still must not write the attribute.
  struct Case {
    const char* name;
    bool foundation, useInIds, result;
    const char* element;
    const char* unitOrSection;  // the element of a unit or a section
  } cases[] = {
      {"ground mass generator", false, true, false, "GroundmassModelGenerator", "GroundUnitGenerator"},
      {"ground mass result", false, true, true, "GroundmassModel", "GroundUnit"},
      {"foundation generator", true, true, false, "ActionGenerator", "Layersections"},
      {"foundation result", true, false, true, "Action", "Layersections"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTolvanXmlOut root(u"root");
    if (c.foundation)
      fd->TolvanXML(root, c.useInIds, c.result);
    else
      gm->TolvanXML(root, c.useInIds, c.result);
    // Both calls produce the same text. The first temporary lives until the end of this full
    // statement, so the pointer into it is valid while the parser reads.
    const auto doc = ParseTolvanXml(reinterpret_cast<const uint8_t*>(TolvanXmlText(root).data()),
                                    TolvanXmlText(root).size(), u"root");
    // Each object adds one element to the given parent. The line below takes it without a further
    // test.
    ASSERT_EQ(doc->Children.size(), 1u);
    const TTolvanXmlNode& e = *doc->Children[0];
    EXPECT_EQ(ToUtf8(e.Name), c.element);
    // The mark for object ids belongs to the generator form. A result leaves it out whatever the
    // caller passes.
    EXPECT_EQ(e.HasAttr(u"use-in-object-ids"), c.useInIds && !c.result);
    // The tree name is written for results only; a generator is known to the engine by its name
    // and GUID.
    EXPECT_EQ(e.HasAttr(u"tree-name"), c.result);
    if (c.result) EXPECT_EQ(ToUtf8(e.Attr(u"tree-name")), c.foundation ? "FD tree" : "GM tree");
    EXPECT_EQ(ToUtf8(e.Attr(u"guid")), ToUtf8(c.foundation ? fd->GUID() : gm->GUID()));
    EXPECT_NE(e.Child(FromUtf8(c.unitOrSection)), nullptr);
    if (c.foundation) {
      // the foundation type comes first
      ASSERT_FALSE(e.Children.empty());
      // The type is written as the first child, ahead of the sections.
      EXPECT_EQ(ToUtf8(e.Children[0]->Attr(u"guid")), ToUtf8(kFoundationTypeStrip));
    } else {
      const TTolvanXmlNode* unit = e.Child(FromUtf8(c.unitOrSection));
      ASSERT_NE(unit, nullptr);
      ASSERT_FALSE(unit->Children.empty());
      EXPECT_EQ(ToUtf8(unit->Children[0]->Attr(u"name")), "groundType");
    }
  }
  // a foundation of an unknown type writes nothing
  fd->SetFoundationTypeGUID(u"{00000000-0000-0000-0000-000000000000}");
  // A new root, so that elements of the cases above cannot hide or fake an output here.
  TTolvanXmlOut root(u"root");
  fd->TolvanXML(root, true, false);
  EXPECT_TRUE(root.Children.empty());

  // a value and the model selections of an analysis
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  auto* values = dynamic_cast<TSClass_InputPropertiesValues*>(exe.InputPropertiesValues());
  ASSERT_NE(values, nullptr);
  TTolvanXmlOut set(u"set");
  values->TolvanXML(set);
  ASSERT_FALSE(set.Children.empty());
  TTolvanXmlOut one(u"one");
  values->GetPropertyValueByGUID(kPropDepth)->TolvanXML(one);
  ASSERT_EQ(one.Children.size(), 1u);
  EXPECT_EQ(ToUtf8(one.Children[0]->Name), "parameter");
  TSClass_TolvanO_Analyse* analyse = exe.TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()->FindAnalyse(kAnalyseBase);
  // The model choices have to be prepared before they are counted or written. The count is then
  // tested, or the comparison below could pass with 0 on both sides.
  analyse->PrepareModelNorms(false);
  ASSERT_GT(analyse->ModelNorms()->Count(), 0);
  TTolvanXmlOut models(u"models");
  analyse->ModelNorms()->TolvanXML(models);
  // Each model choice writes one parameter, so the number of elements equals the number of
  // choices.
  ASSERT_EQ(int(models.Children.size()), analyse->ModelNorms()->Count());
  EXPECT_EQ(ToUtf8(models.Children[0]->Name), "parameter");
}

}  // namespace
}  // namespace stavix::calctest

namespace stavix::calctest {
namespace {

// The output of an engine run started by hand on a debug input is read back
// into the project: its messages, its execution message and every numbered
// result document, which is deleted once read.
TEST_F(TolvanExecute, ReadExecuteResultsReadsTheOutputOfARun) {
  TSClass_TolvanO_AnalyseExecute& exe = Execution();
  const fs::path debug = root_ / "run.xml";
  // The debug form writes the input and an empty output file but starts no engine. The test plays
  // the part of the user who runs it afterwards.
  ASSERT_EQ(exe.ExecuteAnalyse(FromUtf8(debug.string()), options_), 0);
  const fs::path input = root_ / "run_Settlement.xml";
  const fs::path output = root_ / "run_Settlement_TolvanOut.xml";
  ASSERT_TRUE(fs::exists(input));
  // the output file is missing
  fs::remove(output);
  try {
    exe.ReadExecuteResults(FromUtf8(output.string()), false);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3692);
  }
  ::setenv("results", "2", 1);
  ::setenv("errors", "1", 1);
  const std::string command = std::string(TOLVAN_ENGINE_STANDIN) + " '" + input.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(fs::exists(root_ / "run_Settlement_TolvanOut_1.xml"));
  // a cancelled run reads nothing and leaves no result document
  exe.ReadExecuteResults(FromUtf8(output.string()), true);
  EXPECT_TRUE(ResultObjects(u"G1GRANLY").empty());
  EXPECT_FALSE(fs::exists(root_ / "run_Settlement_TolvanOut_1.xml"));
  // The cancelled read has deleted the numbered documents, so the engine must run once more to
  // have something to import.
  ASSERT_EQ(std::system(command.c_str()), 0);
  exe.ReadExecuteResults(FromUtf8(output.string()), false);
  // The count includes nothing from the cancelled read, which had left the list empty.
  EXPECT_EQ(ResultObjects(u"G1GRANLY").size(), 2u);
  EXPECT_FALSE(fs::exists(root_ / "run_Settlement_TolvanOut_2.xml"));
  // The count is that of the last read and does not add up over the two runs of the engine.
  EXPECT_EQ(exe.ErrorCount(), 1);
  EXPECT_EQ(ToUtf8(exe.ExecuteMessage()).rfind("Stand-in run of", 0), 0u) << ToUtf8(exe.ExecuteMessage());
  // The messages lie in the object that Execution loaded, so the table is found there without
  // saving and loading it again.
  TSClass_Table* messages = execObject_->TABLES_FindTable(u"G1GRWAER");
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->RecordCount(), 1);
}

}  // namespace
}  // namespace stavix::calctest
