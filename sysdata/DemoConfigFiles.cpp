/*
 * Builds two configuration objects in memory, fills them through their setters and saves each to
 * its own .set file. The two functions share no state, so neither depends on the other having run.
 */
#include "DemoConfigFiles.h"

#include "core/StavixIOUtils.h"
#include "core/TS_StringList.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "service/TS_GoogleConfiguration.h"

namespace stavix {

void WriteDemoUsers(const String& configFolder) {
  AddStavixUsersClasses();
  auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  TSClass_StavixUser* user = config->StavixUsers()->AddUser();
  user->SetUserDisplayName(u"Demo user");
  user->SetDBLoginName(u"");
  user->SetSYSLoginName(u"demo");
  user->WGISConfig()->SetDecodedWGISPassword(u"demo-portal");
  user->WGISConfig()->WGISParams()->SetItems({u"Region=Demo"});
  // The file name is appended directly, so configFolder must end with a path separator. The
  // directory is ensured before saving because the file is written into it.
  const String file = configFolder + u"StavixUsers.set";
  ForceFileDirectory(file);
  config->SaveStavixClassToFile(ToUtf8(file));
}

void WriteDemoGoogleConfig(const String& configFolder) {
  auto config = TS_Stavix::CreateRoot<TSClass_GoogleConfiguration>();
  // Placeholders inside quotes become JavaScript strings; zoom, the marker sizes and
  // showMouseCoordinates stand bare, so their replacements must be valid literals themselves. The
  // location fragment lands between array brackets and must expand to array elements.
  config->SetHTMLTemplateString(
      u"<!DOCTYPE html>\r\n"
      u"<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>$%Datamanagement$</title>\r\n"
      u"<script>\r\n"
      u"var mapType = '$%DefaultMapType$';\r\n"
      u"var zoom = $%DefaultZoom$;\r\n"
      u"var markerAnchor = '$%MarkerIconAnchor$';\r\n"
      u"var markerIcon = '$%MarkerIcon$';\r\n"
      u"var markerSize = [$%MarkerSizeX$, $%MarkerSizeY$];\r\n"
      u"var showMouseCoordinates = $%ViewMouseCoordinates$;\r\n"
      u"var links = ['$%MeasurementEditor$', '$%LayoutOverview$'];\r\n"
      u"var locations = [\r\n$%LocationFragment$];\r\n"
      u"</script>\r\n</head>\r\n<body>\r\n<div id=\"map\"></div>\r\n</body>\r\n</html>\r\n");
  const String file = configFolder + u"GoogleConfig.set";
  ForceFileDirectory(file);
  config->SaveStavixClassToFile(ToUtf8(file));
}

}  // namespace stavix
