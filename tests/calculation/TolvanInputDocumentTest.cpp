// The parts of the engine input document an execution writes, by process
// type: a basic analysis generates from ground masses and foundations, a
// post-processing analysis from the stored results it was given; and the
// analysis an execution of older data takes over when it is read.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CalcConfigFixture.h"
#include "CalcProjectFixture.h"
#include "TolvanObjectsTestSupport.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "calculation/TS_TolvanExecute.h"
#include "core/StavixStream.h"

namespace stavix::calctest {
namespace {

class TolvanInputDocument : public CalcProjectFixture {
 protected:
  void SetUp() override {
    CalcProjectFixture::SetUp();
    config_.emplace(ConfigWithBottomDepth());
  }
  void TearDown() override {
    object_.reset();
    config_.reset();
    CalcProjectFixture::TearDown();
  }
  // The execution of the object with the analysis selected.
  TSClass_TolvanO_AnalyseExecute& Execution(int32_t locationID) {
    object_ = LoadObject(locationID);
    auto* exe = ClassDataAs<TSClass_TolvanO_AnalyseExecute>(*object_);
    EXPECT_NE(exe, nullptr);
    exe->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()->AddAnalyse(kAnalyseBase);
    exe->SetGroundMassGUIDs(ObjectGUID(GroundMassID));
    exe->SetActionGUIDs(ObjectGUID(FoundationID));
    return *exe;
  }
  // The document element's name and the names of its children.
  static std::vector<String> Outline(TSClass_TolvanO_AnalyseExecute& exe) {
    TS_Stavix* master = exe.TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()->Analyse(0);
    const std::unique_ptr<TTolvanXmlOut> doc = exe.BuildInputDocument(*master);
    std::vector<String> names{doc->Name};
    for (const auto& child : doc->Children) names.push_back(child->Name);
    return names;
  }

  std::optional<ScopedCalcConfig> config_;
  StavixPtr<TSClass_StavixObject> object_;
};

TEST_F(TolvanInputDocument, EachProcessTypeWritesItsOwnParts) {
  EXPECT_EQ(Outline(Execution(ExecutionID)), (std::vector<String>{u"AnalysisInputData", u"AnalysisGenerator",
                                                                  u"GroundmassModelGenerators", u"ActionGenerators"}));
  // ground masses and foundations chosen for it or not, a post-processing
  // analysis works on the stored results alone
  EXPECT_EQ(Outline(Execution(AddObject(u"G1GRPANL", u"Post"))),
            (std::vector<String>{u"PostProcessingInputData", u"PostProcessingGenerator", u"AnalysisResults"}));
}

// Older data named one analysis (ident 7) with its model choices (ident 4)
// beside the selected analyses: read, the execution selects that analysis
// with those choices, once; an analysis the configuration does not know is
// not taken over, nor is anything when the selected analyses were not stored.
TEST_F(TolvanInputDocument, AnExecutionOfOlderDataTakesOverItsSingleAnalysisOnce) {
  const auto stored = [](const String& analysisGUID, bool withAnalyses) {
    auto exe = TS_Stavix::CreateRoot<TSClass_TolvanO_AnalyseExecute>();
    exe->SetPVString(7, analysisGUID);
    auto* norms = exe->SingleModelNorms()->As<TSClass_TolvanO_ModelNorms>();
    auto* choice = static_cast<TSClass_TolvanO_ModelNorm*>(
        norms->AddClassToCollection(TSClass_TolvanO_ModelNorm::StaticClassInfo()));
    choice->SetModelGUID(kModelBase);
    choice->SetNormGUIDs(kNormDIN);
    if (!withAnalyses) exe->FreeObject(16);
    return exe;
  };
  const auto reread = [](const TS_Stavix& exe) {
    TMemoryStream s;
    const_cast<TS_Stavix&>(exe).SaveStavixClassToStream(s);
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_TolvanO_AnalyseExecute>();
    back->LoadStavixClassFromStream(s);
    return back;
  };
  const auto analyses = [](const TSClass_TolvanO_AnalyseExecute& exe) {
    return exe.TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>();
  };
  auto once = reread(*stored(kAnalyseBase, true));
  ASSERT_EQ(analyses(*once)->Count(), 1);
  TSClass_TolvanO_Analyse* taken = analyses(*once)->Analyse(0);
  EXPECT_EQ(taken->GUID(), kAnalyseBase);
  ASSERT_NE(taken->ModelNorms()->FindModel(kModelBase), nullptr);
  EXPECT_EQ(taken->ModelNorms()->FindModel(kModelBase)->NormGUIDs(), kNormDIN);
  EXPECT_EQ(analyses(*reread(*once))->Count(), 1);  // a second reading adds nothing

  EXPECT_EQ(analyses(*reread(*stored(u"{00000000-0000-0000-0000-00000000BEEF}", true)))->Count(), 0);
  EXPECT_EQ(analyses(*reread(*stored(kAnalyseBase, false)))->Count(), 0);
}

}  // namespace
}  // namespace stavix::calctest
