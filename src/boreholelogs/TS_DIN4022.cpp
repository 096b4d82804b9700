/*
 * Draws the DIN 4022 layer sheet of a borehole on A4 pages. Print opens the layer table through
 * IDIN4022Location, draws the empty form with DrawPage and gives each layer to DrawLayer, which
 * fills one of five blocks. While remarks or samples are left over, the same layer goes on in the
 * next block; BisProb and BisBemerk carry the place reached. TDIN4022LocationAdapter answers the
 * sheet's questions from a location object and needs a table or a single layer set before any
 * layer is asked for.
 */
#include "boreholelogs/TS_DIN4022.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GraphicRound.h"
#include "graphics/Images.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/World.h"
#include "layouts/TS_GraphicOutput.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "core/StavixIOUtils.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixObjectDIN4022, TSClass_StavixObject)

namespace {

// The form: world units of 0.1 mm on an A4 portrait page.
constexpr int32_t kBlockStep = 375;
// The tops of the four cell rows in block 0, the heading block of the page. Block b lies
// kBlockStep * b lower, so row 1 of block 2 starts at 644 + 750 = 1394.
constexpr int32_t kRowTop[4] = {550, 644, 738, 831};
// Block 1 starts at 550 + 375 = 925, and five blocks end at 925 + 5 * 375 = 2800, the lower edge
// of the frame. Changing the step or the count means changing the lines in DrawPage as well.
constexpr int32_t kBlocksPerPage = 5;
constexpr int32_t kRemarkLines = 10;
constexpr int32_t kSampleLines = 10;
// Ten sample lines start at 563 and the last at 563 + 9 * 35 = 878, so they stay above the block's
// end at 925.
constexpr int32_t kSampleLineStep = 35;

// X0 and X1 bound the text across the page, and Row is an index into kRowTop, not a coordinate.
struct TCell {
  int32_t X0, X1, Row;
};
// Cells 1 to 11 (index 0 unused): depth, a) to i), remarks.
constexpr TCell kCells[12] = {{0, 0, 0},       {360, 470, 2},   {470, 1400, 0},  {470, 1400, 1},
                              {470, 770, 2},   {815, 1120, 2},  {1165, 1400, 2}, {470, 770, 3},
                              {815, 1120, 3},  {1165, 1260, 3}, {1305, 1400, 3}, {1415, 1700, 0}};

struct TLabel {
  const char16_t* Text;
  int32_t X, Y;
};
constexpr TLabel kCellLabels[9] = {{u"a)", 435, 560}, {u"b)", 435, 654}, {u"c)", 435, 748},
                                   {u"d)", 780, 748}, {u"e)", 1130, 748}, {u"f)", 435, 841},
                                   {u"g)", 780, 841}, {u"h)", 1130, 841}, {u"i)", 1270, 841}};

// X is the left edge or the centre, depending on the alignment set before the table is drawn. Msg
// is looked up through German.
struct THeaderText {
  int32_t X, Y;
  uint16_t Msg;
};
// Left-aligned column headings (bold 8) and centred ones.
constexpr THeaderText kLeftHeadings[] = {
    {470, 560, 9019}, {470, 595, 9020}, {470, 654, 9021}, {470, 748, 9022},  {470, 783, 9023},
    {470, 841, 9024}, {470, 876, 9025}, {815, 748, 9026}, {815, 783, 9027},  {815, 841, 9028},
    {815, 876, 9029}, {1165, 748, 9031}, {1135, 876, 9032}, {1305, 841, 9033}, {1305, 876, 9034}};
constexpr THeaderText kCentredHeadings[] = {
    {360, 600, 9035},  {360, 680, 9036},  {360, 715, 9037},  {360, 750, 9038},  {360, 785, 9039},
    {1550, 600, 9040}, {1550, 670, 9041}, {1550, 705, 9042}, {1550, 740, 9043}, {1550, 775, 9044},
    {1550, 810, 9045}, {1850, 560, 9046}, {1850, 595, 9047}, {1740, 760, 9048}, {1820, 760, 9049},
    {1930, 705, 9050}, {1930, 740, 9051}, {1930, 775, 9052}, {1930, 810, 9053}};

// The text macros by row (1 to 13) and table kind (1 to 3).
const char16_t* const kFormel[13][3] = {
    {u"$DEPTH$", u"$DEPTH$", u"$DEPTHTO$"},
    {u"$PETRO$", u"$PETVERB$", u"$SART[ ]$$PETRO$"},
    {u"ERGBEM", u"ERGBEM", u"ERGBEM"},
    {u"$BESCHBG$", u"", u"$BESCHBG$"},
    {u"$BESCHBV$", u"", u"$BESCHBV$"},
    {u"$FARBE$", u"$FARBVERB$", u"$FARBE$"},
    {u"?????", u"?????", u"?????"},
    {u"$STRAT$", u"$STRAT$", u"$STRAT$"},
    {u"$GRUPPE@C$", u"", u"$GRUPPE@C$"},
    {u"$%KALK@R$", u"", u"$%KALK@R$"},
    {u"$BEMERK$", u"", u"$INTNOTIZ$"},
    {u"PROBEN", u"PROBEN", u"PROBEN"},
    {u"$GENESE@K$", u"$GENESE1$", u""},
};
// Row and kind count from 1, so Formel(8, 2) reads kFormel[7][1]. A kind out of range takes the
// nearest column, but the row is not checked. An empty macro gives an empty cell.
String Formel(int row, int kind) { return kFormel[row - 1][std::clamp(kind, 1, 3) - 1]; }

constexpr uint32_t kAlignLeftTop = 0;
constexpr uint32_t kAlignRightTop = 2;
constexpr uint32_t kAlignCentreTop = 6;
// With bottom alignment the text stands above the given y. DrawLayer uses it to set the depth onto
// a row line.
constexpr uint32_t kAlignCentreBottom = 14;

// The form keeps its German wording whatever language the program is using.
String German(uint16_t id) { return GetMessageInLanguage(id, TResourceLanguage::sstr_german); }

// A line break of the system's texts.
const String kCRLF = u"\r\n";

// A font of the sheet, selected while it lives.
class TSheetFont {
 public:
  // The font stays selected in the context until the destructor releases it. Where another font is
  // to follow, give this one its own inner block, as DrawPage does for the title.
  TSheetFont(gfx::DeviceContext& dc, const TWO_System& world, int32_t size, bool bold, uint32_t align)
      : dc_(dc), font_(TS_Stavix::CreateRoot<TSClass_Font>()) {
    font_->SetFontName(u"Arial");
    font_->SetFontSize(uint16_t(size));
    font_->SetFontBold(bold);
    font_->SetTextAlign(uint16_t(align));
    font_->SetTransparent(true);
    font_->SelectFont(&world, dc_, true, false);
  }
  ~TSheetFont() { font_->ReleaseFont(dc_); }
  TSClass_Font& Font() { return *font_; }
  // Both places must agree: WorldText draws through a static call that gets only the context,
  // while BoxText draws through the font object.
  void Align(uint32_t align) {
    font_->SetTextAlign(uint16_t(align));
    dc_.SetTextAlign(align);
  }

 private:
  // Held by reference and used again in the destructor, so the context must outlive the font.
  gfx::DeviceContext& dc_;
  StavixPtr<TSClass_Font> font_;
};

void WorldLine(gfx::DeviceContext& dc, const TWO_System& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc.MoveTo(w.ConWX(x1), w.ConWY(y1));
  dc.LineTo(w.ConWX(x2), w.ConWY(y2));
}

void WorldText(gfx::DeviceContext& dc, const TWO_System& w, int32_t x, int32_t y, StringView text) {
  TSClass_Font::DrawText(dc, w.ConWX(x), w.ConWY(y), text);
}

// Draws the text into the box from line `start`, at most maxLines lines;
// answers the next line (-1 when the last was drawn).
int32_t BoxText(TSheetFont& font, gfx::DeviceContext& dc, const TWO_System& w, StringView text, int32_t x0,
                int32_t x1, int32_t y, int32_t maxLines, int32_t start) {
  // A start of -1 means that the text is already finished, so a caller can hand back an earlier
  // answer without drawing anything twice.
  if (text.empty() || start < 0) return -1;
  // The box is 1000 units high, far more than a block, so it is maxLines that keeps the text
  // inside its cell and not this rectangle.
  TRect r{w.ConWX(x0), w.ConWY(y), w.ConWX(x1), w.ConWY(y + 1000)};
  // Goes in as the first line to draw and comes back as the line to continue with.
  int32_t next = start;
  font.Font().DrawMultiLineText(dc, w, text, r, false, maxLines, next);
  return next;
}

// The first place of sub in text, ASCII letters compared without case.
size_t FindTextNoCase(StringView sub, StringView text) {
  // This check also keeps i + k inside the text in the loops below.
  if (sub.empty() || sub.size() > text.size()) return String::npos;
  // Only a to z are folded by taking off 32; umlauts have to match exactly. "BC" is found in
  // "abcd" at 1.
  const auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  for (size_t i = 0; i + sub.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < sub.size() && up(text[i + k]) == up(sub[k])) ++k;
    if (k == sub.size()) return i;
  }
  return String::npos;
}

// "," and ";" followed by a blank.
String Spaced(const String& text) { return Ext_Str::SpaceAfterSeparators(text); }

String GroundwaterLineSEP3(const TSVO_GWaterPic& p) {
  String prefix;
  switch (p.GWType) {
    case 1: prefix = u"Grundwasser angetroffen bei "; break;
    case 2: prefix = u"gefallen bis "; break;
    case 3: prefix = u"gestiegen bis "; break;
    case 4: prefix = u"Ruhewasserstand bei "; break;
    case 7: prefix = u"versickert bei "; break;
    default: break;
  }
  // Type 1 at 3.5 with the text "klar" gives "Grundwasser angetroffen bei 3.50m (klar)". A type
  // without a phrase of its own gives just the depth.
  String line = prefix + Ext_Str::FloatToDotStrFixed(2, p.LG) + u"m";
  size_t first = 0;
  while (first < p.Txt.size() && (p.Txt[first] == u'\r' || p.Txt[first] == u'\n')) ++first;
  // Leading line breaks are cut so that the bracket opens on the line of the depth. Breaks further
  // inside the text stay.
  const String txt = p.Txt.substr(first);
  if (!txt.empty()) line += u" (" + txt + u")";
  return line + kCRLF;
}

}  // namespace

// ----------------------------------------------------------------------------- settings

TDIN4022Settings TDIN4022Settings::Read() {
  // Read anew for each sheet, so a changed setting takes effect with the next print. The last
  // argument of each call is the value used when the entry is absent.
  const String section = u"DIN4022";
  TDIN4022Settings s;
  s.FontSize = GetDIN4022FontSize();
  s.DepthDecimals = GetDIN4022DepthDecimals();
  s.DrawLogo = ReadRegBool(String(), section, u"DrawLogo", false);
  s.LogoFileName = ReadRegString(String(), section, u"LogoFileName", String());
  s.DrawComments = ReadRegBool(String(), section, u"DrawComments", true);
  s.DrawLevelText = ReadRegBool(String(), section, u"DrawLevelText", false);
  s.LevelText = ReadRegString(String(), section, u"LevelText", String());
  s.DrawPageText = ReadRegBool(String(), section, u"DrawPageText", false);
  s.PageText = ReadRegString(String(), section, u"PageText", String());
  // The default texts hold macros, which DrawPage fills in from the location's general data.
  s.ProjectText = ReadRegString(String(), section, u"ProjectText", u"Projekt: $Projekt$");
  s.LocationText = ReadRegString(String(), section, u"LocationText", u"Bohrung: $Longname$");
  return s;
}

// Picks the column of kFormel and decides how DrawLayer builds cell f). A descriptor that is not
// named here counts as kind 1.
int DIN4022TableKind(StringView Desc) {
  if (SameText(Desc, u"SNHYSV1")) return 2;
  if (SameText(Desc, u"S3SCHDAT") || SameText(Desc, u"GSASCHS3")) return 3;
  return 1;
}

// ----------------------------------------------------------------------------- page

void TDIN4022Sheet::DrawBlockGrid(gfx::DeviceContext& DC, const TWO_System& World, int32_t BlockNumber) {
  // Block 0 is the heading block, and 1 to 5 hold layers. For block 3 the offset is 1125, which
  // puts its first row line at 644 + 1125 = 1769. The lines between blocks come from DrawPage.
  const int32_t o = kBlockStep * BlockNumber;
  // The grid takes the pen of a default line (0.1 mm, scaled to the
  // printer), unlike the frame's fixed pixel widths.
  const StavixPtr<TSClass_Line> line = TS_Stavix::CreateRoot<TSClass_Line>();
  // The caller's pen is kept and put back below, because the context is shared with the rest of
  // the page.
  const gfx::Pen old = DC.SelectPen(line->CreatePen(World));
  for (int32_t y : {644, 738, 831}) WorldLine(DC, World, 420, y + o, 1400, y + o);
  // The line at 770 and the one at 1120 cut the lower two rows into three cells. The line at 1260
  // runs in the last row alone, which therefore has four.
  WorldLine(DC, World, 770, 738 + o, 770, 925 + o);
  WorldLine(DC, World, 1120, 738 + o, 1120, 925 + o);
  WorldLine(DC, World, 1260, 831 + o, 1260, 925 + o);
  DC.SelectPen(old);
  TSheetFont font(DC, World, 8, true, kAlignLeftTop);
  for (const TLabel& l : kCellLabels) WorldText(DC, World, l.X, l.Y + o, l.Text);
}

// Draws the form without any layer: lines first, then logo, headings, project, date, level and
// location, and at the end the heading block. Print calls it once for each page, before the first
// block of that page.
void TDIN4022Sheet::DrawPage(gfx::DeviceContext& DC, const TWO_System& World, int32_t PageNumber) {
  // the frame
  gfx::Pen old = DC.SelectPen(gfx::CreatePen(gfx::PenStyle::Solid, 3, gfx::clBlack));
  // The hollow brush keeps Rectangle from filling the area inside the frame.
  const gfx::Brush oldBrush = DC.SelectBrush(gfx::StockHollowBrush());
  DC.Rectangle(World.ConWX(300), World.ConWY(150), World.ConWX(2000), World.ConWY(2800));
  // The lines from 925 to 2425 are the upper edges of the five layer blocks.
  for (int32_t y : {350, 500, 925, 1300, 1675, 2050, 2425}) WorldLine(DC, World, 300, y, 2000, y);
  WorldLine(DC, World, 650, 150, 650, 350);
  WorldLine(DC, World, 1700, 150, 1700, 500);
  WorldLine(DC, World, 420, 500, 420, 2800);
  // the thin lines
  DC.SelectPen(gfx::CreatePen(gfx::PenStyle::Solid, 1, gfx::clBlack));
  WorldLine(DC, World, 300, 410, 1700, 410);
  WorldLine(DC, World, 300, 550, 2000, 550);
  WorldLine(DC, World, 1700, 644, 2000, 644);
  if (settings_.DrawLevelText) WorldLine(DC, World, 1400, 410, 1400, 500);
  WorldLine(DC, World, 1400, 500, 1400, 2800);
  WorldLine(DC, World, 1700, 500, 1700, 2800);
  // The sample column is divided in three, except between 550 and 644, where one heading spans the
  // whole width.
  for (int32_t x : {1780, 1860}) {
    WorldLine(DC, World, x, 500, x, 550);
    WorldLine(DC, World, x, 644, x, 2800);
  }
  // Two pens were selected in turn, but old was taken at the first change, so this brings back the
  // caller's pen.
  DC.SelectPen(old);
  DC.SelectBrush(oldBrush);
  // the logo
  if (logo_ && !logo_->IsEmpty()) {
    // The box lies 5 units, or 0.5 mm, inside its field, so the logo does not cover the frame.
    const TRect box{World.ConWX(305), World.ConWY(155), World.ConWX(645), World.ConWY(345)};
    logo_->DrawWithoutEffects(DC, box, true);
  }
  // the headings
  {
    TSheetFont title(DC, World, 14, false, kAlignCentreTop);
    WorldText(DC, World, 1175, 190, German(9017));
  }
  TSheetFont bold(DC, World, 8, true, kAlignCentreTop);
  WorldText(DC, World, 1175, 270, German(9018));
  bold.Align(kAlignLeftTop);
  for (const THeaderText& t : kLeftHeadings) WorldText(DC, World, t.X, t.Y, German(t.Msg));
  bold.Align(kAlignCentreTop);
  for (const THeaderText& t : kCentredHeadings) WorldText(DC, World, t.X, t.Y, German(t.Msg));
  // The middles of the six columns: 910, for instance, lies halfway between the lines at 420 and
  // 1400.
  const int32_t columnX[6] = {360, 910, 1550, 1740, 1820, 1930};
  for (int i = 0; i < 6; ++i) WorldText(DC, World, columnX[i], 510, IntToStr(int64_t(i + 1)));
  bold.Align(kAlignLeftTop);
  WorldText(DC, World, 1720, 290, German(9054) + u" " + IntToStr(int64_t(PageNumber)));
  if (settings_.DrawPageText) {
    WorldText(DC, World, 1720, 170, German(9055));
    const String text = Spaced(loc_.TranslateGeneral(settings_.PageText, true));
    // The page text gets two lines. The answer is not used, so further lines are left out.
    BoxText(bold, DC, World, text, 1720, 1990, 210, 2, 0);
  }
  WorldText(DC, World, 320, 365, loc_.TranslateGeneral(settings_.ProjectText, false));
  // Without a start date the editing date is shown, if there is one, and an end date alone is not.
  // A start date alone makes one line, and both make a range on two lines.
  const String from = loc_.GeneralField(u"BOHRZ_VON"), to = loc_.GeneralField(u"BOHRZ_BIS");
  if (from.empty()) {
    const String edited = loc_.GeneralField(u"BEARB_DAT");
    if (!edited.empty()) WorldText(DC, World, 1720, 365, u"Datum: " + edited);
  } else if (to.empty()) {
    WorldText(DC, World, 1720, 365, u"Datum: " + from);
  } else {
    WorldText(DC, World, 1720, 365, German(9058));
    WorldText(DC, World, 1720, 405, u"von:");
    WorldText(DC, World, 1800, 405, from);
    WorldText(DC, World, 1720, 445, u"bis:");
    WorldText(DC, World, 1800, 445, to);
  }
  if (settings_.DrawLevelText) {
    const String level = Ext_Str::DotToDecimalSeparator(loc_.GeneralField(u"ZCOORDB"));
    // Without a height the caption is left out too, so no lone "m" appears in the field.
    if (!level.empty()) WorldText(DC, World, 1420, 435, settings_.LevelText + u" " + level + u"m");
  }
  {
    // This font is selected over the bold one, which is still alive. No more text is drawn with
    // the bold font after this block.
    TSheetFont location(DC, World, 10, true, kAlignLeftTop);
    WorldText(DC, World, 320, 430, loc_.TranslateGeneral(settings_.LocationText, false));
  }
  DrawBlockGrid(DC, World, 0);
}

// ----------------------------------------------------------------------------- one layer block


namespace {

// The readings of each series (the readings of one record, or the levels
// of the head data) in the order they were taken: the level struck or at
// rest first, then the others of its series; the series in the order of
// their first reading, and the readings of a kind in depth order. So a
// level that rose after it was struck is listed after it.
std::vector<TSVO_GWaterPic> InOrderOfEvents(std::vector<TSVO_GWaterPic> readings) {
  std::map<int32_t, size_t> firsts;  // series number: position of its first reading
  // emplace does not replace an entry, so the first position of a series stays. Series 2, 1, 2
  // give the positions 0 and 1, and the result lists both readings of series 2 before series 1.
  for (size_t i = 0; i < readings.size(); ++i) firsts.emplace(readings[i].SNumb, i);
  // Every series was entered above, so find succeeds. The positions are fixed before the sort, so
  // the comparison stays consistent while the readings move.
  auto firstOf = [&](int32_t series) { return firsts.find(series)->second; };
  auto leads = [](const TSVO_GWaterPic& p) { return p.GWType == 1 || p.GWType == 4; };
  // The sort must be stable: readings that compare equal keep their incoming order, on which the
  // depth order within a series depends.
  std::stable_sort(readings.begin(), readings.end(), [&](const TSVO_GWaterPic& a, const TSVO_GWaterPic& b) {
    const size_t fa = firstOf(a.SNumb), fb = firstOf(b.SNumb);
    if (fa != fb) return fa < fb;
    return leads(a) && !leads(b);
  });
  return readings;
}

}  // namespace
// Joins the layer's own remark, the groundwater lines and the special text, in this order.
// DrawLayer calls it again for each further block and counts on the same text, because BisBemerk
// is a line number within it.
String TDIN4022Sheet::RemarkText(int Layer, int Kind, bool IsSubSchicht, double ActHG, double ActLG,
                                 uint8_t LanguageID) {
  String text = settings_.DrawComments ? loc_.TranslateLayer(Layer, Formel(11, Kind), true) : String();
  // the conversion report and its underline are no remark
  const String report = German(9108);
  // Without this check an empty report would lead to a search for an empty underline, which is
  // found at 0 and would wipe out the whole remark.
  if (!report.empty()) {
    const size_t at = FindTextNoCase(report, text);
    if (at != String::npos) text.resize(at);
    // The underline is searched for separately, so the text is also cut where the row of equals
    // signs stands without the report's heading.
    const size_t line = text.find(Ext_Str::RepeatChar(u'=', int(report.size())));
    if (line != String::npos) text.resize(line);
  }
  if (!text.empty()) {
    // Character 216 is Ø, which stands for a diameter here.
    std::replace(text.begin(), text.end(), u'#', char16_t(216));
    text += kCRLF;
  }
  // A sub-layer carries the depth range of its main layer, so the same readings would otherwise be
  // printed again with each sub-layer.
  if (!IsSubSchicht) {
    if (SameText(tableDesc_, u"S3SCHDAT")) {
      // The list is used up as it is printed. Each struck or rest level within the layer takes the
      // other readings of its series with it, whatever their depth: a level struck at 2.50 in a
      // layer from 2 to 3 also brings its rise to 1.20.
      std::vector<TSVO_GWaterPic> readings = loc_.GroundwaterSEP3();
      bool found = true;
      while (found) {
        found = false;
        for (size_t i = 0; i < readings.size(); ++i) {
          // A copy is needed, because the erase below removes the element while its series number
          // is still in use.
          const TSVO_GWaterPic p = readings[i];
          // The upper bound is open and the lower one closed, so a level at 3.00 belongs to the
          // layer from 2 to 3 and not also to the one from 3 to 4.
          if ((p.GWType != 1 && p.GWType != 4) || !(ActHG < p.LG && p.LG <= ActLG)) continue;
          text += GroundwaterLineSEP3(p);
          readings.erase(readings.begin() + std::ptrdiff_t(i));
          // j moves on only when nothing was erased, since erasing brings the next reading to the
          // same index.
          for (size_t j = 0; j < readings.size();) {
            if (readings[j].SNumb == p.SNumb) {
              text += GroundwaterLineSEP3(readings[j]);
              readings.erase(readings.begin() + std::ptrdiff_t(j));
            } else {
              ++j;
            }
          }
          // The search starts again from the front, because the erasing has shifted the indices.
          // It ends with a pass that finds no further leading level.
          found = true;
          break;
        }
      }
    } else {
      for (const TSVO_GWaterPic& p : InOrderOfEvents(loc_.GroundwaterOfTable(tableDesc_))) {
        // The second condition gives levels at or above ground to the layer that starts at 0. A
        // level of exactly 0 would fail the open upper bound and show nowhere.
        const bool inLayer = (ActHG < p.LG && p.LG <= ActLG) || (ActHG == 0 && p.LG <= 0);
        if (!inLayer || p.GWTypeText.empty()) continue;
        String line = p.GWTypeText + u" " + Ext_Str::FloatToDotStrFixed(2, p.LG) + u"m";
        if (!p.Txt.empty()) {
          // The pairs go first, so that a CR LF becomes one blank and not two. Single CR or LF
          // characters follow.
          String txt = Ext_Str::ReplaceAll(p.Txt, u"\r\n", u" ");
          std::replace(txt.begin(), txt.end(), u'\r', u' ');
          std::replace(txt.begin(), txt.end(), u'\n', u' ');
          line += u" (" + txt + u")";
        }
        text += line + kCRLF;
      }
    }
  }
  text += loc_.LayerSpecialText(Layer, 5, LanguageID);
  return Spaced(text);
}

// Draws one block of a layer. Start with BisProb and BisBemerk at 0; each comes back as the next
// sample or remark line, or -1 when finished. While the answer is false, call again with the next
// block number and the two values untouched.
bool TDIN4022Sheet::DrawLayer(gfx::DeviceContext& DC, const TWO_System& World, int Layer, bool IsSubSchicht,
                              double ActLG, double ActHG, const std::vector<TDIN4022Sample>* LayerSamples,
                              uint8_t LanguageID, int32_t BlockNumber, int32_t& BisProb, int32_t& BisBemerk,
                              bool DrawLines) {
  const int kind = DIN4022TableKind(tableDesc_);
  const int32_t o = kBlockStep * BlockNumber;
  // After an unfinished call at least one of the two differs from 0. A continued block then fills
  // just the remark and sample columns, without cell grid, depth or cells a) to i).
  const bool firstBlock = BisProb == 0 && BisBemerk == 0;
  if (firstBlock && DrawLines) DrawBlockGrid(DC, World, BlockNumber);
  const int32_t cellLines = settings_.FontSize == 6 ? 3 : 2;
  TSheetFont font(DC, World, settings_.FontSize, false, kAlignLeftTop);
  // Texts start 13 units below the top of their row: cell 4 in block 1 starts at 738 + 375 + 13 =
  // 1126.
  const auto cellTop = [&](int cell) { return kRowTop[kCells[cell].Row] + o + 13; };
  const auto cellText = [&](int cell, const String& text, int32_t start) {
    return BoxText(font, DC, World, text, kCells[cell].X0, kCells[cell].X1, cellTop(cell), cellLines, start);
  };
  if (firstBlock) {
    // the depth
    const String digits = IntToStr(int64_t(settings_.DepthDecimals));
    // A sub-layer shows its range from and to, while a main layer shows just its lower depth, set
    // onto the line at 738 of its block.
    if (IsSubSchicht) {
      const String macro = u"Unter-\\schicht\\$[\\von\\]DEPTHFROM@." + digits + u"$$[\\bis\\]DEPTHTO@." + digits + u"$";
      font.Align(kAlignCentreTop);
      BoxText(font, DC, World, loc_.TranslateLayer(Layer, macro, true), 360, 500, 563 + o, -1, 0);
    } else {
      font.Align(kAlignCentreBottom);
      WorldText(DC, World, 360, 738 + o,
                Ext_Str::FloatToLocalStrFixed(settings_.DepthDecimals, loc_.DepthTo(Layer)));
    }
    font.Align(kAlignLeftTop);
    // a) and b)
    const String a = loc_.TranslateLayer(Layer, Formel(2, kind), false);
    String b = loc_.LayerField(Layer, u"ERGBEM");
    if (!a.empty()) {
      const int32_t next = cellText(2, a, 0);
      if (b.empty() && next > 0) cellText(3, a, next);
    }
    if (!b.empty()) {
      // A single backslash in the field marks a line break.
      b = Ext_Str::ReplaceAll(b, u"\\", kCRLF);
      cellText(3, b, 0);
    }
    // c) to e)
    for (int cell : {4, 5, 6}) cellText(cell, loc_.TranslateLayer(Layer, Formel(cell, kind), false), 0);
    // f): the special text with the origin macro
    String f = kind == 2 ? String() : loc_.LayerSpecialText(Layer, 4, LanguageID);
    // Kind 1 joins the special text and the origin with a comma, kind 2 has the origin alone, and
    // kind 3 the special text alone.
    if (kind != 3) {
      const String origin = loc_.TranslateLayer(Layer, Formel(13, kind), false);
      if (!origin.empty()) f = f.empty() ? origin : f + u", " + origin;
    }
    cellText(7, Spaced(f), 0);
    // g) to i)
    for (int cell : {8, 9, 10}) cellText(cell, loc_.TranslateLayer(Layer, Formel(cell, kind), false), 0);
  }
  // the remarks
  if (BisBemerk != -1) {
    // The full text is built again for each block, and BoxText skips the lines that earlier blocks
    // have drawn.
    const String remarks = RemarkText(Layer, kind, IsSubSchicht, ActHG, ActLG, LanguageID);
    if (remarks.empty())
      BisBemerk = -1;
    else
      BisBemerk = BoxText(font, DC, World, remarks, 1415, 1700, 563 + o, kRemarkLines, BisBemerk);
  }
  // the samples
  if (BisProb != -1) {
    if (!LayerSamples || LayerSamples->empty()) {
      BisProb = -1;
    } else {
      int32_t line = 0;
      // i runs through the whole list and line through this block. With 23 samples, BisProb comes
      // back as 10, then 20, then -1, which takes three blocks.
      size_t i = size_t(BisProb);
      for (; i < LayerSamples->size() && line < kSampleLines; ++i, ++line) {
        const TDIN4022Sample& s = (*LayerSamples)[i];
        const int32_t y = 563 + o + kSampleLineStep * line;
        if (!s.Kind.empty()) {
          font.Align(kAlignCentreTop);
          WorldText(DC, World, 1740, y, s.Kind);
        }
        // Number and depth end at a right edge, so the alignment has to be switched within each
        // line after the centred kind.
        font.Align(kAlignRightTop);
        if (!s.Number.empty()) WorldText(DC, World, 1845, y, s.Number);
        if (!s.Depth.empty()) WorldText(DC, World, 1980, y, s.Depth);
      }
      // With exactly ten samples i reaches the end of the list and the answer is -1, so no extra
      // block is opened for an empty rest.
      BisProb = i >= LayerSamples->size() ? -1 : int32_t(i);
    }
  }
  return BisProb == -1 && BisBemerk == -1;
}

// ----------------------------------------------------------------------------- printing

void TDIN4022Sheet::Print(const String& FormTabDesc, IOutputPrinter& Printer, int32_t BegPage, int32_t EndPage,
                          int32_t PageCopies, const std::atomic<bool>* Abort) {
  // Set before any early return, so that a caller can tell from 0 that nothing was printed.
  PagesPrinted = 0;
  logo_.reset();
  if (settings_.DrawLogo && !settings_.LogoFileName.empty() && FileExists(settings_.LogoFileName) &&
      !DirectoryExists(settings_.LogoFileName)) {
    try {
      // The image is handed to logo_ after loading has succeeded, so a failed load leaves logo_
      // empty.
      auto logo = std::make_shared<TSJPGImage>();
      logo->LoadFromFile(settings_.LogoFileName);
      logo_ = std::move(logo);
    } catch (const std::exception&) {
      // a logo that cannot be read leaves the sheet without logo
    }
  }
  // the page mapping: world 0.1 mm onto the printer's pixels
  const TOutputPrinterParams p = Printer.PageParams();
  // These values are divisors and the bases of the page mapping, so nothing is drawn if one of
  // them is 0 or less.
  if (p.HorzSize <= 0 || p.VertSize <= 0 || p.HorzRes <= 0 || p.VertRes <= 0) return;
  // Pixels per 0.1 mm: 4200 pixels over a HorzSize of 2100 give 2, and the page width of 2100
  // units then maps to 4200 pixels.
  const double sx = double(p.HorzRes) / p.HorzSize, sy = double(p.VertRes) / p.VertSize;
  const int32_t ox = RoundHalfEven(p.OffsetX * sx);
  int32_t oy = RoundHalfEven(p.OffsetY * sy);
  const int32_t W = RoundHalfEven(sx * 2100), H = RoundHalfEven(sy * 2970);
  TWO_System world(0, 0, 2100, 2970, -ox, -oy, W - ox, H - oy, false, FitType::UnFit);
  // If the offset pushes the top of the frame above the first pixel, the page is moved down by
  // that much. With sy 2 and oy 320 the frame starts at 300 - 320 = -20; oy becomes 300 and the
  // frame starts at 0.
  if (const int32_t top = world.ConWY(150); top < 0) {
    oy += top;
    world = TWO_System(0, 0, 2100, 2970, -ox, -oy, W - ox, H - oy, false, FitType::UnFit);
  }
  // the layer table
  tableDesc_ = SameText(loc_.ObjectTypeDescriptor(), u"ABDBSEP3") ? loc_.LayerVersionOfGroup(FormTabDesc) : FormTabDesc;
  // OpenLayerTable stands last because the layer calls below work on the table it opens. Any
  // failure here leaves PagesPrinted at 0.
  if (tableDesc_.empty() || !loc_.IsDINFormTable(tableDesc_) || !loc_.OpenLayerTable(tableDesc_)) return;
  const int n = loc_.LayerCount();
  const uint8_t language = loc_.TableLanguageID();
  gfx::DeviceContext& dc = Printer.Canvas();
  // Declared outside the loop over the copies, so NewPage is called before every page except the
  // first of the whole job.
  bool firstPage = true;
  for (int32_t copy = 1; copy <= PageCopies; ++copy) {
    int32_t q = 1;
    // The start layer is reckoned at five layers a page, so BegPage 3 starts with layer index 10.
    int r = BegPage != 0 ? (BegPage - 1) * kBlocksPerPage : 0;
    int32_t page = BegPage != 0 ? BegPage : 1;
    bool stopped = false;
    const auto beginPage = [&]() {
      // Cancelling is looked at before each page. It ends the whole job, further copies included,
      // and leaves no half-drawn page.
      if (Abort && Abort->load()) return false;
      if (!firstPage) Printer.NewPage();
      firstPage = false;
      ++PagesPrinted;
      DrawPage(dc, world, page);
      return true;
    };
    // A table without layers still gives one form with empty blocks for each copy.
    if (n == 0) {
      if (!beginPage()) return;
      for (int32_t b = 1; b <= kBlocksPerPage; ++b) DrawBlockGrid(dc, world, b);
      continue;
    }
    // A start page behind the last layer prints nothing: with 12 layers, BegPage 4 gives 15.
    if (r >= n) return;
    double actHG = 0, actLG = 0;
    if (loc_.DepthNumbered()) {
      // a sub-layer at the start takes the range of the main layer before it
      for (int k = r; k >= 0; --k)
        if (!loc_.IsSubLayer(k)) {
          loc_.MainFromTo(k, actHG, actLG);
          break;
        }
    } else if (r > 0) {
      actLG = loc_.DepthTo(r - 1);
    }
    for (int layer = r; layer < n && !stopped; ++layer) {
      bool sub = false;
      // In a numbered table a sub-layer leaves both depths as the last main layer set them. In
      // other tables a layer reaches from the lower depth of the one before it to its own, and the
      // first starts at 0.
      if (loc_.DepthNumbered()) {
        sub = loc_.IsSubLayer(layer);
        if (!sub) loc_.MainFromTo(layer, actHG, actLG);
      } else {
        actHG = layer > 0 ? loc_.DepthTo(layer - 1) : 0.0;
        actLG = loc_.DepthTo(layer);
      }
      std::vector<TDIN4022Sample> samples;
      // Samples go with the main layer. A sub-layer has the same range and would list them a
      // second time.
      const bool hasSamples = !sub && loc_.Samples(actHG, actLG, samples);
      int32_t bisProb = 0, bisBemerk = 0;
      bool done = false;
      // Each pass uses up one block. A long layer may therefore run over onto the next page, whose
      // form is drawn when its first block is needed.
      while (!done) {
        if (q == 1 && !beginPage()) return;
        done = DrawLayer(dc, world, layer, sub, actLG, actHG, hasSamples ? &samples : nullptr, language, q, bisProb,
                         bisBemerk, true);
        // The next page is not begun here but on the next block, so a last page that is exactly
        // full has no empty page after it.
        if (++q > kBlocksPerPage) {
          q = 1;
          ++page;
          // An EndPage of 0 sets no limit. The break leaves this layer unfinished, and stopped
          // keeps the outer loop from taking the next one.
          if (EndPage != 0 && page > EndPage) {
            stopped = true;
            break;
          }
        }
      }
    }
    // The free blocks of the last page get their grid. At q = 1 the page is already full, so there
    // is nothing to fill.
    if (q != 1)
      for (int32_t b = q; b <= kBlocksPerPage; ++b) DrawBlockGrid(dc, world, b);
  }
}

// ----------------------------------------------------------------------------- the location adapter

namespace {

// Keeps a reference to the location and plain pointers to its table and records without owning
// them, so these must outlive the adapter. Layer numbers are used as indices without a check and
// must be below LayerCount.
class TDIN4022LocationAdapter final : public IDIN4022Location {
 public:
  explicit TDIN4022LocationAdapter(TSClass_StavixObject& o) : o_(o) {}
  String ObjectTypeDescriptor() override { return o_.ObjectDescriptor(); }
  String LayerVersionOfGroup(const String& Group) override {
    String version;
    // An empty answer means that no version was found, and Print then stops before the first page.
    return o_.LAYERS_GetVersionByIntGruppe(Group, false, version) ? version : String();
  }
  bool IsDINFormTable(const String& Desc) override { return o_.LAYERS_IsDINFormularTabDesc(Desc); }
  bool OpenLayerTable(const String& Desc) override {
    desc_ = Desc;
    table_ = o_.TABLES_FindTable(Desc);
    structure_ = o_.TABLES_FindStructure(Desc);
    // On this return the record list has not been renewed, so layers may be asked for only after
    // the answer true.
    if (!structure_ || !table_) return false;
    records_.clear();
    o_.LAYERS_GetLayerRecordPointers(Desc, true, records_);
    UseFieldsOf(*structure_);
    return true;
  }
  // One layer record (layer 0) of the table with the structure, outside an
  // opened table.
  void UseLayer(TSClass_Record& Layer, TSClass_TableStructure& Structure) {
    desc_ = Structure.Description()->Tab_Desc();
    // Without a table MainFromTo answers 0 and 0. That is enough here, because DIN4022_DrawLayer
    // gets the depth range from its caller.
    table_ = nullptr;
    structure_ = &Structure;
    records_ = {&Layer};
    UseFieldsOf(Structure);
  }
  int LayerCount() override { return int(records_.size()); }
  bool DepthNumbered() override { return structure_ && structure_->Description()->IsDepthNumb(); }
  uint8_t TableLanguageID() override {
    return structure_ ? uint8_t(structure_->Description()->Tab_LanguageID()) : 0;
  }
  // Any value other than 0 in the count field marks a sub-layer. A table without that field has
  // none.
  bool IsSubLayer(int Layer) override { return layerCnt_ >= 0 && records_[size_t(Layer)]->GetValueInt(layerCnt_) != 0; }
  void MainFromTo(int Layer, double& From, double& To) override {
    // Set first, so that each early return leaves a defined range.
    From = To = 0;
    if (layerID_ < 0) return;
    if (!table_) return;
    o_.LAYERS_GetMainFromTo(*table_, records_[size_t(Layer)]->GetValueInt(layerID_), String(), From, To);
  }
  double DepthTo(int Layer) override {
    return depthTo_ >= 0 ? records_[size_t(Layer)]->GetValueReal(depthTo_) : 0.0;
  }
  String TranslateLayer(int Layer, const String& Macro, bool LineBreaks) override {
    if (Macro.empty()) return String();
    return o_.TRANSLATE_RecordData(Macro, records_[size_t(Layer)], structure_,
                                   LineBreaks ? TransOpt(TSVO_TransOpt::to_UseChar13) : TSVO_TransOpts(0), 0);
  }
  String LayerField(int Layer, const String& Field) override {
    // The sheet asks for the same field whatever the table, so a structure without it answers an
    // empty text.
    const int i = structure_->FieldDefs()->FindFieldIndex(Field);
    return i < 0 ? String() : records_[size_t(Layer)]->GetValue(i);
  }
  String LayerSpecialText(int Layer, uint8_t Code, uint8_t LanguageID) override {
    return o_.LAYERS_CalculateRecordSpecialText(*records_[size_t(Layer)], *structure_, LanguageID, Code,
                                                TWB_WhatText::Klartext);
  }
  bool Samples(double From, double To, std::vector<TDIN4022Sample>& List) override {
    // Cleared first, so a failure does not leave the samples of another layer. True may still come
    // with an empty list.
    List.clear();
    StavixPtr<TSClass_Table> t = o_.SAMPLES_CreateSampleList(From, To);
    if (!t) return false;
    // The texts are copied into the list, which therefore stays valid after the sample table is
    // released on return.
    List = DIN4022SampleList(*t);
    return true;
  }
  std::vector<TSVO_GWaterPic> GroundwaterSEP3() override {
    TSVO_GWaterPics pics;
    std::vector<TSVO_GWaterPic> r;
    if (!o_.GWATER_CalculateSEP3(u"S3GRUNDW", pics)) return r;
    for (int i = 0; i < pics.Count(); ++i) r.push_back(pics[i]);
    return r;
  }
  std::vector<TSVO_GWaterPic> GroundwaterOfTable(const String& Desc) override {
    TSVO_GWaterPics pics;
    std::vector<TSVO_GWaterPic> r;
    if (!o_.GWATER_CalculatePictures(Desc, pics, CWB_GWSet())) return r;
    for (int i = 0; i < pics.Count(); ++i) r.push_back(pics[i]);
    return r;
  }
  String TranslateGeneral(const String& Macro, bool LineBreaks) override {
    return o_.TRANSLATE_GeneralData(Macro, LineBreaks ? TransOpt(TSVO_TransOpt::to_UseChar13) : TSVO_TransOpts(0),
                                    0);
  }
  String GeneralField(const String& Field) override { return o_.GENDATA_GetFieldContent(Field); }

 private:
  // Has to run whenever the structure changes, because the field numbers of one table do not fit
  // another. A number below 0 means that the table lacks the field.
  void UseFieldsOf(const TSClass_TableStructure& Structure) {
    depthTo_ = Structure.GetDepthToFldNr();
    layerCnt_ = Structure.GetDepthLayerCntFld();
    layerID_ = Structure.GetDepthLayerIDFld();
  }

  TSClass_StavixObject& o_;
  String desc_;
  TSClass_Table* table_ = nullptr;
  TSClass_TableStructure* structure_ = nullptr;
  std::vector<TSClass_Record*> records_;
  int depthTo_ = -1, layerCnt_ = -1, layerID_ = -1;
};

// The sheet of a location for the graphic output's DIN 4022 placeholder.
void PrintDIN4022Sheet(TSClass_StavixObject& location, const String& formDescriptor, IOutputPrinter& printer) {
  // Declared before the sheet, which works through it, so it is destroyed after the sheet.
  std::unique_ptr<IDIN4022Location> source = MakeDIN4022Location(location);
  TDIN4022Sheet sheet(*source, TDIN4022Settings::Read());
  // Zero for both pages prints everything. The cancel check follows before the page count is
  // looked at, because a job cancelled before its first page also ends with no pages.
  sheet.Print(formDescriptor, printer, 0, 0, 1, TRequestScope::CurrentCancelFlag());
  // a request abandoned between pages answers its error, not the pages so far
  TRequestScope::ThrowIfCancelled();
  // a location without the form's layer table answers why, not an empty page
  if (sheet.PagesPrinted == 0) throw EStavixError::CreateRes(1186);
}

}  // namespace

std::vector<TDIN4022Sample> DIN4022SampleList(const TSClass_Table& SampleList) {
  std::vector<TDIN4022Sample> list;
  // Kind is found by its role in the table, while number and depth are taken from the fixed
  // positions 5 and 4. A table with fewer fields leaves the texts empty.
  const int kindField = SampleList.FieldDefs()->GetFirstPrimarySignField();
  const int fields = SampleList.FieldDefs()->Count();
  for (int i = 0; i < SampleList.RecordCount(); ++i) {
    const TSClass_Record* r = SampleList.GetRecord(i);
    TDIN4022Sample s;
    if (kindField >= 0) s.Kind = r->GetValue(kindField);
    if (fields > 5) s.Number = r->GetValue(5);
    // An empty depth stays empty and does not turn into a zero with two decimals.
    if (fields > 4 && !r->GetValue(4).empty()) s.Depth = Ext_Str::FloatToLocalStrFixed(2, r->GetValueReal(4));
    list.push_back(std::move(s));
  }
  return list;
}

std::unique_ptr<IDIN4022Location> MakeDIN4022Location(TSClass_StavixObject& Location) {
  return std::make_unique<TDIN4022LocationAdapter>(Location);
}

void TSClass_StavixObjectDIN4022::DIN4022_Print(const String& FormTabDesc, IOutputPrinter& StavixPrinter,
                                                int32_t BegPage, int32_t EndPage, int32_t PageCopies) {
  // Works as PrintDIN4022Sheet does, but with a choice of pages and copies, and it does not itself
  // turn a job without pages into an error.
  TDIN4022LocationAdapter source(*this);
  TDIN4022Sheet sheet(source, TDIN4022Settings::Read());
  sheet.Print(FormTabDesc, StavixPrinter, BegPage, EndPage, PageCopies, TRequestScope::CurrentCancelFlag());
}

bool TSClass_StavixObjectDIN4022::DIN4022_DrawLayer(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                    TSClass_Record& Layer, TSClass_TableStructure& LayerStructure,
                                                    bool IsSubSchicht, double ActLG, double ActHG,
                                                    const TSClass_Table* LayerSampleTable, uint8_t LanguageID,
                                                    int32_t BlockNumber, int32_t FontSize, int32_t DepthDecimals,
                                                    int32_t& BisProb, int32_t& BisBemerk, bool DrawLines) {
  TDIN4022LocationAdapter source(*this);
  source.UseLayer(Layer, LayerStructure);
  TDIN4022Settings settings = TDIN4022Settings::Read();
  // Sizes from 6 to 8 are kept and any other becomes 8. Likewise 0 to 5 decimals are kept and any
  // other count becomes 2.
  settings.FontSize = FontSize < 6 || FontSize > 8 ? 8 : FontSize;
  settings.DepthDecimals = DepthDecimals < 0 || DepthDecimals > 5 ? 2 : DepthDecimals;
  TDIN4022Sheet sheet(source, std::move(settings));
  // Print would set the table itself. Without it DrawLayer could not tell the table kind, nor
  // RemarkText the source of the groundwater readings.
  sheet.SetLayerTable(LayerStructure.Description()->Tab_Desc());
  std::vector<TDIN4022Sample> samples;
  if (LayerSampleTable) samples = DIN4022SampleList(*LayerSampleTable);
  return sheet.DrawLayer(DrawDC, World, 0, IsSubSchicht, ActLG, ActHG, LayerSampleTable ? &samples : nullptr,
                         LanguageID, BlockNumber, BisProb, BisBemerk, DrawLines);
}

void AddDIN4022Classes() {
  static std::once_flag once;
  // Repeated or simultaneous calls register the class once. The function pointer lets the graphic
  // output print the sheet through DIN4022PrintServices.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_StavixObjectDIN4022::StaticClassInfo());
    DIN4022PrintServices().Print = PrintDIN4022Sheet;
  });
}

}  // namespace stavix
