#pragma once
// The legend element: a framed block of legend entries copied from a source
// (a layout element that keeps legend items, a site plan of that name, or,
// on a section-object layer, the section that owns the layer). It measures
// the entry texts, lets the legend model place the entries, sizes itself
// and turns the placed entries into plain layout elements for drawing or
// for breaking the legend apart.
#include <cstdint>

#include "boreholelogs/TS_LegendItems.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

// Children: 1 Basic (placement), 2 GraphicLegend (settings).
class TSClass_DrawGraphicLegend : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawGraphicLegend, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  // ElementName, else message 1335.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 186; }
  // The legend has no clipboard format of its own.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // The legend options.
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  String GetObjName() const override;
  // Calculated after the members of level 0 whose items it copies.
  uint8_t GetCalculationLevel() const override { return 1; }
  String GetLink_LinkToName() const override;
  // False for an empty name; else whether SourceElementName is that name (case ignored).
  bool Link_IsLinkedTo(StringView ALinkToName) const override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // 3868/3869 without a source name, 3870/3871 without items.
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  bool KeepInSectionBreakOff() const override { return CalcOK; }
  // Builds the parts into an element collection on that layer and answers
  // true; any other destination answers false and changes nothing.
  bool BreakOff(TS_Stavix* Destination, uint8_t DestinationLayer) override;

  TSClass_GraphicLegend* GraphicLegend() const { return GetChild<TSClass_GraphicLegend>(2); }
  // The source's item list; nullptr without a source.
  TSClass_LegendItems* FindLegendItems() const;

  // --- run-time fields ---
  // The source's items, measured and placed.
  StavixPtr<TSClass_LegendItems> m_RuntimeLegendItems;
  // The legend block: (XPos, YPos) to (XPos + needed width, YPos + needed height).
  TRect m_Rahmen;
  // Offset of the block's left edge inside the element, and the correction
  // of its width against XWide (the block is XWide + m_XDiff2 - m_XDiff1 wide).
  int32_t m_XDiff1 = 0;
  int32_t m_XDiff2 = 0;

 private:
  // The frame, texts and symbols of the placed items, added to Destination.
  void BuildParts(TS_Stavix& Destination, uint8_t Layer) const;
};

// The legend items of a site plan or section (the area that owns them
// registers the answer); nullptr for any other object.
using TLegendSourceItems = TSClass_LegendItems* (*)(TS_Stavix& Source);
void SetLegendSourceItems(TLegendSourceItems Answer);

void AddDrawGraphicLegendClasses();

}  // namespace stavix
