// The record stream of the previous generation: field forms, collections,
// errors per record level, loading a file, and the load context of one load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "LegacyBytes.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"
#include "legacy/SL3_SClasses.h"

using namespace stavix;
using namespace stavix::legacytest;

namespace {

// Registration runs before each test, so a test can run alone or in any order. It relies on the
// ensure call being harmless when repeated.
class LegacyStream : public ::testing::Test {
 protected:
  void SetUp() override { EnsureLegacyStreamClasses(); }
};

// Compares whole lines, not parts of them. The tests use it mainly to count message 1631, which is
// added once for each record level that a failure passes through.
int Count(const std::vector<String>& lines, const String& line) {
  int n = 0;
  for (const auto& l : lines) n += l == line ? 1 : 0;
  return n;
}

// Stream and reader end with this call while the returned tree lives on, owned by the caller. The
// mode goes to the reader only, so the bytes must already have been written in a form that suits
// it.
std::unique_ptr<TSObject> Read(const LegacyBytes& b, uint8_t mode = 0) {
  TStavixStream s = b.Stream();
  TSReader r(s, mode);
  return r.Get();
}

// ---------------------------------------------------------------- field forms

TEST_F(LegacyStream, FieldFormsReadExactly) {
  // One field form: write builds the bytes, read takes them back as text to compare. The mode is
  // given to both writer and reader, because it decides how text is laid out and converted.
  struct Case {
    const char* name;
    std::function<void(LegacyBytes&)> write;
    std::function<String(TSReader&)> read;
    String expected;
    uint8_t mode;
  };
  // std::to_string prints six decimals, so 0.1 becomes 0.100000 and smaller differences vanish.
  // The cases about exact rounding therefore compare the number itself and return ok or bad.
  auto num = [](long double v) { return FromUtf8(std::to_string(double(v))); };
  // The raw real48 values can be worked out by hand. Exponent byte 7D is 125, which gives
  // 2^(125-129) = 0.0625, and the mantissa is 1.6, so the value is 0.1. The bytes for rounding
  // once hold about 1.23456789495: cut straight to eight decimals that is 1.23456789, but going
  // through 11 digits first gives 1.2345678950 and then 1.23456790. In 12345.678901234 the 11
  // digits are used up after six decimals, which leaves 12345.678901.
  const std::vector<Case> cases = {
      {"real48 0.1 rounded to 11 digits", [](LegacyBytes& b) { b.Raw("\x7d\xcd\xcc\xcc\xcc\x4c", 6); },
       [&](TSReader& r) { return num(r.ReadReal()); }, u"0.100000", 0},
      {"real48 at most 8 decimals", [](LegacyBytes& b) { b.Real48(0.000000123456); },
       [](TSReader& r) { return r.ReadReal() == 0.00000012 ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"real48 rounded once, at the eighth decimal", [](LegacyBytes& b) { b.Raw("\x81\xc1\x1e\x52\x06\x1e", 6); },
       [](TSReader& r) { return r.ReadReal() == 1.23456789 ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"real48 of five integer digits keeps 11 digits", [](LegacyBytes& b) { b.Real48(12345.678901234); },
       [](TSReader& r) { return r.ReadReal() == 12345.678901 ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"real48 negative", [](LegacyBytes& b) { b.Real48(-1234.5678); },
       [](TSReader& r) { return r.ReadReal() == -1234.5678 ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"real48 exponent 0 is zero", [](LegacyBytes& b) { b.Raw("\x00\xff\xff\xff\xff\xff", 6); },
       [](TSReader& r) { return r.ReadReal() == 0.0 ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"extended 1.5", [](LegacyBytes& b) { b.Raw("\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F", 10); },
       [](TSReader& r) { return r.ReadExtended() == 1.5L ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"extended -0.1 keeps 64 bits", [](LegacyBytes& b) { b.Extended(-0.1L); },
       [](TSReader& r) { return r.ReadExtended() == -0.1L ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"extended zero", [](LegacyBytes& b) { b.Extended(0); },
       [](TSReader& r) { return r.ReadExtended() == 0 ? String(u"ok") : String(u"bad"); }, u"ok", 0},
      {"desc9 full width", [](LegacyBytes& b) { b.Desc("ABCDEFGHI"); }, [](TSReader& r) { return r.ReadDescriptor(); },
       u"ABCDEFGHI", 0},
      {"desc9 ended by zero", [](LegacyBytes& b) { b.Raw("BOH\0XXXXX", 9); },
       [](TSReader& r) { return r.ReadDescriptor(); }, u"BOH", 0},
      {"desc4", [](LegacyBytes& b) { b.Desc4("W\xC4"); }, [](TSReader& r) { return r.ReadShortDescriptor(); },
       u"W\u00C4", 0},
      {"str6", [](LegacyBytes& b) { b.Str("PRJ001", 6); }, [](TSReader& r) { return r.ReadString6(); }, u"PRJ001", 0},
      {"str16 shorter", [](LegacyBytes& b) { b.Str("A1", 16); }, [](TSReader& r) { return r.ReadString16(); }, u"A1",
       0},
      {"str20 length byte above the width", [](LegacyBytes& b) { b.U8(200).Raw("abcdefghijklmnopqrst", 20); },
       [](TSReader& r) { return r.ReadString20(); }, u"abcdefghijklmnopqrst", 0},
      {"str40", [](LegacyBytes& b) { b.Str("Name of the project", 40); }, [](TSReader& r) { return r.ReadString40(); },
       u"Name of the project", 0},
      {"idtext is not converted by mode 1",
       [](LegacyBytes& b) { b.IdText("\xC4"); }, [](TSReader& r) { return FromUtf8(r.ReadIdText() == "\xC4" ? "ok" : "bad"); },
       u"ok", 1},
      {"text mode 0 (system code page)", [](LegacyBytes& b) { b.Text("\xC4pfel"); },
       [](TSReader& r) { return r.ReadString(); }, u"\u00C4pfel", 0},
      {"text mode 1 (1251)", [](LegacyBytes& b) { b.Text("\xCF\xF0"); }, [](TSReader& r) { return r.ReadString(); },
       u"\u041F\u0440", 1},
      {"text mode 2 Cyrillic text", [](LegacyBytes& b) { b.Text("\xCF\xF0\xE8"); },
       [](TSReader& r) { return r.ReadString(); }, u"\u041F\u0440\u0438", 2},
      {"text mode 2 (RDC) prefix", [](LegacyBytes& b) { b.Text("(RDC)\xCF"); },
       [](TSReader& r) { return r.ReadString(); }, u"(RDC)\u041F", 2},
      {"text mode 2 Latin text", [](LegacyBytes& b) { b.Text("M\xFCnchen"); }, [](TSReader& r) { return r.ReadString(); },
       u"M\u00FCnchen", 2},
      {"text mode 3 UTF-16", [](LegacyBytes& b) { b.TextW(u"\u041F\u00C4"); },
       [](TSReader& r) { return r.ReadString(); }, u"\u041F\u00C4", 3},
      {"memo mode 0 has a 32-bit length", [](LegacyBytes& b) { b.Memo("line"); },
       [](TSReader& r) { return r.ReadMemo(); }, u"line", 0},
      {"memo mode 3", [](LegacyBytes& b) { b.Memo("x"); }, [](TSReader& r) { return r.ReadMemo(); }, u"x", 3},
      {"strlist", [](LegacyBytes& b) { b.StrList({"a", "b"}); },
       [](TSReader& r) {
         // A wrong number of items yields an empty string, so the case fails in the comparison
         // instead of indexing past the end.
         auto v = r.ReadUSStrColl();
         return v.size() == 2 ? v[0] + v[1] : String();
       },
       u"ab", 0},
      {"sortedlist keeps its order and drops the flag", [](LegacyBytes& b) { b.SortedList({"z", "a"}, true); },
       [](TSReader& r) {
         // The flag written after the items is not part of the result, yet it must be consumed, or
         // the check for remaining bytes fails.
         auto v = r.ReadStrColl();
         return v.size() == 2 ? v[0] + v[1] : String();
       },
       u"za", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LegacyBytes b(c.mode);
    c.write(b);
    TStavixStream s = b.Stream();
    TSReader r(s, c.mode);
    EXPECT_EQ(c.read(r), c.expected);
    // A right value is not enough: a field must also consume its full width, or the next field
    // would start at the wrong byte. The descriptor BOH yields three characters but takes nine
    // bytes, and the str20 with length byte 200 yields and takes just 20.
    EXPECT_EQ(r.Remaining(), 0u);
  }
}

TEST_F(LegacyStream, TextLengthsBeyondTheBytesLeftAreReadErrors) {
  // Each text case announces far more than the two bytes that follow it, and the list announces
  // 0x40000000 strings with no bytes behind the count. The length has to be checked against the
  // rest of the stream before it is used.
  const std::vector<std::pair<const char*, LegacyBytes>> cases = {
      {"text", LegacyBytes(0).U16(0xFFFF).Raw("ab", 2)},
      {"idtext", LegacyBytes(0).U16(500).Raw("ab", 2)},
      {"memo", LegacyBytes(0).U32(0x7FFFFFFF).Raw("ab", 2)},
      {"utf16", LegacyBytes(3).U32(0xFFFFFFF0).Raw("ab", 2)},
      {"strlist count", LegacyBytes(0).U16(70).U32(0x40000000)},
  };
  for (const auto& [name, b] : cases) {
    SCOPED_TRACE(name);
    TStavixStream s = b.Stream();
    // The mode has to match the one the bytes were built with: only the utf16 case is written in
    // mode 3. The case names also select the read method below, so renaming a case changes what it
    // tests.
    TSReader r(s, std::string(name) == "utf16" ? 3 : 0);
    if (std::string(name) == "idtext")
      EXPECT_THROW(r.ReadIdText(), EReadError);
    else if (std::string(name) == "memo")
      EXPECT_THROW(r.ReadMemo(), EReadError);
    else if (std::string(name) == "strlist count")
      EXPECT_THROW(r.ReadUSStrColl(), EReadError);
    else
      EXPECT_THROW(r.ReadString(), EReadError);
  }
}

// ---------------------------------------------------------------- registry and errors

TEST_F(LegacyStream, EveryTypeIdOfTheNonGraphicFamiliesIsRegistered) {
  std::vector<int> ids = {50, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2020, 2021, 2022, 2073, 2082,
                          2083, 2085, 2086, 2070, 2071, 2076, 2080, 2081, 2084, 2092, 2093, 2094, 2150};
  for (int id = 1554; id <= 1558; ++id) ids.push_back(id);
  // 2052 is in neither the registered nor the unregistered list, so this test makes no statement
  // about it.
  for (int id = 2040; id <= 2057; ++id)
    if (id != 2052) ids.push_back(id);
  for (int id = 2100; id <= 2109; ++id) ids.push_back(id);
  ids.push_back(2118);
  for (int id = 2120; id <= 2134; ++id) ids.push_back(id);
  for (int id = 3600; id <= 3623; ++id) ids.push_back(id);
  ids.push_back(3626);
  ids.push_back(3627);
  // Guards the list itself against a lost entry: 28 written out, then 5, 17, 10, 1, 15, 24 and 2
  // more make 102. A newly registered family has to change both the list and this number.
  EXPECT_EQ(ids.size(), 102u);
  for (int id : ids) EXPECT_TRUE(StreamClassRegistered(uint16_t(id))) << id;
  // 2052 (the well's translation option) belongs to the graphic records.
  for (int id : {2110, 3624, 3625, 2095}) EXPECT_FALSE(StreamClassRegistered(uint16_t(id))) << id;
  EXPECT_EQ(StreamClassName(2049), u"TWBO_DIC");
  // Running the registration again registers nothing twice.
  EXPECT_NO_THROW(RegisterLegacyStreamClasses());
  // Registering a taken id fails with 3209 and the class name.
  try {
    // Id 50 is already taken, so the call must throw; FAIL catches the case where it returns
    // normally.
    RegisterLegacyRecord<TColl>(u"TSecondColl", 50);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3209);
    EXPECT_NE(e.Message().find(u"TSecondColl"), String::npos);
  }
}

TEST_F(LegacyStream, UnknownIdRaises3208AndEachEnclosingRecordAdds1631) {
  // A query whose first partial query holds an OR clause whose AND list holds id 2999.
  LegacyBytes b;
  // The calls nest by position alone: each collection announces one item and the next record
  // written is that item. No record is closed, because reading stops at id 2999 before any later
  // field is needed.
  b.Top(3606, "Stavix30-LOCMESQUERY", 1, 0).Text("Q").U8(0).U8(0).U8(0).Bool(false);
  b.Coll(1).Id(3605).Text("part").Text("T");
  b.Coll(1).Id(3603).Coll(1).Id(2999);
  try {
    Read(b);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    ASSERT_FALSE(e.Errors().empty());
    // The cause stands first and the enclosing levels are appended after it, from the innermost
    // outwards.
    EXPECT_EQ(e.Errors()[0], Format(GetMessage(3208), {String(u"2999")}));
    // Levels: the AND collection, the OR clause, the OR collection, the partial query, its collection, the query.
    EXPECT_EQ(Count(e.Errors(), GetMessage(1631)), 6);
  }
}

TEST_F(LegacyStream, StreamEndingInsideARecordIsItsReadError) {
  LegacyBytes b;
  b.Id(3602).Text("FIELD").Text("= 1");
  // Truncated removes bytes from the end. The record has 14 bytes: 2 for the id, 2+5 for FIELD and
  // 2+3 for the condition. The cuts run from 1 to 11, so at least three bytes remain and the id is
  // always whole. Without a whole id the record would not be entered and there would be no level
  // to count.
  for (size_t cut = 1; cut < b.Size() - 2; ++cut) {
    TStavixStream s(b.Truncated(cut));
    TSReader r(s, 0);
    try {
      r.Get();
      FAIL() << cut;
    } catch (const EStavixError& e) {
      // The record stands alone, so wherever the cut falls, inside a length, inside a text or
      // between the fields, exactly one level reports it.
      EXPECT_EQ(Count(e.Errors(), GetMessage(1631)), 1) << cut;
    }
  }
}

TEST_F(LegacyStream, OverCountedCollectionsFailBeforeAllocating) {
  LegacyBytes b;
  // A list of 2147483647 pointers of eight bytes would need about 16 GB. Trying to reserve it
  // could end in an allocation failure, which is not the EStavixError expected here.
  b.Coll(0x7FFFFFFF).Nil();
  try {
    Read(b);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(Count(e.Errors(), GetMessage(1631)), 1);
  }
  // A count the bytes can hold, but whose items run out.
  LegacyBytes c;
  c.Coll(3).Nil().Nil();
  EXPECT_THROW(Read(c), EStavixError);
}

TEST_F(LegacyStream, NestingDepthIsCapped) {
  // Collections nested 10,000 deep: refused at the cap, not by the stack.
  LegacyBytes b;
  // Each collection holds the next one as its single item, so every step adds one level of
  // recursion in the reader.
  for (int i = 0; i < 10000; ++i) b.Coll(1);
  b.Nil();
  try {
    Read(b);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1631);
    // The list of errors is bounded by the cap, not by the depth of the data: at most one message
    // per level entered, with room for two more.
    EXPECT_LE(e.Errors().size(), size_t(TLegacyLoadContext::kMaxDepth) + 2);
  }
  // A depth below the cap reads.
  LegacyBytes ok;
  // This 50 has to stay below kMaxDepth; lowering the cap under it makes a valid tree fail here.
  for (int i = 0; i < 50; ++i) ok.Coll(1);
  ok.Nil();
  EXPECT_NE(Read(ok), nullptr);
}

TEST_F(LegacyStream, WrongClassWhereARecordOfAKnownClassStandsIsABadBlock) {
  // A document tree whose entries are a plain collection in place of the sorted one.
  LegacyBytes b;
  // The plain collection is a registered class and can be read without error by itself. The
  // failure has to come from the check of its type at the place where it stands.
  b.Top(2094, "Stavix-ADCSTRUC", 2, 0).Coll(0);
  try {
    Read(b);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_GE(Count(e.Errors(), GetMessage(1631)), 1);
  }
}

// ---------------------------------------------------------------- collections

struct Keyed : TSObject {
  // A minimal item whose key shows which object stands at an index after the collection has been
  // rearranged.
  explicit Keyed(int k = 0) : key(k) {}
  int key;
};

class IntColl : public TSortedColl {
 public:
  // Compares instead of subtracting, because the difference of two 64-bit keys can overflow or
  // lose its sign when narrowed to int.
  int Compare(int64_t a, int64_t b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  // The cast is unchecked, so this collection may hold Keyed items only.
  int64_t KeyOf(const TSObject* item) const override { return static_cast<const Keyed*>(item)->key; }
};

TEST_F(LegacyStream, SortedCollectionSearchAndInsert) {
  IntColl c;
  for (int k : {5, 1, 3}) EXPECT_TRUE(c.Insert(std::make_unique<Keyed>(k)));
  ASSERT_EQ(c.Count(), 3u);
  EXPECT_EQ(c.AtAs<Keyed>(0)->key, 1);
  EXPECT_EQ(c.AtAs<Keyed>(2)->key, 5);
  int i = -1;
  // Search sets the index in both outcomes: on a hit it is the position of the item, on a miss the
  // place where the key would be inserted. With 1, 3, 5 stored, 3 gives 1 and 4 gives 2, between 3
  // and 5.
  EXPECT_TRUE(c.Search(3, i));
  EXPECT_EQ(i, 1);
  EXPECT_FALSE(c.Search(4, i));
  EXPECT_EQ(i, 2);
  // Without duplicates an equal key is refused and the collection unchanged.
  EXPECT_FALSE(c.Insert(std::make_unique<Keyed>(3)));
  EXPECT_EQ(c.Count(), 3u);
  // With duplicates the new item goes before the first equal one; IndexOf finds each.
  c.FDuplicates = true;
  auto second = std::make_unique<Keyed>(3);
  // The address is taken before the move, because afterwards the unique_ptr is empty and the item
  // belongs to the collection.
  const Keyed* p = second.get();
  EXPECT_TRUE(c.Insert(std::move(second)));
  EXPECT_EQ(c.At(1), p);
  // After the insertion the keys are 1, 3, 3, 5. IndexOf has to tell the two equal keys apart by
  // object, so the older item is found at 2 and the new one at 1.
  EXPECT_EQ(c.IndexOf(c.At(2)), 2);
  EXPECT_EQ(c.IndexOf(p), 1);
  // Has an equal key but is not held by the collection: a match by key alone would wrongly return
  // an index.
  Keyed stranger(3);
  EXPECT_EQ(c.IndexOf(&stranger), -1);
}

TEST_F(LegacyStream, SortedCollectionsKeepTheStoredOrder) {
  // A long-text index stored out of order: kept as stored, and the binary
  // search then misses an item.
  LegacyBytes b;
  // The layout is the class id, the count, the items and last the duplicates flag. The flag
  // follows the items, so it cannot be known while they are being read.
  b.Id(2044).Count(3);
  for (int k : {7, 2, 9}) b.Id(2041).Text("t").I16(k);
  b.Bool(false);
  auto o = Read(b);
  auto* idx = dynamic_cast<TWBO_LongIdx*>(o.get());
  ASSERT_NE(idx, nullptr);
  ASSERT_EQ(idx->Count(), 3u);
  EXPECT_EQ(idx->AtAs<TWBO_LItem>(0)->KurzIdx, 7);
  EXPECT_EQ(idx->AtAs<TWBO_LItem>(1)->KurzIdx, 2);
  int i = 0;
  // The first probe is index 1 with key 2. As 9 is greater, the search goes on to index 2 and
  // finds it, although the collection as a whole is not in order.
  EXPECT_TRUE(idx->Search(9, i));
  EXPECT_FALSE(idx->Search(7, i));  // 7 lies before 2 in the stream: the search looks right of 2
  // A string-keyed collection with duplicates flag read from the stream.
  LegacyBytes c;
  c.Id(2042).Count(2);
  // B is stored before A, so reading through a sorting insert would put A at index 0 and fail the
  // last check.
  c.Id(2040).Text("B").Text("b").I32(0).I16(0);
  c.Id(2040).Text("A").Text("a").I32(0).I16(1);
  c.Bool(true);
  auto o2 = Read(c);
  auto* codes = dynamic_cast<TWBO_CodeC*>(o2.get());
  ASSERT_NE(codes, nullptr);
  EXPECT_TRUE(codes->FDuplicates);
  EXPECT_EQ(codes->AtAs<TWBO_CItem>(0)->Code_Inp, u"B");
}

TEST_F(LegacyStream, CollectionOperations) {
  TColl c;
  for (int k = 0; k < 4; ++k) c.Insert(std::make_unique<Keyed>(k));
  // The keys run 0 1 2 3, then 3 1 2 0 after the exchange, 1 2 0 after the removal, 1 3 2 0 after
  // the insertion and 1 3 after the truncation.
  c.Exchange(0, 3);
  EXPECT_EQ(c.AtAs<Keyed>(0)->key, 3);
  // AtDelete hands ownership to the caller instead of freeing, which is why the same object can be
  // inserted again below.
  auto taken = c.AtDelete(0);
  EXPECT_EQ(static_cast<Keyed*>(taken.get())->key, 3);
  EXPECT_EQ(c.Count(), 3u);
  c.AtInsert(1, std::move(taken));
  EXPECT_EQ(c.AtAs<Keyed>(1)->key, 3);
  c.Truncate(2);
  EXPECT_EQ(c.Count(), 2u);
  TColl other;
  // The items move over and the source is left empty, so no item ever has two owners.
  other.AssignColl(c);
  EXPECT_EQ(other.Count(), 2u);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_THROW(c.At(0), std::out_of_range);
  EXPECT_EQ(other.IndexOf(other.At(1)), 1);
  // FreeI finds the item by its address and destroys it, so a pointer to it must not be used
  // afterwards.
  other.FreeI(other.At(0));
  EXPECT_EQ(other.Count(), 1u);
}

// A collection that records the keys of the items it frees.
template <class Base>
class FreeLogColl : public Base {
 public:
  // Keeps the order of freeing as well as the keys, since the cases below expect a fixed order.
  std::vector<int> freed;
  int nils = 0;
  // The key is read before the item is passed on, because the base call destroys it. Items must be
  // Keyed, as the cast is not checked.
  void FreeItem(std::unique_ptr<TSObject> item) override {
    if (item)
      freed.push_back(static_cast<Keyed*>(item.get())->key);
    else
      ++nils;
    Base::FreeItem(std::move(item));
  }
};

TEST_F(LegacyStream, EveryFreeingRemovalGoesThroughFreeItem) {
  // Each action starts with the keys 0 to 3; Freed is the expected log in order and Left the count
  // afterwards. Truncate frees from the end, hence 3, 2, 1, while FreeAll starts at the front.
  // AtPut frees the replaced item 0, not the new 7. AtDelete logs nothing because the item leaves
  // through the return value, even though the caller then drops it.
  struct Case {
    const char* Name;
    std::function<void(TColl&)> Act;
    std::vector<int> Freed;
    size_t Left;
  } cases[] = {
      {"AtFree", [](TColl& c) { c.AtFree(1); }, {1}, 3},
      {"FreeI", [](TColl& c) { c.FreeI(c.At(2)); }, {2}, 3},
      {"FreeI of a stranger", [](TColl& c) { Keyed k(9); c.FreeI(&k); }, {}, 4},
      {"AtPut", [](TColl& c) { c.AtPut(0, std::make_unique<Keyed>(7)); }, {0}, 4},
      {"Truncate", [](TColl& c) { c.Truncate(1); }, {3, 2, 1}, 1},
      {"FreeAll", [](TColl& c) { c.FreeAll(); }, {0, 1, 2, 3}, 0},
      {"AtDelete frees nothing", [](TColl& c) { (void)c.AtDelete(0); }, {}, 3},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.Name);
    // A new collection for every case, because the log only grows and would carry keys over.
    FreeLogColl<TColl> c;
    for (int k = 0; k < 4; ++k) c.Insert(std::make_unique<Keyed>(k));
    tc.Act(c);
    EXPECT_EQ(c.freed, tc.Freed);
    EXPECT_EQ(c.Count(), tc.Left);
  }
  // A nil item is ignored; an item is destroyed.
  struct Counted : TSObject {
    // Counts through a reference, so the counter has to outlive the object.
    explicit Counted(int& n) : n_(n) {}
    ~Counted() override { ++n_; }
    int& n_;
  };
  int destroyed = 0;
  TColl plain;
  plain.FreeItem(nullptr);
  plain.FreeItem(std::make_unique<Counted>(destroyed));
  EXPECT_EQ(destroyed, 1);
  // A sorted collection without duplicates frees the item it refuses.
  FreeLogColl<IntColl> sorted;
  EXPECT_TRUE(sorted.Insert(std::make_unique<Keyed>(5)));
  // Insert takes ownership even when it returns false, so the caller has nothing left to free and
  // must not use the item again.
  EXPECT_FALSE(sorted.Insert(std::make_unique<Keyed>(5)));
  EXPECT_EQ(sorted.freed, std::vector<int>{5});
  EXPECT_EQ(sorted.Count(), 1u);
}

// ---------------------------------------------------------------- loading a file

class LegacyFile : public LegacyStream {
 protected:
  void SetUp() override {
    // This override hides the base SetUp, so it has to call it, or no record class would be
    // registered for the file tests.
    LegacyStream::SetUp();
    // The test name is part of the path, which keeps the tests of one run from sharing files.
    dir_ = std::filesystem::temp_directory_path() /
           ("stavix_legacy_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  String Write(const std::string& name, const Bytes& b) {
    auto p = dir_ / name;
    // Binary mode keeps bytes that look like line ends unchanged on Windows. The stream closes
    // when the function returns, so the file is complete before it is loaded.
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return FromUtf8(p.string());
  }
  static LegacyBytes Filters(unsigned major, unsigned minor) {
    LegacyBytes b;
    // The bytes in front of the count come to 21: 2 for the id, 2 for the text length, 15 for the
    // identity and 2 for the version. The size checks on short files depend on this.
    b.Id(2006).Text("Stavix20-IXFLTS").U8(major).U8(minor).Count(1);
    // One filter with one entry of five different bytes, so that a field read from the wrong
    // position shows a wrong value.
    b.Id(2005).Desc("HEAD").Coll(1).Id(2004).U8(1).U8(2).U8(3).U8(4).U8(5);
    return b;
  }
  std::filesystem::path dir_;
};

// Returns an empty list when nothing was thrown, so callers check the size before indexing.
// Exceptions of another type pass through and fail the test.
std::vector<String> ErrorsOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStavixError& e) {
    return e.Errors();
  }
  return {};
}

TEST_F(LegacyFile, LoadsTheRecordTreeOfAFile) {
  const String file = Write("IMEXFLTR.SYS", Filters(0, 1).Data());
  std::unique_ptr<TSObject> o;
  {
    // The scope has to surround the load, as the file is loaded with the mode pending at that
    // moment. When it ends the pending mode is 3 again, which the check after the block confirms.
    TextModeScope mode(0);
    o = SL3_SClasses::LoadSObjectFromFile(StreamIdentifier(kLegImExFltr), file, 1630);
  }
  EXPECT_EQ(PendingTextMode(), 3);
  auto* f = dynamic_cast<TSVO_SEPFltrs*>(o.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Version.VLo, 1);
  // The lower-case name finds the filter stored as HEAD, while the longer HEADX must give null, so
  // a matching beginning is not enough.
  const TSVO_SEPFltr* h = f->GetFltr(u"head");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->Entrys.size(), 1u);
  EXPECT_EQ(h->Entrys[0].FPos, 5);
  EXPECT_EQ(f->GetFltr(u"HEADX"), nullptr);
}

TEST_F(LegacyFile, FailuresCarryTheirMessages) {
  const TSTMIdf idf = StreamIdentifier(kLegImExFltr);
  const String missing = FromUtf8((dir_ / "NONE.SYS").string());
  auto load = [&](const String& file) {
    // The returned function runs after load has returned, so it copies the file name; idf lives in
    // the test and may be held by reference.
    return [&, file] {
      TextModeScope mode(0);
      SL3_SClasses::LoadSObjectFromFile(idf, file, 1630);
    };
  };
  // Missing file: 1626 and 1686.
  auto e = ErrorsOf(load(missing));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], GetMessage(1626));
  EXPECT_EQ(e[1], Format(GetMessage(1686), {missing}));
  // Shorter than the identity plus six bytes: 1633, 1629, 1686.
  Bytes full = Filters(0, 1).Data();
  // 20 bytes, one less than the 21 that hold id, text length, identity and version.
  const String shortFile = Write("SHORT.SYS", Bytes(full.begin(), full.begin() + 15 + 5));
  e = ErrorsOf(load(shortFile));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], Format(GetMessage(1633), {String(u"Stavix20-IXFLTS")}));
  EXPECT_EQ(e[1], Format(GetMessage(1629), {shortFile}));
  EXPECT_EQ(e[2], Format(GetMessage(1686), {shortFile}));
  // Exactly the identity plus six bytes passes the check (and fails later).
  const String exact = Write("EXACT.SYS", Bytes(full.begin(), full.begin() + 15 + 6));
  e = ErrorsOf(load(exact));
  ASSERT_FALSE(e.empty());
  // With 21 bytes the identity and version are complete and the stream ends at the filter count.
  // The failure now belongs to reading the body, so the message passed in by the caller appears.
  EXPECT_EQ(Count(e, GetMessage(1630)), 1);
  // A newer version: 1627, 1629, 1686.
  const String newer = Write("NEWER.SYS", Filters(0, 2).Data());
  e = ErrorsOf(load(newer));
  ASSERT_EQ(e.size(), 3u);
  // The numbers are the version the program supports, 0.1, not the 0.2 found in the file.
  EXPECT_EQ(e[0], Format(GetMessage(1627), {0, 1}));
  EXPECT_EQ(e[1], Format(GetMessage(1629), {newer}));
  // A foreign identity: 1633.
  LegacyBytes foreign;
  // Same length as the right identity and different only in its last letter, so the whole text
  // must be compared.
  foreign.Id(2006).Text("Stavix20-IXFLTX").U8(0).U8(1).Count(0);
  e = ErrorsOf(load(Write("FOREIGN.SYS", foreign.Data())));
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], Format(GetMessage(1633), {String(u"Stavix20-IXFLTS")}));
  // A damaged body: 1631 per level, the caller's 1630, then 1686.
  const String damaged = Write("DAMAGED.SYS", Filters(0, 1).Truncated(3));
  // The last three of the five entry bytes are missing, so the failure starts inside the innermost
  // record.
  e = ErrorsOf(load(damaged));
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(Count(e, GetMessage(1631)), 4);  // entry, its collection, filter, filter list
  EXPECT_EQ(e[e.size() - 2], GetMessage(1630));
  EXPECT_EQ(e.back(), Format(GetMessage(1686), {damaged}));
  EXPECT_EQ(PendingTextMode(), 3);
}

// ---------------------------------------------------------------- load context

TEST_F(LegacyStream, TextModeOfARecordIsRestoredAlsoOnFailure) {
  // A table structure with language code 22 switches to mode 1 for its
  // fields; a failure inside leaves the reader in the mode it had.
  LegacyBytes b(0);
  // The unknown id stands behind the language code, so the error is raised while mode 1 is in
  // force.
  b.Id(2080).Desc("TAB").IdText("X").I32(1).I32(1).U8(22).Desc4("INV").Coll(1).Id(2999);
  TStavixStream s = b.Stream();
  // Mode 2 differs from the mode 1 set by the record and from the usual 0, so neither a missing
  // restore nor a reset to a default can pass.
  TSReader r(s, 2);
  EXPECT_THROW(r.Get(), EStavixError);
  EXPECT_EQ(r.TextMode(), 2);
}

TEST_F(LegacyStream, VersionsReadBelongToTheLoad) {
  // A layer query of major 1 sets the version of its identity in its own load only.
  LegacyBytes b;
  b.Top(3613, "Stavix-SLQOBJECT", 1, 0).Desc("BOHRUNG").Desc("SIGN");
  b.Id(3609).Coll(0).Id(3611).Coll(0).Coll(0);
  {
    TStavixStream s = b.Stream();
    TSReader r(s, 0);
    auto o = r.Get();
    ASSERT_NE(o, nullptr);
    // Asked while the reader still lives, as the version is kept in the context of this load.
    EXPECT_EQ(r.Context().LoadedVersion(kLegLayerQuery).VHi, 1);
  }
  EXPECT_EQ(ActiveLegacyLoadContext(), nullptr);
  // The shared identity still has major 9: the 1 from the stream was not written back to it.
  EXPECT_EQ(StreamIdentifier(kLegLayerQuery).STM_LVHi, 9);
  // A shared context carries the Cyrillic data-type list across two loads; absent by default.
  TLegacyLoadContext ctx;
  EXPECT_FALSE(ctx.HasCyrillicDataTypes());
  // Adding returns false for two reasons: here there is no list yet, and further down lab is
  // already present as LAB, because case is ignored.
  EXPECT_FALSE(ctx.AddCyrillicDataType(u"LAB"));
  ctx.CreateCyrillicDataTypes();
  EXPECT_TRUE(ctx.AddCyrillicDataType(u"LAB"));
  EXPECT_FALSE(ctx.AddCyrillicDataType(u"lab"));
  {
    // The reader made inside this scope picks up ctx as its context. ctx is declared outside, so
    // it outlives the scope and keeps its list.
    LegacyLoadScope scope(ctx);
    EXPECT_EQ(ActiveLegacyLoadContext(), &ctx);
    TStavixStream s = b.Stream();
    TSReader r(s, 0);
    EXPECT_TRUE(r.Context().IsCyrillicDataType(u"Lab"));
  }
  EXPECT_EQ(ActiveLegacyLoadContext(), nullptr);
}

TEST_F(LegacyStream, TwoLoadsAtOnceSeeTheirOwnContext) {
  // One thread reads data types with LAB in its Cyrillic list, the other without.
  LegacyBytes b(0);
  b.Top(2125, "Stavix20-DTOPTIONS", 1, 3).Coll(1).Id(2124).Text("SET").Coll(1);
  // The field name is the bytes CF F0, which read differently by code page: two Cyrillic letters
  // in 1251, two accented Latin letters otherwise. The flag written as true at the end shows that
  // the fields after the name were read from the right place.
  b.Id(2123).Desc4("LAB").Coll(1).Id(2126).Text("\xCF\xF0").StrList({}).I32(0).Bool(true);
  b.Coll(0).Coll(0).Coll(0).Coll(0).I32(0);
  auto readName = [&](bool cyrillic, String& out) {
    // Repeating the load gives the two threads many chances to overlap; a single load could finish
    // before the other thread starts.
    for (int i = 0; i < 100; ++i) {
      // A fresh context in every round, active for this thread only. If the active context were
      // shared, the list made by one thread would change the text the other reads.
      LegacyLoadScope scope;
      if (cyrillic) {
        scope.Context().CreateCyrillicDataTypes();
        scope.Context().AddCyrillicDataType(u"LAB");
      }
      TStavixStream s = b.Stream();
      TSReader r(s, 0);
      auto o = r.Get();
      auto* opt = dynamic_cast<TDTO_DTOptions*>(o.get());
      auto* set = opt->SetsOfOptions->AtAs<TDTO_SetOfOptions>(0);
      auto* dt = set->SO_DTOptions->AtAs<TDTO_DatType>(0);
      out = dt->Fields->AtAs<TDTO_FieldList>(0)->FD_Name;
      if (!dt->Fields->AtAs<TDTO_FieldList>(0)->FD_Standard) out = u"no standard flag";
    }
  };
  String a, c;
  std::thread t1(readName, true, std::ref(a));
  std::thread t2(readName, false, std::ref(c));
  // Both threads must have ended before a and c are read, since they write to them by reference.
  t1.join();
  t2.join();
  EXPECT_EQ(a, u"\u041F\u0440");
  EXPECT_EQ(c, u"\u00CF\u00F0");
}

}  // namespace

namespace {

TEST_F(LegacyStream, DeepChainsOfLargeRecordsStopAtTheCap) {
  // Dictionaries nested in the place of their code tables, far beyond the cap.
  LegacyBytes b;
  // Each dictionary stops where its code table would follow, so the next one is read inside it.
  // Such a record needs more stack per level than a bare collection, so the cap has to be low
  // enough for large records too.
  for (int i = 0; i < 1000; ++i)
    b.Top(2049, "Stavix20-DICSTM", 2, 2).Desc("D").IdText("n").I32(0).I16(0).Str("", 16);
  b.Nil();
  try {
    Read(b);
    FAIL();
  } catch (const EStavixError& e) {
    // The same error as for nested collections, so the cap counts records of other classes as
    // well.
    EXPECT_EQ(e.SDError(), 1631);
  }
}

}  // namespace
