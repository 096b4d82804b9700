/*
 * Builds the lists of object methods a GIS layer offers, all drawn from one constant table. A
 * method object stores just its id; name, icon, tag and cursor are looked up in the table on every
 * call. A newly created layer configuration fills its single-object list by walking the table and
 * filtering on the kind of layer found above it, so its parents must be linked before its
 * properties are initialized.
 */
#include "maps/TS_EGISLayerConfig.h"

#include <iterator>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_ObjectMethod, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_SingleObjectMethods, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MultiObjectMethods, TSClass_EGIS_SingleObjectMethods)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerConfig, TS_Stavix)

void AddEGISLayerConfigClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls register the four classes a single time.
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_ObjectMethod::StaticClassInfo(), &TSClass_EGIS_SingleObjectMethods::StaticClassInfo(),
          &TSClass_EGIS_MultiObjectMethods::StaticClassInfo(), &TSClass_EGIS_LayerConfig::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- the method table

namespace {

// Row order matters: FindEGISMethod returns the first match, and PrepareMethodes appends in this
// order. All five rows serve query layers, but just id 2 serves cross-section layers.
constexpr TEGISMethodEntry kMethods[] = {
    {18, 5818, 269, 1095, 3431, true, false},  // portal links
    {1, 2314, 97, 1089, 3432, true, false},    // data management
    {2, 2315, 59, 1090, 3434, true, true},     // edit graphic
    {3, 6210, 98, 1091, 3433, true, false},    // measurement data
    {8, 2843, 157, 1127, 3438, true, false},   // document management
};

}  // namespace

const TEGISMethodEntry* EGISMethodTable(size_t& count) {
  // The returned pointer refers to constant static storage, so callers must not free it and need
  // the count to know where it ends.
  count = std::size(kMethods);
  return kMethods;
}

const TEGISMethodEntry* FindEGISMethod(uint8_t MethodID) {
  for (const TEGISMethodEntry& e : kMethods)
    if (e.MethodID == MethodID) return &e;
  return nullptr;
}

// ----------------------------------------------------------------------------- one method

void TSClass_EGIS_ObjectMethod::InitProperties() {
  inherited::InitProperties();
  // The default 18 is the id of the first table row, so a new method resolves to a name and an
  // icon at once.
  if (InitProperty<TS_PropertyByte>(1)) SetPVByte(1, 18);
}

void TSClass_EGIS_ObjectMethod::InitHelpClassID() { SetHelpClassID(7826); }

String TSClass_EGIS_ObjectMethod::GetUserClassName() const {
  const TEGISMethodEntry* e = FindEGISMethod(MethodID());
  return e ? GetMessage(e->Message) : String();
}

int32_t TSClass_EGIS_ObjectMethod::SmallMethodIcon() const {
  const TEGISMethodEntry* e = FindEGISMethod(MethodID());
  return e ? e->SmallMethodIcon : -1;
}

int32_t TSClass_EGIS_ObjectMethod::Tag() const {
  const TEGISMethodEntry* e = FindEGISMethod(MethodID());
  return e ? e->Tag : -1;
}

int32_t TSClass_EGIS_ObjectMethod::CursorID() const {
  const TEGISMethodEntry* e = FindEGISMethod(MethodID());
  return e ? e->CursorID : -1;
}

// ----------------------------------------------------------------------------- method lists

void TSClass_EGIS_SingleObjectMethods::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_ObjectMethod>();
}

void TSClass_EGIS_SingleObjectMethods::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_EGIS_ObjectMethod::StaticClassInfo();
  options.MinItemCount = 0;
}

String TSClass_EGIS_SingleObjectMethods::GetUserClassName() const { return GetMessage(2472); }

TSClass_EGIS_ObjectMethod* TSClass_EGIS_SingleObjectMethods::Method(int index) const {
  // An index out of range and an item of another class both give null.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_ObjectMethod>() : nullptr;
}

TSClass_EGIS_ObjectMethod* TSClass_EGIS_SingleObjectMethods::AddMethod(uint8_t MethodID) {
  // The cast relies on the collection creating an object of exactly the class handed to it.
  auto* m = static_cast<TSClass_EGIS_ObjectMethod*>(AddClassToCollection(TSClass_EGIS_ObjectMethod::StaticClassInfo()));
  m->SetMethodID(MethodID);
  return m;
}

void TSClass_EGIS_SingleObjectMethods::PrepareMethodes() {
  const bool queryLayer = HasAsParent(TSClass_EGIS_LayerConfig::kQueryLayerClassId);
  // The query layer takes precedence: with both kinds among the parents, the query-layer rule
  // alone applies. Below a cross-section layer the loop adds one method, id 2; with neither kind
  // above, it adds all five.
  const bool crossSectionLayer = !queryLayer && HasAsParent(TSClass_EGIS_LayerConfig::kCrossSectionLayerClassId);
  for (const TEGISMethodEntry& e : kMethods) {
    if (queryLayer && !e.ForQueryLayers) continue;
    if (crossSectionLayer && !e.ForCrossSectionLayers) continue;
    AddMethod(e.MethodID);
  }
}

// ----------------------------------------------------------------------------- the layer configuration

void TSClass_EGIS_LayerConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The result is kept until both lists exist and then decides whether to fill the first. The
  // multi-object list gets no methods here.
  const bool newMethods = InitStavixClass<TSClass_EGIS_SingleObjectMethods>(2, 1);
  InitStavixClass<TSClass_EGIS_MultiObjectMethods>(3, 0);
  if (newMethods)
    if (TSClass_EGIS_SingleObjectMethods* methods = SingleObjectMethods()) methods->PrepareMethodes();
}

String TSClass_EGIS_LayerConfig::GetUserClassName() const { return GetMessage(3167); }

TSClass_EGIS_SingleObjectMethods* TSClass_EGIS_LayerConfig::SingleObjectMethods() const {
  return GetChild<TSClass_EGIS_SingleObjectMethods>(2);
}

TSClass_EGIS_MultiObjectMethods* TSClass_EGIS_LayerConfig::MultiObjectMethods() const {
  return GetChild<TSClass_EGIS_MultiObjectMethods>(3);
}

}  // namespace stavix
