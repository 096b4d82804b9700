/*
 * Builds the property trees of a site plan's frame and of its symbols: each InitProperties runs
 * the inherited one first, then creates properties and child objects under fixed numeric ids. A
 * default is written only where InitProperty returns true for that id, so another value is not
 * overwritten here. The frame holds borders, grid and grid text; the symbol holds type, colour,
 * size and parameters. The ids are the contract between the parts: accessors such as BorderLine,
 * GridLine and Line fetch a child by the same number that InitProperties gave it.
 */
#include "graphics/TS_SitePlanFrame.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_Line.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanBorders, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanGrid, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanGridText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanFrame, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanSymbolType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanColorType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanSizeType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanSymbolParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanSymbol, TS_Stavix)

void AddSitePlanFrameClasses() {
  static std::once_flag once;
  // The once flag makes repeated or concurrent calls register the classes a single time. If the
  // lambda throws, the flag stays unset and the next call runs the whole list again.
  std::call_once(once, [] {
    // The line classes come first because the borders, the grid and the symbol parameters each
    // create a TSClass_Line child.
    AddLineClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SitePlanBorders::StaticClassInfo(), &TSClass_SitePlanGrid::StaticClassInfo(),
          &TSClass_SitePlanGridText::StaticClassInfo(), &TSClass_SitePlanFrame::StaticClassInfo(),
          &TSClass_SitePlanSymbolType::StaticClassInfo(), &TSClass_SitePlanColorType::StaticClassInfo(),
          &TSClass_SitePlanSizeType::StaticClassInfo(), &TSClass_SitePlanSymbolParams::StaticClassInfo(),
          &TSClass_SitePlanSymbol::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// The font class of the labels, by its identifier: the implementation once
// registered, else the generic class that keeps a stored font unchanged.
constexpr uint16_t kSitePlanFontClassId = 107;

}  // namespace

// ----------------------------------------------------------------------------- frame

void TSClass_SitePlanBorders::InitProperties() {
  inherited::InitProperties();
  // Ids 1 to 4 are four switches that all start as true; id 5 is left for the line child, so
  // widening this loop would collide with it.
  for (uint8_t id = 1; id <= 4; ++id)
    if (InitProperty<TS_PropertyByte>(id)) SetPVBoolean(id, true);
  InitStavixClass<TSClass_Line>(5);
}

String TSClass_SitePlanBorders::GetUserClassName() const { return GetMessage(1030); }
TSClass_Line* TSClass_SitePlanBorders::BorderLine() const { return GetChild<TSClass_Line>(5); }

void TSClass_SitePlanGrid::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawHorizontalGrid(true);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawVerticalGrid(true);
  if (InitProperty<TS_PropertyReal>(3)) SetGridStep(1000.0);
  InitStavixClass<TSClass_Line>(4);
  // Unlike its neighbours, id 5 gets no explicit default here.
  InitProperty<TS_PropertyByte>(5);
  if (InitProperty<TS_PropertyInt16>(6)) SetStepCount(5);
}

String TSClass_SitePlanGrid::GetUserClassName() const { return GetMessage(1479); }
TSClass_Line* TSClass_SitePlanGrid::GridLine() const { return GetChild<TSClass_Line>(4); }

void TSClass_SitePlanGridText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetPVBoolean(1, true);
  if (InitProperty<TS_PropertyByte>(2)) SetPVBoolean(2, true);
  InitProperty<TS_PropertyByte>(3);
  // The font class is looked up by identifier at run time, so this code needs no font header. When
  // the lookup gives null, child 4 is not created here and the remaining properties are still set
  // up.
  if (const TS_ClassInfo* font = GetStavixClass(kSitePlanFontClassId)) InitStavixClass(*font, 4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
  // The labels per side start from the former settings, read above.
  const bool horizontal = GetPVBoolean(1), vertical = GetPVBoolean(2);
  // These reads must follow the InitProperty calls for 1, 2, 5 and 6 and precede the loop, which
  // copies the values into the ids per side.
  const bool rotateHorizontal = GetPVBoolean(5), rotateVertical = GetPVBoolean(6);
  struct Side {
    uint8_t Show, Rotate;
    bool ShowValue, RotateValue;
  };
  // Each row pairs a show id and a rotate id with their starting values. Ids 7 to 10 follow the
  // vertical settings (2 and 6), ids 11 to 14 the horizontal ones (1 and 5). With 1 true and 2
  // false, newly set up ids 7 and 9 become false while 11 and 13 become true.
  const Side sides[] = {{7, 8, vertical, rotateVertical},
                        {9, 10, vertical, rotateVertical},
                        {11, 12, horizontal, rotateHorizontal},
                        {13, 14, horizontal, rotateHorizontal}};
  for (const Side& s : sides) {
    // The value is copied only when InitProperty returns true, so a side that already has its own
    // setting does not follow the shared one.
    if (InitProperty<TS_PropertyByte>(s.Show)) SetPVBoolean(s.Show, s.ShowValue);
    if (InitProperty<TS_PropertyByte>(s.Rotate)) SetPVBoolean(s.Rotate, s.RotateValue);
  }
}

String TSClass_SitePlanGridText::GetUserClassName() const { return GetMessage(1118); }

void TSClass_SitePlanFrame::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SitePlanBorders>(1);
  InitStavixClass<TSClass_SitePlanGrid>(2);
  InitStavixClass<TSClass_SitePlanGridText>(3);
  InitProperty<TS_PropertyInt16>(4);
  InitProperty<TS_PropertyInt16>(5);
}

String TSClass_SitePlanFrame::GetUserClassName() const { return GetMessage(1476); }

// ----------------------------------------------------------------------------- symbol

void TSClass_SitePlanSymbolType::InitProperties() {
  inherited::InitProperties();
  // The default symbol is a pair: index 17 is meant within the table named here, so change both
  // together.
  if (InitProperty<TS_PropertyString>(1)) SetSymbTab(u"STAVDEF");
  if (InitProperty<TS_PropertyInt16>(2)) SetIndex(17);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyInt16>(5);
}

String TSClass_SitePlanSymbolType::GetUserClassName() const { return GetMessage(1375); }

void TSClass_SitePlanColorType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetTransparent(true);
}

String TSClass_SitePlanColorType::GetUserClassName() const { return GetMessage(1460); }

void TSClass_SitePlanSizeType::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt16>(1)) SetSizeX(20);
  if (InitProperty<TS_PropertyInt16>(2)) SetSizeY(20);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
}

String TSClass_SitePlanSizeType::GetUserClassName() const { return GetMessage(1461); }

void TSClass_SitePlanSymbolParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetLineColorFromSymbol(true);
}

String TSClass_SitePlanSymbolParams::GetUserClassName() const { return GetMessage(1462); }
TSClass_Line* TSClass_SitePlanSymbolParams::Line() const { return GetChild<TSClass_Line>(1); }

void TSClass_SitePlanSymbol::InitProperties() {
  inherited::InitProperties();
  // The four parts keep their defaults in their own InitProperties; this class fixes just their
  // ids.
  InitStavixClass<TSClass_SitePlanSymbolType>(1);
  InitStavixClass<TSClass_SitePlanColorType>(2);
  InitStavixClass<TSClass_SitePlanSizeType>(3);
  InitStavixClass<TSClass_SitePlanSymbolParams>(4);
}

String TSClass_SitePlanSymbol::GetUserClassName() const { return GetMessage(1061); }

}  // namespace stavix
