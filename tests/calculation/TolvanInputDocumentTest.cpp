// The parts of the engine input document an execution writes, by process
// type: a basic analysis generates from ground masses and foundations, a
// post-processing analysis from the stored results it was given.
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

}  // namespace
}  // namespace stavix::calctest
