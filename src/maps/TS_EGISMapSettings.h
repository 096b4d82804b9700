#pragma once
// The map-wide settings of a GIS map (coordinate system, digitizing, web
// map), the web-map template stored as a file of its own, and the layers a
// map search needs.
#include <cstdint>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_EGIS_DigitizeFields;
class TSClass_StringList;

// The base layer of a produced web map.
enum TBaseMapType : uint8_t { bmt_Street = 0, bmt_Sat = 1 };

// Property 1 BaseMapType.
class TSClass_EGIS_WebMapSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_WebMapSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 297; }

  TBaseMapType BaseMapType() const { return TBaseMapType(GetPVByte(1)); }
  void SetBaseMapType(TBaseMapType v) { SetPVByte(1, uint8_t(v)); }
};

// Property 1 EGIS_DigitizeFields (sort id 1).
class TSClass_EGIS_DigitizeSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_DigitizeSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 350; }
  void InitHelpClassID() override { SetHelpClassID(10551); }

  TSClass_EGIS_DigitizeFields* EGIS_DigitizeFields() const;
};

// Child MapSettings of a map. Properties: 1 HideSOMOnMapLoad, 2
// AutoShowPortalDisplay, 3 DigitizeSettings, 4 CoordDisplayDecimals, 5
// EPSGCode, 6 Hierarchy, 7 UseMasterEPSG, 8 UseMapInPortalServer, 9
// WebMapSettings.
class TSClass_EGIS_MapSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapSettings, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }

  bool HideSOMOnMapLoad() const { return GetPVBoolean(1); }
  void SetHideSOMOnMapLoad(bool v) { SetPVBoolean(1, v); }
  bool AutoShowPortalDisplay() const { return GetPVBoolean(2); }
  void SetAutoShowPortalDisplay(bool v) { SetPVBoolean(2, v); }
  TSClass_EGIS_DigitizeSettings* DigitizeSettings() const;
  uint8_t CoordDisplayDecimals() const { return GetPVByte(4); }
  void SetCoordDisplayDecimals(uint8_t v) { SetPVByte(4, v); }
  uint32_t EPSGCode() const { return GetPVWord32(5); }
  void SetEPSGCode(uint32_t v) { SetPVWord32(5, v); }
  String Hierarchy() const { return GetPVString(6); }
  void SetHierarchy(const String& v) { SetPVString(6, v); }
  bool UseMasterEPSG() const { return GetPVBoolean(7); }
  void SetUseMasterEPSG(bool v) { SetPVBoolean(7, v); }
  bool UseMapInPortalServer() const { return GetPVBoolean(8); }
  void SetUseMapInPortalServer(bool v) { SetPVBoolean(8, v); }
  TSClass_EGIS_WebMapSettings* WebMapSettings() const;

  // The digitizing settings, and the web-map settings when the map is meant
  // for the web service.
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;
};

// ----------------------------------------------------------------------------- web-map template

// The template and its parts have no class identifier: their records carry
// the identifier 0 (an object the registry does not know by identifier).
void WriteUnregisteredRecord(TS_Stavix& object, TSWriter& w);

// Property 1 HTML.
class TSClass_WebMap_MasterPage : public TS_Stavix {
  STAVIX_CLASS(TSClass_WebMap_MasterPage, TS_Stavix)
 public:
  void WriteItem(TSWriter& w) override { WriteUnregisteredRecord(*this, w); }
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 263; }

  String HTML() const { return GetPVString(1); }
  void SetHTML(const String& v) { SetPVString(1, v); }
};

// Property 1 JavaScript.
class TSClass_WebMap_MapScript : public TS_Stavix {
  STAVIX_CLASS(TSClass_WebMap_MapScript, TS_Stavix)
 public:
  void WriteItem(TSWriter& w) override { WriteUnregisteredRecord(*this, w); }
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 502; }

  String JavaScript() const { return GetPVString(1); }
  void SetJavaScript(const String& v) { SetPVString(1, v); }
};

// The page and script a web map is built from; the root of a file of its
// own ("StavixWebMapTemplate" 1.0). Children: 1 WebMap_MasterPage, 2
// WebMap_MapScript.
class TSClass_WebMap_Template : public TS_Stavix {
  STAVIX_CLASS(TSClass_WebMap_Template, TS_Stavix)
 public:
  void WriteItem(TSWriter& w) override { WriteUnregisteredRecord(*this, w); }
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 11; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;

  TSClass_WebMap_MasterPage* WebMap_MasterPage() const;
  TSClass_WebMap_MapScript* WebMap_MapScript() const;
};

// ----------------------------------------------------------------------------- map-search layers

// Properties: 1 Name, 2 LayerType (kept only), 3 FieldList.
class TSClass_EGIS_MapSearchRequiredLayer : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapSearchRequiredLayer, TS_Stavix)
 public:
  void InitProperties() override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  uint8_t LayerType() const { return GetPVByte(2); }
  void SetLayerType(uint8_t v) { SetPVByte(2, v); }
  TSClass_StringList* FieldList() const;
};

// A collection of TSClass_EGIS_MapSearchRequiredLayer.
class TSClass_EGIS_MapSearchRequiredLayers : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapSearchRequiredLayers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_EGIS_MapSearchRequiredLayer* Layer(int index) const;
};

void AddGISMapSettingsClasses();

}  // namespace stavix
