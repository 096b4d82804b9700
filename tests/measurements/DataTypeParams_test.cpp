/*
 * Checks how a measurement data type manages the parameters held in its parameter groups, alone
 * and across a tree of nested data types. The small helpers flatten groups, names and ids into
 * vectors, so one comparison covers both content and order. One fixture builds a single data type
 * with four parameters. The other builds a four-node tree for the calls that walk all sub data
 * types. The tests edit the fixture objects in place, so within a test the later expectations
 * depend on the earlier steps.
 */
#include <gtest/gtest.h>

#include "core/TS_IDList.h"
#include "DataTypeFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

using DT = TSClass_MeasurementDataType;

// Walks the groups in order and the parameters inside each group, so the result shows both
// membership and position. An empty group leaves no trace here; GroupDescriptors is needed to see
// it.
std::vector<String> ParamNames(const DT& dt) {
  std::vector<String> names;
  const TSClass_MeasurementParameterGroups* groups = dt.MeasurementParameterGroups();
  for (int g = 0; g < groups->Count(); ++g)
    for (int i = 0; i < groups->Group(g)->ParamDefs()->Count(); ++i)
      names.push_back(groups->Group(g)->ParamDefs()->Field(i)->Field_Name());
  return names;
}

std::vector<uint32_t> ParamIDs(const DT& dt) {
  std::vector<uint32_t> ids;
  const TSClass_MeasurementParameterGroups* groups = dt.MeasurementParameterGroups();
  for (int g = 0; g < groups->Count(); ++g)
    for (int i = 0; i < groups->Group(g)->ParamDefs()->Count(); ++i)
      ids.push_back(groups->Group(g)->ParamDefs()->Field(i)->Param_ID());
  return ids;
}

// Lists groups even when they hold no parameters, which lets a test tell a cleared group from a
// removed one.
std::vector<String> GroupDescriptors(const DT& dt) {
  std::vector<String> names;
  for (int g = 0; g < dt.MeasurementParameterGroups()->Count(); ++g)
    names.push_back(dt.MeasurementParameterGroups()->Group(g)->Descriptor());
  return names;
}

std::vector<uint32_t> IDs(const TSClass_IDList& list) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.GetID(i));
  return ids;
}

// W01 with the groups ION (CA, MG) and MET (ZN, PB).
class DataTypeParamsTest : public DataTypeTest {
 protected:
  // The order of the groups fixes the parameter order used throughout: CA, MG, ZN, PB. After the
  // eight identity fields these have the field indexes 8 to 11.
  void SetUp() override {
    DataTypeTest::SetUp();
    dt = TS_Stavix::CreateRoot<DT>();
    dt->SetDescriptor(u"W01");
    AddParameterGroup(*dt, u"ION", {u"CA", u"MG"});
    AddParameterGroup(*dt, u"MET", {u"ZN", u"PB"});
  }
  // Hands out the data type's own definition, not a copy, so a setter called on the result changes
  // dt itself.
  TSClass_FieldDef* Param(StringView name) { return dt->MESPARAM_DATTYPE_FindFieldDef(name); }
  StavixPtr<DT> dt;
};

// Ids are checked in parameter order. The first holder of a nonzero id keeps it, while a 0 or a
// repeat takes the next number after lastUsed. With {0, 7, 7, 0} and 100, CA gets 101, MG keeps 7,
// ZN gets 102 and PB gets 103. The call returns true only when nothing had to change.
TEST_F(DataTypeParamsTest, CheckParamIDsRenumbersMissingAndRepeatedIds) {
  struct Case {
    std::vector<uint32_t> ids;  // CA, MG, ZN, PB
    uint32_t lastUsed;
    std::vector<uint32_t> expected;
    bool unchanged;
  } cases[] = {
      {{0, 7, 7, 0}, 100, {101, 7, 102, 103}, false},
      {{5, 6, 8, 9}, 100, {5, 6, 8, 9}, true},
      // The next id may already be in use further on: that one is repeated then.
      {{0, 101, 3, 4}, 100, {101, 102, 3, 4}, false},
      // Repeated across groups: ZN repeats 2, PB repeats 1.
      {{1, 2, 2, 1}, 2, {1, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    const std::vector<String> names{u"CA", u"MG", u"ZN", u"PB"};
    // All four ids are overwritten for each case, so the shared dt carries nothing over from the
    // case before.
    for (size_t i = 0; i < names.size(); ++i) Param(names[i])->SetParam_ID(c.ids[i]);
    EXPECT_EQ(dt->MESPARAM_DATATYPE_CheckParamIDs(c.lastUsed), c.unchanged);
    EXPECT_EQ(ParamIDs(*dt), c.expected);
  }
  auto empty = TS_Stavix::CreateRoot<DT>();
  EXPECT_TRUE(empty->MESPARAM_DATATYPE_CheckParamIDs(0));
}

TEST_F(DataTypeParamsTest, AddDropAndRemoveParameters) {
  // Field_Grp decides the target group. K lands at the end of ION and CU at the end of MET, while
  // NA is dropped because no group is spelled "ion". The null definition passed afterwards adds
  // nothing.
  auto extra = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  extra->AddField(u"CU", u"N", 10, 2)->SetField_Grp(u"MET");
  extra->AddField(u"NA", u"N", 10, 2)->SetField_Grp(u"ion");  // group descriptors compare exactly
  extra->AddField(u"K", u"N", 10, 2)->SetField_Grp(u"ION");
  dt->MESPARAM_DATTYPE_AddFieldDefs(*extra);
  dt->MESPARAM_DATTYPE_AddFieldDef(nullptr);
  EXPECT_EQ(ParamNames(*dt), (std::vector<String>{u"CA", u"MG", u"K", u"ZN", u"PB", u"CU"}));
  EXPECT_NE(Param(u"CU"), extra->Field(0));  // a copy

  // Dropping matches names without regard to case, so "ca" removes CA, and the unknown XX is
  // passed over. With K gone too, ION has no parameters left and disappears as a group.
  auto drop = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  for (const char16_t* n : {u"ca", u"MG", u"K", u"XX"}) drop->AddField(n, u"N", 10, 2);
  dt->MESPARAM_DATATYPE_DropFields(*drop);
  EXPECT_EQ(ParamNames(*dt), (std::vector<String>{u"ZN", u"PB", u"CU"}));
  EXPECT_EQ(GroupDescriptors(*dt), std::vector<String>{u"MET"});  // ION was left empty

  // Every parameter gets state index 0 first, then PB is marked -1, which means not selected. That
  // leaves ZN and CU to be counted, and the removal takes out just PB.
  dt->MESPARAM_COMPLEX_SetStateIndexes(0);
  Param(u"PB")->StateIndex = -1;
  EXPECT_EQ(dt->MESPARAM_COMPLEX_CountStateIndexes(0), 2);
  dt->MESPARAM_RemoveUnselected();
  EXPECT_EQ(ParamNames(*dt), (std::vector<String>{u"ZN", u"CU"}));

  dt->MESPARAM_DATTYPE_ClearAllParameters();
  EXPECT_EQ(dt->MESPARAM_DATATYPE_Count(), 0);
  EXPECT_EQ(GroupDescriptors(*dt), std::vector<String>{u"MET"});  // the groups stay
}

TEST_F(DataTypeParamsTest, SelectionsByNameLaboratoryPropertyAndGroup) {
  // The stale entry shows that the output list is replaced, not appended to. Each pair holds the
  // descriptor and a pointer to the data type's own group.
  std::vector<std::pair<String, TSClass_MeasurementParameterGroup*>> groups{{u"stale", nullptr}};
  dt->PARAMS_GetNames(groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].first, u"MET");
  EXPECT_EQ(groups[1].second, dt->MeasurementParameterGroups()->Group(1));

  // PB and "ca" match parameters. XX is unknown and SMPNAME is an identity field, not a parameter
  // here, so the returned count is 2.
  auto picked = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  EXPECT_EQ(dt->MESPARAM_DATATYPE_FieldDefsByFieldList(*picked, {u"PB", u"ca", u"XX", u"SMPNAME"}), 2);
  ASSERT_EQ(picked->Count(), 2);
  EXPECT_EQ(picked->Field(0)->Field_Name(), u"CA");  // parameter order, not list order
  EXPECT_EQ(picked->Field(1)->Field_Name(), u"PB");
  EXPECT_EQ(dt->MESPARAM_DATTYPE_FindFieldDef(u"PB")->Field_Name(), u"PB");  // the data type keeps its own

  // Field_Lab may hold several laboratories separated by commas, and they match without regard to
  // case. MG has no laboratory and XX is no parameter, so both leave the list; the survivors keep
  // the order of the list, not that of the parameters.
  Param(u"CA")->SetField_Lab(u"LAB1,LAB2");
  Param(u"ZN")->SetField_Lab(u"lab2");
  std::vector<String> list{u"ZN", u"XX", u"MG", u"CA"};
  dt->MESPARAM_DATATYPE_ReduceListByLabor(list, u"LAB2");
  EXPECT_EQ(list, (std::vector<String>{u"ZN", u"CA"}));

  // Each hit is returned as "name,value" with the property name stripped, in parameter order.
  // Parameters without the property are skipped.
  Param(u"MG")->SetField_Prp(u"CAS=7439-95-4");
  Param(u"PB")->SetField_Prp(u"CAS=7439-92-1");
  std::vector<String> byProperty{u"stale"};
  dt->MESPARAM_DATTYPE_GetByProperty(byProperty, u"CAS");
  EXPECT_EQ(byProperty, (std::vector<String>{u"MG,7439-95-4", u"PB,7439-92-1"}));

  // The ids are field indexes in the order of the given names: PB is 11, SMPDATE 4 and CA 8, while
  // XX yields nothing. An empty group means no filter. Unlike the assignment by Field_Grp, this
  // filter ignores case, so "met" finds MET.
  struct GridCase {
    std::vector<String> names;
    const char16_t* group;
    std::vector<uint32_t> ids;
  } gridCases[] = {
      {{u"PB", u"SMPDATE", u"XX", u"ca"}, u"", {11, 4, 8}},
      {{u"PB", u"SMPDATE", u"XX", u"ca"}, u"met", {11}},  // identity fields belong to no group
      {{u"MG", u"ZN"}, u"ION", {9}},
  };
  for (const GridCase& c : gridCases) {
    auto grid = TS_Stavix::CreateRoot<TSClass_IDList>();
    dt->MESPARAM_DATTYPE_BuildGridFields(c.names, *grid, c.group);
    EXPECT_EQ(IDs(*grid), c.ids) << ToUtf8(c.group);
  }

  Param(u"ZN")->SetField_Dic(u"LABS");
  EXPECT_TRUE(dt->DICT_Need(u"labs"));
  EXPECT_FALSE(dt->DICT_Need(u"UNITS"));
}

// Each reduction keeps the parameters it names (letter case ignored), in
// their order, and frees the groups it leaves empty.
TEST_F(DataTypeParamsTest, ReductionsKeepTheNamedParametersAndFreeEmptiedGroups) {
  // Selects which reduction a case runs, so that all three share the same starting groups and the
  // same expectations.
  enum class By { FieldList, FieldDefs, Property };
  struct Case {
    By by;
    std::vector<String> names;  // for a property: its name first
    std::vector<String> params, groups;
  } cases[] = {
      {By::FieldList, {u"pb", u"CA", u"XX"}, {u"CA", u"PB"}, {u"ION", u"MET"}},
      {By::FieldList, {u"ZN", u"PB"}, {u"ZN", u"PB"}, {u"MET"}},
      {By::FieldList, {}, {}, {}},
      {By::FieldDefs, {u"mg", u"CA"}, {u"CA", u"MG"}, {u"ION"}},
      {By::FieldDefs, {u"ZN", u"XX"}, {u"ZN"}, {u"MET"}},
      {By::Property, {u"CAS"}, {u"MG", u"PB"}, {u"ION", u"MET"}},
      {By::Property, {u"%CAS"}, {u"MG", u"PB"}, {u"ION", u"MET"}},
      {By::Property, {u"LIMIT"}, {u"ZN"}, {u"MET"}},
  };
  // A reduction removes parameters for good, so each case starts from a newly built data type
  // instead of the fixture's dt.
  for (const Case& c : cases) {
    auto w = TS_Stavix::CreateRoot<DT>();
    AddParameterGroup(*w, u"ION", {u"CA", u"MG"});
    AddParameterGroup(*w, u"MET", {u"ZN", u"PB"});
    w->MESPARAM_DATTYPE_FindFieldDef(u"MG")->SetField_Prp(u"CAS=7439-95-4");
    w->MESPARAM_DATTYPE_FindFieldDef(u"PB")->SetField_Prp(u"CAS=7439-92-1");
    w->MESPARAM_DATTYPE_FindFieldDef(u"ZN")->SetField_Prp(u"LIMIT=5");
    switch (c.by) {
      case By::FieldList:
        w->MESPARAM_DATTYPE_ReduceOnFieldList(c.names);
        break;
      case By::FieldDefs: {
        auto keep = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
        for (const String& n : c.names) keep->AddField(n, u"N", 10, 2);
        w->MESPARAM_DATTYPE_ReduceOnFieldDefs(*keep);
        break;
      }
      case By::Property:
        // Only the first name is used here, so a property case must supply one. A leading percent
        // sign makes no difference: "%CAS" keeps the same parameters as "CAS".
        w->MESPARAM_DATTYPE_ReduceOnProperty(c.names.front());
        break;
    }
    // One field list case has no names, and calling front() on an empty vector is undefined, hence
    // the fixed label.
    SCOPED_TRACE(c.names.empty() ? std::string("none") : ToUtf8(c.names.front()));
    EXPECT_EQ(ParamNames(*w), c.params);
    EXPECT_EQ(GroupDescriptors(*w), c.groups);
  }
}

// A value is unique when no parameter other than the named field holds it. "ca" is not recognized
// as CA, so CA counts as another holder and the answer is false. An empty value or an empty field
// name is always reported as unique in these cases.
TEST_F(DataTypeParamsTest, UniquenessOfPropertiesAndLongNames) {
  Param(u"CA")->SetField_Prp(u"CAS=7440-70-2");
  Param(u"MG")->SetField_Long(u"Magnesium");
  struct PropertyCase {
    const char16_t* value;
    const char16_t* field;
    bool unique;
  } propertyCases[] = {
      {u"7440-70-2", u"MG", false},
      {u"7440-70-2", u"CA", true},   // the field's own value
      {u"7440-70-2", u"ca", false},  // names compare exactly
      {u"7440-70-2 ", u"MG", true},  // values compare exactly
      {u"", u"MG", true},
      {u"7440-70-2", u"", true},
  };
  for (const PropertyCase& c : propertyCases)
    EXPECT_EQ(dt->MESPARAM_DATTYPE_PropertyIsUnique(u"CAS", c.value, c.field), c.unique)
        << ToUtf8(c.value) << "/" << ToUtf8(c.field);

  // Long names, unlike property values, compare without regard to case, so "MAGNESIUM" collides
  // with MG's "Magnesium". MG may keep its own long name.
  struct LongCase {
    const char16_t* longName;
    const char16_t* field;
    bool unique;
  } longCases[] = {
      {u"MAGNESIUM", u"CA", false},
      {u"magnesium", u"ZN", false},
      {u"Magnesium", u"MG", true},
      {u"Magnesia", u"CA", true},
      {u"Magnesium", u"", true},
  };
  for (const LongCase& c : longCases)
    EXPECT_EQ(dt->MESPARAM_DATTYPE_FieldLongIsUnique(c.longName, c.field), c.unique)
        << ToUtf8(c.longName) << "/" << ToUtf8(c.field);
}

// The property is looked up in the system data type with the same descriptor, not in the data type
// that is asked. W01 therefore answers true without having CAS itself, and W02 answers false
// although it has it.
TEST_F(DataTypeParamsTest, NamedPropertiesComeFromTheSystemDataType) {
  auto system = DataTypeDescription::Make(TMESDescriptionType::mesdest_System);
  TSClass_MeasurementDataType* sysW01 = system->AddRoot(u"W01");
  AddParameterGroup(*sysW01, u"ION", {u"CA"});
  sysW01->MESPARAM_DATTYPE_FindFieldDef(u"CA")->SetField_Prp(u"CAS=7440-70-2");
  // The lambda captures system by reference, so the hook may be called only while that local is
  // alive.
  MeasurementDescriptionHooks().SystemDescription = [&] { return static_cast<IMeasurementDescription*>(system.get()); };

  auto db = DataTypeDescription::Make(TMESDescriptionType::mesdest_DBDefault);
  TSClass_MeasurementDataType* dbW01 = db->AddRoot(u"W01");
  AddParameterGroup(*dbW01, u"ION", {u"CA"});  // the database's own parameter has no properties
  TSClass_MeasurementDataType* dbW02 = db->AddRoot(u"W02");
  AddParameterGroup(*dbW02, u"ION", {u"CA"});
  dbW02->MESPARAM_DATTYPE_FindFieldDef(u"CA")->SetField_Prp(u"CAS=7440-70-2");

  EXPECT_TRUE(dbW01->MESPARAM_DATTYPE_HasProperty(u"CAS"));
  EXPECT_TRUE(dbW01->ParameterTreeWithCAS());
  EXPECT_FALSE(dbW01->MESPARAM_DATTYPE_HasProperty(u"DIN"));
  EXPECT_FALSE(dbW02->MESPARAM_DATTYPE_HasProperty(u"CAS"));  // no system data type W02

  // With no system description to consult, the same data type that answered true above now answers
  // false.
  MeasurementDescriptionHooks().SystemDescription = nullptr;
  EXPECT_FALSE(dbW01->MESPARAM_DATTYPE_HasProperty(u"CAS"));
}

// Root A (P1, P2) with G1 (B without parameters, C (P5)) and B with G2 (D (P3, P4)).
class ComplexParamsTest : public DataTypeTest {
 protected:
  // B stays without parameters on purpose: it shows up in the search for empty data types, and the
  // renumbering has to pass through it to reach D.
  void SetUp() override {
    DataTypeTest::SetUp();
    a = TS_Stavix::CreateRoot<DT>();
    a->SetDescriptor(u"AAA");
    a->SetDisplayNameCLDefault(u"Root");
    auto* g1 = AddDataTypeGroup(*a, u"G1", {u"BBB", u"CCC"});
    b = g1->MeasurementDataTypes()->DataType(0);
    b->SetDisplayNameCLDefault(u"Empty sub");
    c = g1->MeasurementDataTypes()->DataType(1);
    d = AddDataTypeGroup(*b, u"G2", {u"DDD"})->MeasurementDataTypes()->DataType(0);
    AddParameterGroup(*a, u"PA", {u"P1", u"P2"});
    AddParameterGroup(*d, u"PD", {u"P3", u"P4"});
    AddParameterGroup(*c, u"PC", {u"P5"});
  }
  StavixPtr<DT> a;
  // Plain pointers into the tree that a holds, usable only as long as a keeps those nodes.
  DT *b = nullptr, *c = nullptr, *d = nullptr;
};

// Counting starts after the larger of 50000 and the given highest id: 12 leads to 50001, 60000 to
// 60001. Ids are cleared first because existing ones would be kept.
TEST_F(ComplexParamsTest, RenumberingTheTreeStartsAt50000AtTheLowest) {
  struct Case {
    uint32_t highest;
    std::vector<uint32_t> a, d, c;  // in flat order A, B, D, C
  } cases[] = {
      {12, {50001, 50002}, {50003, 50004}, {50005}},
      {60000, {60001, 60002}, {60003, 60004}, {60005}},
  };
  for (const Case& k : cases) {
    a->MESPARAM_COMPLEX_PARAMID_ClearAll();
    EXPECT_EQ(a->MESPARAM_COMPLEX_PARAMID_GetHighest(), 0u);
    a->MESPARAM_COMPLEX_PARAMID_Actualize(k.highest);
    EXPECT_EQ(ParamIDs(*a), k.a);
    EXPECT_EQ(ParamIDs(*d), k.d);  // B without parameters does not move the counter back
    EXPECT_EQ(ParamIDs(*c), k.c);
    EXPECT_EQ(a->MESPARAM_COMPLEX_PARAMID_GetHighest(), k.c.back());
  }
  // Ids kept from before never lead to ids given twice.
  a->MESPARAM_COMPLEX_PARAMID_ClearAll();
  // P3 keeps its 7 and uses up no number, so P4 gets 50003 and P5 gets 50004.
  d->MESPARAM_DATTYPE_FindFieldDef(u"P3")->SetParam_ID(7);
  a->MESPARAM_COMPLEX_PARAMID_Actualize(0);
  EXPECT_EQ(ParamIDs(*a), (std::vector<uint32_t>{50001, 50002}));
  EXPECT_EQ(ParamIDs(*d), (std::vector<uint32_t>{7, 50003}));
  EXPECT_EQ(ParamIDs(*c), std::vector<uint32_t>{50004});
}

TEST_F(ComplexParamsTest, TreeCountsDictionariesAndEmptyDataTypes) {
  // Counts cover the data type and everything below it: five parameters from A, but two from B,
  // which has none itself and contributes those of D.
  EXPECT_EQ(a->MESPARAM_COMPLEX_Count(), 5);
  EXPECT_EQ(b->MESPARAM_COMPLEX_Count(), 2);
  EXPECT_EQ(a->MESPARAM_COMPLEX_WithoutParameters(), u"Empty sub");
  EXPECT_EQ(d->MESPARAM_COMPLEX_WithoutParameters(), u"");

  d->MESPARAM_DATTYPE_FindFieldDef(u"P4")->SetField_Dic(u"DICD");
  c->MESPARAM_DATTYPE_FindFieldDef(u"P5")->SetField_Dic(u"DICC");
  // Results follow the flat order A, B, D, C, which puts D's dictionary before C's.
  std::vector<String> dictionaries;
  a->DICT_COMPLEX_GetList(dictionaries);
  EXPECT_EQ(dictionaries, (std::vector<String>{u"DICD", u"DICC"}));

  d->MESPARAM_DATTYPE_FindFieldDef(u"P3")->ValueCount = 4;
  a->MESPARAM_COMPLEX_ResetValueCount();
  EXPECT_EQ(d->MESPARAM_DATTYPE_FindFieldDef(u"P3")->ValueCount, -1);

  // All five parameters are selected, then P4 and P5 are deselected. Three remain, and D keeps its
  // group because P3 is still in it.
  a->MESPARAM_COMPLEX_SetStateIndexes(1);
  d->MESPARAM_DATTYPE_FindFieldDef(u"P4")->StateIndex = -1;
  c->MESPARAM_DATTYPE_FindFieldDef(u"P5")->StateIndex = -1;
  a->MESPARAM_COMPLEX_RemoveUnselected();
  EXPECT_EQ(a->MESPARAM_COMPLEX_Count(), 3);
  EXPECT_EQ(c->MeasurementParameterGroups()->Count(), 0);  // its group was left empty
}

TEST_F(ComplexParamsTest, ReservedFieldNamesMessage) {
  EXPECT_EQ(a->MESPARAM_COMPLEX_BuildFieldListWithReservedNameMessage(), u"");

  // The rename takes effect at once, so the next lookup must use SELECT. Reserved words match in
  // any case, as "order" shows, and each line joins the long name and the field name.
  d->MESPARAM_DATTYPE_FindFieldDef(u"P3")->SetField_Name(u"SELECT");
  d->MESPARAM_DATTYPE_FindFieldDef(u"SELECT")->SetField_Long(u"Selection");
  c->MESPARAM_DATTYPE_FindFieldDef(u"P5")->SetField_Name(u"order");
  std::vector<String> lines;
  a->MESPARAM_COMPLEX_BuildFieldListWithReservedName(lines);
  EXPECT_EQ(lines, (std::vector<String>{u"Selection :   SELECT", u"P5 long :   order"}));
  EXPECT_EQ(a->MESPARAM_COMPLEX_BuildFieldListWithReservedNameMessage(),
            GetMessage(5222) + u":\r\n\r\nSelection :   SELECT\r\nP5 long :   order\r\n");
}

}  // namespace
