/*
 * Lets InitServiceClasses be called repeatedly and from several threads: the first call does the
 * registrations and then loads the message tables.
 */
#include "service/ServiceClasses.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "service/TS_ConfigObjects.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_HTTP_RequestManager.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_StavixCxUserView.h"
#include "service/TS_StavixDeveloperDocumentation.h"
#include "service/TS_StavixService.h"

namespace stavix {

void InitServiceClasses() {
  // Callers that arrive during the first run wait for it to end. If a step throws, the flag stays
  // unset and the next call starts again from the first step.
  static std::once_flag once;
  std::call_once(once, [] {
    AddServiceConfigClasses();
    AddServiceWebSiteClasses();
    AddServiceSmallClasses();
    AddServiceConfigObjectClasses();
    AddServiceServerClasses();
    AddServiceHTTPManagerClasses();
    AddServiceRootClasses();
    AddStavixCxUserViewClasses();
    AddStavixDeveloperDocumentationClasses();
    EnsureMessageTablesLoaded();
  });
}

}  // namespace stavix
