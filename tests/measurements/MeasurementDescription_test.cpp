/*
 * Builds small measurement descriptions in memory, writes them as INVDEF.SYS to a scratch folder,
 * loads them back and compares the descriptors that come out. Most cases turn on G78, a data type
 * that loading adds and saving leaves out, so a description in memory and its file differ on
 * purpose. Other cases patch or remove the file to provoke load errors, check lookups and
 * conditions, and exercise the process-wide system description. That one is shared state, so the
 * fixture frees it after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "DataTypeFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

namespace fs = std::filesystem;

// Keeps list order, so comparing the result with a literal vector checks order and duplicates as
// well as membership.
std::vector<String> Descriptors(const TSClass_MeasurementInvTypes& types) {
  std::vector<String> d;
  for (int i = 0; i < types.Count(); ++i) d.push_back(types.InvType(i)->Descriptor());
  return d;
}
std::vector<String> RootDescriptors(const TSClass_MeasurementDataTypes& types) {
  std::vector<String> d;
  for (int i = 0; i < types.Count(); ++i) d.push_back(types.DataType(i)->Descriptor());
  return d;
}

class MeasurementDescriptionTest : public DataTypeTest {
 protected:
  void SetUp() override {
    DataTypeTest::SetUp();
    AddMeasurementDescriptionClasses();
    // Process id plus test name keeps parallel runs and neighbouring tests out of each other's
    // INVDEF.SYS.
    folder = fs::temp_directory_path() /
             ("stavix-mesdesc-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Process ids get reused, so a folder left by a run that died could still hold an INVDEF.SYS,
    // which would spoil the missing-file checks.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // Also covers a test that a failed ASSERT left early with a description still registered. Most
    // tests register none, so the call has to work with nothing to free.
    FreeSystemMeasurementDescription();
    fs::remove_all(folder);
    DataTypeTest::TearDown();
  }
  // Appending an empty path component adds the trailing separator, so Folder() + u"INVDEF.SYS"
  // names a file inside the folder.
  String Folder() const { return FromUtf8((folder / "").string()); }
  static StavixPtr<TSClass_MeasurementDescription> Make() {
    return TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  }
  // Data types are listed by descriptor text only, so an inventory type can name W01 without the
  // description defining it, as several tests do. In the cases here, regType 3 is the value that
  // receives G78; 1, 2 and 7 do not.
  static TSClass_MeasurementInvType* AddInvType(TSClass_MeasurementDescription& d, const String& desc, uint32_t regType,
                                                std::initializer_list<const char16_t*> dataTypes) {
    TSClass_MeasurementInvType* t = d.GetInvTypes()->AddInvType();
    t->SetDescriptor(desc);
    t->SetOptions(regType);
    for (const char16_t* s : dataTypes) t->DataTypes()->AddString(s);
    return t;
  }
  // Saving changes d itself: inventory types left without a data type of their own are dropped
  // from it. Each call also overwrites the previous INVDEF.SYS.
  StavixPtr<TSClass_MeasurementDescription> SaveAndLoad(TSClass_MeasurementDescription& d) {
    d.DESCRIPTION_SaveToFolder(Folder());
    auto loaded = Make();
    loaded->DESCRIPTION_LoadFromFolder(Folder());
    return loaded;
  }
  fs::path folder;
};

// A file without data types: G78 is listed by the sample-register types only.
TEST_F(MeasurementDescriptionTest, FileWithoutDataTypesYieldsGrainSizeForSampleRegisters) {
  auto d = Make();
  AddInvType(*d, u"BOR", 1, {});
  AddInvType(*d, u"FIL", 2, {});
  AddInvType(*d, u"PRB", 3, {});
  AddInvType(*d, u"XXX", 7, {});
  // Written directly: the folder save would drop the empty inventory types.
  d->SaveStavixClassToFile(ToUtf8(Folder() + u"INVDEF.SYS"));
  auto loaded = Make();
  loaded->DESCRIPTION_LoadFromFolder(Folder());
  EXPECT_EQ(RootDescriptors(*loaded->GetDataTypes()), std::vector<String>{u"G78"});
  struct Case {
    const char16_t* invType;
    std::vector<String> dataTypes;
  } cases[] = {{u"BOR", {}}, {u"FIL", {}}, {u"PRB", {u"G78"}}, {u"XXX", {}}};
  for (const Case& c : cases) {
    TSClass_MeasurementInvType* t = loaded->GetInvTypes()->FindInvType(c.invType);
    ASSERT_NE(t, nullptr) << ToUtf8(c.invType);
    EXPECT_EQ(t->DataTypes()->GetItems(), c.dataTypes) << ToUtf8(c.invType);
  }
  TSClass_MeasurementDataType* g78 = loaded->DATATYPE_ROOT_FindDataType(u"G78");
  ASSERT_NE(g78, nullptr);
  // Bits 5, 6, 12 and 13 give 32 + 64 + 4096 + 8192 = 12384; the comparison is exact, so an extra
  // flag fails too.
  EXPECT_EQ(g78->Options(), (1u << 5) | (1u << 6) | (1u << 12) | (1u << 13));
  EXPECT_EQ(g78->DisplayNameCLDefault(), GetMessage(5434));
  TSClass_FieldDef* soil = g78->MESPARAM_DATTYPE_FindFieldDef(u"GRZSOIL");
  ASSERT_NE(soil, nullptr);
  EXPECT_EQ(soil->Field_Len(), 60);
}

// Load, save, load keeps everything except inventory types that list G78 only;
// the written file never holds G78.
TEST_F(MeasurementDescriptionTest, SaveLeavesOutGrainSizeAndIsStable) {
  auto d = Make();
  TSClass_MeasurementDataType* w01 = d->GetDataTypes()->AddDataType();
  w01->SetDescriptor(u"W01");
  w01->SetDisplayNameCLDefault(u"Water analysis");
  AddParameterGroup(*w01, u"W01", {u"PH", u"LF"});
  AddInvType(*d, u"PRB", 3, {u"W01"});
  AddInvType(*d, u"SMP", 3, {});
  AddInvType(*d, u"GWM", 1, {u"W01"});
  // PRB goes from W01 to W01, G78, while GWM keeps W01 alone because its register type is 1.
  d->DESCRIPTION_AddSystemDataTypes();  // SMP now lists only G78

  auto first = SaveAndLoad(*d);
  // After the save the saved description has G78 again.
  EXPECT_NE(d->DATATYPE_ROOT_FindDataType(u"G78"), nullptr);
  // SMP is gone from the saved object too, not just from the file, although G78 itself was put
  // back.
  EXPECT_EQ(Descriptors(*d->GetInvTypes()), (std::vector<String>{u"PRB", u"GWM"}));

  EXPECT_EQ(RootDescriptors(*first->GetDataTypes()), (std::vector<String>{u"W01", u"G78"}));
  EXPECT_EQ(Descriptors(*first->GetInvTypes()), (std::vector<String>{u"PRB", u"GWM"}));
  // The lower-case key shows that inventory types are found regardless of case, unlike data types.
  EXPECT_EQ(first->GetInvTypes()->FindInvType(u"prb")->DataTypes()->GetItems(),
            (std::vector<String>{u"W01", u"G78"}));
  EXPECT_EQ(first->GetInvTypes()->FindInvType(u"GWM")->DataTypes()->GetItems(), std::vector<String>{u"W01"});
  ASSERT_NE(first->DATATYPE_ROOT_FindDataType(u"W01"), nullptr);
  EXPECT_NE(first->DATATYPE_ROOT_FindDataType(u"W01")->MESPARAM_DATTYPE_FindFieldDef(u"LF"), nullptr);

  // The written files are equal (G78, with its fresh GUID, is in neither).
  auto fileBytes = [&] {
    std::ifstream in(folder / "INVDEF.SYS", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Has to be read before the second save, which replaces the file in the same folder.
  const std::string firstFile = fileBytes();
  {
    // The file as stored, without the system data types a load adds.
    TStavixStream s;
    s.LoadFromFile((folder / "INVDEF.SYS").string());
    auto raw = Make();
    // The qualified name bypasses virtual dispatch and runs the base class's load, so what is
    // checked is the bare file content.
    raw->TS_Stavix::LoadStavixClassFromStream(s);
    EXPECT_EQ(RootDescriptors(*raw->GetDataTypes()), std::vector<String>{u"W01"});
    EXPECT_EQ(raw->GetInvTypes()->FindInvType(u"PRB")->DataTypes()->GetItems(), std::vector<String>{u"W01"});
  }
  // first holds G78 from its load, so equal bytes prove that saving strips it again.
  auto second = SaveAndLoad(*first);
  EXPECT_EQ(fileBytes(), firstFile);
  EXPECT_EQ(RootDescriptors(*second->GetDataTypes()), (std::vector<String>{u"W01", u"G78"}));
}

TEST_F(MeasurementDescriptionTest, AddSystemDataTypesAddsGrainSizeOnce) {
  auto d = Make();
  AddInvType(*d, u"PRB", 3, {u"W01"});
  for (int i = 0; i < 3; ++i) d->DESCRIPTION_AddSystemDataTypes();
  // W01 is only a name in PRB's list and was never defined, so G78 is the sole root type, and
  // three calls still leave one entry.
  EXPECT_EQ(RootDescriptors(*d->GetDataTypes()), std::vector<String>{u"G78"});
  EXPECT_EQ(d->GetInvTypes()->InvType(0)->DataTypes()->GetItems(), (std::vector<String>{u"W01", u"G78"}));
  // Undoes both effects of adding: the root entry and the mention in PRB's list. W01 stays.
  d->DESCRIPTION_DeleteSystemDataTypes();
  EXPECT_EQ(d->GetDataTypes()->Count(), 0);
  EXPECT_EQ(d->GetInvTypes()->InvType(0)->DataTypes()->GetItems(), std::vector<String>{u"W01"});
}

// A current file is read alone, even with unreadable legacy side files beside it.
TEST_F(MeasurementDescriptionTest, CurrentFileIgnoresLegacySideFiles) {
  auto d = Make();
  d->GetDataTypes()->AddDataType()->SetDescriptor(u"W01");
  AddInvType(*d, u"PRB", 3, {u"W01"});
  d->DESCRIPTION_SaveToFolder(Folder());
  // Each temporary stream closes at the end of its statement, so both files are on disk before the
  // load.
  for (const char* name : {"DTOPTION.SDO", "COMPLIST.SYS"}) std::ofstream(folder / name) << "not a stream";
  auto loaded = Make();
  EXPECT_NO_THROW(loaded->DESCRIPTION_LoadFromFolder(Folder()));
  EXPECT_EQ(RootDescriptors(*loaded->GetDataTypes()), (std::vector<String>{u"W01", u"G78"}));
}

TEST_F(MeasurementDescriptionTest, UnreadableFilesFailWithTheirMessages) {
  auto d = Make();
  AddInvType(*d, u"PRB", 3, {u"W01"});
  d->DESCRIPTION_SaveToFolder(Folder());
  std::string bytes;
  {
    std::ifstream in(folder / "INVDEF.SYS", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Four bytes and the 15-character name precede the version, so the major number is at offset 19
  // and the minor at 20.
  const size_t versionAt = 4 + std::string("Stavix20-INVDEF").size();
  ASSERT_GT(bytes.size(), versionAt + 2);
  struct Case {
    const char* name;
    uint8_t major, minor;
    bool missing;
    const char16_t* contains;  // part of the error's lines
  } cases[] = {
      {"legacy 1.9", 1, 9, false, u"higher than 2.3"},
      {"newer 2.4", 2, 4, false, u"higher than 2.3"},
      {"missing file", 2, 3, true, u"does not exist"},
  };
  for (const Case& c : cases) {
    std::string patched = bytes;
    patched[versionAt] = char(c.major);
    patched[versionAt + 1] = char(c.minor);
    // Removing the file first matters for the missing case, which would otherwise load the one
    // written in the previous round.
    fs::remove(folder / "INVDEF.SYS");
    if (!c.missing) std::ofstream(folder / "INVDEF.SYS", std::ios::binary) << patched;
    auto loaded = Make();
    try {
      loaded->DESCRIPTION_LoadFromFolder(Folder());
      // Reached only if the load returned. The failure is non-fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EStavixError& e) {
      const String text = GetErrorText(e, false);
      EXPECT_NE(text.find(c.contains), String::npos) << c.name << ": " << ToUtf8(text);
    }
  }
}

TEST_F(MeasurementDescriptionTest, DataTypeConditionsAndLookups) {
  auto d = Make();
  TSClass_MeasurementDataType* w01 = d->GetDataTypes()->AddDataType();
  w01->SetDescriptor(u"W01");
  // W02 sits in a group below W01, which makes it visible to the complex lookup but not to the
  // root lookup.
  AddDataTypeGroup(*w01, u"Details", {u"W02"});
  d->DESCRIPTION_AddSystemDataTypes();
  // Conditions with other keys are ignored, and each DatType value must exist. Keys match in any
  // case but values do not: dattype=W02 with DATTYPE=G78 holds, while DatType=W01 with DatType=g78
  // fails on g78.
  struct Case {
    std::vector<String> conditions;
    bool holds;
  } cases[] = {
      {{}, true},
      {{u"ObjTyp=BOR", u"Other=1"}, true},
      {{u"DatType=W01"}, true},
      {{u"dattype=W02", u"DATTYPE=G78"}, true},
      {{u"DatType=W01", u"DatType=g78"}, false},
      {{u"DatType=X99"}, false},
  };
  for (const Case& c : cases) {
    auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
    for (const String& s : c.conditions) list->AddString(s);
    EXPECT_EQ(d->DESCRIPTION_CheckDataTypeConditions(*list), c.holds) << c.conditions.size();
  }
  EXPECT_EQ(d->DATATYPE_COMPLEX_FindDataType(u"g78"), nullptr);
  EXPECT_NE(d->DATATYPE_COMPLEX_FindDataType(u"W02"), nullptr);
  EXPECT_EQ(d->DATATYPE_ROOT_FindDataType(u"W02"), nullptr);
}

// Start-up: a missing file stops it (3692 under 1686) and registers nothing;
// a loaded description is the hook's answer.
TEST_F(MeasurementDescriptionTest, SystemDescriptionIsRegistered) {
  try {
    // The folder is still empty here, so the load has to throw.
    LoadSystemMeasurementDescription(Folder());
    ADD_FAILURE() << "a missing description loaded";
  } catch (const EStavixError& e) {
    const std::string text = ToUtf8(GetErrorText(e, false));
    EXPECT_NE(text.find("Unable to open file"), std::string::npos) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
    EXPECT_NE(text.find("INVDEF.SYS"), std::string::npos) << text;
  }
  EXPECT_EQ(GetSystemMeasurementDescription(), nullptr);
  EXPECT_EQ(SystemMeasurementDescription(), nullptr);

  auto d = Make();
  d->GetDataTypes()->AddDataType()->SetDescriptor(u"W01");
  AddInvType(*d, u"PRB", 3, {u"W01"});
  d->DESCRIPTION_SaveToFolder(Folder());
  LoadSystemMeasurementDescription(Folder());
  ASSERT_NE(SystemMeasurementDescription(), nullptr);
  EXPECT_EQ(SystemMeasurementDescription(), GetSystemMeasurementDescription());
  EXPECT_EQ(GetSystemMeasurementDescription()->GetDescriptionType(), TMESDescriptionType::mesdest_System);
  // The saved file holds no G78, so finding it shows that the system load adds it as well.
  EXPECT_NE(SystemMeasurementDescription()->DATATYPE_COMPLEX_FindDataType(u"G78"), nullptr);
  // TearDown frees once more, so a repeated call must be harmless.
  FreeSystemMeasurementDescription();
  EXPECT_EQ(SystemMeasurementDescription(), nullptr);
}

}  // namespace
