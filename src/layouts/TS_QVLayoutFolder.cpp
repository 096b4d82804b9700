/*
 * Builds, searches and maintains the folder tree of the layout catalogue. Sub-folders and entries
 * are mixed in one child collection per folder, so the tree walks test an item's class and recurse
 * where it is a folder. New nodes go into their parent's collection, which then owns them, while
 * callers work with borrowed pointers. Methods that need the catalogue itself climb the
 * ParentStavix chain, so a folder has to stand in the tree for them to find it. The
 * ImmediateCalculate option is kept in the settings under the folder's SourceName, not in the
 * object.
 */
#include "layouts/TS_QVLayoutFolder.h"

#include <algorithm>
#include <mutex>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_QVLayout.h"
#include "layouts/TS_QVLayouts.h"
#include "queries/TS_SQResult.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVLayoutFolderObjects, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVLayoutFolder, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVLayoutFolders, TS_Stavix)

namespace {

// Shared by both AddFolder methods. The returned pointer is borrowed: owner holds the folder once
// it is inserted. Type, source and name are set first, so the folder is already complete when it
// enters the collection.
TSClass_QVLayoutFolder* NewFolder(TS_Stavix& owner, TQVLayoutFolderType type, const String& source,
                                  const String& name) {
  StavixPtr<TS_Stavix> made = TS_Stavix::CreateWithParent(TSClass_QVLayoutFolder::StaticClassInfo(), &owner);
  auto* folder = static_cast<TSClass_QVLayoutFolder*>(made.get());
  folder->ParentStavix = &owner;
  folder->LayoutFolderType = type;
  folder->SourceName = source;
  folder->SetFolderName(name);
  owner.Insert(made.release());
  return folder;
}

// Null passes through as null, so callers can check for a missing item and for the wrong class in
// one test.
TSClass_QVLayoutFolder* AsFolder(TS_Stavix* o) { return o ? o->As<TSClass_QVLayoutFolder>() : nullptr; }
TSClass_QVLayout* AsLayout(TS_Stavix* o) { return o ? o->As<TSClass_QVLayout>() : nullptr; }

// Brings folder names into one form for comparison: "C:\Plans" and "C:/Plans/" both become
// "C:/Plans/". An empty name becomes "/".
String WithDelimiter(const String& name) {
  String s = name;
  std::replace(s.begin(), s.end(), u'\\', u'/');
  if (s.empty() || s.back() != u'/') s += u'/';
  return s;
}

// The settings section of a folder's options.
String FolderOptionsSection(const String& source) {
  // Separators become underscores so that the source forms a single level below FolderOptions
  // instead of nested ones: "D:\Plans/A3" gives "D:_Plans_A3".
  String key = source;
  std::replace(key.begin(), key.end(), u'\\', u'_');
  std::replace(key.begin(), key.end(), u'/', u'_');
  return u"QVLayoutOptions\\FolderOptions\\" + key;
}

}  // namespace

// ----------------------------------------------------------------------------- folder objects

void TSClass_QVLayoutFolderObjects::InitProperties() {
  inherited::InitProperties();
  // The item type is the common base class because folders and entries stand side by side here.
  // Readers therefore have to check the class of an item before using it.
  LoadClassCollection<TS_Stavix>();
}

TSClass_QVLayoutFolder* TSClass_QVLayoutFolderObjects::AddFolder(TQVLayoutFolderType Type, const String& Source,
                                                                 const String& Name) {
  return NewFolder(*this, Type, Source, Name);
}

// The entry comes back with its default field values and is already owned by this collection; the
// caller fills in where its layout comes from.
TSClass_QVLayout* TSClass_QVLayoutFolderObjects::AddLayout() {
  StavixPtr<TS_Stavix> made = TS_Stavix::CreateWithParent(TSClass_QVLayout::StaticClassInfo(), this);
  auto* entry = static_cast<TSClass_QVLayout*>(made.get());
  entry->ParentStavix = this;
  Insert(made.release());
  return entry;
}

// Compares shown names, not file names, and looks at direct entries only; sub-folders are passed
// over without being searched.
TSClass_QVLayout* TSClass_QVLayoutFolderObjects::FindChildLayout(const String& LayoutName) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_QVLayout* entry = AsLayout(ObjectAt(i)); entry && SameText(entry->GetUserClassName(), LayoutName))
      return entry;
  return nullptr;
}

// The flags are only ever raised, so the caller must set both to false beforehand and can gather
// several folders into one list. Both end up true when the folder mixes the two kinds. Entries in
// sub-folders are not included.
void TSClass_QVLayoutFolderObjects::AddLayoutsToList(std::vector<TSClass_QVLayout*>& AList, bool& ReportHasMFrame,
                                                     bool& ReportHasSFrame) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_QVLayout* entry = AsLayout(ObjectAt(i))) {
      AList.push_back(entry);
      if (entry->HasMFrame())
        ReportHasMFrame = true;
      else
        ReportHasSFrame = true;
    }
}

// ----------------------------------------------------------------------------- folder

void TSClass_QVLayoutFolder::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_QVLayoutFolderObjects>(2);
}

String TSClass_QVLayoutFolder::GetUserClassName() const {
  // Trailing separators are dropped first, otherwise the last component of "C:/Plans/A3/" would be
  // empty instead of "A3". A name that is just "/" keeps its one character and yields an empty
  // result.
  String s = FolderName();
  while (s.size() > 1 && (s.back() == u'/' || s.back() == u'\\')) s.pop_back();
  const size_t slash = s.find_last_of(u"/\\");
  return slash == String::npos ? s : s.substr(slash + 1);
}

int32_t TSClass_QVLayoutFolder::GetClassImageIndex() const {
  // Zero is a valid image index; a negative value, the default, means that the folder type
  // decides.
  if (SpecialImageIndex >= 0) return SpecialImageIndex;
  if (LayoutFolderType == qvlft_LayoutList) return 144;
  if (LayoutFolderType == qvlft_report) return 266;
  return 129;
}

TSClass_QVLayoutFolderObjects* TSClass_QVLayoutFolder::FolderObjects() const {
  // Index 2 must match the one used in InitProperties; the tree walks use the result without a
  // null check.
  return GetChild<TSClass_QVLayoutFolderObjects>(2);
}

TSClass_QVLayoutFolder* TSClass_QVLayoutFolder::ParentFolder() const {
  // The direct parent of a sub-folder is the collection that holds it, so the climb has to step
  // over objects that are not folders.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* folder = p->As<TSClass_QVLayoutFolder>()) return folder;
  return nullptr;
}

TSClass_QVLayoutFolder* TSClass_QVLayoutFolder::RootFolder() {
  TSClass_QVLayoutFolder* folder = this;
  while (TSClass_QVLayoutFolder* parent = folder->ParentFolder()) folder = parent;
  return folder;
}

void TSClass_QVLayoutFolder::PrepareLayouts() {
  TSClass_QVLayouts* layouts = nullptr;
  // Without a catalogue above, the entries are still prepared, just without progress text.
  for (TS_Stavix* p = ParentStavix; p && !layouts; p = p->ParentStavix) layouts = p->As<TSClass_QVLayouts>();
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TS_Stavix* o = objects->ObjectAt(i);
    if (TSClass_QVLayoutFolder* folder = AsFolder(o)) {
      folder->PrepareLayouts();
    } else if (TSClass_QVLayout* entry = AsLayout(o)) {
      // Set before the work starts, so the progress text names the entry being prepared.
      if (layouts && layouts->Progress) layouts->Progress->ActionTxtInc = entry->GetUserClassName();
      entry->PrepareQVGraphic();
    }
  }
}

TSClass_QVLayout* TSClass_QVLayoutFolder::FindLayoutFile(const String& AFileName) const {
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TS_Stavix* o = objects->ObjectAt(i);
    if (TSClass_QVLayoutFolder* folder = AsFolder(o)) {
      if (TSClass_QVLayout* found = folder->FindLayoutFile(AFileName)) return found;
    } else if (TSClass_QVLayout* entry = AsLayout(o)) {
      // List entries and print formats can have no file name; skipping them keeps an empty
      // AFileName from matching one. Separators are not unified here, unlike in FindFolder.
      if (!entry->FileName.empty() && SameText(entry->FileName, AFileName)) return entry;
    }
  }
  return nullptr;
}

TSClass_QVLayoutFolder* TSClass_QVLayoutFolder::FindFolder(const String& AFolderName) {
  if (SameText(WithDelimiter(FolderName()), WithDelimiter(AFolderName))) return this;
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  for (int i = 0; i < objects->Count(); ++i)
    if (TSClass_QVLayoutFolder* folder = AsFolder(objects->ObjectAt(i)))
      if (TSClass_QVLayoutFolder* found = folder->FindFolder(AFolderName)) return found;
  return nullptr;
}

TSClass_QVLayout* TSClass_QVLayoutFolder::FindLayoutListLayout(const String& AName,
                                                               TSClass_QVLayoutFolder*& ParentReport) const {
  // Cleared first so that callers can tell two failures apart: null result with ParentReport set
  // means the report exists but holds no entry, null in both means no such report.
  ParentReport = nullptr;
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  if (StartsWithText(AName, u"REPORT:")) {
    // Both prefixes are 7 characters long, so "REPORT:Sales" leaves "Sales". The whole remainder
    // is compared, so a "|" and list file after the name must already be cut off.
    const String name = AName.substr(7);
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_QVLayoutFolder* folder = AsFolder(objects->ObjectAt(i));
      if (!folder || folder->LayoutFolderType != qvlft_report || !SameText(folder->FolderName(), name)) continue;
      ParentReport = folder;
      TSClass_QVLayoutFolderObjects* entries = folder->FolderObjects();
      for (int j = 0; j < entries->Count(); ++j)
        if (TSClass_QVLayout* entry = AsLayout(entries->ObjectAt(j))) return entry;
      return nullptr;
    }
    return nullptr;
  }
  if (StartsWithText(AName, u"LAYOUT:")) {
    const String name = AName.substr(7);
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_QVLayoutFolder* folder = AsFolder(objects->ObjectAt(i));
      // The first all-layouts folder settles the search, even when it has no entry of that name.
      if (folder && folder->LayoutFolderType == qvlft_allLayouts) return folder->FolderObjects()->FindChildLayout(name);
    }
  }
  return nullptr;
}

TSClass_QVLayout* TSClass_QVLayoutFolder::FindLayoutListLayout(const String& AName) const {
  TSClass_QVLayoutFolder* report = nullptr;
  return FindLayoutListLayout(AName, report);
}

void TSClass_QVLayoutFolder::ResortFolderObjects() {
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  // The pointers are copied because the collection is emptied before it is refilled. This relies
  // on DeleteAll detaching the items without freeing them, in contrast to AtFree.
  std::vector<TS_Object*> items(objects->Items().begin(), objects->Items().end());
  std::stable_sort(items.begin(), items.end(), [](TS_Object* a, TS_Object* b) {
    auto* sa = static_cast<TS_Stavix*>(a);
    auto* sb = static_cast<TS_Stavix*>(b);
    const bool fa = AsFolder(sa) != nullptr, fb = AsFolder(sb) != nullptr;
    // When just one of the two is a folder, it goes first whatever the names: entries "b" and "a"
    // with folder "Z" become "Z", "a", "b". Equal names keep their previous order through the
    // stable sort.
    if (fa != fb) return fa;
    return CompareText(sa->GetUserClassName(), sb->GetUserClassName()) < 0;
  });
  objects->DeleteAll();
  for (TS_Object* item : items) objects->Insert(item);
}

bool TSClass_QVLayoutFolder::HasLayouts() const {
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TS_Stavix* o = objects->ObjectAt(i);
    if (AsLayout(o)) return true;
    if (TSClass_QVLayoutFolder* folder = AsFolder(o); folder && folder->HasLayouts()) return true;
  }
  return false;
}

void TSClass_QVLayoutFolder::RemoveEmptyFolders() {
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  // Runs backwards because removing an item shifts the later ones down, while the indexes still to
  // visit stay valid. This folder itself stays even if nothing is left in it.
  for (int i = objects->Count() - 1; i >= 0; --i) {
    TSClass_QVLayoutFolder* folder = AsFolder(objects->ObjectAt(i));
    if (!folder) continue;
    folder->RemoveEmptyFolders();
    if (!folder->HasLayouts()) objects->AtFree(i);
  }
}

void TSClass_QVLayoutFolder::AddEGISFormatLayouts(const TEGISExtent* CurrentMapView) {
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  // Adds ten entries, portrait before landscape for each of the five sizes. Landscape swaps the
  // sides: A4 is 2100 x 2970 upright and 2970 x 2100 across.
  for (const TQVPrintFormat& format : kQVPrintFormats) {
    for (const bool landscape : {false, true}) {
      TSClass_QVLayout* entry = objects->AddLayout();
      entry->IsEGISPrintEntry = true;
      entry->SGraphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
      const String name = String(format.Name) + u" " + GetMessage(landscape ? 1053 : 1052);
      const int32_t w = landscape ? format.Height : format.Width;
      const int32_t h = landscape ? format.Width : format.Height;
      try {
        if (QVLayoutServices().PrepareFormatLayout)
          QVLayoutServices().PrepareFormatLayout(*entry->SGraphic, w, h, landscape, name, CurrentMapView);
        // A description set by the service wins. Without a service the layout stays empty but
        // still gets a name to show.
        if (entry->SGraphic->Description().empty()) entry->SGraphic->SetDescription(name);
      } catch (const std::exception& e) {
        // A failed format keeps its entry, with the error text in place of a working copy, and the
        // loop goes on with the next format.
        entry->SGraphic.reset();
        entry->LoadException = GetErrorText(e, false);
      }
    }
  }
}

void TSClass_QVLayoutFolder::CheckLayoutSnippets(const String& AbsoluteName) {
  TSClass_QVLayoutFolderObjects* objects = FolderObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TS_Stavix* o = objects->ObjectAt(i);
    if (TSClass_QVLayoutFolder* folder = AsFolder(o)) {
      folder->CheckLayoutSnippets(AbsoluteName);
    } else if (TSClass_QVLayout* entry = AsLayout(o)) {
      // While a loader is at work, the working copy belongs to its thread and must not be touched
      // from here. Entries not yet prepared are skipped as well.
      if (entry->SGraphic && entry->SGraphicCalculated && !entry->InGraphicLoader)
        entry->SGraphic->LAYOUTSNIPPETS_CheckChanges(AbsoluteName, true);
    }
  }
}

bool TSClass_QVLayoutFolder::ImmediateCalculate() const {
  // A folder with no stored value counts as switched on, as does any non-zero value. The setting
  // is read anew on each call, and folders with the same SourceName share it.
  const int32_t v = ReadRegInteger(kQVLayoutsRegKey, FolderOptionsSection(SourceName), u"ImmediateCalculate", 1);
  return v != 0;
}

void TSClass_QVLayoutFolder::SetImmediateCalculate(bool Value) {
  WriteRegInteger(kQVLayoutsRegKey, FolderOptionsSection(SourceName), u"ImmediateCalculate", Value ? 1 : 0);
}

String TSClass_QVLayoutFolder::GetThumbPreviewText() const {
  const TSClass_QVLayouts* layouts = nullptr;
  for (TS_Stavix* p = ParentStavix; p && !layouts; p = p->ParentStavix) layouts = p->As<TSClass_QVLayouts>();
  if (!layouts) return String();
  String text;
  TSClass_SQResultObjects* objects = layouts->SOMObjects()->GetObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TS_Stavix* o = objects->ObjectAt(i);
    auto* object = o ? o->As<TSClass_SQResultObject>() : nullptr;
    if (!object) continue;
    String name = object->VisName();
    // A name of exactly 40 characters stays whole; one of 41 becomes 40 characters plus "...", 43
    // in total.
    if (name.size() > 40) name = name.substr(0, 40) + u"...";
    // The line break goes in front of later lines, so the text does not end with one.
    if (!text.empty()) text += u"\r\n";
    text += u" - " + name;
  }
  return text;
}

// ----------------------------------------------------------------------------- root folders

void TSClass_QVLayoutFolders::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_QVLayoutFolder>();
}

// Gives null when the item is not a folder; the index is passed on unchecked.
TSClass_QVLayoutFolder* TSClass_QVLayoutFolders::Folder(int Index) const { return AsFolder(ObjectAt(Index)); }

TSClass_QVLayoutFolder* TSClass_QVLayoutFolders::AddFolder(TQVLayoutFolderType Type, const String& Source,
                                                           const String& Name) {
  return NewFolder(*this, Type, Source, Name);
}

// ----------------------------------------------------------------------------- services

TQVLayoutServices& QVLayoutServices() {
  // One instance for the whole process, created on first use. It is returned by reference so that
  // start-up code can set PrepareFormatLayout in it.
  static TQVLayoutServices services;
  return services;
}

void AddQVLayoutFolderClasses() {
  // Repeated or simultaneous calls register the classes once.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls : {&TSClass_QVLayoutFolderObjects::StaticClassInfo(),
                                    &TSClass_QVLayoutFolder::StaticClassInfo(),
                                    &TSClass_QVLayoutFolders::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
