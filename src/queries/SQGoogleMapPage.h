// The queries' map page built by the service's map helper.
#pragma once

#include <memory>

#include "queries/SQResultMap.h"

namespace stavix {

// A page builder over the process's map helper (resolved on every call: it
// exists while the core runs; without it the page is empty).
std::shared_ptr<const TSQ_MapPageBuilder> SQ_CreateGoogleMapPageBuilder();

}  // namespace stavix
