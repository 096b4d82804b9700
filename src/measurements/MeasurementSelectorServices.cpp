/*
 * Connects the query selectors to the measurement description by filling two callbacks in a shared
 * services object. The selectors pass a plain TS_Stavix, and each callback casts it to the
 * description before asking it for data type entries or parameters.
 */
#include "measurements/MeasurementSelectorServices.h"

#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "queries/TS_Selector.h"

namespace stavix {

void RegisterSelectorMeasurementServices() {
  TSelectorMeasurementServices& services = SelectorMeasurementServices();
  // The complex data types of every inventory type, with their images, each
  // entry naming its descriptor in its last square brackets.
  services.ComplexDataTypeEntries = [](const TS_Stavix& description, std::vector<String>& entries) {
    const auto* d = dynamic_cast<const TSClass_MeasurementDescription*>(&description);
    // An object of another class leaves the entries as they were.
    if (!d) return;
    std::vector<std::pair<String, TSClass_MeasurementDataType*>> list;
    d->GUI_BuildDataTypesList({String()}, list,
                              {TDataTypeListOption::datatlopt_ComplexDataTypes, TDataTypeListOption::datatlopt_AddImage});
    // Appends only the display text of each pair; what the caller already had in the list stays.
    for (const auto& entry : list) entries.push_back(entry.first);
  };
  services.AddDataTypeParameters = [](const TS_Stavix& description, const String& descriptor, TSClass_StavixTree& tree,
                                      TSClass_StavixTreeNode* parentNode) {
    const auto* d = dynamic_cast<const TSClass_MeasurementDescription*>(&description);
    const TSClass_MeasurementDataType* dataType = d ? d->FindDataType(descriptor) : nullptr;
    // False covers both a foreign object and an unknown descriptor, and the tree is still
    // untouched then.
    if (!dataType) return false;
    // The option is a bit position, so it is shifted into a mask.
    dataType->BuildParameters(tree, parentNode, String(), 1u << lbtvo_AddMesswerteHeader);
    return true;
  };
}

}  // namespace stavix
