// The collection of a graphic's further cross-sections: what deleting one
// asks.
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "maps/TS_Section.h"

namespace stavix {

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
  section->BeforeDelete();
  return true;
}

}  // namespace stavix
