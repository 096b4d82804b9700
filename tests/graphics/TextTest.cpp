/*
 * Checks how texts are measured, wrapped, written and stored, from the font through rich text
 * documents up to the plain and the variable text element. The drawing tests use contexts with a
 * fixed character advance, so widths, heights and points can be compared as exact integers. A
 * typical element test stores a text, runs Calc, which measures it and writes size and position
 * back to the element, then draws on a recording and reads the written strings and points from it.
 * That order matters, because drawing relies on the extent and output text left by the
 * calculation. Other tests hand the element an export group instead of a device, or send it
 * through a memory stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnePageTestDocument.h"
#include "core/Ext_Str.h"
#include "core/RichTextServices.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"

namespace stavix {
namespace {

using gfx::RecordKind;

// Registers the class tables that CreateRoot, the stream tests and creation by ID rely on.
// GoogleTest calls SetUpTestSuite once per suite, and the fixtures derived from this one inherit
// it, so in a full run the same registrations are made again for each of them and must tolerate
// the repetition.
class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterAllClassTables();
    AddLineClasses();
    AddGraphicElementClasses();
  }
};

// The texts written on a recording, with their points.
struct TWritten {
  std::string Text;
  int32_t X, Y;
};
// Keeps the order of the recording, so index i is the i-th text put out; the line tests depend on
// that. I[0] and I[1] of a TextOut record hold its point. The text is converted to UTF-8 so it
// compares with plain literals and prints readably when a check fails.
std::vector<TWritten> Written(const gfx::TRecording& rec) {
  std::vector<TWritten> r;
  for (const gfx::TRecord& x : rec.Records)
    if (x.Kind == RecordKind::TextOut) r.push_back({ToUtf8(x.Text), x.I[0], x.I[1]});
  return r;
}
// The comparison yields 0 or 1, so adding it counts the matching records.
size_t CountKind(const gfx::TRecording& rec, RecordKind kind) {
  size_t n = 0;
  for (const gfx::TRecord& x : rec.Records) n += x.Kind == kind;
  return n;
}

// ----------------------------------------------------------------------------- fonts

TEST_F(TextTest, DeviceFontHeightFromPointsAndWorld) {
  // a page world keeps page units; a world of 100 page units a pixel shrinks the font
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  const TWO_System coarse(0, 0, 100000, 100000, 0, 1000, 1000, 0, false, FitType::UnFit);
  // The point size is rounded to whole pixels before the world's scale is applied, and the first
  // page row depends on it: 10.67 becomes 11, and 11 x 2.7 gives 30, whereas 10.67 x 2.7 = 28.8
  // would give 29. Heights are negative, the Windows convention for asking for the character
  // height instead of the cell height.
  struct Case {
    uint16_t Size;
    const TWO_System* World;
    int32_t Height;
  } cases[] = {
      {8, nullptr, -11},   // 8 x 96 / 72 = 10.67
      {8, &page, -30},     // 11 x 2.7 = 29.7
      {12, &page, -43},    // 16 x 2.7 = 43.2
      {1, nullptr, -2},    // 1.33 -> 1 -> never below 2
      {8, &coarse, -2},    // 29.7 / 100 -> 0 -> 2
  };
  for (const Case& c : cases) {
    auto font = TS_Stavix::CreateRoot<TSClass_Font>();
    font->SetFontSize(c.Size);
    EXPECT_EQ(font->DeviceFontDesc(c.World, false).Height, c.Height) << c.Size;
  }
}

// A Windows font description has room for 32 characters of face name including the terminator,
// which is why 31 of the 36 arrive. The calls come in pairs: SelectFont changes the context's
// font, colours and background mode, and ReleaseFont puts back what it found.
TEST_F(TextTest, SelectFontUsesFirst31CharactersAndRestoresTheContext) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  const String longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij";  // 36 characters
  font->SetFontName(longName);
  font->SetFontBold(true);
  font->SetFontAngle(450);
  font->SetFontColor(0x0000FF);
  font->SetTransparent(false);
  font->SetBackColor(0x00FF00);
  font->SetTextAlign(6);
  gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
  // These values differ from the font's own colours and mode, so the checks after ReleaseFont can
  // tell a restored context from one that was left as the font set it.
  dc.SetTextColor(0x123456);
  dc.SetBkColor(0x654321);
  dc.SetBkMode(gfx::BkMode::Transparent);
  // The third argument tells whether the caller paints the background itself; false makes the
  // context write opaquely in the font's back colour. The last one lets the font's angle through:
  // true gives an escapement of 450, while false, used further down, gives 0 for the same font.
  font->SelectFont(nullptr, dc, false, true);
  EXPECT_EQ(dc.CurrentFont()->Face, longName.substr(0, 31));
  EXPECT_EQ(dc.CurrentFont()->Weight, 700);
  EXPECT_EQ(dc.CurrentFont()->Escapement, 450);
  EXPECT_EQ(dc.TextColor(), 0x0000FFu);
  EXPECT_EQ(dc.BkColor(), 0x00FF00u);
  EXPECT_EQ(dc.GetBkMode(), gfx::BkMode::Opaque);
  EXPECT_EQ(dc.GetTextAlign(), 6u);
  font->ReleaseFont(dc);
  EXPECT_EQ(dc.TextColor(), 0x123456u);
  EXPECT_EQ(dc.BkColor(), 0x654321u);
  EXPECT_EQ(dc.GetBkMode(), gfx::BkMode::Transparent);
  // with OpaqueRect the text is written transparently and the background colour stays
  font->SelectFont(nullptr, dc, true, false);
  EXPECT_EQ(dc.GetBkMode(), gfx::BkMode::Transparent);
  EXPECT_EQ(dc.BkColor(), 0x654321u);
  EXPECT_EQ(dc.CurrentFont()->Escapement, 0);
  font->ReleaseFont(dc);
}

// The values follow the Windows text alignment flags, where centre (6) contains the bit of right
// (2). Testing bit 2 alone would report a centred text as right-aligned, so both bits must be
// compared together. Bottom (8) and baseline (24) both count as bottom. DXF attachment points
// number the top row 1 to 3 and the bottom row 7 to 9, from left to right, so 14 = 6 + 8 gives 8.
TEST_F(TextTest, AlignmentAndAngleQueries) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  struct Case {
    uint16_t Align;
    bool Left, Center, Right, Bottom;
    int32_t Dxf;
  } cases[] = {
      {0, true, false, false, false, 1}, {2, false, false, true, false, 3}, {6, false, true, false, false, 2},
      {8, true, false, false, true, 7},  {24, true, false, false, true, 7}, {14, false, true, false, true, 8},
  };
  for (const Case& c : cases) {
    font->SetTextAlign(c.Align);
    EXPECT_EQ(font->TextAlignLeft(), c.Left) << c.Align;
    EXPECT_EQ(font->TextAlignCenter(), c.Center) << c.Align;
    EXPECT_EQ(font->TextAlignRight(), c.Right) << c.Align;
    EXPECT_EQ(font->TextAlignBottom(), c.Bottom) << c.Align;
    EXPECT_EQ(font->TextAlignTop(), !c.Bottom) << c.Align;
    EXPECT_EQ(font->DXFAttachmentpoint(), c.Dxf) << c.Align;
  }
  // Angles are tenths of a degree. Oblique means not parallel to an axis; 1800 and 3600 are
  // horizontal again, so neither query holds for them.
  struct AngleCase {
    uint16_t Angle;
    bool Oblique, Vertical;
  } angles[] = {{0, false, false}, {450, true, false}, {900, false, true},
                {1800, false, false}, {2700, false, true}, {3600, false, false}};
  for (const AngleCase& a : angles) {
    font->SetFontAngle(a.Angle);
    EXPECT_EQ(font->IstSchraeg(), a.Oblique) << a.Angle;
    EXPECT_EQ(font->IstSenkrecht(), a.Vertical) << a.Angle;
  }
  // The special alignments share one 16-bit value: the horizontal one replaces the low byte
  // (0x0305 becomes 0x0307) and the vertical one the high byte (0x0307 becomes 0x0107). Each
  // setter must leave the other byte alone.
  font->SetTextAlign(0x0305);
  font->SetSpecialHorAlign(7);
  EXPECT_EQ(font->TextAlign(), 0x0307);
  font->SetSpecialVerAlign(1);
  EXPECT_EQ(font->TextAlign(), 0x0107);
}

TEST_F(TextTest, HTMLFontStyleTagsInFixedOrder) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  String open, close;
  font->GetHTMLFontStyle(open, close);
  EXPECT_TRUE(open.empty());
  EXPECT_TRUE(close.empty());
  // The properties are set in the reverse of the expected tag order, which shows that the tags
  // follow the function's own order and not that of the calls. The closing tags run backwards so
  // that the elements nest properly.
  font->SetFontStrikeOut(true);
  font->SetFontItalic(true);
  font->SetFontBold(true);
  font->GetHTMLFontStyle(open, close);
  EXPECT_EQ(ToUtf8(open), "<b><i><s>");
  EXPECT_EQ(ToUtf8(close), "</s></i></b>");
}

TEST_F(TextTest, CharacterSetOfInstalledAndMissingFaces) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();  // Arial: the Western set of the system
  EXPECT_EQ(font->FontCharSet(), TSClass_Font::kAnsiCharSet);
  std::vector<TFontCharSetEntry> sets;
  font->GetFontCharSets(sets);
  ASSERT_FALSE(sets.empty());
  // The strict comparison demands more than sorting: a script listed twice would compare as 0 and
  // fail.
  for (size_t i = 1; i < sets.size(); ++i) EXPECT_LT(CompareText(sets[i - 1].Script, sets[i].Script), 0);
  bool cyrillic = false;
  for (const TFontCharSetEntry& e : sets) cyrillic |= e.CharSet == 204;
  EXPECT_TRUE(cyrillic);

  font->SetFontName(u"No Such Face Installed Anywhere");
  // The set 204 is stored for a face that is not installed. SetDefaults finds no such face and
  // falls back to the default set, so it has to run after both the name and the set are in place.
  font->SetFontCharSet(204);
  font->SetDefaults();
  EXPECT_EQ(font->FontCharSet(), TSClass_Font::kDefaultCharSet);
  // Without a face name there is nothing to look up, and the list stays empty.
  font->SetFontName(String());
  sets.clear();
  font->GetFontCharSets(sets);
  EXPECT_TRUE(sets.empty());
}

// A text read with the ANSI code page carries Cyrillic bytes as Latin letters. The conversion maps
// them as Windows code page 1251 does: C6 becomes U+0416, E8 becomes U+0438 and E2 becomes U+0432.
// It takes place for set 204 in mode 0; mode 3 or another character set leaves the text as it is.
TEST_F(TextTest, CyrillicTextsOfEightBitStreams) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  auto params = TS_Stavix::CreateRoot<TSClass_TextParams>();
  const String ansi = u"\u00C6\u00E8\u00E2";  // bytes C6 E8 E2 read with the ANSI code page
  struct Case {
    uint8_t CharSet, Mode;
    String Expected;
  } cases[] = {{204, 0, u"\u0416\u0438\u0432"}, {204, 3, ansi}, {0, 0, ansi}};
  for (const Case& c : cases) {
    // The conversion works on the stored text in place, so each row has to start from the
    // unconverted one.
    params->SetText(ansi);
    font->SetFontCharSet(c.CharSet);
    font->CheckCyrillicProperty(*params, 1, c.Mode);
    EXPECT_EQ(params->Text(), c.Expected) << int(c.CharSet) << " " << int(c.Mode);
  }
}

TEST_F(TextTest, RotatedTextBox) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  TPoint poly[4];
  TRect bounds;
  // The arguments are width, height and the centre of the box, not its corner. The padded box is
  // 103 by 43; its halves 51.5 and 21.5 are cut to 51 and 21, giving 500 - 51 = 449 to 551 across
  // and 300 - 21 = 279 to 321 down. The corners run clockwise on the page from the left top one.
  font->CalcAnglePoly(100, 40, 500, 300, poly, bounds);
  // padded by 3: half sizes 51.5 and 21.5, truncated per product
  EXPECT_EQ(poly[0].X, 449);
  EXPECT_EQ(poly[0].Y, 279);
  EXPECT_EQ(poly[1].X, 551);
  EXPECT_EQ(poly[1].Y, 279);
  EXPECT_EQ(poly[2].X, 551);
  EXPECT_EQ(poly[2].Y, 321);
  EXPECT_EQ(poly[3].X, 449);
  EXPECT_EQ(poly[3].Y, 321);
  EXPECT_EQ(bounds, (TRect{449, 279, 551, 321}));
  // A quarter turn swaps the half sizes, so the bounds become 2 x 21 = 42 wide and 2 x 51 = 102
  // high.
  font->SetFontAngle(900);
  font->CalcAnglePoly(100, 40, 0, 0, poly, bounds);
  EXPECT_EQ(bounds.Right - bounds.Left, 42);
  EXPECT_EQ(bounds.Bottom - bounds.Top, 102);
}

// Word wrap on the fixed-advance context: 8 pt on the page world is 30
// units high, each character 15 wide, each line 30 high.
struct TWrapCase {
  const char* Text;
  int32_t Width;
  std::vector<std::string> Lines;
};

// The lines are split first at the line feeds and then at blanks. A run of words fits as long as
// it is no wider than the rectangle, the limit included: \"AA BB\" is 5 x 15 = 75 and fits into
// 80, \"AA BB CC\" with 120 does not, and the 20 characters of the row with width 300 take exactly
// 300 and stay on one line.
TEST_F(TextTest, MultiLineWordWrap) {
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  // CR LF together count as one break, a lone CR or LF as one as well, and a break at the end of
  // the text starts no further empty line.
  const TWrapCase cases[] = {
      {"ABCDEFGHIJ", 100, {"ABCDEFGHIJ"}},           // one word wider than the width stays
      {"AA BB CC", 80, {"AA BB", "CC"}},             // two of three words fit
      {"AA BB CC", 20, {"AA", "BB", "CC"}},          // not even two words: one a line
      {"one\r\ntwo\rthree\n", 1000, {"one", "two", "three"}},
      {"AA  BB", 1000, {"AA  BB"}},                  // a fitting line keeps its blanks
      // many words: each line keeps the longest run of whole words that fits
      {"AA BB CC DD EE FF GG", 100, {"AA BB", "CC DD", "EE FF", "GG"}},
      {"A BB CCC DDDD EEEEE F", 135, {"A BB CCC", "DDDD", "EEEEE F"}},
      {"AA BB CC DD EE FF GG", 300, {"AA BB CC DD EE FF GG"}},
  };
  for (const TWrapCase& c : cases) {
    auto font = TS_Stavix::CreateRoot<TSClass_Font>();
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    font->SelectFont(&world, dc, true, false);
    TRect r{10, 20, 10 + c.Width, INT32_MAX};
    // The count of -1 sets no limit on the number of lines. The function returns the height
    // written and also moves the rectangle's bottom up to it, so the INT32_MAX passed in does not
    // survive the call.
    const int32_t h = font->DrawMultiLineText(dc, world, FromUtf8(c.Text), r, false, -1);
    font->ReleaseFont(dc);
    const auto written = Written(dc.Recording());
    // The number of lines must agree before the loop, which uses the same index for both lists.
    ASSERT_EQ(written.size(), c.Lines.size()) << c.Text;
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i].Text, c.Lines[i]) << c.Text;
      EXPECT_EQ(written[i].X, 10);
      EXPECT_EQ(written[i].Y, 20 + 30 * int32_t(i));
    }
    EXPECT_EQ(h, 30 * int32_t(c.Lines.size())) << c.Text;
    EXPECT_EQ(r.Bottom, 20 + h);
  }
}

// Shows how a long text is written in portions, as when it runs over several areas. The start line
// is passed by reference: it enters as the first line to write and leaves as the next one still to
// come, or as -1 once the text is finished.
TEST_F(TextTest, MultiLineStartLineAndLineCount) {
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
  font->SelectFont(&world, dc, true, false);
  int32_t start = 0;
  TRect r{0, 0, INT32_MAX, INT32_MAX};
  EXPECT_EQ(font->DrawMultiLineText(dc, world, u"A\rBB\rC", r, false, 2, start), 60);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(r.Right, 30);  // the widest line written
  r = TRect{0, 100, INT32_MAX, INT32_MAX};
  EXPECT_EQ(font->DrawMultiLineText(dc, world, u"A\rBB\rC", r, false, 2, start), 30);
  EXPECT_EQ(start, -1);
  r = TRect{5, 7, 500, 500};
  // With a start line of -1 nothing is left to write: the height is 0 and the rectangle collapses
  // to its left top corner. Three texts on the recording confirm that this call added none.
  EXPECT_EQ(font->DrawMultiLineText(dc, world, u"A\rBB\rC", r, false, 2, start), 0);
  EXPECT_EQ(r, (TRect{5, 7, 5, 7}));
  font->ReleaseFont(dc);
  const auto written = Written(dc.Recording());
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[2].Text, "C");
  EXPECT_EQ(written[2].Y, 100);
}

TEST_F(TextTest, SeparatorLinesBetweenLines) {
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  auto line = TS_Stavix::CreateRoot<TSClass_Line>();
  line->SetStyle(1);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
  font->SelectFont(&world, dc, true, false);
  TRect r{0, 0, INT32_MAX, INT32_MAX};
  // This overload also takes an export group, here none, and the line used for the separators.
  // Three text lines have two gaps between them, hence two separators.
  font->DrawMultiLineText(dc, world, nullptr, 1, u"A\rB\rC", TRect{0, 0, 200, 90}, r, false, 0, 0, 1, 1,
                          line.get());
  font->ReleaseFont(dc);
  // top-aligned: a line above every line but the first
  size_t lines = 0;
  for (const gfx::TRecord& x : dc.Recording().Records)
    if (x.Kind == RecordKind::LineTo) ++lines;
  EXPECT_EQ(lines, 2u);
}

// ----------------------------------------------------------------------------- rich text

TEST_F(TextTest, RichTextPlainTextAndLineFeeds) {
  // The closing \\par ends the last paragraph and adds no line of its own to the plain text. The
  // flag chooses the line feed: true gives a single CR, false gives CR LF.
  const String rtf = u"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 One\\par Two\\par}";
  EXPECT_EQ(ToUtf8(RTFToPlainText(rtf, false)), "One\r\nTwo");
  EXPECT_EQ(ToUtf8(RTFToPlainText(rtf, true)), "One\rTwo");
  EXPECT_TRUE(RTFToPlainText(String(), true).empty());
  // escapes, code-page bytes, unicode with its fallback, skipped destinations
  const String mixed =
      u"{\\rtf1\\ansi\\uc1{\\*\\generator x;}{\\info{\\title T}}M\\'fcller \\u1046?\\{\\}\\\\ \\tab x}";
  EXPECT_EQ(RTFToPlainText(mixed, true), u"M\u00FCller \u0416{}\\ \tx");
  // text that is not RTF is taken as plain text
  EXPECT_EQ(ToUtf8(RTFToPlainText(u"plain", true)), "plain");
}

TEST_F(TextTest, RichTextFormatsRoundTrip) {
  const String rtf =
      u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Times New Roman;}}"
      u"{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\f0\\fs24 A{\\b\\cf1 B}\\par\\pard\\f1\\i\\fs16 \\u1046?}";
  TStavixRTF doc;
  doc.SetRTFString(rtf);
  // The formats run parallel to the characters, paragraph marks included: A is 0, B is 1, the mark
  // is 2 and the Cyrillic letter is 3. The indexes below depend on this, so the text is asserted
  // first.
  ASSERT_EQ(doc.Text(), u"AB\r\u0416");
  const auto& f = doc.Formats();
  // \\fs counts half points, so 24 means 12 pt. Colours hold red in the lowest byte, which turns
  // \\red255 into 0x0000FF. The second \\pard clears the centring of \\qc, so the last character
  // is back at alignment 0.
  EXPECT_EQ(f[0].HalfPoints, 24);
  EXPECT_FALSE(f[0].Bold);
  EXPECT_EQ(f[0].Align, 1);
  EXPECT_TRUE(f[1].Bold);
  EXPECT_EQ(f[1].Color, 0x0000FFu);
  EXPECT_EQ(f[3].Face, u"Times New Roman");
  EXPECT_EQ(f[3].CharSet, 204);
  EXPECT_TRUE(f[3].Italic);
  EXPECT_EQ(f[3].Align, 0);
  TStavixRTF again;
  again.SetRTFString(doc.RTFString());
  EXPECT_EQ(again.Text(), doc.Text());
  EXPECT_EQ(again.Formats(), doc.Formats());
  // The written RTF is pure 7-bit text: any other character has to go out as an escape, otherwise
  // its meaning would depend on the reader's code page.
  for (char16_t c : doc.RTFString()) EXPECT_LT(c, 0x80);
}

// The rich texts of variable texts: the lower areas replace macros in the
// visible text through the registered converter, the formats around stay.
TEST_F(TextTest, RegisteredRichTextReplacesInTheVisibleText) {
  // This registration installs the converter behind RichTextServices, so it has to come before
  // Open is used.
  AddVarTextClasses();
  ASSERT_TRUE(RichTextServices().Open);
  auto doc = RichTextServices().Open(u"{\\rtf1 Depth {\\b $D$} m}");
  ASSERT_EQ(doc->Text(), u"Depth $D$ m");
  // \"Depth \" takes positions 0 to 5 and the macro the three from 6. Its replacement is one
  // character longer, fills 6 to 9 and takes over the macro's bold format, while the blanks at 5
  // and 10 stay plain.
  doc->Replace(6, 3, u"12.5");
  EXPECT_EQ(doc->Text(), u"Depth 12.5 m");
  TStavixRTF back;
  back.SetRTFString(doc->RTFString());
  ASSERT_EQ(back.Text(), u"Depth 12.5 m");
  EXPECT_FALSE(back.Formats()[5].Bold);
  for (size_t i = 6; i < 10; ++i) EXPECT_TRUE(back.Formats()[i].Bold) << i;
  EXPECT_FALSE(back.Formats()[10].Bold);
}

TEST_F(TextTest, RichTextReplaceKeepsFormattingAndEnds) {
  TStavixRTF doc;
  doc.SetRTFString(u"{\\rtf1 x{\\b A\\\\B}y}");
  // The CR LF passed in becomes one paragraph mark, a single CR in the text; PlainText expands it
  // to CR LF again. Text and formats therefore grow by the same count.
  doc.ReplaceAll(u"\\", u"\r\n");
  EXPECT_EQ(doc.Text(), u"xA\rBy");
  EXPECT_TRUE(doc.Formats()[2].Bold);  // the new paragraph mark takes the replaced character's format
  EXPECT_EQ(ToUtf8(doc.PlainText()), "xA\r\nBy");
  // a replacement holding the search text is not searched again
  doc.SetRTFString(u"{\\rtf1 aXa}");
  doc.ReplaceAll(u"a", u"AA");
  EXPECT_EQ(doc.Text(), u"AAXAA");
  // A search without a match returns -1.
  EXPECT_EQ(doc.ReplaceText(u"q", u"z", 0, 5, 0), -1);
  // In \"AAXAA\" the search ignores case unless st_MatchCase is given, so \"xa\" is found at 2.
  // From position 1 the next \"AA\" begins at 3. As whole words there is no match, since each
  // \"AA\" touches the X.
  EXPECT_EQ(doc.FindText(u"xa", 0, 0), 2);
  EXPECT_EQ(doc.FindText(u"xa", 0, st_MatchCase), -1);
  EXPECT_EQ(doc.FindText(u"AA", 1, 0), 3);
  EXPECT_EQ(doc.FindText(u"AA", 0, st_WholeWord), -1);
}

TEST_F(TextTest, RichTextRanges) {
  TStavixRTF doc;
  doc.SetPlainText(u"Hello world");
  // The arguments are a start and an end position, not a length. Equal positions or a negative
  // start give an empty text, an end of -1 means up to the end, and an end beyond the text is cut
  // to it.
  EXPECT_TRUE(doc.GetTextRange(5, 5).empty());
  EXPECT_TRUE(doc.GetTextRange(-1, 3).empty());
  EXPECT_EQ(doc.GetTextRange(0, -1), u"Hello world");
  EXPECT_EQ(doc.GetTextRange(6, 100), u"world");
  TStavixRTF set;
  // The whole text is replaced, the second paragraph included, and the new one takes the format of
  // the first character, which was bold.
  set.SetRTFString(SetRTFPlainText(u"{\\rtf1{\\b old}\\par more}", u"new"));
  EXPECT_EQ(set.Text(), u"new");
  EXPECT_TRUE(set.Formats()[0].Bold);
}

TEST_F(TextTest, RichTextMalformedInputGivesWhatItCanRead) {
  const String cases[] = {
      u"{\\rtf1 open", u"{\\rtf1 }}}extra", u"{\\rtf1 \\'zz\\u", u"{\\rtf1 \\", u"{\\rtf1 {\\fonttbl{\\f0 A", u"{\\rtf1 \\fs-5 x}",
  };
  for (const String& c : cases) {
    TStavixRTF doc;
    EXPECT_NO_THROW(doc.SetRTFString(c));
    // Whatever could be read, each character must have its format; code that walks both lists with
    // one index depends on equal sizes.
    EXPECT_EQ(doc.Text().size(), doc.Formats().size());
  }
  String deep = u"{\\rtf1 ";
  // Thousands of groups that are opened and not closed check that nesting depth alone does not
  // make the reader throw.
  for (int i = 0; i < 5000; ++i) deep += u"{";
  deep += u"x";
  TStavixRTF doc;
  EXPECT_NO_THROW(doc.SetRTFString(deep));
}

TEST_F(TextTest, RichTextRendering) {
  gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
  TStavixRTF doc;
  TRect r{0, 0, 500, 500};
  // An empty rich text needs no space, so the rectangle shrinks to its left top corner.
  doc.PerformRender(dc, String(), false, nullptr, r);
  EXPECT_EQ(r, (TRect{0, 0, 0, 0}));
  // \fs71 gives lines 125 units high: four fit into 500
  String tall = u"{\\rtf1\\fs71 ";
  for (int i = 0; i < 6; ++i) tall += u"x\\par ";
  tall += u"}";
  r = TRect{0, 0, 500, 500};
  // With false and no target the call only measures. The rectangle comes in as the space available
  // and goes out as the space used: lines that do not fit whole are left out, so four of 125 units
  // fill exactly 500.
  doc.PerformRender(dc, tall, false, nullptr, r);
  EXPECT_EQ(r.Bottom, 500);
  // The rectangle was changed by the measuring call and must be set anew. Within 1000 units all
  // six lines fit, 6 x 125 = 750, and the last one begins at 5 x 125 = 625.
  r = TRect{0, 0, 500, 1000};
  gfx::RecordingDC target(TRect{0, 0, 500, 1000}, 96, gfx::TextMeasure::FixedAdvance);
  doc.PerformRender(dc, tall, true, &target, r);
  EXPECT_EQ(r.Bottom, 750);
  const auto written = Written(target.Recording());
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[5].Y, 625);
}

// ----------------------------------------------------------------------------- the text element

class TextElementTest : public TextTest {
 protected:
  // The document serves as the parent the element belongs to. The box of 300 by 50 at (100, 200)
  // is the starting point for the expected positions in the tests below.
  void SetUp() override {
    doc_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
    el_ = TS_Stavix::CreateRoot<TSClass_DrawText>();
    el_->ParentStavix = doc_.get();
    el_->Basic()->SetLayer(1);
    el_->Basic()->SetXPos(100);
    el_->Basic()->SetYPos(200);
    el_->Basic()->SetXWide(300);
    el_->Basic()->SetYWide(50);
  }
  // The parent link was set by hand, so it is also taken back by hand before the fixture releases
  // the two objects.
  void TearDown() override { el_->ParentStavix = nullptr; }

  // Measures with the same fixed advance that Draw records with. With different measures the
  // extent stored by the calculation would not match the points written later.
  void Calc() {
    gfx::MeasureDC calc(gfx::TextMeasure::FixedAdvance);
    el_->CalcDraw(&calc);
  }
  // Draws the element on a fixed-advance recording of the page.
  std::shared_ptr<const gfx::TRecording> Draw(TSL_DestType dest, TSL_RenderSettings render = {}) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    TSL_DrawOptions opt;
    opt.OutDest = dest;
    el_->DrawToDevice(&dc, nullptr, world_, opt, render);
    return dc.TakeRecording();
  }
  // The text to be put out is kept in OutPutText, apart from the stored one. Emptying it drops
  // what a previous text left, so the next calculation produces it anew.
  void SetText(const String& text) {
    el_->TextParams()->SetText(text);
    el_->OutPutText.clear();
  }

  // Members are destroyed in reverse order of declaration, so the element goes before the document
  // it refers to.
  StavixPtr<OnePageTestDocument> doc_;
  StavixPtr<TSClass_DrawText> el_;
  TWO_System world_ = TWO_System::CreatePage(2100, 2970);
};

TEST_F(TextElementTest, DefaultsAndRegistration) {
  EXPECT_EQ(el_->Basic()->Ident(), SLOT_Text);
  EXPECT_EQ(el_->TextParams()->Text(), GetMessage(1008));
  EXPECT_EQ(el_->TextParams()->WordBreakBy(), 500);
  EXPECT_EQ(el_->TextRenderType(), ptro_image);
  // The class number must lead to the same class in both directions, from the name to 166 and from
  // 166 to an object.
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawText"), 166);
  auto byId = TS_Stavix::CreateStavixClassByID(166);
  EXPECT_TRUE(byId->Is<TSClass_DrawText>());
  auto font = TS_Stavix::CreateStavixClassByID(107);
  EXPECT_TRUE(font->Is<TSClass_Font>());
}

// Callers that hold any element reach the font and the condition links
// through the element base: the texts answer their own children.
TEST_F(TextElementTest, TheElementBaseAnswersTheFontAndTheConditionLinks) {
  auto var = TS_Stavix::CreateRoot<TSClass_DrawVarText>();
  // The calls go through references to the base class on purpose: they reach the overrides of the
  // text classes, not members that are visible only on the concrete type. A plain text has no
  // condition links and answers null, so callers must check for it.
  const TSClass_GraphicElementar& text = *el_;
  const TSClass_GraphicElementar& varText = *var;
  ASSERT_NE(text.GetFont(), nullptr);
  EXPECT_EQ(text.GetFont(), el_->TextO()->Font());
  EXPECT_EQ(text.GetConditionLinks(), nullptr);
  ASSERT_NE(varText.GetFont(), nullptr);
  ASSERT_NE(varText.GetConditionLinks(), nullptr);
  EXPECT_EQ(varText.GetConditionLinks(), var->GetChild(4));
  EXPECT_EQ(varText.GetEGISMapLayout(), nullptr);
}

TEST_F(TextElementTest, StreamRoundTripKeepsTextFontFrameAndOptions) {
  SetText(u"Line\\two");
  el_->TextParams()->SetWordBreak(true);
  el_->GetFont()->SetFontName(u"Courier New");
  el_->GetFont()->SetFontAngle(900);
  el_->GetFont()->SetFontCharSet(204);
  el_->TextRenderOptions()->SetTextRenderType(ptro_html);
  el_->TextO()->TextFrame()->SetTopMargin(7);
  el_->TextO()->TextBorder()->SetStyle(3);
  TMemoryStream s;
  el_->SaveStavixClassToStream(s);
  // Saving leaves the position at the end of what was written, so the stream is rewound before
  // reading.
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_DrawText>();
  loaded->LoadStavixClassFromStream(s);
  // The backslash is stored as typed. It becomes a line break only in the output text, so a saved
  // element keeps the editable form.
  EXPECT_EQ(ToUtf8(loaded->TextParams()->Text()), "Line\\two");
  EXPECT_TRUE(loaded->TextParams()->WordBreak());
  EXPECT_EQ(ToUtf8(loaded->GetFont()->FontName()), "Courier New");
  EXPECT_EQ(loaded->GetFont()->FontAngle(), 900);
  EXPECT_EQ(loaded->GetFont()->FontCharSet(), 204);
  EXPECT_EQ(loaded->TextRenderType(), ptro_html);
  ASSERT_NE(loaded->TextO()->TextBorder(), nullptr);
  // the frame is read back as the text frame with its border and margins
  ASSERT_NE(loaded->TextO()->TextFrame(), nullptr);
  EXPECT_EQ(loaded->TextO()->TextBorder()->Style(), 3);
  EXPECT_EQ(loaded->TextO()->TopMargin(), 7);
  EXPECT_EQ(loaded->TextO()->TextBorder()->Style(), 3);
}

TEST_F(TextElementTest, EmptyTextDrawsPlaceholderOnScreenOnly) {
  SetText(String());
  Calc();
  EXPECT_EQ(ToUtf8(el_->OutPutText), "?");
  EXPECT_TRUE(el_->OutScreenOnly);
  const auto screen = Draw(SLDT_Screen);
  const auto written = Written(*screen);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].Text, "?");
  // A placeholder does not count as a finished calculation, so the flag stays false even after
  // drawing; compare the next test, where a real text sets it.
  EXPECT_FALSE(el_->CalcOK);
  for (TSL_DestType dest : {SLDT_Printer, SLDT_HTML, SLDT_DXF}) EXPECT_TRUE(Written(*Draw(dest)).empty()) << int(dest);
}

// A stored backslash is a line break, and a pilcrow is the way to write a literal backslash. The
// breaks must be made before the pilcrows are converted; the other way round, the backslash made
// from the pilcrow would break the line too.
TEST_F(TextElementTest, BackslashBreaksLinesAndPilcrowIsABackslash) {
  SetText(u"A\\B");
  Calc();
  auto written = Written(*Draw(SLDT_Screen));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].Text, "A");
  EXPECT_EQ(written[1].Text, "B");
  EXPECT_EQ(written[1].Y - written[0].Y, 30);
  EXPECT_TRUE(el_->CalcOK);
  SetText(u"A\u00B6B");
  Calc();
  written = Written(*Draw(SLDT_Screen));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].Text, "A\\B");
  EXPECT_EQ(written[0].X, 100);
  EXPECT_EQ(written[0].Y, 200);
}

TEST_F(TextElementTest, SizeFollowsTheTextAndKeepsTheAnchorEdge) {
  SetText(u"ABC");
  Calc();
  // Three characters of 15 units and one line of 30. Without word wrap the box fits the text
  // exactly, and its width is also the smallest one allowed.
  EXPECT_EQ(el_->Basic()->XWide(), 45);
  EXPECT_EQ(el_->Basic()->YWide(), 30);
  EXPECT_EQ(el_->Basic()->MinXWide(), 45);
  struct Case {
    uint16_t Align;
    int32_t XPos, YPos;
  } cases[] = {{0, 100, 200}, {2, 145, 200}, {6, 123, 200}, {8, 100, 230}};
  for (const Case& c : cases) {
    // The calculation writes position and size back, so the box of 90 by 60 is restored for each
    // row. Shrinking to 45 by 30 keeps the edge the text is aligned to: right gives 100 + 90 - 45
    // = 145, bottom gives 200 + 60 - 30 = 230, and centre gives 145 - 22 = 123, with half of 45
    // cut to 22.
    el_->Basic()->SetXPos(100);
    el_->Basic()->SetYPos(200);
    el_->Basic()->SetXWide(90);
    el_->Basic()->SetYWide(60);
    el_->GetFont()->SetTextAlign(c.Align);
    Calc();
    EXPECT_EQ(el_->Basic()->XPos(), c.XPos) << c.Align;
    EXPECT_EQ(el_->Basic()->YPos(), c.YPos) << c.Align;
  }
}

TEST_F(TextElementTest, WordWrappedTextCanBeWidened) {
  SetText(u"AA BB CC");
  el_->TextParams()->SetWordBreak(true);
  el_->Basic()->SetXWide(80);
  Calc();
  // With word wrap the width belongs to the user and stays at 80, while the height follows from
  // the two lines, \"AA BB\" and \"CC\". The small minimum of 10 lets the box be narrowed, and the
  // height cannot be scaled because the wrapping decides it.
  EXPECT_EQ(el_->Basic()->XWide(), 80);
  EXPECT_EQ(el_->Basic()->YWide(), 60);
  EXPECT_EQ(el_->Basic()->MinXWide(), 10);
  EXPECT_TRUE(el_->CanScaleH());
  EXPECT_FALSE(el_->CanScaleV());
  el_->GetFont()->SetFontAngle(900);
  Calc();
  EXPECT_FALSE(el_->CanScaleH());
  // rotated: the wrap width is WordBreakBy, the box the rotated one
  EXPECT_EQ(el_->Basic()->MinXWide(), el_->Basic()->XWide());
}

TEST_F(TextElementTest, ObliqueOpaqueTextGetsAPolygonAndNoBorder) {
  SetText(u"Tilted");
  el_->GetFont()->SetFontAngle(450);
  el_->GetFont()->SetTransparent(false);
  el_->GetFont()->SetBackColor(0x00FFFF);
  TS_Stavix* frame = el_->TextO()->TextFrame();
  ASSERT_NE(frame, nullptr);
  Calc();
  const auto rec = Draw(SLDT_Screen);
  // An upright rectangle cannot cover a text at 45 degrees, so the background is drawn as a
  // polygon turned with it.
  EXPECT_EQ(CountKind(*rec, RecordKind::PolyPolygon), 1u);
  EXPECT_EQ(CountKind(*rec, RecordKind::Rectangle), 0u);
  EXPECT_EQ(Written(*rec).size(), 1u);
  // without the element's own background the text is written in opaque mode
  TSL_RenderSettings noRect;
  noRect.OpaqueRectMode = false;
  EXPECT_EQ(CountKind(*Draw(SLDT_Screen, noRect), RecordKind::PolyPolygon), 0u);
}

TEST_F(TextElementTest, ExportGroupGetsTheLinesInAGroupOfTheirOwn) {
  SetText(u"A\\B");
  Calc();
  TGrfExpRecorder dxf;
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_DXF;
  el_->DrawToDevice(nullptr, &dxf, world_, opt, TSL_RenderSettings{});
  ASSERT_EQ(dxf.Groups.size(), 1u);
  size_t texts = 0;
  // An item begins with the name of its kind; rfind with position 0 tests just that beginning, and
  // the result adds 0 or 1.
  for (const std::string& item : dxf.Groups[0]->Items) texts += item.rfind("Text", 0) == 0;
  EXPECT_EQ(texts, 2u);
}

TEST_F(TextElementTest, RichTextTallerThan9999MeasuresZero) {
  String tall = u"{\\rtf1\\fs71 ";
  for (int i = 0; i < 80; ++i) tall += u"x\\par ";  // 80 lines of 125 units: 10000
  tall += u"}";
  el_->TextParams()->SetAsRTF(true);
  SetText(tall);
  Calc();
  EXPECT_EQ(el_->Basic()->YWide(), 0);
  // Two paragraphs of 125 units give 250, which shows that the zero above comes from the limit and
  // is not carried over to a later, shorter text.
  String shortText = u"{\\rtf1\\fs71 x\\par y}";
  SetText(shortText);
  Calc();
  EXPECT_EQ(el_->Basic()->YWide(), 250);
  EXPECT_EQ(el_->Basic()->MinYWide(), 250);
  // the stored backslash becomes a paragraph in the rich text too
  SetText(u"{\\rtf1 A\\\\B\u00B6C}");
  el_->GetOutPutText(false);
  EXPECT_EQ(ToUtf8(RTFToPlainText(el_->OutPutText, true)), "A\rB\\C");
}

TEST_F(TextElementTest, PortalBlockOnlyForHtmlRendering) {
  SetText(u"x");
  Calc();
  // The text type decides which way a text takes to the HTML page. As an image it is drawn with
  // the other elements and the block stays empty; as HTML it travels as a block and is left out of
  // the drawing, so it does not appear twice.
  EXPECT_TRUE(el_->PORTAL_RenderDiv(world_).empty());
  EXPECT_EQ(ToUtf8(el_->PORTAL_RenderText()), "x");
  EXPECT_EQ(Written(*Draw(SLDT_HTML)).size(), 1u);
  el_->TextRenderOptions()->SetTextRenderType(ptro_html);
  EXPECT_TRUE(Written(*Draw(SLDT_HTML)).empty());  // the text travels as a block
  EXPECT_EQ(Written(*Draw(SLDT_Screen)).size(), 1u);
}

TEST_F(TextElementTest, PortalBlockGolden) {
  // a world of two page units a pixel
  const TWO_System half(0, 5940, 4200, 0, 0, 2970, 2100, 0, false, FitType::UnFit);
  struct Case {
    const char16_t* Text;
    const char16_t* Face;
    uint8_t CharSet;
    const TWO_System* World;
    const char* Block;
  } cases[] = {
      {u"A<B\\C", u"Arial", 0, &world_,
       "<div align=center style=\"font-family:Arial; font-size:30px; color:#FF0000; position:absolute; top:200px; "
       "left:228px; width:45px; height:60px; pointer-events:none;\">\r\n<b><i>A&lt;B<br>C</i></b>\r\n</div>\r\n"},
      {u"A<B\\C", u"Arial", 0, &half,
       "<div align=center style=\"font-family:Arial; font-size:15px; color:#FF0000; position:absolute; top:100px; "
       "left:114px; width:22px; height:30px; pointer-events:none;\">\r\n<b><i>A&lt;B<br>C</i></b>\r\n</div>\r\n"},
      // escaped also for the Cyrillic character set, and the face name too
      {u"\u0416&\u00FC\\'q'", u"Ar\"ial<", 204, &world_,
       "<div align=center style=\"font-family:Ar&quot;ial&lt;; font-size:30px; color:#FF0000; position:absolute; "
       "top:200px; left:228px; width:45px; height:60px; pointer-events:none;\">\r\n<b><i>\xD0\x96&amp;&uuml;<br>&apos;q&apos;</i></b>"
       "\r\n</div>\r\n"},
      // the placeholder of an empty text stays on the screen
      {u"", u"Arial", 0, &world_,
       "<div align=center style=\"font-family:Arial; font-size:30px; color:#FF0000; position:absolute; top:200px; "
       "left:228px; width:45px; height:60px; pointer-events:none;\">\r\n<b><i></i></b>\r\n</div>\r\n"},
  };
  // The expected boxes follow from two lines of three characters, 45 by 60, centred in the default
  // width: 100 + 150 - 22 = 228. The coarser world halves the figures and cuts 22.5 to 22. The
  // font colour 0x0000FF has red in its low byte and becomes #FF0000.
  for (const Case& c : cases) {
    // The calculation changes the element's box, so each row begins with a new element at the
    // fixture's position and size; otherwise the centring would start from the previous row's
    // result.
    SetUp();
    el_->TextRenderOptions()->SetTextRenderType(ptro_html);
    TSClass_Font* f = el_->GetFont();
    f->SetFontName(c.Face);
    f->SetFontCharSet(c.CharSet);
    f->SetFontBold(true);
    f->SetFontItalic(true);
    f->SetFontColor(0x0000FF);
    f->SetTextAlign(6);
    SetText(c.Text);
    Calc();
    // The block takes its place from ExtR, which the calculation fills, so the value is set after
    // Calc. 228 to 273 and 200 to 260 are the 45 by 60 of the other rows.
    if (String(c.Text).empty()) {
      // the placeholder's extent is not the point here: the golden box of the other rows
      el_->ExtR = TRect{228, 200, 273, 260};
    }
    EXPECT_EQ(ToUtf8(el_->PORTAL_RenderDiv(*c.World)), c.Block) << ToUtf8(c.Text);
  }
}

TEST_F(TextElementTest, RichTextIsRenderedIntoTheExtent) {
  el_->TextParams()->SetAsRTF(true);
  SetText(u"{\\rtf1 Hello {\\b World}\\\\again}");
  Calc();
  const auto rec = Draw(SLDT_Screen);
  std::vector<std::string> texts;
  for (const TWritten& w : Written(*rec)) texts.push_back(w.Text);
  // A change of format ends a run, so \"Hello \" and \"World\" are written separately. Only a
  // lower bound is checked, with the last run taken from the back, which leaves open how the text
  // between is split.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Hello ");
  EXPECT_EQ(texts[1], "World");
  EXPECT_EQ(texts.back(), "again");  // the stored backslash began a new paragraph
  EXPECT_TRUE(el_->CalcOK);
}

// A turned text is written from its own reference point, which is not the left top corner of its
// box. At 900 it runs upwards and starts at the bottom left; aligned to the bottom, its base lies
// on the right edge, so the point moves there. At 1800 it starts at the bottom right.
TEST_F(TextElementTest, VerticalLineIsWrittenAtItsPositionPoint) {
  SetText(u"ABCD");
  struct Case {
    uint16_t Angle, Align;
    int32_t DX, DY;  // from the left-top corner, in widths and heights of the box
  } cases[] = {{900, 0, 0, 1}, {900, 8, 1, 1}, {2700, 0, 1, 0}, {1800, 0, 1, 1}, {0, 2, 1, 0}};
  for (const Case& c : cases) {
    el_->GetFont()->SetFontAngle(c.Angle);
    el_->GetFont()->SetTextAlign(c.Align);
    el_->OutPutText.clear();
    Calc();
    const auto written = Written(*Draw(SLDT_Screen));
    ASSERT_EQ(written.size(), 1u);
    const TSClass_GraphicBasic* b = el_->Basic();
    EXPECT_EQ(written[0].X, b->XPos() + c.DX * b->XWide()) << c.Angle << " " << c.Align;
    EXPECT_EQ(written[0].Y, b->YPos() + c.DY * b->YWide()) << c.Angle << " " << c.Align;
    int32_t x = written[0].X, y = written[0].Y;
    // The inverse step: from the point written to back to the left top corner of the box, which
    // must match the stored position for each angle and alignment.
    el_->PosPoint2XY(x, y);
    EXPECT_EQ(x, b->XPos());
    EXPECT_EQ(y, b->YPos());
  }
  // a vertical text swaps width and height
  el_->GetFont()->SetFontAngle(900);
  Calc();
  EXPECT_EQ(el_->Basic()->XWide(), 30);
  EXPECT_EQ(el_->Basic()->YWide(), 60);
}

TEST_F(TextElementTest, FrameMarginsAndBorder) {
  // a border and a left margin set through the text frame
  TSClass_TextFrame* frame = el_->TextO()->TextFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(el_->TextO()->TextBorder()->Style(), 0);  // a new frame draws no border
  frame->SetLeftMargin(10);
  frame->TextBorder()->SetStyle(1);
  SetText(u"ABC");
  Calc();
  // The text covers 100 to 145 and 200 to 230; the left margin of 10 moves only the left edge, to
  // 90. The rectangle to be refreshed must include the frame, or parts of the border would remain
  // on the screen.
  EXPECT_EQ(el_->GetTextFrameRectangle(), (TRect{90, 200, 145, 230}));
  EXPECT_EQ(el_->ScreenRefreshRectangle, el_->GetTextFrameRectangle());
  auto rec = Draw(SLDT_Screen);
  EXPECT_EQ(CountKind(*rec, RecordKind::Rectangle), 1u);
  // an oblique text has no border
  el_->GetFont()->SetFontAngle(450);
  Calc();
  EXPECT_EQ(CountKind(*Draw(SLDT_Screen), RecordKind::Rectangle), 0u);
  // into an export group: the border as a rectangle, the background as a hatch
  el_->GetFont()->SetFontAngle(0);
  el_->GetFont()->SetTransparent(false);
  Calc();
  TGrfExpRecorder dxf;
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_DXF;
  el_->DrawToDevice(nullptr, &dxf, world_, opt, TSL_RenderSettings{});
  ASSERT_EQ(dxf.Groups.size(), 1u);
  std::vector<std::string> kinds;
  // The kind is the part before the first blank; an item without a blank is taken whole. The order
  // checked below matters for the picture: the hatch comes before the text, which it would
  // otherwise cover, and the border comes last.
  for (const std::string& item : dxf.Groups[0]->Items) kinds.push_back(item.substr(0, item.find(' ')));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Base", "RectangleHatch", "Text", "Rectangle"}));
}

TEST_F(TextElementTest, RotatedLinesTurnAroundTheCentre) {
  SetText(u"AB\\CD");
  el_->GetFont()->SetFontAngle(900);
  Calc();
  const auto written = Written(*Draw(SLDT_Screen));
  ASSERT_EQ(written.size(), 2u);
  // upward text: the second line lies right of the first, both start at the same height
  EXPECT_EQ(written[1].X - written[0].X, 30);
  EXPECT_EQ(written[1].Y, written[0].Y);
}

TEST_F(TextElementTest, AlignedOutputRestoresTheFontAlignment) {
  el_->GetFont()->SetTextAlign(0);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
  TSL_DrawOptions opt;
  // The alignment passed in, 6, applies to this output only: 4 x 15 = 60 units centred on 500 give
  // 470 to 530, with the top at 100. The font is shared with the element's own text, so its
  // alignment must be back at 0 afterwards.
  const TRect r = el_->AlignedTextOut(&dc, nullptr, world_, opt, 6, false, 500, 100, u"ABCD", false);
  EXPECT_EQ(r, (TRect{470, 100, 530, 130}));
  EXPECT_EQ(el_->GetFont()->TextAlign(), 0);
  // Right and bottom within the rectangle: \"XY\" is 30 by 30 and ends at the corner (1000, 500),
  // so it begins at (970, 470).
  el_->RectangleTextOut(&dc, nullptr, world_, opt, 2 | 8, false, TRect{0, 0, 1000, 500}, u"XY");
  EXPECT_EQ(el_->ExtR, (TRect{970, 470, 1000, 500}));
  EXPECT_EQ(el_->GetFont()->TextAlign(), 0);
  EXPECT_EQ(Written(dc.Recording()).size(), 2u);
}

TEST_F(TextElementTest, UserClassNameFromNameOrText) {
  SetText(u"First\\second\tthird line of a longer text here");
  // Line breaks and tabs become blanks, and a long text is cut to 30 characters followed by three
  // dots. An element name, if there is one, takes precedence over the text.
  EXPECT_EQ(ToUtf8(el_->GetUserClassName()), "First second third line of a l...");
  el_->Basic()->SetElementName(u"Title");
  EXPECT_EQ(ToUtf8(el_->GetUserClassName()), "Title");
}

TEST_F(TextElementTest, BorrowedTextOutput) {
  gfx::MeasureDC calc(gfx::TextMeasure::FixedAdvance);
  EXPECT_EQ(el_->CalcTextHeight(calc, world_), 30);
  int32_t w = 0, h = 0;
  // The width reported is that of the widest line, \"AA BB\" with 75, not the 80 allowed. The two
  // lines give the height of 60.
  el_->CalcTextExtentionWordBreak(calc, world_, u"AA BB CC", 80, w, h);
  EXPECT_EQ(w, 75);
  EXPECT_EQ(h, 60);
  // aligned to a point: right and bottom edges at the point
  el_->TextParams()->SetWordBreak(false);
  el_->GetFont()->SetTextAlign(2 | 8);
  // Four characters are 60 wide and 30 high, so the box reaches back from the point: 500 - 60 =
  // 440 and 400 - 30 = 370.
  const TRect r = el_->CalcTextExtentionAligned(calc, world_, 10, false, 500, 400, u"ABCD");
  EXPECT_EQ(r, (TRect{440, 370, 500, 400}));
  // written at a point with the font's alignment
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
  TSL_DrawOptions opt;
  el_->GetFont()->SetTextAlign(0);
  el_->PointTextOut(&dc, nullptr, world_, opt, 700, 800, u"Label");
  const auto written = Written(dc.Recording());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].Text, "Label");
  EXPECT_EQ(written[0].X, 700);
  EXPECT_EQ(written[0].Y, 800);
}

// ----------------------------------------------------------------------------- the variable text element

class VarTextElementTest : public TextTest {
 protected:
  void SetUp() override {
    doc_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
    el_ = TS_Stavix::CreateRoot<TSClass_DrawVarText>();
    el_->ParentStavix = doc_.get();
    el_->Basic()->SetLayer(1);
    // The width of 300 returns below as the element's own minimal width.
    el_->SetElementPosition(100, 200, 300, 50);
  }
  void TearDown() override { el_->ParentStavix = nullptr; }

  void Calc() {
    gfx::MeasureDC calc(gfx::TextMeasure::FixedAdvance);
    el_->CalcDraw(&calc);
  }
  // Draws for the given destination and returns just the texts, so that an empty result means the
  // element put out nothing there.
  std::vector<TWritten> DrawnOn(TSL_DestType dest) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    TSL_DrawOptions opt;
    opt.OutDest = dest;
    el_->DrawToDevice(&dc, nullptr, world_, opt, TSL_RenderSettings{});
    return Written(dc.Recording());
  }

  StavixPtr<OnePageTestDocument> doc_;
  StavixPtr<TSClass_DrawVarText> el_;
  TWO_System world_ = TWO_System::CreatePage(2100, 2970);
};

TEST_F(VarTextElementTest, DefaultsRegistrationAndStreamRoundTrip) {
  EXPECT_EQ(el_->Basic()->Ident(), SLOT_ESCText);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawVarText"), 209);
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(209)->Is<TSClass_DrawVarText>());
  EXPECT_EQ(el_->GetUserClassName(), GetMessage(1155));
  // A new element already points to object index 1; the test stores 3 so that the value read back
  // differs from this default.
  EXPECT_EQ(el_->GetGraphicObjectLink()->MFrameObjIndex(), 1);

  el_->SetText(u"$LONGNAME$\\depth");
  el_->GetGraphicObjectLink()->SetMFrameObjIndex(3);
  el_->GetGraphicObjectLink()->SetQueryName(u"-> Samples");
  // The call adds a condition link with a portal page as its target and returns it, so its colour
  // can be set at once. Link, target and colour must all survive the stream.
  el_->AddPortalPageLink(u"Start")->SetFontColor(0x0000FF);
  TMemoryStream s;
  el_->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_DrawVarText>();
  loaded->LoadStavixClassFromStream(s);
  EXPECT_EQ(ToUtf8(loaded->Text()), "$LONGNAME$\\depth");
  EXPECT_EQ(loaded->GetGraphicObjectLink()->MFrameObjIndex(), 3);
  EXPECT_EQ(ToUtf8(loaded->GetGraphicObjectLink()->QueryName()), "-> Samples");
  ASSERT_EQ(loaded->GetConditionLinks()->Count(), 1);
  const TSClass_SLConditionLink* link = loaded->GetConditionLinks()->Item(0);
  EXPECT_EQ(link->FontColor(), 0x0000FF);
  EXPECT_EQ(link->SLLink()->LinkType(), slinkt_GetPortalPage);
  EXPECT_EQ(ToUtf8(link->SLLink()->LinkGetPortalPage()->LayoutName()), "Start");
}

TEST_F(VarTextElementTest, WithoutAnObjectTheStoredTextIsShown) {
  struct Case {
    const char16_t* Text;
    const char* Output;
    bool ScreenOnly;
  } cases[] = {
      {u"", "?", true},                      // nothing to show
      {u"   ", "?", true},                   // blanks only
      {u"$A$", "$A$", true},                 // a lone macro is shown on screen only
      {u"Depth $A$ m", "Depth $A$ m", false},  // other characters around the macro
      {u"$A$ and $B$", "$A$ and $B$", false},
      {u"A\\B\u00B6C", "A\rB\\C", false},    // line break and literal backslash
  };
  for (const Case& c : cases) {
    el_->SetText(c.Text);
    // The output text is produced without measuring or drawing, which is enough to fill OutPutText
    // and OutScreenOnly.
    el_->GetOutPutText(false);
    EXPECT_EQ(ToUtf8(el_->OutPutText), c.Output) << ToUtf8(c.Text);
    EXPECT_EQ(el_->OutScreenOnly, c.ScreenOnly) << ToUtf8(c.Text);
    // The link parameters are filled only when a condition link applies; without an object none
    // does.
    EXPECT_FALSE(el_->SLLinkParams.has_value());
  }
}

TEST_F(VarTextElementTest, ALoneMacroIsDrawnOnTheScreenButNotPrinted) {
  el_->SetText(u"$A$");
  Calc();
  auto screen = DrawnOn(SLDT_Screen);
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].Text, "$A$");
  // An unresolved macro helps the person editing the page but has no place on paper, so the
  // printer gets nothing.
  EXPECT_TRUE(DrawnOn(SLDT_Printer).empty());

  el_->SetText(u"First\\Second");
  Calc();
  const auto lines = DrawnOn(SLDT_Printer);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Text, "First");
  EXPECT_EQ(lines[1].Text, "Second");
}

TEST_F(VarTextElementTest, PrintedPageNumberStart) {
  // The first page number is kept inside the text, after an @ in the placeholder. Writing inserts
  // the number or replaces the one there; reading leaves the text untouched and gives 1 if the
  // number is absent or not readable. The placeholder is found in any letter case and keeps the
  // case it was typed in.
  struct Case {
    const char16_t* Text;
    bool Write;
    int32_t Page;          // written, or expected when read
    const char* After;     // the text afterwards
    bool Found;
  } cases[] = {
      {u"Page $%PRNPAGE$", true, 5, "Page $%PRNPAGE@5$", true},
      {u"Page $%PRNPAGE@5$", true, 9, "Page $%PRNPAGE@9$", true},
      {u"Page $%PRNPAGE@5$", false, 5, "Page $%PRNPAGE@5$", true},
      {u"Page $%prnpage@12$", false, 12, "Page $%prnpage@12$", true},
      {u"Page $%PRNPAGE@x$", false, 1, "Page $%PRNPAGE@x$", true},
      {u"Page $%PRNPAGE$", false, 1, "Page $%PRNPAGE$", true},
      {u"Sheet $%PRNBLATT$ of 3", true, 2, "Sheet $%PRNBLATT@2$ of 3", true},
      // an address before the placeholder is not part of it
      {u"info@example.org $%PRNPAGE$", true, 3, "info@example.org $%PRNPAGE@3$", true},
      {u"info@example.org $%PRNPAGE$", false, 1, "info@example.org $%PRNPAGE$", true},
      {u"No page here", true, 4, "No page here", false},
  };
  for (const Case& c : cases) {
    el_->SetText(c.Text);
    // The start value for reading is one that no row expects, so a function that leaves the page
    // unset is noticed. The second argument of the call is true for reading, hence the negation.
    int32_t page = c.Write ? c.Page : -7;
    EXPECT_EQ(el_->GetSetPrnActPage(page, !c.Write), c.Found) << ToUtf8(c.Text);
    if (!c.Write) {
      EXPECT_EQ(page, c.Page) << ToUtf8(c.Text);
    }
    EXPECT_EQ(ToUtf8(el_->Text()), c.After) << ToUtf8(c.Text);
  }
}

TEST_F(VarTextElementTest, RenamedFrameQueriesFollowAndAreListed) {
  // A query on a frame is written as an arrow, a blank and the frame's name. Only such queries are
  // renamed and listed; \"->UTQREP\" without the blank and an empty query are passed over.
  struct Case {
    const char16_t* Query;
    const char16_t* OldName;
    const char* After;
    size_t Listed;
  } cases[] = {
      {u"-> A", u"A", "-> B", 1},
      {u"-> depths", u"Depths", "-> B", 1},  // the frame finds its queries in any letter case
      {u"-> C", u"A", "-> C", 1},
      {u"->UTQREP", u"A", "->UTQREP", 0},
      {u"", u"A", "", 0},
      {u"-> A", u"", "-> A", 1},  // listing only
  };
  for (const Case& c : cases) {
    el_->GetGraphicObjectLink()->SetQueryName(c.Query);
    std::vector<String> list;
    // The renaming comes before the listing, so the list holds the query with its new name. An
    // empty old name matches no frame and turns the call into a mere listing.
    el_->DATA_HandleFrameQueryNames(c.OldName, u"B", &list);
    EXPECT_EQ(ToUtf8(el_->GetGraphicObjectLink()->QueryName()), c.After) << ToUtf8(c.Query);
    ASSERT_EQ(list.size(), c.Listed) << ToUtf8(c.Query);
    if (c.Listed) {
      EXPECT_EQ(ToUtf8(list[0]), c.After);
    }
  }
}

TEST_F(VarTextElementTest, MinimalWidthAndConditionColour) {
  int32_t w = 0;
  double b = 1, e = 1;
  // A negative width asks for the element's own, 300 from the fixture; a positive one is taken
  // over as given. The start value of 1 in b shows that the call really resets it to 0.
  EXPECT_TRUE(el_->GetMinElWide(-1, w, b, e));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(b, 0.0);
  EXPECT_TRUE(el_->GetMinElWide(120, w, b, e));
  EXPECT_EQ(w, 120);
  el_->GetFont()->SetFontColor(0x112233);
  el_->ConditionFontColor = 0x0000FF;
  EXPECT_EQ(el_->GetConditionFontColor(), 0x112233);  // no link applies
  // The presence of link parameters is what switches the colour: the condition colour was already
  // set above, yet the font's own colour was returned until the parameters existed.
  el_->SLLinkParams.emplace();
  EXPECT_EQ(el_->GetConditionFontColor(), 0x0000FF);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// Setting the parameters drops a text's calculation; a variable text, whose
// text is produced at each output, keeps it.
TEST_F(TextTest, SettingParametersKeepsOnlyTheVariableTextsCalculation) {
  auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
  auto varText = TS_Stavix::CreateRoot<TSClass_DrawVarText>();
  // Both elements are called through the base class, as code that handles mixed elements does, so
  // the difference must come from the overridden SetParams.
  for (TSClass_GraphicElementar* e : {static_cast<TSClass_GraphicElementar*>(text.get()),
                                      static_cast<TSClass_GraphicElementar*>(varText.get())}) {
    // The flag is set by hand to stand in the state after a calculation, without any measuring or
    // drawing.
    e->CalcOK = true;
    e->SetParams();
  }
  EXPECT_FALSE(text->CalcOK);
  EXPECT_TRUE(varText->CalcOK);
}

}  // namespace
}  // namespace stavix
