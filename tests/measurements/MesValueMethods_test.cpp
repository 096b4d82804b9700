/*
 * Exercises three small classes of the measurement description without a database: numbered value
 * methods, inventory types with their list of data type descriptors, and short cuts. Each test
 * registers the measurement method classes first and then creates its objects through TS_Stavix,
 * filling them by setters, import lines or a stream. The methods stand alone in their collection,
 * while an inventory type is created as a child of a FakeDescription. Adding and removing data
 * types, and the language ID, depend on what that description knows, so one test also runs an
 * inventory type with no parent.
 */
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MesValueMethods.h"
#include "measurements/TS_ShortCut.h"
#include "MeasurementFakes.h"

using namespace stavix;
using namespace stavix::test;

namespace {

class MesValueMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementMethodClasses();
    methods = TS_Stavix::CreateRoot<TSClass_MesValueMethods>();
  }
  // The collection gives the new method its number while adding it, before name and DIN are set.
  // The pointer belongs to the collection, so it must not be used after an import has replaced the
  // methods.
  TSClass_MesValueMethod* Add(const String& name, const String& din = String()) {
    auto* m = static_cast<TSClass_MesValueMethod*>(
        methods->AddClassToCollection(TSClass_MesValueMethod::StaticClassInfo()));
    m->SetName(name);
    m->SetDIN(din);
    return m;
  }
  StavixPtr<TSClass_MesValueMethods> methods;
};

// The next number comes from the largest one in the list, not from the count. With 3 and 7 present
// the third method gets 8; an empty list starts at 1.
TEST_F(MesValueMethodsTest, NewMethodTakesLargestNumberPlusOne) {
  EXPECT_EQ(Add(u"first")->Ident(), 1);
  methods->Method(0)->SetIdent(3);
  Add(u"second")->SetIdent(7);
  EXPECT_EQ(Add(u"third")->Ident(), 8);
}

// The DIN is appended in brackets unless it is empty or the name already begins with DIN in
// capitals. The lower case "din sieve" therefore still gets its "[18123]".
TEST_F(MesValueMethodsTest, NameWithDIN) {
  struct Case {
    const char16_t* name;
    const char16_t* din;
    const char16_t* expected;
  } cases[] = {
      {u"Sieve analysis", u"18123", u"Sieve analysis[18123]"},
      {u"DIN sieve", u"18123", u"DIN sieve"},
      {u"Sieve analysis", u"", u"Sieve analysis"},
      {u"din sieve", u"18123", u"din sieve[18123]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Add(c.name, c.din)->GetNameWithDIN(), c.expected) << ToUtf8(c.name);
}

TEST_F(MesValueMethodsTest, ImportReplacesMethodsAndStripsQuotes) {
  Add(u"old");
  // The parts between the semicolons are number, name, DIN and comment, and parts left out become
  // empty. Quotes of both kinds are stripped, even when nested: '"both"' gives both. The count of
  // 3 shows that the method "old" is gone.
  methods->ImportMethods({u"12;'Method';\"DIN\";text", u"4;Water content", u"5;'\"both\"'"});
  ASSERT_EQ(methods->Count(), 3);
  TSClass_MesValueMethod* m = methods->Method(0);
  EXPECT_EQ(m->Ident(), 12);
  EXPECT_EQ(m->Name(), u"Method");
  EXPECT_EQ(m->DIN(), u"DIN");
  EXPECT_EQ(m->Comment(), u"text");
  EXPECT_EQ(m->EU(), u"");
  EXPECT_EQ(m->ISO(), u"");
  EXPECT_EQ(methods->Method(1)->Ident(), 4);
  EXPECT_EQ(methods->Method(1)->DIN(), u"");
  EXPECT_EQ(methods->Method(2)->Name(), u"both");
  EXPECT_EQ(methods->GetMethodName(4), u"Water content");
  EXPECT_EQ(methods->GetMethodName(99), u"");
}

TEST_F(MesValueMethodsTest, ImportOfANonNumberRaisesTheConversionError) {
  // The import is not all or nothing: the first line is already a method when the x of the second
  // fails to convert, so a caller catching the error holds a partly filled list.
  EXPECT_THROW(methods->ImportMethods({u"1;ok", u"x;bad"}), EConvertError);
  EXPECT_EQ(methods->Count(), 1);  // the lines before stay
}

TEST_F(MesValueMethodsTest, NameListAndIndex) {
  Add(u"Sieve analysis", u"18123")->SetIdent(5);
  Add(u"Proctor")->SetIdent(9);
  std::vector<std::pair<String, TSClass_MesValueMethod*>> list;
  // With true the list begins with an empty entry without a method. Index 0 thus stands both for
  // no method and for a number that is not found, such as 7. The others keep the collection's
  // order, so Proctor is at 2 behind Sieve analysis.
  methods->GetNameList(list, true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].first, u"");
  EXPECT_EQ(list[0].second, nullptr);
  EXPECT_EQ(list[1].first, u"Sieve analysis[18123]");
  EXPECT_EQ(TSClass_MesValueMethods::GetListIndex(list, 9), 2);
  EXPECT_EQ(TSClass_MesValueMethods::GetListIndex(list, 0), 0);
  EXPECT_EQ(TSClass_MesValueMethods::GetListIndex(list, 7), 0);
  EXPECT_EQ(methods->FindMethod(5), methods->Method(0));
}

TEST_F(MesValueMethodsTest, Validation) {
  TSClass_MesValueMethod* a = Add(u"Sieve");
  TSClass_MesValueMethod* b = Add(u"");
  TTS_ValidInfo info;
  EXPECT_TRUE(a->ClassIsValid(info));
  EXPECT_FALSE(b->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(8008));
  // Two methods may share a number as long as their names agree; once the second is called
  // Proctor, the same number 1 is a conflict.
  b->SetName(u"Sieve");
  b->SetIdent(a->Ident());
  EXPECT_TRUE(b->ClassIsValid(info));  // same number, same name
  b->SetName(u"Proctor");
  info.Clear();
  EXPECT_FALSE(b->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, u"The method number 1 is already used by the method Sieve.");
}

TEST_F(MesValueMethodsTest, LoadedListIsSortedByName) {
  Add(u"b")->SetIdent(5);
  Add(u"B")->SetIdent(2);
  Add(u"a")->SetIdent(9);
  TMemoryStream s;
  // Methods are saved in the order 5, 2, 9 and sorted by name on loading. The position goes back
  // to 0 because writing leaves the stream at its end.
  methods->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_MesValueMethods>();
  loaded->LoadStavixClassFromStream(s);
  ASSERT_EQ(loaded->Count(), 3);
  EXPECT_EQ(loaded->Method(0)->Name(), u"B");  // exact comparison: capitals first
  EXPECT_EQ(loaded->Method(1)->Name(), u"a");
  EXPECT_EQ(loaded->Method(2)->Name(), u"b");
  // the stored numbers are kept, not renumbered on reading
  EXPECT_EQ(loaded->Method(0)->Ident(), 2);
  EXPECT_EQ(loaded->Method(1)->Ident(), 9);
  EXPECT_EQ(loaded->Method(2)->Ident(), 5);
}

// ---------------------------------------------------------------- inventory types

class InvTypeTest : public ::testing::Test {
 protected:
  // W01, W02 and W03 form one group of the description, G78 a group of its own. The inventory type
  // is a child of the description, which is how it reaches these groups.
  void SetUp() override {
    AddMeasurementMethodClasses();
    description = TS_Stavix::CreateRoot(FakeDescription::StaticClassInfo());
    desc = static_cast<FakeDescription*>(description.get());
    desc->AddDataType({u"W01", u"W02", u"W03"});
    desc->AddDataType({u"G78"});
    invType = MakeChild<TSClass_MeasurementInvType>(*desc);
  }
  std::vector<String> Listed() const { return invType->DataTypes()->GetItems(); }
  StavixPtr<TS_Stavix> description;
  FakeDescription* desc = nullptr;
  TSClass_MeasurementInvType* invType = nullptr;
};

TEST_F(InvTypeTest, RegisterTypeOfOptions) {
  const std::pair<uint32_t, TMesPointRegType> cases[] = {{0, TMesPointRegType::mprt_Unknown},
                                                         {1, TMesPointRegType::mprt_LocReg},
                                                         {2, TMesPointRegType::mprt_FilReg},
                                                         {3, TMesPointRegType::mprt_PrbReg},
                                                         {4, TMesPointRegType::mprt_Unknown}};
  for (auto [options, regType] : cases) {
    invType->SetOptions(options);
    EXPECT_EQ(invType->GetRegTyp(), regType) << options;
  }
}

TEST_F(InvTypeTest, HasDataTypeIsExact) {
  invType->DataTypes()->AddString(u"W01");
  EXPECT_TRUE(invType->HasDataType(u"W01"));
  EXPECT_FALSE(invType->HasDataType(u"w01"));
  EXPECT_FALSE(invType->HasDataType(u""));
}

TEST_F(InvTypeTest, ComplexAddAndDelete) {
  invType->DataTypes()->AddString(u"W02");
  // Adding one member brings in its whole group. W02 is already listed, so it keeps its place and
  // is not doubled; W01 and W03 follow it.
  invType->COMPLEX_AddDataType(u"W01");
  EXPECT_EQ(Listed(), (std::vector<String>{u"W02", u"W01", u"W03"}));
  invType->COMPLEX_AddDataType(u"XYZ");  // unknown: nothing
  EXPECT_EQ(Listed().size(), 3u);
  invType->DataTypes()->AddString(u"g78");
  invType->DataTypes()->AddString(u"G78");
  invType->COMPLEX_DeleteDataType(u"G78");  // the first entry equal ignoring case
  EXPECT_EQ(Listed(), (std::vector<String>{u"W02", u"W01", u"W03", u"G78"}));
  // Deleting one member likewise takes out the whole group, leaving the G78 entry.
  invType->COMPLEX_DeleteDataType(u"W01");
  EXPECT_EQ(Listed(), (std::vector<String>{u"G78"}));
}

TEST_F(InvTypeTest, RemoveUselessDataTypes) {
  for (const char16_t* d : {u"W03", u"ABC", u"w01", u"G78"}) invType->DataTypes()->AddString(d);
  // ABC is unknown to the description and w01 differs from W01 in case, so both go; the rest keep
  // their order.
  invType->RemoveUselessDataTypes();
  EXPECT_EQ(Listed(), (std::vector<String>{u"W03", u"G78"}));

  // outside a description nothing happens
  auto alone = TS_Stavix::CreateRoot<TSClass_MeasurementInvType>();
  alone->DataTypes()->AddString(u"ABC");
  alone->RemoveUselessDataTypes();
  // Without a description there is no group to look up, so not even W01 itself is added and the
  // count stays 1.
  alone->COMPLEX_AddDataType(u"W01");
  EXPECT_EQ(alone->DataTypes()->LineCount(), 1);
  EXPECT_EQ(alone->GetLanguageID(), -1);
}

TEST_F(InvTypeTest, LanguageIDOfTheFirstDataType) {
  desc->LanguageIDs[u"W02"] = 4;
  EXPECT_EQ(invType->GetLanguageID(), -1);  // no data types
  // W02 is listed first, so its 4 is the answer; W01 has no ID set here.
  invType->DataTypes()->AddString(u"W02");
  invType->DataTypes()->AddString(u"W01");
  EXPECT_EQ(invType->GetLanguageID(), 4);
}

TEST_F(InvTypeTest, StoredFormAndPathIdentifier) {
  invType->SetDescriptor(u"PRB");
  invType->SetDisplayNameCLDefault(u"Sample");
  invType->SetOptions(3);
  invType->DataTypes()->AddString(u"W01");
  EXPECT_EQ(invType->GetObjectPathCollectionItemIdentifier(), u"PRB");
  EXPECT_EQ(invType->DisplayNameUILocalized(), u"Sample");
  auto copy = invType->CreateCopy();
  EXPECT_TRUE(copy->Compare_ClassIdenticalWith(invType));
}

// ---------------------------------------------------------------- short cuts

TEST(ShortCutTest, Combinations) {
  AddMeasurementMethodClasses();
  // A combination is valid when it is wholly empty or joins a letter with Ctrl or, as in the last
  // case, Shift and Alt. A letter alone or Ctrl alone is not.
  struct Case {
    bool shift, ctrl, alt;
    const char16_t* letter;
    bool valid;
  } cases[] = {
      {false, false, false, u"", true},  {false, true, false, u"", false}, {false, true, false, u"K", true},
      {false, false, false, u"K", false}, {true, false, true, u"A", true},
  };
  auto a = TS_Stavix::CreateRoot<TSClass_ShortCut>();
  auto b = TS_Stavix::CreateRoot<TSClass_ShortCut>();
  for (const Case& c : cases) {
    a->SetShift(c.shift);
    a->SetCtrl(c.ctrl);
    a->SetAlt(c.alt);
    a->SetLetter(c.letter);
    EXPECT_EQ(a->IsValidCombination(), c.valid) << c.shift << c.ctrl << c.alt << ToUtf8(c.letter);
  }
  b->AssignClass(a.get());
  EXPECT_TRUE(a->IsSameShortCut(*b));
  // Letters are compared exactly, so "A" and "a" are different short cuts.
  b->SetLetter(u"a");
  EXPECT_FALSE(a->IsSameShortCut(*b));
}

}  // namespace
