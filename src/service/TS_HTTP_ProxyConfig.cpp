/*
 * Holds the user's proxy settings as properties and copies them to and from one registry section.
 * The password is kept in its encoded form in both places; the two Decoded methods convert it for
 * callers that need the plain text. REGSave and REGRestore must use the same value names and
 * types.
 */
#include "service/TS_HTTP_ProxyConfig.h"

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_ProxyConfig, TS_Stavix)

namespace {
constexpr const char16_t* kSubKey = u"UserSettings\\";
constexpr const char16_t* kSection = u"Proxy";
}  // namespace

void TSClass_HTTP_ProxyConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  // The same default port that REGRestore uses when none is stored.
  if (InitProperty<TS_PropertyWord16>(3)) SetPVWord16(3, 80);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
}

String TSClass_HTTP_ProxyConfig::GetUserClassName() const { return GetMessage(1701); }

String TSClass_HTTP_ProxyConfig::DecodedProxyPassword() const {
  return Ext_Str::DecodeStoredPassword(ProxyPassword());
}

void TSClass_HTTP_ProxyConfig::SetDecodedProxyPassword(const String& password) {
  SetProxyPassword(Ext_Str::EncodeStoredPassword(password));
}

// Writes the password exactly as the property holds it, still encoded, which is also how
// REGRestore takes it back.
void TSClass_HTTP_ProxyConfig::REGSave() const {
  WriteRegBool(kSubKey, kSection, u"ProxyUse", UseProxy());
  WriteRegString(kSubKey, kSection, u"Proxyserver", ProxyServer());
  WriteRegInteger(kSubKey, kSection, u"ProxyPort", ProxyPort());
  WriteRegString(kSubKey, kSection, u"ProxyUserName", ProxyUserName());
  WriteRegString(kSubKey, kSection, u"ProxyPassword", ProxyPassword());
}

void TSClass_HTTP_ProxyConfig::REGRestore() {
  // Each value has its own fallback, so an empty section gives no proxy use, empty texts and port
  // 80, replacing whatever the object held.
  SetUseProxy(ReadRegBool(kSubKey, kSection, u"ProxyUse", false));
  SetProxyServer(ReadRegString(kSubKey, kSection, u"Proxyserver", String()));
  // A stored port outside the 16-bit range is no port at all: it reads as the
  // default, as a missing one does, rather than as the nearest end of the range.
  const int port = ReadRegInteger(kSubKey, kSection, u"ProxyPort", 80);
  // The range is tested before the cast, which would otherwise wrap: 70000 would become 4464, but
  // here it gives 80. Port 8080 passes unchanged.
  SetProxyPort(uint16_t(port >= 0 && port <= 65535 ? port : 80));
  SetProxyUserName(ReadRegString(kSubKey, kSection, u"ProxyUserName", String()));
  SetProxyPassword(ReadRegString(kSubKey, kSection, u"ProxyPassword", String()));
}

}  // namespace stavix
