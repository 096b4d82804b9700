/*
 * Builds and searches the property tree behind saved grid views: a user view holds a collection of
 * views, and a view holds its columns, one current filter and a collection of further filters.
 * InitProperties of each class creates the numbered properties that the accessors of the header
 * read and write, so a number has to mean the same in both places. Callers normally enter through
 * the ViewNeeded methods, which look a view up with FindView and add it when it is missing. The
 * view with an empty name is the automatic one, and the lookup, the display name and the view list
 * depend on that rule. AddStavixCxUserViewClasses passes the classes to the class registry.
 */
#include "service/TS_StavixCxUserView.h"

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "service/ServiceCollections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxColumn, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxColumns, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxFilter, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxFilters, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxView, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxViews, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixCxUserView, TS_Stavix)

// ----------------------------------------------------------------- columns

void TSClass_StavixCxColumn::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
  // The default is set only when InitProperty returns true, which is the case for a new object; a
  // stored value is not overwritten.
  if (InitProperty<TS_PropertyByte>(3)) SetVisible(true);
  // Width, group index and sort index start at -1, so that a stored 0 can be told from "not set".
  if (InitProperty<TS_PropertyInt32>(4)) SetWidth(-1);
  if (InitProperty<TS_PropertyInt32>(5)) SetGroupIndex(-1);
  InitProperty<TS_PropertyByte>(6);
  if (InitProperty<TS_PropertyInt32>(7)) SetSortIndex(-1);
  InitProperty<TS_PropertyByte>(8);
}

// A stored number outside the enum reads as scx_soNone: 2 gives scx_soDescending, 3 or -1 gives no
// sorting. Callers therefore can switch over the result without a case for foreign values.
TStavixCxSortOrder TSClass_StavixCxColumn::SortOrder() const {
  const int64_t v = GetPropertyValueEnum(6).AsInt64();
  return v >= scx_soNone && v <= scx_soDescending ? TStavixCxSortOrder(v) : scx_soNone;
}

// Same range check as SortOrder, with scx_skAverage as the upper end: a stored 5 is kept, a stored
// 6 reads as scx_skNone.
TStavixCxSummaryKind TSClass_StavixCxColumn::FooterSummaryKind() const {
  const int64_t v = GetPropertyValueEnum(8).AsInt64();
  return v >= scx_skNone && v <= scx_skAverage ? TStavixCxSummaryKind(v) : scx_skNone;
}

void TSClass_StavixCxColumns::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixCxColumn>();
}

void TSClass_StavixCxColumns::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ServiceAllButtonsCollection(options, TSClass_StavixCxColumn::StaticClassInfo());
}

void TSClass_StavixCxColumns::SetDefaults() {
  inherited::SetDefaults();
  // The key is GetSortValue of the column, which is its ColIndex. The inherited defaults are
  // applied first, so the sort is the last step.
  SortUp(false);
}

// An item of another class gives nullptr instead of a wrong cast, so loops over the index must
// test the result.
TSClass_StavixCxColumn* TSClass_StavixCxColumns::Column(int i) const {
  TS_Stavix* o = ObjectAt(i);
  return o && o->Is<TSClass_StavixCxColumn>() ? static_cast<TSClass_StavixCxColumn*>(o) : nullptr;
}

// Does not look for an existing column of that field; two calls with the same name add two
// columns. The new column keeps the defaults of InitProperties, and its ColIndex is left for the
// caller to set.
TSClass_StavixCxColumn* TSClass_StavixCxColumns::AddColumn(const String& fieldName) {
  auto* c = static_cast<TSClass_StavixCxColumn*>(AddClassToCollection(TSClass_StavixCxColumn::StaticClassInfo()));
  c->SetFieldName(fieldName);
  return c;
}

// ----------------------------------------------------------------- filters

void TSClass_StavixCxFilter::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_StavixCxFilters::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixCxFilter>();
}

void TSClass_StavixCxFilters::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ServiceAllButtonsCollection(options, TSClass_StavixCxFilter::StaticClassInfo());
}

TSClass_StavixCxFilter* TSClass_StavixCxFilters::Filter(int i) const {
  TS_Stavix* o = ObjectAt(i);
  return o && o->Is<TSClass_StavixCxFilter>() ? static_cast<TSClass_StavixCxFilter*>(o) : nullptr;
}

// Appends without comparing with the filters already there and without a limit on their number;
// both are up to the caller.
TSClass_StavixCxFilter* TSClass_StavixCxFilters::AddFilter(const String& hex, const String& text) {
  auto* f = static_cast<TSClass_StavixCxFilter*>(AddClassToCollection(TSClass_StavixCxFilter::StaticClassInfo()));
  f->SetFilterHex(hex);
  f->SetFilterText(text);
  return f;
}

// ----------------------------------------------------------------- views

void TSClass_StavixCxView::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StavixCxColumns>(2);
  // Property 3 is a single filter, property 5 a collection of the same class; a filter in one is a
  // separate object from those in the other.
  InitStavixClass<TSClass_StavixCxFilter>(3);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_StavixCxFilters>(5);
  // The four flags: footer, group-by box, short names and field units in the header.
  for (uint8_t id = 6; id <= 9; ++id) InitProperty<TS_PropertyByte>(id);
}

// The automatic view has no name that a list could show, so message 8808 in angle brackets stands
// in for it. The text is for display; FindView searches the stored name.
String TSClass_StavixCxView::GUIViewName() const {
  return IsAutoSaveUserView() ? GetMessageInAngles(8808) : ViewName();
}

// The captions offer the other choice.
String TSClass_StavixCxView::HeaderNamesMenuCaption() const {
  return GetMessageCapitalized(ShortNamesInHeader() ? 6301 : 6312);
}

String TSClass_StavixCxView::HeaderUnitsMenuCaption() const {
  return GetMessageCapitalized(FieldUnitsInHeader() ? 5291 : 5290);
}

// The name and the two options are copied out first because ResetProperties clears them along with
// the rest. Without writing the name back, a named view would turn into a second automatic view,
// since an empty name is what marks that one.
void TSClass_StavixCxView::Reset() {
  const String name = ViewName();
  const bool shortNames = ShortNamesInHeader();
  const bool units = FieldUnitsInHeader();
  ResetProperties();
  SetViewName(name);
  SetShortNamesInHeader(shortNames);
  SetFieldUnitsInHeader(units);
}

void TSClass_StavixCxViews::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixCxView>();
}

void TSClass_StavixCxViews::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ServiceAllButtonsCollection(options, TSClass_StavixCxView::StaticClassInfo());
}

TSClass_StavixCxView* TSClass_StavixCxViews::View(int i) const {
  TS_Stavix* o = ObjectAt(i);
  return o && o->Is<TSClass_StavixCxView>() ? static_cast<TSClass_StavixCxView*>(o) : nullptr;
}

// Replaces the content of the list. The pointers belong to this collection and must not be used
// after their view was deleted. With the views "" and "Depth" and the flag off, the result is just
// "Depth".
void TSClass_StavixCxViews::GetViewNames(std::vector<std::pair<String, TS_Stavix*>>& list,
                                         bool includeAutomatic) const {
  list.clear();
  for (int i = 0; i < Count(); ++i) {
    TSClass_StavixCxView* v = View(i);
    if (!v) continue;
    if (v->IsAutoSaveUserView() && !includeAutomatic) continue;
    list.emplace_back(v->GUIViewName(), v);
  }
}

// ----------------------------------------------------------------- user view

void TSClass_StavixCxUserView::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StavixCxViews>(2);
  InitProperty<TS_PropertyString>(3);
}

// Compares property 1, the view name, without regard to case, so "depth" finds "Depth". An empty
// name looks for the automatic view, which DefaultViewNeeded relies on. The result is nullptr when
// nothing matches.
TSClass_StavixCxView* TSClass_StavixCxUserView::FindView(StringView viewName) const {
  TSClass_StavixCxViews* views = Views();
  if (!views) return nullptr;
  TS_Stavix* v = views->CollectionClassItemByStringValue(1, viewName, TStringSearchType::stst_IgnoreCase);
  return v && v->Is<TSClass_StavixCxView>() ? static_cast<TSClass_StavixCxView*>(v) : nullptr;
}

TSClass_StavixCxView* TSClass_StavixCxUserView::DefaultViewNeeded() {
  if (TSClass_StavixCxView* v = FindView(StringView())) return v;
  // The new view is left without a name, and that alone makes it the automatic view the next
  // search finds.
  return static_cast<TSClass_StavixCxView*>(Views()->AddClassToCollection(TSClass_StavixCxView::StaticClassInfo()));
}

// The automatic view is made even if the last view is found, so it exists after each call. When
// LastView names a view that has been deleted, the search fails and the automatic view is
// returned.
TSClass_StavixCxView* TSClass_StavixCxUserView::ViewNeeded() {
  TSClass_StavixCxView* automatic = DefaultViewNeeded();
  const String last = LastView();
  if (!last.empty())
    if (TSClass_StavixCxView* v = FindView(last)) return v;
  return automatic;
}

// Finds or adds, with the spelling of the first call kept: after "Depth" was added, asking for
// "depth" returns that same view. LastView is not changed here.
TSClass_StavixCxView* TSClass_StavixCxUserView::ViewNeeded(const String& viewName) {
  if (viewName.empty()) return DefaultViewNeeded();
  if (TSClass_StavixCxView* v = FindView(viewName)) return v;
  auto* v =
      static_cast<TSClass_StavixCxView*>(Views()->AddClassToCollection(TSClass_StavixCxView::StaticClassInfo()));
  v->SetViewName(viewName);
  return v;
}

// An unknown name is ignored, an empty one deletes the automatic view. LastView may go on naming
// the deleted view; ViewNeeded copes with that.
void TSClass_StavixCxUserView::DeleteView(StringView viewName) {
  if (TSClass_StavixCxView* v = FindView(viewName)) Views()->FreeI(v);
}

// A class added to this tree needs its line here as well as its STAVIX_IMPLEMENT_CLASS line.
void AddStavixCxUserViewClasses() {
  AddImplementedClass(TSClass_StavixCxColumn::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCxColumns::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCxFilter::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCxFilters::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCxView::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCxViews::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCxUserView::StaticClassInfo());
}

}  // namespace stavix
