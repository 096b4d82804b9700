// Value sets: preparing from the configuration, formula parameters,
// dependences, table fields, profiles and the log layer-query parameters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "boreholelogs/TS_LogSettings.h"
#include "calculation/TS_Calculation.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "service/TS_StavixConfig.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using V = TInputPropertyVariationType;

// Gives each test a fresh configuration of four properties. The tests change the properties
// through the plain pointers first and prepare a value set from the configuration afterwards, so a
// change made in one test can't reach another.
class InputPropertiesValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddCalculationClasses();
    EnsureMessageTablesLoaded();
    config_ = TS_Stavix::CreateRoot<TSClass_InputProperties>();
    // Configuration order: Depth, Phi, Soil, Gamma.
    depth_ = Add(u"{P-DEPTH}", u"Depth", iptp_numeric);
    phi_ = Add(u"{P-PHI}", u"Phi", iptp_numeric);
    soil_ = Add(u"{P-SOIL}", u"Soil", iptp_text);
    gamma_ = Add(u"{P-GAMMA}", u"Gamma", iptp_numeric);
    phi_->NumericDefinitions()->SetDefaultValue(30);
    // One decimal makes the default 30 appear as "30.0" in a record, and the unit set below gives
    // Phi a second field, %G_Phi_UNIT. No other property here has a unit.
    phi_->NumericDefinitions()->SetDecimals(1);
    phi_->NumericDefinitions()->SetPropertyUnitGUID(u"{U-DEG}");
    phi_->NumericDefinitions()->SetPropertyUnit(u"deg");
    gamma_->NumericDefinitions()->SetDefaultValue(18);
    soil_->StringDefinitions()->SetPropertyType(tipt_Simple);
    soil_->StringDefinitions()->SetDefaultValue(u"sand");
    // Links Depth to Gamma: Gamma's entries become the values along Depth's profile. The tests on
    // dependences, variation counts and profile grids rest on this link.
    depth_->NumericDefinitions()->SetEditProfile(true);
    depth_->NumericDefinitions()->SetProfileParam(u"{P-GAMMA}");
    // Sort ids run from 1 (Depth) to 4 (Gamma), the order the tests expect of a prepared set.
    for (int i = 0; i < config_->Count(); ++i) config_->Item(i)->SortID = i + 1;
  }

  // The configuration owns the new property, and the result is only a pointer into it. The
  // description, such as "Phi text", comes back later in the long name of the table field.
  TSClass_InputProperty* Add(const char16_t* guid, const char16_t* macro, TInputPropertyType type) {
    TSClass_InputProperty* p = config_->AddProperty(guid, macro, type);
    p->SetDescription(String(macro) + u" text");
    return p;
  }

  // Keeps the order of the set, so comparing with a list of GUIDs checks the sequence as well as
  // which values are present.
  static std::vector<String> Guids(const TSClass_InputPropertiesValues& set) {
    std::vector<String> out;
    for (int i = 0; i < set.Count(); ++i) out.push_back(set.Value(i)->PropertyGUID());
    return out;
  }

  StavixPtr<TSClass_InputProperties> config_;
  // Point to items owned by config_ and must not be used once it is replaced or released.
  TSClass_InputProperty *depth_ = nullptr, *phi_ = nullptr, *soil_ = nullptr, *gamma_ = nullptr;
};

// The set starts as Soil, Gamma and the references name Gamma, Phi. Neither order decides the
// result: the referenced values follow the sort ids of the configuration.
TEST_F(InputPropertiesValuesTest, PreparingFromReferencesKeepsConfigurationOrder) {
  auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  // A stored set: a value no reference names, and one that is referenced.
  set->AddProperty(*soil_, String(), false);
  set->AddProperty(*gamma_, String(), false)->SetInputValue(u"21");
  auto refs = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  refs->AddRef(u"{P-GAMMA}", prrsvch_increase);
  refs->AddRef(u"{P-PHI}");
  refs->AddRef(u"{P-UNKNOWN}");
  // Item 1 is the reference to Phi. Its flag reaches the prepared set as the automatic value of
  // Phi, which is then at position 0.
  refs->Item(1)->SetAutomaticValueIsDefault(true);

  set->PrepareFromConfig(config_.get(), refs.get(), IpvPrepareOption(tipvpo_UnvisibleNotUsed), String());
  // Phi (2) comes before Gamma (4). Soil is third in the configuration but has no reference, so it
  // moves to the end, and {P-UNKNOWN} gives no value because no property has that GUID.
  EXPECT_EQ(Guids(*set), (std::vector<String>{u"{P-PHI}", u"{P-GAMMA}", u"{P-SOIL}"}));
  EXPECT_FALSE(set->Value(2)->Visible);
  // A value no reference names gets 9999, far above the configured ids 1 to 4, which keeps it
  // behind the referenced ones.
  EXPECT_EQ(set->Value(2)->InputPropertySortID, 9999);
  EXPECT_EQ(set->Value(1)->InputValue(), u"21");  // the stored number stays
  EXPECT_EQ(set->Value(1)->SeriesValueCheck, prrsvch_increase);
  EXPECT_TRUE(set->Value(0)->AutomaticValue());

  // With the other option the unreferenced Soil is dropped from the set instead of being kept as
  // an invisible value.
  set->PrepareFromConfig(config_.get(), refs.get(), IpvPrepareOption(tipvpo_RemoveNotUsed), String());
  EXPECT_EQ(Guids(*set), (std::vector<String>{u"{P-PHI}", u"{P-GAMMA}"}));
  // Preparing again changes nothing.
  set->PrepareFromConfig(config_.get(), refs.get(), IpvPrepareOption(tipvpo_RemoveNotUsed), String());
  EXPECT_EQ(Guids(*set), (std::vector<String>{u"{P-PHI}", u"{P-GAMMA}"}));

  // Without references every configured property gets a value.
  set->PrepareFromConfig(config_.get(), nullptr, 0, String());
  // Depth, never in the set before, and Soil, removed above, are both created here, and all four
  // stand in configuration order.
  EXPECT_EQ(Guids(*set), (std::vector<String>{u"{P-DEPTH}", u"{P-PHI}", u"{P-SOIL}", u"{P-GAMMA}"}));
  // Neither configuration nor references empties the set.
  set->PrepareFromConfig(nullptr, nullptr, IpvPrepareOption(tipvpo_RemoveNotUsed), String());
  EXPECT_EQ(set->Count(), 0);
}

TEST_F(InputPropertiesValuesTest, FormulaMacrosAreReplacedIgnoringCase) {
  auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  set->AddProperty(*phi_, String(), false)->SetInputValue(u"32.5");
  set->AddProperty(*soil_, String(), false);
  // Adds a value without going through a property, so it has no macro name. The expected text
  // holds no 99, which shows that not even the empty macro $$ picks it up.
  auto* bare = static_cast<TSClass_InputPropertyValue*>(
      set->AddClassToCollection(TSClass_InputPropertyValue::StaticClassInfo()));
  bare->SetInputValue(u"99");  // no definitions: skipped
  const TSVQ_FormelParams& params = *set;
  // $PHI$ and $phi$ both give 32.5, and $Soil$ gives its default "sand". A name not in the set
  // stays with its dollar signs, as do the empty $$ and the last $Phi, which has no closing sign.
  EXPECT_EQ(params.ReplaceFormelParams(u"$PHI$*2+$phi$-$Soil$+$Unknown$+$$+$Phi"),
            u"32.5*2+32.5-sand+$Unknown$+$$+$Phi");
}

TEST_F(InputPropertiesValuesTest, ADependenceHidesItsValueAndTheProfileValue) {
  // The condition hides Depth while Phi is above 40. With the default 30 Depth is shown, 45 hides
  // it and 35 shows it again. It is set on the configured property before the set is prepared from
  // it.
  depth_->Dependencies()->AddDependence(u"hide", u"$%Phi$>40");
  auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  set->PrepareFromConfig(config_.get(), nullptr, 0, String());
  TSClass_InputPropertyValue* depth = set->GetPropertyValueByGUID(u"{P-DEPTH}");
  TSClass_InputPropertyValue* gamma = set->GetPropertyValueByGUID(u"{P-GAMMA}");
  ASSERT_TRUE(depth && gamma);
  EXPECT_EQ(depth->GetProfileValue(), gamma);
  EXPECT_TRUE(gamma->IsProfileValue());
  EXPECT_FALSE(depth->DependenceUnvisible);
  EXPECT_EQ(set->EngineInputValues().size(), 4u);

  set->GetPropertyValueByGUID(u"{P-PHI}")->SetInputValue(u"45");
  // The flags are read only after this call, which evaluates the conditions against the current
  // inputs. Call it after changing an input that a dependence names.
  set->CheckDependencies();
  EXPECT_TRUE(depth->DependenceUnvisible);
  EXPECT_TRUE(gamma->DependenceUnvisible);
  // Phi and Soil remain. Gamma has no condition of its own but is hidden along with Depth, because
  // it holds the values of Depth's profile.
  EXPECT_EQ(set->EngineInputValues().size(), 2u);
  // Hidden values validate whatever they hold.
  depth->SetVariationType(V::ipnt_increment);
  TTS_ValidInfo info;
  EXPECT_TRUE(depth->ClassIsValid(info));

  // 35 > 40 is false, so both flags must go back; hiding is not permanent.
  set->GetPropertyValueByGUID(u"{P-PHI}")->SetInputValue(u"35");
  set->CheckDependencies();
  EXPECT_FALSE(depth->DependenceUnvisible);
  EXPECT_FALSE(gamma->DependenceUnvisible);
}

TEST_F(InputPropertiesValuesTest, FieldsAndRecordsFollowTheValueKinds) {
  auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  set->PrepareFromConfig(config_.get(), nullptr, 0, String());
  // A list such as "17,19" doesn't fit a numeric field. Gamma is therefore expected as text of
  // length 254, while Depth and Phi, which hold single numbers, stay N 20.
  set->GetPropertyValueByGUID(u"{P-GAMMA}")->SetVariationType(V::ipnt_list);
  set->GetPropertyValueByGUID(u"{P-GAMMA}")->SetInputValueList(u"17,19");
  auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  set->AddToStructure(*fields, u"G_", u"Ground ");
  const struct {
    const char16_t* name;
    const char16_t* type;
    int len;
  } expected[] = {{u"%G_Depth", u"N", 20}, {u"%G_Phi", u"N", 20}, {u"%G_Phi_UNIT", u"C", 60},
                  {u"%G_Soil", u"C", 254}, {u"%G_Gamma", u"C", 254}};
  // Four values give five fields because of Phi's unit field. The count guards against extra
  // fields, while the loop looks fields up by name and so doesn't check their order.
  ASSERT_EQ(fields->Count(), int(std::size(expected)));
  for (const auto& e : expected) {
    SCOPED_TRACE(ToUtf8(e.name));
    TSClass_FieldDef* f = fields->FindFieldDef(e.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Field_Type(), e.type);
    EXPECT_EQ(int(f->Field_Len()), e.len);
  }
  // The long name is the prefix "Ground " followed by the property's description "Phi text".
  EXPECT_EQ(fields->FindFieldDef(u"%G_Phi")->Field_Long(), u"Ground Phi text");
  EXPECT_EQ(int(fields->FindFieldDef(u"%G_Phi")->Field_Dec()), 1);
  // Adding again adds nothing.
  set->AddToStructure(*fields, u"G_", u"Ground ");
  EXPECT_EQ(fields->Count(), int(std::size(expected)));

  auto record = TS_Stavix::CreateRoot<TSClass_Record>();
  // Takes the same prefix as AddToStructure, since the fields to fill are named with it. The
  // record itself is addressed by field index, so each check below first finds the index by name.
  set->AddToRecord(*record, *fields, u"G_");
  EXPECT_EQ(record->GetValue(fields->FindFieldIndex(u"%G_Phi")), u"30.0");
  EXPECT_EQ(record->GetValue(fields->FindFieldIndex(u"%G_Phi_UNIT")), u"deg");
  EXPECT_EQ(record->GetValue(fields->FindFieldIndex(u"%G_Soil")), u"sand");
}

TEST_F(InputPropertiesValuesTest, ProfileDepthsAndVariationProducts) {
  auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  set->PrepareFromConfig(config_.get(), nullptr, 0, String());
  TSClass_InputPropertyValue* depth = set->GetPropertyValueByGUID(u"{P-DEPTH}");
  depth->SetVariationType(V::ipnt_increment);
  depth->SetIncrementStart(0);
  depth->SetIncrementEnd(100);
  depth->SetIncrement(1);
  std::vector<String> depths;
  depth->GetProfileDepthValues(depths);
  // Steps of 1 from 0 to 100 would make 101 depths. The series is cut off after 52 entries, so the
  // last one is 51 and not 100.
  ASSERT_EQ(depths.size(), 52u);
  EXPECT_EQ(depths.front(), u"0");
  EXPECT_EQ(depths.back(), u"51");
  // The profile and its values count once; the other values multiply.
  TSClass_InputPropertyValue* phi = set->GetPropertyValueByGUID(u"{P-PHI}");
  phi->SetVariationType(V::ipnt_list);
  phi->SetInputValueList(u"30,32,34");
  set->GetPropertyValueByGUID(u"{P-GAMMA}")->SetVariationType(V::ipnt_list);
  set->GetPropertyValueByGUID(u"{P-GAMMA}")->SetInputValueList(u"1,2");
  // Phi contributes its 3 list entries. Gamma's two entries don't double that, because they belong
  // to Depth's profile, and the profile counts as 1 together with them: 3 * 1 = 3.
  EXPECT_EQ(set->VariationCount(), 3);
  // An invisible value drops out of the product, which takes away the factor 3. An empty set gives
  // 1 as well, the neutral value of a product.
  phi->Visible = false;
  EXPECT_EQ(set->VariationCount(), 1);
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>()->VariationCount(), 1);
}

TEST_F(InputPropertiesValuesTest, ProfileAndGroupGridsPairEntriesByPosition) {
  auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  set->PrepareFromConfig(config_.get(), nullptr, 0, String());
  TSClass_InputPropertyValue* depth = set->GetPropertyValueByGUID(u"{P-DEPTH}");
  depth->SetVariationType(V::ipnt_list);
  depth->SetInputValueList(u"0,x,1,2");
  // Three values face four depth entries. By position 0 gets 5, "x" would get 9 and 1 gets 6,
  // while the depth 2 has no partner and is filled with "0".
  set->GetPropertyValueByGUID(u"{P-GAMMA}")->SetInputValueList(u"5,9,6");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
  table->FieldDefs()->AddField(u"VALUE", u"N", 10, 2);
  table->AppendRecord()->SetValue(0, u"stale");
  depth->BuildProfileInputTable(*table);
  // "x" gives no record but keeps its position: 9 is never paired.
  const std::vector<std::pair<String, String>> expected{{u"0", u"5"}, {u"1", u"6"}, {u"2", u"0"}};
  // Four entries less "x" make three rows. The count also shows that the "stale" record was
  // removed before the table was filled.
  ASSERT_EQ(table->RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table->GetRecord(i)->GetValue(0), expected[size_t(i)].first);
    EXPECT_EQ(table->GetRecord(i)->GetValue(1), expected[size_t(i)].second);
  }

  // Makes Phi the head of a parameter group with Gamma as its member; {P-MISSING} names no
  // configured property.
  phi_->SetEditParameterGroup(true);
  phi_->SetParameterGroupParams(u"{P-GAMMA},{P-MISSING}");
  set->PrepareFromConfig(config_.get(), nullptr, 0, String());
  // Both values are looked up after preparing, because preparing can remove values and create new
  // ones, so pointers taken earlier shouldn't be relied on.
  TSClass_InputPropertyValue* head = set->GetPropertyValueByGUID(u"{P-PHI}");
  TSClass_InputPropertyValue* member = set->GetPropertyValueByGUID(u"{P-GAMMA}");
  EXPECT_TRUE(member->IsParameterGroupValue());
  EXPECT_EQ(member->VariationCount(), 1);
  head->SetVariationType(V::ipnt_list);
  head->SetInputValueList(u"30,31,32");
  member->SetInputValueList(u"17");
  // Brings head and member to the same number of entries: the head's three are cut to "30,31", and
  // the member's single 17 is filled up with "0".
  head->AdjustParameterGroupValueCount(2);
  EXPECT_EQ(head->InputValueList(), u"30,31");
  EXPECT_EQ(member->InputValueList(), u"17,0");
  auto grid = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* f : {u"ROW", u"PHI", u"GAMMA"}) grid->FieldDefs()->AddField(f, u"C", 10, 0);
  // Besides filling the grid this turns the member into a list like its head. Column 0 holds the
  // row number, column 1 the head's entry and column 2 the member's, so the second row reads 2,
  // 31, 0.
  head->BuildParameterGroupInputTable(*grid);
  EXPECT_EQ(member->VariationType(), V::ipnt_list);
  ASSERT_EQ(grid->RecordCount(), 2);
  EXPECT_EQ(grid->GetRecord(1)->GetValue(0), u"2");
  EXPECT_EQ(grid->GetRecord(1)->GetValue(1), u"31");
  EXPECT_EQ(grid->GetRecord(1)->GetValue(2), u"0");
  head->SetVariationType(V::ipnt_increment);
  head->SetIncrementStart(10);
  head->SetIncrementEnd(20);
  // Five entries have four steps between them, so the increment is (20 - 10) / (5 - 1) = 2.5.
  head->AdjustParameterGroupIncrement(5);
  EXPECT_DOUBLE_EQ(head->Increment(), 2.5);
  head->BuildParameterGroupInputTable(*grid);
  // An increment gives three rows and not one for each of the five entries; the last row is
  // labelled "Inc" and holds the step.
  ASSERT_EQ(grid->RecordCount(), 3);
  EXPECT_EQ(grid->GetRecord(2)->GetValue(0), u"Inc");
  EXPECT_EQ(grid->GetRecord(2)->GetValue(1), u"2.5");
}

// Adds clean-up for a test that touches state outside the fixture: the shared service hook and a
// directory on disk.
class GeothermicParamsTest : public InputPropertiesValuesTest {
 protected:
  void TearDown() override {
    // The hook captures a local variable of the test by reference. It must be cleared here, since
    // a call after the test has ended would use a variable that no longer exists.
    LogSettingsServices().LoadLayerQuery = nullptr;
    std::error_code ec;
    // root_ is empty when the test stopped before choosing a directory. The error code keeps a
    // failed removal from throwing out of the tear-down.
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  fs::path root_;
};

TEST_F(GeothermicParamsTest, AGeothermicOperationKeepsOnlyItsDefinitionsParameters) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directories.
  root_ = fs::temp_directory_path() / ("calcvalues_" + std::to_string(::getpid()));
  fs::create_directories(root_ / "SYSLIB");
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // configuration is created from this directory.
  std::ofstream(root_ / "STAVIX.INI") << "[System]\n";
  std::ofstream(root_ / "SYSLIB" / "HEAT.SLQ") << "x";
  CreateStavixConfig(FromUtf8(root_.string() + "/"));

  auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  TSClass_SVQ_Geothermic* geo = query->Execute()->Geothermics()->AddGeothermic(u"Heat");
  // The operation below carries the same id 4, which ties it to this definition.
  geo->SetGeothermicID(4);
  auto* definition = geo->InputProperties()->As<TSClass_InputProperties>();
  ASSERT_NE(definition, nullptr);
  // The definition contains Phi alone, so Phi is the only parameter that preparing a geothermic
  // operation may keep.
  definition->AddClassCopyToCollection(*phi_);
  std::shared_ptr<const TSClass_SVQ_LayerQuery> shared(std::move(query));
  // Returns the query built above whatever file is asked for; the "x" written to HEAT.SLQ is never
  // parsed as a query here.
  LogSettingsServices().LoadLayerQuery = [&](const String&) { return shared; };

  // Both operations get the same id, file and parameters, so only the operation type can explain
  // the different results.
  for (TLayerQueryOperationType type :
       {TLayerQueryOperationType::dloglct_geothermic, TLayerQueryOperationType::dloglct_classification}) {
    auto op = TS_Stavix::CreateRoot<TSClass_LogLayerQueryOperation>();
    op->SetOperationType(type);
    op->SetOperationID(4);
    op->SetOperationFile(u"HEAT.SLQ");
    auto* params = op->OperationParams()->As<TSClass_InputPropertiesValues>();
    ASSERT_NE(params, nullptr);
    params->AddProperty(*soil_, String(), false);
    params->AddProperty(*phi_, String(), false)->SetInputValue(u"28");
    // For the geothermic type Soil is dropped and Phi keeps its entered 28 instead of going back
    // to the default 30.
    op->PrepareOperationParams();
    if (type == TLayerQueryOperationType::dloglct_geothermic) {
      EXPECT_EQ(Guids(*params), (std::vector<String>{u"{P-PHI}"}));
      EXPECT_EQ(params->Value(0)->InputValue(), u"28");
    } else {
      EXPECT_EQ(params->Count(), 2);  // only a geothermic operation is prepared
    }
  }
}

}  // namespace
}  // namespace stavix
