// Object comparison: result trees, states, synchronisation, duplicates.
#include <gtest/gtest.h>

#include <functional>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Compare.h"
#include "core/TS_String.h"

namespace stavix {
namespace {

using CS = TClassCompareState;

// An item with a name (1) and a value (2); matched by content.
class TCmpItem : public TS_Stavix {
  STAVIX_CLASS(TCmpItem, TS_Stavix)
 public:
  // Properties 1 and 2 are addressed by number in AddItem and ByName, so renumbering them here
  // breaks lookups by name throughout these tests.
  void InitProperties() override {
    inherited::InitProperties();
    InitProperty<TS_PropertyString>(1);
    InitProperty<TS_PropertyInt32>(2);
  }
};
STAVIX_IMPLEMENT_CLASS(TCmpItem, TS_Stavix)

// The same item matched by its name.
class TCmpKeyedItem : public TCmpItem {
  STAVIX_CLASS(TCmpKeyedItem, TCmpItem)
 public:
  // Returning true with an id makes the name alone decide the match; whether the contents agree is
  // reported separately. An item "k" with value 1 therefore finds "k" with value 2, as a pair that
  // is not equal.
  bool CollectionCompareItemID(String& id) const override {
    id = GetPVString(1);
    return true;
  }
};
STAVIX_IMPLEMENT_CLASS(TCmpKeyedItem, TCmpItem)

// A collection of keyed items whose order matters.
class TCmpList : public TS_Stavix {
  STAVIX_CLASS(TCmpList, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    LoadClassCollection<TCmpKeyedItem>();
  }
  void GetCollectionClassInfo(TCollectionOptions& o) const override {
    inherited::GetCollectionClassInfo(o);
    o.CollectionClass = &TCmpKeyedItem::StaticClassInfo();
    // With this set, a list in the order c, b, a against a, b, c is reported as
    // ccmpst_DifferentItemsOrder, although every item finds its partner by name.
    o.OrderImportant = true;
  }
};
STAVIX_IMPLEMENT_CLASS(TCmpList, TS_Stavix)

// A collection of items matched by content whose order does not matter.
class TCmpBag : public TS_Stavix {
  STAVIX_CLASS(TCmpBag, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    LoadClassCollection<TCmpItem>();
  }
  void GetCollectionClassInfo(TCollectionOptions& o) const override {
    inherited::GetCollectionClassInfo(o);
    o.CollectionClass = &TCmpItem::StaticClassInfo();
    // With this cleared, swapping the items leaves the bag at ccmpst_SameClass. The list and the
    // bag differ in this option and in the item class, so the two together cover both kinds of
    // matching.
    o.OrderImportant = false;
  }
};
STAVIX_IMPLEMENT_CLASS(TCmpBag, TS_Stavix)

// A document: title (1), ordered list (2), bag (3), translations (4).
class TCmpDoc : public TS_Stavix {
  STAVIX_CLASS(TCmpDoc, TS_Stavix)
 public:
  // The result tree keeps these child numbers: GetChild(2) on a result node gives the node of the
  // list, just as it gives the list itself on the document.
  void InitProperties() override {
    inherited::InitProperties();
    InitProperty<TS_PropertyString>(1);
    InitStavixClass<TCmpList>(2);
    InitStavixClass<TCmpBag>(3);
    InitStavixClass<TSClass_LocalizeStrings>(4);
  }
  TS_Stavix* List() const { return GetChild(2); }
  TS_Stavix* Bag() const { return GetChild(3); }
  TSClass_LocalizeStrings* Names() const { return GetChild<TSClass_LocalizeStrings>(4); }
};
STAVIX_IMPLEMENT_CLASS(TCmpDoc, TS_Stavix)

void RegisterTestClasses() {
  // The initialiser of a static local runs once per process, so whichever test comes first
  // registers the classes and later calls do nothing. This keeps the numbers from being registered
  // twice.
  static bool done = [] {
    EnsureMessageTablesLoaded();
    RegisterStavixClass(TCmpItem::StaticClassInfo(), 62001);
    RegisterStavixClass(TCmpKeyedItem::StaticClassInfo(), 62002);
    RegisterStavixClass(TCmpList::StaticClassInfo(), 62003);
    RegisterStavixClass(TCmpBag::StaticClassInfo(), 62004);
    RegisterStavixClass(TCmpDoc::StaticClassInfo(), 62005);
    return true;
  }();
  (void)done;
}

// Appends at the end and returns the new item, so a test can later check for this very object and
// not merely for equal content. The class is a parameter because some tests put items of different
// classes into one collection.
TS_Stavix* AddItem(TS_Stavix* collection, const TS_ClassInfo& cls, const char* name, int value) {
  TS_Stavix* item = collection->AddClassToCollection(cls);
  item->SetPVString(1, S(name));
  item->SetPVInt32(2, value);
  return item;
}

// A document with list items a, b, c, bag items x, y, and German and English names.
StavixPtr<TCmpDoc> MakeDoc() {
  auto d = TS_Stavix::CreateRoot<TCmpDoc>();
  d->SetPVString(1, u"Doc");
  // The first element spells out std::pair so that the element type of the list can be deduced;
  // the other two braces are then converted to that type.
  for (auto [n, v] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}}) AddItem(d->List(), TCmpKeyedItem::StaticClassInfo(), n, v);
  AddItem(d->Bag(), TCmpItem::StaticClassInfo(), "x", 10);
  AddItem(d->Bag(), TCmpItem::StaticClassInfo(), "y", 20);
  // German is added before English, which gives them positions 0 and 1. The language test swaps
  // these two positions.
  d->Names()->SetString(TResourceLanguage::sstr_german, u"Bohrung");
  d->Names()->SetString(TResourceLanguage::sstr_english, u"Borehole");
  return d;
}

// The two compared documents with their result roots.
struct Comparison {
  // Both sides come from the same function and are therefore equal until a test changes one of
  // them. Members are destroyed in reverse order, so the result trees go before the documents that
  // their nodes point to.
  StavixPtr<TCmpDoc> left = MakeDoc();
  StavixPtr<TCmpDoc> right = MakeDoc();
  StavixPtr<TSClass_StavixCompareResult> leftRoot = TS_Stavix::CreateRoot<TSClass_StavixCompareResult>();
  StavixPtr<TSClass_StavixCompareResult> rightRoot = TS_Stavix::CreateRoot<TSClass_StavixCompareResult>();
  Comparison() { RegisterTestClasses(); }
  // Tests change the documents before this call, because the result nodes are copies taken during
  // the comparison. The order of the arguments matters: nodes for the left document go below
  // leftRoot, those for the right one below rightRoot.
  void Run() { left->Compare_CompareClasses(right.get(), leftRoot.get(), rightRoot.get()); }
  // L and R give the top nodes, which stand for the two documents themselves. They are meant to be
  // read after Run has filled the roots.
  TS_Stavix* L() const { return leftRoot->ResultNode(); }
  TS_Stavix* R() const { return rightRoot->ResultNode(); }
};

// Visits the node first and then its children, depth first. Plain properties are also among the
// items; the IsObject test skips them and is what makes the cast valid. The callback must not add
// or remove items, as the loop is still walking over them.
void ForEachNode(TS_Stavix* node, const std::function<void(TS_Stavix*)>& f) {
  f(node);
  for (TS_Object* o : node->Items())
    if (o->IsObject()) ForEachNode(static_cast<TS_Stavix*>(o), f);
}

// The item of a result collection node whose name property is the text.
TS_Stavix* ByName(TS_Stavix* collection, const char* name) {
  return collection->CollectionClassItemByStringValue(1, S(name), TS_Stavix::TStringSearchType::stst_CaseSensitive);
}

// A null node counts as unknown, so a lookup that found nothing shows up as a failed expectation
// instead of a crash. A node whose comparison information was cleared gives the same state.
CS StateOf(TS_Stavix* o) { return o ? o->Compare_GetCompareState() : CS::ccmpst_Unknown; }

TEST(ObjectComparison, IdenticalCopyGivesSameEverywhere) {
  Comparison c;
  c.Run();
  ASSERT_NE(c.L(), nullptr);
  ASSERT_NE(c.R(), nullptr);
  int nodes = 0;
  for (TS_Stavix* root : {c.L(), c.R()})
    ForEachNode(root, [&](TS_Stavix* n) {
      ++nodes;
      EXPECT_EQ(StateOf(n), CS::ccmpst_SameClass) << ToUtf8(n->ClassName());
      // Inside the lambda a failed ASSERT leaves just this call. It protects the access to the
      // information below, while the walk goes on with the next node.
      ASSERT_TRUE(n->Compare_HasCompareInfo());
      // The link between the two result trees must be mutual: going to the counterpart and back
      // again has to end at the same node.
      TS_Stavix* counterpart = n->Compare_CompareInfo()->FCompareResultClass;
      ASSERT_NE(counterpart, nullptr);
      EXPECT_EQ(counterpart->Compare_CompareInfo()->FCompareResultClass, n);
    });
  // One side has 1 + 4 + 3 + 3 = 11 nodes, and both sides are visited. Name and value properties
  // are not nodes and do not count.
  EXPECT_EQ(nodes, 2 * 11);  // document, list + 3, bag + 2, translations + 2
  // The result node is a copy of the compared object and points to the other side.
  EXPECT_EQ(c.L()->GetPVString(1), u"Doc");
  // FCompareClass crosses over to the object in the other document, whereas FCompareResultClass
  // leads to the other result node.
  EXPECT_EQ(c.L()->Compare_CompareInfo()->FCompareClass, c.right.get());
  EXPECT_EQ(c.R()->Compare_CompareInfo()->FCompareClass, c.left.get());
  // The roots hang below the compared objects' parents; the compared objects keep no information.
  EXPECT_EQ(c.leftRoot->ParentStavix, nullptr);
  ForEachNode(c.left.get(), [](TS_Stavix* n) { EXPECT_FALSE(n->Compare_HasCompareInfo()); });
  ForEachNode(c.right.get(), [](TS_Stavix* n) { EXPECT_FALSE(n->Compare_HasCompareInfo()); });
  EXPECT_TRUE(c.left->Compare_ClassIdenticalWith(c.right.get()));
}

TEST(ObjectComparison, AppendedItemIsNewOnOneSideAndMissingOnTheOther) {
  Comparison c;
  // The pointer to the original item is kept because the placeholder must refer to this object in
  // the right document, not to its copy in the result tree.
  TS_Stavix* added = AddItem(c.right->Bag(), TCmpItem::StaticClassInfo(), "z", 30);
  c.Run();
  TS_Stavix* leftBag = c.L()->GetChild(3);
  TS_Stavix* rightBag = c.R()->GetChild(3);
  TS_Stavix* newNode = ByName(rightBag, "z");
  // The side that lacks the item gets a node too, carrying the item's name. Without it there would
  // be nothing on the left from which the item could be taken over.
  TS_Stavix* placeholder = ByName(leftBag, "z");
  ASSERT_NE(newNode, nullptr);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(StateOf(newNode), CS::ccmpst_NewClass);
  EXPECT_EQ(StateOf(placeholder), CS::ccmpst_MissingClass);
  // A new item has no object on the other side to point to. Its result node is still linked to the
  // placeholder, as checked two lines below.
  EXPECT_EQ(newNode->Compare_CompareInfo()->FCompareClass, nullptr);
  EXPECT_EQ(placeholder->Compare_CompareInfo()->FCompareClass, added);
  EXPECT_EQ(newNode->Compare_CompareInfo()->FCompareResultClass, placeholder);
  // The items that did not change are the same, though the bag has one more.
  for (const char* n : {"x", "y"}) {
    EXPECT_EQ(StateOf(ByName(leftBag, n)), CS::ccmpst_SameClass) << n;
    EXPECT_EQ(StateOf(ByName(rightBag, n)), CS::ccmpst_SameClass) << n;
  }
  // A difference in an item travels up through the bag to the document, while the list beside the
  // bag stays the same.
  EXPECT_EQ(StateOf(leftBag), CS::ccmpst_SameClassChildsDifferent);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClassChildsDifferent);
  EXPECT_EQ(StateOf(c.L()->GetChild(2)), CS::ccmpst_SameClass);
  // The search goes upwards and stops at the nearest match: the document has this state too, but
  // the bag is found first. If no parent has the state, the result is null.
  EXPECT_EQ(placeholder->Compare_FindParentClass(CS::ccmpst_SameClassChildsDifferent), leftBag);
  EXPECT_EQ(placeholder->Compare_FindParentClass(CS::ccmpst_DifferentItemsOrder), nullptr);

  // Taking the new item over adds a copy to the left document.
  placeholder->Compare_SynchronizeRightClass(newNode);
  ASSERT_EQ(c.left->Bag()->Count(), 3);
  EXPECT_EQ(c.left->Bag()->ObjectAt(2)->GetPVString(1), u"z");
  EXPECT_EQ(c.left->Bag()->ObjectAt(2)->GetPVInt32(2), 30);
  EXPECT_EQ(StateOf(placeholder), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(newNode), CS::ccmpst_SameClass);
  // The states are worked out again up to both document nodes, so no second Run is needed after
  // synchronising.
  EXPECT_EQ(StateOf(leftBag), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.R()), CS::ccmpst_SameClass);
  EXPECT_TRUE(c.left->Compare_ClassIdenticalWith(c.right.get()));
}

TEST(ObjectComparison, RemovedItemIsNewOnTheLeftAndSynchronisingDeletesIt) {
  Comparison c;
  // Index 1 is b, so a and c remain. Matching by position would now pair c with b; matching by
  // name must not.
  c.right->List()->AtFree(1);  // b
  c.Run();
  TS_Stavix* leftList = c.L()->GetChild(2);
  TS_Stavix* rightList = c.R()->GetChild(2);
  TS_Stavix* n = ByName(leftList, "b");
  TS_Stavix* m = ByName(rightList, "b");
  ASSERT_NE(n, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(StateOf(n), CS::ccmpst_NewClass);
  EXPECT_EQ(StateOf(m), CS::ccmpst_MissingClass);
  EXPECT_EQ(StateOf(ByName(leftList, "a")), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(ByName(leftList, "c")), CS::ccmpst_SameClass);
  // Matched by key, not by position: no order difference is reported.
  EXPECT_EQ(StateOf(leftList), CS::ccmpst_SameClassChildsDifferent);
  EXPECT_EQ(StateOf(rightList), CS::ccmpst_SameClassChildsDifferent);

  // Taking over a missing item means deleting it: the left list shrinks from three items to two
  // and c moves up to index 1. The right placeholder m is freed on the way and must not be used
  // afterwards.
  n->Compare_SynchronizeRightClass(m);
  ASSERT_EQ(c.left->List()->Count(), 2);
  EXPECT_EQ(c.left->List()->ObjectAt(1)->GetPVString(1), u"c");
  EXPECT_EQ(ByName(rightList, "b"), nullptr);  // the placeholder is gone
  EXPECT_EQ(n->Compare_CompareInfo()->FCompareResultClass, nullptr);  // and no node points to it
  // The argument is null by now, as the line before has shown. The call has to accept that and
  // leave the node in the state "same".
  n->Compare_AssignCompareRightClass(n->Compare_CompareInfo()->FCompareResultClass);
  // The node n stays in the left result tree although the item it described has been deleted from
  // the document.
  EXPECT_EQ(StateOf(n), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(leftList), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClass);
  EXPECT_TRUE(c.left->Compare_ClassIdenticalWith(c.right.get()));
}

TEST(ObjectComparison, ChangedPropertyIsReportedOnTheChildAndSynchronised) {
  Comparison c;
  ByName(c.right->List(), "b")->SetPVInt32(2, 99);
  c.Run();
  TS_Stavix* n = ByName(c.L()->GetChild(2), "b");
  TS_Stavix* m = ByName(c.R()->GetChild(2), "b");
  ASSERT_NE(n, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(StateOf(n), CS::ccmpst_SameClassPropsDifferent);
  EXPECT_EQ(StateOf(m), CS::ccmpst_SameClassPropsDifferent);
  // The result nodes carry their own side's values, 2 on the left and 99 on the right, so a
  // difference can be shown from the nodes alone.
  EXPECT_EQ(n->GetPVInt32(2), 2);
  EXPECT_EQ(m->GetPVInt32(2), 99);
  EXPECT_EQ(n->Compare_CompareInfo()->FCompareResultClass, m);
  EXPECT_EQ(StateOf(c.L()->GetChild(2)), CS::ccmpst_SameClassChildsDifferent);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClassChildsDifferent);
  EXPECT_EQ(StateOf(c.R()), CS::ccmpst_SameClassChildsDifferent);
  EXPECT_EQ(StateOf(c.L()->GetChild(3)), CS::ccmpst_SameClass);
  // Details are offered where the node itself differs, in its properties or in the order of its
  // items, not where the difference lies further down.
  EXPECT_TRUE(n->Compare_CanShowDifferenceDetails());
  EXPECT_FALSE(c.L()->Compare_CanShowDifferenceDetails());  // only its children differ

  n->Compare_SynchronizeRightClass(m);
  EXPECT_EQ(ByName(c.left->List(), "b")->GetPVInt32(2), 99);
  EXPECT_EQ(ByName(c.right->List(), "b")->GetPVInt32(2), 99);
  EXPECT_EQ(StateOf(n), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(m), CS::ccmpst_SameClass);
  // The node's copy of the value is refreshed together with the document; otherwise the tree would
  // still show 2 beside a state that says "same".
  EXPECT_EQ(n->GetPVInt32(2), 99);
  EXPECT_EQ(n->Compare_CompareInfo()->FCompareResultClass, m);
  EXPECT_EQ(StateOf(c.L()->GetChild(2)), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.R()), CS::ccmpst_SameClass);
}

// A child that is no collection item is taken away by itself: the other
// children keep their sort ids (0: not shown as nodes).
TEST(ObjectComparison, AChildOnOneSideOnlyIsRemovedAlone) {
  Comparison c;
  // Number 9 is not set up by TCmpDoc itself, so this one object gets an extra child that the
  // right document does not have.
  c.left->InitStavixClass<TCmpItem>(9);
  // Checked before the comparison, so that the zeros expected at the end show that synchronising
  // left the sort ids alone.
  ASSERT_EQ(c.left->List()->SortID, 0);
  c.Run();
  TS_Stavix* n = c.L()->GetChild(9);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(StateOf(n), CS::ccmpst_NewClass);
  // The counterpart is reached through the node's own link, which avoids looking for a placeholder
  // in the right tree.
  n->Compare_SynchronizeRightClass(n->Compare_CompareInfo()->FCompareResultClass);
  EXPECT_EQ(c.left->GetChild(9), nullptr);
  EXPECT_EQ(c.left->List()->SortID, 0);
  EXPECT_EQ(c.left->Bag()->SortID, 0);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClass);
  EXPECT_TRUE(c.left->Compare_ClassIdenticalWith(c.right.get()));
}

TEST(ObjectComparison, ChangedDocumentPropertyMakesTheRootPropsDifferent) {
  Comparison c;
  c.right->SetPVString(1, u"Other");
  c.Run();
  // The document differs in its own title and not in a child, so it is reported by its properties,
  // and the child nodes below stay the same.
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClassPropsDifferent);
  EXPECT_EQ(StateOf(c.L()->GetChild(2)), CS::ccmpst_SameClass);
  EXPECT_EQ(c.L()->GetPVString(1), u"Doc");
  EXPECT_EQ(c.R()->GetPVString(1), u"Other");
  c.R()->Compare_SynchronizeRightClass(c.L());  // the right side takes the left value
  EXPECT_EQ(c.right->GetPVString(1), u"Doc");
  EXPECT_EQ(StateOf(c.R()), CS::ccmpst_SameClass);
}

TEST(ObjectComparison, ReorderedItemsDifferInOrderOnlyWhereOrderMatters) {
  Comparison c;
  c.right->List()->Exchange(0, 2);  // c, b, a: the order matters
  c.right->Bag()->Exchange(0, 1);   // y, x: the order does not matter
  c.Run();
  TS_Stavix* leftList = c.L()->GetChild(2);
  TS_Stavix* rightList = c.R()->GetChild(2);
  // All three names exist on both sides and their values agree, so what is left is the order. The
  // difference is reported on the list, not on its items.
  EXPECT_EQ(StateOf(leftList), CS::ccmpst_DifferentItemsOrder);
  EXPECT_EQ(StateOf(rightList), CS::ccmpst_DifferentItemsOrder);
  for (TS_Object* o : leftList->Items()) EXPECT_EQ(StateOf(static_cast<TS_Stavix*>(o)), CS::ccmpst_SameClass);
  EXPECT_TRUE(leftList->Compare_CanShowDifferenceDetails());
  EXPECT_EQ(StateOf(c.L()->GetChild(3)), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.R()->GetChild(3)), CS::ccmpst_SameClass);
  EXPECT_FALSE(c.L()->GetChild(3)->Compare_CanShowDifferenceDetails());
  // For the document an order difference in the list is a difference in a child, just like a
  // changed item.
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClassChildsDifferent);

  // Taking the order over makes the left list equal to the right one.
  leftList->Compare_SynchronizeRightClass(rightList);
  EXPECT_EQ(c.left->List()->ObjectAt(0)->GetPVString(1), u"c");
  EXPECT_EQ(StateOf(leftList), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_SameClass);
}

TEST(ObjectComparison, OnlyAnUnorderedBagReorderedIsTheSame) {
  Comparison c;
  c.right->Bag()->Exchange(0, 1);
  c.Run();
  // The whole tree is checked and not just the bag, so a false difference passed up to the
  // document would be noticed as well.
  ForEachNode(c.L(), [](TS_Stavix* n) { EXPECT_EQ(StateOf(n), CS::ccmpst_SameClass) << ToUtf8(n->ClassName()); });
  ForEachNode(c.R(), [](TS_Stavix* n) { EXPECT_EQ(StateOf(n), CS::ccmpst_SameClass) << ToUtf8(n->ClassName()); });
}

TEST(ObjectComparison, LocalisedStringsMatchByLanguage) {
  Comparison c;
  // Changing the German text and then swapping the positions means that matching by position would
  // pair German with English and report both as different.
  c.right->Names()->SetString(TResourceLanguage::sstr_german, u"Brunnen");
  c.right->Names()->Exchange(0, 1);  // order of languages carries no meaning
  c.Run();
  TS_Stavix* leftNames = c.L()->GetChild(4);
  TS_Stavix* rightNames = c.R()->GetChild(4);
  ASSERT_EQ(leftNames->Count(), 2);
  ASSERT_EQ(rightNames->Count(), 2);
  auto byLanguage = [](TS_Stavix* names, TResourceLanguage l) {
    // Property 1 of a localised string holds the language, and the value searched for is passed as
    // a byte variant.
    return names->CollectionClassItemByValue(1, Variant::FromByte(uint8_t(l)));
  };
  TS_Stavix* n = byLanguage(leftNames, TResourceLanguage::sstr_german);
  TS_Stavix* m = byLanguage(rightNames, TResourceLanguage::sstr_german);
  // A changed text in the same language is a changed property of a matched pair, not one new item
  // and one missing item. The language therefore acts as the key.
  EXPECT_EQ(StateOf(n), CS::ccmpst_SameClassPropsDifferent);
  EXPECT_EQ(n->Compare_CompareInfo()->FCompareResultClass, m);
  EXPECT_EQ(StateOf(byLanguage(leftNames, TResourceLanguage::sstr_english)), CS::ccmpst_SameClass);
  EXPECT_EQ(StateOf(leftNames), CS::ccmpst_SameClassChildsDifferent);
}

TEST(ObjectComparison, ItemsOfAnotherClassNeverMatch) {
  RegisterTestClasses();
  auto coll = TS_Stavix::CreateRoot<TSClass_StavixCollection>();
  auto other = TS_Stavix::CreateRoot<TSClass_StavixCollection>();
  // Both items have the same name and value, and the second class is even derived from the first,
  // yet the class must be the same for a match.
  TS_Stavix* x = AddItem(coll.get(), TCmpItem::StaticClassInfo(), "x", 1);
  AddItem(other.get(), TCmpKeyedItem::StaticClassInfo(), "x", 1);
  // Starting with true proves that the search sets the flag to false when it finds nothing.
  bool equal = true;
  EXPECT_EQ(x->FindCollectionCompareItem(other.get(), equal), nullptr);
  EXPECT_FALSE(equal);
  TS_Stavix* y = AddItem(other.get(), TCmpItem::StaticClassInfo(), "x", 1);
  EXPECT_EQ(x->FindCollectionCompareItem(other.get(), equal), y);
  EXPECT_TRUE(equal);
  // An item already matched is skipped.
  y->Compare_StavixCompareNeeded();
  EXPECT_EQ(x->FindCollectionCompareItem(other.get(), equal), nullptr);
  // Keyed items match by key and report whether they are equal.
  TS_Stavix* k = AddItem(coll.get(), TCmpKeyedItem::StaticClassInfo(), "k", 1);
  TS_Stavix* k2 = AddItem(other.get(), TCmpKeyedItem::StaticClassInfo(), "k", 2);
  EXPECT_EQ(k->FindCollectionCompareItem(other.get(), equal), k2);
  EXPECT_FALSE(equal);
}

TEST(ObjectComparison, RemoveDuplicateCollectionItemsKeepsTheLastOfEachGroup) {
  RegisterTestClasses();
  auto bag = TS_Stavix::CreateRoot<TCmpBag>();
  TS_Stavix* a1 = AddItem(bag.get(), TCmpItem::StaticClassInfo(), "a", 1);
  AddItem(bag.get(), TCmpItem::StaticClassInfo(), "b", 1);
  AddItem(bag.get(), TCmpItem::StaticClassInfo(), "a", 1);
  TS_Stavix* a3 = AddItem(bag.get(), TCmpItem::StaticClassInfo(), "a", 1);
  // An item is a duplicate while another item of the same class and content is in the collection.
  // Once the others have gone, a3 no longer is one.
  EXPECT_TRUE(a1->IsDuplicateCollectionItem());
  // Of a, b, a, a the items at 0 and 2 are removed, leaving b and the last a. The first pointer,
  // a1, must not be used after this.
  bag->RemoveDuplicateCollectionItems();
  ASSERT_EQ(bag->Count(), 2);
  EXPECT_EQ(bag->ObjectAt(0)->GetPVString(1), u"b");
  EXPECT_EQ(bag->ObjectAt(1), a3);
  EXPECT_FALSE(a3->IsDuplicateCollectionItem());
  // Equal content in another class is no duplicate.
  auto mixed = TS_Stavix::CreateRoot<TSClass_StavixCollection>();
  AddItem(mixed.get(), TCmpItem::StaticClassInfo(), "a", 1);
  AddItem(mixed.get(), TCmpKeyedItem::StaticClassInfo(), "a", 1);
  mixed->RemoveDuplicateCollectionItems();
  EXPECT_EQ(mixed->Count(), 2);
}

TEST(ObjectComparison, SynchronisingWithoutWhatItNeedsDoesNothing) {
  Comparison c;
  AddItem(c.right->Bag(), TCmpItem::StaticClassInfo(), "z", 30);
  c.Run();
  TS_Stavix* placeholder = ByName(c.L()->GetChild(3), "z");
  TS_Stavix* newNode = ByName(c.R()->GetChild(3), "z");
  // The counterpart's parent node without comparison information.
  auto loose = TS_Stavix::CreateRoot<TCmpItem>();
  placeholder->Compare_SynchronizeRightClass(loose.get());
  EXPECT_EQ(c.left->Bag()->Count(), 2);
  placeholder->Compare_SynchronizeRightClass(nullptr);
  // A node in the same state does nothing.
  ByName(c.L()->GetChild(3), "x")->Compare_SynchronizeRightClass(ByName(c.R()->GetChild(3), "x"));
  EXPECT_EQ(c.left->Bag()->Count(), 2);
  EXPECT_EQ(StateOf(newNode), CS::ccmpst_NewClass);
  // Clearing frees the information of the whole subtree.
  c.L()->Compare_StavixCompareClear();
  ForEachNode(c.L(), [](TS_Stavix* n) { EXPECT_FALSE(n->Compare_HasCompareInfo()); });
  // After clearing, the nodes still exist and can be walked, but their state reads as unknown.
  EXPECT_EQ(StateOf(c.L()), CS::ccmpst_Unknown);
}

TEST(ObjectComparison, ResultRootIsTheRegisteredClass) {
  RegisterTestClasses();
  // The number is looked up in the registry and the addresses are compared, as a class has one
  // info object. RegisterTestClasses does not register this class itself; it uses 62001 to 62005.
  EXPECT_EQ(GetStavixClass(1169), &TSClass_StavixCompareResult::StaticClassInfo());
}

}  // namespace
}  // namespace stavix
