// Start-up of the layer-query definition classes: search definitions,
// clauses and their rules, layer classifications, packets and sequences.
#pragma once

namespace stavix {

// Adds the classes to the implemented classes (once).
void AddLayerQueryDefinitionClasses();

}  // namespace stavix
