// The catalogue of the calculation-module configuration: units and unit
// systems, analyses with their models and norms, foundation classes and
// types, and the look-ups other objects make in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CalcConfigFixture.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanUnits.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

using namespace calctest;

// Keeps order and duplicates, so comparing the result also checks the sequence in which a look-up
// delivers its entries.
std::vector<String> Names(const TTolvanNameObjectList& list) {
  std::vector<String> names;
  for (const auto& [name, object] : list) names.push_back(name);
  return names;
}

// Builds a new configuration for each test, so a test may change norms, analyses and flags freely.
// The helpers return plain pointers into config_ and are valid only as long as it lives.
class TolvanDefinitions : public ::testing::Test {
 protected:
  void SetUp() override { config_ = BuildCalcConfig(); }
  TSClass_Tolvan_Analyse* Base() const { return config_->FindAnalyse(kAnalyseBase); }
  TSClass_Tolvan_Analyse_Models* BaseModels() const { return Base()->Models(); }
  // The norms of the first model only; the tests rely on its three norms, with EC7 as the active
  // default.
  TSClass_Tolvan_Analyse_Norms* BaseNorms() const { return BaseModels()->Item(0)->Tolvan_Norms(); }
  StavixPtr<TSClass_Tolvan_Config> config_;
};

TEST_F(TolvanDefinitions, UnitAndUnitSystemNames) {
  const TSClass_Tolvan_Units* units = config_->TolvanUnits();
  EXPECT_EQ(units->FindByGUID(kUnitMeter)->GetUserClassName(), u"Meter [m]");
  // A unit without a short name shows question marks inside the brackets instead of leaving them
  // out.
  EXPECT_EQ(units->FindByGUID(kUnitNoShortName)->GetUserClassName(), u"Blows [???]");
  EXPECT_EQ(units->FindByShortName(u"kPa")->GUID(), kUnitKiloPascal);
  // Short names are compared with letter case, unlike the names of unit systems, because case
  // carries meaning in unit symbols.
  EXPECT_EQ(units->FindByShortName(u"KPA"), nullptr);
  auto unnamed = TS_Stavix::CreateRoot<TSClass_Tolvan_Unit>();
  unnamed->SetShortName(u"m");
  // Without a name, the text of message 3469 takes its place, and the short name is still
  // appended.
  EXPECT_EQ(unnamed->GetUserClassName(), GetMessage(3469) + u" [m]");
  // A new unit already has a GUID: 32 hexadecimal digits, 4 hyphens and 2 braces make 38
  // characters.
  EXPECT_EQ(unnamed->GUID().size(), 38u);
}

TEST_F(TolvanDefinitions, ValidUnitSystemsByCode) {
  struct Case {
    int code;
    std::vector<String> names;
  };
  // SI is offered for codes 1, 2 and 3, Imperial for 1 and 3 but not for 2, and codes 0 and 4
  // offer nothing. This is the result of comparing bits: SI has the bits 1 and 2, Imperial only 1.
  const Case cases[] = {{1, {u"SI", u"Imperial"}}, {2, {u"SI"}}, {3, {u"SI", u"Imperial"}}, {0, {}}, {4, {}}};
  for (const Case& c : cases) {
    // A new list for each case, so that entries of the previous code cannot be counted again.
    TTolvanNameObjectList list;
    config_->TolvanUnitSystems()->GetValidUnitSystems(list, c.code);
    EXPECT_EQ(Names(list), c.names) << c.code;
  }
}

TEST_F(TolvanDefinitions, ExecuteApplicationReplacesTheRootPlaceholderInAnyCase) {
  // The placeholder is replaced by the application folder of the main configuration, so that one
  // must exist before FinalExecuteApplication is called.
  CreateStavixConfig(u"/opt/stavix-data/");
  const String app = StavixConfig()->GetConfigSystem()->GetApplicationFolder();
  Base()->SetExecuteApplication(u"$%stavixroot$bin/engine");
  // No separator is inserted between the folder and the rest, so the folder has to end with one.
  EXPECT_EQ(Base()->FinalExecuteApplication(), app + u"bin/engine");
  Base()->SetExecuteApplication(u"/usr/bin/engine");
  // A path without the placeholder is returned unchanged.
  EXPECT_EQ(Base()->FinalExecuteApplication(), u"/usr/bin/engine");
  FreeStavixConfig();
}

TEST_F(TolvanDefinitions, ProcessTypeAndTreeChildren) {
  EXPECT_EQ(Base()->AnalysisProcessType(), tanltp_basic);
  EXPECT_EQ(Base()->TreeChildren(),
            (std::vector<TS_Stavix*>{Base()->PropertyRefs(), Base()->Models(), Base()->ParameterTranslations()}));
  // Item 14 holds the process type as text. Changing "0" to "1" turns the analysis into a
  // postprocessing one, and the second tree child then becomes the result types instead of the
  // models.
  Base()->SetPVString(14, u"1");
  EXPECT_EQ(Base()->AnalysisProcessType(), tanltp_postprocessing);
  EXPECT_EQ(Base()->TreeChildren()[1], Base()->ExeResultTypes());
  // A stored analysis without the item reads the default "0".
  auto stored = Base()->CreateCopy();
  // Takes the item out of a copy, so that the stream lacks it while the analysis in the
  // configuration stays whole.
  stored->FreeObject(14);
  TMemoryStream s;
  stored->SaveStavixClassToStream(s);
  // Writing leaves the position at the end; without going back to 0 the reader would find nothing.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Tolvan_Analyse>();
  back->LoadStavixClassFromStream(s);
  // The source was set to "1" above, so "0" can only be the default filled in during the load.
  EXPECT_EQ(back->GetPVString(14), u"0");
  EXPECT_EQ(back->AnalysisProcessType(), tanltp_basic);
  EXPECT_EQ(back->Models()->Item(0)->Tolvan_Norms()->Count(), 3);
}

TEST_F(TolvanDefinitions, StoredNormWithoutXmlNameTakesItsName) {
  auto stored = BaseNorms()->FindByGUID(kNormDIN)->CreateCopy();
  // Item 4 is the XML name. Without it in the stream, the load must fill the gap itself.
  stored->FreeObject(4);
  TMemoryStream s;
  stored->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Tolvan_Analyse_Norm>();
  back->LoadStavixClassFromStream(s);
  // The substitute is the display name "DIN 4017", with its space, while the configured XML name
  // is "DIN4017". The difference shows which of the two was used.
  EXPECT_EQ(back->XMLName(), u"DIN 4017");
  EXPECT_TRUE(back->IsActive());
  // The copy is independent: freeing its item has not touched the norm in the configuration.
  EXPECT_EQ(BaseNorms()->FindByGUID(kNormDIN)->XMLName(), u"DIN4017");
}

TEST_F(TolvanDefinitions, DefaultNormsAreTheActiveDefaultOnes) {
  EXPECT_EQ(BaseNorms()->GetDefaultNorms(), kNormEC7);
  BaseNorms()->FindByGUID(kNormDIN)->SetUseAsDefault(true);
  // Several defaults are joined by commas without spaces, in the order of the collection.
  EXPECT_EQ(BaseNorms()->GetDefaultNorms(), String(kNormEC7) + u"," + kNormDIN);
  BaseNorms()->FindByGUID(kNormEC7)->SetIsActive(false);
  // EC7 is still marked as default, but it is inactive and therefore left out: both flags are
  // needed.
  EXPECT_EQ(BaseNorms()->GetDefaultNorms(), kNormDIN);
  BaseNorms()->FindByGUID(kNormDIN)->SetUseAsDefault(false);
  EXPECT_EQ(BaseNorms()->GetDefaultNorms(), u"");
}

TEST_F(TolvanDefinitions, ModelAndNormLookups) {
  const TSClass_Tolvan_Analyse_Models* models = BaseModels();
  // Tag names are matched without regard to letter case.
  EXPECT_EQ(models->ModelByXMLTagName(u"standardMODEL"), models->Item(0));
  EXPECT_EQ(models->ModelByXMLTagName(u"Other"), nullptr);
  EXPECT_TRUE(models->IsValidModelNorm(kModelBase, kNormDIN));
  // A norm that exists elsewhere in the configuration is not enough; it must belong to the model
  // asked for.
  EXPECT_FALSE(models->IsValidModelNorm(kModelBase, kNormSettlement));
  EXPECT_FALSE(models->IsValidModelNorm(kModelDependent, kNormDIN));

  struct Case {
    String model, norm, foundationType;
    bool valid;
    String name;
  };
  // The name is set even when the answer is false. In the second case the norm is found and gives
  // "EC7", though the foundation type does not fit. In the last two the norm is not found under
  // the model, and its GUID is returned as the name.
  const Case cases[] = {
      {kModelBase, kNormEC7, kFoundationTypeStrip, true, u"EC7"},
      {kModelBase, kNormEC7, u"{other type}", false, u"EC7"},
      {u"{unknown model}", kNormEC7, kFoundationTypeStrip, false, kNormEC7},
      {kModelBase, kNormSettlement, kFoundationTypeStrip, false, kNormSettlement},
  };
  for (const Case& c : cases) {
    // Filled beforehand to prove that every case overwrites it, including the refused ones.
    String name = u"before";
    EXPECT_EQ(models->IsValidForNormAndFoundation(c.model, c.norm, name, c.foundationType), c.valid)
        << ToUtf8(c.norm);
    EXPECT_EQ(name, c.name) << ToUtf8(c.norm);
  }
  EXPECT_TRUE(models->HasFoundationType(kFoundationTypeStrip));
  EXPECT_FALSE(models->HasFoundationType(u"{other type}"));
  EXPECT_EQ(models->GetFirstFoundationClassGUID(), kFoundationClassShallow);
  // Outside a configuration no foundation class is known.
  EXPECT_EQ(BaseModels()->CreateCopy()->As<TSClass_Tolvan_Analyse_Models>()->GetFirstFoundationClassGUID(),
            kFoundationClassShallow);  // a copy keeps its place
  // AssignClass takes over the content but not the place in the tree. The new object has no
  // configuration above it, so the class of its foundation type cannot be looked up.
  auto lone = TS_Stavix::CreateRoot<TSClass_Tolvan_Analyse_Models>();
  lone->AssignClass(BaseModels());
  EXPECT_EQ(lone->GetFirstFoundationClassGUID(), u"");
}

TEST_F(TolvanDefinitions, GroundBehavioursShowTheirDictionaryTextOrAQuestionMark) {
  TTolvanNameObjectList list;
  BaseModels()->AddBehaviours(list);
  // Three norms list "f" and "k" each.
  EXPECT_EQ(Names(list), (std::vector<String>{u"friction", u"cohesive", u"friction", u"cohesive", u"friction",
                                              u"cohesive"}));
  // The code is accepted without a check against the dictionary; it is only when the name is asked
  // for that the missing entry shows as a question mark.
  TSClass_Tolvan_Analyse_GM_GBehaviour* unknown =
      BaseNorms()->Item(0)->GroundModel()->GroundBehaviours()->AddBehaviour(u"z");
  EXPECT_EQ(unknown->GetUserClassName(), u"?");
  auto lone = TS_Stavix::CreateRoot<TSClass_Tolvan_Analyse_GM_GBehaviour>();
  // A new behaviour starts with the code "f", even when it stands outside any configuration.
  EXPECT_EQ(lone->GBehaviourCode(), u"f");
}

TEST_F(TolvanDefinitions, FoundationClassesAndTypes) {
  const TSClass_Tolvan_FoundationClasses* classes = config_->Tolvan_FoundationClasses();
  const TSClass_Tolvan_FoundationType* strip = classes->FoundFoundationType(kFoundationTypeStrip);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->Name(), u"Strip footing");
  // The search also works backwards, from a type to the class that contains it. An unknown type
  // gives an empty string and no error.
  EXPECT_EQ(classes->FoundFoundationClassGUID(kFoundationTypeStrip), kFoundationClassShallow);
  EXPECT_EQ(classes->FoundFoundationClassGUID(u"{none}"), u"");
  TTolvanNameObjectList types;
  classes->GetFoundationTypesList(types);
  EXPECT_EQ(Names(types), (std::vector<String>{u"Strip footing"}));
  // The pre-defined foundations are a collection of stored foundations.
  ASSERT_NE(strip->PreDefinedFoundations(), nullptr);
  EXPECT_EQ(strip->PreDefinedFoundations()->StavixClassRegGUID(), 813);
  // The norm's entry names its foundation type.
  const TSClass_Tolvan_Analyse_FD_Type* entry = BaseNorms()->Item(0)->Foundations()->Item(0);
  // Compares pointers: the entry leads to the very object in the configuration, not to a copy of
  // it.
  EXPECT_EQ(entry->GetFoundationType(), strip);
  EXPECT_EQ(entry->GetUserClassName(), u"Strip footing");
  // An entry for a type that does not exist can be added; its name then falls back to message
  // 3469.
  BaseNorms()->Item(0)->Foundations()->AddFoundationType(u"{missing}");
  EXPECT_EQ(BaseNorms()->Item(0)->Foundations()->Item(1)->GetUserClassName(), GetMessage(3469));
}

// Loading the configuration completes the model selections of the
// pre-defined foundations of its types from the analysis definitions.
TEST(TolvanPreDefinedFoundations, GetTheModelsTheirAnalysesLack) {
  ScopedCalcConfig scoped;
  TSClass_Tolvan_Config* config = scoped.Config();
  TSClass_TolvanO_Foundations* predefined =
      config->Tolvan_FoundationClasses()->FoundFoundationType(kFoundationTypeStrip)->PreDefinedFoundations();
  // The collection returns a general pointer. The cast is valid because the class passed in is the
  // one cast to.
  auto* foundation = static_cast<TSClass_TolvanO_Foundation*>(
      predefined->AddClassToCollection(TSClass_TolvanO_Foundation::StaticClassInfo()));
  auto* known = static_cast<TSClass_TolvanO_Analyse*>(
      foundation->TolvanO_Analyses()->AddClassToCollection(TSClass_TolvanO_Analyse::StaticClassInfo()));
  // The GUID is the link to the analysis definition. The second analysis gets one that the
  // configuration does not contain.
  known->SetGUID(kAnalyseBase);
  auto* unknown = static_cast<TSClass_TolvanO_Analyse*>(
      foundation->TolvanO_Analyses()->AddClassToCollection(TSClass_TolvanO_Analyse::StaticClassInfo()));
  unknown->SetGUID(u"{6A1F0C04-0000-4000-8000-0000000000FF}");
  // Both selections are emptied first, so whatever they hold afterwards was put there by the
  // preparation.
  known->ModelNorms()->Clear();
  unknown->ModelNorms()->Clear();

  // The known analysis has one model, whose only default norm is EC7, so it receives one entry
  // with that norm. The unknown one has no definition to take models from; it is kept and stays
  // empty.
  config->Tolvan_FoundationClasses()->PreparePreDefinedFoundations();
  ASSERT_EQ(known->ModelNorms()->Count(), 1);
  EXPECT_EQ(known->ModelNorms()->ModelNorm(0)->NormGUIDs(), kNormEC7);
  EXPECT_EQ(unknown->ModelNorms()->Count(), 0);

  // Read back through the file, the foundation keeps its analyses.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stavix_tolvan_predefined";
  const std::filesystem::path file = WriteCalcConfigFile(*config, folder);
  auto back = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  ASSERT_TRUE(back->LoadFromConfigFile(file.string(), String()));
  // The configuration is completely in memory by now, so the folder can go before the remaining
  // checks.
  std::filesystem::remove_all(folder);
  const TSClass_TolvanO_Foundations* loaded =
      back->Tolvan_FoundationClasses()->FoundFoundationType(kFoundationTypeStrip)->PreDefinedFoundations();
  ASSERT_EQ(loaded->Count(), 1);
  // Both analyses survive, including the one without a definition: loading does not drop what it
  // cannot resolve.
  ASSERT_EQ(loaded->Foundation(0)->TolvanO_Analyses()->Count(), 2);
  EXPECT_EQ(loaded->Foundation(0)->TolvanO_Analyses()->Analyse(0)->ModelNorms()->Count(), 1);
}

TEST_F(TolvanDefinitions, AnalysesDependOnEachOther) {
  TSClass_Tolvan_Analyses* analyses = config_->Tolvan_Analyses();
  String guid, name;
  // Asks whether another analysis depends on the given one, and returns that other analysis in
  // guid and name.
  EXPECT_TRUE(analyses->IsDependedAnalysis(kAnalyseBase, guid, name));
  EXPECT_EQ(guid, kAnalyseDependent);
  EXPECT_EQ(name, u"Settlement");
  EXPECT_FALSE(analyses->IsDependedAnalysis(kAnalyseDependent, guid, name));
  // Both outputs still held the Settlement values from the call above. A negative answer must
  // clear them, so callers never see the previous result.
  EXPECT_EQ(guid, u"");
  EXPECT_EQ(name, u"");

  // The chain begins with the analysis asked for, followed by the one it depends on, so its length
  // is 2 and not 1.
  const auto chain = analyses->PrerequisiteChain(kAnalyseDependent);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0]->GUID(), kAnalyseDependent);
  EXPECT_EQ(chain[1]->GUID(), kAnalyseBase);
  EXPECT_FALSE(analyses->HasPrerequisiteCycle(kAnalyseDependent));
  // A cycle ends the chain instead of running on.
  config_->FindAnalyse(kAnalyseBase)->SetDependOnAnalysisGUID(kAnalyseDependent);
  // With the cycle closed, the way is Dependent, Base, Dependent. The chain stops before the
  // repetition and keeps 2 entries; its length alone therefore does not reveal a cycle, which is
  // why HasPrerequisiteCycle is asked as well.
  EXPECT_EQ(analyses->PrerequisiteChain(kAnalyseDependent).size(), 2u);
  EXPECT_TRUE(analyses->HasPrerequisiteCycle(kAnalyseDependent));

  TTolvanNameObjectList active;
  analyses->GetActiveAnalysis(active, tanltp_basic);
  EXPECT_EQ(Names(active), (std::vector<String>{u"Bearing capacity", u"Settlement"}));
  // Each analysis now fails one of the two conditions: Settlement has the right type but is
  // inactive, Bearing capacity is active but of the other type.
  config_->FindAnalyse(kAnalyseDependent)->SetIsActive(false);
  config_->FindAnalyse(kAnalyseBase)->SetAnalysisProcessType(tanltp_postprocessing);
  // The look-up appends to the list, so the names from the first call have to be removed.
  active.clear();
  analyses->GetActiveAnalysis(active, tanltp_basic);
  EXPECT_TRUE(active.empty());
  analyses->GetActiveAnalysis(active, tanltp_postprocessing);
  EXPECT_EQ(Names(active), (std::vector<String>{u"Bearing capacity"}));
}

TEST_F(TolvanDefinitions, ResultTypesAndTranslationsNameConfiguredAnalyses) {
  // The entry stores only the GUID of the analysis; its label is looked up each time and changes
  // with the GUID, as the next lines show.
  TSClass_Tolvan_Analyse_ExeResultType* type = Base()->ExeResultTypes()->AddResultType(kAnalyseDependent, 1, 3);
  EXPECT_EQ(type->GetUserClassName(), u"Settlement");
  type->SetResultAnalysisTypeGUID(u"{gone}");
  EXPECT_EQ(type->GetUserClassName(), GetMessage(3469));
  EXPECT_EQ(Base()->ParameterTranslations()->DisplayNameOf(u"DEPTH1"), u"Depth");
  // An unknown parameter gives an empty text here, not the substitute message used for names.
  EXPECT_EQ(Base()->ParameterTranslations()->DisplayNameOf(u"other"), u"");
}

TEST_F(TolvanDefinitions, AnalysisReferencesResolveInTheirAnalysesCollection) {
  // A stored tree of driving systems: an analysis whose workflow refers to analyses.
  auto analyses = TS_Stavix::CreateRoot<TSClass_Tolvan_Analyses>();
  analyses->AddClassCopyToCollection(*Base());
  // The reference is created beneath the copied analysis, because it finds its target by going up
  // from there to the collection that contains it.
  auto ref = TS_Stavix::CreateRuntime<TSClass_Tolvan_AnalyseRef>(analyses->ObjectAt(0));
  ref->SetGUID(kAnalyseBase);
  EXPECT_EQ(ref->GetUserClassName(), u"Bearing capacity");
  EXPECT_EQ(ref->ModuleExecutionType(), met_Sequential);
  ref->SetGUID(u"{gone}");
  // An unresolved reference shows message 8953, not the 3469 used for result types.
  EXPECT_EQ(ref->GetUserClassName(), GetMessage(8953));
  // While the GUID cannot be resolved, a temporary name takes precedence over the message.
  ref->TempDisplayName = u"Kept";
  EXPECT_EQ(ref->GetUserClassName(), u"Kept");

  auto workflow = TS_Stavix::CreateRoot<TSClass_Tolvan_Workflow>();
  // Both lists are empty here, so their titles come from fixed messages and need no entries.
  EXPECT_EQ(workflow->DependentAnalyses()->GetUserClassName(), GetMessage(8591));
  EXPECT_EQ(workflow->CompatibleAnalyses()->GetUserClassName(), GetMessage(8593));
}

}  // namespace
}  // namespace stavix
