/*
 * Checks what a measurement data type reports about its fields, options, descriptor and place in a
 * tree, and that this survives saving and loading. Field numbering runs through the whole file:
 * eight fixed identity fields come first, then the parameters, group by group. One fixture holds a
 * data type whose parameter names clash on purpose; another builds a tree of four data types in
 * two groups. Further tests attach data types to a system and a database description to see which
 * answers come from the owner and which are fallbacks.
 */
#include <gtest/gtest.h>

#include "core/StavixStream.h"
#include "database/SDO_CORE_Records.h"
#include "DataTypeFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

using DT = TSClass_MeasurementDataType;

// Keeps duplicates and order, so the expected lists can include the same name twice.
std::vector<String> FieldNames(const TSClass_FieldDefs& defs) {
  std::vector<String> names;
  for (int i = 0; i < defs.Count(); ++i) names.push_back(defs.Field(i)->Field_Name());
  return names;
}

// The option constants are bit positions, not masks, and this turns them into the stored value:
// Bits({1, 3, 7}) gives 2 + 8 + 128 = 138. Positions must lie between 0 and 31, since a wider
// shift is undefined.
uint32_t Bits(std::initializer_list<int> bits) {
  uint32_t v = 0;
  for (int b : bits) v |= 1u << b;
  return v;
}

class DataTypeFieldsTest : public DataTypeTest {
 protected:
  // The names clash deliberately: SMPNAME repeats an identity field and "ca" repeats CA in another
  // case. By position the parameters hold the indexes CA 8, MG 9, SMPNAME 10, ZN 11 and ca 12.
  void SetUp() override {
    DataTypeTest::SetUp();
    dt = TS_Stavix::CreateRoot<DT>();
    dt->SetDescriptor(u"W01");
    AddParameterGroup(*dt, u"ION", {u"CA", u"MG", u"SMPNAME"});
    AddParameterGroup(*dt, u"MET", {u"ZN", u"ca"});
  }
  StavixPtr<DT> dt;
};

// Identity fields are searched before parameters and case is ignored, so "SmpName" gives 3
// although a parameter of that name sits at 10. That parameter still takes up its position, which
// is why ZN has 11. Unknown and empty names give -1.
TEST_F(DataTypeFieldsTest, FieldIndexByName) {
  struct Case {
    const char16_t* name;
    int index;
  } cases[] = {
      {u"INVID", 0},    {u"invtype", 1}, {u"SMPID", 2},      {u"SmpName", 3}, {u"smpdate", 4},
      {u"SMPTIME", 5},  {u"parsmpid", 6}, {u"STAVIXGUID", 7}, {u"CA", 8},      {u"mg", 9},
      {u"ZN", 11},      {u"XX", -1},     {u"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(dt->FIELDDEFS_DATTYPE_FindFieldIndex(c.name), c.index) << ToUtf8(c.name);
  // A parameter named like an identity field never gets its own index;
  // the first of two equal names (case ignored) wins.
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDef(u"CA"), dt->MeasurementParameterGroups()->Group(0)->ParamDefs()->Field(0));
  // Both counts cover parameters only, three from ION and two from MET; the eight identity fields
  // are not included.
  EXPECT_EQ(dt->INFO_FieldCount(), 5);
  EXPECT_EQ(dt->MESPARAM_DATATYPE_Count(), 5);
  EXPECT_EQ(DT::MESPARAM_DATATYPE_ParameterStart(), 8);

  // Identity fields are found even without a single parameter, because their indexes do not depend
  // on the groups.
  auto empty = TS_Stavix::CreateRoot<DT>();
  EXPECT_EQ(empty->INFO_FieldCount(), 0);
  EXPECT_EQ(empty->MESPARAM_DATATYPE_Count(), 0);
  EXPECT_EQ(empty->FIELDDEFS_DATTYPE_FindFieldIndex(u"STAVIXGUID"), 7);
  EXPECT_EQ(empty->FIELDDEFS_DATTYPE_FindFieldIndex(u"CA"), -1);
}

// Identity fields resolve to definitions in the system structures, parameters to the data type's
// own. The pointers are compared, not the names, so a copy would fail the test.
TEST_F(DataTypeFieldsTest, FieldDefinitionLookups) {
  struct Case {
    const char16_t* name;
    const char16_t* structure;  // nullptr: a parameter
    int index;
  } cases[] = {
      {u"smpid", u"DATTABS", 2},
      {u"PARSMPID", u"MESREGEXT", 6},
      {u"StavixGuid", u"MESREGEXT", 7},
      {u"SMPNAME", u"DATTABS", 3},
      {u"ZN", nullptr, 11},
  };
  for (const Case& c : cases) {
    // Starts from a value no lookup returns, which proves that the call really sets the index.
    int index = -99;
    TSClass_FieldDef* f = dt->FIELDDEFS_DATTYPE_FindFieldDef(c.name, index);
    ASSERT_NE(f, nullptr) << ToUtf8(c.name);
    EXPECT_EQ(index, c.index) << ToUtf8(c.name);
    if (c.structure)
      EXPECT_EQ(f, SystemStructures()->GetSystemStructure(c.structure)->FieldDefs()->FindFieldDef(c.name));
    else
      EXPECT_EQ(f, dt->MESPARAM_DATTYPE_FindFieldDefByIndex(c.index));
  }
  // A failed lookup returns null and leaves the caller's index as it was, so callers must test the
  // pointer before using the index.
  int index = -99;
  EXPECT_EQ(dt->FIELDDEFS_DATTYPE_FindFieldDef(u"NOPE", index), nullptr);
  EXPECT_EQ(index, -99);

  // Only parameter positions are valid here: 7 is the last identity field, and 13 is one past the
  // end, as 8 + 5 parameters end at 12.
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDefByIndex(7), nullptr);
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDefByIndex(8)->Field_Name(), u"CA");
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDefByIndex(12)->Field_Name(), u"ca");
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDefByIndex(13), nullptr);
  EXPECT_TRUE(dt->MESPARAM_DATTYPE_HasField(u"zn"));
  EXPECT_FALSE(dt->MESPARAM_DATTYPE_HasField(u"INVID"));
}

TEST_F(DataTypeFieldsTest, FieldListsByListTypeAndOptions) {
  using L = TDataTypeFieldListType;
  const std::vector<String> params = {u"CA", u"MG", u"SMPNAME", u"ZN", u"ca"};
  // Puts the expected leading fields in front of the five parameters, which close every list.
  // Where the head contains SMPNAME, the name appears twice, since the parameter is not filtered
  // out.
  auto with = [&](std::vector<String> head) {
    head.insert(head.end(), params.begin(), params.end());
    return head;
  };
  // The options for leaving out name, date or time shorten only the user parameter list; the
  // database table keeps all six leading fields even with two of them set. kWithoutDateTime
  // removes both SMPDATE and SMPTIME, kWithoutTime just SMPTIME.
  struct Case {
    uint32_t options;
    L type;
    std::vector<String> fields;
  } cases[] = {
      {0, L::dtfltp_CompleteTable,
       with({u"INVID", u"INVTYPE", u"SMPID", u"SMPNAME", u"SMPDATE", u"SMPTIME", u"PARSMPID", u"STAVIXGUID"})},
      {Bits({DT::kWithoutDateTime, DT::kWithoutName}), L::dtfltp_DatabaseTable,
       with({u"INVID", u"INVTYPE", u"SMPID", u"SMPNAME", u"SMPDATE", u"SMPTIME"})},
      {0, L::dtfltp_UserParameters, with({u"SMPNAME", u"SMPDATE", u"SMPTIME"})},
      {Bits({DT::kWithoutDateTime}), L::dtfltp_UserParameters, with({u"SMPNAME"})},
      {Bits({DT::kWithoutTime}), L::dtfltp_UserParameters, with({u"SMPNAME", u"SMPDATE"})},
      {Bits({DT::kWithoutName}), L::dtfltp_UserParameters, with({u"SMPDATE", u"SMPTIME"})},
      {0, L::dtfltp_ParametersOnly, params},
  };
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // A leftover field that must vanish: the call replaces the contents of defs instead of adding to
  // them.
  defs->AddField(u"OLD", u"C", 5, 0);
  for (const Case& c : cases) {
    dt->SetOptions(c.options);
    dt->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, c.type);
    EXPECT_EQ(FieldNames(*defs), c.fields) << int(c.type) << " options " << c.options;
  }
  // With a time stamp the copy of SMPDATE becomes a time stamp; the system
  // structure keeps its date field.
  dt->SetOptions(Bits({DT::kUseTimeStamp}));
  dt->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, L::dtfltp_DatabaseTable);
  EXPECT_EQ(defs->FindFieldDef(u"SMPDATE")->Field_TypeC(), u"S");
  EXPECT_EQ(SystemStructures()->GetSystemStructure(u"DATTABS")->FieldDefs()->FindFieldDef(u"SMPDATE")->Field_TypeC(),
            u"D");
}

// The long form tables begin with the fields of their system structure, and the options append
// further blocks behind them. The value table gets all three blocks, the text table only the last
// two, and the date table none.
TEST_F(DataTypeFieldsTest, LongFormTablesCarryTheOptionFields) {
  using T = TDataTypeTableType;
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // Fills defs for the table and returns just the names behind the base structure's fields. It
  // leaves defs filled, so a caller can inspect the definitions of the most recent call.
  auto extra = [&](T type, const char16_t* structure) {
    dt->FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*defs, type);
    std::vector<String> names = FieldNames(*defs);
    const int base = SystemStructures()->GetSystemStructure(structure)->FieldDefs()->Count();
    EXPECT_GE(int(names.size()), base);
    return std::vector<String>(names.begin() + base, names.end());
  };
  dt->SetOptions(Bits({DT::kExtendedParameters, DT::kLabCondition, DT::kQualityCheck}));
  std::vector<String> val = extra(T::dttt_val, u"LDMVAL");
  // The blocks have 12, 7 and 4 fields, so the second begins at position 12 and the third at 12 +
  // 7 = 19.
  ASSERT_EQ(val.size(), 12u + 7u + 4u);
  EXPECT_EQ(val.front(), u"MESLABORAT");
  EXPECT_EQ(val[12], u"MESCOND");
  EXPECT_EQ(val[19], u"QUALI_FLAG");
  EXPECT_EQ(val.back(), u"QUALI_USER");
  // Has to run before the next call to extra, which refills defs with the text table.
  TSClass_FieldDef* conf = defs->FindFieldDef(u"MESCONFIDE");
  EXPECT_EQ(conf->Field_TypeC(), u"N");
  EXPECT_EQ(conf->Field_Len(), 16);
  EXPECT_EQ(conf->Field_Dec(), 10);
  std::vector<String> txt = extra(T::dttt_txt, u"LDMTXT");
  ASSERT_EQ(txt.size(), 7u + 4u);
  EXPECT_EQ(txt.front(), u"MESCOND");
  EXPECT_TRUE(extra(T::dttt_dat, u"LDMDAT").empty());
  dt->SetOptions(0);
  EXPECT_TRUE(extra(T::dttt_val, u"LDMVAL").empty());
  // The wide table has no option fields: six leading fields from INVID to SMPTIME plus the five
  // parameters.
  dt->FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*defs, T::dttt_tab01);
  EXPECT_EQ(defs->Count(), 6 + 5);
}

// Slot 13 of a field definition stores its parameter id. The map pairs each id with the field
// index and is sorted by id, so ZN with 3 comes before MG with 7 although MG is the earlier
// parameter. The three parameters without an id do not appear.
TEST_F(DataTypeFieldsTest, ParamIDMapGivesRecordIndexes) {
  dt->MESPARAM_DATTYPE_FindFieldDef(u"MG")->SetPVWord32(13, 7);
  dt->MESPARAM_DATTYPE_FindFieldDef(u"ZN")->SetPVWord32(13, 3);
  std::vector<std::pair<uint32_t, int>> map;
  dt->FIELDDEFS_GetParamIDMap(map);
  EXPECT_EQ(map, (std::vector<std::pair<uint32_t, int>>{{3, 11}, {7, 9}}));
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDefByParamID(7)->Field_Name(), u"MG");
}

// The header option puts SMPNAME, SMPDATE and SMPTIME in front of the parameters. The text is the
// plain name, the long name, or the long name with the plain name in brackets, depending on the
// options. The list is rebuilt on each call.
TEST_F(DataTypeFieldsTest, FieldNameListsWithSampleHeader) {
  std::vector<TFieldNameEntry> list{{u"old", nullptr}};
  dt->FIELDDEFS_GetFieldNames(list, (1u << lbtvo_AddMesswerteHeader) | LBOpt(lbtvo_FieldNames));
  std::vector<String> texts;
  for (const TFieldNameEntry& e : list) texts.push_back(e.Text);
  EXPECT_EQ(texts, (std::vector<String>{u"SMPNAME", u"SMPDATE", u"SMPTIME", u"CA", u"MG", u"SMPNAME", u"ZN", u"ca"}));
  TSClass_FieldDef* smpName = SystemStructures()->GetSystemStructure(u"DATTABS")->FieldDefs()->FindFieldDef(u"SMPNAME");
  // Header entries point to the system structure's definition and the others to the data type's
  // own, so index 3 of the list is CA, field index 8.
  EXPECT_EQ(list[0].Field, smpName);
  EXPECT_EQ(list[3].Field, dt->MESPARAM_DATTYPE_FindFieldDefByIndex(8));

  dt->FIELDDEFS_GetFieldNames(list, 1u << lbtvo_AddMesswerteHeader);
  EXPECT_EQ(list[0].Text, smpName->Field_Long() + u" [SMPNAME]");
  dt->FIELDDEFS_GetFieldNames(list, (1u << lbtvo_AddMesswerteHeader) | LBOpt(lbtvo_FieldLongOnly));
  EXPECT_EQ(list[0].Text, smpName->Field_Long());
  dt->FIELDDEFS_GetFieldNames(list, LBOpt(lbtvo_FieldNames));
  EXPECT_EQ(list.size(), 5u);
}

TEST_F(DataTypeTest, DescriptorRulesAndOptions) {
  auto dt = TS_Stavix::CreateRoot<DT>();
  // Only a capital L followed by two digits from 01 to 99 counts as geotechnical. L00 is excluded,
  // and so are shorter, longer, signed and lower-case forms.
  struct Geo {
    const char16_t* descriptor;
    bool geotechnical;
  } geo[] = {{u"L01", true}, {u"L02", true}, {u"L99", true}, {u"L00", false}, {u"l01", false},
             {u"LAB", false}, {u"L1", false}, {u"L001", false}, {u"L-1", false}, {u"LA1", false}, {u"", false}};
  for (const Geo& c : geo) {
    dt->SetDescriptor(c.descriptor);
    EXPECT_EQ(dt->INFO_IsGeotechnical(), c.geotechnical) << ToUtf8(c.descriptor);
  }
  // The grain size check is case-sensitive as well. The table names that follow are simply the
  // descriptor with a fixed suffix.
  dt->SetDescriptor(u"g78");
  EXPECT_FALSE(dt->INFO_IsGrainSize());
  dt->SetDescriptor(u"G78");
  EXPECT_TRUE(dt->INFO_IsGrainSize());
  EXPECT_EQ(dt->INFO_TableTab01(), u"G78TAB01");
  EXPECT_EQ(dt->INFO_TableTab02(), u"G78TAB02");
  EXPECT_EQ(dt->INFO_TableTabVal(), u"G78VAL01");
  EXPECT_EQ(dt->INFO_TableTabTxt(), u"G78TXT01");
  EXPECT_EQ(dt->INFO_TableTabDat(), u"G78DAT01");

  // A time stamp needs both date and time, so either option that leaves out the time overrides
  // kUseTimeStamp. Import is refused for class, hidden and read-only data types, and the time
  // options have no influence on it.
  struct Stamp {
    std::initializer_list<int> bits;
    bool useTimeStamp, canImport;
  } stamps[] = {
      {{DT::kUseTimeStamp}, true, true},
      {{DT::kUseTimeStamp, DT::kWithoutDateTime}, false, true},
      {{DT::kUseTimeStamp, DT::kWithoutTime}, false, true},
      {{}, false, true},
      {{DT::kStavixClass}, false, false},
      {{DT::kHidden}, false, false},
      {{DT::kReadOnly}, false, false},
  };
  for (const Stamp& c : stamps) {
    dt->SetOptions(Bits(c.bits));
    EXPECT_EQ(dt->INFO_UseTimeStamp(), c.useTimeStamp) << dt->Options();
    EXPECT_EQ(dt->INFO_CanImportData(), c.canImport) << dt->Options();
  }

  // Bits without a reader are kept; the model bit switches both ways.
  dt->SetOptions(Bits({1, 3, 7}));
  dt->TABLE_SetLDM();
  EXPECT_TRUE(dt->Option_LDM());
  EXPECT_EQ(dt->INFO_GetModelName(), GetMessage(5213));
  dt->TABLE_SetSDM();
  EXPECT_TRUE(dt->Option_SDM());
  EXPECT_EQ(dt->INFO_GetModelName(), GetMessage(5212));
  EXPECT_EQ(dt->Options(), Bits({1, 3, 7}));

  // Only certain options are taken from the system data type. kListCompare and kShowIonBalance are
  // copied, kHidden is not, and the database's own kReadOnly stays. The second assignment shows
  // that a cleared system option is also cleared in the database.
  auto system = TS_Stavix::CreateRoot<DT>();
  system->SetOptions(Bits({DT::kListCompare, DT::kShowIonBalance, DT::kHidden}));
  dt->SetOptions(Bits({DT::kReadOnly}));
  dt->OPTIONS_AssignSystemOptionsToDatabase(*system);
  EXPECT_EQ(dt->Options(), Bits({DT::kListCompare, DT::kShowIonBalance, DT::kReadOnly}));
  system->SetOptions(0);
  dt->OPTIONS_AssignSystemOptionsToDatabase(*system);
  EXPECT_EQ(dt->Options(), Bits({DT::kReadOnly}));
}

TEST_F(DataTypeTest, DefaultsNamesAndStreamRoundTrip) {
  auto dt = TS_Stavix::CreateRoot<DT>();
  // A GUID in braces has 38 characters: 32 hexadecimal digits, four hyphens and two braces.
  EXPECT_EQ(dt->GUID().size(), 38u);
  // A new data type has no record count yet, which is expressed by -1, since 0 would be a real
  // count.
  EXPECT_EQ(dt->RecordCount, -1);
  ASSERT_TRUE(dt->ComplexDataTypeJoin);
  EXPECT_EQ(dt->ComplexDataTypeJoin->DataTypeStart, -1);
  EXPECT_TRUE(dt->ComplexDataTypeJoin->ComplexStructure);
  EXPECT_FALSE(dt->SortFieldDown());
  // The stored kinds are part of the object stream.
  EXPECT_EQ(dt->GetProperty(15)->Tag(), kTagString);
  EXPECT_EQ(dt->GetProperty(16)->Tag(), kTagByte);
  EXPECT_EQ(dt->GetProperty(3)->Tag(), kTagWord32);
  EXPECT_EQ(dt->GetUserClassName(), GetMessage(6420));
  dt->SetDescriptor(u"W01");
  dt->SetDisplayNameCLDefault(u"Water");
  EXPECT_EQ(dt->GetDisplayNameUIWithDescriptor(), u"Water  [W01]");
  dt->SetSortField(u"[SMPDATE]");
  dt->SetSortFieldDown(true);
  dt->SetOptions(Bits({DT::kLDM, DT::kSystem}));
  AddParameterGroup(*dt, u"ION", {u"CA"});
  AddDataTypeGroup(*dt, u"Details", {u"W02"});
  EXPECT_TRUE(dt->SortFieldDown());

  // The copy starts with its own defaults, so matching values can only come from the loaded text.
  // The field index of CA and the two descriptors show that nested parameter and data type groups
  // are stored too.
  auto copy = TS_Stavix::CreateRoot<DT>();
  copy->LoadFromClassXMLString(dt->SaveToClassXMLString());
  EXPECT_EQ(copy->GUID(), dt->GUID());
  EXPECT_EQ(copy->Descriptor(), u"W01");
  EXPECT_EQ(copy->Options(), dt->Options());
  EXPECT_TRUE(copy->SortFieldDown());
  EXPECT_EQ(copy->SortField(), u"[SMPDATE]");
  EXPECT_EQ(copy->FIELDDEFS_DATTYPE_FindFieldIndex(u"CA"), 8);
  std::vector<String> descriptors;
  copy->INFO_COMPLEX_GetDescriptors(descriptors);
  EXPECT_EQ(descriptors, (std::vector<String>{u"W01", u"W02"}));

  // A user's duplicate gets its own identity; a plain copy keeps it.
  auto dup = dt->CreateCopy();
  EXPECT_EQ(static_cast<DT*>(dup.get())->GUID(), dt->GUID());
  dup->AfterAddCollectionItem();
  EXPECT_NE(static_cast<DT*>(dup.get())->GUID(), dt->GUID());
}

// For a data type in a database description, the right to change system data types comes from the
// system data type with the same descriptor. W01 is allowed although its own flag was never set,
// while W09 is refused although its flag is set, because the system description has no W09.
TEST_F(DataTypeTest, AnswersThroughTheOwningDescription) {
  auto system = DataTypeDescription::Make(TMESDescriptionType::mesdest_System);
  TSClass_MeasurementDataType* sysW01 = system->AddRoot(u"W01");
  sysW01->SetCanChangeSystemDT(true);
  MeasurementDescriptionHooks().SystemDescription = [&] { return static_cast<IMeasurementDescription*>(system.get()); };

  auto db = DataTypeDescription::Make(TMESDescriptionType::mesdest_DBDefault);
  db->InDatabase = true;
  TSClass_MeasurementDataType* w01 = db->AddRoot(u"W01");
  TSClass_MeasurementDataType* w09 = db->AddRoot(u"W09");
  w01->SetOptions(Bits({DT::kSystem}));
  w09->SetOptions(Bits({DT::kSystem}));
  w09->SetCanChangeSystemDT(true);  // not in the system description: ignored
  // PRB is added before GWM although it has the larger number. The expected list keeps the order
  // of adding, and PRB is therefore the first type found for W09.
  db->AddInvType(u"PRB", 3, {u"W09"});
  db->AddInvType(u"GWM", 1, {u"W01", u"W09"});

  EXPECT_TRUE(sysW01->GetCanChangeSystemDT());
  EXPECT_TRUE(w01->GetCanChangeSystemDT());
  EXPECT_TRUE(w01->INFO_CanAddParameters());
  EXPECT_FALSE(w09->GetCanChangeSystemDT());
  EXPECT_FALSE(w09->INFO_CanChangeDataModell());
  // The answer for w01 changes at once, so it is looked up on each call and must not be assumed
  // constant.
  sysW01->SetCanChangeSystemDT(false);
  EXPECT_FALSE(w01->GetCanChangeSystemDT());

  EXPECT_EQ(w01->GetDescriptionType(), TMESDescriptionType::mesdest_DBDefault);
  EXPECT_TRUE(w01->INFO_HasParentDatabase());
  EXPECT_EQ(w01->GetHelpClassID(), 8627);
  EXPECT_EQ(w09->INFO_FindFirstInvTypeDescriptor(), u"PRB");
  // With an owning description the list is replaced. The lone data type below leaves it untouched,
  // so callers without an owner keep whatever was in it.
  std::vector<String> invTypes{u"stale"};
  w09->INVTYPES_GetList(invTypes);
  EXPECT_EQ(invTypes, (std::vector<String>{u"PRB", u"GWM"}));

  // Held alone, the data type answers with the fixed fallbacks.
  auto lone = TS_Stavix::CreateRoot<DT>();
  DT* alone = lone.get();
  alone->SetDescriptor(u"W09");
  EXPECT_EQ(alone->GetDescriptionType(), TMESDescriptionType::mesdest_NotDefined);
  EXPECT_EQ(alone->INFO_Language(), TResourceLanguage::sstr_german);
  EXPECT_EQ(alone->GetLanguageID(), -1);
  EXPECT_EQ(alone->INFO_FindFirstInvTypeDescriptor(), u"");
  invTypes = {u"kept"};
  alone->INVTYPES_GetList(invTypes);
  EXPECT_EQ(invTypes, std::vector<String>{u"kept"});
  EXPECT_EQ(alone->GetHelpClassID(), 8083);
}

// Root A with G1 (B, C) and B with G2 (D).
class ComplexDataTypeTest : public DataTypeTest {
 protected:
  // Gives the flat order A, B, D, C: each data type is followed by everything below it before its
  // next sibling.
  void SetUp() override {
    DataTypeTest::SetUp();
    a = TS_Stavix::CreateRoot<DT>();
    a->SetDescriptor(u"AAA");
    g1 = AddDataTypeGroup(*a, u"G1", {u"BBB", u"CCC"});
    b = g1->MeasurementDataTypes()->DataType(0);
    c = g1->MeasurementDataTypes()->DataType(1);
    g2 = AddDataTypeGroup(*b, u"G2", {u"DDD"});
    d = g2->MeasurementDataTypes()->DataType(0);
  }
  // One relation record. The type is 1 for the root, 2 for a group and 3 for a sub data type;
  // parent is the id of the enclosing row, or 0 for the root, and sort counts from 1 among
  // siblings.
  struct Row {
    int id, parent, sort, type;
    String name, root, guid;
    // The defaulted comparison covers all members, so whole row lists can be compared at once.
    bool operator==(const Row&) const = default;
  };
  // Collects the records that COMPLEX_BuildRelations puts into the command. Columns are read by
  // position, so the order of the columns there and of the members in Row must stay in step.
  std::vector<Row> Relations(const DT& root, int32_t startID) {
    TSDO_DF_ExecuteCommand cmd;
    root.COMPLEX_BuildRelations(cmd, startID);
    std::vector<Row> rows;
    for (int i = 0; i < cmd.DataRecords.Count(); ++i) {
      TSDO_DF_DataRecord* r = cmd.DataRecords[i];
      rows.push_back({r->GetIntValue(0), r->GetIntValue(1), r->GetIntValue(2), r->GetIntValue(3),
                      r->GetStringValue(4), r->GetStringValue(5), r->GetStringValue(6)});
    }
    return rows;
  }
  StavixPtr<DT> a;
  TSClass_MeasurementDataTypeGroup *g1 = nullptr, *g2 = nullptr;
  // Plain pointers to nodes held by the tree under a; they are not to be used once a is released
  // or the nodes are removed.
  DT *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(ComplexDataTypeTest, FlatListAndNavigation) {
  std::vector<DT*> flat;
  a->COMPLEX_GetPointer(flat);
  EXPECT_EQ(flat, (std::vector<DT*>{a.get(), b, d, c}));
  // Descriptors are appended, so XYZ stays in front. Other list calls tested here replace the
  // contents, which makes it necessary to pass an empty list if only the tree is wanted.
  std::vector<String> descriptors{u"XYZ"};
  a->INFO_COMPLEX_GetDescriptors(descriptors);
  EXPECT_EQ(descriptors, (std::vector<String>{u"XYZ", u"AAA", u"BBB", u"DDD", u"CCC"}));
  // The count includes the data type itself, so C without any groups gives 1 and B with D gives 2.
  EXPECT_EQ(a->INFO_COMPLEX_DataTypeCount(), 4);
  EXPECT_EQ(b->INFO_COMPLEX_DataTypeCount(), 2);
  EXPECT_EQ(c->INFO_COMPLEX_DataTypeCount(), 1);

  EXPECT_EQ(d->INFO_GetRootDataType(), a.get());
  EXPECT_EQ(a->INFO_GetRootDataType(), a.get());
  EXPECT_EQ(d->INFO_GetParentDataType(), b);
  EXPECT_EQ(a->INFO_GetParentDataType(), nullptr);
  EXPECT_TRUE(a->INFO_IsRootDataType());
  EXPECT_TRUE(d->INFO_IsSubDatType());
  EXPECT_TRUE(a->INFO_HasSubDataTypes());
  EXPECT_FALSE(c->INFO_HasSubDataTypes());

  // Searches one level only and compares case exactly: D lies two levels down, and "bbb" is not
  // BBB.
  EXPECT_EQ(a->INFO_FindDirectChildDataType(u"BBB"), b);
  EXPECT_EQ(a->INFO_FindDirectChildDataType(u"CCC"), c);
  EXPECT_EQ(a->INFO_FindDirectChildDataType(u"DDD"), nullptr);
  EXPECT_EQ(a->INFO_FindDirectChildDataType(u"bbb"), nullptr);

  // The copies form a flat list in the same order as the pointers, so index 2 is D, but as a
  // separate object.
  auto copies = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypes>();
  a->COMPLEX_GetCopy(*copies);
  ASSERT_EQ(copies->Count(), 4);
  EXPECT_EQ(copies->DataType(2)->Descriptor(), u"DDD");
  EXPECT_NE(copies->DataType(2), d);

  a->MODEL_COMPLEX_Set(TMESDataModelConversion::mdmc_toLDM);
  for (DT* x : flat) EXPECT_TRUE(x->Option_LDM());
  a->MODEL_COMPLEX_Set(TMESDataModelConversion::mdmc_toSDM);
  for (DT* x : flat) EXPECT_TRUE(x->Option_SDM());

  // The search goes down the tree and depends on the field type. Once T in D has type S, A answers
  // true, while C, which is on another branch, does not.
  AddParameterGroup(*d, u"P", {u"T"});
  EXPECT_FALSE(a->INFO_HasTimeStampParameter());
  d->MESPARAM_DATTYPE_FindFieldDef(u"T")->SetField_Type(u"S");
  EXPECT_TRUE(a->INFO_HasTimeStampParameter());
  EXPECT_FALSE(c->INFO_HasTimeStampParameter());
}

// Ids are given in flat order with groups included. CCC gets id 6 because G2 and DDD are numbered
// before it, yet its parent is 2, the row of G1, and its sort is 2 as the second data type there.
TEST_F(ComplexDataTypeTest, RelationRows) {
  const String root = u"AAA";
  EXPECT_EQ(Relations(*a, 1), (std::vector<Row>{
                                  {1, 0, 1, 1, u"AAA", root, a->GUID()},
                                  {2, 1, 1, 2, u"G1", root, g1->GUID()},
                                  {3, 2, 1, 3, u"BBB", root, b->GUID()},
                                  {4, 3, 1, 2, u"G2", root, g2->GUID()},
                                  {5, 4, 1, 3, u"DDD", root, d->GUID()},
                                  {6, 2, 2, 3, u"CCC", root, c->GUID()},
                              }));
  // Ids continue from the table's next free id.
  EXPECT_EQ(Relations(*a, 41).back().id, 46);
  // Parents move along with the start id: row 4 is DDD with id 45, and its parent is G2 with 44.
  EXPECT_EQ(Relations(*a, 41)[4].parent, 44);

  // Without groups one row; an empty group still gets its row.
  auto lone = TS_Stavix::CreateRoot<DT>();
  lone->SetDescriptor(u"EEE");
  EXPECT_EQ(Relations(*lone, 1), (std::vector<Row>{{1, 0, 1, 1, u"EEE", u"EEE", lone->GUID()}}));
  EXPECT_EQ(lone->INFO_COMPLEX_DataTypeCount(), 1);
  // An empty group gets a relation row but does not count as a sub data type, so the row count and
  // the data type count can differ.
  TSClass_MeasurementDataTypeGroup* empty = AddDataTypeGroup(*lone, u"", {});
  EXPECT_FALSE(lone->INFO_HasSubDataTypes());
  EXPECT_EQ(lone->INFO_COMPLEX_DataTypeCount(), 1);
  std::vector<Row> rows = Relations(*lone, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (Row{2, 1, 1, 2, u"", u"EEE", empty->GUID()}));
  EXPECT_EQ(empty->GetUserClassName(), GetMessage(8317));
}

// Loading must create full data types at every level, with parent links to the new tree. The root
// found from the loaded BBB is the copy, not a.
TEST_F(ComplexDataTypeTest, StoredTreeLoadsAsRealDataTypes) {
  auto copy = TS_Stavix::CreateRoot<DT>();
  copy->LoadFromClassXMLString(a->SaveToClassXMLString());
  std::vector<String> descriptors;
  copy->INFO_COMPLEX_GetDescriptors(descriptors);
  EXPECT_EQ(descriptors, (std::vector<String>{u"AAA", u"BBB", u"DDD", u"CCC"}));
  EXPECT_EQ(copy->INFO_FindDirectChildDataType(u"BBB")->INFO_GetRootDataType(), copy.get());
}

}  // namespace

namespace {

// Sends a whole collection through the binary stream. The copy put into the collection keeps the
// GUID of a, which is why the loaded item can be compared with a directly.
TEST_F(ComplexDataTypeTest, CollectionStreamKeepsTreeAndKinds) {
  auto list = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypes>();
  TSClass_MeasurementDataType* copy = static_cast<TSClass_MeasurementDataType*>(list->AddClassCopyToCollection(*a));
  copy->SetSortFieldDown(true);
  copy->SetCanChangeSystemDT(true);
  AddParameterGroup(*copy, u"ION", {u"CA"});
  TStavixStream s;
  list->SaveStavixClassToStream(s);
  const Bytes& bytes = s.Data();
  // Building the string from the byte range keeps zero bytes, so the search for the class name
  // covers the entire stream.
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Stavix-MeasurementDataTypes"), std::string::npos);
  // Saving leaves the position behind the written data, so it has to go back to the start before
  // loading.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypes>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->Count(), 1);
  TSClass_MeasurementDataType* dt = back->DataType(0);
  EXPECT_EQ(dt->GUID(), a->GUID());
  EXPECT_TRUE(dt->SortFieldDown());
  // Slot 16 is the byte behind SortFieldDown, and reading it directly confirms that the stored
  // kind came back as well as the value.
  EXPECT_EQ(dt->GetPVByte(16), 1);
  EXPECT_EQ(dt->FIELDDEFS_DATTYPE_FindFieldIndex(u"CA"), 8);
  std::vector<TSClass_MeasurementDataType*> flat;
  dt->COMPLEX_GetPointer(flat);
  ASSERT_EQ(flat.size(), 4u);
  EXPECT_EQ(flat[2]->Descriptor(), u"DDD");
  // The parent links are restored up to the item in the collection; the collection itself does not
  // count as a root.
  EXPECT_EQ(flat[2]->INFO_GetRootDataType(), dt);
}

}  // namespace
