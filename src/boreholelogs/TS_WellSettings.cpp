/*
 * Builds a tree of stored settings for a well column and answers questions about it.
 * InitProperties creates the properties and children of a class under fixed numbers, and the
 * accessors look them up by the same numbers, so the two must change together. TSClass_Well is the
 * root and its children hold the scale, source, graphic, text and pipe settings. Some methods turn
 * stored values into what the drawing needs, such as a divisor, a list of text settings or hide
 * flags. AddWellSettingsClasses registers the classes.
 */
#include "boreholelogs/TS_WellSettings.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

// Each class listed here also has STAVIX_CLASS in its body and an entry in the loop of
// AddWellSettingsClasses; the three lists match.
STAVIX_IMPLEMENT_CLASS(TSClass_WellHorScale, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WellSourceOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WellGraphicLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WellGraphicOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WellTextOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WellTableText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WellText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Piezometer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Piezometers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Well, TS_Stavix)

void AddWellSettingsClasses() {
  // Concurrent callers wait until the first registration has finished, and later calls do nothing.
  // If it throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    // Fonts and lines are registered first, because the text and graphic settings below have them
    // as children.
    AddFontClasses();
    AddLineClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_WellHorScale::StaticClassInfo(), &TSClass_WellSourceOptions::StaticClassInfo(),
          &TSClass_WellGraphicLines::StaticClassInfo(), &TSClass_WellGraphicOptions::StaticClassInfo(),
          &TSClass_WellTextOptions::StaticClassInfo(), &TSClass_WellTableText::StaticClassInfo(),
          &TSClass_WellText::StaticClassInfo(), &TSClass_Piezometer::StaticClassInfo(),
          &TSClass_Piezometers::StaticClassInfo(), &TSClass_Well::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- horizontal scale

void TSClass_WellHorScale::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty returns true. A scale of 10 makes GetOutHorScale
  // return 1.0, so diameters keep their size.
  if (InitProperty<TS_PropertyWord16>(1)) SetScale(10);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyWord16>(3)) SetConstantWide(100);
  InitProperty<TS_PropertyInt16>(4);
}

// The applied values start from fixed numbers, not from the stored ones: with a stored scale of
// 20, DiffersFromApplied is true until RememberApplied runs.
void TSClass_WellHorScale::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  OldScale = 10;
  OldUseConstantWide = false;
  OldConstantWide = 100;
  OldBoreHolePercent = 0;
}

String TSClass_WellHorScale::GetUserClassName() const { return GetMessage(3239); }

// A scale of 25 gives 2.5. Scale is unsigned, so only 0 takes the first branch, and it gives the
// same 0.1 as a scale of 1.
double TSClass_WellHorScale::GetOutHorScale() const {
  // A scale of 0 would divide every diameter by 0.
  return Scale() < 1 ? 0.1 : double(Scale()) / 10.0;
}

// Copies the same four values that DiffersFromApplied compares; a new scale property has to be
// added to both, and to the Old fields.
void TSClass_WellHorScale::RememberApplied() {
  OldScale = Scale();
  OldUseConstantWide = UseConstantWide();
  OldConstantWide = ConstantWide();
  OldBoreHolePercent = BoreHolePercent();
}

bool TSClass_WellHorScale::DiffersFromApplied() const {
  return OldScale != Scale() || OldUseConstantWide != UseConstantWide() || OldConstantWide != ConstantWide() ||
         OldBoreHolePercent != BoreHolePercent();
}

// ----------------------------------------------------------------------------- source, lines, graphic options

void TSClass_WellSourceOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyWord16>(2)) SetMFrameObjIndex(1);
}

String TSClass_WellSourceOptions::GetUserClassName() const { return GetMessage(3141); }

void TSClass_WellGraphicLines::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1);
  InitStavixClass<TSClass_Line>(2);
}

String TSClass_WellGraphicLines::GetUserClassName() const { return GetMessage(1164); }
TSClass_Line* TSClass_WellGraphicLines::BoreholeLineOptions() const { return GetChild<TSClass_Line>(1); }
TSClass_Line* TSClass_WellGraphicLines::CasingLineOptions() const { return GetChild<TSClass_Line>(2); }

void TSClass_WellGraphicOptions::InitProperties() {
  inherited::InitProperties();
  // Identifiers 1, 3 and 4 get no value here and keep what the property type starts with; the
  // others get an explicit default.
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawColors(true);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetDrawBorehole(true);
  if (InitProperty<TS_PropertyByte>(6)) SetDrawSpecialCasing(true);
  if (InitProperty<TS_PropertyInt32>(7)) SetWallColor(kDefaultWallColor);
  InitStavixClass<TSClass_WellGraphicLines>(8, 1);
}

String TSClass_WellGraphicOptions::GetUserClassName() const { return GetMessage(3240); }

// ----------------------------------------------------------------------------- texts

void TSClass_WellTextOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawDepth(true);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetDrawData(true);
  InitProperty<TS_PropertyByte>(5);
}

void TSClass_WellTableText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawText(true);
  if (InitProperty<TS_PropertyByte>(2)) SetTextType(TWellTextMacroType::wtmt_default);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_WellTableText::GetUserClassName() const {
  // FIdent is the number given by the parent in TSClass_WellText::InitProperties, so one class
  // serves five texts. Identifier 7 has no case of its own and takes the default name.
  switch (FIdent) {
    case 3: return GetMessage(1132);
    case 4: return GetMessage(1133);
    case 5: return GetMessage(1134);
    case 6: return GetMessage(1135);
    default: return GetMessage(1136);
  }
}

// Text kind k of TableText hangs under k + 3, so its table kind is k + 4: k = 4 sits under 7 and
// gives 8.
int TSClass_WellTableText::TabType() const { return FIdent >= 3 && FIdent <= 7 ? FIdent + 1 : 0; }

TS_Stavix* TSClass_WellTableText::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

void TSClass_WellText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_WellTextOptions>(1);
  InitStavixClass<TSClass_Font>(2);
  // The second argument runs from 1 to 5 here, and the tick line below continues it with 6.
  for (uint8_t id = 3; id <= 7; ++id) InitStavixClass<TSClass_WellTableText>(id, id - 2);
  InitStavixClass<TSClass_Line>(8, 6);
}

// The base defaults come first, so the Cyrillic check works on the macros they leave behind.
// Without a font child the check is skipped.
void TSClass_WellText::SetDefaults() {
  inherited::SetDefaults();
  if (const TSClass_Font* font = Schriftart()) {
    // Read once, so all five texts are checked with the same mode. The 3 passed below is the
    // identifier of TextMacro.
    const uint8_t mode = PendingTextMode();
    for (int k = 0; k < 5; ++k)
      if (TSClass_WellTableText* t = TableText(k)) font->CheckCyrillicProperty(*t, 3, mode);
  }
}

String TSClass_WellText::GetUserClassName() const { return GetMessage(1118); }
TSClass_Font* TSClass_WellText::Schriftart() const { return GetChild<TSClass_Font>(2); }
TSClass_Line* TSClass_WellText::TextTicks() const { return GetChild<TSClass_Line>(8); }

TSClass_WellTableText* TSClass_WellText::TableText(int k) const {
  // The range is tested before the cast to uint8_t; otherwise k = 256 would become 259, wrap to 3
  // and return the borehole text.
  return k >= 0 && k < 5 ? GetChild<TSClass_WellTableText>(uint8_t(k + 3)) : nullptr;
}

bool TSClass_WellText::DataTextOn() const {
  // DrawData is the master switch, and a missing options child counts as off. A text with an empty
  // macro still counts as on, unlike in UseText.
  if (!WellTextOptions() || !WellTextOptions()->DrawData()) return false;
  for (int k = 0; k < 5; ++k)
    if (const TSClass_WellTableText* t = TableText(k); t && t->DrawText()) return true;
  return false;
}

TWellTextSettings TSClass_WellText::TextSettings() const {
  TWellTextSettings s;
  for (int k = 0; k < 5; ++k) {
    const TSClass_WellTableText* t = TableText(k);
    // A missing child leaves its slot at the default values instead of shifting the rest, so
    // Items[k] stays text kind k.
    if (!t) continue;
    TWellTableTextSetting& item = s.Items[size_t(k)];
    item.UseTextSwitch = t->DrawText();
    item.Template = t->TextMacro();
    item.Align = t->TickAlign();
  }
  return s;
}

// ----------------------------------------------------------------------------- piezometers

void TSClass_Piezometer::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawPiezometer(true);
  InitProperty<TS_PropertyInt16>(2);
}

String TSClass_Piezometer::GetUserClassName() const {
  // The children start at identifier 2, so identifier 2 is shown as 1 and identifier 10 as 9.
  return GetMessage(3248) + u" " + IntToStr(int64_t(FIdent) - 1);
}

void TSClass_Piezometers::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetAutoOffsets(true);
  for (uint8_t id = 2; id <= 10; ++id) InitStavixClass<TSClass_Piezometer>(id, id - 1);
}

String TSClass_Piezometers::GetUserClassName() const { return GetMessage(1569); }

TSClass_Piezometer* TSClass_Piezometers::Piezometer(int n) const {
  // The result is always a child number from 2 to 10: n = 3 gives 4, while 0 and 12 both give 10.
  // A caller that must tell such numbers apart has to check n itself.
  return GetChild<TSClass_Piezometer>(uint8_t(n >= 1 && n <= 8 ? n + 1 : 10));
}

TSV_ASBHideRT TSClass_Piezometers::InitHideRT() const {
  // The flags start cleared, so a pipe sequence without a settings child counts as drawn.
  TSV_ASBHideRT hide{};
  for (int k = 1; k <= 9; ++k)
    if (const TSClass_Piezometer* p = Piezometer(k)) hide[size_t(k - 1)] = !p->DrawPiezometer();
  return hide;
}

// ----------------------------------------------------------------------------- root

void TSClass_Well::InitProperties() {
  inherited::InitProperties();
  // Numbering starts at 2; no child is created under 1 here.
  InitStavixClass<TSClass_WellHorScale>(2);
  InitStavixClass<TSClass_WellSourceOptions>(3);
  InitStavixClass<TSClass_WellGraphicOptions>(4);
  InitStavixClass<TSClass_WellText>(5);
  InitStavixClass<TSClass_Piezometers>(6);
}

String TSClass_Well::GetUserClassName() const { return GetMessage(2494); }

void TSClass_Well::LoadSgnSymTabs() const { TryLoadSignSymbTables(WellGraphicOptions()->WellTRC()); }

}  // namespace stavix

namespace stavix {

namespace {
// The class of the layout document.
constexpr uint16_t kWellGraphicDocumentId = 135;
}  // namespace

void TSClass_Well::InitHelpClassID() {
  SetHelpClassID(1330);
  // Fetched once because their own children are needed below; if either is missing, its entries
  // become nullptr and the loop skips them.
  TSClass_WellGraphicOptions* graphic = WellGraphicOptions();
  TSClass_WellText* text = WellText();
  const std::pair<TS_Stavix*, int32_t> ids[] = {
      {WellHorScale(), 1335},
      {WellSourceOptions(), 1337},
      {graphic, 1338},
      {graphic ? graphic->Lines() : nullptr, 1343},
      {text, 1341},
      {text ? text->TextBorehole() : nullptr, 1345},
      {text ? text->TextBackfill() : nullptr, 1351},
      {text ? text->TextWellDesign() : nullptr, 1352},
      {text ? text->TextSpecial() : nullptr, 1353},
      {text ? text->TextFilter() : nullptr, 1354},
      {text ? text->Schriftart() : nullptr, 1341},
      {text ? text->TextTicks() : nullptr, 1355},
      {Piezometers(), 1357}};
  for (const auto& [object, id] : ids)
    if (object) object->SetHelpClassID(id);
}

std::vector<TS_Stavix*> TSClass_Well::TreeViewUI_ChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // In a layout document the column's scale settings come first.
  if (HasAsParent(kWellGraphicDocumentId))
    if (const TSClass_GraphicElementar* element = ParentGraphicElementar(*this))
      if (TS_Stavix* scale = element->GetGroupScaleProperties()) {
        // This node belongs to the enclosing element, so InitHelpClassID does not reach it and its
        // help context is set here on each call.
        scale->SetHelpClassID(1333);
        nodes.push_back(scale);
      }
  // The casts give the braced list a single element type, without which the loop could not deduce
  // it.
  for (TS_Stavix* child :
       {static_cast<TS_Stavix*>(WellHorScale()), static_cast<TS_Stavix*>(WellSourceOptions()),
        static_cast<TS_Stavix*>(WellGraphicOptions()), static_cast<TS_Stavix*>(WellText()),
        static_cast<TS_Stavix*>(Piezometers())})
    if (child) nodes.push_back(child);
  return nodes;
}

void TSClass_Well::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

}  // namespace stavix
