#pragma once
// The frame of a chart: the contour, the main and minor division lines, the
// outer lines at the divisions, the axis labels and the parameter titles
// (TSClass_SDChartTemplate), the simpler frame of a pie chart
// (TSClass_SDChartTemplateSingleCharts) and the switchable text style of the
// labels (TSClass_TextDrawOption).
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Font;
class TSClass_Line;

// 1 DoDraw (true), 2 Font.
class TSClass_TextDrawOption : public TS_Stavix {
  STAVIX_CLASS(TSClass_TextDrawOption, TS_Stavix)
 public:
  void InitProperties() override;
  // "Axis labels" as child 1 of its owner, else "Parameter labels".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 26; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  bool DoDraw() const { return GetPVBoolean(1); }
  void SetDoDraw(bool v) { SetPVBoolean(1, v); }
  TSClass_Font* Font() const;
};

// 1 Labels, 2 Parameters, 3 Contour, 4 MainDivisions, 5 HelpDivisions,
// 6 BackGroundOpaque, 7 MainOuterLine, 8 HelpOuterLine.
class TSClass_SDChartTemplate : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartTemplate, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 116; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  TSClass_TextDrawOption* Labels() const { return GetChild<TSClass_TextDrawOption>(1); }
  TSClass_TextDrawOption* Parameters() const { return GetChild<TSClass_TextDrawOption>(2); }
  TSClass_Line* Contour() const;
  TSClass_Line* MainDivisions() const;
  TSClass_Line* HelpDivisions() const;
  bool BackGroundOpaque() const { return GetPVBoolean(6); }
  void SetBackGroundOpaque(bool v) { SetPVBoolean(6, v); }
  TSClass_Line* MainOuterLine() const;
  TSClass_Line* HelpOuterLine() const;
  // The editor tree: axis labels (not in rose charts), parameter labels (not
  // in circle charts), contour, main and help divisions, then the main and
  // help outer lines (neither in rose nor circle charts).
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// 1 Contour, 2 BackGroundOpaque.
class TSClass_SDChartTemplateSingleCharts : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartTemplateSingleCharts, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 116; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  TSClass_Line* Contour() const;
  bool BackGroundOpaque() const { return GetPVBoolean(2); }
  void SetBackGroundOpaque(bool v) { SetPVBoolean(2, v); }
};

// Adds the template classes to the class registry (once).
void AddSDChartTemplateClasses();

}  // namespace stavix
