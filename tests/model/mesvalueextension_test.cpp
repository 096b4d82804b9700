/*
 * Exercises the in-memory list of extra attributes of a measured value together with its stored
 * class. Attributes are set as typed values or as text, kept as lines, and read back typed, as
 * text per attribute, or as one joined text whose order comes from a fixed table. The later tests
 * copy the list into the stored class, in one case through a stream, and copy it back to show what
 * survives. Each test builds its own objects and relies on the class registration done in SetUp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/StavixStream.h"
#include "model/ModelClasses.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

class MesValueExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override { AddModelClasses(); }
};

TEST_F(MesValueExtensionTest, NewListIsEmpty) {
  TMEMClass_MesValueExtension e;
  EXPECT_TRUE(e.Lines().empty());
  EXPECT_EQ(e.MesComment(), u"");
  EXPECT_EQ(e.MesMethod(), 0);
  EXPECT_EQ(e.QualiDate(), 0);
  EXPECT_FALSE(e.HasData());
  EXPECT_EQ(e.GetExtMesValText(), u"");
  EXPECT_EQ(e.HashCode(), 0u);
}

TEST_F(MesValueExtensionTest, TypedAttributesAndConditions) {
  TMEMClass_MesValueExtension e;
  // Blanks around a number are ignored, so " 12 " gives 12, while "x" and "" give 0. The empty
  // case runs right after 12 and so also shows that the earlier number does not linger.
  struct IntCase {
    const char16_t* text;
    int32_t value;
  } ints[] = {{u"x", 0}, {u" 12 ", 12}, {u"", 0}};
  for (const IntCase& c : ints) {
    e.SetExtensionValue(mvx_MesMethod, c.text);
    EXPECT_EQ(e.MesMethod(), c.value);
  }
  // The codes 7 and x have no text and answer an empty one instead of failing.
  struct CondCase {
    const char16_t* cond;
    const char16_t* text;
  } conds[] = {{u"3", u"validated"}, {u"1", u"created"}, {u"7", u""}, {u"x", u""}};
  for (const CondCase& c : conds) {
    e.SetMesCond(c.cond);
    EXPECT_EQ(e.MesCondText(), c.text);
  }
  e.SetMesChar(u"<=");
  EXPECT_FALSE(e.HasBelowChar());
  e.SetMesChar(u"<");
  EXPECT_TRUE(e.HasBelowChar());
  double d;
  Ext_Str::TryEncodeDate(2024, 3, 5, d);
  e.SetMesDate(d);
  EXPECT_EQ(e.GetExtensionValue(mvx_MesDate), u"05.03.2024");
  EXPECT_EQ(e.MesDate(), d);
  // The fraction of a date value is a part of the day, so 0.5 more means 12:00:00.
  e.SetEditDate(d + 0.5);
  EXPECT_EQ(e.GetExtensionValue(mvx_EditDate), u"05.03.2024 12:00:00");
  EXPECT_EQ(e.EditDate(), d + 0.5);
  e.SetExtensionValue(mvx_MesChar, u"");  // an empty text removes the line
  EXPECT_EQ(e.GetExtensionValue(mvx_MesChar), u"");
  EXPECT_TRUE(e.HasData());
}

TEST_F(MesValueExtensionTest, TextInTableOrder) {
  TMEMClass_MesValueExtension e;
  e.SetMesComment(u"late");
  e.SetMesMethod(4);
  EXPECT_EQ(e.Lines().front().first, mvx_MesComment);  // lines in the order of setting
  EXPECT_EQ(e.GetExtMesValText(), u"METHODID: 4\r\nMESCOMMENT: late");
  EXPECT_EQ(e.HashCode(), Ext_Str::StringHash(u"METHODID: 4\r\nMESCOMMENT: late"));
}

TEST_F(MesValueExtensionTest, ColumnMap) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* n : {u"INVID", u"SMPID", u"PARAM_DESC", u"MESVALUE", u"mescomment"})
    t->FieldDefs()->AddField(n, u"C", 10, 0);
  TMesValueExtensionItems items;
  // The preset index and the blank item show what PrepareExtensionItems resets: the item is
  // dropped, VALUEIndex stays 3. Column indexes count from zero, so mescomment, the fifth field,
  // gets 4, and its lower-case name still matches.
  items.VALUEIndex = 3;
  items.Items.push_back({});
  items.PrepareExtensionItems(*t->TableStructure());
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items[0].MVExt_Value, 7);
  EXPECT_EQ(items.Items[0].MVExt_Read, TMesValueExtensionReadType::mvert_string);
  EXPECT_EQ(items.Items[0].MVExt_Index, 4);
  EXPECT_EQ(items.VALUEIndex, 3);
}

TEST_F(MesValueExtensionTest, StoredFormRoundTrips) {
  TMEMClass_MesValueExtension e;
  e.SetMesComment(u"note");
  e.SetMesChar(u"<");
  e.SetQualiFlag(3);
  double d;
  Ext_Str::TryEncodeDate(2023, 1, 2, d);
  e.SetMesMature(d);

  auto stored = TS_Stavix::CreateRoot<TSClass_MesValueExtension>();
  EXPECT_EQ(stored->ClassInfo().RegisteredId, 846);
  stored->AssignMEM2ClassItems(e);
  TStavixStream s;
  stored->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_MesValueExtension>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->GetPVString(mvx_MesComment), u"note");
  EXPECT_EQ(back->GetPVInt32(mvx_QualiFlag), 3);
  EXPECT_EQ(back->GetPVTDateTime(mvx_MesMature), d);

  TMEMClass_MesValueExtension list;
  back->AssignClass2MEMItems(list);
  ASSERT_EQ(list.Lines().size(), size_t(kMesValueExtensionTypeCount));
  for (size_t i = 0; i < list.Lines().size(); ++i)
    EXPECT_EQ(list.Lines()[i].first, kMesValueExtensionTypes[i].MVExt_Value);
  EXPECT_EQ(list.GetExtensionValue(mvx_MesMethod), u"0");  // unset integers read "0"
  EXPECT_EQ(list.GetExtensionValue(mvx_MesSensib), u"");   // unset texts: empty lines
  EXPECT_EQ(list.GetExtensionValue(mvx_MesMature), u"02.01.2023");
  // The comment was set before the character, yet comes after it here: the copy back writes the
  // lines in table order. Empty lines are left out of the text, but the "0" of the unset method is
  // not empty and stays.
  EXPECT_EQ(list.GetExtMesValText(),
            u"MESCHAR: <\r\nMETHODID: 0\r\nMESCOMMENT: note\r\nMESMATURE: 02.01.2023\r\nQUALI_FLAG: 3");
}

TEST_F(MesValueExtensionTest, DateTimesRoundTripTwice) {
  double date, time;
  Ext_Str::TryEncodeDate(2023, 1, 2, date);
  Ext_Str::TryEncodeTime(10, 30, 15, 0, time);
  double before1900;
  Ext_Str::TryEncodeDate(1850, 6, 1, before1900);
  // Trunc cuts towards zero, which matters for values below zero: -10.4 becomes -10, where
  // rounding down would give -11.
  for (double value : {date + time, before1900, before1900 - time, date}) {
    SCOPED_TRACE(value);
    TMEMClass_MesValueExtension e;
    e.SetCreateDate(value);
    e.SetMesDate(value);
    auto stored = TS_Stavix::CreateRoot<TSClass_MesValueExtension>();
    stored->AssignMEM2ClassItems(e);
    TMEMClass_MesValueExtension back;
    stored->AssignClass2MEMItems(back);
    // The second pass starts from the values the first one gave back, so a loss that grows with
    // each copy would show. The tolerance of 1e-8 days is under a millisecond.
    stored->AssignMEM2ClassItems(back);
    stored->AssignClass2MEMItems(back);
    EXPECT_NEAR(back.CreateDate(), value, 1e-8);
    EXPECT_EQ(back.MesDate(), std::trunc(value));
    EXPECT_EQ(back.GetExtensionValue(mvx_CreateDate), e.GetExtensionValue(mvx_CreateDate));
  }
}

}  // namespace
