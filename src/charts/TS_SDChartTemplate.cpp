/*
 * Builds the child items of the chart frames, gives them their defaults and lists them for the
 * editor tree. InitProperties fills numbered slots and the accessors fetch a child by the same
 * number, so both must change together. Defaults are set only where the Init call reports success.
 * In the full frame the contour has to exist before the two outer lines, which take their starting
 * properties from it.
 */
#include "charts/TS_SDChartTemplate.h"

#include <mutex>
#include <vector>

#include "charts/TS_SDChartParams.h"

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TextDrawOption, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartTemplate, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartTemplateSingleCharts, TS_Stavix)

namespace {
// Light grey of the division lines (red in the lowest byte).
constexpr int32_t kTemplateDivisionColor = 12632256;
constexpr uint8_t kTemplateHelpDivisionStyle = 3;
}  // namespace

void TSClass_TextDrawOption::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDoDraw(true);
  InitStavixClass<TSClass_Font>(2);
}

String TSClass_TextDrawOption::GetUserClassName() const { return GetMessage(FIdent == 1 ? 3313 : 3314); }
TSClass_Font* TSClass_TextDrawOption::Font() const { return GetChild<TSClass_Font>(2); }

void TSClass_SDChartTemplate::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TextDrawOption>(1, 1);
  if (InitStavixClass<TSClass_TextDrawOption>(2, 2)) {
    // Only the parameter titles get bold type of size 9; the axis labels in slot 1 keep whatever
    // the font class sets up itself.
    if (TSClass_Font* font = Parameters()->Font()) {
      font->SetFontBold(true);
      font->SetFontSize(9);
    }
  }
  InitStavixClass<TSClass_Line>(3, 3);
  // The colour is 192 * 65536 + 192 * 256 + 192, three equal parts, so this grey reads the same in
  // either byte order.
  if (InitStavixClass<TSClass_Line>(4, 4)) MainDivisions()->SetColor(kTemplateDivisionColor);
  if (InitStavixClass<TSClass_Line>(5, 6)) {
    HelpDivisions()->SetStyle(kTemplateHelpDivisionStyle);
    HelpDivisions()->SetColor(kTemplateDivisionColor);
  }
  InitProperty<TS_PropertyByte>(6);
  // AssignProperties reads the contour at this moment, so slot 3 must be filled earlier in the
  // method.
  if (InitStavixClass<TSClass_Line>(7, 5)) MainOuterLine()->AssignProperties(Contour());
  if (InitStavixClass<TSClass_Line>(8, 7)) HelpOuterLine()->AssignProperties(Contour());
}

String TSClass_SDChartTemplate::GetUserClassName() const { return GetMessage(3312); }
TSClass_Line* TSClass_SDChartTemplate::Contour() const { return GetChild<TSClass_Line>(3); }
TSClass_Line* TSClass_SDChartTemplate::MainDivisions() const { return GetChild<TSClass_Line>(4); }
TSClass_Line* TSClass_SDChartTemplate::HelpDivisions() const { return GetChild<TSClass_Line>(5); }
TSClass_Line* TSClass_SDChartTemplate::MainOuterLine() const { return GetChild<TSClass_Line>(7); }
TSClass_Line* TSClass_SDChartTemplate::HelpOuterLine() const { return GetChild<TSClass_Line>(8); }

std::vector<TS_Stavix*> TSClass_SDChartTemplate::EditorChildNodes() const {
  // The type is asked for on each call, so the list follows the enclosing chart. Rose and circle
  // charts yield at most four nodes, other types up to seven; BackGroundOpaque is a plain property
  // and gets none.
  const TCTO_DiagrammTyp type = EnclosingChartType(*this);
  const bool rose = type == TCTO_DiagrammTyp::sdtRose;
  const bool circle = type == TCTO_DiagrammTyp::sdtCircle;
  std::vector<TS_Stavix*> nodes;
  const auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  if (!rose) add(Labels());
  if (!circle) add(Parameters());
  add(Contour());
  add(MainDivisions());
  add(HelpDivisions());
  if (!rose && !circle) {
    add(MainOuterLine());
    add(HelpOuterLine());
  }
  return nodes;
}

void TSClass_SDChartTemplate::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

void TSClass_SDChartTemplateSingleCharts::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1, 1);
  InitProperty<TS_PropertyByte>(2);
}

String TSClass_SDChartTemplateSingleCharts::GetUserClassName() const { return GetMessage(3312); }
TSClass_Line* TSClass_SDChartTemplateSingleCharts::Contour() const { return GetChild<TSClass_Line>(1); }

void AddSDChartTemplateClasses() {
  static std::once_flag once;
  // Later calls return without registering again. If a registration throws, the flag stays open
  // and the next call starts over.
  std::call_once(once, [] {
    AddFontClasses();
    AddLineClasses();
    AddImplementedClass(TSClass_TextDrawOption::StaticClassInfo());
    AddImplementedClass(TSClass_SDChartTemplate::StaticClassInfo());
    AddImplementedClass(TSClass_SDChartTemplateSingleCharts::StaticClassInfo());
  });
}

}  // namespace stavix
