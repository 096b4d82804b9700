/*
 * Checks what a measurement data type says about itself and about a second one: its validity, the
 * warning about reserved field names, the translations it takes over and its differences from a
 * source data type. The validity check also works on its surroundings, because a valid root
 * repairs the lists of the inventory types. While the check looks for duplicates the data type
 * carries a placeholder descriptor, which has to be gone again when the call ends, even by an
 * exception. Validity and warning are mainly tested on the standard description, whereas
 * translations and comparisons run on data types created without any description.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/EStavixError.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_MeasurementDataTypeDiffs.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_ShortCut.h"
#include "DescriptionFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

// The difference classes are added after the base set-up, for the comparison tests that create a
// difference collection as a root object.
class DataTypeChecksTest : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    AddMeasurementDataTypeDiffClasses();
  }
};

// The inventory type has to exist in the description, because the result of the search is used
// without a test. The items come back in list order, which the expectations compare too.
std::vector<String> InvTypeList(const TSClass_MeasurementDescription& d, StringView invType) {
  return d.GetInvTypes()->FindInvType(invType)->DataTypes()->GetItems();
}

// Sets just the Ctrl key and the letter; other parts of the short cut keep what they had.
void SetShortCut(TSClass_MeasurementDataType& dt, bool ctrl, const String& letter) {
  dt.ShortCut()->SetCtrl(ctrl);
  dt.ShortCut()->SetLetter(letter);
}

// ================================================================ validity

// Over the standard description (PRB and GWM list W01 with W02, W03; PRB lists B01).
TEST_F(DataTypeChecksTest, ValidityStopsAtTheFirstFailureWithItsMessage) {
  using Pick = std::function<TSClass_MeasurementDataType*(DataTypeChecksTest&)>;
  // W01 as built is valid, so a case starting from it can fail only through what the case itself
  // changes.
  const Pick w01 = [](DataTypeChecksTest& t) { return t.d->FindDataType(u"W01"); };
  struct Case {
    const char* name;
    Pick pick;
    uint16_t message;  // 0: valid
  } cases[] = {
      {"empty name before a two-character descriptor",
       [](DataTypeChecksTest& t) {
         // Two failures at once: no name, and a descriptor of two characters. Message 1643 instead
         // of 7049 shows that the name is tested before the descriptor.
         TSClass_MeasurementDataType* dt = t.AddRoot(u"X1", u"");
         t.AddInvType(u"XXX", 1, {u"X1"});
         return dt;
       },
       1643},
      {"two-character descriptor", [](DataTypeChecksTest& t) { return t.AddRoot(u"X1", u"Extra"); }, 7049},
      {"four-character descriptor", [](DataTypeChecksTest& t) { return t.AddRoot(u"X001", u"Extra"); }, 7049},
      {"descriptor of another root", [](DataTypeChecksTest& t) { return t.AddRoot(u"B01", u"Second soil"); }, 5687},
      {"descriptor of another tree's sub data type",
       [](DataTypeChecksTest& t) { return t.AddRoot(u"W03", u"Loose anions"); }, 5687},
      {"sub data type repeating its root's descriptor",
       [](DataTypeChecksTest& t) {
         // The sub data type gets the descriptor of the root above it, so the duplicate search has
         // to cover the data type's own tree as well as the other trees.
         TSClass_MeasurementDataType* sub = t.d->FindDataType(u"W02");
         sub->SetDescriptor(u"W01");
         return sub;
       },
       5687},
      {"root listed by no inventory type", [](DataTypeChecksTest& t) { return t.AddRoot(u"X01", u"Extra"); }, 5699},
      {"letter without a modifier key",
       [w01](DataTypeChecksTest& t) {
         TSClass_MeasurementDataType* dt = w01(t);
         SetShortCut(*dt, false, u"K");
         return dt;
       },
       8629},
      {"modifier key without a letter",
       [w01](DataTypeChecksTest& t) {
         TSClass_MeasurementDataType* dt = w01(t);
         SetShortCut(*dt, true, u"");
         return dt;
       },
       8629},
      {"a root is never its own duplicate", w01, 0},
      {"a sub data type needs no inventory type of its own",
       [](DataTypeChecksTest& t) {
         // With both lists empty no inventory type names W02 any more. A root in that position
         // gives 5699, as the case of X01 shows, while a sub data type stays valid.
         t.d->GetInvTypes()->FindInvType(u"GWM")->DataTypes()->SetItems({});
         t.d->GetInvTypes()->FindInvType(u"PRB")->DataTypes()->SetItems({});
         return t.d->FindDataType(u"W02");
       },
       0},
      {"Ctrl and a letter",
       [w01](DataTypeChecksTest& t) {
         TSClass_MeasurementDataType* dt = w01(t);
         SetShortCut(*dt, true, u"K");
         return dt;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases rename data types, empty lists and add roots, so each one starts from a newly
    // built description. Otherwise a root added by one case would turn up as a duplicate in a
    // later one.
    d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    BuildStandard();
    TSClass_MeasurementDataType* dt = c.pick(*this);
    // Taken after the pick has made its changes and before the check, as the check itself replaces
    // the descriptor for a while.
    const String descriptor = dt->Descriptor();
    TTS_ValidInfo info;
    // A marker text: a valid data type has to leave the message alone, and a failing one has to
    // replace it.
    info.ErrorMessage = u"untouched";
    const bool valid = dt->ClassIsValid(info);
    EXPECT_EQ(dt->Descriptor(), descriptor);  // the placeholder never stays
    if (c.message == 0) {
      EXPECT_TRUE(valid);
      EXPECT_TRUE(info.IsValid);
      EXPECT_EQ(info.ErrorMessage, u"untouched");
    } else {
      EXPECT_FALSE(valid);
      EXPECT_FALSE(info.IsValid);
      // The failing object itself is reported, for a sub data type too, and not its root.
      EXPECT_EQ(info.InvalidClass, dt);
      EXPECT_EQ(info.ErrorMessage, GetMessage(c.message));
    }
  }
}

// X01 passes here although no inventory type lists it, while the same descriptor gives 5699 inside
// a description. The short cut is still tested, as the letter without a modifier key shows.
TEST_F(DataTypeChecksTest, WithoutADescriptionOnlyNameDescriptorAndShortCutAreTested) {
  auto dt = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  dt->SetDescriptor(u"X01");
  dt->SetDisplayNameCLDefault(u"Loose");
  TTS_ValidInfo info;
  EXPECT_TRUE(dt->ClassIsValid(info));  // no inventory type needed, no duplicate possible
  SetShortCut(*dt, false, u"Q");
  EXPECT_FALSE(dt->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(8629));
}

// A valid root makes every inventory type holding it hold its whole tree and
// drops the entries of data types the description lacks; a check failing
// before that changes nothing.
TEST_F(DataTypeChecksTest, AValidRootCompletesTheInventoryTypesHoldingIt) {
  BuildStandard();
  TSClass_MeasurementDataType* w01 = d->FindDataType(u"W01");
  // GWM now lacks W02 and W03 of the tree of W01 and names ZZZ, which the description does not
  // have. OTH does not hold W01 at all but has an unknown entry as well.
  d->GetInvTypes()->FindInvType(u"GWM")->DataTypes()->SetItems({u"W01", u"ZZZ"});
  AddInvType(u"OTH", 1, {u"B01", u"QQQ"});

  // The empty name makes the check fail early, so the incomplete list with ZZZ has to be the same
  // afterwards.
  w01->SetDisplayNameCLDefault(u"");
  TTS_ValidInfo info;
  EXPECT_FALSE(w01->ClassIsValid(info));
  EXPECT_EQ(InvTypeList(*d, u"GWM"), (std::vector<String>{u"W01", u"ZZZ"}));

  w01->SetDisplayNameCLDefault(u"Water analysis");
  EXPECT_TRUE(w01->ClassIsValid(info));
  // W02 and W03 are added because GWM holds their root, and ZZZ goes.
  EXPECT_EQ(InvTypeList(*d, u"GWM"), (std::vector<String>{u"W01", u"W02", u"W03"}));
  // QQQ is dropped although this inventory type does not hold the checked root, so unknown entries
  // are removed from the other lists too. B01 stays, and nothing of the tree of W01 is added.
  EXPECT_EQ(InvTypeList(*d, u"OTH"), (std::vector<String>{u"B01"}));
  EXPECT_EQ(InvTypeList(*d, u"PRB"), (std::vector<String>{u"W01", u"W02", u"W03", u"B01"}));
}

// A description whose data-type look-up fails, recording what the data type
// being checked is called meanwhile.
class FailingLookupDescription : public DataTypeDescription {
 public:
  // The class info names the ordinary measurement description as its parent class and supplies the
  // factory through which CreateRoot gets an instance of this type.
  static const TS_ClassInfo& StaticClassInfo() {
    static const TS_ClassInfo info{u"TestFailingLookupDescription", GetStavixClass(kClassIdMeasurementDescription),
                                   []() -> TS_Stavix* { return new FailingLookupDescription(); }, 0};
    return info;
  }
  static StavixPtr<FailingLookupDescription> Make() {
    // CreateRoot returns the base type, so the pointer is released and cast. The cast holds
    // because the factory above creates exactly this class. The StavixPtr returned at the end
    // takes the object over again.
    auto* d = static_cast<FailingLookupDescription*>(TS_Stavix::CreateRoot(StaticClassInfo()).release());
    d->Insert(TS_Stavix::CreateWithParent(TSClass_MeasurementInvTypes::StaticClassInfo(), d).release());
    // The look-up below reads the first data type through DataTypes(), so this child has to be
    // there before a data type is checked.
    d->Insert(TS_Stavix::CreateWithParent(TSClass_MeasurementDataTypes::StaticClassInfo(), d).release());
    return StavixPtr<FailingLookupDescription>(d);
  }
  // Notes both descriptors before it throws, so that the test can read them after the exception. A
  // data type has to have been added first, since the data type at index 0 is read without a test.
  IMeasurementDataType* DATATYPE_COMPLEX_FindDataType(StringView descriptor) const override {
    LookedFor = String(descriptor);
    DescriptorDuringLookup = DataTypes()->DataType(0)->Descriptor();
    throw EStavixError::CreateStr(u"look-up failed");
  }
  // Mutable because the overridden look-up is const and still has to record what it saw.
  mutable String LookedFor, DescriptorDuringLookup;
};

TEST_F(DataTypeChecksTest, TheDescriptorComesBackWhenTheLookupFails) {
  auto description = FailingLookupDescription::Make();
  TSClass_MeasurementDataType* dt = description->AddRoot(u"K01");
  // Name and three-character descriptor are both acceptable, so the check gets as far as the
  // look-up instead of stopping earlier.
  dt->SetDisplayNameCLDefault(u"Core");
  TTS_ValidInfo info;
  EXPECT_THROW(dt->ClassIsValid(info), EStavixError);
  EXPECT_EQ(description->LookedFor, u"K01");
  // During the search the data type is called "***", so a search for K01 cannot find the data type
  // being checked and take it for its own duplicate.
  EXPECT_EQ(description->DescriptorDuringLookup, u"***");
  EXPECT_EQ(dt->Descriptor(), u"K01");
}

// ================================================================ warning

TEST_F(DataTypeChecksTest, ReservedFieldNamesGiveTheWarningWithTheAdvice) {
  BuildStandard();
  TSClass_MeasurementDataType* b01 = d->FindDataType(u"B01");
  // Both texts start with a marker, which shows that a check without a warning writes neither of
  // them.
  String caption = u"kept", text = u"kept";
  EXPECT_TRUE(b01->CheckClassWarning(caption, text));
  EXPECT_EQ(caption, u"kept");
  EXPECT_EQ(text, u"kept");

  // SELECT is a reserved word of SQL. Adding it to the first parameter group is the one change
  // between the two calls.
  b01->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(u"SELECT", u"N", 10, 2, u"Selected");
  const String reserved = b01->MESPARAM_COMPLEX_BuildFieldListWithReservedNameMessage();
  // Makes sure that the field is really in the list. Without this the comparison below could hold
  // for a message that does not mention it.
  ASSERT_NE(reserved.find(u"SELECT"), String::npos);
  EXPECT_FALSE(b01->CheckClassWarning(caption, text));
  EXPECT_EQ(caption, GetMessage(6291));
  // The text is the list of reserved names, a line break, message 5223, an empty line and then
  // message 5226.
  EXPECT_EQ(text, reserved + u"\r\n" + GetMessage(5223) + u"\r\n\r\n" + GetMessage(5226));
}

// ================================================================ translations

TEST_F(DataTypeChecksTest, TranslationsComeFromTheSourceAndItsGroupsOfTheSameDescriptor) {
  constexpr TResourceLanguage en = TResourceLanguage::sstr_english;
  auto own = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  own->SetDescriptor(u"W01");
  own->DisplayName_LocalizeStrings()->SetString(en, u"Own water");
  AddParameterGroup(*own, u"MAIN", {u"PH"})->DisplayName_LocalizeStrings()->SetString(en, u"Own main");
  AddParameterGroup(*own, u"IONS", {u"CA"})->DisplayName_LocalizeStrings()->SetString(en, u"Own ions");
  auto source = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  source->SetDescriptor(u"W01");
  source->DisplayName_LocalizeStrings()->SetString(en, u"Water analysis");
  AddParameterGroup(*source, u"MAIN", {u"PH"})->DisplayName_LocalizeStrings()->SetString(en, u"Main values");
  AddParameterGroup(*source, u"ions", {u"CA"})->DisplayName_LocalizeStrings()->SetString(en, u"Ions");

  // Without a source the call has to leave the existing strings as they are.
  own->PrepareLocalizeStrings(nullptr);
  EXPECT_EQ(own->DisplayName_LocalizeStrings()->GetString(en), u"Own water");

  // The source's strings replace own ones that are already filled; they do not just close gaps.
  // MAIN finds its partner, whereas IONS and "ions" differ in case and are not paired.
  own->PrepareLocalizeStrings(source.get());
  TSClass_MeasurementParameterGroups* groups = own->MeasurementParameterGroups();
  EXPECT_EQ(own->DisplayName_LocalizeStrings()->GetString(en), u"Water analysis");
  EXPECT_EQ(groups->Group(0)->DisplayName_LocalizeStrings()->GetString(en), u"Main values");
  EXPECT_EQ(groups->Group(1)->DisplayName_LocalizeStrings()->GetString(en), u"Own ions");  // descriptors match exactly
}

// ================================================================ comparison

struct DiffField {
  const char16_t* name;
  const char16_t* type;
  int len, dec;
  const char16_t* longName;
  const char16_t* unit;
  bool conversion;
};

// Puts the fields into one new group named after the data type, so the descriptor has to be set
// before this is called.
void AddDiffFields(TSClass_MeasurementDataType& dt, std::initializer_list<DiffField> fields) {
  TSClass_MeasurementParameterGroup* g = dt.MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(dt.Descriptor());
  for (const DiffField& f : fields) {
    TSClass_FieldDef* def = g->ParamDefs()->AddField(f.name, f.type, f.len, f.dec, f.longName);
    def->SetField_Unit(f.unit);
    def->SetUnitConversion(f.conversion);
  }
}

// The difference type is written as its number: in the cases below 1 is a missing parameter, 2 a
// differing unit or field type and 3 a differing name.
String DiffLine(const TSClass_MeasurementDataTypeDiff& diff) {
  return IntToStr(int(diff.DataTypeDiffType())) + u" | " + diff.SourceParameterName() + u" | " +
         diff.DiffDescription();
}

// Each case: the one parameter of this data type and of the source, and the
// differences ("type | source parameter | text").
TEST_F(DataTypeChecksTest, ComparingParametersGivesTheirDifferences) {
  // A converted unit is split at its first underscore and both halves are cut at their at sign:
  // "mg/l@1_ppm@2" gives "mg/l" and "ppm", compared as "mg/l_ppm". In "a_b_c@x" the halves are "a"
  // and "b_c@x", which gives "a_b_c". An empty second half takes the underscore with it, so "m@1_"
  // equals "m".
  struct Case {
    const char* name;
    std::initializer_list<DiffField> own, source;
    // Lines in the sorted order of the collection. The source parameter appears as long name,
    // field name in brackets and, if there is one, the unit in brackets.
    std::vector<String> expected;
  } cases[] = {
      {"trailing bracket part of the long name is cut",
       {{u"TIEFE", u"N", 10, 2, u"Depth", u"m", false}},
       {{u"TIEFE", u"N", 10, 2, u"Depth [below top]", u"m", false}},
       {}},
      {"a tab cuts the long name when it has no bracket, blanks are trimmed",
       {{u"TIEFE", u"N", 10, 2, u"Depth  ", u"", false}},
       {{u"TIEFE", u"N", 10, 2, u"Depth\tbelow top", u"", false}},
       {}},
      {"names match ignoring case",
       {{u"PH", u"N", 10, 2, u"pH value", u"", false}},
       {{u"ph", u"N", 10, 2, u"pH value", u"", false}},
       {}},
      {"a parameter only this data type has",
       {{u"PH", u"N", 10, 2, u"pH value", u"", false}, {u"LF", u"N", 10, 2, u"Conductivity", u"", false}},
       {{u"PH", u"N", 10, 2, u"pH value", u"", false}},
       {}},
      {"a parameter this data type lacks",
       {{u"PH", u"N", 10, 2, u"pH value", u"", false}},
       {{u"LF", u"N", 10, 2, u"Conductivity [el.] ", u"uS/cm", false}},
       {u"1 | Conductivity [LF] [uS/cm] | Parameter is missing"}},
      {"units compared exactly",
       {{u"LF", u"N", 10, 2, u"Conductivity", u"mS/cm", false}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"uS/cm", false}},
       {u"2 | Conductivity [LF] [uS/cm] | Measurement unit of the parameter is 'mS/cm'"}},
      {"converted units without what follows the at signs",
       {{u"LF", u"N", 10, 2, u"Conductivity", u"mg/l@1_ppm@2", true}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"mg/l_ppm", true}},
       {}},
      {"a second underscore stays with the second unit",
       {{u"LF", u"N", 10, 2, u"Conductivity", u"a_b_c@x", true}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"a@y_b_c", true}},
       {}},
      {"a converted unit with nothing after the underscore",
       {{u"LF", u"N", 10, 2, u"Conductivity", u"m@1_", true}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"m", false}},
       {}},
      {"the at sign counts without conversion",
       {{u"LF", u"N", 10, 2, u"Conductivity", u"m@1_ft", false}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"m@1_ft", true}},
       {u"2 | Conductivity [LF] [m_ft] | Measurement unit of the parameter is 'm@1_ft'"}},
      {"decimals this field cannot take",
       {{u"LF", u"N", 10, 0, u"Conductivity", u"", false}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"", false}},
       {u"2 | Conductivity [LF] | The database field type is 'N (10:0)' instead of 'N (10:2)'"}},
      {"a shorter text is taken",
       {{u"NOTE", u"C", 40, 0, u"Note", u"", false}},
       {{u"NOTE", u"C", 20, 0, u"Note", u"", false}},
       {}},
      {"unit, type and long name all differ",
       {{u"LF", u"C", 10, 0, u"Leitfaehigkeit", u"mS/cm", false}},
       {{u"LF", u"N", 10, 2, u"Conductivity", u"uS/cm", false}},
       // (sorting puts differences of one parameter in reverse of their finding)
       {u"3 | Conductivity [LF] [uS/cm] | Name of the parameter is 'Leitfaehigkeit'",
        u"2 | Conductivity [LF] [uS/cm] | The database field type is 'C (10:0)' instead of 'N (10:2)'",
        u"2 | Conductivity [LF] [uS/cm] | Measurement unit of the parameter is 'mS/cm'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto own = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
    own->SetDescriptor(u"W01");
    own->SetDisplayNameCLDefault(u"Water analysis");
    auto source = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
    source->SetDescriptor(u"W01");
    // The source's name differs on purpose: it is no difference in itself, and the name noted in
    // the differences has to be that of this data type.
    source->SetDisplayNameCLDefault(u"Other name");
    AddDiffFields(*own, c.own);
    AddDiffFields(*source, c.source);
    auto diffs = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypeDiffs>();
    // The direction matters: the source is the yardstick, so a parameter found just in the source
    // is reported as missing and one found just here is not reported.
    own->CalculateDataTypeDiffs(*source, *diffs);
    std::vector<String> lines;
    for (int i = 0; i < diffs->Count(); ++i) {
      lines.push_back(DiffLine(*diffs->Diff(i)));
      EXPECT_EQ(diffs->Diff(i)->DataTypeName(), u"Water analysis [W01]");
    }
    EXPECT_EQ(lines, c.expected);
  }
}

// The differences go after what the collection holds, and the whole collection is sorted.
TEST_F(DataTypeChecksTest, DifferencesAreAppendedAndTheCollectionSorted) {
  auto own = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  own->SetDescriptor(u"B01");
  own->SetDisplayNameCLDefault(u"Soil probe");
  AddDiffFields(*own, {{u"WG", u"N", 10, 2, u"Water content", u"%", false}});
  auto source = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  source->SetDescriptor(u"B01");
  // Listed as ZN, WG, AS so that the order of finding differs from the sorted one. ZN and AS are
  // missing from this data type, and WG differs in its long name, "Water content" against "Water".
  AddDiffFields(*source, {{u"ZN", u"N", 10, 2, u"Zinc", u"", false},
                          {u"WG", u"N", 10, 2, u"Water", u"%", false},
                          {u"AS", u"N", 10, 2, u"Arsenic", u"", false}});
  auto diffs = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypeDiffs>();
  // An entry from before the call. It has to survive and end up between Arsenic and Water, not
  // stay in front.
  diffs->AddDiff()->SetSourceParameterName(u"Lead [PB]");
  own->CalculateDataTypeDiffs(*source, *diffs);
  std::vector<String> names;
  for (int i = 0; i < diffs->Count(); ++i) names.push_back(diffs->Diff(i)->SourceParameterName());
  EXPECT_EQ(names, (std::vector<String>{u"Arsenic [AS]", u"Lead [PB]", u"Water [WG] [%]", u"Zinc [ZN]"}));
}

}  // namespace
