// Layer sign parts, layer signs and norm texts from the coded soil field of
// a layer record and the fixture dictionary.
#include <iterator>
#include <tuple>

#include "LayerDataFixture.h"
#include "LayerFixture.h"

namespace stavix::laytest {
namespace {

// Tests that put one coded text into a layer record and check what the layer methods of object_
// make of it. SetUp makes that object after the base set-up, Layer writes the record, and Parts or
// Sign runs one of the two calculations over it with fresh result holders.
class LayerSigns : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    MakeObject();
  }
  // Writes one layer with the given texts and returns the last record of the table. The three
  // optional fields are written even when empty, so an omitted argument means an empty field.
  TSClass_Record& Layer(const String& soil, const String& grbMin = String(), const String& grbMax = String(),
                        const String& backSoil = String()) {
    TSClass_Table& t = PlainLayers({{u"2", soil}});
    TSClass_Record& r = *t.GetRecord(t.RecordCount() - 1);
    r.SetValueByFieldName(u"GRBMIN", grbMin);
    r.SetValueByFieldName(u"GRBMAX", grbMax);
    r.SetValueByFieldName(u"BACKSOIL", backSoil);
    return r;
  }
  // The table is looked up again on each call, so the structure belongs to the present object_
  // even after a test has replaced it.
  const TSClass_TableStructure& Structure() { return *object_->TABLES_TableNeeded(u"LTLAYER")->TableStructure(); }
  // Level 0 lets the method choose between the soil and the background soil; 2 asks for the
  // background soil alone. The consistency marks are dropped here, so a test that needs them has
  // to call the method itself.
  TWBO_GAnteile Parts(const TSClass_Record& r, uint8_t level = 0) {
    TWBO_GAnteile parts;
    TConsistencyRefs kons;
    object_->LAYERS_CalulateRecordSignParts(r, Structure(), 1, level, parts, kons);
    return parts;
  }
  // Runs the whole picture calculation at level 0. The type matters from three main signs on,
  // where the automatic arrangement and the main-columns mode order them differently.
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
  // For Q the width is the mean of the two bounds: 20 and 60 give 40, 21 and 24 give 22.5 and so
  // 22. The mean of 20 and 300 would be 160, and no part is expected. P, R and S get their width
  // and start without bounds in the record.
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
    // Without a part there is no first element to look at, so the checks below must be skipped.
    if (c.Count == 0) continue;
    EXPECT_EQ(parts.Anteile()[0].RelWide, c.Width) << ToUtf8(c.Soil);
    EXPECT_EQ(parts.Anteile()[0].RelStart, c.Start) << ToUtf8(c.Soil);
    EXPECT_EQ(parts.Anteile()[0].SignNo1, c.Sign) << ToUtf8(c.Soil);
  }
  // A list of codes adds a part with each listed code's sign.
  const TWBO_GAnteile listed = Parts(Layer(u"M"));
  // Stops the test before the second element is read if the list did not give it.
  ASSERT_EQ(listed.Count(), 2);
  EXPECT_EQ(listed.Anteile()[0].SignNo1, 101);
  // The widths of the two parts are 40 and 100, together 140, so the widths of one layer need not
  // add up to 100.
  EXPECT_EQ(listed.Anteile()[0].RelWide, 40);
  EXPECT_EQ(listed.Anteile()[1].SignNo1, 102);
  EXPECT_EQ(listed.Anteile()[1].RelWide, 100);  // the listed code's own width
}

TEST_F(LayerSigns, WrittenNumbersGiveSharesAndNormExtensions) {
  // S and C carry no written number and take one from the dictionary, while u1 brings its own.
  const TWBO_GAnteile parts = Parts(Layer(u"S,u1,C"));
  ASSERT_EQ(parts.Count(), 3);
  // Sorted by number, highest first: C (11), S (10), u (1).
  EXPECT_EQ(parts.Anteile()[0].SignCode, u"C");
  // The share is ten times the number, so 11 gives 110; a share can lie above 100.
  EXPECT_EQ(parts.Anteile()[0].SignProz, 110);
  EXPECT_EQ(parts.Anteile()[1].SignProz, 100);
  EXPECT_EQ(parts.Anteile()[2].SignCode, u"u");
  EXPECT_EQ(parts.Anteile()[2].OriZahl, 1);
  EXPECT_EQ(parts.Anteile()[2].SignProz, 10);
  // The extension repeats the apostrophe as often as the written number says: one for u1, and two
  // for u2 in the norm text test below.
  EXPECT_EQ(parts.Anteile()[2].SignDExt, u"'");
}

TEST_F(LayerSigns, PartsInParenthesesAndLevelsAreChosen) {
  // Three codes are written but two parts come out, because the code in parentheses gives none.
  EXPECT_EQ(Parts(Layer(u"S(G),u")).Count(), 2);
  // A code without sign takes the cuts up to the next separator with it.
  const TWBO_GAnteile removed = Parts(Layer(u"X-G,S"));
  ASSERT_EQ(removed.Count(), 1);
  EXPECT_EQ(removed.Anteile()[0].SignCode, u"S");
  // Here the comma ends the reach of X, so G keeps its part. In the text above G was joined to X
  // by a minus and went with it.
  EXPECT_EQ(Parts(Layer(u"X,G")).Count(), 1);
  // Level 0 reads level 1 only when it yields parts, else level 2.
  EXPECT_EQ(Parts(Layer(u"S", u"", u"", u"G")).Anteile()[0].SignCode, u"S");
  EXPECT_EQ(Parts(Layer(u"", u"", u"", u"G")).Anteile()[0].SignCode, u"G");
  // Asking for level 2 reads the background soil although the soil field would give parts.
  EXPECT_EQ(Parts(Layer(u"S", u"", u"", u"G"), 2).Anteile()[0].SignCode, u"G");
}

// With a main delimiter the main part of the text ends at it: after it only
// minor codes (number up to 9, share below 100) give parts.
TEST_F(LayerSigns, AfterTheMainDelimiterOnlyMinorCodesGiveParts) {
  // The change goes to the dictionary held by the registration, so it has to be made before the
  // first text is read. The delimiters are prepared last, once the list and the switch are both
  // set.
  TSClass_DictionaryDescription* d = registration_->GetDictionaryByDescriptor(u"LSOIL")->GetDescription();
  d->SetDelimiters(u";,()-+=");
  d->SetUseMainAndDefDelimiter(true);
  d->PrepareDelimiters();
  // In the first text G stands before the semicolon and stays, since a comma does not end the main
  // part. In the second G is dropped but u1 behind it is still read: its number is 1 and its share
  // 10. C has the number 11 and is dropped in the third.
  const std::pair<String, std::vector<String>> cases[] = {
      {u"S,G;u1", {u"S", u"G", u"u"}},
      {u"S;G,u1", {u"S", u"u"}},  // G (number 10, share 100) lies after the main part
      {u"S;C", {u"S"}},
  };
  for (const auto& [soil, codes] : cases) {
    const TWBO_GAnteile parts = Parts(Layer(soil));
    // Comparing the whole list of codes checks their count, order and names at once.
    std::vector<String> got;
    for (const TWBO_GA& p : parts.Anteile()) got.push_back(p.SignCode);
    EXPECT_EQ(got, codes) << ToUtf8(soil);
  }
}

// Layers of the BML location type take their parts from the rock name of
// the largest percentage (the first on ties), none when no percentage is
// above 0; other types read their sign levels.
class RockNameSigns : public LayerDataFixture {};

TEST_F(RockNameSigns, TheLargestPercentageChoosesTheRockName) {
  struct Case {
    const char16_t* Type;
    std::vector<String> Percents;
    String Code;  // empty: no part
  };
  // With 30, 50 and 50 the first 50 wins and gives the second rock name, G. A single 5 in the
  // third place gives C, and 0, -1 and an empty field give nothing. The last row repeats the first
  // one's percentages, so only the location type makes the difference.
  const Case cases[] = {
      {u"BMLLOCAT", {u"30", u"50", u"50"}, u"G"},
      {u"BMLLOCAT", {u"", u"", u"5"}, u"C"},
      {u"BMLLOCAT", {u"0", u"-1", u""}, u""},
      {u"OTHERLOC", {u"30", u"50", u"50"}, u""},
  };
  for (const Case& c : cases) {
    std::vector<FieldSpec> fields;
    // Percentages and rock names alternate, because the loop below tells them apart by the index:
    // even ones become numeric fields, odd ones text fields with the soil dictionary.
    static const char16_t* const kNames[] = {u"PERCENT1", u"ROCKNAME1", u"PERCENT2",
                                             u"ROCKNAME2", u"PERCENT3", u"ROCKNAME3"};
    for (size_t i = 0; i < std::size(kNames); ++i)
      fields.push_back(i % 2 == 0 ? FieldSpec{kNames[i], u"N"} : FieldSpec{kNames[i], u"C", u"LSOIL"});
    // The location type belongs to the object, so every case builds its own object and table.
    MakeTyped(c.Type, {{u"BMLLAYER", u"LOCDEPTH", 2, fields}});
    TSClass_Table* t = object_->TABLES_TableNeeded(u"BMLLAYER");
    // The rock names are the same in all cases; only the percentages written next decide between
    // S, G and C.
    TSClass_Record& r = Row(*t, {{u"DEPTH", u"2"}, {u"ROCKNAME1", u"S"}, {u"ROCKNAME2", u"G"}, {u"ROCKNAME3", u"C"}});
    // The field names count from 1 and the list from 0, so entry 0 goes to PERCENT1.
    for (size_t k = 0; k < c.Percents.size(); ++k) r.SetValueByFieldName(u"PERCENT" + IntToStr(int(k) + 1), c.Percents[k]);
    TWBO_GAnteile parts;
    TConsistencyRefs kons;
    object_->LAYERS_CalulateRecordSignParts(r, *t->TableStructure(), 1, 0, parts, kons);
    // The trace is added to any failure in the rest of this pass. It reads three percentages, so a
    // new case must list all three, empty ones included.
    SCOPED_TRACE(ToUtf8(c.Type) + " " + ToUtf8(c.Percents[0]) + "/" + ToUtf8(c.Percents[1]) + "/" +
                 ToUtf8(c.Percents[2]));
    ASSERT_EQ(parts.Count(), c.Code.empty() ? 0 : 1);
    if (!c.Code.empty()) EXPECT_EQ(parts.Anteile()[0].SignCode, c.Code);
  }
}

TEST_F(LayerSigns, MainSignsAreArrangedByTheirCount) {
  struct Case {
    String Soil;
    std::vector<int> Indexes;
    std::vector<int> Quantities;
    int Legends;
  };
  // Equal numbers give S and G the same quantity, 3 and 3, while G9 against the 10 of S gives 2
  // and 4. A third code takes the middle place: D with sign 115 stands between 101 and 102. A and
  // B fill four places with two legend entries, and D then gets neither a place nor a legend.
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
    // The count is asserted first, so the loop reads no more signs than were arranged.
    ASSERT_EQ(s.MainSignsC, int(c.Indexes.size())) << ToUtf8(c.Soil);
    for (size_t i = 0; i < c.Indexes.size(); ++i) {
      EXPECT_EQ(s.MainSigns[i].Index, c.Indexes[i]) << ToUtf8(c.Soil) << " " << i;
      EXPECT_EQ(s.MainSigns[i].Quantity, c.Quantities[i]) << ToUtf8(c.Soil) << " " << i;
    }
    EXPECT_EQ(s.MainLegendSignsC, c.Legends) << ToUtf8(c.Soil);
  }
  // In main-columns mode the second and third keep their places.
  const TLayerSign cols = Sign(Layer(u"S,G,D"), TLayerSignType::dlogst_maincols);
  // The same text in the automatic arrangement has 115 in this place, as the table above shows.
  EXPECT_EQ(cols.MainSigns[1].Index, 102);
}

TEST_F(LayerSigns, MinorPartsBecomeSubSignsAndSymbolsAdditionalSigns) {
  TLayerSign s = Sign(Layer(u"S,u2"));
  EXPECT_EQ(s.MainSignsC, 1);
  ASSERT_EQ(s.SubSignsC, 1);
  EXPECT_EQ(s.SubSigns[0].Index, 201);
  // The quantity of a sub sign is the share of its part: the number 2 gives 20.
  EXPECT_EQ(s.SubSigns[0].Quantity, 20);
  EXPECT_EQ(s.SubLegendSigns[0].LegendText, u"silty");

  // Clay (intensity 11) pushes a plain main part of intensity 10 aside.
  s = Sign(Layer(u"C,S"));
  ASSERT_EQ(s.MainSignsC, 1);
  // Sign 103 belongs to C. S and G above both have the number 10, so neither displaces the other
  // and both stay.
  EXPECT_EQ(s.MainSigns[0].Index, 103);

  // A sign of a symbol type is an additional sign, not a main sign.
  LayerSignServices().SignTypeByNumber = [](uint8_t, int32_t sign) { return sign == 102 ? 10 : 1; };
  s = Sign(Layer(u"S,G"));
  // The hook is taken back right after the calculation and before the checks, so a failed
  // assertion that leaves the test cannot carry it into later tests.
  LayerSignServices().SignTypeByNumber = nullptr;
  EXPECT_EQ(s.MainSignsC, 1);
  ASSERT_EQ(s.AddSignsC, 1);
  EXPECT_EQ(s.AddSigns[0], 102);
}

TEST_F(LayerSigns, ConsistencyCodesFillTheMarks) {
  TLayerSign sign;
  TConsistencyRefs kons;
  // The method is called directly because the Sign helper throws the consistency marks away.
  object_->LAYERS_CalculateRecordPicture(Layer(u"S,W"), Structure(), 1, 0, TLayerSignType::dlogst_auto, sign, kons);
  EXPECT_EQ(kons[0].DrType, 3);
  EXPECT_EQ(kons[0].LegendText, u"Wet");
  // One consistency code fills one mark, and the next one stays at type 0.
  EXPECT_EQ(kons[1].DrType, 0);
  // W gives a mark and no main sign, so S is the only one.
  EXPECT_EQ(sign.MainSignsC, 1);
}

TEST_F(LayerSigns, NormTextsJoinMainAndMinorParts) {
  // Main parts are joined by a plus, and the minor ones follow after a comma and a blank. An empty
  // soil gives an empty text.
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
  // Level 0 names the fields of both levels, separated by a carriage return; level 2 names its own
  // field alone.
  EXPECT_EQ(object_->LAYERS_GetSignLevelFieldNames(u"LTLAYER", 0), u"Soil\rBackground soil");
  EXPECT_EQ(object_->LAYERS_GetSignLevelFieldNames(u"LTLAYER", 2), u"Background soil");
}

TEST_F(LayerSigns, SpecialTextsListTheCodesOfOneCodeGroup) {
  struct Case {
    String Soil;
    TWB_WhatText What;
    String Text;
  };
  // DIN and the long texts keep the separator as written, so k-sy becomes Ka-Sh or karst-shell,
  // while SEP puts a comma for the plus and keeps the number in k2. Codes outside the group, such
  // as S and G, are left out, and so is a code in parentheses.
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

// The texts of the layer methods are the translation's variables 1 (norm
// text) and type 2 (special texts, a blank after each separator).
TEST_F(LayerSigns, NormAndSpecialTextsAreMacroVariables) {
  TSClass_ObjectTypeVars* vars = object_->ObjectTypeDefinitions()->FindObjectTypeVars(u"LAYTEST");
  ASSERT_NE(vars, nullptr);
  // The third argument is the type of the variable and the last one its parameter. For the special
  // text this is the code group, the same 3 that the test above passes to the method.
  vars->AddVar(u"NORM", u"Norm text", 1, u"1");
  vars->AddVar(u"KARST", u"Karst codes", 2, u"3");
  TSClass_Record& r = Layer(u"S,k,sy,u2");
  TSClass_TableStructure* s = object_->TABLES_TableNeeded(u"LTLAYER")->TableStructure();
  // k and sy add nothing to the norm text; they show up only in the special text below.
  EXPECT_EQ(object_->TRANSLATE_RecordData(u"$%NORM$", &r, s, 0, 1), u"S, u''");
  EXPECT_EQ(object_->TRANSLATE_RecordData(u"[$%KARST$]", &r, s, 0, 1), u"[karst, shell]");
  EXPECT_EQ(object_->TRANSLATE_RecordData(u"$%KARST$", &r, s, TransOpt(to_StringInApostroph), 1), u"'karst, shell'");
  // Without a record the variable becomes empty, and the text around it stays.
  EXPECT_EQ(object_->TRANSLATE_GeneralData(u"<$%NORM$>", 0, 1), u"<>");  // no layer record
}

// A SEP 3 dictionary: main and minor components of the layer tree.
class Sep3LayerSigns : public LayerSigns {
 protected:
  // The base set-up comes first, because the dictionary built here is added to the registration it
  // provides.
  void SetUp() override {
    LayerSigns::SetUp();
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"LSEP3");
    d->GetDescription()->SetLanguageID(1);
    d->GetDescription()->SetDelimiters(u",-+()");
    d->GetDescription()->SetIsSEP3(true);
    for (const auto& [id, name, option] : {std::tuple<uint32_t, const char16_t*, uint32_t>{1, u"Main", 2},
                                           std::tuple<uint32_t, const char16_t*, uint32_t>{2, u"Minor", 0}}) {
      // The collection hands out a general pointer. The cast holds because the class asked for in
      // the same call is the one cast to.
      auto* p = static_cast<TSClass_DictionaryTypeParam*>(
          d->GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
      p->SetPVWord32(1, id);
      p->SetPVString(2, name);
      p->SetPVWord32(3, option);
    }
    struct Row {
      const char16_t *Code, *Long;
      std::vector<uint32_t> Types, Attributes;
      uint8_t Intensity;
      uint16_t Sign;
    };
    // Type 1 is the main component and type 2 the minor one. fS and mS belong to both, so their
    // place in the text decides, while u can only be minor.
    for (const Row& row :
         {Row{u"G", u"Gravel", {1}, {2}, 12, 102}, Row{u"fS", u"Fine sand", {1, 2}, {2}, 11, 104},
          Row{u"mS", u"Medium sand", {1, 2}, {2}, 11, 105}, Row{u"T", u"Clay", {1}, {2}, 13, 103},
          Row{u"u", u"silty", {2}, {}, 5, 201}}) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(row.Code);
      // The default definition is checked before it is fetched, since the texts and the sign are
      // written into it.
      code->CodeDefs()->CheckDefaultItem();
      for (uint32_t id : row.Types) code->CodeTypes()->Types()->AddID(id);
      for (uint32_t id : row.Attributes) code->CodeTypes()->Attributes()->AddID(id);
      TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
      def->SetLong(row.Long);
      def->SetNorm(row.Code);
      def->Sign()->SetPVByte(1, row.Intensity);
      def->Sign()->SetPVWord16(2, row.Sign);
    }
    // These steps need the finished delimiters and codes, and they must come before the hand-over,
    // after which d no longer owns the dictionary.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    d->PrepareZahlRange();
    registration_->AddLoadedDictionary(std::move(d));
  }
  std::vector<String> Codes(const TWBO_GAnteile& parts) {
    std::vector<String> codes;
    for (const TWBO_GA& a : parts.Anteile()) codes.push_back(a.SignCode);
    return codes;
  }
};

TEST_F(Sep3LayerSigns, TheLayerTreeGivesTheParts) {
  TSClass_Record& r = Layer(u"G,fS(u)  ");
  const int soil = Structure().FieldDefs()->FindFieldIndex(u"SOIL");
  TWBO_GAnteile parts;
  TConsistencyRefs kons;
  // The dictionary is named in the call. Under it the u in parentheses is a part too, and the
  // blanks at the end of the text add nothing.
  object_->LAYERS_CalulateFieldSignParts(r, Structure(), soil, parts, kons, u"LSEP3", 1);
  EXPECT_EQ(Codes(parts), (std::vector<String>{u"G", u"fS", u"u"}));
  // A new holder is used because parts still contains the three parts of the first text.
  TWBO_GAnteile none;
  object_->LAYERS_CalulateFieldSignParts(Layer(u""), Structure(), soil, none, kons, u"LSEP3", 1);
  EXPECT_EQ(none.Count(), 0);
}

// Before saving, the register layer table takes the long texts of the first
// three main components of its description field.
TEST_F(Sep3LayerSigns, RegisterLayersTakeTheirMainComponents) {
  // This test needs an object type with a register table, so it replaces the definitions and the
  // object of the fixture with its own.
  otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"LGRBSTV2", u"Register", 0);
  AddStructure(*otd_, *type, u"LTHEAD", u"LOCHEAD", 1, false);
  // The loop below fills the table up to 21 fields, indexes 0 to 20, so that the description in
  // field 5 and the texts in fields 16 to 18 exist.
  TSClass_FieldDefs* f = AddStructure(*otd_, *type, u"LGR2SVDA", u"LOCDEPTH", 2, false)->FieldDefs();
  while (f->Count() < 21) f->AddField(u"F" + IntToStr(f->Count()), u"C", 40, 0);
  f->Field(5)->SetField_Dic(u"LSEP3");
  f->RenumberFieldCnt();
  otd_->CheckObjectTypeStructures();
  object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, u"LGRBSTV2", u"20240101", 0);
  TSClass_Table* t = object_->TABLES_TableNeeded(u"LGR2SVDA");
  struct Case {
    const char16_t* Description;
    std::vector<String> Main;  // fields 16 to 18
  } cases[] = {
      {u"G,fS(u)", {u"Gravel", u"Fine sand", u""}},     // a minor part is no main component
      {u"T,G,fS,mS", {u"Clay", u"Gravel", u"Fine sand"}},  // three at most
      {u"", {u"", u"", u""}},                             // nothing: the fields are emptied
  };
  TSClass_Record* r = t->AppendObjectRecord(false);
  // The old text stands in the last target field, where the first case expects nothing. It shows
  // that unused fields are cleared.
  r->SetValue(18, u"old");
  for (const Case& c : cases) {
    r->SetValue(5, c.Description);
    // The state is put back after the description was written, so the update state checked below
    // can only come from the calculation.
    r->SetRecordState(TRecordState::trst_read);
    object_->TABLES_SpecialCalcLayersBeforeSave(0);
    EXPECT_EQ((std::vector<String>{r->GetValue(16), r->GetValue(17), r->GetValue(18)}), c.Main)
        << ToUtf8(c.Description);
    EXPECT_EQ(r->RecordState(), TRecordState::trst_update);
  }
}

}  // namespace
}  // namespace stavix::laytest
