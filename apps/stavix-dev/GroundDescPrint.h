// The listing of the geoldesc command: for each layer and sub-layer of a
// ground description, a heading line, its layer XML and the text its
// borehole's style sheet makes of it.
#pragma once

#include <string>

namespace stavix {

class TSClass_UGL_ObjectGroundDescription;

// Appends the listing to `out`; a layer whose text cannot be made shows the
// error instead. Answers the number of layers and sub-layers listed.
int WriteGroundDescriptionListing(const TSClass_UGL_ObjectGroundDescription& description, std::string& out);

}  // namespace stavix
