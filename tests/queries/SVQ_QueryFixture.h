// A layer query built in code for the execute-part and result-layer tests:
// the query with its definitions part (layer classifications, packets,
// sequences) and its execute part, every item set by its stored idents so
// that the fixture works whatever class the registry holds for them.
#pragma once

#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SVQ_Execute.h"

namespace stavix::test {

inline void EnsureLayerQueryClasses() {
  EnsureMessageTablesLoaded();
  AddLayerQueryDefinitionClasses();
  AddLayerQueryExecuteClasses();
}

// Sets a Word16 / string property of an object, declaring it when missing.
inline void SetFixtureWord16(TS_Stavix& o, uint8_t ident, uint16_t v) {
  if (!o.GetProperty(ident)) o.InitProperty<TS_PropertyWord16>(ident);
  o.SetPVWord16(ident, v);
}
inline void SetFixtureString(TS_Stavix& o, uint8_t ident, const String& v) {
  if (!o.GetProperty(ident)) o.InitProperty<TS_PropertyString>(ident);
  o.SetPVString(ident, v);
}
inline TS_Stavix& FixtureChild(TS_Stavix& o, uint8_t ident, uint16_t classId) {
  if (!o.GetChild(ident)) o.InitStavixClass(RequireStavixClass(classId), ident);
  return *o.GetChild(ident);
}
inline TSClass_IDList& FixtureIDList(TS_Stavix& o, uint8_t ident) {
  if (!o.GetChild<TSClass_IDList>(ident)) o.InitStavixClass<TSClass_IDList>(ident);
  return *o.GetChild<TSClass_IDList>(ident);
}

class LayerQueryFixture {
 public:
  LayerQueryFixture() {
    EnsureLayerQueryClasses();
    query = TS_Stavix::CreateRoot(RequireStavixClass(kClassIdSVQ_LayerQuery));
    TS_Stavix& definitions = FixtureChild(*query, 4, 855);
    FixtureChild(definitions, 2, 761);
    FixtureChild(definitions, 3, 766);
    FixtureChild(definitions, 4, 769);
    if (!query->GetChild(5)) query->InitStavixClass<TSClass_SVQ_Execute>(5);
  }

  TS_Stavix& Layers() { return *SVQ_DefinitionItems(*query, TSVQ_DefinitionList::Layers); }
  TS_Stavix& Pakete() { return *SVQ_DefinitionItems(*query, TSVQ_DefinitionList::Pakete); }
  TS_Stavix& Folgen() { return *SVQ_DefinitionItems(*query, TSVQ_DefinitionList::Folgen); }
  TSClass_SVQ_Execute& Execute() { return *query->GetChild<TSClass_SVQ_Execute>(5); }

  // A layer classification with its sign and result expression value.
  TS_Stavix& AddLayer(uint16_t id, const String& name, int32_t signNr = 0, uint32_t signColor = 0,
                      uint32_t backColor = 0xFFFFFF) {
    TS_Stavix& item = AddItem(Layers(), 757, id, name);
    SVQ_WriteGraphicSign(FixtureChild(item, 6, 103), {signNr, signColor, backColor});
    return item;
  }
  TS_Stavix& AddPaket(uint16_t id, const String& name, std::initializer_list<uint32_t> layerIDs, int32_t signNr = 0) {
    TS_Stavix& item = AddItem(Pakete(), 762, id, name);
    TSClass_IDList& list = FixtureIDList(item, 3);
    for (uint32_t l : layerIDs) list.AddID(l);
    SVQ_WriteGraphicSign(FixtureChild(item, 7, 103), {signNr, 0, 0xFFFFFF});
    return item;
  }
  TS_Stavix& AddFolge(uint16_t id, const String& name, int32_t signNr = 0) {
    TS_Stavix& item = AddItem(Folgen(), 768, id, name);
    SVQ_WriteGraphicSign(FixtureChild(item, 7, 103), {signNr, 0, 0xFFFFFF});
    return item;
  }

  StavixPtr<TS_Stavix> query;

 private:
  static TS_Stavix& AddItem(TS_Stavix& collection, uint16_t classId, uint16_t id, const String& name) {
    collection.InitStavixClass(RequireStavixClass(classId), 0, collection.Count() + 1);
    TS_Stavix& item = *collection.ObjectAt(collection.Count() - 1);
    SetFixtureWord16(item, 1, id);
    SetFixtureString(item, 2, name);
    return item;
  }
};

}  // namespace stavix::test
