/*
 * Checks the three field lists of a query: display fields, sort fields and result fields. The
 * tests fill the lists through their Add methods and compare the texts derived from them: select
 * lists, ORDER BY lists for the object query or the layout data, and the texts and images of the
 * tree. They also fix how the lists treat empty names, repeated columns and letter case, and which
 * tables they name. A last test stores each list in a stream and compares the loaded copy with
 * what was set.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQVisuals.h"

using namespace stavix;

namespace {

// Each test starts with three new, empty lists, so the counts and texts it expects depend only on
// the fields it adds itself.
class SQFieldLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class tables come first, then the query classes, and only then are objects of these
    // classes created.
    RegisterAllClassTables();
    AddQueryFieldAndSelectorClasses();
    visuals = TS_Stavix::CreateRoot<TSClass_SQVisuals>();
    orders = TS_Stavix::CreateRoot<TSClass_SQOrders>();
    results = TS_Stavix::CreateRoot<TSClass_SQResultFields>();
  }
  StavixPtr<TSClass_SQVisuals> visuals;
  StavixPtr<TSClass_SQOrders> orders;
  StavixPtr<TSClass_SQResultFields> results;
};

// Returns a second object that knows only what the stream held. A property that is not stored
// would show its default there, so callers should set values that differ from the defaults.
template <class T>
StavixPtr<T> StoreAndLoad(T& object) {
  TMemoryStream m;
  object.SaveStavixClassToStream(m);
  // Saving leaves the position at the end; loading has to start at 0.
  m.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<T>();
  loaded->LoadStavixClassFromStream(m);
  return loaded;
}

// Fields added without further settings sort ascending, and a new sort field serves the object
// query and the layout data alike, so both ORDER BY texts are the same.
TEST_F(SQFieldLists, NewFieldsSortAscendingAndServeBothUses) {
  EXPECT_EQ(visuals->AddVisual()->SortType(), TSQ_VisualSort::sqvs_AscSort);
  TSClass_SQOrder* o = orders->AddOrder(u"LOCREG.LOCID");
  EXPECT_EQ(o->SortType(), TSQ_OrderSort::sqvo_AscSort);
  EXPECT_TRUE(o->ForObjectQuery());
  EXPECT_TRUE(o->ForLayoutData());
  EXPECT_EQ(orders->GetOrderBy(true), u"LOCREG.LOCID");
  EXPECT_EQ(orders->GetOrderBy(false), u"LOCREG.LOCID");
}

TEST_F(SQFieldLists, SortListsAndSelectLists) {
  visuals->AddVisual(u"LOCREG.LOCNAME", u" / ");
  visuals->AddVisual(u"", u"x");                                            // not defined
  visuals->AddVisual(u"BOH.DEPTH", u" m", TSQ_VisualSort::sqvs_NoSort);     // shown, not sorted
  visuals->AddVisual(u"BOH.DATE", u"", TSQ_VisualSort::sqvs_DescSort);
  visuals->AddVisual(u"locreg.locname");                                   // same column again
  // One sort field for each use: BOH.KIND only for the object query, BOH.TOP only for the layout
  // data. A field that appeared under the wrong flag would show at once in the texts below.
  TSClass_SQOrder* sqlOnly = orders->AddOrder(u"BOH.KIND");
  sqlOnly->SetForLayoutData(false);
  TSClass_SQOrder* layoutOnly = orders->AddOrder(u"BOH.TOP");
  layoutOnly->SetForObjectQuery(false);
  layoutOnly->SetSortType(TSQ_OrderSort::sqvo_DescSort);
  orders->AddOrder();

  // The field list and the ORDER BY text drop the empty name but keep the repeated column in its
  // second spelling; only the select list further down removes repeats.
  EXPECT_EQ(visuals->GetFieldList(), u"LOCREG.LOCNAME, BOH.DEPTH, BOH.DATE, locreg.locname");
  // BOH.DEPTH is missing because it is shown unsorted. Ascending is written without a keyword,
  // descending with DESC.
  EXPECT_EQ(visuals->GetOrderBy(), u"LOCREG.LOCNAME, BOH.DATE DESC, locreg.locname");
  EXPECT_EQ(orders->GetOrderBy(true), u"BOH.KIND");
  EXPECT_EQ(orders->GetOrderBy(false), u"BOH.TOP DESC");

  // a user template's select list takes each column once
  TSQFieldNameList select{u"BOH.INVID"};
  // The list is extended and not replaced: BOH.INVID stays in front, BOH.DEPTH is added although
  // it is unsorted, and locreg.locname is left out as LOCREG.LOCNAME is there already.
  visuals->AddToSelectList(select);
  orders->AddToSelectList(true, select);
  EXPECT_EQ(select, (TSQFieldNameList{u"BOH.INVID", u"LOCREG.LOCNAME", u"BOH.DEPTH", u"BOH.DATE", u"BOH.KIND"}));
  orders->AddToSelectList(false, select);
  EXPECT_EQ(select.back(), u"BOH.TOP");

  // only the fields that stand in a field list (names compared ignoring case)
  const TSQFieldNameList only{u"boh.date", u"BOH.TOP", u"BOH.DEPTH"};
  // The filter narrows the list but sets neither order nor sorting: BOH.DEPTH is named in it and
  // still missing, because it is unsorted.
  EXPECT_EQ(visuals->GetOrderBy(only), u"BOH.DATE DESC");
  EXPECT_EQ(orders->GetOrderBy(false, only), u"BOH.TOP DESC");
  EXPECT_EQ(orders->GetOrderBy(true, only), u"");

  // display fields first, then the sort fields of the use
  EXPECT_EQ(GetVisualAndOrderOrderBy(visuals.get(), orders.get(), true),
            u"LOCREG.LOCNAME, BOH.DATE DESC, locreg.locname, BOH.KIND");
  // Either list and the filter may be null: a null list adds nothing, and without a filter all
  // sorted fields count. No comma is left over when one part is empty.
  EXPECT_EQ(GetVisualAndOrderOrderBy(visuals.get(), orders.get(), false, &only), u"BOH.DATE DESC, BOH.TOP DESC");
  EXPECT_EQ(GetVisualAndOrderOrderBy(nullptr, orders.get(), true), u"BOH.KIND");
  EXPECT_EQ(GetVisualAndOrderOrderBy(visuals.get(), nullptr, true, &only), u"BOH.DATE DESC");
  EXPECT_EQ(GetVisualAndOrderOrderBy(nullptr, nullptr, true), u"");
}

// A list has a table when the part before a field's dot equals the name, ignoring case. The whole
// part must match, so LOC is not found in LOCREG, and NODOT, having no dot, names no table at all.
TEST_F(SQFieldLists, TablesNamedByTheLists) {
  visuals->AddVisual(u"LOCREG.LOCNAME");
  orders->AddOrder(u"BOH.KIND");
  results->AddResultField(u"SMP.DEPTH");
  results->AddResultField(u"NODOT");
  struct Case {
    const char16_t* table;
    bool visual, order, result;
  } cases[] = {
      {u"LOCREG", true, false, false}, {u"locreg", true, false, false}, {u"BOH", false, true, false},
      {u"SMP", false, false, true},    {u"LOC", false, false, false},   {u"NODOT", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visuals->HasTable(c.table), c.visual) << ToUtf8(c.table);
    EXPECT_EQ(orders->HasTable(c.table), c.order) << ToUtf8(c.table);
    EXPECT_EQ(results->HasTable(c.table), c.result) << ToUtf8(c.table);
  }
  // The first dot ends the table part, also when more dots follow.
  EXPECT_EQ(SQFieldTablePart(u"A.B.C"), u"A");
}

// Of "BOH.X", "" and "boh.x" one entry remains: empty names are skipped, and the first spelling of
// a column wins.
TEST_F(SQFieldLists, ResultFieldsAndEmptyNamesInSelectLists) {
  results->AddResultField(u"BOH.X");
  results->AddResultField(u"");
  results->AddResultField(u"boh.x");
  orders->AddOrder();
  TSQFieldNameList select;
  results->AddToSelectList(select);
  orders->AddToSelectList(true, select);
  EXPECT_EQ(select, (TSQFieldNameList{u"BOH.X"}));
}

TEST_F(SQFieldLists, TreeTextsAndImages) {
  TSClass_SQVisual* v = visuals->AddVisual(u"BOH.DEPTH", u" m");
  EXPECT_EQ(v->GetUserClassName(), u"BOH.DEPTH m");
  // The image follows the sorting: 254 ascending, 255 descending, 155 for a display field that is
  // not sorted.
  EXPECT_EQ(v->GetClassImageIndex(), 254);
  v->SetSortType(TSQ_VisualSort::sqvs_DescSort);
  EXPECT_EQ(v->GetClassImageIndex(), 255);
  v->SetSortType(TSQ_VisualSort::sqvs_NoSort);
  EXPECT_EQ(v->GetClassImageIndex(), 155);
  // Without a field name the text is message 3469 alone; the extension " m" is not appended.
  EXPECT_EQ(visuals->AddVisual(u"", u" m")->GetUserClassName(), GetMessage(3469));
  TSClass_SQOrder* o = orders->AddOrder();
  EXPECT_EQ(o->GetUserClassName(), GetMessage(3469));
  EXPECT_EQ(o->GetClassImageIndex(), 254);
  o->SetSortType(TSQ_OrderSort::sqvo_DescSort);
  EXPECT_EQ(o->GetClassImageIndex(), 255);
  results->AddResultField(u"");
  EXPECT_EQ(results->ResultField(0)->GetUserClassName(), GetMessage(3469));
  EXPECT_EQ(results->GetUserClassName(), GetMessage(3036) + u" (" + GetMessage(5830) + u")");
  EXPECT_EQ(visuals->GetUserClassName(), GetMessage(1950));
  EXPECT_EQ(orders->GetUserClassName(), GetMessage(3584));
  String id;
  // The compare id of an item is its field name without the extension text.
  ASSERT_TRUE(v->CollectionCompareItemID(id));
  EXPECT_EQ(id, u"BOH.DEPTH");
  EXPECT_EQ(visuals->StavixClassRegGUID(), 420);
  EXPECT_EQ(results->ResultField(0)->StavixClassRegGUID(), 574);
}

// The values set here differ from the defaults (unsorted, descending, not for the object query),
// so a property lost in the stream shows up as its default after loading.
TEST_F(SQFieldLists, StoredValuesOverrideTheDefaults) {
  visuals->AddVisual(u"BOH.DEPTH", u" m", TSQ_VisualSort::sqvs_NoSort);
  TSClass_SQOrder* o = orders->AddOrder(u"BOH.TOP");
  o->SetForObjectQuery(false);
  o->SetSortType(TSQ_OrderSort::sqvo_DescSort);
  results->AddResultField(u"BOH.X");

  auto v2 = StoreAndLoad(*visuals);
  // A hard stop on the count, because the next lines use entry 0.
  ASSERT_EQ(v2->Count(), 1);
  EXPECT_EQ(v2->Visual(0)->FieldName(), u"BOH.DEPTH");
  EXPECT_EQ(v2->Visual(0)->ExtendText(), u" m");
  EXPECT_EQ(v2->Visual(0)->SortType(), TSQ_VisualSort::sqvs_NoSort);
  auto o2 = StoreAndLoad(*orders);
  ASSERT_EQ(o2->Count(), 1);
  EXPECT_FALSE(o2->Order(0)->ForObjectQuery());
  EXPECT_TRUE(o2->Order(0)->ForLayoutData());
  EXPECT_EQ(o2->Order(0)->SortType(), TSQ_OrderSort::sqvo_DescSort);
  auto r2 = StoreAndLoad(*results);
  ASSERT_EQ(r2->Count(), 1);
  EXPECT_EQ(r2->ResultField(0)->FieldName(), u"BOH.X");
}

}  // namespace
