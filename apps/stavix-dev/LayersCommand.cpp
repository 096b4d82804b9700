// stavix-dev ROOT layers [LOCATION]
// The layer pictures of a borehole of the demo project DEMO01 (location 1
// unless given): one line a layer with top, base and the sign numbers of its
// fill ("-" for a layer without fill sign).
#include <cstdio>
#include <filesystem>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Signs are joined by commas without spaces, so indexes 4 and 7 give "4,7" and the line keeps
// three space-separated columns.
String LayerPictureLine(const TSVO_LayerPic& pic) {
  String signs;
  // MainSignsC says how many entries of MainSigns are in use; entries past it are not read.
  for (int i = 0; i < pic.FillSign.MainSignsC; ++i) {
    if (!signs.empty()) signs += u",";
    signs += IntToStr(pic.FillSign.MainSigns[size_t(i)].Index);
  }
  return Ext_Str::FloatToDotStrFixed(2, pic.HG) + u" " + Ext_Str::FloatToDotStrFixed(2, pic.LG) + u" " +
         (signs.empty() ? String(u"-") : signs);
}

}  // namespace

// Answers 2 for wrong arguments, 1 when the session does not open or no layers are found, and 0
// otherwise.
int RunLayersCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT layers [LOCATION]\n");
    return 2;
  }
  int32_t location = 1;
  if (!args.empty()) {
    // The sign test runs only after a successful parse, so "abc", "0" and "-3" are all refused
    // here, before a session is opened.
    if (!Ext_Str::TryTextToInt(FromUtf8(args[0]), location) || location <= 0) {
      std::fprintf(stderr, "stavix-dev layers: '%s' is no location id\n", args[0].c_str());
      return 2;
    }
  }
  TDevDemoSession session;
  if (!session.Open("layers", root)) return 1;
  int result = 0;
  {
    TSClass_DatabaseProject* project = session.DemoProject();
    auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*borehole, location, TTableTypeSet(), TTableTypeSet());
    // WLLAYERS is chosen without a lookup of its own. Whether the chosen table yields layers is
    // told by the answer of LAYERS_CalculateTablePictures below.
    const String table = borehole->TABLES_FindTable(u"BHLAYERS") ? u"BHLAYERS" : u"WLLAYERS";
    TSVO_LayerPics pics;
    int32_t breakProz = 0;
    // A false answer sets the exit code but does not return: the loop below still runs over
    // whatever pics holds, and prints nothing when it is empty.
    if (!borehole->LAYERS_CalculateTablePictures(table, 0, pics, breakProz)) {
      std::fprintf(stderr, "stavix-dev layers: location %d has no layers\n", int(location));
      result = 1;
    }
    for (int i = 0; i < pics.Count(); ++i) std::printf("%s\n", ToUtf8(LayerPictureLine(pics[i])).c_str());
  }
  return result;
}

}  // namespace stavix
