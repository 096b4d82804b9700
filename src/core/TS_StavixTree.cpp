// The generic tree of named nodes: building, reading from XML documents,
// depth-first navigation, moving nodes and searching by name.
#include "core/TS_StavixTree.h"

#include <stdexcept>

#include "core/AtomicFile.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassXML.h"
#include "core/TS_Collections.h"
#include "core/TS_XMLDocument.h"

namespace stavix {

// Keeps named nodes in nested collections: a tree holds a collection of top-level nodes, and a
// node holds a further collection for its children. Navigation stores no links of its own; it
// derives a node's place from SortID and finds the parent node and the sibling collection by a
// search among the ancestors. Code that reorders a collection must therefore renumber it, as
// MoveTo does. XML loading parses first, then empties the tree and adds elements through AddChild,
// keeping text and attributes as name=value lines. ItemsToTreeView copies the finished tree into a
// view.
STAVIX_IMPLEMENT_CLASS(TSClass_StavixTreeNode, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixTreeNodes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixTree, TS_Stavix)

// ---------------------------------------------------------------- node

void TSClass_StavixTreeNode::InitProperties() {
  // The numbers are the idents by which GetItems (1) and Text and SetText (2) find their values,
  // so they must change together.
  InitStavixClass<TSClass_StavixTreeNodes>(1);
  InitProperty<TS_PropertyString>(2);
}

// Data, the image index and the attribute lines are not registered as properties, so they need
// their own reset here and their own copy step in AssignRuntime.
void TSClass_StavixTreeNode::InitRuntimeFields() {
  Data = nullptr;
  FNodeImage = 0;
  Attributes.reset();
}

void TSClass_StavixTreeNode::FreeRuntimeFields() { Attributes.reset(); }

// Appends the source's attribute lines to those already here instead of replacing them. Data and
// FNodeImage are not taken over. A source of another class, or one without lines, changes nothing.
void TSClass_StavixTreeNode::AssignRuntime(const TS_Stavix* source) {
  auto* s = source ? const_cast<TS_Stavix*>(source)->As<TSClass_StavixTreeNode>() : nullptr;
  if (!s || !s->Attributes) return;
  std::vector<String>& own = AttributesNeeded();
  // Inserting a vector's own range into itself is invalid, because growth can move the elements
  // while they are read. The copy avoids this; a node assigned to itself ends up with its lines
  // doubled.
  const std::vector<String> lines = *s->Attributes;  // the source may be this node
  own.insert(own.end(), lines.begin(), lines.end());
}

// Creates the list on first use, so nodes without attributes carry just a null pointer. The
// reference is good until Attributes is reset.
std::vector<String>& TSClass_StavixTreeNode::AttributesNeeded() {
  if (!Attributes) Attributes = std::make_unique<std::vector<String>>();
  return *Attributes;
}

TSClass_StavixTreeNodes* TSClass_StavixTreeNode::GetItems() const { return GetChild<TSClass_StavixTreeNodes>(1); }

// The direct owner of a node is a collection, so the search by class skips over it to the next
// node up. Top-level nodes get null, which ends the loops in Level and GetNext.
TSClass_StavixTreeNode* TSClass_StavixTreeNode::ParentNode() const {
  return static_cast<TSClass_StavixTreeNode*>(GetParentClass(TSClass_StavixTreeNode::StaticClassInfo()));
}

TSClass_StavixTreeNodes* TSClass_StavixTreeNode::SiblingCollection() const {
  return static_cast<TSClass_StavixTreeNodes*>(GetParentClass(TSClass_StavixTreeNodes::StaticClassInfo()));
}

TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetFirstChild() const {
  TSClass_StavixTreeNodes* items = GetItems();
  return items ? items->Node(0) : nullptr;
}

// An empty collection asks for index -1 here. Callers such as GetPrev rely on Node answering that
// with null.
TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetLastChild() const {
  TSClass_StavixTreeNodes* items = GetItems();
  return items ? items->Node(items->Count() - 1) : nullptr;
}

TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetNextChild(const TSClass_StavixTreeNode* node) const {
  return node ? node->GetNextSibling() : nullptr;
}

TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetPrevChild(const TSClass_StavixTreeNode* node) const {
  return node ? node->GetPrevSibling() : nullptr;
}

// Relies on SortID being current: NodeIndex is SortID - 1, so an id of 0 gives -1 and is turned
// away. In a collection of three, indexes 0 and 1 have a next sibling and index 2 has none.
TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetNextSibling() const {
  TSClass_StavixTreeNodes* siblings = SiblingCollection();
  const int i = NodeIndex();
  return siblings && i >= 0 && i < siblings->Count() - 1 ? siblings->Node(i + 1) : nullptr;
}

TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetPrevSibling() const {
  TSClass_StavixTreeNodes* siblings = SiblingCollection();
  const int i = NodeIndex();
  return siblings && i > 0 && i <= siblings->Count() ? siblings->Node(i - 1) : nullptr;
}

TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetNext() const {
  // A node comes before its children, and its children before its next sibling.
  if (HasChildren()) return GetFirstChild();
  TSClass_StavixTreeNode* p = ParentNode();
  if (!p) return GetNextSibling();
  const TSClass_StavixTreeNode* n = this;
  while (p) {
    if (TSClass_StavixTreeNode* s = n->GetNextSibling()) return s;
    n = p;
    p = p->ParentNode();
  }
  return nullptr;
}

// Steps back in depth-first order: to the deepest last descendant of the previous sibling, or to
// the parent when there is no previous sibling. With A holding B and C, followed by D, the node
// before D is C, then B, then A.
TSClass_StavixTreeNode* TSClass_StavixTreeNode::GetPrev() const {
  TSClass_StavixTreeNode* s = GetPrevSibling();
  if (!s) return ParentNode();
  while (TSClass_StavixTreeNode* last = s->GetLastChild()) s = last;
  return s;
}

bool TSClass_StavixTreeNode::HasAsParent(const TSClass_StavixTreeNode* node) const {
  return node && HasClassAsParent(node);
}

// Counts the ancestor nodes, so a top-level node has level 0 and its children level 1.
int TSClass_StavixTreeNode::Level() const {
  int level = 0;
  for (TSClass_StavixTreeNode* p = ParentNode(); p; p = p->ParentNode()) ++level;
  return level;
}

bool TSClass_StavixTreeNode::HasChildren() const {
  TSClass_StavixTreeNodes* items = GetItems();
  return items && items->Count() > 0;
}

void TSClass_StavixTreeNode::Delete() { RemoveFromCollection(); }

// Counts the steps back to the first node, with no stored position. For A holding B and C,
// followed by D, the index of D is 3. The cost grows with the number of preceding nodes, so avoid
// calling it for a whole large tree.
int TSClass_StavixTreeNode::GetIndex() const {
  int index = 0;
  for (TSClass_StavixTreeNode* p = GetPrev(); p; p = p->GetPrev()) ++index;
  return index;
}

// Chooses the target collection, then either reorders within it or transfers the node between two
// collections, and finally renumbers. A move that cannot be done returns silently, so a caller
// that must know has to check the node's parent afterwards.
void TSClass_StavixTreeNode::MoveTo(TSClass_StavixTreeNode* destination, TStavixNodeAttachMode mode) {
  TSClass_StavixTreeNodes* target = nullptr;
  const bool asChild = mode == snaAddChild || mode == snaAddChildFirst;
  if (destination) {
    // A node never moves into its own subtree.
    if (destination->HasAsParent(this) || (destination == this && asChild)) return;
    // The child modes address the destination's own children; the other modes address the
    // collection the destination itself stands in.
    target = asChild ? destination->GetItems() : destination->SiblingCollection();
  } else {
    // Without a destination the node goes to the top level of its tree. The modes are mapped to
    // plain first or last, because the insert branches below read the destination's index and
    // would dereference null.
    auto* tree = static_cast<TSClass_StavixTree*>(GetParentClass(TSClass_StavixTree::StaticClassInfo()));
    if (tree) target = tree->GetItems();
    if (mode == snaInsert || mode == snaAddChildFirst) mode = snaAddFirst;
    else if (mode == snaAddChild) mode = snaAdd;
  }
  if (!target) return;
  TSClass_StavixTreeNodes* source = SiblingCollection();
  if (!source) return;
  // The position is looked up in the collection itself and not taken from SortID. It still holds
  // for AtDelete below, since that branch inserts into a different collection.
  const int current = source->IndexOf(this);
  if (current < 0) return;
  if (source == target) {
    // The node already counts in this collection, so the last place is Count() - 1: with three
    // siblings snaAdd gives 2 and snaAddFirst gives 0. A node already in the wanted place is left
    // alone.
    int newIndex;
    if (mode == snaAdd || mode == snaAddChild)
      newIndex = target->Count() - 1;
    else if (mode == snaAddFirst || mode == snaAddChildFirst)
      newIndex = 0;
    else
      newIndex = destination->NodeIndex();
    if (newIndex < 0 || newIndex >= target->Count() || newIndex == current) return;
    target->MoveItem(current, newIndex);
  } else {
    if (mode == snaAdd || mode == snaAddChild) {
      target->Insert(this);
    } else if (mode == snaAddFirst || mode == snaAddChildFirst) {
      target->AtInsert(0, this);
    } else {
      // The node takes the destination's index, which puts it directly before the destination. The
      // range is checked before anything has been changed, so a refused move leaves both
      // collections intact.
      const int at = destination->NodeIndex();
      if (at < 0 || at > target->Count()) return;
      target->AtInsert(at, this);
    }
    // Ancestor searches climb through ParentStavix, so it must name the new collection, or
    // ParentNode and SiblingCollection would still answer with the old place.
    ParentStavix = target;
    source->AtDelete(current);
    // Closes the gap in the numbering. If B leaves A, B, C and C kept SortID 3, its NodeIndex
    // would be 2 in a collection of two, and GetPrevSibling would return C itself.
    source->SetSortIDsByOrder();
  }
  target->SetSortIDsByOrder();
}

// ---------------------------------------------------------------- node collection

void TSClass_StavixTreeNodes::InitProperties() { LoadClassCollection<TSClass_StavixTreeNode>(); }

void TSClass_StavixTreeNodes::GetCollectionClassInfo(TCollectionOptions& options) const {
  TS_Stavix::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StavixTreeNode::StaticClassInfo();
}

// Checks both that the entry is an object and that it has the node class, so other entries give
// null and not a wrong cast.
TSClass_StavixTreeNode* TSClass_StavixTreeNodes::Node(int index) const {
  TS_Object* o = CollectionItemClass(index);
  return o && o->IsObject() ? static_cast<TS_Stavix*>(o)->As<TSClass_StavixTreeNode>() : nullptr;
}

// With a parent, the node is added to that parent's children, whichever collection the call is
// made on. Without one it goes to the top level of the enclosing tree; a collection outside a tree
// then returns null.
TSClass_StavixTreeNode* TSClass_StavixTreeNodes::AddChild(TSClass_StavixTreeNode* parent, const String& text) {
  TSClass_StavixTreeNodes* target = nullptr;
  if (parent) {
    target = parent->GetItems();
  } else if (auto* tree = static_cast<TSClass_StavixTree*>(GetParentClass(TSClass_StavixTree::StaticClassInfo()))) {
    target = tree->GetItems();
  }
  if (!target) return nullptr;
  auto* node = static_cast<TSClass_StavixTreeNode*>(
      target->AddClassToCollection(TSClass_StavixTreeNode::StaticClassInfo()));
  node->SetText(text);
  return node;
}

TSClass_StavixTreeNode* TSClass_StavixTreeNodes::AddNodeMode(TSClass_StavixTreeNode* destination, const String& text,
                                                            TStavixNodeAttachMode mode) {
  // The node is first created at the top level and then moved. If MoveTo refuses the destination,
  // the node stays at the top level and is still returned.
  TSClass_StavixTreeNode* node = AddChild(nullptr, text);
  if (node) node->MoveTo(destination, mode);
  return node;
}

// Takes index steps of GetNext from the first node. The result is null when the walk ends earlier,
// and the first node for an index of 0 or below.
TSClass_StavixTreeNode* TSClass_StavixTreeNodes::GetIndexNode(int index) const {
  TSClass_StavixTreeNode* n = GetFirstNode();
  for (int i = 0; i < index && n; ++i) n = n->GetNext();
  return n;
}

// ---------------------------------------------------------------- tree

void TSClass_StavixTree::InitProperties() { InitStavixClass<TSClass_StavixTreeNodes>(1); }

TSClass_StavixTreeNodes* TSClass_StavixTree::GetItems() const { return GetChild<TSClass_StavixTreeNodes>(1); }

// A tree may have several top-level nodes; this is the first, and the others are reached as its
// siblings.
TSClass_StavixTreeNode* TSClass_StavixTree::RootNode() const {
  TSClass_StavixTreeNodes* items = GetItems();
  return items ? items->GetFirstNode() : nullptr;
}

namespace {

// A name as the document writes it: with its namespace prefix.
String QualifiedName(const xmlNs* ns, const xmlChar* name) {
  // Prefix "a" and name "b" give "a:b". A default namespace has no prefix, so its elements keep
  // the plain local name.
  String local = FromUtf8(reinterpret_cast<const char*>(name));
  if (!ns || !ns->prefix) return local;
  return FromUtf8(reinterpret_cast<const char*>(ns->prefix)) + u":" + local;
}

// Recurses once per element level. The top collection is passed down unchanged because AddChild
// needs it just to find the tree; the parent argument decides where a node goes.
void AddXmlNodes(TSClass_StavixTreeNodes& top, const xmlNode* first, TSClass_StavixTreeNode* parent) {
  for (const xmlNode* n = first; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      TSClass_StavixTreeNode* current = top.AddChild(parent, QualifiedName(n->ns, n->name));
      if (!current) return;
      String text;
      // The text line is added before the attributes. A text element c with attribute d="1" and
      // content x gets the lines "Text=x" and "d=1".
      if (XmlIsTextElement(n, text)) current->AttributesNeeded().push_back(u"Text=" + text);
      // Namespace declarations are attributes of the document too; the XML
      // library keeps them apart from the others, so they come first.
      if (n->nsDef || n->properties) {
        std::vector<String>& lines = current->AttributesNeeded();
        for (const xmlNs* d = n->nsDef; d; d = d->next) {
          String name = d->prefix ? u"xmlns:" + FromUtf8(reinterpret_cast<const char*>(d->prefix)) : String(u"xmlns");
          // A declaration may have no address, and a null pointer must not reach the conversion;
          // it is written as an empty value.
          lines.push_back(name + u"=" + FromUtf8(d->href ? reinterpret_cast<const char*>(d->href) : ""));
        }
        for (const xmlAttr* a = n->properties; a; a = a->next)
          lines.push_back(QualifiedName(a->ns, a->name) + u"=" + XmlAttrText(a));
      }
      AddXmlNodes(top, n->children, current);
    }
    // Other nodes add nothing. Text, comments and instructions have no child
    // nodes; the children of entity references and document-type nodes are
    // entity contents, which are not expanded.
  }
}

}  // namespace

// Replaces the whole content, so node pointers taken earlier must not be used afterwards. A null
// document leaves the tree empty. The document is just read and stays with the caller.
void TSClass_StavixTree::LoadXML(_xmlDoc* document) {
  TSClass_StavixTreeNodes* items = GetItems();
  if (!items) return;
  items->FreeAll();
  if (document) AddXmlNodes(*items, document->children, nullptr);
}

void TSClass_StavixTree::LoadXMLFile(const std::string& fileName) {
  try {
    // Reading and parsing come before LoadXML, so an exception from either leaves the present
    // nodes in place.
    Bytes data = ReadWholeFile(fileName);
    XmlDocPtr doc = ParseUntrustedXML(data.data(), data.size());
    LoadXML(doc.get());
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1632, -1, {FromUtf8(fileName)});
  }
}

void TSClass_StavixTree::LoadXMLStream(TStream& s) {
  Bytes data(size_t(s.Remaining()));
  // Read may deliver fewer bytes than announced; cutting the buffer to the real count keeps the
  // unfilled zero bytes from the parser.
  data.resize(s.Read(data.data(), data.size()));
  XmlDocPtr doc = ParseUntrustedXML(data.data(), data.size());
  LoadXML(doc.get());
}

TSClass_StavixTreeNode* TSClass_StavixTree::FindNode(TSClass_StavixTreeNode* start, TStavixNodeSearchOptions options,
                                                     StringView value) {
  // A null start gives null. The options must contain snc_NodeName, bit 2 with value 4, or no node
  // matches.
  if (!start) return nullptr;
  auto matches = [&](const TSClass_StavixTreeNode* n) {
    return (options & NodeSearchOption(snc_NodeName)) && SameText(n->Text(), value);
  };
  // This option limits the search to the direct children and leaves out the start node itself.
  // Without it the start node is tested first, then its whole subtree, depth-first.
  if (options & NodeSearchOption(sns_SearchInChilds)) {
    for (TSClass_StavixTreeNode* c = start->GetFirstChild(); c; c = c->GetNextSibling())
      if (matches(c)) return c;
    return nullptr;
  }
  if (matches(start)) return start;
  for (TSClass_StavixTreeNode* c = start->GetFirstChild(); c; c = c->GetNextSibling())
    if (TSClass_StavixTreeNode* f = FindNode(c, options, value)) return f;
  return nullptr;
}

TSClass_StavixTreeNode* TSClass_StavixTree::CheckFindNode(TSClass_StavixTreeNode* start,
                                                          TStavixNodeSearchOptions options, StringView value) {
  TSClass_StavixTreeNode* n = FindNode(start, options, value);
  // For callers that cannot go on without the node: the result is never null, as a miss becomes an
  // exception that names the value.
  if (!n) throw std::runtime_error("Node \"" + ToUtf8(value) + "\" not found.");
  return n;
}

TSClass_StavixTreeNode* TSClass_StavixTree::AddNameDescriptorNode(TSClass_StavixTreeNode* parent, const String& name,
                                                                  void* data, int32_t imageIndex,
                                                                  const String& descriptor) {
  TSClass_StavixTreeNodes* items = GetItems();
  if (!items) return nullptr;
  // Name "Width" with descriptor "mm" becomes "Width   [mm]". FindNode compares this full text, so
  // a search for "Width" alone does not find it.
  TSClass_StavixTreeNode* node =
      items->AddChild(parent, descriptor.empty() ? name : name + u"   [" + descriptor + u"]");
  if (node) {
    node->FNodeImage = imageIndex;
    node->Data = data;
  }
  return node;
}

TSClass_StavixTreeNode* TSClass_StavixTree::AddNameDescriptorNode(TSClass_StavixTreeNode* parent,
                                                                  uint16_t nameMessageId, void* data,
                                                                  int32_t imageIndex, const String& descriptor) {
  return AddNameDescriptorNode(parent, GetMessage(nameMessageId), data, imageIndex, descriptor);
}

TSClass_StavixTreeNode* TSClass_StavixTree::AddNameNode(TSClass_StavixTreeNode* parent, const String& name, void* data,
                                                        int32_t imageIndex) {
  return AddNameDescriptorNode(parent, name, data, imageIndex, String());
}

namespace {

void AddViewNodes(TStavixTreeViewHandler& h, TSClass_StavixTreeNode* first, void* parentView, bool nodeIsData) {
  for (TSClass_StavixTreeNode* n = first; n; n = n->GetNextSibling()) {
    // The view node must exist before the recursion, which passes it on as the parent of the next
    // level.
    void* view = h.TreeViewUI_AddClass(parentView, n->Text(), n->FNodeImage);
    // With nodeIsData the view keeps pointers to the tree nodes, so it must be cleared or refilled
    // before those nodes are freed.
    h.SetNodeData(view, nodeIsData ? static_cast<void*>(n) : n->Data);
    AddViewNodes(h, n->GetFirstChild(), view, nodeIsData);
  }
}

}  // namespace

void TSClass_StavixTree::ItemsToTreeView(TStavixTreeViewHandler* handler, bool nodeIsData) {
  FItemsViewHandler = handler;
  if (!handler) return;
  handler->BeginUpdate();
  // Calls EndUpdate on leaving the function, also when filling the view throws, so the view does
  // not stay locked in its update state.
  struct EndUpdate {
    TStavixTreeViewHandler* h;
    ~EndUpdate() { h->EndUpdate(); }
  } end{handler};
  handler->Clear();
  AddViewNodes(*handler, RootNode(), nullptr, nodeIsData);
}

}  // namespace stavix
