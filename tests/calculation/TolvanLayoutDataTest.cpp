/*
 * Checks what ground masses, foundations and executions give to layouts. The project cases edit
 * stored objects through Change, which saves them, so that a later LoadObject sees the edit;
 * RUNTIME_PrepareForGraphic then adds the % fields and tables to the loaded execution. The other
 * cases build their data in memory and call the prefix, field and date text functions directly.
 * Where analyses are selected, a ScopedCalcConfig has to be in place first, because the selection
 * reads the configuration of each analysis.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CalcConfigFixture.h"
#include "CalcProjectFixture.h"
#include "TolvanObjectsTestSupport.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "calculation/TS_TolvanLayoutData.h"
#include "core/Ext_Str.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {
namespace {

using calctest::CalcProjectFixture;

// Date and time of day are encoded apart and added into the single number that SetKernelRun and
// TolvanKernelRunText take. An encoding that fails marks the test as failed, but the function
// still returns a sum.
double KernelRunOf(int y, int mo, int d, int h, int mi, int s) {
  double date = 0, time = 0;
  EXPECT_TRUE(Ext_Str::TryEncodeDate(y, mo, d, date));
  EXPECT_TRUE(Ext_Str::TryEncodeTime(h, mi, s, 0, time));
  return date + time;
}

// Selects the analysis with its default norms.
void SelectAnalysis(TSClass_TolvanO_Analyses& analyses, const String& guid) {
  TSClass_TolvanO_Analyse* a = analyses.AddAnalyse(guid);
  // The assertion leaves only this helper, not the test that called it. AnalyseConfig is
  // dereferenced on the next line, so it has to be there.
  ASSERT_NE(a->AnalyseConfig(), nullptr);
  // The models and norms come from the configuration and must be built up before the defaults
  // among them can be selected.
  a->ModelNorms()->BuildupModelNorms(*a->AnalyseConfig());
  a->SelectAllOrDefaultNorms(true);
}

// Returns the first field with exactly this name, or null. The pointer leads into the caller's
// vector and holds only while that vector is alive and unchanged.
const TTolvanLayoutField* FindField(const std::vector<TTolvanLayoutField>& fields, StringView name) {
  for (const auto& f : fields)
    if (f.Name == name) return &f;
  return nullptr;
}

class TolvanLayoutDataTest : public CalcProjectFixture {
 protected:
  void SetUp() override {
    CalcProjectFixture::SetUp();
    // The expected long names, such as "Ground model name", are language texts, so the language is
    // fixed here.
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }
  // Loads the object, lets the callback edit its class data of type T and saves it. Objects loaded
  // before the call are separate, so tests load again to see the change.
  template <class T>
  void Change(int32_t id, const std::function<void(T&)>& change) {
    auto object = LoadObject(id);
    T* data = ClassDataAs<T>(*object);
    ASSERT_NE(data, nullptr);
    change(*data);
    // The callback works directly on the class data, so the change is marked on the object and
    // worked out for its tables before the updates are saved.
    object->GENDATA_SetStavixClassTableUpdated();
    object->TABLES_CalculateUpdated();
    project->OBJECT_SaveUpdates(*object);
  }
  // The GUID is returned by value because the loaded object is released when the function ends.
  String MassGUID() {
    auto o = LoadObject(GroundMassID);
    return ClassDataAs<TSClass_TolvanO_GroundMass>(*o)->GUID();
  }
  String FoundationGUID() {
    auto o = LoadObject(FoundationID);
    return ClassDataAs<TSClass_TolvanO_Foundation>(*o)->GUID();
  }
};

TEST_F(TolvanLayoutDataTest, ObjectsOfTheCalculationTypesGetTheirCalculationObjects) {
  auto mass = LoadObject(GroundMassID);
  auto* m = ClassDataAs<TSClass_TolvanO_GroundMass>(*mass);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsGenerator());
  EXPECT_EQ(m->Name(), u"Ground model A");
  EXPECT_EQ(m->GUID(), ObjectGUID(GroundMassID));
  // Option 1 goes with IsGenerator being true; the result further down has option 2 and is none.
  EXPECT_EQ(ObjectOpt(GroundMassID), 1);
  EXPECT_EQ(mass->GENDATA_GetLongName(), u"Ground model A");  // the load hook writes the name back
  EXPECT_FALSE(m->HasCoordinates);                           // no LATITUDE field

  auto foundation = LoadObject(FoundationID);
  auto* f = ClassDataAs<TSClass_TolvanO_Foundation>(*foundation);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->IsGenerator());
  EXPECT_EQ(f->GUID(), ObjectGUID(FoundationID));
  EXPECT_EQ(ObjectOpt(FoundationID), 1);
  EXPECT_NE(f->GUID(), m->GUID());

  // a result (OBJECTOPT 2) shows its tree name
  SetResultFields(GroundMassID, u"{PARENT}", 2);
  // The result fields are stored first, so this load already finds option 2 when the tree name is
  // set.
  Change<TSClass_TolvanO_GroundMass>(GroundMassID, [](auto& x) { x.SetTreeName(u"GM A / 1"); });
  auto result = LoadObject(GroundMassID);
  auto* r = ClassDataAs<TSClass_TolvanO_GroundMass>(*result);
  EXPECT_FALSE(r->IsGenerator());
  EXPECT_EQ(r->GetUserClassName(), u"GM A / 1");
}

TEST_F(TolvanLayoutDataTest, AnExecutionIsPreparedForLayouts) {
  // Stays alive for the whole test: selecting the analyses and preparing the object both come
  // after it.
  calctest::ScopedCalcConfig config(calctest::ConfigWithBottomDepth());
  Change<TSClass_TolvanO_GroundMass>(GroundMassID, [](TSClass_TolvanO_GroundMass& m) {
    m.SetVariationName(u"V1");
    m.SetFullName(u"Ground model A V1");
    // Two units, with bottoms at 2.5 and 4.0, give the two records expected in the %GROUNDMODEL
    // table.
    for (double b : {2.5, 4.0}) {
      auto* u = static_cast<TSClass_TolvanO_GroundUnit*>(
          m.TolvanO_GroundUnits()->AddClassToCollection(TSClass_TolvanO_GroundUnit::StaticClassInfo()));
      u->SetBottomValue(b);
      u->SetGroundType(u"Sand");
      u->SetGroundBehaviour(u"f");
    }
  });
  const String massGUID = MassGUID(), foundationGUID = FoundationGUID();
  Change<TSClass_TolvanO_AnalyseExecute>(ExecutionID, [&](TSClass_TolvanO_AnalyseExecute& e) {
    // The GUIDs form one comma-separated text. The ground model fields expected below belong to
    // its first entry.
    e.SetGroundMassGUIDs(massGUID + u",{00000000-0000-0000-0000-000000000000}");
    e.SetActionGUIDs(foundationGUID);
    e.SetKernelName(u"Engine");
    e.SetKernelVersion(u"2.1");
    e.SetExecuteMessage(u"done");
    e.SetKernelRun(KernelRunOf(2024, 3, 5, 9, 7, 3));
    auto* analyses = e.TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>();
    SelectAnalysis(*analyses, calctest::kAnalyseBase);
    // The order counts: this analysis is selected last, and %ANALYSISTYPENAME shows the last one.
    SelectAnalysis(*analyses, calctest::kAnalyseDependent);
  });

  // Loaded anew, so the layout data is made from what was saved and not from the edited copy.
  auto object = LoadObject(ExecutionID);
  object->RUNTIME_PrepareForGraphic();
  const struct {
    const char16_t* field;
    const char16_t* value;
  } expected[] = {
      {u"%ANALYSIS_NAME", u"Execution C"},
      {u"%ANALYSISTYPENAME", u"Settlement"},  // the last selected analysis
      {u"%Standard model", u"EC7"},
      {u"%Settlement model", u"Settlement EC7"},
      {u"%GROUNDMODEL_NAME", u"Ground model A"},
      {u"%GROUNDMODEL_VARIATION", u"V1"},
      {u"%GROUNDMODEL_FULL_NAME", u"Ground model A V1"},
      {u"%FOUNDATION_NAME", u"Strip footing B"},
      {u"%EXECUTEMESSAGE", u"done"},
      {u"%KERNELNAME", u"Engine"},
      {u"%KERNELVERSION", u"2.1"},
      {u"%KERNELRUN", u"05.03.2024 09:07:03"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(ToUtf8(e.field));
    // Stops at a missing field before its content is read; the trace above names the field in the
    // failure message.
    ASSERT_TRUE(object->GENDATA_HasField(e.field));
    EXPECT_EQ(object->GENDATA_GetFieldContent(e.field), e.value);
  }
  EXPECT_EQ(object->GENDATA_FindField(u"%KERNELRUN")->Field_Type(), u"S");
  EXPECT_EQ(object->GENDATA_FindField(u"%GROUNDMODEL_NAME")->Field_Long(), u"Ground model name");

  TSClass_Table* units = object->DataTables()->FindTableByDescriptor(u"%GROUNDMODEL");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->Tab_Type(), 2);
  // The record count is asserted because records 0 and 1 are read next.
  ASSERT_EQ(units->RecordCount(), 2);
  const int depth = units->FieldDefs()->FindFieldIndex(u"DEPTH");
  // The table writes depths with two decimals, 2.5 as "2.50", although the depth parameter is
  // configured with one.
  EXPECT_EQ(units->GetRecordFieldData(0, depth), u"2.50");
  // The record holds the short key as it was set; the field definition names the dictionary that
  // belongs to it.
  EXPECT_EQ(units->GetRecordFieldData(1, units->FieldDefs()->FindFieldIndex(u"GROUNDBEHAV")), u"f");
  EXPECT_EQ(units->FieldDefs()->FindFieldDef(u"GROUNDBEHAV")->Field_Dic(), u"$GEGBEHA");
  ASSERT_NE(object->DataTables()->FindTableByDescriptor(u"%FOUNDATION"), nullptr);
  // the foundation copy for the foundation drawings of layouts
  TSClass_Table* copy = object->DataTables()->FindTableByDescriptor(u"G1GRACTN");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Tab_Type(), 35);
  // The copy carries a whole foundation object as class data, recognised by the GUID of the stored
  // one.
  ASSERT_TRUE(copy->TableClassData()->Is<TSClass_TolvanO_Foundation>());
  EXPECT_EQ(copy->TableClassData()->As<TSClass_TolvanO_Foundation>()->GUID(), foundationGUID);

  // prepared twice: the fields and tables are not doubled
  object->RUNTIME_PrepareForGraphic();
  // Two units must still give two records after the second preparation, not four.
  EXPECT_EQ(object->DataTables()->FindTableByDescriptor(u"%GROUNDMODEL")->RecordCount(), 2);
}

TEST_F(TolvanLayoutDataTest, WithoutGroundMassesThereAreNoGroundModelFields) {
  // Only the list of ground masses is emptied; the execution itself stays, so its own fields are
  // still expected.
  Change<TSClass_TolvanO_AnalyseExecute>(ExecutionID, [](auto& e) { e.SetGroundMassGUIDs(u""); });
  auto object = LoadObject(ExecutionID);
  object->RUNTIME_PrepareForGraphic();
  EXPECT_TRUE(object->GENDATA_HasField(u"%ANALYSIS_NAME"));
  EXPECT_TRUE(object->GENDATA_HasField(u"%KERNELRUN"));
  // The fields are left out altogether, not added with empty content.
  EXPECT_FALSE(object->GENDATA_HasField(u"%GROUNDMODEL_NAME"));
  EXPECT_EQ(object->DataTables()->FindTableByDescriptor(u"%GROUNDMODEL"), nullptr);
  EXPECT_EQ(object->DataTables()->FindTableByDescriptor(u"%FOUNDATION"), nullptr);
}

// Sections one to ten get numbered prefixes and the final section one more, so twelve sections
// give 10 + 1 = 11 entries. Section eleven gets none.
TEST(TolvanLayoutData, TwelveSectionsGiveTenNumberedAndTheLast) {
  const auto p = TolvanSectionPrefixes(12);
  ASSERT_EQ(p.size(), 11u);
  EXPECT_EQ(p[0].FieldPrefix, u"FOUNDATION_SEC01_");
  EXPECT_EQ(p[0].LongPrefix, u"Foundation Section 01 ");
  EXPECT_EQ(p[9].FieldPrefix, u"FOUNDATION_SEC10_");
  EXPECT_EQ(p[10].FieldPrefix, u"FOUNDATION_SECLAST_");
  EXPECT_EQ(p[10].LongPrefix, u"Foundation Section Last ");
  // SetIndex counts from zero, so 11 is the twelfth section, although the entry itself stands at
  // position 10.
  EXPECT_EQ(p[10].SetIndex, 11);
  EXPECT_TRUE(TolvanSectionPrefixes(0).empty());
  EXPECT_EQ(TolvanSectionPrefixes(1).size(), 2u);  // section 01 is also the last
}

TEST(TolvanLayoutData, ASectionedFoundationGivesSectionFields) {
  calctest::ScopedCalcConfig config;
  // a pre-defined foundation of the strip type is a generator with a known type
  TSClass_Tolvan_FoundationType* strip =
      config.Config()->Tolvan_FoundationClasses()->FoundFoundationType(calctest::kFoundationTypeStrip);
  ASSERT_NE(strip, nullptr);
  auto* f = static_cast<TSClass_TolvanO_Foundation*>(
      strip->PreDefinedFoundations()->AddClassToCollection(TSClass_TolvanO_Foundation::StaticClassInfo()));
  // The test never sets the type GUID; the foundation has it from the foundation type in whose
  // collection it was created.
  EXPECT_EQ(f->FoundationTypeGUID(), calctest::kFoundationTypeStrip);
  EXPECT_TRUE(f->IsGenerator());
  SelectAnalysis(*f->TolvanO_Analyses(), calctest::kAnalyseBase);
  for (int i = 0; i < 12; ++i)
    f->SubInputPropertyValues()->AddClassToCollection(TSClass_InputPropertiesValues::StaticClassInfo());
  // Called after the twelve sets are added, since the section sets read below must cover all of
  // them.
  f->PrepareProperties();
  ASSERT_EQ(f->SectionSets().size(), 12u);
  ASSERT_GT(f->SectionSets()[0]->Count(), 0);
  // Index 11 is the twelfth section; its 0.25 is the mark looked for under the SECLAST prefix.
  f->SectionSets()[11]->Value(0)->SetPVString(2, u"0.25");
  // a varied value shows as the object's general data shows it: its list
  TSClass_InputPropertyValue* varied = f->SectionSets()[0]->Value(0);
  // The single value is also 0.25, but with the list variation the field must show "1,2" instead.
  varied->SetInputValue(u"0.25");
  varied->SetVariationType(TInputPropertyVariationType::ipnt_list);
  varied->SetInputValueList(u"1,2");
  String variedField;
  // The prefix is passed without the leading %, while the name handed back is looked up among
  // fields that carry it.
  ASSERT_TRUE(varied->CanAddToStructure(u"FOUNDATION_SEC01_", variedField));

  auto execution = TS_Stavix::CreateRoot<TSClass_TolvanO_AnalyseExecute>();
  // The ground mass is passed as null, which is why no %GROUNDMODEL_NAME may appear in the result.
  const auto fields = TolvanExecutionLayoutFields(*execution, nullptr, f);
  auto count = [&](StringView prefix) {
    int n = 0;
    // The comparison gives 0 or 1, so the sum is the number of fields with the prefix, upper and
    // lower case alike.
    for (const auto& x : fields) n += StartsWithText(x.Name, prefix);
    return n;
  };
  EXPECT_GT(count(u"%FOUNDATION_SEC01_"), 0);
  EXPECT_GT(count(u"%FOUNDATION_SEC10_"), 0);
  EXPECT_EQ(count(u"%FOUNDATION_SEC11_"), 0);
  EXPECT_GT(count(u"%FOUNDATION_SECLAST_"), 0);
  EXPECT_NE(FindField(fields, u"%FOUNDATIONTYPENAME"), nullptr);
  EXPECT_EQ(FindField(fields, u"%FOUNDATIONTYPENAME")->Value, u"Strip footing");
  // the last set's values are those of section twelve
  bool lastHasValue = false;
  // Unit fields are skipped, as only a value field may prove that the twelfth set was used.
  for (const auto& x : fields)
    if (StartsWithText(x.Name, u"%FOUNDATION_SECLAST_") && x.Name.find(u"_UNIT") == String::npos)
      lastHasValue |= x.Value == u"0.25";
  EXPECT_TRUE(lastHasValue);
  ASSERT_NE(FindField(fields, variedField), nullptr);
  EXPECT_EQ(FindField(fields, variedField)->Value, varied->DisplayValue());
  EXPECT_EQ(FindField(fields, variedField)->Value, u"1,2");
  EXPECT_EQ(FindField(fields, u"%GROUNDMODEL_NAME"), nullptr);
  // The run time closes the list even though this execution never had one set.
  EXPECT_EQ(fields.back().Name, u"%KERNELRUN");
}

TEST(TolvanLayoutData, KernelRunIsDayMonthYearAndTimeWithSeconds) {
  // Day, month, hour, minute and second are padded to two digits: 5 March, 17:04:09 becomes
  // "05.03.2031 17:04:09".
  EXPECT_EQ(TolvanKernelRunText(KernelRunOf(2031, 3, 5, 17, 4, 9)), u"05.03.2031 17:04:09");
}

}  // namespace
}  // namespace stavix
