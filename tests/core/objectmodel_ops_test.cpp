// Assignment, structural comparison, sorting, search and re-ordering of items.
#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

// Builds small collections and object trees from the fixture classes and checks what assignment,
// comparison, sorting, searching and re-ordering do to them. AddItem fills a collection, Names and
// SortIds turn its order and sort values into something comparable, and the tests run an operation
// in between. Tests that create objects call EnsureTestClasses first, because the classes are
// registered there. TTestItem::Instances counts live items, which lets a test tell an unlinked
// item from a freed one.
TTestItem* AddItem(TS_Stavix& coll, const String& name, int32_t id = 0, int16_t small = 0) {
  auto* it = static_cast<TTestItem*>(coll.AddClassToCollection(TTestItem::StaticClassInfo()));
  it->SetPVString(1, name);
  it->SetPVInt32(2, id);
  it->SetPVInt16(3, small);
  return it;
}

// Joins the user class names in list order; a TTestItem returns its property 1, so the result
// shows the order of the names given to AddItem. The cast holds only while the collection contains
// objects and no plain properties.
String Names(const TS_Stavix& coll) {
  String r;
  for (TS_Object* o : coll) {
    if (!r.empty()) r += u",";
    r += static_cast<TS_Stavix*>(o)->GetUserClassName();
  }
  return r;
}

std::vector<int32_t> SortIds(const TS_Stavix& coll) {
  std::vector<int32_t> r;
  for (TS_Object* o : coll) r.push_back(static_cast<TS_Stavix*>(o)->SortID);
  return r;
}

TEST(ObjectModelAssign, CopiesAllItemsIncludingUndeclaredOnes) {
  EnsureTestClasses();
  auto src = TS_Stavix::CreateRoot<TTestItem>();
  src->SetPVString(1, u"S");
  auto extra = std::make_unique<TS_PropertyString>();
  extra->Value = u"extra";
  // SetObject takes over the released pointer. The item class declares idents 1 to 3, so 40 and 41
  // reach the copy only if the whole item list is copied and not just the declared properties.
  src->SetObject(40, extra.release());
  auto child = TS_Stavix::Create<TTestWord4>();
  child->SetPVWord16(4, 7);
  child->SortID = 12;
  src->SetObject(41, child.release());

  auto dst = TS_Stavix::CreateRoot<TTestItem>();
  dst->SetPVString(1, u"D");
  dst->AssignClass(src.get());
  // A saved record holds ident, class id, item count and items but no SortID, which is why the
  // SortID is compared separately below.
  EXPECT_EQ(Hex(Save(*dst)), Hex(Save(*src)));
  EXPECT_EQ(dst->GetPVString(40), u"extra");
  auto* c = dst->GetChild<TTestWord4>(41);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, src->GetChild(41));
  EXPECT_EQ(c->ParentStavix, dst.get());
  EXPECT_EQ(c->SortID, 12);
  EXPECT_EQ(c->GetPVWord16(4), 7);
  EXPECT_TRUE(dst->Compare_ClassIdenticalWith(src.get()));
  // The copy is independent of the source.
  src->GetChild(41)->SetPVWord16(4, 8);
  EXPECT_EQ(c->GetPVWord16(4), 7);

  Bytes before = Save(*dst);
  // A null source leaves the destination as it was instead of clearing it, unlike
  // CheckAssignRuntimeClass below, where null frees the destination.
  dst->AssignClass(nullptr);
  EXPECT_EQ(Hex(Save(*dst)), Hex(before));
}

TEST(ObjectModelAssign, CheckAssignRuntimeClassCopiesAssignsOrFrees) {
  EnsureTestClasses();
  auto owner = TS_Stavix::CreateRoot<TTestParent>();
  auto src = TS_Stavix::CreateRoot<TTestItem>();
  src->SetPVString(1, u"first");
  StavixPtr<TS_Stavix> field;
  // No destination yet: it becomes a copy owned by this object.
  owner->CheckAssignRuntimeClass(src.get(), field);
  ASSERT_NE(field, nullptr);
  EXPECT_NE(field.get(), src.get());
  EXPECT_EQ(&field->ClassInfo(), &TTestItem::StaticClassInfo());
  EXPECT_EQ(field->ParentStavix, owner.get());
  EXPECT_EQ(field->GetPVString(1), u"first");
  // A destination in place takes the source's items and stays the same object.
  TS_Stavix* kept = field.get();
  src->SetPVString(1, u"second");
  owner->CheckAssignRuntimeClass(src.get(), field);
  EXPECT_EQ(field.get(), kept);
  EXPECT_EQ(field->GetPVString(1), u"second");
  // No source: the destination is freed.
  const int before = TTestItem::Instances;
  // The count is taken just before this call, so a drop of exactly one means the field's object
  // was destroyed and not merely unlinked.
  owner->CheckAssignRuntimeClass(nullptr, field);
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(TTestItem::Instances, before - 1);
}

TEST(ObjectModelAssign, AssignPropertiesByPosition) {
  EnsureTestClasses();
  auto a = TS_Stavix::CreateRoot<TTestParent>();
  auto b = TS_Stavix::CreateRoot<TTestParent>();
  a->SetPVString(1, u"A");
  a->GetChild(5)->SetPVWord16(4, 1);
  // Both objects are fresh and of the same class, so their items stand in the same order, which
  // pairing by position needs. The child's content is copied into b's own child; the two parents
  // never share one.
  b->AssignProperties(a.get());
  EXPECT_EQ(b->GetPVString(1), u"A");
  EXPECT_EQ(b->GetChild(5)->GetPVWord16(4), 1);
  EXPECT_NE(b->GetChild(5), a->GetChild(5));
}

TEST(ObjectModelCompare, IdenticalWith) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    std::function<void(TS_Stavix& a, TS_Stavix& b)> change;
    bool identical;
  };
  const std::vector<Case> cases = {
      {"same content", [](TS_Stavix&, TS_Stavix&) {}, true},
      {"different value", [](TS_Stavix&, TS_Stavix& b) { b.SetPVString(1, u"other"); }, false},
      {"different child value", [](TS_Stavix&, TS_Stavix& b) { b.GetChild(5)->SetPVWord16(4, 1); }, false},
      {"extra item in the second",
       [](TS_Stavix&, TS_Stavix& b) { b.SetObject(30, new TS_PropertyByte()); }, false},
      {"extra item in the first",
       [](TS_Stavix& a, TS_Stavix&) { a.SetObject(30, new TS_PropertyByte()); }, false},
      {"child of another class with the same items",
       [](TS_Stavix& a, TS_Stavix& b) {
         // Child 6 gets a different generic class on each side while the items still match, so the
         // result can only come from the class.
         a.ResetStavixClass(GenericClassInfo(u"TTestGenericA", 60020), 6);
         b.ResetStavixClass(GenericClassInfo(u"TTestGenericB", 60021), 6);
       },
       false},
      {"numbers of different property classes with equal values",
       [](TS_Stavix& a, TS_Stavix& b) {
         // A byte 3 and an Int32 3 count as identical although they are written with different
         // tags and lengths. An identical result therefore does not promise equal saved bytes.
         auto x = std::make_unique<TS_PropertyByte>();
         x->Value = 3;
         a.SetObject(30, x.release());
         auto y = std::make_unique<TS_PropertyInt32>();
         y->Value = 3;
         b.SetObject(30, y.release());
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = TS_Stavix::CreateRoot<TTestParent>();
    auto b = TS_Stavix::CreateRoot<TTestParent>();
    a->SetPVString(1, u"x");
    b->SetPVString(1, u"x");
    c.change(*a, *b);
    // The comparison is run in both directions because a walk over just one object's items would
    // miss an extra item held by the other.
    EXPECT_EQ(a->Compare_ClassIdenticalWith(b.get()), c.identical);
    EXPECT_EQ(b->Compare_ClassIdenticalWith(a.get()), c.identical);
  }
  auto a = TS_Stavix::CreateRoot<TTestParent>();
  EXPECT_FALSE(a->Compare_ClassIdenticalWith(nullptr));
}

TEST(ObjectModelCompare, PropertiesDifferent) {
  EnsureTestClasses();
  auto a = TS_Stavix::CreateRoot<TTestItem>();
  auto b = TS_Stavix::CreateRoot<TTestItem>();
  std::vector<String> props;
  EXPECT_FALSE(a->Compare_ClassPropertiesDifferent(b.get(), props));
  EXPECT_TRUE(props.empty());

  a->SetPVString(1, u"x");
  b->SetPVInt32(2, 5);
  auto extra = std::make_unique<TS_PropertyByte>();
  b->SetObject(40, extra.release());
  EXPECT_TRUE(a->Compare_ClassPropertiesDifferent(b.get(), props));
  // The list reads as one pass over each object's items: 1 and 2 seen from a, then 1, 2 and 40
  // seen from b. Ident 40 exists only in b and so appears once; repeated idents are kept.
  EXPECT_EQ(props, (std::vector<String>{u"1", u"2", u"1", u"2", u"40"}));

  // Lines already in the list count.
  std::vector<String> given = {u"given"};
  auto c = TS_Stavix::CreateRoot<TTestItem>();
  auto d = TS_Stavix::CreateRoot<TTestItem>();
  // The result tells whether the list holds lines, not whether this pair differs. A caller asking
  // about one pair has to pass an empty list.
  EXPECT_TRUE(c->Compare_ClassPropertiesDifferent(d.get(), given));
  EXPECT_EQ(given.size(), 1u);
}

// ---------------------------------------------------------------- sorting

StavixPtr<TTestItems> ItemsWithSortIds(std::initializer_list<std::pair<const char16_t*, int32_t>> items) {
  auto coll = TS_Stavix::CreateRoot<TTestItems>();
  // Adding an item already gives it a SortID from its place, as the untouched items in the Int16
  // test show with 2 and 3, so the wanted value is set afterwards.
  for (const auto& [name, sortId] : items) AddItem(*coll, name)->SortID = sortId;
  return coll;
}

TEST(ObjectModelSort, SortUpAndDownBySortValue) {
  EnsureTestClasses();
  auto up = ItemsWithSortIds({{u"A", 2}, {u"B", 1}, {u"C", 2}});
  up->SortUp(false);
  // A and C tie at 2 and come out as C,A, so a tie does not keep the order of insertion. The sort
  // then renumbers by place, 1 to 3, and the original values are gone.
  EXPECT_EQ(Names(*up), u"B,C,A");
  EXPECT_EQ(SortIds(*up), (std::vector<int32_t>{1, 2, 3}));

  auto down = ItemsWithSortIds({{u"A", 2}, {u"B", 1}, {u"C", 2}});
  down->SortDown(false);
  // Sorting down gives the exact reverse of sorting up, ties included. The new numbers run from
  // the count down to 1, so they still fall along the list.
  EXPECT_EQ(Names(*down), u"A,C,B");
  EXPECT_EQ(SortIds(*down), (std::vector<int32_t>{3, 2, 1}));

  auto empty = TS_Stavix::CreateRoot<TTestItems>();
  empty->SortUp(false);
  EXPECT_EQ(empty->Count(), 0);
}

TEST(ObjectModelSort, SortByValue) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    uint8_t ident;
    bool ignoreCase, down;
    const char16_t* expected;
  };
  // With case, C comes first because its code 0x43 is below 0x61 for a. Ignoring case ranks it as
  // c, after a and b.
  const std::vector<Case> cases = {
      {"Int32 up", 2, false, false, u"b,C,a"},
      {"Int32 down", 2, false, true, u"a,C,b"},
      {"text ignoring case", 1, true, false, u"a,b,C"},
      {"text with case", 1, false, false, u"C,a,b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto coll = TS_Stavix::CreateRoot<TTestItems>();
    AddItem(*coll, u"b", 10);
    AddItem(*coll, u"C", 20);
    AddItem(*coll, u"a", 30);
    if (c.down)
      coll->SortDownByValue(c.ident, c.ignoreCase);
    else
      coll->SortUpByValue(c.ident, c.ignoreCase);
    EXPECT_EQ(Names(*coll), c.expected);
  }
}

TEST(ObjectModelSort, SortByInt16ValueRaisesAndKeepsTheOrder) {
  EnsureTestClasses();
  auto coll = TS_Stavix::CreateRoot<TTestItems>();
  AddItem(*coll, u"A", 0, 3);
  AddItem(*coll, u"B", 0, 1);
  AddItem(*coll, u"C", 0, 2);
  // Numbering three items by place cannot produce 7. Finding 7,2,3 after the error shows that the
  // failed call neither moved an item nor renumbered the list.
  coll->ObjectAt(0)->SortID = 7;
  try {
    coll->SortUpByValue(3, false);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "TS_OBJ: Variant Sort VarType undefined");
  }
  EXPECT_EQ(Names(*coll), u"A,B,C");
  EXPECT_EQ(SortIds(*coll), (std::vector<int32_t>{7, 2, 3}));
  EXPECT_THROW(coll->SortDownByValue(3, false), std::runtime_error);
  EXPECT_EQ(Names(*coll), u"A,B,C");
}

TEST(ObjectModelSort, CompareSortValues) {
  struct Case {
    const char* name;
    Variant a, b;
    bool ignoreCase;
    int expected;
  };
  // Numbers of different types are compared by value: byte 2 against 2.5 gives -1. The Word32 case
  // guards the unsigned range, since 4000000000 read as a signed 32-bit number is -294967296 and
  // would turn the order round.
  const std::vector<Case> cases = {
      {"int below", Variant::FromInt32(1), Variant::FromInt32(2), false, -1},
      {"word32 above", Variant::FromWord32(4000000000u), Variant::FromWord32(1), false, 1},
      {"double equal int", Variant::FromDouble(2.0), Variant::FromInt32(2), false, 0},
      {"byte against double", Variant::FromByte(2), Variant::FromDouble(2.5), false, -1},
      {"text ignoring ASCII case", Variant::FromString(u"abc"), Variant::FromString(u"ABC"), true, 0},
      {"text with case", Variant::FromString(u"abc"), Variant::FromString(u"ABC"), false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int r = TS_Stavix::CompareSortValues(c.a, c.b, c.ignoreCase);
    // Only the sign of the result counts. The expression reduces it to -1, 0 or 1; a result of 32,
    // for example, becomes 1 - 0 = 1.
    EXPECT_EQ((r > 0) - (r < 0), c.expected);
  }
  // The second operand is valid, so the error comes from the first one's type. Int16 is refused
  // although Int32 is accepted, which is why sorting by property 3 raises above.
  for (Variant bad : {Variant::FromInt16(1), Variant::FromDate(1), Variant::FromBool(true), Variant()}) {
    EXPECT_THROW(TS_Stavix::CompareSortValues(bad, Variant::FromInt32(1), false), std::runtime_error);
  }
}

TEST(ObjectModelSort, SearchBySortValue) {
  EnsureTestClasses();
  auto coll = ItemsWithSortIds({{u"A", 2}, {u"B", 4}, {u"C", 6}});
  struct Case {
    int32_t key;
    bool found;
    int index;
  };
  // On a miss the index is the place where the key would be inserted: 5 belongs before 6 at index
  // 2, and 9 goes behind the last item at index 3, the item count. The collection is built in
  // rising order for this.
  const std::vector<Case> cases = {{2, true, 0}, {4, true, 1}, {6, true, 2}, {1, false, 0}, {5, false, 2}, {9, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // No case expects -5, so a search that left the index unset would be noticed on a miss as
    // well.
    int index = -5;
    EXPECT_EQ(coll->Search(Variant::FromInt32(c.key), index, false), c.found);
    EXPECT_EQ(index, c.index);
  }
  auto empty = TS_Stavix::CreateRoot<TTestItems>();
  int index = -5;
  EXPECT_FALSE(empty->Search(Variant::FromInt32(1), index, false));
  EXPECT_EQ(index, 0);
}

// ---------------------------------------------------------------- item list

TEST(ObjectModelItems, ExchangeList) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    int dest;
    std::vector<int> move;
    bool ok;
    const char16_t* order;
    int movedIdx;
  };
  // The moved items go in front of the item that stood at dest, and the returned index is dest
  // less the moved items that stood before it. For dest 2 and items 0 and 3 that is 2 - 1 = 1,
  // giving 1,0,3,2. A dest beyond the end acts as the item count: 4 - 2 = 2.
  const std::vector<Case> cases = {
      {"beyond the end", 5, {0, 1}, true, u"2,3,0,1", 2},
      {"into the middle", 2, {0, 3}, true, u"1,0,3,2", 1},
      {"onto a moved item", 1, {1}, false, u"0,1,2,3", -9},
      {"to the last item", 3, {0}, true, u"1,2,0,3", 2},
      {"to the front in given order", 0, {3, 2}, true, u"3,2,0,1", 0},
      {"empty move list", 1, {}, false, u"0,1,2,3", -9},
      {"negative destination", -1, {0}, false, u"0,1,2,3", -9},
      {"index outside the list", 0, {7}, false, u"0,1,2,3", -9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto coll = TS_Stavix::CreateRoot<TTestItems>();
    for (const char16_t* n : {u"0", u"1", u"2", u"3"}) AddItem(*coll, n);
    // The refused cases expect -9 back, so a call that returns false must leave this output alone
    // as well as the order.
    int moved = -9;
    EXPECT_EQ(coll->ExchangeList(c.dest, c.move, moved), c.ok);
    EXPECT_EQ(Names(*coll), c.order);
    EXPECT_EQ(moved, c.movedIdx);
  }
  auto empty = TS_Stavix::CreateRoot<TTestItems>();
  int moved = -9;
  EXPECT_FALSE(empty->ExchangeList(0, {0}, moved));
}

TEST(ObjectModelItems, SetObjectReplacesAndMovesToTheEnd) {
  EnsureTestClasses();
  auto o = TS_Stavix::CreateRoot<TTestParent>();
  TS_Stavix* old5 = o->GetChild(5);
  ASSERT_NE(old5, nullptr);
  auto probe = TS_Stavix::Create<TTestProbe>();
  // Create alone leaves the help id at -1. It reads 77 after SetObject, so InitHelpClassID has run
  // by the time the object sits in its owner.
  EXPECT_EQ(probe->HelpClassID(), -1);
  TTestProbe* raw = probe.get();
  o->SetObject(5, probe.release());
  // Replacing ident 5 keeps the count at three but turns the order 1,5,6 into 1,6,5. A position
  // remembered from before SetObject may point to another item, so look items up by ident.
  ASSERT_EQ(o->Count(), 3);
  EXPECT_EQ(o->At(0)->FIdent, 1);
  EXPECT_EQ(o->At(1)->FIdent, 6);
  EXPECT_EQ(o->At(2), raw);
  EXPECT_EQ(raw->FIdent, 5);
  EXPECT_EQ(raw->ParentStavix, o.get());
  EXPECT_EQ(raw->HelpClassID(), 77);
  EXPECT_EQ(o->GetChild(5), raw);

  o->FreeObject(6);
  EXPECT_EQ(o->GetObject(6), nullptr);
  o->FreeObject(6);  // absent: nothing
  EXPECT_EQ(o->Count(), 2);
}

TEST(ObjectModelItems, UnlinkFreeAndMove) {
  EnsureTestClasses();
  const int before = TTestItem::Instances;
  {
    auto coll = TS_Stavix::CreateRoot<TTestItems>();
    for (const char16_t* n : {u"a", u"b", u"c", u"d"}) AddItem(*coll, n);
    EXPECT_EQ(TTestItem::Instances, before + 4);
    TS_Object* b = coll->AtDelete(1);  // unlinked, ours now
    EXPECT_EQ(Names(*coll), u"a,c,d");
    // AtDelete gives up ownership, so the item needs a new owner at once. Without this pointer it
    // would leak and the last count would be one too high.
    StavixPtr<TS_Stavix> owned(static_cast<TS_Stavix*>(b));
    coll->FreeI(b);  // absent: nothing
    EXPECT_EQ(coll->Count(), 3);
    // MoveItem takes the item out and puts it in at its final index, shifting the others: a,c,d
    // becomes c,d,a. Exchange below swaps two places and leaves the middle alone.
    coll->MoveItem(0, 2);
    EXPECT_EQ(Names(*coll), u"c,d,a");
    coll->Exchange(0, 2);
    EXPECT_EQ(Names(*coll), u"a,d,c");
    static_cast<TS_Stavix*>(coll->At(1))->FreeMySelf();
    EXPECT_EQ(Names(*coll), u"a,c");
    // The object still belongs to the unique pointer. If this call freed it without a parent
    // listing it, the pointer would free it a second time at the end of the block.
    owned->FreeMySelf();  // parent no longer lists it: nothing
    EXPECT_EQ(coll->IndexOf(owned.get()), -1);
    // Alive at this point are a and c in the list and the unlinked b, hence before + 3. FreeAll
    // removes the two listed ones and leaves b.
    EXPECT_EQ(TTestItem::Instances, before + 3);
    coll->FreeAll();
    EXPECT_EQ(TTestItem::Instances, before + 1);
  }
  EXPECT_EQ(TTestItem::Instances, before);
}

TEST(ObjectModelItems, MoveItemOutOfRangeRaisesAndKeepsEveryItem) {
  EnsureTestClasses();
  const int before = TTestItem::Instances;
  {
    auto coll = TS_Stavix::CreateRoot<TTestItems>();
    for (const char16_t* n : {u"a", u"b", u"c"}) AddItem(*coll, n);
    struct Case {
      int cur, next;
    };
    // Three items have the indexes 0 to 2. The target is the item's final index and not a gap
    // between items, so 3 is refused even though it would mean "behind the last" for ExchangeList.
    for (const Case c : {Case{0, 3}, Case{2, 3}, Case{0, -1}, Case{3, 0}, Case{-1, 1}}) {
      SCOPED_TRACE(::testing::Message() << c.cur << " -> " << c.next);
      EXPECT_ANY_THROW(coll->MoveItem(c.cur, c.next));
      EXPECT_EQ(Names(*coll), u"a,b,c");
    }
    coll->MoveItem(0, 2);  // the last index is a valid target
    EXPECT_EQ(Names(*coll), u"b,c,a");
  }
  // Names shows only what the list still holds; the count also reveals an item that a raising call
  // took out and never freed.
  EXPECT_EQ(TTestItem::Instances, before);
}

}  // namespace
}  // namespace stavix::testing
