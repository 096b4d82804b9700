// The head of the demo log page and its legend: above the log the borehole's
// name, the project, the date and method of drilling, the coordinates and
// ground elevation and the scale (variable texts over the head data); below
// the log columns a legend of what the log draws (the legend element over
// the log's legend items: the soils' signs, the filter, the water levels and
// the samples).
#pragma once

#include "core/StavixTypes.h"
#include "graphics/TS_GraphicBasic.h"

namespace stavix {

class TSClass_GraphicObjects;
class TSClass_ObjectType;

// The drilling dates of the demo boreholes 1 to 3 (head field DRILLDATE).
inline constexpr const char16_t* kDemoDrillDates[3] = {u"04.03.2024", u"11.03.2024", u"18.03.2024"};
inline String DemoDrillDate(int n) { return n >= 1 && n <= 3 ? String(kDemoDrillDates[n - 1]) : String(); }
// The last day of drilling of boreholes 1 to 3 (head field BOHRZ_BIS; BOHRZ_VON is the drilling date).
inline constexpr const char16_t* kDemoDrillEndDates[3] = {u"06.03.2024", u"12.03.2024", u"19.03.2024"};
inline String DemoDrillEndDate(int n) { return n >= 1 && n <= 3 ? String(kDemoDrillEndDates[n - 1]) : String(); }

// The head lines of the page "Log", each a variable text of one line: the
// title, then project, date and method, then position and scale.
inline constexpr TElementRectangle kDemoLogTitleRectangle{300, 105, 1650, 75};
inline constexpr TElementRectangle kDemoLogHeadLine1{300, 185, 1650, 45};
inline constexpr TElementRectangle kDemoLogHeadLine2{300, 235, 1650, 45};
inline constexpr const char16_t* kDemoLogTitle = u"Borehole $SHORTNAME$: $LONGNAME$";
inline constexpr const char16_t* kDemoLogHeadText1 =
    u"Project: $%Project_PRJ_ID$$[ ]%Project_PRJ_NAME$   Drilled: $DRILLDATE$   Method: $METHOD$";
inline constexpr const char16_t* kDemoLogHeadText2 =
    u"E $XCOORD$  N $YCOORD$ (EPSG $EPSG$)   Ground elevation: $ZCOORDB$ m   Scale $%SCALE$";
// The legend below the log columns, above the driller's line.
inline constexpr TElementRectangle kDemoLogLegendRectangle{300, 2420, 1650, 280};
// The font size (points) of the head lines and the legend texts.
inline constexpr uint16_t kDemoLogHeadFontSize = 9;

// The borehole's variable SCALE: the scale of the page (calculated variable 3).
void AddDemoScaleVariable(TSClass_ObjectType& borehole);

// Adds the head lines below the title of the log's frame.
void AddDemoLogHead(TSClass_GraphicObjects& members);
// Adds the legend over the items of the log element of that name.
void AddDemoLogLegend(TSClass_GraphicObjects& members, const String& logName);

}  // namespace stavix
