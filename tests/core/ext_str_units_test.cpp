// Units, codes, keys, encodings and the sign-set entry class.
#include <gtest/gtest.h>

#include <cmath>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_TranslationType.h"

using namespace stavix;
using namespace stavix::Ext_Str;

TEST(ExtStrUnits, ConversionTable) {
  struct Case {
    const char16_t* spec;
    double in;
    int mode, dec1, dec2;
    double want;
    bool converted;
  } cases[] = {
      {u"m_ft", 1, 1, 2, 2, 3.28, true},
      {u"m_ft", 3.28, 2, 2, 2, 1, true},
      {u"m@1.3_ft@1.2", 1, 1, 0, 0, 3.28, true},
      {u"m@1.3_ft@1.2", 3.28, 2, 0, 0, 1.0, true},
      {u"m@1.3_ft@1.2", 3.2808, 2, 0, 0, 1.0, true},
      {u"m_in", 1, 1, 2, 2, 39.37, true},
      {u"cm_in", 2.54, 1, 2, 2, 1, true},
      {u"mm_ft.", 304.8, 1, 2, 3, 1, true},
      {u"kPa_ksf", 0, 1, 2, 2, 0, false},
      {u"kPa_ksf", 47.88026, 1, 2, 2, 1, true},
      {u"MPa_ksf", 1, 1, 2, 5, 20.88554, true},
      {u"ml_in3", 1000, 1, 2, 2, 61.02, true},
      {u"cm3_ft3", 28316.846592, 1, 2, 2, 1, true},
      {u"Mg/m3_lb/ft3", 2, 2, 3, 2, 0.032, true},
      {u"g/cm_g/in", 1, 1, 2, 2, 2.54, true},
      {u"kN/m3_pcf", 0.15709, 1, 2, 2, 1, true},
      {u"Nmm/deg_in*lb/deg", 112.9848, 1, 2, 2, 1, true},
      {u"m3_in3", 1.6387064E-5, 1, 2, 2, 1, true},
      {u"m_kPa", 1.234, 1, 2, 2, 1.23, true},  // no entry: only rounded
      {u"m_ft", 1, 0, 2, 2, 1, false},
      {u"", 1, 1, 2, 2, 3.28, true},           // empty: m and ft
      {u"xx_yy", 1, 1, 2, 2, 3.28, true},      // unknown names keep the presets
      {u"m_ft", 0.125, 2, 2, 2, 0.04, true},   // 0.0381: rounded to the first unit's decimals
  };
  for (const auto& c : cases) {
    // The function overwrites its argument, so it works on a copy and the table stays as it is.
    double v = c.in;
    EXPECT_EQ(ConvertUnitValue(v, c.spec, c.mode, c.dec1, c.dec2), c.converted) << ToUtf8(c.spec);
    EXPECT_NEAR(v, c.want, 1E-9) << ToUtf8(c.spec) << " mode " << c.mode;
  }
  // 0.125 is exact in binary and so a true tie, for which ordinary rounding up would give 0.13.
  double half = 0.125;
  EXPECT_TRUE(ConvertUnitValue(half, u"m_kPa", 1, 2, 2));
  EXPECT_DOUBLE_EQ(half, 0.12);  // halves to even
  // The sevens show which outputs the parser touches: the given unit sets its decimals to 1, and
  // the other side keeps its 7.
  int c1, c2, dg1 = 7, dc1 = 7, dg2 = 7, dc2 = 7;
  ParseUnitPair(u"ft@2.1", c1, c2, dg1, dc1, dg2, dc2);
  EXPECT_EQ(UnitName(c1), u"ft");
  EXPECT_EQ(UnitName(c2), u"ft");  // the second keeps its preset
  EXPECT_EQ(dc1, 1);
  EXPECT_EQ(dc2, 7);
  // An unknown unit name must leave all three values as the caller set them, which lets callers
  // fill in defaults first.
  int code = 5, dg = 3, dc = 3;
  ParseUnitSpec(u"unknown", code, dg, dc);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(dc, 3);

  // Under type 3 the result is 2 when only the first flag is set, 1 when only the second is, and 0
  // when both are. An unknown type gives 0 whatever the flags are.
  struct ModeCase {
    bool first, second;
    int type, want;
  } modes[] = {{true, false, 1, 2}, {false, false, 1, 0}, {false, true, 2, 1}, {true, true, 2, 0},
               {true, true, 3, 0},  {true, false, 3, 2},  {false, true, 3, 1}, {true, false, 9, 0}};
  for (const auto& m : modes) EXPECT_EQ(UnitConversionMode(m.first, m.second, m.type), m.want) << m.type;

  EXPECT_EQ(LocalizeLengthUnit(u"mm", 22), u"mm");
  // For 22 the foot and the inch get Cyrillic names, and the closing point of ft. is accepted.
  // Metric units stay as they are.
  EXPECT_EQ(LocalizeLengthUnit(u"ft.", 22), u"\u0444");
  EXPECT_EQ(LocalizeLengthUnit(u"in", 22), u"\u0434\u044E\u0439\u043C");
  EXPECT_EQ(LocalizeLengthUnit(u"cm", 7), u"cm");
}

TEST(ExtStrUnits, CodesTable) {
  EXPECT_TRUE(IsFullTextLayerType(u"gsaschs3"));
  EXPECT_TRUE(IsLayerStandardObjectType(u"G1BORLOG"));
  // Whether the second code may be empty depends on the first: it fails here and passes for
  // KA5LOKAT.
  EXPECT_FALSE(IsLayerTemplatePair(u"G1BORLOG", u""));
  EXPECT_TRUE(IsLayerTemplatePair(u"KA5LOKAT", u""));
  EXPECT_TRUE(IsLayerTemplatePair(u"GSANHA", u"GSASCHS3"));
  EXPECT_FALSE(IsLayerTemplatePair(u"GSANHA", u"S3SCHDAT"));
  EXPECT_TRUE(IsDaboObjectType(u"DaboHydi"));

  // A code can be accepted without being complete: 10YR5 has a usable start but lacks its last
  // part, while 5Q4.4 is rejected outright.
  struct Munsell {
    const char16_t* code;
    bool ok, complete;
  } cases[] = {
      {u"10YR5.3", true, true},  {u"N5", true, true},       {u"N5.5", true, true},    {u"N5.3", true, false},
      {u"NX", false, false},     {u"YR", false, false},     {u"10YR5", true, false},  {u"2.5Y6.4.5", true, true},
      {u"5R4.5", true, true},    {u"5R4.5.5", true, true},  {u"5R4.5.6", true, true}, {u"5R4.5.6.7", true, false}, {u"5Q4.4", false, false},
      {u"7.5GY3.2", true, true}, {u"5BG4X2", true, false},
  };
  for (const auto& c : cases) {
    // Starts as true so that the false expected for rejected codes must come from the call.
    bool complete = true;
    EXPECT_EQ(ParseMunsellColorCode(c.code, complete), c.ok) << ToUtf8(c.code);
    EXPECT_EQ(complete, c.complete) << ToUtf8(c.code);
  }
}

TEST(ExtStrUnits, KeysTable) {
  // The number is filled up to four digits, the type is cut to three letters and the last number
  // is filled up to three: ABCDEF, 0012, SMP, 005. The readers below rely on these fixed
  // positions.
  EXPECT_EQ(BuildPaddedKey(u"ABCDEF", 12, u"SMPL", 5), u"ABCDEF0012SMP005");
  EXPECT_EQ(InvTypeFromInvID(u"ABCDEF0012SMP005"), u"SMP");
  String prefix;
  int number;
  EXPECT_TRUE(SplitPrefixAndNumber(u"ABCDEF0012SMP005", prefix, number));
  EXPECT_EQ(prefix, u"ABCDEF");
  EXPECT_EQ(number, 12);
  // A number of zero counts as no number, and the text in the next call is too short to hold one.
  EXPECT_FALSE(SplitPrefixAndNumber(u"ABCDEF0000", prefix, number));
  EXPECT_FALSE(SplitPrefixAndNumber(u"ABC", prefix, number));

  // The digit is split off only if it lies between lo and hi and follows a character that is no
  // digit, point or colon. Otherwise the code stays whole and the digit is 0.
  struct Trailing {
    const char16_t* code;
    int lo, hi;
    const char16_t* rest;
    int digit;
  } cases[] = {{u"SU2", 1, 3, u"SU", 2}, {u"S1.2", 1, 3, u"S1.2", 0}, {u"SU5", 1, 3, u"SU5", 0},
               {u"S12", 1, 3, u"S12", 0}, {u"2", 1, 3, u"2", 0},      {u"A:1", 1, 3, u"A:1", 0}};
  for (const auto& c : cases) {
    String rest;
    int digit = -1;
    SplitTrailingDigit(c.code, c.lo, c.hi, rest, digit);
    EXPECT_EQ(rest, c.rest) << ToUtf8(c.code);
    EXPECT_EQ(digit, c.digit) << ToUtf8(c.code);
  }

  // Zero has no digits at all and gives empty text. The digits run from 0 to 9 and A to Y, so 34
  // is still one character, and 36 = 1 + 1 * 35 is written 11.
  EXPECT_EQ(IntToBase35(0), u"");
  EXPECT_EQ(IntToBase35(34), u"Y");
  EXPECT_EQ(IntToBase35(35), u"01");  // least significant digit first
  EXPECT_EQ(IntToBase35(36), u"11");
  String key = NewTimeKey();
  EXPECT_EQ(key.size(), 10u);
  String previous = key;
  // The previous key is passed by reference and replaced by the new one, so repeated calls compare
  // against the latest key.
  String next = NextUniqueTimeKey(previous);
  EXPECT_NE(next, key);
  EXPECT_EQ(previous, next);
  EXPECT_EQ(GWaterSignWidth(2), 30);
  EXPECT_EQ(GWaterSignHeight(2), 20);
  EXPECT_EQ(GWaterSignWidth(1), 15);
  EXPECT_EQ(GWaterSignHeight(0), 30);
}

TEST(ExtStrUnits, EncodingsRoundTripAndRejectMalformedTexts) {
  EXPECT_EQ(EncodeStoredPassword(u""), u"");
  EXPECT_EQ(DecodeStoredPassword(u""), u"");
  // Short passwords are filled up to 40 characters, so the first two both give 160 letters. The
  // one with 45 goes past that minimum and gives 180.
  for (const String& pw : {String(u"secret"), String(u"p\u00E4ss \u0416 'x'"), String(45, u'z')}) {
    String stored = EncodeStoredPassword(pw);
    EXPECT_EQ(stored.size(), std::max<size_t>(pw.size(), 40) * 4);
    EXPECT_EQ(stored.find(pw), String::npos);
    EXPECT_EQ(DecodeStoredPassword(stored), pw);
  }
  EXPECT_NE(EncodeStoredPassword(u"a"), EncodeStoredPassword(u"a"));  // random letters
  String stored = EncodeStoredPassword(u"abc");
  // These are a text cut inside a group of four, a text far too short, and one of full length with
  // a wrong first letter. All must end in the same error.
  for (const String& bad : {stored.substr(0, 7), String(u"ABCD"), String(1, u'a') + stored.substr(1)}) {
    try {
      DecodeStoredPassword(bad);
      FAIL() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.Message(), u"ISERR:RDS");
    }
  }

  for (const String& text : {String(u"PRJID=ABC&LOCID=12"), String(u""), String(u"\u00E4 ~")}) {
    String enc = EncodeLinkParam(text);
    // The encoded text has two characters more than the input, so even empty text gives a result
    // that can be decoded.
    EXPECT_EQ(enc.size(), text.size() + 2);
    EXPECT_EQ(DecodeLinkParam(enc), text);
  }
  EXPECT_NE(EncodeLinkParam(u"PRJID"), u"SXPRJID");
  // One text is shorter than the prefix, one has a different prefix, and one has the right prefix
  // but a line feed inside.
  for (const String& bad : {String(u"S"), String(u"QQabc"), String(u"SXa\nb")}) {
    try {
      DecodeLinkParam(bad);
      FAIL() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.Message(), u"ISERR:RDS");
    }
  }
}

TEST(ExtStrUnits, TranslationTypeProperties) {
  // The classes have to be registered before the lookup by name in the next line can find them.
  AddCoreHelperClasses();
  EXPECT_EQ(FindImplementedClass(u"TSClass_TranslationType"), &TSClass_TranslationType::StaticClassInfo());
  auto t = TS_Stavix::CreateRoot<TSClass_TranslationType>();
  t->SetTranslationID(7);
  t->SetTranslationName(u"DIN 4023");
  t->SetTranslationSignTable(u"signs.lib");
  t->SetTranslationSymbTable(u"symbols.lib");
  t->SetDrawBoreholeOption(TDrawBoreholeOption::tdbopt_Nen);
  t->SetLanguage(TResourceLanguage::sstr_dutch);
  EXPECT_EQ(t->TranslationID(), 7);
  EXPECT_EQ(t->GetUserClassName(), u"DIN 4023");
  EXPECT_EQ(t->TranslationSignTable(), u"signs.lib");
  EXPECT_EQ(t->TranslationSymbTable(), u"symbols.lib");
  EXPECT_EQ(t->DrawBoreholeOption(), TDrawBoreholeOption::tdbopt_Nen);
  EXPECT_EQ(t->Language(), TResourceLanguage::sstr_dutch);
  // Properties are reached by position, so changing their order or their storage type would break
  // this check and the next.
  EXPECT_EQ(t->GetProperty(1)->Tag(), kTagWord16);
  EXPECT_EQ(t->GetProperty(5)->Tag(), kTagByte);
}
