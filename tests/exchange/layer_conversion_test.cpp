// The conversion of SEP layer texts into SEP3 code trees: the layer model,
// the two passes over one field text, errata, repair and sub-layers.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/Variant.h"
#include "dictionaries/StavixTreeSep3.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/SepStavixTreeRules.h"
#include "sep3_conversion_fixture.h"

namespace stavix {
namespace {

using namespace Ext_Str;

TEST(LayerModelTest, ErrataAndSubLayerReport) {
  EnsureMessageTablesLoaded();
  TSchicht layer;
  layer.AddErratum(u"K:", u",", u"k1");
  layer.AddErratum(u"K:", u",", u"k2");
  layer.AddErratum(u"G:", u"-", u"bo");
  layer.FErrata.push_back(u"DF:1.5");
  EXPECT_EQ(layer.FErrata, (StringList{u"K:k1,k2", u"G:bo", u"DF:1.5"}));
  EXPECT_EQ(layer.GetWBLinkIndex(u"Z:"), 3);
  EXPECT_EQ(layer.FErrata.back(), u"Z:");
  layer.FFehler = 5;
  layer.FOriginal = u"o";
  layer.Clear();
  EXPECT_TRUE(layer.FErrata.empty());
  EXPECT_EQ(layer.FFehler, 5);

  TSubSchicht sub;
  sub.FOriginal = u"T,lag";
  const String head = GetMessage(9108);
  EXPECT_EQ(sub.GetMessageText(), head + u":\r\n" + String(head.size(), u'=') + u"\r\n" + GetMessage(9109) + u":\r\nT,lag");
  sub.FKlarText = u"k";
  EXPECT_NE(sub.GetMessageText().find(u"entfernte Klartexte:\r\nk"), String::npos);

  const struct {
    TDirections Direction;
    const char16_t* Text;
  } directions[] = {{TDirections::Direction_Forward, u"lag,fS"},
                    {TDirections::Direction_Backward, u"fS,lag"},
                    {TDirections::Direction_ChildUp, u"fS(lag)"},
                    {TDirections::Direction_ChildDown, u"lagfS"}};
  TSchichtList list;
  for (const auto& d : directions) EXPECT_EQ(list.AddSchicht(u"lag", u"fS", d.Direction, u"S3PETRO")->GetSubLayerString(), d.Text);
  EXPECT_EQ(list.Count(), 4);
}

class LayerConversionTest : public test::Sep3ConversionFixture {};

TEST_F(LayerConversionTest, KeptSubTreeMovesIntoTheTree) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->CreateTreeSEP3(u"S3PETRO", u"G(fS,u)", 0, 10, false);
  TSubSchicht sub;
  TSClass_StavixTreeNode* node = nullptr;
  auto other = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  other->CreateTreeSEP3(u"S3PETRO", u"T", 0, 10, false);
  sub.GetTreeAndNode(*other, node);  // nothing kept: the tree stays
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(test::DumpSep3Node(other->Root()), u"@[T]");
  sub.SetTreeAndNode(tree->Root()->GetFirstChild());
  tree.reset();
  ASSERT_TRUE(sub.HasTree());
  sub.GetTreeAndNode(*other, node);
  EXPECT_FALSE(sub.HasTree());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Text(), u"G");
  EXPECT_EQ(test::DumpSep3Node(other->Root()), u"@[G[#[&[fS,u]]]]");
}

TEST_F(LayerConversionTest, TreesWriteBackAsText) {
  for (const char16_t* text : {u"fS(u)", u"G,fS", u"fS-mS", u"G(fS,u)", u"G(fS(u))", u"G,fS-mS", u"(fS,mS)(u)",
                               u"fS()"}) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    tree->CreateTreeSEP3(u"S3PETRO", text, 0, 10, false);
    EXPECT_EQ(TSEP3TreeConverter::TreeText(tree->Root()), text);
  }
}

// Codes converted through the CODE tables only: a class-sign entry with the
// table of its field, and nothing at all in a field without a table of its own.
TEST_F(LayerConversionTest, CodesThroughTheCodeTablesOnly) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TLayerStatistic stat;
  TSEP3TreeConverter converter(*tree, stat, Options(), conversion_->SvzCodeTransformer(), false);
  const struct {
    const char16_t *Field, *Text, *Result;
  } cases[] = {
      {u"S3PETRO", u"Ton,fS(Schl)", u"T,fS(U)"},
      {u"S3PETRO", u"T,K:ka1", u"T,K:k1"},
      {u"S3GENES", u"fl,K:ka1", u"fl,K:ka1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(converter.CreateTreeSEPModify(c.Field, c.Text), c.Result) << ToUtf8(c.Text);
}

// A transition whose previous code is a list of codes names that list in its
// report line as it is written, not by the tree's mark for a list.
TEST_F(LayerConversionTest, AnImpossibleTransitionAfterAListNamesTheList) {
  TSClass_ObjectConvertOptions* o = Options();
  o->SetHandleIncompleteTexts(true);
  o->SetMainRockCorrection(true);
  const TSep3FieldConversion r = ConvertSep3FieldText(u"S3PETRO", u"(G,S)-u", 0, 5, conversion_);
  EXPECT_EQ(r.Report.find(kSep3Enumeration), String::npos) << ToUtf8(r.Report);
  EXPECT_NE(r.Report.find(GetMessageFmt(4018, {u"G,S"})), String::npos) << ToUtf8(r.Report);
}

struct ConversionCase {
  const char16_t *Field, *Text;
  double Top, Bottom;
  // options: H HandleIncompleteTexts, M MainRockCorrection, e ExtractErrata off, s ExtractSublayers off
  const char* Options;
  const char16_t* Result;
  StringList Errata;
  int32_t Error;
  StringList Lines;  // each must occur in the report
};

TEST_F(LayerConversionTest, FieldTexts) {
  const ConversionCase cases[] = {
      // a valid text stays as it is
      {u"S3PETRO", u"G,fS(u)", 0, 5, "", u"G,fS(u)", {}, 0, {}},
      // ";" reads as ","; one pair of enclosing brackets goes
      {u"S3PETRO", u"(G;fS)", 0, 5, "", u"G,fS", {}, 0, {}},
      // the CODE table converts whole codes, keeps "?" and logs 9277
      {u"S3PETRO", u"Ton?,fS", 0, 5, "", u"T?,fS", {}, 0,
       {u"Petrografie => Der Code 'Ton?' wurde durch den Code 'T?' ersetzt."}},
      // a phrase: "Kies" -> "G"
      {u"S3PETRO", u"Kies,fS", 0, 5, "", u"G,fS", {}, 0, {u"Petrografie => Der Text Kies wurde durch den Code 'G' ersetzt"}},
      // a quoted free text with a comma and a blank stays one node and becomes an E: supplement
      {u"S3PETRO", u"'grauer Ton, fest'", 0, 5, "", u"", {u"E:grauer Ton, fest"}, 0,
       {u"entfernte Klartexte:\r\nPetrografie => 'grauer Ton, fest'"}},
      // a known free text is converted by the KLAR table
      {u"S3PETRO", u"T,'steinig'", 0, 5, "", u"T,G", {}, 0, {}},
      // a known free text holding codes becomes their tree
      {u"S3PETRO", u"fS,'kiesig'", 0, 5, "", u"fS,G(u)", {}, 0, {}},
      // parts joined by "&": a bare E: keeps the free text as a supplement
      {u"S3PETRO", u"fS,'tonige Lage'", 0, 5, "", u"fS,T", {u"E:tonige Lage"}, 0, {}},
      // an alternative under a condition: the first attribute of a code
      {u"S3PETRO", u"T('weich')", 0, 5, "", u"T(fe)", {}, 0, {}},
      {u"S3PETRO", u"T,'weich'", 0, 5, "", u"T,U", {}, 0, {}},
      // an interpretation outside interpretation mode becomes a supplement
      {u"S3PETRO", u"T,'Meinung'", 0, 5, "", u"T", {u"E:Meinung"}, 0, {u"Petrografie => 'Meinung'"}},
      // K: converts with the lime table, keeps its sign and leaves for its field
      {u"S3PETRO", u"T,K:ka1", 0, 5, "", u"T", {u"K:k1"}, 0, {u"Der Code 'K:ka1' wurde durch den Code 'K:k1' ersetzt."}},
      // two lime codes in one enumeration: one K: entry
      {u"S3PETRO", u"T,k1,k2", 0, 5, "", u"T", {u"K:k1,k2"}, 0,
       {u"Petrografie => Der Eintrag 'k1' wird extrahiert und nach 'Kalkgehalt' übernommen."}},
      // a sign without a table of its field keeps sign and mark
      {u"S3PETRO", u"T,Z:wf?", 0, 5, "", u"T", {u"Z:wf?"}, 0, {}},
      // a lone F: colour stays without its sign (and is no petrography code)
      {u"S3PETRO", u"T,F:gr", 0, 5, "", u"", {}, 1857, {u"Petrografie => gr: The code could not be found"}},
      // a G: entry leaves for the genesis
      {u"S3PETRO", u"T,G:fl", 0, 5, "", u"T", {u"G:fl"}, 0, {}},
      // with the code in front of it that the genesis admits as its attribute
      {u"S3PETRO", u"T,ht,G:fl", 0, 5, "", u"T", {u"G:fl(ht)"}, 0, {}},
      // without errata extraction F:, G: and S: stay; E:, I:, Z: and B: still leave
      {u"S3PETRO", u"T,G:fl,S:q,E:x,B:y,Z:wf", 0, 5, "e", u"", {u"E:x", u"Z:wf", u"B:y"}, 4027,
       {u"Petrografie => Der Schlüssel 'G:fl' beschreibt kein Hauptbestandteil"}},
      // the topsoil genesis brings the main rock Lc
      {u"S3PETRO", u"G:bo", 0, 5, "", u"Lc", {u"G:bo"}, 0, {}},
      // an unknown code is reported once and remains the error
      {u"S3PETRO", u"xq9", 0, 5, "", u"", {}, 1857,
       {u"Petrografie => xq9: The code could not be found in the dictionary."}},
      {u"S3PETRO", u"T,xq9", 0, 5, "H", u"T", {}, 0,
       {u"Petrografie => Der Begriff 'xq9' wurde als fehlerhafte Angabe entfernt"}},
      // a quantity digit the code does not take is cut
      // a quantity digit the code does not take is cut; the secondary
      // component becomes the attribute of the main rock in front of it
      {u"S3PETRO", u"T,fs3", 0, 5, "", u"T(fs)", {}, 0,
       {u"Der Schlüssel 'fs3' wurde durch Entfernen des Quantifikators zu 'fs' reduziert.",
        u"Das Attribut 'fs' wurde dem Begriff 'T' zugeordnet."}},
      // a main rock written as attribute of its secondary component changes places with it
      {u"S3PETRO", u"u(T)", 0, 5, "", u"T(u)", {}, 0,
       {u"Petrografie => Die Positionen der Schlüssel 'u' und 'T' wurden vertauscht."}},
      {u"S3PETRO", u"u(T,t)", 0, 5, "", u"T(t,u)", {}, 0, {}},
      // an unknown "x:y" whose x is a value attribute becomes x with the attribute y,
      // in a transition with the range from y to the transition's other end
      {u"S3PETRO", u"T(wd:3)", 0, 5, "", u"T(wd(3))", {}, 0, {}},
      {u"S3PETRO", u"T(wd:3-5)", 0, 5, "", u"T(wd(3-5))", {}, 0, {}},
      // "qn" gives its digit to the code behind it, or behind its transition
      {u"S3PETRO", u"T(qn3,u)", 0, 5, "", u"T(u3)", {}, 0, {}},
      {u"S3PETRO", u"T(t-qn3,u)", 0, 5, "", u"T(t,u3)", {}, 0, {}},
      {u"S3PETRO", u"T(t,u-qn3)", 0, 5, "", u"", {}, 1857, {u"Petrografie => qn3: The code could not be found"}},
      // a code of the layer's kind that its holder does not admit goes to the
      // code in front of it, or deeper in front of it, that admits it
      {u"S3PETRO", u"fS(bk,gb)", 0, 5, "", u"fS(bk(gb))", {}, 0,
       {u"Petrografie => Das Attribut 'gb' wurde dem Begriff 'bk' zugeordnet."}},
      {u"S3PETRO", u"fS(sl(bk),gb)", 0, 5, "", u"fS(sl(bk(gb)))", {}, 0, {}},
      {u"S3PETRO", u"fS(u,gb)", 0, 5, "", u"", {}, 4025, {}},
      // an attribute-only kind code without a neighbour admitting it goes to
      // the code deeper in front of it that admits it
      {u"S3PETRO", u"fS(sl(bk)),gb", 0, 5, "", u"fS(sl(bk(gb)))", {}, 0, {}},
      // an attribute describing the code it should describe changes places with it
      {u"S3PETRO", u"fe(T)", 0, 5, "", u"T(fe)", {}, 0,
       {u"Petrografie => Die Positionen der Schlüssel 'fe' und 'T' wurden vertauscht."}},
      {u"S3PETRO", u"fe(u,T)", 0, 5, "", u"T(fe,u)", {}, 0,
       {u"Petrografie => Die Positionen der Schlüssel 'T' und 'fe' wurden vertauscht."}},
      {u"S3PETRO", u"fe(gb)", 0, 5, "", u"", {}, 4055,
       {u"Der Schlüssel 'fe' kann kein Attribut (beschreibendes Merkmal) des zu beschreibenden Schlüssels 'gb' sein."}},
      // an intensity joins the main rocks behind its main rock
      {u"S3PETRO", u"sr,T,U", 0, 5, "", u"(T,U)(sr)", {}, 0, {u"Das Attribut 'sr' wurde dem Begriff 'T' zugeordnet."}},
      // an attribute that followed a main rock in the text goes first into the group
      {u"S3PETRO", u"T,sr,U(t)", 0, 5, "", u"T,U(sr,t)", {}, 0, {}},
      // a secondary component opening a transition takes the transition along
      {u"S3PETRO", u"T,u-t", 0, 5, "", u"T(u-t)", {}, 0, {u"Das Attribut 'u-t' wurde dem Begriff 'T' zugeordnet."}},
      // colour: a kind in front of a colour describes it; "sm" comes off a code
      {u"S3FARBE", u"dk,gr", 0, 5, "", u"gr(dk)", {}, 0, {}},
      {u"S3FARBE", u"dk,fl", 0, 5, "", u"", {}, 4055,
       {u"Der Schlüssel 'dk' kann kein Attribut (beschreibendes Merkmal) des zu beschreibenden Schlüssels 'fl' sein."}},
      {u"S3FARBE", u"gr,dk", 0, 5, "", u"gr(dk)", {}, 0, {}},
      {u"S3FARBE", u"smgr", 0, 5, "", u"gr(sm)", {}, 0, {}},
      {u"S3FARBE", u"dk(gr)", 0, 5, "", u"gr(dk)", {}, 0, {}},
      // a differentiating term goes past the secondary component it follows
      // (also one opening a transition) to that component's own holder
      {u"S3PETRO", u"T,u,sw", 0, 5, "", u"T(u,sw)", {}, 0, {}},
      {u"S3PETRO", u"T,u-t,sw", 0, 5, "", u"T(sw,u-t)", {}, 0, {}},
      // an impossible stratigraphy transition becomes an enumeration
      {u"S3STRAT", u"q-t", 0, 5, "", u"q,t", {}, 0, {}},
      // transitions of numbers become ranges in the splitter
      {u"S3ZUSAT", u"et,wf", 0, 5, "", u"wf", {}, 0, {}},
      // main-rock correction by the splitter
      {u"S3PETRO", u"t,fS", 0, 5, "M", u"T,fS", {}, 0,
       {u"Petrografie => Der Schlüssel 't' wurde zum Hauptgestein 'T' deklariert."}},
      // sub-layers: a former and two codes
      {u"S3PETRO", u"T,lag,fS,u", 0, 5, "", u"T", {}, 0, {u"Am Code 'lag' wurde eine Subschicht ausgegliedert."}},
      {u"S3PETRO", u"T,lag,fS,u", 0, 5, "s", u"T,lag,fS,u", {}, 0,
       {u"Das Ausgliedern vom Unterschichten wurde unterdrückt."}},
      // a former as attribute is renamed and stays
      {u"S3PETRO", u"T(lag)", 0, 5, "", u"", {}, 1857, {}},
      // "c2" never forms a sub-layer in the petrography
      {u"S3PETRO", u"T,c2", 0, 5, "", u"", {}, 1857, {}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Field) + u" " + c.Text + u" [" + FromUtf8(c.Options) + u"]"));
    TSClass_ObjectConvertOptions* o = Options();
    const std::string opts = c.Options;
    o->SetHandleIncompleteTexts(opts.find('H') != std::string::npos);
    o->SetMainRockCorrection(opts.find('M') != std::string::npos);
    o->SetExtractErrata(opts.find('e') == std::string::npos);
    o->SetExtractSublayers(opts.find('s') == std::string::npos);
    const TSep3FieldConversion r = ConvertSep3FieldText(c.Field, c.Text, c.Top, c.Bottom, conversion_);
    EXPECT_EQ(r.Text, c.Result) << ToUtf8(r.Report);
    EXPECT_EQ(r.Errata, c.Errata) << ToUtf8(r.Report);
    EXPECT_EQ(r.ErrorNumber, c.Error) << ToUtf8(r.Report);
    for (const String& line : c.Lines) EXPECT_NE(r.Report.find(line), String::npos) << ToUtf8(line) << "\n" << ToUtf8(r.Report);
    // a text without error has no error lines (a dropped code was reported first)
    if (c.Error == 0 && opts.find('H') == std::string::npos) {
      EXPECT_EQ(r.Report.find(GetMessage(9110)), String::npos) << ToUtf8(r.Report);
    }
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

class SubLayerTest : public test::Sep3ConversionFixture {
 protected:
  void SetUp() override {
    Sep3ConversionFixture::SetUp();
    tree_ = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    converter_ = std::make_unique<TSEP3TreeConverter>(*tree_, stat_, Options(), conversion_->SvzCodeTransformer(), false);
  }
  StavixPtr<TStavixTreeSEP3> tree_;
  TLayerStatistic stat_;
  std::unique_ptr<TSEP3TreeConverter> converter_;
};

TEST_F(SubLayerTest, FormerWithCodesBehindIt) {
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", u"T,lag,fS,u", 0, 5);
  EXPECT_EQ(converter_->Hauptschicht().FSchicht, u"T");
  ASSERT_EQ(converter_->SubLayerCount(), 1);
  TSubSchicht* sub = converter_->GetSubLayer(0);
  EXPECT_EQ(sub->FFoundBy, TDirections::Direction_Forward);
  EXPECT_EQ(sub->FSARTKey, u"lag");
  EXPECT_EQ(sub->FSchicht, u"fS,u");
  EXPECT_EQ(stat_.FSubLayerCnt, 1);
  converter_->MakeSublayers(0, 5);
  EXPECT_EQ(sub->FOriginal, u"fS,u");
  EXPECT_EQ(sub->FFehler, 0) << ToUtf8(sub->FFehlerText);
  EXPECT_EQ(sub->FSchicht, u"fS(u)");
  EXPECT_EQ(stat_.FsuccSubLayerCnt, 1);
  EXPECT_NE(sub->GetMessageText().find(u"Das Attribut 'u' wurde dem Begriff 'fS' zugeordnet."), String::npos);
}

TEST_F(SubLayerTest, KindOfTheLayerGoesIntoTheKey) {
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", u"T,lag,fS,gb", 0, 5);
  ASSERT_EQ(converter_->SubLayerCount(), 1);
  converter_->MakeSublayers(0, 5);
  TSubSchicht* sub = converter_->GetSubLayer(0);
  EXPECT_EQ(sub->FFehler, 0) << ToUtf8(sub->FFehlerText);
  EXPECT_EQ(sub->FSARTKey, u"lag(gb)");
  EXPECT_EQ(sub->FSchicht, u"fS");
}

TEST_F(SubLayerTest, AdjacentFormersJoin) {
  for (const char16_t* text : {u"T,lag,bnd,fS", u"T,bnd,lag,fS"}) {
    converter_->ClearSubLayers();
    converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", text, 0, 5);
    EXPECT_EQ(converter_->Hauptschicht().FSchicht, u"T") << ToUtf8(text);
    ASSERT_EQ(converter_->SubLayerCount(), 1) << ToUtf8(text);
    EXPECT_EQ(converter_->GetSubLayer(0)->FSARTKey, u"lag(bnd)");
    EXPECT_EQ(converter_->GetSubLayer(0)->FSchicht, u"fS");
  }
}

// Where a sub-layer ends, and the codes that join its former.
TEST_F(SubLayerTest, FormersAndTheirEnds) {
  const struct {
    const char16_t *Text, *Main;
    std::vector<std::pair<String, String>> SubLayers;  // key, text
  } cases[] = {
      // an intensity in front of a former ends the sub-layer before and joins the former
      {u"T,lag,fS,sr,lag,u", u"T", {{u"lag", u"fS"}, {u"lag(sr)", u"u"}}},
      // two formers join across an intensity between them
      {u"T,lag,sr,bnd,fS", u"T", {{u"lag(bnd)", u"fS"}}},
      // the first lime-content grade ends a sub-layer, a later one does not
      {u"T,lag,fS,k1,u", u"T,u", {{u"lag", u"fS"}}},  // k1 leaves for the lime content
      {u"T,k1,lag,fS,k2,u", u"T", {{u"lag", u"fS,k2,u"}}},
      // a former in an enumeration below the top level takes the enumeration as content
      {u"T(u,bnd,fS)", u"T", {{u"bnd", u"u,fS"}}},
      {u"T(qn2,bnd,fS)", u"T", {{u"bnd2", u"fS"}}},
      // a former opening a transition in a nested enumeration: the emptied
      // enumeration and the attribute group it leaves empty both go
      {u"T(-bnd,u)", u"T", {{u"bnd", u"u"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    converter_->ClearSubLayers();
    converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", c.Text, 0, 5);
    EXPECT_EQ(converter_->Hauptschicht().FSchicht, c.Main);
    std::vector<std::pair<String, String>> found;
    for (int i = 0; i < converter_->SubLayerCount(); ++i)
      found.emplace_back(converter_->GetSubLayer(i)->FSARTKey, converter_->GetSubLayer(i)->FSchicht);
    EXPECT_EQ(found, c.SubLayers);
  }
}

// In a sub-layer, a former standing in a transition in front of a main
// rock goes into the key; a kind code in a transition describes the code behind it.
TEST_F(SubLayerTest, FormersAndKindsInTransitionsOfASubLayer) {
  const struct {
    const char16_t *Text, *Key, *SubLayer;
  } cases[] = {
      {u"T,lag,bnd-fS", u"lag(bnd)", u"fS"},
      {u"T,lag,wl-fS,u", u"lag", u"fS(u,wl)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    converter_->ClearSubLayers();
    converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", c.Text, 0, 5);
    ASSERT_EQ(converter_->SubLayerCount(), 1);
    converter_->MakeSublayers(0, 5);
    TSubSchicht* sub = converter_->GetSubLayer(0);
    EXPECT_EQ(sub->FFehler, 0) << ToUtf8(sub->FFehlerText);
    EXPECT_EQ(sub->FSARTKey, c.Key);
    EXPECT_EQ(sub->FSchicht, c.SubLayer);
  }
}

// When the walk ends, an empty attribute group or transition in front of
// the last extracted part goes with it; one that still holds codes stays.
TEST_F(SubLayerTest, AnEmptyMarkInFrontOfTheLastSubLayerGoes) {
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "filled group" : "empty group");
    converter_->ClearSubLayers();
    // The colour pass builds the tree without extracting sub-layers.
    converter_->CreateTreeSEP1SEP3Prepare(u"S3FARBE", u"T,lag,fS", 0, 5);
    ASSERT_EQ(converter_->SubLayerCount(), 0);
    TSClass_StavixTreeNode* t = tree_->Root();
    while (t && t->Text() != u"T") t = t->GetNext();
    ASSERT_NE(t, nullptr);
    TSClass_StavixTreeNode* group = tree_->GetItems()->AddChild(t, String(1, kSep3Attribute));
    if (filled) tree_->GetItems()->AddChild(group, u"u");
    TSep3Rules::ExtractSublayers(*converter_);
    ASSERT_EQ(converter_->SubLayerCount(), 1);
    EXPECT_EQ(converter_->GetSubLayer(0)->FSARTKey, u"lag");
    EXPECT_EQ(converter_->GetSubLayer(0)->FSchicht, u"fS");
    EXPECT_EQ(t->HasChildren(), filled);
    EXPECT_EQ(TSEP3TreeConverter::TreeText(tree_->Root()), filled ? u"T(u)" : u"T");
  }
}

TEST_F(SubLayerTest, DepthRangeBecomesDepthLines) {
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", u"T,1.5-2.0", 1, 3);
  EXPECT_EQ(converter_->Hauptschicht().FSchicht, u"T");
  ASSERT_EQ(converter_->SubLayerCount(), 1);
  TSubSchicht* sub = converter_->GetSubLayer(0);
  EXPECT_EQ(sub->FSARTKey, u"lg");
  converter_->MakeSublayers(1, 3);
  EXPECT_EQ(sub->FErrata, (StringList{u"DF:1.5", u"DT:2.0"}));
}

// The description written behind a depth (or a depth range) is the content
// of the sub-layer that the depth opens; the codes after it stay in the layer.
TEST_F(SubLayerTest, ADescribedDepthKeepsItsDescriptionInTheSubLayer) {
  const struct {
    const char16_t *Text, *Main, *SubLayer;
    StringList Errata;
  } cases[] = {
      {u"T,1.5-2.0(fS)", u"T", u"fS", {u"DF:1.5", u"DT:2.0"}},
      {u"T,1.5-2.0(fS),G", u"T,G", u"fS", {u"DF:1.5", u"DT:2.0"}},
      {u"T,1.5(fS),G", u"T,G", u"fS", {u"DF:1.5", u"DT:1.5"}},
      {u"T,1.5-2.0,fS", u"T", u"fS", {u"DF:1.5", u"DT:2.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    converter_->ClearSubLayers();
    converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", c.Text, 1, 3);
    EXPECT_EQ(converter_->Hauptschicht().FSchicht, c.Main);
    ASSERT_EQ(converter_->SubLayerCount(), 1);
    converter_->MakeSublayers(1, 3);
    const TSubSchicht* sub = converter_->GetSubLayer(0);
    EXPECT_EQ(sub->FSARTKey, u"lg");
    EXPECT_EQ(sub->FFehler, 0) << ToUtf8(sub->FFehlerText);
    EXPECT_EQ(sub->FSchicht, c.SubLayer);
    EXPECT_EQ(sub->FErrata, c.Errata);
  }
}

TEST_F(SubLayerTest, FormersThatFormNoSubLayer) {
  const struct {
    const char16_t *Text, *Result;
  } cases[] = {
      {u"T(lag)", u"T(lw)"},      // a former below the top level is renamed
      {u"T(lg)", u"T(lw)"},       // also an "lg" of the text itself
      {u"T,c2", u"T,c2"},         // "c" with a quantity never forms one in the petrography
  };
  for (const auto& c : cases) {
    converter_->ClearSubLayers();
    converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", c.Text, 0, 5);
    EXPECT_EQ(converter_->Hauptschicht().FSchicht, c.Result) << ToUtf8(c.Text);
    EXPECT_EQ(converter_->SubLayerCount(), 0) << ToUtf8(c.Text);
  }
}

TEST_F(SubLayerTest, SingleDepthBecomesDepthLines) {
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", u"T,1.5,fS", 1, 3);
  EXPECT_EQ(converter_->Hauptschicht().FSchicht, u"T");
  ASSERT_EQ(converter_->SubLayerCount(), 1);
  converter_->MakeSublayers(1, 3);
  EXPECT_EQ(converter_->GetSubLayer(0)->FErrata, (StringList{u"DF:1.5", u"DT:1.5"}));
  EXPECT_EQ(converter_->GetSubLayer(0)->FSchicht, u"fS");
}

TEST_F(SubLayerTest, DepthOutsideTheLayerStays) {
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", u"T,7.5-8.0", 1, 3);
  EXPECT_EQ(converter_->SubLayerCount(), 0);
}

TEST_F(SubLayerTest, PetrographyFromGenesis) {
  String petro, genese = u"bo";
  EXPECT_TRUE(converter_->ExtractPetroFromGenese(petro, genese));
  EXPECT_EQ(petro, u"G:bo");
  EXPECT_EQ(genese, u"bo");
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", petro, 0, 5);
  EXPECT_EQ(converter_->Hauptschicht().FSchicht, u"Lc");
  EXPECT_EQ(converter_->Hauptschicht().FErrata, StringList{u"G:bo"});

  // A petrogenetic term leaves the genesis for the petrography.
  petro = u"h";
  genese = u"Tf,fl";
  EXPECT_TRUE(converter_->ExtractPetroFromGenese(petro, genese));
  EXPECT_EQ(petro, u"G:Tf;h");
  EXPECT_EQ(genese, u"fl");
  EXPECT_NE(converter_->GetMessageText(u"").find(u"Petrografie => Das Hauptgestein 'G:Tf' wurde aus der Genese hergeleitet"),
            String::npos);

  // A petrography written as free text loses its quoted parts, each with the
  // characters joined to it, to the removed free texts.
  const struct {
    const char16_t *Petro, *Result;
    StringList Removed;
  } freeTexts[] = {
      {u"'fest',u(x'gr'y),'hart'", u"G:Tf;u", {u"'fest'", u"x'gr'y", u"'hart'"}},
      // an odd number of quotes is closed at the end
      {u"'fest',u,'hart''", u"G:Tf;u", {u"'fest'", u"'hart'''"}},
      {u"'fest'", u"G:Tf", {u"'fest'"}},
  };
  for (const auto& f : freeTexts) {
    (void)converter_->GetMessageText(u"");  // empties the lists
    petro = f.Petro;
    genese = u"Tf";
    EXPECT_TRUE(converter_->ExtractPetroFromGenese(petro, genese)) << ToUtf8(f.Petro);
    EXPECT_EQ(petro, f.Result);
    StringList removed;
    for (const String& line : converter_->KlarList()) removed.push_back(line.substr(line.find(u"=> ") + 3));
    EXPECT_EQ(removed, f.Removed) << ToUtf8(f.Petro);
  }

  // The genesis is read as the field conversion reads it: ";" as ",", blanks
  // and enclosing brackets gone.
  for (const char16_t* written : {u"Tf;fl", u" Tf , fl ", u"(Tf,fl)"}) {
    petro = u"h";
    genese = written;
    EXPECT_TRUE(converter_->ExtractPetroFromGenese(petro, genese)) << ToUtf8(written);
    EXPECT_EQ(petro, u"G:Tf;h") << ToUtf8(written);
    EXPECT_EQ(genese, u"fl") << ToUtf8(written);
  }

  // A petrography with a main rock, or with ";", stays.
  for (const char16_t* kept : {u"T,h", u"h;T"}) {
    petro = kept;
    genese = u"bo";
    EXPECT_FALSE(converter_->ExtractPetroFromGenese(petro, genese));
    EXPECT_EQ(petro, kept);
    EXPECT_EQ(genese, u"bo");
  }
}

// A text the code tree cannot hold is an error whose line says why: a
// character the tree keeps as a mark of its own, named with the code or
// quoted text that holds it, or a list longer or brackets nested deeper
// than the tree builder takes, named with the bounds it holds: up to them a
// list converts, and brackets are not too deep.
TEST_F(SubLayerTest, ATextBeyondTheTreesBoundsIsAnError) {
  const int32_t codes = kSep3MaxListCodes, depth = kSep3MaxBracketNesting;
  auto list = [](int codes) {
    String text = u"T";
    for (int i = 1; i < codes; ++i) text += u",T";
    return text;
  };
  auto nested = [](int depth) {
    String text;
    for (int i = 0; i < depth; ++i) text += u"T(";
    return text + u"T" + String(size_t(depth), u')');
  };
  auto marked = [](const char16_t* part, const char16_t* character) {
    return GetMessageFmt(kSep3MarkCharacterMessage, {Variant(part), Variant(u"'" + String(character) + u"'")});
  };
  const String tooLong = GetMessageFmt(kSep3TooLongMessage, {Variant(codes), Variant(depth)});
  EXPECT_NE(tooLong.find(u"at most 512 codes"), String::npos) << ToUtf8(tooLong);
  const struct {
    const char* Name;
    String Text;
    int32_t Error;
    String Line;  // the error line behind the field's name
  } cases[] = {
      {"umlaut in a quoted text", u"T,'\u00C4rger'", kSep3MarkCharacterMessage, marked(u"'\u00C4rger'", u"\u00C4")},
      {"accent as a code", u"T,\u00C9", kSep3MarkCharacterMessage, marked(u"\u00C9", u"\u00C9")},
      {"tilde inside a code", u"T~U,G", kSep3MarkCharacterMessage, marked(u"T~U", u"~")},
      {"attribute mark", u"T(U\u00AE)", kSep3MarkCharacterMessage, marked(u"U\u00AE", u"\u00AE")},
      {"a free text with blanks", u"T,'gr\u00FCn und \u00E9\u00C9'", kSep3MarkCharacterMessage,
       marked(u"'gr\u00FCn und \u00E9\u00C9'", u"\u00C9")},
      {"600 codes", list(600), kSep3TooLongMessage, tooLong},
      {"one code beyond the bound", list(codes + 1), kSep3TooLongMessage, tooLong},
      {"codes up to the bound", list(codes), 0, u""},
      {"brackets one deeper than the bound", nested(depth + 1), kSep3TooLongMessage, tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSep3FieldConversion r = ConvertSep3FieldText(u"S3PETRO", c.Text, 0, 5, conversion_);
    EXPECT_EQ(r.ErrorNumber, c.Error) << ToUtf8(r.Report);
    if (c.Error == 0) {
      EXPECT_EQ(r.Text, c.Text) << ToUtf8(r.Report);
      continue;
    }
    EXPECT_EQ(r.Text, u"");
    EXPECT_NE(r.Report.find(u"erstellte Fehlermeldungen:\r\nPetrografie => " + c.Line), String::npos)
        << ToUtf8(r.Report);
  }
  // nested to the bound: whatever else the codes say, not too deep
  EXPECT_NE(ConvertSep3FieldText(u"S3PETRO", nested(depth), 0, 5, conversion_).ErrorNumber, kSep3TooLongMessage);
}

TEST_F(SubLayerTest, ReportOfTheLayerEmptiesItsLists) {
  converter_->Original().Petro = u"T,'Meinung'";
  converter_->CreateTreeSEP1SEP3Prepare(u"S3PETRO", u"T,'Meinung'", 0, 5);
  EXPECT_EQ(converter_->OrgSchichtText(), u"/T,'Meinung'/////////");
  const String report = converter_->GetMessageText(u"outside");
  EXPECT_NE(report.find(u"erstellte Fehlermeldungen:\r\noutside"), String::npos);
  EXPECT_NE(report.find(u"entfernte Klartexte:\r\nPetrografie => 'Meinung'"), String::npos);
  EXPECT_TRUE(converter_->KlarList().empty());
  EXPECT_TRUE(converter_->ActList().empty());
}

// The repair loop ends at its limit with the error that remains, named in
// an error line behind the line that reports the limit: for repairs that
// undo each other (two table entries translating into one another) and for
// a text that needs more repairs than the limit allows.
TEST_F(SubLayerTest, TheRepairLoopEndsOnAlternatingRepairs) {
  TSClass_SvzCodeTransformDictionary* codes =
      conversion_->SvzCodeTransformer()->GetDictionary(u"CODE", u"CODE", u"S3PETRO");
  ASSERT_NE(codes, nullptr);
  codes->SvzCodeTransformItems()->AddItem(u"xa", u"xb");
  codes->SvzCodeTransformItems()->AddItem(u"xb", u"xa");
  String unknown = u"T";
  for (int i = 0; i < 300; ++i) unknown += u",x" + IntToStr(i);
  const struct {
    const char* Name;
    String Text;
    bool Incomplete;  // unknown codes are dropped after their report
    int32_t Error;
    String Remaining;  // the code the last error line names
  } cases[] = {
      {"alternating", u"T,xa", false, 1857, u"xa"},
      {"beyond the limit", unknown, true, 1857, u"x100"},
  };
  const String limit = u"Petrografie => " + GetMessageFmt(61920, {Variant(int32_t(kSep3MaxRepairs))});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Options()->SetHandleIncompleteTexts(c.Incomplete);
    converter_->ClearMessageLists();
    converter_->CreateTreeSEP1SEP3Modify(u"S3PETRO", c.Text, 0, 5);
    EXPECT_EQ(stat_.FHSErrCode, c.Error);
    EXPECT_EQ(converter_->Hauptschicht().FSchicht, u"");
    const StringList& errors = converter_->ErrList();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2], limit);
    EXPECT_EQ(errors.back(), u"Petrografie => " + c.Remaining + u": " + GetMessage(1857));
  }
}

// Up to the limit a text is repaired; one repair more ends in the limit's
// error lines and the error of the code that remains, not in the number of
// an error already repaired without any line.
TEST_F(SubLayerTest, TheRepairLimitIsReported) {
  for (const int count : {kSep3MaxRepairs, kSep3MaxRepairs + 1}) {
    SCOPED_TRACE(count);
    String text = u"T", repaired = u"T(u";
    for (int i = 0; i < count; ++i) text += u",u";
    for (int i = 1; i < count; ++i) repaired += u",u";
    const TSep3FieldConversion r = ConvertSep3FieldText(u"S3PETRO", text, 0, 5, conversion_);
    if (count == kSep3MaxRepairs) {
      EXPECT_EQ(r.ErrorNumber, 0);
      EXPECT_EQ(r.Text, repaired + u")");
      continue;
    }
    EXPECT_EQ(r.ErrorNumber, 4027);
    EXPECT_EQ(r.Text, u"");
    const String errors = u"erstellte Fehlermeldungen:\r\nPetrografie => " +
                          GetMessageFmt(61920, {Variant(int32_t(kSep3MaxRepairs))}) +
                          u"\r\nPetrografie => u: " + GetMessage(4027);
    EXPECT_NE(r.Report.find(errors), String::npos) << ToUtf8(r.Report);
  }
}

// An unclosed quote is closed at the end of the text: the free text behind
// it becomes a supplement, the codes in front of it stay codes. No mark that
// held a quoted text together while the tree was built, and no blank
// placeholder of the tree, reaches an output.
TEST_F(SubLayerTest, QuotedTextsLeaveNoMarks) {
  auto hasMark = [](const String& text) {
    for (const char16_t c : text)
      if (IsSep3MarkerCharacter(c) || (c >= u'\uE0CA' && c <= u'\uE0CE')) return true;
    return false;
  };
  const struct {
    const char16_t *Field, *Text, *Result;
    StringList Errata;
    int32_t Error;
  } cases[] = {
      {u"S3PETRO", u"T,'abc", u"T", {u"E:abc"}, 0},
      {u"S3PETRO", u"T,'abc  ", u"T", {u"E:abc"}, 0},
      // the bracket opened in front of the quote stays with the free text
      {u"S3PETRO", u"T('abc)", u"T", {u"E:(abc)"}, 0},
      // a ";" in the free text reads as "," there too
      {u"S3PETRO", u"T,';Z:a b", u"T", {u"E:,Z:a b"}, 0},
      // a supplement that stays in its field is read again without quotes:
      // its error line shows the blank as a blank
      {u"S3KALK", u"'a b'", u"", {}, 1857},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Field) + u" " + c.Text));
    const TSep3FieldConversion r = ConvertSep3FieldText(c.Field, c.Text, 0, 5, conversion_);
    EXPECT_EQ(r.Text, c.Result) << ToUtf8(r.Report);
    EXPECT_EQ(r.Errata, c.Errata) << ToUtf8(r.Report);
    EXPECT_EQ(r.ErrorNumber, c.Error) << ToUtf8(r.Report);
    EXPECT_FALSE(hasMark(r.Text));
    for (const String& e : r.Errata) EXPECT_FALSE(hasMark(e)) << ToUtf8(e);
    EXPECT_FALSE(hasMark(r.Report)) << ToUtf8(r.Report);
    if (c.Error == 1857) EXPECT_NE(r.Report.find(u"\r\nE:a b: " + GetMessage(1857)), String::npos) << ToUtf8(r.Report);
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

class OnePassConversionTest : public test::Sep3ConversionFixture {};

// The conversion in one pass: preparation, sub-layers, free texts, and the
// check and repair with the preliminary rules, on the main layer.
TEST_F(OnePassConversionTest, FieldTextsInOnePass) {
  const struct {
    const char16_t *Field, *Text, *Result;
    int32_t Error;
    int SubLayers;
  } cases[] = {
      {u"S3PETRO", u"T,fs3", u"T(fs)", 0, 0},
      {u"S3PETRO", u"Ton,fS", u"T,fS", 0, 0},
      {u"S3PETRO", u"T,lag,fS,u", u"T", 0, 1},
      {u"S3PETRO", u"T,K:ka1", u"T", 0, 0},
      {u"S3PETRO", u"xq9", u"", 1857, 0},
      {u"S3FARBE", u"dk,gr", u"gr(dk)", 0, 0},
      {u"S3STRAT", u"q-t", u"q,t", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Field) + u" " + c.Text));
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    TLayerStatistic stat;
    TSEP3TreeConverter converter(*tree, stat, Options(), conversion_->SvzCodeTransformer(), false);
    converter.CreateTreeSEP1SEP3(c.Field, c.Text, 0, 5);
    EXPECT_EQ(converter.Hauptschicht().FSchicht, c.Result) << ToUtf8(converter.GetMessageText(u""));
    EXPECT_EQ(stat.FHSErrCode, c.Error);
    EXPECT_EQ(converter.SubLayerCount(), c.SubLayers);
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

class NestedSubLayerTest : public test::Sep3ConversionFixture {};

// Depths below the top level form sub-layers of the code or enumeration
// they stand in, unless their code takes depths or counts.
TEST_F(NestedSubLayerTest, DepthsBelowTheTopLevel) {
  const struct {
    const char16_t *Text, *Main;
    int SubLayers;
    const char16_t* SubLayer;
  } cases[] = {
      {u"T(t(1.5-2.0))", u"T", 1, u"1.5-2.0,t"},
      {u"T(t,1.5-2.0)", u"T", 1, u"1.5-2.0,t"},
      {u"T(t(1.5))", u"T", 1, u"1.5-1.5,t"},
      {u"T(fS(1.5-2.0))", u"T(fS(1.5-2.0))", 0, u""},
      {u"T(t(7.5-8.0))", u"T(t(7.5-8.0))", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    TLayerStatistic stat;
    TSEP3TreeConverter converter(*tree, stat, Options(), conversion_->SvzCodeTransformer(), false);
    converter.CreateTreeSEP1SEP3Prepare(u"S3PETRO", c.Text, 1, 3);
    EXPECT_EQ(converter.Hauptschicht().FSchicht, c.Main);
    ASSERT_EQ(converter.SubLayerCount(), c.SubLayers);
    if (c.SubLayers == 0) continue;
    TSubSchicht* sub = converter.GetSubLayer(0);
    EXPECT_EQ(sub->FSARTKey, u"lg");
    EXPECT_EQ(sub->FSchicht, c.SubLayer);
    converter.MakeSublayers(1, 3);
    EXPECT_EQ(sub->FErrata.size(), 2u);
  }
}

}  // namespace
}  // namespace stavix
