// stavix-dev ROOT tree OUTFILE
// Builds the object-manager tree over the demo's STAVIX.INI, expands
// Databases, Demo, DEMO01, Objects and its "All objects" query and prints
// each node shown (caption, image, method list) indented by its level;
// then selects demo borehole 1 through a selection parameter text, prints
// the selected node, and writes the project node's plug-in server text into
// OUTFILE (a new file only its owner can read: it may hold the password).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "DemoSession.h"
#include "DemoTree.h"
#include "DevCommands.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TSOMSY_System.h"
#include "objecttree/TSOM_PluginTexts.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix {

namespace {

void PrintNode(TSOM_Elementar& node, TSOM_MethodHost& host, int level) {
  host.ClearMethodList();
  node.GetMethodList();
  String methods;
  for (const auto& method : host.MethodList) {
    if (!methods.empty()) methods += u", ";
    methods += method->MethodName;
  }
  std::printf("%*s%s [%d] {%s}\n", level * 2, "", ToUtf8(node.GetUserClassName()).c_str(),
              int(node.GetClassImageIndex()), ToUtf8(methods).c_str());
}

void PrintShown(TSE_TreeNode& shown, TSOM_MethodHost& host, int level) {
  if (shown.Data && shown.Data->Is<TSOM_Elementar>()) PrintNode(*static_cast<TSOM_Elementar*>(shown.Data), host, level);
  for (const auto& child : shown.Children) PrintShown(*child, host, level + 1);
}

}  // namespace

int RunTreeCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT tree OUTFILE\n");
    return 2;
  }
  // The plug-in text goes into a new file only: an existing one is never
  // overwritten, so say so before the work rather than after it.
  std::error_code ec;
  if (std::filesystem::exists(args[0], ec)) {
    std::fprintf(stderr, "stavix-dev tree: %s exists; name a new file\n", args[0].c_str());
    return 1;
  }
  TDevDemoSession session;
  if (!session.Open("tree", root)) return 1;
  try {
    PrepareDevTreeClasses(false);
    TDevDemoTree demoTree;
    TSOM_MethodHost& host = demoTree.Host();
    TSOMDB_Databases* databases = demoTree.Databases();
    TSOM_Elementar* all = demoTree.AllObjects();
    TSOMDB_Project* project = demoTree.DemoProject();
    all->ExpandNode();
    PrintShown(*demoTree.Tree().TreeViewUI_TreeNode(), host, 0);

    TSOM_Elementar* selected = databases->COM_SelectObject(
        u"[Params]\r\nDatabase=Demo\r\nObjectType=1\r\nObjectID=DEMO010001BOH000\r\nParentNode=Project\r\n");
    std::printf("selected: ");
    if (selected) PrintNode(*selected, host, 0);
    else std::printf("none\n");

    WritePluginParamsFile(args[0], project->GetPluginServerParams(0, 0, u"", u"tree"));
    std::printf("plug-in text: %s\n", args[0].c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev tree: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace stavix
