// dxf LAYOUT LOCATION OUTFILE: a layout of the root's web folder prepared for
// a borehole of the demo project DEMO01 as the service prepares a portal
// image, and written as DXF drawings (one file a page).
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "DevCommands.h"
#include "StartupSteps.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"
#include "service/TS_StavixService.h"

namespace stavix {

namespace {

// Accepts 1 to 64 letters, digits, underscores and hyphens. Without dots, slashes or line breaks
// the name stays a single file name in the web folder and cannot split a line of the parameter
// text built from it.
bool IsLayoutName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

int RunDxfCommand(const std::string& root, const std::vector<std::string>& args) {
  // LOCATION must be one to four digits; the upper limit also keeps the padding count 4 - size
  // below from wrapping around.
  if (args.size() != 3 || !IsLayoutName(args[0]) || args[1].empty() || args[1].size() > 4 ||
      args[1].find_first_not_of("0123456789") != std::string::npos) {
    std::fprintf(stderr, "usage: stavix-dev ROOT dxf LAYOUT LOCATION OUTFILE\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  const std::filesystem::path layout = folder / "web" / (args[0] + ".slo");
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI") || !std::filesystem::is_regular_file(layout)) {
    std::fprintf(stderr, "stavix-dev dxf: %s holds no STAVIX.INI or no layout %s\n", folder.string().c_str(),
                 layout.string().c_str());
    return 1;
  }
  std::string location = args[1];
  location.insert(0, 4 - location.size(), '0');
  const String text = FromUtf8("[Params]\r\nEXECUTE=ProducePortalImage\r\nLAYOUT=" + layout.string() +
                               "\r\n\r\n[Database]\r\nName=Demo\r\n\r\n[Objects]\r\nObjectID1=DEMO01" + location +
                               "???000\r\n");
  int rc = 0;
  RegisterServiceProgramClasses();
  try {
    CreateStavixService(FromUtf8(folder.string() + "/"))->Start_StavixCore();
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(text, true, false, nullptr);
    TGraphicDocumentOutput page(*doc);
    TSClass_GraphicOutput(page).WriteToDXF(FromUtf8(std::filesystem::absolute(args[2]).string()));
    // Pages count from 1. The names are derived from OUTFILE as typed, whereas the drawing is
    // written through its absolute path, so a relative argument is printed as relative names.
    for (int32_t p = 1; p <= page.PageCount(); ++p)
      std::printf("%s\n", ToUtf8(PageFileName(FromUtf8(args[2]), p)).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev dxf: %s\n", e.what());
    rc = 1;
  }
  // The handler sets rc instead of returning, so the service and the start-up steps are cleared
  // after a caught failure as well as after success.
  FreeStavixService();
  ClearStartupSteps();
  return rc;
}

}  // namespace stavix
