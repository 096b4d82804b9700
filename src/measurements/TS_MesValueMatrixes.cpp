/*
 * Fills a list object with matrix items and describes it to the collection framework, where both
 * places must name the same item class. The name list pairs each name with a plain pointer to the
 * item, which stays with this list. Index 0 means no matrix, so matrix i stands at index i + 1.
 */
#include "measurements/TS_MesValueMatrixes.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueMatrixes, TS_Stavix)

void TSClass_MesValueMatrixes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesValueMatrix>();
}

String TSClass_MesValueMatrixes::GetUserClassName() const { return GetMessage(7888); }

void TSClass_MesValueMatrixes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MesValueMatrix::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

void TSClass_MesValueMatrixes::GetNameList(std::vector<std::pair<String, TSClass_MesValueMatrix*>>& list) const {
  list.clear();
  list.emplace_back(String(), nullptr);
  for (int i = 0; i < Count(); ++i) list.emplace_back(Matrix(i)->Name(), Matrix(i));
}

}  // namespace stavix
