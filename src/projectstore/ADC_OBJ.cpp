#include "projectstore/ADC_OBJ.h"

#include <algorithm>

#include "core/LegacyHooks.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "database/SDO_CORE_Records.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/ADC_Services.h"

namespace stavix {

namespace {

bool ADCTryInt(StringView text, int64_t& v) { return SDO_TextToInt64(adcutil::TrimBlank(text), v); }

std::vector<String> ADCSplitAt(StringView text, char16_t sep) {
  std::vector<String> parts;
  size_t start = 0;
  while (true) {
    const size_t p = text.find(sep, start);
    parts.emplace_back(text.substr(start, p == StringView::npos ? StringView::npos : p - start));
    if (p == StringView::npos) break;
    start = p + 1;
  }
  return parts;
}

void ADCWalkNodes(TSClass_DocumentStructureNode* node, const std::function<void(TSClass_DocumentStructureNode*)>& f,
               int depth = 0) {
  if (!node || depth > 256) return;
  f(node);
  for (int i = 0; i < node->ChildCount(); ++i) ADCWalkNodes(node->Child(i), f, depth + 1);
}

}  // namespace

// ================================================================ folder tree

STAVIX_IMPLEMENT_CLASS(TSClass_DocumentStructureNode, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DocumentStructureNodes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DocumentStructure, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DocumentLinksChangeInfo, TS_Stavix)

void TSClass_DocumentStructureNode::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_DocumentStructureNodes>(3);
}

int32_t TSClass_DocumentStructureNode::DocumentID() const {
  int64_t v = 0;
  return ADCTryInt(NodeName(), v) && v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : 0;
}

void TSClass_DocumentStructureNode::SetDocumentID(int32_t id) { SetNodeName(IntToStr(id)); }

int TSClass_DocumentStructureNode::ChildCount() const {
  const TSClass_DocumentStructureNodes* c = ChildNodes();
  return c ? c->Count() : 0;
}

TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::Child(int i) const {
  TS_Stavix* o = ChildNodes()->ObjectAt(i);
  return o && o->Is<TSClass_DocumentStructureNode>() ? static_cast<TSClass_DocumentStructureNode*>(o) : nullptr;
}

TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::AddChild(TADC_TreeEntryType type, const String& name) {
  auto* n = static_cast<TSClass_DocumentStructureNode*>(
      ChildNodes()->AddClassToCollection(TSClass_DocumentStructureNode::StaticClassInfo()));
  n->SetNodeType(type);
  n->SetNodeName(name);
  n->PToADCObjects = PToADCObjects;
  return n;
}

TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::FindChildFolder(StringView name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    TSClass_DocumentStructureNode* c = Child(i);
    if (c && c->IsFolder() && SameText(c->NodeName(), name)) return c;
  }
  return nullptr;
}

TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::ParentNode() const {
  TS_Stavix* nodes = ParentStavix;
  if (!nodes || !nodes->Is<TSClass_DocumentStructureNodes>()) return nullptr;
  TS_Stavix* p = nodes->ParentStavix;
  return p && p->Is<TSClass_DocumentStructureNode>() ? static_cast<TSClass_DocumentStructureNode*>(p) : nullptr;
}

void TSClass_DocumentStructureNodes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DocumentStructureNode>();
}

void TSClass_DocumentStructureNodes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DocumentStructureNode::StaticClassInfo();
}

void TSClass_DocumentStructure::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DocumentStructureNode>(1);
}

String TSClass_DocumentStructure::GetFullFolderName(const TSClass_DocumentStructureNode* node) const {
  if (!node || !node->IsFolder()) return String();
  std::vector<String> names;
  for (const TSClass_DocumentStructureNode* n = node; n; n = n->ParentNode()) names.push_back(n->NodeName());
  String result;
  for (auto it = names.rbegin(); it != names.rend(); ++it) result += u"\\" + *it;
  return result + u"\\";
}

TSClass_DocumentStructureNode* TSClass_DocumentStructure::AddFolder(TSClass_DocumentStructureNode* parent,
                                                                    const String& name) {
  return (parent ? parent : RootNode())->AddChild(TADC_TreeEntryType::AdcTet_Folder, name);
}

TSClass_DocumentStructureNode* TSClass_DocumentStructure::AddPath(const String& path, TADC_TreeEntryType linkType,
                                                                  const TADCAliasNames* aliases) {
  if (path.empty()) return nullptr;
  // the folder separators of both systems: stored links may come from either
  String unified = path;
  std::replace(unified.begin(), unified.end(), u'/', u'\\');
  const std::vector<String> parts = ADCSplitAt(unified, u'\\');
  std::vector<int64_t> leaveOut;
  if (aliases && !parts.empty()) {
    if (const TADCAliasName* a = aliases->GetAlias(parts[0])) {
      String list;
      switch (linkType) {
        case TADC_TreeEntryType::AdcTet_Database: list = a->RemoveFoldersD; break;
        case TADC_TreeEntryType::AdcTet_Project: list = a->RemoveFoldersP; break;
        case TADC_TreeEntryType::AdcTet_Location: list = a->RemoveFoldersO; break;
        case TADC_TreeEntryType::AdcTet_InvId: list = a->RemoveFoldersM; break;
        default: break;
      }
      if (adcutil::TrimBlank(list).empty()) list = a->RemoveFolders;
      if (!adcutil::TrimBlank(list).empty()) {
        for (const String& p : ADCSplitAt(list, u',')) {
          int64_t v = 0;
          if (!ADCTryInt(p, v)) {
            leaveOut.clear();  // a malformed list is ignored
            break;
          }
          leaveOut.push_back(v);
        }
      }
    }
  }
  TSClass_DocumentStructureNode* node = RootNode();
  TSClass_DocumentStructureNode* last = nullptr;
  for (size_t i = 0; i < parts.size(); ++i) {
    String part = parts[i];
    if (part.empty() || std::find(leaveOut.begin(), leaveOut.end(), int64_t(i)) != leaveOut.end()) continue;
    if (!part.empty() && part.front() == u'$') part.erase(0, 1);
    if (!part.empty() && part.back() == u'$') part.pop_back();
    if (part.empty()) continue;
    TSClass_DocumentStructureNode* next = node->FindChildFolder(part);
    if (!next) next = AddFolder(node, part);
    node = last = next;
  }
  return last;
}

void TSClass_DocumentStructure::GetChildNodes(TSClass_DocumentStructureNode* parent,
                                              const std::vector<TADC_TreeEntryType>& types,
                                              std::vector<TSClass_DocumentStructureNode*>& result) const {
  ADCWalkNodes(parent, [&](TSClass_DocumentStructureNode* n) {
    if (uint8_t(n->NodeType()) <= 7 && std::find(types.begin(), types.end(), n->NodeType()) != types.end())
      result.push_back(n);
  });
}

int TSClass_DocumentStructure::CountADCObjects() const {
  int n = 0;
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* x) { n += x->IsDocument() ? 1 : 0; });
  return n;
}

namespace {
// Depth first; below a match nothing is searched; the last match wins.
TSClass_DocumentStructureNode* ADCFindLastMatch(TSClass_DocumentStructureNode* node,
                                             const std::function<bool(const TSClass_DocumentStructureNode&)>& match,
                                             int depth = 0) {
  if (!node || depth > 256) return nullptr;
  if (match(*node)) return node;
  TSClass_DocumentStructureNode* found = nullptr;
  for (int i = 0; i < node->ChildCount(); ++i)
    if (TSClass_DocumentStructureNode* f = ADCFindLastMatch(node->Child(i), match, depth + 1)) found = f;
  return found;
}
}  // namespace

TSClass_DocumentStructureNode* TSClass_DocumentStructure::FindDocument(int32_t id) const {
  return ADCFindLastMatch(RootNode(), [id](const TSClass_DocumentStructureNode& n) {
    return n.IsDocument() && n.DocumentID() == id;
  });
}

TSClass_DocumentStructureNode* TSClass_DocumentStructure::FindFolder(StringView name) const {
  return ADCFindLastMatch(RootNode(), [name](const TSClass_DocumentStructureNode& n) {
    return n.IsFolder() && SameText(n.NodeName(), name);
  });
}

bool TSClass_DocumentStructure::GetFolderDocuments(const String& SearchPath, TADCObjectList* List,
                                                   bool Wildcards) const {
  if (SearchPath.size() <= 2 || SearchPath[0] != u'\\') return false;
  String path = SearchPath.substr(1);
  String folderName;
  String documentName;
  bool wholeFolder = false;
  bool pattern = false;
  bool result = false;
  if (path.back() == u'\\') {
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    folderName = path;
    wholeFolder = true;
    result = true;
  } else {
    const size_t last = path.rfind(u'\\');
    if (last == String::npos || last == 0) return false;
    folderName = path.substr(0, last);
    documentName = path.substr(last + 1);
    pattern = Wildcards && documentName.find_first_of(u"*?") != String::npos;
    result = pattern;
  }
  TSClass_DocumentStructureNode* folder = nullptr;
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* n) {
    if (folder || !n->IsFolder()) return;
    String full = GetFullFolderName(n);
    while (!full.empty() && full.back() == u'\\') full.pop_back();
    if (SameText(full, folderName)) folder = n;
  });
  if (!folder) return result;
  for (int i = 0; i < folder->ChildCount(); ++i) {
    const TSClass_DocumentStructureNode* n = folder->Child(i);
    if (!n || !n->IsDocument() || !n->PToADCObjects) continue;
    const TADCObject* doc = n->PToADCObjects->FindADCObjectByID(n->DocumentID());
    if (!doc) continue;
    if (!List) {
      if (!wholeFolder && !pattern && SameText(doc->ADC_NAME, documentName)) return true;
      continue;
    }
    if (wholeFolder || (pattern && Ext_Str::MatchesWildcard(doc->ADC_NAME, documentName, false))) {
      List->Add(doc->GetCopy());
    } else if (!pattern && SameText(doc->ADC_NAME, documentName)) {
      List->Add(doc->GetCopy());
      return result;
    }
  }
  return result;
}

void TSClass_DocumentStructure::SortStructure(const std::function<String(int32_t)>& documentName) {
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* node) {
    TSClass_DocumentStructureNodes* children = node->ChildNodes();
    if (!children || children->Count() < 2) return;
    std::vector<std::pair<String, TS_Object*>> keyed;
    for (int i = 0; i < children->Count(); ++i) {
      TSClass_DocumentStructureNode* c = node->Child(i);
      String key;
      if (c && c->IsFolder()) key = u"/" + GetFullFolderName(c);
      else if (c && c->IsDocument()) key = documentName(c->DocumentID());
      keyed.emplace_back(key, children->At(i));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    for (int i = 0; i < int(keyed.size()); ++i) {
      const int current = children->IndexOf(keyed[size_t(i)].second);
      if (current != i) children->MoveItem(current, i);
      if (TS_Stavix* o = children->ObjectAt(i)) o->SortID = i + 1;
    }
  });
}

void TSClass_DocumentStructure::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& info) {
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* n) {
    if (!n->IsDocument()) return;
    int64_t old = 0;
    if (!ADCTryInt(n->NodeName(), old)) return;
    const int32_t mapped = info.MapID(int32_t(old));
    if (mapped >= 0) n->SetDocumentID(mapped);
  });
}

void TSClass_DocumentStructure::SaveToBytes(TMemoryStream& s) {
  s.Clear();
  SaveStavixClassToStream(s);
  s.SetPosition(0);
}

StavixPtr<TSClass_DocumentStructure> TSClass_DocumentStructure::LoadFromBytes(TMemoryStream& s) {
  auto tree = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  s.SetPosition(0);
  // A tree of the previous generation is converted by the legacy area.
  if (const auto& legacy = LegacyConversionHooks().ConvertDocumentTree; !legacy || !legacy(s, *tree))
    tree->LoadStavixClassFromStream(s);
  if (!tree->RootNode()) throw EStavixError::CreateRes(2886);
  return tree;
}

// ================================================================ change record

void TSClass_DocumentLinksChangeInfo::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
  InitProperty<TS_PropertyMemo>(4);
}

std::vector<String> TSClass_DocumentLinksChangeInfo::GetADCIDMap() const {
  std::vector<String> lines;
  for (const String& l : ADCSplitAt(GetPVString(4), u'\n')) {
    String t = l;
    if (!t.empty() && t.back() == u'\r') t.pop_back();
    if (!t.empty()) lines.push_back(t);
  }
  return lines;
}

void TSClass_DocumentLinksChangeInfo::AddADCIDMap(int32_t oldID, int32_t newID) {
  String text = GetPVString(4);
  text += IntToStr(oldID) + u"=" + IntToStr(newID) + u"\r\n";
  SetPVString(4, text);
}

int32_t TSClass_DocumentLinksChangeInfo::MapID(int32_t oldID) const {
  const String key = IntToStr(oldID);
  for (const String& line : GetADCIDMap()) {
    const size_t p = line.find(u'=');
    if (p == String::npos || adcutil::TrimBlank(line.substr(0, p)) != key) continue;
    int64_t v = 0;
    if (ADCTryInt(line.substr(p + 1), v)) return int32_t(v);
  }
  return -1;
}

// ================================================================ documents

TADCObject::TADCObject() = default;
TADCObject::~TADCObject() = default;

TSClass_Record* TADCObject::ADC_DESCRecord() const {
  return ADC_DESCTable && ADC_DESCTable->RecordCount() > 0 ? ADC_DESCTable->GetRecord(0) : nullptr;
}

String TADCObject::GetParentDocumentName() const {
  const size_t p = ADC_FILE.find(u'|');
  return adcutil::TrimBlank(p == String::npos ? StringView(ADC_FILE) : StringView(ADC_FILE).substr(0, p));
}

String TADCObject::GetZipName() const {
  return (ADC_NAME.empty() ? String(u"DATA") : ADC_NAME) + u"." + ADC_TYPE;
}

int64_t TADCObject::ZipData() {
  if (!ADC_DATA) ADC_DATA = std::make_unique<TMemoryStream>();
  const int64_t before = int64_t(ADC_DATA->Size());
  ZipToStream(*ADC_DATA, GetZipName());
  ADC_SIZE = int32_t(ADC_DATA->Size());
  ADC_OPT |= 1;
  return before;
}

void TADCObject::UnZip(bool withParams) {
  if (!ADC_DATA) return;
  try {
    UnzipFirstEntry(*ADC_DATA);
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 2916);
  }
  if (withParams) {
    ADC_SIZE = int32_t(ADC_DATA->Size());
    ADC_OPT &= ~1;
  }
}

String TADCObject::GetFileSaveFilter() const {
  return ADC_TYPE + u" (*." + ADC_TYPE + u")|*." + ADC_TYPE;
}

String ADCChangedINVID(const String& invID, const String& projectID, int32_t locationID) {
  if (invID == u"PROJECT" || invID == u"DATABASE") return invID;
  String r = invID;
  if (r.size() >= 6) r.replace(0, 6, projectID.substr(0, 6));
  if (locationID != -1 && r.size() >= 10) r.replace(6, 4, Ext_Str::IntToStrZeroPad(locationID, 4));
  return r;
}

void TADCObject::ChangeADCLink(const String& projectID, int32_t locationID) {
  ADC_PRJID = projectID;
  ADC_INVID = ADCChangedINVID(ADC_INVID, projectID, locationID);
}

std::unique_ptr<TADCObject> TADCObject::GetCopy() const {
  auto c = std::make_unique<TADCObject>();
  c->ADC_ID = ADC_ID;
  c->ADC_TYPE = ADC_TYPE;
  c->ADC_DESC = ADC_DESC;
  c->ADC_OPT = ADC_OPT;
  c->ADC_NAME = ADC_NAME;
  c->ADC_FILE = ADC_FILE;
  c->ADC_DATETIME = ADC_DATETIME;
  c->ADC_SIZE = ADC_SIZE;
  c->ADC_PRJID = ADC_PRJID;
  c->ADC_INVID = ADC_INVID;
  c->ADC_DB = ADC_DB;
  if (ADC_DATA) c->ADC_DATA = std::make_unique<TMemoryStream>(ADC_DATA->Data());
  if (ADC_DESCTable) {
    c->ADC_DESCTable = TS_Stavix::CreateRoot<TSClass_Table>();
    c->ADC_DESCTable->AssignClass(ADC_DESCTable.get());
  }
  return c;
}

const TADCLink* TADCLinkColl::GetLink(int32_t documentID) const {
  for (const TADCLink& l : Items)
    if (l.LI_ADCID == documentID) return &l;
  return nullptr;
}

String TADCLinkInfo::GetINVType() const { return LI_INVID.size() > 10 ? LI_INVID.substr(10, 3) : String(); }

int32_t TADCLinkInfo::LOCID() const {
  int64_t v = 0;
  if (LI_INVID.size() < 10 || !ADCTryInt(StringView(LI_INVID).substr(6, 4), v)) return 0;
  return int32_t(v);
}

// ================================================================ holder lists

TADCObjects::TADCObjects() {
  DocumentStructure = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  DocumentStructure->RootNode()->SetNodeType(TADC_TreeEntryType::AdcTet_Folder);
}

TADCObjects::~TADCObjects() = default;

TADCObject* TADCObjects::Add(std::unique_ptr<TADCObject> doc) {
  items_.push_back(std::move(doc));
  return items_.back().get();
}

std::unique_ptr<TADCObject> TADCObjects::Extract(TADCObject* doc) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->get() == doc) {
      std::unique_ptr<TADCObject> r = std::move(*it);
      items_.erase(it);
      return r;
    }
  return nullptr;
}

TADCObject* TADCObjects::FindADCObjectByID(int32_t id) const {
  for (const auto& d : items_)
    if (d->ADC_ID == id) return d.get();
  return nullptr;
}

TADCObject* TADCObjects::FindFirstDokumentByName(StringView name) const {
  for (const auto& d : items_) {
    String n = d->ADC_NAME;
    if (d->IsPDF()) {
      const size_t p = n.find(u'|');
      if (p != String::npos) n = adcutil::TrimBlank(StringView(n).substr(0, p));
    }
    if (SameText(n, name)) return d.get();
  }
  return nullptr;
}

TSClass_DocumentStructureNode* TADCObjects::FindDocumentNode(int32_t id) const {
  return DocumentStructure ? DocumentStructure->FindDocument(id) : nullptr;
}

String TADCObjects::GetFullDocumentPath(int32_t id) const {
  TSClass_DocumentStructureNode* n = FindDocumentNode(id);
  if (!n) return String();
  return DocumentStructure->GetFullFolderName(n->ParentNode());
}

TSClass_DocumentStructureNode* TADCObjects::AddFullDocumentPath(const String& path) {
  if (!DocumentStructure) return nullptr;
  String p = path;
  while (!p.empty() && p.front() == u'\\') p.erase(0, 1);
  const size_t first = p.find(u'\\');
  p = first == String::npos ? String() : p.substr(first + 1);
  TSClass_DocumentStructureNode* n = DocumentStructure->AddPath(p, TADC_TreeEntryType::AdcTet_Unknown, nullptr);
  return n ? n : DocumentStructure->RootNode();
}

bool TADCObjects::HasDocument(const String& path, const TADCObject& doc, bool relative, bool& newer,
                              int32_t& existingID) const {
  newer = false;
  existingID = -1;
  if (!DocumentStructure) return false;
  String compared = path;
  if (relative) {
    String p = path;
    while (!p.empty() && p.front() == u'\\') p.erase(0, 1);
    compared = u"\\" + DocumentStructure->RootNode()->NodeName() + u"\\" + p;
  }
  for (const auto& d : items_) {
    if (!SameText(d->ADC_NAME, doc.ADC_NAME) || !SameText(d->ADC_TYPE, doc.ADC_TYPE)) continue;
    if (!SameText(GetFullDocumentPath(d->ADC_ID), compared)) continue;
    existingID = d->ADC_ID;
    newer = doc.ADC_DATETIME > d->ADC_DATETIME;
    return true;
  }
  return false;
}

void TADCObjects::ChangeADCLink(const String& projectID, int32_t locationID) {
  PRJID = projectID;
  INVID = ADCChangedINVID(INVID, projectID, locationID);
}

TSClass_DocumentStructureNode* TADCObjects::AddDocument(TSClass_DocumentStructureNode* folder, const TADCObject& doc) {
  if (!DocumentStructure) return nullptr;
  TSClass_DocumentStructureNode* parent = folder ? folder : DocumentStructure->RootNode();
  TSClass_DocumentStructureNode* n = parent->AddChild(TADC_TreeEntryType::AdcTet_Document, IntToStr(doc.ADC_ID));
  n->PToADCObjects = this;
  return n;
}

void TADCObjects::CheckTree(const TADCAliasNames* aliases) {
  auto prepareRoot = [this]() {
    TSClass_DocumentStructureNode* root = DocumentStructure->RootNode();
    root->SetNodeType(TADC_TreeEntryType::AdcTet_Folder);
    root->SetNodeName(RootFolderName.empty() ? GetMessage(2857) : RootFolderName);
    root->PToADCObjects = this;
  };
  if (DocumentStructure) {
    prepareRoot();
    // nodes of documents the list does not hold are removed
    std::function<void(TSClass_DocumentStructureNode*, int)> clean = [&](TSClass_DocumentStructureNode* node,
                                                                          int depth) {
      if (depth > 256) return;
      for (int i = node->ChildCount() - 1; i >= 0; --i) {
        TSClass_DocumentStructureNode* c = node->Child(i);
        if (!c) continue;
        c->PToADCObjects = this;
        if (c->IsDocument() && !FindADCObjectByID(c->DocumentID()))
          node->ChildNodes()->AtFree(i);
        else
          clean(c, depth + 1);
      }
    };
    clean(DocumentStructure->RootNode(), 0);
    return;
  }
  DocumentStructure = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  prepareRoot();
  for (const auto& d : items_) {
    TSClass_DocumentStructureNode* folder = DocumentStructure->RootNode();
    if (d->IsLinkToFile() && AutoFolderStructure) {
      const size_t p = d->ADC_FILE.find_last_of(u"\\/");
      if (p != String::npos)
        if (TSClass_DocumentStructureNode* f = DocumentStructure->AddPath(d->ADC_FILE.substr(0, p), LinkType, aliases))
          folder = f;
    }
    AddDocument(folder, *d);
  }
  DocumentStructure->SortStructure([this](int32_t id) {
    const TADCObject* d = FindADCObjectByID(id);
    return d ? d->ADC_NAME : String();
  });
}

TADCObjects* TADCObjectsCache::FindADCObjects(const String& projectID, const String& invID) const {
  for (const auto& l : items_)
    if (l->PRJID == projectID && l->INVID == invID) return l.get();
  return nullptr;
}

TADCObjects* TADCObjectsCache::AddDistinctADCObjects(const String& projectID, const String& invID) {
  if (FindADCObjects(projectID, invID)) return nullptr;
  auto l = std::make_unique<TADCObjects>();
  l->PRJID = projectID;
  l->INVID = invID;
  items_.push_back(std::move(l));
  return items_.back().get();
}

TADCObject* TADCObjectsCache::FindADCObject(int32_t id) const {
  for (const auto& l : items_)
    if (TADCObject* d = l->FindADCObjectByID(id)) return d;
  return nullptr;
}

void TADCObjectsCache::CacheADCData(const TADCObject& doc) const {
  if (!doc.ADC_DATA) return;
  if (TADCObject* cached = FindADCObject(doc.ADC_ID); cached && cached != &doc && !cached->ADC_DATA)
    cached->ADC_DATA = std::make_unique<TMemoryStream>(doc.ADC_DATA->Data());
}

void TADCObjectsCache::FindCachedADCDATA(TADCObject& doc) const {
  if (doc.ADC_DATA) return;
  if (const TADCObject* cached = FindADCObject(doc.ADC_ID); cached && cached != &doc && cached->ADC_DATA)
    doc.ADC_DATA = std::make_unique<TMemoryStream>(cached->ADC_DATA->Data());
}

TADCObjects* TADCObjectsCache::FindDestinationADCObjects(const String& projectID, const String& invID,
                                                         int32_t destLocationID, const String& destProjectID) const {
  (void)projectID;
  return FindADCObjects(destProjectID, ADCChangedINVID(invID, destProjectID, destLocationID));
}

// ================================================================ plain document list

TADCObject* TADCObjectList::Add(std::unique_ptr<TADCObject> doc) {
  items_.push_back(std::move(doc));
  return items_.back().get();
}

String TADCObjectList::ADCName(int i) const {
  return i >= 0 && size_t(i) < items_.size() ? items_[size_t(i)]->ADC_NAME : String();
}

TADCObject* TADCObjectList::AddADCName(const String& name) {
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_NAME = name;
  return Add(std::move(doc));
}

void TADCObjectList::RemoveIf(const std::function<bool(const TADCObject&)>& test) {
  std::erase_if(items_, [&](const std::unique_ptr<TADCObject>& d) { return test(*d); });
}

}  // namespace stavix
