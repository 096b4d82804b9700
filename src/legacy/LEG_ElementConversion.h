#pragma once
// Conversion of the settings of the previous generation's data-bound layout
// elements (log, well, depth scale, groundwater, samples, symbol log, data
// sequence, report, time-line chart) and of pictures into the settings
// objects of the current elements. Each rule writes only into the object it
// is given; what it does not name keeps the current defaults.

#include "core/TS_OBJ.h"
#include "legacy/LEG_GraphicRecords.h"

namespace stavix {

class TSClass_SitePlanFrame;
class TSClass_SitePlanSymbol;

// The settings object of an element (or a scene's template object) filled
// from the parameter record of the legacy element; nothing when the object
// is not of the expected class.
void ConvertLogSettings(const TSLPG_EDinColDP& p, TS_Stavix& log);
void ConvertWellSettings(const TSLPG_EAusbauDP& p, TS_Stavix& well);
void ConvertDepthScaleSettings(const TSLPG_EMSkalaDP& p, TS_Stavix& depthScale);
void ConvertGWaterSettings(const TSLPG_EGrundwDP& p, TS_Stavix& gwater);
void ConvertSampleSettings(const TSLPG_EProbenDP& p, TS_Stavix& samples);
void ConvertSymbolLogSettings(const TSLPG_ESonderDP& p, TS_Stavix& symbolLog);
void ConvertDataSeqSettings(const TSLPG_ESondiDP& p, TS_Stavix& dataSeq);
void ConvertReportSettings(const TSLPG_LTableParam& p, TS_Stavix& report);
void ConvertTimeLineSettings(const TSLPG_GRFChartParam& p, TS_Stavix& chartParams);

// The settings of a new element (child 2 of a built or generic element)
// from the legacy element of its kind.
void ConvertElementSettings(const TSLO_EBasis& legacy, TS_Stavix& element);

// Pictures (a TSClass_Picture).
void ConvertPicture(const TSLBT_PictParam& p, TS_Stavix& picture);
void ConvertVarPicture(const TSLBT_PictParam& p, const TSLPG_VarPictParam& v, TS_Stavix& picture);

// Site-plan scene templates.
void ConvertSitePlanFrame(const TSLP_LPRahmDef& p, TSClass_SitePlanFrame& frame);
void ConvertSitePlanSymbol(const TSLP_LPSymDef& p, TSClass_SitePlanSymbol& symbol);

// The value formula of a legacy time-line series of kind 0 ("$WL:LEVEL@B0.50$").
String LegTimeLineFormula(const TCTO_SDBaseSeries& s);

}  // namespace stavix
