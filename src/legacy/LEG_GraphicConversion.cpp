/*
 * Turns legacy graphic records into current objects, from single drawing parameters up to
 * libraries, palettes, whole graphics and layout lists. The small rules for lines, fonts, fills,
 * symbols and texts are shared by palette entries, elements and scenes. A graphic passes through
 * one TGraphicConversion, whose Run writes layers, page, elements, section, site plan and
 * attributes; layout lists call ConvertGraphic per layout. A target may be a built class or a
 * generic tree, so BasicsOf, DeclaredChild and TLegTree reach children by identifier. Attributes,
 * project parameters and frame data go through hooks, and an unset hook leaves its step out.
 */
#include "legacy/LEG_GraphicConversion.h"

#include <algorithm>
#include <cmath>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "graphics/TS_UserPalette.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_SObjectFrame.h"
#include "legacy/LEG_ElementConversion.h"
#include "maps/TS_Section.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "graphics/TS_GraphicAttributes.h"
#include "projectstore/TS_ProjectParams.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"
#include "maps/TS_SitePlanScenes.h"

namespace stavix {

// ----------------------------------------------------------------------------- drawing parameter rules

int32_t LegFontPointSize(int32_t height) {
  // MulDiv(height, 72, 96) rounds halves away from zero.
  const int64_t n = int64_t(height) * 72;
  // Doubling numerator and divisor lets the half be added in whole numbers. Height -2 has n =
  // -144, exactly 1.5 points, and (288 + 96) / 192 gives 2.
  const int64_t q = (std::llabs(n) * 2 + 96) / (2 * 96);
  // The sign is turned round, so a negative height, which in a Windows font record means the
  // character height, gives a positive size: height -16 has n = -1152 and q = 12, and the result
  // is 12.
  return -int32_t(n < 0 ? -q : q);
}

// The extended pen is switched off because the legacy record describes a plain pen by style,
// colour and width. Style and width are narrowed to one byte here.
void ConvertLine(const TSLBT_BaseLineParam& p, TSClass_Line& line) {
  line.SetExtendedPen(false);
  line.SetStyle(uint8_t(p.PenInd));
  line.SetColor(int32_t(p.PenColor));
  line.SetWidth(uint8_t(p.PenWidth));
}

void ConvertFont(const TLegLogFont& f, uint32_t color, TSClass_Font& font) {
  // Whatever follows the first NUL in the stored face name is cut off, as String would otherwise
  // carry it along as part of the name. A name without a NUL is taken whole.
  const size_t zero = f.lfFaceName.find(u'\0');
  font.SetFontName(zero == String::npos ? f.lfFaceName : f.lfFaceName.substr(0, zero));
  font.SetFontSize(uint16_t(LegFontPointSize(f.lfHeight)));
  // 400 is the normal weight of a Windows font, so 401 and above count as bold. The finer steps
  // are lost: 500 and 900 give the same font.
  font.SetFontBold(f.lfWeight > 400);
  font.SetFontItalic(f.lfItalic != 0);
  font.SetFontUnderline(f.lfUnderline != 0);
  font.SetFontStrikeOut(f.lfStrikeOut != 0);
  font.SetFontColor(int32_t(color));
  // An escapement outside one turn (3600 tenths of a degree or more, or
  // below 0) gives 0 rather than an angle the font cannot hold.
  font.SetFontAngle(f.lfEscapement < 0 || f.lfEscapement >= 3600 ? uint16_t(0) : uint16_t(f.lfEscapement));
  font.CheckFontCharSet();
}

// Fills the main signs, the help sign and the colours of a sign. Sign table and sign type are left
// to the callers, because a raster fill and a full fill choose them differently.
void ConvertFillSign(const T3SDSign& s, TSClass_GraphicSign& sign) {
  TSClass_MergedSign* defs = sign.SignDefs();
  // Clearing first matters when fewer than four signs are stored: with a count of 2 the loop
  // writes main signs 1 and 2, and 3 and 4 must not keep earlier content.
  defs->Clear();
  // A merged sign has four main signs: a larger stored count is clamped.
  const int count = std::min<int>(s.MainSignC, 4);
  // MainSign counts from 1 and the legacy array from 0, hence the i - 1. A count of zero or less
  // runs no pass and leaves just the help sign and the colours to be set.
  for (int i = 1; i <= count; ++i) {
    TSClass_SingleSign* m = defs->MainSign(i);
    m->SetIndex(uint16_t(s.MainSign[size_t(i - 1)].SIdx));
    m->SetIntensity(s.MainSign[size_t(i - 1)].SQu);
  }
  defs->HelpSign()->SetIndex(uint16_t(s.NebenSign.SIdx));
  defs->HelpSign()->SetIntensity(s.NebenSign.SQu);
  TSClass_SignColors* c = sign.Colors();
  c->SetBackColor(s.BackColor);
  c->SetSignColor(s.SignColor);
  c->SetUserDefined(true);
  c->SetTransparent(s.Transparent);
}

void ConvertFill(const TSLBT_BaseFillParam& p, TSClass_GraphicSign& sign) {
  sign.SignDefs()->SetSignTab(p.SignTab);
  // Fill type 1 is the vector fill; any other stored value, unknown ones included, falls back to
  // the brush.
  sign.SignDefs()->SetSignType(p.FillType == 1 ? FTSL_Vector : FTSL_Brush);
  ConvertFillSign(p.FillSign, sign);
  sign.Colors()->SetPenWidth(uint8_t(p.SignPenW));
}

namespace {
// Sets the outline of a fill from loose values, since the full fill and the raster fill are
// different record types that hold the same three pen fields. Style and width keep their low eight
// bits.
void OutlineLine(TSClass_Line& line, int16_t penInd, uint32_t penColor, int16_t penWidth) {
  line.SetExtendedPen(false);
  line.SetStyle(uint8_t(penInd));
  line.SetColor(int32_t(penColor));
  line.SetWidth(uint8_t(penWidth));
}
}  // namespace

// The outline form of ConvertFill: the other overload handles the sign inside, then the pen fields
// of the same record go to the line around it.
void ConvertFill(const TSLBT_BaseFillParam& p, TSClass_SignOutLine& outline) {
  ConvertFill(p, *outline.Sign());
  OutlineLine(*outline.OutLine(), p.PenInd, p.PenColor, p.PenWidth);
}

// A raster fill is set to the brush type without looking at a fill type. Sign table and sign pen
// width are not written, so the target keeps the values it has for them.
void ConvertRasterFill(const TSLBT_RasterFillParam& p, TSClass_SignOutLine& outline) {
  outline.Sign()->SignDefs()->SetSignType(FTSL_Brush);
  ConvertFillSign(p.FillSign, *outline.Sign());
  OutlineLine(*outline.OutLine(), p.PenInd, p.PenColor, p.PenWidth);
}

void ConvertSymbol(const TSLBT_SymbolParam& p, TSClass_GraphicSymbol& symbol) {
  symbol.SymbolDefs()->SetSymbTab(p.SymbTab);
  symbol.SymbolDefs()->SetIndex(uint16_t(p.SymbNr));
  ConvertRasterFill(p.SymbDraw, *symbol.SignOutLine());
  // Has to follow ConvertRasterFill, which sets the same flag from the fill sign's own Transparent
  // field. For a symbol BackMode decides: 0 means transparent, any other value opaque.
  symbol.SignOutLine()->Sign()->Colors()->SetTransparent(p.BackMode == 0);
}

void ConvertText(const TSLBT_TextParam& p, TSClass_TextOut& text) {
  TSClass_Font& font = *text.Font();
  ConvertFont(p.TheFont, p.TextCol, font);
  // The alignment is chosen after ConvertFont because IstSchraeg asks the font just filled. Where
  // it answers yes the stored alignment is dropped and 0 is used.
  font.SetTextAlign(font.IstSchraeg() ? uint16_t(0) : p.TheAlign);
  font.SetTransparent(p.BackMode == 0);
  font.SetBackColor(int32_t(p.BackColor));
  TSClass_TextParams& t = *text.TextParams();
  t.SetText(p.TheText);
  t.SetTranslation(p.TrcNumb);
  t.SetWordBreak(p.WordBreak);
  t.SetIgnoreDBBackSlash(p.IgnDBBS);
  t.SetReplaceDBBackSlash(p.ReplBS);
}

// ----------------------------------------------------------------------------- generic trees

void LegSetIDs(TSClass_IDList& list, const std::vector<int32_t>& ids) {
  // The given ids replace the list's content instead of being added to it, so an empty vector
  // leaves an empty list.
  list.FreeAll();
  for (int32_t id : ids) list.AddID(uint32_t(id));
}

// Looks a class up by name and throws, with the name in the message, when it is not registered.
// Callers may therefore use the reference without a test, but the classes must be registered
// before any conversion runs.
const TS_ClassInfo& LegClass(StringView className) {
  const TS_ClassInfo* cls = ClassRegistry().FindClassByName(className);
  if (!cls) throw EStavixError::CreateResFmt(3208, {String(className)});
  return *cls;
}

namespace {
// Makes the property with the given class tag if the object lacks it, then runs the setter. A
// property that is already there is not made again, so it keeps its own tag, and writing the same
// id twice just replaces the value.
template <class Setter>
void SetTyped(TS_Stavix& o, uint8_t id, TS_PropertyClass tag, Setter&& set) {
  if (!o.GetProperty(id)) o.InitProperty(tag, id);
  set();
}
}  // namespace

// The typed setters differ in tag and value type alone. Each returns the tree itself, so that
// several properties of one object can be written in a chain.
TLegTree& TLegTree::Byte(uint8_t id, uint8_t v) {
  SetTyped(o_, id, kTagByte, [&] { o_.SetPVByte(id, v); });
  return *this;
}
TLegTree& TLegTree::Int16(uint8_t id, int16_t v) {
  SetTyped(o_, id, kTagInt16, [&] { o_.SetPVInt16(id, v); });
  return *this;
}
TLegTree& TLegTree::Int32(uint8_t id, int32_t v) {
  SetTyped(o_, id, kTagInt32, [&] { o_.SetPVInt32(id, v); });
  return *this;
}
TLegTree& TLegTree::Word16(uint8_t id, uint16_t v) {
  SetTyped(o_, id, kTagWord16, [&] { o_.SetPVWord16(id, v); });
  return *this;
}
TLegTree& TLegTree::Word32(uint8_t id, uint32_t v) {
  SetTyped(o_, id, kTagWord32, [&] { o_.SetPVWord32(id, v); });
  return *this;
}
TLegTree& TLegTree::Real(uint8_t id, double v) {
  SetTyped(o_, id, kTagReal, [&] { o_.SetPVReal(id, v); });
  return *this;
}
TLegTree& TLegTree::DateTime(uint8_t id, double v) {
  SetTyped(o_, id, kTagDateTime, [&] { o_.SetPVTDateTime(id, v); });
  return *this;
}
TLegTree& TLegTree::Text(uint8_t id, const String& v) {
  SetTyped(o_, id, kTagString, [&] { o_.SetPVString(id, v); });
  return *this;
}
// Gives the child of that identifier and makes it if there is none. The class name counts only
// when the child is made: an existing child is returned as it is, whatever its class. Where the
// class must match, DeclaredChild is the one to use.
TLegTree TLegTree::Child(uint8_t id, StringView className) {
  TS_Stavix* c = o_.GetChild(id);
  if (!c) {
    o_.InitStavixClass(LegClass(className), id);
    c = o_.GetChild(id);
  }
  return TLegTree(*c);
}
// Adds a new entry on every call, unlike Child, which finds an existing one again. A list that is
// to be replaced must be emptied beforehand, as ConvertUserPalette does.
TLegTree TLegTree::Append(StringView className) { return TLegTree(*o_.AddClassToCollection(LegClass(className))); }

// ----------------------------------------------------------------------------- libraries

namespace {
// Appends the drawing primitives of a legacy collection as draw commands.
void ConvertDrawCommands(const LegRecord& legacy, TSClass_BasicDrawCommands& list) {
  if (!legacy) return;
  for (const auto& item : LegItems(legacy)) {
    const auto* base = dynamic_cast<const TSymBase*>(item.get());
    if (!base) continue;
    // The command is added before its points are looked at. A primitive whose draw type does not
    // fit its record class therefore still takes its place in the order, with no points.
    TSClass_BasicDrawCommand* cmd = list.AddCommand(TSymDrawType(base->DrawType));
    TSClass_IntPoints2D& pts = *cmd->Points();
    // The record class tells which coordinates exist and the draw type whether they are meant. A
    // TSymCiRect with one of the four listed types gives two points, (X1, Y1) and (X2, Y2), in
    // stored order.
    if (const auto* rect = dynamic_cast<const TSymCiRect*>(base)) {
      switch (TSymDrawType(base->DrawType)) {
        case TSymDrawType::SymEllipse:
        case TSymDrawType::SymRectangle:
        case TSymDrawType::SymLine:
        case TSymDrawType::SymCircle:
          pts.AddPoint(rect->X1, rect->Y1);
          pts.AddPoint(rect->X2, rect->Y2);
          break;
        default:
          break;
      }
    } else if (const auto* arc = dynamic_cast<const TSymArc*>(base)) {
      switch (TSymDrawType(base->DrawType)) {
        case TSymDrawType::SymArc:
        case TSymDrawType::SymChord:
        case TSymDrawType::SymPie:
          // Arc, chord and pie share one layout of four points. Their order is kept, as the points
          // are told apart by position alone.
          pts.AddPoint(arc->X1, arc->Y1);
          pts.AddPoint(arc->X2, arc->Y2);
          pts.AddPoint(arc->X3, arc->Y3);
          pts.AddPoint(arc->X4, arc->Y4);
          break;
        default:
          break;
      }
    } else if (const auto* poly = dynamic_cast<const TSymPoly*>(base)) {
      // A polygon passes on as many points as it holds, so an empty one becomes a command without
      // points.
      if (TSymDrawType(base->DrawType) == TSymDrawType::SymPoly)
        for (const TPoint16& p : poly->PPolP) pts.AddPoint(p.X, p.Y);
    }
  }
}
}  // namespace

void ConvertSymbolLib(const TAllSym& legacy, TSClass_SymbolLib& lib) {
  lib.SetDescriptor(legacy.Descriptor);
  lib.SetDisplayName(legacy.DisplayName);
  TSClass_BasicSymbols& symbols = *lib.Symbols();
  // The library's symbols are replaced, not merged: whatever it held before is gone even if the
  // legacy list turns out to be empty.
  symbols.FreeAll();
  for (const auto& item : LegItems(legacy.Symbole)) {
    const auto* s = dynamic_cast<const TSymDraw*>(item.get());
    if (!s) continue;
    TSClass_BasicSymbol* sym = symbols.AddSymbol();
    sym->SetSymbolNumber(uint16_t(s->SymNumb));
    sym->SetSymbolName(s->SymName);
    // A symbol is stored as two separate drawings, filled and empty. If one of the legacy records
    // is missing, ConvertDrawCommands returns at once and that list stays as AddSymbol made it.
    ConvertDrawCommands(s->FullDraw, *sym->FillDrawCommands());
    ConvertDrawCommands(s->EmptyDraw, *sym->EmptyDrawCommands());
  }
  // Comes after the loop so that the index by number covers the symbols just added.
  lib.CreateNumberIdxTab(false);
}

void ConvertSignLib(const TAllSgn& legacy, TSClass_SignLib& lib) {
  lib.SetDescriptor(legacy.Descriptor);
  lib.SetDisplayName(legacy.DisplayName);
  TSClass_BasicSigns& signs = *lib.Signs();
  signs.FreeAll();
  for (const auto& item : LegItems(legacy.Signaturen)) {
    const auto* s = dynamic_cast<const TSgnDraw*>(item.get());
    if (!s) continue;
    TSClass_BasicSign* sign = signs.AddSign();
    sign->SetSignNumber(uint16_t(s->SgnNumb));
    sign->SetSignName(s->SgnName);
    sign->SetSignType(TSgnDrawType(s->SgnType));
    sign->SetSignHWide(uint16_t(s->SgnHWide));
    sign->SetSignVWide(uint16_t(s->SgnVWide));
    sign->SetBKColor(int32_t(s->SgnBkCol));
    sign->SetSYColor(int32_t(s->SgnVwCol));
    sign->DrawExt()->SetRect(TRect{s->DrawExt[0], s->DrawExt[1], s->DrawExt[2], s->DrawExt[3]});
    // Both sets are emptied and then prepared before the loop below, which takes lists 0 to 2 from
    // each of them. Preparing has to come first because List(i) is used there without a test.
    sign->FillDrawCommandsSet()->FreeAll();
    sign->EmptyDrawCommandsSet()->FreeAll();
    sign->PrepareCommandSets();
    // A sign holds three command lists for the filled and three for the empty form; the index is
    // the same in the legacy arrays and in the new sets.
    for (int i = 0; i < 3; ++i) {
      ConvertDrawCommands(s->FullDraw[size_t(i)], *sign->FillDrawCommandsSet()->List(i));
      ConvertDrawCommands(s->EmptyDraw[size_t(i)], *sign->EmptyDrawCommandsSet()->List(i));
    }
  }
  // The number index and the two colour tables come last, when the signs have received their
  // numbers and their background and sign colours.
  lib.CreateNumberIdxTab(false);
  lib.CreateColorTab();
  lib.CreateUniqueColorTab();
}

// ----------------------------------------------------------------------------- user palettes

namespace {
// The object child of the identifier that the class declares; an object read
// as a generic tree gets a new one of that class in its place. A second child
// of the same identifier would be stored beside the declared one.
template <class T>
T& DeclaredChild(TS_Stavix& o, uint8_t ident) {
  if (T* c = o.GetChild<T>(ident)) return *c;
  // The cast needs no check because the object is made from T's own class information. Callers can
  // write to the result directly, whether the child was there, missing or of another class.
  return *static_cast<T*>(o.ResetStavixClass(T::StaticClassInfo(), ident));
}
}  // namespace

void ConvertUserPalette(const TPALO_UserPals& legacy, TS_Stavix& palette) {
  // The palette's stored tree: 1 PaletteName, 2 SignPalette, 4 LinePalette,
  // 5 FontPalette, 6 SymbolPalette; entries 1 EntryName, 2 the entry's
  // object. A palette kind without entries gets one default entry.
  TLegTree pal(palette);
  pal.Text(1, u"USER");
  // Every converted entry receives this same text as its name; no name is read from the legacy
  // entries.
  const String untitled = GetMessage(1042);
  auto entries = [](const TPALO_UsrPal* p) -> const LegRecords& {
    // The list is static because a reference to it leaves the lambda. A missing palette then reads
    // as an empty one, and the four loops need no null test of their own.
    static const LegRecords kNone;
    return p ? LegItems(p->Entries) : kNone;
  };
  TLegTree signs = pal.Child(2, u"TSClass_GraphicSignPalette");
  signs.Object().FreeAll();
  // Only palette 0 of a kind is read, here and for lines, fonts and symbols. Entries of an
  // unexpected class are skipped before Append, so no nameless or empty entry is left behind.
  for (const auto& e : entries(legacy.GetFillPal(0)))
    if (const auto* f = dynamic_cast<const TPALO_UsrFillEntry*>(e.get())) {
      TLegTree entry = signs.Append(u"TSClass_NamedGraphicSign");
      entry.Text(1, untitled);
      // The entry's object is fetched through DeclaredChild rather than Child, since ConvertFill
      // needs the real class and not a generic tree under identifier 2.
      ConvertFill(f->FillParam, DeclaredChild<TSClass_GraphicSign>(entry.Object(), 2));
    }
  TLegTree lines = pal.Child(4, u"TSClass_LinePalette");
  lines.Object().FreeAll();
  for (const auto& e : entries(legacy.GetLinePal(0)))
    if (const auto* l = dynamic_cast<const TPALO_UsrLineEntry*>(e.get())) {
      TLegTree entry = lines.Append(u"TSClass_NamedLine");
      entry.Text(1, untitled);
      ConvertLine(l->LineParam, DeclaredChild<TSClass_Line>(entry.Object(), 2));
    }
  TLegTree fonts = pal.Child(5, u"TSClass_FontPalette");
  fonts.Object().FreeAll();
  for (const auto& e : entries(legacy.GetFontPal(0)))
    if (const auto* t = dynamic_cast<const TPALO_UsrFontEntry*>(e.get())) {
      TLegTree entry = fonts.Append(u"TSClass_NamedFont");
      entry.Text(1, untitled);
      // Font entries are stored with a whole text record; its font and text colour are used and
      // the rest is left out.
      ConvertFont(t->TextParam.TheFont, t->TextParam.TextCol, DeclaredChild<TSClass_Font>(entry.Object(), 2));
    }
  TLegTree symbols = pal.Child(6, u"TSClass_SymbolPalette");
  symbols.Object().FreeAll();
  for (const auto& e : entries(legacy.GetSymbPal(0)))
    if (const auto* s = dynamic_cast<const TPALO_UsrSymbEntry*>(e.get())) {
      TLegTree entry = symbols.Append(u"TSClass_NamedSymbol");
      entry.Text(1, untitled);
      ConvertSymbol(s->SymbParam, DeclaredChild<TSClass_GraphicSymbol>(entry.Object(), 2));
    }
  // These checks exist on the built palette class alone; a palette read as a generic tree may end
  // up with an empty list. They follow the four loops, so that a default entry is added just where
  // nothing was converted.
  if (auto* user = dynamic_cast<TSClass_UserPalette*>(&palette)) {
    user->CheckMinOneSign();
    user->CheckMinOneLine();
    user->CheckMinOneFont();
    user->CheckMinOneSymbol();
  }
}

// ----------------------------------------------------------------------------- graphics

namespace {

// Copies the scale and the drawn range. It serves object frames as well as sections, and it resets
// the fields it has no value for.
void ConvertScale(const TSLPG_ScaleP& p, TSClass_ScaleParams& s) {
  s.SetScale(p.BSVerScale);
  s.SetAutoScale(p.BSAutoScale);
  s.SetFitToPage(p.BSPageScale);
  s.SetRangeFrom(p.BSDrawVon);
  s.SetRangeTo(p.BSDrawBis);
  s.SetAutoRange(p.BSDrawAuto);
  // Reset to neutral values so that nothing from the target's defaults remains. ConvertFrame then
  // writes scale field and user break again from the frame record, so it must call this rule
  // first; a section keeps them as set here.
  s.SetScaleField(String());
  s.SetUserBreak(false);
  s.SetUserBreakBy(0);
  s.SetAutoBreak(false);
}

// The element basics of a generic element live in child 1 (the placement
// block, built); its settings in child 2.
TSClass_GraphicBasic* BasicsOf(TS_Stavix& element) {
  // A built element hands out its placement block directly. For a generic one, Child makes the
  // block if it is missing, so calling this function also serves to create it.
  if (auto* e = element.As<TSClass_GraphicElementar>()) return e->Basic();
  TLegTree tree(element);
  return tree.Child(1, u"TSClass_GraphicBasic").Object().As<TSClass_GraphicBasic>();
}

// Writes the placement that elements of any shape share. Legacy positions are relative to the
// group rectangle: XPos 100 in a group whose Left is 50 becomes 150. RXPos and RYPos are copied
// without that offset.
void CommonBasics(const TSLO_EBasis& e, TSClass_GraphicBasic& b) {
  b.SetSelected(e.Selecte);
  b.SetLayer(e.Layer);
  b.SetStyle(e.Style);
  // a crafted file's far-off positions stop at the ends of the range
  b.SetXPos(AddSaturated(e.XPos, e.GroupRect.Left));
  b.SetYPos(AddSaturated(e.YPos, e.GroupRect.Top));
  b.SetRXPos(e.RXPos);
  b.SetRYPos(e.RYPos);
}

// Adds the extents to the common placement for elements with a width and a height. The sizes need
// no group offset, as they do not depend on where the group lies.
void RectBasics(const TSLO_EBaseRectangle& e, TSClass_GraphicBasic& b) {
  CommonBasics(e, b);
  b.SetXWide(e.XWide);
  b.SetYWide(e.YWide);
  b.SetMinXWide(e.MinXWide);
  b.SetMinYWide(e.MinYWide);
  b.SetRXWide(e.RXWide);
  b.SetRYWide(e.RYWide);
}

// Carries out the conversion of one graphic. It holds references only, so the legacy collection
// and the target must outlive it.
struct TGraphicConversion {
  const TSL_Coll& Legacy;
  TSClass_Graphic& Graphic;

  // Appends an element of the named class to the list and returns it with a placement block in
  // place. The caller then fills placement and settings and ends with Finish.
  TS_Stavix* NewElement(TSClass_GraphicObjects& into, StringView className) {
    TS_Stavix* o = into.AddClassToCollection(LegClass(className));
    if (auto* e = o->As<TSClass_GraphicElementar>()) {
      (void)e;
    } else {
      // A generic element still names its kind in its placement block.
      (void)BasicsOf(*o);
    }
    return o;
  }

  // The kind a current element of the legacy member's kind has: the basic
  // drawn elements name their wrapper's kind, the others keep it.
  static uint16_t CurrentKind(uint16_t legacyKind) {
    switch (legacyKind) {
      case SLOT_ERectangle: return SLOT_Rectangle;
      case SLOT_EEllipse: return SLOT_Ellipse;
      case SLOT_ECircle: return SLOT_Circle;
      case SLOT_EText: return SLOT_Text;
      case SLOT_ELine: return SLOT_Line;
      case SLOT_EPolyLine: return SLOT_PolyLine;
      case SLOT_EPicture: return SLOT_Picture;
      case SLOT_ESymbol: return SLOT_Symbol;
      // Variable texts, variable pictures, groups, object frames and data elements come through
      // here unchanged.
      default: return legacyKind;
    }
  }

  // A built element keeps the kind its class gives it (a polyline is
  // SLOT_PolyLine, not the legacy member kind SLOT_EPolyLine): what selects
  // elements by kind, such as the polylines-only drawing and the ungenerate
  // export, relies on it. A generic element is given that kind.
  static void Finish(TS_Stavix& element, uint16_t legacyKind) {
    if (auto* e = element.As<TSClass_GraphicElementar>()) {
      // Finish is the last step of every element conversion, so the extent is set with placement,
      // settings and, for groups and frames, the members already in place.
      e->SetExtention();
      return;
    }
    BasicsOf(element)->SetIdent(CurrentKind(legacyKind));
  }

  // Converts one member of a group or frame into the given list. The kind byte selects the rule,
  // and a record that is no element at all is passed over.
  void ConvertMember(const TSObject& item, TSClass_GraphicObjects& into) {
    const auto* basis = dynamic_cast<const TSLO_EBasis*>(&item);
    if (!basis) return;
    switch (basis->Ident) {
      case SLOT_ERectangle: {
        const auto* ep = dynamic_cast<const TSLO_ERectangle*>(basis);
        // Kind byte and record class are stored separately and may disagree. The test stands
        // before NewElement, so such a record adds nothing to the list.
        if (!ep) return;
        const auto& e = *ep;
        auto* el = NewElement(into, u"TSClass_DrawRectangle")->As<TSClass_DrawRectangle>();
        RectBasics(e, *el->Basic());
        ConvertFill(e.DrawParam, *el->SignOutLine());
        Finish(*el, SLOT_ERectangle);
        break;
      }
      case SLOT_EEllipse:
      case SLOT_ECircle: {
        // Ellipse and circle keep their fill in the sign outline (child 2).
        TS_Stavix* el = NewElement(into, basis->Ident == SLOT_EEllipse ? u"TSClass_DrawEllipse" : u"TSClass_DrawCircle");
        TSClass_GraphicBasic& b = *BasicsOf(*el);
        const TSLBT_BaseFillParam* fill = nullptr;
        if (const auto* e = dynamic_cast<const TSLO_EEllipse*>(basis)) {
          RectBasics(e[0], b);
          fill = &e->DrawParam;
        } else if (const auto* c = dynamic_cast<const TSLO_ECircle*>(basis)) {
          CommonBasics(*c, b);
          // A circle has a radius instead of two extents. It goes into the width fields, and the
          // height fields keep their defaults; this is why RectBasics is not used here.
          b.SetXWide(c->Radius);
          b.SetRXWide(c->RRadius);
          b.SetMinXWide(c->MinRadius);
          fill = &c->DrawParam;
        }
        // DeclaredChild puts a real outline object under identifier 2 even if the element itself
        // is generic, which lets the ordinary fill rule do the work.
        if (fill) ConvertFill(*fill, DeclaredChild<TSClass_SignOutLine>(*el, 2));
        Finish(*el, basis->Ident);
        break;
      }
      case SLOT_EText:
      // Plain and variable texts share one record class and one rule. The class name passed to
      // NewElement is the difference, and both results are filled as TSClass_DrawText.
      case SLOT_ESCText: {
        const auto* e = dynamic_cast<const TSLO_EText*>(basis);
        if (!e) return;
        auto* el = NewElement(into, basis->Ident == SLOT_EText ? u"TSClass_DrawText" : u"TSClass_DrawVarText")
                       ->As<TSClass_DrawText>();
        RectBasics(*e, *el->Basic());
        ConvertText(e->TextParam, *el->TextO());
        // Layouts stored before version 13 move vertical single lines on
        // their first calculation.
        el->LegacyVerticalCorrection = Legacy.Version.VHi == 0 && Legacy.Version.VLo < 13;
        Finish(*el, basis->Ident);
        break;
      }
      case SLOT_ELine: {
        const auto* ep = dynamic_cast<const TSLO_ELine*>(basis);
        if (!ep) return;
        const auto& e = *ep;
        auto* el = NewElement(into, u"TSClass_DrawLine")->As<TSClass_DrawLine>();
        RectBasics(e, *el->Basic());
        ConvertLine(e.DrawParam, *el->LineOutLine()->Line());
        Attributes(e.AttrDS, *el);
        Finish(*el, SLOT_ELine);
        break;
      }
      case SLOT_EPolyLine: {
        const auto* ep = dynamic_cast<const TSLO_EPolyline*>(basis);
        if (!ep) return;
        const auto& e = *ep;
        auto* el = NewElement(into, u"TSClass_DrawPolyLine")->As<TSClass_DrawPolyLine>();
        RectBasics(e, *el->Basic());
        // Points are added in stored order, which is the order in which the line joins them.
        // Entries of another class are left out, so their neighbours become directly connected.
        for (const auto& p : LegItems(e.PP))
          if (const auto* pt = dynamic_cast<const TSLO_EPolyPoint*>(p.get()))
            el->PolyPoints()->AddPoint(pt->X, pt->Y, pt->RX, pt->RY, false);
        ConvertFill(e.DrawParam, *el->SignOutLinePair());
        Attributes(e.AttrDS, *el);
        Finish(*el, SLOT_EPolyLine);
        break;
      }
      case SLOT_ESymbol: {
        const auto* ep = dynamic_cast<const TSLO_ESymbol*>(basis);
        if (!ep) return;
        const auto& e = *ep;
        auto* el = NewElement(into, u"TSClass_DrawSymbol")->As<TSClass_DrawSymbol>();
        RectBasics(e, *el->Basic());
        ConvertSymbol(e.DrawParam, *el->Symbol());
        Finish(*el, SLOT_ESymbol);
        break;
      }
      case SLOT_EPicture:
      case SLOT_EVarPict: {
        const auto* e = dynamic_cast<const TSLO_EPicture*>(basis);
        if (!e) return;
        TS_Stavix* el = NewElement(into, basis->Ident == SLOT_EPicture ? u"TSClass_DrawPicture" : u"TSClass_DrawVarPicture");
        RectBasics(*e, *BasicsOf(*el));
        TLegTree picture = TLegTree(*el).Child(2, u"TSClass_Picture");
        // The record class decides here, not the kind byte: a variable picture stored with a plain
        // picture record has no variable part to read and gets the plain rule.
        if (const auto* v = dynamic_cast<const TSLO_EVarPict*>(e))
          ConvertVarPicture(e->PictParam, v->VarPictParam, picture.Object());
        else
          ConvertPicture(e->PictParam, picture.Object());
        Finish(*el, basis->Ident);
        break;
      }
      case SLOT_EDinCol:
      case SLOT_EAusbau:
      case SLOT_EMSkala:
      case SLOT_EGrundW:
      case SLOT_EProben:
      case SLOT_ESondi:
      case SLOT_ESonder:
      case SLOT_ESSL:
      case SLOT_ELTable:
        ConvertDataElement(*basis, into);
        break;
      // Kinds without a case are dropped. SLOT_EGroup is one of them, so a group within a group is
      // not carried over.
      default:
        break;
    }
  }

  void ConvertDataElement(const TSLO_EBasis& basis, TSClass_GraphicObjects& into) {
    // Maps the kind of a data element to its class name. A new kind needs an entry here, a case in
    // ConvertMember and a case in RecordOfKind; without one of them its elements are left out.
    static const struct {
      uint8_t Kind;
      const char16_t* Element;
    } kElements[] = {{SLOT_EDinCol, u"TSClass_DrawLog"},         {SLOT_EAusbau, u"TSClass_DrawWell"},
                     {SLOT_EMSkala, u"TSClass_DrawDepthScale"},  {SLOT_EGrundW, u"TSClass_DrawGWater"},
                     {SLOT_EProben, u"TSClass_DrawSamples"},     {SLOT_ESondi, u"TSClass_DrawDataSequence"},
                     {SLOT_ESonder, u"TSClass_DrawSymbolLog"},   {SLOT_ESSL, u"TSClass_DrawSDChart"},
                     {SLOT_ELTable, u"TSClass_DrawReport"}};
    const char16_t* name = nullptr;
    for (const auto& k : kElements)
      if (k.Kind == basis.Ident) name = k.Element;
    const auto* rect = dynamic_cast<const TSLO_EBaseRectangle*>(&basis);
    // Name, rectangle and record class are tested together before the element is made, so a record
    // that fails one of them leaves no half-filled element.
    if (!name || !rect || !RecordOfKind(basis)) return;
    TS_Stavix* el = NewElement(into, name);
    TSClass_GraphicBasic& b = *BasicsOf(*el);
    RectBasics(*rect, b);
    if (const auto* pg = dynamic_cast<const TSLO_PGElement*>(&basis)) {
      // The base position is the top of the inner rectangle. A well adds GOKBeg to it: Top 200 and
      // GOKBeg 30 give 230. The other data elements keep the default.
      if (basis.Ident == SLOT_EDinCol || basis.Ident == SLOT_ESondi) b.SetBasePY(pg->InnRect.Top);
      if (basis.Ident == SLOT_EAusbau) b.SetBasePY(AddSaturated(pg->InnRect.Top, pg->GOKBeg));
    }
    ConvertElementSettings(basis, *el);
    Finish(*el, basis.Ident);
  }

  // Whether the record's class is the one its kind byte names.
  static bool RecordOfKind(const TSLO_EBasis& b) {
    switch (b.Ident) {
      case SLOT_EDinCol: return dynamic_cast<const TSLO_EDinCol*>(&b) != nullptr;
      case SLOT_EAusbau: return dynamic_cast<const TSLO_EAusbau*>(&b) != nullptr;
      case SLOT_EMSkala: return dynamic_cast<const TSLO_EMSkala*>(&b) != nullptr;
      case SLOT_EGrundW: return dynamic_cast<const TSLO_EGrundW*>(&b) != nullptr;
      case SLOT_EProben: return dynamic_cast<const TSLO_EProben*>(&b) != nullptr;
      case SLOT_ESondi: return dynamic_cast<const TSLO_ESondi*>(&b) != nullptr;
      case SLOT_ESonder: return dynamic_cast<const TSLO_ESonder*>(&b) != nullptr;
      case SLOT_ESSL: return dynamic_cast<const TSLO_ESSL*>(&b) != nullptr;
      case SLOT_ELTable: return dynamic_cast<const TSLO_ELTable*>(&b) != nullptr;
      default: return false;
    }
  }

  void Attributes(const LegRecord& attr, TS_Stavix& element) {
    const auto& hook = LegDataConversionHooks().ConvertAttributeRecord;
    // Elements are often stored without attributes, and the hook may not be set; in both cases the
    // element simply stays without them.
    if (attr && hook) hook(*attr, element);
  }

  // The target list is the caller's choice: the group's own objects for groups and frames, the
  // graphic's object list for the wrappers that are dissolved. Null items are skipped.
  void ConvertMembers(const TSLO_EGroup& group, TSClass_GraphicObjects& into) {
    for (const auto& m : LegItems(group.TheObjects))
      if (m) ConvertMember(*m, into);
  }

  void ConvertFrame(const TSLO_Profil& p, TSClass_SObjectFrame& frame) {
    TSClass_SObjectFrameParams& fp = *frame.FrameParams();
    // JoinTyp 1 joins the frame to data and 2 to a link; any other value gives an empty frame.
    fp.SetConnectionType(p.JoinTyp == 1 ? SLSCon_Data : p.JoinTyp == 2 ? SLSCon_Link : SLSCon_Empty);
    if (const auto& hook = LegDataConversionHooks().ConvertProjectParams; hook && fp.ProjectParams())
      hook(p.ThePrjID, *fp.ProjectParams());
    fp.SetLocationID(p.ActLocID);
    fp.SetINVID(p.ActINVID);
    if (auto* scale = fp.ScaleParams() ? fp.ScaleParams()->As<TSClass_ScaleParams>() : nullptr) {
      // ConvertScale goes first because it clears the scale field and the user break, which the
      // next three lines fill from the frame record.
      ConvertScale(p.ScaleP, *scale);
      scale->SetScaleField(p.ScaleVon);
      scale->SetUserBreak(p.UserBreak);
      scale->SetUserBreakBy(p.UserBreakD);
    }
    // The data object is converted for a data connection that has one stored. For a linked or
    // empty frame a stored object is ignored.
    if (p.JoinTyp == 1 && p.TheSV)
      if (const auto& hook = LegDataConversionHooks().ConvertFrameObject) hook(*p.TheSV, frame);
  }

  void ConvertTopLevel(const TSObject& item, TSClass_GraphicObjects& objects) {
    const auto* basis = dynamic_cast<const TSLO_EBasis*>(&item);
    if (!basis) return;
    switch (basis->Ident) {
      case SLOT_EGroup: {
        const auto* gp = dynamic_cast<const TSLO_EGroup*>(basis);
        if (!gp) return;
        const auto& g = *gp;
        auto* group = NewElement(objects, u"TSClass_GraphicGroup")->As<TSClass_GraphicGroup>();
        RectBasics(g, *group->Basic());
        ConvertMembers(g, *group->GroupObjects());
        // The order ids are assigned after the members are in the list, since they follow its
        // order.
        group->GroupObjects()->SetSortIDsByOrder();
        Finish(*group, SLOT_EGroup);
        break;
      }
      case SLOT_Rectangle:
      case SLOT_Ellipse:
      case SLOT_Circle:
      case SLOT_Text:
      case SLOT_Line:
      case SLOT_PolyLine:
      case SLOT_Picture:
      case SLOT_Symbol:
        // The legacy graphic wraps a single basic element in a group of its own. The wrapper is
        // dropped and its members go straight into the graphic's list, at the place where the
        // wrapper stood.
        if (const auto* g = dynamic_cast<const TSLO_EGroup*>(basis)) ConvertMembers(*g, objects);
        break;
      case SLOT_SObjectFrame: {
        const auto* p = dynamic_cast<const TSLO_Profil*>(basis);
        if (!p) return;
        auto* frame = NewElement(objects, u"TSClass_SObjectFrame")->As<TSClass_SObjectFrame>();
        RectBasics(*p, *frame->Basic());
        ConvertFrame(*p, *frame);
        ConvertMembers(*p, *frame->GroupObjects());
        frame->GroupObjects()->SetSortIDsByOrder();
        Finish(*frame, SLOT_SObjectFrame);
        break;
      }
      default:
        // A data element outside an object frame is not converted.
        break;
    }
  }

  // Fills the target step by step from the collection. Layers, units and elements replace what the
  // graphic held. Parts with an optional record, such as page, section and site plan, keep their
  // current content when the record is missing.
  void Run() {
    Graphic.SetLListID(uint16_t(Legacy.LListID));
    Graphic.SetDescription(Legacy.LongName);
    // Layout type 1 marks a layout: the layout option of the graphic.
    if (Legacy.LayoutType == 1) Graphic.SetIsLayout(true);
    // Layers.
    TSClass_GraphicLayers& layers = *Graphic.GraphicLayers();
    layers.Layers()->FreeAll();
    for (const auto& item : LegItems(Legacy.GraphLayer))
      if (const auto* l = dynamic_cast<const TSLO_Layer*>(item.get())) {
        auto* layer = layers.Layers()->AddClassToCollection(TSClass_Layer::StaticClassInfo())->As<TSClass_Layer>();
        layer->SetNumber(l->Number);
        layer->SetName(l->Name);
        layer->SetVisible(l->IsVisible());
      }
    // The active layer and the visibility table come after the loop, when the layers they refer to
    // exist with their numbers and visible flags.
    layers.SetActLayer(Legacy.ActLayer);
    layers.Layers()->CreateVisTab();
    // Page.
    if (const auto* prj = dynamic_cast<const TSLO_PrjSystem*>(Legacy.PrjSystem.get())) {
      TSClass_GraphicPage& page = *Graphic.GetGraphicPageClass();
      TSClass_ProjectionParams& pp = *page.ProjectionParams();
      pp.SetPaperPosX(prj->PapX);
      pp.SetPaperPosY(prj->PapY);
      pp.SetWorldPosX(double(prj->WldX));
      pp.SetWorldPosY(double(prj->WldY));
      pp.SetScaleX(double(prj->WldXS));
      pp.SetScaleY(double(prj->WldYS));
      pp.SetXDirectionRight(prj->ToRight);
      pp.SetYDirectionDown(prj->ToDown);
      pp.SetUseProjection(prj->IsOn);
      page.PageParams()->SetPageSizeX(prj->PageFX);
      page.PageParams()->SetPageSizeY(prj->PageFY);
      page.SetDefaultUnitFactor(prj->DefFaktor);
      page.SetDefaultUnitName(prj->DefUnit);
      // Position and size units have the same form. The target list is emptied first, so the
      // default units do not remain beside the converted ones.
      auto units = [](const LegRecord& from, TSClass_ProjectionUnits& to) {
        to.FreeAll();
        for (const auto& u : LegItems(from))
          if (const auto* unit = dynamic_cast<const TSLO_Unit*>(u.get())) to.AddUnit(unit->Faktor, unit->ProjectionUnitName);
      };
      units(prj->PosUnits, *page.PositionUnits());
      units(prj->SizeUnits, *page.SizeUnits());
    }
    // Elements.
    TSClass_GraphicObjects& objects = *Graphic.GraphicObjects();
    objects.FreeAll();
    for (const auto& item : Legacy.Items)
      if (item) ConvertTopLevel(*item, objects);
    // Numbers the top-level elements by their final order, dissolved wrappers included. Groups and
    // frames have numbered their own members by then.
    objects.SetSortIDsByOrder();
    // Section and site plan.
    if (const auto* s = dynamic_cast<const TSLO_Schnitt*>(Legacy.SchnittParams.get()))
      if (auto* section = Graphic.GetChild<TSClass_Section>(8)) ConvertSection(*s, *section);
    // Section and plan are looked up as children 8 and 9 and are not created here. If the graphic
    // has no such child, the legacy record is left out.
    if (const auto* p = dynamic_cast<const TSLO_Plan*>(Legacy.PlanParams.get()))
      if (auto* plan = Graphic.GetChild<TSClass_SitePlan>(9)) ConvertSitePlan(*p, *plan);
    // Attribute definitions (version 14 on) become object-type definitions
    // by the system-file conversion; the first type sets the attributes.
    const auto& toSchema = ModelServices().ConvertObjectTypeDefinitions;
    if (Legacy.AttributeDef && toSchema) {
      // A temporary object that serves for this conversion alone: the attributes are taken from
      // its first object type, and further types are not used. Without a type the graphic's
      // attributes stay as they are.
      auto schema = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
      toSchema(*Legacy.AttributeDef.get(), *schema);
      TSClass_ObjectTypes* types = schema->ObjectTypes();
      if (types && types->Count() > 0 && Graphic.GraphicAttributes())
        Graphic.GraphicAttributes()->SetFromObjectType(*types->ObjectType(0));
    }
  }

  // One project parameters object per entry of a legacy project list, filled
  // from a project id made of the version-2 parameters.
  static void ConvertProjects(const LegRecord& prjList, TS_Stavix* projectList) {
    const auto& hook = LegDataConversionHooks().ConvertProjectParams;
    // Returning before FreeAll means that a missing legacy list leaves the current projects
    // untouched, while a list that is present but empty clears them.
    if (!projectList || !prjList) return;
    projectList->FreeAll();
    for (const auto& item : LegItems(prjList)) {
      const auto* p = dynamic_cast<const TPJO_BasicPrjParam*>(item.get());
      if (!p) continue;
      TPJO_PrjID project;
      project.FillFromV2PrjParams(*p);
      TS_Stavix* params = projectList->AddClassToCollection(TSClass_ProjectParams::StaticClassInfo());
      // The entry is added whether or not the hook is set, so the number of projects is right in
      // both cases; without the hook the entries hold default parameters.
      if (hook) hook(project, *params);
    }
  }

  // Replaces the section's objects, then sets projects, parameters, line points and scenes. Scene
  // ids in the objects are plain numbers, so the objects can be filled before the scenes exist.
  static void ConvertSection(const TSLO_Schnitt& s, TSClass_Section& section) {
    TSClass_SectionObjects& objects = *section.SectionObjects();
    objects.FreeAll();
    for (const auto& item : LegItems(s.BrgList)) {
      const auto* b = dynamic_cast<const TSLO_PSBrg*>(item.get());
      if (!b) continue;
      auto* o = objects.AddClassToCollection(TSClass_SectionObject::StaticClassInfo())->As<TSClass_SectionObject>();
      o->SetProjectID(b->PrjID);
      o->SetLocationID(b->LocID);
      o->SetShortName(b->ShortName);
      o->SetLongName(b->LongName);
      o->SetXCoord(double(b->XCoord));
      o->SetYCoord(double(b->YCoord));
      o->SetZCoordB(b->ZBeg);
      o->SetZCoordE(b->ZEnd);
      o->SetXCalcCoord(double(b->XCoordKorr));
      o->SetYCalcCoord(double(b->YCoordKorr));
      o->SetXICoord(b->VIXCoord);
      o->SetYICoord(b->VIYCoord);
      o->SetLineSection(b->Abschnitt);
      o->SetPositionType(b->PosArt == 1   ? TSectionPositionType::spt_direct
                         : b->PosArt == 2 ? TSectionPositionType::spt_projection
                                          : TSectionPositionType::spt_none);
      std::vector<int32_t> ids;
      // Turns the flags per scene into a list of scene numbers counted from 1: flags true, false,
      // true give the ids 1 and 3.
      for (size_t n = 0; n < b->ScUse.size(); ++n)
        if (b->ScUse[n]) ids.push_back(int32_t(n + 1));
      LegSetIDs(*o->SceneIDs(), ids);
    }
    ConvertProjects(s.PrjList, section.ProjectList());
    TSClass_SectionParams& p = *section.SectionParams();
    if (auto* scale = p.ScaleParams()) ConvertScale(s.ScaleP, *scale);
    p.SetHorizontalScale(s.HorScale);
    p.SetMeridian(double(s.Meridian));
    p.SetXPosition(s.PosX);
    p.SetYPosition(s.PosY);
    p.SetCutAbsolute(s.CutNN);
    p.SetCutAbsoluteValue(s.CutNNValue);
    p.SetCalculateAbsoluteVar(s.CalcNNVar);
    p.SetSouthernHemisphere(s.Sueden);
    p.SetKonfigurePage(s.KonfPage);
    p.SetKonfigureProjection(s.KonfPrj);
    p.SetKonfigureLayers(s.KonfLay);
    for (const auto& item : LegItems(s.SchnittL))
      if (const auto* pt = dynamic_cast<const TSLO_SLinePoint*>(item.get()))
        section.SectionPoints()->AddPoint(0, 0, pt->LocID, pt->PrjID, double(pt->RX), double(pt->RY));
    // A missing record, or one of another class, arrives as a null pointer. ConvertSectionScenes
    // then returns at once and the section keeps its current scenes.
    ConvertSectionScenes(dynamic_cast<const TSLO_SScenen*>(s.Scenen.get()), *section.SectionScenes());
  }

  // Follows the same course as ConvertSection, but its objects have no depth coordinates, position
  // type or scene ids, and a plan has a map scale instead of scale parameters.
  static void ConvertSitePlan(const TSLO_Plan& s, TSClass_SitePlan& plan) {
    TS_Stavix& objects = *plan.SitePlanObjects();
    objects.FreeAll();
    for (const auto& item : LegItems(s.BrgList)) {
      const auto* b = dynamic_cast<const TSLO_LPBrg*>(item.get());
      if (!b) continue;
      auto* o = objects.AddClassToCollection(TSClass_SitePlanObject::StaticClassInfo())->As<TSClass_SitePlanObject>();
      o->SetProjectID(b->PrjID);
      o->SetLocationID(b->LocID);
      o->SetShortName(b->ShortName);
      o->SetLongName(b->LongName);
      o->SetXCoord(double(b->XCoord));
      o->SetYCoord(double(b->YCoord));
      o->SetXCalcCoord(double(b->XCoordKorr));
      o->SetYCalcCoord(double(b->YCoordKorr));
    }
    objects.SortDown(false);
    ConvertProjects(s.PrjList, plan.ProjectList());
    TSClass_SitePlanParams& p = *plan.SitePlanParams();
    p.SetMapScale(s.MapScale);
    p.SetMeridian(double(s.Meridian));
    p.SetRoundMapLimits(s.RoundEcken);
    p.SetRoundStep(s.StepWide);
    p.SetSouthernHemisphere(s.Sueden);
    p.SetCTPIgnoreLimits(s.DPBZIgnLimit);
    p.SetCTPIgnoreOverlapping(s.DPBZOver);
    p.SetCTPMaxTickLen(s.DPBZAnWide);
    p.SetCTPTickToSymbolCenter(s.DPBZCenter);
    p.SetXPosition(s.PosX);
    p.SetYPosition(s.PosY);
    p.SetKonfigurePage(s.KonfPage);
    p.SetKonfigureProjection(s.KonfPrj);
    ConvertSitePlanScenes(dynamic_cast<const TSLO_PScenen*>(s.Scenen.get()), *plan.SitePlanScenes());
  }
};

}  // namespace

void ConvertGraphic(const TSL_Coll& legacy, TSClass_Graphic& graphic) { TGraphicConversion{legacy, graphic}.Run(); }

// ----------------------------------------------------------------------------- scenes

void ConvertSectionScenes(const TSLO_SScenen* legacy, TSClass_SectionScenes& scenes) {
  if (!legacy) return;
  scenes.FreeAll();
  for (const auto& item : LegItems(legacy->SceneList)) {
    const auto* s = dynamic_cast<const TSLO_SScene*>(item.get());
    if (!s) continue;
    // Scenes store the kind of the wrapper, whereas AddScene is given the kind of the element
    // inside. Types missing from this table are skipped, so the new list can be shorter than the
    // legacy one.
    static const struct {
      uint8_t Type;
      TSL_OType Kind;
    } kKinds[] = {{SLOT_DinCol, SLOT_EDinCol}, {SLOT_Ausbau, SLOT_EAusbau}, {SLOT_MSkala, SLOT_EMSkala},
                  {SLOT_GrundW, SLOT_EGrundW}, {SLOT_Proben, SLOT_EProben}, {SLOT_SCText, SLOT_ESCText},
                  {SLOT_Sondi, SLOT_ESondi},   {SLOT_Sonder, SLOT_ESonder}};
    const auto* k = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& e) { return e.Type == s->ScType; });
    if (k == std::end(kKinds)) continue;
    TSClass_SectionScene* scene = scenes.AddScene(s->ScName, k->Kind);
    scene->SetUserWide(s->UsrWide);
    scene->SetOffsetX(s->OffX);
    scene->SetOffsetY(s->OffY);
    TS_Stavix* o = scene->SceneObject();
    // Without a template object the scene still keeps its name, width and offsets; just the
    // settings are left out.
    if (!o) continue;
    switch (k->Kind) {
      case SLOT_EDinCol: ConvertLogSettings(s->DinColP, *o); break;
      case SLOT_EAusbau: ConvertWellSettings(s->AusbauP, *o); break;
      case SLOT_EMSkala: ConvertDepthScaleSettings(s->MSkalaP, *o); break;
      case SLOT_EGrundW: ConvertGWaterSettings(s->GrundwP, *o); break;
      case SLOT_EProben: ConvertSampleSettings(s->ProbenP, *o); break;
      case SLOT_ESondi: ConvertDataSeqSettings(s->SondiP, *o); break;
      case SLOT_ESonder: ConvertSymbolLogSettings(s->SonderP, *o); break;
      case SLOT_ESCText:
        // The other rules check the class of the object themselves, as their declarations say.
        // ConvertText takes a typed text, so the test has to be made here.
        if (auto* text = o->As<TSClass_TextOut>()) ConvertText(s->VTextP, *text);
        break;
      default: break;
    }
  }
}

void ConvertSitePlanScenes(const TSLO_PScenen* legacy, TSClass_SitePlanScenes& scenes) {
  if (!legacy) return;
  scenes.FreeAll();
  for (const auto& item : LegItems(legacy->SceneList)) {
    const auto* s = dynamic_cast<const TSLO_PScene*>(item.get());
    if (!s) continue;
    // Variable text becomes the plain text kind; other types are passed on unchanged. Unlike the
    // section scenes, a type without a rule below is added too, with its template object left at
    // the defaults.
    const TSL_OType kind = s->ScType == SLOT_SCText ? SLOT_Text : TSL_OType(s->ScType);
    TSClass_SitePlanScene* scene = scenes.AddScene(s->ScName, kind);
    scene->SetUserWide(s->UsrWide);
    scene->SetOffsetX(s->OffX);
    scene->SetOffsetY(s->OffY);
    if (kind == SLOT_Text) {
      if (TSClass_TextOut* text = scene->TextObject()) ConvertText(s->VTextP, *text);
    } else if (kind == SLOT_Line) {
      if (TSClass_Line* line = scene->LineObject()) ConvertLine(s->AnstrichP, *line);
    } else if (kind == SLOT_Rectangle) {
      // In a site plan the rectangle kind stands for a frame template and the symbol kind for a
      // symbol template. Both have conversion rules of their own, separate from those for drawn
      // rectangles and symbols.
      if (TSClass_SitePlanFrame* frame = scene->FrameObject()) ConvertSitePlanFrame(s->LPRahmP, *frame);
    } else if (kind == SLOT_Symbol) {
      if (TSClass_SitePlanSymbol* symbol = scene->SymbolObject()) ConvertSitePlanSymbol(s->LPSymP, *symbol);
    }
  }
}

// ----------------------------------------------------------------------------- layout lists

void ConvertLayoutList(const TSL_LayoutList& legacy, TSClass_LayoutList& layoutList) {
  // Layouts, pictures, groups and reports are added to what the list already holds, because
  // nothing is emptied here. Converting into a list that is not empty therefore mixes old and new
  // entries.
  TSClass_LayoutCollection& layouts = *layoutList.Layouts();
  for (const auto& item : LegItems(legacy.LayoutList))
    if (const auto* coll = dynamic_cast<const TSL_Coll*>(item.get()))
      ConvertGraphic(*coll, *layouts.AddClassToCollection(TSClass_Graphic::StaticClassInfo())->As<TSClass_Graphic>());
  TSClass_LayoutListPictures& pictures = *layoutList.LayoutListPictures();
  for (const auto& item : LegItems(legacy.LayoutImages))
    if (const auto* img = dynamic_cast<const TSL_LayoutImage*>(item.get())) {
      auto* pic = pictures.AddClassToCollection(TSClass_LayoutListPicture::StaticClassInfo())->As<TSClass_LayoutListPicture>();
      pic->SetPictureName(img->ImageName);
      // The entry's picture is of the picture class (the legacy area registers the whole program).
      if (!pic->Picture() || !pic->Picture()->IsClassType(147)) pic->ResetStavixClass(LegClass(u"TSClass_Picture"), 2);
      // The picture is fetched again rather than kept in a variable from before the test, as the
      // reset may have put a new object in its place.
      ConvertPicture(img->Image, *pic->Picture());
    }
  // Groups and reports are stored as the same legacy record, a name with layout numbers, so one
  // rule serves both. The class passed in must be a kind of TSClass_LayoutIDGroup, since the new
  // entry is used as one.
  auto named = [](const LegRecord& from, TS_Stavix& to, const TS_ClassInfo& itemClass) {
    for (const auto& item : LegItems(from))
      if (const auto* g = dynamic_cast<const TSL_LayoutGroup*>(item.get())) {
        auto* entry = to.AddClassToCollection(itemClass)->As<TSClass_LayoutIDGroup>();
        entry->SetName(g->GroupName);
        std::vector<int32_t> values;
        for (const auto& id : LegItems(g->LayoutIDs))
          if (const auto* v = dynamic_cast<const TInt16Obj*>(id.get())) values.push_back(v->Wert);
        LegSetIDs(*entry->LayoutIDs(), values);
      }
  };
  named(legacy.LayoutGroups, *layoutList.LayoutGroups(), TSClass_LayoutGroup::StaticClassInfo());
  named(legacy.LayoutReports, *layoutList.Reports(), TSClass_LayoutReport::StaticClassInfo());
}

// Returns the one shared set of hooks, created at the first call. The conversion tests each hook
// before using it, so a hook has to be set before the conversion starts if its data is to be
// carried over.
TLegDataConversionHooks& LegDataConversionHooks() {
  static TLegDataConversionHooks h;
  return h;
}

}  // namespace stavix
