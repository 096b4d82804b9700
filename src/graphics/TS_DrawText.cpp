/*
 * Turns a stored text into output text, measures it with its font, fits the placement block to it
 * and writes it to a device, an export group or an HTML block. CalcDraw rebuilds and measures;
 * DrawToDevice leads through IntDrawToDevice to the plain or the rich writer. OutPutText is the
 * shared state: a non-empty value is kept during output, which lets other elements borrow this
 * class by placing their own text there first. The plain writer measures again for its target, so
 * the block, ExtR, AnglePoly and the Align point can change while drawing.
 */
#include "graphics/TS_DrawText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GraphicRound.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_QuickViewControl.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TextParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TextOut, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawText, TSClass_GraphicElementar)

void AddTextClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddFontClasses();
    AddImplementedClass(TSClass_TextParams::StaticClassInfo());
    AddTextFrameClasses();
    AddImplementedClass(TSClass_TextOut::StaticClassInfo());
    AddImplementedClass(TSClass_DrawText::StaticClassInfo());
    AddPortalLinkClasses();  // the render options of the text element among them
  });
}

namespace {

constexpr char16_t kLiteralBackslash = u'\u00B6';  // "¶" stands for a backslash in stored texts

// Stored text to output text: backslash = line break, "¶" = backslash.
String PlainOutputOf(const String& stored) {
  return Ext_Str::ReplaceAll(Ext_Str::ReplaceAll(stored, u"\\", u"\r"), String(1, kLiteralBackslash), u"\\");
}

}  // namespace

// ----------------------------------------------------------------------------- text parameters

void TSClass_TextParams::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetText(GetMessage(1008));
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  // The line width for rotated wrapped text. Unrotated wrapped text takes its width from the
  // placement block instead, see CalcExtentionAs.
  if (InitProperty<TS_PropertyInt32>(4)) SetWordBreakBy(500);
  for (uint8_t id = 5; id <= 9; ++id) InitProperty<TS_PropertyByte>(id);
}

// The nearest enclosing graphic element is preferred; the parent with class id 299 is looked for
// when there is none.
TS_Stavix* TSClass_TextParams::GetFrameInfoHandler() const {
  constexpr uint16_t kClassIdSitePlan = 299;
  if (TS_Stavix* element = ParentGraphicElementar(*this)) return element;
  return GetParentClass(kClassIdSitePlan);
}

String TSClass_TextParams::PlainText() const { return AsRTF() ? RTFToPlainText(Text(), false) : Text(); }

// For rich text the present RTF is passed along with the new words, so the property still holds
// RTF and agrees with the unchanged AsRTF flag.
void TSClass_TextParams::SetPlainText(const String& v) { SetText(AsRTF() ? SetRTFPlainText(Text(), v) : v); }

String TSClass_TextParams::GetUserClassName() const {
  return GetMessage(HasAsParent(TSClass_DrawVarText::StaticClassInfo()) ? 1142 : 1008);
}

int32_t TSClass_TextParams::GetClassImageIndex() const {
  return HasAsParent(TSClass_DrawVarText::StaticClassInfo()) ? 50 : 34;
}

// Translation 0 means that the caller's default applies, cut to a byte. Bit 1 is set in every case
// and the flags are added to it: IgnoreDBBackSlash together with IgnoreUnknownFields gives 1 + 2 +
// 0x100 = 0x103.
void TSClass_TextParams::PrepareTranslationParams(int32_t defaultTrc, uint8_t& trc, uint32_t& transOpts) const {
  trc = Translation() != 0 ? Translation() : uint8_t(defaultTrc);
  transOpts = 1;
  if (IgnoreDBBackSlash()) transOpts |= 2;
  if (ReplaceDBBackSlash()) transOpts |= 4;
  if (IgnoreUnknownFields()) transOpts |= 0x100;
}

// ----------------------------------------------------------------------------- text output

void TSClass_TextOut::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TextParams>(1);
  InitStavixClass<TSClass_Font>(2);
  InitStavixClass<TSClass_TextFrame>(3);
}

void TSClass_TextOut::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_Font* f = Font())
    if (TSClass_TextParams* p = TextParams()) f->CheckCyrillicProperty(*p, 1, PendingTextMode());
}

String TSClass_TextOut::GetUserClassName() const { return GetMessage(2494); }

TSClass_Line* TSClass_TextOut::TextLine() const {
  const TSClass_TextFrame* f = TextFrame();
  return f ? f->TextLine() : nullptr;
}
TSClass_Line* TSClass_TextOut::TextBorder() const {
  const TSClass_TextFrame* f = TextFrame();
  return f ? f->TextBorder() : nullptr;
}
uint16_t TSClass_TextOut::TopMargin() const { return TextFrame() ? TextFrame()->TopMargin() : 0; }
uint16_t TSClass_TextOut::BottomMargin() const { return TextFrame() ? TextFrame()->BottomMargin() : 0; }
uint16_t TSClass_TextOut::LeftMargin() const { return TextFrame() ? TextFrame()->LeftMargin() : 0; }
uint16_t TSClass_TextOut::RightMargin() const { return TextFrame() ? TextFrame()->RightMargin() : 0; }

// ----------------------------------------------------------------------------- the element: data

void TSClass_DrawText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_TextOut>(2);
  InitStavixClass<TSClass_SLTextRenderOptions>(5);
}

void TSClass_DrawText::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Empty means not built yet: GetOutPutText then takes the text from the parameters.
  OutPutText.clear();
  OutScreenOnly = false;
  BuildExpGroup = true;
}

void TSClass_DrawText::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Text);
  // Runs after the inherited defaults because the scaling styles depend on the word break and the
  // font angle.
  CheckStyle();
}

void TSClass_DrawText::InitHelpClassID() {
  SetHelpClassID(1110);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(1111);
  if (TSClass_TextOut* t = TextO()) t->SetHelpClassID(1113);
  if (TSClass_TextParams* p = TextParams()) p->SetHelpClassID(1118);
  if (TSClass_Font* f = GetFont()) f->SetHelpClassID(1129);
}

TS_Stavix* TSClass_DrawText::TreeViewUI_DefaultClass() const { return TextParams(); }

TSClass_TextParams* TSClass_DrawText::TextParams() const {
  TSClass_TextOut* t = TextO();
  return t ? t->TextParams() : nullptr;
}

TSClass_Font* TSClass_DrawText::GetFont() const {
  TSClass_TextOut* t = TextO();
  return t ? t->Font() : nullptr;
}

// Missing options and any value other than ptro_html count as image. DrawToDevice and
// PORTAL_RenderDiv both ask here, so for HTML output exactly one of them produces the text.
TTextRenderType TSClass_DrawText::TextRenderType() const {
  const TSClass_SLTextRenderOptions* o = TextRenderOptions();
  return o && o->TextRenderType() == ptro_html ? ptro_html : ptro_image;
}

String TSClass_DrawText::GetObjName() const { return GetMessage(1008); }

String TSClass_DrawText::GetUserClassName() const {
  const TSClass_GraphicBasic* b = Basic();
  if (b && !b->ElementName().empty()) return b->ElementName();
  const TSClass_TextParams* p = TextParams();
  // The output text is preferred, as it may have been set by a borrower; the stored text is the
  // fallback.
  String text = OutPutText;
  if (text.empty() && p) text = p->Text();
  if (p && p->AsRTF()) text = RTFToPlainText(text, true);
  for (char16_t& c : text)
    if (c == u'\\' || c == u'\r' || c == u'\t') c = u' ';
  // A text of exactly 30 characters stays whole; one of 45 is cut to 30 plus three dots, 33 in
  // all.
  if (text.size() > 30) text = text.substr(0, 30) + u"...";
  return text;
}

// ----------------------------------------------------------------------------- output text

void TSClass_DrawText::GetOutPutText(bool ForDrawToDevice) {
  // Keeps a text that a borrowing method or an earlier calculation has set. OutScreenOnly then
  // also keeps its earlier value.
  if (ForDrawToDevice && !OutPutText.empty()) return;
  const TSClass_TextParams* p = TextParams();
  // The test is made on the plain text, so RTF that consists of markup alone counts as empty. The
  // question mark gives the user something to see on screen, and OutScreenOnly keeps it out of the
  // other outputs.
  if (!p || p->PlainText().empty()) {
    OutPutText = u"?";
    OutScreenOnly = true;
    return;
  }
  OutScreenOnly = false;
  if (p->AsRTF()) {
    // The replacements go through the RTF object and not over the raw string, where a backslash
    // starts a control word. As in PlainOutputOf, line breaks have to be replaced before the
    // backslashes are restored.
    TStavixRTF rtf;
    rtf.SetRTFString(p->Text());
    rtf.ReplaceAll(u"\\", u"\r\n");
    rtf.ReplaceAll(String(1, kLiteralBackslash), u"\\");
    OutPutText = rtf.RTFString();
  } else {
    OutPutText = PlainOutputOf(p->Text());
  }
}

// The one source of the text colour for both device output and the HTML block; IntDrawToDevice
// sets it on the font for the duration of a drawing.
int32_t TSClass_DrawText::GetConditionFontColor() const {
  const TSClass_Font* f = GetFont();
  return f ? f->FontColor() : 0;
}

// ----------------------------------------------------------------------------- shape

bool TSClass_DrawText::IstEinzeilig() const {
  // Depends on OutPutText, so the text must be built before this is asked. With word break on,
  // even a single short word is treated as multi-line.
  const TSClass_TextParams* p = TextParams();
  return !(p && p->WordBreak()) && OutPutText.find(u'\r') == String::npos;
}

bool TSClass_DrawText::UseRectangleExtension() const {
  const TSClass_Font* f = GetFont();
  if (!f) return true;
  // Decides whether PaintBackground fills the upright frame or the turned AnglePoly. A one-line
  // text needs the polygon only when IstSchraeg holds, a multi-line text at any angle other than
  // 0.
  return IstEinzeilig() ? !f->IstSchraeg() : f->FontAngle() == 0;
}

// Grows the extent outwards by the margins: 100 to 300 with margins 5 and 10 becomes 95 to 310.
// Background, border and screen refresh share this frame, so a border drawn on it lies within the
// refreshed area.
TRect TSClass_DrawText::GetTextFrameRectangle() const {
  TRect r = ExtR;
  if (const TSClass_TextOut* t = TextO()) {
    r.Left -= t->LeftMargin();
    r.Right += t->RightMargin();
    r.Top -= t->TopMargin();
    r.Bottom += t->BottomMargin();
  }
  return r;
}

TRect TSClass_DrawText::CalculateScreenRefreshRectangle() {
  ScreenRefreshRectangle = GetTextFrameRectangle();
  return ScreenRefreshRectangle;
}

void TSClass_DrawText::CheckStyle() {
  TSClass_GraphicBasic* b = Basic();
  const TSClass_TextParams* p = TextParams();
  const TSClass_Font* f = GetFont();
  if (!b) return;
  // The height always results from the text, so it cannot be scaled. The width can be scaled just
  // for wrapped text at angle 0, the case in which plain measuring takes the line width from the
  // block.
  b->RemoveStyle(gsb_ScaleV);
  if (p && p->WordBreak() && f && f->FontAngle() == 0)
    b->AddStyle(gsb_ScaleH);
  else
    b->RemoveStyle(gsb_ScaleH);
}

void TSClass_DrawText::CalcTextPosAngle(int32_t CalcRWideX, int32_t CalcRWideY, int32_t MidX, int32_t MidY) {
  const TSClass_Font* f = GetFont();
  if (!f) return;
  f->CalcAnglePoly(CalcRWideX, CalcRWideY, MidX, MidY, AnglePoly, AngleBounds);
  // The font angle is in tenths of a degree, 900 being a right angle.
  const double a = f->FontAngle() / 10.0 * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double h = (CalcRWideY + 3) / 2.0;
  auto t = [](double v) { return int32_t(std::trunc(v)); };
  TPoint p;
  // The corners are used as 0 left-top, 1 right-top, 2 right-bottom and 3 left-bottom of the
  // unturned text. Centred text starts half a height from the middle, at right angles to the line:
  // with height 37, h is 20, so at angle 900 and top alignment the point is MidX - 20, MidY.
  if (f->TextAlignTop())
    p = f->TextAlignLeft() ? AnglePoly[0] : f->TextAlignRight() ? AnglePoly[1] : TPoint{MidX - t(h * s), MidY - t(h * c)};
  else
    p = f->TextAlignLeft() ? AnglePoly[3] : f->TextAlignRight() ? AnglePoly[2] : TPoint{MidX + t(h * s), MidY + t(h * c)};
  AlignX = p.X;
  AlignY = p.Y;
}

namespace {

// The size of the rotated box of a text (world units).
void RotatedSize(const TSClass_Font& f, int32_t& w, int32_t& h) {
  // w and h go in as the unturned size and come out as the size of the enclosing upright box; 300
  // by 40 at angle 900 becomes about 40 by 300.
  TPoint poly[4];
  TRect bounds;
  f.CalcAnglePoly(w, h, 0, 0, poly, bounds);
  w = bounds.Right - bounds.Left;
  h = bounds.Bottom - bounds.Top;
}

}  // namespace

void TSClass_DrawText::CalcExtention(gfx::DeviceContext& CalcDC, const TWO_System& World, int32_t& RTextXWide,
                                     int32_t& RTextYWide, int32_t& MLineTextXWide) {
  const TSClass_TextParams* p = TextParams();
  CalcExtentionAs(CalcDC, World, p && p->AsRTF(), RTextXWide, RTextYWide, MLineTextXWide);
}

void TSClass_DrawText::CalcExtentionAs(gfx::DeviceContext& CalcDC, const TWO_System& World, bool Rich,
                                       int32_t& RTextXWide, int32_t& RTextYWide, int32_t& MLineTextXWide) {
  // Measures OutPutText and writes the result into the placement block. For plain text the caller
  // must have selected the font without its angle. The three results hold the unturned size and
  // the measured line width, while the block gets the turned size. If a child is missing they stay
  // unchanged, so callers start them at 0.
  TSClass_GraphicBasic* b = Basic();
  TSClass_Font* f = GetFont();
  const TSClass_TextParams* p = TextParams();
  if (!b || !f || !p) return;
  const int32_t oldX = b->XWide(), oldY = b->YWide();
  if (Rich) {
    TStavixRTF rtf;
    TRect r{0, 0, b->XWide(), 10000};
    {
      // laid out in page units: the context's mappings are put aside for the measuring
      gfx::StateGuard keep(CalcDC);
      // The base mapping is put back by hand on both ways out; without the catch, a failed render
      // would leave the caller's context in page units.
      const gfx::TMapping base = CalcDC.BaseMapping();
      CalcDC.SetMapping(gfx::TMapping{});
      CalcDC.SetBaseMapping(gfx::TMapping{});
      try {
        rtf.PerformRender(CalcDC, OutPutText, false, nullptr, r);
      } catch (...) {
        CalcDC.SetBaseMapping(base);
        throw;
      }
      CalcDC.SetBaseMapping(base);
    }
    int32_t h = r.Bottom - r.Top;
    // A height above 9999, such as the limit of 10000 passed in above, is not taken as a
    // measurement and counts as 0.
    if (h > 9999) h = 0;
    RTextXWide = MLineTextXWide = b->XWide();
    RTextYWide = h;
    b->SetYWide(h);
    b->SetMinYWide(h);
    // Keeps the lower edge in place: YPos 100 with old height 50 and new height 80 moves to 70,
    // and the bottom stays at 150.
    if (f->TextAlignBottom()) b->SetYPos(b->YPos() + oldY - h);
    return;
  }
  const bool rotated = f->FontAngle() != 0;
  int32_t w = 0, h = 0;
  if (IstEinzeilig()) {
    f->GetDCTextExtend(&World, CalcDC, OutPutText, w, h);
    if (f->IstSenkrecht()) {
      // Has to run before the swap, since it expects the unturned width and height. The flag is
      // cleared below, so the shift happens at most once.
      if (LegacyVerticalCorrection) CorrectLegacyVerticalLine(w, h);
      std::swap(w, h);
    }
    LegacyVerticalCorrection = false;
    RTextXWide = w;
    RTextYWide = h;
    MLineTextXWide = w;
    if (f->IstSchraeg()) RotatedSize(*f, w, h);
  } else {
    // For rotated text the block holds the turned box, whose width says nothing about the line
    // length, so the wrap width comes from WordBreakBy.
    const int32_t wrapWidth = rotated ? p->WordBreakBy() : oldX;
    // INT32_MAX as the right bound leaves the line length open when there is no word break.
    TRect r{0, 0, p->WordBreak() ? World.ConWS(wrapWidth) : INT32_MAX, INT32_MAX};
    f->DrawMultiLineText(CalcDC, World, OutPutText, r, true, -1);
    const int32_t measuredW = RoundHalfEven(World.ConToW(r.Right - r.Left));
    // Wrapped text keeps the wrap width even if its lines are shorter: with 500 given and a
    // longest line of 320, w is 500 and MLineTextXWide 320.
    w = p->WordBreak() ? wrapWidth : measuredW;
    h = RoundHalfEven(World.ConToW(r.Bottom - r.Top));
    RTextXWide = w;
    RTextYWide = h;
    MLineTextXWide = measuredW;
    if (rotated) RotatedSize(*f, w, h);
  }
  b->SetXWide(w);
  b->SetYWide(h);
  // Follows the new sizes directly, because it compares them with the old ones to find the shift.
  // The lower limit of 1 is applied afterwards and does not move the text.
  KorrAlign(oldX, oldY);
  if (b->XWide() < 1) b->SetXWide(1);
  if (b->YWide() < 1) b->SetYWide(1);
  // Wrapped text at angle 0 may be narrowed down to 10, since it can wrap again. Other text may
  // not become smaller than it was measured.
  b->SetMinXWide(p->WordBreak() && f->FontAngle() == 0 ? 10 : b->XWide());
  b->SetMinYWide(b->YWide());
}

void TSClass_DrawText::CorrectLegacyVerticalLine(int32_t X, int32_t Y) {
  TSClass_Font* f = GetFont();
  TSClass_GraphicBasic* b = Basic();
  if (!f || !b) return;
  // Halves truncate towards zero.
  const int32_t xy = X / 2 - Y / 2, yx = Y / 2 - X / 2;
  const bool top = f->TextAlignTop();
  int32_t dx = 0, dy = 0;
  if (f->FontAngle() == 900) {
    dx = top ? xy : yx;
    if (f->TextAlignLeft()) dy = xy;
    if (f->TextAlignRight()) dy = yx;
  } else if (f->FontAngle() == 2700) {
    dx = top ? yx : xy;
    if (f->TextAlignLeft()) dy = yx;
    if (f->TextAlignRight()) dy = xy;
  }
  b->SetXPos(b->XPos() + dx);
  b->SetYPos(b->YPos() + dy);
}

// Keeps the point fixed to which the text is aligned when its size changes. Right-aligned text at
// XPos 100 that shrinks from 200 to 150 moves to 150, so its right edge stays at 300. At the
// turned angles the same alignment fixes a different edge; at 900, for example, left alignment
// fixes the lower one.
void TSClass_DrawText::KorrAlign(int32_t OldXWide, int32_t OldYWide) {
  TSClass_GraphicBasic* b = Basic();
  const TSClass_Font* f = GetFont();
  if (!b || !f) return;
  const int32_t nx = b->XWide(), ny = b->YWide();
  const int32_t dX = OldXWide - nx, dY = OldYWide - ny;
  // Each half is truncated separately, as in HalvesOf, so the centre point stays exact: from 200
  // to 151 the shift is 100 - 75 = 25, whereas half the difference would give 24.
  const int32_t halfX = OldXWide / 2 - nx / 2, halfY = OldYWide / 2 - ny / 2;
  // Multi-line text is aligned as if unturned, whatever its angle. SetPosPoint and PosPoint2XY
  // make the same choice and have to agree with it.
  const uint16_t angle = IstEinzeilig() ? f->FontAngle() : 0;
  switch (angle) {
    case 900:
      if (f->TextAlignBottom()) b->SetXPos(b->XPos() + dX);
      if (f->TextAlignLeft()) b->SetYPos(b->YPos() + dY);
      if (f->TextAlignCenter()) b->SetYPos(b->YPos() + halfY);
      break;
    case 1800:
      if (f->TextAlignLeft()) b->SetXPos(b->XPos() + dX);
      if (f->TextAlignCenter()) b->SetXPos(b->XPos() + halfX);
      if (f->TextAlignTop()) b->SetYPos(b->YPos() + dY);
      break;
    case 2700:
      if (f->TextAlignTop()) b->SetXPos(b->XPos() + dX);
      if (f->TextAlignRight()) b->SetYPos(b->YPos() + dY);
      if (f->TextAlignCenter()) b->SetYPos(b->YPos() + halfY);
      break;
    default:
      if (f->TextAlignRight()) b->SetXPos(b->XPos() + dX);
      if (f->TextAlignCenter()) b->SetXPos(b->XPos() + halfX);
      if (f->TextAlignBottom()) b->SetYPos(b->YPos() + dY);
      break;
  }
  // Comes after the shifts, so that the world coordinates follow the corrected position.
  CalcWorldCoord();
}

// ----------------------------------------------------------------------------- position point

namespace {

// Offsets of the position point from the left-top corner in halves of the
// width (X2) and height (Y2): 0, 1 (half) or 2 (whole).
void TextPosPointHalves(const TSClass_Font& f, uint16_t angle, int& X2, int& Y2) {
  X2 = Y2 = 0;
  // The cases mirror those of KorrAlign: an edge that is held there is the edge that carries the
  // position point here. Change both together, or the point will wander when the text is measured
  // again.
  switch (angle) {
    case 900:
      Y2 = f.TextAlignLeft() ? 2 : f.TextAlignCenter() ? 1 : 0;
      X2 = f.TextAlignBottom() ? 2 : 0;
      break;
    case 1800:
      Y2 = f.TextAlignTop() ? 2 : 0;
      X2 = f.TextAlignLeft() ? 2 : f.TextAlignCenter() ? 1 : 0;
      break;
    case 2700:
      X2 = f.TextAlignTop() ? 2 : 0;
      Y2 = f.TextAlignRight() ? 2 : f.TextAlignCenter() ? 1 : 0;
      break;
    default:
      Y2 = f.TextAlignBottom() ? 2 : 0;
      X2 = f.TextAlignRight() ? 2 : f.TextAlignCenter() ? 1 : 0;
      break;
  }
}

// The integer form truncates while the floating-point form below keeps the fraction: half of 25 is
// 12 here and 12.5 there.
int32_t HalvesOf(int32_t v, int halves) { return halves == 2 ? v : halves == 1 ? v / 2 : 0; }
double HalvesOf(double v, int halves) { return v * halves / 2.0; }

}  // namespace

void TSClass_DrawText::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  // The base has to fill the record first, because the offsets below are added to its values.
  inherited::SetPosPoint(AMode, ActCorner, ByX, ByY);
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  const TSClass_Font* f = GetFont();
  if (!page || !b || !f) return;
  int x2 = 0, y2 = 0;
  TextPosPointHalves(*f, IstEinzeilig() ? f->FontAngle() : 0, x2, y2);
  TSL_ObjPKoord& p = page->ObjPosPoint();
  p.ObjPointX1 += HalvesOf(b->XWide(), x2);
  p.ObjPointY1 += HalvesOf(b->YWide(), y2);
  p.ObjPointWX1 += HalvesOf(b->RXWide(), x2);
  p.ObjPointWY1 += HalvesOf(b->RYWide(), y2);
}

void TSClass_DrawText::PosPoint2XY(int32_t& X, int32_t& Y) const {
  const TSClass_GraphicBasic* b = Basic();
  const TSClass_Font* f = GetFont();
  if (!b || !f) return;
  int x2 = 0, y2 = 0;
  TextPosPointHalves(*f, IstEinzeilig() ? f->FontAngle() : 0, x2, y2);
  // Undoes the offset of SetPosPoint: from the position point back to the left-top corner. It has
  // to use the same halves and the same angle choice.
  X -= HalvesOf(b->XWide(), x2);
  Y -= HalvesOf(b->YWide(), y2);
}

void TSClass_DrawText::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  auto box = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    // Alters the lambda's own copies of x and y; the page's record stays as it is.
    PosPoint2XY(x, y);
    World.Rectangle(FaksDC, x, y, x + w, y + h);
  };
  // Status 1 draws the old and the new box, 2 the old and 0 the new one. The second pair in the
  // record is a width and height.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2) box(p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1) box(p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2);
}

// ----------------------------------------------------------------------------- calculation

void TSClass_DrawText::CalcDraw(gfx::DeviceContext* CalcDC) {
  CheckStyle();
  // Cleared and rebuilt from the parameters, so a text left by a borrowed call does not survive a
  // calculation.
  OutPutText.clear();
  GetOutPutText(false);
  TSClass_Font* f = GetFont();
  const TSClass_TextParams* p = TextParams();
  if (CalcDC && f && p) {
    // Measured against a fixed page, so the stored size does not depend on the scale of a current
    // view.
    const TWO_System world = TWO_System::CreatePage(21000, 29700);
    int32_t rx = 0, ry = 0, ml = 0;
    if (p->AsRTF()) {
      CalcExtention(*CalcDC, world, rx, ry, ml);
    } else {
      // The font is selected without its angle, as the measuring turns the size itself. Rich text
      // above needs no selection, for its branch renders from the RTF. The catch releases the font
      // when measuring fails.
      f->SelectFont(&world, *CalcDC, true, false);
      try {
        CalcExtention(*CalcDC, world, rx, ry, ml);
      } catch (...) {
        f->ReleaseFont(*CalcDC);
        throw;
      }
      f->ReleaseFont(*CalcDC);
    }
  }
  // The base calculation comes after the measuring, so that it works with the new size of the
  // block.
  inherited::CalcDraw(CalcDC);
  // The group is informed of the changed text unless a parent is already updating, which keeps the
  // notice out of a running update.
  if (!ParentInUpdate())
    if (IGraphicElementGroup* g = GetGroup()) g->ParentUpdate(*this, SLPU_Text);
}

// ----------------------------------------------------------------------------- drawing

void TSClass_DrawText::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  // Such text is delivered by PORTAL_RenderDiv; drawing it here as well would show it twice.
  if (DrawOpt.OutDest == SLDT_HTML && TextRenderType() == ptro_html) return;
  IntDrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

namespace {

// Sets the font colour for the time of an output.
class TFontColorScope {
 public:
  // The font belongs to the element and outlives the output, so its old colour has to come back
  // even when drawing throws.
  TFontColorScope(TSClass_Font& f, int32_t color) : f_(f), old_(f.FontColor()) { f.SetFontColor(color); }
  ~TFontColorScope() { f_.SetFontColor(old_); }
  TFontColorScope(const TFontColorScope&) = delete;
  TFontColorScope& operator=(const TFontColorScope&) = delete;

 private:
  TSClass_Font& f_;
  int32_t old_;
};

// A font selection released also when drawing fails.
class TFontSelectScope {
 public:
  TFontSelectScope(TSClass_Font& f, const TWO_System& world, gfx::DeviceContext& dc, bool opaqueRect, bool angle)
      : f_(f), dc_(dc) {
    f_.SelectFont(&world, dc_, opaqueRect, angle);
  }
  ~TFontSelectScope() { f_.ReleaseFont(dc_); }
  TFontSelectScope(const TFontSelectScope&) = delete;
  TFontSelectScope& operator=(const TFontSelectScope&) = delete;

 private:
  TSClass_Font& f_;
  gfx::DeviceContext& dc_;
};

// The page's position record kept for a scope.
class TPosRecordScope {
 public:
  // Holds a full copy, because SetPosPoint writes its results into the page's own record.
  explicit TPosRecordScope(IGraphicElementPage& page) : page_(page), saved_(page.ObjPosPoint()) {}
  ~TPosRecordScope() { page_.ObjPosPoint() = saved_; }
  TPosRecordScope(const TPosRecordScope&) = delete;
  TPosRecordScope& operator=(const TPosRecordScope&) = delete;

 private:
  IGraphicElementPage& page_;
  TSL_ObjPKoord saved_;
};

}  // namespace

void TSClass_DrawText::IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                       const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                       const TSL_RenderSettings& Render) {
  TSClass_Font* f = GetFont();
  const TSClass_TextParams* p = TextParams();
  if (!GetGraphicPage() || !f || !p) return;
  // Must precede the test of OutScreenOnly below, which it may set.
  GetOutPutText(true);
  TFontColorScope color(*f, GetConditionFontColor());
  if (OutScreenOnly && DrawOpt.OutDest != SLDT_Screen) return;

  IGrfExpGroup* group = ParentClass;
  const bool background = !f->Transparent() && Render.OpaqueRectMode;
  // Output that can consist of several parts, a background with text or several lines, is
  // collected in its own group. If none can be created, the parts go directly into ParentClass.
  if (ParentClass && BuildExpGroup && (background || !IstEinzeilig())) {
    group = ParentClass->AddGroup();
    if (group)
      group->SetBaseInfo(ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom, Layer(), GetUserClassName());
    else
      group = ParentClass;
  }
  const bool placeholder = OutScreenOnly;
  // Rich output needs a device and no export group; in an export, RTF is reduced to plain text.
  // The placeholder is not RTF and takes the plain way even when AsRTF is set.
  if (p->AsRTF() && !placeholder && !group && DrawDC) {
    WriteRichText(*DrawDC, World, DrawOpt, Render);
  } else {
    // The writers read OutPutText, so it is exchanged for the plain version and put back on both
    // ways out. Otherwise the next output would find plain text where it expects RTF. Line breaks
    // are reduced to a single carriage return, the character IstEinzeilig looks for.
    const String stored = OutPutText;
    OutPutText = p->AsRTF() && !placeholder ? RTFToPlainText(stored, true) : Ext_Str::ReplaceAll(stored, u"\r\n", u"\r");
    try {
      WritePlainText(DrawDC, group, World, DrawOpt, Render);
    } catch (...) {
      OutPutText = stored;
      throw;
    }
    OutPutText = stored;
  }
  // An output of the placeholder does not count as a finished calculation.
  CalcOK = !placeholder;
}

void TSClass_DrawText::WritePlainText(gfx::DeviceContext* DrawDC, IGrfExpGroup* Group, const TWO_System& World,
                                      const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  (void)DrawOpt;
  TSClass_Font* f = GetFont();
  TSClass_GraphicBasic* b = Basic();
  const TSClass_TextParams* p = TextParams();
  IGraphicElementPage* page = GetGraphicPage();
  gfx::MeasureDC screen;
  // An export without a device still needs a context for measuring.
  gfx::DeviceContext& dc = DrawDC ? *DrawDC : screen;
  int32_t rx = 0, ry = 0, ml = 0;
  {
    // the extent in the page's terms, without the text angle
    TFontSelectScope noAngle(*f, World, dc, Render.OpaqueRectMode, false);
    // the text is written as plain text: measured as plain text
    CalcExtentionAs(dc, World, false, rx, ry, ml);
    // Measuring can resize and shift the block, so the extent has to follow before the frame and
    // background are taken from it.
    SetExtention();
  }
  // Selected after the first scope has released its selection: measuring needs the unturned font,
  // writing the turned one.
  TFontSelectScope withAngle(*f, World, dc, Render.OpaqueRectMode, true);
  TPoint posPoint{b->XPos(), b->YPos()};
  {
    TPosRecordScope keep(*page);
    // SetPosPoint serves here just to compute the alignment point. The scope around it gives the
    // page its previous record back.
    SetPosPoint(0, 0, 0, 0);
    posPoint = TPoint{page->ObjPosPoint().ObjPointX1, page->ObjPosPoint().ObjPointY1};
  }
  // Taken from the block after measuring, so this is the middle of the turned box.
  const TPoint mid{b->XPos() + b->XWide() / 2, b->YPos() + b->YWide() / 2};
  auto writeAt = [&](int32_t x, int32_t y) {
    if (Group)
      Group->AddText(*f, Layer(), OutPutText, x, y);
    else if (DrawDC)
      TSClass_Font::DrawText(*DrawDC, World.ConWX(x), World.ConWY(y), OutPutText);
  };
  if (IstEinzeilig()) {
    if (f->IstSchraeg()) {
      CalcTextPosAngle(rx, ry, mid.X, mid.Y);
      // Needs the AnglePoly that CalcTextPosAngle has just set, and has to come before the text,
      // which it would otherwise cover. This branch draws no border.
      PaintBackground(DrawDC, Group, World, Render);
      writeAt(AlignX, AlignY);
      return;
    }
    PaintBackground(DrawDC, Group, World, Render);
    writeAt(posPoint.X, posPoint.Y);
    DrawBorder(DrawDC, Group, World, Render);
    return;
  }
  CalcTextPosAngle(rx, ry, mid.X, mid.Y);
  PaintBackground(DrawDC, Group, World, Render);
  // With word break the lines end at AlignX plus the unturned width; otherwise the right side is
  // open. The bottom is open in both cases.
  TRect out{World.ConWX(AlignX), World.ConWY(b->YPos()),
            p->WordBreak() ? World.ConWX(AlignX + rx) : INT32_MAX, INT32_MAX};
  int32_t start = 0;
  f->DrawMultiLineText(dc, World, Group, Layer(), OutPutText, GetTextFrameRectangle(), out, false, -1,
                       World.ConWX(mid.X), World.ConWY(mid.Y), World.ConWS(rx), World.ConWS(ry),
                       TextO()->TextLine(), start);
  // The border is an upright rectangle, so turned multi-line text goes without it.
  if (f->FontAngle() == 0) DrawBorder(DrawDC, Group, World, Render);
}

void TSClass_DrawText::WriteRichText(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                     const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  (void)DrawOpt;
  TSClass_Font* f = GetFont();
  const TSClass_GraphicBasic* b = Basic();
  // measured first, so that the picture is as high as the used area
  TStavixRTF rtf;
  // The first pass finds the height in use, the second records the picture at that height.
  // Recorded at the limit of 10000, a short text would be squeezed when played into ExtR.
  gfx::MeasureDC measure;
  TRect used{0, 0, b->XWide(), 10000};
  rtf.PerformRender(measure, OutPutText, f->Transparent(), nullptr, used);
  // At least 1, so that an empty result does not give the picture a height of zero.
  const int32_t usedHeight = std::max(1, used.Bottom - used.Top);
  gfx::RecordingDC picture(TRect{0, 0, std::max(1, b->XWide()), usedHeight});
  TRect area{0, 0, b->XWide(), usedHeight};
  rtf.PerformRender(picture, OutPutText, f->Transparent(), &picture, area);
  if (!f->Transparent()) PaintBackground(&DrawDC, nullptr, World, Render);
  // The recording is fitted into the extent in device coordinates, which scales the text along
  // with the view.
  picture.Recording().PlayInto(DrawDC, World.ConWRect(ExtR));
  DrawBorder(&DrawDC, nullptr, World, Render);
}

void TSClass_DrawText::PaintBackground(gfx::DeviceContext* DrawDC, IGrfExpGroup* Group, const TWO_System& World,
                                       const TSL_RenderSettings& Render) {
  const TSClass_Font* f = GetFont();
  // IntDrawToDevice uses the same two conditions to decide on an export group, so they have to
  // stay in step.
  if (!f || f->Transparent() || !Render.OpaqueRectMode) return;
  const TRect frame = GetTextFrameRectangle();
  const bool rect = UseRectangleExtension();
  if (Group) {
    auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
    if (TSClass_MergedSign* defs = sign->SignDefs()) {
      defs->SetSignType(FTSL_Brush);
      if (TSClass_SingleSign* main = defs->MainSign(1)) main->SetIndex(1);
    }
    if (TSClass_SignColors* colors = sign->Colors()) colors->SetSignColor(uint32_t(f->BackColor()));
    if (rect) {
      Group->AddRectangleHatch(*sign, Layer(), frame.Left, frame.Top, frame.Right, frame.Bottom);
    } else {
      std::vector<TDoublePoint> pts;
      // AnglePoly is valid only after CalcTextPosAngle; the callers that reach this branch with
      // turned text run it first.
      for (const TPoint& pt : AnglePoly) pts.push_back(TDoublePoint{double(pt.X), double(pt.Y)});
      Group->AddPolylineHatch(*sign, Layer(), pts);
    }
    return;
  }
  if (!DrawDC) return;
  const gfx::TColor back = gfx::TColor(f->BackColor());
  // The pen has the fill's colour, so the edge does not show a line from whatever pen was selected
  // before.
  gfx::PenSelection pen(*DrawDC, gfx::CreatePen(gfx::PenStyle::Solid, 0, back));
  gfx::BrushSelection brush(*DrawDC, gfx::CreateSolidBrush(back));
  if (rect) {
    World.Rectangle(*DrawDC, frame);
  } else {
    std::vector<TPoint> pts;
    for (const TPoint& pt : AnglePoly) pts.push_back(TPoint{World.ConWX(pt.X), World.ConWY(pt.Y)});
    DrawDC->Polygon(pts);
  }
}

void TSClass_DrawText::DrawBorder(gfx::DeviceContext* DrawDC, IGrfExpGroup* Group, const TWO_System& World,
                                  const TSL_RenderSettings& Render) {
  const TSClass_TextOut* t = TextO();
  const TSClass_Line* border = t ? t->TextBorder() : nullptr;
  // Style 0 stands for no border.
  if (!border || border->Style() == 0) return;
  const TRect frame = GetTextFrameRectangle();
  if (Group) {
    Group->AddRectangle(*border, Layer(), frame.Left, frame.Top, frame.Right, frame.Bottom);
    return;
  }
  if (!DrawDC) return;
  gfx::PenSelection pen(*DrawDC, border->CreatePen(World, Render.PrintLineFactor));
  // The border is drawn after the text, so the rectangle must stay unfilled or it would hide what
  // has been written.
  gfx::BrushSelection brush(*DrawDC, gfx::StockHollowBrush());
  World.Rectangle(*DrawDC, frame);
}

// ----------------------------------------------------------------------------- portal

String TSClass_DrawText::PORTAL_RenderDiv(const TWO_System& World) {
  TSClass_Font* f = GetFont();
  const TSClass_TextParams* p = TextParams();
  if (TextRenderType() != ptro_html || !f || !p) return String();
  // The sign of the font height is dropped, because a CSS font size has to be positive.
  const int32_t size = std::abs(f->DeviceFontDesc(&World, false).Height);
  const char16_t* align = f->TextAlignCenter() ? u"center" : f->TextAlignRight() ? u"right" : u"left";
  const String color = Ext_Str::ColorToHTML(uint32_t(GetConditionFontColor()));
  const int32_t top = World.ConWY(ExtR.Top), left = World.ConWX(ExtR.Left);
  // Extent divided by world units per pixel: 1000 units at a WorldXS of 10 give 100 pixels. The
  // sign of the scale must not make the size negative.
  const int32_t width = RoundHalfEven((ExtR.Right - ExtR.Left) / std::abs(World.WorldXS));
  const int32_t height = RoundHalfEven((ExtR.Bottom - ExtR.Top) / std::abs(World.WorldYS));
  // The block lies over the page image: clicks pass through it to the image
  // map, so that a linked text follows its link.
  String r = u"<div align=" + String(align) + u" style=\"font-family:" + Ext_Str::HTMLEncodeUmlauts(f->FontName()) +
             u"; font-size:" + IntToStr(size) + u"px; color:" + color + u"; position:absolute; top:" +
             IntToStr(top) + u"px; left:" + IntToStr(left) + u"px; width:" + IntToStr(width) + u"px; height:" +
             IntToStr(height) + u"px; pointer-events:none;\">\r\n";
  GetOutPutText(true);
  // the placeholder of an empty text is for the screen only; rich text travels as its plain text
  String text;
  if (!OutScreenOnly) text = p->AsRTF() ? RTFToPlainText(OutPutText, true) : OutPutText;
  // Escaped for every character set, Cyrillic (204) too: the texts are
  // Unicode, so the encoding leaves Cyrillic letters as they are and only
  // the markup characters and the German letters become entities.
  text = Ext_Str::ReplaceAll(Ext_Str::HTMLEncodeUmlauts(text), u"\r", u"<br>");
  String open, close;
  f->GetHTMLFontStyle(open, close);
  r += open + text + close + u"\r\n</div>\r\n";
  return r;
}

String TSClass_DrawText::PORTAL_RenderText() {
  // The result is the output text as it stands: rich text is returned as RTF, and an empty text as
  // the placeholder.
  GetOutPutText(true);
  return OutPutText;
}

// ----------------------------------------------------------------------------- borrowed use

void TSClass_DrawText::PrepareSimpleText(TS_Stavix* AParentStavix, uint8_t ALayer, const TSClass_Font* Schriftart) {
  // To be called before the borrowed outputs: drawing stops without a page, which is found through
  // the parent, and the texts passed in later are plain, hence AsRTF off. Without a Schriftart the
  // present font stays.
  ParentStavix = AParentStavix;
  if (TSClass_GraphicBasic* b = Basic()) b->SetLayer(ALayer);
  if (TSClass_TextParams* p = TextParams()) p->SetAsRTF(false);
  if (Schriftart)
    if (TSClass_Font* f = GetFont()) f->AssignProperties(Schriftart);
}

void TSClass_DrawText::CalcTextExtentionNoWordBreak(gfx::DeviceContext& CalcDC, const TWO_System& World,
                                                    const String& AText, int32_t& AXWide, int32_t& AYWide) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  b->SetXPos(0);
  b->SetYPos(0);
  // AXWide goes in as the starting width and comes out as the measured one. Despite the name, word
  // break is not switched off and no font is selected here; PointTextOut does both before calling.
  b->SetXWide(AXWide);
  OutPutText = AText;
  int32_t rx = 0, ry = 0, ml = 0;
  CalcExtention(CalcDC, World, rx, ry, ml);
  AXWide = b->XWide();
  AYWide = b->YWide();
}

void TSClass_DrawText::CalcTextExtentionWordBreak(gfx::DeviceContext& CalcDC, const TWO_System& World,
                                                  const String& AText, int32_t GivenXWide, int32_t& AXWide,
                                                  int32_t& AYWide) {
  TSClass_GraphicBasic* b = Basic();
  TSClass_Font* f = GetFont();
  TSClass_TextParams* p = TextParams();
  if (!b || !f || !p) return;
  // Stays switched on after the call, as does the text set below.
  p->SetWordBreak(true);
  b->SetXPos(0);
  b->SetYPos(0);
  b->SetXWide(GivenXWide);
  OutPutText = AText;
  int32_t rx = 0, ry = 0, ml = 0;
  {
    TFontSelectScope sel(*f, World, CalcDC, true, false);
    CalcExtention(CalcDC, World, rx, ry, ml);
  }
  // Returns the width of the longest line, not the given width: 500 given and 320 used yields 320.
  AXWide = ml;
  AYWide = b->YWide();
}

int32_t TSClass_DrawText::CalcTextHeight(gfx::DeviceContext& CalcDC, const TWO_System& World) {
  int32_t w = 0, h = 0;
  // The sample has a descender and an accented capital, so it spans the height a line can need.
  // The width of 10000 leaves room for it on one line. Afterwards OutPutText holds the sample and
  // word break is on.
  CalcTextExtentionWordBreak(CalcDC, World, u"Wg\u00C4", 10000, w, h);
  return h;
}

TRect TSClass_DrawText::CalcTextExtentionAligned(gfx::DeviceContext& DC, const TWO_System& World, uint16_t Align,
                                                 bool WordBreak, int32_t AlignedX, int32_t AlignedY,
                                                 const String& TheText) {
  TSClass_GraphicBasic* b = Basic();
  TSClass_Font* f = GetFont();
  TSClass_TextParams* p = TextParams();
  if (!b || !f || !p) return TRect{};
  (void)Align;  // the font's alignment, set by the caller
  OutPutText = TheText;
  // With word break the line width is the block's present XWide, which the caller has to set
  // beforehand.
  p->SetWordBreak(WordBreak);
  int32_t rx = 0, ry = 0, ml = 0;
  {
    TFontSelectScope sel(*f, World, DC, true, false);
    CalcExtention(DC, World, rx, ry, ml);
  }
  // Placed after measuring, because the offset needs the final size: centred on 500 with a width
  // of 201, the block starts at 500 - 100 = 400. This replaces any shift made by KorrAlign.
  b->SetXPos(f->TextAlignCenter() ? AlignedX - b->XWide() / 2 : f->TextAlignRight() ? AlignedX - b->XWide() : AlignedX);
  b->SetYPos(f->TextAlignBottom() ? AlignedY - b->YWide() : AlignedY);
  SetExtention();
  return ExtR;
}

namespace {

// Sets the font's alignment for the time of a call.
class TTextAlignScope {
 public:
  // Restores the alignment on leaving, so a borrowed font keeps its own setting.
  TTextAlignScope(TSClass_Font& f, uint16_t align) : f_(f), old_(f.TextAlign()) { f.SetTextAlign(align); }
  ~TTextAlignScope() { f_.SetTextAlign(old_); }
  TTextAlignScope(const TTextAlignScope&) = delete;
  TTextAlignScope& operator=(const TTextAlignScope&) = delete;

 private:
  TSClass_Font& f_;
  uint16_t old_;
};

}  // namespace

TRect TSClass_DrawText::AlignedTextOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                       TSL_DrawOptions& DrawOpt, uint16_t Align, bool WordBreak, int32_t AlignedX,
                                       int32_t AlignedY, const String& TheText, bool CalcExtentionOnly,
                                       const TSL_RenderSettings& Render) {
  TSClass_Font* f = GetFont();
  if (!f) return TRect{};
  TTextAlignScope align(*f, Align);
  return AlignedTextOutFontAlign(DrawDC, ParentClass, World, DrawOpt, WordBreak, AlignedX, AlignedY, TheText,
                                 CalcExtentionOnly, Render);
}

TRect TSClass_DrawText::AlignedTextOutFontAlign(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                const TWO_System& World, TSL_DrawOptions& DrawOpt, bool WordBreak,
                                                int32_t AlignedX, int32_t AlignedY, const String& TheText,
                                                bool CalcExtentionOnly, const TSL_RenderSettings& Render) {
  TSClass_Font* f = GetFont();
  if (!f) return TRect{};
  gfx::MeasureDC screen;
  gfx::DeviceContext& dc = DrawDC ? *DrawDC : screen;
  const TRect r = CalcTextExtentionAligned(dc, World, f->TextAlign(), WordBreak, AlignedX, AlignedY, TheText);
  // DrawToDevice gets no text: it writes the OutPutText that the measuring has just left behind.
  if (!CalcExtentionOnly) DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
  return r;
}

void TSClass_DrawText::RectangleTextOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                        const TWO_System& World, TSL_DrawOptions& DrawOpt, uint16_t Align,
                                        bool WordBreak, const TRect& DestRect, const String& TheText,
                                        const TSL_RenderSettings& Render) {
  TSClass_Font* f = GetFont();
  if (!f) return;
  TTextAlignScope align(*f, Align);
  RectangleTextOutFontAlign(DrawDC, ParentClass, World, DrawOpt, WordBreak, DestRect, TheText, Render);
}

void TSClass_DrawText::RectangleTextOutFontAlign(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                 const TWO_System& World, TSL_DrawOptions& DrawOpt, bool WordBreak,
                                                 const TRect& DestRect, const String& TheText,
                                                 const TSL_RenderSettings& Render) {
  TSClass_GraphicBasic* b = Basic();
  TSClass_Font* f = GetFont();
  TSClass_TextParams* p = TextParams();
  if (!b || !f || !p) return;
  gfx::MeasureDC screen;
  gfx::DeviceContext& dc = DrawDC ? *DrawDC : screen;
  p->SetWordBreak(WordBreak);
  // The rectangle limits the line length only when wrapping; otherwise the measured width counts.
  if (WordBreak) b->SetXWide(DestRect.Right - DestRect.Left);
  OutPutText = TheText;
  int32_t rx = 0, ry = 0, ml = 0;
  {
    TFontSelectScope sel(*f, World, dc, true, false);
    CalcExtention(dc, World, rx, ry, ml);
  }
  const int32_t w = DestRect.Right - DestRect.Left;
  // Centred in 100 to 500 with a text width of 150, the block starts at 100 + 200 - 75 = 225.
  b->SetXPos(f->TextAlignCenter()  ? DestRect.Left + w / 2 - b->XWide() / 2
             : f->TextAlignRight() ? DestRect.Right - b->XWide()
                                   : DestRect.Left);
  b->SetYPos(f->TextAlignBottom() ? DestRect.Bottom - b->YWide() : DestRect.Top);
  // Brings ExtR to the new position before the drawing reads it.
  SetExtention();
  DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

void TSClass_DrawText::PointTextOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                    TSL_DrawOptions& DrawOpt, int32_t X, int32_t Y, const String& TheText,
                                    const TSL_RenderSettings& Render) {
  TSClass_Font* f = GetFont();
  TSClass_TextParams* p = TextParams();
  // Empty text ends here; an empty OutPutText would make GetOutPutText fall back on the element's
  // stored text.
  if (TheText.empty() || !f || !p) return;
  if (f->FontAngle() == 0) {
    AlignedTextOutFontAlign(DrawDC, ParentClass, World, DrawOpt, false, X, Y, TheText, false, Render);
    return;
  }
  gfx::MeasureDC screen;
  gfx::DeviceContext& dc = DrawDC ? *DrawDC : screen;
  p->SetWordBreak(false);
  int32_t w = 0, h = 0;
  {
    TFontSelectScope sel(*f, World, dc, true, false);
    CalcTextExtentionNoWordBreak(dc, World, TheText, w, h);
  }
  // For angles other than the three below the text is centred on the point, whatever its
  // alignment.
  int32_t left = X - w / 2, top = Y - h / 2;
  switch (f->FontAngle()) {
    case 900:
      // At 900 the text runs upwards, so left-aligned text ends at Y with its lower edge. X 1000,
      // Y 2000 and a measured 40 by 300, aligned left and top, give left 1000 and top 1700.
      top = f->TextAlignLeft() ? Y - h : f->TextAlignCenter() ? Y - h / 2 : Y;
      left = f->TextAlignTop() ? X : X - w;
      break;
    case 1800:
      left = f->TextAlignLeft() ? X - w : f->TextAlignCenter() ? X - w / 2 : X;
      top = f->TextAlignTop() ? Y - h : Y;
      break;
    case 2700:
      top = f->TextAlignLeft() ? Y : f->TextAlignCenter() ? Y - h / 2 : Y - h;
      left = f->TextAlignTop() ? X - w : X;
      break;
    default:
      break;
  }
  // The rectangle has just the measured size, so the alignment applied there does not move the
  // text away from the point.
  RectangleTextOutFontAlign(DrawDC, ParentClass, World, DrawOpt, false, TRect{left, top, left + w, top + h}, TheText,
                            Render);
}

// ----------------------------------------------------------------------------- quick view and clipboard

namespace {

// The content control when the element allows quick configuration; nullptr otherwise.
TSClass_QVC_TextSelElement* TextSelControl(const TSClass_DrawText& Text, TSClass_QVC_Elementar* Config) {
  const TSClass_TextParams* params = Text.TextParams();
  // On nullptr the three QView methods below hand over to the base, so an element without quick
  // configuration behaves like any other.
  if (!Config || !params || !params->AllowQuickConfig()) return nullptr;
  return Config->As<TSClass_QVC_TextSelElement>();
}

}  // namespace

TS_Stavix* TSClass_DrawText::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  return TextSelControl(*this, Config) ? this : inherited::QView_IAmQVClassHandler(Config);
}

bool TSClass_DrawText::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  TSClass_QVC_TextSelElement* control = TextSelControl(*this, Config);
  if (!control) return inherited::QView_PrepareConfigClass(Config);
  // The control can belong to another element; it is then neither filled here nor read in
  // QView_DoPropChange.
  if (!control->RefersTo(*this)) return false;
  control->SetText(TextParams()->Text());
  control->SetAsRTF(TextParams()->AsRTF());
  return true;
}

void TSClass_DrawText::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  TSClass_QVC_TextSelElement* control = TextSelControl(*this, Config);
  if (!control) {
    inherited::QView_DoPropChange(Config, TheAction);
    return;
  }
  if (!control->RefersTo(*this)) return;
  TextParams()->SetText(control->Text());
  RecalculateAndRedraw();
}

void TSClass_DrawText::RecalculateAndRedraw() {
  // Dropped because output keeps a non-empty text and would go on showing the old one after the
  // parameters have changed.
  OutPutText.clear();
  CalcDrawDC();
  PropertyChangeRedraw(this);
}

void TSClass_DrawText::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  const auto* source = clipClass ? dynamic_cast<const TSClass_DrawText*>(clipClass) : nullptr;
  // Pasting from another text element as a class is handled here; anything else, pasting onto
  // itself included, goes to the base.
  if (!source || insertOption != tclpo_PasteClass || source == this) {
    inherited::ExecutePasteFromClipboard(clipClass, insertOption);
    return;
  }
  // Text, font, frame and render options are taken over, but not the placement block, so the
  // element keeps its position. Its size follows from the recalculation.
  if (TextO() && source->TextO()) TextO()->AssignClass(source->TextO());
  if (TextRenderOptions() && source->TextRenderOptions()) TextRenderOptions()->AssignClass(source->TextRenderOptions());
  RecalculateAndRedraw();
}

}  // namespace stavix
