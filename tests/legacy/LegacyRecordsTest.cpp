// The record families of object types, location objects, masks, dictionaries,
// measurement definitions, queries, project parameters and document trees,
// each read from a small stream written here, with its version rules and its
// truncated and over-counted variants.
#include <gtest/gtest.h>

#include <functional>

#include "LegacyBytes.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"

using namespace stavix;
using namespace stavix::legacytest;

namespace {

// Builds small byte streams of legacy records and checks the objects the reader makes of them. A
// builder function writes one record family in stream order, often with a version argument that
// decides which fields are present. Load turns those bytes into a typed object for the field
// checks, and many tests then pass the same kind of stream to ExpectEveryTruncationFails. The
// order of writes in a builder is the format itself, so a moved or missing write shifts whatever
// follows it. Texts given as raw bytes reveal the code page used: CF F0 becomes U+041F U+0440 in
// 1251 but U+00CF U+00F0 in the system code page.
class LegacyRecords : public ::testing::Test {
 protected:
  void SetUp() override { EnsureLegacyStreamClasses(); }

  // Reads one record and hands its ownership to the caller. It returns a value, so it cannot use
  // the ASSERT macros; a wrong class is recorded as a failure and comes back as null. Callers
  // therefore need their own ASSERT_NE before they dereference the result. The mode is the
  // reader's initial text mode.
  template <class T>
  std::unique_ptr<T> Load(const LegacyBytes& b, uint8_t mode = 0) {
    TStavixStream s = b.Stream();
    TSReader r(s, mode);
    std::unique_ptr<TSObject> o = r.Get();
    // A reader that skips a field at the end of a record would still produce a plausible object;
    // the leftover bytes give it away.
    EXPECT_EQ(r.Remaining(), 0u) << "bytes left unread";
    T* t = dynamic_cast<T*>(o.get());
    EXPECT_NE(t, nullptr);
    // On a failed cast the object still belongs to o and is deleted here, so release must come
    // after this check.
    if (!t) return nullptr;
    // From here t is the sole handle on the object; without the release both smart pointers would
    // delete it.
    o.release();
    return std::unique_ptr<T>(t);
  }

  // Every shorter prefix of a well-formed stream fails with a damaged-file
  // error (never a crash); so does every collection whose count is raised by
  // one or to the largest count.
  static void ExpectEveryTruncationFails(const LegacyBytes& b, uint8_t mode = 0) {
    // Each count the builder recorded is tried with two values. A count of 2 becomes 3, which
    // makes the reader take the following bytes for another item, and then 0xFFFFFFFF, which no
    // stream of this size can satisfy.
    for (size_t i = 0; i < b.CountFields(); ++i)
      for (uint32_t value : {b.CountAt(i) + 1, 0xFFFFFFFFu}) {
        // A fresh stream and reader are needed per attempt, because a failed read stops somewhere
        // inside the record.
        TStavixStream s(b.OverCounted(i, value));
        TSReader r(s, mode);
        try {
          r.Get();
          // Reached only if Get returned without throwing. An exception of another type is not
          // caught here and fails the test through the framework.
          ADD_FAILURE() << "count " << i << " raised to " << value << " loaded";
        } catch (const EStavixError& e) {
          bool hasBadBlock = false;
          // The error carries a list of messages, and message 1631 may stand at any position in
          // it.
          for (const auto& l : e.Errors()) hasBadBlock = hasBadBlock || l == GetMessage(1631);
          EXPECT_TRUE(hasBadBlock) << i;
        }
      }
    // (At least the type id is left: a stream without one is no record.)
    for (size_t cut = 1; cut + 2 <= b.Size(); cut += (b.Size() > 400 ? 7 : 1)) {
      // Streams of up to 400 bytes are cut at each length; longer ones in steps of 7 (1, 8, 15 and
      // so on) to limit the number of reads. The largest cut leaves two bytes.
      TStavixStream s(b.Truncated(cut));
      TSReader r(s, mode);
      try {
        r.Get();
        ADD_FAILURE() << "a stream cut by " << cut << " bytes loaded";
      } catch (const EStavixError& e) {
        bool hasBadBlock = false;
        for (const auto& l : e.Errors()) hasBadBlock = hasBadBlock || l == GetMessage(1631);
        EXPECT_TRUE(hasBadBlock) << cut;
      }
    }
  }
};

// ---------------------------------------------------------------- object types and locations

// A table-structure record: descriptor, display name, options, type, language, inventory, fields.
LegacyBytes& TableStructure(LegacyBytes& b, const char* desc, const char* name, int32_t options, int32_t type,
                            uint8_t language, const char* inv, const char* fieldName) {
  // The display name is written before the language byte that decides its code page, so the reader
  // has passed the name's bytes by the time it learns the language.
  b.Id(2080).Desc(desc).IdText(name).I32(options).I32(type).U8(language).Desc4(inv);
  b.Id(2071).Count(1);
  b.Id(2070).Text(fieldName).Char8('C').U8(20).U8(0).U8(1).I32(3);
  // Six texts close a field entry. The second is read back as FldDict and the sixth as FldDefault,
  // and distinct values make a swapped pair visible.
  for (const char* t : {"long", "DIC", "grp", "m", "fmt", "def"}) b.Text(t);
  return b;
}

// Writes definitions with one location type, one variable and two table structures. The arguments
// affect the second structure alone: its language and its options, where bit 0 marks a main table.
LegacyBytes ObjectTypes(uint8_t language = 0, int32_t mainOptions = 1) {
  LegacyBytes b;
  b.Top(2081, "Stavix20-LTPDEF", 2, 0);
  b.Coll(1).Id(2076).Desc("BOHRUNG").Text("Bohrung").I32(7).SortedList({"TAB1", "TAB2"});
  b.Coll(1).Id(2084).Desc("VAR").Text("Variable").I32(1).Text("value");
  b.Coll(2);
  // Both structures have type 1, and the one that is not a main table comes first. A lookup by
  // type that simply took the first match would return TAB0.
  TableStructure(b, "TAB0", "Nebentabelle", 0, 1, 0, "ABC", "F0");
  TableStructure(b, "TAB1", "\xCF\xF0", mainOptions, 1, language, "INV", "\xCF");
  return b;
}

TEST_F(LegacyRecords, ObjectTypeDefinitions) {
  // Language 22 goes to TAB1 only, so a single load shows both code pages side by side.
  auto ltp = Load<TLTO_LTP>(ObjectTypes(22));
  ASSERT_NE(ltp, nullptr);
  EXPECT_EQ(ltp->Version.VHi, 2);
  auto types = ltp->LTP_LocTypes->ItemsOf<TLTO_LocType>();
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0]->Descriptor, u"BOHRUNG");
  EXPECT_EQ(types[0]->LocTables, (std::vector<String>{u"TAB1", u"TAB2"}));
  EXPECT_EQ(types[0]->LocVars->AtAs<TLTO_LocTypeVar>(0)->VarValue, u"value");
  // Language 22: display name and field entries in code page 1251, the other structure in the system code page.
  const TLTO_LocStrs* main = ltp->LTPTableStructureByType(1);
  // The pointer refers into ltp, which has to outlive the checks below.
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Descriptor, u"TAB1");
  EXPECT_TRUE(main->IsMainTab());
  EXPECT_EQ(main->DisplayName, u"\u041F\u0440");
  const auto* field = main->LocStrDes->AtAs<TLTO_TblFldEntry>(0);
  EXPECT_EQ(field->FldName, u"\u041F");
  EXPECT_EQ(field->FldType, 'C');
  EXPECT_EQ(field->FldUnits1, 20);
  EXPECT_EQ(field->FldDefault, u"def");
  TLTO_TblFldEntry copy;
  // Assign is checked with one text and one number, so a copy that leaves out either kind of field
  // is noticed.
  copy.Assign(*field);
  EXPECT_EQ(copy.FldDict, u"DIC");
  EXPECT_EQ(copy.FldOpt, 3);
  EXPECT_EQ(ltp->LTP_LocTabTy->AtAs<TLTO_LocStrs>(0)->DisplayName, u"Nebentabelle");
  // No structure has type 9, and the lookup answers null instead of falling back to another type.
  EXPECT_EQ(ltp->LTPTableStructureByType(9), nullptr);
  ExpectEveryTruncationFails(ObjectTypes(22));
}

// Pins the selection rule of LTPTableStructureByType on objects built in memory, without a stream.
// For A(0), B(1), C(1) the first match A is not a main table, so the search goes on and the later
// main table C replaces B.
TEST_F(LegacyRecords, TableStructureByTypePrefersMainTables) {
  struct Case {
    std::vector<std::pair<const char*, int32_t>> structures;  // descriptor, options (bit 0 main)
    const char16_t* expected;
  } cases[] = {
      {{{"A", 1}, {"B", 1}}, u"A"},             // the first match is a main table
      {{{"A", 0}, {"B", 1}, {"C", 1}}, u"C"},   // else the last main table after it
      {{{"A", 0}, {"B", 0}}, u"A"},             // else the first match
  };
  for (const auto& c : cases) {
    TLTO_LTP ltp;
    // No loader runs here, so the collection has to be created by hand before anything can be
    // inserted.
    ltp.LTP_LocTabTy = std::make_unique<TColl>();
    for (const auto& [d, opt] : c.structures) {
      auto s = std::make_unique<TLTO_LocStrs>();
      s->Descriptor = FromUtf8(d);
      // The type is the same for all structures, which leaves insertion order and the option bit
      // to decide the result.
      s->LocStrTyp = 1;
      s->LocStrOptions = opt;
      ltp.LTP_LocTabTy->Insert(std::move(s));
    }
    ASSERT_NE(ltp.LTPTableStructureByType(1), nullptr);
    EXPECT_EQ(ltp.LTPTableStructureByType(1)->Descriptor, c.expected);
  }
}

// Writes a location object around the given definition bytes, which are either a whole object-type
// record or a nil reference. The definition lies before the tables, so its language is known when
// the table texts are read.
LegacyBytes Location(const LegacyBytes& definition) {
  LegacyBytes b;
  // The project part has a fixed length of 6 characters and no terminator logic of its own; the
  // number 42 follows as 16 bits and turns up as "0042" in the composed id.
  b.Top(2000, "Stavix20-LOCOBJ", 1, 1).U16(1).Str("PRJ001", 6).I16(42);
  b.Id(2073).Desc("BOHRUNG").Text("old name").I32(0);
  b.Append(definition);
  b.Coll(1).Id(2003).Desc("TAB1").Text("Table").I32(1).I32(1).U8(0).Desc4("INV");
  // One row with two entries. The first holds Cyrillic bytes to show the code page, the second
  // carries index 3 to show that the index is read and not counted.
  b.Coll(1).Id(2002).Coll(2).Id(2001).I16(0).Text("\xCF\xF0").Id(2001).I16(3).Text("x");
  return b;
}

TEST_F(LegacyRecords, LocationObjects) {
  // With a main table structure of language 22 the tables are read in code page 1251.
  auto loc = Load<TSVO_LOCOBJ>(Location(ObjectTypes(22)));
  ASSERT_NE(loc, nullptr);
  // Composed from the stored project, the number padded to four digits, the inventory of the main
  // table structure and "000": PRJ001 + 0042 + INV + 000.
  EXPECT_EQ(loc->LoadedINVID, u"PRJ0010042INV000");
  EXPECT_TRUE(loc->ImperialUnits);
  // The stream stores "old name", yet the name of location type BOHRUNG in the nested definitions
  // wins.
  EXPECT_EQ(loc->GenLTP->DisplayName, u"Bohrung");
  const auto* row = loc->AllTables->AtAs<TSVO_ListData>(0)->TabData->AtAs<TSVO_Liste>(0);
  EXPECT_EQ(row->Data->AtAs<TSVO_ListEntry>(0)->HDat, u"\u041F\u0440");
  EXPECT_EQ(row->Data->AtAs<TSVO_ListEntry>(1)->Idx, 3);
  // Without a main table structure: "???" and the system code page.
  LegacyBytes none;
  // A nil reference still occupies bytes in the stream, so the fields after it stay in place.
  none.Nil();
  auto bare = Load<TSVO_LOCOBJ>(Location(none));
  ASSERT_NE(bare, nullptr);
  // The table record itself still says INV here, which shows that the inventory part of the id
  // comes from the definitions and not from the tables.
  EXPECT_EQ(bare->LoadedINVID, u"PRJ0010042???000");
  EXPECT_EQ(bare->GenLTP->DisplayName, u"old name");
  // The same two bytes as above, now mapped one to one to U+00CF and U+00F0.
  EXPECT_EQ(bare->AllTables->AtAs<TSVO_ListData>(0)->TabData->AtAs<TSVO_Liste>(0)->Data->AtAs<TSVO_ListEntry>(0)->HDat,
            u"\u00CF\u00F0");
  ExpectEveryTruncationFails(Location(none));
}

TEST_F(LegacyRecords, MaskRegistration) {
  LegacyBytes b;
  b.Top(2083, "Stavix20-MSKREG", 2, 0);
  // This record has no language byte, so the code page has to be worked out from the text bytes
  // themselves.
  b.Coll(1).Id(2073).Desc("LAB").Text("\xCF\xF0\xE8").I32(5);
  b.Coll(1).Id(2082).Desc("LAB").SortedList({"M1", "M2"});
  auto reg = Load<TLTO_MaskReg>(b);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->LTP_MaskTypes->AtAs<TLTO_GenericDes>(0)->DisplayName, u"\u041F\u0440\u0438");  // detected
  EXPECT_EQ(reg->LTP_MaskList->AtAs<TLTO_MaskList>(0)->Masken.size(), 2u);
}

// ---------------------------------------------------------------- masks

// A mask of the given major with one page holding the given entries.
LegacyBytes Mask(unsigned major, const std::function<void(LegacyBytes&)>& entries, uint32_t entryCount,
                 bool scaled = true) {
  // The entry count is written apart from the entries, so the caller must pass the exact number
  // that its callback appends; otherwise the reader misreads what follows.
  LegacyBytes b;
  b.Id(2022).Text("Stavix20-MASK").U8(major).U8(0).Desc("MASK1").Text("Mask").I32(0);
  // Size and scaled flag exist from major 3 on. For older files the reader has to supply a size
  // and rescale the entries.
  if (major > 2) b.I32(600).I32(400).Bool(scaled);
  b.Text("Caption").Coll(1).Id(2021).Text("Page 1").I16(0).Coll(entryCount);
  entries(b);
  return b;
}

// One entry: geometry, kind, text, field, validation kind (validator bytes follow when given).
void Entry(LegacyBytes& b, unsigned major, uint8_t kind, int left, int top, int width, int height,
           uint8_t validation = 0, const std::function<void(LegacyBytes&)>& validator = {}) {
  b.Id(2020).I16(left).I16(top).I16(width).I16(height).U8(kind).Text("label").Text("FIELD").U8(validation);
  // The validator lies between its kind byte and the two hint texts. For kinds without stored
  // validator data nothing may be written here.
  if (validator) validator(b);
  b.Text("short").Text("long").Bool(true).Bool(false);
  // The additions of later majors are interleaved: character case, then the two flags of major 4,
  // then border and colour. The two tests for major above 1 cannot be merged without changing the
  // byte order.
  if (major > 1) b.U8(2);
  if (major > 3) b.Bool(true).Bool(true);
  if (major > 1) b.U8(0).U8(3).U32(0x00FF00);
}

// Three entries with equal geometry but different kinds go through the conversion of an old mask,
// so differences in the results come from the kind alone.
TEST_F(LegacyRecords, MaskOfMajorOneConvertsTextsAndScales) {
  auto entries = [](LegacyBytes& b) {
    Entry(b, 1, METext, 10, 20, 13, 14);
    Entry(b, 1, MEFrame, 10, 20, 13, 14);
    Entry(b, 1, MEButton, 10, 20, 13, 14);
  };
  auto m = Load<TMasken>(Mask(1, entries, 3));
  ASSERT_NE(m, nullptr);
  // The stream of major 1 holds no size; 506 by 281 is what the reader fills in.
  EXPECT_EQ(m->Width, 506);
  EXPECT_EQ(m->Height, 281);
  // Nor does it hold this flag. It reads true because the entries have been rescaled during the
  // load.
  EXPECT_TRUE(m->IsScaled);
  const auto* page = m->MaskPages->AtAs<TMaske>(0);
  const auto* text = page->MaskItems->AtAs<TMEntry>(0);
  // A text entry of an old file becomes a static one: it keeps its label and loses its data field,
  // although "FIELD" was stored.
  EXPECT_EQ(text->Params.EType, MEStatic);
  EXPECT_EQ(text->Params.EText, u"label");
  EXPECT_TRUE(text->Params.DataFld.empty());
  EXPECT_EQ(text->Border, 0);
  EXPECT_EQ(text->Align, 1);
  // Scaled by 0.8: left, top and width; 13 * 0.8 = 10.4 -> 10.
  EXPECT_EQ(text->Left, 8);
  EXPECT_EQ(text->Top, 16);
  EXPECT_EQ(text->Width, 10);
  // The height of a text stays at 14, while the frame below, written with the same numbers, goes
  // from 14 to 11.
  EXPECT_EQ(text->Height, 14);
  const auto* frame = page->MaskItems->AtAs<TMEntry>(1);
  EXPECT_EQ(frame->Height, 11);  // 11.2
  EXPECT_EQ(frame->Border, 1);   // default of a frame in older files
  const auto* button = page->MaskItems->AtAs<TMEntry>(2);
  // A button is left out of the scaling; 10 * 0.8 would have given 8.
  EXPECT_EQ(button->Left, 10);
  // The converted entry is counted under its new kind and no longer under the stored one.
  EXPECT_EQ(page->CountEntryType(MEStatic), 1);
  EXPECT_EQ(page->CountEntryType(METext), 0);
}

TEST_F(LegacyRecords, MaskOfMajorThreeAndValidators) {
  const uint8_t dictCombo = uint8_t(TVAL_VType::VDictComboV);
  // The five entries differ in validator kind, each followed by the bytes that this kind demands.
  // The lambda captures dictCombo by reference and is used again for the truncation check, so it
  // must stay within this test's scope.
  auto entries = [&](LegacyBytes& b) {
    Entry(b, 3, MEEdit, 5, 6, 7, 8, dictCombo, [](LegacyBytes& v) { v.Id(1558).I32(1); });
    Entry(b, 3, MEEdit, 5, 6, 7, 8, uint8_t(TVAL_VType::VRealV),
          [](LegacyBytes& v) { v.Id(1555).U8(1).U8(5).U8(0).U8(2).Bool(true); });
    Entry(b, 3, MEEdit, 5, 6, 7, 8, uint8_t(TVAL_VType::VStrLV),
          [](LegacyBytes& v) { v.Id(1557).SortedList({"A", "B"}); });
    // This kind expects a validator, and a nil reference is stored in its place. The memo entry
    // after it has no validator bytes at all, so the reader must not look for an id there.
    Entry(b, 3, MEEdit, 5, 6, 7, 8, uint8_t(TVAL_VType::VDictV), [](LegacyBytes& v) { v.Nil(); });
    Entry(b, 3, MEEdit, 5, 6, 7, 8, uint8_t(TVAL_VType::VMemoV));
  };
  auto m = Load<TMasken>(Mask(3, entries, 5));
  ASSERT_NE(m, nullptr);
  // Taken from the stream this time, unlike the filled-in width of major 1.
  EXPECT_EQ(m->Width, 600);
  const auto* items = m->MaskPages->AtAs<TMaske>(0)->MaskItems.get();
  const auto* e0 = items->AtAs<TMEntry>(0);
  EXPECT_EQ(e0->Params.CharCase, 2);
  EXPECT_EQ(e0->Border, 3);
  EXPECT_EQ(e0->Color, 0x00FF00u);
  EXPECT_FALSE(e0->Params.AsMemo);  // not in a file of major 3
  EXPECT_FALSE(e0->Params.JoinFields);
  EXPECT_EQ(e0->Left, 5);  // scaled files keep their geometry
  auto* dict = dynamic_cast<TVAL_DictValid*>(e0->Params.VObj.get());
  ASSERT_NE(dict, nullptr);
  // The stream stores 1; the combo kind adds bit 1, giving 1 | 2 = 3. That value in turn selects
  // TVKK_EditK, as in the table of DictionaryInputTypes.
  EXPECT_EQ(dict->Options, 3);  // bit 1 set for a combo
  EXPECT_EQ(dict->GetDictionaryInputType(), TVAL_InpFldType::TVKK_EditK);
  auto* real = dynamic_cast<TVAL_RealValid*>(items->AtAs<TMEntry>(1)->Params.VObj.get());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->VorMax, 5);
  EXPECT_TRUE(real->Signed);
  auto* lookup = dynamic_cast<TVAL_LookUpValid*>(items->AtAs<TMEntry>(2)->Params.VObj.get());
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->LookUpStr.size(), 2u);
  EXPECT_EQ(items->AtAs<TMEntry>(3)->Params.VObj, nullptr);  // stored as id 0
  EXPECT_EQ(items->AtAs<TMEntry>(4)->Params.VObj, nullptr);  // memo: no validator in the stream
  ExpectEveryTruncationFails(Mask(3, entries, 5));
  // Major 4 reads the memo and join flags.
  auto four = Load<TMasken>(Mask(4, [](LegacyBytes& b) { Entry(b, 4, MEEdit, 1, 1, 1, 1); }, 1));
  ASSERT_NE(four, nullptr);
  // Entry writes both flags as true from major 4 on, and the entries of major 3 above read them as
  // false.
  EXPECT_TRUE(four->MaskPages->AtAs<TMaske>(0)->MaskItems->AtAs<TMEntry>(0)->Params.JoinFields);
}

// Shows how the option bits rank. Bit 1 selects the TVKK group, where bit 2 gives NoEditC and bit
// 0 gives EditK. Without bit 1, bit 3 separates TVQK from TVQC, and bit 0 then means Multi.
TEST_F(LegacyRecords, DictionaryInputTypes) {
  using T = TVAL_InpFldType;
  // The value -1 has all bits set, so it must be recognised before the bits are tested; otherwise
  // bit 1 would put it into the TVKK group.
  const std::pair<int32_t, T> cases[] = {
      {-1, T::TV_NoDict},         {0b00110, T::TVKK_NoEditC},   {0b00011, T::TVKK_EditK},
      {0b00010, T::TVKK_NoEditK}, {0b01001, T::TVQK_Multi},     {0b11000, T::TVQK_SingleNorm},
      {0b01000, T::TVQK_Single},  {0b00001, T::TVQC_Multi},     {0, T::TVQC_Single},
  };
  for (const auto& [options, expected] : cases) {
    TVAL_DictValid v;
    v.Options = options;
    EXPECT_EQ(v.GetDictionaryInputType(), expected) << options;
  }
}

// ---------------------------------------------------------------- dictionaries

LegacyBytes SignDef(LegacyBytes& b, unsigned minor, uint8_t language, const char* text) {
  b.Id(2046).U8(language).I32(1).I32(2).I32(3).Text(text).I16(4).I16(5).U32(0xFF).U32(0xFFFFFF);
  // Line colour, relative width and formula came with minor 2. For older files the width defaults
  // to 100, so the 50 here is distinguishable from the default.
  if (minor >= 2) b.U32(0x123).U8(50).Text("$A$*2");
  return b;
}

// Appends the sign data of one code: the code, a collection with one sign definition in the given
// language and, from minor 1 on, a marker with string lists. Minor and language are passed down to
// SignDef.
LegacyBytes CodeDIN(LegacyBytes& b, unsigned minor, const char* code, uint8_t language) {
  b.Id(2047).Text(code).Coll(1);
  SignDef(b, minor, language, "norm");
  if (minor >= 1) {
    // The value 50 is the marker the reader accepts before the lists. The fourth list reaches none
    // of the checked fields, but its bytes must still be consumed or Load reports a remainder.
    b.U16(50).U32(4).StrList({"T1"}).StrList({"U1", "U2"}).StrList({"A1"}).StrList({"dropped"});
  }
  return b;
}

// A dictionary with default language `defLng`, one code, its long text in
// the default table and in language tables 1 and 22, two parameters and a sign entry.
LegacyBytes Dictionary(unsigned minor, int16_t defLng) {
  LegacyBytes b;
  // The default language is written after the display name whose code page it decides.
  b.Top(2049, "Stavix20-DICSTM", 2, minor).Desc("GEN").IdText("\xC3\xE5\xED").I32(9).I16(defLng).Str("+-", 16);
  b.Id(2042).Count(1).Id(2040).Text("\xC3").Text("G").I32(0).I16(0).Bool(false);
  b.Id(2043).Count(1).Id(2041).Text("\xC3\xE5\xED").I16(0).Bool(false);
  // There are 32 language slots, and an absent table takes a nil reference. Leaving a slot out
  // would move later tables to the wrong language.
  for (int code = 1; code <= 32; ++code) {
    if (code == 1 || code == 22)
      b.Id(2044).Count(1).Id(2041).Text("\xC3\xE5\xED").I16(0).Bool(false);
    else
      b.Nil();
  }
  b.Coll(2);
  // Two parameters with different languages: $TYP12 is stored for language 0 and COLOR for
  // language 22. The lookups in the tests rely on this difference.
  b.Id(2045).Text("$TYP12").U8(0).Text("7");
  if (minor >= 1) CodeDIN(b, minor, "$TYP12", 0);
  b.Id(2045).Text("COLOR").U8(22).Text("\xCF");
  // From minor 1 on each parameter has a place for sign data, and nil fills it when there is none.
  if (minor >= 1) b.Nil();
  b.Id(2048).Count(1);
  CodeDIN(b, minor, "\xC3", uint8_t(defLng));
  b.Bool(false);
  // A second parameter list that maps a type to its norm type: GetNormTypeOfType for "5" finds
  // $typ5 here and yields 3.
  b.Coll(1).Id(2045).Text("$typ5").U8(0).Text("3");
  if (minor >= 1) b.Nil();
  b.SortedList({"X"});
  if (minor >= 2) {
    // The tree exists from minor 2 on. Its entries give id, parent and sort id first; the children
    // of entry 1 are stored with sort ids 9 and 4, against their sorted order.
    b.Id(2057).Id(2056).Count(3);
    b.Id(2055).U32(1).U32(0).U32(1).U8(1).U16(0).U32(0);
    b.Id(2055).U32(2).U32(1).U32(9).U8(2).U16(0).U32(0);
    b.Id(2055).U32(3).U32(1).U32(4).U8(2).U16(1).U32(1);
    b.Bool(false);
    b.Id(2054).Coll(1).Id(2053).Text("Class").U16(3).Text("data");
  }
  return b;
}

// Follows one dictionary of the newest minor used here through its code tables, sign data,
// parameters and tree. With default language 22 the main texts must come out in code page 1251.
TEST_F(LegacyRecords, DictionaryInTheDefaultLanguagesCodePage) {
  auto d = Load<TWBO_DIC>(Dictionary(2, 22));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DisplayName, u"\u0413\u0435\u043D");
  EXPECT_EQ(d->Dic_Char, u"+-");
  EXPECT_EQ(d->CodeTab->AtAs<TWBO_CItem>(0)->Code_Inp, u"\u0413");
  EXPECT_EQ(d->LongTab->AtAs<TWBO_LItem>(0)->Code_Txt, u"\u0413\u0435\u043D");
  // Language tables: 22 in code page 1251, the others in the system code page.
  EXPECT_EQ(d->LngTabs[21]->AtAs<TWBO_LItem>(0)->Code_Txt, u"\u0413\u0435\u043D");
  // The language of a table overrides the default: slot 0 belongs to language 1, so the same bytes
  // are read in the system code page.
  EXPECT_EQ(d->LngTabs[0]->AtAs<TWBO_LItem>(0)->Code_Txt, u"\u00C3\u00E5\u00ED");
  // Languages count from 1 and slots from 0, so this is language 2, stored as nil.
  EXPECT_EQ(d->LngTabs[1], nullptr);
  // Sign data, found by code; type lists of minor 1 and later.
  TWBO_CodeDIN* din = d->CODE_GetSignDefs(u"\u0413");
  ASSERT_NE(din, nullptr);
  EXPECT_EQ(din->S3Types, std::vector<String>{u"T1"});
  EXPECT_EQ(din->S3Transitions.size(), 2u);
  EXPECT_EQ(din->S3Attributes, std::vector<String>{u"A1"});
  const TWBO_SignDef* sd = din->ReturnSignDef(22);
  ASSERT_NE(sd, nullptr);
  EXPECT_EQ(sd->RelWide, 50);
  EXPECT_EQ(sd->LineC, 0x123u);
  EXPECT_EQ(sd->RelFormel, u"$A$*2");
  // The sign definition is stored for language 22 alone, and asking for another language does not
  // fall back to it.
  EXPECT_EQ(din->ReturnSignDef(3), nullptr);
  EXPECT_EQ(d->CODE_GetSignDefs(u""), nullptr);
  // SearchCode takes this variable as its second argument; the test checks the returned flag and
  // leaves the index aside.
  int i = 0;
  EXPECT_TRUE(d->Dic_DinTab->SearchCode(u"\u0413", i, 4));  // "\u04134" is missing: the code itself
  EXPECT_FALSE(d->Dic_DinTab->SearchCode(u"", i, 0));
  // Parameters: by name without case and language; language 0 falls back.
  EXPECT_EQ(d->FindSysVarText(0, u"color", 22), u"\u041F");
  EXPECT_EQ(d->FindSysVarText(0, u"$typ12", 0), u"7");  // stored for language 0, default 22 has none
  // The fallback is for language 0. A request for language 1 does not find the entry stored for
  // 22.
  EXPECT_EQ(d->FindSysVar(0, u"COLOR", 1), nullptr);
  // The same name and language are found with 0 as first argument, so the null here comes from the
  // 2.
  EXPECT_EQ(d->FindSysVar(2, u"COLOR", 22), nullptr);
  EXPECT_EQ(d->GetNormTypeOfType(u"5"), 3);
  EXPECT_EQ(d->GetNormTypeOfType(u""), 0);
  // The code tree.
  ASSERT_NE(d->Dic_Tree->GetByEntryID(3), nullptr);
  EXPECT_EQ(d->Dic_Tree->GetByEntryID(3)->AbsoluteIdx, 1u);
  EXPECT_EQ(d->Dic_Tree->GetByEntryID(4), nullptr);
  TWBO_SortIDTreeEntries children;
  // Both children of entry 1 are expected, but neither entry 1 itself nor anything outside its
  // parent id.
  d->Dic_Tree->GetSortedChildEntries(1, children);
  ASSERT_EQ(children.Items.size(), 2u);
  EXPECT_EQ(children.Items[0]->EntryID, 3u);  // sort id 4 before 9
  EXPECT_EQ(d->Dic_TCE->TreeClassEntries->AtAs<TWBO_TreeClassEntry>(0)->TreeClassOpt, 3);
  ExpectEveryTruncationFails(Dictionary(2, 22));
}

// Minor 0 stores no sign data for parameters, no type lists and no tree. The reader must still
// leave usable empty objects in their places, so that callers need not test the version.
TEST_F(LegacyRecords, DictionaryOfMinorZero) {
  auto d = Load<TWBO_DIC>(Dictionary(0, 1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DisplayName, u"\u00C3\u00E5\u00ED");
  const auto* par = d->Dic_Params->AtAs<TWBO_DicPar>(0);
  // Nothing in the stream corresponds to this object: it is created with the parameter's name as
  // its code and without sign definitions.
  ASSERT_NE(par->ParamDIN, nullptr);
  EXPECT_EQ(par->ParamDIN->SignCode, u"$TYP12");
  EXPECT_EQ(par->ParamDIN->SignDefs->Count(), 0u);
  const TWBO_CodeDIN* din = d->CODE_GetSignDefs(u"\u00C3");
  ASSERT_NE(din, nullptr);
  EXPECT_TRUE(din->S3Types.empty());
  // The width is missing from this minor and is set to 100.
  EXPECT_EQ(din->ReturnSignDef(1)->RelWide, 100);
  EXPECT_EQ(d->Dic_Tree->TreeEntries->Count(), 0u);
  EXPECT_EQ(d->Dic_TCE->TreeClassEntries->Count(), 0u);
}

// The prefix alone, in either case, makes a type parameter; the number is what can be parsed after
// it. So $TYPabc counts as a type with number 0, while $TY is too short for the prefix.
TEST_F(LegacyRecords, TypeParametersAndEmptySignDefinitions) {
  struct Case {
    const char16_t* name;
    bool isTyp;
    int32_t number;
  } cases[] = {{u"$TYP12", true, 12}, {u"$typ12", true, 12}, {u"$TYPabc", true, 0}, {u"$TY", false, 0},
               {u"COLOR", false, 0}};
  for (const auto& c : cases) {
    TWBO_DicPar p;
    p.ParamName = c.name;
    EXPECT_EQ(p.IsTYP(), c.isTyp) << ToUtf8(c.name);
    EXPECT_EQ(p.GetTypeNumber(), c.number) << ToUtf8(c.name);
  }
  // A width of 100 and the colour 0xFFFFFF count as unset values, since a definition holding only
  // these is empty. Changing the one colour argument below from 0 to 0xFF is enough to make it
  // non-empty.
  auto empty = TWBO_SignDef::Create(1, 0, 100, 0xFFFFFF, 0, 0, 0, u"", 0, 0, 0);
  EXPECT_TRUE(empty->IsEmpty());
  auto coloured = TWBO_SignDef::Create(1, 0, 100, 0xFFFFFF, 0xFF, 0, 0, u"", 0, 0, 0);
  EXPECT_FALSE(coloured->IsEmpty());
}

TEST_F(LegacyRecords, SignDataWithAnUnknownMarkerIsADamagedFile) {
  LegacyBytes b;
  b.Top(2049, "Stavix20-DICSTM", 2, 1);  // sets minor 1 for the nested records
  TStavixStream s0 = b.Stream();
  LegacyBytes din;
  // The marker is 51, where the regular record built by CodeDIN has 50.
  din.Id(2047).Text("A").Coll(0).U16(51);
  TLegacyLoadContext ctx;
  // The record is read without its enclosing dictionary, so the version normally taken from the
  // dictionary's header is set by hand. At minor 0 the record has no marker to reject.
  ctx.SetLoadedVersion(kLegDicStm, 2, 1);
  // The scope puts the prepared context into effect for the read and therefore has to be created
  // before it.
  LegacyLoadScope scope(ctx);
  TStavixStream s = din.Stream();
  TSReader r(s, 0);
  try {
    r.Get();
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    // The message names the offending marker value, which helps to tell a foreign file from a cut
    // one.
    EXPECT_EQ(e.Errors()[0], Format(GetMessage(3208), {String(u"51")}));
  }
}

// The same record at three minors, where each step appends fields at the end. Fields that a minor
// lacks must read as false or empty.
TEST_F(LegacyRecords, DictionaryRegistrationByMinor) {
  for (unsigned minor : {0u, 1u, 2u}) {
    SCOPED_TRACE(minor);
    LegacyBytes b;
    b.Top(2051, "Stavix20-DICREG", 2, minor).Coll(1);
    // The name is stored ahead of its language byte 22, and is expected in code page 1251 all the
    // same.
    b.Id(2050).Desc("GEN").IdText("\xCF").I32(1).U8(22).Str("+", 16);
    if (minor >= 1) b.Bool(true).Text("TAB").Text("CODE").Text("LONG");
    if (minor >= 2) b.Text("NORM");
    auto reg = Load<TWBO_DicReg>(b);
    ASSERT_NE(reg, nullptr);
    const auto* t = reg->WBO_DicTypes->AtAs<TWBO_DicType>(0);
    EXPECT_EQ(t->DisplayName, u"\u041F");
    EXPECT_EQ(t->Dic_ExtWB, minor >= 1);
    EXPECT_EQ(t->Dic_ExtTabNorm, minor >= 2 ? u"NORM" : u"");
  }
}

// ---------------------------------------------------------------- measurement definitions

LegacyBytes FieldEntry(LegacyBytes& b, const char* name) {
  b.Id(2070).Text(name).Char8('N').U8(8).U8(2).U8(1).I32(0);
  // A field entry closes with six texts, as in TableStructure. They are empty here but must be
  // present.
  for (int i = 0; i < 6; ++i) b.Text("");
  return b;
}

// Writes an inventory definition with one inventory type and one data type, whose group holds one
// field. The minor decides how the field is wrapped and whether a shortcut follows.
LegacyBytes Inventory(unsigned minor) {
  LegacyBytes b;
  b.Top(2104, "Stavix20-INVDEF", 2, minor);
  b.Coll(1).Id(2103).Desc4("LAB").Text("\xCF\xF0\xE8").I32(0).SortedList({"KGV"});
  b.Coll(1).Id(2102).Desc4("KGV").Text("Grain").I32(1);
  b.Coll(1).Id(2101).Desc4("G1").Text("Group").I32(0).Desc("MES_KGV").I16(1);
  if (minor >= 1) {
    // From minor 1 on the field entry is nested in a record of id 2118. The external names of
    // minor 2 lie between that record's first two texts and the nested entry.
    b.Coll(1).Id(2118).Text("ORG").Text("mm");
    if (minor >= 2) b.Text("EXT").Text("cm").StrList({"P=1"}).I32(77);
    FieldEntry(b, "D10");
  } else {
    // Minor 0 puts the bare field entry into the collection; the reader is expected to wrap it.
    b.Coll(1);
    FieldEntry(b, "D10");
  }
  if (minor >= 3) b.Id(2150).Bool(true).Bool(false).Bool(true).Text("K");
  return b;
}

TEST_F(LegacyRecords, InventoryDefinitionByMinor) {
  for (unsigned minor : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(minor);
    auto inv = Load<TIVO_INV>(Inventory(minor));
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->INV_InvTypes->AtAs<TIVO_INVTYP>(0)->IV_Name, u"\u041F\u0440\u0438");  // mode 2
    const auto* dt = inv->INV_DatTypes->AtAs<TIVO_DATTYP>(0);
    EXPECT_EQ(dt->IV_Desc, u"KGV");
    const auto* grp = dt->STF_GRPS->AtAs<TIVO_STFGRP>(0);
    EXPECT_EQ(grp->STF_Tab, u"MES_KGV");
    // The same class is expected for each minor, so the bare entries of minor 0 must have been
    // wrapped by the time the load ends.
    const auto* f = grp->STF_Fields->AtAs<TIVO_ExtField>(0);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->FieldObj, nullptr);
    EXPECT_EQ(f->FieldObj->FldName, u"D10");
    EXPECT_EQ(f->OrgName, minor >= 1 ? u"ORG" : u"");
    EXPECT_EQ(f->ExtTabName, minor >= 2 ? u"EXT" : u"");
    EXPECT_EQ(f->Param_ID, minor >= 2 ? 77 : 0);
    // A shortcut object exists even when the file has none, with its flag false and its letter
    // empty.
    ASSERT_NE(dt->ShortCut, nullptr);
    EXPECT_EQ(dt->ShortCut->Shift, minor >= 3);
    EXPECT_EQ(dt->ShortCut->Letter, minor >= 3 ? u"K" : u"");
  }
  ExpectEveryTruncationFails(Inventory(3));
}

// The data type is put into the list by hand, which isolates the effect of the list from the way
// it is filled.
TEST_F(LegacyRecords, DataTypesOfTheCyrillicListAreReadInCodePage1251) {
  LegacyBytes b;
  b.Top(2104, "Stavix20-INVDEF", 2, 3).Coll(0).Coll(1);
  b.Id(2102).Desc4("KGV").Text("\xCF\xF0").I32(1).Coll(0).Id(2150).Bool(false).Bool(false).Bool(false).Text("\xCF");
  LegacyLoadScope scope;
  // The list does not exist in a fresh context and has to be created before a type is added.
  scope.Context().CreateCyrillicDataTypes();
  // Added in lower case while the stream says KGV, so the comparison has to ignore case.
  scope.Context().AddCyrillicDataType(u"kgv");
  TStavixStream s = b.Stream();
  TSReader r(s, 0);
  auto o = r.Get();
  const auto* dt = dynamic_cast<TIVO_INV*>(o.get())->INV_DatTypes->AtAs<TIVO_DATTYP>(0);
  EXPECT_EQ(dt->IV_Name, u"\u041F\u0440");
  // The shortcut is a nested record, so the switched code page must still be in force while it is
  // read.
  EXPECT_EQ(dt->ShortCut->Letter, u"\u041F");
  // The switch applies to one data type and is undone afterwards; otherwise later records would be
  // read in the wrong code page.
  EXPECT_EQ(r.TextMode(), 0);
}

TEST_F(LegacyRecords, InventoryTypesOfLanguage22PutTheirDataTypesInTheCyrillicList) {
  // The object-type definitions keep the inventory type LAB in code page 1251.
  AddModelClasses();
  TSClass_ObjectTypeDefinitions* defs = CreateGlobalObjectTypeDefinitions();
  // Frees the global definitions when the test leaves its scope, also after an exception, so they
  // cannot influence other tests.
  struct Free {
    ~Free() { FreeGlobalObjectTypeDefinitions(); }
  } freeDefs;
  // LAB gets language 22 and FLD language 0. They list KGV and CPT respectively, so of the two
  // data types only KGV may end up in the Cyrillic list.
  for (auto [inv, language] : {std::pair{u"LAB", 22}, std::pair{u"FLD", 0}}) {
    auto* s = static_cast<TSClass_TableStructure*>(
        defs->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_InvestigationType(inv);
    s->Description()->SetTab_LanguageID(uint16_t(language));
  }
  LegacyBytes b;
  b.Top(2104, "Stavix20-INVDEF", 2, 3);
  b.Coll(2).Id(2103).Desc4("LAB").Text("Lab").I32(0).SortedList({"KGV"});
  b.Id(2103).Desc4("FLD").Text("Field").I32(0).SortedList({"CPT"});
  b.Coll(2);
  // Both data types carry identical name bytes, so a difference in the results can only stem from
  // the list.
  for (const char* dt : {"KGV", "CPT"})
    b.Id(2102).Desc4(dt).Text("\xCF\xF0").I32(0).Coll(0).Id(2150).Bool(false).Bool(false).Bool(false).Text("");
  // Each call opens its own scope, so entries made by the first read cannot leak into the second.
  // The names are copied out because the object dies when the lambda returns.
  auto read = [&](bool withList) {
    LegacyLoadScope scope;
    if (withList) scope.Context().CreateCyrillicDataTypes();
    TStavixStream s = b.Stream();
    TSReader r(s, 0);
    std::unique_ptr<TSObject> o = r.Get();
    std::vector<String> names;
    for (const TIVO_DATTYP* d : dynamic_cast<TIVO_INV*>(o.get())->INV_DatTypes->ItemsOf<TIVO_DATTYP>())
      names.push_back(d->IV_Name);
    // The load itself must have filled the list, and only where the caller had created one.
    EXPECT_EQ(scope.Context().IsCyrillicDataType(u"KGV"), withList);
    return names;
  };
  EXPECT_EQ(read(true), (std::vector<String>{u"\u041F\u0440", u"\u00CF\u00F0"}));
  // Outside the measurement description's load the list is absent: no switch.
  EXPECT_EQ(read(false), (std::vector<String>{u"\u00CF\u00F0", u"\u00CF\u00F0"}));
}

LegacyBytes DataTypeOptions(unsigned minor) {
  LegacyBytes b;
  b.Top(2125, "Stavix20-DTOPTIONS", 1, minor).Coll(1).Id(2124).Text("Standard").Coll(1);
  b.Id(2123).Desc4("KGV");
  if (minor >= 1) {
    b.Coll(1).Id(2126).Text("Program").StrList({"D10", "D60"}).I32(0);
    // The flag of minor 3 belongs to the field list record, so it stands before the filters and
    // not at the end.
    if (minor >= 3) b.Bool(true);
  }
  b.Coll(1).Id(2120).Text("Filter").StrList({"D10>0"}).I32(1);
  b.Coll(1).Id(2121).Text("Colours").StrList({"red"}).I32(2);
  b.Coll(1).Id(2122).Text("Formula").Text("D60/D10").I32(3);
  if (minor >= 2) b.Coll(1).Id(2134).Text("Rule").Text("D10<D60").Text("Check").I32(9);
  // The options of the set follow its data types, so any miscounted field inside them shows up in
  // this value as well.
  b.I32(5);
  return b;
}

TEST_F(LegacyRecords, DataTypeOptionsByMinor) {
  auto zero = Load<TDTO_DTOptions>(DataTypeOptions(0));
  ASSERT_NE(zero, nullptr);
  const auto* dt0 = zero->SetsOfOptions->AtAs<TDTO_SetOfOptions>(0)->SO_DTOptions->AtAs<TDTO_DatType>(0);
  // Fields came with minor 1 and rules with minor 2. For minor 0 both collections must exist and
  // be empty.
  ASSERT_NE(dt0->Fields, nullptr);
  ASSERT_NE(dt0->Plausibs, nullptr);
  EXPECT_EQ(dt0->Fields->Count(), 0u);
  EXPECT_EQ(dt0->Plausibs->Count(), 0u);
  EXPECT_EQ(dt0->Formeln->AtAs<TDTO_CalcFormula>(0)->CF_Formula, u"D60/D10");
  auto three = Load<TDTO_DTOptions>(DataTypeOptions(3));
  ASSERT_NE(three, nullptr);
  const auto* set = three->SetsOfOptions->AtAs<TDTO_SetOfOptions>(0);
  EXPECT_EQ(set->SO_Options, 5);
  const auto* dt = set->SO_DTOptions->AtAs<TDTO_DatType>(0);
  EXPECT_TRUE(dt->Fields->AtAs<TDTO_FieldList>(0)->FD_Standard);
  const auto* rule = dt->Plausibs->AtAs<TDTO_Plausibility>(0);
  // The rule was stored with option value 9, which has to read as enabled and as an error, not as
  // a message.
  EXPECT_TRUE(rule->GetEnabled());
  EXPECT_TRUE(rule->GetIsErrorType());
  EXPECT_FALSE(rule->GetIsMessageType());
  ExpectEveryTruncationFails(DataTypeOptions(3));
}

// Writes four nested levels, from data type through group and list to a single entry. Each level's
// own trailing fields come after its children, so they appear from the inside out.
LegacyBytes CompLists(unsigned minor) {
  LegacyBytes b;
  b.Top(2109, "Stavix20-CompListObj", 2, minor).Coll(1).Id(2108).Desc4("WAS").Coll(1);
  b.Id(2107).Text("Group");
  if (minor >= 1) b.Text("G");
  b.Coll(1).Id(2106).Text("List");
  if (minor >= 1) b.Text("L");
  b.Text("2001").Coll(1).Id(2105);
  FieldEntry(b, "PH");
  // Real48 is the six-byte Pascal real. The value 6.5 is an exact binary fraction, so the test can
  // compare it for equality.
  b.Real48(6.5);
  if (minor >= 1) b.StrList({"f"}).I32(4);
  // The formula still belongs to the entry and has to precede the list's trailing fields on the
  // next line.
  if (minor >= 2) b.Text("PH*2");
  if (minor >= 1) b.StrList({"x"}).I32(3);  // list
  if (minor >= 1) b.StrList({"y"}).I32(2);  // group
  if (minor >= 1) b.I32(1);                 // data type
  return b;
}

TEST_F(LegacyRecords, ComparisonListsByMinor) {
  for (unsigned minor : {0u, 1u, 2u}) {
    SCOPED_TRACE(minor);
    auto c = Load<TBWO_CompListObj>(CompLists(minor));
    ASSERT_NE(c, nullptr);
    const auto* dt = c->CompObj->AtAs<TBWO_DatTypListen>(0);
    EXPECT_EQ(dt->Options, minor >= 1 ? 1 : 0);
    const auto* g = dt->Listen->AtAs<TBWO_CompListGroup>(0);
    EXPECT_EQ(g->Short, minor >= 1 ? u"G" : u"");
    const auto* l = g->Group->AtAs<TBWO_CompList>(0);
    EXPECT_EQ(l->Stand, u"2001");
    const auto* e = l->CompListEntry->AtAs<TBWO_CompListEntry>(0);
    EXPECT_EQ(e->Value, 6.5);
    EXPECT_EQ(e->Field->FldName, u"PH");
    EXPECT_EQ(e->Formula, minor >= 2 ? u"PH*2" : u"");
  }
  ExpectEveryTruncationFails(CompLists(2));
}

TEST_F(LegacyRecords, MethodsSelectionsAndFilters) {
  LegacyBytes m;
  m.Top(2129, "Stavix20-Methoden", 1, 0).Coll(1).Id(2128).Desc4("KGV").Coll(1);
  m.Id(2127).I32(4).Text("Sieve").Text("c").Text("DIN 18123").Text("EN").Text("ISO");
  auto methods = Load<TIVO_Methoden>(m);
  ASSERT_NE(methods, nullptr);
  EXPECT_EQ(methods->Methoden->AtAs<TIVO_DatTypMethoden>(0)->DTMethoden->AtAs<TIVO_Methode>(0)->DIN, u"DIN 18123");

  LegacyBytes s;
  // The identity is written inside the record, after its id and before the count; the object
  // queries embed the same layout.
  s.Id(2132).Identity("Stavix30-Selection", 1, 0).Count(1);
  s.Id(2131).Desc4("KGV").Text("All").I32(1).Coll(1);
  // The filter is stored as separate lines, which GetFilterString joins without a separator: "A="
  // and "1" give "A=1".
  s.Id(2130).Desc4("KGV").Text("Sel").I32(0).StrList({"A=", "1"}).StrList({"F"});
  s.Text("01.01.2000").Text("").Text("").Text("").Text("P1");
  auto sel = Load<TIVO_Selections>(s);
  ASSERT_NE(sel, nullptr);
  const auto* ds = sel->AtAs<TIVO_DatSelection>(0);
  EXPECT_TRUE(ds->IsForAllDatTypes());
  EXPECT_EQ(ds->Selectors->AtAs<TIVO_Selector>(0)->GetFilterString(), u"A=1");
  EXPECT_EQ(ds->Selectors->AtAs<TIVO_Selector>(0)->SmpName, u"P1");

  LegacyBytes f;
  f.Top(2008, "Stavix-SONFLT", 1, 1).Count(1);
  f.Id(2007).Desc("CPT").Text("Cone").I32(0).Bool(false).I16(2).I16(3).I16(1).Char8(',').I16(0);
  // Sixteen numbers come first and then sixteen texts, not in pairs. Only the last text is filled,
  // so a loop that is one short loses it.
  for (int i = 0; i < 16; ++i) f.I16(i);
  for (int i = 0; i < 16; ++i) f.Text(i == 15 ? "last" : "");
  auto son = Load<TSVO_SONFltrs>(f);
  ASSERT_NE(son, nullptr);
  const auto* flt = son->AtAs<TSVO_SONFltr>(0);
  EXPECT_EQ(flt->DefRedukF, 1);  // 0 is read as 1
  EXPECT_EQ(flt->DecChar, ',');
  EXPECT_EQ(flt->DecV[15], 15);
  EXPECT_EQ(flt->SeriesName[15], u"last");
  ExpectEveryTruncationFails(f);
}

// ---------------------------------------------------------------- queries

LegacyBytes ObjectQuery(unsigned major, uint8_t type) {
  // Writes a query with one part. The project and object lists are present only for the group
  // type, and the sort order and selections only from major 2 on, so the two arguments vary
  // independently.
  LegacyBytes b;
  b.Top(3606, "Stavix30-LOCMESQUERY", major, 0).Text("Query").U8(lqst_MES).U8(type).U8(lqa_LocTypes).Bool(true);
  b.Coll(1).Id(3605).Text("Part").Text("LOC");
  b.Coll(1).Id(3603).Coll(1).Id(3602).Text("DEPTH").Text(">= 5");
  b.Coll(1).Id(3604).Text("NAME").Text("").U8(5);
  b.Bool(false).Text("");
  if (type == lqt_Group) {
    b.Coll(1).Id(2086).U8(0).Text("A").Text("B").Text("C\\x").U8(0).U8(0).Str("PRJ001", 6).Str("Name", 40);
    b.Str("Alias", 40).Char8('S').I32(0).Str("Me", 20).Double(40000);
    // One collection holds three different classes, and the id before each item decides which one
    // is created.
    b.Coll(3).Id(3600).I16(0).I16(0).Str("PRJ001", 6).I16(7).Text("B1");
    b.Id(3601).I16(0).I16(0).Str("PRJ0010007LAB001", 16).Text("M1");
    b.Id(3614).U8(lqot_Location).I16(1).Str("PRJ0010007BOR000", 16).Text("B7");
  }
  if (major >= 2) b.U8(2).Id(2132).Identity("Stavix30-Selection", 1, 0).Count(0);
  return b;
}

TEST_F(LegacyRecords, ObjectQueries) {
  auto q1 = Load<TSQ_ObjQuery>(ObjectQuery(1, lqt_SinglePrjSQL));
  ASSERT_NE(q1, nullptr);
  EXPECT_EQ(q1->ObjQuerySubType, lqst_MES);  // sub type before type in the stream
  EXPECT_EQ(q1->ObjQueryArt, lqa_LocTypes);
  // A single-project query stores no lists, yet the object must offer empty ones.
  EXPECT_EQ(q1->QueryPrjList->Count(), 0u);
  EXPECT_EQ(q1->QueryObjList->Count(), 0u);
  EXPECT_EQ(q1->TeilQuerySortO, 0);
  // Major 1 has no selections in the stream; an empty object takes their place.
  ASSERT_NE(q1->Selections, nullptr);
  EXPECT_EQ(q1->Selections->Count(), 0u);
  const auto* part = q1->TeilAbfragen->AtAs<TSQ_Abfrage>(0);
  EXPECT_EQ(part->Where->AtAs<TSQ_OrClausel>(0)->AndClausels->AtAs<TSQ_AndClausel>(0)->Clausel, u">= 5");
  EXPECT_EQ(part->VisFields->AtAs<TSQ_VisualField>(0)->SortOrder, 2);  // 5 read as 2

  auto g = Load<TSQ_ObjQuery>(ObjectQuery(2, lqt_Group));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->TeilQuerySortO, 2);
  const auto* prj = g->QueryPrjList->AtAs<TPJO_PrjID>(0);
  ASSERT_NE(prj, nullptr);
  EXPECT_EQ(prj->DBIdent, u"A");  // C has a backslash but A names no project data
  EXPECT_EQ(prj->PrjAlias, u"Alias");
  EXPECT_EQ(prj->PrjDate, 40000);
  EXPECT_EQ(g->QueryObjList->AtAs<TSQ_Location>(0)->FLocID, 7);
  // The 16 characters are split into parts on reading and must join up to the same text again.
  EXPECT_EQ(g->QueryObjList->AtAs<TSQ_InvID>(1)->InvIDAsString(), u"PRJ0010007LAB001");
  EXPECT_EQ(g->QueryObjList->AtAs<TSQ_Object>(2)->InvIDObj->GetInvIDAsString(), u"PRJ0010007BOR000");
  ExpectEveryTruncationFails(ObjectQuery(2, lqt_Group));
}

// The first text is preferred unless it is empty. The third replaces it only if the first holds
// _LocDataBase or _PDB_ and the third contains a backslash; the last two rows each miss one of
// these conditions.
TEST_F(LegacyRecords, ProjectDatabaseIdentification) {
  struct Case {
    const char16_t *a, *c, *expected;
  } cases[] = {
      {u"A", u"", u"A"},
      {u"", u"C", u"C"},
      {u"x_LocDataBase", u"D:\\data\\p.mdb", u"D:\\data\\p.mdb"},
      {u"x_PDB_y", u"D:\\p.mdb", u"D:\\p.mdb"},
      {u"x_LocDataBase", u"p.mdb", u"x_LocDataBase"},
      {u"Other", u"D:\\p.mdb", u"Other"},
  };
  for (const auto& c : cases) EXPECT_EQ(TPJO_BasicPrjParam::ChooseDBIdent(c.a, c.c), c.expected) << ToUtf8(c.a);
}

// A layer query of the given major: one clause, one layer, classes and
// generalisations, packets, sequences and calculations as the major has them.
LegacyBytes LayerQuery(unsigned major) {
  LegacyBytes b;
  b.Top(3613, "Stavix-SLQOBJECT", major, 0).Desc("BOHRUNG").Desc("SIGNS");
  b.Id(3609).Coll(1).Id(3608).U16(1).Text("Clause").I32(0).Text("PETRO");
  b.Id(3607).Text("G").Text("").Text("");
  b.U8(1).U8(2).Bool(true).Bool(false).Nil().U8(0).Nil().U8(0).Nil().U8(0).Nil();
  b.Id(3611).Coll(1).Id(3610).U16(2).Text("Layer").I32(0).Text("1").U8(0).U8(0).Text("").U8(0).Text("").U8(0);
  b.I16(3).U32(0xFF).U32(0);
  if (major >= 2) b.U32(99).Text("expr");
  // Classes, generalisations and the records of id 3623 share this layout and differ only in their
  // id.
  auto klass = [&](unsigned id, const char* name) { b.Id(id).U16(1).Text(name).Text("1,2"); };
  // From major 4 on the classes sit in a typed collection with its own id; before that the plain
  // collection stands directly in the query. The generalisations below change in the same way.
  if (major >= 4) b.Id(3620);
  b.Coll(2);
  klass(3612, "K1");
  klass(3612, "K2");
  if (major >= 2) b.Desc("GUDIC").Double(1.5);
  if (major >= 3) {
    b.Id(3616).Coll(1).Id(3615).U16(1).Text("P").Text("1,2").Bool(false).Bool(true).Real48(2.5).Bool(false);
    b.Real48(0).Bool(false).I16(0).Bool(false).Bool(false).Real48(0.5).Real48(10).Bool(false).Bool(false);
    b.I16(0).U32(0).U32(0).Text("").Text("").U32(5);
    if (major >= 4) b.Id(3621);
    b.Coll(1);
    klass(3617, "G1");
  }
  if (major >= 5) {
    b.Id(3619).Coll(1).Id(3618).U16(1).Text("F").Text("1").I16(0).U32(0).U32(0).U32(0).Bool(true);
    b.Real48(1).Real48(2).U8(0).U8(0);
    // The stock list was appended to the sequence record, so it follows the fields of major 5
    // directly and precedes the next collection.
    if (major >= 6) b.Text("3");
    b.Id(3622).Coll(1);
    klass(3623, "A1");
    b.Id(3627).Coll(1).Id(3626).U16(1).Text("C").U8(1).U16(2).Text("$X$");
    if (major >= 7) b.U16(4);
  }
  return b;
}

TEST_F(LegacyRecords, LayerQueriesByMajor) {
  // Major 9 lies above the last layout change in the builder and must read like 7.
  for (unsigned major : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u}) {
    SCOPED_TRACE(major);
    auto q = Load<TSVQ_Classification>(LayerQuery(major));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->SignDesc, u"SIGNS");
    const auto* clause = q->CLClausels->Objekte->AtAs<TSVQ_Clausel>(0);
    EXPECT_EQ(clause->ClauselDef->SingleDef, u"G");
    EXPECT_TRUE(clause->ClauselMainUeb);
    const auto* layer = q->CLLayers->Objekte->AtAs<TSVQ_Layer>(0);
    EXPECT_EQ(layer->LayerGUID, major >= 2 ? 99u : 0u);
    // Plain collections of older files become typed ones with the same items in order.
    ASSERT_NE(q->CLKlassen, nullptr);
    ASSERT_EQ(q->CLKlassen->Objekte->Count(), 2u);
    EXPECT_EQ(q->CLKlassen->Objekte->AtAs<TSVQ_Klass>(1)->ObjName, u"K2");
    EXPECT_EQ(q->GUDicDesc, major >= 2 ? u"GUDIC" : u"");
    // The collection objects have to exist for each major; only their contents depend on it.
    ASSERT_NE(q->CLGenerals, nullptr);
    EXPECT_EQ(q->CLGenerals->Objekte->Count(), major >= 3 ? 1u : 0u);
    EXPECT_EQ(q->CLPakete->Objekte->Count(), major >= 3 ? 1u : 0u);
    if (major >= 3) {
      const auto* p = q->CLPakete->Objekte->AtAs<TSVQ_Paket>(0);
      EXPECT_EQ(p->MaechtEinzel, 2.5);
      EXPECT_EQ(p->MaxMaecht, 10);
      EXPECT_EQ(p->PaketGUID, 5u);
    }
    EXPECT_EQ(q->CLFolgen->Objekte->Count(), major >= 5 ? 1u : 0u);
    EXPECT_EQ(q->CLCalculations->Objekte->Count(), major >= 5 ? 1u : 0u);
    if (major >= 5) {
      EXPECT_EQ(q->CLFolgen->Objekte->AtAs<TSVQ_Folge>(0)->StockNrList, major >= 6 ? u"3" : u"");
      EXPECT_EQ(q->CLCalculations->Objekte->AtAs<TSVQ_Calculation>(0)->GeneralID, major >= 7 ? 4 : 0);
    }
  }
  ExpectEveryTruncationFails(LayerQuery(7));
}

// ---------------------------------------------------------------- document trees

LegacyBytes DocumentTree(std::initializer_list<std::tuple<uint32_t, uint32_t, uint32_t>> entries) {
  // Writes a document tree from tuples of id, parent and sort id. All entries are folders named
  // after their id, which lets a test identify them by name.
  LegacyBytes b;
  b.Top(2094, "Stavix-ADCSTRUC", 2, 0).Id(2093).Count(uint32_t(entries.size()));
  for (const auto& [id, parent, sort] : entries)
    b.Id(2092).U32(id).U32(parent).U32(sort).U8(1 /* folder */).Text("E" + std::to_string(id));
  b.Bool(false);
  return b;
}

TEST_F(LegacyRecords, DocumentTrees) {
  // The entries are stored in id order, which is neither the sort order nor, with 0x80000000 read
  // as a signed number, ascending.
  auto t = Load<TADCDocumentTree>(DocumentTree({{1, 0, 1}, {2, 1, 5}, {3, 1, 2}, {0x80000000u, 1, 3}}));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->GetRootEntry(), nullptr);
  EXPECT_EQ(t->GetRootEntry()->EntryName, u"E1");
  // Ids compare unsigned.
  ASSERT_NE(t->GetByEntryID(0x80000000u), nullptr);
  EXPECT_EQ(t->GetByEntryID(4), nullptr);
  // The next id is the largest one plus 1. A signed comparison would treat 0x80000000 as negative
  // and arrive at 4.
  EXPECT_EQ(t->TreeEntries->GetNextID(), 0x80000001u);
  TADCSortIDTreeEntries children;
  t->GetSortedChildEntries(1, children);
  ASSERT_EQ(children.Items.size(), 3u);
  // The order follows the sort ids 2, 3 and 5, which belong to the ids 3, 0x80000000 and 2.
  EXPECT_EQ(children.Items[0]->EntryID, 3u);
  EXPECT_EQ(children.Items[1]->EntryID, 0x80000000u);
  EXPECT_EQ(children.Items[2]->EntryID, 2u);
  // An empty tree starts numbering at 1, since parent 0 marks the root.
  EXPECT_EQ(TADCDocumentTree::Create()->TreeEntries->GetNextID(), 1u);
  ExpectEveryTruncationFails(DocumentTree({{1, 0, 1}, {2, 1, 5}}));
}

}  // namespace
