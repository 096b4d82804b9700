// legacy-graphic FILE: a graphic or layout, sign or symbol library, or
// section or site-plan scene list of the previous generation, converted by
// the loader of its current class and printed as class XML.
#include <cstdio>
#include <string>
#include <vector>

#include "DevCommands.h"
#include "boreholelogs/TS_DrawLog.h"
#include "charts/TS_Charts.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_PaperSizes.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "legacy/TS_Legacy.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SitePlanScenes.h"
#include "reports/TS_Reports.h"

namespace stavix {

namespace {

// The current class whose loader reads a file of this identity.
const TS_ClassInfo* ClassOfIdentity(const std::string& id) {
  if (id == "Stavix20-CADGRF" || id == "Stavix20-CADSHB") return &TSClass_Graphic::StaticClassInfo();
  if (id == "Stavix20-SGNLIB") return &TSClass_SignLib::StaticClassInfo();
  if (id == "Stavix20-SYMLIB") return &TSClass_SymbolLib::StaticClassInfo();
  if (id == "Stavix20-SSCENE") return &TSClass_SectionScenes::StaticClassInfo();
  if (id == "Stavix20-PSCENE") return &TSClass_SitePlanScenes::StaticClassInfo();
  return nullptr;
}

}  // namespace

int RunLegacyGraphicCommand(const std::string& root, const std::vector<std::string>& args) {
  (void)root;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT legacy-graphic FILE\n");
    return 2;
  }
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddGraphicLayerClasses();
  AddGraphicPageClasses();
  AddGraphicElementClasses();
  AddLayoutClasses();
  AddBoreholeLogClasses();
  AddChartClasses();
  AddReportClasses();
  AddMapClasses();
  AddLegacyClasses();
  RegisterLegacyStreamClasses();
  TStavixStream s;
  s.LoadFromFile(args[0]);
  // The stored header: old class id, identity length and text, version.
  std::string id;
  if (s.Size() >= 4) {
    const size_t n = size_t(s.Memory()[2] | (s.Memory()[3] << 8));
    if (s.Size() >= 4 + n) id.assign(reinterpret_cast<const char*>(s.Memory()) + 4, n);
  }
  const TS_ClassInfo* cls = ClassOfIdentity(id);
  if (!cls) {
    std::fprintf(stderr, "stavix-dev legacy-graphic: %s is no graphic, library or scene list\n", args[0].c_str());
    return 1;
  }
  StavixPtr<TS_Stavix> object = TS_Stavix::CreateRoot(*cls);
  object->LoadStavixClassFromStream(s);
  const std::string xml = ToUtf8(object->SaveToClassXMLString());
  std::fwrite(xml.data(), 1, xml.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace stavix
