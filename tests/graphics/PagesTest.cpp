/*
 * Exercises paper formats, paper size lists, page parameters, coordinate conversion, status texts
 * and the view history of a graphic page. Two length scales meet here: page values are whole
 * tenths of a millimetre, while paper sizes are in centimetres, so 2100 and 21 are the same width.
 * Format searches work on plain numbers, paper lists match entries by an ident built from the
 * sides, and the page combines its parameters, units, projection and views. Expected labels are
 * fetched from the message tables that the fixture loads. The hook for system paper sizes is
 * shared by all tests, so the fixture clears it after each one.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PaperSizes.h"

namespace stavix {
namespace {

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicPageClasses();
  }
  // The hook outlives the test that sets it. Left in place, it would replace the built-in sizes in
  // later tests that expect 22 of them.
  void TearDown() override { SystemPaperSizesHooks().AddSystemPaperSizes = nullptr; }

  // Saves the object, rewinds the stream and loads the data into a new root of the same type. The
  // result is a separate object, so a test can compare it with the original.
  template <class T>
  static StavixPtr<T> RoundTrip(T& object) {
    TStavixStream s;
    object.SaveStavixClassToStream(s);
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<T>();
    back->LoadStavixClassFromStream(s);
    return back;
  }

  // Takes the sides in centimetres and returns a root the caller owns. Tests that pass a temporary
  // to a list rely on the list keeping a copy.
  static StavixPtr<TSClass_PaperSize> Paper(const String& name, double w, double h) {
    auto p = TS_Stavix::CreateRoot<TSClass_PaperSize>();
    p->SetName(name);
    p->SetWidth(w);
    p->SetHeight(h);
    return p;
  }
};

TEST_F(PagesTest, ClassIdsNameTheImplementations) {
  EXPECT_EQ(GetStavixClass(168), &TSClass_PageParams::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(172), &TSClass_GraphicPage::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(281), &TSClass_PageViews::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(1051), &TSClass_PaperSize::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(1052), &TSClass_PaperSizes::StaticClassInfo());
}

TEST_F(PagesTest, ExactAndEnclosingStandardFormats) {
  struct Case {
    int32_t w, h;
    int32_t exact;
    bool exactLandscape;
    int32_t enclosing;
    uint8_t orientation;
  };
  // Index 1 is 2100 x 2970 and index 2 is 2970 x 4200; 6 means that no standard format fits. One
  // unit too much is enough to miss: 2100 x 2971 has no exact match and needs format 2 to enclose
  // it. 3000 x 2000 is wider than format 1 even when turned, so it also takes format 2, in
  // landscape. A square counts as portrait.
  const Case cases[] = {
      {2970, 2100, 1, true, 1, kPageOrientLandscape},
      {2100, 2970, 1, false, 1, kPageOrientPortrait},
      {2100, 2971, 6, false, 2, kPageOrientPortrait},
      {1480, 2100, 0, false, 0, kPageOrientPortrait},
      {100, 100, 6, false, 0, kPageOrientPortrait},
      {3000, 2000, 6, false, 2, kPageOrientLandscape},
      {11890, 8410, 5, true, 5, kPageOrientLandscape},
      {9000, 12000, 6, false, 6, kPageOrientPortrait},
  };
  for (const Case& c : cases) {
    int32_t index = -1;
    bool landscape = false;
    ExactPageFormat(c.w, c.h, index, landscape);
    EXPECT_EQ(index, c.exact) << c.w << "x" << c.h;
    EXPECT_EQ(landscape, c.exactLandscape) << c.w << "x" << c.h;
    uint8_t orientation = 0;
    SmallestEnclosingPageFormat(c.w, c.h, index, orientation);
    EXPECT_EQ(index, c.enclosing) << c.w << "x" << c.h;
    EXPECT_EQ(orientation, c.orientation) << c.w << "x" << c.h;
  }
}

TEST_F(PagesTest, StrictlyEnclosingFormatAndStandardSizes) {
  struct Case {
    int32_t w, h, index;
    bool landscape;
  };
  // Here the format must be larger on both sides, so 2100 x 2970 no longer fits format 1 and moves
  // on to 2, while 2000 x 2900 still gets 1. Turned, 2970 x 2000 fails on the equal width in the
  // same way. A width of 0 gives index 0 whatever the height. Index 6 is the user row and 7 means
  // that even this row is too small, in which case landscape is false although 200000 is wider
  // than 1.
  const Case cases[] = {{0, 5000, 0, false},       {2100, 2970, 2, false}, {2000, 2900, 1, false},
                        {2970, 2000, 2, true},     {2900, 2000, 1, true},  {50000, 50000, 6, false},
                        {200000, 1, 7, false}};
  for (const Case& c : cases) {
    int32_t index = -1;
    // Starting from true shows that the function writes false itself and doesn't leave the
    // caller's value alone.
    bool landscape = true;
    SmallestStrictlyEnclosingPageFormat(c.w, c.h, index, landscape);
    EXPECT_EQ(index, c.index) << c.w << "x" << c.h;
    EXPECT_EQ(landscape, c.landscape) << c.w << "x" << c.h;
  }
  // A printer's own user row.
  int32_t index = -1;
  bool landscape = false;
  // The row passed in replaces the default user row. With 1000 x 1000 it can't hold 50000 x 50000,
  // so the answer changes from 6 to 7.
  SmallestStrictlyEnclosingPageFormat(50000, 50000, index, landscape, TStandardPageFormat{u"USER", 1000, 1000, -1});
  EXPECT_EQ(index, 7);

  int32_t w = 0, h = 0;
  // Landscape swaps the stored sides: 2100 x 2970 comes back as 2970 x 2100.
  ASSERT_TRUE(StandardPageFormatSize(1, true, w, h));
  EXPECT_EQ(w, 2970);
  EXPECT_EQ(h, 2100);
  ASSERT_TRUE(StandardPageFormatSize(5, false, w, h));
  EXPECT_EQ(h, 11890);
  // The user row has no fixed size, so index 6 is refused just like a negative one.
  EXPECT_FALSE(StandardPageFormatSize(6, false, w, h));
  EXPECT_FALSE(StandardPageFormatSize(-1, false, w, h));
  EXPECT_EQ(StandardPageFormats()[3].PaperCode, 66);
}

TEST_F(PagesTest, PaperSizeIdentOrientationAndValidation) {
  auto p = TS_Stavix::CreateRoot<TSClass_PaperSize>();
  EXPECT_EQ(p->Name(), GetMessage(4721));
  EXPECT_DOUBLE_EQ(p->Width(), 5);
  EXPECT_EQ(p->SUnit(), u"cm");
  EXPECT_EQ(p->Ident(), u"5000+5000");
  p->SetName(u"");
  EXPECT_EQ(p->GetUserClassName(), GetMessage(1046));

  auto a4 = Paper(u"A4", 29.7, 21);
  // The ident holds the sides in thousandths of a centimetre with the smaller first: 29.7 x 21
  // becomes 21000+29700. Turning the sheet doesn't change it, so both orientations match the same
  // entry.
  EXPECT_EQ(a4->Ident(), u"21000+29700");
  EXPECT_TRUE(a4->IsLandscape());
  // The result tells whether the sides were swapped. The sheet is already landscape, so asking for
  // landscape does nothing; asking for portrait swaps them and leaves a width of 21.
  EXPECT_FALSE(a4->SetPageAlign(true));
  EXPECT_TRUE(a4->SetPageAlign(false));
  EXPECT_DOUBLE_EQ(a4->Width(), 21);
  EXPECT_EQ(a4->Ident(), u"21000+29700");

  TTS_ValidInfo info;
  EXPECT_TRUE(a4->ClassIsValid(info));
  a4->SetHeight(0);
  EXPECT_FALSE(a4->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(8676));
}

TEST_F(PagesTest, BuiltInSizesAndIdentLookups) {
  auto list = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  list->AddSystemPaperSizes();
  // The count is asserted because the next lines index up to entry 21.
  ASSERT_EQ(list->Count(), 22);
  EXPECT_EQ(list->PaperSize(0)->Name(), u"A0");
  EXPECT_DOUBLE_EQ(list->PaperSize(0)->Height(), 118.9);
  EXPECT_EQ(list->PaperSize(21)->Name(), u"4 x 6 Card");
  EXPECT_EQ(list->GetIndexByIdent(u"21000+29700"), 4);
  EXPECT_EQ(list->GetIndexByIdent(u"1+2"), -1);
  // Half a centimetre by 0.9 has a seven-character ident: never found or added.
  auto tiny = Paper(u"Tiny", 0.5, 0.9);
  EXPECT_EQ(tiny->Ident(), u"500+900");
  EXPECT_EQ(list->GetIndexByIdent(tiny->Ident()), -1);
  list->AddGraphicPaperSize(*tiny);
  EXPECT_EQ(list->Count(), 22);
  // The flag on the passed object also stays false, which shows that the call changed neither the
  // list nor its argument.
  EXPECT_FALSE(tiny->IsGraphicOnly);
}

TEST_F(PagesTest, GraphicPaperSizesAreMarkedOrAdded) {
  auto list = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  list->AddSystemPaperSizes();
  // The name and orientation differ from the built-in A4, but the ident is the same. The existing
  // entry 4 is therefore marked as used in the graphic and nothing is added.
  auto a4 = Paper(u"My A4", 29.7, 21);
  list->AddGraphicPaperSize(*a4);
  EXPECT_EQ(list->Count(), 22);
  EXPECT_TRUE(list->PaperSize(4)->IsInGraphic());
  EXPECT_FALSE(list->HasGraphicOnlyPaperSize());

  // No built-in size is 30 x 30, so a new entry goes to the end at index 22. The empty name is
  // replaced by message 4721, and the flag is set on the passed object as well as on the entry in
  // the list.
  auto own = Paper(u"", 30, 30);
  list->AddGraphicPaperSize(*own);
  ASSERT_EQ(list->Count(), 23);
  const TSClass_PaperSize* added = list->PaperSize(22);
  EXPECT_TRUE(added->IsGraphicOnly);
  EXPECT_TRUE(added->IsUserDefined());
  EXPECT_EQ(added->Name(), GetMessage(4721));
  EXPECT_TRUE(own->IsGraphicOnly);
  EXPECT_TRUE(list->HasGraphicOnlyPaperSize());
}

TEST_F(PagesTest, QuickViewListIsBuiltSortedByName) {
  auto graphicList = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  // Emptying the list first makes sure that it holds just the two sizes added below.
  graphicList->FreeAll();
  graphicList->AddClassCopyToCollection(*Paper(u"Office A4", 21, 29.7));
  graphicList->AddClassCopyToCollection(*Paper(u"mine", 33, 33));
  auto pageSize = Paper(u"A3", 42, 29.7);
  auto qvc = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  // This entry must be gone afterwards, since preparing the list rebuilds it and doesn't add to
  // what was there.
  qvc->AddClassCopyToCollection(*Paper(u"left over", 1, 1));
  qvc->PrepareForQVC(graphicList.get(), pageSize.get());
  // 22 built-in sizes plus "mine". "Office A4" and the A3 page size match built-in entries by
  // ident and only mark them.
  ASSERT_EQ(qvc->Count(), 23);
  for (int i = 1; i < qvc->Count(); ++i)
    EXPECT_LE(qvc->PaperSize(i - 1)->GetSortValue().AsString(), qvc->PaperSize(i)->GetSortValue().AsString());
  EXPECT_EQ(qvc->PaperSize(0)->Name(), u"4 x 6 Card");
  // Sorting by name moves the entries, so A4 is no longer at index 4 and has to be found by ident.
  // It keeps its built-in name and doesn't take over "Office A4".
  const TSClass_PaperSize* a4 = qvc->PaperSize(qvc->GetIndexByIdent(u"21000+29700"));
  EXPECT_EQ(a4->Name(), u"A4");
  EXPECT_TRUE(a4->IsInGraphic());
  const TSClass_PaperSize* a3 = qvc->PaperSize(qvc->GetIndexByIdent(u"29700+42000"));
  EXPECT_TRUE(a3->IsInGraphic());
  const TSClass_PaperSize* mine = qvc->PaperSize(qvc->GetIndexByIdent(u"33000+33000"));
  EXPECT_EQ(mine->Name(), u"mine");
  EXPECT_TRUE(mine->IsGraphicOnly);
  EXPECT_TRUE(mine->IsInGraphic());
  EXPECT_EQ(qvc->CollectionClassItemByName(u"left over", false), nullptr);
}

TEST_F(PagesTest, InstallationPaperSizesInterimAndRegistered) {
  auto list = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  AddInstallationPaperSizes(*list);
  EXPECT_EQ(list->Count(), 22);
  // A registered hook takes the place of the built-in sizes and is not added to them, so the
  // second list ends up with one entry instead of 23.
  SystemPaperSizesHooks().AddSystemPaperSizes = [](TSClass_PaperSizes& into) {
    into.AddClassCopyToCollection(*Paper(u"Site sheet", 50, 70));
  };
  auto own = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  AddInstallationPaperSizes(*own);
  ASSERT_EQ(own->Count(), 1);
  EXPECT_EQ(own->PaperSize(0)->Name(), u"Site sheet");
}

TEST_F(PagesTest, PageParamsSizesFormatsAndSavedOldValues) {
  auto params = TS_Stavix::CreateRoot<TSClass_PageParams>();
  EXPECT_EQ(params->PageSizeX(), 2100);
  EXPECT_EQ(params->PageSizeY(), 2970);
  EXPECT_EQ(params->DefaultPageFormat(), 1);
  EXPECT_EQ(params->OldPageFormat(), 1);
  EXPECT_EQ(params->GetUserClassName(), GetMessage(1045));

  params->SetPageSizeX(2970);
  params->SetPageSizeY(2100);
  // The sides are set as 2970 and 2100 but kept as a paper size in centimetres. Turned this way,
  // the sheet still counts as format 1.
  EXPECT_DOUBLE_EQ(params->PaperSize()->Width(), 29.7);
  EXPECT_EQ(params->DefaultPageFormat(), 1);
  // After loading, the old format, orientation and sizes describe the page as it was when saved,
  // here format 1 in landscape, so later changes can be compared with the stored state.
  auto back = RoundTrip(*params);
  EXPECT_EQ(back->OldPageFormat(), 1);
  EXPECT_TRUE(back->OldPageLandscape());
  EXPECT_EQ(back->PrevPageSizeX(), 2970);
  EXPECT_EQ(back->PrevPageSizeY(), 2100);
  EXPECT_EQ(back->PageSizeX(), 2970);

  // Remembers 2970 x 2100 for RestorePaperSize below. The change to format 2 and the refused
  // format 6 in between don't touch the remembered size.
  params->SetOldPaperSize();
  EXPECT_TRUE(params->SetDefaultPageSizes(2, true));
  EXPECT_EQ(params->PageSizeX(), 4200);
  EXPECT_EQ(params->PageSizeY(), 2970);
  EXPECT_FALSE(params->SetDefaultPageSizes(6, false));
  EXPECT_EQ(params->PageSizeX(), 4200);
  params->RestorePaperSize();
  EXPECT_EQ(params->PageSizeX(), 2970);
  // An odd size has no standard format.
  params->SetPageSizeY(2101);
  EXPECT_EQ(params->DefaultPageFormat(), 6);
}

TEST_F(PagesTest, DefaultsOfTheGraphicPage) {
  auto page = TS_Stavix::CreateRoot<TSClass_GraphicPage>();
  ASSERT_EQ(page->PositionUnits()->Count(), 1);
  EXPECT_DOUBLE_EQ(page->PositionUnits()->Unit(0)->ProjectionUnitFactor(), 100);
  EXPECT_EQ(page->PositionUnits()->Unit(0)->ProjectionUnitName(), u"");
  ASSERT_EQ(page->SizeUnits()->Count(), 3);
  EXPECT_EQ(page->SizeUnits()->Unit(0)->ProjectionUnitName(), u"km");
  EXPECT_EQ(page->SizeUnits()->Unit(2)->ProjectionUnitName(), u"cm");
  // Units are kept from the largest factor to the smallest, whatever the order of adding. 1000
  // belongs between the kilometre and the metre, so the new unit lands at index 1.
  page->SizeUnits()->AddUnit(1000, u"10 m");
  EXPECT_EQ(page->SizeUnits()->Unit(1)->ProjectionUnitName(), u"10 m");
  ASSERT_EQ(page->PageViews()->Count(), 1);
  // The first view is centred on the default page: 2100 / 2 = 1050 and 2970 / 2 = 1485.
  EXPECT_EQ(page->PageViews()->View(0)->CenterX(), 1050);
  EXPECT_EQ(page->PageViews()->View(0)->CenterY(), 1485);
  EXPECT_DOUBLE_EQ(page->PageViews()->View(0)->Zoom(), 1);
  EXPECT_DOUBLE_EQ(page->ProjectionParams()->ScaleX(), 0.01);
  EXPECT_TRUE(page->ProjectionParams()->XDirectionRight());
  EXPECT_TRUE(page->ProjectionParams()->YDirectionDown());
  EXPECT_FALSE(page->ProjectionParams()->UseProjection());
}

TEST_F(PagesTest, PageAndRealWorldCoordinates) {
  auto page = TS_Stavix::CreateRoot<TSClass_GraphicPage>();
  TSClass_ProjectionParams* p = page->ProjectionParams();
  EXPECT_DOUBLE_EQ(page->GetWX(2100), 21);  // 1:1
  p->SetPaperPosX(100);
  p->SetWorldPosX(5000);
  p->SetScaleX(10);
  // The distance from the paper position is scaled and added to the world position: 5000 + (150 -
  // 100) * 10 = 5500. GetPX goes the other way. The projection parameters count here even though
  // UseProjection is still off.
  EXPECT_DOUBLE_EQ(page->GetWX(150), 5500);
  EXPECT_EQ(page->GetPX(5500), 150);
  // Halves go to the even neighbour, not always upwards, so a page position can be half a unit off
  // after going to world coordinates and back.
  EXPECT_EQ(page->GetPX(5025), 102);  // 2.5 rounds to 2
  EXPECT_EQ(page->GetPX(5035), 104);  // 3.5 rounds to 4
  // The same distance is now subtracted: 5000 - 50 * 10 = 4500.
  p->SetXDirectionRight(false);
  EXPECT_DOUBLE_EQ(page->GetWX(150), 4500);
  EXPECT_EQ(page->GetPX(4500), 150);
  p->SetPaperPosY(10);
  p->SetWorldPosY(0);
  p->SetScaleY(2);
  p->SetYDirectionDown(false);
  // With y pointing up, 0 - (0 - 10) * 2 = 20.
  EXPECT_DOUBLE_EQ(page->GetWY(0), 20);
  EXPECT_EQ(page->GetPY(20), 0);
}

TEST_F(PagesTest, CoordinateAndStatusTexts) {
  auto page = TS_Stavix::CreateRoot<TSClass_GraphicPage>();
  EXPECT_EQ(page->GetKoordTxt(2100, 0, page->PositionUnits()), u": 21.00 cm");
  EXPECT_EQ(page->GetPagePosXTxt(2100), u" " + GetMessage(1249) + u": 21.00 cm");
  EXPECT_EQ(page->GetPageSizeYTxt(2970), u" " + GetMessage(1243) + u": 29.70 cm");
  // From here on the second argument, the world value, is shown. Before, the text came from the
  // page value and the world value was ignored.
  page->ProjectionParams()->SetUseProjection(true);
  struct Case {
    double world;
    const char16_t* want;
  };
  // The largest unit that fits the value is chosen, ignoring the sign: 250 / 100 gives 2.50 m and
  // -300 gives -3.00 m. A value below every factor, such as 0.5, uses the smallest unit.
  const Case sizes[] = {{250, u": 2.50 m"}, {250000, u": 2.50 km"}, {0.5, u": 0.50 cm"}, {-300, u": -3.00 m"}};
  for (const Case& c : sizes) EXPECT_EQ(page->GetKoordTxt(0, c.world, page->SizeUnits()), c.want) << c.world;
  // The default position unit has the factor 100 and an empty name, so the text ends in a space.
  // With no units at all, the value is shown undivided in centimetres.
  EXPECT_EQ(page->GetKoordTxt(0, 5000, page->PositionUnits()), u": 50.00 ");
  page->PositionUnits()->FreeAll();
  EXPECT_EQ(page->GetKoordTxt(0, 5000, page->PositionUnits()), u": 5000.00 cm");

  page->ProjectionParams()->SetUseProjection(false);
  TSL_ObjPKoord& o = page->ObjPosPoint;
  o.ObjPointX1 = 500;
  // ObjPointX2 and ObjPointY2 are shown as extents, not as a second corner: 300 reads 3.00 cm
  // although X1 is 500. The type picks the labels and whether there is an extent at all: none for
  // a cursor, only the x one for a circle.
  o.ObjPointX2 = 300;
  o.ObjPointY2 = 400;
  o.ObjPointType = PPT_Curs;
  EXPECT_EQ(page->GetPosXTxt(), u" " + GetMessage(1247) + u": 5.00 cm");
  EXPECT_EQ(page->GetWideXTxt(), u"");
  EXPECT_EQ(page->GetWideYTxt(), u"");
  o.ObjPointType = PPT_Rect;
  EXPECT_EQ(page->GetPosXTxt(), u" " + GetMessage(1249) + u": 5.00 cm");
  EXPECT_EQ(page->GetWideXTxt(), u" " + GetMessage(1242) + u": 3.00 cm");
  EXPECT_EQ(page->GetWideYTxt(), u" " + GetMessage(1243) + u": 4.00 cm");
  o.ObjPointType = PPT_Line;
  EXPECT_EQ(page->GetWideXTxt(), u" " + GetMessage(1244) + u": 3.00 cm");
  EXPECT_EQ(page->GetWideYTxt(), u" " + GetMessage(1245) + u": 4.00 cm");
  o.ObjPointType = PPT_Circ;
  EXPECT_EQ(page->GetWideXTxt(), u" " + GetMessage(1246) + u": 3.00 cm");
  EXPECT_EQ(page->GetWideYTxt(), u"");
}

TEST_F(PagesTest, ViewHistory) {
  auto page = TS_Stavix::CreateRoot<TSClass_GraphicPage>();
  TSClass_PageViews* views = page->PageViews();
  EXPECT_FALSE(views->AddView(1050, 1485, 1));  // the same as the last view
  EXPECT_EQ(views->Count(), 1);
  // The default view plus these 16 make 17, one more than the history keeps.
  for (int i = 1; i <= 16; ++i) page->AddView(i, i, 2);
  ASSERT_EQ(views->Count(), 16);  // the seventeenth pushed out the first
  EXPECT_EQ(views->View(0)->CenterX(), 1);
  EXPECT_EQ(page->ActivePageView(), 15);

  TSClass_PageView* v = nullptr;
  EXPECT_FALSE(page->GetViewNext(v));
  ASSERT_TRUE(page->GetViewPrev(v));
  EXPECT_EQ(v->CenterX(), 15);
  ASSERT_TRUE(page->GetViewPrev(v));
  EXPECT_EQ(page->ActivePageView(), 13);
  // A new view drops the ones after the active view.
  page->AddView(99, 99, 3);
  EXPECT_EQ(views->Count(), 15);
  EXPECT_EQ(page->ActivePageView(), 14);
  EXPECT_EQ(views->View(14)->CenterX(), 99);
  // The body is empty because GetViewPrev itself moves the active view. It returns false at the
  // first view, which ends the loop.
  while (page->GetViewPrev(v)) {
  }
  EXPECT_EQ(page->ActivePageView(), 0);
  ASSERT_TRUE(page->GetViewNext(v));
  EXPECT_EQ(v->CenterX(), 2);
}

TEST_F(PagesTest, LoadedActiveViewBeyondTheLastIsLowered) {
  auto page = TS_Stavix::CreateRoot<TSClass_GraphicPage>();
  page->PageViews()->AddView(1, 1, 1);
  // There are two views, so the last valid index is 1. The saved 5 is lowered to that on loading,
  // which keeps the active index inside the list.
  page->SetActivePageView(5);
  auto back = RoundTrip(*page);
  EXPECT_EQ(back->PageViews()->Count(), 2);
  EXPECT_EQ(back->ActivePageView(), 1);
  EXPECT_EQ(back->PageParams()->PageSizeX(), 2100);
}

}  // namespace
}  // namespace stavix
