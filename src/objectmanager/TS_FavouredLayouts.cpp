#include "objectmanager/TS_FavouredLayouts.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringResources.h"
#include "objectmanager/Q3_TC.h"
#include "objectmanager/TS_StavixUsers.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredLayout, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_FavouredLayouts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_FavouredURL, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_FavouredURLs, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_FavouredQueryLayouts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_FavouredQueryURLs, TS_Stavix)

namespace {

String ProgramDataFolderNoDelimiter() {
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  String folder = system ? system->GetProgramDataFolder() : String();
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

// A list inside a query's favourites is named by its place there.
bool CaptionInsideQueryList(const TS_Stavix& list, const TS_ClassInfo& holder, String& caption) {
  if (!list.ParentStavix || !list.ParentStavix->InheritsFrom(holder)) return false;
  if (list.FIdent == 1) caption = GetMessage(1062);
  else if (list.FIdent == 2) caption = GetMessage(1091);
  else return false;
  return true;
}

void ListEditorOptions(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  options.CollectionClass = &itemClass;
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
}

}  // namespace

// ----------------------------------------------------------------------------- favoured layout

void TSClass_FavouredLayout::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
}

String TSClass_FavouredLayout::FavLayoutFileName() const {
  return Ext_Str::ReplaceAllText(FavLayoutFile(), kStavixRootMacro, ProgramDataFolderNoDelimiter());
}

String TSClass_FavouredLayout::GetCOMParameter() const {
  const String name = FavLayoutName();
  return name.empty() ? FavLayoutFileName() : name + u"|" + FavLayoutFileName();
}

String TSClass_FavouredLayout::GetUserClassName() const {
  if (FavLayoutFile().empty()) return GetMessage(3469);
  String caption = RemoveFileExt(ExtractFileName(Ext_Str::ReplaceChar(FavLayoutFileName(), u'\\', u'/')));
  if (!FavLayoutName().empty()) caption += u" / " + FavLayoutName();
  return caption;
}

int32_t TSClass_FavouredLayout::GetClassImageIndex() const {
  return GetUserClassName().find(u"REPORT:") != String::npos ? PR_LayoutReport : PR_Layout;
}

// ----------------------------------------------------------------------------- favoured layouts

void TSClass_FavouredLayouts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_FavouredLayout>();
}

String TSClass_FavouredLayouts::GetUserClassName() const {
  String caption;
  if (CaptionInsideQueryList(*this, TSClass_FavouredQueryLayouts::StaticClassInfo(), caption)) return caption;
  return GetMessage(1058);
}

int32_t TSClass_FavouredLayouts::GetClassImageIndex() const { return PR_LayoutList; }

void TSClass_FavouredLayouts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ListEditorOptions(options, TSClass_FavouredLayout::StaticClassInfo());
}

TSClass_FavouredLayout* TSClass_FavouredLayouts::Layout(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_FavouredLayout>() : nullptr;
}

TSClass_FavouredLayout* TSClass_FavouredLayouts::AddLayout(const String& file, const String& name, bool isStart) {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_FavouredLayout::StaticClassInfo(), this);
  auto* layout = static_cast<TSClass_FavouredLayout*>(made.get());
  layout->ParentStavix = this;
  layout->SetFavLayoutFile(file);
  layout->SetFavLayoutName(name);
  layout->SetIsStartLayout(isStart);
  Insert(made.release());
  return layout;
}

String TSClass_FavouredLayouts::GetFullIdent() const {
  String ident;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_FavouredLayout* layout = Layout(i))
      ident += UpperCaseAscii(layout->FavLayoutFile()) + UpperCaseAscii(layout->FavLayoutName());
  return ident;
}

TSClass_FavouredLayout* TSClass_FavouredLayouts::FindStartLayout() const {
  TSClass_FavouredLayout* first = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TSClass_FavouredLayout* layout = Layout(i);
    if (!layout) continue;
    if (layout->IsStartLayout()) return layout;
    if (!first) first = layout;
  }
  return first;
}

TSClass_FavouredLayout* TSClass_FavouredLayouts::HasLayout(const String& comParameter) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_FavouredLayout* layout = Layout(i); layout && SameText(layout->GetCOMParameter(), comParameter))
      return layout;
  return nullptr;
}

// ----------------------------------------------------------------------------- favoured portal link

void TSClass_FavouredURL::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StringResourceEntry>(2);
}

String TSClass_FavouredURL::GetUserClassName() const {
  const String url = URLMacro();
  return url.empty() ? GetMessage(3469) : url;
}

int32_t TSClass_FavouredURL::GetClassImageIndex() const { return PR_PortalLink; }

TSClass_StringResourceEntry* TSClass_FavouredURL::WebPortalMethodName() const {
  return GetChild<TSClass_StringResourceEntry>(2);
}

bool TSClass_FavouredURL::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                             TSClass_StavixTree& tree) const {
  (void)propStavix;
  (void)propId;
  infoHint.clear();
  TSClass_StavixTreeNode* root = tree.AddNameDescriptorNode(nullptr, uint16_t(3308), nullptr, 46, u"CALCPARS");
  struct Row {
    String caption;
    const char16_t* descriptor;
  };
  const Row rows[] = {
      {GetMessage(5899), u"%INVID"},
      {GetMessage(5899) + u" " + GetMessage(2527), u"%LOCREGINVID"},
      {GetMessage(2126), u"%PRJ_ID"},
      {GetMessage(3849), u"%XCOORD"},
      {GetMessage(3850), u"%YCOORD"},
      {GetMessage(2521), u"%SHORTNAME"},
      {GetMessage(1927), u"%WebPortalObjects"},
      {GetMessage(3035) + u" " + GetMessage(2503), u"%WebPortalPassword"},
  };
  for (const Row& row : rows) tree.AddNameDescriptorNode(root, row.caption, nullptr, 110, row.descriptor);
  for (const String& name : AllUsersGISParamNames()) tree.AddNameDescriptorNode(root, name, nullptr, 110, u"%" + name);
  return true;
}

// ----------------------------------------------------------------------------- favoured portal links

void TSClass_FavouredURLs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_FavouredURL>();
}

String TSClass_FavouredURLs::GetUserClassName() const {
  String caption;
  if (CaptionInsideQueryList(*this, TSClass_FavouredQueryURLs::StaticClassInfo(), caption)) return caption;
  return GetMessage(5818);
}

int32_t TSClass_FavouredURLs::GetClassImageIndex() const { return PR_Portal; }

void TSClass_FavouredURLs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ListEditorOptions(options, TSClass_FavouredURL::StaticClassInfo());
}

TSClass_FavouredURL* TSClass_FavouredURLs::URL(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_FavouredURL>() : nullptr;
}

TSClass_FavouredURL* TSClass_FavouredURLs::AddURL(const String& urlMacro) {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_FavouredURL::StaticClassInfo(), this);
  auto* url = static_cast<TSClass_FavouredURL*>(made.get());
  url->ParentStavix = this;
  url->SetURLMacro(urlMacro);
  Insert(made.release());
  return url;
}

// ----------------------------------------------------------------------------- a query's favourites

void TSClass_FavouredQueryLayouts::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_FavouredLayouts>(1);
  InitStavixClass<TSClass_FavouredLayouts>(2);
}

void TSClass_FavouredQueryLayouts::InitHelpClassID() {
  SetHelpClassID(7816);
  for (TS_Stavix* list : {GetChild(1), GetChild(2)})
    if (list) list->SetHelpClassID(7816);
}

String TSClass_FavouredQueryLayouts::GetUserClassName() const { return GetMessage(1058); }
int32_t TSClass_FavouredQueryLayouts::GetClassImageIndex() const { return PR_Favoured; }

void TSClass_FavouredQueryURLs::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_FavouredURLs>(1);
  InitStavixClass<TSClass_FavouredURLs>(2);
}

void TSClass_FavouredQueryURLs::InitHelpClassID() {
  SetHelpClassID(7818);
  for (TS_Stavix* list : {GetChild(1), GetChild(2)})
    if (list) list->SetHelpClassID(7818);
}

String TSClass_FavouredQueryURLs::GetUserClassName() const { return GetMessage(5818); }
int32_t TSClass_FavouredQueryURLs::GetClassImageIndex() const { return PR_PortalServer; }

void AddFavouredClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_FavouredLayout::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredLayouts::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredURL::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredURLs::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredQueryLayouts::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredQueryURLs::StaticClassInfo());
  });
}

}  // namespace stavix
