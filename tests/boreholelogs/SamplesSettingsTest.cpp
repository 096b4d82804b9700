// The samples column settings: classes and defaults, the stored form (items
// an older layout lacks read as defaults, stored values win, enumerations
// are written back as they were) and the user names of the tree.
#include <gtest/gtest.h>

#include "SettingsRoundTrip.h"
#include "boreholelogs/TS_SampleSettings.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"

namespace stavix {
namespace {

// Each test builds a fresh settings tree with CreateRoot, changes it through its setters and,
// where the stored form matters, checks the copy that StreamRoundTrip or XmlRoundTrip hands back
// instead of the object it wrote.
class SamplesSettingsTest : public ::testing::Test {
 protected:
  // The language is set to English because some tests compare user names with literal English text
  // such as "Sample symbol". The class tables must be filled before any test looks up an id or
  // creates an object by id.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddSampleSettingsClasses();
  }
  // Removes the stored item ident of an object.
  static void DropItem(TS_Stavix& o, uint8_t ident) {
    // AtFree takes a position, not an ident, so the item is first found by ident and then turned
    // into its index. ASSERT_GE needs a void function and leaves only this helper, so the calling
    // test runs on after a failure here.
    const int at = o.IndexOf(o.GetProperty(ident));
    ASSERT_GE(at, 0);
    o.AtFree(at);
  }
};

TEST_F(SamplesSettingsTest, ClassesAndDefaults) {
  struct Case {
    uint16_t id;
    const TS_ClassInfo* cls;
    uint16_t nameMessage;
  };
  // Name messages are not unique: 253 and 255 share 1118, and 257 and 258 share 3128. The class
  // pointer is therefore compared as well, since a swap inside such a pair would not show in the
  // name.
  const Case cases[] = {
      {253, &TSClass_SampleTextOptions::StaticClassInfo(), 1118},
      {254, &TSClass_SampleTextMacro::StaticClassInfo(), 1142},
      {255, &TSClass_SampleText::StaticClassInfo(), 1118},
      {256, &TSClass_SampleTable::StaticClassInfo(), 3129},
      {257, &TSClass_SampleGraphic::StaticClassInfo(), 3128},
      {258, &TSClass_SampleGraphicOptions::StaticClassInfo(), 3128},
      {259, &TSClass_SampleDrawType::StaticClassInfo(), 1152},
      {260, &TSClass_SampleSourceOptions::StaticClassInfo(), 3141},
      {261, &TSClass_Samples::StaticClassInfo(), 2494},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetStavixClass(c.id), c.cls);
    auto o = TS_Stavix::CreateStavixClassByID(c.id);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetUserClassName(), GetMessage(c.nameMessage));
  }
  auto s = TS_Stavix::CreateRoot<TSClass_Samples>();
  const TSClass_SampleSourceOptions& src = *s->SampleSourceOptions();
  EXPECT_EQ(src.MFrameObjIndex(), 1);
  EXPECT_EQ(src.SampleBeginField(), u"INVZBEG");
  EXPECT_EQ(src.SampleEndField(), u"INVZEND");
  EXPECT_TRUE(src.Probenarten().empty());
  // The selection is a child object, so its presence is asserted. The round trip test below writes
  // through this pointer without checking it again.
  ASSERT_TRUE(src.Selection());
  const TSClass_SampleGraphic& g = *s->SampleGraphic();
  EXPECT_EQ(g.SampleTRC(), 0);
  EXPECT_TRUE(g.DrawColors());
  EXPECT_TRUE(g.DrawTicks());
  EXPECT_FALSE(g.DrawIntervall());
  EXPECT_EQ(g.RectangleWidth(), 20);
  EXPECT_EQ(g.RectangleHeight(), 25);
  EXPECT_FALSE(g.UseIntervallHeight());
  EXPECT_EQ(g.SymbolPosition(), TSampleSymbolPosition::dsmpsp_center);
  EXPECT_TRUE(g.ShowInLegend());
  EXPECT_EQ(s->SampleDrawType()->DrawType(), TSampleDrawType::dsmpdt_graphic);
  EXPECT_FALSE(s->SampleDrawType()->AutoXWide());
  EXPECT_EQ(s->TextOptions()->TextTRC(), 0);
  EXPECT_TRUE(s->TextOptions()->DrawData());
  EXPECT_EQ(s->TextOptions()->TextAlignTRC(), 3);
  EXPECT_FALSE(s->TextOptions()->AllowOverlapping());
  EXPECT_EQ(s->SampleText()->SampleTextMacro()->TextType(), TSampleTextMacroType::dstmt_default);
  ASSERT_TRUE(s->SampleText()->Schriftart());
  const TSClass_SampleGraphicOptions& go = *s->SampleDrawType()->SampleGraphicOptions();
  // Six line children, three of the graphic options and three of the table, must already exist in
  // a tree that was only created and never loaded.
  for (const TSClass_Line* l : {go.SymbolLine(), go.BottomTick(), go.DepthTick(), s->SampleDrawType()->SampleTable()->Boundaries(),
                                s->SampleDrawType()->SampleTable()->Sides(), s->SampleDrawType()->SampleTable()->Ticks()})
    EXPECT_TRUE(l);
  // the line children are named after their place
  EXPECT_EQ(go.SymbolLine()->GetUserClassName(), u"Sample symbol");
  EXPECT_EQ(go.DepthTick()->GetUserClassName(), u"Depth tag");
}

TEST_F(SamplesSettingsTest, DepthFieldsOfAnOlderLayoutAndStoredEmptyFields) {
  struct Case {
    const char* name;
    // When this is set, value is ignored and both depth field items are removed before saving.
    bool dropped;           // the items are missing from the stored tree
    const char16_t* value;  // else stored
    const char16_t* begin;
    const char16_t* end;
  };
  // A missing item and a stored empty text must stay distinct: the first reads back as INVZBEG and
  // INVZEND, the second as empty. A reader that took empty for missing would fail the second row.
  const Case cases[] = {
      {"missing", true, u"", u"INVZBEG", u"INVZEND"},
      {"stored empty", false, u"", u"", u""},
      {"stored other", false, u"TOP", u"TOP", u"TOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = TS_Stavix::CreateRoot<TSClass_Samples>();
    TSClass_SampleSourceOptions& src = *s->SampleSourceOptions();
    if (c.dropped) {
      // Items 6 and 7 are the begin and end fields of the sample source. They are removed from the
      // source object, so neither stored form contains them and the reading side has to supply the
      // defaults.
      DropItem(src, 6);
      DropItem(src, 7);
    } else {
      src.SetSampleBeginField(c.value);
      src.SetSampleEndField(c.value);
    }
    // Form 0 is the binary stream and form 1 the class XML. Both are written from the same source
    // object, so they must give equal results.
    for (int form = 0; form < 2; ++form) {
      auto back = form == 0 ? StreamRoundTrip(*s) : XmlRoundTrip(*s);
      EXPECT_EQ(back->SampleSourceOptions()->SampleBeginField(), c.begin);
      EXPECT_EQ(back->SampleSourceOptions()->SampleEndField(), c.end);
    }
  }
}

TEST_F(SamplesSettingsTest, StoredValuesWinAndEnumerationsStayAsStored) {
  // The raw numbers are cast to the enumeration unchecked. A reader that mapped or limited them
  // would fail, because 7 has to come back as 7.
  for (uint8_t position : {0, 1, 2, 7}) {
    SCOPED_TRACE(int(position));
    auto s = TS_Stavix::CreateRoot<TSClass_Samples>();
    TSClass_SampleGraphic& g = *s->SampleGraphic();
    g.SetSymbolPosition(TSampleSymbolPosition(position));
    // The values differ from the defaults checked above, for example width 0 against 20 and text
    // alignment 1 against 3, so an item lost on the way shows up as its default. Zero and false
    // also prove that such values count as stored.
    g.SetRectangleWidth(0);
    g.SetDrawColors(false);
    g.SetShowInLegend(false);
    g.SetSymbolField(u"SYMBOL");
    s->SampleDrawType()->SetDrawType(TSampleDrawType::dsmpdt_table);
    s->SampleDrawType()->SetAutoXWide(true);
    s->TextOptions()->SetDrawData(false);
    s->TextOptions()->SetTextAlignTRC(1);
    s->SampleText()->SampleTextMacro()->SetTextType(TSampleTextMacroType::dstmt_user);
    s->SampleText()->SampleTextMacro()->SetTextMacro(u"$INVNAME$");
    s->SampleSourceOptions()->SetProbenarten(u"W,B");
    s->SampleSourceOptions()->SetProbenartenExl(true);
    s->SampleSourceOptions()->Selection()->SetExpressionMacro(u"KIND = %STRINGPARAM");
    s->SampleDrawType()->SampleGraphicOptions()->DepthTick()->SetColor(0x00FF00);
    for (int form = 0; form < 2; ++form) {
      auto back = form == 0 ? StreamRoundTrip(*s) : XmlRoundTrip(*s);
      const TSClass_SampleGraphic& bg = *back->SampleGraphic();
      // Item 9 is read as a plain byte, past the typed accessor, so the comparison is with the
      // stored number itself.
      EXPECT_EQ(bg.GetPVByte(9), position);
      EXPECT_EQ(bg.RectangleWidth(), 0);
      EXPECT_FALSE(bg.DrawColors());
      EXPECT_FALSE(bg.ShowInLegend());
      EXPECT_EQ(bg.SymbolField(), u"SYMBOL");
      // IsTable is asked of the root, though the draw type was set on its child.
      EXPECT_TRUE(back->IsTable());
      EXPECT_TRUE(back->SampleDrawType()->AutoXWide());
      EXPECT_FALSE(back->TextOptions()->DrawData());
      EXPECT_EQ(back->TextOptions()->TextAlignTRC(), 1);
      EXPECT_EQ(back->SampleText()->SampleTextMacro()->TextType(), TSampleTextMacroType::dstmt_user);
      EXPECT_EQ(back->SampleText()->SampleTextMacro()->TextMacro(), u"$INVNAME$");
      EXPECT_EQ(back->SampleSourceOptions()->Probenarten(), u"W,B");
      EXPECT_TRUE(back->SampleSourceOptions()->ProbenartenExl());
      // No setter is called for the parameter type. A string parameter is expected with the
      // expression "KIND = %STRINGPARAM".
      EXPECT_EQ(back->SampleSourceOptions()->Selection()->ParamType(), TSelectorParamType::tspt_string);
      // This line object lies three levels below the root, so its colour shows that changes deep
      // in the tree are stored too.
      EXPECT_EQ(back->SampleDrawType()->SampleGraphicOptions()->DepthTick()->Color(), 0x00FF00);
    }
  }
}

}  // namespace
}  // namespace stavix
