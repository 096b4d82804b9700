// Copying persistent objects to the process clipboard, what may be pasted
// where, and the paste itself.
#include <exception>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "platform/Clipboard.h"

namespace stavix {

// Serialises an object into the clipboard, works out which edit commands fit the class found
// there, and applies a chosen paste. The info methods only fill in option bits, message ids and a
// name; ExecutePasteFromClipboard does not consult them and so does not repeat their limits.
// Classes are compared by the address of their TS_ClassInfo, so a derived class is no match. An
// object counts as a collection when GetCollectionClassInfo yields a non-null CollectionClass.
const char16_t* const kStavixObjectClipboardFormat = u"Stavix.Object";

// The stream is filled before the clipboard is opened, so an object that fails to save never gets
// as far as Empty. The const_cast is needed because saving runs the BeforeTSStore and AfterTSStore
// hooks through a non-const method.
void TS_Stavix::CopyToClipboard() const {
  try {
    TStavixStream s;
    const_cast<TS_Stavix*>(this)->SaveStavixClassToStream(s);
    auto& cb = platform::Clipboard::Instance();
    cb.Open();
    // Constructed only after Open has returned, so that Close follows it even when Empty or
    // SetData throws.
    struct Closer {
      platform::Clipboard& c;
      ~Closer() { c.Close(); }
    } closer{cb};
    cb.Empty();
    cb.SetData(kStavixObjectClipboardFormat, std::vector<uint8_t>(s.Data().begin(), s.Data().end()));
  } catch (const std::exception&) {
    // a copy that cannot be made leaves the clipboard as it was
  }
}

void TS_Stavix::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  TCollectionOptions o;
  GetCollectionClassInfo(o);
  info = TTS_ClipboardInfo{};
  info.ClipboardInfo = ClipOption(tclpo_CopyClass);
  if (o.CollectionClass) {
    if (o.MaxItemCount == 0 && clipClass == &ClassInfo())
      info.ClipboardInfo = ClipOption(tclpo_CopyClass) | ClipOption(tclpo_ReplaceItems) | ClipOption(tclpo_AddItems);
    // A limit of 0 means unlimited. With a limit of 5 and five items held, the result stays at
    // CopyClass alone, and the messages and item name keep their defaults.
    if (o.MaxItemCount > 0 && Count() >= o.MaxItemCount) return;
    if (clipClass == o.CollectionClass) info.ClipboardInfo |= ClipOption(tclpo_AddItems);
    info.ClipboardInfo |= ClipOption(tclpo_AddNewElement);
    info.ItemsChangeMsg = o.PropsMsg;
    info.ItemClassName = CollectionClassUserClassName();
    return;
  }
  if (clipClass == &ClassInfo()) {
    info.ClipboardInfo |= ClipOption(tclpo_PasteClass);
    info.ClassChangeMsg = GetClassChangeMsg();
  }
  if (ParentStavix && ParentStavix->TreeViewUI_HasConnection()) {
    TCollectionOptions p;
    ParentStavix->GetCollectionClassInfo(p);
    if (p.CollectionClass == &ClassInfo()) {
      // The parent's limits decide what this element may do: with a maximum of 3 and three items
      // held, inserting and adding are withheld; with a minimum of 1 and one item held, deleting
      // is.
      if (!(p.MaxItemCount > 0 && ParentStavix->Count() >= p.MaxItemCount))
        info.ClipboardInfo |= ClipOption(tclpo_InsertNewElement) | ClipOption(tclpo_AddNewElement);
      if (ParentStavix->Count() > p.MinItemCount) info.ClipboardInfo |= ClipOption(tclpo_DeleteElement);
      info.ItemsChangeMsg = p.PropsMsg;
    }
  }
  info.ItemClassName = GetUserClassName();
}

void TS_Stavix::CheckBasicClipboardInfo(const TS_ClassInfo* clipClass, uint16_t changeMsg,
                                        TTS_ClipboardInfo& info) const {
  info = TTS_ClipboardInfo{};
  info.ClipboardInfo = ClipOption(tclpo_CopyClass);
  if (clipClass == &ClassInfo()) info.ClipboardInfo |= ClipOption(tclpo_PasteClass);
  info.ClassChangeMsg = changeMsg;
  info.ItemsChangeMsg = 0;
  info.ItemClassName = GetUserClassName();
  if (CollectionClassType() || !ParentStavix || !ParentStavix->TreeViewUI_HasConnection()) return;
  TCollectionOptions p;
  ParentStavix->GetCollectionClassInfo(p);
  if (p.CollectionClass != &ClassInfo()) return;
  info.ClipboardInfo |= ClipOption(tclpo_InsertNewElement) | ClipOption(tclpo_AddNewElement);
  if (ParentStavix->Count() > p.MinItemCount) info.ClipboardInfo |= ClipOption(tclpo_DeleteElement);
}

void TS_Stavix::CheckCollectionClipboardInfo(const TS_ClassInfo* clipClass, const TS_ClassInfo* itemClass,
                                             TTS_ClipboardInfo& info, uint16_t itemsChangeMsg,
                                             const String& itemClassName) const {
  info = TTS_ClipboardInfo{};
  info.ClipboardInfo = ClipOption(tclpo_CopyClass);
  if (clipClass == &ClassInfo())
    info.ClipboardInfo |= ClipOption(tclpo_ReplaceItems) | ClipOption(tclpo_AddItems);
  // The null test matters because itemClass may be null too; two nulls would compare equal and
  // offer AddItems for an empty clipboard.
  if (clipClass && clipClass == itemClass) info.ClipboardInfo |= ClipOption(tclpo_AddItems);
  if (CollectionClassType()) info.ClipboardInfo |= ClipOption(tclpo_AddNewElement);
  info.ClassChangeMsg = 0;
  info.ItemsChangeMsg = itemsChangeMsg;
  info.ItemClassName = itemClassName;
}

void TS_Stavix::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass) return;
  switch (insertOption) {
    case tclpo_PasteClass:
      AssignClass(clipClass);
      AfterNewUserCollectionItem();
      return;
    case tclpo_ReplaceItems:
      AssignClass(clipClass);
      return;
    case tclpo_AddItems: {
      if (!BeforeUserAddCollectionItem()) return;
      const TS_ClassInfo* itemClass = CollectionClassType();
      if (!itemClass) return;
      // InitStavixClass receives the new item's 1-based place, 4 when three items are held. SortID
      // is saved and put back around AssignClass, and FIdent is cleared, so the copy keeps its own
      // place and no ident whatever the assignment writes.
      auto addCopy = [&](const TS_Stavix& source) {
        InitStavixClass(*itemClass, 0, Count() + 1);
        TS_Stavix* item = ObjectAt(Count() - 1);
        const int32_t sortId = item->SortID;
        item->AssignClass(&source);
        item->FIdent = 0;
        item->SortID = sortId;
        item->AfterAddCollectionItem();
        item->AfterNewUserCollectionItem();
      };
      if (&clipClass->ClassInfo() == &ClassInfo()) {
        std::vector<const TS_Stavix*> sources;  // taken first: the clipboard object may be this collection
        for (int i = 0; i < clipClass->Count(); ++i)
          if (const TS_Stavix* c = clipClass->ObjectAt(i)) sources.push_back(c);
        for (const TS_Stavix* c : sources) addCopy(*c);
      } else if (BeforeUserDuplicateCollectionItem(const_cast<TS_Stavix*>(clipClass))) {
        addCopy(*clipClass);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace stavix
