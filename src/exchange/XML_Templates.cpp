/*
 * Builds the object tree of XML export templates: a collection of documents, each with a tree of
 * nodes and attributes whose transform items say how a value is obtained. A code list travels from
 * the SQLite file named in the document's key-list settings into a runtime list, which must be
 * sorted before the binary search may use it. Items reach those settings, and the exported object,
 * by climbing the parent chain to their document. During a run the document also gathers the
 * tables needed and the export errors, which it turns into a report. Names can be checked against
 * the XML rules, and the tree can be written out as descriptive XML.
 */
#include "exchange/XML_Templates.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/TS_Collections.h"
#include "core/TS_XMLDocument.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStreamTextMode.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/TS_ValidInfo.h"
#include "database/SDO_Driver.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// Typed, bounds-checked access behind the Item methods of the collections. An index outside 0 to
// Count() - 1, an empty slot or an item of another class gives nullptr, so loops over a list must
// test each result.
template <class T>
T* XmlItemAt(const TS_Stavix& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}

// Entries from which the GetStmIdf methods below derive the stream identifiers of the template
// collection and of a single document.
constexpr int kXMLTemplateConfigStreamEntry = 25;
constexpr int kXMLDocumentStreamEntry = 26;

// The result points into the string passed in. A temporary lives until the end of the full
// expression, so the pointer may be used as a call argument but must not be stored.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Appends an empty element as the last child. Once linked, the node belongs to the tree and is
// freed with its document, so callers must not free the returned pointer.
xmlNode* AddElement(xmlNode* parent, const String& name) {
  xmlNode* n = xmlNewDocNode(parent->doc, nullptr, X(ToUtf8(name)), nullptr);
  if (!n) throw std::bad_alloc();
  xmlAddChild(parent, n);
  return n;
}

// Takes the raw value: libxml2 escapes characters such as & and < when the tree is written, so
// escaping here would double it. Setting a name that the element already has replaces its value.
void SetAttr(xmlNode* n, const String& name, const String& value) { xmlSetProp(n, X(ToUtf8(name)), X(ToUtf8(value))); }

// Describes a transform item inside an element of the documentation file.
void DescribeTransformItem(xmlNode* element, const TSClass_XML_TransformItem& item, const TSClass_XML_Node& node,
                           const TSClass_XML_Attribute* attribute) {
  // Adds the child element that carries the kind of transformation and returns it, so that each
  // case can attach its own parameters.
  auto transformation = [&](const char16_t* type) {
    xmlNode* t = AddElement(element, u"transformation");
    SetAttr(t, u"transformtype", type);
    return t;
  };
  // Leaves the attribute out when the value is empty, whereas a plain SetAttr would write it as
  // name="".
  auto optional = [](xmlNode* n, const char16_t* name, const String& value) {
    if (!value.empty()) SetAttr(n, name, value);
  };
  // A type without a case of its own adds nothing, so its element shows just the name and what the
  // caller adds.
  switch (item.TransformType()) {
    case TTransformItemType::Transform_Simple: {
      const TSClass_XML_TransformItem_Simple* s = item.Simple();
      xmlNode* t = transformation(u"simple transformation");
      optional(t, u"sourcetable", s->SourceTable());
      optional(t, u"macro", s->MacroText());
      // With a linked database table this is the runtime list, which holds pairs only after it was
      // filled from the key-list database; otherwise it is the list stored in the template.
      if (const TSClass_XML_TransformNodes* list = s->TransformNodesForUse())
        for (int i = 0; i < list->Count(); ++i)
          if (const TSClass_XML_TransformNode* pair = list->Item(i)) {
            xmlNode* it = AddElement(t, u"item");
            SetAttr(it, u"sourcekey", pair->SourceKey());
            SetAttr(it, u"destkey", pair->DestKey());
          }
      break;
    }
    case TTransformItemType::Transform_Nothing:
      // A fixed text has no transformation element and goes straight into the attribute "text". An
      // attribute was passed when the item belongs to one; its content is then taken, and the
      // node's own text is not used even if the content is empty.
      if (attribute) {
        if (!attribute->Content().empty()) SetAttr(element, u"text", attribute->Content());
      } else if (!node.NodeText().empty()) {
        SetAttr(element, u"text", node.NodeText());
      }
      break;
    case TTransformItemType::Transform_Macro:
      optional(transformation(u"macro transformation"), u"macro", item.Macro()->MacroText());
      break;
    case TTransformItemType::Transform_LithoSEP3:
      SetAttr(transformation(u"litho transformation"), u"method", u"VOSS");
      break;
    case TTransformItemType::Transform_LayerGenerator:
      transformation(u"layer generator transformation");
      break;
    case TTransformItemType::Transform_Coord: {
      const TSClass_XML_TransformItem_Coord* c = item.Coord();
      xmlNode* t = transformation(u"coordinate transformation");
      // The coordinate sources are written even when empty, so the four attributes are present in
      // every coordinate description.
      SetAttr(t, u"xsource", c->Macro_SourceCoordX());
      SetAttr(t, u"ysource", c->Macro_SourceCoordY());
      SetAttr(t, u"zsource", c->Macro_SourceCoordZ());
      SetAttr(t, u"EPSGsource", c->Macro_SourceEPSG());
      break;
    }
    case TTransformItemType::Transform_LithoSachsen:
      SetAttr(transformation(u"litho transformation"), u"method", u"Richter");
      break;
    case TTransformItemType::Transform_SubLayer:
      transformation(u"sublayer generator transformation");
      break;
    case TTransformItemType::Transform_PiezoGenerator:
      transformation(u"piezo generator transformation");
      break;
    default:
      break;
  }
}

// Describes a node in an element "node": below the parent, or as the
// document's own element when there is no parent.
void DescribeNode(xmlDoc* doc, xmlNode* parent, const TSClass_XML_Node& node, int depth) {
  // The root has depth 0, so levels up to and including kXMLMaxTemplateDepth are described; deeper
  // branches are left out without an error. The limit also bounds the recursion.
  if (depth > kXMLMaxTemplateDepth) return;
  xmlNode* e = nullptr;
  if (parent) {
    e = AddElement(parent, u"node");
  } else {
    // The document's own element has no parent to be added to; it is attached with
    // xmlDocSetRootElement, after which the document owns it.
    e = xmlNewDocNode(doc, nullptr, X("node"), nullptr);
    if (!e) throw std::bad_alloc();
    xmlDocSetRootElement(doc, e);
  }
  SetAttr(e, u"name", node.TagName());
  // The item can be dereferenced untested because InitProperties of the node creates it. The null
  // attribute marks it as the node's own.
  DescribeTransformItem(e, *node.TransformItem(), node, nullptr);
  const TSClass_XML_Attributes* attributes = node.Attributes();
  if (attributes->Count() > 0) {
    xmlNode* list = AddElement(e, u"attributes");
    for (int i = 0; i < attributes->Count(); ++i)
      if (const TSClass_XML_Attribute* a = attributes->Item(i)) {
        // The number is the position in the list, so an empty slot leaves a gap: items at 0 and 2
        // give attribute_0 and attribute_2.
        xmlNode* ae = AddElement(list, u"attribute_" + IntToStr(i));
        SetAttr(ae, u"name", a->Name());
        DescribeTransformItem(ae, *a->TransformItem(), node, a);
      }
  }
  const TSClass_XML_Nodes* children = node.XML_Nodes();
  // Children become elements inside this one, in list order, one level deeper.
  for (int i = 0; i < children->Count(); ++i)
    if (const TSClass_XML_Node* c = children->Item(i)) DescribeNode(doc, e, *c, depth + 1);
}

// Whether the name is one of the list, ignoring case; the list's spelling is returned.
bool FindName(const StringList& names, const String& name, String& found) {
  // The first match wins. found is written on a match and otherwise keeps what the caller had in
  // it.
  for (const String& n : names)
    if (SameText(n, name)) {
      found = n;
      return true;
    }
  return false;
}

// Makes a name usable as a quoted SQL identifier by doubling the quotes inside it: a"b becomes
// "a""b". Without the doubling, a quote in a name would end the identifier early.
String QuoteIdentifier(const String& name) { return u"\"" + ReplaceAll(name, u"\"", u"\"\"") + u"\""; }

}  // namespace

// ------------------------------------------------------------------ code lists

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformNode, TS_Stavix)

void TSClass_XML_TransformNode::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

// A pair with both keys empty shows a message text in place of a bare arrow; with one key set, the
// arrow is shown with the other side blank.
String TSClass_XML_TransformNode::GetUserClassName() const {
  if (SourceKey().empty() && DestKey().empty()) return GetMessage(1042);
  return SourceKey() + u" --> " + DestKey();
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformNodes, TS_Stavix)

void TSClass_XML_TransformNodes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_XML_TransformNode>();
}

String TSClass_XML_TransformNodes::GetUserClassName() const { return GetMessage(3998); }

TSClass_XML_TransformNode* TSClass_XML_TransformNodes::Item(int index) const {
  return XmlItemAt<TSClass_XML_TransformNode>(*this, index);
}

// Neither checks for an existing source key nor sorts. After adding pairs, SortBySourceKey must
// run before BinaryTransform is used on the list.
TSClass_XML_TransformNode* TSClass_XML_TransformNodes::AddTransformNode(const String& sourceKey,
                                                                        const String& destKey) {
  auto* n = static_cast<TSClass_XML_TransformNode*>(AddClassToCollection(TSClass_XML_TransformNode::StaticClassInfo()));
  n->SetSourceKey(sourceKey);
  n->SetDestKey(destKey);
  return n;
}

void TSClass_XML_TransformNodes::InitNodesFromDB(const String& listDescriptor, bool raise) {
  // A list that already has pairs is kept as it is, so repeated calls read the database again only
  // while the list is still empty.
  if (Count() > 0) return;
  auto* document = static_cast<TSClass_XML_Document*>(GetParentClass(TSClass_XML_Document::StaticClassInfo()));
  // Without an enclosing document or its key-list settings there is nowhere to read from; the list
  // stays empty and nothing is raised, even with raise set.
  if (!document || !document->KeyListConfig()) return;
  document->KeyListConfig()->PrepareRuntimeNodes(*this, listDescriptor, raise);
}

// Searches from the front, so it works in any order and returns the first of several equal keys. A
// missing key gives an empty string, which the caller cannot tell from a pair whose destination is
// empty.
String TSClass_XML_TransformNodes::TryTransform(const String& key) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_XML_TransformNode* n = Item(i); n && n->SourceKey() == key) return n->DestKey();
  return String();
}

// Needs the list in ascending order of the source keys. With keys A, C, E the search for E looks
// at index 1 (C, too small), then at index 2 and hits; the search for D looks at 1, then 2 (E, too
// large), which sets hi to 1 below lo 2 and ends with an empty string. Among equal keys, the one
// met first by the halving is returned, not necessarily the first in the list.
String TSClass_XML_TransformNodes::BinaryTransform(const String& key) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    // Written as an offset from lo so that the sum of two large indices cannot overflow.
    const int mid = lo + (hi - lo) / 2;
    const TSClass_XML_TransformNode* n = Item(mid);
    // An empty slot has no key to compare, so the direction to go on in is unknown and the search
    // ends as not found.
    if (!n) return String();
    // This comparison must order texts as the one in SortBySourceKey does; if one of them ignored
    // case, for example, keys that are present could be missed.
    const int c = n->SourceKey().compare(key);
    if (c == 0) return n->DestKey();
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return String();
}

// Works on a copy of the pointers, because the collection is emptied before it is filled again in
// the new order. Pairs with equal keys keep their relative order.
void TSClass_XML_TransformNodes::SortBySourceKey() {
  std::vector<TS_Object*> items(Items().begin(), Items().end());
  std::stable_sort(items.begin(), items.end(), [](TS_Object* a, TS_Object* b) {
    // The casts are unchecked: each entry must be a TSClass_XML_TransformNode and none may be
    // null.
    return static_cast<TSClass_XML_TransformNode*>(a)->SourceKey() <
           static_cast<TSClass_XML_TransformNode*>(b)->SourceKey();
  });
  // The items have to survive this step, since the same pointers are inserted again below.
  // FreeAll, which the other methods use to drop pairs for good, must not take its place.
  DeleteAll();
  for (TS_Object* o : items) Insert(o);
}

// ------------------------------------------------------------------ key-list settings

STAVIX_IMPLEMENT_CLASS(TSClass_XML_KeyListConfig, TS_Stavix)

void TSClass_XML_KeyListConfig::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 5; ++i) InitProperty<TS_PropertyString>(i);
}

String TSClass_XML_KeyListConfig::GetUserClassName() const { return GetMessage(8284); }

// Without reload the names of the last read are returned, an empty list if there was none. With
// reload the old names go first, so a missing or unnamed file gives an empty list instead of the
// tables of an earlier one.
void TSClass_XML_KeyListConfig::GetTableNames(StringList& list, bool reload) {
  if (reload) {
    tableNames_.clear();
    const String file = DBFileName();
    if (!file.empty() && FileExists(file)) {
      std::unique_ptr<TSDO_DriverConnection> c = SDO_OpenSQLiteConnection(file, true);
      c->GetTableNames(tableNames_);
    }
  }
  list = tableNames_;
}

void TSClass_XML_KeyListConfig::PrepareRuntimeNodes(TSClass_XML_TransformNodes& list, const String& listDescriptor,
                                                    bool raise) {
  // Emptied before any check, so that each early return leaves an empty list and no pairs from an
  // earlier descriptor.
  list.FreeAll();
  const String file = DBFileName();
  // A template that names no database is not an error, so this returns quietly even with raise
  // set; a named file that does not exist is reported.
  if (file.empty()) return;
  if (!FileExists(file)) {
    if (raise) throw EStavixError::CreateResFmt(3692, {file});
    return;
  }
  std::unique_ptr<TSDO_DriverConnection> connection = SDO_OpenSQLiteConnection(file, true);
  // Each setting is paired with the number of the message that names it, so the error can say
  // which one is missing. The first empty one in this order is reported.
  const std::pair<String, uint16_t> required[] = {{Fld_SourceKey(), 8285},
                                                  {Fld_DestKey(), 8286},
                                                  {Fld_ListDescriptor(), 8287},
                                                  {listDescriptor, 3998}};
  for (const auto& [value, message] : required)
    if (value.empty()) {
      if (raise) throw EStavixError::CreateResFmt(8288, {GetMessage(message)});
      return;
    }
  // The exceptions thrown in this block serve only to leave it: the handler below replaces them
  // with one general message, so their texts do not reach the caller.
  try {
    // Table and field names come from the template: they are used only as
    // the database spells them, quoted; the descriptor is bound.
    StringList tables;
    connection->GetTableNames(tables);
    String table;
    // The lookup ignores case and puts the database's spelling into table; the statements below
    // use that spelling, not the one from the template.
    if (!FindName(tables, KeyTableName(), table)) throw EStavixError::CreateResFmt(3692, {KeyTableName()});
    StringList columns;
    {
      // The condition is false for every row, so the statement returns no data but still describes
      // the columns of the table. The inner scope closes this cursor before the real query is
      // prepared.
      std::unique_ptr<TSDO_DriverCursor> probe = connection->Prepare(u"SELECT * FROM " + QuoteIdentifier(table) +
                                                                     u" WHERE 1=0");
      probe->Execute();
      for (int i = 0; i < probe->ColumnCount(); ++i) columns.push_back(probe->Column(i).Name);
    }
    String src, dst, listField;
    // All three columns must exist. The calls also fill src, dst and listField with the spelling
    // the query below needs, and a miss ends the chain before the later ones are set.
    if (!FindName(columns, Fld_SourceKey(), src) || !FindName(columns, Fld_DestKey(), dst) ||
        !FindName(columns, Fld_ListDescriptor(), listField))
      throw EStavixError::CreateStr(u"field");
    std::unique_ptr<TSDO_DriverCursor> cursor =
        connection->Prepare(u"SELECT " + QuoteIdentifier(src) + u"," + QuoteIdentifier(dst) + u" FROM " +
                            QuoteIdentifier(table) + u" WHERE " + QuoteIdentifier(listField) + u" = ?");
    // The descriptor fills the one placeholder of the statement. Passed as a value and not joined
    // into the text, it may contain quotes without changing the SQL.
    cursor->BindText(0, listDescriptor);
    cursor->Execute();
    size_t rows = 0;
    while (cursor->Fetch()) {
      // Counts before comparing, so exactly kXMLMaxCodeListRows rows are accepted and one more
      // rejects the whole list instead of cutting it short.
      if (++rows > kXMLMaxCodeListRows) throw EStavixError::CreateStr(u"rows");
      // Declared inside the loop so that each row starts with empty texts and nothing is carried
      // over from the row before.
      String s, d;
      cursor->GetText(0, s);
      cursor->GetText(1, d);
      // The pairs are read into fields of 254 characters.
      list.AddTransformNode(s.substr(0, 254), d.substr(0, 254));
    }
  } catch (const std::exception&) {
    // Drops the pairs read before the failure: a partial code list would look complete and
    // silently lack keys.
    list.FreeAll();
    if (raise) throw EStavixError::CreateRes(8289);
    return;
  }
  // The query asks for no order; sorting here gives the order that BinaryTransform compares by,
  // whatever collation the database uses. It comes after the cut to 254 characters, so it holds
  // for the keys as they are stored.
  list.SortBySourceKey();
}

// ------------------------------------------------------------------ settings

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_Simple, TS_Stavix)

void TSClass_XML_TransformItem_Simple::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // The template's own pairs. They are a numbered property, unlike RuntimeNodes, which is created
  // apart from these in InitRuntimeFields.
  InitStavixClass<TSClass_XML_TransformNodes>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
}

void TSClass_XML_TransformItem_Simple::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Created with this item as parent, which gives the list a way up to the document and its
  // key-list settings.
  RuntimeNodes = TS_Stavix::CreateRuntime<TSClass_XML_TransformNodes>(this);
}

void TSClass_XML_TransformItem_Simple::FreeRuntimeFields() {
  RuntimeNodes.reset();
  inherited::FreeRuntimeFields();
}

// Carries the pairs already read over to a copy, so the copy need not query the database again.
// The source must be of this same class, as the cast is unchecked.
void TSClass_XML_TransformItem_Simple::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = static_cast<const TSClass_XML_TransformItem_Simple*>(source);
  // The copy may have no runtime list yet; an existing one is emptied next, so the pairs replace
  // the old ones and are not added to them.
  if (!RuntimeNodes) RuntimeNodes = TS_Stavix::CreateRuntime<TSClass_XML_TransformNodes>(this);
  RuntimeNodes->FreeAll();
  if (s->RuntimeNodes) RuntimeNodes->AddCollectionClassItems(*s->RuntimeNodes);
}

String TSClass_XML_TransformItem_Simple::GetUserClassName() const { return GetMessage(8492); }

// Selects between the pairs read from the database and those stored in the template. The runtime
// list exists only between InitRuntimeFields and FreeRuntimeFields, so callers test for null.
TSClass_XML_TransformNodes* TSClass_XML_TransformItem_Simple::TransformNodesForUse() const {
  return UseLinkedDBTable() ? RuntimeNodes.get() : InternalTransformNodes();
}

// Reads the list afresh. An empty descriptor is passed on too, and PrepareRuntimeNodes then
// decides whether to raise; the key-list base class below returns early in that case.
void TSClass_XML_TransformItem_Simple::InitRuntimeTransformNodes(bool raise) {
  if (!RuntimeNodes) return;
  RuntimeNodes->FreeAll();
  auto* document = static_cast<TSClass_XML_Document*>(GetParentClass(TSClass_XML_Document::StaticClassInfo()));
  if (document && document->KeyListConfig())
    document->KeyListConfig()->PrepareRuntimeNodes(*RuntimeNodes, KeyListDescriptor(), raise);
}

// Uses up the list: the first call looks the key up and frees the pairs, so a second call on the
// same item finds nothing and returns an empty string. An empty key is not looked up, but the list
// is freed all the same. The binary search requires sorted pairs.
String TSClass_XML_TransformItem_Simple::TransformKeys(const String& key) {
  TSClass_XML_TransformNodes* list = TransformNodesForUse();
  String result;
  if (!key.empty() && list) result = list->BinaryTransform(key);
  // Every node of a run works on a copy of the template: its list is used once.
  if (list) list->FreeAll();
  return result;
}

// Frees the list that TransformNodesForUse selects; the other of the two lists is left alone.
void TSClass_XML_TransformItem_Simple::ClearMemory() {
  if (TSClass_XML_TransformNodes* list = TransformNodesForUse()) list->FreeAll();
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_Table, TS_Stavix)

void TSClass_XML_TransformItem_Table::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The default is applied only when InitProperty reports true. Multiplying the subnodes is thus
  // the starting behaviour, which RelationType reads when it looks at the parent of a node.
  if (InitProperty<TS_PropertyByte>(2)) SetGeneratorType(TGeneratorType::gt_multiplySubnodes);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_XML_TransformItem_Table::GetUserClassName() const { return GetMessage(8492); }

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_SingleLayerQuery, TS_Stavix)

void TSClass_XML_TransformItem_SingleLayerQuery::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

// Shows a message text while no destination key is set, so the entry is not blank in a list.
String TSClass_XML_TransformItem_SingleLayerQuery::GetUserClassName() const {
  return DestKey().empty() ? GetMessage(5761) : DestKey();
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_SingleLayerQuerys, TS_Stavix)

void TSClass_XML_TransformItem_SingleLayerQuerys::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_XML_TransformItem_SingleLayerQuery>();
}

String TSClass_XML_TransformItem_SingleLayerQuerys::GetUserClassName() const { return GetMessage(5762); }

TSClass_XML_TransformItem_SingleLayerQuery* TSClass_XML_TransformItem_SingleLayerQuerys::Item(int index) const {
  return XmlItemAt<TSClass_XML_TransformItem_SingleLayerQuery>(*this, index);
}

TSClass_XML_TransformItem_SingleLayerQuery* TSClass_XML_TransformItem_SingleLayerQuerys::AddCondition(
    const String& condition, const String& destKey) {
  auto* c = static_cast<TSClass_XML_TransformItem_SingleLayerQuery*>(
      AddClassToCollection(TSClass_XML_TransformItem_SingleLayerQuery::StaticClassInfo()));
  c->SetSingleCondition(condition);
  c->SetDestKey(destKey);
  return c;
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_SLQ, TS_Stavix)

void TSClass_XML_TransformItem_SLQ::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_XML_TransformItem_SingleLayerQuerys>(2);
}

String TSClass_XML_TransformItem_SLQ::GetUserClassName() const { return GetMessage(8492); }

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_Macro, TS_Stavix)

void TSClass_XML_TransformItem_Macro::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_XML_TransformItem_Macro::GetUserClassName() const { return GetMessage(8492); }

// Shared runtime part of the transform items that look values up in a key list: it owns the pairs,
// copies them with the item and fills them on request. The derived classes below add their own
// numbered properties, starting at 1.
STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_KeyListBase, TS_Stavix)

void TSClass_XML_TransformItem_KeyListBase::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  RuntimeNodes = TS_Stavix::CreateRuntime<TSClass_XML_TransformNodes>(this);
}

void TSClass_XML_TransformItem_KeyListBase::FreeRuntimeFields() {
  RuntimeNodes.reset();
  inherited::FreeRuntimeFields();
}

// As in the simple transformation, the pairs already read go along with a copy. The source must
// derive from this class, since the cast is unchecked.
void TSClass_XML_TransformItem_KeyListBase::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = static_cast<const TSClass_XML_TransformItem_KeyListBase*>(source);
  if (!RuntimeNodes) RuntimeNodes = TS_Stavix::CreateRuntime<TSClass_XML_TransformNodes>(this);
  RuntimeNodes->FreeAll();
  if (s->RuntimeNodes) RuntimeNodes->AddCollectionClassItems(*s->RuntimeNodes);
}

String TSClass_XML_TransformItem_KeyListBase::GetUserClassName() const { return GetMessage(8492); }

// Without a descriptor this item uses no key list: the method returns before emptying the list and
// raises nothing, even with raise set.
void TSClass_XML_TransformItem_KeyListBase::InitRuntimeTransformNodes(bool raise) {
  if (!RuntimeNodes || KeyListDescriptor().empty()) return;
  RuntimeNodes->FreeAll();
  auto* document = static_cast<TSClass_XML_Document*>(GetParentClass(TSClass_XML_Document::StaticClassInfo()));
  if (document && document->KeyListConfig())
    document->KeyListConfig()->PrepareRuntimeNodes(*RuntimeNodes, KeyListDescriptor(), raise);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_Coord, TSClass_XML_TransformItem_KeyListBase)

void TSClass_XML_TransformItem_Coord::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 6; ++i) InitProperty<TS_PropertyString>(i);
  InitProperty<TS_PropertyByte>(7);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_ColorSEP3, TSClass_XML_TransformItem_KeyListBase)

void TSClass_XML_TransformItem_ColorSEP3::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_GeneseSEP3, TSClass_XML_TransformItem_KeyListBase)

void TSClass_XML_TransformItem_GeneseSEP3::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_WKTCoords, TS_Stavix)

void TSClass_XML_TransformItem_WKTCoords::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_XML_TransformItem_WKTCoords::GetUserClassName() const { return GetMessage(8492); }

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem_TreeMatch, TSClass_XML_TransformItem_KeyListBase)

void TSClass_XML_TransformItem_TreeMatch::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The comma is a default and is set only when InitProperty reports true.
  if (InitProperty<TS_PropertyString>(2)) SetSeparator(u",");
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
}

// ------------------------------------------------------------------ transform item

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TransformItem, TS_Stavix)

void TSClass_XML_TransformItem::InitProperties() {
  inherited::InitProperties();
  // A new item starts as Transform_Nothing, so its node or attribute gives its fixed text until a
  // type is chosen.
  if (InitProperty<TS_PropertyByte>(1)) SetTransformType(TTransformItemType::Transform_Nothing);
  // The settings objects of all types are created, whichever type is chosen. This is why code can
  // dereference Table(), Simple() or Macro() without a null test and why the type can be switched
  // without creating anything.
  InitStavixClass<TSClass_XML_TransformItem_Table>(2);
  // A boolean kept in a byte property, true by default.
  if (InitProperty<TS_PropertyByte>(3)) SetPVBoolean(3, true);
  InitStavixClass<TSClass_XML_TransformItem_SLQ>(4);
  InitStavixClass<TSClass_XML_TransformItem_Simple>(5);
  InitStavixClass<TSClass_XML_TransformItem_Macro>(6);
  InitStavixClass<TSClass_XML_TransformItem_Coord>(7);
  InitStavixClass<TSClass_XML_TransformItem_ColorSEP3>(8);
  InitStavixClass<TSClass_XML_TransformItem_GeneseSEP3>(9);
  InitStavixClass<TSClass_XML_TransformItem_WKTCoords>(10);
  InitStavixClass<TSClass_XML_TransformItem_TreeMatch>(11);
}

namespace {
// Message number and image index shown for one transform type.
struct TypeInfo {
  uint16_t Message;
  int32_t Image;
};
// Indexed by the numeric value of the type, so the order must follow the enumeration: value 0
// gives message 5710 and image 46. A new type needs its entry at the matching position; with too
// few entries the code would still compile and the rest would be filled with zeros.
constexpr TypeInfo kTypeInfo[kTransformItemTypeCount] = {
    {5710, 46},  {5711, 22},  {1326, 1},   {5712, 71},  {5729, 50},  {5737, 71},  {8260, 28},  {8226, 350},
    {8437, 71},  {8488, 44},  {8487, 68},  {8493, 50},  {8494, 82},  {8495, 81},  {8501, 50},  {8505, 127}};
}  // namespace

String TSClass_XML_TransformItem::GetUserClassName() const {
  const uint8_t t = uint8_t(TransformType());
  // The type is a stored byte and can lie beyond the table; the test keeps the lookup inside it,
  // and such an item shows the general text alone.
  return GetMessage(5705) + u" " + (t < kTransformItemTypeCount ? GetMessage(kTypeInfo[t].Message) : String());
}

int32_t TSClass_XML_TransformItem::GetClassImageIndex() const {
  const uint8_t t = uint8_t(TransformType());
  return t < kTransformItemTypeCount ? kTypeInfo[t].Image : 1;
}

// Null while the item is not part of a document, so callers must test the result.
TSClass_XML_Document* TSClass_XML_TransformItem::Document() const {
  return static_cast<TSClass_XML_Document*>(GetParentClass(TSClass_XML_Document::StaticClassInfo()));
}

// The object stays owned by the document; the pointer is valid only as long as the document keeps
// it.
TSClass_StavixObject* TSClass_XML_TransformItem::LocObj() const {
  TSClass_XML_Document* d = Document();
  return d ? d->LocObj.get() : nullptr;
}

// Climbs the parents to the nearest node that delivers records and offers the fields of those
// records. For a simple node inside a table node, the item's own node is skipped, the collection
// between them is no node, and the table node then supplies its field names. Without such a node
// the list stays as it came in.
void TSClass_XML_TransformItem::GetPossibleFieldNames(StringList& list) const {
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix) {
    const auto* node = const_cast<TS_Stavix*>(p)->As<TSClass_XML_Node>();
    // Skips the node that owns this item, since it cannot draw on itself. The item of an attribute
    // is a different object from its node's item, so there the node that carries the attribute
    // does count.
    if (!node || node->TransformItem() == this) continue;
    const TTransformItemType t = node->TransformType();
    if (t == TTransformItemType::Transform_Table) {
      // The fields are known only through the object loaded into the document. If the object, its
      // definitions or the table is missing, nothing is added, and the climb still ends here
      // because an outer table would offer the wrong fields.
      TSClass_XML_Document* d = node->Document();
      TSClass_ObjectTypeDefinitions* defs = nullptr;
      if (d && d->LocObj) defs = d->LocObj->ObjectTypeDefinitions();
      if (defs)
        if (TSClass_TableStructure* s = defs->TableStructureByDescriptor(node->TransformItem()->Table()->SourceTable()))
          for (int i = 0; i < s->FieldDefs()->Count(); ++i)
            if (const TSClass_FieldDef* f = s->FieldDefs()->Field(i)) list.push_back(f->Field_Name());
      return;
    }
    if (t == TTransformItemType::Transform_LithoSEP3 || t == TTransformItemType::Transform_LithoSachsen) {
      // These types deliver records with fixed columns. The assignment replaces the content of the
      // list, whereas the table case appends to it.
      list = {u"[ROCKNAME]", u"[PERCENTAGE]", u"[ROCKCOLOR]"};
      return;
    }
  }
}

// Drops the bulky settings of the types that are not chosen. The data is lost from this item, so
// switching its type afterwards does not bring it back.
void TSClass_XML_TransformItem::OptimizeMemory() {
  const TTransformItemType t = TransformType();
  if (t != TTransformItemType::Transform_SingleLayerQuery) SLQ()->Conditions()->FreeAll();
  if (t != TTransformItemType::Transform_Simple) Simple()->ClearMemory();
  if (t != TTransformItemType::Transform_Macro) Macro()->SetMacroText(String());
}

// ------------------------------------------------------------------ attributes and nodes

STAVIX_IMPLEMENT_CLASS(TSClass_XML_Attribute, TS_Stavix)

void TSClass_XML_Attribute::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // An attribute has a transform item of its own, so its value can come from another source than
  // the text of its node.
  InitStavixClass<TSClass_XML_TransformItem>(3);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_Attributes, TS_Stavix)

void TSClass_XML_Attributes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_XML_Attribute>();
}

void TSClass_XML_Attributes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_hideworkbutton};
  options.CollectionClass = &TSClass_XML_Attribute::StaticClassInfo();
  options.PropsMsg = 320;
}

String TSClass_XML_Attributes::GetUserClassName() const { return GetMessage(2751); }

TSClass_XML_Attribute* TSClass_XML_Attributes::Item(int index) const {
  return XmlItemAt<TSClass_XML_Attribute>(*this, index);
}

// Adds without looking for an attribute of the same name; SetAttributContent is the method that
// updates an existing one.
TSClass_XML_Attribute* TSClass_XML_Attributes::AddAttribute(const String& name, const String& content) {
  auto* a = static_cast<TSClass_XML_Attribute*>(AddClassToCollection(TSClass_XML_Attribute::StaticClassInfo()));
  a->SetName(name);
  a->SetContent(content);
  return a;
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_Nodes, TS_Stavix)

void TSClass_XML_Nodes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_XML_Node>();
}

void TSClass_XML_Nodes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_hideworkbutton, TCollectionFrameOption::tcfb_SearchPanel};
  options.CollectionClass = &TSClass_XML_Node::StaticClassInfo();
  options.PropsMsg = 320;
}

TSClass_XML_Node* TSClass_XML_Nodes::Item(int index) const { return XmlItemAt<TSClass_XML_Node>(*this, index); }

TSClass_XML_Node* TSClass_XML_Nodes::AddNode(const String& tagName) {
  auto* n = static_cast<TSClass_XML_Node*>(AddClassToCollection(TSClass_XML_Node::StaticClassInfo()));
  n->SetTagName(tagName);
  return n;
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_Node, TS_Stavix)

void TSClass_XML_Node::InitProperties() {
  inherited::InitProperties();
  // A new node gets a message text as its tag name, so it is visible before the user names it.
  // CheckNames or ClassIsValid still has to accept that text as an XML name.
  if (InitProperty<TS_PropertyString>(1)) SetTagName(GetMessage(1042));
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_XML_Attributes>(3);
  // The collection of children starts empty, so creating a node does not create further nodes in
  // turn.
  InitStavixClass<TSClass_XML_Nodes>(4);
  InitStavixClass<TSClass_XML_TransformItem>(5);
}

// The text is added in brackets only when it is the fixed content; for other types the value is
// determined by the transformation and the stored text would mislead.
String TSClass_XML_Node::GetUserClassName() const {
  if (TransformType() == TTransformItemType::Transform_Nothing && !NodeText().empty())
    return TagName() + u" (" + NodeText() + u")";
  return TagName();
}

// Three images: one for nodes that can occur repeatedly or generate layers, one for fixed text and
// one for any other transformation. The first test comes first because a fixed-text node below a
// table node is repeated as well.
int32_t TSClass_XML_Node::GetClassImageIndex() const {
  const TTransformItemType t = TransformType();
  if (RelationType() == TRelationType::OneToMany || t == TTransformItemType::Transform_LithoSEP3 ||
      t == TTransformItemType::Transform_LayerGenerator || t == TTransformItemType::Transform_SubLayer ||
      t == TTransformItemType::Transform_PiezoGenerator || t == TTransformItemType::Transform_Piezo)
    return 428;
  return t == TTransformItemType::Transform_Nothing ? 274 : 427;
}

// libxml2 returns 0 for a valid name, and the second argument 0 forbids surrounding blanks. "a:b"
// and "_x" pass, while "1a" and "a b" fail. Empty is rejected beforehand.
bool IsXMLName(const String& name) {
  if (name.empty()) return false;
  return xmlValidateName(X(ToUtf8(name)), 0) == 0;
}

namespace {

// The first name of the node, its attributes or (down to the written depth)
// its child nodes that is not an XML name; false when there is none.
bool FindInvalidName(const TSClass_XML_Node& node, int depth, String& name) {
  // The same limit as in DescribeNode: names below it are not checked.
  if (depth > kXMLMaxTemplateDepth) return false;
  // Checks the tag, then the attributes, then the children depth first, so the reported name is
  // the first one met when reading the template from top to bottom.
  if (!IsXMLName(node.TagName())) {
    name = node.TagName();
    return true;
  }
  const TSClass_XML_Attributes* attributes = node.Attributes();
  for (int i = 0; i < attributes->Count(); ++i)
    if (const TSClass_XML_Attribute* a = attributes->Item(i); a && !IsXMLName(a->Name())) {
      name = a->Name();
      return true;
    }
  const TSClass_XML_Nodes* children = node.XML_Nodes();
  for (int i = 0; i < children->Count(); ++i)
    if (const TSClass_XML_Node* c = children->Item(i); c && FindInvalidName(*c, depth + 1, name)) return true;
  return false;
}

}  // namespace

// Checks this node and its attributes but not its children; CheckNames walks the whole tree. Only
// failures are recorded: when the node is valid, info is left as it was passed in.
bool TSClass_XML_Node::ClassIsValid(TTS_ValidInfo& info) const {
  // Fills in the details and returns false, so a failed check can return its result directly. The
  // cast is needed because info holds a non-const pointer.
  auto invalid = [&](uint16_t number, const String& message) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_XML_Node*>(this);
    info.ErrorNumber = number;
    info.ErrorMessage = message;
    return false;
  };
  // Tested before IsXMLName, which rejects an empty name too, so that a missing tag gets its own
  // message and not one quoting an empty name.
  if (TagName().empty()) return invalid(kXMLMsgNoTagName, GetMessage(kXMLMsgNoTagName));
  const TSClass_XML_Document* document = Document();
  // A node outside any document can be checked as well; the message then has an empty template
  // name.
  const String templateName = document ? document->DisplayName() : String();
  if (!IsXMLName(TagName()))
    return invalid(kXMLMsgNotAnXMLName, GetMessageFmt(kXMLMsgNotAnXMLName, {templateName, TagName()}));
  const TSClass_XML_Attributes* attributes = Attributes();
  for (int i = 0; i < attributes->Count(); ++i)
    if (const TSClass_XML_Attribute* a = attributes->Item(i); a && !IsXMLName(a->Name()))
      return invalid(kXMLMsgNotAnXMLName, GetMessageFmt(kXMLMsgNotAnXMLName, {templateName, a->Name()}));
  return true;
}

// The direct parent is usually the collection of children, so the search climbs until it meets a
// node.
TSClass_XML_Node* TSClass_XML_Node::ParentNode() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix) {
    if (auto* n = p->As<TSClass_XML_Node>()) return n;
    // The document is the upper limit: its root node has no parent node, even if the document
    // itself lies inside other objects.
    if (p->Is<TSClass_XML_Document>()) return nullptr;
  }
  return nullptr;
}

TSClass_XML_Document* TSClass_XML_Node::Document() const {
  return static_cast<TSClass_XML_Document*>(GetParentClass(TSClass_XML_Document::StaticClassInfo()));
}

// A node occurs repeatedly for two reasons: its own table setting multiplies it, or the node
// directly above is a table node that multiplies its subnodes. With the default generator type, a
// table node below a plain node is OneToOne and its direct children are OneToMany; their own
// children are OneToOne again unless another table intervenes.
TRelationType TSClass_XML_Node::RelationType() const {
  const TSClass_XML_TransformItem* item = TransformItem();
  if (item->TransformType() == TTransformItemType::Transform_Table &&
      item->Table()->GeneratorType() == TGeneratorType::gt_multiplyMyself)
    return TRelationType::OneToMany;
  if (const TSClass_XML_Node* parent = ParentNode()) {
    const TSClass_XML_TransformItem* p = parent->TransformItem();
    if (p->TransformType() == TTransformItemType::Transform_Table &&
        p->Table()->GeneratorType() != TGeneratorType::gt_multiplyMyself)
      return TRelationType::OneToMany;
  }
  return TRelationType::OneToOne;
}

// Replaces the content of the first attribute with this name or adds a new one. The comparison
// respects case, as XML does: "id" and "ID" are two attributes.
void TSClass_XML_Node::SetAttributContent(const String& name, const String& content) {
  TSClass_XML_Attributes* list = Attributes();
  for (int i = 0; i < list->Count(); ++i)
    if (TSClass_XML_Attribute* a = list->Item(i); a && a->Name() == name) {
      a->SetContent(content);
      return;
    }
  list->AddAttribute(name, content);
}

void TSClass_XML_Node::OptimizeMemory() {
  TSClass_XML_Attributes* list = Attributes();
  for (int i = 0; i < list->Count(); ++i)
    if (TSClass_XML_Attribute* a = list->Item(i)) a->TransformItem()->OptimizeMemory();
  TSClass_XML_Nodes* children = XML_Nodes();
  for (int i = 0; i < children->Count(); ++i)
    if (TSClass_XML_Node* c = children->Item(i)) c->OptimizeMemory();
}

// ------------------------------------------------------------------ errors

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportError, TS_Stavix)

void TSClass_XML_ExportError::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_ExportErrorList, TS_Stavix)

void TSClass_XML_ExportErrorList::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_XML_ExportError>();
}

TSClass_XML_ExportError* TSClass_XML_ExportErrorList::Item(int index) const {
  return XmlItemAt<TSClass_XML_ExportError>(*this, index);
}

// ------------------------------------------------------------------ document

STAVIX_IMPLEMENT_CLASS(TSClass_XML_Document, TS_Stavix)

void TSClass_XML_Document::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_XML_Node>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitStavixClass<TSClass_XML_KeyListConfig>(5);
  InitProperty<TS_PropertyString>(6);
}

void TSClass_XML_Document::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The object to export starts out empty and is the root of its own tree, not a child of the
  // template, while the error list has the document as parent.
  LocObj = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  ExportErrorList = TS_Stavix::CreateRuntime<TSClass_XML_ExportErrorList>(this);
  TabsetToLoad.reset();
  // Table type 1 is requested from the start; RegisterNeededTableType adds the others as the
  // template needs them.
  TabsetToLoad.set(1);
  // No row assigned yet; valid row numbers replace this value.
  RowNumber = -1;
}

// Releases what the run collected before the inherited part. AddExportError creates its list again
// if it is called after this.
void TSClass_XML_Document::FreeRuntimeFields() {
  NotNeededNodes.clear();
  CalcVars.reset();
  ExportErrorList.reset();
  LocObj.reset();
  inherited::FreeRuntimeFields();
}

// A copy takes over which tables are needed and the database, so these need not be determined
// again for each copy. The loaded object, the errors and the row number are not copied, because
// they belong to a single export.
void TSClass_XML_Document::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = static_cast<const TSClass_XML_Document*>(source);
  TabsetToLoad = s->TabsetToLoad;
  ExternalTableNames = s->ExternalTableNames;
  Database = s->Database;
}

TSTMIdf TSClass_XML_Document::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return StreamIdentifier(kXMLDocumentStreamEntry);
}

// Tells only that a style sheet is named and its file exists; whether it can be read and compiled
// shows when it is loaded.
bool TSClass_XML_Document::CanUseForDBExport() const {
  const String file = ImportXSLT();
  return !file.empty() && FileExists(file);
}

// Raises for the first name in the tree that is not an XML name, with the template's display name,
// so that the user can find it. A document without a root node passes.
void TSClass_XML_Document::CheckNames() const {
  String name;
  if (const TSClass_XML_Node* root = RootNode(); root && FindInvalidName(*root, 0, name))
    throw EStavixError::CreateResFmt(kXMLMsgNotAnXMLName, {DisplayName(), name});
}

void TSClass_XML_Document::AddExportError(TExportErrorType type, const String& nodeName, const String& description) {
  // The list may have been released with the runtime fields; it is created on demand so that an
  // error is not lost.
  if (!ExportErrorList) ExportErrorList = TS_Stavix::CreateRuntime<TSClass_XML_ExportErrorList>(this);
  auto* e = static_cast<TSClass_XML_ExportError*>(
      ExportErrorList->AddClassToCollection(TSClass_XML_ExportError::StaticClassInfo()));
  e->SetErrorType(type);
  e->SetNodeName(nodeName);
  e->SetDescription(description);
}

// Starts with the identity of the exported object, then gives the errors in the order they were
// added. The three SEP3 types take two lines, the node and the indented description; the other
// types take one line, without the node name.
StringList TSClass_XML_Document::CreateSummaryErrorReport() const {
  StringList report;
  if (LocObj) {
    report.push_back(u"PRJ_ID=" + LocObj->ProjectID());
    report.push_back(u"LOCID=" + IntToStr(LocObj->ObjectID()));
  }
  for (int i = 0; ExportErrorList && i < ExportErrorList->Count(); ++i) {
    const TSClass_XML_ExportError* e = ExportErrorList->Item(i);
    if (!e) continue;
    switch (e->ErrorType()) {
      case TExportErrorType::eet_Sep3Litho:
      case TExportErrorType::eet_Sep3Genese:
      case TExportErrorType::eet_Sep3Farbe:
        report.push_back(GetMessageFmt(8292, {e->NodeName()}));
        report.push_back(u"  " + e->Description());
        break;
      case TExportErrorType::eet_XMLTransform:
        report.push_back(GetMessageFmt(8440, {e->Description()}));
        break;
      case TExportErrorType::eet_APIError:
        report.push_back(GetMessageFmt(8438, {e->Description()}));
        break;
      default:
        report.push_back(e->Description());
    }
  }
  return report;
}

// Adds a table type to the set to load. Numbers outside 0 to 255 are ignored, and registering a
// type twice has no further effect.
void TSClass_XML_Document::RegisterNeededTableType(int tableType) {
  if (tableType >= 0 && tableType <= 255) TabsetToLoad.set(size_t(tableType));
}

// Keeps each name once, in the order of first use. The comparison respects case, so two spellings
// of one table count as two.
void TSClass_XML_Document::RegisterNeededExternalTable(const String& name) {
  if (std::find(ExternalTableNames.begin(), ExternalTableNames.end(), name) == ExternalTableNames.end())
    ExternalTableNames.push_back(name);
}

// Takes ownership and keeps the node until FreeRuntimeFields clears the list, so pointers to it
// stay valid for the rest of the run. A null node is ignored.
void TSClass_XML_Document::AddNodeToFreeList(StavixPtr<TS_Stavix> node) {
  if (node) NotNeededNodes.push_back(std::move(node));
}

std::string TSClass_XML_Document::StoreXMLDocumentation() const {
  // The owning pointer frees the tree, including nodes added so far, if describing a node throws.
  XmlDocPtr doc(xmlNewDoc(X("1.0")));
  if (!doc) throw std::bad_alloc();
  // The root node's element is the document's element.
  if (const TSClass_XML_Node* n = RootNode()) DescribeNode(doc.get(), nullptr, *n, 0);
  return XmlDocumentText(doc.get(), "UTF-8");
}

// The text is built completely before the write begins, so a failure while describing the template
// leaves an existing file as it was.
void TSClass_XML_Document::SaveXMLDocumentation(const String& fileName) const {
  WriteFileAtomic(ToUtf8(fileName), StoreXMLDocumentation());
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_Documents, TS_Stavix)

void TSClass_XML_Documents::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_XML_Document>();
}

void TSClass_XML_Documents::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_SpecialButtonSet};
  options.CollectionClass = &TSClass_XML_Document::StaticClassInfo();
}

String TSClass_XML_Documents::GetUserClassName() const { return GetMessage(5722); }

TSClass_XML_Document* TSClass_XML_Documents::Item(int index) const {
  return XmlItemAt<TSClass_XML_Document>(*this, index);
}

// Does not check whether the name is taken; with two documents of one name, FindByName returns the
// first.
TSClass_XML_Document* TSClass_XML_Documents::AddDocument(const String& displayName) {
  auto* d = static_cast<TSClass_XML_Document*>(AddClassToCollection(TSClass_XML_Document::StaticClassInfo()));
  d->SetDisplayName(displayName);
  return d;
}

// The name must match exactly, including case; null means that no document has it.
TSClass_XML_Document* TSClass_XML_Documents::FindByName(const String& displayName) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_XML_Document* d = Item(i); d && d->DisplayName() == displayName) return d;
  return nullptr;
}

STAVIX_IMPLEMENT_CLASS(TSClass_XML_TemplateConfig, TS_Stavix)

void TSClass_XML_TemplateConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_XML_Documents>(1);
}

TSTMIdf TSClass_XML_TemplateConfig::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return StreamIdentifier(kXMLTemplateConfigStreamEntry);
}

void TSClass_XML_TemplateConfig::LoadStavixClassFromStream(TStream& s) {
  // Filled by GetStmIdf because its signature demands it; the value is not used here.
  int16_t oldId;
  // A file of a first version holds 8-bit texts; the normal text mode is
  // set again afterwards, also on failure.
  LoadWithFirstVersionTextMode(s, GetStmIdf(oldId), [&] { inherited::LoadStavixClassFromStream(s); });
}

String TSClass_XML_TemplateConfig::GetUserClassName() const { return GetMessage(5725); }

void TSClass_XML_TemplateConfig::LoadFromFile(const String& fileName) { LoadStavixClassFromFile(ToUtf8(fileName), true); }

void TSClass_XML_TemplateConfig::SaveToFile(const String& fileName) { SaveStavixClassToFile(ToUtf8(fileName)); }

// May be called repeatedly and from several threads: the classes are registered once, and a
// concurrent call waits until that is done. A new template class must be added to this list as
// well. TSClass_XML_TransformItem_KeyListBase is absent because it serves as a base, and its
// derived classes are listed.
void AddXMLTemplateClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* c :
         {&TSClass_XML_TransformNode::StaticClassInfo(), &TSClass_XML_TransformNodes::StaticClassInfo(),
          &TSClass_XML_KeyListConfig::StaticClassInfo(), &TSClass_XML_TransformItem_Simple::StaticClassInfo(),
          &TSClass_XML_TransformItem_Table::StaticClassInfo(),
          &TSClass_XML_TransformItem_SingleLayerQuery::StaticClassInfo(),
          &TSClass_XML_TransformItem_SingleLayerQuerys::StaticClassInfo(),
          &TSClass_XML_TransformItem_SLQ::StaticClassInfo(), &TSClass_XML_TransformItem_Macro::StaticClassInfo(),
          &TSClass_XML_TransformItem_Coord::StaticClassInfo(), &TSClass_XML_TransformItem_ColorSEP3::StaticClassInfo(),
          &TSClass_XML_TransformItem_GeneseSEP3::StaticClassInfo(),
          &TSClass_XML_TransformItem_WKTCoords::StaticClassInfo(),
          &TSClass_XML_TransformItem_TreeMatch::StaticClassInfo(), &TSClass_XML_TransformItem::StaticClassInfo(),
          &TSClass_XML_Attribute::StaticClassInfo(), &TSClass_XML_Attributes::StaticClassInfo(),
          &TSClass_XML_Nodes::StaticClassInfo(), &TSClass_XML_Node::StaticClassInfo(),
          &TSClass_XML_ExportError::StaticClassInfo(), &TSClass_XML_ExportErrorList::StaticClassInfo(),
          &TSClass_XML_Document::StaticClassInfo(), &TSClass_XML_Documents::StaticClassInfo(),
          &TSClass_XML_TemplateConfig::StaticClassInfo()})
      AddImplementedClass(*c);
  });
}

}  // namespace stavix
