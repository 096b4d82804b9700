/*
 * Turns a stored set of font properties into a device font and uses it to measure and write text.
 * DeviceFontDesc builds on GetFontParams and feeds both SelectFont, used for drawing, and
 * TScreenFont, used for measuring, so the two work from the same description. SelectFont keeps the
 * replaced device state in the font object until ReleaseFont puts it back. Multi-line output
 * expects the font to be selected already; it splits the text at breaks, wraps it to a width and
 * then places the rows. Character sets are found by asking Fontconfig which probe characters a
 * family holds, with the answers cached for the process.
 */
#include "graphics/TS_Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "core/CodePages.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxText.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_Line.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Font, TS_Stavix)

void AddFontClasses() {
  // Repeated calls, also from several threads, register the class once.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_Font::StaticClassInfo()); });
}

void TSClass_Font::InitProperties() {
  // The inherited properties come first. Each default below is set only if InitProperty answers
  // true for its number, and the numbers must match those used by the accessors in the class.
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetFontName(u"Arial");
  if (InitProperty<TS_PropertyWord16>(2)) SetFontSize(8);
  if (InitProperty<TS_PropertyByte>(3)) SetFontBold(false);
  if (InitProperty<TS_PropertyByte>(4)) SetFontItalic(false);
  if (InitProperty<TS_PropertyByte>(5)) SetFontUnderline(false);
  if (InitProperty<TS_PropertyByte>(6)) SetFontStrikeOut(false);
  if (InitProperty<TS_PropertyInt32>(7)) SetFontColor(0);
  if (InitProperty<TS_PropertyWord16>(8)) SetFontAngle(0);
  if (InitProperty<TS_PropertyWord16>(9)) SetTextAlign(0);
  if (InitProperty<TS_PropertyByte>(10)) SetTransparent(true);
  if (InitProperty<TS_PropertyInt32>(11)) SetBackColor(0xFFFFFF);
  if (InitProperty<TS_PropertyByte>(12)) SetFontCharSet(kSystemDefaultCharSet);
}

namespace {

bool FontOwnerIs(const TS_Stavix& font, const char16_t* className) {
  return FindOwnerOfClass(font, className) != nullptr;
}
// Looks at the immediate parent alone, for cases where the same font number has a special meaning
// directly below one owner.
bool FontDirectOwnerIs(const TS_Stavix& font, const char16_t* className) {
  return font.ParentStavix && SameText(font.ParentStavix->ClassName(), className);
}
// The text output owning the font holds rich text (text parameters, child 1, AsRTF = 8).
bool FontOwnerHoldsRichText(const TS_Stavix& font) {
  TS_Stavix* textOut = FindOwnerOfClass(font, u"TSClass_TextOut");
  TS_Stavix* params = textOut ? textOut->GetChild(1) : nullptr;
  return params && params->GetPVBoolean(8);
}

}  // namespace

String TSClass_Font::GetUserClassName() const {
  // The rich-text case is tested first and wins over the two numbered report fonts; a font
  // matching none of them gets the general name.
  if (FontOwnerIs(*this, u"TSClass_TextOut") && FontOwnerHoldsRichText(*this)) return GetMessage(2253);
  if ((FIdent == 14 && FontDirectOwnerIs(*this, u"TSClass_ReportGrainConfigA")) ||
      (FIdent == 9 && FontDirectOwnerIs(*this, u"TSClass_ReportGrainConfigF")))
    return GetMessage(3593);
  return GetMessage(1022);
}

String TSClass_Font::GetFrameClassName() const {
  // The first owner class found decides, so the order of these tests matters: the rich-text
  // question at the end is reached only when none of the earlier classes owns the font.
  if (FontOwnerIs(*this, u"TSClass_SDChartPointLabel") || FontOwnerIs(*this, u"TSClass_SitePlanScene"))
    return u"TSFrame_FontBasicOpaque";
  if (FontOwnerIs(*this, u"TSClass_SDTimeAxisText")) return u"TSFrame_FontBasicAngleHorAlign";
  if (FontOwnerIs(*this, u"TSClass_SReportCellDesign") || FontOwnerIs(*this, u"TSClass_ReportFooterLine") ||
      FontOwnerIs(*this, u"TSClass_ReportLaborLineText"))
    return u"TSFrame_FontBasicSpecialAlign";
  if (FontOwnerIs(*this, u"TSClass_SReportHeader") || FontOwnerIs(*this, u"TSClass_LogText") ||
      FontOwnerIs(*this, u"TSClass_UserText"))
    return u"TSFrame_Font";
  if (FontOwnerIs(*this, u"TSClass_TextOut"))
    return FontOwnerHoldsRichText(*this) ? u"TSFrame_FontRTFOptions" : u"TSFrame_Font";
  return u"TSFrame_Stavix";
}

uint8_t TSClass_Font::FontStyle() const {
  // Bold with underline gives 1 + 4 = 5; SetFontStyle takes the same number apart again.
  return uint8_t((FontBold() ? 1 : 0) | (FontItalic() ? 2 : 0) | (FontUnderline() ? 4 : 0) |
                 (FontStrikeOut() ? 8 : 0));
}

void TSClass_Font::SetFontStyle(uint8_t style) {
  // All four styles are written, so a clear bit switches its style off: 5 sets bold and underline
  // and removes italic and strike-out. Higher bits are ignored.
  SetFontBold(style & 1);
  SetFontItalic(style & 2);
  SetFontUnderline(style & 4);
  SetFontStrikeOut(style & 8);
}

void TSClass_Font::GetFontParams(gfx::TFontDesc& desc) const {
  desc.Face = FontName().substr(0, kMaxFaceLength);
  // Points become pixels at 96 per inch: 8 points give 10.67, rounded to 11 and stored as -11.
  // DeviceFontDesc takes the absolute value before scaling and restores the minus sign.
  desc.Height = -int32_t(std::lround(FontSize() * 96.0 / 72.0));
  desc.Weight = FontBold() ? 700 : 400;
  desc.Italic = FontItalic();
  desc.Underline = FontUnderline();
  desc.StrikeOut = FontStrikeOut();
}

bool TSClass_Font::IstSchraeg() const {
  const uint16_t a = FontAngle();
  // Slanted means not on a quarter turn. A full turn stored as 3600 counts as straight, just like
  // 0.
  return a != 0 && a != 900 && a != 1800 && a != 2700 && a != 3600;
}

bool TSClass_Font::IstSenkrecht() const { return FontAngle() == 900 || FontAngle() == 2700; }

void TSClass_Font::ResetSimpleFontParams() {
  // Face, size, styles, text colour and character set keep their values.
  SetFontAngle(0);
  SetTextAlign(0);
  SetTransparent(true);
  SetBackColor(0xFFFFFF);
}

void TSClass_Font::GetHTMLFontStyle(String& Opening, String& Closing) const {
  Opening.clear();
  Closing.clear();
  const std::pair<bool, const char16_t*> styles[] = {
      {FontBold(), u"b"}, {FontItalic(), u"i"}, {FontUnderline(), u"u"}, {FontStrikeOut(), u"s"}};
  // the closing tags in reverse order, so that the tags nest as HTML requires
  for (const auto& [set, tag] : styles) {
    if (!set) continue;
    Opening += u"<" + String(tag) + u">";
    // Putting each closing tag in front of the earlier ones reverses the order: bold and underline
    // open as b, u and close as u, b.
    Closing = u"</" + String(tag) + u">" + Closing;
  }
}

int32_t TSClass_Font::DXFAttachmentpoint() const {
  // DXF numbers the attachment points row by row from the top left, three to a row. The middle
  // row, 4 to 6, is not used because the font knows just top and bottom: bottom centre is 2 + 6 =
  // 8.
  int32_t r = TextAlignCenter() ? 2 : TextAlignRight() ? 3 : 1;
  if (TextAlignBottom()) r += 6;
  return r;
}

// ----------------------------------------------------------------------------- character sets

namespace {

// Both probe characters must be present, so a face that happens to hold one of them does not count
// as covering the script.
struct TCharSetProbe {
  const char16_t* Script;
  uint8_t CharSet;
  FcChar32 Probe[2];  // characters the face must hold for the character set
};

// The character sets of the device model with characters that only a face
// covering that script holds.
constexpr TCharSetProbe kCharSetProbes[] = {
    {u"Western", 0, {0x00E9, 0x00DF}},          {u"Central European", 238, {0x0150, 0x0161}},
    {u"Cyrillic", 204, {0x0416, 0x044F}},       {u"Greek", 161, {0x03A9, 0x03B1}},
    {u"Turkish", 162, {0x011E, 0x0131}},        {u"Hebrew", 177, {0x05D0, 0x05E9}},
    {u"Arabic", 178, {0x0627, 0x0644}},         {u"Baltic", 186, {0x0116, 0x012E}},
    {u"Vietnamese", 163, {0x01B0, 0x1EA0}},     {u"Thai", 222, {0x0E01, 0x0E32}},
    {u"Japanese", 128, {0x3042, 0x30A2}},       {u"Hangul", 129, {0xAC00, 0xB098}},
    {u"CHINESE_GB2312", 134, {0x4E2D, 0x6587}}, {u"CHINESE_BIG5", 136, {0x4E2D, 0x9AD4}},
};

// Fontconfig keeps one configuration for the process (the installed fonts
// do not change while it runs): listing is guarded and its answers kept.
std::mutex gFontListMutex;
std::map<std::string, std::vector<uint8_t>> gFontCharSetCache;

// Answers the character-set numbers found in the installed faces of a family. The result is a copy
// made under the lock, so callers never touch the shared map.
std::vector<uint8_t> InstalledCharSets(const std::string& family) {
  std::lock_guard<std::mutex> lock(gFontListMutex);
  if (auto it = gFontCharSetCache.find(family); it != gFontCharSetCache.end()) return it->second;
  // The entry is created before the search, so a family that is not installed leaves an empty list
  // behind and is not searched for again. The reference stays valid because map elements do not
  // move.
  std::vector<uint8_t>& found = gFontCharSetCache[family];
  // Loads the default configuration on first use; further calls do nothing once it is loaded.
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The null pointer ends the variable argument list. The character set must be requested here, or
  // the listed patterns would not carry it.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  if (fonts) {
    // The result is the union over the listed faces, such as regular and bold; a number already
    // found is not added twice.
    for (int i = 0; i < fonts->nfont; ++i) {
      FcCharSet* cs = nullptr;
      // The character set obtained here still belongs to the pattern, so it must not be destroyed
      // separately and is valid only until the font set is destroyed.
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || !cs) continue;
      for (const TCharSetProbe& p : kCharSetProbes)
        if (FcCharSetHasChar(cs, p.Probe[0]) && FcCharSetHasChar(cs, p.Probe[1]) &&
            std::find(found.begin(), found.end(), p.CharSet) == found.end())
          found.push_back(p.CharSet);
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

void TSClass_Font::CheckCyrillicProperty(TS_Stavix& Object, uint8_t Ident, uint8_t TextMode) const {
  // Text mode 3 and fonts of other character sets leave the property untouched.
  if (TextMode == 3 || FontCharSet() != kRussianCharSet) return;
  const String stored = Object.GetPVString(Ident);
  // Encoding with the ANSI code page recovers the bytes as they were read, and decoding them as
  // Cyrillic gives the intended letters: U+00C6 goes back to byte C6, which is U+0416 in code page
  // 1251. The string must still be the misread one; a second pass would start from letters that
  // are already Cyrillic.
  Object.SetPVString(Ident, DecodeCodePage(EncodeCodePage(stored, TCodePage::Ansi), TCodePage::Cyrillic));
}

void TSClass_Font::GetFontCharSets(std::vector<TFontCharSetEntry>& List) const {
  // The name is cut as in GetFontParams, so the character sets are looked up for the same name
  // that reaches the device font.
  const String face = FontName().substr(0, kMaxFaceLength);
  if (face.empty()) return;
  const std::vector<uint8_t> sets = InstalledCharSets(gfx::FontFamilyFor(face));
  for (const TCharSetProbe& p : kCharSetProbes) {
    if (p.CharSet == kMacCharSet || std::find(sets.begin(), sets.end(), p.CharSet) == sets.end()) continue;
    // Finds the first entry that sorts after this script, which keeps the list ordered. The list
    // is not cleared beforehand, so entries passed in must already be sorted by script name.
    auto at = std::find_if(List.begin(), List.end(),
                           [&](const TFontCharSetEntry& e) { return CompareText(e.Script, p.Script) > 0; });
    // Looking before the insertion point is enough, since an entry with the same script name sorts
    // there.
    const bool seen = std::any_of(List.begin(), at, [&](const TFontCharSetEntry& e) { return e.CharSet == p.CharSet; });
    if (!seen) List.insert(at, TFontCharSetEntry{p.Script, p.CharSet});
  }
}

void TSClass_Font::CheckFontCharSet() {
  std::vector<TFontCharSetEntry> list;
  GetFontCharSets(list);
  const uint8_t cs = FontCharSet();
  if (std::any_of(list.begin(), list.end(), [&](const TFontCharSetEntry& e) { return e.CharSet == cs; })) return;
  // The first entry is the first by script name: a face with Greek and Western but a stored
  // Cyrillic set changes to Greek, 161. The default set 1 is not in the probe table, so it too is
  // replaced once the face has any listed set.
  SetFontCharSet(list.empty() ? kDefaultCharSet : list.front().CharSet);
}

// ----------------------------------------------------------------------------- device font

gfx::TFontDesc TSClass_Font::DeviceFontDesc(const TWO_System* World, bool UseFontAngle) const {
  gfx::TFontDesc d;
  GetFontParams(d);
  // Tenths of a degree, as stored; callers that need upright row heights pass false.
  d.Escapement = UseFontAngle ? FontAngle() : 0;
  d.CharSet = FontCharSet();
  // For 8 points the 11 pixels become 29.7 page units, which the world then scales to device
  // units. Taking the absolute value afterwards keeps the height negative whatever sign the
  // conversion gives.
  if (World) {
    // the 96-per-inch pixel size taken as a length in page units (2.7 a pixel)
    d.Height = -std::abs(World->ConWS(std::abs(d.Height) * 2.7));
  }
  // A strongly reduced view could round the height to 0 or 1; two units is the smallest height
  // handed on.
  if (std::abs(d.Height) < 2) d.Height = -2;
  return d;
}

gfx::Font TSClass_Font::SelectFont(const TWO_System* World, gfx::DeviceContext& DC, bool OpaqueRect,
                                   bool UseFontAngle) {
  gfx::Font font = gfx::CreateFont(DeviceFontDesc(World, UseFontAngle));
  // The previous font, colour and background mode go into fields of this object, so a second
  // SelectFont before ReleaseFont would overwrite them and lose the original state.
  OldDCFont = DC.SelectFont(font);
  OldDCTextColor = DC.SetTextColor(gfx::TColor(FontColor()));
  // OpaqueRect overrides the font's own setting: the text background is then transparent even if
  // the font asks for an opaque one.
  if (OpaqueRect || Transparent()) {
    OldDCBKMode = DC.SetBkMode(gfx::BkMode::Transparent);
    UseBKColor = false;
  } else {
    OldDCBKMode = DC.SetBkMode(gfx::BkMode::Opaque);
    OldDCBKColor = DC.SetBkColor(gfx::TColor(BackColor()));
    // Tells ReleaseFont that a background colour was saved; in the transparent case the colour on
    // the context was not changed.
    UseBKColor = true;
  }
  DC.SetTextAlign(TextAlign());
  return font;
}

void TSClass_Font::ReleaseFont(gfx::DeviceContext& DC) {
  if (OldDCFont) DC.SelectFont(std::move(OldDCFont));
  // Leaves the field in a defined empty state after the move, so the old font is not selected a
  // second time.
  OldDCFont.reset();
  DC.SetTextColor(OldDCTextColor);
  DC.SetBkMode(OldDCBKMode);
  if (UseBKColor) DC.SetBkColor(OldDCBKColor);
  UseBKColor = false;
}

// ----------------------------------------------------------------------------- measuring

namespace {

// Without a world the device value is passed through, so measurements come out in pixels.
double DeviceToWorld(const TWO_System* World, int32_t v) { return World ? World->ConToW(v) : double(v); }

// Selects the device font on a screen context (the given one or a measuring
// context of its own) for its scope; the run-time fields of the font's own
// selection stay untouched, so measuring works while the font is selected.
class TScreenFont {
 public:
  TScreenFont(const TSClass_Font& font, const TWO_System* world, gfx::DeviceContext* screen, bool useAngle)
      : dc_(screen ? *screen : own_), sel_(dc_, gfx::CreateFont(font.DeviceFontDesc(world, useAngle))) {}
  gfx::DeviceContext& DC() { return dc_; }

 private:
  // The order of these members matters. The own context must exist before the reference can bind
  // to it and before the font is selected; on destruction the selection is undone first, while its
  // context is still alive.
  gfx::MeasureDC own_;
  gfx::DeviceContext& dc_;
  gfx::FontSelection sel_;
};

}  // namespace

void TSClass_Font::GetDCTextExtend(const TWO_System* World, gfx::DeviceContext& DC, StringView Text, int32_t& XWide,
                                   int32_t& YWide) const {
  XWide = 0;
  YWide = 0;
  // Empty text measures 0 by 0, whereas other text measures at least 1 by 1, even if the
  // measurement fails. The font must already be selected on the context.
  if (Text.empty()) return;
  try {
    const gfx::TSize ext = DC.GetTextExtent(Text);
    XWide = RoundHalfEven(DeviceToWorld(World, ext.CX));
    YWide = RoundHalfEven(DeviceToWorld(World, ext.CY));
  } catch (const std::exception&) {
    XWide = YWide = 0;
  }
  if (XWide <= 0) XWide = 1;
  if (YWide <= 0) YWide = 1;
}

void TSClass_Font::GetTextExtend(const TWO_System* World, StringView Text, int32_t& XWide, int32_t& YWide,
                                 gfx::DeviceContext* Screen) {
  TScreenFont sel(*this, World, Screen, true);
  GetDCTextExtend(World, sel.DC(), Text, XWide, YWide);
}

void TSClass_Font::GetTextExtendAngle(const TWO_System* World, StringView Text, int32_t& XWide, int32_t& YWide,
                                      gfx::DeviceContext* Screen) {
  GetTextExtend(World, Text, XWide, YWide, Screen);
  // An unrotated text keeps its plain size, without the margin that CalcAnglePoly adds.
  if (FontAngle() == 0) return;
  TPoint poly[4];
  TRect bounds;
  // Centred on 0, 0, since just the size of the bounding box is needed. A text of 100 by 20 at 900
  // has half sizes 51.5 and 11.5, cut to 51 and 11, and so becomes 22 wide and 102 high.
  CalcAnglePoly(XWide, YWide, 0, 0, poly, bounds);
  XWide = bounds.Right - bounds.Left;
  YWide = bounds.Bottom - bounds.Top;
}

void TSClass_Font::GetMaxTextExtend(const TWO_System* World, StringView Text, int32_t& XWide, int32_t& YWide,
                                    gfx::DeviceContext* Screen) {
  int32_t w = 0, h = 0;
  GetTextExtend(World, Text, w, h, Screen);
  // The passed sizes are the starting values, so the caller must initialise them; calls for
  // several texts then collect the largest width and height.
  XWide = std::max(XWide, w);
  YWide = std::max(YWide, h);
}

int32_t TSClass_Font::GetLineHighPixels(const TWO_System* World, gfx::DeviceContext* Screen) {
  // The angle is left out so that the metrics describe an upright row; rotated output turns the
  // row positions itself.
  TScreenFont sel(*this, World, Screen, false);
  const gfx::TTextMetrics tm = sel.DC().GetTextMetrics();
  return tm.Height + tm.ExternalLeading;
}

int32_t TSClass_Font::GetLineHighWorld(const TWO_System& World, gfx::DeviceContext* Screen) {
  return RoundHalfEven(World.ConToW(GetLineHighPixels(&World, Screen)));
}

void TSClass_Font::CalcAnglePoly(int32_t Width, int32_t Height, int32_t MidX, int32_t MidY, TPoint (&Poly)[4],
                                 TRect& Bounds) const {
  const double a = FontAngle() / 10.0 * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // The box is 3 units larger than the text in each direction, half of it on either side.
  const double hx = (Width + 3) / 2.0, hy = (Height + 3) / 2.0;
  auto t = [](double v) { return int32_t(std::trunc(v)); };
  // The corners run top left, top right, bottom right, bottom left of the unrotated box. Y grows
  // downwards, so a counter-clockwise turn subtracts the sine part on the right side. Truncating
  // each product separately keeps opposite corners mirror images about the centre.
  Poly[0] = TPoint{MidX - t(hx * c) - t(hy * s), MidY + t(hx * s) - t(hy * c)};
  Poly[1] = TPoint{MidX + t(hx * c) - t(hy * s), MidY - t(hx * s) - t(hy * c)};
  Poly[2] = TPoint{MidX + t(hx * c) + t(hy * s), MidY + t(hy * c) - t(hx * s)};
  Poly[3] = TPoint{MidX + t(hy * s) - t(hx * c), MidY + t(hx * s) + t(hy * c)};
  // Starting from a real corner rather than from zero keeps the origin out of the rectangle.
  Bounds = TRect{Poly[0].X, Poly[0].Y, Poly[0].X, Poly[0].Y};
  for (const TPoint& p : Poly) {
    Bounds.Left = std::min(Bounds.Left, p.X);
    Bounds.Right = std::max(Bounds.Right, p.X);
    Bounds.Top = std::min(Bounds.Top, p.Y);
    Bounds.Bottom = std::max(Bounds.Bottom, p.Y);
  }
}

// ----------------------------------------------------------------------------- writing

void TSClass_Font::DrawText(gfx::DeviceContext& DC, int32_t X, int32_t Y, StringView Text) {
  if (!Text.empty()) DC.TextOut(X, Y, Text);
}

// Empty lines inside the text are kept: a, CR LF, CR LF, b gives a, an empty line and b.
std::vector<String> SplitTextLines(StringView Text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != u'\r' && Text[i] != u'\n') continue;
    lines.emplace_back(Text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise produce an extra empty line.
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < Text.size()) lines.emplace_back(Text.substr(start));
  return lines;
}

namespace {

int32_t LineWidth(gfx::DeviceContext& dc, StringView line) {
  // Trailing blanks do not count, so they cannot force a wrap; a line of blanks is 0 wide.
  const String t = Ext_Str::TrimRight(line);
  return t.empty() ? 0 : dc.GetTextExtent(t).CX;
}

// Joins the words from index from up to, but not including, to.
String JoinWords(const std::vector<String>& words, size_t from, size_t to) {
  String r;
  for (size_t i = from; i < to; ++i) {
    if (i > from) r += u' ';
    r += words[i];
  }
  return r;
}

// Word wrap: every line wider than maxWidth keeps its longest prefix of whole
// words that fits (at least its first word); the rest becomes the next line.
void WrapLines(gfx::DeviceContext& dc, std::vector<String>& lines, int32_t maxWidth) {
  // Goes by index because the insertion below invalidates iterators. The inserted rest is the next
  // line visited, so it is wrapped again until it fits.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (LineWidth(dc, lines[i]) <= maxWidth) continue;
    Ext_Str::StringList words;
    Ext_Str::SplitByChar(lines[i], u' ', words, false, true);
    // A single word wider than the limit stays whole and sticks out.
    if (words.size() <= 1) continue;
    // A prefix of more words is never narrower, so the longest one that fits
    // is found by halving: a few measurements of the line instead of one for
    // each of its words.
    size_t keep = 1, tooLong = words.size() + 1;
    // keep is a count that fits, or 1, and tooLong one that does not, or one past the word count.
    // With 5 words of which 3 fit, the pair goes from 1 and 6 to 3 and 6, then 3 and 4, and the
    // search ends with 3.
    while (tooLong - keep > 1) {
      const size_t k = keep + (tooLong - keep) / 2;
      (LineWidth(dc, JoinWords(words, 0, k)) > maxWidth ? tooLong : keep) = k;
    }
    // At least one word stays behind, so the rest has fewer words and the wrapping comes to an
    // end.
    const String rest = Ext_Str::TrimLeft(JoinWords(words, keep, words.size()));
    lines[i] = JoinWords(words, 0, keep);
    if (!rest.empty()) lines.insert(lines.begin() + std::ptrdiff_t(i) + 1, rest);
  }
}

}  // namespace

// Wraps the whole text, then measures or writes the rows from DiffToStart on. ARect is in device
// units and ExtRect in world units. With CalcOnly nothing is written, but the box, the height and
// the next row are worked out the same way.
int32_t TSClass_Font::DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, IGrfExpGroup* ParentClass,
                                        uint8_t ALayer, StringView DText, const TRect& ExtRect, TRect& ARect,
                                        bool CalcOnly, int32_t MaxLines, int32_t DrehCX, int32_t DrehCY, int32_t CXW,
                                        int32_t CYW, const TSClass_Line* ZLine, int32_t& DiffToStart) {
  // The value -1 left by the call that output the last row can be passed back in: the result is
  // then an empty box and height 0.
  if (DiffToStart == -1 || DText.empty()) {
    ARect.Right = ARect.Left;
    ARect.Bottom = ARect.Top;
    DiffToStart = -1;
    return 0;
  }
  const int32_t lineHigh = GetLineHighPixels(&World, &DC);
  // The unlimited case is kept apart because subtracting a negative left edge from INT32_MAX would
  // overflow.
  const int32_t maxWidth = ARect.Right == INT32_MAX ? INT32_MAX : ARect.Right - ARect.Left;
  std::vector<String> lines = SplitTextLines(DText);
  // DiffToStart counts wrapped rows, so text, font and width must stay the same between the calls
  // that continue one text.
  WrapLines(DC, lines, maxWidth);

  const bool rotated = FontAngle() != 0;
  double c = 1, s = 0;
  if (rotated) {
    const double a = FontAngle() / 10.0 * M_PI / 180.0;
    c = std::cos(a);
    s = std::sin(a);
  }
  auto t = [](double v) { return int32_t(std::trunc(v)); };
  const int32_t left = ARect.Left;
  int32_t y = ARect.Top;
  int32_t widest = 0;
  int32_t written = 0;
  size_t index = size_t(std::max(DiffToStart, 0));
  for (; index < lines.size(); ++index) {
    if (MaxLines >= 0 && written >= MaxLines) break;
    // Already points to the next row if the limit stops the loop. Five rows with MaxLines 2 give
    // 2, then 4, then -1.
    DiffToStart = int32_t(index) + 1;
    const String& line = lines[index];
    widest = std::max(widest, LineWidth(DC, line));
    if (!CalcOnly) {
      int32_t x = left, ly = y;
      if (rotated) {
        // With bottom alignment the output point is the lower edge of the row.
        if (TextAlignBottom()) ly += lineHigh;
        const double d = ly - ARect.Top;
        // hh is the distance of this row above the centre of the block. With a height of 40 and
        // top-aligned rows of 20, the first row has 20 and the second 0, so the second starts at
        // the centre. At 900 the first row lies 20 to the left of the centre.
        const double hw = CXW / 2.0, hh = CYW / 2.0 - d;
        // The side decides the anchor along the turned row: the centre itself, half the block
        // width forward for right, or half the width back for left.
        if (TextAlignCenter()) {
          x = DrehCX - t(hh * s);
          ly = DrehCY - t(hh * c);
        } else if (TextAlignRight()) {
          x = DrehCX + t(hw * c) - t(hh * s);
          ly = DrehCY - t(hw * s) - t(hh * c);
        } else {
          x = DrehCX - t(hw * c) - t(hh * s);
          ly = DrehCY + t(hw * s) - t(hh * c);
        }
      } else if (TextAlignBottom()) {
        ly += lineHigh;
      }
      // With a group the row is handed over in world coordinates instead of being drawn on the
      // context.
      if (ParentClass)
        ParentClass->AddText(*this, ALayer, line, World.ConXW(x), World.ConYW(ly));
      else
        DrawText(DC, x, ly, line);
      // Both refer to the whole wrapped text, not to this call. Separators lie below each row but
      // the last for bottom alignment and above each row but the first for top alignment, so a
      // top-aligned continuation starts with one.
      const bool first = index == 0, last = index + 1 == lines.size();
      if (!rotated && ZLine && ZLine->Style() != 0 && (TextAlignBottom() ? !last : !first)) {
        if (ParentClass)
          ZLine->DrawExpWorld(ParentClass, World, ALayer, ExtRect.Left, World.ConYW(ly), ExtRect.Right,
                              World.ConYW(ly));
        else
          ZLine->DrawDCDevice(DC, World, World.ConWX(ExtRect.Left), ly, World.ConWX(ExtRect.Right), ly);
      }
    }
    y += lineHigh;
    ++written;
  }
  // Also reached when the limit falls exactly on the last row, so no further empty call is needed.
  if (index >= lines.size()) DiffToStart = -1;
  ARect.Right = left + widest;
  ARect.Bottom = y;
  return y - ARect.Top;
}

int32_t TSClass_Font::DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, IGrfExpGroup* ParentClass,
                                        uint8_t ALayer, StringView DText, const TRect& ExtRect, TRect& ARect,
                                        bool CalcOnly, int32_t DrehCX, int32_t DrehCY, int32_t CXW, int32_t CYW,
                                        const TSClass_Line* ZLine) {
  // There is no row limit, so the position to continue from has no use for the caller.
  int32_t start = 0;
  return DrawMultiLineText(DC, World, ParentClass, ALayer, DText, ExtRect, ARect, CalcOnly, -1, DrehCX, DrehCY, CXW,
                           CYW, ZLine, start);
}

int32_t TSClass_Font::DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, StringView DText,
                                        TRect& ARect, bool CalcOnly, int32_t MaxLines, int32_t& DiffToStart) {
  // Plain output without group or separators. The turning centre is device point 0, 0, so a
  // rotated font would be placed around that point and not around ARect.
  return DrawMultiLineText(DC, World, nullptr, 1, DText, TRect{}, ARect, CalcOnly, MaxLines, 0, 0, 1, 1, nullptr,
                           DiffToStart);
}

int32_t TSClass_Font::DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, StringView DText,
                                        TRect& ARect, bool CalcOnly, int32_t MaxLines) {
  // The continuation row is dropped, so the caller does not learn whether MaxLines cut the text
  // short.
  int32_t start = 0;
  return DrawMultiLineText(DC, World, DText, ARect, CalcOnly, MaxLines, start);
}

}  // namespace stavix
