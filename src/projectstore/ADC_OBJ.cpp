/*
 * Keeps the documents of a project store and files them in a folder tree. A document object
 * carries its stored fields, its packed or unpacked bytes and a prepared form for drawing; a
 * holder list owns such documents together with one tree. A document node holds only the
 * document's ID, written as text in its name, and finds the document through its pointer to the
 * holder list, so a node without that pointer resolves to nothing. CheckTree and
 * CheckTreeDocumentCount bring tree and list into step, and the view tree is copied from the tree
 * after that. A cache of holder lists and a plain list of document copies serve searches across
 * projects.
 */
#include "projectstore/ADC_OBJ.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/LegacyHooks.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixIOUtils.h"
#include "core/StavixZip.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Records.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/ADC_Services.h"
#include "projectstore/PJO_Database.h"
#include "platform/MimeTypes.h"

namespace stavix {

namespace {

// The text is trimmed before parsing, so the entries of a list such as "1, 2" may have a blank
// after the comma. Callers look at the result before they use v.
bool ADCTryInt(StringView text, int64_t& v) { return SDO_TextToInt64(adcutil::TrimBlank(text), v); }

// Empty parts are kept, because AddPath addresses parts by position: "\a\b" gives "", "a" and "b".
// An empty text gives one empty part, so the result has at least one element.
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

// Visits a node before its children and reads the child count again on each pass, so f may reorder
// or add children of the node it is given; SortStructure relies on this. The depth limit ends the
// recursion on a damaged or cyclic tree, and a null node is skipped.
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

// The ID is the node name read as a number: "4711" gives 4711. A name that is no number, or one
// outside the 32-bit range such as "3000000000", gives 0.
int32_t TSClass_DocumentStructureNode::DocumentID() const {
  int64_t v = 0;
  return ADCTryInt(NodeName(), v) && v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : 0;
}

// ID and name share one storage, so this overwrites the name; DocumentID() reads it back.
void TSClass_DocumentStructureNode::SetDocumentID(int32_t id) { SetNodeName(IntToStr(id)); }

// A missing child collection counts as 0. Loops over the children depend on this, because Child()
// uses the collection without testing it.
int TSClass_DocumentStructureNode::ChildCount() const {
  const TSClass_DocumentStructureNodes* c = ChildNodes();
  return c ? c->Count() : 0;
}

// The caller keeps i below ChildCount(). An entry of another class comes back as null, which is
// why callers test the result even for a valid index.
TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::Child(int i) const {
  TS_Stavix* o = ChildNodes()->ObjectAt(i);
  return o && o->Is<TSClass_DocumentStructureNode>() ? static_cast<TSClass_DocumentStructureNode*>(o) : nullptr;
}

TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::AddChild(TADC_TreeEntryType type, const String& name) {
  auto* n = static_cast<TSClass_DocumentStructureNode*>(
      ChildNodes()->AddClassToCollection(TSClass_DocumentStructureNode::StaticClassInfo()));
  n->SetNodeType(type);
  n->SetNodeName(name);
  // The new node takes over the holder list of its parent; without it a document node could not
  // find its document by ID.
  n->PToADCObjects = PToADCObjects;
  return n;
}

// Looks at direct children only and returns the first folder that fits. A document node whose name
// happens to be the same text is passed over.
TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::FindChildFolder(StringView name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    TSClass_DocumentStructureNode* c = Child(i);
    if (c && c->IsFolder() && SameText(c->NodeName(), name)) return c;
  }
  return nullptr;
}

// The parent node is two steps up, since the child collection lies between. The root hangs
// directly under the structure, not in a collection, and so gets null.
TSClass_DocumentStructureNode* TSClass_DocumentStructureNode::ParentNode() const {
  TS_Stavix* nodes = ParentStavix;
  if (!nodes || !nodes->Is<TSClass_DocumentStructureNodes>()) return nullptr;
  TS_Stavix* p = nodes->ParentStavix;
  return p && p->Is<TSClass_DocumentStructureNode>() ? static_cast<TSClass_DocumentStructureNode*>(p) : nullptr;
}

// Null for folders, for nodes without a holder list and for IDs the list does not hold. Each call
// searches the list from its start, so keep the result when it is needed repeatedly.
TADCObject* TSClass_DocumentStructureNode::PToADCObject() const {
  return IsDocument() && PToADCObjects ? PToADCObjects->FindADCObjectByID(DocumentID()) : nullptr;
}

String TSClass_DocumentStructureNode::DocumentName() const {
  const TADCObject* d = PToADCObject();
  return d ? d->ADC_NAME : String();
}

String TSClass_DocumentStructureNode::FullFolderName() const {
  const TS_Stavix* o = this;
  // Climbs to the structure that owns the node. One tree level costs two steps, node and
  // collection, and the bound ends the climb on a cyclic chain. A node outside a structure gets an
  // empty name.
  for (int depth = 0; o && depth < 1024; ++depth, o = o->ParentStavix)
    if (o->Is<TSClass_DocumentStructure>()) return static_cast<const TSClass_DocumentStructure*>(o)->GetFullFolderName(this);
  return String();
}

// A read-only holder list makes each of its nodes read-only. For a folder that flag alone decides,
// because a folder has no document to ask.
bool TSClass_DocumentStructureNode::IsReadOnly() const {
  if (PToADCObjects && PToADCObjects->READONLY) return true;
  const TADCObject* d = PToADCObject();
  return d && d->IsReadOnly();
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

namespace {
// The path of a node as the folder list gives it: the names from the root
// down, each preceded by a backslash.
String ADCFolderListPath(const TSClass_DocumentStructureNode* node) {
  std::vector<String> names;
  // The count of names bounds the climb, so a cycle in the parent chain cannot run forever.
  for (const TSClass_DocumentStructureNode* n = node; n && names.size() < 1024; n = n->ParentNode())
    names.push_back(n->NodeName());
  String result;
  // The climb collected the deepest name first, so the names are read backwards: "Plans", "Docs"
  // becomes \Docs\Plans.
  for (auto it = names.rbegin(); it != names.rend(); ++it) result += u"\\" + *it;
  return result;
}
}  // namespace

String TSClass_DocumentStructure::GetFullFolderName(const TSClass_DocumentStructureNode* node) const {
  // Null is allowed here because GetFullDocumentPath passes the parent of a node unchecked, and
  // the root has none. For the folder Plans below the root Docs the result is \\Docs\Plans\.
  if (!node || !node->IsFolder()) return String();
  // A backslash before the folder list's path of the folder (each name
  // preceded by a backslash) and one after it: the name starts with two
  // backslashes, the form search paths of folder documents take, so a
  // folder's finder id finds its documents.
  return u"\\" + ADCFolderListPath(node) + u"\\";
}

// A null parent stands for the root. Existing folders of the same name are not looked for, so a
// caller that wants no duplicates asks FindChildFolder first, as AddPath does.
TSClass_DocumentStructureNode* TSClass_DocumentStructure::AddFolder(TSClass_DocumentStructureNode* parent,
                                                                    const String& name) {
  return (parent ? parent : RootNode())->AddChild(TADC_TreeEntryType::AdcTet_Folder, name);
}

// Walks down from the root, reusing folders that exist and adding the missing ones. Returns the
// deepest folder, or null when no part of the path is left to use; callers then fall back to the
// root.
TSClass_DocumentStructureNode* TSClass_DocumentStructure::AddPath(const String& path, TADC_TreeEntryType linkType,
                                                                  const TADCAliasNames* aliases) {
  if (path.empty()) return nullptr;
  // the folder separators of both systems: stored links may come from either
  String unified = path;
  std::replace(unified.begin(), unified.end(), u'/', u'\\');
  const std::vector<String> parts = ADCSplitAt(unified, u'\\');
  std::vector<int64_t> leaveOut;
  if (aliases && !parts.empty()) {
    // The first part of the path exactly as written selects the alias, before a $ is stripped from
    // it below. Without an alias no folder is left out by position.
    if (const TADCAliasName* a = aliases->GetAlias(parts[0])) {
      String list;
      switch (linkType) {
        case TADC_TreeEntryType::AdcTet_Database: list = a->RemoveFoldersD; break;
        case TADC_TreeEntryType::AdcTet_Project: list = a->RemoveFoldersP; break;
        case TADC_TreeEntryType::AdcTet_Location: list = a->RemoveFoldersO; break;
        case TADC_TreeEntryType::AdcTet_InvId: list = a->RemoveFoldersM; break;
        default: break;
      }
      // The list for the link type wins; a blank one falls back to the general list.
      if (adcutil::TrimBlank(list).empty()) list = a->RemoveFolders;
      if (!adcutil::TrimBlank(list).empty()) {
        // The numbers are zero-based positions in parts. For the path A\B\C\D and the list "0,2"
        // the parts A and C are left out, and the folders B and D remain.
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
    // Empty parts make no folder but still count as positions: in \\srv\x the part srv is number
    // 2.
    if (part.empty() || std::find(leaveOut.begin(), leaveOut.end(), int64_t(i)) != leaveOut.end()) continue;
    // One $ is taken off each end, so $Data$ becomes Data. A part that is just "$" ends up empty
    // and is skipped, hence the second test for an empty part.
    if (!part.empty() && part.front() == u'$') part.erase(0, 1);
    if (!part.empty() && part.back() == u'$') part.pop_back();
    if (part.empty()) continue;
    TSClass_DocumentStructureNode* next = node->FindChildFolder(part);
    if (!next) next = AddFolder(node, part);
    node = last = next;
  }
  return last;
}

// The parent itself is reported too if its type is asked for. Nodes are appended in tree order,
// and result is not cleared first.
void TSClass_DocumentStructure::GetChildNodes(TSClass_DocumentStructureNode* parent,
                                              const std::vector<TADC_TreeEntryType>& types,
                                              std::vector<TSClass_DocumentStructureNode*>& result) const {
  ADCWalkNodes(parent, [&](TSClass_DocumentStructureNode* n) {
    // Type values above 7 are not reported, even when types contains them.
    if (uint8_t(n->NodeType()) <= 7 && std::find(types.begin(), types.end(), n->NodeType()) != types.end())
      result.push_back(n);
  });
}

// Counts nodes, not documents: a node whose document has left the holder list is still counted.
// CheckTreeDocumentCount uses the difference to notice a tree that no longer fits.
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
  // The loop goes on after a hit: with matches below the first and the third child, the one below
  // the third is returned.
  for (int i = 0; i < node->ChildCount(); ++i)
    if (TSClass_DocumentStructureNode* f = ADCFindLastMatch(node->Child(i), match, depth + 1)) found = f;
  return found;
}
}  // namespace

// A document node whose name is no valid number has the ID 0, so a search for 0 can find such a
// node.
TSClass_DocumentStructureNode* TSClass_DocumentStructure::FindDocument(int32_t id) const {
  return ADCFindLastMatch(RootNode(), [id](const TSClass_DocumentStructureNode& n) {
    return n.IsDocument() && n.DocumentID() == id;
  });
}

// Compares the bare name at any depth, the root included. A matching folder hides folders of the
// same name below it, so use a full path where names repeat.
TSClass_DocumentStructureNode* TSClass_DocumentStructure::FindFolder(StringView name) const {
  return ADCFindLastMatch(RootNode(), [name](const TSClass_DocumentStructureNode& n) {
    return n.IsFolder() && SameText(n.NodeName(), name);
  });
}

bool TSClass_DocumentStructure::GetFolderDocuments(const String& SearchPath, TADCObjectList* List,
                                                   bool Wildcards) const {
  if (SearchPath.size() <= 2 || SearchPath[0] != u'\\' || SearchPath[1] != u'\\') return false;
  // Dropping one of the two leading backslashes gives the form of ADCFolderListPath, which the
  // folder search below compares with.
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
    // A last backslash at position 0 means a single name, as in \\Docs, which names no document
    // within a folder.
    if (last == String::npos || last == 0) return false;
    // \\Docs\Plans\a.pdf is split into the folder \Docs\Plans and the document a.pdf.
    folderName = path.substr(0, last);
    documentName = path.substr(last + 1);
    // Without Wildcards, * and ? are ordinary characters and the name is compared as it stands.
    pattern = Wildcards && documentName.find_first_of(u"*?") != String::npos;
    result = pattern;
  }
  TSClass_DocumentStructureNode* folder = nullptr;
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* n) {
    // The walk cannot be stopped, so the test on folder keeps the first folder in tree order and
    // ignores later ones with the same path.
    if (!folder && n->IsFolder() && SameText(ADCFolderListPath(n), folderName)) folder = n;
  });
  if (!folder) return result;
  // Only documents directly in the folder count; subfolders are not entered.
  for (int i = 0; i < folder->ChildCount(); ++i) {
    const TSClass_DocumentStructureNode* n = folder->Child(i);
    // Nodes without a holder list, and below those whose ID the list does not know, are passed
    // over because there is no document to compare or copy.
    if (!n || !n->IsDocument() || !n->PToADCObjects) continue;
    const TADCObject* doc = n->PToADCObjects->FindADCObjectByID(n->DocumentID());
    if (!doc) continue;
    if (!List) {
      // A whole folder or a pattern needs no look at the documents here, since its result is
      // already fixed as true.
      if (!wholeFolder && !pattern && SameText(doc->ADC_NAME, documentName)) return true;
      continue;
    }
    if (wholeFolder || (pattern && Ext_Str::MatchesWildcard(doc->ADC_NAME, documentName, false))) {
      // The list receives copies it owns, so changing or dropping them leaves the holder list as
      // it was. A copy includes the document's data, which can make this costly for large folders.
      List->Add(doc->GetCopy());
    } else if (!pattern && SameText(doc->ADC_NAME, documentName)) {
      List->Add(doc->GetCopy());
      return result;
    }
  }
  return result;
}

namespace {
// The letters of a sort key as the alphabet orders them: letter case
// ignored, letters with umlauts and accents (Latin-1 and the letters the
// ANSI code page adds) as their base letters, "ß" as "SS", "Æ" as "AE".
String ADCAlphabetKey(StringView text) {
  // upper-case base letters of U+00C0 .. U+00FF; 0 keeps the character
  static constexpr char kLatin1[64 + 1] =
      "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTS"   // U+00C0 .. U+00DF
      "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTY";  // U+00E0 .. U+00FF
  String key;
  key.reserve(text.size());
  // The letters that become two are tested before the table is used, because the table yields one
  // letter for each character: Æ would come out as A and ß as S.
  for (char16_t c : text) {
    if (c < 0x80) {
      key += UpCaseAscii(c);
    } else if (c == 0xDF) {
      key += u"SS";
    } else if (c == 0xC6 || c == 0xE6) {
      key += u"AE";
    } else if (c == 0x152 || c == 0x153) {
      key += u"OE";
    } else if (c >= 0xC0 && c <= 0xFF && kLatin1[c - 0xC0] != 0) {
      // The table is indexed by the distance from U+00C0: ü is U+00FC, index 60, and gives U, so
      // "Müller" becomes MULLER. The entries for the signs × and ÷ are 0 and go on to the last
      // branch.
      key += char16_t(kLatin1[c - 0xC0]);
    } else if (c == 0x160 || c == 0x161) {
      key += u'S';
    } else if (c == 0x17D || c == 0x17E) {
      key += u'Z';
    } else if (c == 0x178) {
      key += u'Y';
    } else {
      key += Ext_Str::UpperCharLocale(c);
    }
  }
  return key;
}

// The order of sort keys as the alphabet has it; keys of the same letters
// by their characters (ASCII letter case ignored), so that only keys that
// differ in letter case alone are equal.
int ADCCompareAlphabetically(const String& a, const String& b) {
  // "Müller" and "Muller" share the key MULLER, so the second comparison decides between them;
  // without it their order would depend on where they stood before.
  const int c = CompareStr(ADCAlphabetKey(a), ADCAlphabetKey(b));
  return c != 0 ? c : CompareText(a, b);
}
}  // namespace

// Sorts the direct children in place; the nodes are moved, not created again, so pointers to them
// stay valid. Null, or a node without a child collection, is left alone.
void TSClass_DocumentStructure::SortChilds(TSClass_DocumentStructureNode* node,
                                           const std::function<String(int32_t)>& documentName) {
  TSClass_DocumentStructureNodes* children = node ? node->ChildNodes() : nullptr;
  if (!children) return;
  std::vector<std::pair<String, TS_Object*>> keyed;
  for (int i = 0; i < children->Count(); ++i) {
    TSClass_DocumentStructureNode* c = node->Child(i);
    String key;
    // The leading slash puts folders ahead of documents whose names begin with a digit or a
    // letter, since it has a lower character code than these. Folders of one parent share the path
    // before their own name, so that name decides among them.
    if (c && c->IsFolder()) key = u"/" + GetFullFolderName(c);
    else if (c && c->IsDocument()) key = documentName ? documentName(c->DocumentID()) : c->DocumentName();
    // Entries that are neither folder nor document keep an empty key and come first. They stay in
    // the list so that its size matches the collection.
    keyed.emplace_back(key, children->At(i));
  }
  // A stable sort leaves children with equal keys in the order they had.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return ADCCompareAlphabetically(a.first, b.first) < 0; });
  // Slots below i are final. The current index is looked up anew each time because earlier moves
  // shift the rest: for B, C, A the first pass moves A from 2 to 0, and B and C then already stand
  // right.
  for (int i = 0; i < int(keyed.size()); ++i) {
    const int current = children->IndexOf(keyed[size_t(i)].second);
    if (current != i) children->MoveItem(current, i);
    // The new order is also recorded in SortID, counted from 1.
    if (TS_Stavix* o = children->ObjectAt(i)) o->SortID = i + 1;
  }
}

// Each node's children are sorted before the walk goes on to them, so moving them does not make
// the walk miss one.
void TSClass_DocumentStructure::SortStructure(const std::function<String(int32_t)>& documentName) {
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* node) { SortChilds(node, documentName); });
}

// The paths begin at the given node, not at the root, unless the root is passed. Children of a
// node that is no folder get the path of the folder above it. New paths are appended to list.
void TSClass_DocumentStructure::CreateFolderList(TSClass_DocumentStructureNode* node, std::vector<String>& list) const {
  std::function<void(TSClass_DocumentStructureNode*, const String&, int)> walk =
      [&](TSClass_DocumentStructureNode* n, const String& prefix, int depth) {
        if (!n || depth > 256) return;
        String path = prefix;
        if (n->IsFolder()) {
          path += u"\\" + n->NodeName();
          list.push_back(path);
        }
        for (int i = 0; i < n->ChildCount(); ++i) walk(n->Child(i), path, depth + 1);
      };
  walk(node, String(), 0);
}

// A folder is identified by its full path, a document by its ID, as in @doc4711. Null and other
// node types have no finder ID.
String TSClass_DocumentStructure::GetADCFinderID(const TSClass_DocumentStructureNode* node) const {
  if (!node) return String();
  if (node->IsFolder()) return GetFullFolderName(node);
  if (node->IsDocument()) return u"@doc" + node->NodeName();
  return String();
}

// Despite its name, n is a position in depth-first order, not a depth. For a root with the
// children A and B, where A holds A1, 0 is the root, 1 is A, 2 is A1 and 3 is B. Beyond the last
// node the result is null.
TSClass_DocumentStructureNode* TSClass_DocumentStructure::FindLevel(int n) const {
  if (n < 0) return nullptr;
  int count = 0;
  TSClass_DocumentStructureNode* found = nullptr;
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* x) {
    // The count goes up only while nothing is found, so exactly one node can match.
    if (!found && count++ == n) found = x;
  });
  return found;
}

// Gives document nodes their new IDs, for example after documents were stored again under other
// numbers. Each node is mapped once, from its old ID, so a map with both 1=2 and 2=1 swaps the
// two.
void TSClass_DocumentStructure::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& info) {
  ADCWalkNodes(RootNode(), [&](TSClass_DocumentStructureNode* n) {
    if (!n->IsDocument()) return;
    int64_t old = 0;
    if (!ADCTryInt(n->NodeName(), old)) return;
    const int32_t mapped = info.MapID(int32_t(old));
    // A negative result means that the map has no usable entry; the node then keeps its ID.
    if (mapped >= 0) n->SetDocumentID(mapped);
  });
}

// Replaces what the stream held and leaves it at position 0, ready for reading.
void TSClass_DocumentStructure::SaveToBytes(TMemoryStream& s) {
  s.Clear();
  SaveStavixClassToStream(s);
  s.SetPosition(0);
}

StavixPtr<TSClass_DocumentStructure> TSClass_DocumentStructure::LoadFromBytes(TMemoryStream& s) {
  auto tree = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  // The stream may have just been written or read, so it is rewound before the hook or the loader
  // sees it.
  s.SetPosition(0);
  // A tree of the previous generation is converted by the legacy area.
  if (const auto& legacy = LegacyConversionHooks().ConvertDocumentTree; !legacy || !legacy(s, *tree))
    tree->LoadStavixClassFromStream(s);
  // The methods of the tree use RootNode() without testing it, so a stream that yields no root is
  // refused here with an error.
  if (!tree->RootNode()) throw EStavixError::CreateRes(2886);
  return tree;
}

// ================================================================ change record

void TSClass_DocumentLinksChangeInfo::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
  // ADCIDMap() fetches this child by the same number, so the two have to change together.
  InitStavixClass<TSClass_StringList>(4);
}

TSClass_StringList* TSClass_DocumentLinksChangeInfo::ADCIDMap() const { return GetChild<TSClass_StringList>(4); }

std::vector<String> TSClass_DocumentLinksChangeInfo::GetADCIDMap() const {
  const TSClass_StringList* map = ADCIDMap();
  return map ? map->GetItems() : std::vector<String>();
}

// An entry is stored as old=new, so 12 to 57 becomes "12=57", the name and value form that MapID
// looks up. Without the list nothing is recorded and no error is raised.
void TSClass_DocumentLinksChangeInfo::AddADCIDMap(int32_t oldID, int32_t newID) {
  if (TSClass_StringList* map = ADCIDMap()) map->AddString(IntToStr(oldID) + u"=" + IntToStr(newID));
}

// -1 stands for a missing entry, a value that is no number and a value outside the 32-bit range
// alike, so negative IDs cannot be used as targets.
int32_t TSClass_DocumentLinksChangeInfo::MapID(int32_t oldID) const {
  const TSClass_StringList* map = ADCIDMap();
  if (!map || map->IndexOfName(IntToStr(oldID)) < 0) return -1;
  int64_t v = 0;
  return ADCTryInt(map->GetValue(IntToStr(oldID)), v) && v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : -1;
}

// ================================================================ documents

TADCObject::TADCObject() = default;
// The default destruction would free a prepared object that belongs to someone else; UnPrepareData
// lets go of it first.
TADCObject::~TADCObject() { UnPrepareData(); }

TSClass_Record* TADCObject::ADC_DESCRecord() const {
  return ADC_DESCTable && ADC_DESCTable->RecordCount() > 0 ? ADC_DESCTable->GetRecord(0) : nullptr;
}

// ADC_FILE may carry more text after a vertical bar: "plan.pdf|2" gives plan.pdf. Without a bar
// the whole trimmed text is the name.
String TADCObject::GetParentDocumentName() const {
  const size_t p = ADC_FILE.find(u'|');
  return adcutil::TrimBlank(p == String::npos ? StringView(ADC_FILE) : StringView(ADC_FILE).substr(0, p));
}

// This is the name of the entry inside the archive. A document without a name is packed as DATA
// with its type as extension.
String TADCObject::GetZipName() const {
  return (ADC_NAME.empty() ? String(u"DATA") : ADC_NAME) + u"." + ADC_TYPE;
}

// Packs the data in place and returns the size before packing, which ZipProzent can compare with
// ADC_SIZE. A document without data is packed as an empty stream. The packed flag is not tested,
// so the caller makes sure the data is not packed already.
int64_t TADCObject::ZipData() {
  if (!ADC_DATA) ADC_DATA = std::make_unique<TMemoryStream>();
  const int64_t before = int64_t(ADC_DATA->Size());
  ZipToStream(*ADC_DATA, GetZipName());
  ADC_SIZE = int32_t(ADC_DATA->Size());
  // Bit 0 of ADC_OPT marks packed data; UnZip clears it again.
  ADC_OPT |= 1;
  return before;
}

void TADCObject::UnZip(bool withParams, int64_t maxSize) {
  if (!ADC_DATA) return;
  // The configured maximum size of a type counts the packed size, so it
  // cannot bound the unpacked content: a document that packs under it must
  // read back whole. Only the bound of every archive entry applies.
  if (maxSize <= 0 || maxSize > int64_t(kMaxUnzippedEntryBytes)) maxSize = int64_t(kMaxUnzippedEntryBytes);
  try {
    // A false result is turned into an exception, so that both kinds of failure reach the handler
    // and get message 2916 added.
    if (!UnzipFirstEntry(*ADC_DATA, size_t(maxSize))) throw EStavixError::CreateRes(2887);
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 2916);
  }
  // Without withParams the size and the packed flag go on describing the packed form although the
  // stream now holds the unpacked content. Callers that will save the document in its unpacked
  // form need withParams.
  if (withParams) {
    ADC_SIZE = int32_t(ADC_DATA->Size());
    ADC_OPT &= ~1;
  }
}

namespace {
// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Infinities and NaN
// are returned unchanged, as they have no fraction to compare.
double ADCObjRoundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  double r = std::floor(v);
  const double diff = v - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

bool ADCObjTypeIn(StringView type, std::initializer_list<const char16_t*> list) {
  for (const char16_t* t : list)
    if (SameText(type, t)) return true;
  return false;
}

bool ADCObjIsGISDataType(StringView t) {
  return ADCObjTypeIn(t, {u"SHP", u"DXF", u"GRD", u"ECW", u"IMG", u"CSV", u"MIF", u"KML"});
}
}  // namespace

bool ADCIsMetafileFileType(StringView t) { return ADCObjTypeIn(t, {u"WMF", u"EMF"}); }

bool ADCIsRasterFileType(StringView t) {
  return ADCObjTypeIn(t, {u"JPEG", u"JPG", u"BMP", u"PNG", u"TIFF", u"ICO", u"PCX", u"TIF"});
}

bool ADCIsViewerFileType(StringView t) {
  return ADCIsMetafileFileType(t) || ADCIsRasterFileType(t) ||
         ADCObjTypeIn(t, {u"SLO", u"SGF", u"SLL", u"RTF", u"SGM"});
}

// The saving in percent with one decimal: 2000 bytes packed to 500 give 75.0, and 3 packed to 1
// give 66.7. If packing made the data larger the result is negative; an original size of 0 gives 0
// instead of a division by zero.
double TADCObject::ZipProzent(int64_t originalSize, int64_t compressedSize) {
  if (originalSize <= 0) return 0;
  const double saving = 100.0 - double(compressedSize) / double(originalSize) * 100.0;
  return ADCObjRoundHalfEven(saving * 10.0) / 10.0;
}

bool TADCObject::IsStavixInternal() const { return ADCIsViewerFileType(ADC_TYPE); }

bool TADCObject::DoShowWithExplorer() const { return !(IsStavixInternal() || IsNULL() || IsADCL() || IsRTF()); }

String TADCObject::GetFileNameString(const String& realFileName) const {
  if (StoredInDB()) return GetMessage(2324);
  if (IsNULL()) return u"-";
  if (IsADCL()) return ADC_FILE;
  return realFileName;
}

// -1 means that no size can be told, which GetSizeString shows as a dash. Documents in the
// database report the stored size, which is the packed one after ZipData.
int64_t TADCObject::GetSize(const String& realFileName) const {
  if (StoredInDB()) return ADC_SIZE;
  if (IsUAN() || realFileName.empty()) return -1;
  // the stored name as it is: no wildcard is expanded
  std::error_code ec;
  const std::filesystem::path path(ToUtf8(realFileName));
  // Folders and missing files end here. The calls with an error code are used so that an
  // unreadable path gives -1 and no exception.
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : int64_t(size);
}

String TADCObject::GetSizeString(const String& realFileName) const {
  const int64_t size = GetSize(realFileName);
  if (size == -1) return u"-";
  // Whole kilobytes plus one, so even an empty file shows 1; 1500 bytes show 2, and so do exactly
  // 1024.
  return IntToStr(size / 1024 + 1);
}

// 0 stands for a date that cannot be told.
double TADCObject::GetLastDate(const String& realFileName) const {
  if (StoredInDB()) return ADC_DATETIME;
  if (IsUAN() || realFileName.empty()) return 0;
  return GetFileDate(realFileName);
}

// Errors while reading or formatting the date become message 2893, so a list that shows many
// documents is not interrupted by one bad date.
String TADCObject::GetLastDateString(const String& realFileName) const {
  if (IsUAN()) return u"-";
  try {
    const double d = GetLastDate(realFileName);
    if (!std::isfinite(d)) return GetMessage(2893);
    String text = Ext_Str::DateTimeToOrderedStr(d);
    return text.empty() ? GetMessage(2893) : text;
  } catch (const std::exception&) {
    return GetMessage(2893);
  }
}

// The special kinds are named first, because their type need not be a registered file type. An
// unregistered type gives an empty text; a registered one without a description is named after its
// extension.
String TADCObject::GetDocumentTypeName() const {
  if (IsNULL()) return GetMessage(2920);
  if (IsADCL()) return GetMessage(2198);
  if (IsEGISMap()) return GetMessage(4958);
  const platform::FileTypeInfo info = platform::LookUpFileType(ToUtf8(ADC_TYPE), ADCFileTypeDatabaseRoot());
  if (!info.Registered) return String();
  if (info.Description.empty()) return ADC_TYPE + u"-" + GetMessage(2523);
  return FromUtf8(info.Description);
}

namespace {
std::mutex& ADCObjFileTypeRootLock() {
  static std::mutex m;
  return m;
}
// Returns a reference to the shared setting, so the caller has to hold ADCObjFileTypeRootLock()
// while using it. The value is created at first use.
std::string& ADCObjFileTypeRoot() {
  static std::string root = platform::kSharedMimeRoot;
  return root;
}
}  // namespace

// A copy is returned, since a reference would be read after the lock is released.
std::string ADCFileTypeDatabaseRoot() {
  std::lock_guard<std::mutex> lock(ADCObjFileTypeRootLock());
  return ADCObjFileTypeRoot();
}

void SetADCFileTypeDatabaseRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(ADCObjFileTypeRootLock());
  ADCObjFileTypeRoot() = root;
}

void TADCObject::UnPrepareData() {
  // A foreign object belongs to the caller. It is released from its holder first, so that the
  // reset below destroys the holder alone. A second call finds nothing and does no harm.
  if (ADC_ForeignPRDATA)
    if (auto* p = dynamic_cast<TADCPreparedObject*>(ADC_PRDATA.get())) (void)p->Object.release();
  ADC_PRDATA.reset();
  ADC_ForeignPRDATA = false;
}

void TADCObject::ClearData() {
  UnLoadData();
  UnPrepareData();
}

// The bytes are copied, not shared. A source without data clears the data here too. The size and
// the packed flag are not taken over.
void TADCObject::CopyADC_DATA(const TADCObject& source) {
  if (&source == this) return;
  if (source.ADC_DATA) ADC_DATA = std::make_unique<TMemoryStream>(source.ADC_DATA->Data());
  else ADC_DATA.reset();
}

// The document only borrows the object: the caller keeps ownership and has to keep it alive until
// UnPrepareData or another preparation.
void TADCObject::SetForeignPRDATA(TS_Stavix& object) {
  UnPrepareData();
  ADC_PRDATA = std::make_unique<TADCPreparedObject>(object);
  // Set last, because UnPrepareData above resets the flag; without it the object would be freed
  // together with its holder.
  ADC_ForeignPRDATA = true;
}

// Null also when something else was prepared, such as a picture or an information text; StrBlt
// uses this to choose its way of drawing.
TS_Stavix* TADCObject::PreparedObject() const {
  const auto* p = dynamic_cast<const TADCPreparedObject*>(ADC_PRDATA.get());
  return p ? p->Get() : nullptr;
}

namespace {
bool ADCObjIsOfClass(const TS_Stavix* o, uint16_t classID) {
  if (!o) return false;
  // The class is looked up by its number at run time. If no class is registered under it, the
  // answer is false.
  const TS_ClassInfo* cls = GetStavixClass(classID);
  return cls && o->InheritsFrom(*cls);
}
}  // namespace

bool TADCObject::IsPreparedStavixGraphic() const { return ADCObjIsOfClass(PreparedObject(), kADCClassIdGraphic); }

bool TADCObject::IsPreparedEGISMap() const { return ADCObjIsOfClass(PreparedObject(), kADCClassIdEGISMap); }

// Documents of the whole database belong to no project, so their project ID is withheld.
String TADCObject::GetStavixProjectID() const { return ADC_INVID == u"DATABASE" ? String() : ADC_PRJID; }

// DATABASE and PROJECT are fixed words and not IDs of their own, so the project ID is returned in
// their place.
String TADCObject::GetINVID_PRJID() const {
  return ADC_INVID == u"DATABASE" || ADC_INVID == u"PROJECT" ? ADC_PRJID : ADC_INVID;
}

int32_t TADCObject::GetTreeViewImageIndex() const {
  const bool db = StoredInDB();
  const StringView t = ADC_TYPE;
  if (IsNULL()) return 228;
  // The first test that fits decides. In each pair below, the first index is for a document stored
  // in the database and the second for one that is not.
  if (ADCObjTypeIn(t, {u"SLO", u"SGF"})) return db ? 227 : 331;
  if (SameText(t, u"SLL")) return db ? 332 : 333;
  if (IsEGISMap()) return 190;
  if (ADCObjTypeIn(t, {u"DOC", u"DOCX"})) return db ? 49 : 53;
  if (ADCObjTypeIn(t, {u"XLS", u"XLSX", u"XLSM"})) return db ? 72 : 73;
  if (IsPDF()) return db ? 74 : 75;
  if (IsRTF()) return db ? 356 : 357;
  if (ADCObjTypeIn(t, {u"JPEG", u"JPG", u"BMP", u"PNG", u"TIFF", u"ICO", u"PCX", u"TIF", u"WMF", u"EMF"}))
    return db ? 29 : 89;
  if (ADCObjIsGISDataType(t)) return db ? 118 : 246;
  return db ? 358 : 359;
}

bool TADCObject::GetImageSize(int32_t& width, int32_t& height) const {
  // Both sizes stay -1 unless the service succeeds. It writes to local variables, so a failed call
  // cannot leave half a result with the caller.
  width = height = -1;
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  if (!ADC_PRDATA || !display.PictureSize) return false;
  int32_t w = -1, h = -1;
  if (!display.PictureSize(*ADC_PRDATA, w, h)) return false;
  width = w;
  height = h;
  return true;
}

// Draws what was prepared and returns true only if a display service reports success. The services
// are optional, and a missing one simply gives false. The document has to be prepared before the
// call.
bool TADCObject::StrBlt(gfx::DeviceContext& dc, TRect& target, int32_t resolution, bool noText, bool fit,
                        const TRect& source) {
  if (!ADC_PRDATA) return false;
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  if (TS_Stavix* object = PreparedObject()) {
    if (IsPreparedEGISMap())
      return ADC_EGISMapInfo && display.DrawEGISMap &&
             display.DrawEGISMap(*object, dc, target, source, resolution, *ADC_EGISMapInfo);
    if (IsPreparedStavixGraphic())
      return display.DrawGraphic && display.DrawGraphic(*object, dc, target, source, resolution, fit);
    return false;
  }
  // Prepared data can be a text in place of a picture. It is drawn unless noText is set, but the
  // result stays false because no document was shown.
  if (const auto* info = dynamic_cast<const TADCInfo*>(ADC_PRDATA.get())) {
    if (!noText && !info->ADC_Info.empty() && display.DrawInfoText) display.DrawInfoText(dc, target, info->ADC_Info);
    return false;
  }
  return display.DrawPicture && display.DrawPicture(*ADC_PRDATA, dc, target, fit);
}

bool TADCObject::DrawPreview(gfx::DeviceContext& dc, const TRect& box) {
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  if (display.FillWhite) display.FillWhite(dc, box);
  // StrBlt takes the target by reference and may change it, so it gets a copy; box itself also
  // serves as the source.
  TRect target = box;
  return StrBlt(dc, target, 96, false, true, box);
}

// An existing map info is connected again, not replaced, so pointers returned earlier stay valid.
// The document owns it.
TADC_EGISMapInfo* TADCObject::EGIS_CreateMapInfo(TS_Stavix* mapLayout) {
  if (!ADC_EGISMapInfo) ADC_EGISMapInfo = std::make_unique<TADC_EGISMapInfo>();
  ADC_EGISMapInfo->ConnectEGIS_MapLayout(mapLayout);
  return ADC_EGISMapInfo.get();
}

// ================================================================ stored map view

void TADC_EGISMapInfo::SetMapUserExtent(bool userExtent, bool userCenter, bool roundMapLimits, double roundStep,
                                        double extentXMin, double extentYMin, double extentXMax, double extentYMax,
                                        double centerXMin, double centerYMin, double centerXMax,
                                        double centerYMax) {
  // The values are stored unchecked. HasUserExtent and HasUserCenter decide later whether a
  // rectangle can be used.
  UserExtent = userExtent;
  UserCenter = userCenter;
  RoundMapLimits = roundMapLimits;
  RoundStep = roundStep;
  UserExtentXMin = extentXMin;
  UserExtentYMin = extentYMin;
  UserExtentXMax = extentXMax;
  UserExtentYMax = extentYMax;
  UserCenterXMin = centerXMin;
  UserCenterYMin = centerYMin;
  UserCenterXMax = centerXMax;
  UserCenterYMax = centerYMax;
}

bool TADC_EGISMapInfo::HasUserExtent() const {
  // The flag alone is not enough: an empty or reversed rectangle, or one with NaN, fails the
  // strict comparison and the next source of the extent is used.
  return UserExtent && UserExtentXMin < UserExtentXMax && UserExtentYMin < UserExtentYMax;
}

bool TADC_EGISMapInfo::HasUserCenter() const {
  return UserCenter && UserCenterXMin < UserCenterXMax && UserCenterYMin < UserCenterYMax;
}

namespace {
// The number of steps in v, a quotient within rounding noise of a whole
// number taken as that number (1.1 / 0.1 is 11, not a little more).
double MapLimitSteps(double v, double step) {
  const double q = v / step;
  const double n = std::round(q);
  // The tolerance grows with the quotient: about 5000 steps it is 0.000005 of a step. A fixed one
  // would be too small for large coordinates.
  return std::abs(q - n) <= 1e-9 * std::max(1.0, std::abs(q)) ? n : q;
}
}  // namespace

// Outward to whole steps: downward for the minimum, upward for the maximum
// (for positive coordinates the same as truncation; a negative extent is
// still shown whole).
double TADC_EGISMapInfo::CheckRoundExtentMin(double x) const {
  // Written as a negated comparison so that a step of NaN is refused along with 0 and negative
  // steps. With a step of 500, 1234 becomes 1000 and -1234 becomes -1500.
  if (!RoundMapLimits || !(RoundStep > 0)) return x;
  return std::floor(MapLimitSteps(x, RoundStep)) * RoundStep;
}

// The next multiple at or above v. For whole coordinates and steps this is
// the old rule Trunc((v - 1) / step) * step + step; that rule cut a fraction
// above a multiple off the map (5000.5 gave 5000) and, with steps of one unit
// or less as geographic maps use, whole steps (1.6 at 0.25 gave 0.75).
double TADC_EGISMapInfo::CheckRoundExtentMax(double v) const {
  if (!RoundMapLimits || !(RoundStep > 0)) return v;
  // With a step of 500, 1234 becomes 1500, while 1000 is a multiple already and stays.
  return std::ceil(MapLimitSteps(v, RoundStep)) * RoundStep;
}

// The user's extent comes first, then the user's centre rectangle, then the extent of the map. The
// other three edges follow the same order, and since both tests look at both axes, the edges come
// from one source. The centre rectangle is not rounded: 1100 to 1300 has its centre at 1200, but
// rounded to steps of 500 it would move to 1250.
double TADC_EGISMapInfo::DisplayExtentXMin() const {
  if (HasUserExtent()) return CheckRoundExtentMin(UserExtentXMin);
  if (HasUserCenter()) return UserCenterXMin;
  return CheckRoundExtentMin(MapExtentXMin);
}

double TADC_EGISMapInfo::DisplayExtentYMin() const {
  if (HasUserExtent()) return CheckRoundExtentMin(UserExtentYMin);
  if (HasUserCenter()) return UserCenterYMin;
  return CheckRoundExtentMin(MapExtentYMin);
}

double TADC_EGISMapInfo::DisplayExtentXMax() const {
  if (HasUserExtent()) return CheckRoundExtentMax(UserExtentXMax);
  if (HasUserCenter()) return UserCenterXMax;
  return CheckRoundExtentMax(MapExtentXMax);
}

double TADC_EGISMapInfo::DisplayExtentYMax() const {
  if (HasUserExtent()) return CheckRoundExtentMax(UserExtentYMax);
  if (HasUserCenter()) return UserCenterYMax;
  return CheckRoundExtentMax(MapExtentYMax);
}

double TADC_EGISMapInfo::GetCenterX() const {
  const double lo = DisplayExtentXMin();
  return lo + (DisplayExtentXMax() - lo) / 2;
}

double TADC_EGISMapInfo::GetCenterY() const {
  const double lo = DisplayExtentYMin();
  return lo + (DisplayExtentYMax() - lo) / 2;
}

double TADC_EGISMapInfo::MapScale() const {
  // Without a width there is no scale; 0 is also the value that CalculateScaleSize ignores.
  if (MapWidth <= 0) return 0;
  const double width = DisplayExtentXMax() - DisplayExtentXMin();
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  if (display.NiceGridStep) return display.NiceGridStep(MapWidth, width);
  // With a shown width of 2000 and a MapWidth of 1000 the scale is 20000. CalculateScaleSize turns
  // that back into the factor 2 and a width of 1000.
  return width * 10000 / MapWidth;
}

void TADC_EGISMapInfo::CalculateScaleSize(double scale, int32_t& width, int32_t& height) const {
  // An unusable scale leaves width and height as the caller set them, so they should hold sensible
  // values beforehand.
  if (scale == 0 || !std::isfinite(scale)) return;
  const double factor = scale / 10000;
  auto toInt = [](double v) {
    v = ADCObjRoundHalfEven(v);
    // NaN and values beyond the integer range have no defined conversion to int32_t, so the one
    // becomes 0 and the others are clamped first.
    if (!std::isfinite(v)) return int32_t(0);
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
  };
  width = toInt((DisplayExtentXMax() - DisplayExtentXMin()) / factor);
  height = toInt((DisplayExtentYMax() - DisplayExtentYMin()) / factor);
}

// The file dialog form, description and pattern parted by a bar: a type TXT described as Text
// gives Text (*.TXT)|*.TXT.
String TADCObject::GetFileSaveFilter() const {
  return GetDocumentTypeName() + u" (*." + ADC_TYPE + u")|*." + ADC_TYPE;
}

// An ID has the project in its first 6 characters and the location in the next 4; the rest is
// kept. P000010003ABC moved to project P00002 and location 7 becomes P000020007ABC. A location of
// -1 keeps the old digits. The project ID needs at least 6 characters, or the digits after it
// would shift.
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

// Copies the stored fields, the data and the description table. The prepared form and the map view
// are left out, so a copy has to be prepared again before it can be drawn.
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
  c->ADC_PRINTICON = ADC_PRINTICON;
  if (ADC_DATA) c->ADC_DATA = std::make_unique<TMemoryStream>(ADC_DATA->Data());
  if (ADC_DESCTable) {
    // The copy gets a table of its own, so edits to one description do not show in the other.
    c->ADC_DESCTable = TS_Stavix::CreateRoot<TSClass_Table>();
    c->ADC_DESCTable->AssignClass(ADC_DESCTable.get());
  }
  return c;
}

// The pointer refers to an element of Items itself, so do not keep it across changes to that
// collection.
const TADCLink* TADCLinkColl::GetLink(int32_t documentID) const {
  for (const TADCLink& l : Items)
    if (l.LI_ADCID == documentID) return &l;
  return nullptr;
}

// The type is the three characters after project and location: P000010003ABC gives ABC. An ID that
// ends before them gives an empty text.
String TADCLinkInfo::GetINVType() const { return LI_INVID.size() > 10 ? LI_INVID.substr(10, 3) : String(); }

// Characters 6 to 9 of the ID as a number. A short or unreadable ID gives 0 here, whereas GetLOCID
// of the holder list gives -1.
int32_t TADCLinkInfo::LOCID() const {
  int64_t v = 0;
  if (LI_INVID.size() < 10 || !ADCTryInt(StringView(LI_INVID).substr(6, 4), v)) return 0;
  return int32_t(v);
}

// ================================================================ holder lists

TADCObjects::TADCObjects() {
  DocumentStructure = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  // A new list starts with an empty folder as its tree. The root gets its name and its pointer to
  // the list only in CheckTree.
  DocumentStructure->RootNode()->SetNodeType(TADC_TreeEntryType::AdcTet_Folder);
}

TADCObjects::~TADCObjects() = default;

// The list owns the document. The returned pointer stays valid while the list grows, because the
// elements are pointers themselves. No tree node is added; AddDocument does that.
TADCObject* TADCObjects::Add(std::unique_ptr<TADCObject> doc) {
  items_.push_back(std::move(doc));
  return items_.back().get();
}

// Hands ownership back to the caller; a result that is dropped destroys the document. The tree
// node stays, so use DeleteADCObject to remove both.
std::unique_ptr<TADCObject> TADCObjects::Extract(TADCObject* doc) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->get() == doc) {
      std::unique_ptr<TADCObject> r = std::move(*it);
      items_.erase(it);
      return r;
    }
  return nullptr;
}

// A plain search from the start; if an ID occurs twice, the first document is returned.
TADCObject* TADCObjects::FindADCObjectByID(int32_t id) const {
  for (const auto& d : items_)
    if (d->ADC_ID == id) return d.get();
  return nullptr;
}

TADCObject* TADCObjects::FindFirstDokumentByName(StringView name) const {
  for (const auto& d : items_) {
    String n = d->ADC_NAME;
    // The name of a PDF counts only up to a vertical bar, so "Plan|2" is found under Plan. Other
    // types are compared by their whole name.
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

// Gives the folder of the document, ending in a backslash and without the document's name. Unknown
// IDs give an empty text.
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
    compared = u"\\\\" + DocumentStructure->RootNode()->NodeName() + u"\\" + p;
  }
  for (const auto& d : items_) {
    if (!SameText(d->ADC_NAME, doc.ADC_NAME) || !SameText(d->ADC_TYPE, doc.ADC_TYPE)) continue;
    if (!SameText(GetFullDocumentPath(d->ADC_ID), compared)) continue;
    existingID = d->ADC_ID;
    // This is about doc, the document passed in: true if its date is later than that of the one
    // found.
    newer = doc.ADC_DATETIME > d->ADC_DATETIME;
    return true;
  }
  return false;
}

// Changes the IDs of the list alone; the documents in it have their own ChangeADCLink.
void TADCObjects::ChangeADCLink(const String& projectID, int32_t locationID) {
  PRJID = projectID;
  INVID = ADCChangedINVID(INVID, projectID, locationID);
}

// Adds the node only. The document has to be in this list as well, or the node will not find it
// and CheckTree will remove it.
TSClass_DocumentStructureNode* TADCObjects::AddDocument(TSClass_DocumentStructureNode* folder, const TADCObject& doc) {
  if (!DocumentStructure) return nullptr;
  TSClass_DocumentStructureNode* parent = folder ? folder : DocumentStructure->RootNode();
  TSClass_DocumentStructureNode* n = parent->AddChild(TADC_TreeEntryType::AdcTet_Document, IntToStr(doc.ADC_ID));
  // Set here because the parent may not have the pointer yet, as with the root of a new list.
  n->PToADCObjects = this;
  return n;
}

// An existing tree is kept and cleaned, but documents without a node are not added to it. Without
// a tree a new one is built from the documents and sorted. CheckTreeDocumentCount drops the tree
// first to force the second way.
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
      // Runs backwards, since freeing a child moves the later ones down by one.
      for (int i = node->ChildCount() - 1; i >= 0; --i) {
        TSClass_DocumentStructureNode* c = node->Child(i);
        if (!c) continue;
        // Loaded nodes have no pointer to the list, so each one that is visited gets it here.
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
    // Only linked files are sorted into folders by their path: C:\Data\plan.pdf goes to the folder
    // Data below a folder C:. Other documents, and links that leave no usable folder, go to the
    // root.
    if (d->IsLinkToFile() && AutoFolderStructure) {
      const size_t p = d->ADC_FILE.find_last_of(u"\\/");
      if (p != String::npos)
        if (TSClass_DocumentStructureNode* f = DocumentStructure->AddPath(d->ADC_FILE.substr(0, p), LinkType, aliases))
          folder = f;
    }
    AddDocument(folder, *d);
  }
  // Names come from this list by ID, and a document that is not found sorts as an empty name.
  DocumentStructure->SortStructure([this](int32_t id) {
    const TADCObject* d = FindADCObjectByID(id);
    return d ? d->ADC_NAME : String();
  });
}

// Destroys the documents and puts an empty tree in place. RootFolderName and AutoFolderStructure
// keep their values, and the view node is only forgotten, not freed.
void TADCObjects::Clear() {
  items_.clear();
  PRJID.clear();
  INVID.clear();
  READONLY = false;
  NewDocTree = false;
  DocTreeChange = false;
  DocNameChange = false;
  LinkType = TADC_TreeEntryType::AdcTet_Unknown;
  TreeNode = nullptr;
  DocumentStructure = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  DocumentStructure->RootNode()->SetNodeType(TADC_TreeEntryType::AdcTet_Folder);
}

bool TADCObjects::HasDocumentFullPath(const String& path) const {
  if (path.empty() || !DocumentStructure) return false;
  String p = path;
  while (!p.empty() && p.front() == u'\\') p.erase(0, 1);
  // The path is given without the root, so Plans\a.pdf is looked up as \\Docs\Plans\a.pdf. The
  // null list makes this a pure test without copies.
  return DocumentStructure->GetFolderDocuments(u"\\\\" + DocumentStructure->RootNode()->NodeName() + u"\\" + p,
                                               nullptr, false);
}

// -1 means that the ID holds no location, and ADCChangedINVID reads that same value as "keep the
// location".
int32_t TADCObjects::GetLOCID() const {
  int64_t v = 0;
  if (INVID.size() < 10 || !ADCTryInt(StringView(INVID).substr(6, 4), v)) return -1;
  return int32_t(v);
}

// Covers the whole subtree. IDs are appended as text, and list may be null if only the answer
// whether there is any document matters. Nodes without a document in this list do not count.
bool TADCObjects::GetDocumentsList(TSClass_DocumentStructureNode* folder, std::vector<String>* list,
                                   bool graphicsOnly) const {
  if (!DocumentStructure || !folder || !folder->IsFolder()) return false;
  bool any = false;
  ADCWalkNodes(folder, [&](TSClass_DocumentStructureNode* n) {
    if (!n->IsDocument()) return;
    const TADCObject* d = FindADCObjectByID(n->DocumentID());
    if (!d || (graphicsOnly && !d->IsFileType(u"SGF"))) return;
    any = true;
    if (list) list->push_back(IntToStr(d->ADC_ID));
  });
  return any;
}

// The node goes first, because it is found by the ID of the document. Extract then returns the
// document and, as nobody takes it, destroys it, so doc is invalid afterwards.
void TADCObjects::DeleteADCObject(TADCObject* doc) {
  if (!doc) return;
  if (DocumentStructure)
    if (TSClass_DocumentStructureNode* n = DocumentStructure->FindDocument(doc->ADC_ID))
      if (TS_Stavix* nodes = n->ParentStavix) {
        const int i = nodes->IndexOf(n);
        if (i >= 0) nodes->AtFree(i);
      }
  Extract(doc);
}

// Compares numbers only. If they differ, the whole tree is built anew from the documents, and
// folders that existed only in the old tree are lost.
void TADCObjects::CheckTreeDocumentCount(const TADCAliasNames* aliases) {
  if (DocumentStructure && DocumentStructure->CountADCObjects() == Count()) return;
  DocumentStructure.reset();
  CheckTree(aliases);
}

namespace {
// A line of the configured default tree: NODE<k>=<level>=<name>.
struct ADCObjDefTreeError {};
}  // namespace

// Builds folders from configured lines, but only while the tree has none. NODE1=0=Docs names the
// root, NODE2=1=Plans adds Plans below it, and NODE3=2=Old adds Old below Plans. One bad line
// discards the whole configuration.
void TADCObjects::PrepareDefTree(const std::vector<String>& lines) {
  if (lines.empty()) return;
  if (DocumentStructure && DocumentStructure->RootNode() && DocumentStructure->RootNode()->ChildCount() > 0) return;
  // Built separately and taken over at the end, so an error halfway leaves no partial tree behind.
  auto tree = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  TSClass_DocumentStructureNode* root = tree->RootNode();
  root->SetNodeType(TADC_TreeEntryType::AdcTet_Folder);
  root->PToADCObjects = this;
  try {
    const int64_t count = int64_t(lines.size());
    for (int64_t k = 0; k < count; ++k) {
      const String& line = lines[size_t(k)];
      const size_t eq1 = line.find(u'=');
      if (eq1 == String::npos) throw ADCObjDefTreeError{};
      const size_t eq2 = line.find(u'=', eq1 + 1);
      if (eq2 == String::npos) throw ADCObjDefTreeError{};
      // The numbers have to run from 1 without gaps, in the order of the lines.
      if (!SameText(adcutil::TrimBlank(StringView(line).substr(0, eq1)), u"NODE" + IntToStr(k + 1)))
        throw ADCObjDefTreeError{};
      int64_t level = 0;
      if (!ADCTryInt(StringView(line).substr(eq1 + 1, eq2 - eq1 - 1), level) || level < 0 || level > count - 1)
        throw ADCObjDefTreeError{};
      const String name = line.substr(eq2 + 1);
      if (adcutil::TrimBlank(name).empty()) throw ADCObjDefTreeError{};
      if (level == 0) {
        // Level 0 names the root, which is possible only while no folder has been added.
        if (root->ChildCount() > 0) throw ADCObjDefTreeError{};
        root->SetNodeName(name);
      } else {
        // The parent is the node at position level - 1 in depth-first order, counted in the tree
        // as built so far, so the order of the lines matters.
        TSClass_DocumentStructureNode* parent = tree->FindLevel(int(level - 1));
        if (!parent) throw ADCObjDefTreeError{};
        tree->AddFolder(parent, name);
      }
    }
  } catch (const ADCObjDefTreeError&) {
    // the documents' own tree instead
    DocumentStructure.reset();
    CheckTree(nullptr);
    return;
  }
  DocumentStructure = std::move(tree);
}

void TADCObjects::GenCheckedTree(TADCTreeViewNode& parent, const TADCAliasNames* aliases) {
  // Comes first because it may replace the tree, and pointers to the old root would then dangle.
  CheckTreeDocumentCount(aliases);
  if (!DocumentStructure) return;
  TSClass_DocumentStructureNode* root = DocumentStructure->RootNode();
  std::function<void(TSClass_DocumentStructureNode*, TADCTreeViewNode&, int)> copy =
      [&](TSClass_DocumentStructureNode* n, TADCTreeViewNode& into, int depth) {
        if (!n || depth > 256) return;
        TADCTreeViewNode* shown = nullptr;
        if (n->IsDocument()) {
          TADCObject* d = FindADCObjectByID(n->DocumentID());
          if (!d) return;  // with its subtree
          shown = into.AddChild(d->ADC_NAME, d->GetTreeViewImageIndex());
          shown->Document = d;
        } else {
          shown = into.AddChild(n->NodeName(), n == root ? 157 : 129);
        }
        // View nodes hold plain pointers to tree nodes and documents, so the view has to be built
        // again after the tree is replaced or a document is deleted.
        shown->StructureNode = n;
        for (int i = 0; i < n->ChildCount(); ++i) copy(n->Child(i), *shown, depth + 1);
      };
  copy(root, parent, 0);
}

// Returns the index and also sets it on the view node, if there is one. Location and inventory
// links have a second icon for an empty list; other link types give 0.
int32_t TADCObjects::SetRootImageIndex() {
  int32_t index = 0;
  const bool withDocuments = Count() > 0;
  switch (LinkType) {
    case TADC_TreeEntryType::AdcTet_Database: index = 25; break;
    case TADC_TreeEntryType::AdcTet_Project: index = 99; break;
    case TADC_TreeEntryType::AdcTet_Location: index = withDocuments ? 231 : 232; break;
    case TADC_TreeEntryType::AdcTet_InvId: index = withDocuments ? 244 : 245; break;
    default: break;
  }
  if (TreeNode) TreeNode->ImageIndex = index;
  return index;
}

// The returned address stays valid when more children are added, as each child is allocated by
// itself.
TADCTreeViewNode* TADCTreeViewNode::AddChild(const String& text, int32_t imageIndex) {
  auto n = std::make_unique<TADCTreeViewNode>();
  n->Text = text;
  n->ImageIndex = imageIndex;
  Children.push_back(std::move(n));
  return Children.back().get();
}

TADCObjects* TADCObjectsCache::FindADCObjects(const String& projectID, const String& invID) const {
  // IDs are compared exactly, letter case included.
  for (const auto& l : items_)
    if (l->PRJID == projectID && l->INVID == invID) return l.get();
  return nullptr;
}

// Null means that the pair is already there, not that something failed; the caller then gets the
// existing list from FindADCObjects.
TADCObjects* TADCObjectsCache::AddDistinctADCObjects(const String& projectID, const String& invID) {
  if (FindADCObjects(projectID, invID)) return nullptr;
  auto l = std::make_unique<TADCObjects>();
  l->PRJID = projectID;
  l->INVID = invID;
  items_.push_back(std::move(l));
  return items_.back().get();
}

// Lists are searched in the order they were added, and the first one that holds the ID wins.
TADCObject* TADCObjectsCache::FindADCObject(int32_t id) const {
  for (const auto& l : items_)
    if (TADCObject* d = l->FindADCObjectByID(id)) return d;
  return nullptr;
}

// Passes loaded data on to the cached document of the same ID, as a copy. Data that is already
// cached is not overwritten, and a document that is itself the cached one is left alone.
void TADCObjectsCache::CacheADCData(const TADCObject& doc) const {
  if (!doc.ADC_DATA) return;
  if (TADCObject* cached = FindADCObject(doc.ADC_ID); cached && cached != &doc && !cached->ADC_DATA)
    cached->ADC_DATA = std::make_unique<TMemoryStream>(doc.ADC_DATA->Data());
}

// The opposite direction: fills a document that has no data from the cache, again with a copy of
// its own.
void TADCObjectsCache::FindCachedADCDATA(TADCObject& doc) const {
  if (doc.ADC_DATA) return;
  if (const TADCObject* cached = FindADCObject(doc.ADC_ID); cached && cached != &doc && cached->ADC_DATA)
    doc.ADC_DATA = std::make_unique<TMemoryStream>(cached->ADC_DATA->Data());
}

TADCObjects* TADCObjectsCache::FindDestinationADCObjects(const String& projectID, const String& invID,
                                                         int32_t destLocationID, const String& destProjectID) const {
  (void)projectID;
  // The source ID is rewritten for the destination first, so the list is found only if the
  // destination is already cached.
  return FindADCObjects(destProjectID, ADCChangedINVID(invID, destProjectID, destLocationID));
}

// ================================================================ plain document list

TADCObject* TADCObjectList::Add(std::unique_ptr<TADCObject> doc) {
  items_.push_back(std::move(doc));
  return items_.back().get();
}

// An index out of range gives an empty name, so callers need not check it.
String TADCObjectList::ADCName(int i) const {
  return i >= 0 && size_t(i) < items_.size() ? items_[size_t(i)]->ADC_NAME : String();
}

// The new document has just its name set, so it serves as an entry to show or search for, not as a
// stored document.
TADCObject* TADCObjectList::AddADCName(const String& name) {
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_NAME = name;
  return Add(std::move(doc));
}

// Matching documents are destroyed, so pointers to them that came from Add are invalid afterwards.
void TADCObjectList::RemoveIf(const std::function<bool(const TADCObject&)>& test) {
  std::erase_if(items_, [&](const std::unique_ptr<TADCObject>& d) { return test(*d); });
}

}  // namespace stavix
