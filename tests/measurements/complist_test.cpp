/*
 * Pins down how measured values are converted between units and compared with lists of limits, and
 * how those lists are validated, exported, imported and stored. Conversion rests on one
 * process-wide unit table, which the fixtures create during setup. A group of three lists with
 * rising limits then serves the classification and comparison tests. Text import needs more
 * context, so a derived fixture moves that group into a measurement data type whose parameters
 * resolve the names read from the file. Dialog logging and legacy conversion run through global
 * hooks, which have to be reset once the objects they capture go away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AtomicFile.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixStream.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MesUnits.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// Binary mode keeps CR LF pairs as they are on disk, which the byte comparisons depend on. A file
// that cannot be opened yields an empty string.
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The stream closes when it goes out of scope, so the bytes are on
// disk before a caller loads the file.
void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Has no matching teardown: the unit table outlives each test, and creating it again in the next
// setup leaves an existing table in place.
class MeasurementUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementCompListClasses();
    CreateMeasurementUnits();
  }
};

// A factor multiplies a value in the first unit to give the value in the second. The entries agree
// with one another: mg/l to µg/l is 1000 and µg/l to mg/kg TS is 0.01, so mg/l to mg/kg TS must be
// 1000 * 0.01 = 10. A pair without a conversion reports false together with the neutral factor 1.
TEST_F(MeasurementUnitsTest, BuiltInFactors) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
    bool found;
    double factor;
  } cases[] = {
      {u"mg/l", u"µg/l", true, 1000},       {u"MG/L", u"µg/L", true, 1000},   {u"µg/l", u"mg/kg TS", true, 0.01},
      {u"mg/l", u"mg/kg TS", true, 10},     {u"g/l", u"µg/l", true, 1000000}, {u"mS/m", u"µS/cm", true, 10},
      {u"l", u"m³", true, 0.001},           {u"qbm/s", u"l/s", true, 1000},   {u"cm", u"m", true, 0.01},
      {u"Mg/L", u"mg/l", true, 1},          {u"", u"", true, 1},              {u"mg/l", u"m", false, 1},
      {u"µS/cm", u"mS/cm", true, 0.001},    {u"m³", u"µg/l", false, 1},       {u"kg", u"g", false, 1},
  };
  const TSClass_MesUnits* units = MeasurementUnits();
  ASSERT_NE(units, nullptr);
  // A change to the number of built-in units has to be followed here and in the reload test below.
  EXPECT_EQ(units->Count(), 14);
  for (const Case& c : cases) {
    // No case expects -1, so a lookup that left its output untouched would fail, even for the
    // pairs that have no conversion.
    double factor = -1;
    EXPECT_EQ(units->TryGetFactor(c.from, c.to, factor), c.found) << ToUtf8(c.from) << " -> " << ToUtf8(c.to);
    EXPECT_DOUBLE_EQ(factor, c.factor) << ToUtf8(c.from) << " -> " << ToUtf8(c.to);
    // This variant has no found flag. It returns 1 both for equal units and for units that cannot
    // be converted, so a caller who must tell these apart needs the other one.
    EXPECT_DOUBLE_EQ(units->GetFactor(c.from, c.to), c.factor);
  }
}

TEST_F(MeasurementUnitsTest, ProcessTableCreatedOnceAndFreed) {
  const TSClass_MesUnits* first = MeasurementUnits();
  // A second creation must keep the existing object, otherwise pointers handed out earlier would
  // dangle.
  CreateMeasurementUnits();
  EXPECT_EQ(MeasurementUnits(), first);
  // From here on the pointer in first is no longer valid; it was last used in the comparison
  // above.
  FreeMeasurementUnits();
  EXPECT_EQ(MeasurementUnits(), nullptr);
  double factor = 0;
  // Without the table only equal units convert.
  EXPECT_TRUE(MesUnitsTryGetFactor(u"mg/l", u"MG/L", factor));
  EXPECT_FALSE(MesUnitsTryGetFactor(u"mg/l", u"µg/l", factor));
  // Creating the table after it was freed has to build a usable one again, shown by the factor
  // 1000 below.
  CreateMeasurementUnits();
  EXPECT_TRUE(MesUnitsTryGetFactor(u"mg/l", u"µg/l", factor));
  EXPECT_DOUBLE_EQ(factor, 1000);
}

// A new root object already contains the built-in units, so loading has to replace them. Appending
// would give 28 units instead of 14, and keeping the built-ins would give the factor 1000 instead
// of the edited 7.
TEST_F(MeasurementUnitsTest, LoadedTableKeepsItsItems) {
  auto units = TS_Stavix::CreateRoot<TSClass_MesUnits>();
  // The first transformation of the first unit is the one from mg/l to µg/l, which the final check
  // reads back.
  units->Unit(0)->Transformations()->Transformation(0)->SetFactor(7);
  TStavixStream s;
  units->SaveStavixClassToStream(s);
  // Saving and loading share one stream position, so it must go back to the start before the load.
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_MesUnits>();
  loaded->LoadStavixClassFromStream(s);
  EXPECT_EQ(loaded->Count(), 14);
  EXPECT_DOUBLE_EQ(loaded->GetFactor(u"mg/l", u"µg/l"), 7);
}

// Groups Z0/Z1/Z2 with limits for CU (10/20/50 µg/l) and ZN (100/200/500 µg/l).
class CompListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementCompListClasses();
    CreateMeasurementUnits();
    params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    AddParam(u"CU", u"Copper", u"µg/l");
    AddParam(u"ZN", u"Zinc", u"µg/l");
    AddParam(u"PH", u"pH value", u"");
    groups = TS_Stavix::CreateRoot<TSClass_CompListGroups>();
    group = groups->AddGroup(u"Soil");
    struct Row {
      const char16_t* name;
      // Where this is empty, classification reports the list's name, as for Z0 and Z1. Z2 is
      // reported as S2.
      const char16_t* shortName;
      double cu, zn;
    } rows[] = {{u"Z0", u"", 10, 100}, {u"Z1", u"", 20, 200}, {u"Z2", u"S2", 50, 500}};
    // The lists must be added from the lowest limits to the highest, because classification moves
    // through them in this order.
    for (const Row& r : rows) {
      TSClass_CompList* list = group->AddList(r.name, r.shortName);
      list->AddField(*params->FindFieldDef(u"CU"), r.cu);
      list->AddField(*params->FindFieldDef(u"ZN"), r.zn);
    }
  }
  void AddParam(const char16_t* name, const char16_t* longName, const char16_t* unit) {
    TSClass_FieldDef* f = params->AddField(name, u"N", 10, 2);
    f->SetField_Long(longName);
    f->SetField_Unit(unit);
  }
  // A table with the fields CU, ZN and PH, CU in the given unit.
  StavixPtr<TSClass_Table> MakeTable(const char16_t* cuUnit) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    t->TableStructure()->Description()->SetTab_Desc(u"LAB");
    // The order of these three calls fixes the indexes used throughout the tests: 0 is CU, 1 is ZN
    // and 2 is PH.
    t->FieldDefs()->AddField(u"CU", u"N", 10, 3)->SetField_Unit(cuUnit);
    t->FieldDefs()->AddField(u"ZN", u"N", 10, 3)->SetField_Unit(u"µg/l");
    t->FieldDefs()->AddField(u"PH", u"N", 10, 3);
    return t;
  }
  // Each pair holds a field index and the raw text for it. The record belongs to the local table,
  // which therefore has to stay alive until the classification has returned its string.
  String Classify(const char16_t* cuUnit, std::initializer_list<std::pair<int, const char16_t*>> values) {
    auto t = MakeTable(cuUnit);
    TSClass_Record* r = t->AppendRecord();
    for (auto [i, v] : values) r->SetValue(i, v);
    return group->LISTCOMPARE_ClassificateRecord(*r);
  }
  StavixPtr<TSClass_FieldDefs> params;
  // Owns the group and its lists. The derived fixture releases it to the data type, after which
  // this pointer is empty and only the raw pointer below may be used.
  StavixPtr<TSClass_CompListGroups> groups;
  // Not owning; valid as long as the object that holds the groups lives.
  TSClass_CompListGroup* group = nullptr;
};

// The result is the first list, counted from the current one, whose limit is not exceeded, and the
// position never moves back. With CU 15 the result moves from Z0 (limit 10) to Z1 (limit 20), and
// ZN 50 leaves it there. ZN 600 exceeds 100, 200 and 500, so it runs past the last list and gives
// its short name with a leading ">". If no value takes part, the result is empty.
TEST_F(CompListTest, ClassifiesRecords) {
  struct Case {
    const char* what;
    const char16_t* cuUnit;
    // The pairs may come in any order, since evaluation follows the table's fields. ZN 250 with CU
    // 5 gives S2 whichever of them is set first.
    std::initializer_list<std::pair<int, const char16_t*>> values;
    const char16_t* expected;
  } cases[] = {
      {"inside Z1", u"µg/l", {{0, u"15"}}, u"Z1"},
      {"limit itself is kept", u"µg/l", {{0, u"10"}}, u"Z0"},
      {"all exceeded: short name", u"µg/l", {{0, u"60"}}, u">S2"},
      {"comma as decimal point", u"µg/l", {{0, u" 15,5 "}}, u"Z1"},
      {"mg/l converted to µg/l", u"mg/l", {{0, u"0.015"}}, u"Z1"},
      {"unit case ignored", u"µG/L", {{0, u"15"}}, u"Z1"},
      {"zero takes no part", u"µg/l", {{0, u"0"}}, u""},
      {"negative takes no part", u"µg/l", {{0, u"-70"}}, u""},
      {"text takes no part", u"µg/l", {{0, u"n.n."}, {1, u"150"}}, u"Z1"},
      {"no list names the field", u"µg/l", {{2, u"7"}}, u""},
      {"a later value only moves on", u"µg/l", {{0, u"15"}, {1, u"50"}}, u"Z1"},
      {"the worst value decides", u"µg/l", {{0, u"15"}, {1, u"600"}}, u">S2"},
      {"field order, not insertion order", u"µg/l", {{1, u"250"}, {0, u"5"}}, u"S2"},
      {"unknown conversion", u"m", {{0, u"5"}}, u"Unit Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(Classify(c.cuUnit, c.values)), ToUtf8(c.expected)) << c.what;
}

TEST_F(CompListTest, ClassificationNeedsTableAndLists) {
  // A record without a table offers no field name or unit for its value 15, so nothing can be
  // matched with a limit.
  auto lone = TS_Stavix::CreateRoot<TSClass_Record>();
  lone->SetValue(0, u"15");
  EXPECT_EQ(group->LISTCOMPARE_ClassificateRecord(*lone), u"");
  auto empty = groups->AddGroup(u"Empty");
  // The temporary table owns the record and lives until the end of this full expression, which is
  // just long enough for the call.
  EXPECT_EQ(empty->LISTCOMPARE_ClassificateRecord(*MakeTable(u"µg/l")->AppendRecord()), u"");
}

// The ratio is value divided by limit, and the excess is the part above the limit in percent. For
// 1.234567 against 1 the ratio rounds to 1.2346 and the excess of 23.4567 to 23.46. With mg/l,
// 0.0015 becomes 1.5 µg/l before it is compared.
TEST_F(CompListTest, ComparesOneField) {
  struct Case {
    const char* what;
    const char16_t* cuUnit;
    const char16_t* value;
    double limit;
    bool exceeds;
    // These three stay null in the cases that do not exceed the limit. The loop leaves such cases
    // before it reads them.
    const char16_t* compare = nullptr;
    const char16_t* ratio = nullptr;
    const char16_t* excess = nullptr;
  } cases[] = {
      {"ratio and excess", u"µg/l", u"1.5", 1, true, u"1.5", u"1.5", u"50"},
      {"rounded to 4 and 2 decimals", u"µg/l", u"1.234567", 1, true, u"1.234567", u"1.2346", u"23.46"},
      {"converted first", u"mg/l", u"0.0015", 1, true, u"1.5", u"1.5", u"50"},
      {"limit 0 never exceeded", u"µg/l", u"5", 0, false},
      {"equal to the limit", u"µg/l", u"1", 1, false},
      {"empty value", u"µg/l", u"", 1, false},
      {"unknown conversion", u"m", u"5", 1, false},
  };
  for (const Case& c : cases) {
    auto t = MakeTable(c.cuUnit);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, c.value);
    // The lower-case name must find the field CU, since the lookup ignores case.
    TSClass_CompListField* limit = group->COMPLIST_Get(u"Z0")->FIELD_Get(u"cu");
    ASSERT_NE(limit, nullptr);
    // Overwrites the limit 10 from the setup, so each case starts from its own limit.
    limit->SetValue(c.limit);
    auto result = TS_Stavix::CreateRoot<TSClass_Record>();
    // The result columns are addressed by index: 0 name, 1 long name, 2 limit, 3 unit, 4 converted
    // value, 5 ratio, 6 excess.
    EXPECT_EQ(TSClass_CompListGroup::LISTCOMPARE_CalculateField(*r, *t->FieldDefs()->Field(0), *result, *limit, 0),
              c.exceeds)
        << c.what;
    // The overload without a result record must reach the same verdict as the one that fills it.
    EXPECT_EQ(TSClass_CompListGroup::LISTCOMPARE_CalculateField(*r, *t->FieldDefs()->Field(0), *limit, 0), c.exceeds)
        << c.what;
    // A value within its limit must leave the result record untouched, because callers could
    // otherwise take a half-filled row for an exceedance.
    if (!c.exceeds) {
      EXPECT_TRUE(result->IsEmpty()) << c.what;
      continue;
    }
    EXPECT_EQ(result->GetValue(0), u"CU") << c.what;
    EXPECT_EQ(result->GetValue(1), u"Copper") << c.what;
    // The unit reported is the limit's, even when the measured value came in mg/l, so it matches
    // the converted value in column 4.
    EXPECT_EQ(result->GetValue(3), u"µg/l") << c.what;
    EXPECT_EQ(ToUtf8(result->GetValue(4)), ToUtf8(c.compare)) << c.what;
    EXPECT_EQ(ToUtf8(result->GetValue(5)), ToUtf8(c.ratio)) << c.what;
    EXPECT_EQ(ToUtf8(result->GetValue(6)), ToUtf8(c.excess)) << c.what;
  }
}

// Rows are added for exceeded limits alone. Against Z1, CU 30 is above 20 and gives a row, while
// ZN 150 stays below 200. PH has no limit in the list and XX is no field of the table, so both are
// passed over without an error.
TEST_F(CompListTest, ComparesRecordAgainstList) {
  auto t = MakeTable(u"µg/l");
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(0, u"30");
  r->SetValue(1, u"150");
  r->SetValue(2, u"9");
  auto results = TS_Stavix::CreateRoot<TSClass_Table>();
  // The columns must stand in the order in which the comparison fills them, because it writes by
  // index.
  for (const char16_t* n : {u"FIELD", u"LONG", u"LIMIT", u"UNIT", u"VALUE", u"RATIO", u"EXCESS"})
    results->FieldDefs()->AddField(n, u"C", 40, 0);
  TSClass_CompListGroup::LISTCOMPARE_CalculateRecord(*group->COMPLIST_Get(u"Z1"), *r, *results,
                                                     {u"ZN", u"CU", u"PH", u"XX"}, *t->FieldDefs());
  ASSERT_EQ(results->RecordCount(), 1);
  EXPECT_EQ(results->GetRecord(0)->GetValue(0), u"CU");
  // 30 / 20 is 1.5, which is 50 percent above the limit.
  EXPECT_EQ(results->GetRecord(0)->GetValue(6), u"50");
  EXPECT_EQ(results->GetRecord(0)->RecordID, 0);
  // A second call appends to the same table and continues the record numbers. Its rows follow the
  // order of the names passed in, so ZN comes before CU although the table holds CU first.
  TSClass_CompListGroup::LISTCOMPARE_CalculateRecord(*group->COMPLIST_Get(u"Z0"), *r, *results, {u"ZN", u"CU"},
                                                     *t->FieldDefs());
  ASSERT_EQ(results->RecordCount(), 3);
  EXPECT_EQ(results->GetRecord(1)->GetValue(0), u"ZN");
  EXPECT_EQ(results->GetRecord(1)->RecordID, 1);
  // The last row is CU against Z0: 30 / 10 = 3.
  EXPECT_EQ(results->GetRecord(2)->GetValue(5), u"3");
}

TEST_F(CompListTest, LookupsAndNames) {
  EXPECT_EQ(groups->GROUP_Get(u"SOIL"), group);
  EXPECT_EQ(groups->GROUP_Get(u"Water"), nullptr);
  EXPECT_EQ(group->COMPLIST_Get(u"z2")->Short(), u"S2");
  // The old entry shows that the call replaces the vector's content instead of adding to it. The
  // next call does the same with the group name left here.
  std::vector<String> names{u"stale"};
  groups->GROUPS_GetList(names);
  EXPECT_EQ(names, std::vector<String>{u"Soil"});
  groups->LISTS_GetAll(names);
  EXPECT_EQ(names, (std::vector<String>{u"Soil: Z0", u"Soil: Z1", u"Soil: Z2"}));
  // Cleared by hand, so this test makes no statement on whether the following call empties the
  // vector itself.
  names.clear();
  group->COMPLIST_GetListNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"Z0", u"Z1", u"Z2"}));
  std::vector<std::pair<String, TS_Stavix*>> fields;
  group->COMPLIST_Get(u"Z0")->CompListFields()->FIELD_GetNameList(fields);
  ASSERT_EQ(fields.size(), 2u);
  // The pairs carry the long name for display, not the field name ZN.
  EXPECT_EQ(fields[1].first, u"Zinc");
  EXPECT_EQ(group->NamedCollectionItems(), group->CompLists());
  EXPECT_EQ(group->GetObjectPathCollectionItemIdentifier(), u"Soil");
  // An item without a name of its own falls back on a text from the message table.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_CompList>()->GetUserClassName(), GetMessage(6954));
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_CompListGroup>()->GetUserClassName(), GetMessage(6955));
  // These groups belong to no data type, so there is no descriptor to report. The derived fixture
  // gets LAB for the same kind of list.
  EXPECT_EQ(group->COMPLIST_Get(u"Z0")->MemberOfDatTyp(), u"");
}

TEST_F(CompListTest, Validation) {
  // Turns a check into one comparable value: empty for a valid item, otherwise the message. Being
  // generic, it takes lists and groups alike.
  auto messageOf = [](auto* item) {
    TTS_ValidInfo info;
    return item->ClassIsValid(info) ? String() : info.ErrorMessage;
  };
  EXPECT_EQ(messageOf(group), u"");
  EXPECT_EQ(messageOf(group->COMPLIST_Get(u"Z1")), u"");
  // Differs from Z1 in case alone, which already counts as a duplicate within the group.
  TSClass_CompList* copy = group->AddList(u"z1", u"");
  EXPECT_EQ(messageOf(copy), GetMessage(5668));
  // A missing name has its own message, separate from the one for duplicates.
  copy->SetListName(u"");
  EXPECT_EQ(messageOf(copy), GetMessage(6936));
  TSClass_CompListGroup* other = groups->AddGroup(u"SOIL");
  EXPECT_EQ(messageOf(other), GetMessage(5666));
  // The group's name is its user class name, so clearing that makes the group nameless.
  other->SetUserClassName(u"");
  EXPECT_EQ(messageOf(other), GetMessage(5667));
}

// The row layout is 0 long name, 1 field name, 2 limit, 3 unit. Reading a row back has to build
// the parameter definition inside a new field as well, not just its limit.
TEST_F(CompListTest, RecordViewOfAField) {
  TSClass_CompListField* f = group->COMPLIST_Get(u"Z1")->FIELD_Get(u"ZN");
  auto row = TS_Stavix::CreateRoot<TSClass_Record>();
  f->CollectionItemToRecord(row.get());
  EXPECT_EQ(row->GetValue(0), u"Zinc");
  EXPECT_EQ(row->GetValue(1), u"ZN");
  EXPECT_EQ(row->GetValue(2), u"200");
  EXPECT_EQ(row->GetValue(3), u"µg/l");
  row->SetValue(2, u"250");
  row->SetValue(3, u"mg/l");
  auto target = TS_Stavix::CreateRoot<TSClass_CompListField>();
  target->CollectionItemFromRecord(row.get());
  EXPECT_EQ(target->FieldName(), u"ZN");
  EXPECT_EQ(target->Field()->Field_Long(), u"Zinc");
  EXPECT_EQ(target->FieldUnit(), u"mg/l");
  // The row has no column for the length, so this 10 does not come from it.
  EXPECT_EQ(target->Field()->Field_Len(), 10);
  EXPECT_DOUBLE_EQ(target->Value(), 250);
}

// The lists inside a measurement data type "LAB", whose parameters the
// list import looks up.
class CompListTextTest : public CompListTest {
 protected:
  void SetUp() override {
    // Must run first, because the parameters and groups it builds are copied or handed over below.
    CompListTest::SetUp();
    // A real data type: the import finds the limits' parameters through
    // the look-up the data types register.
    AddMeasurementDataTypeClasses();
    dataType = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
    dataType->SetDescriptor(u"LAB");
    TSClass_MeasurementParameterGroup* pg = dataType->MeasurementParameterGroups()->AddGroup();
    pg->SetDescriptor(u"METALS");
    // The data type receives copies, so params stays a separate list and can show later whether an
    // import altered it.
    for (int i = 0; i < params->Count(); ++i) pg->ParamDefs()->AddClassCopyToCollection(*params->Field(i));
    // Passes ownership of the groups to the data type. The pointer in group stays valid because
    // the object itself is not copied.
    dataType->SetObject(9, groups.release());
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("complist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Records each message as one string, text before caption, so a test can search it for both
    // parts.
    MessageDialogHooks().Log = [this](const TStavixMessageDialog& d, int) { shown.push_back(d.Text + u" / " + d.Caption); };
  }
  void TearDown() override {
    // The hook is global and captures this fixture, so it has to be gone before the fixture is
    // destroyed.
    MessageDialogHooks().Log = nullptr;
    std::filesystem::remove_all(dir);
  }
  String Path(const char* name) const { return FromUtf8((dir / name).string()); }
  StavixPtr<TSClass_MeasurementDataType> dataType;
  std::filesystem::path dir;
  std::vector<String> shown;
};

TEST_F(CompListTextTest, ExportMatchesGoldenFile) {
  TSClass_CompList* list = group->COMPLIST_Get(u"Z2");
  EXPECT_EQ(list->MemberOfDatTyp(), u"LAB");
  list->SetStand(u"Edition 2024 – Bläue");
  // Line breaks inside factors and formulas matter here because the file format is itself made of
  // lines.
  list->FIELD_Get(u"CU")->Faktoren_Unused()->SetText(u"a=1\r\nb=2");
  list->FIELD_Get(u"ZN")->SetFormula_Unused(u"ZN*2\r\nZN+1");
  list->FIELD_Get(u"ZN")->SetValue(512.346);
  list->ExportToFile(Path("z2.txt"));
  // Compared byte by byte, so encoding and line ends count as well as the wording.
  EXPECT_EQ(ReadBytes(dir / "z2.txt"), ReadBytes(std::filesystem::path(STAVIX_TEST_DATA).parent_path() / "measurements" / "data" / "complist_export.txt"));
  // A list outside a group writes nothing.
  auto lone = TS_Stavix::CreateRoot<TSClass_CompList>();
  lone->ExportToFile(Path("lone.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "lone.txt"));
}

TEST_F(CompListTextTest, ImportRestoresExportedList) {
  TSClass_CompList* source = group->COMPLIST_Get(u"Z2");
  source->SetStand(u"Edition 2024");
  source->FIELD_Get(u"CU")->Faktoren_Unused()->SetText(u"a=1\r\nb=2");
  source->FIELD_Get(u"ZN")->SetFormula_Unused(u"ZN*2\r\nZN+1");
  source->FIELD_Get(u"ZN")->SetValue(512.346);
  source->ExportToFile(Path("z2.txt"));
  TSClass_CompList* target = group->COMPLIST_Get(u"Z0");
  ASSERT_TRUE(target->ImportFromFile(Path("z2.txt")));
  // The import takes over the name from the file although the group already has a list Z2. Two
  // lists now share that name, which is why the test works with the pointers fetched before.
  EXPECT_EQ(target->ListName(), u"Z2");
  EXPECT_EQ(target->Stand(), u"Edition 2024");
  EXPECT_EQ(target->Short(), u"S2");
  ASSERT_EQ(target->CompListFields()->Count(), 2);
  EXPECT_DOUBLE_EQ(target->FIELD_Get(u"CU")->Value(), 50);
  EXPECT_DOUBLE_EQ(target->FIELD_Get(u"ZN")->Value(), 512.35);  // as formatted
  EXPECT_EQ(target->FIELD_Get(u"CU")->Faktoren_Unused()->GetText(), source->FIELD_Get(u"CU")->Faktoren_Unused()->GetText());
  EXPECT_EQ(target->FIELD_Get(u"ZN")->Formula_Unused(), u"ZN*2\r\nZN+1");
  EXPECT_EQ(target->FIELD_Get(u"ZN")->Field()->Field_Long(), u"Zinc");
}

TEST_F(CompListTextTest, ImportReadsAnsiTextAndSkipsUnknownLines) {
  // Windows-1252 text: the group line is ignored, the file's unit goes with the
  // list field only, unknown parameters and bad numbers are skipped.
  WriteBytes(dir / "ansi.txt",
             "[COMPLIST]\r\nIgnored group\r\nListe \xE4\r\nStand\r\nK\r\n"
             "CU=1,5[mg/l];;~~\r\nXX=3[mg/l];;~~\r\nZN=abc[\xB5g/l];;~~\r\nPH=7\r\nno assignment\r\n");
  TSClass_CompList* target = group->COMPLIST_Get(u"Z1");
  ASSERT_TRUE(target->ImportFromFile(Path("ansi.txt")));
  EXPECT_EQ(target->ListName(), u"Liste ä");
  // CU and PH remain. The former ZN limit of 200 is gone because the import replaces all fields
  // and the new ZN line has no readable number.
  ASSERT_EQ(target->CompListFields()->Count(), 2);
  EXPECT_DOUBLE_EQ(target->FIELD_Get(u"CU")->Value(), 1.5);
  EXPECT_EQ(target->FIELD_Get(u"CU")->FieldUnit(), u"mg/l");
  EXPECT_EQ(params->FindFieldDef(u"CU")->Field_Unit(), u"µg/l");
  EXPECT_DOUBLE_EQ(target->FIELD_Get(u"PH")->Value(), 7);
  // Skipped lines are not reported to the user; a dialog is reserved for a text that is refused as
  // a whole.
  EXPECT_TRUE(shown.empty());
}

// A refusal must leave the list's name and both fields as they were and show exactly one message.
// The marker therefore has to be checked before anything is overwritten.
TEST_F(CompListTextTest, ImportRefusesOtherTexts) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"marker in lower case", "[complist]\r\nG\r\nNew\r\n\r\n\r\nCU=1[µg/l];;~~\r\n"},
               {"empty file", ""},
               {"cut short after the marker", "[COMPLIST]\r\nG\r\n"},
               {"no marker", "CU=1\r\n"}};
  for (const Case& c : cases) {
    WriteBytes(dir / "bad.txt", c.bytes);
    // Without this, messages of earlier cases would spoil the count of one expected below.
    shown.clear();
    TSClass_CompList* target = group->COMPLIST_Get(u"Z1");
    EXPECT_FALSE(target->ImportFromFile(Path("bad.txt"))) << c.what;
    EXPECT_EQ(target->ListName(), u"Z1") << c.what;
    EXPECT_EQ(target->CompListFields()->Count(), 2) << c.what;
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_NE(shown[0].find(GetMessage(7380)), String::npos) << c.what;
    EXPECT_NE(shown[0].find(GetMessage(6037)), String::npos) << c.what;
  }
}

// The text is well formed, but the list has no data type around it whose parameters could resolve
// CU, so the import fails before it renames the list.
TEST_F(CompListTest, ImportOutsideDataTypeChangesNothing) {
  TSClass_CompList* target = group->COMPLIST_Get(u"Z1");
  EXPECT_FALSE(target->ImportText(u"[COMPLIST]\r\nG\r\nNew\r\n\r\n\r\nCU=1[µg/l];;~~\r\n"));
  EXPECT_EQ(target->ListName(), u"Z1");
}

TEST_F(CompListTest, CollectionFileRoundTrip) {
  auto file = TS_Stavix::CreateRoot<TSClass_CompListCollection>();
  auto* entry = static_cast<TSClass_CompListDatTyp*>(file->AddClassToCollection(TSClass_CompListDatTyp::StaticClassInfo()));
  entry->SetDatTyp(u"LAB");
  // Stores a copy, so the fixture's group keeps its owner.
  entry->Groups()->AddClassCopyToCollection(*group);
  const auto path = std::filesystem::temp_directory_path() / ("COMPLIST_" + std::to_string(::getpid()) + ".SYS");
  file->SaveStavixClassToFile(path.string());
  auto loaded = TS_Stavix::CreateRoot<TSClass_CompListCollection>();
  loaded->LoadStavixClassFromFile(path.string());
  ASSERT_EQ(loaded->Count(), 1);
  EXPECT_EQ(loaded->Entry(0)->DatTyp(), u"LAB");
  TSClass_CompListGroup* g = loaded->Entry(0)->Groups()->GROUP_Get(u"Soil");
  ASSERT_NE(g, nullptr);
  EXPECT_DOUBLE_EQ(g->COMPLIST_Get(u"Z2")->FIELD_Get(u"ZN")->Value(), 500);
  EXPECT_EQ(g->COMPLIST_Get(u"Z2")->FIELD_Get(u"ZN")->FieldUnit(), u"µg/l");

  // The header: old class id 2109, identifier, version 2.2.
  std::string bytes = ReadBytes(path);
  const std::string id = "Stavix20-CompListObj";
  // Four bytes precede the identifier and two version bytes follow it, so the accesses below stay
  // within the string.
  ASSERT_GT(bytes.size(), id.size() + 6);
  // The id is stored with its low byte first: 61 + 8 * 256 = 2109. The casts keep bytes from 128
  // upwards from turning negative.
  EXPECT_EQ(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8), 2109);
  EXPECT_EQ(bytes.substr(4, id.size()), id);
  EXPECT_EQ(bytes[4 + id.size()], 2);
  EXPECT_EQ(bytes[5 + id.size()], 2);

  // A previous generation's file (major version 1) needs the legacy converter.
  bytes[4 + id.size()] = 1;
  WriteBytes(path, bytes);
  auto legacy = TS_Stavix::CreateRoot<TSClass_CompListCollection>();
  try {
    legacy->LoadStavixClassFromFile(path.string());
    ADD_FAILURE() << "legacy file read without converter";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1627);
  }
  std::vector<int> modes;
  // Replaces the missing converter by one that notes the text mode and then fails, so the load
  // also has to clean up after an exception.
  CompListServices().ConvertLegacyCollection = [&](TStream&, TS_Stavix&) {
    modes.push_back(PendingTextMode());
    throw EStavixError::CreateRes(1631);
  };
  EXPECT_THROW(legacy->LoadStavixClassFromFile(path.string()), EStavixError);
  // The hook refers to a local vector and would outlive it if it stayed installed.
  CompListServices().ConvertLegacyCollection = nullptr;
  EXPECT_EQ(modes, std::vector<int>{0});
  // The converter ran once with mode 0; mode 3 must be back in force even though it threw.
  EXPECT_EQ(PendingTextMode(), 3);
  std::filesystem::remove(path);
}

}  // namespace
