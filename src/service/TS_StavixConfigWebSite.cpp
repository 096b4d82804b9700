/*
 * Keeps a tree of web sites, each owning a collection of layouts, and selects the site meant by a
 * portal number or a name. Values sit in numbered property slots that InitProperties creates, so
 * that step must come before any accessor is used. The layout collection guards its searches,
 * additions and start flag changes with one mutex, but the pointers it returns are used after the
 * lock is gone. A change of start layout runs through the collection so that setting one clears
 * the others.
 */
#include "service/TS_StavixConfigWebSite.h"

#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigWebLayout, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigWebLayouts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigWebSite, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigWebSites, TS_Stavix)

void TSClass_StavixConfigWebLayout::InitProperties() {
  inherited::InitProperties();
  // The slot numbers are a contract with the accessors and the collection: SetStartLayout writes
  // the start flag straight to slot 3, which therefore has to stay a byte property.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
}

String TSClass_StavixConfigWebLayout::GetUserClassName() const {
  String n = URLName();
  return n.empty() ? GetMessage(1042) : n;
}

// A layout inside a collection lets the collection set the flag, because only it can clear the
// siblings under its lock. Without such a parent there are no siblings, and the flag is set
// directly.
void TSClass_StavixConfigWebLayout::SetIsStartLayout(bool value) {
  if (auto* list = ParentStavix ? ParentStavix->As<TSClass_StavixConfigWebLayouts>() : nullptr) {
    list->SetStartLayout(this, value);
    return;
  }
  SetPVBoolean(3, value);
}

void TSClass_StavixConfigWebLayouts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixConfigWebLayout>();
}

void TSClass_StavixConfigWebLayouts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Fixes the item class of the collection. The static_casts in the searches below rely on it.
  options.CollectionClass = &TSClass_StavixConfigWebLayout::StaticClassInfo();
}

String TSClass_StavixConfigWebLayouts::GetUserClassName() const { return GetMessage(2697); }

TS_Stavix* TSClass_StavixConfigWebLayouts::ImportCollectionClass() {
  String folder;
  // A cancelled folder choice returns null. Otherwise the collection itself comes back, even if
  // the folder held no layouts.
  if (!SelectFolder(GetMessage(1658), folder, String(), false)) return nullptr;
  ImportFolder(folder);
  return this;
}

// False means only that the folder name was empty; a folder without matching files still gives
// true. The mutex must not be held here, since AddLayout takes it for each file.
bool TSClass_StavixConfigWebLayouts::ImportFolder(const String& folder) {
  if (folder.empty()) return false;
  std::vector<String> files;
  GetFileList(folder, u"*.SLO", files, false);
  for (const String& f : files) AddLayout(FileBaseName(f), f);
  return true;
}

TSClass_StavixConfigWebLayout* TSClass_StavixConfigWebLayouts::FindByURLName(const String& name, bool ignoreCase) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (TS_Object* o : Items()) {
    auto* l = static_cast<TSClass_StavixConfigWebLayout*>(o);
    // The first match in collection order wins, so a later layout with the same URL name is not
    // found this way.
    String n = l->URLName();
    if (ignoreCase ? SameText(n, name) : n == name) return l;
  }
  return nullptr;
}

TSClass_StavixConfigWebLayout* TSClass_StavixConfigWebLayouts::AddLayout(const String& urlName, const String& fileName) {
  // The names are set before the lock is released, so a search never meets a layout that is still
  // unnamed. Existing entries are not compared; FindOrAddLayout does that.
  std::lock_guard<std::mutex> lock(mutex_);
  auto* l = static_cast<TSClass_StavixConfigWebLayout*>(AddClassToCollection(TSClass_StavixConfigWebLayout::StaticClassInfo()));
  l->SetURLName(urlName);
  l->SetFileName(fileName);
  return l;
}

TSClass_StavixConfigWebLayout* TSClass_StavixConfigWebLayouts::FindOrAddLayout(const String& urlName,
                                                                               const String& fileName) {
  // Search and addition share one lock, so two threads asking for the same pair cannot both add
  // it. The code is written out here because calling AddLayout would lock the non-recursive mutex
  // a second time.
  std::lock_guard<std::mutex> lock(mutex_);
  for (TS_Object* o : Items()) {
    auto* l = static_cast<TSClass_StavixConfigWebLayout*>(o);
    // Both names must match. If "a" with "x.SLO" exists, asking for "a" with "y.SLO" adds a second
    // layout.
    if (l->URLName() == urlName && l->FileName() == fileName) return l;
  }
  auto* l = static_cast<TSClass_StavixConfigWebLayout*>(AddClassToCollection(TSClass_StavixConfigWebLayout::StaticClassInfo()));
  l->SetURLName(urlName);
  l->SetFileName(fileName);
  return l;
}

// Writes slot 3 directly, as SetIsStartLayout would call back into this method and block on the
// mutex. With A as start layout, setting B to true clears A; setting A to false leaves no start
// layout, and StartLayout then returns null.
void TSClass_StavixConfigWebLayouts::SetStartLayout(TSClass_StavixConfigWebLayout* layout, bool value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (value)
    for (TS_Object* o : Items())
      if (o != layout && o->IsObject()) static_cast<TS_Stavix*>(o)->SetPVBoolean(3, false);
  layout->SetPVBoolean(3, value);
}

TSClass_StavixConfigWebLayout* TSClass_StavixConfigWebLayouts::StartLayout() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (TS_Object* o : Items())
    if (static_cast<TSClass_StavixConfigWebLayout*>(o)->IsStartLayout())
      return static_cast<TSClass_StavixConfigWebLayout*>(o);
  return nullptr;
}

void TSClass_StavixConfigWebSite::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 7; ++i) InitProperty<TS_PropertyString>(i);
  InitStavixClass<TSClass_StavixConfigWebLayouts>(8);
  InitProperty<TS_PropertyByte>(9);
  // The default true is written only when InitProperty reports success; otherwise slot 10 is left
  // as it is.
  if (InitProperty<TS_PropertyByte>(10)) SetPVBoolean(10, true);
}

String TSClass_StavixConfigWebSite::GetWebSiteRoot() const {
  String r = GetPVPathString(2);
  // Either kind of slash counts as an ending: "C:/web" becomes "C:/web/". An empty root stays
  // empty, as a lone "/" would mean the file system root.
  if (!r.empty() && r.back() != u'/' && r.back() != u'\\') r += u'/';
  return r;
}

void TSClass_StavixConfigWebSites::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixConfigWebSite>();
}

void TSClass_StavixConfigWebSites::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StavixConfigWebSite::StaticClassInfo();
}

String TSClass_StavixConfigWebSites::GetUserClassName() const { return GetMessage(8218); }

// A numeric portal decides first; any other portal text is ignored and the website name applies.
// Null means that nothing was specified and the choice is not unique, while a stated but unknown
// site throws.
TSClass_StavixConfigWebSite* ChooseWebSite(const TSClass_StavixConfigWebSites& sites, const String* portal,
                                           const String* website) {
  auto notFound = [](const String& text) {
    return EStavixError::CreateResFmt(8146, TStavixErrorCategorie::EC_WebService_URL_Error, {text});
  };
  int64_t n;
  if (portal && TryStrToInt64(*portal, n)) {
    // Portal numbers count from 1, so "2" selects Site(1). The range is checked on the 64-bit
    // value, before the cast to int could cut it off.
    if (n < 1 || n > sites.Count()) throw notFound(*portal);
    return sites.Site(int(n - 1));
  }
  String name;
  if (website)
    name = *website;
  else if (sites.Count() == 1)
    name = sites.Site(0)->Name();
  else
    return nullptr;
  for (int i = 0; i < sites.Count(); ++i)
    if (sites.Site(i)->Name() == name) return sites.Site(i);
  throw notFound(name);
}

// A class needs both its implementation macro above and its entry here, so a new class in this
// group has to be added in both places.
void AddServiceWebSiteClasses() {
  AddImplementedClass(TSClass_StavixConfigWebLayout::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigWebLayouts::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigWebSite::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigWebSites::StaticClassInfo());
}

}  // namespace stavix
