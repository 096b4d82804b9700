/*
 * Tests a tree of text nodes and the lookup of objects by path. The first group fills a node tree
 * by hand or from XML and checks depth-first stepping, searching, moving and the export to a view
 * handler. The second resolves paths, lists of steps with a class name and an optional identifier,
 * against a small hierarchy of classes defined here; a step records its own state and message.
 * RegisterPTClasses has to run before those classes are looked up by name or id. The application
 * root hook and the user language are shared state, which the tests that set them reset at their
 * end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_StavixTree.h"
#include "core/TS_String.h"

using namespace stavix;

namespace {

// Property 1 is both the display name and the identifier a path step is compared with, so setting
// it makes the item findable. Child 2 is a plain TS_Stavix that accepts a further item below it,
// which the navigation test uses.
class TSClass_PTItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_PTItem, TS_Stavix)
 public:
  void InitProperties() override {
    InitProperty<TS_PropertyString>(1);
    InitStavixClass<TS_Stavix>(2);
  }
  String GetUserClassName() const override { return GetPVString(1); }
  String GetObjectPathCollectionItemIdentifier() const override { return GetPVString(1); }
};
STAVIX_IMPLEMENT_CLASS(TSClass_PTItem, TS_Stavix)

class TSClass_PTItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_PTItems, TS_Stavix)
 public:
  void InitProperties() override { LoadClassCollection<TSClass_PTItem>(); }
  void GetCollectionClassInfo(TCollectionOptions& o) const override {
    TS_Stavix::GetCollectionClassInfo(o);
    o.CollectionClass = &TSClass_PTItem::StaticClassInfo();
  }
};
STAVIX_IMPLEMENT_CLASS(TSClass_PTItems, TS_Stavix)

// Finding a step always fails with an error.
class TSClass_PTFaulty : public TS_Stavix {
  STAVIX_CLASS(TSClass_PTFaulty, TS_Stavix)
 public:
  TS_Stavix* ObjectPathFindItem(uint16_t, TSClass_StavixObjectPathItem&) override {
    // ObjectPathResolve does not let this error out: it stores the text in the step and returns
    // null.
    throw EStavixError::CreateStr(u"lookup failed");
  }
};
STAVIX_IMPLEMENT_CLASS(TSClass_PTFaulty, TS_Stavix)

class TSClass_PTRoot : public TS_Stavix {
  STAVIX_CLASS(TSClass_PTRoot, TS_Stavix)
 public:
  void InitProperties() override {
    InitProperty<TS_PropertyString>(3);
    InitStavixClass<TSClass_PTItems>(1);
    InitStavixClass<TSClass_PTFaulty>(2);
  }
  TSClass_PTItem* Add(const String& name) {
    auto* i = static_cast<TSClass_PTItem*>(GetChild(1)->AddClassToCollection(TSClass_PTItem::StaticClassInfo()));
    i->SetPVString(1, name);
    return i;
  }
};
STAVIX_IMPLEMENT_CLASS(TSClass_PTRoot, TS_Stavix)

void RegisterPTClasses() {
  EnsureMessageTablesLoaded();
  // Several tests call this in one process, so the classes are registered on the first call only;
  // the literals 61010 to 61013 in the tests refer to the ids given here.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterStavixClass(TSClass_PTRoot::StaticClassInfo(), 61010);
  RegisterStavixClass(TSClass_PTItems::StaticClassInfo(), 61011);
  RegisterStavixClass(TSClass_PTItem::StaticClassInfo(), 61012);
  RegisterStavixClass(TSClass_PTFaulty::StaticClassInfo(), 61013);
}

using Node = TSClass_StavixTreeNode;

// Text of every node in depth-first order, following GetNext.
std::string Walk(TSClass_StavixTree& t) {
  std::string s;
  for (Node* n = t.RootNode(); n; n = n->GetNext()) s += ToUtf8(n->Text());
  return s;
}

std::string Children(Node* parent) {
  std::string s;
  for (Node* c = parent->GetFirstChild(); c; c = c->GetNextSibling()) s += ToUtf8(c->Text());
  return s;
}

// a(b(c, d), e) and f as two top-level nodes.
struct TreeFixture : ::testing::Test {
  StavixPtr<TSClass_StavixTree> tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  Node *a, *b, *c, *d, *e, *f;
  void SetUp() override {
    EnsureMessageTablesLoaded();
    // The last argument is the image index, numbered 1 to 6 in depth-first order so that it
    // identifies the node in the view export. Parents have to be added before their children.
    a = tree->AddNameNode(nullptr, u"a", nullptr, 1);
    b = tree->AddNameNode(a, u"b", nullptr, 2);
    c = tree->AddNameNode(b, u"c", nullptr, 3);
    d = tree->AddNameNode(b, u"d", nullptr, 4);
    e = tree->AddNameNode(a, u"e", nullptr, 5);
    f = tree->AddNameNode(nullptr, u"f", nullptr, 6);
  }
};

}  // namespace

TEST(StavixTree, LoadsAnyXmlDocument) {
  EnsureMessageTablesLoaded();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // An old node is there first; the count of 1 below shows that loading replaces the content
  // instead of adding to it.
  tree->AddNameNode(nullptr, u"old", nullptr, 0);
  // Mixes declaration, comment, processing instruction and loose text with the elements. Only the
  // elements become nodes, and the loose word between them leaves no trace in the attributes of a.
  std::string xml = "<?xml version=\"1.0\"?><!-- c --><a x=\"1\" y=\"&amp;2\"><b>t</b><c/><?pi x?>text<d k=\"v\">u</d></a>";
  TStavixStream s(Bytes(xml.begin(), xml.end()));
  tree->LoadXMLStream(s);
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  Node* a = tree->RootNode();
  EXPECT_EQ(a->Text(), u"a");
  ASSERT_TRUE(a->Attributes);
  EXPECT_EQ(*a->Attributes, (std::vector<String>{u"x=1", u"y=&2"}));
  EXPECT_EQ(Children(a), "bcd");
  Node* b = a->GetFirstChild();
  ASSERT_TRUE(b->Attributes);
  // An element's own text is stored as a line named Text, ahead of its real attributes, as the
  // last check shows with Text=u before k=v.
  EXPECT_EQ(*b->Attributes, std::vector<String>{u"Text=t"});
  EXPECT_FALSE(b->GetNextSibling()->Attributes);  // <c/> has neither text nor attributes
  EXPECT_EQ(*a->GetLastChild()->Attributes, (std::vector<String>{u"Text=u", u"k=v"}));
}

// Names keep their namespace prefix, and namespace declarations are attribute
// lines like any other.
TEST(StavixTree, NamesKeepTheirPrefix) {
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  std::string xml = "<r:a xmlns:r=\"urn:x\" xmlns=\"urn:d\" r:k=\"1\" m=\"2\"><r:b>t</r:b><c/></r:a>";
  TStavixStream s(Bytes(xml.begin(), xml.end()));
  tree->LoadXMLStream(s);
  Node* a = tree->RootNode();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Text(), u"r:a");
  ASSERT_TRUE(a->Attributes);
  EXPECT_EQ(*a->Attributes, (std::vector<String>{u"xmlns:r=urn:x", u"xmlns=urn:d", u"r:k=1", u"m=2"}));
  EXPECT_EQ(Children(a), "r:bc");
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, NodeSearchOption(snc_NodeName), u"R:B"), a->GetFirstChild());
}

TEST(StavixTree, LoadXMLFileErrors) {
  EnsureMessageTablesLoaded();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  auto path = std::filesystem::temp_directory_path() / "stavixtree_bad.xml";
  { std::ofstream(path) << "<a><b></a>"; }
  // One file exists but is malformed, the other does not exist. Both have to end in a chain whose
  // last, outermost entry names the file by message 1632, with the cause before it.
  for (const std::string& name : {path.string(), path.string() + ".missing"}) {
    try {
      tree->LoadXMLFile(name);
      FAIL() << "no error for " << name;
    } catch (const EStavixError& e) {
      ASSERT_GE(e.Errors().size(), 2u);
      EXPECT_EQ(e.Errors().back(), GetMessageFmt(1632, {FromUtf8(name)}));
    }
  }
  std::filesystem::remove(path);
  // A stream lets the library's error pass unchanged.
  TStavixStream s(Bytes{'<', 'a', '>'});
  EXPECT_ANY_THROW(tree->LoadXMLStream(s));
}

TEST_F(TreeFixture, NavigationFollowsDepthFirstOrder) {
  EXPECT_EQ(Walk(*tree), "abcde");  // the last node below a is followed by nil, not by f
  EXPECT_EQ(e->GetNext(), nullptr);
  EXPECT_EQ(d->GetNext(), e);
  // A childless top-level node steps to the next top-level node.
  auto* g = tree->AddNameNode(nullptr, u"g", nullptr, 0);
  // Makes f the first top-level node, giving the order f, a, g. The depth-first numbers then are f
  // 0, a 1, b 2, c 3, d 4, e 5 and g 6, which the index checks below use.
  f->MoveTo(nullptr, snaAddFirst);
  EXPECT_EQ(f->GetNext(), a);
  // Stepping back enters the subtree of the sibling before g and ends at its last node, e;
  // stepping forward from e, in contrast, stops at null, as checked above.
  EXPECT_EQ(g->GetPrev(), e);
  EXPECT_EQ(a->GetPrev(), f);
  EXPECT_EQ(f->GetPrev(), nullptr);
  EXPECT_EQ(e->GetIndex(), 5);
  EXPECT_EQ(tree->GetItems()->GetIndexNode(3), c);
  EXPECT_EQ(tree->GetItems()->GetIndexNode(99), nullptr);
  EXPECT_EQ(c->Level(), 2);
  EXPECT_EQ(c->ParentNode(), b);
  EXPECT_EQ(a->ParentNode(), nullptr);
  EXPECT_TRUE(c->HasAsParent(a));
  EXPECT_FALSE(a->HasAsParent(c));
  EXPECT_EQ(b->GetNextChild(c), d);
  EXPECT_EQ(b->GetPrevChild(nullptr), nullptr);
  EXPECT_EQ(c->GetUserClassName(), u"c");
  EXPECT_EQ(c->GetClassImageIndex(), 3);
}

TEST_F(TreeFixture, FindNode) {
  const auto name = NodeSearchOption(snc_NodeName);
  const auto inChilds = NodeSearchOption(sns_SearchInChilds);
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, name, u"D"), d);  // ASCII case ignored
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, name, u"a"), a);
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, name | inChilds, u"a"), nullptr);  // the start is not tested
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, name | inChilds, u"e"), e);
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, name | inChilds, u"c"), nullptr);  // grandchildren not
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, NodeSearchOption(snc_Attribute), u"d"), nullptr);
  EXPECT_EQ(TSClass_StavixTree::FindNode(a, name, u"f"), nullptr);  // other top-level trees are not searched
  EXPECT_EQ(TSClass_StavixTree::FindNode(nullptr, name, u"a"), nullptr);
  // The narrower handler comes first so that an EStavixError is told apart from the plain
  // exception wanted here; FAIL returns from the test and does not throw, so it cannot be caught
  // below.
  try {
    TSClass_StavixTree::CheckFindNode(a, name, u"zz");
    FAIL();
  } catch (const EStavixError&) {
    FAIL() << "a plain exception is expected";
  } catch (const std::exception& ex) {
    EXPECT_STREQ(ex.what(), "Node \"zz\" not found.");
  }
}

TEST_F(TreeFixture, MoveTo) {
  // Never into its own subtree.
  a->MoveTo(c, snaAdd);
  a->MoveTo(b, snaAddChild);
  // Each of the three moves would make a node its own ancestor or parent, so it must leave the
  // tree unchanged without an error.
  b->MoveTo(b, snaAddChild);
  EXPECT_EQ(Walk(*tree), "abcde");
  // Within its own collection.
  c->MoveTo(d, snaAdd);
  EXPECT_EQ(Children(b), "dc");
  EXPECT_EQ(c->NodeIndex(), 1);
  c->MoveTo(d, snaInsert);
  EXPECT_EQ(Children(b), "cd");
  // To another parent: both collections are renumbered.
  c->MoveTo(e, snaAddChild);
  EXPECT_EQ(Children(b), "d");
  // Taking c out left a gap at 0, so d moves from index 1 to 0; node indexes must follow the
  // collection.
  EXPECT_EQ(d->NodeIndex(), 0);
  EXPECT_EQ(c->ParentNode(), e);
  d->MoveTo(c, snaInsert);
  EXPECT_EQ(Children(e), "dc");
  EXPECT_EQ(c->NodeIndex(), 1);
  f->MoveTo(a, snaAddChildFirst);
  EXPECT_EQ(Children(a), "fbe");
  EXPECT_EQ(tree->GetItems()->Count(), 1);
  // Without a destination: to the top level.
  b->MoveTo(nullptr, snaAddChild);
  EXPECT_EQ(tree->GetItems()->Node(1), b);
  EXPECT_EQ(b->NodeIndex(), 1);
  // AddNodeMode adds at the top level and moves.
  Node* n = tree->GetItems()->AddNodeMode(e, u"n", snaAddChildFirst);
  EXPECT_EQ(Children(e), "ndc");
  EXPECT_EQ(tree->GetItems()->Count(), 2);
  // b left for the top level earlier, so once e is gone together with n, d and c below it, a keeps
  // only f.
  e->Delete();
  EXPECT_EQ(Children(a), "f");
  (void)n;
}

TEST_F(TreeFixture, DescriptorNodesAndAttributes) {
  Node* n = tree->AddNameDescriptorNode(nullptr, u"Name", this, 7, u"DESC");
  EXPECT_EQ(n->Text(), u"Name   [DESC]");
  EXPECT_EQ(n->Data, this);
  EXPECT_EQ(tree->AddNameDescriptorNode(nullptr, 1631, nullptr, 0, String())->Text(), GetMessage(1631));
  EXPECT_EQ(tree->GetItems()->AddChild(nullptr, u"top")->ParentNode(), nullptr);
  a->AttributesNeeded().push_back(u"k=1");
  b->AttributesNeeded().push_back(u"j=2");
  b->AssignRuntime(a);
  EXPECT_EQ(*b->Attributes, (std::vector<String>{u"j=2", u"k=1"}));
}

TEST_F(TreeFixture, ItemsToTreeView) {
  struct View : TStavixTreeViewHandler {
    std::vector<std::string> log;
    void BeginUpdate() override { log.push_back("begin"); }
    void EndUpdate() override { log.push_back("end"); }
    void Clear() override { log.push_back("clear"); }
    // The returned pointer is the handler's own handle for the node. The tree passes it back as
    // parent when it adds the children, so a node has to be announced before anything below it.
    void* TreeViewUI_AddClass(void* parent, const String& caption, int32_t image) override {
      log.push_back(ToUtf8(caption) + std::to_string(image) + "<" + (parent ? *static_cast<std::string*>(parent) : "") );
      // The names are held through unique_ptr so that a handle stays valid when the vector grows
      // and moves its elements.
      names.push_back(std::make_unique<std::string>(ToUtf8(caption)));
      return names.back().get();
    }
    void SetNodeData(void*, void* data) override { data_.push_back(data); }
    std::vector<std::unique_ptr<std::string>> names;
    std::vector<void*> data_;
  } view;
  tree->ItemsToTreeView(&view, true);
  EXPECT_EQ(view.log, (std::vector<std::string>{"begin", "clear", "a1<", "b2<a", "c3<b", "d4<b", "e5<a", "f6<", "end"}));
  // The data set is the tree node itself, third in depth-first order, and not its Data member,
  // which is null here.
  EXPECT_EQ(view.data_[2], c);
  EXPECT_EQ(tree->FItemsViewHandler, &view);
}

TEST(ObjectPath, ResolvesStepByStep) {
  RegisterPTClasses();
  auto root = TS_Stavix::CreateRoot<TSClass_PTRoot>();
  root->Add(u"first");
  TSClass_PTItem* second = root->Add(u"Second");
  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  path->AddPathItem(u"PTItems");
  // The last argument asks for an exact match of case; with false, second finds the item named
  // Second.
  path->AddPathItem(u"PTItem", u"second", false);
  EXPECT_EQ(path->Step(1)->PathItemState(), cpts_Unknown);
  EXPECT_EQ(root->ObjectPathResolve(*path, 0), second);
  EXPECT_EQ(path->Step(0)->PathItemState(), cpts_Successful);
  EXPECT_EQ(path->Step(1)->PathItemState(), cpts_Successful);
  String msg;
  EXPECT_FALSE(path->HasStateMessage(msg));

  struct Case {
    const char16_t* cls;
    const char16_t* id;
    bool exact;
    TStavixObjectPathItemState state;
    uint16_t msgId;
    FormatArgs args;
  };
  // The first case differs from the successful lookup only in exact matching. An empty identifier
  // finds nothing. Error 4697 is for a name that no registered class has, 4698 for a known class
  // that the place reached cannot supply, with that place named in the second argument.
  const Case cases[] = {
      {u"PTItem", u"second", true, cpts_InvalidObjectIdentifier, 4699, {String(u"second")}},
      {u"PTItem", u"", false, cpts_InvalidObjectIdentifier, 4699, {String()}},
      {u"NoSuchClass", u"x", false, cpts_InvalidClassName, 4697, {String(u"NoSuchClass")}},
      {u"PTRoot", u"first", false, cpts_InvalidClassName, 4698, {String(u"PTRoot"), String(u"PTItems")}},
  };
  for (const Case& k : cases) {
    auto p = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
    p->AddPathItem(u"PTItems");
    p->AddPathItem(k.cls, k.id, k.exact);
    EXPECT_EQ(root->ObjectPathResolve(*p, 0), nullptr);
    EXPECT_EQ(p->Step(0)->PathItemState(), cpts_Successful);
    EXPECT_EQ(p->Step(1)->PathItemState(), k.state);
    ASSERT_TRUE(p->HasStateMessage(msg));
    EXPECT_EQ(msg, GetMessageFmt(k.msgId, k.args));
  }
  // A fixed child of another class than asked for.
  auto p = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  p->AddPathItem(u"PTItem");
  EXPECT_EQ(root->ObjectPathResolve(*p, 0), nullptr);
  EXPECT_EQ(p->Step(0)->PathItemStateMessage(), GetMessageFmt(4698, {String(u"PTItem"), String(u"PTRoot")}));
  // An error of the finding class becomes the step's state.
  p = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  p->AddPathItem(u"PTFaulty");
  p->AddPathItem(u"PTItem");
  EXPECT_EQ(root->ObjectPathResolve(*p, 0), nullptr);
  EXPECT_EQ(p->Step(1)->PathItemState(), cpts_Exception);
  EXPECT_EQ(p->Step(1)->PathItemStateMessage(), u"lookup failed");
  EXPECT_EQ(root->ObjectPathResolve(*p, 5), nullptr);
  // Inserting is not supported by the base.
  auto step = TS_Stavix::CreateRoot<TSClass_StavixObjectPathItem>();
  step->SetStavixClassName(u"PTItem");
  root->ObjectPathInsertObject(61012, step.get(), Variant());
  EXPECT_EQ(step->PathItemState(), cpts_InvalidInsertObject);
  EXPECT_EQ(step->PathItemStateMessage(), GetMessageFmt(4700, {String(u"PTItem"), String(u"PTRoot")}));
}

// Only a class that names an identifier can be found by one: the base
// identifier is empty, whatever the item's name reads as.
TEST(ObjectPath, ItemsOfClassesWithoutIdentifierAreNeverFound) {
  RegisterPTClasses();
  const TResourceLanguage userLanguage = UserLanguage();
  // Fixes the language because the expected name, message 4316, depends on it; the former value is
  // put back at the end so that later tests are not affected.
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  auto texts = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  texts->AddString(TResourceLanguage::sstr_english, u"Borehole");
  auto* english = static_cast<TSClass_LocalizeString*>(texts->At(0));
  ASSERT_EQ(english->GetUserClassName(), GetMessage(4316));  // the language's name ("English")
  EXPECT_EQ(english->GetObjectPathCollectionItemIdentifier(), String());
  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  // English is exactly what GetUserClassName returns for the item, so a lookup that fell back to
  // that name would succeed here by mistake.
  path->AddPathItem(u"LocalizeString", u"English", false);
  EXPECT_EQ(texts->ObjectPathResolve(*path, 0), nullptr);
  EXPECT_EQ(path->Step(0)->PathItemState(), cpts_InvalidObjectIdentifier);
  EXPECT_EQ(path->Step(0)->PathItemStateMessage(), GetMessageFmt(4699, {String(u"English")}));
  // Without the object-path identifier the class XML carries none either.
  EXPECT_EQ(texts->SaveToClassXMLString(ClassXMLOptions(tsxmlco_AddObjectPathInfo)).find(u"StavixObjectIdentifier"),
            String::npos);
  SetUserLanguageValue(userLanguage);
}

TEST(ObjectPath, TravelsAsClassXML) {
  RegisterPTClasses();
  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  path->AddPathItem(u"StavixApplication");
  path->AddPathItem(u"PTItem", u"Id", true)->SetState(cpts_InvalidObjectIdentifier, u"why");
  const String xml = path->SaveToClassXMLString();
  EXPECT_NE(xml.find(u"<StavixObjectPathItems ID=\"1\">"), String::npos) << ToUtf8(xml);
  // The step must keep these names and numbers: the class in P01ST, the identifier in P02ST, exact
  // case in P03BY, the state in P05BY, where cpts_InvalidObjectIdentifier is 3, and the message in
  // P06ST.
  EXPECT_NE(xml.find(u"<StavixObjectPathItem P01ST=\"PTItem\" P02ST=\"Id\" P03BY=\"1\" P05BY=\"3\" P06ST=\"why\"/>"),
            String::npos);
  auto back = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  back->LoadFromClassXMLString(xml);
  ASSERT_EQ(back->StepCount(), 2);
  EXPECT_EQ(back->Step(1)->StavixObjectIdentifier(), u"Id");
  EXPECT_TRUE(back->Step(1)->CaseSensitiveIdentifier());
  EXPECT_EQ(back->Step(1)->PathItemState(), cpts_InvalidObjectIdentifier);
}

TEST(ObjectPath, ApplicationRoot) {
  RegisterPTClasses();
  auto root = TS_Stavix::CreateRoot<TSClass_PTRoot>();
  TSClass_PTItem* item = root->Add(u"x");
  auto empty = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  EXPECT_FALSE(API_CheckApplicationPath(*empty));
  // An empty path has no step that could hold the error, so the check adds one for it.
  ASSERT_EQ(empty->StepCount(), 1);
  EXPECT_EQ(empty->Step(0)->PathItemState(), cpts_InvalidClassName);

  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  path->AddPathItem(u"stavixapplication");
  path->AddPathItem(u"PTItems");
  path->AddPathItem(u"PTItem", u"X", false);
  ObjectPathHooks().ApplicationRoot = nullptr;
  EXPECT_EQ(API_ReadObject(*path), nullptr);  // no application root yet
  // The hook holds a reference to the local root, so it must be cleared before this test returns.
  ObjectPathHooks().ApplicationRoot = [&] { return static_cast<TS_Stavix*>(root.get()); };
  EXPECT_EQ(API_ReadObject(*path), item);
  EXPECT_EQ(path->Step(0)->PathItemState(), cpts_Successful);
  // An insertion resolves only the steps before the last one, because the last names the object to
  // create; the path is shortened for that and must have three steps again afterwards.
  API_InsertObject(*path, Variant(1));
  ASSERT_EQ(path->StepCount(), 3);  // the last step is back in place
  EXPECT_EQ(path->Step(2)->PathItemState(), cpts_InvalidInsertObject);
  path->Step(2)->SetStavixClassName(u"Unknown");
  API_InsertObject(*path, Variant(1));
  EXPECT_EQ(path->Step(2)->PathItemState(), cpts_InvalidClassName);
  auto wrong = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  wrong->AddPathItem(u"Other");
  EXPECT_EQ(API_ReadObject(*wrong), nullptr);
  EXPECT_EQ(wrong->Step(0)->PathItemStateMessage(), GetMessageFmt(4697, {String(u"Other")}));
  ObjectPathHooks().ApplicationRoot = nullptr;
}

TEST(ObjectTree, NavigationHelpers) {
  RegisterPTClasses();
  auto root = TS_Stavix::CreateRoot<TSClass_PTRoot>();
  TSClass_PTItem* x = root->Add(u"x");
  TSClass_PTItem* y = root->Add(u"Y");
  // Puts an item named y below x, in addition to the item Y in the collection. The two names
  // differ only in case and the objects in depth, which is what the searches below have to tell
  // apart.
  x->GetChild(2)->InitStavixClass<TSClass_PTItem>(5);
  x->GetChild(2)->GetChild(5)->SetPVString(1, u"y");
  auto* nested = static_cast<TSClass_PTItem*>(x->GetChild(2)->GetChild(5));
  const auto& itemCls = TSClass_PTItem::StaticClassInfo();
  EXPECT_TRUE(x->IsClassType(61012));
  EXPECT_FALSE(x->IsClassType(60999));
  EXPECT_EQ(root->FindClass(itemCls), y);  // last match; the subtree of x is not entered
  EXPECT_EQ(x->FindClass(61012), x);
  EXPECT_EQ(root->FindClass(uint16_t(60999)), nullptr);
  EXPECT_EQ(root->FindChildClass(TSClass_PTItems::StaticClassInfo()), root->GetChild(1));
  EXPECT_EQ(root->FindChildClass(itemCls), nullptr);
  EXPECT_EQ(root->GetChild(1)->FindChildClassByUserClassName(itemCls, u"y", false), y);
  // The last argument lets the search go below the direct children. From the root it meets Y
  // before the deeper y; from x it reaches the nested one. Names are compared without case both
  // times.
  EXPECT_EQ(root->FindChildClassByUserClassName(itemCls, u"y", true), y);
  EXPECT_EQ(x->FindChildClassByUserClassName(itemCls, u"Y", true), nested);
  EXPECT_EQ(root->FindChildClassPath({1}, 0), root->GetChild(1));
  // The list holds idents and the number is the index of the last one to follow: child 2, its
  // child 5, then property 1 of that.
  EXPECT_EQ(x->FindChildClassPath({2, 5, 1}, 2), nested->GetProperty(1));
  EXPECT_EQ(x->FindChildClassPath({2, 9}, 1), nullptr);
  std::vector<TS_Stavix*> seen;
  // Unlike FindClass, this goes on into objects that match, which is why nested appears between x
  // and y. The lambda captures nothing and gets the list through the void pointer.
  root->ProcessClass(itemCls, [](TS_Stavix* o, void* d) { static_cast<std::vector<TS_Stavix*>*>(d)->push_back(o); },
                     &seen);
  EXPECT_EQ(seen, (std::vector<TS_Stavix*>{x, nested, y}));
  EXPECT_EQ(nested->GetParentClass(itemCls), x);
  EXPECT_EQ(nested->GetParentClass(uint16_t(61010)), root.get());
  EXPECT_EQ(nested->GetParentClassSelf(itemCls), nested);
  EXPECT_TRUE(nested->HasAsParent(uint16_t(61011)));
  EXPECT_FALSE(root->HasParent());
  EXPECT_TRUE(nested->HasClassAsParent(root.get()));
  // Climbs from nested until an ancestor has a direct child of the wanted class; here that is the
  // root.
  EXPECT_EQ(nested->FindParentClassChild(TSClass_PTFaulty::StaticClassInfo()), root->GetChild(2));
  auto dest = TS_Stavix::CreateRoot<TSClass_PTItems>();
  root->GetChild(1)->MoveStructureTo(*dest);
  EXPECT_EQ(root->GetChild(1)->Count(), 0);
  ASSERT_EQ(dest->Count(), 2);
  EXPECT_EQ(x->ParentStavix, dest.get());
}
