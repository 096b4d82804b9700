/*
 * Makes the query field, selector and pre-selection classes known to the class registry and
 * installs two callbacks for the location object. One callback turns the selectors of a
 * pre-selection into plain info records, the other tests the expression of such a record against a
 * data record. Both are set in the same one-time step as the registration.
 */
#include "queries/SQFieldAndSelectorClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "dictionaries/StavixSelections.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObjectServices.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQVisuals.h"

namespace stavix {

namespace {

// The selectors of a pre-selection as the layer methods of a location read them.
std::vector<TDepthSelectorInfo> PreSelectionDepthSelectors(const TS_Stavix& object) {
  std::vector<TDepthSelectorInfo> list;
  // An object of another class gives an empty list, the same answer as a pre-selection without
  // selectors.
  const auto* preSelection = dynamic_cast<const TSClass_PreSelection*>(&object);
  const TSClass_Selectors* selectors = preSelection ? preSelection->Selectors() : nullptr;
  if (!selectors) return list;
  for (int i = 0; i < selectors->Count(); ++i) {
    const TSClass_Selector* s = selectors->Selector(i);
    TDepthSelectorInfo info;
    info.Relation = s->SelectionObject();
    info.Expression = s->Expression();
    info.DataTypeSelection = s->IsDataTypeSelection();
    info.HasAnyTest = s->ContainsHasAny();
    // A plain pointer to the selector, so the info must not be used after the pre-selection is
    // gone.
    info.Source = s;
    list.push_back(std::move(info));
  }
  return list;
}

bool SelectorExpressionHolds(const TDepthSelectorInfo& selector, const TSClass_TableStructure& structure,
                             const TSClass_Record& record) {
  // The field definitions come from the structure passed in, so it has to be the one the record
  // was built with.
  return IsRecordConditionTrueDefault(selector.Expression, &record, structure.FieldDefs());
}

}  // namespace

void AddQueryFieldAndSelectorClasses() {
  static std::once_flag once;
  // Threads that call at the same time wait here until the first has finished, so on return both
  // callbacks are set.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SQVisual::StaticClassInfo());
    AddImplementedClass(TSClass_SQVisuals::StaticClassInfo());
    AddImplementedClass(TSClass_SQOrder::StaticClassInfo());
    AddImplementedClass(TSClass_SQOrders::StaticClassInfo());
    AddImplementedClass(TSClass_SQResultField::StaticClassInfo());
    AddImplementedClass(TSClass_SQResultFields::StaticClassInfo());
    AddImplementedClass(TSClass_Selector::StaticClassInfo());
    AddImplementedClass(TSClass_Selectors::StaticClassInfo());
    AddImplementedClass(TSClass_PreSelection::StaticClassInfo());
    AddImplementedClass(TSClass_PreSelections::StaticClassInfo());
    StavixObjectServices().Selectors = PreSelectionDepthSelectors;
    StavixObjectServices().ExpressionHolds = SelectorExpressionHolds;
  });
}

}  // namespace stavix
