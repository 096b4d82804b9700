// The additional properties a layout carries: its portal page, its use as
// a layout overview, embedded layouts and free name=value parameters.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_LinkMapItems.h"
#include "layouts/TS_EmbeddedLayouts.h"

namespace stavix {

class TSClass_StavixTree;
class TSClass_StringList;

// The website properties of a layout's portal page.
class TSClass_SLGraphicWebConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGraphicWebConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  // Longest side of the page image in pixels.
  int16_t Resolution() const { return GetPVInt16(1); }
  void SetResolution(int16_t v) { SetPVInt16(1, v); }
  // Seconds after which the browser reloads the page; 0: never.
  int16_t RefreshIntervall() const { return GetPVInt16(2); }
  void SetRefreshIntervall(int16_t v) { SetPVInt16(2, v); }
  // Background colour, red in the low byte.
  int32_t BKColor() const { return GetPVInt32(3); }
  void SetBKColor(int32_t v) { SetPVInt32(3, v); }
  // An HTML template in the layout's folder; empty: no template.
  String HTMLTemplateFile() const { return GetPVString(4); }
  void SetHTMLTemplateFile(const String& v) { SetPVString(4, v); }
  TStavixPortalImageType PortalImageType() const { return TStavixPortalImageType(GetPVByte(5)); }
  void SetPortalImageType(TStavixPortalImageType v) { SetPropertyValueEnum(5, uint8_t(v)); }
  // 1 left, 3 right, anything else centred.
  uint8_t ImageAlign() const { return GetPVByte(6); }
  void SetImageAlign(uint8_t v) { SetPVByte(6, v); }

  // Keeps the image's pixels per unit of page length when the page format
  // changes; a size of 0 changes nothing.
  void PageSizeChanged(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX, int32_t NewPageY);
  // Offers the HTML template files of the document's folder for HTMLTemplateFile.
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint, TSClass_StavixTree& Tree) const override;
};

// The portal properties of a layout.
class TSClass_SLGraphicPortalConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGraphicPortalConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_SLGraphicWebConfig* WebConfig() const { return GetChild<TSClass_SLGraphicWebConfig>(1); }
};

// Which objects a quick layout accepts when it serves as a layout overview.
class TSClass_GraphicLayoutOverviewConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicLayoutOverviewConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8772); }
  String GetUserClassName() const override;

  // A condition with text macros of the location object.
  String ObjectCondition() const { return GetPVString(1); }
  void SetObjectCondition(const String& v) { SetPVString(1, v); }
  // Offers the macros of the location object of the document's first
  // single-object frame for ObjectCondition.
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint, TSClass_StavixTree& Tree) const override;
};

// The additional properties of a graphic document (its child GraphicExtConfig).
class TSClass_GraphicExtConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicExtConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8766); }
  String GetUserClassName() const override;

  bool EnablePortalFunctions() const { return GetPVBoolean(1); }
  void SetEnablePortalFunctions(bool v) { SetPVBoolean(1, v); }
  TSClass_SLGraphicPortalConfig* SLGraphicPortalConfig() const { return GetChild<TSClass_SLGraphicPortalConfig>(2); }
  TSClass_SLGraphicWebConfig* WebConfig() const;
  TSClass_StringList* GraphicExtParameters() const;
  bool LayoutOverviewConfiguration() const { return GetPVBoolean(4); }
  void SetLayoutOverviewConfiguration(bool v) { SetPVBoolean(4, v); }
  TSClass_GraphicLayoutOverviewConfig* LayoutOverviewConfig() const {
    return GetChild<TSClass_GraphicLayoutOverviewConfig>(5);
  }
  bool EnableEmbeddedLayouts() const { return GetPVBoolean(6); }
  void SetEnableEmbeddedLayouts(bool v) { SetPVBoolean(6, v); }
  TSClass_EmbeddedLayoutsConfig* EmbeddedLayoutsConfig() const { return GetChild<TSClass_EmbeddedLayoutsConfig>(7); }

  // The condition that places objects in the frames of a quick layout:
  // empty (no filtering) unless the overview condition applies.
  String OverviewObjectCondition() const;
  // The free parameter SpecialFunction switches on the geothermal profile.
  bool GeothermalProfileEnabled() const;
  // Whether the object tree shows the child of that ident: the portal,
  // overview and embedded-layout children only while their switch is on.
  bool TreeViewUI_ShowsChild(uint8_t ident) const;
};

// Adds these classes to the class registry (once).
void AddGraphicExtConfigClasses();

}  // namespace stavix
