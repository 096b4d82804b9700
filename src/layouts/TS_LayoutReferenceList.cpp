/*
 * Keeps references to layout files, stored as paths relative to the list's own file, together with
 * the reports that print them. Reading a list from a stream resolves each stored path against the
 * list's file name and loads the layouts found on disk, so without that name the references stay
 * without a layout. PrepareRuntimeLayouts then builds one working copy per reference in the same
 * order, so an index means the same in both collections. Reports name references by ID instead,
 * which leaves them independent of the order of the references.
 */
#include "layouts/TS_LayoutReferenceList.h"

#include <algorithm>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "layouts/TS_EmbeddedLayouts.h"
#include "layouts/TS_Graphic.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_LayoutReference, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutReferences, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutReferenceList, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutReferenceLists, TS_Stavix)

namespace {

constexpr int kReferenceListStreamEntry = 42;  // "Stavix-LayoutReferenceList"

// Makes paths comparable and resolvable whatever separator they were stored with: "sub\a" becomes
// "sub/a".
String WithSlashes(String s) {
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return s;
}

}  // namespace

// ----------------------------------------------------------------------------- one reference

void TSClass_LayoutReference::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyWord16>(2);
}

void TSClass_LayoutReference::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FReferencedLayout.reset();
}

void TSClass_LayoutReference::FreeRuntimeFields() {
  FReferencedLayout.reset();
  inherited::FreeRuntimeFields();
}

// A loaded layout supplies the name. Otherwise the label is followed by the resolved path, which
// is empty while the list has no file name.
String TSClass_LayoutReference::GetUserClassName() const {
  if (FReferencedLayout) return LayoutShownName(*FReferencedLayout);
  return GetMessage(8953) + u": " + GetRealFileName();
}

// 490 marks a reference whose path is unresolved or whose file does not exist; a reference outside
// a list gets 489, since there is nothing to resolve against.
int32_t TSClass_LayoutReference::GetClassImageIndex() const {
  const TSClass_LayoutReferenceList* list = ParentList();
  if (!list) return 489;
  const String real = GetRealFileName();
  return !real.empty() && FileExists(real) ? 489 : 490;
}

void TSClass_LayoutReference::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  info = TTS_ClipboardInfo{};
}

void TSClass_LayoutReference::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // The ID is set only for an item held directly by a references collection, because that
  // collection alone knows which IDs are taken.
  if (auto* refs = ParentStavix ? ParentStavix->As<TSClass_LayoutReferences>() : nullptr)
    SetID(uint16_t(refs->GetFreeID()));
}

// The direct parent is normally the references collection, so the search climbs until it meets the
// list; null means the reference is not part of one.
TSClass_LayoutReferenceList* TSClass_LayoutReference::ParentList() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* list = p->As<TSClass_LayoutReferenceList>()) return list;
  return nullptr;
}

// An empty result means the path cannot be resolved yet: no stored name, no list above, or a list
// without a file name. Callers test for it before touching the disk.
String TSClass_LayoutReference::GetRealFileName() const {
  const String rel = RelativeFileName();
  const TSClass_LayoutReferenceList* list = ParentList();
  if (rel.empty() || !list || list->GetClassFileName().empty()) return String();
  // Stored names may come from any system: both separators split folders.
  return CanonicalFileName(ExtractFilePath(list->GetClassFileName()), WithSlashes(rel));
}

// Without a value or a list file to be relative to, the stored name stays as it is; passing an
// empty string therefore does not clear it.
void TSClass_LayoutReference::SetRealFileName(const String& Value) {
  const TSClass_LayoutReferenceList* list = ParentList();
  if (Value.empty() || !list || list->GetClassFileName().empty()) return;
  // Both paths are made canonical first, so that the relative path is worked out between two names
  // of the same form.
  const String listFile = CanonicalFileName(String(), list->GetClassFileName());
  const String rel = ::stavix::RelativeFileName(CanonicalFileName(String(), Value), listFile);
  // A difference in separators alone, such as "sub\a" against "sub/a", does not rewrite the stored
  // name.
  if (!SameText(WithSlashes(rel), WithSlashes(RelativeFileName()))) SetRelativeFileName(rel);
}

void TSClass_LayoutReference::AddLayoutRuntimeInstance() {
  const TSClass_LayoutReferenceList* list = ParentList();
  // A layout already loaded is kept; reading the file again takes a call of
  // ClearLayoutRuntimeInstance first.
  if (!list || list->GetClassFileName().empty() || FReferencedLayout) return;
  const String real = GetRealFileName();
  // A missing file is no error here: the reference stays without a layout, and report runs skip
  // it.
  if (real.empty() || !FileExists(real)) return;
  // A file that cannot be read leaves its layout object with the reference.
  FReferencedLayout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  FReferencedLayout->LoadFromFileExt(real);
}

void TSClass_LayoutReference::ClearLayoutRuntimeInstance() { FReferencedLayout.reset(); }

// ----------------------------------------------------------------------------- references

void TSClass_LayoutReferences::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LayoutReference>();
}

String TSClass_LayoutReferences::GetUserClassName() const { return GetMessage(3511); }

void TSClass_LayoutReferences::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LayoutReference::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_SpecialButtonSet};
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up, TCollectionFrameButton::tcfbtn_Down};
}

void TSClass_LayoutReferences::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  info = TTS_ClipboardInfo{};
}

void TSClass_LayoutReferences::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  // Sorting works on a separate vector, so the collection keeps its own order, on which the
  // indexes of the runtime layouts depend.
  std::vector<TS_Object*> mine;
  for (TS_Object* o : Items())
    if (o->IsObject()) mine.push_back(o);
  // Items with equal names stay in collection order because the sort is stable.
  std::stable_sort(mine.begin(), mine.end(), [](TS_Object* a, TS_Object* b) {
    return CompareText(static_cast<TS_Stavix*>(a)->GetUserClassName(), static_cast<TS_Stavix*>(b)->GetUserClassName()) <
           0;
  });
  container.insert(container.end(), mine.begin(), mine.end());
}

bool TSClass_LayoutReferences::BeforeUserDeleteCollectionItem(TS_Stavix* Item) {
  auto* ref = Item ? Item->As<TSClass_LayoutReference>() : nullptr;
  TSClass_LayoutReferenceList* list = ref ? ref->ParentList() : nullptr;
  // The ID leaves the reports along with its reference. GetFreeID may hand a freed ID to a new
  // reference, and a report still holding it would then print that one instead.
  if (ref && list && list->LayoutReports()) {
    TSClass_LayoutReports* reports = list->LayoutReports();
    for (int32_t i = 0; i < reports->Count(); ++i)
      if (TSClass_LayoutReport* r = reports->Report(i)) r->RemoveID(ref->ID());
  }
  return true;
}

TSClass_LayoutReference* TSClass_LayoutReferences::Reference(int32_t index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LayoutReference>() : nullptr;
}

// With duplicate IDs the first reference wins; -1 means that none has the ID.
int32_t TSClass_LayoutReferences::IndexOfID(uint32_t ID) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (TSClass_LayoutReference* r = Reference(i); r && r->ID() == ID) return i;
  return -1;
}

TSClass_LayoutReference* TSClass_LayoutReferences::FindByID(uint32_t ID) const {
  const int32_t i = IndexOfID(ID);
  return i < 0 ? nullptr : Reference(i);
}

int32_t TSClass_LayoutReferences::GetFreeID() const {
  TStavixIntegerCollection ids;
  for (int32_t i = 0; i < Count(); ++i)
    if (TSClass_LayoutReference* r = Reference(i)) ids.Add(r->ID());
  return ids.GetFirstFreeValue();
}

TSClass_LayoutReference* TSClass_LayoutReferences::AddLayoutReferenceFromSLL(const String& ALayoutFileName,
                                                                             int32_t AOldLListID) {
  // The reference must be in the collection before its file name is set, because SetRealFileName
  // needs the list above it.
  auto* ref = static_cast<TSClass_LayoutReference*>(AddClassToCollection(TSClass_LayoutReference::StaticClassInfo()));
  ref->SetRealFileName(ALayoutFileName);
  // The old ID replaces whatever the collection gave, so entries that name it still find this
  // layout. It has to fit into 16 bits and be unique in the list.
  ref->SetID(uint16_t(AOldLListID));
  return ref;
}

// ----------------------------------------------------------------------------- the reference list

void TSClass_LayoutReferenceList::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LayoutReferences>(1);
  InitStavixClass<TSClass_LayoutReports>(2);
}

void TSClass_LayoutReferenceList::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FClassFileName.clear();
  // The collection exists from here on but stays empty until PrepareRuntimeLayouts fills it.
  FRuntimeLayouts = TS_Stavix::CreateRuntime<TSClass_LayoutCollection>(this);
}

void TSClass_LayoutReferenceList::FreeRuntimeFields() {
  FRuntimeLayouts.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_LayoutReferenceList::GetUserClassName() const {
  if (FClassFileName.empty()) return GetMessage(1552);
  return Displayname();
}

void TSClass_LayoutReferenceList::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  info = TTS_ClipboardInfo{};
}

TSTMIdf TSClass_LayoutReferenceList::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return StreamIdentifier(kReferenceListStreamEntry);
}

void TSClass_LayoutReferenceList::LoadStavixClassFromStream(TStream& s) {
  (void)TakePendingTextMode();
  // The header is read against the same identifier that GetStmIdf reports, so the two must stay in
  // step.
  ReadStreamHeader(s, StreamIdentifier(kReferenceListStreamEntry));
  TS_StavixLoaded::ReadFromStreamScoped(s, 3, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
  // Reading the list reads every referenced layout.
  if (TSClass_LayoutReferences* refs = LayoutReferences())
    for (int32_t i = 0; i < refs->Count(); ++i)
      if (TSClass_LayoutReference* r = refs->Reference(i)) r->AddLayoutRuntimeInstance();
}

TSClass_LayoutReferences* TSClass_LayoutReferenceList::LayoutReferences() const {
  return GetChild<TSClass_LayoutReferences>(1);
}

TSClass_LayoutReports* TSClass_LayoutReferenceList::LayoutReports() const { return GetChild<TSClass_LayoutReports>(2); }

// The name ends at the first dot, not the last: "a.b.c" gives "a", and a file name without a dot
// gives an empty string.
String TSClass_LayoutReferenceList::Displayname() const {
  const String name = ExtractFileName(FClassFileName);
  const size_t dot = name.find(u'.');
  return dot == String::npos ? String() : name.substr(0, dot);
}

void TSClass_LayoutReferenceList::LoadFromFile(const String& FileName) { LoadStavixClassFromFile(ToUtf8(FileName)); }

void TSClass_LayoutReferenceList::SaveToFile(const String& FileName) {
  // The list is written to memory first and the file name is taken over last, so an exception on
  // the way leaves the list with its previous name.
  TStavixStream s;
  SaveStavixClassToStream(s);
  WriteFileAtomic(ToUtf8(FileName), s.Data());
  SetClassFileName(FileName);
}

void TSClass_LayoutReferenceList::PrepareRuntimeLayouts() {
  // Copies from an earlier run are freed here, so pointers to them must not be kept across this
  // call.
  FRuntimeLayouts->FreeAll();
  TSClass_LayoutReferences* refs = LayoutReferences();
  // A reference without a layout gets an empty graphic as a placeholder. With three references of
  // which the second has no file, the third one's copy is still at index 2.
  for (int32_t i = 0; refs && i < refs->Count(); ++i) {
    TSClass_LayoutReference* r = refs->Reference(i);
    if (r && r->ReferencedLayout())
      FRuntimeLayouts->AddClassCopyToCollection(*r->ReferencedLayout());
    else
      FRuntimeLayouts->AddClassToCollection(TSClass_Graphic::StaticClassInfo());
  }
}

// Tells a real working copy from a placeholder by looking at the reference of the same index, so
// it holds only while the references are unchanged since PrepareRuntimeLayouts.
bool TSClass_LayoutReferenceList::GetIsValidLayout(int32_t AIndex) const {
  TSClass_LayoutReferences* refs = LayoutReferences();
  if (!refs || AIndex < 0 || AIndex >= refs->Count()) return false;
  TSClass_LayoutReference* r = refs->Reference(AIndex);
  return r && r->ReferencedLayout();
}

// ----------------------------------------------------------------------------- lists of reference lists

void TSClass_LayoutReferenceLists::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LayoutReferenceList>();
}

void TSClass_LayoutReferenceLists::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LayoutReferenceList::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
}

// Null stands for an index without an object as well as for an object of another class.
TSClass_LayoutReferenceList* TSClass_LayoutReferenceLists::ReferenceList(int32_t index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LayoutReferenceList>() : nullptr;
}

}  // namespace stavix
