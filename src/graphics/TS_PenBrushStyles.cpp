/*
 * Builds the process's pen-style and brush-style palettes and turns brush entries into brushes for
 * a device. CreateStylePalettes registers the classes, fills two new palettes from constant tables
 * and stores them in two globals, which PenStylePalette() and BrushStylePalette() hand out without
 * ownership. CreateStyleBrush takes a palette index, changes the device colours, finds the entry
 * and makes the brush; ReleaseStyleBrush must follow it to put the colours back. Pattern entries
 * hold only a name, which StylePatternBitmap looks up in a table of 8 by 8 pixel patterns. Without
 * palettes, as after FreeStylePalettes, CreateStyleBrush gives hollow brushes.
 */
#include "graphics/TS_PenBrushStyles.h"

#include <array>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_UserPenStyleItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserPenStyleItems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_NamedPenStyle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PenStylePalette, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_NamedBrushStyle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BrushStylePalette, TS_Stavix)

// ----------------------------------------------------------------------------- pen styles

void TSClass_UserPenStyleItem::InitProperties() {
  inherited::InitProperties();
  // Ids 1 and 2 are the ones DashLen and SpaceLen read and write, so they can only change together
  // with those accessors.
  InitProperty<TS_PropertyWord32>(1);
  InitProperty<TS_PropertyWord32>(2);
}

void TSClass_UserPenStyleItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UserPenStyleItem>();
}

TSClass_UserPenStyleItem* TSClass_UserPenStyleItems::AddItem(uint32_t dashLen, uint32_t spaceLen) {
  auto* item = static_cast<TSClass_UserPenStyleItem*>(AddClassToCollection(TSClass_UserPenStyleItem::StaticClassInfo()));
  item->SetDashLen(dashLen);
  item->SetSpaceLen(spaceLen);
  return item;
}

TSClass_UserPenStyleItem* TSClass_UserPenStyleItems::Item(int index) const {
  // The range is tested before ObjectAt, so a caller may probe an index and test for nullptr.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UserPenStyleItem>() : nullptr;
}

void TSClass_NamedPenStyle::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyWord32>(2);
  InitStavixClass<TSClass_UserPenStyleItems>(3);
}

String TSClass_NamedPenStyle::GetUserClassName() const {
  String name = EntryName();
  // The substitute text is made on the read and not stored, so EntryName() stays empty and
  // GetPenStyleName still answers an empty string.
  return name.empty() ? GetMessage(1025) : name;
}

void TSClass_NamedPenStyle::SetUserClassName(const String& name) {
  // Here the substitute is stored, unlike in the getter, so EntryName() returns it from then on.
  SetEntryName(name.empty() ? GetMessage(1042) : name);
}

void TSClass_PenStylePalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedPenStyle>();
}

TSClass_NamedPenStyle* TSClass_PenStylePalette::AddPenStyle(const String& name, uint32_t winStyle) {
  auto* entry = static_cast<TSClass_NamedPenStyle*>(AddClassToCollection(TSClass_NamedPenStyle::StaticClassInfo()));
  entry->SetEntryName(name);
  entry->SetWinPenStyle(winStyle);
  return entry;
}

TSClass_NamedPenStyle* TSClass_PenStylePalette::PenStyle(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_NamedPenStyle>() : nullptr;
}

String TSClass_PenStylePalette::GetPenStyleName(int index) const {
  const TSClass_NamedPenStyle* entry = PenStyle(index);
  // An empty result can mean a missing entry or an entry with an empty name; PenStyle(index) tells
  // them apart.
  return entry ? entry->EntryName() : String();
}

int TSClass_PenStylePalette::GetPenStyleIndexByName(StringView name) const {
  // The 1 is the property id of EntryName. The default names come from GetMessage, so the text
  // searched for must be in the language the palette was filled in.
  return CollectionClassItemIndexByStringValue(1, name, TStringSearchType::stst_IgnoreCase);
}

void TSClass_PenStylePalette::AddDefaultStyles() {
  struct TDefaultPen {
    uint16_t Message;
    uint32_t WinStyle;
    std::array<uint32_t, 6> Pattern;  // dash and gap pairs, 0 ends
  };
  // The position in this table becomes the palette index, which is not the Windows pen style:
  // index 0 holds style 5 and index 1 holds style 0. Reordering rows would change what stored line
  // styles mean.
  static constexpr std::array<TDefaultPen, 6> kDefaults{{
      {4262, 5, {}},
      {4263, 0, {}},
      {4264, 1, {600, 200}},
      {4265, 2, {100, 100}},
      {4266, 3, {300, 200, 100, 200}},
      {4267, 4, {300, 100, 100, 100, 100, 100}},
  }};
  for (const TDefaultPen& d : kDefaults) {
    TSClass_NamedPenStyle* entry = AddPenStyle(GetMessage(d.Message), d.WinStyle);
    // Takes two numbers at a time and stops at a zero dash or at the end of the array. {300, 200,
    // 100, 200} adds (300, 200) and (100, 200) and stops at the zero in position 4; the last row
    // has no zero and stops after three pairs. The first two rows add no items.
    for (size_t i = 0; i + 1 < d.Pattern.size() && d.Pattern[i] != 0; i += 2)
      entry->UserPenStyleItems()->AddItem(d.Pattern[i], d.Pattern[i + 1]);
  }
}

// ----------------------------------------------------------------------------- brush styles

void TSClass_NamedBrushStyle::InitProperties() {
  inherited::InitProperties();
  // The ids match the accessors in the header; id 1 is also the one GetBrushStyleIndexByName
  // searches.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyWord32>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyString>(4);
}

void TSClass_BrushStylePalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedBrushStyle>();
}

TSClass_NamedBrushStyle* TSClass_BrushStylePalette::AddBrushStyle(const String& name, uint32_t winBrushStyle,
                                                                  uint32_t winBrushHatch,
                                                                  const String& hatchResourceName) {
  auto* entry =
      static_cast<TSClass_NamedBrushStyle*>(AddClassToCollection(TSClass_NamedBrushStyle::StaticClassInfo()));
  entry->SetEntryName(name);
  entry->SetWinBrushStyle(winBrushStyle);
  entry->SetWinBrushHatch(winBrushHatch);
  entry->SetHatchResourceName(hatchResourceName);
  return entry;
}

TSClass_NamedBrushStyle* TSClass_BrushStylePalette::BrushStyle(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_NamedBrushStyle>() : nullptr;
}

String TSClass_BrushStylePalette::GetBrushStyleName(int index) const {
  const TSClass_NamedBrushStyle* entry = BrushStyle(index);
  return entry ? entry->EntryName() : String();
}

int TSClass_BrushStylePalette::GetBrushStyleIndexByName(StringView name) const {
  return CollectionClassItemIndexByStringValue(1, name, TStringSearchType::stst_IgnoreCase);
}

void TSClass_BrushStylePalette::AddDefaultStyles() {
  struct TDefaultBrush {
    uint16_t Message;
    uint32_t Style;
    uint32_t Hatch;
    const char16_t* Pattern;
  };
  // The position is the palette index: 0 is hollow, 1 solid, 2 to 7 hatched and 8 to 19 patterns.
  // CreateStyleBrush relies on hollow and solid coming first, because it sets the background
  // colour from index 2 on. The pattern names must also stand in kStylePatterns, or the entry
  // draws as a hollow brush.
  static constexpr std::array<TDefaultBrush, 20> kDefaults{{
      {4268, kWinBrushHollow, 0, u""},      {4269, kWinBrushSolid, 0, u""},
      {4270, kWinBrushHatched, 3, u""},     {4271, kWinBrushHatched, 4, u""},
      {4272, kWinBrushHatched, 5, u""},     {4273, kWinBrushHatched, 2, u""},
      {4274, kWinBrushHatched, 0, u""},     {4275, kWinBrushHatched, 1, u""},
      {4276, kWinBrushPattern, 0, u"Left2"}, {4277, kWinBrushPattern, 0, u"Right2"},
      {4278, kWinBrushPattern, 0, u"Down2"}, {4279, kWinBrushPattern, 0, u"Up2"},
      {4280, kWinBrushPattern, 0, u"Dot1"},  {4281, kWinBrushPattern, 0, u"Dot2"},
      {4282, kWinBrushPattern, 0, u"Dot3"},  {4283, kWinBrushPattern, 0, u"Dot4"},
      {4284, kWinBrushPattern, 0, u"Dot5"},  {4285, kWinBrushPattern, 0, u"Dot6"},
      {4286, kWinBrushPattern, 0, u"Block"}, {4287, kWinBrushPattern, 0, u"Wand"},
  }};
  for (const TDefaultBrush& d : kDefaults) AddBrushStyle(GetMessage(d.Message), d.Style, d.Hatch, d.Pattern);
}

// ----------------------------------------------------------------------------- process-wide palettes

namespace {

// Created and freed by the start and stop of the core, which no request
// overlaps (the core lock); read by requests in between.
StavixPtr<TSClass_PenStylePalette> gPenStylePalette;
StavixPtr<TSClass_BrushStylePalette> gBrushStylePalette;

void AddPenBrushStyleClasses() {
  // The palettes can be created again after a stop, but the classes are registered once in the
  // life of the process.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_UserPenStyleItem::StaticClassInfo());
    AddImplementedClass(TSClass_UserPenStyleItems::StaticClassInfo());
    AddImplementedClass(TSClass_NamedPenStyle::StaticClassInfo());
    AddImplementedClass(TSClass_PenStylePalette::StaticClassInfo());
    AddImplementedClass(TSClass_NamedBrushStyle::StaticClassInfo());
    AddImplementedClass(TSClass_BrushStylePalette::StaticClassInfo());
  });
}

// The pattern bitmaps of the brush palette: eight rows of eight pixels,
// bit 7 the leftmost pixel, a set bit drawn in the sign colour.
struct TStylePattern {
  const char16_t* Name;
  std::array<uint8_t, 8> Rows;
};
constexpr std::array<TStylePattern, 12> kStylePatterns{{
    {u"Left2", {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
    {u"Right2", {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
    {u"Down2", {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
    {u"Up2", {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},
    {u"Dot1", {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {u"Dot2", {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},
    {u"Dot3", {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00}},
    {u"Dot4", {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {u"Dot5", {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}},
    {u"Dot6", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {u"Block", {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
    {u"Wand", {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},
}};

// Packs a colour as alpha, red, green, blue from the top byte down, with alpha full: red 0x12,
// green 0x34 and blue 0x56 give 0xFF123456.
uint32_t StylePatternPixel(gfx::TColor c) {
  return 0xFF000000u | (uint32_t(gfx::GetRValue(c)) << 16) | (uint32_t(gfx::GetGValue(c)) << 8) | gfx::GetBValue(c);
}

}  // namespace

// The global keeps ownership, so the pointer must not be held across CreateStylePalettes or
// FreeStylePalettes.
TSClass_PenStylePalette* PenStylePalette() { return gPenStylePalette.get(); }
TSClass_BrushStylePalette* BrushStylePalette() { return gBrushStylePalette.get(); }

void CreateStylePalettes() {
  AddPenBrushStyleClasses();
  // Both palettes are filled as locals and moved into the globals last, so an exception while
  // filling leaves the earlier palettes in place.
  auto pens = TS_Stavix::CreateGlobal<TSClass_PenStylePalette>();
  pens->AddDefaultStyles();
  auto brushes = TS_Stavix::CreateGlobal<TSClass_BrushStylePalette>();
  brushes->AddDefaultStyles();
  gPenStylePalette = std::move(pens);
  gBrushStylePalette = std::move(brushes);
}

void FreeStylePalettes() {
  gPenStylePalette.reset();
  gBrushStylePalette.reset();
}

gfx::TBitmap StylePatternBitmap(StringView name, gfx::TColor signColor, gfx::TColor backColor) {
  for (const TStylePattern& p : kStylePatterns) {
    if (!SameText(name, p.Name)) continue;
    gfx::TBitmap bmp(8, 8);
    const uint32_t on = StylePatternPixel(signColor), off = StylePatternPixel(backColor);
    // Pixels are stored row by row. The mask starts at 0x80 for x = 0 and moves right, so a row
    // value of 0x88 sets the pixels at x = 0 and x = 4.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        bmp.Pixels[size_t(y) * 8 + size_t(x)] = (p.Rows[size_t(y)] & (0x80u >> x)) ? on : off;
    return bmp;
  }
  return gfx::TBitmap();
}

// ----------------------------------------------------------------------------- brushes

gfx::Brush CreateStyleBrush(gfx::DeviceContext& dc, int brushStyle, gfx::TColor fullColor, gfx::TColor signColor,
                            gfx::TColor& oldBkColor, gfx::TColor& oldTextColor) {
  // The device colours change before the entry is looked up, so the caller needs ReleaseStyleBrush
  // even when a hollow brush comes back.
  oldTextColor = dc.SetTextColor(signColor);
  // The test is on the index, not on the entry's Windows style. For lower indexes the current
  // colour is only read, which gives ReleaseStyleBrush a value it can write back without effect.
  oldBkColor = brushStyle >= 2 ? dc.SetBkColor(fullColor) : dc.BkColor();
  const TSClass_BrushStylePalette* palette = BrushStylePalette();
  const TSClass_NamedBrushStyle* entry = palette ? palette->BrushStyle(brushStyle) : nullptr;
  if (!entry) return CreateHollowBrush();
  switch (entry->WinBrushStyle()) {
    case kWinBrushSolid:
      return gfx::CreateSolidBrush(signColor);
    case kWinBrushHatched:
      // The number is compared with the last hatch style before the cast, so no value beyond the
      // enumeration reaches CreateHatchBrush.
      if (entry->WinBrushHatch() > uint32_t(gfx::HatchStyle::DiagCross)) return CreateHollowBrush();
      return gfx::CreateHatchBrush(gfx::HatchStyle(entry->WinBrushHatch()), signColor);
    case kWinBrushPattern: {
      // A pattern that is not known gives a hollow brush (the gfx layer
      // turns an empty picture into one).
      auto bmp = std::make_shared<const gfx::TBitmap>(
          StylePatternBitmap(entry->HatchResourceName(), signColor, fullColor));
      // Both colours are already written into the pixels, and the brush shares ownership of the
      // bitmap.
      return gfx::CreatePatternBrush(bmp);
    }
    // Takes kWinBrushHollow as well as style numbers outside the enumeration.
    default:
      return CreateHollowBrush();
  }
}

void ReleaseStyleBrush(gfx::DeviceContext& dc, gfx::TColor oldBkColor, gfx::TColor oldTextColor) {
  // Pass the two values from the matching CreateStyleBrush call; with nested brushes, release in
  // reverse order, or an inner colour stays set.
  dc.SetBkColor(oldBkColor);
  dc.SetTextColor(oldTextColor);
}

gfx::Brush CreateHollowBrush() { return gfx::StockHollowBrush(); }

gfx::Brush CreateColorBrush(gfx::TColor color, bool whiteToHollow) {
  // Only exact white becomes hollow; a nearly white colour still gives a solid brush that covers
  // what lies below.
  if (whiteToHollow && color == gfx::clWhite) return CreateHollowBrush();
  return gfx::CreateSolidBrush(color);
}

}  // namespace stavix
