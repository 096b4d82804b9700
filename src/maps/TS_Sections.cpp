// The collection of a graphic's further cross-sections: what deleting one
// asks and how the tree and the list show them.
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Section.h"

namespace stavix {

// Numbers the sections as it gathers them, writing SortID even though the method is const. The
// graphic's own section, its child 8, takes 1 if present and the collection follows, so a master
// and two further sections get 1, 2 and 3. Null entries use up no number.
std::vector<TSClass_Section*> TSClass_Sections::ShownSections() const {
  std::vector<TSClass_Section*> shown;
  auto* graphic = ParentStavix ? ParentStavix->As<TSClass_Graphic>() : nullptr;
  if (!graphic) return shown;
  int32_t sortID = 1;
  if (auto* master = graphic->GetChild<TSClass_Section>(8)) {
    master->SortID = sortID++;
    shown.push_back(master);
  }
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Section* section = Section(i)) {
      section->SortID = sortID++;
      shown.push_back(section);
    }
  return shown;
}

void TSClass_Sections::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  for (TSClass_Section* section : ShownSections()) TreeViewUI_AddChildClass(section);
}

void TSClass_Sections::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  for (TSClass_Section* section : ShownSections()) container.push_back(section);
}

// True lets the deletion go ahead. A section without objects, or with SchnittBrgC() at 0, is
// deleted without a question; otherwise anything but Yes keeps it.
bool TSClass_Sections::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  auto* section = item ? item->As<TSClass_Section>() : nullptr;
  if (!section) return true;
  const TSClass_SectionObjects* objects = section->SectionObjects();
  if (!objects || objects->SchnittBrgC() == 0) return true;
  const String text = GetMessage(4311) + u"\r\n" + GetMessage(4312) + u"\r\n\r\n" + GetMessage(4313);
  // Without a user the question answers No: the elements stay.
  if (ShowMessageDialogButtons(text, GetMessage(1732), TMsgDlgType::mtConfirmation, 0, 0, 0, 0, TMsgDlgBtn::mbNo,
                               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
    return false;
  // Must run here, while the section still exists, because returning true lets the caller delete
  // it.
  section->BeforeDelete();
  return true;
}

}  // namespace stavix
