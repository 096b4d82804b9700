// Layer pictures of a layer table: ranges in the window, fill signs, the
// order of other tables, components of interbedded layers with their shares,
// the merge of two sign levels and the component column of layer types.
#include "LayerFixture.h"

namespace stavix::laytest {
namespace {

// Runs the drawing calculations of an object on small layer tables and checks the pictures they
// collect: depth range, fill sign, symbol and share. Apart from the share test, which works on a
// component list alone, a test builds the object, writes records and hands over a picture list.
// That list is input and output at once: window, levels and merge switch are set before the call,
// the pictures are read after it. HG is the top and LG the base of a picture. Counts and SubPics
// are asserted before elements are read, because a wrong count would otherwise lead to an access
// outside the list.
class LayerPictures : public LayerFixture {};

// The percentage is written even when the call fails: an unknown table returns false and no
// pictures, but 60. For a known table the value is that of its structure for the same argument 1.
TEST_F(LayerPictures, BreakPercentageComesFromTheStructure) {
  MakeObject();
  PlainLayers({{u"2", u"S"}});
  TSVO_LayerPics pics;
  // Starts at 0, so the 60 below can only come from the call.
  int32_t breakProz = 0;
  EXPECT_FALSE(object_->LAYERS_CalculateTablePictures(u"NOSUCH", 1, pics, breakProz));
  EXPECT_EQ(breakProz, 60);
  EXPECT_EQ(pics.Count(), 0);
  EXPECT_TRUE(object_->LAYERS_CalculateTablePictures(u"LTLAYER", 1, pics, breakProz));
  EXPECT_EQ(breakProz, object_->TABLES_FindTable(u"LTLAYER")->TableStructure()->CalcBreakProz(1));
}

// The stored values are -1, 2, 4 and 6. A negative value is the top of its layer, so the first one
// runs from -1 to 0; a positive value is a base, and the second layer runs from 0 to 2.
TEST_F(LayerPictures, LayersInTheWindowBecomeClippedPictures) {
  MakeObject();
  PlainLayers({{u"-1", u"G"}, {u"2", u"S"}, {u"4", u"G"}, {u"6", u"S,u2"}});
  struct Case {
    bool Auto;
    double Von, Bis;
    std::vector<std::pair<double, double>> Ranges;
  };
  // With the automatic range Von and Bis are ignored, so 0 and 0 still give all four layers. The
  // window 3..5 cuts 2..4 to 3..4 and 4..6 to 4..5 and drops the two layers above. A window
  // without extent takes nothing, although 3 lies inside a layer, and the call returns false.
  const Case cases[] = {
      {true, 0, 0, {{-1, 0}, {0, 2}, {2, 4}, {4, 6}}},
      {false, 3, 5, {{3, 4}, {4, 5}}},
      {false, 3, 3, {}},
  };
  for (const Case& c : cases) {
    TSVO_LayerPics pics;
    pics.AutoRange = c.Auto;
    pics.Von = c.Von;
    pics.Bis = c.Bis;
    int32_t breakProz = 0;
    EXPECT_EQ(object_->LAYERS_CalculateTablePictures(u"LTLAYER", 1, pics, breakProz), !c.Ranges.empty());
    ASSERT_EQ(pics.Count(), int(c.Ranges.size()));
    for (int i = 0; i < pics.Count(); ++i) {
      EXPECT_EQ(pics[i].HG, c.Ranges[size_t(i)].first);
      EXPECT_EQ(pics[i].LG, c.Ranges[size_t(i)].second);
    }
  }
  TSVO_LayerPics pics;
  int32_t breakProz = 0;
  // A list without settings uses the automatic range, so index 1 is the layer 0..2 with S.
  object_->LAYERS_CalculateTablePictures(u"LTLAYER", 1, pics, breakProz);
  EXPECT_EQ(pics[1].FillSign.MainSigns[0].Index, 101);
  EXPECT_EQ(pics[2].FillSign.MainSigns[0].Index, 102);
  // The text "S,u2" gives a main sign for S and one sub sign for u; the written number adds no
  // sign of its own.
  EXPECT_EQ(pics[3].FillSign.SubSignsC, 1);
}

// The bases are stored as 6, 2, 4 and the top is 1 in all three records. The pictures come out by
// ascending base, and each starts where the one before it ends, the first at 0; the stored top 1
// is not used.
TEST_F(LayerPictures, OtherTablesAreSortedByBaseAndCloseTheirGaps) {
  MakeObject();
  TSClass_Table* samples = object_->TABLES_TableNeeded(u"LTSAMPLE");
  for (const char16_t* base : {u"6", u"2", u"4"}) {
    TSClass_Record* r = samples->AppendObjectRecord(false);
    r->SetValueByFieldName(u"INVZBEG", u"1");
    r->SetValueByFieldName(u"INVZEND", base);
    r->SetValueByFieldName(u"SOIL", u"S");
  }
  TSVO_LayerPics pics;
  int32_t breakProz = 0;
  ASSERT_TRUE(object_->LAYERS_CalculateTablePictures(u"LTSAMPLE", 1, pics, breakProz));
  ASSERT_EQ(pics.Count(), 3);
  const std::pair<double, double> ranges[] = {{0, 2}, {2, 4}, {4, 6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pics[i].HG, ranges[i].first);
    EXPECT_EQ(pics[i].LG, ranges[i].second);
  }
}

// Shares below the minimum go first, then the list is cut to the maximum count, then the rest is
// scaled to a sum of 100. A share of -1 is unknown and survives the filter although it is below
// the minimum.
TEST_F(LayerPictures, ComponentSharesAreFilteredCutAndScaled) {
  struct Case {
    std::vector<int32_t> Shares;
    int MinPercent, MaxCount;
    std::vector<int32_t> Result;
  };
  // In the first case 38 to 62 is the ratio of 30 to about 50, so the unknown share weighs about
  // as much as a half. In the second the 5 falls below 10 and the remaining 50 becomes 100. In the
  // third the fourth share is cut and 60, 25 and 15 already add up to 100.
  const Case cases[] = {
      {{30, -1}, 10, 3, {38, 62}},
      {{5, 50}, 10, 3, {100}},
      {{60, 25, 15, 10}, 10, 3, {60, 25, 15}},
      {{-1, -1}, 10, 3, {50, 50}},
      {{0, 0}, 0, 3, {0, 0}},  // a sum of 0 stays unscaled
      {{5}, 10, 3, {}},
  };
  for (const Case& c : cases) {
    TSVO_ComponentPicsWeight comps;
    for (int32_t s : c.Shares) {
      TSVO_ComponentPic p;
      p.Anteil = s;
      comps.Add(p);
    }
    // The result is the number of shares left. With the single share 5 it is 0, and the list stays
    // empty.
    if (comps.EntferneAnteile(c.MinPercent) > 0) {
      // Cutting has to come before scaling: shares scaled over four components would no longer add
      // up to 100 once the fourth is gone.
      comps.KeepFirst(c.MaxCount);
      comps.NormiereZu100();
    }
    std::vector<int32_t> result;
    for (int i = 0; i < comps.Count(); ++i) result.push_back(comps[i].Anteil);
    EXPECT_EQ(result, c.Result) << c.Shares.size() << " shares, first " << c.Shares[0];
  }
}

// Two main layers give two pictures, and the components hang below the picture of their layer
// instead of becoming pictures themselves. The type name passed to MakeObject selects this
// treatment. Layer 2 is interbedded through its code iS, while layer 1 with S stays an ordinary
// layer.
TEST_F(LayerPictures, InterbeddedZoridoLayersCollectTheirComponents) {
  MakeObject(u"BOZORIDO");
  Components({
      {1, 0, u"", u"2", u"S"},
      {2, 0, u"", u"6", u"iS"},
      {2, 1, u"3", u"4", u"iG", u"30"},
      {2, 2, u"", u"5", u"sy"},
      {2, 3, u"", u"", u"S", u"50"},  // no component code
  });
  TSVO_LayerPics pics;
  int32_t breakProz = 0;
  ASSERT_TRUE(object_->LAYERS_CalculateTablePictures(u"LTCOMP", 1, pics, breakProz));
  ASSERT_EQ(pics.Count(), 2);
  EXPECT_EQ(pics[0].DrawType, TSVO_LayerDrawType::svoldt_mainlayer);
  // An ordinary layer has no component list at all, not an empty one, so SubPics must be tested
  // before use.
  EXPECT_FALSE(pics[0].SubPics);
  EXPECT_EQ(pics[1].DrawType, TSVO_LayerDrawType::svoldt_interbedding);
  ASSERT_TRUE(pics[1].SubPics);
  const TSVO_ComponentPicsWeight& comps = *pics[1].SubPics;
  ASSERT_EQ(comps.Count(), 2);
  EXPECT_EQ(comps[0].DrawType, TSVO_ComponentDrawType::svocdt_layer);
  // The stored 30 and the unknown share of sy are scaled to 38 and 62. The 50 of the record with S
  // does not enter the sum, since that record is no component.
  EXPECT_EQ(comps[0].Anteil, 38);
  EXPECT_EQ(comps[0].HG, 3);
  EXPECT_EQ(comps[0].LG, 4);
  EXPECT_EQ(comps[0].LegendText, u"gravel lens");
  EXPECT_EQ(comps[1].DrawType, TSVO_ComponentDrawType::svocdt_symbol);
  // The symbol number comes from the dictionary row of sy.
  EXPECT_EQ(comps[1].SymbolNr, 77);
  EXPECT_EQ(comps[1].Anteil, 62);
}

// The sign comes from SOIL and its background from BACKSOIL. The first layer keeps index 101 of S
// but shows the colour of G, not the 0xFFFF00 of S. The second has no BACKSOIL and turns white,
// even though G has a colour of its own.
TEST_F(LayerPictures, MergedPicturesTakeTheBackgroundOfTheSecondLevel) {
  MakeObject();
  TSClass_Table& t = PlainLayers({{u"2", u"S"}, {u"4", u"G"}});
  t.GetRecord(0)->SetValueByFieldName(u"BACKSOIL", u"G");
  TSVO_LayerPics pics;
  pics.DoMerge = true;
  pics.SignLevel = 1;
  pics.BackColorLevel = 2;
  ASSERT_TRUE(object_->LAYERS_CalculateMergedTablePictures(u"LTLAYER", pics));
  ASSERT_EQ(pics.Count(), 2);
  EXPECT_EQ(pics[0].FillSign.MainSigns[0].Index, 101);
  EXPECT_EQ(pics[0].FillSign.MainSigns[0].BackColor, 0x00FF00u);
  EXPECT_EQ(pics[1].FillSign.MainSigns[0].BackColor, 0xFFFFFFu);  // no sign at the second level

  // Without a picture at the sign level nothing is merged.
  object_->TABLES_TableNeeded(u"LTSAMPLE");
  // The samples table exists but has no records, so the call returns false and leaves the list
  // empty.
  TSVO_LayerPics none;
  none.DoMerge = true;
  none.SignLevel = 1;
  EXPECT_FALSE(object_->LAYERS_CalculateMergedTablePictures(u"LTSAMPLE", none));
  EXPECT_EQ(none.Count(), 0);
  // Without merging the merge level decides.
  TSVO_LayerPics plain;
  // DoMerge stays off, so the pass reads BACKSOIL alone: G gives 102 for the first layer. The
  // second still gets a picture, but without a main sign.
  plain.MergeLevel = 2;
  ASSERT_TRUE(object_->LAYERS_CalculateMergedTablePictures(u"LTLAYER", plain));
  EXPECT_EQ(plain[0].FillSign.MainSigns[0].Index, 102);
  EXPECT_EQ(plain[1].FillSign.MainSignsC, 0);
}

// With merging a component takes its background from the same component at
// the background level: in the merged layer pictures (component j of picture
// i) and in the component column (the record's sign at that level).
TEST_F(LayerPictures, MergedComponentsTakeTheBackgroundOfTheirCounterpart) {
  MakeObject(u"BOZORIDO");
  TSClass_Table& t = Components({
      {1, 0, u"", u"2", u"S"},
      {2, 0, u"", u"6", u"iS"},
      {2, 1, u"3", u"4", u"iG", u"30"},
      {2, 2, u"4", u"5", u"iG", u"20"},
  });
  // Record 2 is the first component of layer 2. Its twin with the same code iG gets no background,
  // so a mix-up of the two would show in the colours.
  t.GetRecord(2)->SetValueByFieldName(u"BACKSOIL", u"S");
  TSVO_LayerPics pics;
  pics.DoMerge = true;
  pics.SignLevel = 1;
  pics.BackColorLevel = 2;
  ASSERT_TRUE(object_->LAYERS_CalculateMergedTablePictures(u"LTCOMP", pics));
  ASSERT_EQ(pics.Count(), 2);
  ASSERT_TRUE(pics[1].SubPics);
  ASSERT_EQ(pics[1].SubPics->Count(), 2);
  const TSVO_ComponentPicsWeight& comps = *pics[1].SubPics;
  EXPECT_EQ(comps[0].FillSign.MainSigns[0].Index, 102);
  EXPECT_EQ(comps[0].FillSign.MainSigns[0].BackColor, 0xFFFF00u);  // sand at the background level
  EXPECT_EQ(comps[1].FillSign.MainSigns[0].BackColor, 0xFFFFFFu);  // nothing there: white
  // The layer itself has no BACKSOIL either and turns white, although its code iS carries
  // 0xFFFF00. The background of a component does not pass to its layer.
  EXPECT_EQ(pics[1].FillSign.MainSigns[0].BackColor, 0xFFFFFFu);

  TSVO_ComponentPics column;
  // The column is calculated from the records and not from the merged pictures above, so the same
  // levels have to be set again. Only the two records with iG reach it.
  column.DoMerge = true;
  column.SignLevel = 1;
  column.BackColorLevel = 2;
  ASSERT_TRUE(object_->LAYERS_ComponentsDORA_Z1(u"LTCOMP", u"SOIL", column));
  ASSERT_EQ(column.Count(), 2);
  EXPECT_EQ(column[0].FillSign.MainSigns[0].Index, 102);
  EXPECT_EQ(column[0].FillSign.MainSigns[0].BackColor, 0xFFFF00u);
  EXPECT_EQ(column[1].FillSign.MainSigns[0].BackColor, 0xFFFFFFu);
}

// A symbol is placed at one depth, Mitte, while a layer part covers a range. The first sy has no
// depths, takes 0..4 from its main layer and sits at 2. The second has only its base stored and
// sits there, at 3. With the layer part iG that makes three entries; iS is dropped for want of a
// symbol number.
TEST_F(LayerPictures, LayerTypeCodesMakeTheComponentColumn) {
  MakeObject();
  Components({
      {1, 0, u"", u"4", u"S"},
      {1, 1, u"", u"", u"sy"},     // symbol in the middle of 0..4
      {1, 2, u"", u"3", u"sy"},    // only the top calculated: at the base
      {1, 3, u"1", u"2", u"iG"},   // a layer part
      {1, 4, u"1", u"2", u"iS"},   // a symbol code without symbol number
  });
  TSVO_ComponentPics comps;
  comps.MergeLevel = 1;
  ASSERT_TRUE(object_->LAYERS_ComponentsDORA_Z1(u"LTCOMP", u"SOIL", comps));
  ASSERT_EQ(comps.Count(), 3);
  EXPECT_EQ(comps[0].DrawType, TSVO_ComponentDrawType::svocdt_symbol);
  EXPECT_EQ(comps[0].Mitte, 2);
  EXPECT_EQ(comps[0].LegendText, u"shell");
  EXPECT_EQ(comps[1].Mitte, 3);
  EXPECT_EQ(comps[2].DrawType, TSVO_ComponentDrawType::svocdt_layer);
  EXPECT_EQ(comps[2].FillSign.MainSigns[0].Index, 102);

  TSVO_ComponentPics window;
  // The window applies only when the automatic range is off. In 2.5..5 the symbol at 2 and the
  // layer part 1..2 fall outside.
  window.AutoRange = false;
  window.Von = 2.5;
  window.Bis = 5;
  window.MergeLevel = 1;
  ASSERT_TRUE(object_->LAYERS_ComponentsDORA_Z1(u"LTCOMP", u"SOIL", window));
  EXPECT_EQ(window.Count(), 1);  // the symbol at 3
  // LTLAYER gets no records in this test, and the call reports that nothing was found.
  EXPECT_FALSE(object_->LAYERS_ComponentsDORA_Z1(u"LTLAYER", u"SOIL", window));
}

// The type name selects the rule for transparency. The record 1..2 has a dominant fraction and
// both depths, so it is opaque under either rule. The record from 3 has neither a fraction nor a
// base and is transparent under both. Under LAYTEST the same records give no components.
TEST_F(LayerPictures, PlottedSubLayersOfG1TypesBecomeComponents) {
  struct Case {
    const char16_t* Type;
    int Count;
    std::vector<bool> Transparent;
  };
  const Case cases[] = {
      {u"G1BORLOG", 2, {false, true}},  // transparent without dominant fraction
      {u"R1BORLOG", 2, {false, true}},  // transparent with a calculated depth
      {u"LAYTEST", 0, {}},
  };
  for (const Case& c : cases) {
    MakeObject(c.Type);
    TSClass_Table& t = Components({{1, 0, u"", u"6", u"S"},
                                   {1, 1, u"1", u"2", u"G"},
                                   {1, 2, u"3", u"", u""},
                                   {1, 3, u"4", u"5", u"u"}},
                                  u"G1SRCLAS");
    t.GetRecord(1)->SetValueByFieldName(u"PLOTLAYER", u"1");
    t.GetRecord(1)->SetValueByFieldName(u"DOMFRACT", u"G");
    t.GetRecord(2)->SetValueByFieldName(u"PLOTLAYER", u"1");
    // The plot flag has to be exactly "1". With the trailing blank the record 4..5 is not plotted,
    // and the count stays at 2.
    t.GetRecord(3)->SetValueByFieldName(u"PLOTLAYER", u"1 ");
    TSVO_ComponentPics comps;
    comps.MergeLevel = 1;
    EXPECT_EQ(object_->LAYERS_ComponentsG1(u"G1SRCLAS", comps), c.Count > 0);
    ASSERT_EQ(comps.Count(), c.Count) << ToUtf8(c.Type);
    for (int i = 0; i < comps.Count(); ++i) EXPECT_EQ(comps[i].Transparent, c.Transparent[size_t(i)]) << i;
    if (c.Count == 0) continue;
    EXPECT_EQ(comps[0].FillSign.MainSigns[0].Index, 102);
    EXPECT_EQ(comps[1].FillSign.MainSignsC, 0);  // added with an empty sign
    EXPECT_EQ(comps[1].HG, 3);
    // The missing base is filled from the main layer, which ends at 6.
    EXPECT_EQ(comps[1].LG, 6);
  }
}

// The code k marks layer 2 and the component of layer 3. Without splitting, the mark of layer 2
// covers its whole range 2..6 and the component is left out. With splitting, the range is
// interrupted by the component 3..4, which has no k, and the marked component 6..7 gets a picture
// of its own.
TEST_F(LayerPictures, SpecialPicturesFillTheGapsBetweenComponents) {
  MakeObject();
  Components({{1, 0, u"", u"2", u"S"},
              {2, 0, u"", u"6", u"S,k"},
              {2, 1, u"3", u"4", u"G"},
              {3, 0, u"", u"8", u"G"},
              {3, 1, u"6", u"7", u"k"}});
  TSVO_SpecialPics plain;
  ASSERT_TRUE(object_->LAYERS_CalcSpezialPictures(u"LTCOMP", 17, false, plain));
  ASSERT_EQ(plain.Count(), 1);
  EXPECT_EQ(plain[0].HG, 2);
  EXPECT_EQ(plain[0].LG, 6);
  // Type, symbol number and legend come from the dictionary row of k.
  EXPECT_EQ(plain[0].Konsistenz[0].DrType, 5);
  EXPECT_EQ(plain[0].Konsistenz[0].SymbolNr, 55);
  EXPECT_EQ(plain[0].Konsistenz[0].LegendText, u"karst");

  TSVO_SpecialPics split;
  ASSERT_TRUE(object_->LAYERS_CalcSpezialPictures(u"LTCOMP", 17, true, split));
  // The layer 2..6 around its component 3..4, and the component 6..7 of
  // the next layer; sorted by base.
  const std::pair<double, double> ranges[] = {{2, 3}, {4, 6}, {6, 7}};
  ASSERT_EQ(split.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(split[i].HG, ranges[i].first) << i;
    EXPECT_EQ(split[i].LG, ranges[i].second) << i;
  }
  // None of the codes used in this table belongs to group 18.
  TSVO_SpecialPics none;
  EXPECT_FALSE(object_->LAYERS_CalcSpezialPictures(u"LTCOMP", 18, false, none));
}

// A special mark shows the code's long text as written, its comment
// included.
TEST_F(LayerPictures, SpecialMarksShowTheWholeLongText) {
  MakeObject();
  String fz;
  // Changes the dictionary of this test only, since SetUp builds a new one for the next test. The
  // change has to precede the calculation that reads the text.
  registration_->GetDictionaryByDescriptor(u"LSOIL")
      ->SEARCH_CODEExt(u"k", fz, nullptr)
      ->CodeDefs()
      ->DefaultCodeDef()
      ->SetLong(u"karst [open]");
  Components({{1, 0, u"", u"2", u"k"}});
  TSVO_SpecialPics pics;
  ASSERT_TRUE(object_->LAYERS_CalcSpezialPictures(u"LTCOMP", 17, false, pics));
  ASSERT_EQ(pics.Count(), 1);
  EXPECT_EQ(pics[0].Konsistenz[0].LegendText, u"karst [open]");
}

}  // namespace
}  // namespace stavix::laytest
