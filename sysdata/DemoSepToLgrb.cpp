/*
 * Joins a fixed list of code pairs into one text and saves it as a file in the system library.
 */
#include "DemoSepToLgrb.h"

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "exchange/TS_StavixObjectConverter.h"

namespace stavix {

void WriteDemoSepToLgrbCodeList(const String& syslib) {
  // drilling methods, drilling tools, pipe materials, filter kinds
  const char16_t* const lines[] = {u"RKS=RKB", u"BK=KB",   u"SP=SPUEL", u"SN=SCHN", u"KR=KERN",
                                   u"PVC=PVC", u"ST=STA",  u"HDPE=PE",  u"GWM=GWMS", u"BR=BRUN"};
  String text;
  for (const char16_t* line : lines) text += String(line) + u"\r\n";
  // The delimiter is added if absent, so syslib may come with or without it.
  Ext_Str::SaveTextFile(IncludeTrailingPathDelimiter(syslib) + kSepToLgrbFile, text);
}

}  // namespace stavix
