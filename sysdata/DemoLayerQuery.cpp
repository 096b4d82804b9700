/*
 * Builds layer queries that sort ground layers by soil code and saves them as files. Both writers
 * share one builder, which makes a clause and a class for each soil and a classification over all
 * the classes. The legend query adds a result number to each class, while the demo query joins its
 * classes into packets that refer to them by id.
 */
#include "DemoLayerQuery.h"

#include <initializer_list>

#include "core/StavixIOUtils.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "queries/TS_SVQ_Classification.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_DefinitionCollections.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_Paket.h"
#include "queries/TS_SVQ_ResultParams.h"

namespace stavix {

namespace {

struct TSoilClass {
  const char16_t* Code;
  const char16_t* Name;
  const char16_t* Result;  // the class's result expression; empty for none
};

// A query over the demo boreholes with one class per soil code (class n the
// clause n over the soil field) and the classification "Soil groups" (id 1)
// over all of them.
StavixPtr<TSClass_SVQ_LayerQuery> NewSoilClassQuery(std::initializer_list<TSoilClass> soils) {
  AddLayerQueryClasses();
  auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  query->SetObjectTypeDesc(u"BOREHOLE");
  uint16_t id = 0;
  for (const TSoilClass& g : soils) {
    // Ids count from 1 in list order, and a clause and its class share one id. Zero stays free for
    // the "all classes" entry below.
    ++id;
    auto* clausel = static_cast<TSClass_SVQ_Clausel*>(
        query->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
    clausel->SetClauselID(id);
    clausel->SetClauselName(g.Name);
    clausel->SetClauselField(kDemoLayerQuerySoilField);
    clausel->ClauselDef()->SetSingleDef(g.Code);
    auto* layer = static_cast<TSClass_SVQ_Layer*>(
        query->Definitions()->Layers()->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
    layer->SetLayerID(id);
    layer->SetLayerName(g.Name);
    // Refers to the clause of the same id: class 3 gets the definition "$3:".
    layer->SetLayerDef(u"$" + IntToStr(id) + u":");
    // Tests the first character, so Result may be empty but must not be null.
    if (*g.Result) layer->LayerResult()->SetResultExpression(g.Result);
  }
  TSClass_SVQ_Operation* classes = query->Execute()->Classifications()->AddOperation(u"Soil groups");
  classes->SetOperationID(1);
  classes->IDs()->AddID(0);  // all classes
  return query;
}

}  // namespace

void WriteDemoAGSLegendQuery(const String& syslib) {
  auto query = NewSoilClassQuery({{u"T", u"Clay", u"201"},
                                  {u"U", u"Silt", u"301"},
                                  {u"S", u"Sand", u"401"},
                                  {u"G", u"Gravel", u"501"}});
  // The folder may be given with or without its trailing delimiter.
  query->SaveStavixClassToFile(ToUtf8(IncludeTrailingPathDelimiter(syslib) + kDemoAGSLegendFileName));
}

void WriteDemoLayerQuery(const String& queryFolder) {
  // The order fixes the ids: sand 1, gravel 2, silt 3, clay 4. The packets below name the classes
  // by these numbers, so reordering the list would change what they join.
  auto query =
      NewSoilClassQuery({{u"S", u"Sand", u""}, {u"G", u"Gravel", u""}, {u"U", u"Silt", u""}, {u"T", u"Clay", u""}});

  struct TPacket {
    uint16_t Id;
    const char16_t* Name;
    uint32_t First, Second;
  };
  for (const TPacket& p : {TPacket{1, u"Coarse soils", 1, 2}, TPacket{2, u"Fine soils", 3, 4}}) {
    auto* packet = static_cast<TSClass_SVQ_Paket*>(
        query->Definitions()->Pakete()->AddClassToCollection(TSClass_SVQ_Paket::StaticClassInfo()));
    packet->SetPaketID(p.Id);
    packet->SetPaketName(p.Name);
    packet->LayerList()->AddID(p.First);
    packet->LayerList()->AddID(p.Second);
  }
  TSClass_SVQ_Operation* general = query->Execute()->Generalisations()->AddOperation(u"Coarse and fine");
  general->SetOperationID(1);
  // These are the packet ids 1 and 2 set above, not class ids.
  general->IDs()->AddID(1);
  general->IDs()->AddID(2);

  query->SaveStavixClassToFile(ToUtf8(IncludeTrailingPathDelimiter(queryFolder) + kDemoLayerQueryFileName));
}

}  // namespace stavix
