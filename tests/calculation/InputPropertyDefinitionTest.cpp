// The input-property definitions: the numeric definition for a unit and a
// unit system, ranges, the checks of numeric and text definitions, defaults
// of stored properties, parameter groups, references and their automatic type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalcConfigFixture.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanConfig.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {
namespace {

using namespace calctest;

// Builds a new configuration for each test, so a test may change its properties freely. The
// pointers returned by Prop belong to that configuration.
class InputPropertyDefinition : public ::testing::Test {
 protected:
  void SetUp() override { config_ = BuildCalcConfig(); }
  TSClass_InputProperty* Prop(const String& guid) const { return config_->FindInputProperty(guid); }
  // A free numeric property (outside any configuration).
  static StavixPtr<TSClass_InputProperty> FreeNumeric() {
    auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
    p->SetPropertyType(iptp_numeric);
    return p;
  }
  // Stores and reads back through the binary object stream.
  template <class T>
  static StavixPtr<T> RoundTrip(T& object) {
    TMemoryStream s;
    object.SaveStavixClassToStream(s);
    // Writing leaves the position at the end, so the stream has to be rewound before it is read.
    s.SetPosition(0);
    // The copy is read into a new root object and so stands outside the configuration, even when
    // the stored object was part of it.
    auto back = TS_Stavix::CreateRoot<T>();
    back->LoadStavixClassFromStream(s);
    return back;
  }
  StavixPtr<TSClass_Tolvan_Config> config_;
};

TEST_F(InputPropertyDefinition, NumericDefinitionAndUnitFollowTheUnitAndUnitSystem) {
  TSClass_InputProperty* depth = Prop(kPropDepth);
  TSClass_InputPropertyNumeric* main = depth->NumericDefinitions();
  TSClass_InputPropertyNumeric* feet = depth->NumericsDefinitions()->Item(0);
  struct Case {
    String unitGUID;
    TSClass_InputPropertyNumeric* expected;
  };
  // Lookup by unit must not depend on the case of the letters in the GUID.
  const String meterOtherCase = u"{6a1f0c01-0000-4000-8000-000000000001}";
  const Case defs[] = {{kUnitMeter, main},  {meterOtherCase, main}, {kUnitFoot, feet},
                       {kUnitKiloPascal, main}, {u"", main}};
  // Only the foot GUID picks the further definition. The kilopascal and the empty GUID fall back
  // to the main one, so callers get a definition and not null for them.
  for (const Case& c : defs) EXPECT_EQ(depth->TolvanNumericDef(c.unitGUID), c.expected) << ToUtf8(c.unitGUID);

  EXPECT_EQ(depth->FindUnitGUID(kUnitSystemSI), kUnitMeter);
  EXPECT_EQ(depth->FindUnitGUID(kUnitSystemImperial), kUnitFoot);
  // An unknown unit system falls back to the unit of the main definition, here metres.
  EXPECT_EQ(depth->FindUnitGUID(u"{unknown}"), kUnitMeter);
  EXPECT_TRUE(depth->HasNumericUnit());
  EXPECT_FALSE(Prop(kPropSoil)->HasNumericUnit());

  // A property whose main definition has no unit: the empty GUID matches it.
  auto free = FreeNumeric();
  free->NumericsDefinitions()->AddNumeric()->SetPropertyUnitGUID(kUnitFoot);
  free->NumericsDefinitions()->AddNumeric();
  // The main definition comes first in a tree, the further ones after it.
  EXPECT_EQ(free->NumericDefinitions()->SortID, 1);
  EXPECT_EQ(free->NumericsDefinitions()->Item(0)->SortID, 2);
  EXPECT_EQ(free->NumericsDefinitions()->Item(1)->SortID, 3);
  // The numbering survives storing and loading. The reloaded object is a temporary that lives
  // until the end of the statement, long enough for this chain of calls.
  EXPECT_EQ(RoundTrip(*free)->NumericsDefinitions()->Item(1)->SortID, 3);
  // Two definitions have no unit here, the main one and Item(1). The main one wins.
  EXPECT_EQ(free->TolvanNumericDef(u""), free->NumericDefinitions());
  // Only the main definition counts: the foot unit of Item(0) doesn't make this a property with a
  // unit.
  EXPECT_FALSE(free->HasNumericUnit());

  // The display name shows the unit found in the configuration.
  EXPECT_EQ(main->GetUserClassName(), u"[m]");
  EXPECT_EQ(feet->GetUserClassName(), u"[ft]");
  // Without a unit the display name is a message text and not empty brackets.
  EXPECT_EQ(free->NumericDefinitions()->GetUserClassName(), GetMessage(3444));
  EXPECT_EQ(main->GetCurrentTolvanUnitSystemsNames(), u"SI");
}

TEST_F(InputPropertyDefinition, ErrorAndWarningRanges) {
  struct Case {
    double min, max, minW, maxW;
    bool error, warning;
  };
  // Limits 0 and 0 mean no error range, while -5 to 0 is one. A warning range needs an error range
  // around it, must not reach outside it, must have two different limits and must be narrower on
  // at least one side. So 0..8 within 0..10 counts, but 0..10, 4..4, -1..8 and 1..11 don't.
  const Case cases[] = {
      {0, 0, 0, 0, false, false},   {0, 0, 1, 5, false, false},  {0, 0, 1, -1, false, false},
      {0, 10, 1, 8, true, true},    {0, 10, 0, 10, true, false}, {0, 10, 4, 4, true, false},
      {0, 10, -1, 8, true, false},  {0, 10, 1, 11, true, false}, {-5, 0, -4, -1, true, true},
      {0, 10, 0, 8, true, true},
  };
  for (const Case& c : cases) {
    // A new property for each row keeps the limits of one case out of the next.
    auto p = FreeNumeric();
    TSClass_InputPropertyNumeric* n = p->NumericDefinitions();
    n->SetMinValue(c.min);
    n->SetMaxValue(c.max);
    n->SetMinValueWarning(c.minW);
    n->SetMaxValueWarning(c.maxW);
    EXPECT_EQ(n->HasErrorRange(), c.error) << c.min << ".." << c.max;
    EXPECT_EQ(n->HasWarningRange(), c.warning) << c.min << ".." << c.max << " / " << c.minW << ".." << c.maxW;
  }
}

// Each row changes a default definition, which is valid by itself, and names the message expected.
// The rows hold plain function pointers, so their lambdas can't capture anything.
TEST_F(InputPropertyDefinition, NumericDefinitionChecks) {
  struct Case {
    const char* what;
    void (*prepare)(TSClass_InputPropertyNumeric&);
    uint16_t message;  // 0: valid
  };
  // 7326 needs the minimum below the maximum, so 3 and 3 fail like 5 and 1, though the default
  // limits pass. 4218 means that no usable input kind is allowed, 4219 that the default kind isn't
  // among the allowed ones, and 4220 that statistics are allowed without naming a type. The
  // list-all kind passes as default without being allowed first.
  const Case cases[] = {
      {"defaults", [](TSClass_InputPropertyNumeric&) {}, 0},
      {"min above max",
       [](TSClass_InputPropertyNumeric& n) {
         n.SetMinValue(5);
         n.SetMaxValue(1);
       },
       7326},
      {"min equals max",
       [](TSClass_InputPropertyNumeric& n) {
         n.SetMinValue(3);
         n.SetMaxValue(3);
       },
       7326},
      {"no kind allowed", [](TSClass_InputPropertyNumeric& n) { n.SetAllowInputTypeConstant(false); }, 4218},
      {"only automatic allowed",
       [](TSClass_InputPropertyNumeric& n) {
         // Automatic input doesn't count as a kind of its own: with constant switched off the
         // result is 4218, even though the default kind matches the one that is allowed.
         n.SetAllowInputTypeConstant(false);
         n.SetAllowInputTypeAuto(true);
         n.SetDefaultInputType(ipnt_auto);
       },
       4218},
      {"default kind list not allowed", [](TSClass_InputPropertyNumeric& n) { n.SetDefaultInputType(ipnt_list); }, 4219},
      {"default kind no value not allowed",
       [](TSClass_InputPropertyNumeric& n) { n.SetDefaultInputType(ipnt_novalue); }, 4219},
      {"default kind list-all needs nothing",
       [](TSClass_InputPropertyNumeric& n) { n.SetDefaultInputType(ipnt_listAllButton); }, 0},
      {"statistics without types", [](TSClass_InputPropertyNumeric& n) { n.SetAllowInputTypeStatistic(true); }, 4220},
      {"statistics with types",
       [](TSClass_InputPropertyNumeric& n) {
         n.SetAllowInputTypeStatistic(true);
         n.SetStatisticTypes(u"mean");
       },
       0},
  };
  for (const Case& c : cases) {
    auto p = FreeNumeric();
    c.prepare(*p->NumericDefinitions());
    TTS_ValidInfo info;
    EXPECT_EQ(p->NumericDefinitions()->ClassIsValid(info), c.message == 0) << c.what;
    // A valid definition must leave the message empty, so the text is compared in both directions.
    EXPECT_EQ(info.ErrorMessage, c.message ? GetMessage(c.message) : String()) << c.what;
    // The same definition in a text property is not checked.
    p->SetPropertyType(iptp_text);
    // Uses a new info object because the first may still hold the message of the failed check.
    TTS_ValidInfo unchecked;
    EXPECT_TRUE(p->NumericDefinitions()->ClassIsValid(unchecked)) << c.what;
  }
}

TEST_F(InputPropertyDefinition, TextDefinitionChecks) {
  struct Case {
    const char* what;
    bool constant, list;
    TInputPropertyVariationType kind;
    uint16_t message;
  };
  // Unlike in a numeric definition, "no value" is accepted as default without being allowed. When
  // nothing is allowed the constant default isn't allowed either, yet 4218 is the message reported
  // and not 4219.
  const Case cases[] = {
      {"constant", true, false, ipnt_constant, 0},
      {"no value as default with constant only", true, false, ipnt_novalue, 0},
      {"nothing allowed", false, false, ipnt_constant, 4218},
      {"constant default not allowed", false, true, ipnt_constant, 4219},
      {"list default not allowed", true, false, ipnt_list, 4219},
      {"list", false, true, ipnt_list, 0},
  };
  for (const Case& c : cases) {
    auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
    p->SetPropertyType(iptp_text);
    TSClass_InputPropertyString* s = p->StringDefinitions();
    // Both flags are set in every row, so the cases don't depend on the defaults of a new
    // definition.
    s->SetAllowInputTypeConstant(c.constant);
    s->SetAllowInputTypeList(c.list);
    s->SetDefaultInputType(c.kind);
    TTS_ValidInfo info;
    // The check is called on the property, which passes on the result and the message of its text
    // definition.
    EXPECT_EQ(p->ClassIsValid(info), c.message == 0) << c.what;
    EXPECT_EQ(info.ErrorMessage, c.message ? GetMessage(c.message) : String()) << c.what;
  }
}

TEST_F(InputPropertyDefinition, StoredPropertyKeepsItsGuidAndOneWithoutGetsAFreshOne) {
  TSClass_InputProperty* depth = Prop(kPropDepth);
  auto kept = RoundTrip(*depth);
  EXPECT_EQ(kept->PropertyGUID(), kPropDepth);
  EXPECT_EQ(kept->NumericsDefinitions()->Item(0)->PropertyUnitGUID(), kUnitFoot);
  EXPECT_DOUBLE_EQ(kept->NumericDefinitions()->SpinIncrement(), 0.5);

  auto withoutGuid = depth->CreateCopy();
  // From here on the copy is stored without its GUID. Its macro name stays, which is how the
  // reloaded object is recognised below as the same property.
  withoutGuid->FreeObject(1);
  // CreateCopy returns the base type, but RoundTrip creates its result from the static type and
  // therefore needs the cast.
  auto fresh = RoundTrip(*static_cast<TSClass_InputProperty*>(withoutGuid.get()));
  // A GUID in braces has 32 digits, 4 hyphens and 2 braces, 38 characters in all. The value is new
  // each time, so only its length and its difference from the old one can be checked.
  EXPECT_EQ(fresh->PropertyGUID().size(), 38u);
  EXPECT_NE(fresh->PropertyGUID(), kPropDepth);
  EXPECT_EQ(fresh->MacroName(), u"DEPTH");

  // Defaults of a new property and its definitions.
  auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  EXPECT_EQ(p->PropertyType(), iptp_numeric);
  EXPECT_DOUBLE_EQ(p->NumericDefinitions()->SpinIncrement(), 1);
  EXPECT_TRUE(p->NumericDefinitions()->AllowInputTypeConstant());
  EXPECT_EQ(p->StringDefinitions()->PropertyType(), tipt_Enum);
  EXPECT_EQ(p->StringDefinitions()->PropertyLength(), 80);
  // A new property has no name yet and shows a message text in its place.
  EXPECT_EQ(p->GetUserClassName(), GetMessage(3469));
}

TEST_F(InputPropertyDefinition, CollectionNumbersItsItemsAndFindsThem) {
  TSClass_InputProperties* props = config_->InputProperties();
  auto loaded = RoundTrip(*props);
  ASSERT_EQ(loaded->Count(), 6);
  // After loading, the items are numbered from 1 in the order they were stored, so the six
  // properties get 1 to 6.
  for (int i = 0; i < loaded->Count(); ++i) EXPECT_EQ(loaded->Item(i)->SortID, i + 1);
  // The macro name is found whatever its case; the display name of this property is written SOIL.
  EXPECT_EQ(props->FindByMacroName(u"soil"), Prop(kPropSoil));
  // An empty GUID finds nothing and gives null.
  EXPECT_EQ(props->FindByGUID(u""), nullptr);
}

TEST_F(InputPropertyDefinition, EnumerationsAndTextPickLists) {
  std::vector<String> lines;
  EXPECT_TRUE(Prop(kPropSoil)->StringDefinitions()->HasEnumerations(lines));
  EXPECT_EQ(lines, (std::vector<String>{u"Sand", u"Clay", u"Silt"}));
  auto p = FreeNumeric();
  // Both kinds of line break separate entries, and the empty line between 2.5 and 4 is left out.
  // The vector still holds the soil names when it is passed in, so the call must replace its
  // content and not append.
  p->NumericDefinitions()->SetEnumeration(u"1\n2.5\r\n\r\n4");
  EXPECT_TRUE(p->NumericDefinitions()->HasEnumerations(lines));
  EXPECT_EQ(lines, (std::vector<String>{u"1", u"2.5", u"4"}));
  // Text made of line breaks alone has no entries and counts as no enumeration.
  p->NumericDefinitions()->SetEnumeration(u"\r\n");
  EXPECT_FALSE(p->NumericDefinitions()->HasEnumerations());

  // Constant input is switched off first to show that the next call switches it on again. That
  // call also turns the numeric property into a text one with an enumeration and allows lists.
  p->StringDefinitions()->SetAllowInputTypeConstant(false);
  p->PrepareStringEnumInput(true);
  EXPECT_EQ(p->PropertyType(), iptp_text);
  EXPECT_EQ(p->StringDefinitions()->PropertyType(), tipt_Enum);
  EXPECT_TRUE(p->StringDefinitions()->AllowInputTypeConstant());
  EXPECT_TRUE(p->StringDefinitions()->AllowInputTypeList());
}

TEST_F(InputPropertyDefinition, TextDictionaryIsDescribedByItsProperty) {
  TSClass_InputProperty* soil = Prop(kPropSoil);
  // SetDefaults fills the dictionary's description from the property that owns the definition: the
  // GUID as descriptor and the property's description as display name. Those must be set before
  // the call, as the free property below does.
  soil->StringDefinitions()->SetDefaults();
  const TSClass_DictionaryDescription* inConfig = soil->StringDefinitions()->Dictionary()->GetDescription();
  EXPECT_EQ(inConfig->Descriptor(), kPropSoil);
  EXPECT_EQ(inConfig->DisplayName(), u"Soil");
  // The language id is 9 for a property within the configuration and 1 for one outside it.
  EXPECT_EQ(inConfig->LanguageID(), 9);

  auto free = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  free->SetDescription(u"Free");
  free->StringDefinitions()->SetDefaults();
  EXPECT_EQ(free->StringDefinitions()->Dictionary()->GetDescription()->LanguageID(), 1);
  EXPECT_EQ(free->StringDefinitions()->Dictionary()->GetDescription()->DisplayName(), u"Free");
}

TEST_F(InputPropertyDefinition, ParameterGroups) {
  TSClass_InputProperty* depth = Prop(kPropDepth);
  TTolvanObjectCopies possible;
  depth->GetPossibleParameterGroupParams(possible);
  // Of the six properties Depth itself is left out, since a property can't be a member of its own
  // group.
  EXPECT_EQ(possible.size(), 5u);

  depth->SetParameterGroupParams(String(kPropWidth) + u", {missing}," + kPropSoil);
  // The blank after the comma is ignored and the GUID that matches no property is skipped. The
  // names come back in the order of the list, joined by a comma without a blank.
  EXPECT_EQ(depth->GetCurrentParameterGroupParamsNames(), u"WIDTH,SOIL");
  const std::vector<const TS_Stavix*> members{Prop(kPropCohesion), Prop(kPropResultFile)};
  // Goes the other way, from objects to the stored text: the members' GUIDs joined by commas
  // replace the earlier list.
  depth->SetCurrentParameterGroupParams(members);
  EXPECT_EQ(depth->ParameterGroupParams(), String(kPropCohesion) + u"," + kPropResultFile);

  auto free = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  TTolvanObjectCopies none;
  free->GetPossibleParameterGroupParams(none);
  // Candidates come from the surrounding configuration, so a property outside one has none.
  EXPECT_TRUE(none.empty());
}

TEST_F(InputPropertyDefinition, ProfileInputAndProfileProperty) {
  TSClass_InputProperty* depth = Prop(kPropDepth);
  EXPECT_FALSE(depth->ProfileInput());
  depth->NumericDefinitions()->SetEditProfile(true);
  depth->NumericDefinitions()->SetProfileParam(kPropCohesion);
  EXPECT_TRUE(depth->ProfileInput());
  // Only the GUID is stored; the property is looked up in the configuration.
  EXPECT_EQ(depth->NumericDefinitions()->GetProfileInputProperty(), Prop(kPropCohesion));
  // The profile settings stay in the numeric definition, but they have no effect while the
  // property is a text one.
  depth->SetPropertyType(iptp_text);
  EXPECT_FALSE(depth->ProfileInput());
}

TEST_F(InputPropertyDefinition, ReferenceDisplayNamesFollowTheirOwner) {
  const String linked = GetMessage(3772);
  // The expected name is the text for the owner's kind, a blank and the common word for linked
  // properties.
  auto kind = [&](uint16_t id) { return GetMessage(id) + u" " + linked; };
  const TSClass_Tolvan_Analyse* base = config_->FindAnalyse(kAnalyseBase);
  const TSClass_Tolvan_Analyse_Norm* ec7 = base->Models()->Item(0)->Tolvan_Norms()->FindByGUID(kNormEC7);
  const TSClass_Tolvan_Analyse_FD_Type* fd = ec7->Foundations()->Item(0);
  EXPECT_EQ(fd->FoundationPropertyRefs()->GetUserClassName(), kind(4938));
  EXPECT_EQ(fd->FoundationSectionPropertyRefs()->GetUserClassName(), kind(4353));
  EXPECT_EQ(ec7->GroundModel()->GroundBehaviours()->Item(0)->InputPropertyRefs()->GetUserClassName(), kind(5984));
  EXPECT_EQ(ec7->GroundModel()->GMInputPropertyRefs()->GetUserClassName(), kind(5065));
  // The parameters of a norm and the properties of an analysis share the text 4974, while each of
  // the other owners above has its own.
  EXPECT_EQ(ec7->AnalysisParameters()->GetUserClassName(), kind(4974));
  EXPECT_EQ(base->PropertyRefs()->GetUserClassName(), kind(4974));

  const TSClass_InputPropertyRef* ref = fd->FoundationPropertyRefs()->Item(0);
  EXPECT_EQ(ref->GetInputProperty(), Prop(kPropWidth));
  EXPECT_EQ(ref->GetUserClassName(), u"WIDTH");
  // The parent's name is that of the foundation type which holds the references, not of the list
  // between them.
  EXPECT_EQ(ref->ParentUserClassName(), u"Strip footing");

  // Outside any configuration a reference finds no property.
  auto free = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  TSClass_InputPropertyRef* lone = free->AddRef(kPropWidth);
  // With no owner only the common word is left, without a kind before it.
  EXPECT_EQ(free->GetUserClassName(), linked);
  // AddRef accepts a GUID without looking it up, so a reference can exist whose property isn't
  // found. It then gives null and an empty name.
  EXPECT_EQ(lone->GetInputProperty(), nullptr);
  EXPECT_EQ(lone->GetUserClassName(), u"");
}

TEST_F(InputPropertyDefinition, AutomaticTypeOfReferences) {
  struct Case {
    const char* what;
    std::vector<bool> summaryAllows;  // references to A in the summary
    TPropAutomaticType expected;
  };
  // The type depends on how many of the summary's references to the same property allow automatic
  // input: none gives without, all gives all, and 2 of 3 gives mixed. The "empty" summary still
  // holds the reference to C added in the loop.
  const Case cases[] = {
      {"empty summary", {}, prautot_without},
      {"none allows", {false, false}, prautot_without},
      {"all allow", {true, true}, prautot_all},
      {"some allow", {true, false, true}, prautot_mixed},
  };
  for (const Case& c : cases) {
    auto refs = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
    refs->AddRef(u"A");
    refs->AddRef(u"B");
    auto summary = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
    for (bool allows : c.summaryAllows) summary->AddRef(u"A", prrsvch_none, allows);
    summary->AddRef(u"C", prrsvch_none, true);  // another property counts for nothing
    refs->CalculateAutomaticType(*summary);
    EXPECT_EQ(refs->Item(0)->CurrentAutomaticType, c.expected) << c.what;
    // The summary never names B, so B stays without automatic input in all four cases, whatever A
    // gets.
    EXPECT_EQ(refs->Item(1)->CurrentAutomaticType, prautot_without) << c.what;
    // One reference with a type other than without is enough to show the check box: A alone
    // decides here, although B never has automatic input.
    EXPECT_EQ(refs->ShouldShowAutoCheckBox, c.expected != prautot_without) << c.what;
  }
}

}  // namespace
}  // namespace stavix
