// The class images of the object-manager and configuration objects, in the
// order of the image list.
#pragma once

#include <cstdint>

namespace stavix {

enum CPR_PropertiesImages : int32_t {
  PR_DataSource, PR_Hammer, PR_Sign, PR_Symboltype, PR_SVQuery, PR_Query, PR_StavixLogo, PR_Project,
  PR_ProjectOpen, PR_Datentyp, PR_DatTypes, PR_Folder, PR_LayoutList, PR_Layout, PR_Databases,
  PR_Dictionaries, PR_Dictionary, PR_LocTypes, PR_LocType, PR_Signature, PR_SymbolDef, PR_World,
  PR_DuplicateQuery, PR_PortalLink, PR_XML, PR_LayoutReport, PR_Portal, PR_Favoured, PR_PortalServer,
  PR_Users, PR_Google, PR_GrainConfig, PR_User, PR_Pages, PR_Publication
};

}  // namespace stavix
