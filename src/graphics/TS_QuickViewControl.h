#pragma once
// The base of the quick-view controls (layout interfaces): small persistent
// objects that carry one kind of setting of a layout (a scale, a time
// interval, the content of a text, ...). Elements see controls through this
// base; the layouts area defines the controls and the configuration that
// creates, prepares and applies them. The two controls that only text
// elements handle (content for text elements, page print number) live here
// beside the base, where the text elements can see them.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TLTO_CalculatedLocTypeVars;
class TSClass_GraphicElementar;
class TSClass_QVC_Elementar;

// The owner of a layout's controls that finds the handler of a control (the
// layout's quick-view search). A control finds it by walking up its parents.
class IQuickViewHandlerFinder {
 public:
  virtual ~IQuickViewHandlerFinder() = default;
  virtual TS_Stavix* QView_GetQVClassHandler(TSClass_QVC_Elementar* Config) = 0;
};

class TSClass_QVC_Elementar : public TS_Stavix {
  STAVIX_CLASS(TSClass_QVC_Elementar, TS_Stavix)
 public:
  // Every control starts with tree state 0.
  void InitRuntimeFields() override;
  // Controls take no part in clipboard copying.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // The shown name, image, change notice and help context of every control
  // class come from one table (TS_QuickViewControl.cpp); a class not in it
  // answers the object base's defaults.
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override;

  // Calculated location-type variables the control adds; none by default.
  virtual void AddCalculatedLocTypeVars(TLTO_CalculatedLocTypeVars& CalculatedLocTypeVars) {
    (void)CalculatedLocTypeVars;
  }
  // The number of portal parameters (-1: none); with a list, one description
  // per parameter is appended.
  virtual int32_t GetPortalParameterInfo(std::vector<String>* AList) const {
    (void)AList;
    return -1;
  }
  // The name by which a request line may select the control (empty: none).
  virtual String GetPortalName() const { return String(); }
  // Request values, by position. A value the control cannot read raises a
  // request error (EStavixError of category EC_WebService_URL_Error) and
  // leaves the control unchanged.
  virtual void AssignPortalParams(const std::vector<String>& Params) { (void)Params; }
  // The values as Name=Value lines.
  virtual void GetPortalParams(std::vector<String>& Params) const { (void)Params; }
  virtual String GetPortalFrameHTML() const { return String(); }
  virtual void SetPortalFrameHTML(const String& AValue) { (void)AValue; }

  // The handler its layout finds for the control; nullptr outside a layout.
  TS_Stavix* GetFrameInfoHandler() const override;
};

// Content for text elements (499): 1 ElementName, 2 Text, 3 AsRTF; run-time
// Elementar, the text element the control refers to.
class TSClass_QVC_TextSelElement : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_TextSelElement, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  String ElementName() const { return GetPVString(1); }
  void SetElementName(const String& v) { SetPVString(1, v); }
  String Text() const { return GetPVString(2); }
  void SetText(const String& v) { SetPVString(2, v); }
  bool AsRTF() const { return GetPVBoolean(3); }
  void SetAsRTF(bool v) { SetPVBoolean(3, v); }

  // Whether the control refers to the element: it is the control's Elementar,
  // or, while no element is bound, its element name (ASCII case ignored) is
  // the control's non-empty ElementName.
  bool RefersTo(const TSClass_GraphicElementar& Element) const;

  TSClass_GraphicElementar* Elementar = nullptr;
};

// Page print number (491): 1 StartNumber (1).
class TSClass_QVC_PrintPageStartNumber : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_PrintPageStartNumber, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;

  uint16_t StartNumber() const { return GetPVWord16(1); }
  void SetStartNumber(uint16_t v) { SetPVWord16(1, v); }
};

// Registers the base and the two controls of text elements (once).
void AddTextQuickViewControlClasses();

}  // namespace stavix
