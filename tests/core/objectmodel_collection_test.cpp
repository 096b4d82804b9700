// Collection operations of persistent objects and the general collections.
#include "core/TS_Collections.h"
#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

// The collection owns the new item and the returned pointer is only borrowed. The cast is valid
// because exactly this class was asked for.
TTestItem* AddItem(TS_Stavix& coll, const String& name, int32_t id = 0) {
  auto* it = static_cast<TTestItem*>(coll.AddClassToCollection(TTestItem::StaticClassInfo()));
  it->SetPVString(1, name);
  it->SetPVInt32(2, id);
  return it;
}

// Ids start at 1 and follow the order of the names, so before any change an item's id is its index
// plus 1. Lookups by value rely on this.
StavixPtr<TTestItems> MakeItems(const std::vector<const char16_t*>& names) {
  auto coll = TS_Stavix::CreateRoot<TTestItems>();
  int32_t id = 1;
  for (const char16_t* n : names) AddItem(*coll, n, id++);
  return coll;
}

// The name is made from the id, so equal ids give equal names. This lets Names show which ids are
// left, and makes two items with the same id equal in content.
StavixPtr<TTestItems> MakeIds(const std::vector<int32_t>& ids) {
  auto coll = TS_Stavix::CreateRoot<TTestItems>();
  for (int32_t id : ids) AddItem(*coll, u"n" + IntToStr(id), id);
  return coll;
}

String Names(const TS_Stavix& coll) {
  String r;
  for (TS_Object* o : coll) {
    // The separator goes before every item but the first, even if a name is empty: two items named
    // "" and " (1)" give ", (1)". At(0) is read only inside the loop, so an empty collection gives
    // an empty string.
    if (o != coll.At(0)) r += u",";
    r += static_cast<TS_Stavix*>(o)->GetUserClassName();
  }
  return r;
}

// Reads the numbers in list order, so a result of 1, 2, 3 shows both that the numbering has no
// gaps and that it follows the positions.
std::vector<int32_t> SortIds(const TS_Stavix& coll) {
  std::vector<int32_t> r;
  for (TS_Object* o : coll) r.push_back(static_cast<TS_Stavix*>(o)->SortID);
  return r;
}

TEST(ObjectModelCollection, AddAndInsertNumberTheItems) {
  EnsureTestClasses();
  auto coll = MakeItems({u"a", u"b", u"c"});
  EXPECT_EQ(SortIds(*coll), (std::vector<int32_t>{1, 2, 3}));
  TS_Stavix* n = coll->InsertClassToCollection(0, TTestItem::StaticClassInfo());
  n->SetPVString(1, u"new");
  EXPECT_EQ(Names(*coll), u"new,a,b,c");
  // The inserted item takes number 1 and the three behind it move up, instead of the new one
  // getting the next free number.
  EXPECT_EQ(SortIds(*coll), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(n->FIdent, 0);
  EXPECT_EQ(n->ParentStavix, coll.get());

  // Index 3 is looked up before the insertion and is "c". The copy lands at index 2, between "a"
  // and "b", and keeps the id 3 of its source.
  TS_Stavix* copy = coll->InsertClassCopyToCollection(2, *coll->ObjectAt(3));
  EXPECT_EQ(Names(*coll), u"new,a,c,b,c");
  EXPECT_EQ(SortIds(*coll), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(copy->ParentStavix, coll.get());
  EXPECT_EQ(copy->GetPVInt32(2), 3);

  TS_Stavix* added = coll->AddClassCopyToCollection(*coll->ObjectAt(0));
  EXPECT_EQ(added->SortID, 6);
  EXPECT_EQ(added->GetPVString(1), u"new");
  EXPECT_EQ(coll->CollectionClassType(), &TTestItem::StaticClassInfo());
  EXPECT_TRUE(coll->CollectionOrderImportant());
  EXPECT_EQ(coll->CollectionPropertyClass(), 0);
}

TEST(ObjectModelCollection, RemoveAndFreeRenumber) {
  EnsureTestClasses();
  auto coll = MakeItems({u"a", u"b", u"c", u"d"});
  coll->ObjectAt(1)->RemoveFromCollection();
  EXPECT_EQ(Names(*coll), u"a,c,d");
  EXPECT_EQ(SortIds(*coll), (std::vector<int32_t>{1, 2, 3}));
  // Takes the item itself, not its index. The remaining two are numbered from 1 again.
  coll->FreeCollectionItem(coll->At(0));
  EXPECT_EQ(Names(*coll), u"c,d");
  EXPECT_EQ(SortIds(*coll), (std::vector<int32_t>{1, 2}));

  // Without parent: nothing happens.
  auto lone = TS_Stavix::CreateRoot<TTestItem>();
  lone->SetPVString(1, u"lone");
  lone->RemoveFromCollection();
  EXPECT_EQ(lone->GetPVString(1), u"lone");

  auto byValue = MakeIds({1, 2, 1, 3});
  // Every item with the value goes, not just the first: ids 1, 2, 1, 3 leave 2 and 3.
  byValue->RemoveCollectionClassItemByValue(2, Variant::FromInt32(1));
  EXPECT_EQ(Names(*byValue), u"n2,n3");
  EXPECT_EQ(SortIds(*byValue), (std::vector<int32_t>{1, 2}));
  // The two items with id 1 have different SortIDs, 1 and 2, and still count as duplicates, so the
  // position number takes no part in the comparison.
  auto twice = MakeIds({1, 1, 2});
  twice->RemoveDuplicateCollectionItems();
  EXPECT_EQ(Names(*twice), u"n1,n2");
  EXPECT_EQ(SortIds(*twice), (std::vector<int32_t>{1, 2}));
}

// A name that contains the search text wins outright; otherwise the smallest edit distance divided
// by the name's length decides. The division can turn a result round, so changing it or the order
// of the two steps changes which item is found.
TEST(ObjectModelCollection, BestMatch) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    std::vector<const char16_t*> names;
    const char16_t* search;
    bool ignoreCase;
    int expected;  // index, -1 for none
  };
  // In the second case "bore" needs 4 edits for "Well" and 5 for "Borehole", but 4/4 is 1 and 5/8
  // is 0.625, so the longer name wins. The same happens with "abcXabcXabcX", where 9/12 beats 4/4.
  // An empty name has no length to divide by; it loses even to "zzzz" with its ratio of 4/1 edits
  // per searched letter, yet is returned when there is no other.
  const std::vector<Case> cases = {
      {"containment ignoring case", {u"Well", u"Borehole"}, u"bore", true, 1},
      {"containment with case fails, distance decides", {u"Well", u"Borehole"}, u"bore", false, 1},
      {"smallest distance", {u"abce", u"abcd"}, u"xbcd", false, 1},
      {"distance per name length", {u"zzzz", u"abcXabcXabcX"}, u"abcd", false, 1},
      {"equal distances keep the earlier", {u"abcx", u"abcy"}, u"abcz", false, 0},
      {"upper-cased when ignoring case", {u"WELL", u"borehole"}, u"BoRe", true, 1},
      {"upper-cased beyond Latin-1", {u"Xep", u"\u010CEPOV\u00C1"}, u"\u010Dep", true, 1},
      {"Greek upper-cased", {u"\u03C4\u03B1", u"\u0393\u0391\u0399\u0391"}, u"\u03B3\u03B1", true, 1},
      {"empty name ranks last", {u"", u"zzzz"}, u"a", false, 1},
      {"only an empty name", {u""}, u"a", false, 0},
      {"empty collection", {}, u"a", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto coll = TS_Stavix::CreateRoot<TTestItems>();
    for (const char16_t* n : c.names) AddItem(*coll, n);
    TS_Stavix* best = coll->CollectionClassItemBestMatch(c.search, c.ignoreCase);
    // An empty collection has no best item and gives null. Otherwise some item is returned,
    // however poor the match, and it is the collection's own object.
    if (c.expected < 0)
      EXPECT_EQ(best, nullptr);
    else
      EXPECT_EQ(best, coll->ObjectAt(c.expected));
  }
}

TEST(ObjectModelCollection, UniqueNames) {
  EnsureTestClasses();
  struct Case {
    std::vector<const char16_t*> names;
    const char16_t* expected;
  };
  // The first holder keeps its name, and later ones get the lowest free number after their own
  // spelling. Case is ignored: in the first row "a" becomes "a (1)", which also blocks "A (1)", so
  // the third item becomes "A (2)".
  for (const auto& c : std::vector<Case>{{{u"A", u"a", u"A"}, u"A,a (1),A (2)"},
                                         {{u"A", u"A (1)", u"A"}, u"A,A (1),A (2)"},
                                         {{u"x", u"y"}, u"x,y"},
                                         {{u"", u""}, u", (1)"}}) {
    SCOPED_TRACE(ToUtf8(c.expected));
    auto coll = MakeItems(c.names);
    coll->NeedUniqueCollectionItemNames();
    EXPECT_EQ(Names(*coll), c.expected);
  }
  // An item class that ignores the setter keeps its name (and the loop ends).
  auto coll = TS_Stavix::CreateRoot<TS_Stavix>();
  for (int i = 0; i < 2; ++i) {
    auto* b = coll->AddClassToCollection(TTestItemB::StaticClassInfo());
    b->SetPVString(1, u"same");
  }
  coll->NeedUniqueCollectionItemNames();
  EXPECT_EQ(coll->ObjectAt(1)->GetUserClassName(), u"same");
}

TEST(ObjectModelCollection, FreeIds) {
  EnsureTestClasses();
  struct Case {
    std::vector<int32_t> ids;
    int32_t unique, next;
  };
  // The first number is the lowest positive id not in use, the second is the highest id plus 1.
  // Ids 1, 2, 7 give 3 and 8; ids 2, 3 give 1 and 4. Order and repeats do not matter, and an empty
  // collection gives 1 for both.
  for (const auto& c : std::vector<Case>{{{1, 2, 7}, 3, 8}, {{1, 2, 4}, 3, 5}, {{2, 3}, 1, 4},
                                         {{}, 1, 1}, {{3, 1, 2, 2}, 4, 4}}) {
    auto coll = MakeIds(c.ids);
    SCOPED_TRACE(coll->Count());
    // Both calls only report an id. Neither assigns it, or the last row would give 5 instead of 4
    // for the second call.
    EXPECT_EQ(coll->NeedUniqueCollectionItemID(2), c.unique);
    EXPECT_EQ(coll->NeedNextFreeCollectionItemID(2), c.next);
  }
}

TEST(ObjectModelCollection, CheckIds) {
  EnsureTestClasses();
  auto coll = MakeIds({1, 2});
  struct Case {
    const char16_t* text;
    bool ok;
  };
  // Blanks around a part are dropped and empty parts are skipped, so an empty text or ",," names
  // no id that could be missing and passes. One unknown id is enough to fail, as with 3 here.
  for (const auto& c : std::vector<Case>{{u"1, ,2", true},
                                         {u"1,2", true},
                                         {u"", true},
                                         {u" 2 , ", true},
                                         {u",,", true},
                                         {u"1,3", false},
                                         {u"x", false},
                                         {u"1.5", false}}) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(coll->CheckCollectionItemIDs(2, c.text), c.ok);
  }
  // A part that is no number counts as -1.
  AddItem(*coll, u"minus", -1);
  // The same text failed in the table above only because no item had the id -1.
  EXPECT_TRUE(coll->CheckCollectionItemIDs(2, u"x"));
}

TEST(ObjectModelCollection, Lookups) {
  EnsureTestClasses();
  auto coll = MakeItems({u"Alpha", u"beta", u"ALPHA"});
  // This class has no property 2, so the searches by that property have to pass over an item
  // without it, as the one for the value 9 does when it runs to the end.
  coll->AddClassToCollection(TTestItemB::StaticClassInfo())->SetPVString(1, u"B");
  EXPECT_EQ(coll->CollectionItemIndexByName(u"alpha", true), 0);
  EXPECT_EQ(coll->CollectionItemIndexByName(u"ALPHA", false), 2);
  EXPECT_EQ(coll->CollectionItemIndexByName(u"gamma", true), -1);
  EXPECT_EQ(coll->CollectionItemCountByName(u"alpha", true), 2);
  EXPECT_EQ(coll->CollectionItemCountByName(u"alpha", false), 0);
  EXPECT_EQ(coll->CollectionClassItemByName(u"BETA", true), coll->ObjectAt(1));
  EXPECT_EQ(coll->CollectionClassItemIndexByValue(2, Variant::FromInt32(3)), 2);
  EXPECT_EQ(coll->CollectionClassItemIndexByValue(2, Variant::FromInt32(9)), -1);
  EXPECT_EQ(coll->CollectionClassItemUserClassnameByValue(2, Variant::FromInt32(2)), u"beta");
  EXPECT_EQ(coll->CollectionClassItemUserClassnameByValue(2, Variant::FromInt32(9)), u"");
  using T = TS_Stavix::TStringSearchType;
  EXPECT_EQ(coll->CollectionClassItemIndexByStringValue(1, u"alpha", T::stst_IgnoreCase), 0);
  EXPECT_EQ(coll->CollectionClassItemIndexByStringValue(1, u"alpha", T::stst_CaseSensitive), -1);
  EXPECT_EQ(coll->CollectionClassItemByClassType(TTestItemB::StaticClassInfo()), coll->ObjectAt(3));
  EXPECT_EQ(coll->CollectionClassItemByClassGUID(kIdItemB), coll->ObjectAt(3));
  EXPECT_EQ(coll->CollectionClassItemByClassGUID(543), nullptr);
  // Derived classes count too: all four items descend from TS_Stavix, but TTestItemB does not
  // descend from TTestItem, which leaves three.
  EXPECT_EQ(coll->CountChildClasses(TS_Stavix::StaticClassInfo()), 4);
  EXPECT_EQ(coll->CountChildClasses(TTestItem::StaticClassInfo()), 3);
  EXPECT_EQ(coll->CollectionItemName(1), u"beta");
  // An index outside the collection gives an empty name here and a null class below, instead of an
  // exception.
  EXPECT_EQ(coll->CollectionItemName(9), u"");
  EXPECT_EQ(coll->CollectionItemClass(-1), nullptr);
  EXPECT_EQ(coll->ObjectAt(1)->CollectionIndex(), 1);
  EXPECT_EQ(coll->ObjectAt(1)->NextElement(), coll->At(2));
  EXPECT_EQ(coll->ObjectAt(3)->NextElement(), nullptr);
  EXPECT_TRUE(coll->ObjectAt(3)->IsLastCollectionItem());

  // The list starts with a wrong entry to show that the call clears it first. The pointers it then
  // holds are the collection's own items.
  std::vector<TS_Stavix*> found = {coll.get()};
  coll->CollectionGetCollectionByValue(1, Variant::FromString(u"beta"), found);
  EXPECT_EQ(found, std::vector<TS_Stavix*>{coll->ObjectAt(1)});
  auto copies = TS_Stavix::CreateRoot<TTestItems>();
  AddItem(*copies, u"old");
  // With a collection as the target the old content goes as well, but the matches are copied, and
  // the copies have the target as their parent.
  coll->CollectionGetCollectionByValue(1, Variant::FromString(u"beta"), *copies);
  EXPECT_EQ(Names(*copies), u"beta");
  EXPECT_NE(copies->At(0), coll->At(1));
  EXPECT_EQ(copies->ObjectAt(0)->ParentStavix, copies.get());

  String dup;
  // The item asks about the others and not about itself: "Alpha" finds "ALPHA" when case is
  // ignored, and the text handed back is the other item's.
  EXPECT_TRUE(coll->ObjectAt(0)->CollectionItemNameDuplicate(1, dup, true));
  EXPECT_EQ(dup, u"ALPHA");
  EXPECT_FALSE(coll->ObjectAt(0)->CollectionItemNameDuplicate(1, false));
  EXPECT_TRUE(coll->CollectionItemsHasDuplicateName(1, dup, true));
  EXPECT_EQ(dup, u"ALPHA");
  EXPECT_FALSE(coll->CollectionItemsHasDuplicateName(1, dup, false));
  // The report ignores case as well, since only "Alpha" and "ALPHA" clash. It has one line for the
  // pair, not one for each of the two.
  EXPECT_EQ(coll->CheckUniqueStringProperty(1), u"ALPHA: ALPHA\r\n");
  auto lone = TS_Stavix::CreateRoot<TTestItem>();
  EXPECT_FALSE(lone->CollectionItemNameDuplicate(1, true));
  EXPECT_EQ(lone->CollectionIndex(), -1);
}

TEST(ObjectModelCollection, CopiesAndMoves) {
  EnsureTestClasses();
  // Taken before the inner block and compared after it, when all collections are gone. An item
  // that was leaked or freed twice would shift the count.
  const int before = TTestItem::Instances;
  {
    auto a = MakeIds({1, 2});
    auto b = MakeIds({2, 3, 3, 4});
    // Each candidate is checked against the target as it grows: 2 is already there, the first 3 is
    // added, the second 3 then meets it and is left out, and 4 is added.
    a->AddCollectionClassItemsNoDuplicateByProperty(*b, 2);
    EXPECT_EQ(Names(*a), u"n1,n2,n3,n4");
    EXPECT_EQ(a->ObjectAt(2)->ParentStavix, a.get());

    auto c = TS_Stavix::CreateRoot<TTestItems>();
    c->AddCollectionClassItems(*b);
    EXPECT_EQ(Names(*c), u"n2,n3,n3,n4");
    EXPECT_NE(c->At(0), b->At(0));

    // Copies appended to a collection are numbered by their new position.
    auto d = MakeIds({9});
    d->AddCollectionClassItems(*b);
    EXPECT_EQ(SortIds(*d), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    auto e = MakeIds({9});
    e->AddCollectionClassItemsNoDuplicateByProperty(*b, 2);
    EXPECT_EQ(SortIds(*e), (std::vector<int32_t>{1, 2, 3, 4}));
    auto matches = MakeIds({7});
    b->CollectionGetCollectionByValue(2, Variant::FromInt32(3), *matches);
    EXPECT_EQ(Names(*matches), u"n3,n3");
    EXPECT_EQ(SortIds(*matches), (std::vector<int32_t>{1, 2}));

    // A snapshot of references: emptied without freeing before it goes.
    auto snap = TS_Stavix::CreateRoot<TTestItems>();
    snap->InsertCollectionClassItems(*b);
    EXPECT_EQ(snap->At(0), b->At(0));
    // The items are shared, not copied, and the parent stays the collection that owns them.
    EXPECT_EQ(b->ObjectAt(0)->ParentStavix, b.get());
    // Without this both collections would free the same items at the end of the block.
    snap->DeleteAll();

    auto moved = TS_Stavix::CreateRoot<TTestItems>();
    AddItem(*moved, u"freed");
    // The target's old item is freed, and the items change owner without being copied, so the
    // source ends up empty and the parents point to the target.
    moved->MoveCollectionItems(*b);
    EXPECT_EQ(Names(*moved), u"n2,n3,n3,n4");
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(moved->ObjectAt(0)->ParentStavix, moved.get());

    moved->MoveCollectionItemFrom(*a, 0);
    EXPECT_EQ(Names(*a), u"n2,n3,n4");
    EXPECT_EQ(moved->ObjectAt(4)->ParentStavix, moved.get());
    moved->MoveCollectionItemFrom(*a, b.get());  // not in the source: nothing
    EXPECT_EQ(a->Count(), 3);

    // The copy gets the parent of its source but is not in that parent's list, so the local
    // pointer has to free it. It is declared after the collection and so goes first.
    auto copy = a->ObjectAt(0)->CreateCopy();
    EXPECT_EQ(copy->ParentStavix, a.get());
    EXPECT_EQ(a->IndexOf(copy.get()), -1);
    EXPECT_TRUE(copy->Compare_ClassIdenticalWith(a->ObjectAt(0)));
  }
  EXPECT_EQ(TTestItem::Instances, before);
}

TEST(ObjectModelCollection, ItemOptionsAndDescriptions) {
  EnsureTestClasses();
  auto coll = MakeItems({u"a", u"b"});
  TS_Stavix* a = coll->ObjectAt(0);
  // The options are bits of this property, so the id 1 from MakeItems has to be cleared first. Bit
  // 3 then gives 8.
  a->SetPVInt32(2, 0);
  a->SetItemOption(2, 3, true);
  EXPECT_EQ(a->GetPVInt32(2), 8);
  EXPECT_TRUE(a->GetItemOption(2, 3));
  EXPECT_FALSE(a->GetItemOption(2, 2));
  a->SetItemOption(2, 31, true);
  EXPECT_TRUE(a->GetItemOption(2, 31));
  a->SetItemOption(2, 3, false);
  // Bit 31 is the sign bit. The property now reads as -2147483648, which the id list below shows,
  // and the cast compares the plain bits.
  EXPECT_EQ(uint32_t(a->GetPVInt32(2)), 0x80000000u);
  EXPECT_EQ(a->UserClassNameWithDesc(1), u"a [a]");
  EXPECT_EQ(coll->ObjectAt(1)->UserClassNameWithDesc(2), u"b [2]");
  std::vector<String> ids;
  coll->GetCollectionItemIDList(2, ids);
  EXPECT_EQ(ids, (std::vector<String>{u"a [-2147483648]", u"b [2]"}));
  std::vector<std::pair<String, TS_Stavix*>> names;
  // Only items with bit 31 set in property 2 are listed; "b" holds 2, which is bit 1, and drops
  // out. Property 1 supplies the text in brackets.
  coll->GetCollectionItemNamesAndObjects(names, 1, 31, 2);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].first, u"a [a]");
}

// ---------------------------------------------------------------- general collections

struct Counted {
  explicit Counted(int k) : key(k) { ++live; }
  ~Counted() { --live; }
  int key;
  static int live;
};
int Counted::live = 0;

class SortedCounted : public TStavixSortedObjectCollection<Counted, int> {
 public:
  explicit SortedCounted(bool duplicates) : TStavixSortedObjectCollection(duplicates) {}
  // The order and the search rest on this key, so it must not change while the object is in a
  // collection.
  int KeyOf(const Counted* c) const override { return c->key; }
};

TEST(GeneralCollections, SortedWithoutDuplicatesFreesTheSecond) {
  Counted::live = 0;
  {
    SortedCounted s(false);
    auto* first = new Counted(5);
    s.Insert(new Counted(9));
    s.Insert(first);
    s.Insert(new Counted(1));
    // Insert takes ownership even when it rejects the object, so the caller must not use or free
    // it afterwards.
    s.Insert(new Counted(5));  // taken key: freed at once
    EXPECT_EQ(Counted::live, 3);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.At(1), first);
    EXPECT_EQ(s.IndexOf(first), 1);
    int index;
    EXPECT_TRUE(s.Search(9, index));
    EXPECT_EQ(index, 2);
    // A missing key still sets the index, to the place where it would go: 6 belongs between 5 at
    // index 1 and 9 at index 2.
    EXPECT_FALSE(s.Search(6, index));
    EXPECT_EQ(index, 2);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(GeneralCollections, SortedWithDuplicatesInsertsBeforeEqualKeys) {
  Counted::live = 0;
  {
    SortedCounted s(true);
    auto* a = new Counted(2);
    auto* b = new Counted(2);
    auto* c = new Counted(2);
    s.Insert(new Counted(3));
    s.Insert(a);
    s.Insert(new Counted(1));
    s.Insert(b);
    s.Insert(c);
    ASSERT_EQ(s.Count(), 5);
    // A new object goes in front of those with the same key, so the order is now 1, c, b, a, 3.
    EXPECT_EQ(s.At(1), c);
    EXPECT_EQ(s.At(2), b);
    EXPECT_EQ(s.At(3), a);
    // The key alone leads to index 1. The equal keys have to be walked and compared by address to
    // find this object at index 3, and the stranger below matches none.
    EXPECT_EQ(s.IndexOf(a), 3);
    int index;
    EXPECT_TRUE(s.Search(2, index));
    EXPECT_EQ(index, 1);  // the lower bound
    Counted stranger(2);
    EXPECT_EQ(s.IndexOf(&stranger), -1);
    s.Truncate(0);
    EXPECT_EQ(s.Count(), 0);
    // The five items are freed; the one left is the local object, which was never inserted.
    EXPECT_EQ(Counted::live, 1);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(GeneralCollections, ObjectCollectionOperations) {
  Counted::live = 0;
  {
    TStavixObjectCollection<Counted> c;
    for (int i = 0; i < 5; ++i) c.Insert(new Counted(i));
    c.Truncate(3);
    EXPECT_EQ(Counted::live, 3);
    // The item is taken out and put back at index 2, so keys 0, 1, 2 become 1, 2, 0.
    c.Move(0, 2);
    EXPECT_EQ(c.At(2)->key, 0);
    // a destination beyond the last raises and the list keeps every item
    EXPECT_THROW(c.Move(0, 3), std::out_of_range);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.At(0)->key, 1);
    c.Exchange(0, 2);
    EXPECT_EQ(c.At(0)->key, 0);
    // Takes the item out without freeing it, so the live count stays at 3 and the test has to
    // delete it.
    Counted* kept = c.AtDelete(1);
    EXPECT_EQ(Counted::live, 3);
    delete kept;
    c.FreeItem(kept);  // absent: nothing
    EXPECT_EQ(c.Count(), 2);
    c.Truncate(5);
    EXPECT_EQ(c.Count(), 2);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(GeneralCollections, IntegerAndRealLists) {
  TStavixIntegerCollection ints(false);
  EXPECT_TRUE(ints.Add(4));
  EXPECT_FALSE(ints.Add(4));
  ints.Add(1);
  ints.Add(2);
  EXPECT_EQ(ints.GetAsString(u';'), u"4;1;2");
  // The values 1, 2 and 4 are in use, so 3 is the first gap. The call sorts the list, which until
  // now kept the order of insertion.
  EXPECT_EQ(ints.GetFirstFreeValue(), 3);
  EXPECT_EQ(ints.GetAsString(u','), u"1,2,4");  // sorted in place
  EXPECT_EQ(ints.GetNextFreeValue(), 5);

  struct Case {
    std::vector<double> values;
    double percent, expected;
  };
  // The expected values fit the rank count * percent / 100 over the sorted values. A whole rank
  // averages that value and the next: 4 values at 25 give rank 1, so (1 + 2) / 2 = 1.5. Other
  // ranks are rounded, halves to even: 5 values give 2.5, so the 2nd; 7 give 3.5, so the 4th; a
  // single value gives 0.5, rank 0 and the result 0. Percentages of 0, 100 or outside that range
  // give 0 too.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, 0, 0},   {{1, 2, 3, 4}, 100, 0}, {{4, 3, 2, 1}, 50, 2.5}, {{1, 2, 3}, 50, 2},
      {{1, 2, 3, 4}, 25, 1.5}, {{1, 2, 3, 4}, -1, 0},  {{1, 2, 3, 4}, 101, 0},  {{}, 50, 0},
      {{1, 2, 3, 4, 5}, 50, 2}, {{10}, 50, 0}, {{1, 2, 3, 4, 5, 6, 7}, 50, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    TStavixRealCollection r;
    for (double v : c.values) r.Add(v);
    EXPECT_DOUBLE_EQ(r.Percentile(c.percent), c.expected);
  }
  TStavixRealCollection m;
  for (double v : {5.0, 1.0, 3.0}) m.Add(v);
  EXPECT_EQ(m.Median(), 3);
  // Median sorts the stored values themselves. With 7 added the count is even and the two middle
  // values are averaged, (3 + 5) / 2 = 4.
  EXPECT_EQ(m.Values(), (std::vector<double>{1, 3, 5}));
  m.Add(7);
  EXPECT_EQ(m.Median(), 4);
  TStavixRealCollection empty;
  EXPECT_EQ(empty.Median(), 0);
  TStavixRealCollection unique(false);
  EXPECT_TRUE(unique.Add(0.5));
  EXPECT_FALSE(unique.Add(0.5));
}

}  // namespace
}  // namespace stavix::testing
