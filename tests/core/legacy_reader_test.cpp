// Reading primitives and stream classes of the previous file generation,
// and the text modes of one reading.
#include <gtest/gtest.h>

#include <thread>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"

using namespace stavix;

namespace {

// Takes ints so that a test can list byte values such as 0x9A in braces without a cast for each;
// the cast keeps the low eight bits.
TStavixStream StreamOf(std::initializer_list<int> bytes) {
  Bytes b;
  for (int x : bytes) b.push_back(uint8_t(x));
  return TStavixStream(std::move(b));
}

// Copies the whole string by iterators, so zero bytes inside it survive. Callers therefore build
// the string with an explicit length.
TStavixStream StreamOf(const std::string& raw) { return TStavixStream(Bytes(raw.begin(), raw.end())); }

TEST(LegacyReader, SixByteRealsRoundedToElevenDigits) {
  struct Case {
    std::initializer_list<int> bytes;
    double expected;
  } cases[] = {
      {{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}, 0.0},  // exponent 0 is the value 0
      {{0x81, 0, 0, 0, 0, 0}, 1.0},
      {{0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c}, 0.1},  // 0.1000000000004 in the file
      {{0x82, 0, 0, 0, 0, 0xa0}, -2.5},
      {{0x87, 0xfe, 0xd4, 0x78, 0xe9, 0x76}, 123.456},
  };
  for (const auto& c : cases) {
    TStavixStream s = StreamOf(c.bytes);
    TSReader r(s);
    // The tolerance of this comparison is a few units in the last place. The stored 0.1 is off by
    // about 4e-13, far more than that, so the case passes only if ReadReal rounds.
    EXPECT_DOUBLE_EQ(r.ReadReal(), c.expected);
    // All six bytes have to be consumed, also when the exponent byte alone already decides that
    // the value is 0.
    EXPECT_EQ(r.Remaining(), 0u);
  }
}

TEST(LegacyReader, FixedFieldsAndShapes) {
  std::string raw;
  // The literal is split because a hex escape takes every hex digit that follows, and "abc" would
  // be read as part of it.
  raw += std::string("\x03" "abcXYZ", 7);            // ReadString6: length 3 of 6
  raw += std::string("AB\0Z", 4);                    // ReadShortDescriptor
  raw += std::string("BOHRUNG\0\0", 9);              // ReadDescriptor
  raw += std::string("\x02\x00\xE4\xF6", 4);         // ReadAnsiString: 2 raw bytes
  raw += std::string("\xFF\xFF\x02\x00", 4);         // Point16Read: -1, 2
  raw += std::string("\x01\x00\x02\x00\x03\x00\xFE\xFF", 8);  // Rect16Read
  raw += std::string("\x85\xFF", 2);                 // IntB16To32Read: -123
  TStavixStream s = StreamOf(raw);
  TSReader r(s);
  // The reads have to follow the order in which the fields were appended. Each fixed field is
  // consumed in full, whatever its text length: ReadString6 returns three characters but moves on
  // by seven bytes, or the next read would start at "XYZ".
  EXPECT_EQ(r.ReadString6(), u"abc");
  EXPECT_EQ(r.ReadShortDescriptor(), u"AB");
  EXPECT_EQ(r.ReadDescriptor(), u"BOHRUNG");
  EXPECT_EQ(r.ReadAnsiString(), std::string("\xE4\xF6"));
  TPoint16 p = r.Point16Read();
  EXPECT_EQ(p.X, -1);
  EXPECT_EQ(p.Y, 2);
  // The 16-bit corners are widened with their sign, so FE FF becomes -2 and not 65534.
  TRect32 rc = r.Rect16Read();
  EXPECT_EQ(rc.Left, 1);
  EXPECT_EQ(rc.Bottom, -2);
  EXPECT_EQ(r.IntB16To32Read(), -123);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_THROW(r.ReadByte(), EReadError);
}

TEST(LegacyReader, StringCollectionsCheckTheirTypeId) {
  EnsureMessageTablesLoaded();
  // 69: count 2, two 16-bit-length texts in mode 0, one trailing byte
  TStavixStream ok = StreamOf(std::string("\x45\x00\x02\x00\x00\x00\x02\x00" "ab" "\x01\x00" "c" "\x00", 14));
  TSReader r(ok, 0);
  EXPECT_EQ(r.ReadStrColl(), (std::vector<String>{u"ab", u"c"}));
  EXPECT_EQ(r.Remaining(), 0u);
  // Type id 70 (0x46) takes 2 bytes, the count 4, the length 2 and the text 1, which makes 9.
  // Unlike the stream for 69, nothing follows the last text.
  TStavixStream us = StreamOf(std::string("\x46\x00\x01\x00\x00\x00\x01\x00" "x", 9));
  TSReader r2(us, 0);
  EXPECT_EQ(r2.ReadUSStrColl(), std::vector<String>{u"x"});
  TStavixStream bad = StreamOf({0x46, 0x00, 0, 0, 0, 0});
  TSReader r3(bad, 0);
  try {
    r3.ReadStrColl();
    // Reached only if nothing was thrown; FAIL returns from the test and does not throw into the
    // catch below.
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    EXPECT_NE(e.Message().find(u"70"), String::npos);
  }
  // A count that promises more texts than bytes left is a read error, not an allocation.
  TStavixStream huge = StreamOf({0x45, 0x00, 0xFF, 0xFF, 0xFF, 0x7F});
  TSReader r4(huge, 0);
  EXPECT_THROW(r4.ReadStrColl(), EReadError);
}

TEST(LegacyReader, CyrillicDetectionAndTextModes) {
  const std::string cyr = "\xCF\xF0\xE8\xE2\xE5\xF2";  // Привет in 1251
  EXPECT_FALSE(IsCyrillicAnsiString(""));
  EXPECT_TRUE(IsCyrillicAnsiString("(RDC)abc"));
  // Six high bytes in a row count as Cyrillic, while the single 0xFC among plain letters below
  // does not. The "(RDC)" prefix decides on its own, even before plain text.
  EXPECT_TRUE(IsCyrillicAnsiString(cyr));
  EXPECT_FALSE(IsCyrillicAnsiString("M\xFC" "nchen"));
  EXPECT_EQ(ConvertAnsiString(cyr, 1), u"\u041F\u0440\u0438\u0432\u0435\u0442");
  // Mode 2 decides by the content: this text is converted as Cyrillic and the next one as Western,
  // whereas mode 1 is told and mode 0 keeps 0xCF as U+00CF.
  EXPECT_EQ(ConvertAnsiString(cyr, 2), u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(ConvertAnsiString("M\xFC" "nchen", 2), u"M\u00FCnchen");
  EXPECT_EQ(ConvertAnsiString(cyr, 0), u"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2");
}

// A record with one string property in the 8-bit layout of the older files.
Bytes LegacyStringRecord(const std::string& text) {
  // The header announces one item, which is the string with ident 1. Its length is written as one
  // byte and a zero, so the text may have at most 255 bytes.
  Bytes b = {1, 0, 1, 0, 1, 0, 0, 0, 2, 1, uint8_t(text.size()), 0};
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

class OneString : public TS_Stavix {
  STAVIX_CLASS(OneString, TS_Stavix)
 public:
  void InitProperties() override { InitProperty<TS_PropertyString>(1); }
};
STAVIX_IMPLEMENT_CLASS(OneString, TS_Stavix)

TEST(LegacyReader, TextModeBelongsToOneReadingOfOneThread) {
  EnsureMessageTablesLoaded();
  const std::string cyr = "\xCF\xF0\xE8";
  // Each thread reads the same 8-bit stream in its own mode at the same time.
  auto readIn = [&](uint8_t mode, String& out) {
    for (int i = 0; i < 200; ++i) {
      TStavixStream s(LegacyStringRecord(cyr));
      auto o = TS_Stavix::CreateRoot<OneString>();
      TextModeScope scope(mode);
      o->LoadStavixClassFromStream(s);
      out = o->GetPVString(1);
      // The scope is still alive here, so it is the reading itself that must have put the mode
      // back to 3.
      if (PendingTextMode() != 3) out = u"mode leaked";
    }
  };
  String a, b;
  // std::thread copies its arguments, so the result strings need std::ref. Each thread has its own
  // string, and both are read only after the joins.
  std::thread t1(readIn, 1, std::ref(a));
  std::thread t2(readIn, 0, std::ref(b));
  t1.join();
  t2.join();
  EXPECT_EQ(a, u"\u041F\u0440\u0438");
  EXPECT_EQ(b, u"\u00CF\u00F0\u00E8");
  // A failing reading resets the mode too, and the next reading on the thread is in mode 3.
  {
    TextModeScope scope(0);
    // The header promises five items, but a single byte follows it.
    TStavixStream broken(Bytes{1, 0, 1, 0, 5, 0, 0, 0, 13});
    auto o = TS_Stavix::CreateRoot<OneString>();
    EXPECT_THROW(o->LoadStavixClassFromStream(broken), EStavixError);
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

struct OldThing : TSObject {
  static int loads;
  int32_t value = 0;
  void Load(TSReader& r) override {
    ++loads;
    value = r.ReadI32();
  }
};
int OldThing::loads = 0;

TEST(LegacyReader, StreamClassRegistry) {
  EnsureMessageTablesLoaded();
  // The registry is shared by the whole process. It is emptied here and again at the end, so that
  // id 2000 is free and no factory stays behind for other tests.
  ClearStreamClassRegistry();
  RegisterStreamClass(u"OldThing", 2000, [] { return std::unique_ptr<TSObject>(new OldThing); });
  try {
    RegisterStreamClass(u"Other", 2000, [] { return std::unique_ptr<TSObject>(new OldThing); });
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3209);
    EXPECT_NE(e.Message().find(u"Other"), String::npos);
  }
  // D0 07 is id 2000 with the low byte first, the next four bytes are the value 42, and the last
  // two are the id 0 that the reader below meets.
  TStavixStream s = StreamOf({0xD0, 0x07, 0x2A, 0, 0, 0, 0, 0});
  auto o = s.Get();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(static_cast<OldThing*>(o.get())->value, 42);
  TSReader r(s);
  EXPECT_EQ(r.Get(), nullptr);  // type id 0
  // A failing Load is raised again with 1631 added.
  TStavixStream shortBody = StreamOf({0xD0, 0x07, 0x2A});
  try {
    shortBody.Get();
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2000);
    ASSERT_EQ(e.Errors().size(), 2u);
    EXPECT_EQ(e.Errors()[1], GetMessage(1631));
  }
  TStavixStream unknown = StreamOf({0x39, 0x05});
  try {
    unknown.Get();
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
  }
  ClearStreamClassRegistry();
}

}  // namespace
