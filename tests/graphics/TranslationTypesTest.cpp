// The sign and symbol table sets: the fixed list, its look-ups by id,
// descriptor and language, the loading of a set's libraries, and the answers
// the dictionaries and the data model get through it.
#include <gtest/gtest.h>

#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "graphics/TS_TranslationTypes.h"
#include "model/ModelServices.h"
#include "model/TS_TableDescription.h"

namespace stavix {
namespace {

using RL = TResourceLanguage;

// Runs each test against a new process-wide list with English as the user language. List, user
// language and library services are shared by the whole process, so TearDown frees or resets them,
// and the language found at the start is kept to be restored.
class TranslationTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    language_ = UserLanguage();
    SetUserLanguageValue(RL::sstr_english);
    CreateTranslationTypes();
    sets_ = TranslationTypes();
    ASSERT_NE(sets_, nullptr);
  }
  void TearDown() override {
    FreeTranslationTypes();
    // Assigning a default-made struct drops the loader functions a test installed. Those lambdas
    // refer to a local vector of the test, so they must not outlive it.
    TableSetLibraryServices() = TTableSetLibraryServices();
    SetUserLanguageValue(language_);
  }
  TSClass_TranslationTypes* sets_ = nullptr;
  RL language_ = RL::sstr_english;
};

TEST_F(TranslationTypesTest, ListHoldsTheThirtyNineSetsInIdOrder) {
  ASSERT_EQ(sets_->Count(), 39);
  // Ids start at 1 and have no gaps: item 0 is set 1 and item 38 is set 39.
  for (int i = 0; i < sets_->Count(); ++i) EXPECT_EQ(sets_->Item(i)->TranslationID(), i + 1);

  struct Case {
    uint16_t ID;
    const char16_t* Name;
    RL Language;
    TDrawBoreholeOption Option;
    const char16_t* Sign;
    const char16_t* Symb;
  };
  const std::vector<Case> cases = {
      {1, u"DIN (deutsch)", RL::sstr_german, TDrawBoreholeOption::tdbopt_Din, u"DIN4023", u"SLAYSYMB"},
      {2, u"NEN (nederlands)", RL::sstr_dutch, TDrawBoreholeOption::tdbopt_Nen, u"NENNORM", u""},
      {4, u"\u00d6NORM (\u00f6sterreichisch)", RL::sstr_german, TDrawBoreholeOption::tdbopt_Din, u"OENORM", u"OENORM"},
      {9, u"Geotechnical (english)", RL::sstr_english, TDrawBoreholeOption::tdbopt_Nen, u"GEOT1ENG", u""},
      {22, u"RU (russisch)", RL::sstr_russian, TDrawBoreholeOption::tdbopt_Din, u"RUSIGN", u"RUSYMB"},
      {31, u"Espa\u00f1ol", RL::sstr_spanish, TDrawBoreholeOption::tdbopt_Din, u"ESPSIGN", u""},
      {37, u"Swedish Geotechnical Society (swedish)", RL::sstr_swedish, TDrawBoreholeOption::tdbopt_Din, u"SESIGNTB",
       u"SESYMBTB"},
      {39, u"Nigerian Geological Survey Agency", RL::sstr_english, TDrawBoreholeOption::tdbopt_Din, u"NGASIGN",
       u"NGASYMB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ID);
    const TSClass_TranslationType* t = sets_->GetTranslationType(c.ID);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TranslationName(), c.Name);
    EXPECT_EQ(t->Language(), c.Language);
    EXPECT_EQ(t->DrawBoreholeOption(), c.Option);
    // These two look-ups give the set's own names unchanged, so a set without a symbol library,
    // such as 2, 9 or 31, answers with an empty string. The fallback name comes in with
    // GetSignSymbTables.
    EXPECT_EQ(sets_->GetSignTable(c.ID), c.Sign);
    EXPECT_EQ(sets_->GetSymbTable(c.ID), c.Symb);
  }
  // Every set names a sign library of at most 8 characters.
  for (int i = 0; i < sets_->Count(); ++i) {
    const String sign = sets_->Item(i)->TranslationSignTable();
    EXPECT_FALSE(sign.empty());
    EXPECT_LE(sign.size(), 8u);
  }
}

TEST_F(TranslationTypesTest, LookUpsByIdDescriptorAndLanguage) {
  struct TablesCase {
    uint16_t ID;
    const char16_t* Sign;
    const char16_t* Symb;
  };
  // Missing names are filled with STAVDEF. Set 2 has a sign library but no symbol library, so just
  // its symbol name is replaced; ids 0 and 99 belong to no set, so both names are. Set 12 names
  // both and keeps them.
  for (const TablesCase& c : std::vector<TablesCase>{{2, u"NENNORM", u"STAVDEF"},
                                                      {99, u"STAVDEF", u"STAVDEF"},
                                                      {0, u"STAVDEF", u"STAVDEF"},
                                                      {12, u"DORA_SGN", u"DORA_SYM"}}) {
    SCOPED_TRACE(c.ID);
    // Both outputs are prefilled, so a call that left them alone for an unknown id would be
    // noticed.
    String sign = u"old", symb = u"old";
    sets_->GetSignSymbTables(c.ID, sign, symb);
    EXPECT_EQ(sign, c.Sign);
    EXPECT_EQ(symb, c.Symb);
  }
  EXPECT_EQ(sets_->GetTranslationType(99), nullptr);
  EXPECT_EQ(sets_->GetTypeName(99), u"");
  EXPECT_EQ(sets_->GetSignTable(99), u"");

  // The search by descriptor ignores case and returns the id of the first match. Sets 36 and 37
  // share SESIGNTB and SESYMBTB, and the lower id wins.
  EXPECT_EQ(sets_->TryFindSignLibLanguage(u"sesigntb"), 36);
  EXPECT_EQ(sets_->TryFindSymbolLibLanguage(u"SeSymbTb"), 36);
  EXPECT_EQ(sets_->TryFindSignLibLanguage(u"OENORM"), 4);
  // STAVDEF is the fallback for a missing name, not the symbol library of a set, so the search
  // does not find it.
  EXPECT_EQ(sets_->TryFindSymbolLibLanguage(u"STAVDEF"), -1);
  EXPECT_EQ(sets_->TryFindSymbolLibLanguage(u""), -1);  // sets without a symbol library are not matched
  EXPECT_EQ(sets_->TryFindSignLibLanguage(u"SESIGN"), -1);

  struct SearchCase {
    RL Language;
    std::vector<uint16_t> IDs;
  };
  // Italian has no set and adds nothing. Automatic adds nothing either: it is not turned into the
  // user language here, which is English and has sets such as 9 and 39.
  // GetResourceLanguageTranslationType does make that step.
  for (const SearchCase& c : std::vector<SearchCase>{{RL::sstr_swedish, {36, 37, 38}},
                                                      {RL::sstr_dutch, {2}},
                                                      {RL::sstr_italian, {}},
                                                      {RL::sstr_automatic, {}}}) {
    SCOPED_TRACE(int(c.Language));
    std::vector<uint16_t> ids = {7};  // appended to what the list holds
    sets_->PrepareSearchIDs(c.Language, ids);
    std::vector<uint16_t> expected = {7};
    expected.insert(expected.end(), c.IDs.begin(), c.IDs.end());
    EXPECT_EQ(ids, expected);
  }
}

TEST_F(TranslationTypesTest, BoreholeSettingsFollowTheDrawingOption) {
  struct Case {
    uint16_t ID;
    TDrawBoreholeOption Option;
    TLayerSignType Merge;
    int32_t Wide;
    int32_t Align;
    RL Language;
  };
  // The drawing option decides merge type, width and alignment, whatever the language: sets 2 and
  // 9 differ in language, yet both get 200 and 1 from the Nen option. Id 99 is unknown and is
  // answered like set 1, with the Din option and German.
  const std::vector<Case> cases = {
      {2, TDrawBoreholeOption::tdbopt_Nen, TLayerSignType::dlogst_nen, 200, 1, RL::sstr_dutch},
      {9, TDrawBoreholeOption::tdbopt_Nen, TLayerSignType::dlogst_nen, 200, 1, RL::sstr_english},
      {1, TDrawBoreholeOption::tdbopt_Din, TLayerSignType::dlogst_merge, 100, 3, RL::sstr_german},
      {99, TDrawBoreholeOption::tdbopt_Din, TLayerSignType::dlogst_merge, 100, 3, RL::sstr_german},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ID);
    EXPECT_EQ(sets_->GetBoreholeOption(c.ID), c.Option);
    EXPECT_EQ(sets_->GetSignMergeType(c.ID), c.Merge);
    EXPECT_EQ(sets_->GetBoreholeLogWide(c.ID), c.Wide);
    EXPECT_EQ(sets_->GetBoreholeTextAlign(c.ID), c.Align);
    EXPECT_EQ(sets_->GetTranslationTypeResourceLanguage(c.ID), c.Language);
  }
}

TEST_F(TranslationTypesTest, DefaultSetOfALanguageAndTheUserLanguageSignTable) {
  struct Case {
    RL Language;
    uint16_t DefaultSet;
    const char16_t* UISignTable;  // with this as the user language
  };
  // A default set of 0 means that the language has none; the sign table for such a user language
  // is then STAVDEF.
  const std::vector<Case> cases = {
      {RL::sstr_german, 1, u"DIN4023"},  {RL::sstr_english, 5, u"INTENG"},   {RL::sstr_dutch, 2, u"NENNORM"},
      {RL::sstr_france, 6, u"INTFRE"},   {RL::sstr_russian, 22, u"RUSIGN"},  {RL::sstr_portugese, 8, u"PORTSGN"},
      {RL::sstr_spanish, 31, u"ESPSIGN"}, {RL::sstr_polish, 7, u"POLISH"},   {RL::sstr_swedish, 36, u"SESIGNTB"},
      {RL::sstr_italian, 0, u"STAVDEF"}, {RL::sstr_turkish, 0, u"STAVDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Language));
    // The user language is still that of the case before, which shows that a named language is
    // taken as given: English yields 5 while German is set.
    EXPECT_EQ(TSClass_TranslationTypes::GetResourceLanguageTranslationType(c.Language), c.DefaultSet);
    SetUserLanguageValue(c.Language);
    EXPECT_EQ(sets_->GetCurrentUILanguageSignTable(), c.UISignTable);
    // Automatic stands for the user language.
    EXPECT_EQ(TSClass_TranslationTypes::GetResourceLanguageTranslationType(RL::sstr_automatic), c.DefaultSet);
  }
}

TEST_F(TranslationTypesTest, TypeNamesCarryTheIdAndTheSet) {
  std::vector<std::pair<String, TS_Stavix*>> names;
  sets_->GetTypeNamesAuto(names);
  // One leading entry comes before the 39 sets, so index and id agree: names[39] is set 39. The
  // leading entry has a null object, which tells it apart from a set.
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names[0].first, u"(" + GetMessage(1038) + u")");
  EXPECT_EQ(names[0].second, nullptr);
  EXPECT_EQ(names[1].first, u"DIN (deutsch) [1]");
  EXPECT_EQ(names[1].second, sets_->GetTranslationType(1));
  EXPECT_EQ(names[39].first, u"Nigerian Geological Survey Agency [39]");

  // GetTypeNames appends and adds no leading entry of its own. The one kept here takes index 0, so
  // index 36 is set 36 again.
  std::vector<std::pair<String, TS_Stavix*>> plain = {{u"kept", nullptr}};
  sets_->GetTypeNames(plain);
  ASSERT_EQ(plain.size(), 40u);
  EXPECT_EQ(plain[0].first, u"kept");
  EXPECT_EQ(plain[36].first, u"Swedish Standards (swedish) [36]");
  EXPECT_EQ(plain[36].second, sets_->GetTranslationType(36));
}

TEST_F(TranslationTypesTest, CopyKeepsTheSetsOnce) {
  auto copy = sets_->CreateCopy();
  ASSERT_NE(copy, nullptr);
  auto* sets = copy->As<TSClass_TranslationTypes>();
  ASSERT_NE(sets, nullptr);
  // A copy that brought its own 39 sets and also took over those of the source would count 78.
  EXPECT_EQ(sets->Count(), 39);
  EXPECT_EQ(sets->GetSignTable(36), u"SESIGNTB");
}

TEST_F(TranslationTypesTest, LoadSignSymbTablesLoadsTheLibrariesTheSetNames) {
  std::vector<String> loaded;
  // Both loaders note their calls in one vector, which therefore also records the order: the sign
  // library comes before the symbol library.
  TableSetLibraryServices().LoadSignLib = [&](const String& d) { loaded.push_back(u"SGN " + d); };
  TableSetLibraryServices().LoadSymbolLib = [&](const String& d) {
    if (d == u"RUSYMB") throw EStavixError::CreateResFmt(1614, {d});
    loaded.push_back(u"SYM " + d);
  };
  struct Case {
    uint16_t ID;
    std::vector<String> Loaded;
    uint16_t Error;
  };
  // The set's own names count here, not STAVDEF: set 2 has no symbol library, and none is loaded
  // for it. Id 99 loads nothing and raises nothing. Set 22 has its sign library loaded before the
  // symbol loader raises.
  const std::vector<Case> cases = {
      {2, {u"SGN NENNORM"}, 0},
      {1, {u"SGN DIN4023", u"SYM SLAYSYMB"}, 0},
      {99, {}, 0},
      {22, {u"SGN RUSIGN"}, 1614},  // a registry that cannot load raises
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ID);
    loaded.clear();
    uint16_t error = 0;
    try {
      sets_->LoadSignSymbTables(c.ID);
    } catch (const EStavixError& e) {
      error = e.SDError();
    }
    EXPECT_EQ(loaded, c.Loaded);
    EXPECT_EQ(error, c.Error);
  }

  // Without registries no library can be loaded.
  TableSetLibraryServices() = TTableSetLibraryServices();
  try {
    sets_->LoadSignSymbTables(2);
    FAIL() << "NENNORM loaded without a sign registry";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1614);
    EXPECT_EQ(e.Message(), GetMessageFmt(1614, {u"NENNORM"}));
  }
}

// The dictionaries and the data model ask the process-wide list through
// their hooks; without the list they get their interim answers.
TEST_F(TranslationTypesTest, DictionariesAndModelAskTheList) {
  // Registering replaces hooks that the whole process shares and that TearDown does not reset, so
  // the old ones are saved here and put back at the end of the test.
  const TDictionaryTableSetServices dictBefore = DictionaryTableSetServices();
  const auto signBefore = DictionarySignServices().SignTable;
  const auto modelBefore = ModelServices().TableSetResourceLanguage;
  // Registered once for both phases: the hooks look for the list at the time of the call, so
  // creating or freeing it is enough to change their answers.
  RegisterTranslationTypeSteps();

  // A table whose definition language is set 5 (English): its English text
  // is its own default name, so an English user sees that name.
  auto table = TS_Stavix::CreateRoot<TSClass_TableDescription>();
  table->SetTab_LanguageID(5);
  table->SetDisplayNameCLDefault(u"Layers");
  table->DisplayName_LocalizeStrings()->SetString(RL::sstr_english, u"Layer table");
  table->DisplayName_LocalizeStrings()->SetString(RL::sstr_german, u"Schichten");

  struct Phase {
    const char* Name;
    bool WithList;
    RL Dutch;
    String Name2;
    std::vector<uint16_t> Swedish;
    String Sign36;
    String TableName;
  };
  const std::vector<Phase> phases = {
      {"with the list", true, RL::sstr_dutch, u"NEN (nederlands)", {36, 37, 38}, u"SESIGNTB", u"Layers"},
      {"without the list", false, RL::sstr_german, u"", {}, u"", u"Layer table"},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.Name);
    if (p.WithList) {
      CreateTranslationTypes();
    } else {
      FreeTranslationTypes();
    }
    EXPECT_EQ(TableSetResourceLanguage(2), p.Dutch);
    EXPECT_EQ(TableSetTypeName(2), p.Name2);
    // The 1 has to disappear in both phases, leaving 36, 37 and 38 with the list and nothing
    // without it. PrepareSearchIDs, by contrast, appends.
    std::vector<uint16_t> ids = {1};
    TableSetSearchIDs(RL::sstr_swedish, ids);  // replaces the list's content
    EXPECT_EQ(ids, p.Swedish);
    EXPECT_EQ(DictionarySignServices().SignTable(36), p.Sign36);
    EXPECT_EQ(ModelTableSetResourceLanguage(2), p.Dutch);
    EXPECT_EQ(table->DisplayNameUILocalized(), p.TableName);
  }

  DictionaryTableSetServices() = dictBefore;
  DictionarySignServices().SignTable = signBefore;
  ModelServices().TableSetResourceLanguage = modelBefore;
}

}  // namespace
}  // namespace stavix
