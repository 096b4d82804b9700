// stavix-dev ROOT classify
// Classifies the layers of demo borehole 1 of DEMO01 with the demo layer
// query DEMOSOIL.SLQ of the system library (written there first when it is
// missing): one soil group per code of the SOIL dictionary. One line a
// layer: top, base, result id, result name and the sign numbers of the
// layer's result sign ("-" for none).
#include <cstdio>
#include <filesystem>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_Layer.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The demo query: a clause and a layer classification per soil code, each
// drawn with the code's hatch, and one classification over all of them.
void WriteDemoSoilQuery(const std::string& fileName) {
  auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  query->SetObjectTypeDesc(u"BOREHOLE");
  struct TGroup {
    const char16_t* Code;
    const char16_t* Name;
    int32_t Sign;
  };
  const TGroup groups[] = {{u"S", u"Sand", 101}, {u"G", u"Gravel", 102}, {u"U", u"Silt", 103}, {u"T", u"Clay", 104}};
  uint16_t id = 0;
  for (const TGroup& g : groups) {
    ++id;
    auto* clausel = static_cast<TSClass_SVQ_Clausel*>(
        query->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
    clausel->SetClauselID(id);
    clausel->SetClauselName(g.Name);
    clausel->SetClauselField(u"SOIL");
    clausel->ClauselDef()->SetSingleDef(g.Code);
    auto* layer = static_cast<TSClass_SVQ_Layer*>(
        query->Definitions()->Layers()->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
    layer->SetLayerID(id);
    layer->SetLayerName(g.Name);
    layer->SetLayerDef(u"$" + IntToStr(id) + u":");
    if (layer->LayerSign()) SVQ_WriteGraphicSign(*layer->LayerSign(), {g.Sign, 0, 0xFFFFFF});
  }
  TSClass_SVQ_Operation* op = query->Execute()->Classifications()->AddOperation(u"Soil groups");
  op->SetOperationID(1);
  op->IDs()->AddID(0);
  query->SaveStavixClassToFile(fileName);
}

String ClassifyLine(const TSClass_SVQ_LayerQuery& query, const TSClass_Record& row, const TSVO_LayerPic* pic) {
  // SLQLAYER without the project id: LOCID, RECID, SLQ_ID, DEPTHFROM, DEPTHTO, THICKNESS, RES_ID, ...
  const String resID = row.GetValue(6);
  int32_t id = 0;
  const TSClass_SVQ_Layer* layer = Ext_Str::TryTextToInt(resID, id) ? query.FindLayer(id) : nullptr;
  String signs;
  for (int i = 0; pic && i < pic->FillSign.MainSignsC; ++i) {
    if (!signs.empty()) signs += u",";
    signs += IntToStr(pic->FillSign.MainSigns[size_t(i)].Index);
  }
  return row.GetValue(3) + u" " + row.GetValue(4) + u" " + resID + u" " + (layer ? layer->LayerName() : u"-") +
         u" " + (signs.empty() ? String(u"-") : signs);
}

}  // namespace

int RunClassifyCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT classify\n");
    return 2;
  }
  AddLayerQueryClasses();
  TDevDemoSession session;
  if (!session.Open("classify", root)) return 1;
  const String syslib = session.Syslib();
  int result = 0;
  {
    const std::string queryFile = ToUtf8(syslib + u"DEMOSOIL.SLQ");
    if (!std::filesystem::is_regular_file(queryFile)) WriteDemoSoilQuery(queryFile);
    auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    query->LoadStavixClassFromFile(queryFile);

    TSClass_DatabaseProject* project = session.DemoProject();
    auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*borehole, 1, TTableTypeSet(), TTableTypeSet());
    TSClass_Table* layers = borehole->TABLES_FindTable(u"BHLAYERS");
    auto rows = TSClass_Table::CreateFromSystemStructure(u"SLQLAYER");
    TSVO_LayerPics pics;
    bool notUnique = false;
    const TSVQ_ClassError signs =
        layers ? query->SVQ_CalcClassificationSign(*borehole, TSVQ_Operation::slqo_class, *layers, 0, 0, true, 1, pics)
               : TSVQ_ClassError::slqce_tabs;
    if (!layers || signs != TSVQ_ClassError::slqce_OK ||
        !query->SVQ_CalcOperationLayer(*borehole, TSVQ_Operation::slqo_class, *layers, 1, String(), 1, *rows,
                                       qlcop_Memas | qlcop_WithoutSubLayers, notUnique)) {
      std::fprintf(stderr, "stavix-dev classify: the layers of borehole 1 could not be classified (code %d)\n",
                   int(signs));
      result = 1;
    }
    for (int i = 0; result == 0 && i < rows->RecordCount(); ++i)
      std::printf("%s\n", ToUtf8(ClassifyLine(*query, *rows->GetRecord(i), i < pics.Count() ? &pics[i] : nullptr)).c_str());
  }
  return result;
}

}  // namespace stavix
