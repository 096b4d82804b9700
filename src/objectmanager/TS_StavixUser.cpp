/*
 * Describes one user by three texts and a child holding the web-portal settings. The two login
 * names are what the user list searches by, while the display name serves as the caption.
 */
#include "objectmanager/TS_StavixUser.h"

#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "objectmanager/Q3_TC.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixUser, TS_Stavix)

// ----------------------------------------------------------------------------- user

void TSClass_StavixUser::InitProperties() {
  inherited::InitProperties();
  // Idents 1 to 3 are display name, database login and system login, as the header's accessors
  // read them; the settings child follows at 4.
  for (uint8_t ident : {1, 2, 3}) InitProperty<TS_PropertyString>(ident);
  InitStavixClass<TSClass_StavixUserWGISConfig>(4);
}

String TSClass_StavixUser::GetUserClassName() const {
  const String name = UserDisplayName();
  return name.empty() ? GetMessage(1042) : name;
}

int32_t TSClass_StavixUser::GetClassImageIndex() const { return PR_User; }

TSClass_StavixUserWGISConfig* TSClass_StavixUser::WGISConfig() const {
  return GetChild<TSClass_StavixUserWGISConfig>(4);
}

}  // namespace stavix
