/*
 * Checks the lookups of a measurement description that return a data type, a parameter or a list
 * for a selection. The shared fixture supplies the tree: W01 with the sub data types W02 and W03,
 * the separate root B01, and the inventory types PRB and GWM that list them. The tests add rules,
 * formulas, programs or counters where needed and then ask through the description. Two rules run
 * through the cases: data type descriptors are compared exactly, whereas inventory types and
 * parameters are found ignoring case, and an unknown name gives an empty result instead of an
 * error.
 */
#include <gtest/gtest.h>

#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_MesPrograms.h"
#include "DescriptionFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

class DescriptionLookupsTest : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    BuildStandard();
  }
};

// A sounding reference is a dash, one of the marks } ; or :, two blanks, the data type, a
// separator and the parameter. The parameter may be its long name or its field name, in either
// letter case and with blanks around it. For example, "-;  W03:  cl LONG  " gives data type W03
// and the field name W03:CL.
TEST_F(DescriptionLookupsTest, SoundingAndGraphicParameterReferences) {
  struct Case {
    const char16_t* name;
    const char16_t* dataType;  // nullptr: none
    const char16_t* fieldName;
  } cases[] = {
      {u"-}  W02:CA long", u"W02", u"W02:CA"},
      {u"-;  W03:  cl LONG  ", u"W03", u"W03:CL"},
      {u"-:  W01$lf", u"W01", u"W01:LF"},
      {u"-} W02:CA long", nullptr, u""},   // one blank after the brace
      {u"-]  W02:CA long", nullptr, u""},  // no prefix
      {u"-}  X99:CA long", nullptr, u""},  // unknown data type
      {u"-}  W02:nothing", nullptr, u""},  // unknown parameter
      {u"-}  W02", nullptr, u""},          // neither long name nor field name
      {u"-}  w02:CA long", nullptr, u""},  // data types are compared exactly
  };
  for (const Case& c : cases) {
    // Starts with a leftover value, so the failing cases prove that the field name is cleared and
    // not just left alone.
    String fieldName = u"stale";
    TSClass_MeasurementDataType* dt = d->COMPLEX_HasSndMesParam(c.name, fieldName);
    EXPECT_EQ(dt, c.dataType ? d->FindDataType(c.dataType) : nullptr) << ToUtf8(c.name);
    EXPECT_EQ(ToUtf8(fieldName), ToUtf8(c.fieldName)) << ToUtf8(c.name);
  }

  // A graphic reference has no prefix: a three-character data type, one separator character and
  // the field name. W02:CA, W02#ca and B01.WG show that different separators work. W0 is too short
  // to hold all the parts.
  struct GraphicCase {
    const char16_t* param;
    const char16_t* field;  // nullptr: none
  } graphic[] = {{u"W02:CA", u"CA"}, {u"W02#ca", u"CA"}, {u"B01.WG", u"WG"}, {u"W02:XX", nullptr},
                 {u"W0", nullptr},   {u"b01.WG", nullptr}};
  for (const GraphicCase& c : graphic) {
    TSClass_FieldDef* f = d->COMPLEX_FindGraphicParam(c.param);
    // A missing field is turned into the text "none", so null is never dereferenced and a mismatch
    // prints readable values.
    EXPECT_EQ(f ? ToUtf8(f->Field_Name()) : "none", c.field ? ToUtf8(c.field) : "none") << ToUtf8(c.param);
  }
}

// An empty entry lists every visible data type; the second entry adds none twice.
TEST_F(DescriptionLookupsTest, DataTypeListOfAnInventoryTypeSelection) {
  // Both new root data types are listed by an inventory type, so it is their options alone that
  // keep them out of the result for the empty entry.
  AddRoot(u"H01", u"Hidden one")->SetOption(TSClass_MeasurementDataType::kHidden, true);
  AddRoot(u"S01", u"System class")->SetOption(TSClass_MeasurementDataType::kStavixClass, true);
  AddInvType(u"GWM2", 1, {u"H01", u"S01", u"B01"});
  // Runs the list builder and keeps just the texts, after checking that each row carries a data
  // type. The results come back sorted by text, not in tree order.
  auto texts = [&](std::vector<String> invTypes, TDataTypeListOptions options) {
    std::vector<std::pair<String, TSClass_MeasurementDataType*>> list;
    d->GUI_BuildDataTypesList(invTypes, list, options);
    std::vector<String> out;
    for (const auto& [text, dt] : list) {
      EXPECT_NE(dt, nullptr);
      out.push_back(text);
    }
    return out;
  };
  using O = TDataTypeListOption;
  EXPECT_EQ(texts({u"", u"prb"}, {}),
            (std::vector<String>{u"Soil probe  [B01]", u"Water analysis  [W01]"}));
  // The complex option adds the sub data types beside their root W01, and the image option puts
  // 111 and a tab before every text. XXX is unknown and adds nothing.
  EXPECT_EQ(texts({u"GWM", u"XXX"}, {O::datatlopt_ComplexDataTypes, O::datatlopt_AddImage}),
            (std::vector<String>{u"111\tAnions  [W03]", u"111\tCations  [W02]", u"111\tWater analysis  [W01]"}));
  EXPECT_TRUE(texts({u"XXX"}, {}).empty());
}

TEST_F(DescriptionLookupsTest, ListsForEditorsAndOtherDescriptions) {
  // Root data types every named inventory type lists; all with no names.
  std::vector<String> possible;
  // Several names give the intersection, not the union. PRB and GWM share W01, W02 and W03, but
  // only W01 is a root data type, and B01 is missing from GWM.
  d->INVTYPES_AddPossibleDataTypes(std::vector<String>{u"PRB", u"gwm"}, possible);
  EXPECT_EQ(possible, std::vector<String>{u"W01"});
  possible.clear();
  d->INVTYPES_AddPossibleDataTypes(std::vector<String>{}, possible);
  EXPECT_EQ(possible, (std::vector<String>{u"W01", u"B01"}));

  // Measurement programs: three fixed entries with laboratory, then the programs.
  auto* programs = static_cast<TSClass_MesPrograms*>(d->FindDataType(u"W02")->MesPrograms());
  static_cast<TSClass_MesProgram*>(programs->AddClassToCollection(TSClass_MesProgram::StaticClassInfo()))
      ->SetName(u"Short");
  std::vector<TMesProgramListEntry> list;
  // With laboratory there are 3 fixed entries plus the program Short, which makes 4, and the
  // program sits at index 3.
  d->DATATYPE_COMPLEX_GetMesPrograms(u"W02", true, list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Tag, 1);
  EXPECT_EQ(list[2].Text, GetMessage(6036));
  EXPECT_EQ(list[3].Text, u"Short");
  EXPECT_EQ(list[3].Program, programs->Program(0));
  list.clear();
  // An unknown data type is no error: without laboratory the two remaining fixed entries are still
  // listed.
  d->DATATYPE_COMPLEX_GetMesPrograms(u"X99", false, list);
  EXPECT_EQ(list.size(), 2u);

  // Copying an inventory type with the root data types this description lacks.
  auto other = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  // B01 exists in the target beforehand, so the copy below must add W01 and leave B01 single: 2
  // root data types in the end.
  other->GetDataTypes()->AddDataType()->SetDescriptor(u"B01");
  other->API_AddMeasurementDescription(u"prb", *d);
  EXPECT_EQ(other->GetInvTypes()->FindInvType(u"PRB")->DataTypes()->GetItems(),
            (std::vector<String>{u"W01", u"W02", u"W03", u"B01"}));
  ASSERT_EQ(other->GetDataTypes()->Count(), 2);
  // W01 is copied with its whole tree: itself, W02 and W03 make 3.
  EXPECT_EQ(other->GetDataTypes()->DataType(1)->INFO_COMPLEX_DataTypeCount(), 3);
  // An empty inventory type name copies nothing, so the count stays at 1.
  other->API_AddMeasurementDescription(u"", *d);
  EXPECT_EQ(other->GetInvTypes()->Count(), 1);

  // The empty data type of a sample import creates its inventory type when missing.
  other->DATATYPE_AddEmptyDataTypeSampleImport(u"SMP");
  EXPECT_EQ(other->GetInvTypes()->FindInvType(u"smp")->DataTypes()->GetItems(), std::vector<String>{u"$SI"});
  // Compares the whole option word, 32 + 64 = 96, so any further bit would fail the test.
  EXPECT_EQ(other->DATATYPE_ROOT_FindDataType(u"$SI")->Options(), (1u << 5) | (1u << 6));
}

// Rules, properties, programs and value counters are found on any data type
// of a tree by its exact descriptor; what is switched off does not count.
TEST_F(DescriptionLookupsTest, WhatADataTypeOfATreeCarries) {
  TSClass_MeasurementDataType* w02 = d->FindDataType(u"W02");
  TSClass_MeasurementDataType* w03 = d->FindDataType(u"W03");
  // Never activated: a new formula stays inactive until SetActive is called, which is why W02
  // reports no active formulas.
  w02->CalcFormulas()->AddFormula(u"off", u"1", u"CA");
  w03->CalcFormulas()->AddFormula(u"on", u"1", u"CL")->SetActive(true);
  auto addRule = [](TSClass_MeasurementDataType& dt, TPlausiType type, bool enabled) {
    TSClass_Plausibility* rule = dt.Plausibilities()->AddRule();
    rule->SetPlausiType(type);
    rule->SetPlausiEnabled(enabled);
  };
  // W02 gets an enabled read-only rule and a disabled error rule, W03 the reverse plus an enabled
  // message rule. The expected flags of the two are therefore opposite.
  addRule(*w02, TPlausiType::pt_RecordReadOnly, true);
  addRule(*w02, TPlausiType::pt_Error, false);
  addRule(*w03, TPlausiType::pt_RecordReadOnly, false);
  addRule(*w03, TPlausiType::pt_Message, true);
  addRule(*w03, TPlausiType::pt_Error, true);
  struct Case {
    const char16_t* descriptor;
    bool activeFormulas, readOnly, validation;
  } cases[] = {
      {u"W02", false, true, false}, {u"W03", true, false, true}, {u"W01", false, false, false},
      {u"w03", false, false, false}, {u"X99", false, false, false},
  };
  // W01 expects false throughout although its sub data types carry rules and a formula: the
  // question covers the named data type only and does not descend.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.descriptor));
    EXPECT_EQ(d->DATATYPE_COMPLEX_HasActiveFormulas(c.descriptor), c.activeFormulas);
    EXPECT_EQ(d->DATATYPE_COMPLEX_HasReadOnlyConditions(c.descriptor), c.readOnly);
    EXPECT_EQ(d->DATATYPE_COMPLEX_HasValidationConditions(c.descriptor), c.validation);
  }

  // Properties are stored as name=value lines separated by a carriage return and line feed. A
  // property that is not there, like UNIT, reads as empty text.
  w03->MESPARAM_DATTYPE_FindFieldDef(u"CL")->SetField_Prp(u"CAS=16887-00-6\r\nLIMIT=250");
  struct PropertyCase {
    const char16_t *dataType, *field, *property, *text;
  } properties[] = {
      {u"W03", u"CL", u"CAS", u"16887-00-6"}, {u"W03", u"cl", u"LIMIT", u"250"}, {u"W03", u"CL", u"UNIT", u""},
      {u"W03", u"CA", u"CAS", u""},           {u"w03", u"CL", u"CAS", u""},      {u"X99", u"CL", u"CAS", u""},
  };
  for (const PropertyCase& c : properties)
    EXPECT_EQ(d->COMPLEX_GetFieldProperty(c.dataType, c.field, c.property), c.text)
        << ToUtf8(c.dataType) << " " << ToUtf8(c.field) << " " << ToUtf8(c.property);

  auto* programs = static_cast<TSClass_MesPrograms*>(w02->MesPrograms());
  auto* program =
      static_cast<TSClass_MesProgram*>(programs->AddClassToCollection(TSClass_MesProgram::StaticClassInfo()));
  program->SetName(u"Short");
  program->FieldList()->AddString(u"CA");
  std::vector<String> fields;
  // Neither call may add anything: W02 has no program called Long, and W01 does not answer for the
  // program Short of its sub data type.
  d->DATATYPE_COMPLEX_GetMesProgramFields(u"W02", u"Long", fields);
  d->DATATYPE_COMPLEX_GetMesProgramFields(u"W01", u"Short", fields);
  EXPECT_TRUE(fields.empty());
  d->DATATYPE_COMPLEX_GetMesProgramFields(u"W02", u"Short", fields);
  EXPECT_EQ(fields, std::vector<String>{u"CA"});

  // Resetting the value counters reaches the parameters of the sub data types.
  std::vector<TSClass_FieldDef*> parameters{d->FindDataType(u"W01")->MESPARAM_DATTYPE_FindFieldDef(u"PH"),
                                            w02->MESPARAM_DATTYPE_FindFieldDef(u"CA"),
                                            w03->MESPARAM_DATTYPE_FindFieldDef(u"CL"),
                                            d->FindDataType(u"B01")->MESPARAM_DATTYPE_FindFieldDef(u"WG")};
  // Gives every parameter a count of 3. The reset must bring each to -1, the value that stands for
  // not yet counted; 0 would be a real count.
  for (TSClass_FieldDef* f : parameters) f->ValueCount = 3;
  EXPECT_FALSE(w03->MeasurementParameterGroups()->MESPARAM_WithoutValueCount(nullptr));
  d->DESCRIPTION_COMPLEX_ResetValueCount();
  for (TSClass_FieldDef* f : parameters) EXPECT_EQ(f->ValueCount, -1) << ToUtf8(f->Field_Name());
  EXPECT_TRUE(w03->MeasurementParameterGroups()->MESPARAM_WithoutValueCount(nullptr));
}

TEST_F(DescriptionLookupsTest, CountersAndParameterIds) {
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->COMPLEX_PARAMID_GetLast(), 0u);
  // The higher id sits on W03 and the lower one on B01, which comes later in the tree. The result
  // 77 thus shows that the method returns the largest id, not the last one met.
  d->FindDataType(u"W03")->MESPARAM_DATTYPE_FindFieldDef(u"CL")->SetParam_ID(77);
  d->FindDataType(u"B01")->MESPARAM_DATTYPE_FindFieldDef(u"WG")->SetParam_ID(12);
  EXPECT_EQ(d->COMPLEX_PARAMID_GetLast(), 77u);

  // Only root data types carry the record count tested here, so the loop does not visit W02 and
  // W03.
  for (int i = 0; i < d->GetDataTypes()->Count(); ++i) d->GetDataTypes()->DataType(i)->RecordCount = 5;
  EXPECT_FALSE(d->DATATYPE_ROOT_WithoutRecordCount());
  d->DESCRIPTION_ROOT_ResetRecordCount();
  EXPECT_TRUE(d->DATATYPE_ROOT_WithoutRecordCount());
}

TEST_F(DescriptionLookupsTest, ParameterTreeOfInventoryTypesListsRootDataTypesByName) {
  d->GetInvTypes()->FindInvType(u"PRB")->SetDisplayNameCLDefault(u"Samples");
  d->GetInvTypes()->FindInvType(u"GWM")->SetDisplayNameCLDefault(u"Gauges");
  // Dump indents by two blanks per level and puts three blanks between name and descriptor. A
  // parameter group without a name thus shows only blanks before its bracket: at the third level 4
  // + 3 = 7 before [W01].
  auto build = [&](const String& invType) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    d->GUI_COMPLEX_BuildParameters(*tree, nullptr, invType, String(), 0);
    return Dump(*tree);
  };
  // Every inventory type in collection order, under it its root data types
  // sorted by display name (the sub data types W02, W03 only inside W01).
  std::vector<String> upperLevels;
  // Four leading blanks mean the third level or deeper, so this keeps inventory types and root
  // data types.
  for (const String& line : build(String()))
    if (!StartsWithText(line, u"    ")) upperLevels.push_back(line);
  EXPECT_EQ(upperLevels, (std::vector<String>{u"Samples   [PRB]", u"  Soil probe   [B01]", u"  Water analysis   [W01]",
                                              u"Gauges   [GWM]", u"  Water analysis   [W01]"}));
  // One inventory type named ignoring case, with the whole parameter tree.
  EXPECT_EQ(build(u"gwm"), (std::vector<String>{u"Gauges   [GWM]", u"  Water analysis   [W01]", u"       [W01]",
                                                u"      LF long   [LF]", u"      PH long   [PH]",
                                                u"    Cations   [W02]", u"         [W02]", u"        CA long   [CA]",
                                                u"    Anions   [W03]", u"         [W03]", u"        CL long   [CL]"}));
  // An unknown inventory type leaves the tree empty, whereas an empty name above means all of
  // them.
  EXPECT_TRUE(build(u"XXX").empty());
}

}  // namespace
