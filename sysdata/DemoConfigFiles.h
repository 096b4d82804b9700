// The demo's configuration files: the users of the databases
// (CONFIG/StavixUsers.set) and the map page's settings (CONFIG/GoogleConfig.set).
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// The one demo user owns the demo database (which names no owner) and has
// the portal parameter "Region".
void WriteDemoUsers(const String& configFolder);
// The map page: a template with every placeholder, no marker image.
void WriteDemoGoogleConfig(const String& configFolder);

}  // namespace stavix
