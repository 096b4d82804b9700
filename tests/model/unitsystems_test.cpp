/*
 * These tests cover the unit catalogue, the list of unit systems, and the parameter views and
 * field validation that work with them. Most build a small catalogue or holder, use it directly or
 * store it under its fixed file name, and load it back as the process-wide system object. The
 * fixture gives every test its own temporary folder, registers the model classes, sets English as
 * user language and frees the system objects afterwards. Tests that change service hooks or the
 * settings file restore them through a local guard object.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldValidate.h"
#include "model/TS_ParameterView.h"
#include "model/TS_SUnitSystem.h"
#include "model/TS_UnitSystems.h"
#include "model_test_tables.h"

using namespace stavix;
namespace fs = std::filesystem;
using RL = TResourceLanguage;
using testing_model::TestDictionaryCodeInfo;

namespace {

// The stream identification at the head of a stored file: old class id
// (16 bits), the identifier text with its 16-bit length, the version.
std::string StoredIdentification(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file leaves b empty and ends here too, so the caller sees an empty text for a
  // missing, short or differently started file.
  if (b.size() < 4 || b[0] != 0 || b[1] != 0) return std::string();
  // The length is stored low byte first. The casts matter because char may be signed, and a byte
  // above 127 would otherwise turn negative.
  const size_t n = uint8_t(b[2]) | (uint8_t(b[3]) << 8);
  // Both version bytes follow the text. For the 17 characters of "STAVIX-UNITSYSTEM" they are
  // bytes 21 and 22, so at least 23 bytes are needed.
  if (b.size() < 6 + n) return std::string();
  return b.substr(4, n) + " " + std::to_string(int(b[4 + n])) + "." + std::to_string(int(b[5 + n]));
}

class UnitSystemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The classes are registered before any test stores or loads an object.
    AddModelClasses();
    // Display names and messages depend on the user language, and the expected texts below are the
    // English ones.
    SetUserLanguageValue(RL::sstr_english);
    // Process id and test name keep runs at the same time out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("stavix_units_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The system objects outlive a test unless they are freed. ModelFactorFromTheLoadedCatalogue,
    // for one, expects to start without a catalogue.
    FreeSystemUnitCatalogue();
    FreeSystemUnitSystems();
    fs::remove_all(dir_);
  }
  String Folder() const { return FromUtf8(dir_.string() + "/"); }

  // Lengths, temperatures; the symbol "x" entered twice: by the first
  // group's unit in English and by a later group's unit in German.
  static StavixPtr<TSClass_SUnitSystem> SmallCatalogue() {
    auto c = TS_Stavix::CreateRoot<TSClass_SUnitSystem>();
    c->GetBaseSIUnits()->AddBaseSIUnit(0, u"m");
    c->GetBaseSIUnits()->AddBaseSIUnit(0, u"K");
    auto* lengths = c->GetUnitGroups()->AddGroup({{RL::sstr_english, u"Length"}})->Units();
    lengths->AddUnit({{RL::sstr_english, u"kilometre"}}, {{RL::sstr_german, u"km"}}, u"1000 * m");
    lengths->AddUnit({{RL::sstr_english, u"first"}}, {{RL::sstr_german, u"f1"}, {RL::sstr_english, u"x"}},
                     u"2 * m");
    lengths->AddUnit({{RL::sstr_english, u"verst"}}, {{RL::sstr_russian, u"вер"}}, u"1066.8 * m");
    auto* temperatures = c->GetUnitGroups()->AddGroup({{RL::sstr_english, u"Temperature"}})->Units();
    temperatures->AddUnit({{RL::sstr_english, u"degree Celsius"}}, {{RL::sstr_german, u"°C"}},
                          u"MakeAffine(273.15,1) * K");
    temperatures->AddUnit({{RL::sstr_english, u"second"}}, {{RL::sstr_german, u"x"}}, u"3 * m");
    // The list is rebuilt after the last unit, so it covers all five. Several tests query this
    // object directly, without storing and loading it first.
    c->RebuildUnitList();
    return c;
  }

  fs::path dir_;
};

TEST_F(UnitSystemsTest, CatalogueFileRoundTripAndSymbolIndex) {
  const std::string file = dir_.string() + "/STAVIXUNITCONVERSION.SYS";
  // The catalogue is a temporary that is gone after this statement, so everything checked below
  // comes from the file.
  SmallCatalogue()->SaveStavixClassToFile(file);
  EXPECT_EQ(StoredIdentification(file), "STAVIX-UNITSYSTEM 1.0");

  LoadSystemUnitCatalogue(Folder());
  TSClass_SUnitSystem* c = SystemUnitCatalogue();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Version(), 1u);
  EXPECT_EQ(c->GetUnitGroups()->Count(), 2);
  // units sorted by display name after loading
  EXPECT_EQ(c->GetUnitGroups()->Item(0)->Units()->Item(0)->GetUserClassName(), u"first");
  struct Case {
    const char16_t* symbol;
    const char16_t* unitName;  // empty: not found
  } cases[] = {
      {u"km", u"kilometre"}, {u"x", u"first"},  // the first entered symbol wins
      {u"вер", u"verst"},    {u"KM", u""},      {u"m", u""},  // a base unit is no rule
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(ToUtf8(cs.symbol));
    // Symbols are matched with regard to case: "km" is found, "KM" is not.
    TSClass_SUnitSystem_Unit* u = c->FindUnit(cs.symbol);
    EXPECT_EQ(u ? u->GetUserClassName() : String(), cs.unitName);
  }
  // A base unit is a known symbol without a definition, so it has no entry that FindUnit could
  // return.
  EXPECT_TRUE(c->ExistsSymbol(u"m"));
  EXPECT_FALSE(c->ExistsRule(u"m"));
  EXPECT_EQ(c->GetResult(u"km"), u"1000 * m");
  // the Russian-only symbol is found by the group search as well
  EXPECT_EQ(c->GetUnitGroups()->SearchSymbol(u"вер"), c->FindUnit(u"вер"));
  // German and Russian symbols only
  ASSERT_NE(c->GetUnitGroups()->SearchSymbol(u"x"), nullptr);
  // FindUnit returns "first" for the same symbol, because it also sees the English "x" of that
  // unit. This search passes over it and reaches the German "x" in the temperature group.
  EXPECT_EQ(c->GetUnitGroups()->SearchSymbol(u"x")->GetUserClassName(), u"second");
  EXPECT_EQ(c->GetUnitsGroupName(u"°C"), u"Temperature");
  // The old entry shows that the list is replaced, not extended.
  std::vector<String> list{u"old"};
  c->GetUnitsGroupUnitList(u"km", list);
  // The order follows the unit names first, kilometre, verst. The unit "first" shows its English
  // symbol although it also has a German one; the others have no English symbol and show the one
  // they have.
  EXPECT_EQ(list, (std::vector<String>{u"x", u"km", u"вер"}));
}

TEST_F(UnitSystemsTest, CatalogueConversions) {
  auto c = SmallCatalogue();
  // The 7 is a marker: a failed numeric conversion must leave the target as it was.
  double target = 7;
  EXPECT_TRUE(c->Convert(u"km", u"m", target, 1.5));
  EXPECT_DOUBLE_EQ(target, 1500);
  EXPECT_TRUE(c->Convert(u"°C", u"K", target, 10));
  EXPECT_DOUBLE_EQ(target, 283.15);
  target = 7;
  EXPECT_FALSE(c->Convert(u"nothing", u"m", target, 1));
  EXPECT_EQ(target, 7);
  struct TextCase {
    const char16_t* from;
    const char16_t* target;
    const char16_t* source;
    bool ok;
    const char16_t* result;
  } cases[] = {
      {u"km", u"", u"1,5", true, u"1500"},
      {u"km", u"", u"abc", true, u"0"},
      {u"nothing", u"2,50", u"1", false, u"2.5"},
      {u"nothing", u"abc", u"1", false, u"0"},
  };
  for (const TextCase& tc : cases) {
    // The text form behaves differently on failure: the target is read as a number and written
    // back, so "2,50" becomes "2.5" and "abc" becomes "0". A source that is no number counts as 0
    // and still converts. A comma is accepted on input, and the result has a point.
    String t = tc.target;
    EXPECT_EQ(c->Convert(tc.from, u"m", t, tc.source), tc.ok);
    EXPECT_EQ(t, tc.result);
  }
  EXPECT_TRUE(c->IsConvertable(u"km", u"x"));
  EXPECT_FALSE(c->IsConvertable(u"km", u"K"));
  TUnitConversionProtocol p;
  // Starting with true shows that the call itself clears the flag.
  bool found = true;
  EXPECT_EQ(c->GetConversionFactor(u"km", u"K", p, found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_EQ(p.Code, TUnitConversionResult::FailedConverting);

  // a catalogue without file knows nothing
  LoadSystemUnitCatalogue(Folder());
  // Nothing was stored in this test's folder, so the load leaves an empty catalogue in which not
  // even m converts to m.
  EXPECT_FALSE(SystemUnitCatalogue()->ExistsSymbol(u"m"));
  EXPECT_FALSE(SystemUnitCatalogue()->IsConvertable(u"m", u"m"));
}

TEST_F(UnitSystemsTest, ModelFactorFromTheLoadedCatalogue) {
  double factor = 0;
  EXPECT_FALSE(ModelUnitConversionFactor(u"km", u"m", factor));  // no catalogue loaded
  SmallCatalogue()->SaveStavixClassToFile(dir_.string() + "/STAVIXUNITCONVERSION.SYS");
  LoadSystemUnitCatalogue(Folder());
  EXPECT_TRUE(ModelUnitConversionFactor(u"km", u"m", factor));
  EXPECT_DOUBLE_EQ(factor, 1000);
  // The 5 shows that a refused conversion leaves the factor untouched.
  factor = 5;
  // The map from °C to K has factor 1 and offset 273.15. Returning the factor alone would turn 10
  // °C into 10 K.
  EXPECT_FALSE(ModelUnitConversionFactor(u"°C", u"K", factor));  // an offset is no factor
  EXPECT_EQ(factor, 5);
}

// A unit needs an expression and a German symbol; the last case shows that the English symbol "e"
// does not stand in for the German one. The units are added without names, so their display name
// is message 3469.
TEST_F(UnitSystemsTest, UnitValidity) {
  auto c = SmallCatalogue();
  auto* units = c->GetUnitGroups()->Item(0)->Units();
  struct Case {
    const char16_t* expression;
    const char16_t* germanSymbol;
    bool valid;
  } cases[] = {{u"2*m", u"y", true}, {u"", u"y", false}, {u"2*m", u"", false}};
  for (const Case& cs : cases) {
    auto* u = units->AddUnit({}, {{RL::sstr_english, u"e"}, {RL::sstr_german, cs.germanSymbol}}, cs.expression);
    TTS_ValidInfo info;
    EXPECT_EQ(u->ClassIsValid(info), cs.valid);
    EXPECT_EQ(info.ErrorMessage, cs.valid ? String() : GetMessage(1035));
    EXPECT_EQ(u->GetUserClassName(), GetMessage(3469));
  }
}

TEST_F(UnitSystemsTest, ParameterViews) {
  auto views = TS_Stavix::CreateRoot<TSClass_ParameterViews>();
  EXPECT_TRUE(views->IsConvertable(u"km"));  // empty collection
  EXPECT_FALSE(views->BeforeUserAddCollectionItem());  // not inside a field definition

  auto* v = static_cast<TSClass_ParameterView*>(views->AddClassToCollection(TSClass_ParameterView::StaticClassInfo()));
  EXPECT_EQ(v->GetUserClassName(), GetMessage(8369));
  // A format is length, point, decimals: "12.3" means length 12 with 3 decimals. An empty format
  // falls back to 20 and 4, while a missing point or a part that is no number throws.
  struct Case {
    const char16_t* format;
    int len, dec;
    bool error;
  } cases[] = {{u"12.3", 12, 3, false}, {u"", 20, 4, false}, {u"12", 0, 0, true}, {u"a.2", 0, 0, true},
               {u"8.x", 0, 0, true}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(ToUtf8(cs.format));
    v->SetFormat(cs.format);
    // The values of -1 show that both results are really written.
    int len = -1, dec = -1;
    if (cs.error) {
      EXPECT_THROW(v->PrepareLenDec(len, dec), EConvertError);
    } else {
      v->PrepareLenDec(len, dec);
      EXPECT_EQ(len, cs.len);
      EXPECT_EQ(dec, cs.dec);
    }
  }

  TTS_ValidInfo info;
  // The view has no unit symbol yet, which is reported with message 8400.
  EXPECT_FALSE(v->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(8400));
  v->SetUnitSymbol(u"km");
  // The same info object is used again, so the earlier message has to go before the next check.
  info.Clear();
  EXPECT_FALSE(v->ClassIsValid(info));  // outside a field definition, without message
  EXPECT_EQ(info.ErrorMessage, String());

  // A unit system that one view has taken is no longer available in the collection; one that no
  // view lists still is.
  v->UnitSystems()->AddString(kInternationalUnitSystemGUID);
  EXPECT_FALSE(views->IsUnitSystemAvailable(u"{75b31b90-e720-4986-83c8-099aad85f1a7}"));
  EXPECT_TRUE(views->IsUnitSystemAvailable(kUSCustomaryUnitSystemGUID));
  // The view lists this GUID, yet the lookup here gives null, and the symbol lookup answers with
  // message 8628 instead of "km".
  EXPECT_EQ(views->GetByUnitSystemGUID(kInternationalUnitSystemGUID), nullptr);
  EXPECT_EQ(views->GetUnitSymbolByUnitSystemGUID(kInternationalUnitSystemGUID), GetMessage(8628));

  // convertible into every view's unit through the system library's catalogue
  EXPECT_FALSE(views->IsConvertable(u"m"));  // no catalogue
  SmallCatalogue()->SaveStavixClassToFile(dir_.string() + "/STAVIXUNITCONVERSION.SYS");
  LoadSystemUnitCatalogue(Folder());
  // The view's unit is km and "x" is defined as 2 * m, so both reduce to m.
  EXPECT_TRUE(views->IsConvertable(u"x"));
  auto* second = static_cast<TSClass_ParameterView*>(views->AddClassToCollection(TSClass_ParameterView::StaticClassInfo()));
  second->SetUnitSymbol(u"K");
  // One view that cannot be reached is enough for a refusal: "x" still converts to km, but not to
  // the K of the second view.
  EXPECT_FALSE(views->IsConvertable(u"x"));
}

TEST_F(UnitSystemsTest, FieldValidationSettings) {
  auto v = TS_Stavix::CreateRoot<TSClass_FieldValidate>();
  EXPECT_EQ(v->ValidateType(), TVAL_VType::VNoV);
  for (uint8_t ident : {8, 9, 11, 12, 13, 15, 16, 17}) EXPECT_FALSE(v->GetPVBoolean(ident)) << int(ident);

  struct MaskCase {
    const char16_t* picture;
    const char16_t* mask;
  } masks[] = {{u"!99;1;_", u"!99"}, {u"000", u"000"}, {u"", u""}, {u";1", u""}};
  for (const MaskCase& m : masks) {
    // The mask is the part of the picture before the first semicolon, so ";1" gives an empty mask.
    v->SetValidatePicture(m.picture);
    EXPECT_EQ(v->ValidateMask(), m.mask);
  }
  const std::pair<TVAL_VType, bool> dates[] = {{TVAL_VType::VPxDate, true},  {TVAL_VType::VPxDateTime, true},
                                               {TVAL_VType::VPxTime, true},  {TVAL_VType::VDictV, false},
                                               {TVAL_VType::VNoV, false}};
  for (const auto& [type, isDate] : dates) {
    v->SetValidateType(type);
    EXPECT_EQ(v->IsCxDateValidation(), isDate);
  }

  // The items below are passed as plain pointers, while sand and other keep the ownership here and
  // stay alive during the lookups.
  auto sand = TS_Stavix::CreateRoot(TestDictionaryCodeInfo());
  sand->SetPVString(1, u"S");
  auto other = TS_Stavix::CreateRoot<TSClass_String>();
  other->SetStringValue(u"X");
  v->DictionaryLongItems.Add(u"stale");
  // The new items replace the stale one and come out sorted. The second "Sand" is dropped and the
  // first one keeps its object, since the lookup below still finds its code "S".
  v->SetDictionaryLongItems({{u"Sand", sand.get()}, {u"Kies", nullptr}, {u"Other", other.get()}, {u"Sand", nullptr}});
  EXPECT_EQ(v->DictionaryLongItems.Texts(), (std::vector<String>{u"Kies", u"Other", u"Sand"}));
  struct CodeCase {
    const char16_t* longText;
    const char16_t* code;
  } codes[] = {{u"Sand", u"S"}, {u"sand", u"sand"}, {u"Kies", u"Kies"}, {u"Other", u"Other"}, {u"Lehm", u"Lehm"}};
  // Only a long text whose object is a dictionary code is translated. A null object, an object of
  // another class or an unknown text gives back the input. Case counts here, so "sand" stays
  // "sand".
  for (const CodeCase& cc : codes) EXPECT_EQ(v->GetDictionaryCodeString(cc.longText), cc.code);
  // In this direction case does not count: "s" finds the code "S".
  EXPECT_EQ(v->GetDictionaryLongString(u"s"), u"Sand");
  EXPECT_EQ(v->GetDictionaryLongString(u"X"), u"X");  // no dictionary code object
  EXPECT_EQ(v->GetDictionaryLongString(u"G"), u"G");

  // Values other than the defaults are set first, so that the reset has something to undo. It also
  // empties the dictionary items.
  v->SetValidateMaxLength(12);
  v->SetValidateFieldIsReadOnly(true);
  v->ResetSettings();
  EXPECT_EQ(v->ValidateMaxLength(), 0);
  EXPECT_FALSE(v->ValidateFieldIsReadOnly());
  EXPECT_EQ(v->ValidateType(), TVAL_VType::VNoV);
  EXPECT_EQ(v->DictionaryLongItems.Count(), 0);
}

TEST_F(UnitSystemsTest, HolderFileKeepsOnlyUserSystems) {
  const std::string file = dir_.string() + "/STAVIXUNITSSYSTEMS.SYS";
  // missing file: the three predefined systems
  LoadSystemUnitSystems(Folder());
  TSClass_UnitSystemsHolder* holder = SystemUnitSystemsHolder();
  TSClass_UnitSystems* list = holder->GetUnitSystems();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Item(0)->GUID(), u"");
  EXPECT_EQ(list->Item(0)->CurrentName(), u"not selected");
  EXPECT_EQ(list->Item(1)->CurrentName(), u"International unit system");
  EXPECT_EQ(list->Item(2)->GUID(), kUSCustomaryUnitSystemGUID);

  holder->SaveStavixClassToFile(file);  // stores an empty list
  // Storing leaves the predefined systems out of the file only; the list in memory keeps all
  // three.
  EXPECT_EQ(list->Count(), 3);
  auto reread = TS_Stavix::CreateRoot<TSClass_UnitSystemsHolder>();
  reread->LoadStavixClassFromFile(file);
  EXPECT_EQ(reread->GetUnitSystems()->Count(), 0);

  // The copy joins the list as its fourth entry and is the only one that the next save writes.
  TSClass_UnitSystem* copy = list->UserDuplicate(list->Item(1));
  ASSERT_NE(copy, nullptr);
  holder->SaveStavixClassToFile(file);
  ASSERT_EQ(list->Count(), 4);
  // Each reread starts from a new holder, so the count comes from the file alone.
  reread = TS_Stavix::CreateRoot<TSClass_UnitSystemsHolder>();
  reread->LoadStavixClassFromFile(file);
  ASSERT_EQ(reread->GetUnitSystems()->Count(), 1);
  EXPECT_EQ(reread->GetUnitSystems()->Item(0)->GUID(), copy->GUID());

  // a holder whose list never got the predefined systems keeps its systems when stored
  reread->SaveStavixClassToFile(file);
  auto again = TS_Stavix::CreateRoot<TSClass_UnitSystemsHolder>();
  again->LoadStavixClassFromFile(file);
  EXPECT_EQ(again->GetUnitSystems()->Count(), 1);
  EXPECT_EQ(StoredIdentification(file), "STAVIX-USERUNITSYSTEM 1.0");
}

TEST_F(UnitSystemsTest, DuplicateAndDelete) {
  std::vector<std::pair<String, String>> copied;
  std::vector<String> removed;
  ModelServices().CopyMeasurementUnitSystem = [&](const String& s, const String& d) { copied.emplace_back(s, d); };
  ModelServices().RemoveMeasurementUnitSystem = [&](const String& g) { removed.push_back(g); };
  // The hooks are process-wide and capture the two vectors by reference. This guard is declared
  // after the vectors and so is destroyed before them, also when an ASSERT leaves the test early.
  struct Reset {
    ~Reset() {
      ModelServices().CopyMeasurementUnitSystem = nullptr;
      ModelServices().RemoveMeasurementUnitSystem = nullptr;
    }
  } reset;

  auto holder = TS_Stavix::CreateRoot<TSClass_UnitSystemsHolder>();
  holder->InitPreDefinedUnitSystems();
  TSClass_UnitSystems* list = holder->GetUnitSystems();
  EXPECT_EQ(list->UserDuplicate(list->Item(0)), nullptr);  // "not selected" has no GUID
  TSClass_UnitSystem* copy = list->UserDuplicate(list->Item(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name()->GetString(RL::sstr_english), u"Copy of International unit system");
  EXPECT_NE(copy->GUID(), kInternationalUnitSystemGUID);
  // The 38 characters are 32 hexadecimal digits, 4 hyphens and 2 braces.
  EXPECT_EQ(copy->GUID().size(), 38u);
  // There is one call, with the source first and the copy second. The refused duplicate of "not
  // selected" did not reach the service.
  EXPECT_EQ(copied, (std::vector<std::pair<String, String>>{{kInternationalUnitSystemGUID, copy->GUID()}}));

  EXPECT_EQ(list->GetIndex(copy->GUID()), 3);
  EXPECT_EQ(list->GetIndex(u"{unknown}"), -1);
  EXPECT_EQ(list->FindUnitSystem(kInternationalUnitSystemGUID), list->Item(1));
  EXPECT_TRUE(list->IsPredefinedUnitSystem(u""));
  EXPECT_TRUE(list->IsPredefinedUnitSystem(kUSCustomaryUnitSystemGUID));
  EXPECT_FALSE(list->IsPredefinedUnitSystem(copy->GUID()));
  std::vector<std::pair<String, TS_Stavix*>> names;
  list->GetAsList(names);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3].second, copy);

  // Predefined systems cannot be deleted, and the refusal comes before the service is asked to
  // remove anything.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->UserDelete(list->Item(i)));
  EXPECT_TRUE(removed.empty());
  // The GUID is taken beforehand, because copy points to an entry that leaves the list with the
  // deletion.
  const String guid = copy->GUID();
  EXPECT_TRUE(list->UserDelete(copy));
  EXPECT_EQ(removed, std::vector<String>{guid});
  EXPECT_EQ(list->Count(), 3);
}

TEST_F(UnitSystemsTest, CurrentUnitSystemFromUserSettings) {
  // The settings are redirected into the temporary folder, so the test neither reads nor changes
  // those of the user.
  SetSettingsFileName(dir_.string() + "/settings.ini");
  struct Reset {
    ~Reset() {
      // File name and current GUID are process-wide and would otherwise reach later tests.
      SetSettingsFileName(std::string());
      ClearCurrentUnitSystemGUID();
    }
  } reset;
  ReadCurrentUnitSystemGUID();
  // Without a stored value the GUID is empty, which is also the GUID of the "not selected" system.
  EXPECT_EQ(CurrentUnitSystemGUID(), u"");
  WriteRegString(u"UserSettings\\", u"UnitConversion\\", u"UnitSystem", kInternationalUnitSystemGUID);
  // The value goes to the settings first and is then read again to become the current one.
  ReadCurrentUnitSystemGUID();
  EXPECT_EQ(CurrentUnitSystemGUID(), kInternationalUnitSystemGUID);
}

TEST_F(UnitSystemsTest, UpdateEntry) {
  auto u = TS_Stavix::CreateRoot<TSClass_Update>();
  u->SetMajorVersion(7);
  EXPECT_EQ(u->GetUserClassName(), u"7");
  // The list of build updates exists from the start but has no entry, so there is no last one to
  // return.
  EXPECT_NE(u->GetBuildUpdates(), nullptr);
  EXPECT_EQ(u->GetLastBuildUpdate(), nullptr);
}

}  // namespace
