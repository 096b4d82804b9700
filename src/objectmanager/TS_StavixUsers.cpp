/*
 * Holds the collection of users and finds the one that matches a login. AddUser puts an empty user
 * into the list for the caller to fill in, and FindUser searches by database login before trying
 * the account the process runs under. Parameter names are gathered by passing one list through
 * each user's portal settings.
 */
#include "objectmanager/TS_StavixUsers.h"

#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "objectmanager/Q3_TC.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixUsers, TS_Stavix)

// ----------------------------------------------------------------------------- users

void TSClass_StavixUsers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixUser>();
}

String TSClass_StavixUsers::GetUserClassName() const { return GetMessage(4208); }
int32_t TSClass_StavixUsers::GetClassImageIndex() const { return PR_Users; }

void TSClass_StavixUsers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StavixUser::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  options.HintRes = 3256;
  options.PropsMsg = 0;
  options.MinItemCount = 0;
}

// Gives null for an absent item or one of another class, so the loops below skip such items.
TSClass_StavixUser* TSClass_StavixUsers::User(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_StavixUser>() : nullptr;
}

TSClass_StavixUser* TSClass_StavixUsers::AddUser() {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_StavixUser::StaticClassInfo(), this);
  auto* user = static_cast<TSClass_StavixUser*>(made.get());
  user->ParentStavix = this;
  // The list takes over ownership here. The user is still without names at this point, so the
  // caller sets them through the returned pointer.
  Insert(made.release());
  return user;
}

TSClass_StavixUser* TSClass_StavixUsers::FindUser(const String& dbLoginName) const {
  // The first pass covers the whole list before the second starts, so a database login outranks a
  // system login at any position: if user 0 matches by system login and user 1 by database login,
  // user 1 is returned.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_StavixUser* user = User(i); user && SameText(user->DBLoginName(), dbLoginName)) return user;
  // The fallback ignores dbLoginName and compares the Windows account of this process; null is
  // returned when that matches no one either.
  const String processLogin = Ext_Str::GetWindowsUserName();
  for (int i = 0; i < Count(); ++i)
    if (TSClass_StavixUser* user = User(i); user && SameText(user->SYSLoginName(), processLogin)) return user;
  return nullptr;
}

// Names are appended user by user without comparing them, so the list keeps its earlier content,
// and a name that two users share is passed on twice.
void TSClass_StavixUsers::AddGISParamNames(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_StavixUser* user = User(i))
      if (TSClass_StavixUserWGISConfig* web = user->WGISConfig()) web->AddGISParamNames(list);
}

}  // namespace stavix
