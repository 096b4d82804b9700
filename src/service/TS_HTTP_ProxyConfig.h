// The user's proxy settings for outgoing HTTP, kept in the per-user
// settings store; the password is stored in its encoded form only.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_HTTP_ProxyConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_ProxyConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6331); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 335; }

  bool UseProxy() const { return GetPVByte(1) != 0; }
  void SetUseProxy(bool v) { SetPVByte(1, v ? 1 : 0); }
  String ProxyServer() const { return GetPVString(2); }
  void SetProxyServer(const String& v) { SetPVString(2, v); }
  uint16_t ProxyPort() const { return GetPVWord16(3); }
  void SetProxyPort(uint16_t v) { SetPVWord16(3, v); }
  String ProxyUserName() const { return GetPVString(4); }
  void SetProxyUserName(const String& v) { SetPVString(4, v); }
  // The stored (encoded) password.
  String ProxyPassword() const { return GetPVString(5); }
  void SetProxyPassword(const String& v) { SetPVString(5, v); }
  String DecodedProxyPassword() const;
  void SetDecodedProxyPassword(const String& password);

  // Section "Proxy" of "UserSettings\" in the per-user settings store.
  void REGSave() const;
  void REGRestore();
};

}  // namespace stavix
