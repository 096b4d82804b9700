// The stored results of an execution: found and deleted through the GUIDs
// of the result-object table, with what was produced for each result, when
// the execution is deleted through the project store.
#include <gtest/gtest.h>

#include "CalcProjectFixture.h"
#include "calculation/TS_TolvanExecute.h"
#include "core/Ext_Str.h"

namespace stavix::calctest {
namespace {

using TolvanResults = CalcProjectFixture;

TEST_F(TolvanResults, TheFixtureObjectsAreGeneratorsWithTheirClassData) {
  for (int32_t id : {GroundMassID, FoundationID, ExecutionID}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ObjectOpt(id), 1);
    EXPECT_EQ(ObjectGUID(id).size(), 38u);
  }
  auto execution = LoadObject(ExecutionID);
  auto* data = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*execution);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GUID(), ObjectGUID(ExecutionID));
  EXPECT_EQ(ToUtf8(data->Name()), "Execution C");
  EXPECT_TRUE(data->IsGenerator());
  EXPECT_EQ(data->AnalysisProcessType(), tanltp_basic);
  EXPECT_FALSE(data->HasAnalysisResults());
}

TEST_F(TolvanResults, DeletingTheExecutionDeletesItsResultsAndWhatWasProducedForThem) {
  const String execution = ObjectGUID(ExecutionID);
  // two results of the execution, each with a result ground mass and foundation
  std::vector<int32_t> produced;
  for (int r = 0; r < 2; ++r) {
    const int32_t result = AddObject(u"G1GRANLY", u"Result " + IntToStr(r));
    SetResultFields(result, execution, 2);
    for (const char16_t* type : {u"G1GRGRM", u"G1GRACTN"}) {
      const int32_t id = AddObject(type, u"made for result");
      SetResultFields(id, ObjectGUID(result), 2);
      produced.push_back(id);
    }
    produced.push_back(result);
  }
  // a result of another execution stays
  const int32_t other = AddObject(u"G1GRANLY", u"Other result");
  SetResultFields(other, u"{00000000-0000-0000-0000-000000000000}", 2);
  // a GUID that would end a quoted literal is only a value
  const int32_t quoted = AddObject(u"G1GRANLY", u"Quoted");
  SetResultFields(quoted, u"x' OR '1'='1", 2);

  auto loaded = LoadObject(ExecutionID);
  auto* data = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*loaded);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->HasAnalysisResults());

  project->OBJECT_DeleteObject(ExecutionID, 0);
  for (int32_t id : produced) EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"LOCID = " + IntToStr(id)), 0) << id;
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"LOCID = " + IntToStr(ExecutionID)), 0);
  for (int32_t id : {GroundMassID, FoundationID, other, quoted})
    EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"LOCID = " + IntToStr(id)), 1) << id;
  EXPECT_EQ(Rows(u"STAVIX_LOC_G1GROOPT", u"LOCID = " + IntToStr(other)), 1);
}

TEST_F(TolvanResults, AnObjectItsOwnParentIsDeletedOnce) {
  const int32_t result = AddObject(u"G1GRANLY", u"Loop");
  SetResultFields(result, ObjectGUID(result), 2);
  EXPECT_NO_THROW(project->OBJECT_DeleteObject(result, 0));
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"LOCID = " + IntToStr(result)), 0);
}

}  // namespace
}  // namespace stavix::calctest
