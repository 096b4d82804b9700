// Schema-on-read (declarations take stored values of the same ident and
// class) and the factories with the virtual operations each one runs.
#include <functional>

#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

// One row of the table: the class to build, the record to load into it, and the checks to run on
// the finished object.
struct SchemaCase {
  const char* name;
  const TS_ClassInfo* cls;
  Bytes stored;  // empty: a fresh object
  std::function<void(TS_Stavix&)> check;
};

TEST(ObjectModelSchemaOnRead, DeclarationsTakeStoredValues) {
  EnsureTestClasses();
  const auto& word4 = TTestWord4::StaticClassInfo();
  const auto& parent = TTestParent::StaticClassInfo();
  const auto& items = TTestItems::StaticClassInfo();
  // Fetches the child under ident 5 with its declared type. The checks that capture it by
  // reference run inside this test, while it still exists.
  auto word4Of = [](TS_Stavix& o) { return o.GetChild<TTestWord4>(5); };

  const std::vector<SchemaCase> cases = {
      {"fresh object takes the default", &word4, {},
       [](TS_Stavix& o) { EXPECT_EQ(o.GetPVWord16(4), 100); }},
      {"stored word 7", &word4, ObjRec(0, kIdWord4, {PWord16(4, 7)}),
       [](TS_Stavix& o) {
         EXPECT_EQ(o.GetPVWord16(4), 7);
         EXPECT_EQ(o.Count(), 1);
       }},
      {"stored Int32 under the ident is dropped", &word4, ObjRec(0, kIdWord4, {PInt32(4, 7)}),
       [](TS_Stavix& o) {
         // Ident and class must both match. The stored 7 is not converted to the declared type:
         // the property is made anew as a Word16 with its default of 100.
         EXPECT_EQ(o.GetPVWord16(4), 100);
         ASSERT_NE(o.GetProperty(4), nullptr);
         EXPECT_EQ(o.GetProperty(4)->Tag(), kTagWord16);
       }},
      {"undeclared idents are dropped", &word4, ObjRec(0, kIdWord4, {PStr(9, u"x"), PWord16(4, 7), PByte(200, 1)}),
       [](TS_Stavix& o) {
         // The declared value is found although an undeclared one is stored before it, so matching
         // goes by ident and not by position.
         EXPECT_EQ(o.GetPVWord16(4), 7);
         EXPECT_EQ(o.Count(), 1);
         EXPECT_EQ(o.GetObject(9), nullptr);
         EXPECT_EQ(o.GetObject(200), nullptr);
       }},
      {"first of two stored items with the ident", &word4, ObjRec(0, kIdWord4, {PWord16(4, 7), PWord16(4, 8)}),
       [](TS_Stavix& o) { EXPECT_EQ(o.GetPVWord16(4), 7); }},
      {"stored root ident and class id are not compared", &word4, ObjRec(3, kIdItem, {PWord16(4, 7)}),
       [](TS_Stavix& o) {
         // The record carries ident 3 and the class id of another class. The caller has already
         // chosen the class, so the values are read by ident, and the object's own ident stays 0.
         EXPECT_EQ(o.GetPVWord16(4), 7);
         EXPECT_EQ(o.FIdent, 0);
       }},
      {"children read from stored children", &parent,
       ObjRec(0, kIdParent,
              {PStr(1, u"P"), ObjRec(5, kIdItem, {PWord16(4, 9), PStr(1, u"dropped")}),
               ObjRec(6, kIdItem, {PStr(1, u"N"), PInt32(2, 4)})}),
       [&](TS_Stavix& o) {
         EXPECT_EQ(o.GetPVString(1), u"P");
         // The declared class is built whatever class id the stored child carries.
         ASSERT_NE(word4Of(o), nullptr);
         EXPECT_EQ(word4Of(o)->GetPVWord16(4), 9);
         // The string stored in this child is gone, because the schema-on-read rule applies at
         // each level: TTestWord4 does not declare it.
         EXPECT_EQ(word4Of(o)->Count(), 1);
         EXPECT_EQ(word4Of(o)->ParentStavix, &o);
         EXPECT_EQ(word4Of(o)->FIdent, 5);
         // Ident 6 is declared without a fixed class, so here the stored class id does decide, in
         // contrast to ident 5 above.
         TS_Stavix* v = o.GetChild(6);
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(&v->ClassInfo(), &TTestItem::StaticClassInfo());
         EXPECT_EQ(v->GetPVString(1), u"N");
         EXPECT_EQ(v->GetPVInt32(2), 4);
         EXPECT_EQ(v->ParentStavix, &o);
         // The stored tree is released after loading, so children must not keep a pointer into it
         // any more than the root may.
         EXPECT_EQ(v->LoadedStavix(), nullptr);
       }},
      {"stored order differs from the declarations", &parent,
       ObjRec(0, kIdParent, {ObjRec(6, kIdItemB, {PStr(1, u"B")}), ObjRec(5, kIdWord4, {PWord16(4, 3)}), PStr(1, u"Z")}),
       [&](TS_Stavix& o) {
         EXPECT_EQ(o.GetPVString(1), u"Z");
         EXPECT_EQ(word4Of(o)->GetPVWord16(4), 3);
         EXPECT_EQ(&o.GetChild(6)->ClassInfo(), &TTestItemB::StaticClassInfo());
         EXPECT_EQ(o.GetChild(6)->GetPVString(1), u"B");
         // The declaration order is kept.
         EXPECT_EQ(o.At(0)->FIdent, 1);
         EXPECT_EQ(o.At(1)->FIdent, 5);
         EXPECT_EQ(o.At(2)->FIdent, 6);
       }},
      {"variant child of an unregistered id is a plain object", &parent,
       ObjRec(0, kIdParent, {ObjRec(6, kIdUnregistered, {PStr(1, u"x")})}),
       [](TS_Stavix& o) {
         TS_Stavix* v = o.GetChild(6);
         ASSERT_NE(v, nullptr);
         // The object takes the place of the unknown child, but declares nothing, so the string
         // stored in it is dropped and the count is 0.
         EXPECT_EQ(&v->ClassInfo(), &TS_Stavix::StaticClassInfo());
         EXPECT_EQ(v->Count(), 0);
       }},
      {"stored property under a child ident gives new children", &parent,
       ObjRec(0, kIdParent, {PWord16(5, 1), PWord16(6, 2)}),
       [&](TS_Stavix& o) {
         // A child cannot be filled from a property, so the stored 1 and 2 are ignored. The child
         // under ident 5 starts with its default, and the variant child, having no stored class id
         // to follow, becomes a plain object.
         ASSERT_NE(word4Of(o), nullptr);
         EXPECT_EQ(word4Of(o)->GetPVWord16(4), 100);
         EXPECT_EQ(&o.GetChild(6)->ClassInfo(), &TS_Stavix::StaticClassInfo());
       }},
      {"fresh parent", &parent, {},
       [&](TS_Stavix& o) {
         // The three declarations, idents 1, 5 and 6, are present even when nothing was stored.
         EXPECT_EQ(o.Count(), 3);
         EXPECT_EQ(word4Of(o)->GetPVWord16(4), 100);
         EXPECT_EQ(&o.GetChild(6)->ClassInfo(), &TS_Stavix::StaticClassInfo());
       }},
      {"collection of one class over stored items of two", &items,
       ObjRec(0, kIdItems,
              {ObjRec(0, kIdItem, {PStr(1, u"a")}), ObjRec(0, kIdItemB, {PStr(1, u"b")}), PStr(3, u"prop"),
               ObjRec(7, kIdItem, {PStr(1, u"c")}), ObjRec(0, kIdUnregistered, {}), ObjRec(0, kIdItem, {PStr(1, u"d")})}),
       [](TS_Stavix& o) {
         // Six items are stored and three remain. Items are chosen by class here, so the one of
         // class kIdItemB, the property and the one with the unregistered id are left out, while
         // the item with ident 7 is taken.
         ASSERT_EQ(o.Count(), 3);
         const char16_t* names[] = {u"a", u"c", u"d"};
         for (int i = 0; i < 3; ++i) {
           TS_Stavix* c = o.ObjectAt(i);
           ASSERT_NE(c, nullptr);
           EXPECT_EQ(&c->ClassInfo(), &TTestItem::StaticClassInfo());
           EXPECT_EQ(c->GetPVString(1), names[i]);
           // Numbered from 1 over the items that were kept, without gaps: "c" was fourth in the
           // record and becomes 2. Its stored ident 7 is replaced by 0.
           EXPECT_EQ(c->SortID, i + 1);
           EXPECT_EQ(c->FIdent, 0);
           EXPECT_EQ(c->ParentStavix, &o);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The object is complete, defaults included, before anything is loaded. Loading therefore has
    // to replace existing values and not merely fill an empty object.
    auto o = TS_Stavix::CreateRoot(*c.cls);
    if (!c.stored.empty()) {
      TStavixStream s(c.stored);
      ASSERT_NO_THROW(o->LoadStavixClassFromStream(s));
      // The record is consumed to its end even when parts of it are dropped. If dropped items were
      // left unread, whatever follows in the same stream would be read from the wrong place.
      EXPECT_EQ(s.Position(), c.stored.size());
    }
    EXPECT_EQ(o->LoadedStavix(), nullptr);
    c.check(*o);
  }
}

// Records what the stored tree holds while it declares; keeps every stored Int16.
class TTestLoaderProbe : public TS_Stavix {
  STAVIX_CLASS(TTestLoaderProbe, TS_Stavix)
 public:
  void InitProperties() override {
    // The question has to be asked while InitProperties runs, because the link to the stored tree
    // is gone afterwards. The answers go to static fields, and each creation or load overwrites
    // them.
    Has4 = LoaderHasClass(4);
    Has9 = LoaderHasClass(9);
    // Takes the stored properties by class alone, without naming idents, so repeated idents and
    // ident 0 are kept.
    InitPropertyCollection(kTagInt16);
  }
  static bool Has4, Has9;
};
STAVIX_IMPLEMENT_CLASS(TTestLoaderProbe, TS_Stavix)
bool TTestLoaderProbe::Has4 = false;
bool TTestLoaderProbe::Has9 = false;

TEST(ObjectModelSchemaOnRead, LoaderHasClassAndPropertyCollection) {
  EnsureTestClasses();
  auto o = TS_Stavix::CreateRoot<TTestLoaderProbe>();
  // Creation runs InitProperties too, with no stored tree behind it. The answer must then be
  // false, and the collection stays empty.
  EXPECT_FALSE(TTestLoaderProbe::Has4);
  EXPECT_EQ(o->Count(), 0);
  // The stream is a temporary that lives until the end of this statement, long enough because
  // loading finishes with it before returning.
  o->LoadStavixClassFromStream(*std::make_unique<TStavixStream>(
      ObjRec(0, 1, {PInt16(3, 1), ObjRec(4, 1, {}), PInt32(5, 2), PInt16(0, 3), PInt16(3, 4)})));
  EXPECT_TRUE(TTestLoaderProbe::Has4);  // a stored child counts as well
  EXPECT_FALSE(TTestLoaderProbe::Has9);
  ASSERT_EQ(o->Count(), 3);
  // Stored order is kept, and ident 3 appears twice. The child with ident 4 and the Int32 with
  // ident 5 are left out.
  const int idents[] = {3, 0, 3}, values[] = {1, 3, 4};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(o->At(i)->IsProperty());
    EXPECT_EQ(o->At(i)->Tag(), kTagInt16);
    EXPECT_EQ(o->At(i)->FIdent, idents[i]);
    EXPECT_EQ(static_cast<TS_PropertyInt16*>(o->At(i))->Value, values[i]);
  }
}

// ---------------------------------------------------------------- factories

using Log = std::vector<std::string>;
// The logs are compared whole, so a step that is missing, repeated or out of order fails. Defaults
// come after the properties they fill.
const Log kFull = {"InitProperties", "InitRuntimeFields", "SetDefaults"};
const Log kFullHelp = {"InitProperties", "InitRuntimeFields", "SetDefaults", "InitHelpClassID"};
// Reading and resetting use this sequence. It leaves out InitRuntimeFields, so the fields set
// there are not initialised again when an existing object is reloaded.
const Log kRebuild = {"InitProperties", "SetDefaults", "InitHelpClassID"};

TEST(ObjectModelFactories, EachFactoryRunsItsSteps) {
  EnsureTestClasses();
  auto parent = TS_Stavix::CreateRoot<TS_Stavix>();
  struct Case {
    const char* name;
    // A function and not a finished object, so that creation happens in the loop, right after the
    // probe's shared log has been cleared.
    std::function<StavixPtr<TS_Stavix>()> make;
    Log log;
    int32_t help;
    TS_Stavix* parent;
    int count;
  };
  const auto& cls = TTestProbe::StaticClassInfo();
  TS_Stavix* p = parent.get();
  // Create leaves out the help step, so its help identifier stays -1 where the others get 77.
  // CreateBare runs no step at all and has no properties, but does set the parent. CreateLocal
  // returns another kind of owner, so release() hands its object to the common pointer type, which
  // then frees it.
  const std::vector<Case> cases = {
      {"Create", [&] { return TS_Stavix::Create(cls); }, kFull, -1, nullptr, 1},
      {"CreateRoot", [&] { return TS_Stavix::CreateRoot(cls); }, kFullHelp, 77, nullptr, 1},
      {"CreateLocal", [&] { return StavixPtr<TS_Stavix>(TS_Stavix::CreateLocal<TTestProbe>().release()); }, kFullHelp,
       77, nullptr, 1},
      {"CreateRuntime", [&] { return TS_Stavix::CreateRuntime(cls, p); }, kFullHelp, 77, p, 1},
      {"CreateWithParent", [&] { return TS_Stavix::CreateWithParent(cls, p); }, kFullHelp, 77, p, 1},
      {"CreateBare", [&] { return TS_Stavix::CreateBare(cls, p); }, {}, -1, p, 0},
      {"CreateStavixClassByID", [&] { return TS_Stavix::CreateStavixClassByID(kIdProbe); }, kFullHelp, 77, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestProbe::Reset();
    auto o = c.make();
    EXPECT_EQ(&o->ClassInfo(), &cls);
    EXPECT_EQ(TTestProbe::Log, c.log);
    EXPECT_EQ(o->HelpClassID(), c.help);
    EXPECT_EQ(o->ParentStavix, c.parent);
    EXPECT_EQ(o->Count(), c.count);
    // These starting values do not depend on the steps: CreateBare, which runs none, has to
    // provide them as well.
    EXPECT_EQ(o->SortID, 0);
    EXPECT_EQ(o->StateIndex, -1);
    EXPECT_EQ(o->LoadedStavix(), nullptr);
    EXPECT_EQ(o->FStavixCompare, nullptr);
    EXPECT_EQ(o->FTreeViewHandler, nullptr);
  }
}

TEST(ObjectModelFactories, CreateFromLoadedTakesTheTreeAndResetsIt) {
  EnsureTestClasses();
  Bytes rec = ObjRec(0, kIdProbe, {PByte(1, 9)});
  TStavixStream s(rec);
  // The test owns the stored tree and passes a plain pointer on. CreateFromLoaded borrows it and
  // does not free it, which is why the same tree can be used for the second creation below.
  auto stored = TS_StavixLoaded::ReadFromStream(s, 3);
  auto parent = TS_Stavix::CreateRoot<TS_Stavix>();

  TTestProbe::Reset();
  auto o = TS_Stavix::CreateFromLoaded(TTestProbe::StaticClassInfo(), stored.get(), parent.get());
  EXPECT_EQ(TTestProbe::Log, kFullHelp);
  // The tree is attached while the properties are declared and detached by the time the object is
  // returned. The value 9 has been copied out by then.
  EXPECT_EQ(TTestProbe::LoadedAtInit, stored.get());
  EXPECT_EQ(o->LoadedStavix(), nullptr);
  EXPECT_EQ(o->GetPVByte(1), 9);
  EXPECT_EQ(o->ParentStavix, parent.get());

  TTestProbe::Reset();
  // Makes InitProperties throw, which ends the creation while the tree is still attached.
  TTestProbe::FailInit = true;
  EXPECT_THROW(TS_Stavix::CreateFromLoaded(TTestProbe::StaticClassInfo(), stored.get(), parent.get()),
               std::runtime_error);
  EXPECT_EQ(TTestProbe::LoadedAtInit, stored.get());
  // The half-built object was freed, and by then it no longer pointed at the tree.
  EXPECT_TRUE(TTestProbe::FreedLoadedChecked);
  // A null pointer here could also mean that nothing was recorded. The check before it shows that
  // the destructor did run and look.
  EXPECT_EQ(TTestProbe::LoadedAtFree, nullptr);
  // The probe's switches are static. Without this, the next test to create a probe would fail in
  // InitProperties.
  TTestProbe::Reset();
}

TEST(ObjectModelFactories, ReadingAndResettingRebuildWithoutRuntimeFields) {
  EnsureTestClasses();
  auto o = TS_Stavix::CreateRoot<TTestProbe>();
  // Clears what the creation itself logged, so the comparison below sees the steps of the load
  // alone.
  TTestProbe::Reset();
  Bytes rec = ObjRec(0, kIdProbe, {PByte(1, 5)});
  TStavixStream s(rec);
  o->LoadStavixClassFromStream(s);
  EXPECT_EQ(TTestProbe::Log, kRebuild);
  EXPECT_EQ(o->GetPVByte(1), 5);

  TTestProbe::Reset();
  // Rebuilds with no stored tree, so the 5 that was read is lost and the property is back at 0.
  o->ResetProperties();
  EXPECT_EQ(TTestProbe::Log, kRebuild);
  EXPECT_EQ(o->GetPVByte(1), 0);

  // A failing rebuild leaves no link to the freed tree.
  TTestProbe::Reset();
  // Unlike a failed creation, a failed load leaves an object that the caller still holds. Its link
  // to the tree therefore has to be cleared, or it would point at freed memory.
  TTestProbe::FailInit = true;
  TStavixStream s2(rec);
  EXPECT_THROW(o->LoadStavixClassFromStream(s2), std::runtime_error);
  EXPECT_EQ(o->LoadedStavix(), nullptr);
  TTestProbe::Reset();
}

TEST(ObjectModelFactories, UnknownClassIdRaises3208WithTheId) {
  EnsureTestClasses();
  try {
    // Creating by an unknown identifier raises, with the same number as an unknown name but the
    // identifier in the text. The plain lookup checked at the end gives a null pointer for the
    // same 543.
    TS_Stavix::CreateStavixClassByID(543);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    EXPECT_EQ(e.Message(), u"Class 543 not found.");
  }
  EXPECT_EQ(GetStavixClass(543), nullptr);
}

}  // namespace
}  // namespace stavix::testing
