/*
 * Fills a list object with laboratory items and describes it to the collection framework. Item
 * class and framework options are set in two places that must name the same class. The name list
 * serves selections: its first pair has an empty name and a null pointer, so readers must test the
 * pointer before using it.
 */
#include "measurements/TS_MesValueLaboratories.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueLaboratories, TS_Stavix)

void TSClass_MesValueLaboratories::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesValueLaboratory>();
}

String TSClass_MesValueLaboratories::GetUserClassName() const { return GetMessage(7889); }

void TSClass_MesValueLaboratories::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MesValueLaboratory::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

void TSClass_MesValueLaboratories::GetNameList(std::vector<std::pair<String, TSClass_MesValueLaboratory*>>& list) const {
  list.clear();
  list.emplace_back(String(), nullptr);
  for (int i = 0; i < Count(); ++i) list.emplace_back(Laboratory(i)->Name(), Laboratory(i));
}

}  // namespace stavix
