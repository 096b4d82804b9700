// Helpers of the layer-query definition tests: a stand-in for the owning
// query that answers the checks from a few fixed layer classifications and
// packets, and a stream round trip.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/TS_SVQ_Paket.h"

namespace stavix::test {

// A query holding definitions: layer classifications by id with their name
// and whether they look at main layers only, the sub-layer links, packet ids
// and clause references.
class FakeLayerQuery : public TS_Stavix, public TSVQ_DefinitionOwner {
  STAVIX_CLASS(FakeLayerQuery, TS_Stavix)
 public:
  struct LayerInfo {
    String Name;
    bool MainOnly = false;
    std::vector<uint32_t> SubLayerIDs;
  };
  std::map<uint32_t, LayerInfo> Layers;
  StavixPtr<TS_Stavix> Pakete = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
  std::set<int32_t> ClauselRefs;
  String SyntaxMessage;
  bool UIS = false, VOZE = false, DORA = false;

  bool CheckLayerIDList(const String& ids) const override {
    for (const String& e : SVQ_SplitCommaList(ids)) {
      uint32_t id = 0;
      if (!TryStrToID(e, id) || !Layers.count(id)) return false;
    }
    return true;
  }
  bool HasLayerWithSearchMain(const String& ids, String& layerText) const override {
    for (const String& e : SVQ_SplitCommaList(ids)) {
      uint32_t id = 0;
      auto it = TryStrToID(e, id) ? Layers.find(id) : Layers.end();
      if (it != Layers.end() && it->second.MainOnly) {
        layerText = u"ID: " + IntToStr(id) + u" - " + it->second.Name;
        return true;
      }
    }
    return false;
  }
  bool IsThisLayerIDInSubLayerDef(int32_t id, String& layerText) const override {
    for (const auto& [own, info] : Layers)
      for (uint32_t sub : info.SubLayerIDs)
        if (int32_t(sub) == id) {
          layerText = u"ID: " + IntToStr(own) + u" - " + info.Name;
          return true;
        }
    return false;
  }
  String GetLayerDefSyntaxMsg(const String&) const override { return SyntaxMessage; }
  TSClass_SVQ_Paket* FindPaket(int32_t id) const override {
    for (int i = 0; i < Pakete->Count(); ++i)
      if (auto* p = Pakete->ObjectAt(i)->As<TSClass_SVQ_Paket>(); p && p->PaketID() == id) return p;
    return nullptr;
  }
  void AddPaket(uint16_t id) {
    static_cast<TSClass_SVQ_Paket*>(Pakete->AddClassToCollection(TSClass_SVQ_Paket::StaticClassInfo()))->SetPaketID(id);
  }
  bool ClassificationParamsHasThisID(int32_t id) const override { return ClauselRefs.count(id) > 0; }
  bool QueryUIS() const override { return UIS; }
  bool QueryVOZE() const override { return VOZE; }
  bool QueryDORA() const override { return DORA; }
  bool GroundDescription = false;
  bool QueryObjectGroundDescription() const override { return GroundDescription; }
  String LayerTableDescriptor() const override { return u"SCHICHT"; }
};
inline STAVIX_IMPLEMENT_CLASS(FakeLayerQuery, TS_Stavix)

// Writes the object to a stream and reads it into a new object of its class.
template <class T>
StavixPtr<T> StreamRoundTrip(T& object) {
  TStavixStream s;
  object.SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<T>();
  back->LoadStavixClassFromStream(s);
  return back;
}

}  // namespace stavix::test
