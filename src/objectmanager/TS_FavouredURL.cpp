/*
 * Stores one portal link as a URL text with placeholders plus a string-resource child for its
 * method name. For the URL's editor it builds a tree of the placeholders on offer: a fixed set
 * first, then the parameter names collected from the users, so the offer follows the user settings
 * at the time of the call.
 */
#include "objectmanager/TS_FavouredURL.h"

#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringResources.h"
#include "objectmanager/Q3_TC.h"
#include "objectmanager/TS_StavixUsersConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredURL, TS_Stavix)

// ----------------------------------------------------------------------------- favoured portal link

void TSClass_FavouredURL::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StringResourceEntry>(2);
}

// The caption is the raw URL with its placeholders unfilled; the general message stands in while
// no URL is entered.
String TSClass_FavouredURL::GetUserClassName() const {
  const String url = URLMacro();
  return url.empty() ? GetMessage(3469) : url;
}

int32_t TSClass_FavouredURL::GetClassImageIndex() const { return PR_PortalLink; }

TSClass_StringResourceEntry* TSClass_FavouredURL::WebPortalMethodName() const {
  return GetChild<TSClass_StringResourceEntry>(2);
}

bool TSClass_FavouredURL::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                             TSClass_StavixTree& tree) const {
  (void)propStavix;
  (void)propId;
  infoHint.clear();
  TSClass_StavixTreeNode* root = tree.AddNameDescriptorNode(nullptr, uint16_t(3308), nullptr, 46, u"CALCPARS");
  struct Row {
    String caption;
    const char16_t* descriptor;
  };
  // The caption is what the user reads and the descriptor is the placeholder itself. The first two
  // rows share message 5899, so the second appends message 2527 to tell them apart.
  const Row rows[] = {
      {GetMessage(5899), u"%INVID"},
      {GetMessage(5899) + u" " + GetMessage(2527), u"%LOCREGINVID"},
      {GetMessage(2126), u"%PRJ_ID"},
      {GetMessage(3849), u"%XCOORD"},
      {GetMessage(3850), u"%YCOORD"},
      {GetMessage(2521), u"%SHORTNAME"},
      {GetMessage(1927), u"%WebPortalObjects"},
      {GetMessage(3035) + u" " + GetMessage(2503), u"%WebPortalPassword"},
  };
  for (const Row& row : rows) tree.AddNameDescriptorNode(root, row.caption, nullptr, 110, row.descriptor);
  // User parameters get the same "%" prefix as the fixed rows: a parameter named "Town" appears as
  // "Town" with the descriptor "%Town".
  for (const String& name : AllUsersGISParamNames()) tree.AddNameDescriptorNode(root, name, nullptr, 110, u"%" + name);
  return true;
}

}  // namespace stavix
