// The demo's XML export template configuration.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// Writes CONFIG/XMLTemplates.sxk with the template "Demo boreholes": a
// borehole element named by its short name, its position converted from
// EPSG 31467 to 4326 and one layer element per layer with its depth and its
// soil as a word of an internal code list.
void WriteDemoXmlTemplates(const String& configFolder);
// Writes web/DemoReport.odt: an OpenDocument text with the parameter
// placeholder "TextParam?Report title|" and, before the frame of its picture
// Pictures/log.png, the layout placeholder of the "Log" of borehole 1.
void WriteDemoReportTemplate(const String& webFolder);

}  // namespace stavix
