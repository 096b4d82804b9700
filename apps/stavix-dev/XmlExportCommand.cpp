// stavix-dev ROOT xmlexport OUTDIR
// Exports the objects of DEMO01's "All objects" query of the object-manager
// tree through the demo template "Demo boreholes" into a zip archive of
// OUTDIR; prints the archive, its entries with their layer elements and the
// lines of the export log. Exits with 1 when any object failed.
#include <libxml/parser.h>
#include <zip.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "DemoSession.h"
#include "DemoTree.h"
#include "DevCommands.h"
#include "core/TSE_ViewHandlers.h"
#include "exchange/TS_Exchange.h"
#include "exchange/XML_ExportMethod.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TSOMSY_System.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix {

namespace {

// The number of "layer" elements below the root of an XML text; -1 when it is malformed.
int LayerElements(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (!doc) return -1;
  int n = 0;
  for (const xmlNode* c = xmlDocGetRootElement(doc)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == "layer") ++n;
  xmlFreeDoc(doc);
  return n;
}

}  // namespace

int RunXmlExportCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT xmlexport OUTDIR\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("xmlexport", root)) return 1;
  try {
    const std::filesystem::path out = std::filesystem::absolute(args[0]).lexically_normal();
    std::filesystem::create_directories(out);
    PrepareDevTreeClasses(true);
    TDevDemoTree demoTree;
    TSOM_Elementar* all = demoTree.AllObjects();

    auto method = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportXML>();
    TSClass_XML_ExportOptions* options = method->ExportOptions();
    options->SetTemplateName(u"Demo boreholes");
    options->SetExportFolder(FromUtf8(out.string()));
    options->SetExportTarget(TExportTarget::xmlET_ZipFile);
    method->Database = &session.DemoProject()->NeedDatabase();
    method->SOMClass = all;
    method->InitMethod();
    if (!method->GetExecuteEnabled()) throw std::runtime_error("the export is not enabled (no template?)");
    method->Run();

    const std::string archive = ToUtf8(options->ExportZipFileName());
    // Every object failing leaves no archive: the log says why.
    if (method->FailedCount == 0 || std::filesystem::exists(archive)) {
      std::printf("%s\n", std::filesystem::path(archive).filename().string().c_str());
      int error = 0;
      zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
      if (!z) throw std::runtime_error("the archive cannot be read");
      for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        std::string data(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (f) {
          zip_fread(f, data.data(), st.size);
          zip_fclose(f);
        }
        std::printf("%s: %d layer elements\n", st.name, LayerElements(data));
      }
      zip_discard(z);
    }
    std::ifstream log(ToUtf8(options->ExportLogFileName()));
    for (std::string line; std::getline(log, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::printf("log: %s\n", line.c_str());
    }
    if (method->FailedCount > 0) {
      std::fprintf(stderr, "stavix-dev xmlexport: %d of %d objects failed\n", int(method->FailedCount),
                   int(method->ToDoCount));
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev xmlexport: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace stavix
