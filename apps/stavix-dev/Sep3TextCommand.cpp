// stavix-dev ROOT sep3text FIELD TEXT [TOP BOTTOM]
// One SEP layer-description text of a field (a descriptor such as S3PETRO)
// converted into SEP3 as the object conversion converts it: the first pass,
// the second pass on a non-empty result and the sub-layers, with the first
// conversion that the root's conversion configuration gives (its file
// CONFIG/ABDBSEP3.CNV, or the default from CONFIG/SVZ-SEP1-SEP3.trl).
// Prints the SEP3 text, the errata, the error number and the report; exits
// with 1 while an error remains (of the text or of a sub-layer), so that a
// script sees the refusal.
#include <cstdio>
#include <string>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"

namespace stavix {

namespace {

bool ReadDepth(const std::string& text, double& value) {
  try {
    value = Ext_Str::StrToFloatStrict(FromUtf8(text));
  } catch (const std::exception&) {
    return false;
  }
  return value >= 0 && value < 100000;
}

}  // namespace

int RunSep3TextCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 4) {
    std::fprintf(stderr, "usage: stavix-dev ROOT sep3text FIELD TEXT [TOP BOTTOM]\n");
    return 2;
  }
  double top = 0, bottom = 9999;
  if (args.size() == 4 && (!ReadDepth(args[2], top) || !ReadDepth(args[3], bottom) || top > bottom)) {
    std::fprintf(stderr, "stavix-dev sep3text: TOP and BOTTOM are depths in metres, TOP not below BOTTOM\n");
    return 2;
  }
  const String field = FromUtf8(args[0]), text = FromUtf8(args[1]);
  if (text.size() > kSep3MaxFieldText) {
    std::fprintf(stderr, "stavix-dev sep3text: the text is longer than %zu characters\n", kSep3MaxFieldText);
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("sep3text", root)) return 1;
  AddExchangeClasses();
  if (!UsableDictionary(GlobalDictionaryRegistration(), field)) {
    std::fprintf(stderr, "stavix-dev sep3text: the dictionary %s is not registered or cannot be read\n",
                 args[0].c_str());
    return 1;
  }
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  config->Initialize();
  TSClass_ObjectConversion* conversion = config->ObjectConversions()->Item(0);
  const TSep3FieldConversion result = ConvertSep3FieldText(field, text, top, bottom, conversion);
  std::printf("SEP3: %s\n", ToUtf8(result.Text).c_str());
  for (const String& e : result.Errata) std::printf("erratum: %s\n", ToUtf8(e).c_str());
  std::printf("error: %d\n", int(result.ErrorNumber));
  if (result.Kept) std::printf("kept unconverted\n");
  // a sub-layer that failed reads "former: ! number"
  bool subLayerError = false;
  for (const String& line : result.SubLayerLines) {
    std::printf("sub-layer %s\n", ToUtf8(line).c_str());
    const size_t colon = line.find(u": ");
    subLayerError = subLayerError || (colon != String::npos && line.compare(colon + 2, 2, u"! ") == 0);
  }
  std::printf("%s\n", ToUtf8(Ext_Str::ReplaceAll(result.Report, u"\r\n", u"\n")).c_str());
  return result.ErrorNumber != 0 || subLayerError ? 1 : 0;
}

}  // namespace stavix
