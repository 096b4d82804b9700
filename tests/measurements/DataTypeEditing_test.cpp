/*
 * Checks the parts of a measurement data type that the editors use: the identity columns of the
 * grid, the text form of a default record, measurement programs with their export and import, and
 * the parameter trees offered for formulas. Record values are addressed by position, with the
 * identity columns in front and the first parameter at 8. The fixtures build on each other: one
 * supplies the data type W01 with three parameters and an empty record, the next adds a temporary
 * directory for program files. Several tests change global hooks or settings and set them back at
 * their end, so that later tests start without them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/EXT_REG.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_MesEdit_DatTypOptions.h"
#include "measurements/TS_Plausibilities.h"
#include "objects/TS_StavixObjectServices.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_TableStructure.h"
#include "DataTypeFixture.h"

using namespace stavix;
using namespace stavix::test;
namespace fs = std::filesystem;

namespace {

using DT = TSClass_MeasurementDataType;

const fs::path kDataDir = fs::path(STAVIX_TEST_DATA).parent_path() / "measurements" / "data";

// Turns bit numbers into a mask: {0, 2} gives 1 | 4 = 5. A number has to lie between 0 and 31, as
// a wider shift of a 32-bit value is undefined.
uint32_t Bits(std::initializer_list<int> bits) {
  uint32_t v = 0;
  for (int b : bits) v |= 1u << b;
  return v;
}

std::vector<uint32_t> IDs(const TSClass_IDList& list) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.GetID(i));
  return ids;
}

// Binary mode keeps carriage returns and bytes above 127 as they are, which the golden files need.
// A file that cannot be opened gives an empty string and no error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------- editing columns

TEST_F(DataTypeTest, FixedColumnAndIdentityColumnsFollowTheOptions) {
  struct Case {
    std::vector<int> bits;
    const char16_t* descriptor;
    // Position of the last identity column that stays in view: 5 is SMPTIME, 4 SMPDATE and 3
    // SMPNAME. With a time stamp the date column holds the time too, so it ends at 4. Without
    // name, date and time it is -1.
    int fixedCol;
    std::vector<uint32_t> gridIDs;  // from (8, 9) with INVID shown
    // INVID, INVTYPE, SMPID, PARSMPID and STAVIXGUID are never among them; P1, at position 8,
    // always is. The time stamp option leaves SMPTIME in this list although the grid drops it.
    std::vector<uint32_t> subFields;  // positions of the structure INVID .. STAVIXGUID, P1
  } cases[] = {
      {{}, u"W01", 5, {0, 3, 4, 5, 8, 9}, {3, 4, 5, 8}},
      {{DT::kUseTimeStamp}, u"W01", 4, {0, 3, 4, 8, 9}, {3, 4, 5, 8}},
      // Without date and time, but the time bit is clear: the time still counts.
      {{DT::kWithoutDateTime}, u"W01", 5, {0, 3, 8, 9}, {3, 8}},
      {{DT::kWithoutDateTime, DT::kWithoutTime}, u"W01", 3, {0, 3, 8, 9}, {3, 8}},
      {{DT::kWithoutTime}, u"W01", 4, {0, 3, 4, 8, 9}, {3, 4, 8}},
      {{DT::kWithoutDateTime, DT::kWithoutName, DT::kWithoutTime}, u"W01", -1, {0, 8, 9}, {8}},
      // A geotechnical data type never shows the sample name.
      {{}, u"L01", 5, {0, 4, 5, 8, 9}, {4, 5, 8}},
  };
  auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  for (const char16_t* n : {u"INVID", u"INVTYPE", u"SMPID", u"SMPNAME", u"SMPDATE", u"SMPTIME", u"PARSMPID",
                            u"STAVIXGUID", u"P1"})
    structure->FieldDefs()->AddField(n, u"C", 10, 0);
  for (const Case& c : cases) {
    auto dt = TS_Stavix::CreateRoot<DT>();
    dt->SetDescriptor(c.descriptor);
    uint32_t options = 0;
    // Same mask as Bits makes, built here from the vector of the case.
    for (int b : c.bits) options |= 1u << b;
    dt->SetOptions(options);
    SCOPED_TRACE(ToUtf8(c.descriptor) + " options " + std::to_string(options));
    EXPECT_EQ(dt->EDIT_GetFixedCol(), c.fixedCol);
    auto grid = TS_Stavix::CreateRoot<TSClass_IDList>();
    // The two parameters are in the list beforehand, so the expected order shows that the identity
    // columns are put in front of them.
    grid->AddID(8);
    grid->AddID(9);
    dt->EDIT_CheckAddIdentFields(*grid, true);
    EXPECT_EQ(IDs(*grid), c.gridIDs);
    auto sub = TS_Stavix::CreateRoot<TSClass_IDList>();
    dt->EDIT_PrepareSubDataTypeFields(*structure, *sub);
    EXPECT_EQ(IDs(*sub), c.subFields);
  }
  auto dt = TS_Stavix::CreateRoot<DT>();
  auto grid = TS_Stavix::CreateRoot<TSClass_IDList>();
  // Without INVID the list starts at the sample name, and an empty list is filled as well.
  dt->EDIT_CheckAddIdentFields(*grid, false);
  EXPECT_EQ(IDs(*grid), (std::vector<uint32_t>{3, 4, 5}));
}

TEST_F(DataTypeTest, INVIDColumnBindsTheMeasurementPointDictionary) {
  auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  for (const char16_t* n : {u"INVID", u"INVTYPE", u"SMPID", u"SMPNAME", u"SMPDATE", u"SMPTIME"})
    structure->FieldDefs()->AddField(n, u"C", 16, 0);
  TSClass_FieldDefs* defs = structure->FieldDefs();
  auto dt = TS_Stavix::CreateRoot<DT>();

  // No registration in this test: the dictionary counts as not unique-coded.
  dt->EDIT_PrepareINVIDField(*structure, u"MESPOINTS", false);
  TSClass_FieldDef* invid = defs->Field(0);
  EXPECT_EQ(invid->Field_Dic(), u"MESPOINTS");
  EXPECT_TRUE(invid->IsRequired());
  EXPECT_TRUE(invid->DictionaryCodeToDB());
  EXPECT_TRUE(invid->DictionaryDropDown());
  EXPECT_FALSE(invid->DictionaryEditLongText());
  EXPECT_FALSE(invid->IsReadOnly());
  EXPECT_FALSE(invid->IsLastFixedCol());
  EXPECT_TRUE(defs->Field(5)->IsLastFixedCol());  // SMPTIME, the data type's fixed column

  // The call sets the flag on one column and does not take it from another, so the flags are
  // cleared between the steps. Otherwise the mark on SMPTIME would still be there.
  defs->RemoveFixedColFlags();
  dt->SetOptions(Bits({DT::kWithoutDateTime, DT::kWithoutName, DT::kWithoutTime}));
  dt->EDIT_PrepareINVIDField(*structure, u"MESPOINTS", false);
  // With name, date and time switched off the fixed column is -1, and INVID itself takes the mark.
  EXPECT_TRUE(invid->IsLastFixedCol());

  defs->RemoveFixedColFlags();
  dt->SetOptions(0);
  // The last argument makes the column read-only. The mark then goes to INVID although the options
  // alone would put it on SMPTIME.
  dt->EDIT_PrepareINVIDField(*structure, u"MESPOINTS", true);
  EXPECT_TRUE(invid->IsReadOnly());
  EXPECT_TRUE(invid->IsLastFixedCol());
  EXPECT_FALSE(defs->Field(5)->IsLastFixedCol());

  // A fixed column beyond the structure marks nothing; a structure without INVID is left alone.
  auto small = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  small->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  dt->EDIT_PrepareINVIDField(*small, u"MESPOINTS", false);
  EXPECT_FALSE(small->FieldDefs()->Field(0)->IsLastFixedCol());
  auto none = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  none->FieldDefs()->AddField(u"SMPNAME", u"C", 16, 0);
  dt->EDIT_PrepareINVIDField(*none, u"MESPOINTS", false);
  EXPECT_EQ(none->FieldDefs()->Field(0)->Field_Dic(), u"");
}

TEST_F(DataTypeTest, INVIDColumnFollowsTheDictionaryCodes) {
  // Static so that the lambda without captures can read it. It has to point to the registration
  // while the global hook is in use.
  static TSClass_DictionaryRegistration* current = nullptr;
  auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  current = registration.get();
  SetGlobalDictionaryRegistration([] { return current; });
  // Codes with distinct norm texts count as unique-coded; a repeated norm text does not.
  const std::vector<String> unique{u"P1\tWell one\tW1", u"P2\tWell number two\tW2"};
  // Both entries share the norm text W1, so a norm text no longer leads back to a single code.
  const std::vector<String> repeated{u"P1\tWell one\tW1", u"P2\tWell two\tW1"};
  registration->CreateInMemDic(u"UNIQUE", u"Points", 1, &unique);
  registration->CreateInMemDic(u"REPEATED", u"Points", 1, &repeated);
  struct Case {
    const char16_t* dictionary;
    bool dropDown, oneCodeOnly, recode;
    // Longest long text plus 3. "Well number two" has 15 characters and gives 18, "Well one" has 8
    // and gives 11. A dictionary that is not found gives no format.
    const char16_t* format;
  } cases[] = {
      {u"UNIQUE", false, true, true, u"18"},  // longest long text 15, plus 3
      {u"REPEATED", true, false, false, u"11"},
      {u"MISSING", true, false, false, u""},
  };
  auto dt = TS_Stavix::CreateRoot<DT>();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dictionary));
    auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    TSClass_FieldDef* invid = structure->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
    dt->EDIT_PrepareINVIDField(*structure, c.dictionary, false);
    EXPECT_EQ(invid->Field_Dic(), c.dictionary);
    EXPECT_EQ(invid->DictionaryDropDown(), c.dropDown);
    EXPECT_EQ(invid->DictionaryOneCodeOnly(), c.oneCodeOnly);
    EXPECT_EQ(invid->DictionaryRecodeDefaultText(), c.recode);
    EXPECT_EQ(invid->Field_Fmt(), c.format);
    EXPECT_TRUE(invid->IsRequired());
  }
  // The shared dictionary stays as loaded.
  EXPECT_EQ(registration->GetDictionaryByDescriptor(u"UNIQUE")->GetDescription()->DisplayName(), u"Points");
  // The hook goes first and the pointer after it, both before the registration is destroyed at the
  // end of the test.
  SetGlobalDictionaryRegistration(nullptr);
  current = nullptr;
}

// ---------------------------------------------------------------- record values

// W01 with ION (CA numeric in mg/l, NOTE text) and MET (ZN numeric, default "0.5").
class RecordEditingTest : public DataTypeTest {
 protected:
  // The parameters take positions 8, 9 and 10 in the order of the groups: CA, NOTE, ZN. ZN gets
  // the short length 6 because a later test relies on its sensitivity being cut there.
  void SetUp() override {
    DataTypeTest::SetUp();
    dt = TS_Stavix::CreateRoot<DT>();
    dt->SetDescriptor(u"W01");
    AddParameterGroup(*dt, u"ION", {u"CA", u"NOTE"});
    AddParameterGroup(*dt, u"MET", {u"ZN"});
    Param(u"CA")->SetField_Unit(u"mg/l");
    Param(u"NOTE")->SetField_Type(u"C");
    Param(u"NOTE")->SetField_Len(20);
    Param(u"ZN")->SetField_Unit(u"µg/l");
    Param(u"ZN")->SetField_Len(6);
    record = TS_Stavix::CreateRoot<TSClass_Record>();
  }
  TSClass_FieldDef* Param(StringView name) { return dt->MESPARAM_DATTYPE_FindFieldDef(name); }
  // Adding the time to the day is right for dates from 30.12.1899 on. For earlier, negative days
  // the time has to be subtracted, so the test of such a date passes its value directly. An
  // invalid date or time counts as 0 here.
  static double Stamp(int y, int mo, int d, int h, int mi, int s) {
    double date = 0, time = 0;
    Ext_Str::TryEncodeDate(y, mo, d, date);
    Ext_Str::TryEncodeTime(h, mi, s, 0, time);
    return date + time;
  }
  StavixPtr<DT> dt;
  StavixPtr<TSClass_Record> record;
};

TEST_F(RecordEditingTest, DefaultRecordTextMatchesTheGoldenFile) {
  record->SetValue(3, u"Brunnen Süd");
  dt->EDIT_SetRecordTimeStamp(*record, Stamp(2024, 3, 7, 9, 5, 42));
  record->SetValue(8, u"12.5");
  // The extension beside the value carries sensitivity and method. CA gets both, NOTE a
  // sensitivity that the text leaves out, and ZN none, so the golden file covers the different
  // forms.
  record->GetValueExtWrite(8)->SetMesSensib(u"0.1");
  record->GetValueExtWrite(8)->SetMesMethod(17);
  record->SetValue(9, u"a=b");
  record->GetValueExtWrite(9)->SetMesSensib(u"ignored for text");
  record->SetValue(10, u"-0.01");
  // Position 11 lies behind the last parameter and must not produce a line.
  record->SetValue(11, u"no parameter at this index");
  // The function appends to what it is given. If it cleared the list, the erase below would remove
  // a line of the real text and the comparison would fail.
  std::vector<String> lines{u"kept"};
  dt->EDIT_GetDefaultRecordText(*record, lines);
  lines.erase(lines.begin());
  String text;
  // The golden file ends every line with carriage return and line feed, the last one included.
  for (const String& line : lines) text += line + u"\r\n";
  EXPECT_EQ(ToUtf8(text), ReadBytes(kDataDir / "mesdefaults.txt"));
}

TEST_F(RecordEditingTest, DefaultRecordTextRoundTripLosesSecondsAndTextAfterEquals) {
  for (bool useTimeStamp : {false, true}) {
    SCOPED_TRACE(useTimeStamp ? "time stamp" : "date and time");
    dt->SetOptions(useTimeStamp ? Bits({DT::kUseTimeStamp}) : 0);
    auto source = TS_Stavix::CreateRoot<TSClass_Record>();
    source->SetValue(3, u"P=1 deep");
    // The 30 seconds are there to get lost: the text has hours and minutes, so 23:59:30 comes back
    // as 23:59:00.
    dt->EDIT_SetRecordTimeStamp(*source, Stamp(2023, 12, 31, 23, 59, 30));
    source->SetValue(8, u"12.5");
    source->GetValueExtWrite(8)->SetMesSensib(u"0.1");
    source->GetValueExtWrite(8)->SetMesMethod(17);
    // In a parameter line the equals sign separates the parts, so "a=b" is read back as the value
    // "a". The name line is not split further and keeps "P=1 deep".
    source->SetValue(9, u"a=b");
    source->SetValue(10, u"0.02");
    std::vector<String> lines;
    dt->EDIT_GetDefaultRecordText(*source, lines);

    auto back = TS_Stavix::CreateRoot<TSClass_Record>();
    back->SetValue(10, u"9.99");  // replaced by the text's value
    dt->EDIT_SetDefaultRecordText(*back, lines);
    EXPECT_EQ(back->GetValue(3), u"P=1 deep");  // the name is read whole
    // Reading with both columns works for either option, since with a time stamp column 5 is empty
    // and column 4 holds day and time.
    EXPECT_DOUBLE_EQ(back->GetValueTimeStamp(4, 5), Stamp(2023, 12, 31, 23, 59, 0));
    EXPECT_EQ(back->GetValue(8), u"12.5");
    ASSERT_NE(back->GetValueExtRead(8), nullptr);
    EXPECT_EQ(back->GetValueExtRead(8)->MesSensib(), u"0.1");
    EXPECT_EQ(back->GetValueExtRead(8)->MesMethod(), 17);
    EXPECT_EQ(back->GetValue(9), u"a");
    EXPECT_EQ(back->GetValue(10), u"0.02");
    // Reading the text marks the record as changed, unlike a text that is refused.
    EXPECT_EQ(back->RecordState(), TRecordState::trst_update);
    if (useTimeStamp) { EXPECT_EQ(back->GetValue(5), u""); }
  }
}

// Before 30.12.1899 the time of day lies below the day's value: 29.12.1899
// 06:00 is -1.25, and the text round trip keeps both the day and the time.
TEST_F(RecordEditingTest, DefaultRecordTextRoundTripKeepsADateBefore1900) {
  for (bool useTimeStamp : {false, true}) {
    SCOPED_TRACE(useTimeStamp ? "time stamp" : "date and time");
    dt->SetOptions(useTimeStamp ? Bits({DT::kUseTimeStamp}) : 0);
    auto source = TS_Stavix::CreateRoot<TSClass_Record>();
    // Day -1 is 29.12.1899, and 06:00 is a quarter of a day that counts away from zero: -1 - 0.25
    // = -1.25. Plain addition would give -0.75 instead.
    dt->EDIT_SetRecordTimeStamp(*source, -1.25);
    std::vector<String> lines;
    dt->EDIT_GetDefaultRecordText(*source, lines);
    // Guards the two indexed lines that follow; with fewer lines the test stops here.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], u"SMPDATE=29.12.1899");
    EXPECT_EQ(lines[4], u"SMPTIME=06:00");
    // The second pass reads the text that was written from the first record read back, so an error
    // in either direction that builds up would show.
    for (int pass = 0; pass < 2; ++pass) {
      auto back = TS_Stavix::CreateRoot<TSClass_Record>();
      dt->EDIT_SetDefaultRecordText(*back, lines);
      const double stamp = useTimeStamp ? back->GetValueTimeStamp(4) : back->GetValueTimeStamp(4, 5);
      EXPECT_DOUBLE_EQ(stamp, -1.25) << "pass " << pass;
      lines.clear();
      dt->EDIT_GetDefaultRecordText(*back, lines);
    }
  }
}

// The editor options take the default record of the settings only for the
// record default 1.
TEST_F(RecordEditingTest, EditorOptionsReadTheDefaultRecordOfTheSettings) {
  AddMeasurementSystemLibraryClasses();
  // The process number in the name keeps test processes running side by side from sharing one
  // settings file.
  const std::filesystem::path settings =
      std::filesystem::path(::testing::TempDir()) / ("mesedit-" + std::to_string(::getpid()) + ".ini");
  SetSettingsFileName(settings.string());
  const String key = u"ChildWindows\\MesEdit";
  // The default text is stored once for both passes. With 2 as the record default it is still
  // there, so the empty values come from the choice and not from a missing text.
  WriteRegString(key, u"W01", u"DefaultValues", u"[MESDEFAULTS]\r\n[W01]\r\nCA=2.5\r\nZN=3");
  for (int32_t defaults : {1, 2}) {
    SCOPED_TRACE(defaults);
    WriteRegInteger(key, u"W01", u"Defaults", defaults);
    auto options = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
    // Fills the options for this data type from the section W01, which is named by its descriptor,
    // and reads the default values 2.5 for CA and 3 for ZN into positions 8 and 10.
    options->ReadFromRegistry(*dt);
    EXPECT_EQ(options->RecordDefault(), defaults);
    EXPECT_EQ(options->DataDefaults->GetValue(8), defaults == 1 ? u"2.5" : u"");
    EXPECT_EQ(options->DataDefaults->GetValue(10), defaults == 1 ? u"3" : u"");
  }
  // The settings stop using the file before it is deleted.
  SetSettingsFileName(std::string());
  std::filesystem::remove(settings);
}

TEST_F(RecordEditingTest, ReadingADefaultTextCutsAndChecksItsParts) {
  struct Case {
    const char16_t* line;
    const char16_t* value;
    const char16_t* sensib;
    // The parts of a line are name, value, unit, sensitivity and method. "0.0012345" cut to six
    // characters is "0.0012", and "123456" cut to five is 12345. A method that is no integer
    // counts as 0 and does not spoil the other parts.
    int32_t method;
  } cases[] = {
      {u"ZN=3=µg/l=0.0012345=42", u"3", u"0.0012", 42},  // sensitivity cut to the field length 6
      {u"ZN=3=µg/l=0.1=123456", u"3", u"0.1", 12345},    // method cut to five characters
      {u"ZN=3=µg/l=0.1=x1", u"3", u"0.1", 0},            // not an integer: no method
      {u"zn=4", u"4", u"", 0},                           // names are found ignoring case
      {u"ZN=", u"", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    auto r = TS_Stavix::CreateRoot<TSClass_Record>();
    // Empty date and time lines are allowed and give no time stamp. XX, which the data type does
    // not have, is passed over without an error.
    dt->EDIT_SetDefaultRecordText(*r, {u"[MESDEFAULTS]", u"[W01]", u"SMPDATE=", u"SMPTIME=", c.line, u"XX=1",
                                       u"SMPID=5", u"INVID=ABCDEF0001PRB001"});
    EXPECT_EQ(r->GetValue(10), c.value);
    // A line without sensitivity and method may leave the value without an extension, so a null
    // pointer is read as an empty sensitivity and method 0.
    const TMEMClass_MesValueExtension* ext = r->GetValueExtRead(10);
    EXPECT_EQ(ext ? ext->MesSensib() : String(), c.sensib);
    EXPECT_EQ(ext ? ext->MesMethod() : 0, c.method);
    EXPECT_EQ(r->GetValue(2), u"");  // identity lines are skipped
    EXPECT_EQ(r->GetValue(0), u"");
    EXPECT_EQ(r->GetValue(4), u"");  // time stamp 0
  }
  // A line without "=" names no field: the record keeps its value.
  {
    auto kept = TS_Stavix::CreateRoot<TSClass_Record>();
    kept->SetValue(8, u"1");
    dt->EDIT_SetDefaultRecordText(*kept, {u"[MESDEFAULTS]", u"CA"});
    EXPECT_EQ(kept->GetValue(8), u"1");
  }
  // An unreadable date is refused before the record changes.
  auto r = TS_Stavix::CreateRoot<TSClass_Record>();
  r->SetValue(8, u"1");
  // February has no 31st day. The line of CA comes after it and must not be applied, nor the name
  // in front of it, so dates and times are checked before any value is written.
  EXPECT_THROW(dt->EDIT_SetDefaultRecordText(*r, {u"SMPNAME=x", u"SMPDATE=31.02.2024", u"CA=2"}), EConvertError);
  EXPECT_THROW(dt->EDIT_SetDefaultRecordText(*r, {u"SMPTIME=25:00", u"CA=2"}), EConvertError);
  EXPECT_EQ(r->GetValue(8), u"1");
  // The state still says that the record was read, so a refused text does not make it count as
  // changed.
  EXPECT_EQ(r->RecordState(), TRecordState::trst_read);
}

TEST_F(RecordEditingTest, RecordDefaultsKeepLastValueParameters) {
  Param(u"CA")->SetField_Def(u"7");
  // The flag makes the parameter carry on with the last value entered, so setting the defaults
  // leaves NOTE alone.
  Param(u"NOTE")->SetMesParamLastValueDefault(true);
  // An empty default is a default too: ZN loses its 3 and does not keep the old value.
  Param(u"ZN")->SetField_Def(u"");
  record->SetValue(8, u"1");
  record->SetValue(9, u"last");
  record->SetValue(10, u"3");
  dt->EDIT_SetRecordDefaults(*record);
  EXPECT_EQ(record->GetValue(8), u"7");
  EXPECT_EQ(record->GetValue(9), u"last");
  EXPECT_EQ(record->GetValue(10), u"");

  dt->EDIT_SetRecordTimeStamp(*record, Stamp(2024, 1, 2, 3, 4, 5));
  // Without the time stamp option the value is split into day and time, and the 5 seconds are
  // dropped. With the option, column 4 takes it whole, seconds included, and column 5 stays empty.
  EXPECT_EQ(record->GetValue(4), u"02.01.2024");
  EXPECT_EQ(record->GetValue(5), u"03:04");
  dt->SetOptions(Bits({DT::kUseTimeStamp}));
  auto other = TS_Stavix::CreateRoot<TSClass_Record>();
  dt->EDIT_SetRecordTimeStamp(*other, Stamp(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(other->GetValue(4), u"02.01.2024 03:04:05");
  EXPECT_EQ(other->GetValue(5), u"");
}

// ---------------------------------------------------------------- measurement programs

class MesProgramsTest : public RecordEditingTest {
 protected:
  // The directory name carries the process number, so test processes running at the same time do
  // not delete each other's files.
  void SetUp() override {
    RecordEditingTest::SetUp();
    dir = fs::temp_directory_path() / ("stavix_mesprog_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    RecordEditingTest::TearDown();
  }
  // The program is created inside the data type's collection, so the pointer returned is valid
  // only as long as that collection holds it. Names are not checked for duplicates here.
  TSClass_MesProgram* Add(const String& name, std::initializer_list<const char16_t*> fields, bool standard = false) {
    auto* p = static_cast<TSClass_MesProgram*>(
        dt->MesPrograms()->AddClassToCollection(TSClass_MesProgram::StaticClassInfo()));
    p->SetName(name);
    p->SetStandard(standard);
    for (const char16_t* f : fields) p->FieldList()->AddString(f);
    return p;
  }
  std::vector<String> Names() const {
    std::vector<String> names;
    dt->MESPROGRAMS_GetList(names);
    return names;
  }
  String File(const std::string& name, const std::string& bytes) const {
    // Binary mode writes the bytes of the case unchanged. The stream is a temporary and closes at
    // the end of this statement, so the content is on disk when the path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return FromUtf8((dir / name).string());
  }
  fs::path dir;
};

TEST_F(MesProgramsTest, LookupsAndFieldDefinitions) {
  EXPECT_EQ(dt->MESPROGRAM_GetStandard(), nullptr);
  // The fields are one parameter, one unknown name, one identity column and one name in lower
  // case. The unknown one is skipped, "ca" finds CA, and the order of the list is kept.
  Add(u"Metals", {u"ZN", u"XX", u"SMPDATE", u"ca"});
  TSClass_MesProgram* ions = Add(u"Ions", {u"CA"}, true);
  EXPECT_EQ(dt->MESPROGRAM_Get(u"Ions"), ions);
  EXPECT_EQ(dt->MESPROGRAM_Get(u"ions"), nullptr);  // names compare exactly
  EXPECT_EQ(dt->MESPROGRAM_GetStandard(), ions);
  EXPECT_EQ(Names(), (std::vector<String>{u"Metals", u"Ions"}));  // collection order

  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dt->MESPROGRAMS_GetFieldDefs(u"Metals", *defs);
  ASSERT_EQ(defs->Count(), 3);  // XX is skipped
  EXPECT_EQ(defs->Field(0)->Field_Name(), u"ZN");
  EXPECT_EQ(defs->Field(1)->Field_Name(), u"SMPDATE");
  EXPECT_EQ(defs->Field(2)->Field_Name(), u"CA");
  // The definitions handed out are copies, so changing them does not touch the data type's own
  // parameter.
  EXPECT_NE(defs->Field(0), Param(u"ZN"));
  // An unknown program name neither raises an error nor clears the list passed in.
  dt->MESPROGRAMS_GetFieldDefs(u"None", *defs);
  EXPECT_EQ(defs->Count(), 3);

  // The programs are real objects of the data type's stream.
  auto copy = TS_Stavix::CreateRoot<DT>();
  copy->LoadFromClassXMLString(dt->SaveToClassXMLString());
  ASSERT_NE(copy->MESPROGRAM_GetStandard(), nullptr);
  EXPECT_EQ(copy->MESPROGRAM_GetStandard()->Name(), u"Ions");
  // The stored list still has its four entries. XX is left out when definitions are asked for, and
  // stays in the program.
  EXPECT_EQ(copy->MESPROGRAM_Get(u"Metals")->FieldList()->LineCount(), 4);
}

TEST_F(MesProgramsTest, ExportMatchesTheGoldenFileAndImportsBack) {
  Add(u"Ionen Süd", {u"CA", u"NOTE"}, true);
  Add(u"Metals", {u"ZN"});
  Add(u"Empty", {});
  const String file = FromUtf8((dir / "programs.txt").string());
  dt->MESPROGRAMS_Export(file);
  // Compared byte by byte, so line ends and the encoding of the umlaut count as well.
  EXPECT_EQ(ReadBytes(dir / "programs.txt"), ReadBytes(kDataDir / "fieldlists_export.txt"));

  auto other = TS_Stavix::CreateRoot<DT>();
  other->MESPROGRAMS_Import(file);
  // Comparing the export lines covers names, fields and their order in one step for the imported
  // programs.
  EXPECT_EQ(other->MESPROGRAMS_ExportLines(), dt->MESPROGRAMS_ExportLines());
  // Importing again numbers the names.
  other->MESPROGRAMS_Import(file);
  std::vector<String> names;
  other->MESPROGRAMS_GetList(names);
  EXPECT_EQ(names, (std::vector<String>{u"Ionen Süd", u"Metals", u"Empty", u"Ionen Süd (2)", u"Metals (2)",
                                        u"Empty (2)"}));

  // An export that cannot write raises and leaves no file.
  const String unwritable = FromUtf8((dir / "no-such-folder" / "out.txt").string());
  EXPECT_ANY_THROW(dt->MESPROGRAMS_Export(unwritable));
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

TEST_F(MesProgramsTest, ImportReadsNamesAndEncodings) {
  struct Case {
    // In "[old] [Metals]" the last bracket part is the name. The blanks around " CA " stay part of
    // the field. The first line has to be exactly [FIELDLISTS], so a trailing blank or lower case
    // makes the import do nothing.
    std::string bytes;
    std::vector<String> names;
    std::vector<String> firstFields;
  } cases[] = {
      {"[FIELDLISTS]\r\n[old] [Metals]\r\nZN\r\n CA \r\n", {u"Metals"}, {u"ZN", u" CA "}},
      // Windows-1252 and UTF-8 with a byte-order mark.
      {"[FIELDLISTS]\n[S\xFC\x64]\nCA\n", {u"Süd"}, {u"CA"}},
      {"\xEF\xBB\xBF[FIELDLISTS]\r\n[\xD0\x92\xD0\xBE\xD0\xB4\xD0\xB0]\r\nCA\r\n", {u"Вода"}, {u"CA"}},
      // Not a program file: nothing is added and nothing raised.
      {"[FIELDLISTS] \r\n[A]\r\nCA\r\n", {}, {}},
      {"[fieldlists]\r\n[A]\r\nCA\r\n", {}, {}},
      {"", {}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto fresh = TS_Stavix::CreateRoot<DT>();
    // The running number gives each case a file of its own.
    fresh->MESPROGRAMS_Import(File("case" + std::to_string(n++) + ".txt", c.bytes));
    std::vector<String> names;
    fresh->MESPROGRAMS_GetList(names);
    EXPECT_EQ(names, c.names);
    // The cases that add nothing have no first program to look up.
    if (!names.empty()) {
      std::vector<String> fields;
      fresh->MESPROGRAM_Get(names[0])->GetFields(fields);
      EXPECT_EQ(fields, c.firstFields);
    }
  }
}

TEST_F(MesProgramsTest, ImportErrorsAreReportedWithTheFileName) {
  Add(u"Metals", {u"ZN"});
  // A field stands before any name line, which is the error. The section after it is well formed
  // and must not be added either.
  const String bad = File("bad.txt", "[FIELDLISTS]\r\nCA\r\n[Later]\r\nZN\r\n");
  const String late = File("late.txt", "[FIELDLISTS]\r\n[Metals]\r\nZN\r\n");
  const String missing = FromUtf8((dir / "missing.txt").string());
  for (const String& file : {bad, missing}) {
    SCOPED_TRACE(ToUtf8(file));
    try {
      dt->MESPROGRAMS_Import(file);
      // Reached when the import returns normally. Without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      std::vector<String> lines;
      GetErrorList(e, lines);
      // The list needs at least two entries: the cause in front and, at the end, message 1044 with
      // the file name. For the malformed file the cause is message 7255.
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines.back(), GetMessageFmt(1044, {file}));
      if (file == bad) { EXPECT_EQ(lines.front(), GetMessage(7255)); }
    }
  }
  // Neither failed import has added a program. The import after it works as usual and numbers the
  // name that is already taken.
  EXPECT_EQ(Names(), std::vector<String>{u"Metals"});
  dt->MESPROGRAMS_Import(late);
  EXPECT_EQ(Names(), (std::vector<String>{u"Metals", u"Metals (2)"}));
}

// ---------------------------------------------------------------- parameter trees

TEST_F(DataTypeTest, ParameterTreesOfTheDataTypeAndOfItsFormulas) {
  auto description = DataTypeDescription::Make(TMESDescriptionType::mesdest_System);
  MeasurementDescriptionHooks().SystemDescription = [&] {
    return static_cast<IMeasurementDescription*>(description.get());
  };
  TSClass_MeasurementDataType* w01 = description->AddRoot(u"W01");
  w01->SetDisplayNameCLDefault(u"Water");
  // MET is added before ION, but the trees show Ions first, so the groups come out sorted and not
  // in the order they were added.
  AddParameterGroup(*w01, u"MET", {u"ZN"})->SetDisplayNameCLDefault(u"Metals");
  AddParameterGroup(*w01, u"ION", {u"CA"})->SetDisplayNameCLDefault(u"Ions");
  // The CAS number in the properties follows the bar in the data type's own tree. ZN has none, so
  // nothing stands behind its bar. The formula tree writes the data type's descriptor before the
  // name instead.
  w01->MESPARAM_DATTYPE_FindFieldDef(u"CA")->SetField_Prp(u"CAS=7440-70-2");
  auto* sub = AddDataTypeGroup(*w01, u"Details", {u"W1A"})->MeasurementDataTypes()->DataType(0);
  sub->SetDisplayNameCLDefault(u"Detail");
  AddParameterGroup(*sub, u"DET", {u"D1"})->SetDisplayNameCLDefault(u"Detail values");
  TSClass_MeasurementDataType* w02 = description->AddRoot(u"W02");
  w02->SetDisplayNameCLDefault(u"Soil");
  AddParameterGroup(*w02, u"S", {u"S1"})->SetDisplayNameCLDefault(u"Soil values");
  description->AddRoot(u"W03")->SetDisplayNameCLDefault(u"Air");
  // W09 does not exist in the description and is passed over without an error. W03 is in PRB
  // alone, which does not hold W01, so Air is missing from the formula tree.
  description->AddInvType(u"GWM", 1, {u"W02", u"W01", u"W09"});
  description->AddInvType(u"PRB", 3, {u"W03"});

  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // The stale text shows that the hint is cleared even when there is nothing to say.
  String hint = u"stale";
  EXPECT_TRUE(w01->ParameterTreeWithCAS());
  EXPECT_TRUE(w01->BuildParameterTree(*tree, hint));
  EXPECT_EQ(hint, u"");
  EXPECT_EQ(Dump(*tree), (std::vector<String>{
                             u"Water   [W01]",
                             u"  Ions   [ION]",
                             u"    CA long   [CA|7440-70-2]",
                             u"  Metals   [MET]",
                             u"    ZN long   [ZN|]",
                             u"  Detail   [W1A]",
                             u"    Detail values   [DET]",
                             u"      D1 long   [D1|]",
                         }));

  // A formula of the sub data type offers the data types of the inventory
  // types that hold its root, sorted by descriptor, each with its descriptor.
  auto formulaTree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  w01->BuildFormulaParameters(*formulaTree);
  EXPECT_EQ(Dump(*formulaTree), (std::vector<String>{
                                    u"Water   [W01]",
                                    u"  Ions   [ION]",
                                    u"    CA long   [W01:CA]",
                                    u"  Metals   [MET]",
                                    u"    ZN long   [W01:ZN]",
                                    u"  Detail   [W1A]",
                                    u"    Detail values   [DET]",
                                    u"      D1 long   [W1A:D1]",
                                    u"Soil   [W02]",
                                    u"  Soil values   [S]",
                                    u"    S1 long   [W02:S1]",
                                }));
  // A plausibility rule of the data type asks the same tree.
  auto* rule = w01->Plausibilities()->AddRule();
  auto ruleTree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  EXPECT_TRUE(rule->BuildParameterTree(*ruleTree));
  EXPECT_EQ(Dump(*ruleTree), Dump(*formulaTree));

  // The editors ask through the object base and get the same trees.
  struct BaseCase {
    const TS_Stavix* object;
    std::vector<String> expected;
  };
  // The trees built above serve as the expected values, so the call through the base class is
  // checked against the direct one for two different classes.
  for (const BaseCase& c : {BaseCase{w01, Dump(*tree)}, BaseCase{rule, Dump(*ruleTree)}}) {
    auto baseTree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    String baseHint = u"stale";
    EXPECT_TRUE(c.object->BuildParameterTree(nullptr, 0, baseHint, *baseTree)) << ToUtf8(c.object->ClassName());
    EXPECT_EQ(baseHint, u"");
    EXPECT_EQ(Dump(*baseTree), c.expected);
  }

  // Without an owning description a formula gets no parameters.
  auto lone = TS_Stavix::CreateRoot<DT>();
  // Nothing is added and nothing raised.
  auto empty = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  lone->BuildFormulaParameters(*empty);
  EXPECT_TRUE(Dump(*empty).empty());
}

// The register table of an inventory type holding the data type offers its
// fields named with the table's descriptor, so that a formula picking one
// refers to the table and not to a parameter of the same name.
TEST_F(DataTypeTest, FormulaParametersNameRegisterFieldsWithTheirTable) {
  auto description = DataTypeDescription::Make(TMESDescriptionType::mesdest_System);
  TSClass_MeasurementDataType* w01 = description->AddRoot(u"W01");
  AddParameterGroup(*w01, u"ION", {u"CA"});
  description->AddInvType(u"GWM", 1, {u"W01"});
  // The definitions are global, so they have to be freed at the end of the test; bor and head
  // point into them and must not be used after that.
  TSClass_ObjectTypeDefinitions* definitions = CreateGlobalObjectTypeDefinitions();
  TSClass_ObjectType* bor = definitions->ObjectTypes()->AddObjectType(u"BOR", u"Borehole", 0);
  auto* head = static_cast<TSClass_TableStructure*>(
      definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  head->Description()->SetTab_Desc(u"BHEAD");
  head->Description()->SetDisplayNameCLDefault(u"Head");
  head->Description()->SetTab_Type(1);
  // Ties the table to the inventory type GWM, which holds W01. This link brings its fields into
  // the formula parameters of the data type.
  head->Description()->SetTab_InvestigationType(u"GWM");
  head->FieldDefs()->AddField(u"PRJ_ID", u"C", 6, 0, u"Project");
  head->FieldDefs()->AddField(u"LOCID", u"N", 4, 0, u"Location");
  head->FieldDefs()->AddField(u"XCOORD", u"N", 10, 2, u"Easting");
  // The object type refers to its table by descriptor, so this text has to equal the one set with
  // SetTab_Desc.
  bor->TableNames()->AddString(u"BHEAD");

  // Kept because both passes of the loop overwrite this global entry.
  auto saved = StavixObjectServices().BuildObjectTypeParameters;
  // The fields have to be named with their table on both ways: with the registered function that
  // builds the object type trees, and without one, when the entry is null.
  for (bool registered : {true, false}) {
    SCOPED_TRACE(registered ? "object-type trees" : "field lists");
    if (registered)
      RegisterObjectTypeParameterTrees();
    else
      StavixObjectServices().BuildObjectTypeParameters = nullptr;
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    w01->BuildFormulaParameters(*tree);
    const std::vector<String> lines = Dump(*tree);
    // Looks for the table and field in brackets anywhere in the tree, so the test does not depend
    // on the position or the text of the other lines.
    const bool named = std::any_of(lines.begin(), lines.end(),
                                   [](const String& l) { return l.find(u"[BHEAD.XCOORD]") != String::npos; });
    EXPECT_TRUE(named) << ToUtf8(lines.empty() ? String() : lines.back());
  }
  // Put back before the definitions are freed, so the entry of the last pass, a null pointer, does
  // not reach other tests.
  StavixObjectServices().BuildObjectTypeParameters = saved;
  FreeGlobalObjectTypeDefinitions();
}

}  // namespace
