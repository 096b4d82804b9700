// The analysis selection: prerequisites, deletion, missing definitions,
// norm choices (defaults, exclusive norms, XML names) and needed parameters.
#include <gtest/gtest.h>

#include <vector>

#include "calculation/TS_Calculation.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

// A stand-in owner of a selection (a foundation, a ground mass or an execution).
class TestAnalysisOwner : public TS_Stavix, public ITolvanAnalysisOwner {
  // Works together with STAVIX_IMPLEMENT_CLASS below the class; both must name the same class and
  // base.
  STAVIX_CLASS(TestAnalysisOwner, TS_Stavix)
 public:
  // The selection is created as child 1, and Analyses() fetches it by the same number, so the two
  // must stay equal.
  void InitProperties() override { InitStavixClass<TSClass_TolvanO_Analyses>(1); }
  TSClass_TolvanO_Analyses* Analyses() const { return GetChild<TSClass_TolvanO_Analyses>(1); }
  // The answers come from public fields, so a test can change the role of the owner halfway and
  // ask the same selection again.
  TOwnerKind AnalysisOwnerKind() const override { return Kind; }
  bool IsGenerator() const override { return Generator; }
  bool AnalysisOwnerIsPostProcessing() const override { return PostProcessing; }
  // Just counts the calls, so the selection can ask for preparation without side effects on the
  // test.
  void PrepareObjectProperties() override { ++Prepared; }
  String AnalysisOwnerFoundationTypeGUID() const override { return u"{FT-1}"; }
  TOwnerKind Kind = TOwnerKind::Execution;
  bool Generator = true;
  bool PostProcessing = false;
  int Prepared = 0;
};
STAVIX_IMPLEMENT_CLASS(TestAnalysisOwner, TS_Stavix)

namespace {

// A small configuration replaces the global one for each test, and owner_ carries the selection
// under test. Tests change the definitions through Config() and the selection through UserAdds or
// directly, then check how the selection follows.
class TolvanAnalysesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddCalculationClasses();
    EnsureMessageTablesLoaded();
    // The configuration is completed as a local object and only then installed, so no selection
    // sees it half built.
    auto config = TS_Stavix::CreateRoot<TSClass_Tolvan_Config>();
    TSClass_Tolvan_Analyses* analyses = config->Tolvan_Analyses();
    // C depends on B, B on A; D stands alone with two models.
    analyses->AddAnalyse(u"{A}", u"Alpha");
    analyses->AddAnalyse(u"{B}", u"Beta")->SetDependOnAnalysisGUID(u"{A}");
    analyses->AddAnalyse(u"{C}", u"Gamma")->SetDependOnAnalysisGUID(u"{B}");
    TSClass_Tolvan_Analyse* d = analyses->AddAnalyse(u"{D}", u"Delta");
    // This model carries the GUID that the take-over test needs as the source of its remembered
    // norms. Its three norms are one default, one plain and one exclusive.
    TSClass_Tolvan_Analyse_Model* m1 = d->Models()->AddModel(kModelNormSourceGUID, u"Bearing", u"bearing");
    AddNorm(m1, u"{N1}", u"EC7", true, false);
    AddNorm(m1, u"{N2}", u"DIN", false, false);
    AddNorm(m1, u"{N3}", u"Special", false, true);
    TSClass_Tolvan_Analyse_Model* m2 = d->Models()->AddModel(u"{M2}", u"Settlement", u"settlement");
    AddNorm(m2, u"{N4}", u"Simple", true, false);
    for (const char16_t* g : {u"{A}", u"{B}", u"{C}"})
      AddNorm(analyses->FindByGUID(g)->Models()->AddModel(String(g) + u"M", u"Model", u"m"), String(g) + u"N",
              u"Norm", true, false);
    // The exchange hands back the previous configuration, which is kept for TearDown. The owner is
    // created afterwards, with the test configuration already in place.
    saved_ = ExchangeTolvanConfig(std::move(config));
    owner_ = TS_Stavix::CreateRoot<TestAnalysisOwner>();
  }
  // Puts the previous configuration back, so that changes made through Config() do not reach later
  // tests in the same process.
  void TearDown() override { ExchangeTolvanConfig(std::move(saved_)); }

  static void AddNorm(TSClass_Tolvan_Analyse_Model* model, const String& guid, const String& name, bool isDefault,
                      bool exclusive) {
    TSClass_Tolvan_Analyse_Norm* n = model->Tolvan_Norms()->AddNorm(guid, name);
    // The XML name differs from the display name, "EC7-xml" against "EC7", so a mix-up of the two
    // shows in a test.
    n->SetXMLName(name + u"-xml");
    n->SetUseAsDefault(isDefault);
    // One argument sets both exclusive flags. Neither concerns ground masses, which the pick list
    // test makes use of.
    n->SetUseForExclusiveFoundation(exclusive);
    n->SetUseForExclusiveAnalysis(exclusive);
  }

  // The installed configuration is handed out as const; the cast lets a test alter definitions
  // that existing selections already refer to.
  static TSClass_Tolvan_Analyses& Config() {
    return *const_cast<TSClass_Tolvan_Config*>(TolvanConfig())->Tolvan_Analyses();
  }

  // The second call does what follows an addition by the user: prerequisites are added and model
  // selections filled. Tests that want the bare entry call AddAnalyse directly.
  TSClass_TolvanO_Analyse* UserAdds(const String& guid) {
    TSClass_TolvanO_Analyse* a = owner_->Analyses()->AddAnalyse(guid);
    a->AfterUserAddCollectionItem();
    return a;
  }

  static std::vector<String> Guids(const std::vector<TSClass_TolvanO_Analyse*>& list) {
    std::vector<String> out;
    for (const auto* a : list) out.push_back(a->GUID());
    return out;
  }
  static std::vector<String> Guids(const TSClass_TolvanO_Analyses& analyses) {
    std::vector<String> out;
    for (int i = 0; i < analyses.Count(); ++i) out.push_back(analyses.Analyse(i)->GUID());
    return out;
  }

  // Holds the configuration that was installed before the test, until TearDown returns it.
  StavixPtr<TSClass_Tolvan_Config> saved_;
  StavixPtr<TestAnalysisOwner> owner_;
};

TEST_F(TolvanAnalysesTest, AddingAnAnalysisAddsItsChainOfPrerequisitesFirst) {
  UserAdds(u"{D}");
  // C needs B and B needs A, so A and B are put in before C. D was there first and keeps its
  // place.
  UserAdds(u"{C}");
  TSClass_TolvanO_Analyses& analyses = *owner_->Analyses();
  EXPECT_EQ(Guids(analyses), (std::vector<String>{u"{D}", u"{A}", u"{B}", u"{C}"}));
  // Analyses added as prerequisites must have their model selections too, not just the one the
  // user chose.
  for (int i = 0; i < analyses.Count(); ++i) EXPECT_GT(analyses.Analyse(i)->ModelNorms()->Count(), 0);

  std::vector<TSClass_TolvanO_Analyse*> serie;
  // The series runs backwards from the requested analysis to its prerequisites, the reverse of the
  // run order.
  analyses.GetAnalysisSerie(analyses.FindAnalyse(u"{C}"), serie);
  EXPECT_EQ(Guids(serie), (std::vector<String>{u"{C}", u"{B}", u"{A}"}));
  // Starts as true so that the false below must have been written by the call; the cycle test
  // starts from false for the same reason.
  bool cycle = true;
  EXPECT_EQ(Guids(analyses.AnalysesInRunOrder(cycle)), (std::vector<String>{u"{D}", u"{A}", u"{B}", u"{C}"}));
  EXPECT_FALSE(cycle);
}

TEST_F(TolvanAnalysesTest, PrerequisiteCyclesAreDetectedAndEachAnalysisRunsOnce) {
  Config().FindByGUID(u"{A}")->SetDependOnAnalysisGUID(u"{C}");  // A -> C -> B -> A
  UserAdds(u"{C}");  // adding stops where the chain closes
  TSClass_TolvanO_Analyses& analyses = *owner_->Analyses();
  EXPECT_EQ(Guids(analyses), (std::vector<String>{u"{A}", u"{B}", u"{C}"}));
  bool cycle = false;
  const auto order = analyses.AnalysesInRunOrder(cycle);
  EXPECT_TRUE(cycle);
  EXPECT_TRUE(analyses.HasPrerequisiteCycle());
  // Only the size is checked, because a closed chain has no natural first analysis.
  EXPECT_EQ(order.size(), 3u);
  std::vector<TSClass_TolvanO_Analyse*> serie;
  analyses.GetAnalysisSerie(analyses.FindAnalyse(u"{C}"), serie);
  // Following the prerequisites must end after three entries instead of going round for ever.
  EXPECT_EQ(serie.size(), 3u);
}

TEST_F(TolvanAnalysesTest, AnAnalysisNeededByAnotherCannotBeDeleted) {
  // Adding B brings in A as its prerequisite, which is why A can be found below without being
  // added.
  UserAdds(u"{B}");
  TSClass_TolvanO_Analyses& analyses = *owner_->Analyses();
  TSClass_TolvanO_Analyse* alpha = analyses.FindAnalyse(u"{A}");
  ASSERT_NE(alpha, nullptr);
  // The user is told why, under the caption "Delete".
  std::vector<TStavixMessageDialog> dialogs;
  // The hooks are global and the lambda refers to a local vector. They are restored straight after
  // the call, before an ASSERT could leave the test with the hook still installed.
  const TMessageDialogHooks saved = MessageDialogHooks();
  MessageDialogHooks().Log = [&dialogs](const TStavixMessageDialog& d, int) { dialogs.push_back(d); };
  const bool refused = !analyses.BeforeUserDeleteCollectionItem(alpha);
  MessageDialogHooks() = saved;
  EXPECT_TRUE(refused);
  const String refusal = GetMessageFmt(4671, {Variant::FromString(u"Alpha"), Variant::FromString(u"Beta")});
  // The text can be asked for without a dialog, and it names both the analysis to delete and the
  // one that needs it.
  EXPECT_EQ(analyses.DeleteRefusal(*alpha), refusal);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Caption, GetMessage(1086));
  EXPECT_NE(dialogs[0].Text.find(u"Alpha"), String::npos) << ToUtf8(dialogs[0].Text);
  EXPECT_TRUE(analyses.IsDependedOnAnalysis(u"{A}"));
  // Without the dependent analysis the deletion is allowed, and nothing is said.
  analyses.AtFree(analyses.IndexOf(analyses.FindAnalyse(u"{B}")));
  MessageDialogHooks().Log = [&dialogs](const TStavixMessageDialog& d, int) { dialogs.push_back(d); };
  const bool allowed = analyses.BeforeUserDeleteCollectionItem(alpha);
  MessageDialogHooks() = saved;
  EXPECT_TRUE(allowed);
  // The count is still 1 from the refused attempt, so the allowed deletion showed no dialog.
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(analyses.IsDependedOnAnalysis(u"{A}"));
}

TEST_F(TolvanAnalysesTest, AnAnalysisWithoutGUIDIsNeededByNoOther) {
  TSClass_TolvanO_Analyses& analyses = *owner_->Analyses();
  // A has no prerequisite set. A plain comparison would match that blank entry with a blank GUID
  // and wrongly report A as dependent.
  analyses.AddAnalyse(u"{A}");  // needs nothing
  TSClass_TolvanO_Analyse* blank = analyses.AddAnalyse(String());
  // Both start with a text, so the checks below prove that the call clears them when nothing is
  // found.
  String guid = u"x", name = u"x";
  EXPECT_FALSE(Config().IsDependedAnalysis(String(), guid, name));
  EXPECT_EQ(guid, u"");
  EXPECT_EQ(name, u"");
  EXPECT_FALSE(analyses.IsDependedOnAnalysis(String()));
  EXPECT_EQ(analyses.DeleteRefusal(*blank), u"");
  EXPECT_FALSE(blank->ExclusiveModelsAllowed());  // two analyses, none depending on the other
}

TEST_F(TolvanAnalysesTest, AnAnalysisWithoutDefinitionStaysButFailsValidation) {
  TSClass_TolvanO_Analyse* gone = owner_->Analyses()->AddAnalyse(u"{GONE}");
  // The GUID is not in the configuration, so there are no models to prepare; the entry keeps its
  // GUID and shows a message text as its name.
  gone->PrepareModelNorms(false);
  EXPECT_EQ(gone->GUID(), u"{GONE}");
  EXPECT_EQ(gone->GetUserClassName(), GetMessage(4974));
  EXPECT_EQ(gone->ModelNorms()->Count(), 0);
  TTS_ValidInfo info;
  EXPECT_FALSE(gone->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(4232));
  // An empty selection of a generator fails too; outside a generator it passes.
  owner_->Analyses()->FreeAll();
  TTS_ValidInfo empty;
  EXPECT_FALSE(owner_->Analyses()->ClassIsValid(empty));
  EXPECT_EQ(empty.ErrorMessage, GetMessage(4232));
  owner_->Generator = false;
  TTS_ValidInfo passive;
  EXPECT_TRUE(owner_->Analyses()->ClassIsValid(passive));
}

TEST_F(TolvanAnalysesTest, ModelSelectionsTakeDefaultsAndCountVariations) {
  TSClass_TolvanO_Analyse* delta = UserAdds(u"{D}");
  TSClass_TolvanO_ModelNorms* selections = delta->ModelNorms();
  ASSERT_EQ(selections->Count(), 2);
  // A new selection takes the norm marked as default, here the first of three.
  EXPECT_EQ(selections->ModelNorm(0)->NormGUIDs(), u"{N1}");
  EXPECT_EQ(selections->ModelNorm(0)->GetUserClassName(), u"Bearing : EC7");
  EXPECT_EQ(selections->ModelNorm(0)->NormNamesXML(), u"EC7-xml");
  // Norms are stored as a comma-separated list. Variations multiply over the models: two norms
  // here and one in the second model give 2 x 1 = 2. Emptying the second model below makes it 2 x
  // 0 = 0.
  selections->ModelNorm(0)->SetNormGUIDs(u"{N1},{N2}");
  EXPECT_EQ(owner_->Analyses()->VariationCount(), 2);
  selections->ModelNorm(1)->SetNormGUIDs(String());
  EXPECT_EQ(selections->VariationCount(), 0);
  EXPECT_EQ(selections->ModelNorm(1)->GetUserClassName(), u"Settlement : ???");
  TTS_ValidInfo info;
  EXPECT_FALSE(selections->ModelNorm(1)->ClassIsValid(info));
  // The validation text starts with the model name, so the user can see which selection is empty.
  EXPECT_EQ(info.ErrorMessage, u"Settlement:\r\n\r\n" + GetMessage(5908));

  // A norm is found by its XML name in any letter case; an unknown name clears it.
  selections->ModelNorm(0)->SetFromXMLValue(u"din-XML");
  EXPECT_EQ(selections->ModelNorm(0)->NormGUIDs(), u"{N2}");
  selections->ModelNorm(0)->SetFromXMLValue(u"nothing");
  EXPECT_EQ(selections->ModelNorm(0)->NormGUIDs(), u"");
}

TEST_F(TolvanAnalysesTest, AConfigurationThatGainsAModelTakesOverTheRememberedNorms) {
  TSClass_TolvanO_Analyse* delta = UserAdds(u"{D}");
  // The plain norm is chosen on purpose: were the default kept, a take-over could not be told from
  // an ordinary default.
  delta->ModelNorms()->ModelNorm(0)->SetNormGUIDs(u"{N2}");
  Config().FindByGUID(u"{D}")->Models()->AddModel(kModelNormTakeOverGUID, u"New", u"new");
  // The new model has no norms of its own, so the selection it receives can only come from the
  // source model.
  delta->SetDefaults();
  ASSERT_EQ(delta->ModelNorms()->Count(), 3);
  EXPECT_EQ(delta->ModelNorms()->ModelNorm(2)->ModelGUID(), kModelNormTakeOverGUID);
  EXPECT_EQ(delta->ModelNorms()->ModelNorm(2)->NormGUIDs(), u"{N2}");
  // A model the definition dropped loses its selection.
  Config().FindByGUID(u"{D}")->Models()->AtFree(1);
  delta->SetDefaults();
  // The second of three models was removed from the definition, and its selection goes with it: 3
  // - 1 = 2.
  EXPECT_EQ(delta->ModelNorms()->Count(), 2);
}

TEST_F(TolvanAnalysesTest, AnExclusiveNormInAFoundationIsTheOnlyListChoice) {
  owner_->Kind = ITolvanAnalysisOwner::TOwnerKind::Foundation;
  TSClass_TolvanO_Analyse* delta = UserAdds(u"{D}");
  TSClass_TolvanO_ModelNorm* bearing = delta->ModelNorms()->ModelNorm(0);
  // A single choice offers the exclusive norm along with the others, since it may be used alone.
  TInputPickupItems all;
  bearing->GetPossibleNormConfigs(all, TInputPropertyVariationType::ipnt_constant);
  EXPECT_EQ(all.size(), 3u);
  TInputPickupItems list;
  bearing->GetPossibleNormConfigs(list, TInputPropertyVariationType::ipnt_list);
  EXPECT_EQ(list.size(), 2u);  // the exclusive one is left out of lists
  bearing->SetNormGUIDs(u"{N3}");
  // Emptied first, so that the size below counts the entries of this call alone.
  list.clear();
  bearing->GetPossibleNormConfigs(list, TInputPropertyVariationType::ipnt_list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, u"Special");
  EXPECT_EQ(bearing->ExclusiveNorms(), u"Special");
  String models;
  EXPECT_TRUE(delta->ModelNorms()->HasExclusiveModels(models));
  EXPECT_EQ(models, u"Bearing: Special");
}

TEST_F(TolvanAnalysesTest, NeededParametersRequireEveryModelAndNorm) {
  auto other = TS_Stavix::CreateRoot<TestAnalysisOwner>();
  TSClass_TolvanO_Analyses& mine = *owner_->Analyses();
  // An empty selection does not count as covered, even against another empty one.
  EXPECT_FALSE(mine.HasNeededParams(*other->Analyses()));  // empty
  UserAdds(u"{D}");
  TSClass_TolvanO_Analyse* theirs = other->Analyses()->AddAnalyse(u"{D}");
  // The analysis was added directly, so its model selections have to be prepared here; in UserAdds
  // the follow-up call sees to that.
  theirs->PrepareModelNorms(false);
  EXPECT_TRUE(mine.HasNeededParams(*other->Analyses()));
  // The check has a direction: what this selection needs must be present in the other. N2 is
  // missing there, so it fails until the other selects both, and the order "{N2},{N1}" makes no
  // difference.
  mine.Analyse(0)->ModelNorms()->ModelNorm(0)->SetNormGUIDs(u"{N1},{N2}");
  EXPECT_FALSE(mine.HasNeededParams(*other->Analyses()));
  theirs->ModelNorms()->ModelNorm(0)->SetNormGUIDs(u"{N2},{N1}");
  EXPECT_TRUE(mine.HasNeededParams(*other->Analyses()));
  EXPECT_TRUE(mine.HasModelNorm(kModelNormSourceGUID, u"{N2}"));
}

TEST_F(TolvanAnalysesTest, SelectableAnalysesFollowTheOwnerAndItsProcessType) {
  // B moves to the other process type and C is switched off, which leaves A and D for an ordinary
  // owner and B for a post-processing one.
  Config().FindByGUID(u"{B}")->SetAnalysisProcessType(tanltp_postprocessing);
  Config().FindByGUID(u"{C}")->SetIsActive(false);
  // The list is asked for anew at each call, so a change to the owner takes effect in the next
  // check.
  auto names = [&] {
    std::vector<std::pair<String, const TSClass_Tolvan_Analyse*>> list;
    owner_->Analyses()->GetSelectableAnalyses(list);
    std::vector<String> out;
    for (const auto& [name, config] : list) out.push_back(config->GUID());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<String>{u"{A}", u"{D}"}));
  owner_->PostProcessing = true;
  EXPECT_EQ(names(), (std::vector<String>{u"{B}"}));
  EXPECT_EQ(owner_->Analyses()->GetUserClassName(), GetMessage(5277));
  owner_->PostProcessing = false;
  UserAdds(u"{D}");
  std::vector<StavixPtr<TSClass_TolvanO_Analyse>> offered;
  // The new entries are returned through the vector, while the return value is the text shown with
  // them.
  EXPECT_EQ(owner_->Analyses()->ListViewUI_SelectNewClass(offered), GetMessage(4973));
  ASSERT_EQ(offered.size(), 1u);  // D is there already
  EXPECT_EQ(offered[0]->GUID(), u"{A}");
  // A foundation offers the analyses whose norms allow its type: none here.
  owner_->Kind = ITolvanAnalysisOwner::TOwnerKind::Foundation;
  EXPECT_TRUE(names().empty());
}

TEST_F(TolvanAnalysesTest, TheNormPickListFollowsTheSelectionAndItsOwner) {
  owner_->Kind = ITolvanAnalysisOwner::TOwnerKind::GroundMass;
  TSClass_TolvanO_Analyse* delta = UserAdds(u"{D}");
  TSClass_TolvanO_ModelNorm* bearing = delta->ModelNorms()->ModelNorm(0);
  bearing->SetNormGUIDs(u"{N1},{N2}");
  bearing->PrepareInputModelNorm();
  // The pointer is fetched once and read again after later preparations, so preparing must update
  // this same object and not replace it.
  TSClass_InputPropertyValue* value = bearing->InputModelNorm();
  EXPECT_EQ(value->PropertyDefinitions()->Description(), GetMessage(8843) + u" bearing");
  // the first letter in lower case, also beyond ASCII
  Config().FindByGUID(u"{D}")->Models()->FindByGUID(kModelNormSourceGUID)->SetModelName(u"Überlast");
  bearing->PrepareInputModelNorm();
  EXPECT_EQ(value->PropertyDefinitions()->Description(), GetMessage(8843) + u" überlast");
  Config().FindByGUID(u"{D}")->Models()->FindByGUID(kModelNormSourceGUID)->SetModelName(u"Bearing");
  bearing->PrepareInputModelNorm();
  // The value shows norm names while the selection stores GUIDs; two chosen norms make it a list.
  EXPECT_EQ(value->InputValueList(), u"EC7,DIN");
  EXPECT_EQ(value->VariationType(), TInputPropertyVariationType::ipnt_list);
  EXPECT_FALSE(value->ShowUseInAnalysisName);
  EXPECT_TRUE(value->AllowEdit);
  // Choosing through the pick list stores the GUIDs.
  value->SelectAllOrDefaultPickupItems(true);
  EXPECT_EQ(bearing->NormGUIDs(), u"{N1}");
  EXPECT_EQ(value->InputValueList(), u"EC7");
  value->SelectAllOrDefaultPickupItems(false);
  // "Special" is exclusive for foundations and analyses, not for ground models.
  EXPECT_EQ(bearing->NormGUIDs(), u"{N1},{N2},{N3}");
  // Outside a generator the choice is shown only.
  owner_->Generator = false;
  // The value keeps its flags until it is prepared again, so a change of the owner needs this call
  // to show.
  bearing->PrepareInputModelNorm();
  EXPECT_FALSE(value->AllowEdit);
  EXPECT_FALSE(value->ShowVariations);
}

}  // namespace
}  // namespace stavix
