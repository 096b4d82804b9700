/*
 * Keeps three ordered field lists of a query and turns them into SELECT and ORDER BY text. Each
 * list is a collection whose entries hold their values as numbered properties, and the collection
 * methods walk these entries in stored order, so position decides column order and sort priority.
 * File-local helpers give the lists the same rules for comparing names, skipping empty ones,
 * placing separators and matching tables. A caller can first gather the selected names through the
 * AddToSelectList methods and then pass that list to the ORDER BY methods, which leave out sort
 * fields that are not in it.
 */
#include "queries/TS_SQVisuals.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQVisual, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQVisuals, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQOrder, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQOrders, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQResultField, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQResultFields, TS_Stavix)

namespace {

constexpr uint16_t kSQFieldMsgNotDefined = 3469;

bool SQFieldListHas(const TSQFieldNameList& list, StringView name) {
  return std::any_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, name); });
}

// Empty names are dropped, and the first spelling wins: adding "T.A" and then "t.a" leaves only
// "T.A". The order of first appearance is kept, so lists added one after another form a stable
// column order.
void SQFieldListAddOnce(TSQFieldNameList& list, const String& name) {
  if (!name.empty() && !SQFieldListHas(list, name)) list.push_back(name);
}

String SQFieldNameOrUndefined(const String& name) { return name.empty() ? GetMessage(kSQFieldMsgNotDefined) : name; }

// The frame settings the three field lists share: every button, the
// properties and hint messages, no minimum count.
void SQFieldListCollectionInfo(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  options.CollectionClass = &itemClass;
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.PropsMsg = 306;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

// One entry of a sort list.
void SQAppendOrderEntry(String& orderBy, const String& fieldName, bool descending) {
  // The separator depends only on text already being there, so callers can skip entries freely
  // without leaving a stray comma. They must filter out empty names themselves, since nothing here
  // tests for one.
  if (!orderBy.empty()) orderBy += u", ";
  orderBy += fieldName;
  if (descending) orderBy += u" DESC";
}

// Whether some field of a list has the table part.
template <class List, class Item>
bool SQListHasTable(const List& list, Item* (List::*item)(int) const, StringView tableName) {
  // The accessor comes in as a member pointer because each list names its own differently (Visual,
  // Order, ResultField). A field name without a "." has an empty table part, so it matches no real
  // table name.
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(SQFieldTablePart((list.*item)(i)->FieldName()), tableName)) return true;
  return false;
}

}  // namespace

String SQFieldTablePart(StringView fieldName) { return Ext_Str::TextBeforeChar(fieldName, u'.', false); }

// ---------------------------------------------------------------- display fields

void TSClass_SQVisual::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // Ascending has to be set explicitly because the ordinal 0 means "no sort" for a display field.
  // It is set only when InitProperty returns true.
  if (InitProperty<TS_PropertyByte>(3)) SetSortType(TSQ_VisualSort::sqvs_AscSort);
}

String TSClass_SQVisual::GetUserClassName() const {
  return FieldName().empty() ? GetMessage(kSQFieldMsgNotDefined) : FieldName() + ExtendText();
}

int32_t TSClass_SQVisual::GetClassImageIndex() const {
  switch (SortType()) {
    case TSQ_VisualSort::sqvs_AscSort: return 254;
    case TSQ_VisualSort::sqvs_DescSort: return 255;
    // Takes the unsorted kind and also any stored byte outside the enum, since SortType casts
    // without a range check.
    default: return 155;
  }
}

void TSClass_SQVisuals::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQVisual>();
}

String TSClass_SQVisuals::GetUserClassName() const { return GetMessage(1950); }

void TSClass_SQVisuals::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SQFieldListCollectionInfo(options, TSClass_SQVisual::StaticClassInfo());
}

TSClass_SQVisual* TSClass_SQVisuals::AddVisual(const String& fieldName, const String& extendText,
                                               TSQ_VisualSort sortType) {
  // The cast holds because the entry is created from the same class info that is named here. The
  // setters run after creation, so the given sort kind replaces the ascending default from
  // InitProperties.
  auto* v = static_cast<TSClass_SQVisual*>(AddClassToCollection(TSClass_SQVisual::StaticClassInfo()));
  v->SetFieldName(fieldName);
  v->SetExtendText(extendText);
  v->SetSortType(sortType);
  return v;
}

bool TSClass_SQVisuals::HasTable(StringView tableName) const {
  return SQListHasTable(*this, &TSClass_SQVisuals::Visual, tableName);
}

// Unlike AddToSelectList this keeps repeats: the names "T.A", "" and "t.a" give "T.A, t.a" here,
// but only "T.A" there.
String TSClass_SQVisuals::GetFieldList() const {
  String text;
  for (int i = 0; i < Count(); ++i) {
    const String name = Visual(i)->FieldName();
    if (name.empty()) continue;
    if (!text.empty()) text += u", ";
    text += name;
  }
  return text;
}

void TSClass_SQVisuals::AddToSelectList(TSQFieldNameList& list) const {
  for (int i = 0; i < Count(); ++i) SQFieldListAddOnce(list, Visual(i)->FieldName());
}

// Example: T.A ascending, T.B unsorted and T.C descending give "T.A, T.C DESC". Ascending is
// written without a keyword because it is the SQL default.
String TSClass_SQVisuals::GetOrderBy() const {
  String orderBy;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQVisual* v = Visual(i);
    if (v->FieldName().empty() || v->SortType() == TSQ_VisualSort::sqvs_NoSort) continue;
    SQAppendOrderEntry(orderBy, v->FieldName(), v->SortType() == TSQ_VisualSort::sqvs_DescSort);
  }
  return orderBy;
}

String TSClass_SQVisuals::GetOrderBy(const TSQFieldNameList& fieldList) const {
  String orderBy;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQVisual* v = Visual(i);
    // Membership also stands in for the empty-name test, as lists filled by AddToSelectList hold
    // no empty names; a list built otherwise must keep to that. The text written is the field's
    // own spelling, not the one in the list.
    if (!SQFieldListHas(fieldList, v->FieldName()) || v->SortType() == TSQ_VisualSort::sqvs_NoSort) continue;
    SQAppendOrderEntry(orderBy, v->FieldName(), v->SortType() == TSQ_VisualSort::sqvs_DescSort);
  }
  return orderBy;
}

// ---------------------------------------------------------------- sort fields

void TSClass_SQOrder::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // No default is set for the sort kind, because the ordinal 0 already means ascending here,
  // unlike for display fields.
  InitProperty<TS_PropertyByte>(2);
  // Both flags start as true, so a new sort field takes part in either use until one is switched
  // off.
  if (InitProperty<TS_PropertyByte>(3)) SetForObjectQuery(true);
  if (InitProperty<TS_PropertyByte>(4)) SetForLayoutData(true);
}

String TSClass_SQOrder::GetUserClassName() const { return SQFieldNameOrUndefined(FieldName()); }

void TSClass_SQOrders::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQOrder>();
}

String TSClass_SQOrders::GetUserClassName() const { return GetMessage(3584); }

void TSClass_SQOrders::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SQFieldListCollectionInfo(options, TSClass_SQOrder::StaticClassInfo());
}

TSClass_SQOrder* TSClass_SQOrders::AddOrder(const String& fieldName) {
  auto* o = static_cast<TSClass_SQOrder*>(AddClassToCollection(TSClass_SQOrder::StaticClassInfo()));
  o->SetFieldName(fieldName);
  return o;
}

bool TSClass_SQOrders::HasTable(StringView tableName) const {
  return SQListHasTable(*this, &TSClass_SQOrders::Order, tableName);
}

// Example: with T.A for the object query only and T.B descending for both uses, forSOM true gives
// "T.A, T.B DESC" and false gives "T.B DESC".
String TSClass_SQOrders::GetOrderBy(bool forSOM) const {
  String orderBy;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQOrder* o = Order(i);
    if (o->FieldName().empty() || !o->UsedFor(forSOM)) continue;
    SQAppendOrderEntry(orderBy, o->FieldName(), o->SortType() == TSQ_OrderSort::sqvo_DescSort);
  }
  return orderBy;
}

String TSClass_SQOrders::GetOrderBy(bool forSOM, const TSQFieldNameList& fieldList) const {
  String orderBy;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQOrder* o = Order(i);
    if (!SQFieldListHas(fieldList, o->FieldName()) || !o->UsedFor(forSOM)) continue;
    SQAppendOrderEntry(orderBy, o->FieldName(), o->SortType() == TSQ_OrderSort::sqvo_DescSort);
  }
  return orderBy;
}

// Uses the same UsedFor test as GetOrderBy, so for one forSOM value each named field that sorts
// also reaches the SELECT list. Passing different values to the two calls would break that match.
void TSClass_SQOrders::AddToSelectList(bool forSOM, TSQFieldNameList& list) const {
  for (int i = 0; i < Count(); ++i)
    if (Order(i)->UsedFor(forSOM)) SQFieldListAddOnce(list, Order(i)->FieldName());
}

// ---------------------------------------------------------------- result fields

void TSClass_SQResultField::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_SQResultField::GetUserClassName() const { return SQFieldNameOrUndefined(FieldName()); }

void TSClass_SQResultFields::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQResultField>();
}

String TSClass_SQResultFields::GetUserClassName() const {
  return GetMessage(3036) + u" " + GetMessageInParentheses(5830);
}

void TSClass_SQResultFields::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SQFieldListCollectionInfo(options, TSClass_SQResultField::StaticClassInfo());
}

TSClass_SQResultField* TSClass_SQResultFields::AddResultField(const String& fieldName) {
  auto* f = static_cast<TSClass_SQResultField*>(AddClassToCollection(TSClass_SQResultField::StaticClassInfo()));
  f->SetFieldName(fieldName);
  return f;
}

bool TSClass_SQResultFields::HasTable(StringView tableName) const {
  return SQListHasTable(*this, &TSClass_SQResultFields::ResultField, tableName);
}

// Result fields have no sort kind or usage flag, so each named one is added unless an earlier list
// already brought it in.
void TSClass_SQResultFields::AddToSelectList(TSQFieldNameList& list) const {
  for (int i = 0; i < Count(); ++i) SQFieldListAddOnce(list, ResultField(i)->FieldName());
}

// ---------------------------------------------------------------- both sort lists

String GetVisualAndOrderOrderBy(const TSClass_SQVisuals* visuals, const TSClass_SQOrders* orders, bool forSOM,
                                const TSQFieldNameList* fieldList) {
  String a, b;
  // A null fieldList means no filter, while an empty one filters out every field. Display fields
  // come first and so are the leading sort keys; forSOM affects only the sort fields.
  if (visuals) a = fieldList ? visuals->GetOrderBy(*fieldList) : visuals->GetOrderBy();
  if (orders) b = fieldList ? orders->GetOrderBy(forSOM, *fieldList) : orders->GetOrderBy(forSOM);
  // "T.A" and "T.B DESC" become "T.A, T.B DESC". When both parts are empty the result is empty, so
  // the caller must then leave out the ORDER BY keyword.
  if (a.empty()) return b;
  return b.empty() ? a : a + u", " + b;
}

}  // namespace stavix
