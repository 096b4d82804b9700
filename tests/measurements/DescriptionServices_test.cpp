/*
 * Checks the services a measurement description offers to the rest of the program: applying user
 * rights, building id conditions for SQL, cleaning up dictionaries and being found through an
 * object path. The rights and condition tests work on the fixture's description alone. The
 * dictionary tests also need a temporary system library, a configuration that points to it and a
 * registration reached through a process-wide getter. These are built and released in a fixed
 * order, because the services find them globally and not through arguments.
 */
#include <gtest/gtest.h>

#include "EmptySystemLibrary.h"
#include "model/ModelServices.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/EStavixError.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "core/TS_ObjectPath.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/SDO_BAS.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfig.h"
#include "DescriptionFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

namespace fs = std::filesystem;

class DescriptionServicesTest : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    AddServiceSmallClasses();
    BuildStandard();
  }
  // Builds a rights collection with one entry per pair. The result owns its entries, and when it
  // is passed on as a temporary it lives until the end of that call's statement.
  StavixPtr<TSClass_UserRights> Rights(std::initializer_list<std::pair<int32_t, const char16_t*>> rows) {
    auto rights = TS_Stavix::CreateRoot<TSClass_UserRights>();
    for (const auto& [typ, val] : rows) {
      TS_Stavix* r = rights->AddClassToCollection(TSClass_UserRight::StaticClassInfo());
      // The values are written by property index: 3 takes the type of the right and 5 its text,
      // such as W02=768.
      r->SetPVInt32(3, typ);
      r->SetPVString(5, val);
    }
    return rights;
  }
};

// Bits 8 (hidden) and 9 (read-only) come from the right; the other bits stay.
TEST_F(DescriptionServicesTest, DataTypeRightsSetHiddenAndReadOnly) {
  // Bits 5 and 12 lie outside the two that a right controls, so they must come through each case
  // unchanged. The right 768 is 512 + 256 and sets both bits. The right 256 sets bit 8 and also
  // clears bit 9, because a right replaces the pair instead of adding to it.
  constexpr uint32_t kOther = (1u << 5) | (1u << 12);
  struct Case {
    const char16_t* val;
    int32_t typ;
    uint32_t before, after;
  } cases[] = {
      {u"W02=768", 2, kOther, kOther | 0x300},
      {u"W02=256", 2, kOther | 0x200, kOther | 0x100},
      {u"W02=0", 2, kOther | 0x300, kOther},
      {u"W02=1023", 2, 0, 0x300},        // only the two bits are taken
      {u"W02 768", 2, 0, 0},             // no "="
      {u"W02=many", 2, 0x100, 0x100},    // no number
      {u"W02=768", 3, 0, 0},             // not a data-type right
      {u"w02=768", 2, 0, 0},             // data types are compared exactly
  };
  for (const Case& c : cases) {
    TSClass_MeasurementDataType* w02 = d->FindDataType(u"W02");
    // All cases share one data type, so its options are set afresh each time. A rejected right
    // must leave them as they were, as W02=many does with 0x100.
    w02->SetOptions(c.before);
    d->USERRIGHTS_SetDataTypeOptions(*Rights({{c.typ, c.val}}));
    EXPECT_EQ(w02->Options(), c.after) << ToUtf8(c.val) << " type " << c.typ;
  }
}

// A user's rights change that user's copy; the shared description keeps its options.
TEST_F(DescriptionServicesTest, RightsApplyToACopyForOneUser) {
  // Only the address of this variable matters: it serves as a recognisable database pointer that
  // the copy has to carry over.
  const int database = 0;
  d->DescriptionType = TMESDescriptionType::mesdest_DBDefault;
  d->ParentDatabase = &database;
  auto copy = d->CloneForUser();
  EXPECT_EQ(copy->ParentDatabase, &database);
  // 768 sets both bits and 512 only bit 9. W03 is a sub data type, so rights reach below the root
  // level of the copy as well.
  copy->USERRIGHTS_SetDataTypeOptions(*Rights({{2, u"W01=768"}, {2, u"W03=512"}}));
  EXPECT_EQ(copy->FindDataType(u"W01")->Options(), 0x300u);
  EXPECT_EQ(copy->FindDataType(u"W03")->Options(), 0x200u);
  EXPECT_EQ(copy->GetDescriptionType(), TMESDescriptionType::mesdest_DBDefault);
  EXPECT_EQ(d->FindDataType(u"W01")->Options(), 0u);
  EXPECT_EQ(d->FindDataType(u"W03")->Options(), 0u);
}

TEST_F(DescriptionServicesTest, IdConditionsAsTextAndBound) {
  using D = TSClass_MeasurementDescription;
  // Sample ids are written as bare numbers, while INVID values are put in quotes.
  EXPECT_EQ(D::SQL_GetClauselSMPIDList({u"5", u"7"}), u"SMPID = 5 OR SMPID = 7");
  EXPECT_EQ(D::SQL_GetClauselINVIDList({u"A1"}), u"INVID = 'A1'");
  EXPECT_EQ(D::SQL_GetClauselINVIDList({u"PRJ0010012PRB001", u"PRJ001???000"}),
            u"INVID = 'PRJ0010012PRB001' OR INVID = 'PRJ001???000'");
  // An empty list gives empty text, not a condition that matches nothing. A caller that needs no
  // rows for no ids has to handle that case itself.
  EXPECT_EQ(D::SQL_GetClauselSMPIDList({}), u"");
  EXPECT_EQ(D::SQL_GetClauselINVIDList({}), u"");

  // Ids that could change the statement are refused in both forms.
  for (const char16_t* bad : {u"5 OR 1=1", u"", u"7;", u"0x10"})
    EXPECT_THROW(D::SQL_GetClauselSMPIDList({u"5", bad}), EStavixError) << ToUtf8(bad);
  // An INVID may hold letters, digits and question marks, as shown above, but an empty id or one
  // with a quote, semicolon or backslash is refused. The exception is caught by hand so that its
  // error number can be checked too.
  for (const char16_t* bad : {u"A1' OR '1'='1", u"", u"A1;--", u"A\\1"}) {
    try {
      D::SQL_GetConditionINVIDList({bad});
      ADD_FAILURE() << ToUtf8(bad);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 60811);
    }
  }

  // The bound forms carry the ids as values, bracketed when there are several.
  TSDO_SQLCondition smp = D::SQL_GetConditionSMPIDList({u"5", u"7"});
  EXPECT_EQ(smp.ParamCount(), 2);
  // The digit 5 must not show up in the rendered text, which proves that the id travels as a
  // parameter.
  EXPECT_EQ(smp.Render().find(u"5"), String::npos);
  // The brackets keep the OR terms together when the condition is joined to others with AND.
  EXPECT_EQ(smp.Render().front(), u'(');
  TSDO_SQLCondition inv = D::SQL_GetConditionINVIDList({u"A1"});
  EXPECT_EQ(inv.ParamCount(), 1);
  // A single id needs no brackets, so the text starts directly with the column name; "INVID = " is
  // 8 characters long.
  EXPECT_EQ(inv.Render().substr(0, 8), u"INVID = ");
  EXPECT_TRUE(D::SQL_GetConditionINVIDList({}).Empty());
}

// The clean-up asks the system description, removes the registration entries
// and deletes the plain files of the system library only.
class DictionaryCleanUpTest : public DescriptionServicesTest {
 protected:
  // Static because the getter below is a lambda without captures and cannot reach the test object.
  // It does not own the registration; registration_ does.
  static inline TSClass_DictionaryRegistration* current_ = nullptr;
  void SetUp() override {
    DescriptionServicesTest::SetUp();
    AddDictionaryClasses();
    // The process id in the name keeps test processes that run at the same time apart. A folder
    // left by an earlier run with the same id is deleted first.
    dir_ = fs::temp_directory_path() / ("stavix-mesdict-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SYSLIB");
    // The INI file has to exist before the configuration is created, because the system path is
    // read from it.
    std::ofstream(dir_ / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (dir_ / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
    // Taken from the configuration and not from dir_, so the tests use the folder in the form the
    // services compare with. File names are appended to it directly.
    syslib_ = StavixConfig()->GetConfigSystem()->SyslibFolder;
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    current_ = registration_.get();
    SetGlobalDictionaryRegistration([]() { return current_; });
    for (const char16_t* dic : {u"ROCK", u"COLOR", u"SOIL", u"UGL1"}) {
      // Each dictionary gets both a registration entry and a file, so the tests can check the two
      // separately.
      registration_->AddRegistrationItem(dic, dic, u",", 0, 1, u"");
      std::ofstream(ToUtf8(syslib_ + dic + u".SSD")) << "x";
    }
    // Lies one level above the system library and must survive every clean-up.
    std::ofstream(dir_ / "OUTSIDE.SSD") << "x";
  }
  void TearDown() override {
    // The hooks and the getter are cleared before the registration is released, so nothing can
    // reach it through a global afterwards. The base TearDown comes last, after everything built
    // on top of it is gone.
    MeasurementDictionaryServices().RemoveNeededDicsUGLFromList = nullptr;
    MeasurementDictionaryServices().ListOfObjectTypesUseDictionary = nullptr;
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
    registration_.reset();
    FreeStavixConfig();
    fs::remove_all(dir_);
    DescriptionServicesTest::TearDown();
  }
  bool FileExists(const String& dic) const { return fs::exists(ToUtf8(syslib_ + dic + u".SSD")); }
  fs::path dir_;
  String syslib_;
  StavixPtr<TSClass_DictionaryRegistration> registration_;
};

TEST_F(DictionaryCleanUpTest, RemovesOnlyWhatTheSystemDescriptionDoesNotNeed) {
  // The system description needs ROCK; this description needs COLOR, which does not count.
  TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->DESCRIPTION_SaveToFolder(syslib_);
  // Loads the empty description saved just before. The ROCK parameter is then added in memory
  // only, so the file in the library still needs no dictionary at all.
  LoadSystemMeasurementDescription(syslib_);
  AddParameterGroup(*GetSystemMeasurementDescription()->GetDataTypes()->AddDataType(), u"S", {})
      ->ParamDefs()
      ->AddField(u"LITH", u"C", 40, 0, 0, 0, u"Lithology", u"ROCK", u"S", u"", u"", u"");
  d->FindDataType(u"W02")->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(
      u"FARBE", u"C", 40, 0, 0, 0, u"Colour", u"COLOR", u"W02", u"", u"", u"");
  EXPECT_TRUE(d->DICT_COMPLEX_NeedDictionary(u"COLOR"));
  // Plays the part of other users of a dictionary: whatever the hook takes out of the candidate
  // list is kept, here UGL1.
  MeasurementDictionaryServices().RemoveNeededDicsUGLFromList = [](std::vector<String>& list) {
    std::erase(list, String(u"UGL1"));
  };

  // Of the six candidates, ROCK is needed by the system description and UGL1 is held by the hook.
  // The last two contain path parts and are passed over. COLOR and SOIL remain, which gives 2.
  const int removed = d->DICT_COMPLEX_RemoveUnusedDictionaries(
      syslib_, {u"ROCK", u"COLOR", u"SOIL", u"UGL1", u"../OUTSIDE", u"SUB/ROCK"});
  EXPECT_EQ(removed, 2);
  for (const char16_t* gone : {u"COLOR", u"SOIL"}) {
    EXPECT_FALSE(FileExists(gone)) << ToUtf8(gone);
    EXPECT_FALSE(registration_->HasRegistrationItem(gone)) << ToUtf8(gone);
  }
  for (const char16_t* kept : {u"ROCK", u"UGL1"}) {
    EXPECT_TRUE(FileExists(kept)) << ToUtf8(kept);
    EXPECT_TRUE(registration_->HasRegistrationItem(kept)) << ToUtf8(kept);
  }
  EXPECT_TRUE(fs::exists(dir_ / "OUTSIDE.SSD"));

  // A missing file still removes the entry.
  fs::remove(ToUtf8(syslib_ + u"ROCK.SSD"));
  // Loading again from the file drops the ROCK parameter that existed only in memory. Nothing
  // needs ROCK any more, so its entry may now go.
  FreeSystemMeasurementDescription();
  LoadSystemMeasurementDescription(syslib_);
  // The count follows the removed entry, not the deleted file, which is already gone here.
  EXPECT_EQ(d->DICT_COMPLEX_RemoveUnusedDictionaries(syslib_, {u"ROCK"}), 1);
  EXPECT_FALSE(registration_->HasRegistrationItem(u"ROCK"));
}

TEST_F(DictionaryCleanUpTest, UsageTextNamesObjectTypesAndDataTypes) {
  TSClass_DictionaryRegistrationItem* soil = registration_->GetRegistrationItemByDescriptor(u"SOIL");
  soil->SetDisplayNameCLDefault(u"Soils");
  // A dictionary that nobody uses gives empty text, without any heading.
  EXPECT_EQ(d->DICT_DictionaryUsage(*soil), u"");
  // The parameter belongs to W03, but the text names Water analysis, the root data type that
  // contains it.
  d->FindDataType(u"W03")->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(
      u"BODEN", u"C", 40, 0, 0, 0, u"Soil", u"SOIL", u"W03", u"", u"", u"");
  const String dataTypes =
      u"The dictionary 'Soils' is used in the following measurement data types:\r\n\r\nWater analysis\r\n";
  // The blank lines that separate the two sections are there even when no object type is listed.
  EXPECT_EQ(ToUtf8(d->DICT_DictionaryUsage(*soil)), ToUtf8(u"\r\n\r\n" + dataTypes));
  MeasurementDictionaryServices().ListOfObjectTypesUseDictionary = [](const TSClass_DictionaryRegistrationItem&,
                                                                       std::vector<String>& list) {
    list = {u"Borehole", u"Well"};
  };
  EXPECT_EQ(ToUtf8(d->DICT_DictionaryUsage(*soil)),
            ToUtf8(u"The dictionary 'Soils' is used in the following types of objects:\r\n\r\nBorehole\r\nWell\r\n"
                   u"\r\n\r\n" +
                   dataTypes));
}

TEST_F(DictionaryCleanUpTest, RefusesAFolderOutsideTheSystemLibrary) {
  try {
    // The last path step adds the trailing separator, so the folder is refused for its place and
    // not for its form.
    d->DICT_COMPLEX_RemoveUnusedDictionaries(FromUtf8((dir_ / "").string()), {u"OUTSIDE", u"SOIL"});
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 60812);
  }
  // SOIL is a valid name with a file and an entry, yet both remain: the folder is checked before
  // anything is removed, and the whole call is refused.
  EXPECT_TRUE(fs::exists(dir_ / "OUTSIDE.SSD"));
  EXPECT_TRUE(FileExists(u"SOIL"));
  EXPECT_TRUE(registration_->HasRegistrationItem(u"SOIL"));
}

// The "MeasurementDescription" step of an object path finds the system
// description while it is loaded, and none after it is freed.
TEST_F(DescriptionServicesTest, ObjectPathStepFindsTheSystemDescription) {
  auto configuration = TS_Stavix::CreateRoot<TSClass_SystemConfiguration>();
  auto step = TS_Stavix::CreateRoot<TSClass_StavixObjectPathItem>();
  LoadSystemMeasurementDescription(mestest::EmptySystemLibraryFolder());
  ASSERT_NE(GetSystemMeasurementDescription(), nullptr);
  EXPECT_EQ(configuration->ObjectPathFindItem(kClassIdMeasurementDescription, *step),
            GetSystemMeasurementDescription());
  EXPECT_EQ(step->PathItemState(), cpts_Successful);
  // Unit-system edits of the system library reach the loaded description only.
  EXPECT_TRUE(ModelServices().CopyMeasurementUnitSystem && ModelServices().RemoveMeasurementUnitSystem);
  // Loading installs the two unit-system hooks and freeing clears them, so they never point at a
  // description that is gone.
  FreeSystemMeasurementDescription();
  EXPECT_FALSE(ModelServices().CopyMeasurementUnitSystem || ModelServices().RemoveMeasurementUnitSystem);
  // A fresh path item is needed, because the first one already holds the successful state and
  // would hide a failed search.
  auto again = TS_Stavix::CreateRoot<TSClass_StavixObjectPathItem>();
  EXPECT_EQ(configuration->ObjectPathFindItem(kClassIdMeasurementDescription, *again), nullptr);
  EXPECT_NE(again->PathItemState(), cpts_Successful);
}

}  // namespace
