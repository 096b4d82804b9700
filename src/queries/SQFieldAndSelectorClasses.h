// Registration of the query field lists (display, sort and result fields)
// and of the selectors and pre-selections, with the answers the location
// object takes from them (the selectors of a pre-selection and the test of a
// selector's expression against a record).
#pragma once

namespace stavix {

// Adds the classes to the registry and registers the location object's
// selector services; runs once, later calls do nothing.
void AddQueryFieldAndSelectorClasses();

}  // namespace stavix
