/*
 * Checks that saved grid views and developer documentation survive being written to a file and
 * read back, and that look-ups, defaults, captions and reset follow their rules in memory. A round
 * trip fills an object, saves it, loads it into a fresh one and compares the two field by field.
 * The file is left in place until the test ends, so the class name in its header can be examined,
 * but only after a round trip has written it. Pointers to views, columns and descriptions belong
 * to the tree of a root object and are used only while that root is alive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixCxUserView.h"
#include "service/TS_StavixDeveloperDocumentation.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

class GridViews : public ::testing::Test {
 protected:
  void SetUp() override {
    InitServiceClasses();
    // The captions and the name of the automatic view are compared as English text, so the
    // language has to be fixed first.
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    file_ = (fs::temp_directory_path() / ("stavix_views_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
  }
  // Removing a file that does not exist is no error, so tests that never write one need no special
  // case.
  void TearDown() override { fs::remove(file_); }

  // Writes the object to a file and reads it into a new object of its class.
  template <class T> StavixPtr<T> RoundTrip(T& o) {
    o.SaveStavixClassToFile(file_);
    auto loaded = TS_Stavix::CreateRoot<T>();
    loaded->LoadStavixClassFromFile(file_);
    return loaded;
  }
  std::string Header() const {
    TMemoryStream m;
    m.LoadFromFile(file_);
    const Bytes& d = m.Data();
    // The length of the header text is in bytes 2 and 3, low byte first: 23 and 0 give 23
    // characters starting at byte 4. The minimum below stops a length that points past the end of
    // the file. The file must have at least four bytes.
    const size_t n = d[2] | (d[3] << 8);
    return std::string(d.begin() + 4, d.begin() + 4 + std::min(n, d.size() - 4));
  }

  std::string file_;
};

TEST_F(GridViews, UserViewRoundTripsWithEveryPartOfItsViews) {
  auto uv = TS_Stavix::CreateRoot<TSClass_StavixCxUserView>();
  uv->SetRelationName(u"BHLAYERS");
  uv->SetLastView(u"Depths");
  TSClass_StavixCxView* v = uv->ViewNeeded(u"Depths");
  // The values set from here on differ from those of a new view or column, for instance width 80
  // against -1, so a field lost on the way is noticed.
  v->SetFooterVisible(true);
  v->SetShortNamesInHeader(true);
  v->SetFilterActive(true);
  v->Filter()->SetFilterHex(u"0A0B");
  v->Filter()->SetFilterText(u"DEPTH > 2");
  v->MRUFilters()->AddFilter(u"0C", u"DEPTH < 1");
  TSClass_StavixCxColumn* c = v->Columns()->AddColumn(u"DEPTH");
  c->SetWidth(80);
  c->SetSortOrder(scx_soDescending);
  c->SetFooterSummaryKind(scx_skAverage);
  c->SetGroupIndex(0);
  // Adds the automatic view next to the named one, which makes the count of 2 below.
  uv->DefaultViewNeeded();

  auto back = RoundTrip(*uv);
  EXPECT_NE(Header().find("Stavix-StavixCxUserView"), std::string::npos);
  EXPECT_EQ(back->RelationName(), u"BHLAYERS");
  EXPECT_EQ(back->LastView(), u"Depths");
  ASSERT_EQ(back->Views()->Count(), 2);
  TSClass_StavixCxView* bv = back->FindView(u"depths");
  ASSERT_NE(bv, nullptr);
  EXPECT_TRUE(bv->FooterVisible());
  EXPECT_TRUE(bv->ShortNamesInHeader());
  // Never set above: this and the sort index show that loading does not switch on what was left
  // alone.
  EXPECT_FALSE(bv->GroupByBoxVisible());
  EXPECT_TRUE(bv->FilterActive());
  EXPECT_EQ(bv->Filter()->FilterText(), u"DEPTH > 2");
  ASSERT_EQ(bv->MRUFilters()->Count(), 1);
  EXPECT_EQ(bv->MRUFilters()->Filter(0)->FilterHex(), u"0C");
  ASSERT_EQ(bv->Columns()->Count(), 1);
  TSClass_StavixCxColumn* bc = bv->Columns()->Column(0);
  EXPECT_EQ(bc->FieldName(), u"DEPTH");
  EXPECT_EQ(bc->Width(), 80);
  EXPECT_EQ(bc->SortOrder(), scx_soDescending);
  EXPECT_EQ(bc->FooterSummaryKind(), scx_skAverage);
  EXPECT_EQ(bc->GroupIndex(), 0);
  EXPECT_EQ(bc->SortIndex(), -1);
  // Without a name the last view is returned, which the file has to have kept as Depths.
  EXPECT_EQ(back->ViewNeeded(), bv);
}

TEST_F(GridViews, ColumnsComeBackInTheOrderOfTheirIndex) {
  auto uv = TS_Stavix::CreateRoot<TSClass_StavixCxUserView>();
  TSClass_StavixCxColumns* cols = uv->DefaultViewNeeded()->Columns();
  // Added as F2, F0, F1 with the matching index, so the order of adding and the order of the index
  // differ, and the names show which column is which.
  for (int idx : {2, 0, 1}) cols->AddColumn(u"F" + IntToStr(idx))->SetColIndex(idx);
  auto back = RoundTrip(*uv);
  TSClass_StavixCxColumns* b = back->DefaultViewNeeded()->Columns();
  ASSERT_EQ(b->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b->Column(i)->ColIndex(), i);
    EXPECT_EQ(b->Column(i)->FieldName(), u"F" + IntToStr(i));
  }
  // an assignment sorts as well
  auto copy = TS_Stavix::CreateRoot<TSClass_StavixCxColumns>();
  copy->AssignClass(cols);
  // F2 was added first, so finding F0 in front means the copy was sorted by index and not taken
  // over as it stood.
  EXPECT_EQ(copy->Column(0)->FieldName(), u"F0");
}

TEST_F(GridViews, ANewColumnHasNothingSet) {
  auto cols = TS_Stavix::CreateRoot<TSClass_StavixCxColumns>();
  TSClass_StavixCxColumn* c = cols->AddColumn(u"X");
  EXPECT_TRUE(c->Visible());
  EXPECT_EQ(c->ColIndex(), 0);
  EXPECT_EQ(c->Width(), -1);
  // 0 is a usable group index, as the round trip above shows, so "no group" has to be -1.
  EXPECT_EQ(c->GroupIndex(), -1);
  EXPECT_EQ(c->SortIndex(), -1);
  EXPECT_EQ(c->SortOrder(), scx_soNone);
  EXPECT_EQ(c->FooterSummaryKind(), scx_skNone);
}

TEST_F(GridViews, ViewLookUps) {
  auto uv = TS_Stavix::CreateRoot<TSClass_StavixCxUserView>();
  // an empty user view gets exactly one view, the automatic one
  TSClass_StavixCxView* automatic = uv->ViewNeeded();
  EXPECT_TRUE(automatic->IsAutoSaveUserView());
  EXPECT_EQ(uv->ViewNeeded(), automatic);
  EXPECT_EQ(uv->Views()->Count(), 1);
  EXPECT_EQ(uv->ViewNeeded(String()), automatic);
  // The automatic view is the one with the empty name; asking for that name finds it and creates
  // no second one.
  EXPECT_EQ(uv->FindView(u""), automatic);

  TSClass_StavixCxView* named = uv->ViewNeeded(u"Layers");
  EXPECT_EQ(uv->ViewNeeded(u"LAYERS"), named);  // letter case ignored, nothing created
  EXPECT_EQ(uv->Views()->Count(), 2);

  uv->SetLastView(u"Layers");
  EXPECT_EQ(uv->ViewNeeded(), named);
  uv->DeleteView(u"layers");
  EXPECT_EQ(uv->FindView(u"Layers"), nullptr);
  // LastView still names the deleted view. A name that leads nowhere falls back to the automatic
  // view.
  EXPECT_EQ(uv->ViewNeeded(), automatic);  // the last view is gone
  // Deleting an unknown name changes nothing and raises nothing.
  uv->DeleteView(u"none");
  EXPECT_EQ(uv->Views()->Count(), 1);
}

TEST_F(GridViews, ViewNamesListTheAutomaticViewOnlyWhenAsked) {
  auto uv = TS_Stavix::CreateRoot<TSClass_StavixCxUserView>();
  uv->ViewNeeded(u"A");
  uv->DefaultViewNeeded();
  uv->ViewNeeded(u"B");
  // The old entry must be gone after the call, which shows that the list is replaced and not
  // extended.
  std::vector<std::pair<String, TS_Stavix*>> list{{u"old", nullptr}};
  uv->Views()->GetViewNames(list, false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, u"A");
  EXPECT_EQ(list[1].first, u"B");
  uv->Views()->GetViewNames(list, true);
  ASSERT_EQ(list.size(), 3u);
  // The automatic view was created second and keeps that place between A and B. Its empty name is
  // replaced by a readable text, while the pointer beside it still leads to the view itself.
  EXPECT_EQ(list[1].first, u"<User defined view>");
  EXPECT_EQ(list[1].second, uv->FindView(u""));
}

TEST_F(GridViews, HeaderCaptionsOfferTheOtherChoice) {
  auto v = TS_Stavix::CreateRoot<TSClass_StavixCxView>();
  // The caption names what choosing the entry would switch to, not the present state: long names
  // are shown at first, so short ones are offered.
  EXPECT_EQ(v->HeaderNamesMenuCaption(), u"Short field name");
  EXPECT_EQ(v->HeaderUnitsMenuCaption(), u"With measurement units");
  v->SetShortNamesInHeader(true);
  v->SetFieldUnitsInHeader(true);
  EXPECT_EQ(v->HeaderNamesMenuCaption(), u"Long field name");
  EXPECT_EQ(v->HeaderUnitsMenuCaption(), u"Without measurement units");
}

TEST_F(GridViews, ResetKeepsNameAndHeaderOptions) {
  auto v = TS_Stavix::CreateRoot<TSClass_StavixCxView>();
  v->SetViewName(u"Mine");
  v->SetShortNamesInHeader(true);
  v->SetFooterVisible(true);
  v->MRUFilters()->AddFilter(u"01", u"x");
  v->Columns()->AddColumn(u"A");
  v->Columns()->AddColumn(u"B");
  // Footer, columns and filters go back to the start while the name and the short header names
  // stay. Two columns are present, so removing just one would be noticed.
  v->Reset();
  EXPECT_EQ(v->ViewName(), u"Mine");
  EXPECT_TRUE(v->ShortNamesInHeader());
  EXPECT_FALSE(v->FieldUnitsInHeader());
  EXPECT_FALSE(v->FooterVisible());
  EXPECT_EQ(v->Columns()->Count(), 0);
  EXPECT_EQ(v->MRUFilters()->Count(), 0);
}

TEST_F(GridViews, DeveloperDocumentationRoundTrips) {
  auto doc = TS_Stavix::CreateRoot<TSClass_StavixDeveloperDocumentation>();
  // AddClassToCollection returns a general pointer. The cast is right because the class
  // information passed along names the very class that is cast to; change both together.
  auto* cd = static_cast<TSClass_StavixClassDescription*>(doc->StavixClassDescriptions()->AddClassToCollection(
      TSClass_StavixClassDescription::StaticClassInfo()));
  cd->SetClassID(1087);
  cd->SetStavixClassName(u"TSClass_StavixCxUserView");
  cd->SetClassDescription(u"Saved views");
  auto* pd = static_cast<TSClass_StavixPropertyDescription*>(cd->StavixPropertyDescriptions()->AddClassToCollection(
      TSClass_StavixPropertyDescription::StaticClassInfo()));
  pd->SetPropertyIndex(3);
  pd->SetPropertyXMLID(u"LastView");
  // Both limits can be held exactly in binary, and one is negative, so sign and fraction are
  // tested without rounding.
  pd->SetPropertyMin(-1.5);
  pd->SetPropertyMax(2.5);
  auto* ref = static_cast<TSClass_StavixClassDescriptionRef*>(cd->StavixSubClassDescriptions()->AddClassToCollection(
      TSClass_StavixClassDescriptionRef::StaticClassInfo()));
  ref->SetClassIndex(2);
  ref->SetSClassName(u"TSClass_StavixCxViews");
  ref->SetDisplayName(u"Views");

  auto back = RoundTrip(*doc);
  EXPECT_NE(Header().find("Stavix-StavixDeveloperDocumentation"), std::string::npos);
  ASSERT_EQ(back->StavixClassDescriptions()->Count(), 1);
  // The cast relies on the file having restored the objects with the class they were saved with,
  // and the count was asserted first so that entry 0 exists.
  auto* bcd = static_cast<TSClass_StavixClassDescription*>(back->StavixClassDescriptions()->ObjectAt(0));
  EXPECT_EQ(bcd->ClassID(), 1087);
  EXPECT_EQ(bcd->ClassDescription(), u"Saved views");
  auto* bpd = static_cast<TSClass_StavixPropertyDescription*>(bcd->StavixPropertyDescriptions()->ObjectAt(0));
  EXPECT_EQ(bpd->PropertyIndex(), 3);
  EXPECT_EQ(bpd->PropertyXMLID(), u"LastView");
  EXPECT_DOUBLE_EQ(bpd->PropertyMin(), -1.5);
  EXPECT_DOUBLE_EQ(bpd->PropertyMax(), 2.5);
  auto* bref = static_cast<TSClass_StavixClassDescriptionRef*>(bcd->StavixSubClassDescriptions()->ObjectAt(0));
  EXPECT_EQ(bref->ClassIndex(), 2);
  EXPECT_EQ(bref->DisplayName(), u"Views");
}

}  // namespace
