/*
 * Keeps a user's portal password in encoded form and a list of "name=value" lines, and fills both
 * into link texts. The names also feed the placeholder tree of the link editor.
 */
#include "objectmanager/TS_StavixUserWGISConfig.h"

#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "objectmanager/Q3_TC.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixUserWGISConfig, TS_Stavix)

// ----------------------------------------------------------------------------- web-portal settings

void TSClass_StavixUserWGISConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StringList>(2);
}

String TSClass_StavixUserWGISConfig::GetUserClassName() const { return GetMessage(4210); }
int32_t TSClass_StavixUserWGISConfig::GetClassImageIndex() const { return PR_World; }

// Decoding happens on each request, so the property itself holds the encoded form; plain text has
// to enter through SetDecodedWGISPassword.
String TSClass_StavixUserWGISConfig::DecodedWGISPassword() const { return Ext_Str::DecodeStoredPassword(WGISPassword()); }
void TSClass_StavixUserWGISConfig::SetDecodedWGISPassword(const String& password) {
  SetWGISPassword(Ext_Str::EncodeStoredPassword(password));
}

TSClass_StringList* TSClass_StavixUserWGISConfig::WGISParams() const { return GetChild<TSClass_StringList>(2); }

void TSClass_StavixUserWGISConfig::AddGISParamNames(std::vector<String>& list) const {
  if (TSClass_StringList* params = WGISParams()) params->GetParamList(list);
}

void TSClass_StavixUserWGISConfig::AssignWGISParams(const String& s2, String& result) const {
  // The password goes first and the parameters follow in list order, each working on the previous
  // result. A value that itself contains a later parameter's placeholder is therefore expanded
  // too.
  result = Ext_Str::ReplaceAllText(s2, u"$%WebPortalPassword$", DecodedWGISPassword());
  TSClass_StringList* params = WGISParams();
  for (int i = 0; params && i < params->LineCount(); ++i) {
    // An entry without "=" has no name, like one that starts with "=".
    const String line = params->GetString(i);
    // The first "=" separates, so values may contain more of them: "Key=a=b" has eq 3 and replaces
    // "$%Key$" with "a=b". A line "Key=" removes the placeholder.
    const size_t eq = line.find(u'=');
    if (eq == String::npos || eq == 0) continue;
    result = Ext_Str::ReplaceAllText(result, u"$%" + line.substr(0, eq) + u"$", line.substr(eq + 1));
  }
}

}  // namespace stavix
