#include "calculation/TS_TolvanLayoutData.h"

#include "core/Ext_Str.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

void TolvanPrepareExecutionForGraphic(TS_Stavix& execution) { (void)execution; }

String TolvanKernelRunText(double dateTime) { return Ext_Str::FormatDateTime(u"dd.mm.yyyy hh:nn:ss", dateTime); }

}  // namespace stavix
