// stavix-dev ROOT units FROM TO [VALUE]
#include <cstdio>
#include <filesystem>

#include "DevCommands.h"
#include "core/Ext_Str.h"
#include "model/ModelClasses.h"
#include "model/TS_SUnitSystem.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

int RunUnitsCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: stavix-dev ROOT units FROM TO [VALUE]\n");
    return 2;
  }
  // Stays 0 and unused when no VALUE is given; the number of arguments decides about the output at
  // the end.
  double value = 0;
  if (args.size() == 3) {
    bool ok = false;
    // The number is checked before the root is looked at, so a malformed VALUE returns 2 even when
    // the root is wrong as well.
    value = Ext_Str::TextToFloatCheck(FromUtf8(args[2]), ok);
    if (!ok) {
      std::fprintf(stderr, "stavix-dev units: '%s' is no number\n", args[2].c_str());
      return 2;
    }
  }
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI")) {
    std::fprintf(stderr, "stavix-dev units: %s holds no STAVIX.INI\n", folder.string().c_str());
    return 1;
  }
  AddModelClasses();
  CreateStavixConfig(FromUtf8(folder.string() + "/"));
  // Copied into a string of its own, because the configuration is freed on the next line and the
  // folder is still needed twice.
  const String syslib = StavixConfig()->GetConfigSystem()->SyslibFolder;
  FreeStavixConfig();
  // Checked up front so that a missing catalogue gets its own message instead of looking like an
  // unknown unit.
  if (!std::filesystem::is_regular_file(ToUtf8(syslib + kUnitCatalogueFileName))) {
    std::fprintf(stderr, "stavix-dev units: the system library holds no unit catalogue\n");
    return 1;
  }
  LoadSystemUnitCatalogue(syslib);
  TUnitConversionProtocol protocol;
  bool found = false;
  const auto affine = SystemUnitCatalogue()->GetConversionFactor(FromUtf8(args[0]), FromUtf8(args[1]), protocol, found);
  FreeSystemUnitCatalogue();
  // The protocol carries the reason of a refusal; an empty reason is reported as a missing unit
  // expression.
  if (!found) {
    std::fprintf(stderr, "stavix-dev units: %s\n",
                 ToUtf8(protocol.Reason.empty() ? u"no unit expression given" : protocol.Reason).c_str());
    return 1;
  }
  // With a VALUE the converted number is printed, without one the conversion itself as text.
  const String answer =
      args.size() == 3 ? Ext_Str::FloatToDotStrGeneral(affine->Transform(value)) : affine->ToString();
  std::printf("%s\n", ToUtf8(answer).c_str());
  return 0;
}

}  // namespace stavix
