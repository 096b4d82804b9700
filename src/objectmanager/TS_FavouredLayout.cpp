/*
 * Derives the texts and the icon of a favoured layout from its stored file and name. The stored
 * file may contain kStavixRootMacro, which FavLayoutFileName replaces with the current program
 * data folder; the COM parameter and the caption both build on that expanded path. The icon is in
 * turn chosen from the caption.
 */
#include "objectmanager/TS_FavouredLayout.h"

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "objectmanager/Q3_TC.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredLayout, TS_Stavix)

namespace {

String ProgramDataFolderNoDelimiter() {
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  // Without a configuration or its system part the folder is empty, and the macro is then replaced
  // by nothing.
  String folder = system ? system->GetProgramDataFolder() : String();
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

}  // namespace

// ----------------------------------------------------------------------------- favoured layout

void TSClass_FavouredLayout::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
}

String TSClass_FavouredLayout::FavLayoutFileName() const {
  return Ext_Str::ReplaceAllText(FavLayoutFile(), kStavixRootMacro, ProgramDataFolderNoDelimiter());
}

String TSClass_FavouredLayout::GetCOMParameter() const {
  const String name = FavLayoutName();
  // Name "Main" and file "/data/a.lay" give "Main|/data/a.lay"; without a name the path stands
  // alone, with no "|".
  return name.empty() ? FavLayoutFileName() : name + u"|" + FavLayoutFileName();
}

String TSClass_FavouredLayout::GetUserClassName() const {
  if (FavLayoutFile().empty()) return GetMessage(3469);
  // Backslashes become slashes first so that the folder part is cut off whichever separator the
  // path uses.
  String caption = RemoveFileExt(ExtractFileName(Ext_Str::ReplaceChar(FavLayoutFileName(), u'\\', u'/')));
  if (!FavLayoutName().empty()) caption += u" / " + FavLayoutName();
  return caption;
}

int32_t TSClass_FavouredLayout::GetClassImageIndex() const {
  // The search is case-sensitive and covers the whole caption, so a layout name such as
  // "REPORT:A4" selects the report icon once a file is set.
  return GetUserClassName().find(u"REPORT:") != String::npos ? PR_LayoutReport : PR_Layout;
}

}  // namespace stavix
