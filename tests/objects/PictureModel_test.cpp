// The picture records of the depth columns: component shares, elevation
// shifts and inclination of the lists, the order of sorted lists, pipe
// sequence lengths, groundwater pairs and the soil-component list.
#include <gtest/gtest.h>

#include <vector>

#include "objects/TS_LayerPictures.h"

namespace stavix {
namespace {

// Add keeps the larger shares in front, so the results below are read from the largest share down,
// whatever order is passed in here.
TSVO_ComponentPicsWeight PictureModelShares(const std::vector<int32_t>& shares) {
  TSVO_ComponentPicsWeight comps;
  for (int32_t s : shares) {
    TSVO_ComponentPic p;
    p.Anteil = s;
    comps.Add(p);
  }
  return comps;
}

std::vector<int32_t> PictureModelSharesOf(const TSVO_ComponentPicsWeight& comps) {
  std::vector<int32_t> r;
  for (int i = 0; i < comps.Count(); ++i) r.push_back(comps[i].Anteil);
  return r;
}

TEST(PictureModel, ComponentSharesAreNormalisedAndFiltered) {
  TSVO_ComponentPicsWeight comps = PictureModelShares({50, 30, -1});
  comps.NormiereZu100();
  // The figures fit a share of -1 that counts as a third of 100: the total is 50 + 30 + 33.33 =
  // 113.33, giving 44.1, 26.5 (26.47) and 29.4. Each share is rounded by itself, so the sum may
  // miss 100; here it is 99.
  EXPECT_EQ(PictureModelSharesOf(comps), (std::vector<int32_t>{44, 26, 29}));

  // Exact halves round to the even neighbour: 1 and 3 of 8 give 12.5 and 37.5.
  TSVO_ComponentPicsWeight halves = PictureModelShares({1, 3, 4});
  halves.NormiereZu100();
  EXPECT_EQ(PictureModelSharesOf(halves), (std::vector<int32_t>{50, 38, 12}));

  TSVO_ComponentPicsWeight filtered = PictureModelShares({5, -1, 12});
  // The result is the number of components left, not the number removed. The 5 lies below the
  // limit of 10 and goes, while -1 is kept although it is smaller still.
  EXPECT_EQ(filtered.EntferneAnteile(10), 2);
  EXPECT_EQ(PictureModelSharesOf(filtered), (std::vector<int32_t>{12, -1}));

  // Equal shares are all kept, in the order they came.
  TSVO_ComponentPicsWeight equal;
  for (int i = 0; i < 3; ++i) {
    TSVO_ComponentPic p;
    p.Anteil = 30;
    // Folge runs 3, 2, 1 against the order of adding, so that the weight list and the order list
    // must differ.
    p.Folge = 3 - i;
    equal.Add(p);
  }
  ASSERT_EQ(equal.Count(), 3);
  EXPECT_EQ(equal[0].Folge, 3);
  TSVO_ComponentPicsOrder order;
  // The order list sorts by Folge but holds pointers to the elements of the weight list. That list
  // therefore has to outlive it and must not be changed while the view is in use.
  order.AddPicsPointer(equal);
  ASSERT_EQ(order.Count(), 3);
  EXPECT_EQ(order[0].Folge, 1);
  EXPECT_EQ(order[2].Folge, 3);
  EXPECT_EQ(&order[2], &equal[0]);  // a view over the weight list
}

TEST(PictureModel, LayerElevationShiftAddsAFillerOrClipsAtZero) {
  // An offset of 2 moves 0-1 and 1-5 to 2-3 and 3-7 and puts a no-draw picture over the gap 0-2.
  // An offset of -2 gives -2 to -1, which collapses to 0-0 and is no longer drawn, and -1 to 3,
  // which is cut to 0-3. An offset of 0 adds nothing.
  struct Case {
    double Offset;
    std::vector<double> Ranges;  // HG, LG pairs after the shift
    std::vector<TSVO_LayerDrawType> Types;
  };
  using D = TSVO_LayerDrawType;
  const Case cases[] = {
      {2.0, {0, 2, 2, 3, 3, 7}, {D::svoldt_nodraw, D::svoldt_mainlayer, D::svoldt_mainlayer}},
      {-2.0, {0, 0, 0, 3}, {D::svoldt_nodraw, D::svoldt_mainlayer}},
      {0.0, {0, 1, 1, 5}, {D::svoldt_mainlayer, D::svoldt_mainlayer}},
  };
  for (const Case& c : cases) {
    TSVO_LayerPics pics;
    pics.Add(std::make_unique<TSVO_LayerPic>(0, 1, TLayerSign(), TConsistencyRefs()));
    // This reference stays valid when a filler is put in front, because the list holds its
    // pictures through unique_ptr. Only the index of the picture changes, so the component check
    // below goes through the reference.
    TSVO_LayerPic& second = pics.Add(std::make_unique<TSVO_LayerPic>(1, 5, TLayerSign(), TConsistencyRefs()));
    TSVO_ComponentPic comp;
    comp.HG = 2;
    comp.LG = 3;
    comp.Mitte = 2.5;
    second.SubPicsNeeded().Add(comp);
    pics.RecalcElevation(c.Offset);
    ASSERT_EQ(pics.Count() * 2, int(c.Ranges.size())) << c.Offset;
    for (int i = 0; i < pics.Count(); ++i) {
      EXPECT_EQ(pics[i].HG, c.Ranges[size_t(2 * i)]) << c.Offset << " picture " << i;
      EXPECT_EQ(pics[i].LG, c.Ranges[size_t(2 * i + 1)]) << c.Offset << " picture " << i;
      EXPECT_EQ(pics[i].DrawType, c.Types[size_t(i)]) << c.Offset << " picture " << i;
    }
    // The components move with their layer.
    EXPECT_EQ((*second.SubPics)[0].Mitte, 2.5 + c.Offset);
  }

  TSVO_LayerPics inclined;
  inclined.Add(std::make_unique<TSVO_LayerPic>(1, 4));
  // The argument is a factor on the depths: 1 * 0.5 = 0.5 and 4 * 0.5 = 2.
  inclined.RecalcBoreholeAngle(0.5);
  EXPECT_EQ(inclined[0].HG, 0.5);
  EXPECT_EQ(inclined[0].LG, 2);
  EXPECT_EQ(inclined[0].DrawType, TSVO_LayerDrawType::svoldt_nodraw);
}

TEST(PictureModel, WellPicturesClipAtZeroAndMeasureTheirPipeSequences) {
  TSVO_WellPics pipes;
  // The first three arguments are the sequence, the top and the base. The pictures are sorted by
  // sequence and then by top, so the 1-4 pipe added third comes before this 4-9 one.
  pipes.Add(TSVO_WellPic(2, 4, 9, 10, 0, 0, TDrawSign(), 0, 0, 0, 0));
  pipes.Add(TSVO_WellPic(1, 3, 1, 10, 0, 0, TDrawSign(), 0, 0, 0, 0));  // base becomes the greater depth
  pipes.Add(TSVO_WellPic(2, 1, 4, 10, 0, 0, TDrawSign(), 0, 0, 0, 0));
  pipes.Add(TSVO_WellPic::CreateGW(3, 2.5, 7));
  ASSERT_EQ(pipes.Count(), 4);
  EXPECT_EQ(pipes[0].Folge, 1);
  EXPECT_EQ(pipes[0].HG, 3);
  EXPECT_EQ(pipes[0].LG, 3);
  EXPECT_EQ(pipes[1].HG, 1);  // sequence 2 by top
  EXPECT_EQ(pipes[3].DrawType, 4);
  EXPECT_EQ(pipes[3].DrawOrder, 7);
  // The lengths of all pipes in the sequence are added: (4 - 1) + (9 - 4) = 8. An unknown sequence
  // gives 0.
  EXPECT_EQ(pipes.GetRohrFolgenLen(2), 8);
  EXPECT_EQ(pipes.GetRohrFolgenLen(9), 0);

  // The pipe at 3-3 moves to -0.5, is set to 0 and is not drawn. The pipe at 1-4 moves to -2.5 and
  // 0.5, so its lower end stays visible and only its top is cut to 0.
  pipes.RecalcElevation(-3.5);
  EXPECT_EQ(pipes[0].DrawElType, TSVO_WellPicDrawType::svowpdt_nodraw);
  EXPECT_EQ(pipes[0].HG, 0);
  EXPECT_EQ(pipes[0].LG, 0);
  EXPECT_EQ(pipes[1].HG, 0);
  EXPECT_EQ(pipes[1].LG, 0.5);
  EXPECT_EQ(pipes[1].DrawElType, TSVO_WellPicDrawType::svowpdt_draw);

  TSVO_WellTextPics texts;
  TSVO_WellTextPic label;
  label.Teufe = 1;
  texts.Add(label);
  texts.RecalcElevation(-2);
  EXPECT_EQ(texts[0].Teufe, 0);
  EXPECT_EQ(texts[0].DrawElType, TSVO_WellPicDrawType::svowpdt_nodraw);

  TSVO_WellDepthPics depths;
  depths.Add(1);
  depths.Add(5);
  depths.RecalcElevation(-2);
  // A plain depth has no draw type to switch off, so one that ends above zero (1 - 2 = -1) is
  // replaced by the marker -9999. Code that reads the list has to skip that value.
  EXPECT_EQ(depths[0], -9999);
  EXPECT_EQ(depths[1], 3);
}

TEST(PictureModel, SortedListsKeepEqualKeys) {
  TSVO_SamplePics samples;
  for (const char16_t* text : {u"b", u"a", u"c"}) {
    TSVO_SamplePic s;
    // Samples sort by base. Here "c" comes first with 1, while "b" and "a" share 2 and must stay
    // in the order they were added.
    s.LG = text[0] == u'c' ? 1 : 2;
    s.TheText = text;
    samples.Add(s);
  }
  ASSERT_EQ(samples.Count(), 3);
  EXPECT_EQ(samples[0].TheText, u"c");
  EXPECT_EQ(samples[1].TheText, u"b");
  EXPECT_EQ(samples[2].TheText, u"a");

  // Data sequences order by base, then top; a new picture goes before equal ones.
  TSVO_DataSeqPics seq;
  seq.Add(TSVO_DataSeqPic(1, 3, 10, true, u"first", 0));
  seq.Add(TSVO_DataSeqPic(0, 3, 20, true, u"top", 0));
  seq.Add(TSVO_DataSeqPic(1, 3, 30, false, u"second", 45));
  ASSERT_EQ(seq.Count(), 3);
  EXPECT_EQ(seq[0].TheText, u"top");
  EXPECT_EQ(seq[1].TheText, u"second");
  // The search wants an exact base and returns the first picture that has it. A depth inside a
  // picture, such as 2.5, finds nothing and gives null.
  EXPECT_EQ(seq.GetByLG(3), &seq[0]);
  EXPECT_EQ(seq.GetByLG(2.5), nullptr);
  bool ok = true;
  // This picture was built with false as its fourth argument, so its 30 is not handed out. The
  // call returns 0 and clears ok, which is why ok starts as true and must be checked before the
  // value is used.
  EXPECT_EQ(seq[1].GetCalulationValue(ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seq[1].Angle, 45);
  EXPECT_EQ(seq[1].PicColor, 0xFFFFFFu);
  seq.RecalcElevation(2);
  EXPECT_EQ(seq[0].HG, 0);  // a top of 0 stays
  // Both ends move down by 2, from 1-3 to 3-5. The picture above, with its top held at 0, grows
  // from 0-3 to 0-5 instead, and no filler is added.
  EXPECT_EQ(seq[1].HG, 3);
  EXPECT_EQ(seq[1].LG, 5);
  seq.RangeInfo.BeforeBegPicture = 2;
  seq.RangeInfo.AfterRangeDepth = 4;
  seq.RangeInfo.AutoRange = false;
  seq.ResetRange();
  EXPECT_EQ(seq.RangeInfo.BeforeBegPicture, -1);
  EXPECT_EQ(seq.RangeInfo.AfterRangeDepth, 1.7e38);
  EXPECT_TRUE(seq.RangeInfo.AutoRange);
}

TEST(PictureModel, GroundwaterReadingsFindTheirPartner) {
  struct Reading {
    double LG;
    uint8_t Type;
    int32_t Series;
  };
  struct Case {
    std::vector<Reading> Readings;
    int For;
    int Expected;  // index of the partner, -1 for none
  };
  // The readings of each case are given by ascending depth, so the indices in For and Expected
  // hold whether or not Add sorts. Types 2 and 3 look in their own series first and turn to the
  // direct neighbour only when the series has nothing on that side.
  const Case cases[] = {
      {{{1, 1, 1}, {3, 2, 1}}, 1, 0},          // fallen: the shallower level
      {{{1, 5, 1}, {3, 2, 1}}, 1, -1},         // the first shallower candidate is no level
      {{{1, 1, 2}, {3, 2, 1}, {5, 4, 1}}, 1, 0},  // no partner: the level just before it
      {{{1, 5, 2}, {3, 2, 1}, {5, 4, 1}}, 1, -1},
      {{{1, 3, 1}, {4, 4, 1}}, 0, 1},          // risen: the deeper reading at rest
      {{{1, 3, 1}, {4, 1, 2}}, 0, 1},          // no partner: the level just after it
      {{{1, 11, 1}, {4, 1, 2}}, 0, -1},        // layered water has no neighbour rule
      {{{1, 7, 1}, {2, 9, 2}, {4, 9, 1}}, 0, 2},  // seeped away: any reading of the series
      {{{1, 6, 1}, {2, 1, 1}}, 0, -1},
  };
  for (const Case& c : cases) {
    TSVO_GWaterPics pics;
    for (const Reading& r : c.Readings) {
      TSVO_GWaterPic p;
      p.LG = r.LG;
      p.GWType = r.Type;
      p.SNumb = r.Series;
      pics.Add(p);
    }
    const TSVO_GWaterPic* found = pics.FindSecondGW(pics[c.For]);
    // Addresses are compared, so the partner must be the element in the list itself and not an
    // equal copy.
    EXPECT_EQ(found, c.Expected < 0 ? nullptr : &pics[c.Expected])
        << "type " << int(pics[c.For].GWType) << " with " << c.Readings.size() << " readings";
  }
}

TEST(PictureModel, SoilComponentsMergeAndConvert) {
  TWBO_GAnteile parts;
  parts.AddAnteil(u"S", u"", u"", u"sand", 1, false, 2, 20, 0, 0, 5, 0, 0, 0xFFFFFF);
  // The same component again updates the existing entry: its values become 5 and 70, not the sums
  // 7 and 90.
  parts.AddAnteil(u"S", u"", u"", u"sand", 1, false, 5, 70, 0, 0, 5, 0, 0, 0xFFFFFF);
  ASSERT_EQ(parts.Count(), 1);
  EXPECT_EQ(parts.Anteile()[0].OriZahl, 5);
  EXPECT_EQ(parts.Anteile()[0].SignProz, 70);

  TWBO_GA ga;
  ga.SignNo1 = 12;
  ga.SignNo2 = 13;
  ga.SignProz = 40;
  ga.RelWide = 30;
  ga.RelStart = 10;
  ga.SignC = 0xFF;
  ga.BackC = 0xFF00;
  ga.SignLong = u"gravel";
  TLegendSign legend;
  ga.ToLegendSign(legend);
  EXPECT_EQ(legend.SignIndex1, 12);
  EXPECT_EQ(legend.SignIndex2, 13);
  EXPECT_EQ(legend.BackColor, 0xFF00u);
  EXPECT_EQ(legend.SignColor, 0xFFu);
  EXPECT_EQ(legend.LegendText, u"gravel");
  TCodeSignRef sub;
  // SignProz and RelWide are easily mixed up: the first becomes the quantity and the second the
  // percent of the sub-sign.
  ga.ToSubSign(sub);
  EXPECT_EQ(sub.Index, 12);
  EXPECT_EQ(sub.Quantity, 40);
  EXPECT_EQ(sub.Percent, 30);
  EXPECT_EQ(sub.StartPercent, 10);

  TSVO_ComponentPic comp;
  comp.LegendText = u"kept";
  // Without a main legend sign the existing text is left alone. Once MainLegendSignsC counts one,
  // its text replaces even a text that is already set, so the sign and the count have to be filled
  // together.
  comp.BuildLegendTextFromFillSign();
  EXPECT_EQ(comp.LegendText, u"kept");
  comp.FillSign.MainLegendSigns[0].LegendText = u"silt";
  comp.FillSign.MainLegendSignsC = 1;
  comp.BuildLegendTextFromFillSign();
  EXPECT_EQ(comp.LegendText, u"silt");
}

}  // namespace
}  // namespace stavix
