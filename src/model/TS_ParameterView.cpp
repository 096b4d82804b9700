/*
 * Keeps the display units of a field as a collection of views whose data sits in numbered property
 * slots, and checks them against each other. Before a user adds a view, the collection asks the
 * field definition above it for a free unit symbol; after the add, the new view fetches that
 * symbol itself. Validation climbs from a view to the same field definition and scans the sibling
 * views through the parent.
 */
#include "model/TS_ParameterView.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDef.h"
#include "model/TS_SUnitSystem.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ParameterView, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ParameterViews, TS_Stavix)

void TSClass_ParameterView::InitProperties() {
  // The slot numbers are shared with the accessors, which read the three strings by 1 to 3 and the
  // unit system list by 4, so both sides must change together.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_StringList>(4);
}

String TSClass_ParameterView::GetUserClassName() const {
  const String symbol = UnitSymbol();
  return symbol.empty() ? GetMessage(8369) : symbol;
}

TSClass_StringList* TSClass_ParameterView::UnitSystems() const { return GetChild<TSClass_StringList>(4); }

TSClass_FieldDef* TSClass_ParameterView::OwningFieldDef() const {
  // Null when no field definition lies above this view; both callers test for that.
  return static_cast<TSClass_FieldDef*>(GetParentClass(TSClass_FieldDef::StaticClassInfo()));
}

void TSClass_ParameterView::AfterUserAddCollectionItem() {
  if (!UnitSymbol().empty()) return;
  if (TSClass_FieldDef* field = OwningFieldDef()) SetUnitSymbol(field->GetFirstFreeUnitSymbol());
}

bool TSClass_ParameterView::ClassIsValid(TTS_ValidInfo& info) const {
  auto invalid = [&](const String& message) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_ParameterView*>(this);
    info.ErrorMessage = message;
    return false;
  };
  if (UnitSymbol().empty()) return invalid(GetMessage(8400));
  TSClass_FieldDef* field = OwningFieldDef();
  if (!field) return invalid(String());
  // From here on the result is invalid; the scan below merely picks the symbol that the message
  // names.
  if (field->IsUniqueUnits()) return true;
  // the symbol that more than one view of the field uses
  String repeated = UnitSymbol();
  if (ParentStavix) {
    // With the views m, ft, m the third one is found in seen, so the message names m even when the
    // ft view is being checked.
    std::vector<String> seen;
    for (int i = 0; i < ParentStavix->Count(); ++i) {
      auto* view = dynamic_cast<TSClass_ParameterView*>(ParentStavix->ObjectAt(i));
      if (!view) continue;
      if (std::find(seen.begin(), seen.end(), view->UnitSymbol()) != seen.end()) {
        repeated = view->UnitSymbol();
        break;
      }
      seen.push_back(view->UnitSymbol());
    }
  }
  return invalid(GetMessageFmt(8380, {repeated}));
}

void TSClass_ParameterView::PrepareLenDec(int& aLen, int& aDec) const {
  const String format = Format();
  if (format.empty()) {
    aLen = 20;
    aDec = 4;
    return;
  }
  const size_t point = format.find(u'.');
  const String before = format.substr(0, point);
  const String after = point == String::npos ? String() : format.substr(point + 1);
  // Both parts are parsed into locals first, so a throw leaves aLen and aDec untouched. A format
  // of 10.3 gives 10 and 3; without a point the second part is empty and goes through the same
  // integer check.
  int32_t len = 0, dec = 0;
  if (!Ext_Str::TryTextToInt(before, len)) throw EConvertError(u"'" + before + u"' is not a valid integer value");
  if (!Ext_Str::TryTextToInt(after, dec)) throw EConvertError(u"'" + after + u"' is not a valid integer value");
  aLen = len;
  aDec = dec;
}

void TSClass_ParameterViews::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ParameterView>();
}

void TSClass_ParameterViews::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ParameterView::StaticClassInfo();
}

bool TSClass_ParameterViews::BeforeUserAddCollectionItem() {
  auto* field = static_cast<TSClass_FieldDef*>(GetParentClass(TSClass_FieldDef::StaticClassInfo()));
  return field && !field->GetFirstFreeUnitSymbol().empty();
}

TSClass_ParameterView* TSClass_ParameterViews::View(int index) const {
  return static_cast<TSClass_ParameterView*>(ObjectAt(index));
}

bool TSClass_ParameterViews::IsConvertable(const String& aSourceUnit) const {
  // A missing catalogue counts only once there is a view to convert to: an empty collection
  // answers true even without one.
  const TSClass_SUnitSystem* catalogue = SystemUnitCatalogue();
  for (int i = 0; i < Count(); ++i)
    if (!catalogue || !catalogue->IsConvertable(aSourceUnit, View(i)->UnitSymbol())) return false;
  return true;
}

bool TSClass_ParameterViews::IsUnitSystemAvailable(const String& aGUID) const {
  for (int i = 0; i < Count(); ++i)
    if (View(i)->UnitSystems()->HasString(aGUID, true)) return false;
  return true;
}

TSClass_ParameterView* TSClass_ParameterViews::GetByUnitSystemGUID(const String& aGUID) const {
  (void)aGUID;
  return nullptr;
}

String TSClass_ParameterViews::GetUnitSymbolByUnitSystemGUID(const String& aGUID) const {
  (void)aGUID;
  return GetMessage(8628);
}

}  // namespace stavix
