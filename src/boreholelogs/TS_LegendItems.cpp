/*
 * Builds the entries of a graphic legend, arranges them in a grid and draws their symbols. The Add
 * methods append an item with its text and type and put symbols into the item's own collection,
 * which may mix outlines, lines, graphic symbols and texts. Compact then shortens the list, and
 * CalculatePositions turns the measured text sizes held in the items' run-time fields into a
 * symbol and a text rectangle per item. DrawLegendItemSymbols only reads the symbol rectangle. So
 * the items must be complete and compacted, then measured, then placed, and only then drawn.
 */
#include "boreholelogs/TS_LegendItems.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_String.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_TextFrame.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqSymbol, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SymbolText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LegendSymbols, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LegendItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LegendItems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LegendItemStructure, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LegendOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicLegend, TS_Stavix)

void AddLegendItemClasses() {
  // The flag makes repeated and concurrent calls register the classes a single time. If the
  // registration throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddSignOutLineClasses();
    AddGraphicSymbolClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_DataSeqSymbol::StaticClassInfo(), &TSClass_SymbolText::StaticClassInfo(),
          &TSClass_LegendSymbols::StaticClassInfo(), &TSClass_LegendItem::StaticClassInfo(),
          &TSClass_LegendItems::StaticClassInfo(), &TSClass_LegendItemStructure::StaticClassInfo(),
          &TSClass_LegendOptions::StaticClassInfo(), &TSClass_GraphicLegend::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// The registered class of that name (its implementation, or the generic
// class that keeps stored data); nullptr when the registry does not know it.
const TS_ClassInfo* LegendRegisteredClass(const char16_t* name) {
  // An unknown name is reported by an exception; it is turned into nullptr here so that callers
  // can simply test the pointer.
  try {
    return GetStavixClass(GetStavixClassGUID(name));
  } catch (const EStavixError&) {
    return nullptr;
  }
}

}  // namespace

// ----------------------------------------------------------------------------- symbols

void TSClass_DataSeqSymbol::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicSymbol>(1);
  // Sizes are in layout units. A size of -1 is also valid and means the full width or height of
  // the legend cell when the symbol is drawn.
  if (InitProperty<TS_PropertyInt16>(2)) SetXWide(20);
  if (InitProperty<TS_PropertyInt16>(3)) SetYWide(20);
}

String TSClass_DataSeqSymbol::GetUserClassName() const {
  // The regression class is looked up by name at run time. When the registry does not know it, the
  // null test comes first and the general name 2557 is used, as for a symbol that does not descend
  // from it.
  const TS_ClassInfo* regression = LegendRegisteredClass(u"TSClass_RegressionVisualResult");
  return GetMessage(regression && HasAsParent(*regression) ? 1061 : 2557);
}

void TSClass_SymbolText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetUseRTFText(false);
  InitStavixClass<TSClass_String>(2);
}

String TSClass_SymbolText::SymbolString() const {
  // A missing text child reads as an empty text, while the setter below drops the new text in that
  // case.
  const auto* s = GetChild<TSClass_String>(2);
  return s ? s->StringValue() : String();
}

void TSClass_SymbolText::SetSymbolString(const String& text) {
  if (auto* s = GetChild<TSClass_String>(2)) s->SetStringValue(text);
}

void TSClass_LegendSymbols::InitProperties() {
  inherited::InitProperties();
  // The collection accepts the base class because one item can hold outlines, lines, graphic
  // symbols and text symbols side by side. Readers must therefore test the type of each entry.
  LoadClassCollection<TS_Stavix>();
}

// Compares the symbol table and the index only; size, colours and fill do not count. Entries that
// are not graphic symbols, or that lack their definitions, are passed over.
bool TSClass_LegendSymbols::HasSymbol(const TSClass_SingleSymbol& searchSymbol) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DataSeqSymbol* s = ObjectAt(i) ? ObjectAt(i)->As<TSClass_DataSeqSymbol>() : nullptr;
    const TSClass_GraphicSymbol* symbol = s ? s->Symbol() : nullptr;
    const TSClass_SingleSymbol* defs = symbol ? symbol->SymbolDefs() : nullptr;
    if (defs && SameText(defs->SymbTab(), searchSymbol.SymbTab()) && defs->Index() == searchSymbol.Index())
      return true;
  }
  return false;
}

// ----------------------------------------------------------------------------- one item

void TSClass_LegendItem::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetText(String());
  InitStavixClass<TSClass_LegendSymbols>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetItemType(TLegendItemType::legit_NotSpecified);
}

// Sizes, rectangles and draw order are plain members and not properties, so they are carried over
// by hand. A run-time field added to the class must be added here too, or copies lose it. A source
// of another class leaves the fields as they are.
void TSClass_LegendItem::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = const_cast<TS_Stavix*>(source)->As<TSClass_LegendItem>()) {
    TextSizeX = s->TextSizeX;
    TextSizeY = s->TextSizeY;
    SymbolTextSizeX = s->SymbolTextSizeX;
    SymbolTextSizeY = s->SymbolTextSizeY;
    DrawOrder = s->DrawOrder;
    SymbolRect = s->SymbolRect;
    TextRect = s->TextRect;
  }
}

void TSClass_LegendItem::AddLineFromSignOutLine(const TSClass_SignOutLine& signOutLine) {
  // An outline without a line object adds no symbol, so the item may stay without one.
  if (const TSClass_Line* line = signOutLine.OutLine()) AddLineLegendSymbol(*line);
}

void TSClass_LegendItem::AddSignOutLineFromSignOutLine(const TSClass_SignOutLine& signOutLine) {
  LegendSymbols()->AddClassCopyToCollection(signOutLine);
}

// A curve with no sign, or an empty one, is shown as a bare line through the middle of the cell;
// with a sign it becomes a rectangle with outline and fill. Both paths store copies, so later
// changes to the source do not reach the legend.
void TSClass_LegendItem::AddCurveLegendSymbol(const TSClass_SignOutLine& signOutLine) {
  if (!signOutLine.Sign() || signOutLine.Sign()->IsEmptySign())
    AddLineFromSignOutLine(signOutLine);
  else
    AddSignOutLineFromSignOutLine(signOutLine);
}

void TSClass_LegendItem::AddSymbolLegendSymbol(const TSClass_DataSeqSymbol& symbol) {
  LegendSymbols()->AddClassCopyToCollection(symbol);
}

// Takes the drawing size from the caller and only the symbol from the source, unlike
// AddSymbolLegendSymbol, which copies a finished entry together with its size.
void TSClass_LegendItem::AddLegendSymbol(const TS_Stavix& symbol, int16_t xWide, int16_t yWide) {
  TSClass_DataSeqSymbol* s = AddDataSeqSymbol(xWide, yWide);
  s->Symbol()->AssignClass(&symbol);
}

void TSClass_LegendItem::AddLineLegendSymbol(const TSClass_Line& line) { LegendSymbols()->AddClassCopyToCollection(line); }

// Looks at the first entry alone: a text symbol standing behind another symbol does not count.
bool TSClass_LegendItem::HasTextSymbol() const {
  const TSClass_LegendSymbols* symbols = LegendSymbols();
  return symbols && symbols->Count() > 0 && symbols->ObjectAt(0) && symbols->ObjectAt(0)->Is<TSClass_SymbolText>();
}

TSClass_DataSeqSymbol* TSClass_LegendItem::AddDataSeqSymbol(int16_t xWide, int16_t yWide) {
  // The cast holds because the collection is asked for exactly this class. The new entry stays in
  // the item's collection; the pointer is returned for further settings.
  auto* s = static_cast<TSClass_DataSeqSymbol*>(
      LegendSymbols()->AddClassToCollection(TSClass_DataSeqSymbol::StaticClassInfo()));
  s->SetXWide(xWide);
  s->SetYWide(yWide);
  return s;
}

// ----------------------------------------------------------------------------- the list

void TSClass_LegendItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LegendItem>();
}

void TSClass_LegendItems::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = const_cast<TS_Stavix*>(source)->As<TSClass_LegendItems>()) {
    // The measured size of the text symbols belongs to the list as a whole and is no property
    // either, so it is copied like the items' run-time fields.
    TextSymbolX = s->TextSymbolX;
    TextSymbolY = s->TextSymbolY;
  }
}

// A single item with a text symbol is enough to make CalculatePositions use TextSymbolX and
// TextSymbolY as the symbol size of the whole legend.
bool TSClass_LegendItems::HasTextSymbol() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_LegendItem* item = Item(i); item && item->HasTextSymbol()) return true;
  return false;
}

bool TSClass_LegendItems::HasSymbol(const TSClass_SingleSymbol& searchSymbol) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_LegendItem* item = Item(i); item && item->LegendSymbols()->HasSymbol(searchSymbol)) return true;
  return false;
}

// Joins items whose symbol collections are identical into the first of them, which keeps its place
// and type. Each item is compared with all later ones, not just its neighbour. With the separator
// ", " the items A, B and C with equal symbols become "A, B" and then "A, B, C".
void TSClass_LegendItems::MergeItems(const String& textSeparation) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_LegendItem* first = Item(i);
    if (!first) continue;
    for (int j = i + 1; j < Count();) {
      TSClass_LegendItem* other = Item(j);
      if (other && first->LegendSymbols()->Compare_ClassIdenticalWith(other->LegendSymbols())) {
        first->SetText(first->Text() + textSeparation + other->Text());
        // The following item moves down to index j, so j is not advanced after a removal;
        // advancing it would skip that item.
        AtFree(j);
      } else {
        ++j;
      }
    }
  }
}

// The order matters. Duplicates go first, otherwise two equal items "Sand" would be merged into
// "Sand, Sand". Sorting by property 1, the text, comes before merging so that joined texts follow
// the sorted order. Items can be freed here, so pointers returned by AddItem must not be used
// afterwards.
void TSClass_LegendItems::Compact(const String& textSeparation) {
  RemoveDuplicateCollectionItems();
  SortUpByValue(1, false);
  MergeItems(textSeparation);
}

// On entry sizeX is the width available; on return it is the width used, and sizeY is purely a
// result. maxSizeX and maxSizeY set the text size of a cell for all items, so the texts must have
// been measured before. The rectangles are relative to the legend's top-left corner.
void TSClass_LegendItems::CalculatePositions(const TSClass_GraphicLegend& legendStructure, int32_t& sizeX,
                                             int32_t& sizeY, int32_t maxSizeX, int32_t maxSizeY) {
  const TSClass_LegendItemStructure& structure = *legendStructure.LegendItemStructure();
  const TSClass_LegendOptions& options = *legendStructure.LegendOptions();
  // Stored lengths of any value: each one is taken within 100 m and each
  // cell's place within 100 km, so the sums below stay in range.
  static constexpr int32_t kMaxLength = 1000000, kMaxPlace = 1000000000;
  const auto length = [](int32_t v) { return std::clamp(v, -kMaxLength, kMaxLength); };
  const auto place = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -kMaxPlace, kMaxPlace)); };
  const int32_t gapX = length(options.ElementSpaceX()), gapY = length(options.ElementSpaceY());
  const int32_t borderX = length(options.BorderSpaceX()), borderY = length(options.BorderSpaceY());
  int32_t sw = length(structure.SymbolWidth()), sh = length(structure.SymbolHeight());
  // Text symbols have no configured size, so their measured extent replaces the symbol width and
  // height of the settings.
  if (HasTextSymbol()) {
    sw = length(TextSymbolX);
    sh = length(TextSymbolY);
  }
  const int32_t tw = length(maxSizeX), th = length(maxSizeY);
  // Limiting the width first keeps the 32-bit column calculation below from overflowing.
  sizeX = place(sizeX);
  const uint8_t mode = structure.TextAlign();
  // Mode 0 puts the text left of the symbol, 1 right of it, 2 above it and 3 below it. Any other
  // value is sized like 0 and 1, but its rectangles are left untouched.
  const bool stacked = mode == 2 || mode == 3;
  // Side by side, a cell holds both widths, the gap between them and the gap to the next cell.
  // With symbol 100, text 200 and gap 50 that is 400. Stacked, the wider of the two counts, plus
  // one gap: 250.
  const int32_t cellX = stacked ? std::max(sw, tw) + gapX : sw + tw + 2 * gapX;
  const int32_t cellY = stacked ? sh + th + 2 * gapY : std::max(sh, th) + gapY;
  // A cell without width leaves no column count; such a legend stands in one column.
  const int32_t columns = cellX > 0 ? std::max<int32_t>(1, (sizeX - 2 * borderX + gapX) / cellX) : 1;
  const int32_t n = Count();
  const int32_t used = std::min(n, columns);
  // The width shrinks to the columns really filled. Five items in the two columns of 400 above
  // give 800 + 60 - 50 = 810; an empty list leaves only the two borders.
  sizeX = place(int64_t(used) * cellX + 2 * borderX - (used > 1 ? gapX : 0));
  // Rounds up, so five items in two columns take three rows. An empty list still counts as one
  // row.
  const int32_t rows = std::max<int32_t>(1, n / columns + (n % columns != 0 ? 1 : 0));
  sizeY = place(int64_t(rows) * cellY + 2 * borderY - gapY);

  // Common height of a row in modes 0 and 1, in which symbol and text are centred.
  const int32_t h = std::max(sh, th);
  for (int k = 0; k < n; ++k) {
    TSClass_LegendItem* item = Item(k);
    if (!item) continue;
    // Cells fill row by row. With two columns, item 3 stands in column 1 of row 1; with cells of
    // 400 by 100 and borders of 30 and 20 its corner is at 430, 120.
    const int32_t left = place(int64_t(k % columns) * cellX + borderX);
    const int32_t top = place(int64_t(k / columns) * cellY + borderY);
    const int32_t w = length(item->TextSizeX), ih = length(item->TextSizeY);
    TRectI& s = item->SymbolRect;
    TRectI& t = item->TextRect;
    switch (mode) {
      case 0:
        // Aligns the text to the right, so the symbols of a column line up. A text of 150 in a
        // column of 200 starts at left + 50 and ends at left + 200; with a gap of 50 its symbol
        // starts at left + 250, as for any other text width.
        t.Left = left + (tw - w);
        t.Right = t.Left + w;
        t.Top = top + h / 2 - ih / 2;
        t.Bottom = t.Top + ih;
        s.Left = t.Right + gapX;
        s.Right = s.Left + sw;
        s.Top = top + h / 2 - sh / 2;
        s.Bottom = s.Top + sh;
        break;
      case 1:
        s.Left = left;
        s.Right = s.Left + sw;
        s.Top = top + h / 2 - sh / 2;
        s.Bottom = s.Top + sh;
        t.Left = s.Right + gapX;
        // The rectangle spans the widest text's width, not this text's own, and starts at the same
        // x for each text in the column.
        t.Right = t.Left + tw;
        t.Top = top + h / 2 - ih / 2;
        t.Bottom = t.Top + th;
        break;
      case 2:
        t.Left = left + (tw - w) / 2;
        t.Right = t.Left + w;
        t.Top = top;
        t.Bottom = t.Top + th;
        // The symbol is centred on the text, so the text's left edge must be set first. With a
        // column of 200, a text of 120 and a symbol of 100, the text starts at left + 40 and the
        // symbol at left + 40 + 60 - 50 = left + 50.
        s.Left = t.Left + w / 2 - sw / 2;
        s.Right = s.Left + sw;
        s.Top = t.Bottom + gapY;
        s.Bottom = s.Top + sh;
        break;
      case 3:
        t.Left = left + (tw - w) / 2;
        t.Right = t.Left + w;
        s.Left = t.Left + w / 2 - sw / 2;
        s.Right = s.Left + sw;
        s.Top = top;
        s.Bottom = s.Top + sh;
        // The text hangs below the symbol, so its top can be set only after the symbol's bottom is
        // known.
        t.Top = s.Bottom + gapY;
        t.Bottom = t.Top + th;
        break;
      default:
        break;
    }
  }
}

TSClass_LegendItem* TSClass_LegendItems::AddItem(const String& text, TLegendItemType type) {
  auto* item = static_cast<TSClass_LegendItem*>(AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
  item->SetText(text);
  item->SetItemType(type);
  return item;
}

// The sign comes from the legend sign and its table; the outline is returned so that the caller
// can go on to set its line.
TSClass_SignOutLine* TSClass_LegendItems::AddSignOutLineItem(const String& itemText, TLegendItemType itemType,
                                                             const String& sgnTabDesc, const TLegendSign& legendSign) {
  TSClass_LegendItem* item = AddItem(itemText, itemType);
  auto* outline = static_cast<TSClass_SignOutLine*>(
      item->LegendSymbols()->AddClassToCollection(TSClass_SignOutLine::StaticClassInfo()));
  outline->Sign()->BuildFromLegendSign(sgnTabDesc, legendSign);
  return outline;
}

void TSClass_LegendItems::AddComponentLegendSymbol(const String& symTabDesc, const String& itemText, int32_t index,
                                                   int16_t xWide, int16_t yWide,
                                                   const TSClass_SignOutLine& signOutLine) {
  TSClass_LegendItem* item = AddItem(itemText, TLegendItemType::legit_LayerComponent);
  TSClass_GraphicSymbol* symbol = item->AddDataSeqSymbol(xWide, yWide)->Symbol();
  symbol->SymbolDefs()->SetSymbTab(symTabDesc);
  // The index is stored in 16 bits, so it must lie between 0 and 65535; a larger value would wrap
  // around and name another symbol.
  symbol->SymbolDefs()->SetIndex(uint16_t(index));
  symbol->SignOutLine()->AssignClass(&signOutLine);
}

void TSClass_LegendItems::AddConsistencyLegendSymbol(const TConsistencyRefs& consistency, const String& sgnTabDesc,
                                                     const TSClass_Line& lineType) {
  for (const TConsistencyRef& mark : consistency) {
    // Marks of type 0 or '*' get no entry. Each other mark gets an item of its own, and equal ones
    // stay separate until Compact is called.
    if (mark.DrType == 0 || mark.DrType == uint8_t('*')) continue;
    TSClass_LegendItem* item = AddItem(mark.LegendText, TLegendItemType::legit_Consistency);
    item->AddDataSeqSymbol(-1, -1)->Symbol()->PrepareFromConsistency(mark, sgnTabDesc, lineType);
  }
}

void TSClass_LegendItems::AddFilterLegendSymbol(const TSVO_WellPic& wellPic, const String& sgnTabDesc) {
  TSClass_LegendItem* item = AddItem(wellPic.LegendText, TLegendItemType::legit_MeasurementPoint);
  // The symbol is 35 units wide, and -1 lets it take the full height of the cell.
  TSClass_GraphicSymbol* symbol = item->AddDataSeqSymbol(35, -1)->Symbol();
  symbol->SymbolDefs()->SetSymbTab(kSymbolSetSampletypes);
  symbol->SymbolDefs()->SetIndex(0);
  TSClass_GraphicSign* fill = symbol->SignOutLine()->Sign();
  fill->BuildFromDrawSign(wellPic.FillSign);
  // Set after the sign has been built, so that the table given by the caller is the one that
  // stands.
  fill->SignDefs()->SetSignTab(sgnTabDesc);
}

void TSClass_LegendItems::AddSampleLegendSymbol(const TSVO_SamplePic& samplePic, const String& sgnTabDesc,
                                                const String& symTabDesc, const TSClass_Line& lineType) {
  TSClass_LegendItem* item = AddItem(samplePic.LegendText, TLegendItemType::legit_Samples);
  item->AddDataSeqSymbol(30, -1)->Symbol()->PrepareFromSample(samplePic, sgnTabDesc, symTabDesc, lineType);
}

void TSClass_LegendItems::AddGroundwaterLegendSymbol(const TSVO_GWaterPic& gWaterPic, uint16_t language,
                                                     const TSClass_Line& lineType, bool symbolColorFromDictionary) {
  // These two types have no legend text; GroundwaterLegendText would return an empty string for
  // them, so no item is created.
  if (gWaterPic.GWType == 8 || gWaterPic.GWType == 9) return;
  const TSClass_TranslationTypes* sets = TranslationTypes();
  // Without translation sets the resource language 0 is used for the item text; the symbol still
  // receives the set number itself.
  const TResourceLanguage lang =
      sets ? sets->GetTranslationTypeResourceLanguage(language) : TResourceLanguage(0);
  TSClass_LegendItem* item = AddItem(GroundwaterLegendText(gWaterPic.GWType, lang), TLegendItemType::legit_Groundwater);
  item->AddDataSeqSymbol(-1, -1)->Symbol()->PrepareFromGroundwater(gWaterPic, language, lineType,
                                                                    symbolColorFromDictionary);
}

// Several types share one text, for example 1 and 16. Type 5 gives a dash in every language, and
// types not listed, such as 8, 9 or anything above 18, give an empty string.
String GroundwaterLegendText(uint8_t gwType, TResourceLanguage language) {
  uint16_t id = 0;
  switch (gwType) {
    // a level struck while drilling is named so, not as a level in general
    case 0: id = 1812; break;
    case 1: case 16: id = kGroundwaterStruckMessage; break;
    case 2: case 18: id = 2701; break;
    case 3: case 17: id = 2702; break;
    case 4: case 15: id = 2703; break;
    case 5: return u"-";
    case 6: id = 2704; break;
    case 7: id = 2705; break;
    case 10: id = 2707; break;
    case 11: id = 2716; break;
    case 12: id = 2711; break;
    case 13: id = 2717; break;
    case 14: id = 2734; break;
    default: return String();
  }
  // A catalogue without the text in the set's language still names the
  // reading: in the user's language, else the catalogue's fallbacks.
  const String text = GetMessageInLanguage(id, language);
  return text.empty() ? GetMessage(id) : text;
}

// ----------------------------------------------------------------------------- settings

void TSClass_LegendItemStructure::InitProperties() {
  inherited::InitProperties();
  // By default the text stands to the right of a symbol cell of 100 by 50 units.
  if (InitProperty<TS_PropertyByte>(1)) SetTextAlign(1);
  if (InitProperty<TS_PropertyInt32>(2)) SetSymbolWidth(100);
  if (InitProperty<TS_PropertyInt32>(3)) SetSymbolHeight(50);
  InitStavixClass<TSClass_Font>(4, 1);
  InitStavixClass<TSClass_TextFrame>(5, 2);
}

String TSClass_LegendItemStructure::GetUserClassName() const { return GetMessage(3866); }

void TSClass_LegendOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetSourceElementName(String());
  // The element spaces serve twice in CalculatePositions: between cells and between an item's
  // symbol and its text.
  if (InitProperty<TS_PropertyInt32>(2)) SetElementSpaceX(50);
  if (InitProperty<TS_PropertyInt32>(3)) SetElementSpaceY(50);
  if (InitProperty<TS_PropertyByte>(4)) SetPVByte(4, 1);
  if (InitProperty<TS_PropertyInt32>(5)) SetBorderSpaceX(30);
  if (InitProperty<TS_PropertyInt32>(6)) SetBorderSpaceY(20);
  if (InitProperty<TS_PropertyByte>(7)) SetPVBoolean(7, false);
  if (InitProperty<TS_PropertyWord16>(8)) SetPVWord16(8, 500);
}

String TSClass_LegendOptions::GetUserClassName() const { return GetMessage(2253); }

void TSClass_GraphicLegend::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LegendOptions>(1, 1);
  InitStavixClass<TSClass_LegendItemStructure>(2, 2);
  InitStavixClass<TSClass_SignOutLine>(3, 3);
  if (InitProperty<TS_PropertyInt16>(4)) SetPVInt16(4, -200);
  if (InitProperty<TS_PropertyInt16>(5)) SetPVInt16(5, 200);
}

String TSClass_GraphicLegend::GetUserClassName() const { return GetMessage(2494); }

// ----------------------------------------------------------------------------- drawing an item's symbols

void DrawLegendItemSymbols(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                           const TSClass_LegendItem& item, int32_t originX, int32_t originY,
                           const TSClass_Font* textFont) {
  const TSClass_LegendSymbols* symbols = item.LegendSymbols();
  if (!symbols || (!dc && !parent)) return;
  const TRectI& r = item.SymbolRect;
  const int32_t x = originX + r.Left, y = originY + r.Top;
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  // All symbols of an item share the same cell and are drawn in list order, so a later one covers
  // an earlier one.
  for (int i = 0; i < symbols->Count(); ++i) {
    TS_Stavix* o = symbols->ObjectAt(i);
    if (!o) continue;
    // Drawing selects pens and brushes on the objects: it works on copies,
    // so that the item stays as it is.
    if (const auto* outline = o->As<TSClass_SignOutLine>()) {
      auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
      so->AssignClass(outline);
      so->DrawRectangle(dc, parent, world, layer, x, y, x + w, y + h, false);
    } else if (const auto* line = o->As<TSClass_Line>()) {
      // A line runs across the cell at half its height; in a cell 50 high that is y + 25. It is
      // drawn through a const pointer, so no copy is made.
      line->DrawWorld(dc, parent, world, layer, x, y + h / 2, x + w, y + h / 2);
    } else if (const auto* s = o->As<TSClass_DataSeqSymbol>()) {
      if (!s->Symbol()) continue;
      auto symbol = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
      symbol->AssignClass(s->Symbol());
      // A legend symbol fills its cell also when it is rotated.
      symbol->SymbolDefs()->SetScaleRotatedSymbol(false);
      // A symbol with a size of its own is centred in the cell. With a cell 100 wide and a symbol
      // 35 wide it starts at x + 50 - 17 = x + 33, as both halves are integer divisions.
      const int32_t sw = s->XWide() == -1 ? w : s->XWide(), sh = s->YWide() == -1 ? h : s->YWide();
      symbol->DrawSymbolToWorld(dc, parent, world, layer, x + w / 2 - sw / 2, y + h / 2 - sh / 2, sw, sh);
    } else if (const auto* symbolText = o->As<TSClass_SymbolText>(); symbolText && textFont) {
      // A text symbol is a text in the item font, from the cell's top-left
      // corner, wrapped at the cell's width.
      auto font = TS_Stavix::CreateRoot<TSClass_Font>();
      font->AssignClass(textFont);
      // When only an export group is given, the font still needs a context to be selected into and
      // measured with; the screen context serves for that.
      gfx::MeasureDC screen;
      gfx::DeviceContext& d = dc ? *dc : screen;
      font->SelectFont(&world, d, false, false);
      try {
        // The limits are in device units. The open bottom means the height does not restrict the
        // text; only the cell's width wraps it.
        TRect out{world.ConWX(x), world.ConWY(y), world.ConWX(x + w), INT32_MAX};
        int32_t start = 0;
        font->DrawMultiLineText(d, world, parent, layer, symbolText->SymbolString(), TRect{x, y, x + w, y + h}, out,
                                false, -1, world.ConWX(x + w / 2), world.ConWY(y + h / 2), world.ConWS(w),
                                world.ConWS(h), nullptr, start);
      } catch (...) {
        // The font must be released from the context before the local copy is destroyed, also when
        // drawing fails; the error is then passed on.
        font->ReleaseFont(d);
        throw;
      }
      font->ReleaseFont(d);
    }
  }
}

}  // namespace stavix
