/*
 * Maintains the layer list of a graphic document and three lookup tables indexed by layer number.
 * Lookups by number or name scan the list from the front and skip null entries, so the first match
 * wins when a number or name occurs twice. SetDefaults and AddNewLayer both finish with SortLayers
 * and then CreateVisTab. The tables hold copies of the layers' flags, so a changed flag shows up
 * there after CreateVisTab has run again.
 */
#include "graphics/TS_Layers.h"

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Layers, TS_Stavix)

namespace {
constexpr uint16_t kLayersMsgFirstLayerName = 1079;      // "Layer 1"
constexpr uint16_t kLayersMsgNoFreeNumber = 60970;  // all 255 layer numbers in use
constexpr int32_t kLayersMaxNumber = 255;
}  // namespace

void TSClass_Layers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Layer>();
}

void TSClass_Layers::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // These are the values for a number without a layer: not visible, yet not barred from screen or
  // printer.
  LayerVisTab.fill(false);
  LayerScreenTab.fill(true);
  LayerPrinterTab.fill(true);
  ChgLayer = 0;
}

void TSClass_Layers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Layer::StaticClassInfo();
}

void TSClass_Layers::SetDefaults() {
  inherited::SetDefaults();
  bool empty = true;
  // Null entries count as empty; the scan stops at the first real layer.
  for (int i = 0; i < Count() && empty; ++i) empty = Layer(i) == nullptr;
  if (empty) {
    auto* layer = static_cast<TSClass_Layer*>(AddClassToCollection(TSClass_Layer::StaticClassInfo()));
    layer->SetNumber(1);
    layer->SetName(GetMessage(kLayersMsgFirstLayerName));
  }
  // Sorting comes first because CreateVisTab takes the first layer of a duplicated number, which
  // depends on list order.
  SortLayers();
  CreateVisTab();
}

void TSClass_Layers::SortLayers() { SortUp(false); }

int TSClass_Layers::IdxByNumber(int32_t LayerNumber) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_Layer* l = Layer(i);
    if (l && l->Number() == LayerNumber) return i;
  }
  return -1;
}

TSClass_Layer* TSClass_Layers::ByNumber(int32_t LayerNumber) const {
  const int i = IdxByNumber(LayerNumber);
  return i >= 0 ? Layer(i) : nullptr;
}

// An empty result can mean a missing layer as well as a layer without a name.
String TSClass_Layers::NameByNumber(int32_t LayerNumber) const {
  const TSClass_Layer* l = ByNumber(LayerNumber);
  return l ? l->Name() : String();
}

// LayerNumber keeps its old value when the name is not found.
bool TSClass_Layers::NumberByName(StringView AName, int32_t& LayerNumber) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_Layer* l = Layer(i);
    if (l && SameText(l->Name(), AName)) {
      LayerNumber = l->Number();
      return true;
    }
  }
  return false;
}

int32_t TSClass_Layers::NumberByName(StringView AName) const {
  int32_t n = -1;
  return NumberByName(AName, n) ? n : -1;
}

TSClass_Layer* TSClass_Layers::FindLayer(StringView AName) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_Layer* l = Layer(i);
    if (l && SameText(l->Name(), AName)) return l;
  }
  return nullptr;
}

int32_t TSClass_Layers::GetFirstFree() const {
  // Indexed directly by layer number, so numbers must lie in 0..255. With 1, 2 and 4 taken the
  // result is 3.
  std::array<bool, 256> used{};
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_Layer* l = Layer(i)) used[l->Number()] = true;
  for (int32_t n = 1; n <= kLayersMaxNumber; ++n)
    if (!used[size_t(n)]) return n;
  return 0;
}

void TSClass_Layers::CreateVisTab() {
  // Clearing first drops the entries of numbers whose layer has gone.
  LayerVisTab.fill(false);
  LayerScreenTab.fill(true);
  LayerPrinterTab.fill(true);
  for (int32_t n = 1; n <= kLayersMaxNumber; ++n) {
    const TSClass_Layer* l = ByNumber(n);
    if (!l) continue;
    LayerVisTab[size_t(n)] = l->Visible();
    LayerScreenTab[size_t(n)] = !l->NoScreen();
    LayerPrinterTab[size_t(n)] = !l->NoPrinter();
  }
}

TSClass_Layer* TSClass_Layers::AddNewLayer(const String& AName) {
  // Fetched before the list grows, so a refusal leaves the list untouched.
  const int32_t number = GetFirstFree();
  // A layer numbered 0 would never be drawn: refuse instead of adding it.
  if (number == 0) throw EStavixError::CreateRes(kLayersMsgNoFreeNumber);
  auto* layer = static_cast<TSClass_Layer*>(AddClassToCollection(TSClass_Layer::StaticClassInfo()));
  layer->SetNumber(uint8_t(number));
  layer->SetName(AName);
  SortLayers();
  CreateVisTab();
  return layer;
}

// Matching ignores letter case, so asking for "PLAN" returns an existing "Plan"; otherwise the
// error of AddNewLayer can surface here.
TSClass_Layer* TSClass_Layers::LayerNeeded(const String& AName) {
  if (TSClass_Layer* l = FindLayer(AName)) return l;
  return AddNewLayer(AName);
}

bool TSClass_Layers::IsSpecialLayer(int32_t LayerNumber, int32_t Option) const {
  const TSClass_Layer* l = ByNumber(LayerNumber);
  return l && l->GetOption(Option);
}

bool TSClass_Layers::IsSectionObjectLayer(int32_t LayerNumber) const {
  return IsSpecialLayer(LayerNumber, lo_SectionObjectLayer);
}

bool TSClass_Layers::IsSitePlanLayer(int32_t LayerNumber) const {
  return IsSpecialLayer(LayerNumber, lo_SitePlanLayer);
}

bool TSClass_Layers::IsEmbeddedLayoutLayer(int32_t LayerNumber) const {
  return IsSpecialLayer(LayerNumber, lo_EmbeddedLayoutLayer);
}

int32_t TSClass_Layers::CountQVCLayers() const {
  int32_t n = 0;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_Layer* l = Layer(i); l && l->QuickSetting()) ++n;
  return n;
}

}  // namespace stavix
