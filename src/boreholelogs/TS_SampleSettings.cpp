/*
 * Builds the settings tree of a samples column and supplies its defaults, editor nodes and help
 * ids. TSClass_Samples is the root, with source options, draw type and text below it, and each
 * class creates its own properties and children in InitProperties. The numbers given there are the
 * keys by which the header's accessors read the values back, so both sides must change together.
 * AddSampleSettingsClasses registers the classes along with the line, font and table selection
 * classes they use as children.
 */
#include "boreholelogs/TS_SampleSettings.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

// Each class implemented here also appears in the list of AddSampleSettingsClasses; a new settings
// class needs both entries.
STAVIX_IMPLEMENT_CLASS(TSClass_SampleTextOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleTextMacro, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleTable, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleGraphicOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleDrawType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SampleSourceOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Samples, TS_Stavix)

namespace {
// The class of the layout document.
constexpr uint16_t kSamplesGraphicDocumentId = 135;
}  // namespace

void AddSampleSettingsClasses() {
  static std::once_flag once;
  // call_once lets concurrent callers wait until the registration is complete; if it throws, the
  // next call tries again.
  std::call_once(once, [] {
    // The classes used as children are registered ahead of the settings classes that contain them.
    AddLineClasses();
    AddFontClasses();
    AddTableSelectionClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SampleTextOptions::StaticClassInfo(), &TSClass_SampleTextMacro::StaticClassInfo(),
          &TSClass_SampleText::StaticClassInfo(), &TSClass_SampleTable::StaticClassInfo(),
          &TSClass_SampleGraphic::StaticClassInfo(), &TSClass_SampleGraphicOptions::StaticClassInfo(),
          &TSClass_SampleDrawType::StaticClassInfo(), &TSClass_SampleSourceOptions::StaticClassInfo(),
          &TSClass_Samples::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- texts

void TSClass_SampleTextOptions::InitProperties() {
  // The inherited properties are set up first. A default is assigned only where InitProperty
  // reports success; TextTRC and AllowOverlapping get no explicit one.
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawData(true);
  if (InitProperty<TS_PropertyByte>(3)) SetTextAlignTRC(3);
  InitProperty<TS_PropertyByte>(4);
}

// TSClass_SampleText uses the same message, so both nodes carry the same name.
String TSClass_SampleTextOptions::GetUserClassName() const { return GetMessage(1118); }

void TSClass_SampleTextMacro::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetTextType(TSampleTextMacroType::dstmt_default);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_SampleTextMacro::GetUserClassName() const { return GetMessage(1142); }
TS_Stavix* TSClass_SampleTextMacro::GetFrameInfoHandler() const {
  // The macro has no frame information of its own and passes the request on to its parents.
  return GetParentFrameInfoHandler(*this);
}

void TSClass_SampleText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SampleTextOptions>(1);
  // The second argument is the sort id, counted separately from the property id: the macro is
  // child 2 with sort id 1, the font child 3 with sort id 2.
  InitStavixClass<TSClass_SampleTextMacro>(2, 1);
  InitStavixClass<TSClass_Font>(3, 2);
}

void TSClass_SampleText::SetDefaults() {
  // Runs after the inherited defaults, since the decision needs both the macro and the font's
  // character set. Without either of them, or with a character set other than 204, the macro text
  // stays unchanged.
  inherited::SetDefaults();
  TSClass_SampleTextMacro* macro = SampleTextMacro();
  const TSClass_Font* font = Schriftart();
  if (!macro || !font || font->FontCharSet() != 204) return;
  // Only a macro read as 8-bit text keeps its stored bytes.
  const auto* text = dynamic_cast<const TS_PropertyString*>(macro->GetProperty(2));
  // Property 2 is TextMacro. The flag is tested so that text not read as 8-bit is never converted;
  // a missing property yields null from the cast and is skipped.
  if (text && text->FAnsiValue) macro->PropertyValue2Cyrillic(2);
}

String TSClass_SampleText::GetUserClassName() const { return GetMessage(1118); }
TSClass_Font* TSClass_SampleText::Schriftart() const { return GetChild<TSClass_Font>(3); }

// ----------------------------------------------------------------------------- presentation

void TSClass_SampleTable::InitProperties() {
  inherited::InitProperties();
  // All three children are of the same line class, so only their ids tell boundaries, sides and
  // ticks apart.
  InitStavixClass<TSClass_Line>(1, 1);
  InitStavixClass<TSClass_Line>(2, 2);
  InitStavixClass<TSClass_Line>(3, 3);
}

String TSClass_SampleTable::GetUserClassName() const { return GetMessage(3129); }
TSClass_Line* TSClass_SampleTable::Boundaries() const { return GetChild<TSClass_Line>(1); }
TSClass_Line* TSClass_SampleTable::Sides() const { return GetChild<TSClass_Line>(2); }
TSClass_Line* TSClass_SampleTable::Ticks() const { return GetChild<TSClass_Line>(3); }

void TSClass_SampleGraphic::InitProperties() {
  inherited::InitProperties();
  // SampleTRC, DrawIntervall, UseIntervallHeight and SymbolField get no explicit default; the
  // other properties do, including a symbol rectangle of 20 by 25.
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawColors(true);
  if (InitProperty<TS_PropertyByte>(3)) SetDrawTicks(true);
  InitProperty<TS_PropertyByte>(4);
  if (InitProperty<TS_PropertyWord16>(5)) SetRectangleWidth(20);
  if (InitProperty<TS_PropertyWord16>(6)) SetRectangleHeight(25);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyString>(8);
  if (InitProperty<TS_PropertyByte>(9)) SetSymbolPosition(TSampleSymbolPosition::dsmpsp_center);
  if (InitProperty<TS_PropertyByte>(10)) SetShowInLegend(true);
}

String TSClass_SampleGraphic::GetUserClassName() const { return GetMessage(3128); }

void TSClass_SampleGraphicOptions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SampleGraphic>(1);
  // The ids of the lines are one above their sort ids, because id 1 belongs to SampleGraphic.
  InitStavixClass<TSClass_Line>(2, 1);
  InitStavixClass<TSClass_Line>(3, 2);
  InitStavixClass<TSClass_Line>(4, 3);
}

// Shares its message with TSClass_SampleGraphic, so the two show the same name.
String TSClass_SampleGraphicOptions::GetUserClassName() const { return GetMessage(3128); }
TSClass_Line* TSClass_SampleGraphicOptions::SymbolLine() const { return GetChild<TSClass_Line>(2); }
TSClass_Line* TSClass_SampleGraphicOptions::BottomTick() const { return GetChild<TSClass_Line>(3); }
TSClass_Line* TSClass_SampleGraphicOptions::DepthTick() const { return GetChild<TSClass_Line>(4); }

void TSClass_SampleDrawType::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawType(TSampleDrawType::dsmpdt_graphic);
  InitProperty<TS_PropertyByte>(2);
  // Both presentations are created whatever the draw type, so switching between them keeps the
  // settings of the one not shown.
  InitStavixClass<TSClass_SampleGraphicOptions>(3);
  InitStavixClass<TSClass_SampleTable>(4);
}

String TSClass_SampleDrawType::GetUserClassName() const { return GetMessage(1152); }

std::vector<TS_Stavix*> TSClass_SampleDrawType::TreeViewUI_ChildNodes() const {
  // Any stored value other than the table counts as graphic. The casts give both branches one
  // pointer type, and a missing child yields an empty list.
  TS_Stavix* shown = DrawType() == TSampleDrawType::dsmpdt_table ? static_cast<TS_Stavix*>(SampleTable())
                                                                  : static_cast<TS_Stavix*>(SampleGraphicOptions());
  return shown ? std::vector<TS_Stavix*>{shown} : std::vector<TS_Stavix*>{};
}

void TSClass_SampleDrawType::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

// ----------------------------------------------------------------------------- source and root

void TSClass_SampleSourceOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_TableSelection>(4, 1);
  // The object index starts at 1, and the two depth fields get names a user can replace. The
  // kinds, their field and the exclusion flag are left without an explicit default.
  if (InitProperty<TS_PropertyWord16>(5)) SetMFrameObjIndex(1);
  if (InitProperty<TS_PropertyString>(6)) SetSampleBeginField(u"INVZBEG");
  if (InitProperty<TS_PropertyString>(7)) SetSampleEndField(u"INVZEND");
}

String TSClass_SampleSourceOptions::GetUserClassName() const { return GetMessage(3141); }

void TSClass_Samples::InitProperties() {
  inherited::InitProperties();
  // The children start at id 2; the accessors of the root use the same ids 2 to 4.
  InitStavixClass<TSClass_SampleSourceOptions>(2);
  InitStavixClass<TSClass_SampleDrawType>(3);
  InitStavixClass<TSClass_SampleText>(4);
}

void TSClass_Samples::InitHelpClassID() {
  SetHelpClassID(1158);
  TSClass_SampleDrawType* draw = SampleDrawType();
  // A missing parent makes its children null as well, so the table below can be built from an
  // incomplete tree and the loop passes over the gaps.
  TSClass_SampleGraphicOptions* graphic = draw ? draw->SampleGraphicOptions() : nullptr;
  TSClass_SampleText* text = SampleText();
  // Only the objects listed get an id here; the lines of the sample table, for example, are not
  // among them.
  const std::pair<TS_Stavix*, int32_t> ids[] = {
      {SampleSourceOptions(), 1152},
      {draw, 1162},
      {graphic, 1174},
      {graphic ? graphic->SymbolLine() : nullptr, 1268},
      {graphic ? graphic->BottomTick() : nullptr, 1270},
      {graphic ? graphic->DepthTick() : nullptr, 1269},
      {draw ? draw->SampleTable() : nullptr, 1175},
      {text, 1163},
      {text ? text->SampleTextMacro() : nullptr, 1172},
      {text ? text->Schriftart() : nullptr, 1154}};
  for (const auto& [object, id] : ids)
    if (object) object->SetHelpClassID(id);
}

String TSClass_Samples::GetUserClassName() const { return GetMessage(2494); }

std::vector<TS_Stavix*> TSClass_Samples::TreeViewUI_ChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // In a layout document the column's scale settings come first.
  if (HasAsParent(kSamplesGraphicDocumentId))
    if (const TSClass_GraphicElementar* element = ParentGraphicElementar(*this))
      if (TS_Stavix* scale = element->GetGroupScaleProperties()) {
        // The scale settings belong to the enclosing element, outside this tree, so
        // InitHelpClassID does not reach them. Their help id is set whenever the node list is
        // built, which means this const method changes another object.
        scale->SetHelpClassID(1160);
        nodes.push_back(scale);
      }
  // The casts give the list one element type; missing children are left out, while the order of
  // source, draw type and text is kept.
  for (TS_Stavix* child : {static_cast<TS_Stavix*>(SampleSourceOptions()), static_cast<TS_Stavix*>(SampleDrawType()),
                           static_cast<TS_Stavix*>(SampleText())})
    if (child) nodes.push_back(child);
  return nodes;
}

// Takes its nodes from TreeViewUI_ChildNodes, so order and selection are decided in one place.
void TSClass_Samples::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

// SampleGraphic() follows draw type and graphic options without a null test, so the tree must have
// been initialised before this is called.
void TSClass_Samples::LoadSgnSymTabs() const { TryLoadSignSymbTables(SampleGraphic()->SampleTRC()); }

}  // namespace stavix
