/*
 * Defines the property layout, display names, id assignment and validation of the objects that
 * describe what a layer query runs. The items lie in typed collections, and the collections are
 * children 1 to 5 of one execute object. An item learns its surroundings through its parent: an
 * operation derives its kind from the collection it lies in, and a generalisation reaches the
 * calculations through the execute object. References between items are plain ids, so nothing
 * keeps them intact except the lookups in ClassIsValid and the veto on deleting a generalisation.
 * ClassIsValid stops at the first broken rule and reports it through SVQ_InvalidWith.
 */
#include "queries/TS_SVQ_Execute.h"

#include <mutex>
#include <set>

#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_QueryParts.h"

namespace stavix {

// Each class named here has a matching STAVIX_CLASS line in the header with the same base class.
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Operation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Calculation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Geothermic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Classifications, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Generalisations, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_ProfileTypes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Calculations, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Geothermics, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Execute, TS_Stavix)

namespace {

// The geothermic item creates its child 7 from this number through RequireStavixClass, so the
// class is not named as a type here.
constexpr uint16_t kClassIdInputProperties = 865;

// The smallest positive id that no item of the owning collection uses.
void AssignFirstFreeID(TS_Stavix& item) {
  // An item without a parent has no siblings to compare with and keeps the id it has. The argument
  // 1 is the property index of the id, which operation, calculation and geothermic share; the
  // result is narrowed to the 16 bits that the property holds.
  if (item.ParentStavix) item.SetPVWord16(1, uint16_t(item.ParentStavix->NeedUniqueCollectionItemID(1)));
}

// "name [id]" per item of a collection with id 1 and name 2.
void AppendExecuteItemList(const TS_Stavix& collection, std::vector<String>& list) {
  // Entries already in the list stay, and empty slots are skipped, so a position in the list need
  // not be an index into the collection.
  for (int i = 0; i < collection.Count(); ++i)
    if (const TS_Stavix* item = collection.ObjectAt(i))
      list.push_back(SVQ_ItemName(*item) + u" [" + IntToStr(SVQ_ItemID(*item)) + u"]");
}

template <class T>
T* FindExecuteItem(const TS_Stavix& collection, uint16_t id) {
  // Callers must expect null, which is the answer when no item has the id.
  TS_Stavix* item = SVQ_FindItemByID(&collection, id);
  return item ? item->As<T>() : nullptr;
}

// Every id of the list names an item of the collection (none: every id fails).
bool AllIDsExist(const TSClass_IDList& ids, const TS_Stavix* collection) {
  // An empty list passes, which is why ClassIsValid rejects a list without ids before it calls
  // this.
  for (int i = 0; i < ids.Count(); ++i)
    if (!SVQ_FindItemByID(collection, ids.GetID(i))) return false;
  return true;
}

// No layer classification belongs to two of the listed packets; otherwise
// the name of the packet where the repetition was found.
bool PacketsShareNoLayers(const TSClass_IDList& ids, const TS_Stavix* packets, String& paketName) {
  // Cleared first, so the name is empty whenever the result is true.
  paketName.clear();
  // Collects the layer ids of all packets visited so far. With packet 1 holding 4 and 7 and packet
  // 2 holding 7 and 9, the second 7 cannot be inserted and packet 2 is named. An id repeated
  // within one packet, or a packet listed twice, ends the same way.
  std::set<uint32_t> seen;
  for (int i = 0; i < ids.Count(); ++i) {
    const TS_Stavix* packet = SVQ_FindItemByID(packets, ids.GetID(i));
    // An id without a packet contributes no layers. The single id 0 skips the existence test, so
    // it reaches this point and passes when no packet has the id 0.
    if (!packet) continue;
    const auto* layerList = packet->GetChild<TSClass_IDList>(3);
    if (!layerList) continue;
    for (int k = 0; k < layerList->Count(); ++k)
      if (!seen.insert(layerList->GetID(k)).second) {
        paketName = SVQ_ItemName(*packet);
        return false;
      }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- operation

void TSClass_SVQ_Operation::InitProperties() {
  inherited::InitProperties();
  // The indices must agree with those in the header's accessors. Id at 1 and name at 2 are also
  // what the shared helpers for numbering and listing rely on.
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_IDList>(3);
}

String TSClass_SVQ_Operation::GetUserClassName() const { return OperationName().empty() ? GetMessage(3321) : OperationName(); }

void TSClass_SVQ_Operation::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // The free id depends on the siblings, so it can be chosen only once the operation has its
  // parent.
  AssignFirstFreeID(*this);
}

TSVQ_Operation TSClass_SVQ_Operation::OperationType() const {
  // The kind is not stored. The same ids therefore mean packets, sequences or layers depending on
  // the parent, and ClassIsValid looks them up in a different definition list for each.
  if (ParentStavix && ParentStavix->Is<TSClass_SVQ_Generalisations>()) return TSVQ_Operation::slqo_general;
  if (ParentStavix && ParentStavix->Is<TSClass_SVQ_ProfileTypes>()) return TSVQ_Operation::slqo_abfolge;
  return TSVQ_Operation::slqo_class;
}

// The 0 has this meaning only when it stands alone: for the ids 0 and 5 the result is false, and
// the 0 is then looked up like an ordinary id.
bool TSClass_SVQ_Operation::OperationID0() const { return IDs()->Count() == 1 && IDs()->GetID(0) == 0; }

bool TSClass_SVQ_Operation::ClassIsValid(TTS_ValidInfo& info) const {
  if (OperationName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  const TSVQ_Operation kind = OperationType();
  // This has to come before the lookups, because an empty list would pass them. The kind affects
  // only the wording of the message.
  if (IDs()->Count() == 0) {
    const uint16_t message = kind == TSVQ_Operation::slqo_general   ? 4474
                             : kind == TSVQ_Operation::slqo_abfolge ? 4510
                                                                     : 4397;
    return SVQ_InvalidWith(info, *this, GetMessage(message));
  }
  const TS_Stavix* query = SVQ_OwningQuery(*this);
  // Outside a query there are no definitions to look the ids up in, so a name and one id are
  // enough.
  if (!query) return true;
  const bool checkIDs = !OperationID0();
  switch (kind) {
    case TSVQ_Operation::slqo_class:
      if (checkIDs && !AllIDsExist(*IDs(), SVQ_DefinitionItems(*query, TSVQ_DefinitionList::Layers)))
        return SVQ_InvalidWith(info, *this, GetMessage(4395));
      break;
    case TSVQ_Operation::slqo_general: {
      const TS_Stavix* packets = SVQ_DefinitionItems(*query, TSVQ_DefinitionList::Pakete);
      // Existence is tested before overlap, because the overlap test silently passes over ids it
      // cannot find.
      if (checkIDs && !AllIDsExist(*IDs(), packets)) return SVQ_InvalidWith(info, *this, GetMessage(4475));
      String paketName;
      if (!PacketsShareNoLayers(*IDs(), packets, paketName))
        return SVQ_InvalidWith(info, *this, GetMessageFmt(4495, {paketName}));
      break;
    }
    case TSVQ_Operation::slqo_abfolge:
      if (checkIDs && !AllIDsExist(*IDs(), SVQ_DefinitionItems(*query, TSVQ_DefinitionList::Folgen)))
        return SVQ_InvalidWith(info, *this, GetMessage(4518));
      break;
    default:
      break;
  }
  return true;
}

// ---------------------------------------------------------------- calculation

void TSClass_SVQ_Calculation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetCalculationBasis(TSVQ_CalcBasis::qlc_layer);
  // Neither this id nor the next one is given a value here; ClassIsValid reads 0 in them as not
  // chosen.
  InitProperty<TS_PropertyWord16>(4);
  InitProperty<TS_PropertyWord16>(5);
  InitProperty<TS_PropertyString>(6);
  // Validation looks at this list only when the basis is qlc_MultiClassification.
  InitStavixClass<TSClass_IDList>(7);
}

String TSClass_SVQ_Calculation::GetUserClassName() const { return CalculationName().empty() ? GetMessage(3469) : CalculationName(); }

void TSClass_SVQ_Calculation::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  AssignFirstFreeID(*this);
}

bool TSClass_SVQ_Calculation::ClassIsValid(TTS_ValidInfo& info) const {
  if (CalculationName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  const TSVQ_CalcBasis basis = CalculationBasis();
  // A calculation over packets needs both ids. With GeneralID 3 and BasisID 0 it passes this test
  // and then fails below with 4540.
  if (basis == TSVQ_CalcBasis::qlc_paket && GeneralID() == 0) return SVQ_InvalidWith(info, *this, GetMessage(4565));
  if (basis == TSVQ_CalcBasis::qlc_MultiClassification) {
    if (MultiClassification()->Count() == 0) return SVQ_InvalidWith(info, *this, GetMessage(8383));
    // Returns before the tests of BasisID and Expression, so both may be unset for this basis.
    return true;
  }
  // Only a missing id is noticed; whether an item with this id exists is not looked up.
  if (BasisID() == 0) return SVQ_InvalidWith(info, *this, GetMessage(basis == TSVQ_CalcBasis::qlc_layer ? 4564 : 4540));
  if (Expression().empty()) return SVQ_InvalidWith(info, *this, GetMessage(4541));
  return true;
}

// ---------------------------------------------------------------- geothermic

void TSClass_SVQ_Geothermic::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetGeothermicBasis(TSVQ_CalcBasis::qlc_layer);
  InitProperty<TS_PropertyWord16>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  // Created from a class id instead of a type, so InputProperties() can return only the base
  // class.
  InitStavixClass(RequireStavixClass(kClassIdInputProperties), 7, 1);
  InitStavixClass<TSClass_RangeLegendItems>(8, 2);
  // The third formula has index 9, apart from the other two at 5 and 6, because 7 and 8 are taken
  // by children.
  InitProperty<TS_PropertyString>(9);
}

String TSClass_SVQ_Geothermic::GetUserClassName() const {
  if (GeothermicName().empty()) return GetMessage(3469);
  return GeothermicName() + u" [" + IntToStr(GeothermicID()) + u"]";
}

void TSClass_SVQ_Geothermic::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  AssignFirstFreeID(*this);
}

bool TSClass_SVQ_Geothermic::ClassIsValid(TTS_ValidInfo& info) const {
  if (GeothermicName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  if (BasisID() == 0) return SVQ_InvalidWith(info, *this, GetMessage(2257));
  // All three formulas are required, and they share one message, so the report does not say which
  // of them is empty.
  if (ExpressionWithoutWater().empty() || ExpressionWithWater().empty() || ExpressionUnknownWater().empty())
    return SVQ_InvalidWith(info, *this, GetMessage(2260));
  return true;
}

// ---------------------------------------------------------------- collections

#define SVQ_OPERATION_COLLECTION(Cls, Message)                                                         \
  void Cls::InitProperties() {                                                                          \
    inherited::InitProperties();                                                                        \
    LoadClassCollection<TSClass_SVQ_Operation>();                                                       \
  }                                                                                                     \
  String Cls::GetUserClassName() const { return GetMessage(Message); }                                  \
  void Cls::GetCollectionClassInfo(TCollectionOptions& options) const {                                 \
    inherited::GetCollectionClassInfo(options);                                                         \
    options.CollectionClass = &TSClass_SVQ_Operation::StaticClassInfo();                                \
  }                                                                                                     \
  TSClass_SVQ_Operation* Cls::AddOperation(const String& name) {                                        \
    auto* op =                                                                                          \
        static_cast<TSClass_SVQ_Operation*>(AddClassToCollection(TSClass_SVQ_Operation::StaticClassInfo())); \
    op->SetOperationName(name);                                                                         \
    return op;                                                                                          \
  }                                                                                                     \
  TSClass_SVQ_Operation* Cls::FindOperation(uint16_t id) const {                                        \
    return FindExecuteItem<TSClass_SVQ_Operation>(*this, id);                                           \
  }                                                                                                     \
  void Cls::GetOperationList(std::vector<String>& list) const { AppendExecuteItemList(*this, list); }

// The three collections have identical code apart from the message that names them. They are
// separate types so that OperationType can tell the kind from the parent. The item class given in
// GetCollectionClassInfo must stay TSClass_SVQ_Operation, since Operation(i) and AddOperation cast
// to it without a check.
SVQ_OPERATION_COLLECTION(TSClass_SVQ_Classifications, 4392)
SVQ_OPERATION_COLLECTION(TSClass_SVQ_Generalisations, 4522)
SVQ_OPERATION_COLLECTION(TSClass_SVQ_ProfileTypes, 4550)

#undef SVQ_OPERATION_COLLECTION

bool TSClass_SVQ_Generalisations::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  // The calculations are a sibling collection, reachable only through the execute object. If the
  // item is not an operation or the parent is not an execute object, nothing can be checked and
  // the deletion is allowed.
  const auto* op = item ? item->As<TSClass_SVQ_Operation>() : nullptr;
  const auto* execute = ParentStavix ? ParentStavix->As<TSClass_SVQ_Execute>() : nullptr;
  if (op && execute && execute->Calculations() && execute->Calculations()->UsesGeneralID(op->OperationID())) {
    // The user is told here because the caller receives no more than a refusal. Generalisation 3
    // is kept, for example, while a calculation over packets has GeneralID 3.
    MessageDlgRes(4566, 1086, TMsgDlgType::mtWarning);
    return false;
  }
  return true;
}

void TSClass_SVQ_Calculations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SVQ_Calculation>();
}

String TSClass_SVQ_Calculations::GetUserClassName() const { return GetMessage(4523); }

void TSClass_SVQ_Calculations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Calculation(i) and AddCalculation cast to this class without a check, so the three must change
  // together.
  options.CollectionClass = &TSClass_SVQ_Calculation::StaticClassInfo();
}

TSClass_SVQ_Calculation* TSClass_SVQ_Calculations::AddCalculation(const String& name) {
  auto* c =
      static_cast<TSClass_SVQ_Calculation*>(AddClassToCollection(TSClass_SVQ_Calculation::StaticClassInfo()));
  // The name is set after the item has joined the collection, so code that runs during the
  // insertion cannot rely on it.
  c->SetCalculationName(name);
  return c;
}

TSClass_SVQ_Calculation* TSClass_SVQ_Calculations::FindCalculation(uint16_t id) const {
  return FindExecuteItem<TSClass_SVQ_Calculation>(*this, id);
}

void TSClass_SVQ_Calculations::GetOperationList(std::vector<String>& list,
                                                TSVQ_CalculationBasis calculationBasis) const {
  for (int i = 0; i < Count(); ++i) {
    const auto* c = ObjectAt(i) ? ObjectAt(i)->As<TSClass_SVQ_Calculation>() : nullptr;
    if (!c) continue;
    // With one layer calculation A and one multi-classification calculation B, qlcb_normal lists
    // A, qlcb_MultiClassifications lists B, and another filter value lists both.
    const bool multi = c->CalculationBasis() == TSVQ_CalcBasis::qlc_MultiClassification;
    if (calculationBasis == TSVQ_CalculationBasis::qlcb_normal && multi) continue;
    if (calculationBasis == TSVQ_CalculationBasis::qlcb_MultiClassifications && !multi) continue;
    list.push_back(c->CalculationName() + u" [" + IntToStr(c->CalculationID()) + u"]");
  }
}

bool TSClass_SVQ_Calculations::UsesGeneralID(uint16_t generalID) const {
  for (int i = 0; i < Count(); ++i) {
    const auto* c = ObjectAt(i) ? ObjectAt(i)->As<TSClass_SVQ_Calculation>() : nullptr;
    // GeneralID counts only together with the packet basis. A calculation whose basis is qlc_layer
    // may still hold the value 3 there, and that does not block the deletion of generalisation 3.
    if (c && c->CalculationBasis() == TSVQ_CalcBasis::qlc_paket && c->GeneralID() == generalID) return true;
  }
  return false;
}

void TSClass_SVQ_Geothermics::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SVQ_Geothermic>();
}

String TSClass_SVQ_Geothermics::GetUserClassName() const { return GetMessage(2153); }

void TSClass_SVQ_Geothermics::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Must stay the class that Geothermic(i) and AddGeothermic cast to.
  options.CollectionClass = &TSClass_SVQ_Geothermic::StaticClassInfo();
}

TSClass_SVQ_Geothermic* TSClass_SVQ_Geothermics::AddGeothermic(const String& name) {
  auto* g = static_cast<TSClass_SVQ_Geothermic*>(AddClassToCollection(TSClass_SVQ_Geothermic::StaticClassInfo()));
  g->SetGeothermicName(name);
  return g;
}

TSClass_SVQ_Geothermic* TSClass_SVQ_Geothermics::FindGeothermic(uint16_t id) const {
  return FindExecuteItem<TSClass_SVQ_Geothermic>(*this, id);
}

void TSClass_SVQ_Geothermics::GetOperationList(std::vector<String>& list) const {
  AppendExecuteItemList(*this, list);
}

// ---------------------------------------------------------------- execute part

void TSClass_SVQ_Execute::InitProperties() {
  inherited::InitProperties();
  // The first number is the child index that the header's accessors pass to GetChild, so both
  // places must change together.
  InitStavixClass<TSClass_SVQ_Classifications>(1, 1);
  InitStavixClass<TSClass_SVQ_Generalisations>(2, 2);
  InitStavixClass<TSClass_SVQ_ProfileTypes>(3, 3);
  InitStavixClass<TSClass_SVQ_Calculations>(4, 4);
  InitStavixClass<TSClass_SVQ_Geothermics>(5, 5);
}

String TSClass_SVQ_Execute::GetUserClassName() const { return GetMessage(4468); }

void AddLayerQueryExecuteClasses() {
  // Concurrent first calls wait until one of them has registered everything, and later calls do
  // nothing. If a registration throws, the flag stays unset and the next call starts again from
  // the first class.
  static std::once_flag once;
  std::call_once(once, [] {
    // The range legend classes are registered here too, because each geothermic item creates a
    // legend as its child 8.
    AddImplementedClass(TSClass_RangeLegendItem::StaticClassInfo());
    AddImplementedClass(TSClass_RangeLegendItems::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Operation::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Calculation::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Geothermic::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Classifications::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Generalisations::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_ProfileTypes::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Calculations::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Geothermics::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Execute::StaticClassInfo());
  });
}

}  // namespace stavix
