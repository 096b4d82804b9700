// The sign descriptions: single, merged and graphic signs with their colours.
#include <gtest/gtest.h>

#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicSign.h"

namespace stavix {
namespace {

// Gives each test a fresh root graphic sign and an unmodified set of registry services. The tests
// change the merged sign through Defs() and the colours through sign->Colors(), then check what
// the graphic sign derives from both.
class GraphicSignTest : public ::testing::Test {
 protected:
  // The class tables are filled before CreateRoot asks for an object of a registered class.
  // English is fixed because NamesByOwner compares literal English texts.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddGraphicSignClasses();
    sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  }
  // The services are shared by all tests, so a hook left behind would change the next one. The
  // preview test also installs a lambda that captures its own locals by reference, and these are
  // gone once the test body returns.
  void TearDown() override { SignRegistryServices() = TSignRegistryServices(); }

  TSClass_MergedSign& Defs() { return *sign->SignDefs(); }
  StavixPtr<TSClass_GraphicSign> sign;
};

TEST_F(GraphicSignTest, NewSignIsAnEmptyBrushOnWhiteInTheDefaultLibrary) {
  EXPECT_EQ(Defs().SignType(), FTSL_Brush);
  EXPECT_EQ(Defs().SignTab(), u"STAVDEF");
  EXPECT_EQ(Defs().MainSign(1)->Intensity(), 1);
  EXPECT_EQ(sign->Colors()->BackColor(), 0xFFFFFFu);
  EXPECT_EQ(sign->Colors()->SignColor(), 0u);
  EXPECT_TRUE(sign->IsEmptySign());
  EXPECT_FALSE(sign->HasVectorSign());
  EXPECT_FALSE(sign->HasSolidHatch());
  // a registered sign registry names the default library of a new sign
  SignRegistryServices().DefaultSignTable = [] { return String(u"DIN4023"); };
  // The hook is read when a merged sign is created. The sign from SetUp was built before the hook
  // was set, so a second object is needed to see the new default.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_MergedSign>()->SignTab(), u"DIN4023");
}

// Entries are numbered from 1 to 4, and a number outside that range is redirected to entry 1
// instead of failing. Comparing the pointers proves that it is the same object, not an equal copy.
TEST_F(GraphicSignTest, IndexesOutsideOneToFourMeanOne) {
  EXPECT_EQ(Defs().MainSign(0), Defs().MainSign(1));
  EXPECT_EQ(Defs().MainSign(7), Defs().MainSign(1));
  // Guards the upper end: an accessor that returned entry 1 for every number would pass the two
  // checks above.
  EXPECT_NE(Defs().MainSign(4), Defs().MainSign(1));
  // The redirect holds for writing too. Number 9 lands in entry 1, so reading 1 or -2 gives 44 and
  // the count is 1.
  Defs().SetAddSign(9, 44);
  EXPECT_EQ(Defs().AddSign(1), 44);
  EXPECT_EQ(Defs().AddSign(-2), 44);
  EXPECT_EQ(Defs().AddSignC(), 1);
}

// The count says how many entries are in use, not how far the used ones reach. With only main sign
// 2 set, MainSignC is 1 although the sign sits in the second place, so a loop up to the count
// meets just the empty first entry. Additional sign 33 in entry 2 behaves the same way.
TEST_F(GraphicSignTest, DrawSignCountsOnlyUsedMainSignsButCopiesAllFour) {
  Defs().MainSign(2)->SetIndex(12);
  Defs().MainSign(2)->SetIntensity(4);
  Defs().HelpSign()->SetIndex(7);
  Defs().HelpSign()->SetIntensity(2);
  Defs().SetAddSign(1, 0);
  Defs().SetAddSign(2, 33);
  sign->Colors()->SetBackColor(0x00FF00);
  sign->Colors()->SetSignColor(0x0000FF);
  sign->Colors()->SetTransparent(true);
  EXPECT_EQ(Defs().MainSignC(), 1);
  const TDrawSign d = sign->DrawSign();
  EXPECT_EQ(d.MainSignC, 1);
  // entry 1 holds sign 0: the hatch fill draws no main sign
  EXPECT_EQ(d.MainSign[0].Sign, 0);
  // The accessors count from 1 and the draw sign's arrays from 0, so MainSign(2) arrives as
  // MainSign[1].
  EXPECT_EQ(d.MainSign[1].Sign, 12);
  EXPECT_EQ(d.MainSign[1].Quantity, 4);
  EXPECT_EQ(d.SubSign.Sign, 7);
  EXPECT_EQ(d.SubSign.Quantity, 2);
  EXPECT_EQ(d.BackColor, 0x00FF00u);
  EXPECT_EQ(d.SignColor, 0x0000FFu);
  EXPECT_TRUE(d.Transparent);
  // one additional sign counted; entry 1 is additional sign 1
  EXPECT_EQ(d.AddSignC, 1);
  EXPECT_EQ(d.AddSign[0], 0);
}

TEST_F(GraphicSignTest, BuildFromDrawSignKeepsTypeAndLibrary) {
  // Type, library, main sign 3 and additional sign 4 are set beforehand to values the draw sign
  // does not supply. The first two must survive the build, while the last two must be wiped.
  Defs().SetSignType(FTSL_Vector);
  Defs().SetSignTab(u"BS5930");
  Defs().MainSign(3)->SetIndex(99);
  Defs().SetAddSign(4, 5);
  TDrawSign d;
  d.MainSignC = 2;
  d.MainSign[0] = {101, 3};
  d.MainSign[1] = {102, 2};
  d.MainSign[2] = {103, 1};  // beyond MainSignC: not taken
  d.SubSign = {20, 1};
  d.BackColor = 0x123456;
  d.SignColor = 0x654321;
  d.Transparent = true;
  d.AddSignC = 1;
  // AddSignC is 1, so 301 is taken and 302 is ignored, although it is filled in.
  d.AddSign = {301, 302, 0, 0};
  sign->BuildFromDrawSign(d);
  EXPECT_EQ(Defs().SignType(), FTSL_Vector);
  EXPECT_EQ(Defs().SignTab(), u"BS5930");
  EXPECT_EQ(Defs().MainSign(1)->Index(), 101);
  EXPECT_EQ(Defs().MainSign(1)->Intensity(), 3);
  EXPECT_EQ(Defs().MainSign(2)->Index(), 102);
  EXPECT_EQ(Defs().MainSign(3)->Index(), 0);  // cleared
  EXPECT_EQ(Defs().HelpSign()->Index(), 20);
  EXPECT_EQ(Defs().AddSign(1), 301);
  EXPECT_EQ(Defs().AddSign(2), 0);
  EXPECT_EQ(Defs().AddSign(4), 0);  // cleared
  // Taking over a draw sign also marks the colours as user defined, which the draw sign itself has
  // no field for.
  EXPECT_TRUE(sign->Colors()->UserDefined());
  EXPECT_TRUE(sign->Colors()->Transparent());
  EXPECT_EQ(sign->GetMasterColor(), 0x123456u);
  // and back: the same draw sign
  const TDrawSign back = sign->GetDrawSign();
  // The used entries are packed from 1 here, so counts and positions agree, unlike in the test
  // that leaves main sign 1 empty.
  EXPECT_EQ(back.MainSignC, 2);
  EXPECT_EQ(back.MainSign[1].Sign, 102);
  EXPECT_EQ(back.AddSignC, 1);
  EXPECT_EQ(back.AddSign[0], 301);
}

TEST_F(GraphicSignTest, VectorSignsOfOneOrTwoMainSigns) {
  struct Case {
    uint16_t Second;
    uint8_t Intensity1, Intensity2;
  };
  // The second main sign decides both intensities: without one (0) they are 1 and 1, with 17 they
  // are 3 and 3.
  for (const Case& c : std::vector<Case>{{0, 1, 1}, {17, 3, 3}}) {
    SCOPED_TRACE(c.Second);
    // Refilled on every pass, so that each call has a leftover fourth sign to clear.
    Defs().MainSign(4)->SetIndex(9);
    // The sign colour comes before the background colour in this call; both are plain colour
    // numbers, so swapping them would still compile.
    sign->SetVectorSign(u"DIN4023", 5, 0x0000FF, 0xEEEEEE, c.Second);
    EXPECT_EQ(Defs().SignType(), FTSL_Vector);
    EXPECT_EQ(Defs().SignTab(), u"DIN4023");
    EXPECT_EQ(Defs().MainSign(1)->Index(), 5);
    EXPECT_EQ(Defs().MainSign(1)->Intensity(), c.Intensity1);
    EXPECT_EQ(Defs().MainSign(2)->Index(), c.Second);
    EXPECT_EQ(Defs().MainSign(2)->Intensity(), c.Intensity2);
    EXPECT_EQ(Defs().MainSign(4)->Index(), 0);
    EXPECT_EQ(sign->Colors()->SignColor(), 0x0000FFu);
    EXPECT_EQ(sign->Colors()->BackColor(), 0xEEEEEEu);
    EXPECT_TRUE(sign->HasVectorSign());
    EXPECT_EQ(sign->GetMasterColor(), 0xEEEEEEu);
  }
  TLegendSign legend;
  legend.SignIndex1 = 40;
  legend.SignIndex2 = 41;
  legend.BackColor = 0x111111;
  legend.SignColor = 0x222222;
  // A legend sign follows the same rule as SetVectorSign: its second index is 41, not 0, so the
  // intensity becomes 3.
  sign->BuildFromLegendSign(u"NEN", legend);
  EXPECT_EQ(Defs().SignTab(), u"NEN");
  EXPECT_EQ(Defs().MainSign(2)->Index(), 41);
  EXPECT_EQ(Defs().MainSign(2)->Intensity(), 3);
  EXPECT_EQ(sign->Colors()->BackColor(), 0x111111u);
  EXPECT_EQ(sign->Colors()->SignColor(), 0x222222u);
}

TEST_F(GraphicSignTest, SignTests) {
  struct Case {
    TSLBT_FillType Type;
    uint16_t Main1;
    bool Transparent;
    bool SolidHatch, Empty, Vector;
  };
  // A brush with main sign 0 is empty and has no solid hatch. A vector sign with main sign 0 is
  // neither empty nor a usable vector sign, yet it still counts as a solid hatch. Transparency
  // takes away the solid hatch but leaves the vector test true, as the last case shows.
  const std::vector<Case> cases = {
      {FTSL_Brush, 0, false, false, true, false},  {FTSL_Brush, 3, false, true, false, false},
      {FTSL_Brush, 3, true, false, false, false},  {FTSL_Vector, 0, false, true, false, false},
      {FTSL_Vector, 8, false, true, false, true},  {FTSL_Vector, 8, true, false, false, true},
  };
  // One sign serves all cases, so each pass sets all three inputs again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + std::to_string(c.Main1) + " " + std::to_string(c.Transparent));
    Defs().SetSignType(c.Type);
    Defs().MainSign(1)->SetIndex(c.Main1);
    sign->Colors()->SetTransparent(c.Transparent);
    EXPECT_EQ(sign->HasSolidHatch(), c.SolidHatch);
    EXPECT_EQ(sign->IsEmptySign(), c.Empty);
    EXPECT_EQ(sign->HasVectorSign(), c.Vector);
    EXPECT_EQ(sign->MainSignIndex(), c.Main1);
  }
}

TEST_F(GraphicSignTest, DefaultColoursFromTheLibraryForVectorSigns) {
  // Any other library or number yields 0x777777, so a lookup with the wrong arguments shows up in
  // the result.
  SignRegistryServices().SignBackColor = [](const String& tab, uint16_t number) -> uint32_t {
    return tab == u"DIN4023" && number == 5 ? 0x00AAFF : 0x777777;
  };
  // Both start at 1, which is neither expected result, so an output that was not written fails the
  // test.
  uint32_t back = 1, signColor = 1;
  sign->GetDefaultColors(back, signColor);  // a brush sign: white
  EXPECT_EQ(back, 0xFFFFFFu);
  EXPECT_EQ(signColor, 0u);
  sign->SetVectorSign(u"DIN4023", 5, 0x0000FF, 0xEEEEEE);
  // Reset because the first call left the expected 0 behind. The background needs no reset, since
  // white differs from the library colour.
  signColor = 1;
  sign->GetDefaultColors(back, signColor);
  // The library's colour is returned, not the 0xEEEEEE that the sign itself carries.
  EXPECT_EQ(back, 0x00AAFFu);
  EXPECT_EQ(signColor, 0u);
}

TEST_F(GraphicSignTest, StoredIntensityOutsideOneToFiveBecomesOne) {
  struct Case {
    uint8_t Stored, Read;
  };
  // 9 and 0 lie outside the range and read back as 1, while 5 is the upper limit and is kept.
  for (const Case& c : std::vector<Case>{{9, 1}, {0, 1}, {5, 5}, {3, 3}}) {
    auto single = TS_Stavix::CreateRoot<TSClass_SingleSign>();
    single->SetIndex(12);
    single->SetIntensity(c.Stored);
    TMemoryStream s;
    single->SaveStavixClassToStream(s);
    // Saving leaves the position behind the written data, so the stream is rewound before loading.
    s.SetPosition(0);
    auto loaded = TS_Stavix::CreateRoot<TSClass_SingleSign>();
    loaded->LoadStavixClassFromStream(s);
    // Index 12 shows that the load took place; an intensity of 1 alone could also be the starting
    // value of a new sign.
    EXPECT_EQ(loaded->Index(), 12);
    EXPECT_EQ(loaded->Intensity(), c.Read) << int(c.Stored);
  }
}

TEST_F(GraphicSignTest, NamesByOwner) {
  EXPECT_EQ(sign->GetUserClassName(), u"Fill");
  EXPECT_EQ(Defs().GetUserClassName(), u"Fill pattern");
  EXPECT_EQ(sign->Colors()->GetUserClassName(), u"Color / Transparency");
  EXPECT_EQ(sign->GetClassChangeMsg(), 201);
  struct Case {
    const char16_t* Owner;
    const char16_t* Name;
  };
  // The report layout and the grain configuration give the sign a name of their own. The other two
  // owners get the same name as a sign without an owner.
  const std::vector<Case> cases = {
      {u"TSClass_ReportLayout", u"Background"}, {u"TSClass_SVQ_Layer", u"Fill"},
      {u"TSClass_ReportGrainConfigF", u"Column heading"}, {u"TSClass_LogTable", u"Fill"},
  };
  for (const Case& c : cases) {
    // The owner is held for the whole pass because child is only a raw pointer.
    StavixPtr<TS_Stavix> owner = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(c.Owner));
    TS_Stavix* child = owner->ResetStavixClass(TSClass_GraphicSign::StaticClassInfo(), 4);
    EXPECT_EQ(child->GetUserClassName(), c.Name) << ToUtf8(c.Owner);
  }
}

TEST_F(GraphicSignTest, SignsOfLayerQueriesAndSymbolsEditAsSimpleVectorSigns) {
  EXPECT_EQ(sign->GetFrameClassName(), u"TSFrame_Stavix");
  auto clip = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  clip->SetVectorSign(u"DIN4023", 12, 0x0000FF, 0x00FFFF);
  // Two different ids that are not 0 make it visible whether each child kept its own id or lost
  // it.
  clip->SignDefs()->SortID = 5;
  clip->Colors()->SortID = 6;
  struct Case {
    const char16_t* Owner;
    const char16_t* Frame;
    bool Simple;  // the pasted merged sign and colours lose their sort ids
  };
  // The log table is the counterexample: it keeps the general frame, and the pasted children keep
  // 5 and 6.
  const std::vector<Case> cases = {
      {u"TSClass_LogLayerSingleQuery", u"TSFrame_SimpleVectorSign", true},
      {u"TSClass_SVQ_Paket", u"TSFrame_SimpleVectorSign", true},
      {u"TSClass_LogTable", u"TSFrame_Stavix", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Owner));
    StavixPtr<TS_Stavix> owner = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(c.Owner));
    // The cast relies on the class info passed in the same call, which asks for a graphic sign.
    auto* target =
        static_cast<TSClass_GraphicSign*>(owner->ResetStavixClass(TSClass_GraphicSign::StaticClassInfo(), 4));
    EXPECT_EQ(target->GetFrameClassName(), c.Frame);
    // Only pasting a whole object takes the clip.
    target->ExecutePasteFromClipboard(clip.get(), tclpo_ReplaceItems);
    EXPECT_EQ(target->SignDefs()->SignType(), FTSL_Brush);
    // Type, sign index and colours now come from the clip for every owner; only the sort ids
    // depend on the owner.
    target->ExecutePasteFromClipboard(clip.get(), tclpo_PasteClass);
    EXPECT_EQ(target->SignDefs()->SignType(), FTSL_Vector);
    EXPECT_EQ(target->MainSignIndex(), 12);
    EXPECT_EQ(target->Colors()->BackColor(), 0x00FFFFu);
    EXPECT_EQ(target->SignDefs()->SortID, c.Simple ? 0 : 5);
    EXPECT_EQ(target->Colors()->SortID, c.Simple ? 0 : 6);
  }
}

TEST_F(GraphicSignTest, VectorPreviewPaintsTheBackgroundAndHatchesTheSquare) {
  sign->SetVectorSign(u"DIN4023", 5, 0x0000FF, 0x00EEEE);
  std::vector<TSignPreviewFill> fills;
  TPoint origin, corner;
  // The corner points are converted inside the callback, while the World that the fill refers to
  // is in use. The checks after the call read just the copied plain fields.
  SignRegistryServices().FillRect = [&](const TSignPreviewFill& f) {
    fills.push_back(f);
    origin = {f.World->ConWX(0), f.World->ConWY(0)};
    corner = {f.World->ConWX(f.Region.Right + 1), f.World->ConWY(f.Region.Bottom + 1)};
  };
  gfx::RecordingDC dc(TRect{0, 0, 200, 200});
  const gfx::Brush before = dc.CurrentBrush();
  // The rectangle is 100 wide and 50 high, and the pattern square runs from 0 to 50 inclusive,
  // which is 51 units. World 51 therefore maps to x = 10 + 100 = 110 and y = 20 + 50 = 70, so the
  // two axes are scaled differently.
  sign->DrawVectorPreview(dc, TRect{10, 20, 110, 70}, 50);
  // The preview selects its own brush on the caller's device context and must put the previous one
  // back.
  EXPECT_EQ(dc.CurrentBrush(), before);
  const auto& recs = dc.Recording().Records;
  ASSERT_GE(recs.size(), 2u);
  // The brush has to be selected before the rectangle is drawn, because a rectangle is filled with
  // the current brush.
  EXPECT_EQ(recs[0].Kind, gfx::RecordKind::SelectBrush);
  EXPECT_EQ(recs[0].BrushObj->Color, 0x00EEEEu);
  EXPECT_EQ(recs[1].Kind, gfx::RecordKind::Rectangle);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].SignTab, u"DIN4023");
  EXPECT_EQ(fills[0].Region.Right, 50);
  EXPECT_EQ(fills[0].Sign.MainSign[0].Sign, 5);
  EXPECT_EQ(fills[0].MaxXWide, 100);
  EXPECT_TRUE(fills[0].AutoScale);
  EXPECT_FALSE(fills[0].WhiteToHollow);
  // world (vectorWide + 1, vectorWide + 1) lies on the bottom-right corner
  EXPECT_EQ(corner.X, 110);
  EXPECT_EQ(corner.Y, 70);
  EXPECT_EQ(origin.X, 10);
  EXPECT_EQ(origin.Y, 20);
}

}  // namespace
}  // namespace stavix
