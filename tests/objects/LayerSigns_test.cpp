// Layer sign parts, layer signs and norm texts from the coded soil field of
// a layer record and the fixture dictionary.
#include "LayerFixture.h"

namespace stavix::laytest {
namespace {

class LayerSigns : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    MakeObject();
  }
  TSClass_Record& Layer(const String& soil, const String& grbMin = String(), const String& grbMax = String(),
                        const String& backSoil = String()) {
    TSClass_Table& t = PlainLayers({{u"2", soil}});
    TSClass_Record& r = *t.GetRecord(t.RecordCount() - 1);
    r.SetValueByFieldName(u"GRBMIN", grbMin);
    r.SetValueByFieldName(u"GRBMAX", grbMax);
    r.SetValueByFieldName(u"BACKSOIL", backSoil);
    return r;
  }
  const TSClass_TableStructure& Structure() { return *object_->TABLES_TableNeeded(u"LTLAYER")->TableStructure(); }
  TWBO_GAnteile Parts(const TSClass_Record& r, uint8_t level = 0) {
    TWBO_GAnteile parts;
    TConsistencyRefs kons;
    object_->LAYERS_CalulateRecordSignParts(r, Structure(), 1, level, parts, kons);
    return parts;
  }
  TLayerSign Sign(const TSClass_Record& r, TLayerSignType type = TLayerSignType::dlogst_auto) {
    TLayerSign sign;
    TConsistencyRefs kons;
    object_->LAYERS_CalculateRecordPicture(r, Structure(), 1, 0, type, sign, kons);
    return sign;
  }
};

TEST_F(LayerSigns, PercentFormulasDecideWidthAndStart) {
  struct Case {
    String Soil, GrbMin, GrbMax;
    int Count;
    int Width, Start, Sign;
  };
  const Case cases[] = {
      {u"Q", u"20", u"60", 1, 40, 0, 120},
      {u"Q", u"20", u"300", 0, 0, 0, 0},
      {u"Q", u"21", u"24", 1, 22, 0, 120},  // 22.5 rounds to even
      {u"P", u"", u"", 1, 30, 10, 121},
      {u"R", u"", u"", 1, 30, 0, 122},
      {u"S", u"", u"", 1, 100, 0, 101},
  };
  for (const Case& c : cases) {
    const TWBO_GAnteile parts = Parts(Layer(c.Soil, c.GrbMin, c.GrbMax));
    ASSERT_EQ(parts.Count(), c.Count) << ToUtf8(c.Soil) << " " << ToUtf8(c.GrbMax);
    if (c.Count == 0) continue;
    EXPECT_EQ(parts.Anteile()[0].RelWide, c.Width) << ToUtf8(c.Soil);
    EXPECT_EQ(parts.Anteile()[0].RelStart, c.Start) << ToUtf8(c.Soil);
    EXPECT_EQ(parts.Anteile()[0].SignNo1, c.Sign) << ToUtf8(c.Soil);
  }
  // A list of codes adds a part with each listed code's sign.
  const TWBO_GAnteile listed = Parts(Layer(u"M"));
  ASSERT_EQ(listed.Count(), 2);
  EXPECT_EQ(listed.Anteile()[0].SignNo1, 101);
  EXPECT_EQ(listed.Anteile()[0].RelWide, 40);
  EXPECT_EQ(listed.Anteile()[1].SignNo1, 102);
  EXPECT_EQ(listed.Anteile()[1].RelWide, 100);  // the listed code's own width
}

TEST_F(LayerSigns, WrittenNumbersGiveSharesAndNormExtensions) {
  const TWBO_GAnteile parts = Parts(Layer(u"S,u1,C"));
  ASSERT_EQ(parts.Count(), 3);
  // Sorted by number, highest first: C (11), S (10), u (1).
  EXPECT_EQ(parts.Anteile()[0].SignCode, u"C");
  EXPECT_EQ(parts.Anteile()[0].SignProz, 110);
  EXPECT_EQ(parts.Anteile()[1].SignProz, 100);
  EXPECT_EQ(parts.Anteile()[2].SignCode, u"u");
  EXPECT_EQ(parts.Anteile()[2].OriZahl, 1);
  EXPECT_EQ(parts.Anteile()[2].SignProz, 10);
  EXPECT_EQ(parts.Anteile()[2].SignDExt, u"'");
}

TEST_F(LayerSigns, PartsInParenthesesAndLevelsAreChosen) {
  EXPECT_EQ(Parts(Layer(u"S(G),u")).Count(), 2);
  // A code without sign takes the cuts up to the next separator with it.
  const TWBO_GAnteile removed = Parts(Layer(u"X-G,S"));
  ASSERT_EQ(removed.Count(), 1);
  EXPECT_EQ(removed.Anteile()[0].SignCode, u"S");
  EXPECT_EQ(Parts(Layer(u"X,G")).Count(), 1);
  // Level 0 reads level 1 only when it yields parts, else level 2.
  EXPECT_EQ(Parts(Layer(u"S", u"", u"", u"G")).Anteile()[0].SignCode, u"S");
  EXPECT_EQ(Parts(Layer(u"", u"", u"", u"G")).Anteile()[0].SignCode, u"G");
  EXPECT_EQ(Parts(Layer(u"S", u"", u"", u"G"), 2).Anteile()[0].SignCode, u"G");
}

TEST_F(LayerSigns, MainSignsAreArrangedByTheirCount) {
  struct Case {
    String Soil;
    std::vector<int> Indexes;
    std::vector<int> Quantities;
    int Legends;
  };
  const Case cases[] = {
      {u"S", {101}, {1}, 1},
      {u"S,G9", {101, 102}, {2, 4}, 2},
      {u"S,G", {101, 102}, {3, 3}, 2},
      {u"S,G,D", {101, 115, 102}, {3, 4, 4}, 3},
      {u"A,B", {111, 113, 112, 114}, {4, 4, 4, 4}, 2},
      {u"A,B,D", {111, 113, 112, 114}, {4, 4, 4, 4}, 2},  // never a fifth main sign
  };
  for (const Case& c : cases) {
    const TLayerSign s = Sign(Layer(c.Soil));
    ASSERT_EQ(s.MainSignsC, int(c.Indexes.size())) << ToUtf8(c.Soil);
    for (size_t i = 0; i < c.Indexes.size(); ++i) {
      EXPECT_EQ(s.MainSigns[i].Index, c.Indexes[i]) << ToUtf8(c.Soil) << " " << i;
      EXPECT_EQ(s.MainSigns[i].Quantity, c.Quantities[i]) << ToUtf8(c.Soil) << " " << i;
    }
    EXPECT_EQ(s.MainLegendSignsC, c.Legends) << ToUtf8(c.Soil);
  }
  // In main-columns mode the second and third keep their places.
  const TLayerSign cols = Sign(Layer(u"S,G,D"), TLayerSignType::dlogst_maincols);
  EXPECT_EQ(cols.MainSigns[1].Index, 102);
}

TEST_F(LayerSigns, MinorPartsBecomeSubSignsAndSymbolsAdditionalSigns) {
  TLayerSign s = Sign(Layer(u"S,u2"));
  EXPECT_EQ(s.MainSignsC, 1);
  ASSERT_EQ(s.SubSignsC, 1);
  EXPECT_EQ(s.SubSigns[0].Index, 201);
  EXPECT_EQ(s.SubSigns[0].Quantity, 20);
  EXPECT_EQ(s.SubLegendSigns[0].LegendText, u"silty");

  // Clay (intensity 11) pushes a plain main part of intensity 10 aside.
  s = Sign(Layer(u"C,S"));
  ASSERT_EQ(s.MainSignsC, 1);
  EXPECT_EQ(s.MainSigns[0].Index, 103);

  // A sign of a symbol type is an additional sign, not a main sign.
  LayerSignServices().SignTypeByNumber = [](uint8_t, int32_t sign) { return sign == 102 ? 10 : 1; };
  s = Sign(Layer(u"S,G"));
  LayerSignServices().SignTypeByNumber = nullptr;
  EXPECT_EQ(s.MainSignsC, 1);
  ASSERT_EQ(s.AddSignsC, 1);
  EXPECT_EQ(s.AddSigns[0], 102);
}

TEST_F(LayerSigns, ConsistencyCodesFillTheMarks) {
  TLayerSign sign;
  TConsistencyRefs kons;
  object_->LAYERS_CalculateRecordPicture(Layer(u"S,W"), Structure(), 1, 0, TLayerSignType::dlogst_auto, sign, kons);
  EXPECT_EQ(kons[0].DrType, 3);
  EXPECT_EQ(kons[0].LegendText, u"Wet");
  EXPECT_EQ(kons[1].DrType, 0);
  EXPECT_EQ(sign.MainSignsC, 1);
}

TEST_F(LayerSigns, NormTextsJoinMainAndMinorParts) {
  const std::pair<String, String> cases[] = {
      {u"S,G,u1", u"S+G, u'"},
      {u"S,Z", u"S"},  // the same norm text once
      {u"S,u2", u"S, u''"},
      {u"", u""},
  };
  for (const auto& [soil, norm] : cases)
    EXPECT_EQ(object_->LAYERS_CalculateRecordNormText(Layer(soil), Structure(), 1, 0), norm) << ToUtf8(soil);
  const TLayerSign empty = Sign(Layer(u""));
  EXPECT_EQ(empty.MainSignsC + empty.SubSignsC + empty.AddSignsC, 0);
  EXPECT_EQ(object_->LAYERS_GetSignLevelFieldNames(u"LTLAYER", 0), u"Soil\rBackground soil");
  EXPECT_EQ(object_->LAYERS_GetSignLevelFieldNames(u"LTLAYER", 2), u"Background soil");
}

TEST_F(LayerSigns, SpecialTextsListTheCodesOfOneCodeGroup) {
  struct Case {
    String Soil;
    TWB_WhatText What;
    String Text;
  };
  const Case cases[] = {
      {u"S,k-sy", TWB_WhatText::DIN, u"Ka-Sh"},
      {u"S,k,sy", TWB_WhatText::DIN, u"Ka,Sh"},
      {u"k2+sy", TWB_WhatText::SEP, u"k2,sy"},
      {u"k-sy", TWB_WhatText::Klartext, u"karst-shell"},
      {u"k+sy", TWB_WhatText::Klartext, u"karst+shell"},
      {u"k(sy),S", TWB_WhatText::Klartext, u"karst"},
      {u"k,sy", TWB_WhatText::UserDef, u""},
      {u"S,G", TWB_WhatText::DIN, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(object_->LAYERS_CalculateRecordSpecialText(Layer(c.Soil), Structure(), 1, 3, c.What), c.Text)
        << ToUtf8(c.Soil) << " " << int(c.What);
}

}  // namespace
}  // namespace stavix::laytest
