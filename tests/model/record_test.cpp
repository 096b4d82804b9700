/*
 * Exercises single records of a table: reading and writing fields by index or name, typed
 * conversion, comparison, transfer and storage. The fixture builds a fresh table with eight fields
 * before each of its tests, which then append records and address fields by position, so index 2
 * is NAME and index 6 is CODE1. Values are sparse: a field set to an empty text has no entry,
 * which is why tests watch ValueCount as well as GetValue. Record pointers belong to the fixture's
 * table, while records made with CreateRoot stand alone. The last test uses no table and works on
 * a value list directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "TreeViewTestSupport.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_IDList.h"
#include "model/ModelClasses.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

using namespace stavix;

namespace {

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    EnsureMessageTablesLoaded();
    // Display names below expect English words such as "borehole log", so the language is pinned
    // and not left to what ran before.
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    table->TableStructure()->Description()->SetTab_Desc(u"TAB");
    // The order fixes the indexes used below: NAME is 2, VALUE 3, DATE 4, TIME 5, CODE1 6 and
    // CODE2 7. The width of three sets the cut in JoinedFields; it does not limit SetValue, which
    // keeps longer texts such as 24.12.2023 whole.
    for (const char16_t* n : {u"LOCID", u"RECID", u"NAME", u"VALUE", u"DATE", u"TIME", u"CODE1", u"CODE2"})
      table->FieldDefs()->AddField(n, u"C", 3, 0);
  }
  StavixPtr<TSClass_Table> table;
};

TEST_F(RecordTest, SettingEmptyRemovesAndAddValueKeepsFirst) {
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(2, u"A");
  r->SetValue(3, u"B");
  EXPECT_EQ(r->ValueCount(), 2);
  // Writing an empty text drops the entry, so the count falls from 2 to 1 and the field reads like
  // one that was never set.
  r->SetValue(2, u"");
  EXPECT_EQ(r->ValueCount(), 1);
  EXPECT_EQ(r->GetValue(2), u"");
  r->AddValue(4, u"");
  EXPECT_EQ(r->ValueCount(), 1);
  // AddValue appends without looking for an existing entry: both values for field 5 count, 1 + 2 =
  // 3, and a read finds the earlier one.
  r->AddValue(5, u"first");
  r->AddValue(5, u"second");
  EXPECT_EQ(r->ValueCount(), 3);
  EXPECT_EQ(r->GetValue(5), u"first");
  r->SetValue(-1, u"x");  // ignored
  EXPECT_EQ(r->ValueCount(), 3);
  EXPECT_EQ(r->GetValue(-1), u"");
}

TEST_F(RecordTest, TypedReads) {
  TSClass_Record* r = table->AppendRecord();
  struct Case {
    const char16_t* text;
    int32_t asInt;
    double asReal;
  };
  // Integer reads accept blanks around the number but do not cut off decimals: "1.5" gives 0, not
  // 1. Real reads take a point or a comma as decimal sign. Empty text and text that is no number
  // read as 0 in both forms.
  const Case cases[] = {{u" 12 ", 12, 12}, {u"1.5", 0, 1.5}, {u"1,5", 0, 1.5}, {u"abc", 0, 0}, {u"", 0, 0}};
  for (const Case& c : cases) {
    r->SetValue(3, c.text);
    EXPECT_EQ(r->GetValueInt(3), c.asInt) << ToUtf8(c.text);
    EXPECT_DOUBLE_EQ(r->GetValueReal(3), c.asReal) << ToUtf8(c.text);
  }
  bool ok = true;
  // With a number of decimals the read rounds, and ok tells whether there was a number at all:
  // 0.123456 at 3 decimals gives 0.123 and true, an empty field gives 0 and false. Without ok, a
  // missing value would look like a real zero.
  r->SetValue(3, u"0.123456");
  EXPECT_DOUBLE_EQ(r->GetValueReal(3, 3, ok), 0.123);
  EXPECT_TRUE(ok);
  r->SetValue(3, u"");
  EXPECT_DOUBLE_EQ(r->GetValueReal(3, 3, ok), 0);
  EXPECT_FALSE(ok);
  // halves of the decimal text round away from zero, also where the binary
  // value lies just below the half
  for (const auto& [text, rounded] : {std::pair<const char16_t*, double>{u"2.345", 2.35}, {u"-2.345", -2.35},
                                      {u"1.005", 1.01}, {u"-1.005", -1.01}, {u"0.285", 0.29}, {u"2.344", 2.34}}) {
    // Scaling the double would fail here: 1.005 times 100 comes out just below 100.5 and would
    // round to 1.00, so the expected 1.01 ties the rounding to the decimal text.
    r->SetValue(3, text);
    EXPECT_DOUBLE_EQ(r->GetValueReal(3, 2), rounded) << ToUtf8(text);
  }
}

TEST_F(RecordTest, TypedWritesAndDates) {
  TSClass_Record* r = table->AppendRecord();
  // Without a decimals argument a third is written with twelve decimals. With one, trailing zeros
  // are kept, so 2.5 at 2 decimals becomes "2.50".
  r->SetValueReal(3, 1.0 / 3.0);
  EXPECT_EQ(r->GetValue(3), u"0.333333333333");
  r->SetValueReal(3, 2.5, 2);
  EXPECT_EQ(r->GetValue(3), u"2.50");
  r->SetValueReal(3, 2.5, 1, u',');
  EXPECT_EQ(r->GetValue(3), u"2,5");
  r->SetValue(4, u"24.12.2023");
  double d = r->GetValueDate(4);
  EXPECT_GT(d, 0);
  r->SetValueDate(2, d);
  EXPECT_EQ(r->GetValue(2), u"24.12.2023");
  // Day 0 means no date, so writing it clears the field instead of storing the epoch day as text.
  r->SetValueDate(2, 0);
  EXPECT_EQ(r->GetValue(2), u"");
  r->SetValue(5, u"13:45");
  // The date field gives the whole days and the time field the fraction: 13:45 is 825 minutes, and
  // 825 / 1440 is about 0.573 of a day.
  EXPECT_NEAR(r->GetValueTimeStamp(4, 5) - d, (13 * 60 + 45) / 1440.0, 1e-9);
  r->SetValueTimeStamp(6, d + 0.5);
  EXPECT_EQ(r->GetValue(6), u"24.12.2023 12:00:00");
  r->SetValueTimeStamp(4, 5, d);
  EXPECT_EQ(r->GetValue(5), u"");  // no time of day clears the time field
  // The text has the shape of a date but names no calendar day, so it reads as 0, the same as no
  // date.
  r->SetValue(4, u"31.02.2023");
  EXPECT_EQ(r->GetValueDate(4), 0);
}

// A time stamp split into a date and a time field and joined again keeps its
// day and time of day, also before 30.12.1899, where the day counts down
// while the time of day counts forward.
TEST_F(RecordTest, SplitTimeStampsKeepDayAndTimeBeforeTheEpoch) {
  struct Case {
    int y, m, d, h, n;
    const char16_t* date;
    const char16_t* time;
  } cases[] = {
      {1850, 6, 1, 10, 30, u"01.06.1850", u"10:30"},
      {1899, 12, 29, 6, 0, u"29.12.1899", u"06:00"},
      {2023, 12, 24, 13, 45, u"24.12.2023", u"13:45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.date));
    double day = 0, time = 0;
    ASSERT_TRUE(Ext_Str::TryEncodeDate(c.y, c.m, c.d, day));
    ASSERT_TRUE(Ext_Str::TryEncodeTime(c.h, c.n, 0, 0, time));
    // Before the epoch the day is negative while the time fraction still counts forward, so the
    // fraction is subtracted: 29.12.1899 at 06:00 is day -1 and time 0.25, giving -1.25. Adding
    // would give -0.75, whose whole part is day 0 and so another date.
    const double stamp = day < 0 ? day - time : day + time;
    TSClass_Record* r = table->AppendRecord();
    r->SetValueTimeStamp(4, 5, stamp);
    EXPECT_EQ(r->GetValue(4), c.date);
    EXPECT_EQ(r->GetValue(5), c.time);
    EXPECT_DOUBLE_EQ(r->GetValueTimeStamp(4, 5), stamp);
    // Writing back what was just read would expose a drift of a minute or a day that a single pass
    // might hide.
    r->SetValueTimeStamp(4, 5, r->GetValueTimeStamp(4, 5));  // second round trip
    EXPECT_EQ(r->GetValue(4), c.date);
    EXPECT_EQ(r->GetValue(5), c.time);
  }
}

// Display text of a number: exponent form for a field edited in exponent
// form, else the field's display decimals with the qualifier and sign kept.
TEST_F(RecordTest, RealDisplayFollowsTheFieldDefinition) {
  TSClass_FieldDef* f = table->FieldDefs()->Field(3);
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  struct Case {
    const char16_t* format;
    bool exponent;
    const char16_t* value;
    const char16_t* shown;
  } cases[] = {
      {u"10.4", true, u"0.00000015", u"1,5E-7"},
      {u"10.4", true, u"-1250000", u"-1,25E+6"},
      {u"10.2", false, u"1.5", u"1,50"},
      {u"10.2", false, u"<0.5", u"<0,50"},
      {u"+10.2", false, u"1.5", u"+1,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    f->SetField_Type(u"N");
    f->SetField_Len(20);
    f->SetField_Dec(4);
    // The decimals shown come from this format text and not from SetField_Dec: with 4 set above
    // and "10.2" here, 1.5 appears as 1,50. A leading + in the format adds the sign to a positive
    // number.
    f->SetField_FmtText(c.format);
    f->SetEditExponent(c.exponent);
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(3, c.value);
    EXPECT_EQ(r->GetValueRealDisplayFormat(3, comma), c.shown);
  }
}

TEST_F(RecordTest, RecordWithoutTable) {
  // A record outside a table has no field definitions to resolve names with: the lookup gives -1,
  // a read by name gives an empty text and a write by name is dropped without an error.
  auto r = TS_Stavix::CreateRoot<TSClass_Record>();
  EXPECT_EQ(r->FindFieldIndex(u"NAME"), -1);
  EXPECT_EQ(r->RecordIndex(), -1);
  EXPECT_EQ(r->GetValue(u"NAME"), u"");
  r->SetValueByFieldName(u"NAME", u"x");
  EXPECT_TRUE(r->IsEmpty());
}

// A record's tree node shows its class data's tables and nothing else.
TEST_F(RecordTest, TheTreeShowsTheClassDataTables) {
  auto r = TS_Stavix::CreateRoot<TSClass_Record>();
  r->SetValueByFieldName(u"NAME", u"x");
  EXPECT_TRUE(treetest::ShownBelow(*r).empty());

  r->SetRecordClassData(TS_Stavix::CreateRoot<TSClass_Table>());
  EXPECT_EQ(treetest::ShownBelow(*r), std::vector<TS_Stavix*>{r->RecordClassData()});

  auto tables = TS_Stavix::CreateRoot<TSClass_Tables>();
  for (int i = 0; i < 2; ++i) tables->AddClassToCollection(TSClass_Table::StaticClassInfo());
  // The raw pointer is taken before the move, because the record owns the collection afterwards
  // and the unique handle is empty.
  TSClass_Tables* held = tables.get();
  r->SetRecordClassData(std::move(tables));
  // The collection gets no node of its own: its two tables appear directly below the record.
  EXPECT_EQ(treetest::ShownBelow(*r), (std::vector<TS_Stavix*>{held->Table(0), held->Table(1)}));
}

TEST_F(RecordTest, DisplayNames) {
  EnsureMessageTablesLoaded();
  struct Case {
    int type;
    std::vector<String> values;
    String expected;
  };
  // The type number picks the pattern that joins the values. Type 1 puts the third and fourth
  // value in brackets as x and y, type 15 yields nothing, and the unknown type 99 passes its value
  // through. Type 18 shows a number one higher than stored, so "2" becomes "3.", and falls back to
  // a message when the value is no number.
  const Case cases[] = {
      {1, {u"A"}, u"A"},
      {1, {u"A", u"B", u"1", u"2"}, u"A - B (x:1 | y:2)"},
      {2, {u"3.5"}, GetMessage(2791) + u": 3.5"},
      {19, {u"3.5"}, GetMessage(2791) + u": 3.5"},
      {4, {u"1", u"2"}, u"1 - 2"},
      {15, {u"1"}, u""},
      {11, {u"a", u"b"}, u"a : b"},
      {18, {u"2"}, u"3. borehole log"},
      {18, {u"x"}, GetMessage(3957)},
      {99, {u"v"}, u"v"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSClass_Record::GenerateDisplayName(c.type, c.values), c.expected) << c.type;
}

TEST_F(RecordTest, CompareAndCombine) {
  TSClass_Record* a = table->AppendRecord();
  TSClass_Record* b = table->AppendRecord();
  a->SetValue(2, u"x");
  b->SetValue(2, u"X");
  EXPECT_TRUE(a->CompareRecord(*b, 5, 4));
  // Here x and X count as different, while Compare_GetDifferentFields accepts the same pair, so
  // the two comparisons are not interchangeable.
  EXPECT_FALSE(a->CompareRecord(*b, 2, 2));
  TStavixIntegerCollection diff;
  a->Compare_GetDifferentFields(*b, diff);
  EXPECT_EQ(diff.Count(), 0);  // case-insensitive
  a->SetValue(3, u"1");
  b->SetValue(4, u"d");
  // Field 3 is reported because a has a value there and b has none. Field 4, set only in b, is not
  // reported, so the result depends on which record is asked.
  a->Compare_GetDifferentFields(*b, diff);
  ASSERT_EQ(diff.Count(), 1);
  EXPECT_EQ(diff[0], 3);
  // Field 3 is the one difference found above, so combining is refused until 3 is passed. The
  // combined record then takes over field 4, which it lacked.
  EXPECT_FALSE(a->CanCombineRecord(*b, 0));
  EXPECT_TRUE(a->CanCombineRecord(*b, 3));
  a->CombineRecord(*b, 3);
  EXPECT_EQ(a->GetValue(4), u"d");
}

TEST_F(RecordTest, JoinedFields) {
  TSClass_Record* r = table->AppendRecord();
  TSClass_IDList* upd = nullptr;
  auto ids = TS_Stavix::CreateRoot<TSClass_IDList>();
  upd = ids.get();
  // Both code fields are three characters wide, so "abcdef" is cut into "abc" and "def", and the
  // list receives two entries.
  EXPECT_TRUE(r->SetValueJoinedByFieldNameFromControl(u"CODE1", u"abcdef", *upd));
  EXPECT_EQ(r->GetValue(6), u"abc");
  EXPECT_EQ(r->GetValue(7), u"def");
  EXPECT_EQ(r->RecordState(), TRecordState::trst_update);
  EXPECT_EQ(upd->Count(), 2);
  EXPECT_EQ(r->GetValueJoinedByFieldNameToControl(u"CODE1"), u"abcdef");
  EXPECT_FALSE(r->SetValueJoinedByFieldNameFromControl(u"CODE1", u"abcdef", *upd));
  // A shorter text has to clear the later parts too: a "def" left in CODE2 would read back as part
  // of the new value.
  EXPECT_TRUE(r->SetValueJoinedByFieldNameFromControl(u"CODE1", u"ab", *upd));
  EXPECT_EQ(r->GetValue(7), u"");
}

TEST_F(RecordTest, TransferMovesOnlySetFields) {
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(3, u"v3");
  r->SetValue(1, u"v1");
  TSDO_DF_DataRecord df;
  // This entry must be gone after the transfer, which shows that the target's content is replaced
  // and not added to.
  df.SetStringValue(9, u"stale");
  r->AssignToDFRecord(df);
  ASSERT_EQ(df.Data.size(), 2u);
  // Entries keep the order of writing, 3 before 1, and are not sorted by index.
  EXPECT_EQ(df.Data[0].Idx, 3);
  EXPECT_EQ(df.Data[1].HDat, u"v1");
  TSDO_DF_DataRecord in;
  in.RecID = 42;
  // The empty text for field 2 leaves no entry, so three incoming values make two. The old value
  // in field 7 goes as well, since assignment replaces the whole record.
  in.Data = {{0, u"a"}, {2, u""}, {5, u"b"}};
  TSClass_Record* r2 = table->AppendRecord();
  r2->SetValue(7, u"old");
  r2->AssignFromDFRecord(in);
  EXPECT_EQ(r2->RecordID, 42);
  EXPECT_EQ(r2->ValueCount(), 2);
  EXPECT_EQ(r2->GetValue(7), u"");
  // Field 0 lies before the start given as 1, field 2 is empty, and field 5 lands on 5 + 10 = 15,
  // so a single value is left.
  r2->AssignFromDFRecordOffset(in, 1, 10);
  EXPECT_EQ(r2->ValueCount(), 1);
  EXPECT_EQ(r2->GetValue(15), u"b");
  TSDO_DF_ExecuteCommand cmd;
  r->AddDFRecord(cmd);
  ASSERT_EQ(cmd.DataRecords.Count(), 1);
  EXPECT_EQ(cmd.DataRecords[0]->Data.size(), 2u);
}

TEST_F(RecordTest, StoredValuesAndExtensionsComeBack) {
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(2, u"name");
  r->SetValue(3, u"1.5");
  r->SetRecordState(TRecordState::trst_update);
  TMEMClass_MesValueExtension* ext = r->GetValueExtWrite(3);
  ASSERT_NE(ext, nullptr);
  ext->SetMesChar(u"<");
  EXPECT_EQ(r->GetValueExtWrite(5), nullptr);  // no value, no extension

  TStavixStream s;
  table->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Table>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->RecordCount(), 1);
  TSClass_Record* b = back->GetRecord(0);
  EXPECT_EQ(b->GetValue(2), u"name");
  EXPECT_EQ(b->GetValue(3), u"1.5");
  EXPECT_EQ(b->RecordState(), TRecordState::trst_update);
  TMEMClass_MesValueExtension* e = b->GetValueExtRead(3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->MesChar(), u"<");
  bool below;
  // The flag comes from the "<" in the extension, as the value text itself is the plain 1.5.
  b->GetValue(3, below);
  EXPECT_TRUE(below);
  EXPECT_EQ(b->GetChild(1), nullptr);  // the stored form is freed again

  // Saving the loaded table again must give the same bytes, which catches losses on loading that
  // the single checks above do not name.
  TStavixStream s2;
  back->SaveStavixClassToStream(s2);
  EXPECT_EQ(s.Data(), s2.Data());
}

TEST_F(RecordTest, CopyKeepsRuntimeAndValues) {
  TSClass_Record* r = table->AppendRecord();
  r->RecordID = 7;
  r->RecordSelected = true;
  r->SetValue(2, u"x");
  // The copy takes over RecordID and the selection, which are not field values. The write to the
  // copy at the end leaves the source alone, so the values are not shared.
  TSClass_Record* c = table->AddRecord(*r);
  EXPECT_EQ(c->RecordID, 7);
  EXPECT_TRUE(c->RecordSelected);
  EXPECT_EQ(c->GetValue(2), u"x");
  c->SetValue(2, u"y");
  EXPECT_EQ(r->GetValue(2), u"x");
}

TEST_F(RecordTest, MapValues) {
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(0, u"a");
  r->SetValue(1, u"b");
  r->SetValue(2, u"c");
  // The position in the list is the old index and the number there is the new one: field 0 moves
  // to 2 and field 1 is dropped by -1. Field 2 lies past the end of the list and is dropped too,
  // which leaves "a" alone at index 2.
  r->MapValues({2, -1});
  EXPECT_EQ(r->ValueCount(), 1);
  EXPECT_EQ(r->GetValue(2), u"a");
}

// A field index travels in 16 bits: an index the store cannot hold is
// refused before anything changes, never wrapped onto another field.
TEST_F(RecordTest, FieldIndexesBeyondSixteenBitsAreRefused) {
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(2, u"two");
  r->SetValue(kMaxRecordFieldIndex, u"last");
  EXPECT_EQ(r->GetValue(kMaxRecordFieldIndex), u"last");
  // The index is 65538, which cut down to 16 bits would be 2, so a wrapped read would return
  // "two".
  EXPECT_EQ(r->GetValue(kMaxRecordFieldIndex + 1 + 2), u"");  // not field 2
  TSDO_DF_DataRecord high;
  high.Data = {{kMaxRecordFieldIndex, u"h"}};
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"SetValue 65536", [&] { r->SetValue(kMaxRecordFieldIndex + 1, u"x"); }},
      {"SetValue 65538 (would wrap onto 2)", [&] { r->SetValue(kMaxRecordFieldIndex + 3, u"x"); }},
      {"AddValue 70000", [&] { r->AddValue(70000, u"x"); }},
      {"ValueNeeded 65536", [&] { r->ValueNeeded(kMaxRecordFieldIndex + 1); }},
      {"offset below 0", [&] { r->ValuesOffsetFieldIndex(-3); }},
      {"offset past 65535", [&] { r->ValuesOffsetFieldIndex(1); }},
      {"map onto 65536", [&] { r->MapValues({0, 1, kMaxRecordFieldIndex + 1}); }},
  };
  // The same record serves each case, since a refused call must leave both values as they were.
  // Shifting by -3 would take field 2 to -1, and shifting by 1 would take 65535 to 65536, so the
  // range has to be checked for all values before the first one moves.
  for (const Case& c : cases) {
    EXPECT_THROW(c.call(), std::out_of_range) << c.what;
    EXPECT_EQ(r->ValueCount(), 2) << c.what;
    EXPECT_EQ(r->GetValue(2), u"two") << c.what;
    EXPECT_EQ(r->GetValue(kMaxRecordFieldIndex), u"last") << c.what;
  }
  // negative indexes stay "no field": ignored on writing, empty on reading
  r->SetValue(-1, u"x");
  r->AddValue(-1, u"x");
  EXPECT_EQ(r->ValueCount(), 2);
  EXPECT_EQ(r->GetValue(-1), u"");
  TSClass_Record* other = table->AppendRecord();
  // Here the offset causes the overflow: 65535 + 1 is refused, while the same data with offset 0
  // sits exactly on the upper bound and is accepted.
  EXPECT_THROW(other->AssignFromDFRecordOffset(high, 0, 1), std::out_of_range);
  other->AssignFromDFRecordOffset(high, 0, 0);
  EXPECT_EQ(other->GetValue(kMaxRecordFieldIndex), u"h");
}

// A value list whose insertion fails frees the value it made (the
// address-sanitizer build reports the leak otherwise).
TEST(RecordValuesTest, FailedInsertFreesTheNewValue) {
  // Insert throws after the new value has been made and before the list owns it, which is the
  // moment when only the creating method can free it.
  class RefusingValues : public TMEMClass_RecordValues {
   public:
    void Insert(TMEMClass_RecordValue*) override { throw std::length_error("list full"); }
  };
  RefusingValues values;
  EXPECT_THROW(values.AppendRecordValue(), std::length_error);
  EXPECT_THROW(values.RecordValueNeeded(3), std::length_error);
  EXPECT_EQ(values.Count(), 0);
}

}  // namespace

