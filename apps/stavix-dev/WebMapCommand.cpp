// stavix-dev ROOT webmap OUTDIR SERVICE WEBSITE
// Produces the web map of the demo map document "Site map" (the document
// archive of the database "Demo") with the demo's web-map template
// (maps/DemoWebMap.smt of ROOT) into OUTDIR: the page, the script and the
// GeoJSON of the map's query layer, whose URLs name SERVICE (the service's
// base URL) and WEBSITE. Prints the full name of every file written, page
// first. With OUTDIR the site's temporary folder, the service answers the
// page as /getportalfile?WEBSITE=<WEBSITE>&FILE=<page name>.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "DemoGISMap.h"
#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "maps/GK_MapView.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_Maps.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

int RunWebMapCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: stavix-dev ROOT webmap OUTDIR SERVICE WEBSITE\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("webmap", root)) return 1;
  EnsureMessageTablesLoaded();
  AddQueryObjectQueryClasses();
  AddMapClasses();
  try {
    const std::filesystem::path templateFile = std::filesystem::path(root) / kDemoWebMapTemplateFile;
    if (!std::filesystem::is_regular_file(templateFile)) {
      std::fprintf(stderr, "stavix-dev webmap: the web-map template %s is missing\n", templateFile.string().c_str());
      return 1;
    }
    auto tmpl = TS_Stavix::CreateRoot<TSClass_WebMap_Template>();
    tmpl->LoadStavixClassFromFile(templateFile.string());

    TPJO_Database& db = session.DemoProject()->NeedDatabase();
    // the documents of the database level of the archive
    TADCObjects docs;
    docs.PRJID = u"DBDEF";
    docs.INVID = u"DATABASE";
    db.DOCUMENTS_GetADCObjects(docs);
    TADCObject* doc = nullptr;
    for (int i = 0; i < docs.Count() && !doc; ++i)
      if (docs.At(i)->IsEGISMap() && docs.At(i)->ADC_NAME == kDemoMapDocumentName) doc = docs.At(i);
    if (!doc) {
      std::fprintf(stderr, "stavix-dev webmap: the archive holds no map \"%s\"\n", ToUtf8(kDemoMapDocumentName).c_str());
      return 1;
    }
    db.DOCUMENTS_ReadDocumentData(*doc, true);
    if (!doc->ADC_DATA) throw EStavixError::CreateStr(u"The map document has no content.");
    auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    doc->ADC_DATA->SetPosition(0);
    map->LoadStavixClassFromStream(*doc->ADC_DATA);
    map->SetCurrentDB(&db);
    gk::MapView view;
    view.SetSize(800, 600);
    map->LoadMapSettings(&view, UseCompleteLoading);
    if (map->ContainsErrorLayer()) {
      std::fprintf(stderr, "stavix-dev webmap: %s\n", ToUtf8(map->GetMapLoadErrorsText()).c_str());
      map->LoadMapSettings(nullptr, UseCompleteLoading);
      return 1;
    }
    map->SetWEBMAP_Template(std::move(tmpl));
    std::filesystem::create_directories(args[0]);
    std::vector<String> files;
    map->WEBMAP_ProduceAll(FromUtf8(std::filesystem::absolute(args[0]).string()), FromUtf8(args[1]),
                           FromUtf8(args[2]), files);
    map->LoadMapSettings(nullptr, UseCompleteLoading);
    for (const String& f : files) std::printf("%s\n", ToUtf8(f).c_str());
    return files.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev webmap: %s\n", ToUtf8(GetErrorText(e, true)).c_str());
    return 1;
  }
}

}  // namespace stavix
