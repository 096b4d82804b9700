#pragma once
// The variable text element: a text element whose text is a template. Its
// placeholders are replaced by data of the object the element shows (the
// location of its frame, one object of a multi-object frame, the first
// record of a data-source query, measurement values), by calculated
// variables of the layout, by quick-view selections and by the printed page
// number. For the portal it can be a link whose colour depends on
// conditions.
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_SLConditionLinks.h"

namespace stavix {

// Children in addition to the text element's: 3 GraphicObjectLink (which
// object and data source feed the text), 4 ConditionLinks (conditional
// portal links).
class TSClass_DrawVarText : public TSClass_DrawText {
  STAVIX_CLASS(TSClass_DrawVarText, TSClass_DrawText)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 50; }
  String GetObjName() const override;
  // A variable text keeps its calculation and pictures when its parameters
  // are set: its text is produced anew at each output.
  void SetParams() override {}
  TSClass_GraphicObjectLink* GetGraphicObjectLink() const override { return GetChild<TSClass_GraphicObjectLink>(3); }
  TSClass_SLConditionLinks* GetConditionLinks() const override { return GetChild<TSClass_SLConditionLinks>(4); }
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  using TSClass_GraphicElementar::GetMinElWide;
  bool QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) override {
    (void)SelectorName;
    (void)SelectorParam;
    return HasSelectorContent;
  }
  // Quick view: besides the content control of text elements, a text that
  // holds the printed page number handles the page print number: preparing
  // gives it the start page, a change writes it into the text.
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;
  // Pasting another variable text also takes its object link and condition links.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) override;
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) override;
  void GetOutPutText(bool ForDrawToDevice) override;
  int32_t GetConditionFontColor() const override;
  int32_t PORTAL_FontColor() const override;

  // Stored text to output text (backslash = line break, "¶" = backslash).
  void FinalFormatOutPutText(bool AllowMultiLine);
  // Reads (GetIt) or writes the start page of the printed page-number
  // placeholder ("$%PRNPAGE@n$" or "$%PRNBLATT@n$"); false when the text has none.
  bool GetSetPrnActPage(int32_t& APrnActPage, bool GetIt);

  // --- building one in code ---
  String Text() const;
  void SetText(const String& AText);
  // Adds a condition link without condition leading to the portal page of the layout.
  TSClass_SLConditionLink* AddPortalPageLink(const String& LayoutName);

  // --- run-time fields ---
  std::optional<TSLLinkParams> SLLinkParams;
  int32_t ConditionFontColor = 0;

 private:
  bool NeedsRecalculationAtOutput(TSClass_StavixObject& Shown) const;
  void CalculateOutPutText(bool ForDrawToDevice);
};

// Registers the variable text element (with the text element's classes).
void AddVarTextClasses();

}  // namespace stavix
