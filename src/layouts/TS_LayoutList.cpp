/*
 * Keeps a set of complete layouts in one stream, together with named groups, reports and pictures.
 * Groups and reports hold list ids instead of pointers, so a report's layout is reached in steps:
 * report by name, its first id, then a linear search for the layout with that id. This works only
 * while ids are unique and references have a target, which is why loading ends with
 * FirstCalculation, and why deleting a layout by id first removes that id from groups and reports.
 * AddLayout and ExchangeLayout raise BadLayoutList, while a finished load or SaveToFileExt lowers
 * it. The list can also be split into single layout files with a reference list over them.
 */
#include "layouts/TS_LayoutList.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutReferenceList.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_NamedIDList, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutIDGroup, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutGroup, TSClass_LayoutIDGroup)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutReport, TSClass_LayoutIDGroup)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutGroups, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutReports, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutListPicture, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutListPictures, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutCollection, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutList, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayoutLists, TS_Stavix)

namespace {

constexpr int16_t kLayoutListOldStreamClassId = 3006;
constexpr int kLayoutListStreamEntry = 52;  // "Stavix20-LAYLST"
constexpr uint16_t kPictureClassId = 147;

// None of the list classes takes part in clipboard copying.
void NoClipboard(TTS_ClipboardInfo& info) { info = TTS_ClipboardInfo{}; }

// The static_cast checks nothing itself, so IsObject has to confirm first that the entry is a
// TS_Stavix. Null, plain entries and objects of another class all give nullptr, which callers use
// as a filter.
TSClass_Graphic* AsGraphic(TS_Object* o) {
  if (!o || !o->IsObject()) return nullptr;
  return static_cast<TS_Stavix*>(o)->As<TSClass_Graphic>();
}

// Entries that are null or no TS_Stavix count as having an empty name. The sort is stable, so
// layouts with equal names keep the order they had before.
void SortByShownName(std::vector<TS_Object*>& container) {
  std::stable_sort(container.begin(), container.end(), [](TS_Object* a, TS_Object* b) {
    const auto* sa = a && a->IsObject() ? static_cast<TS_Stavix*>(a) : nullptr;
    const auto* sb = b && b->IsObject() ? static_cast<TS_Stavix*>(b) : nullptr;
    const String na = sa ? sa->GetUserClassName() : String();
    const String nb = sb ? sb->GetUserClassName() : String();
    return CompareText(na, nb) < 0;
  });
}

}  // namespace

// The uniqueness check and the file names in SaveTOSLR both build on this name. Two layouts
// without Description therefore count as having the same name.
String LayoutShownName(const TSClass_Graphic& Layout) {
  const String d = Layout.Description();
  return d.empty() ? GetMessage(3032) : d;
}

// ----------------------------------------------------------------------------- named id lists

void TSClass_NamedIDList::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_IDList>(2);
}

TSClass_IDList* TSClass_NamedIDList::IDs() const { return GetChild<TSClass_IDList>(2); }

void TSClass_LayoutIDGroup::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_NamedIDList>(1);
}

void TSClass_LayoutIDGroup::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  NoClipboard(info);
}

// The accessors below allow for a missing NamedIDs child or id list: the name is then empty, the
// count 0, and SetName and AddID do nothing. IDAt is the exception.
TSClass_NamedIDList* TSClass_LayoutIDGroup::NamedIDs() const { return GetChild<TSClass_NamedIDList>(1); }
String TSClass_LayoutIDGroup::Name() const { return NamedIDs() ? NamedIDs()->Name() : String(); }
void TSClass_LayoutIDGroup::SetName(const String& v) {
  if (NamedIDs()) NamedIDs()->SetName(v);
}
TSClass_IDList* TSClass_LayoutIDGroup::LayoutIDs() const { return NamedIDs() ? NamedIDs()->IDs() : nullptr; }
int32_t TSClass_LayoutIDGroup::IDCount() const { return LayoutIDs() ? LayoutIDs()->Count() : 0; }
// Needs an existing id list, so call it only with an index from 0 to IDCount() - 1. IDCount is 0
// without a list, which keeps loops over it from getting here.
uint32_t TSClass_LayoutIDGroup::IDAt(int32_t index) const { return LayoutIDs()->GetID(index); }
bool TSClass_LayoutIDGroup::RemoveID(uint32_t id) { return LayoutIDs() && LayoutIDs()->DeleteID(id); }
void TSClass_LayoutIDGroup::AddID(uint32_t id) {
  if (LayoutIDs()) LayoutIDs()->AddID(id);
}

// Climbs the owners and lets the nearest layout list or reference list resolve the ids. The
// entries come in id order, an id listed twice adds its layout twice, and without such an owner
// the container stays as it was.
void TSClass_LayoutIDGroup::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix) {
    if (auto* list = p->As<TSClass_LayoutList>()) {
      // Passing false matters here: with true, an id without layout would be shown as the first
      // layout of the list.
      for (int32_t i = 0; i < IDCount(); ++i)
        if (TSClass_Graphic* g = list->GetLayoutByLListID(int32_t(IDAt(i)), false)) container.push_back(g);
      return;
    }
    if (auto* refs = p->As<TSClass_LayoutReferenceList>()) {
      // A report of a reference list names the references by their ID.
      for (int32_t i = 0; i < IDCount(); ++i)
        if (TSClass_LayoutReference* r = refs->LayoutReferences()->FindByID(IDAt(i)))
          if (r->ReferencedLayout()) container.push_back(r->ReferencedLayout());
      return;
    }
  }
}

// ----------------------------------------------------------------------------- groups and reports

void TSClass_LayoutGroups::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LayoutGroup>();
}
String TSClass_LayoutGroups::GetUserClassName() const { return GetMessage(2698); }
void TSClass_LayoutGroups::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LayoutGroup::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  options.HintRes = 3256;
}
void TSClass_LayoutGroups::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const { NoClipboard(info); }
TSClass_LayoutGroup* TSClass_LayoutGroups::Group(int32_t index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LayoutGroup>() : nullptr;
}

void TSClass_LayoutReports::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LayoutReport>();
}
String TSClass_LayoutReports::GetUserClassName() const { return GetMessage(2699); }
void TSClass_LayoutReports::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LayoutReport::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  options.HintRes = 3256;
}
void TSClass_LayoutReports::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const { NoClipboard(info); }
TSClass_LayoutReport* TSClass_LayoutReports::Report(int32_t index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LayoutReport>() : nullptr;
}
int32_t TSClass_LayoutReports::GetReportIdxByName(const String& ReportName) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (TSClass_LayoutReport* r = Report(i); r && SameText(r->Name(), ReportName)) return i;
  return -1;
}
TSClass_LayoutReport* TSClass_LayoutReports::GetReportByName(const String& ReportName) const {
  const int32_t i = GetReportIdxByName(ReportName);
  return i < 0 ? nullptr : Report(i);
}

// ----------------------------------------------------------------------------- pictures

void TSClass_LayoutListPicture::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A new entry gets an empty picture of the picture class when the program
  // has it; a stored one keeps whatever class it was stored with.
  const TS_ClassInfo* picture = GetStavixClass(kPictureClassId);
  if (!LoaderHasClass(2) && picture)
    InitStavixClass(*picture, 2);
  else
    InitVariantStavixClass(2);
}
void TSClass_LayoutListPicture::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  NoClipboard(info);
}

void TSClass_LayoutListPictures::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LayoutListPicture>();
}
String TSClass_LayoutListPictures::GetUserClassName() const { return GetMessage(2710); }
void TSClass_LayoutListPictures::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  NoClipboard(info);
}
TSClass_LayoutListPicture* TSClass_LayoutListPictures::Picture(int32_t index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LayoutListPicture>() : nullptr;
}

// ----------------------------------------------------------------------------- layout collection

void TSClass_LayoutCollection::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Graphic>();
}
String TSClass_LayoutCollection::GetUserClassName() const { return GetMessage(3514); }
void TSClass_LayoutCollection::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Graphic::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_hidebuttons};
  options.HintRes = 3256;
  options.MinItemCount = 1;
}
void TSClass_LayoutCollection::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const {
  NoClipboard(info);
}
void TSClass_LayoutCollection::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  const size_t first = container.size();
  for (TS_Object* o : Items())
    if (AsGraphic(o)) container.push_back(o);
  // The container may already hold entries of the caller, so only the part appended here is
  // sorted. With 2 entries present and 3 layouts added, first is 2 and positions 2 to 4 are
  // rewritten. The order of the collection itself does not change.
  std::vector<TS_Object*> mine(container.begin() + std::ptrdiff_t(first), container.end());
  SortByShownName(mine);
  std::copy(mine.begin(), mine.end(), container.begin() + std::ptrdiff_t(first));
}
TSClass_Graphic* TSClass_LayoutCollection::Layout(int32_t index) const { return AsGraphic(At(index)); }
void TSClass_LayoutCollection::SetAllToLayoutStyle() {
  for (TS_Object* o : Items())
    if (TSClass_Graphic* g = AsGraphic(o)) g->SetIsLayout(true);
}
// Sorting ignoring case brings equal names next to each other, so comparing neighbours is enough.
// "Plan", "Map", "plan" sorts to "Map", "Plan", "plan", and the last pair gives false. An empty
// collection counts as unique.
bool TSClass_LayoutCollection::IsLayoutNamesUnique() const {
  std::vector<String> names;
  for (TS_Object* o : Items())
    if (TSClass_Graphic* g = AsGraphic(o)) names.push_back(LayoutShownName(*g));
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  for (size_t i = 1; i < names.size(); ++i)
    if (SameText(names[i - 1], names[i])) return false;
  return true;
}

// ----------------------------------------------------------------------------- the layout list

void TSClass_LayoutList::InitProperties() {
  inherited::InitProperties();
  // These item numbers are the ones the accessors Layouts, LayoutListPictures, LayoutGroups and
  // Reports pass to GetChild, so both places have to change together.
  InitStavixClass<TSClass_LayoutCollection>(1);
  InitStavixClass<TSClass_LayoutListPictures>(2);
  InitStavixClass<TSClass_LayoutGroups>(3);
  InitStavixClass<TSClass_LayoutReports>(4);
}

void TSClass_LayoutList::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FClassFileName.clear();
  ADCName.clear();
  BadLayoutList = false;
  PAllQVLayoutsFolder = nullptr;
}

// The file name and the catalogue folder are not taken over. A target without a file name of its
// own therefore shows the copied ADCName. A source of another class, or none, copies nothing at
// this level.
void TSClass_LayoutList::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* other = source ? dynamic_cast<const TSClass_LayoutList*>(source) : nullptr) {
    ADCName = other->ADCName;
    BadLayoutList = other->BadLayoutList;
  }
}

String TSClass_LayoutList::GetUserClassName() const {
  if (!FClassFileName.empty()) return RemoveFileExt(ExtractFileName(FClassFileName));
  return ADCName;
}

void TSClass_LayoutList::GetClipboardInfo(const TS_ClassInfo*, TTS_ClipboardInfo& info) const { NoClipboard(info); }

void TSClass_LayoutList::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  for (TS_Stavix* part : {static_cast<TS_Stavix*>(Layouts()), static_cast<TS_Stavix*>(Reports()),
                          static_cast<TS_Stavix*>(LayoutGroups()), static_cast<TS_Stavix*>(LayoutListPictures())})
    if (part) container.push_back(part);
}

TSTMIdf TSClass_LayoutList::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kLayoutListOldStreamClassId;
  return StreamIdentifier(kLayoutListStreamEntry);
}

TSClass_LayoutCollection* TSClass_LayoutList::Layouts() const { return GetChild<TSClass_LayoutCollection>(1); }
TSClass_LayoutListPictures* TSClass_LayoutList::LayoutListPictures() const {
  return GetChild<TSClass_LayoutListPictures>(2);
}
TSClass_LayoutGroups* TSClass_LayoutList::LayoutGroups() const { return GetChild<TSClass_LayoutGroups>(3); }
TSClass_LayoutReports* TSClass_LayoutList::Reports() const { return GetChild<TSClass_LayoutReports>(4); }

int32_t TSClass_LayoutList::LayoutCount() const { return Layouts() ? Layouts()->Count() : 0; }
// Needs an existing collection. The loops in this class are bounded by LayoutCount, which is 0
// when there is none.
TSClass_Graphic* TSClass_LayoutList::Layout(int32_t index) const { return Layouts()->Layout(index); }

int32_t TSClass_LayoutList::IndexOfLayout(const TSClass_Graphic* AnLayout) const {
  return Layouts() && AnLayout ? Layouts()->IndexOf(AnLayout) : -1;
}

// Works by position and leaves groups and reports alone, so they may still hold the id of the
// freed layout. DeleteLayout is the call that clears those ids too.
void TSClass_LayoutList::AtFreeLayout(int32_t Idx) { Layouts()->AtFree(Idx); }

// Unlike AddLayout, this keeps the list id the layout arrives with and does not raise
// BadLayoutList. The caller has to bring an id that no other layout of the list uses, because
// lookups stop at the first match.
void TSClass_LayoutList::AtInsertLayout(int32_t Idx, StavixPtr<TSClass_Graphic> AnLayout) {
  AnLayout->ParentStavix = Layouts();
  AnLayout->FIdent = 0;
  Layouts()->AtInsert(Idx, AnLayout.get());
  // Ownership is given up only after AtInsert has returned. If the insertion throws, the StavixPtr
  // still holds the layout.
  AnLayout.release();
}

int32_t TSClass_LayoutList::AddLayout(StavixPtr<TSClass_Graphic> NewLayout) {
  // The id is chosen before the insertion, since GetFreeLListID looks at the layouts already in
  // the list and would otherwise count the id the new layout came with as taken.
  const int32_t id = GetFreeLListID();
  NewLayout->SetLListID(uint16_t(id));
  NewLayout->ParentStavix = Layouts();
  NewLayout->FIdent = 0;
  Layouts()->Insert(NewLayout.get());
  NewLayout.release();
  BadLayoutList = true;
  return id;
}

// The content is replaced inside the existing object, so pointers to OldLayout stay valid. Parent
// and list id are saved first and put back afterwards because AssignClass may overwrite them. With
// the id unchanged, groups and reports go on naming this layout.
void TSClass_LayoutList::ExchangeLayout(TSClass_Graphic& OldLayout, const TSClass_Graphic& NewLayout) {
  const uint16_t id = OldLayout.LListID();
  TS_Stavix* parent = OldLayout.ParentStavix;
  OldLayout.AssignClass(&NewLayout);
  OldLayout.ParentStavix = parent;
  OldLayout.SetLListID(id);
  BadLayoutList = true;
}

void TSClass_LayoutList::DeleteLayout(int32_t ALListID) {
  // The lookup must not fall back to the first layout, or an unknown id would delete an unrelated
  // one. An unknown id leaves the list untouched.
  TSClass_Graphic* layout = GetLayoutByLListID(ALListID, false);
  if (!layout) return;
  for (TS_Stavix* part : {static_cast<TS_Stavix*>(LayoutGroups()), static_cast<TS_Stavix*>(Reports())}) {
    if (!part) continue;
    // Groups and reports both derive from TSClass_LayoutIDGroup, so one loop serves the two
    // collections. Entries of another class are passed over.
    for (TS_Object* o : part->Items())
      if (auto* g = o->IsObject() ? static_cast<TS_Stavix*>(o)->As<TSClass_LayoutIDGroup>() : nullptr)
        g->RemoveID(uint32_t(ALListID));
  }
  Layouts()->FreeI(layout);
}

// The first match in list order wins, which is unambiguous only once FirstCalculation has made the
// ids unique. The fallback answers the layout at position 0, and an empty list gives nullptr even
// when the fallback is asked for.
TSClass_Graphic* TSClass_LayoutList::GetLayoutByLListID(int32_t ALListID, bool IfNotFoundGetFirst) const {
  const int32_t n = LayoutCount();
  for (int32_t i = 0; i < n; ++i)
    if (TSClass_Graphic* g = Layout(i); g && g->LListID() == ALListID) return g;
  if (IfNotFoundGetFirst && n > 0) return Layout(0);
  return nullptr;
}

// The comparison is exact, whereas report and picture names are compared ignoring case. A layout
// without Description cannot be found by the name it shows, and an empty AName always gives -1.
int32_t TSClass_LayoutList::GetLListIDByName(const String& AName) const {
  const int32_t n = LayoutCount();
  for (int32_t i = 0; i < n; ++i) {
    TSClass_Graphic* g = Layout(i);
    if (!g) continue;
    const String d = g->Description();
    if (!d.empty() && d == AName) return g->LListID();
  }
  return -1;
}

int32_t TSClass_LayoutList::GetFreeLListID() const {
  TStavixIntegerCollection ids;
  const int32_t n = LayoutCount();
  for (int32_t i = 0; i < n; ++i)
    if (TSClass_Graphic* g = Layout(i)) ids.Add(g->LListID());
  return ids.GetFirstFreeValue();
}

// Takes the first layout in list order with a different id. With ids 3 and 5, asking for 3 gives 5
// and asking for 5 gives 3; when no other id exists the answer is -1.
int32_t TSClass_LayoutList::GetAnyOtherLayoutID(int32_t ALListID) const {
  const int32_t n = LayoutCount();
  for (int32_t i = 0; i < n; ++i)
    if (TSClass_Graphic* g = Layout(i); g && g->LListID() != ALListID) return g->LListID();
  return -1;
}

// An empty name is refused at once, so it cannot match a picture entry that has no name. Otherwise
// the first entry equal ignoring case is taken.
TSClass_LayoutListPicture* TSClass_LayoutList::GetLayoutListPictureByName(const String& AName) const {
  if (AName.empty() || !LayoutListPictures()) return nullptr;
  for (int32_t i = 0; i < LayoutListPictures()->Count(); ++i)
    if (TSClass_LayoutListPicture* p = LayoutListPictures()->Picture(i); p && SameText(p->PictureName(), AName))
      return p;
  return nullptr;
}

TS_Stavix* TSClass_LayoutList::GetPictureByName(const String& AName) const {
  TSClass_LayoutListPicture* p = GetLayoutListPictureByName(AName);
  return p ? p->Picture() : nullptr;
}

// Appends in list order to whatever the vector already holds, with repeated and empty names
// included.
void TSClass_LayoutList::GetImageNames(std::vector<String>& LayoutListImages) const {
  if (!LayoutListPictures()) return;
  for (int32_t i = 0; i < LayoutListPictures()->Count(); ++i)
    if (TSClass_LayoutListPicture* p = LayoutListPictures()->Picture(i)) LayoutListImages.push_back(p->PictureName());
}

// The result is a list id, not a position: for a report with the ids 7 and 2 it is 7. Pass it to
// GetLayoutByLListID, not to Layout. A report without ids gives -1.
int32_t TSClass_LayoutList::GetFirstLayoutIdxOfReport(const TSClass_LayoutReport& Report) const {
  return Report.IDCount() > 0 ? int32_t(Report.IDAt(0)) : -1;
}

// ReportIndex is a position among the reports, but the answer is again the list id of a layout. An
// index out of range gives -1 instead of failing.
int32_t TSClass_LayoutList::GetFirstLayoutIdxOfReport(int32_t ReportIndex) const {
  if (!Reports() || ReportIndex < 0 || ReportIndex >= Reports()->Count()) return -1;
  TSClass_LayoutReport* r = Reports()->Report(ReportIndex);
  return r ? GetFirstLayoutIdxOfReport(*r) : -1;
}

// Looks at the first id alone. If that id has no layout, the answer is nullptr even when later ids
// of the report have one.
TSClass_Graphic* TSClass_LayoutList::GetFirstLayoutOfReport(const TSClass_LayoutReport& Report) const {
  const int32_t id = GetFirstLayoutIdxOfReport(Report);
  return id < 0 ? nullptr : GetLayoutByLListID(id, false);
}

// Width and height are each compared with those of the first layout, so 2100 x 2970 followed by
// 2970 x 2100 counts as different. Ids without layout are skipped, and a report whose first layout
// is missing counts as equal.
bool TSClass_LayoutList::EqualReportPageSizes(const TSClass_LayoutReport& Report) const {
  TSClass_Graphic* first = GetFirstLayoutOfReport(Report);
  if (!first) return true;
  for (int32_t i = 0; i < Report.IDCount(); ++i) {
    TSClass_Graphic* g = GetLayoutByLListID(int32_t(Report.IDAt(i)), false);
    if (g && (g->GetPageSizeX() != first->GetPageSizeX() || g->GetPageSizeY() != first->GetPageSizeY())) return false;
  }
  return true;
}

void TSClass_LayoutList::FirstCalculation() {
  // The smallest free id only grows while the walk hands out ids, so one
  // cursor over the ids in use finds each in turn (GetFreeLListID each time).
  std::set<int32_t> used, seen;
  // The ids of the whole list are collected before any is changed, so a replacement id cannot
  // collide with a layout further down.
  const int32_t n = LayoutCount();
  for (int32_t i = 0; i < n; ++i)
    if (TSClass_Graphic* g = Layout(i)) used.insert(g->LListID());
  int32_t freeId = 1;
  for (int32_t i = 0; i < n; ++i) {
    TSClass_Graphic* g = Layout(i);
    if (!g) continue;
    // An id of 0 or one already met is replaced, so the first holder of a duplicate keeps it and
    // references to it stay with that layout. For the ids 0, 2, 2, 1 the cursor skips 1 and 2 and
    // gives 3 to the first layout, the second keeps 2, the third gets 4 and the last keeps 1.
    if (g->LListID() == 0 || seen.count(g->LListID())) {
      while (used.count(freeId)) ++freeId;
      g->SetLListID(uint16_t(freeId));
      used.insert(freeId);
    }
    seen.insert(g->LListID());
    g->CreateSessionID();
    g->SetIsLayout(true);
    // The try block sits inside the loop so that one failing layout does not stop the preparation
    // of the rest. An exception not derived from std::exception still leaves the method.
    try {
      g->CALC_Initialization();
    } catch (const std::exception&) {
      // A layout that cannot calculate stays in the list as it is.
    }
  }
  // This pass has to wait until the walk above is finished, because only then does seen hold the
  // final id of each layout. A reference to a layout late in the list would otherwise be dropped.
  for (TS_Stavix* part : {static_cast<TS_Stavix*>(LayoutGroups()), static_cast<TS_Stavix*>(Reports())}) {
    if (!part) continue;
    for (TS_Object* o : part->Items()) {
      auto* group = o->IsObject() ? static_cast<TS_Stavix*>(o)->As<TSClass_LayoutIDGroup>() : nullptr;
      TSClass_IDList* ids = group ? group->LayoutIDs() : nullptr;
      if (!ids) continue;
      // Rebuilding keeps order and repetitions, which decide what a report prints. With layouts 1
      // and 2, the ids 2, 9, 1, 2 become 2, 1, 2.
      std::vector<uint32_t> kept;
      for (int32_t k = 0; k < ids->Count(); ++k)
        if (seen.count(int32_t(ids->GetID(k)))) kept.push_back(ids->GetID(k));
      // Equal sizes mean nothing was dropped, so an intact id list is not rewritten.
      if (int32_t(kept.size()) == ids->Count()) continue;
      ids->FreeAll();
      for (uint32_t id : kept) ids->AddID(id);
    }
  }
}

void TSClass_LayoutList::LoadStavixClassFromStream(TStream& s) {
  // The file's version decides the text mode, not a mode set before.
  (void)TakePendingTextMode();
  try {
    // Taken before the header is read, because the legacy converter receives the position where
    // the header begins, not where it ends.
    const uint64_t start = s.Position();
    const TSTMVersion v = ReadStreamHeader(s, StreamIdentifier(kLayoutListStreamEntry));
    SetLastReadVersion(kLayoutListStreamEntry, v.VHi, v.VLo);
    // Version 0.15 takes this branch; 0.16, 0.17 and any version with a high part above 0 take the
    // other one.
    if (v.VHi == 0 && v.VLo < 16) {
      // Lists of the previous generation go through the legacy converter.
      const auto& convert = LegacyGraphicServices().ConvertLayoutList;
      // Without a registered converter the load fails with the version numbers in the message,
      // before any content has been converted.
      if (!convert) throw EStavixError::CreateResFmt(61000, {int(v.VHi), int(v.VLo)});
      convert(s, start, *this);
    } else {
      // Version 16 stored its texts as 8-bit strings of the system code page.
      TextModeScope textMode(v.VHi == 0 && v.VLo == 16 ? 0 : 3);
      TS_StavixLoaded::ReadFromStreamScoped(s, TakePendingTextMode(),
                                            [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
    }
    // Runs for both ways of reading, and inside the try block so that a failure here also resets
    // the legacy load state.
    FirstCalculation();
  } catch (...) {
    ResetLegacyLoadState();
    throw;
  }
  ResetLegacyLoadState();
  // Comes last because a converter that fills the list through AddLayout would have raised the
  // flag. The id repairs of FirstCalculation do not mark the list as changed either.
  BadLayoutList = false;
}

void TSClass_LayoutList::LoadFromFile(const String& FileName) { LoadStavixClassFromFile(ToUtf8(FileName)); }

// The list is written to memory first and goes to disk in one step. File name and flag change only
// after that, so an exception on the way leaves both as they were. The layout mark is set
// beforehand so that it is part of the stored data.
void TSClass_LayoutList::SaveToFileExt(const String& FileName) {
  if (Layouts()) Layouts()->SetAllToLayoutStyle();
  TStavixStream s;
  SaveStavixClassToStream(s);
  WriteFileAtomic(ToUtf8(FileName), s.Data());
  SetClassFileName(FileName);
  BadLayoutList = false;
}

// Carries over the layouts and the reports; this method does not pass on the groups and pictures.
// The list itself keeps its layouts and its file name.
void TSClass_LayoutList::SaveTOSLR(const String& AFileName) {
  const String name = ExtractFileName(AFileName);
  // The folder name ends at the first dot, not at the extension: Plans.v2.SLC gives the subfolder
  // Plans. A name without a dot adds nothing, which leaves the folder the file itself is in.
  const size_t dot = name.find(u'.');
  const String folder =
      IncludeTrailingPathDelimiter(ExtractFilePath(AFileName) + (dot == String::npos ? String() : name.substr(0, dot)));
  // An existing folder is refused, so the layout files written below do not mix with files already
  // there.
  if (DirectoryExists(folder)) throw EStavixError::CreateResFmt(10059, {folder});
  // Names are checked before the folder is made, so a refused list leaves nothing behind.
  if (!Layouts() || !Layouts()->IsLayoutNamesUnique()) throw EStavixError::CreateRes(5646);
  // The x is a dummy file name, which makes the folder itself the directory part of the path.
  ForceFileDirectory(folder + u"x");
  auto refs = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  refs->SetClassFileName(AFileName);
  for (int32_t i = 0; i < LayoutCount(); ++i) {
    TSClass_Graphic* g = Layout(i);
    if (!g) continue;
    const String file = folder + ValidFileName(LayoutShownName(*g)) + u".SLO";
    // The layout keeps its place in the list: a copy is written.
    StavixPtr<TSClass_Graphic> copy = g->GetCopyOfGraphic(true, true);
    copy->SaveToFile(file);
    // The reference gets the list id of its layout. The reports copied below hold these ids and
    // would name the wrong layouts, or none, if new ones were given out.
    refs->LayoutReferences()->AddLayoutReferenceFromSLL(file, g->LListID());
  }
  if (Reports()) {
    // Emptied first so that the reference list ends up with exactly the reports of this list.
    refs->LayoutReports()->FreeAll();
    refs->LayoutReports()->AddCollectionClassItems(*Reports());
  }
  // Written after the layout files, so an exception during the loop leaves no new reference list
  // pointing to files that were not written.
  refs->SaveToFile(AFileName);
}

// Follows the exact comparison of GetLListIDByName, so "plan" does not find a layout described as
// "Plan".
bool TSClass_LayoutList::PORTAL_HasLayout(const String& LayoutName) const {
  return GetLListIDByName(LayoutName) >= 0;
}

TPoint TSClass_LayoutList::PORTAL_GetInitialPageSize(const String& AReportName) const {
  // An unknown report and a report that begins with no layout are refused
  // with the layout engine's messages 3304 and 1590 (as a reference list
  // refuses them), so the error answer names the report or the list.
  TSClass_LayoutReport* report = Reports() ? Reports()->GetReportByName(AReportName) : nullptr;
  if (!report) throw EStavixError::CreateResFmt(3304, TStavixErrorCategorie::EC_LayoutEngine_Error, {AReportName});
  TSClass_Graphic* first = GetFirstLayoutOfReport(*report);
  if (!first) throw EStavixError::CreateResFmt(1590, TStavixErrorCategorie::EC_LayoutEngine_Error, {GetUserClassName()});
  return TPoint{first->GetPageSizeX(), first->GetPageSizeY()};
}

// ----------------------------------------------------------------------------- lists of lists

void TSClass_LayoutLists::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LayoutList>();
}
void TSClass_LayoutLists::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LayoutList::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
}
TSClass_LayoutList* TSClass_LayoutLists::LayoutList(int32_t index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LayoutList>() : nullptr;
}

// May be called repeatedly and from several threads: call_once registers the classes a single time
// and makes concurrent callers wait. If a registration throws, the next call tries again. The
// reference list classes and the report printer are registered here as well.
void AddLayoutListClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_NamedIDList::StaticClassInfo(), &TSClass_LayoutGroup::StaticClassInfo(),
          &TSClass_LayoutReport::StaticClassInfo(), &TSClass_LayoutGroups::StaticClassInfo(),
          &TSClass_LayoutReports::StaticClassInfo(), &TSClass_LayoutListPicture::StaticClassInfo(),
          &TSClass_LayoutListPictures::StaticClassInfo(), &TSClass_LayoutCollection::StaticClassInfo(),
          &TSClass_LayoutList::StaticClassInfo(), &TSClass_LayoutLists::StaticClassInfo(),
          &TSClass_PortalReportPrinter::StaticClassInfo(), &TSClass_LayoutReference::StaticClassInfo(),
          &TSClass_LayoutReferences::StaticClassInfo(), &TSClass_LayoutReferenceList::StaticClassInfo(),
          &TSClass_LayoutReferenceLists::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
