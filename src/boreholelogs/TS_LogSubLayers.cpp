/*
 * Builds the settings tree for the sub-layer schemes of a log and picks the active scheme from an
 * object-type descriptor. Each InitProperties creates numbered properties and children and writes
 * a default only where the init call reports a new item, so values that already exist are kept.
 * TSClass_SubLayers holds one container per scheme family; its stored ConfigType, set through the
 * descriptor table, decides which container AreaSettings and SymbolSettings return. The other
 * selectors and the editor lists go through those two, so a new scheme has to be added to the
 * table and to both of them.
 */
#include "boreholelogs/TS_LogSubLayers.h"

#include <array>
#include <mutex>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

// The second argument repeats the base named in the header's STAVIX_CLASS, so the two have to be
// changed together. The shared bases TSClass_SubLayerAreaSettings and
// TSClass_SubLayerSymbolSettings appear here but are not registered in AddLogSubLayersClasses;
// just their per-scheme subclasses are.
STAVIX_IMPLEMENT_CLASS(TSClass_LayerSignLevel, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayerBorders, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayerAreaSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersDORALayers, TSClass_SubLayerAreaSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG1Layers, TSClass_SubLayerAreaSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG3Layers, TSClass_SubLayerAreaSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersR1Layers, TSClass_SubLayerAreaSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersZ1Layers, TSClass_SubLayerAreaSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayerSymbolSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersDORASymbols, TSClass_SubLayerSymbolSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersZ1Symbols, TSClass_SubLayerSymbolSettings)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersZORIDOParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersZORIDOLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersZORIDO, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG1InterbeddingParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG1InterbeddingLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG1Interbedding, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersDORA, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG1, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersG3, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersR1, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayersZ1, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SubLayers, TS_Stavix)

void AddLogSubLayersClasses() {
  // The flag is shared by all callers, so repeated or concurrent calls register the classes a
  // single time, and a caller arriving during the first run waits until it has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    // Lines and sign-out lines are children of the settings classes here, so their classes are
    // registered in the same pass.
    AddLineClasses();
    AddSignOutLineClasses();
    AddImplementedClass(TSClass_LayerSignLevel::StaticClassInfo());
    AddImplementedClass(TSClass_LayerBorders::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersDORALayers::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG1Layers::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG3Layers::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersR1Layers::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersZ1Layers::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersDORASymbols::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersZ1Symbols::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersZORIDOParams::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersZORIDOLines::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersZORIDO::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG1InterbeddingParams::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG1InterbeddingLines::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG1Interbedding::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersDORA::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG1::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersG3::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersR1::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayersZ1::StaticClassInfo());
    AddImplementedClass(TSClass_SubLayers::StaticClassInfo());
  });
}

namespace {

// A line child that gets the style when it is created new.
void InitSubLayerLine(TS_Stavix& owner, uint8_t ident, uint8_t newStyle, int32_t sortId = -1) {
  // The style is written only when the init call returns true; a line that is already there keeps
  // the style it has.
  if (owner.InitStavixClass<TSClass_Line>(ident, sortId)) owner.GetChild<TSClass_Line>(ident)->SetStyle(newStyle);
}

}  // namespace

// ----------------------------------------------------------------------------- sign level and borders

void TSClass_LayerSignLevel::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetLevelType(TSignLevelType::dlogsl_unique);
  // Properties 2 to 4 are MergedLevel, BackColorLevel and SignLevel. They get no explicit start
  // value here, unlike LevelType.
  for (uint8_t id = 2; id <= 4; ++id) InitProperty<TS_PropertyByte>(id);
}

String TSClass_LayerSignLevel::GetUserClassName() const { return GetMessage(3140); }

void TSClass_LayerBorders::InitProperties() {
  inherited::InitProperties();
  // The owner of a component scheme gives the lines their styles when new.
  InitStavixClass<TSClass_Line>(1);
  InitStavixClass<TSClass_Line>(2);
}

String TSClass_LayerBorders::GetUserClassName() const { return GetMessage(1030); }
TSClass_Line* TSClass_LayerBorders::Boundaries() const { return GetChild<TSClass_Line>(1); }
TSClass_Line* TSClass_LayerBorders::Sides() const { return GetChild<TSClass_Line>(2); }

// ----------------------------------------------------------------------------- area and symbol settings

void TSClass_SubLayerAreaSettings::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawLayers(true);
  // The first number is the id that GetChild uses in the header accessor, the second is the sort
  // id. Changing the id here without the accessor breaks the lookup.
  InitStavixClass<TSClass_LayerSignLevel>(2, 1);
  // The start styles come from the virtual hooks, so each scheme differs without its own
  // InitProperties. As sides/boundaries, DORA and Z1 give 0/1, G1 gives 1/0, and G3 and R1 keep
  // the base's 0/0. Both lines are used at once, so TSClass_LayerBorders must have created them by
  // the time the init call returns.
  if (InitStavixClass<TSClass_LayerBorders>(3, 2)) {
    LayerBorders()->Sides()->SetStyle(NewSidesStyle());
    LayerBorders()->Boundaries()->SetStyle(NewBoundariesStyle());
  }
  InitProperty<TS_PropertyInt16>(4);
}

String TSClass_SubLayerAreaSettings::GetUserClassName() const { return GetMessage(3194); }

void TSClass_SubLayerSymbolSettings::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawSymbols(true);
  // The preparation runs just for a new child, otherwise it would overwrite settings the sign-out
  // line already carries.
  if (InitStavixClass<TSClass_SignOutLine>(2)) SymbolSignOutLine()->PrepareSymbolSignOutLine();
  if (InitProperty<TS_PropertyInt16>(3)) SetXWide(40);
  if (InitProperty<TS_PropertyInt16>(4)) SetYWide(40);
  // The hook gives 80 for the DORA symbols and the base's 0 for the Z1 symbols.
  if (InitProperty<TS_PropertyInt16>(5)) SetXOffset(NewXOffset());
}

String TSClass_SubLayerSymbolSettings::GetUserClassName() const { return GetMessage(3193); }
TSClass_SignOutLine* TSClass_SubLayerSymbolSettings::SymbolSignOutLine() const {
  return GetChild<TSClass_SignOutLine>(2);
}
std::vector<TS_Stavix*> TSClass_SubLayerSymbolSettings::EditorChildNodes() const { return {SymbolSignOutLine()}; }

// ----------------------------------------------------------------------------- interbedding

void TSClass_SubLayersZORIDOParams::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetMaxAnzahl(3);
  if (InitProperty<TS_PropertyByte>(2)) SetMinProzent(10);
  // The block height is a 16-bit property, matching GetPVWord16 in the accessor, while the two
  // limits above are single bytes and cannot exceed 255.
  if (InitProperty<TS_PropertyWord16>(3)) SetMinBlockHeight(200);
}

String TSClass_SubLayersZORIDOParams::GetUserClassName() const { return GetMessage(3219); }

void TSClass_SubLayersZORIDOLines::InitProperties() {
  inherited::InitProperties();
  // The ids 1, 2 and 3 are those read by Wechselfolge, Abfolge and Mischgestein; the new lines
  // start with the styles 3, 0 and 3.
  InitSubLayerLine(*this, 1, 3);
  InitSubLayerLine(*this, 2, 0);
  InitSubLayerLine(*this, 3, 3);
}

String TSClass_SubLayersZORIDOLines::GetUserClassName() const { return GetMessage(1164); }
TSClass_Line* TSClass_SubLayersZORIDOLines::Wechselfolge() const { return GetChild<TSClass_Line>(1); }
TSClass_Line* TSClass_SubLayersZORIDOLines::Abfolge() const { return GetChild<TSClass_Line>(2); }
TSClass_Line* TSClass_SubLayersZORIDOLines::Mischgestein() const { return GetChild<TSClass_Line>(3); }

void TSClass_SubLayersZORIDO::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersZORIDOParams>(1);
  InitStavixClass<TSClass_SubLayersZORIDOLines>(2, 1);
}

// Uses the same message as its Params child, so both nodes carry the same caption.
String TSClass_SubLayersZORIDO::GetUserClassName() const { return GetMessage(3219); }

void TSClass_SubLayersG1InterbeddingParams::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetMaxAnzahl(3);
  if (InitProperty<TS_PropertyWord16>(2)) SetMinBlockHeight(200);
}

String TSClass_SubLayersG1InterbeddingParams::GetUserClassName() const { return GetMessage(5866); }

void TSClass_SubLayersG1InterbeddingLines::InitProperties() {
  inherited::InitProperties();
  InitSubLayerLine(*this, 1, 3);
}

String TSClass_SubLayersG1InterbeddingLines::GetUserClassName() const { return GetMessage(1164); }
TSClass_Line* TSClass_SubLayersG1InterbeddingLines::Wechselfolge() const { return GetChild<TSClass_Line>(1); }

void TSClass_SubLayersG1Interbedding::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersG1InterbeddingParams>(1);
  InitStavixClass<TSClass_SubLayersG1InterbeddingLines>(2, 1);
}

String TSClass_SubLayersG1Interbedding::GetUserClassName() const { return GetMessage(5866); }

// ----------------------------------------------------------------------------- scheme containers

void TSClass_SubLayersDORA::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersDORASymbols>(1, 1);
  InitStavixClass<TSClass_SubLayersDORALayers>(2, 2);
}

void TSClass_SubLayersG1::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersG1Layers>(1);
  InitStavixClass<TSClass_SubLayersG1Interbedding>(2);
}

// This container serves two scheme types: AreaSettings returns its layers for slcft_g3 and for
// slcft_me.
void TSClass_SubLayersG3::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersG3Layers>(1, 1);
}

void TSClass_SubLayersR1::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersR1Layers>(1);
}

// Shared by the five types that IsZ1Scheme accepts, so a change made under one of them is also
// seen after switching to another.
void TSClass_SubLayersZ1::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SubLayersZ1Symbols>(1, 1);
  InitStavixClass<TSClass_SubLayersZ1Layers>(2, 2);
}

// ----------------------------------------------------------------------------- the schemes of a log

namespace {

// One row ties an object-type descriptor to its scheme. Several descriptors may share a scheme, so
// the table can be read from descriptor to scheme but not uniquely back.
struct TSubLayerDescRow {
  const char16_t* Desc;
  TSubLayerConfigType Config;
};

// The object types with a scheme, in the order of the editor's list.
constexpr std::array<TSubLayerDescRow, 13> kSubLayerListRows{{
    {u"ABDBHLUG", TSubLayerConfigType::slcft_dora},
    {u"ADIVOVU", TSubLayerConfigType::slcft_dora},
    {u"BOZORIDO", TSubLayerConfigType::slcft_zorido},
    {u"G1BORLOG", TSubLayerConfigType::slcft_g1},
    {u"G3BORLOG", TSubLayerConfigType::slcft_g3},
    {u"MEBORLOG", TSubLayerConfigType::slcft_me},
    {u"R1BORLOG", TSubLayerConfigType::slcft_r1},
    {u"Z1BORLOG", TSubLayerConfigType::slcft_z1},
    {u"YEMENOBJ", TSubLayerConfigType::slcft_jemen},
    {u"ENISOBOR", TSubLayerConfigType::slcft_ENISO},
    {u"OENB4400", TSubLayerConfigType::slcft_OENB4400},
    {u"GSANHA", TSubLayerConfigType::slcft_sep3},
    {u"ABDBSEP3", TSubLayerConfigType::slcft_sep3},
}};

// Tells whether a type uses the Z1 container. A type missing here and in the selectors' own cases
// ends up with neither area nor symbol settings.
bool IsZ1Scheme(TSubLayerConfigType t) {
  switch (t) {
    case TSubLayerConfigType::slcft_z1:
    case TSubLayerConfigType::slcft_jemen:
    case TSubLayerConfigType::slcft_ENISO:
    case TSubLayerConfigType::slcft_sep3:
    case TSubLayerConfigType::slcft_OENB4400:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Scans the table and returns the scheme of the first matching row. For example "g3borlog" matches
// the row G3BORLOG, since case is ignored, and gives slcft_g3.
TSubLayerConfigType SubLayerConfigTypeOfDesc(StringView aDesc) {
  // No row has an empty descriptor, so the scan can be skipped.
  if (aDesc.empty()) return TSubLayerConfigType::slcft_empty;
  for (const TSubLayerDescRow& row : kSubLayerListRows)
    if (SameText(aDesc, row.Desc)) return row.Config;
  return TSubLayerConfigType::slcft_empty;
}

// All six containers are created whatever the ConfigType. Switching the scheme therefore only
// changes which one the selectors return, and the settings of the others stay in place.
void TSClass_SubLayers::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetConfigType(TSubLayerConfigType::slcft_empty);
  InitStavixClass<TSClass_SubLayersDORA>(3);
  InitStavixClass<TSClass_SubLayersZORIDO>(4);
  InitStavixClass<TSClass_SubLayersG1>(5);
  InitStavixClass<TSClass_SubLayersG3>(6);
  InitStavixClass<TSClass_SubLayersR1>(7);
  InitStavixClass<TSClass_SubLayersZ1>(8);
}

String TSClass_SubLayers::GetUserClassName() const { return GetMessage(5866) + u" / " + GetMessage(3150); }

// The result is stored even when the descriptor is unknown, so a failed lookup replaces the
// previous scheme with slcft_empty.
void TSClass_SubLayers::SetConfigTypeByDesc(StringView aDesc) { SetConfigType(SubLayerConfigTypeOfDesc(aDesc)); }

// Despite its name this changes the object, which is why it is not const.
TSubLayerConfigType TSClass_SubLayers::GetConfigTypeByDesc(StringView aDesc) {
  SetConfigTypeByDesc(aDesc);
  return ConfigType();
}

// Lines are appended and aList is not cleared, while the returned index counts from its start. The
// list has to come in empty for 0 to mean the blank line.
int32_t TSClass_SubLayers::GetConfigTypeList(std::vector<String>& aList,
                                             const TSClass_ObjectTypeDefinitions* definitions) const {
  aList.emplace_back();
  int32_t result = 0;
  if (!definitions) return result;
  for (const TSubLayerDescRow& row : kSubLayerListRows) {
    const TSClass_ObjectType* type = definitions->FindObjectType(row.Desc, false);
    if (!type) continue;
    aList.push_back(definitions->ObjectTypeDisplayNameUILocalized(row.Desc) + u" [" + type->Descriptor() + u"]");
    // The newest line is the last one, hence size minus one. There is no break, so a later row
    // with the same scheme wins: with all 13 types present, slcft_dora gives 1 for ABDBHLUG, then
    // 2 for ADIVOVU, and 2 is returned. No row carries slcft_empty, so that type leaves 0.
    if (row.Config == ConfigType()) result = int32_t(aList.size()) - 1;
  }
  return result;
}

// Maps the active type to the area settings of its container. The containers are used without a
// null test, so InitProperties must have run before.
TSClass_SubLayerAreaSettings* TSClass_SubLayers::AreaSettings() const {
  const TSubLayerConfigType t = ConfigType();
  switch (t) {
    case TSubLayerConfigType::slcft_dora: return SubLayersDORA()->SubLayersDORALayers();
    case TSubLayerConfigType::slcft_g1: return SubLayersG1()->SubLayersG1Layers();
    case TSubLayerConfigType::slcft_g3:
    case TSubLayerConfigType::slcft_me: return SubLayersG3()->SubLayersG3Layers();
    case TSubLayerConfigType::slcft_r1: return SubLayersR1()->SubLayersR1Layers();
    // The remaining types are the Z1 family, which shares one set, and slcft_empty and
    // slcft_zorido, which have no area settings and give nullptr.
    default: return IsZ1Scheme(t) ? SubLayersZ1()->SubLayersZ1Layers() : nullptr;
  }
}

// Only DORA and the Z1 family have symbols; the G1, G3, ME, R1 and ZORIDO types and slcft_empty
// give nullptr.
TSClass_SubLayerSymbolSettings* TSClass_SubLayers::SymbolSettings() const {
  const TSubLayerConfigType t = ConfigType();
  if (t == TSubLayerConfigType::slcft_dora) return SubLayersDORA()->SubLayersDORASymbols();
  return IsZ1Scheme(t) ? SubLayersZ1()->SubLayersZ1Symbols() : nullptr;
}

// Reports the active scheme's own switch and is false when the scheme has no areas. DrawSubLayers
// is not consulted, so a caller that needs the overall switch must test it as well.
bool TSClass_SubLayers::DrawAreaComponents() const {
  const TSClass_SubLayerAreaSettings* a = AreaSettings();
  return a && a->DrawLayers();
}

// The 0 returned without area settings cannot be told apart from a stored offset of 0; use
// AreaSettings to see whether the scheme has areas.
int32_t TSClass_SubLayers::AreaXOffset() const {
  const TSClass_SubLayerAreaSettings* a = AreaSettings();
  return a ? a->XOffset() : 0;
}

// Callers must expect nullptr here, for example under slcft_zorido.
TSClass_LayerBorders* TSClass_SubLayers::AreaLayerBorders() const {
  const TSClass_SubLayerAreaSettings* a = AreaSettings();
  return a ? a->LayerBorders() : nullptr;
}

// Like DrawAreaComponents, this leaves DrawSubLayers to the caller.
bool TSClass_SubLayers::DrawSymbolComponents() const {
  const TSClass_SubLayerSymbolSettings* s = SymbolSettings();
  return s && s->DrawSymbols();
}

TSClass_SignOutLine* TSClass_SubLayers::SymbolSignOutLine() const {
  const TSClass_SubLayerSymbolSettings* s = SymbolSettings();
  return s ? s->SymbolSignOutLine() : nullptr;
}

int32_t TSClass_SubLayers::SymbolXOffset() const {
  const TSClass_SubLayerSymbolSettings* s = SymbolSettings();
  return s ? s->XOffset() : 0;
}

// Without symbol settings both widths are 0, not the 40 that new settings start with.
int32_t TSClass_SubLayers::SymbolXWide() const {
  const TSClass_SubLayerSymbolSettings* s = SymbolSettings();
  return s ? s->XWide() : 0;
}

int32_t TSClass_SubLayers::SymbolYWide() const {
  const TSClass_SubLayerSymbolSettings* s = SymbolSettings();
  return s ? s->YWide() : 0;
}

// Collects the nodes in display order: interbedding, symbols, areas. With DrawSubLayers on, G1
// gives its interbedding and then its areas, DORA its symbols and then its areas, and R1 just its
// areas. With it off, only G1 still gives a node.
std::vector<TS_Stavix*> TSClass_SubLayers::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  const TSubLayerConfigType t = ConfigType();
  // The G1 interbedding is drawn whatever DrawSubLayers says, so it is always shown.
  if (t == TSubLayerConfigType::slcft_g1) nodes.push_back(SubLayersG1()->SubLayersG1Interbedding());
  if (!DrawSubLayers()) return nodes;
  // ZORIDO has its own container with neither symbol nor area settings, so the whole container is
  // shown as one node.
  if (t == TSubLayerConfigType::slcft_zorido) {
    nodes.push_back(SubLayersZORIDO());
    return nodes;
  }
  if (TSClass_SubLayerSymbolSettings* s = SymbolSettings()) nodes.push_back(s);
  if (TSClass_SubLayerAreaSettings* a = AreaSettings()) nodes.push_back(a);
  return nodes;
}

// ----------------------------------------------------------------------------- editor tree

namespace {

// Drops null entries and keeps the order of the rest, so the tree code gets real nodes only. The
// list is taken by value, which leaves the caller's copy unchanged.
std::vector<TS_Stavix*> PresentSchemeNodes(std::vector<TS_Stavix*> nodes) {
  std::erase(nodes, nullptr);
  return nodes;
}

}  // namespace

std::vector<TS_Stavix*> TSClass_SubLayerSymbolSettings::TreeViewUI_ChildNodes() const {
  return PresentSchemeNodes(EditorChildNodes());
}

// Hands the filtered child list to the tree, so the nodes match what TreeViewUI_ChildNodes reports
// at that moment.
void TSClass_SubLayerSymbolSettings::TreeViewUI_CreateChildNodes() {
  TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes());
}

std::vector<TS_Stavix*> TSClass_SubLayers::TreeViewUI_ChildNodes() const {
  return PresentSchemeNodes(EditorChildNodes());
}

// The list depends on ConfigType and DrawSubLayers at the time of the call, so nodes created
// earlier do not reflect a later change of either.
void TSClass_SubLayers::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

}  // namespace stavix
