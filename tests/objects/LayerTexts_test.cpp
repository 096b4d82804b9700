// Layer texts: the sub-layer blocks of a macro, the depths of sub-layer
// texts, the depth window, the default macros and the full text of a layer
// table with its way back into the table.
#include "LayerDataFixture.h"

namespace stavix::laytest {
namespace {

class LayerTexts : public LayerDataFixture {
 protected:
  // Layer 1 (0-3) with two sub-records x (1-2) and y (no depths), layer 2 (3-5).
  TSClass_Table& TwoSubs() {
    MakeObject();
    TSClass_Table& t = Components({
        {1, 0, u"", u"3", u"S"},
        {1, 1, u"1", u"2", u"G"},
        {1, 2, u"", u"", u"C"},
        {2, 0, u"", u"5", u"S"},
    });
    t.GetRecord(1)->SetValueByFieldName(u"DOMFRACT", u"x");
    t.GetRecord(2)->SetValueByFieldName(u"DOMFRACT", u"y");
    return t;
  }
  TSVO_LayerTexts texts_;
  TSVO_SubLayerTexts subs_;
};

TEST_F(LayerTexts, SubLayerBlocksGoIntoTheTextOrBecomeSubLayerTexts) {
  TSClass_Table& t = TwoSubs();
  const String macro = u"A\u00A7$DOMFRACT$\u00A7B";
  object_->LAYERS_CalculateMacro(&t, u"LTCOMP", 0, 0, 0, true, 0, macro, 1, texts_, nullptr);
  ASSERT_EQ(texts_.Count(), 2);
  EXPECT_EQ(texts_[0].TheText, u"AxyB");
  EXPECT_EQ(texts_[0].LG, 3);
  EXPECT_EQ(texts_[0].LayerRecord, t.GetRecord(0));
  EXPECT_EQ(texts_[1].TheText, u"AB");  // layer 2 has no sub-records

  TSVO_LayerTexts withSubs;
  object_->LAYERS_CalculateMacro(&t, u"LTCOMP", 0, 0, 0, true, 0, macro, 1, withSubs, &subs_);
  ASSERT_EQ(withSubs.Count(), 2);
  EXPECT_EQ(withSubs[0].TheText, u"AB");
  ASSERT_EQ(subs_.Count(), 2);
  // sorted by their sort depth: y stands at the layer top, x at its own top
  EXPECT_EQ(subs_[0].TheText, u"y");
  EXPECT_EQ(subs_[0].HG, 0);
  EXPECT_EQ(subs_[0].LG, 3);
  EXPECT_EQ(subs_[0].BeiTiefe, 0);
  EXPECT_EQ(subs_[1].TheText, u"x");
  EXPECT_EQ(subs_[1].HG, 1);
  EXPECT_EQ(subs_[1].LG, 2);
  EXPECT_EQ(subs_[1].BeiTiefe, 1.5);
  EXPECT_EQ(subs_[1].SortTiefe, 1);
}

TEST_F(LayerTexts, ASingleBlockMarkStaysAndOneGivenDepthPlacesTheText) {
  TSClass_Table& t = TwoSubs();
  object_->LAYERS_CalculateMacro(&t, u"LTCOMP", 0, 0, 0, true, 0, u"A\u00A7$DOMFRACT$", 1, texts_, nullptr);
  ASSERT_GT(texts_.Count(), 0);
  EXPECT_EQ(texts_[0].TheText, u"A\u00A7");

  struct Case {
    const char16_t *From, *To;
    double At;
  };
  // only the base given, on the layer base: 0.001 above it; only a top: at the top
  const Case cases[] = {{u"", u"3", 3 - 0.001}, {u"", u"2.5", 2.5}, {u"1.5", u"", 1.5}};
  for (const Case& c : cases) {
    MakeObject();
    TSClass_Table& one = Components({{1, 0, u"", u"3", u"S"}, {1, 1, c.From, c.To, u"G"}});
    one.GetRecord(1)->SetValueByFieldName(u"DOMFRACT", u"z");
    TSVO_LayerTexts texts;
    TSVO_SubLayerTexts subs;
    object_->LAYERS_CalculateMacro(&one, u"LTCOMP", 0, 0, 0, true, 0, u"\u00A7$DOMFRACT$\u00A7", 1, texts, &subs);
    ASSERT_EQ(subs.Count(), 1) << ToUtf8(c.From) << "-" << ToUtf8(c.To);
    EXPECT_DOUBLE_EQ(subs[0].BeiTiefe, c.At) << ToUtf8(c.From) << "-" << ToUtf8(c.To);
    EXPECT_DOUBLE_EQ(subs[0].SortTiefe, c.At);
  }
}

TEST_F(LayerTexts, TheWindowSelectsLayers) {
  MakeObject();
  PlainLayers({{u"2", u"S"}, {u"4", u"G"}, {u"6", u"C"}});
  struct Case {
    double Von, Bis;
    bool Auto;
    int Count;
  };
  const Case cases[] = {{3, 3, false, 0}, {3, 3, true, 3}, {2.5, 3.5, false, 1}, {0, 6, false, 3}, {4, 5, false, 1}};
  for (const Case& c : cases) {
    TSVO_LayerTexts texts;
    object_->LAYERS_CalculateMacro(nullptr, u"LTLAYER", 0, c.Von, c.Bis, c.Auto, 0, u"$DEPTH$", 1, texts, nullptr);
    EXPECT_EQ(texts.Count(), c.Count) << c.Von << "-" << c.Bis << " auto " << c.Auto;
  }
}

TEST_F(LayerTexts, DefaultMacros) {
  MakeObject();
  EXPECT_EQ(object_->LAYERS_GetDefaultMacro(u"LTHEAD", 0, TWB_WhatText::DIN), u"");
  EXPECT_EQ(object_->LAYERS_GetDefaultMacro(u"NOTABLE", 0, TWB_WhatText::Klartext), u"");
  // one part a field from the depth field on; dictionary fields with the translation letter
  const String plain = object_->LAYERS_GetDefaultMacro(u"LTLAYER", 0, TWB_WhatText::Klartext);
  const String start = u"$DEPTH[ ]$$[ ]SOIL@T$$[, ]BACKSOIL@T$$[, ]GRBMIN$";
  EXPECT_EQ(plain.substr(0, start.size()), start);
  // the SEP letter is C
  EXPECT_NE(object_->LAYERS_GetDefaultMacro(u"LTLAYER", 0, TWB_WhatText::SEP).find(u"SOIL@C"), String::npos);
  // DIN: the object type's variables; without them one part a field with
  // the norm-text letter
  const String din = object_->LAYERS_GetDefaultMacro(u"LTLAYER", 0, TWB_WhatText::DIN);
  const String dinStart = u"$DEPTH[ ]$$[ ]SOIL@R$$[, ]BACKSOIL@R$$[, ]GRBMIN$";
  EXPECT_EQ(din.substr(0, dinStart.size()), dinStart);
  TSClass_ObjectTypeVars* vars = object_->ObjectTypeDefinitions()->FindObjectTypeVars(u"LAYTEST");
  ASSERT_NE(vars, nullptr);
  vars->AddVar(u"NAMEVAR", u"Name", 1, u"1");
  EXPECT_EQ(object_->LAYERS_GetDefaultMacro(u"LTLAYER", 0, TWB_WhatText::DIN), u"$DEPTH[ ]$$[ ]%NAMEVAR$");
  vars->AddVar(u"DINMACRO", u"DIN text", 6, u"$SOIL@R$");
  EXPECT_EQ(object_->LAYERS_GetDefaultMacro(u"LTLAYER", 0, TWB_WhatText::DIN), u"$SOIL@R$");
  // other tables: fields from the third on
  EXPECT_EQ(object_->LAYERS_GetDefaultMacro(u"LTSAMPLE", 0, TWB_WhatText::SEP).substr(0, 1), u"$");
}

TEST_F(LayerTexts, FullTextLinesAndTheirWayBack) {
  MakeObject();
  TSClass_Table& t = PlainLayers({{u"2", u"S"}, {u"4.5", u"G"}});
  t.GetRecord(0)->SetValueByFieldName(u"BACKSOIL", u"C");
  TSClass_StavixObject::TFullTextLines lines;
  bool components = true;
  object_->LAYERS_CreateFullText(u"LTLAYER", lines, 3, false, u',', components, nullptr, nullptr);
  EXPECT_FALSE(components);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, u"2,0000/S/C");
  EXPECT_EQ(lines[1].first, u"4,5000/G");
  EXPECT_EQ(lines[1].second, t.GetRecord(1));

  // three pieces fill three fields, two pieces clear the third; lines end the table
  object_->LAYERS_UpdateFullText(u"LTLAYER", {u"2/Q/P", u"5/G"});
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"SOIL"), u"Q");
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"BACKSOIL"), u"P");
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"DEPTH"), u"2");  // numerically unchanged, kept as stored
  EXPECT_EQ(t.GetRecord(1)->GetValueReal(2), 5);
  EXPECT_EQ(t.GetRecord(1)->RecordState(), TRecordState::trst_update);
  object_->LAYERS_UpdateFullText(u"LTLAYER", {u"2/Q"});
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"BACKSOIL"), u"");
}

// An editor's round trip changes only what was edited: a numeric field
// holding no number shows its text, an exponent number its value, and the
// editor's decimal comma is read back as a point.
TEST_F(LayerTexts, FullTextRoundTripsKeepWhatWasNotEdited) {
  MakeObject();
  TSClass_Table& t = PlainLayers({{u"2", u"S"}, {u"1E1", u"G\u00FC"}});
  t.GetRecord(0)->SetValueByFieldName(u"GRBMIN", u"ca. 3");
  for (int i = 0; i < t.RecordCount(); ++i) t.GetRecord(i)->SetRecordState(TRecordState::trst_read);
  TSClass_StavixObject::TFullTextLines lines;
  bool components = false;
  object_->LAYERS_CreateFullTextEditor(u"LTLAYER", lines, u',', components, nullptr, nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, u"2,0000/S//ca. 3");
  EXPECT_EQ(lines[1].first, u"10,0000/G\u00FC");
  std::vector<String> texts{lines[0].first, lines[1].first};
  for (int round = 0; round < 2; ++round) {
    object_->LAYERS_UpdateFullText(u"LTLAYER", texts);
    EXPECT_EQ(t.GetRecord(0)->GetValue(u"GRBMIN"), u"ca. 3");
    EXPECT_EQ(t.GetRecord(1)->GetValue(u"DEPTH"), u"1E1");
    EXPECT_EQ(t.GetRecord(1)->GetValue(u"SOIL"), u"G\u00FC");
    EXPECT_EQ(t.GetRecord(0)->RecordState(), TRecordState::trst_read) << round;
    EXPECT_EQ(t.GetRecord(1)->RecordState(), TRecordState::trst_read) << round;
  }
  texts[0] = u"2,5/S//ca. 3";
  object_->LAYERS_UpdateFullText(u"LTLAYER", texts);
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"DEPTH"), u"2.5");
  EXPECT_EQ(t.GetRecord(0)->RecordState(), TRecordState::trst_update);
}

// The SEP 3 layer table shows neither its layer kind nor the fields from the
// interpretation group on; writing its lines back leaves them as they were.
TEST_F(LayerTexts, TheSEP3FullTextWritesBackOnlyTheFieldsItShows) {
  MakeTyped(u"SEPTHREE", {{u"S3SCHDAT",
                           u"LOCDEPTH",
                           2,
                           {{u"SART"}, {u"PETRO"}, {u"NOTE"}, {u"INTGRUPPE"}, {u"AFTER"}}}});
  TSClass_Table* t = object_->TABLES_TableNeeded(u"S3SCHDAT");
  TSClass_Record& r = Row(*t, {{u"DEPTH", u"2"}, {u"SART", u"H"}, {u"PETRO", u"S"}, {u"NOTE", u"n"},
                               {u"INTGRUPPE", u"G1"}, {u"AFTER", u"a"}});
  r.SetRecordState(TRecordState::trst_read);
  TSClass_StavixObject::TFullTextLines lines;
  bool components = false;
  object_->LAYERS_CreateFullTextEditor(u"S3SCHDAT", lines, u'.', components, nullptr, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, u"2.0000/S/n");
  object_->LAYERS_UpdateFullText(u"S3SCHDAT", {lines[0].first});
  EXPECT_EQ(r.RecordState(), TRecordState::trst_read);
  object_->LAYERS_UpdateFullText(u"S3SCHDAT", {u"2/G"});
  const std::pair<const char16_t*, const char16_t*> expected[] = {
      {u"SART", u"H"}, {u"PETRO", u"G"}, {u"NOTE", u""}, {u"INTGRUPPE", u"G1"}, {u"AFTER", u"a"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(r.GetValue(field), value) << ToUtf8(field);
  EXPECT_EQ(r.RecordState(), TRecordState::trst_update);
}

// A SEP layer table: the depth, then the text fields F3 to F13.
class SEPFullText : public LayerTexts {
 protected:
  void SetUp() override {
    LayerTexts::SetUp();
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"SGZUSA");
    d->GetDescription()->SetLanguageID(1);
    struct Code {
      const char16_t *Code, *Long, *Norm;
    } codes[] = {{u"gw", u"Groundwater", u"GW"}, {u"k", u"Core", u"Kern"}};
    for (const Code& c : codes) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c.Code);
      code->CodeDefs()->CheckDefaultItem();
      code->CodeDefs()->DefaultCodeDef()->SetLong(c.Long);
      code->CodeDefs()->DefaultCodeDef()->SetNorm(c.Norm);
    }
    d->REFRESH_CodesRuntimes();
    registration_->AddLoadedDictionary(std::move(d));
    std::vector<FieldSpec> fields;
    for (const char16_t* name : {u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12", u"F13"})
      fields.push_back({name});
    MakeTyped(u"SEPTEST", {{u"SEPLAY", u"LOCDEPTH", 2, fields}});
  }
  std::vector<String> Lines() {
    TSClass_StavixObject::TFullTextLines lines;
    object_->LAYERS_CreateFullTextSEPExport(u"SEPLAY", lines);
    std::vector<String> texts;
    for (const auto& line : lines) texts.push_back(line.first);
    return texts;
  }
};

TEST_F(SEPFullText, FieldsAreJoinedAfterFieldsFourAndSevenAndTheLastLayerEnds) {
  TSClass_Table* t = object_->TABLES_TableNeeded(u"SEPLAY");
  Row(*t, {{u"DEPTH", u"2"}, {u"F3", u"S"}, {u"F4", u"u"}, {u"F5", u"x5"}, {u"F7", u"gr"}, {u"F8", u"f8"},
           {u"F9", u"f9"}, {u"F12", u"f12"}, {u"F13", u"f13"}});
  Row(*t, {{u"DEPTH", u"4.5"}, {u"F3", u"G"}});
  Row(*t, {{u"DEPTH", u"6"}, {u"F4", u""}, {u"F12", u"f12"}});
  EXPECT_EQ(Lines(), (std::vector<String>{u"2.0000/S/u,f12,'f8'/x5//gr,f9,'f13'$", u"4.5000/G$",
                                          u"6.0000//f12///et$"}));
}

// Field 11 holds a norm text of the additions dictionary; the SEP line
// carries the code whose norm text it is, and anything else unchanged.
TEST_F(SEPFullText, FieldElevenBecomesTheCodeOfItsNormText) {
  struct Case {
    const char16_t *Value, *Line;
  } cases[] = {{u"GW", u"2.0000/////et,gw$"},
               {u"Kern", u"2.0000/////et,k$"},
               {u"Groundwater", u"2.0000/////et,Groundwater$"},  // a long text is no norm text
               {u"gw", u"2.0000/////et,gw$"},
               {u"gW", u"2.0000/////et,gW$"},  // norm texts compare exactly
               {u"", u"2.0000/////et$"}};
  TSClass_Table* t = object_->TABLES_TableNeeded(u"SEPLAY");
  for (const Case& c : cases) {
    t->TableData()->ClearRecords();
    Row(*t, {{u"DEPTH", u"2"}, {u"F7", u"et"}, {u"F11", c.Value}});
    EXPECT_EQ(Lines(), std::vector<String>{c.Line}) << ToUtf8(c.Value);
  }
}

TEST_F(LayerTexts, FullTextOfComponentsListsSubRecords) {
  TSClass_Table& t = TwoSubs();
  (void)t;
  TSClass_StavixObject::TFullTextLines lines;
  bool components = false;
  object_->LAYERS_CreateFullText(u"LTCOMP", lines, 2, false, u'.', components, nullptr, nullptr);
  EXPECT_TRUE(components);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].first, u"3.0000/S");
  EXPECT_EQ(lines[1].first, u"  >1.0000-2.0000/G");
  EXPECT_EQ(lines[2].first, u"  >-/C");
  EXPECT_EQ(lines[3].first, u"5.0000/S");
}

}  // namespace
}  // namespace stavix::laytest
