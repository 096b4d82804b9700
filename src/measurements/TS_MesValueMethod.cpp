/*
 * Keeps one numbered method and its rules towards the list that holds it. Numbering on adding and
 * the check for double numbers both look at the siblings through ParentStavix, and are skipped
 * when the parent is no method list.
 */
#include "measurements/TS_MesValueMethod.h"

#include "core/StavixMessages.h"
#include "measurements/TS_MesValueMethods.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueMethod, TS_Stavix)

void TSClass_MesValueMethod::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
}

void TSClass_MesValueMethod::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  auto* list = dynamic_cast<TSClass_MesValueMethods*>(ParentStavix);
  if (!list) return;
  // Starting from 0 gives the first method number 1; siblings numbered 3 and 7 give 8. The new
  // item itself is left out of the search.
  int32_t highest = 0;
  for (int i = 0; i < list->Count(); ++i)
    if (list->Method(i) != this && list->Method(i)->Ident() > highest) highest = list->Method(i)->Ident();
  SetIdent(highest + 1);
}

String TSClass_MesValueMethod::GetNameWithDIN() const {
  String name = Name();
  // Name "pH" with DIN "38404" gives "pH[38404]", while "pH DIN 38404" stays as it is.
  if (!DIN().empty() && name.find(u"DIN") == String::npos) name += u"[" + DIN() + u"]";
  return name;
}

bool TSClass_MesValueMethod::ClassIsValid(TTS_ValidInfo& info) const {
  auto fail = [&](const String& text) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_MesValueMethod*>(this);
    info.ErrorMessage = text;
    return false;
  };
  if (Name().empty()) return fail(GetMessage(8008));
  if (auto* list = dynamic_cast<const TSClass_MesValueMethods*>(ParentStavix))
    for (int i = 0; i < list->Count(); ++i) {
      const TSClass_MesValueMethod* other = list->Method(i);
      if (other != this && other->Ident() == Ident() && other->Name() != Name())
        return fail(GetMessageFmt(8007, {Ident(), other->Name()}));
    }
  return true;
}

}  // namespace stavix
