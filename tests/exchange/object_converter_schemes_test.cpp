// The conversions into the DABO, DOZA2 and Nuremberg schemes and the DABO
// lines of a code tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../StavixErrorOf.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/StavixTreeSep3.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "object_converter_fixture.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {
namespace {

using namespace Ext_Str;
using test::ConvTable;

// ------------------------------------------------------------------ DABO lines of a tree

class DABOTextTest : public test::ObjectConverterFixture {
 protected:
  // Parses the text into a new tree and collects its lines and groups. An empty text skips the
  // parser, so the converter then walks a tree without codes. lines_ and groups_ are not cleared
  // here: the loops below call this repeatedly on one fixture and pass only because GetDABOText
  // replaces what the last call left.
  void Lines(const String& text, uint8_t mode, const StringList& list) {
    tree_ = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    if (!text.empty()) tree_->CreateTreeSEP3(u"S3PETRO", text, 0, 5, false);
    TSEP3TreeConverter converter(*tree_, stat_, nullptr, nullptr, false);
    converter.GetDABOText(lines_, groups_, list, mode);
  }
  // A member, because the converter works on a reference to the tree; each call of Lines()
  // replaces it.
  StavixPtr<TStavixTreeSEP3> tree_;
  TLayerStatistic stat_;
  StringList lines_;
  std::vector<TSEP3TreeConverter::TDABOSubList> groups_;
};

// A list row starts with the code, and its fields are counted from there as 0. The digit of a code
// goes behind the last bar of its row: u2 finds "u|||x|" and gives "u|||x|2". G has "set" in field
// 2 and so gets no default quantity. fS has GRP in field 1 and gives no line of its own; it opens
// a group that takes u3 and t from the brackets, while G behind them returns to the main lines.
TEST_F(DABOTextTest, QuantitiesGroupsAndPlainLines) {
  // u: quantity of the first kind; t: of the second kind; fS names a group
  const StringList list = {u"T|||", u"u|||x|", u"t|||||||y|", u"fS|GRP|||", u"G||set|x|"};
  struct Case {
    const char16_t* Text;
    uint8_t Mode;
    StringList Lines;
    std::vector<std::pair<String, StringList>> Groups;
  } cases[] = {
      {u"", 0, {}, {}},
      {u"T,u2", 0, {u"T|||", u"u|||x|2"}, {}},
      // without a digit the default quantity 3, unless field 2 is set
      {u"T,u,G", 0, {u"T|||", u"u|||x|3", u"G||set|x|"}, {}},
      {u"T,t4", 0, {u"T|||", u"t|||||||y|4"}, {}},
      // a group: the attributes go into its sub-list, the codes behind it stay mapped
      {u"fS(u3,t),G", 0, {u"G||set|x|"}, {{u"GRP", {u"u|||x|3", u"t|||||||y|3"}}}},
      // plain mode: lines as they stand; a code with a digit only as listed
      {u"T,u2,G", 1, {u"T|||", u"G||set|x|"}, {}},
      // codes without a line are left out
      {u"S,U", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text) + " mode " + std::to_string(c.Mode));
    Lines(c.Text, c.Mode, list);
    EXPECT_EQ(lines_, c.Lines);
    // Stops the test on a different count, as the loop below uses the same index for both lists.
    ASSERT_EQ(groups_.size(), c.Groups.size());
    for (size_t i = 0; i < groups_.size(); ++i) {
      EXPECT_EQ(groups_[i].Key, c.Groups[i].first);
      EXPECT_EQ(groups_[i].Lines, c.Groups[i].second);
    }
  }
  // Plain mode looks a code up together with its digit: u2 is found here because the list has a
  // row "u2", while the loop above, with only "u" listed, dropped it. The result follows the order
  // of the text, T before u2, and not that of the list.
  Lines(u"T,u2", 1, {u"u2|||", u"T|||"});
  EXPECT_EQ(lines_, (StringList{u"T|||", u"u2|||"}));
}

// ------------------------------------------------------------------ placing DABO lines

class DABOPlaceTest : public test::ObjectConverterFixture {
 protected:
  // Gives an empty record of a new object, so no case sees values of the case before. Two key
  // fields stand at positions 0 and 1, so F2 is at position 2 and each field's number is its
  // position. A field added to or left out of the names would shift this.
  TSClass_Record& Record() {
    std::vector<const char16_t*> fields;
    static const char16_t* const names[] = {u"F2",  u"F3",  u"F4",  u"F5",  u"F6",  u"F7",  u"F8",  u"F9",  u"F10",
                                            u"F11", u"F12", u"F13", u"F14", u"F15", u"F16", u"F17", u"F18", u"F19",
                                            u"F20", u"F21", u"F22", u"F23", u"F24", u"F25", u"F26", u"F27", u"F28",
                                            u"F29", u"F30", u"F31", u"F32", u"F33", u"F34", u"F35", u"F36", u"F37",
                                            u"F38", u"F39", u"F40", u"F41", u"F42", u"F43", u"F44", u"F45"};
    for (const char16_t* n : names) fields.push_back(n);
    TSClass_StavixObject& o = Object(u"DABOTEST", {{u"DABOSCHV", 16, fields}});
    return *o.TABLES_TableNeeded(u"DABOSCHV")->AppendObjectRecord(false);
  }
};

// Fields of a line are counted from the code as 0. Field 2 goes to the pair F8 and F9, field 3 to
// the slots F10, F12 and so on, field 7 to those from F23. Two values in field 3 may start in one
// of the first 6-2=4 slots: with F10 and F12 filled they start at F14 and end in F16, and with F10
// to F16 filled the line is refused. Field 4 lands in F11, beside the code in F10, which is where
// a quantity such as the 2 of "u|||x|2" ends up.
TEST_F(DABOPlaceTest, LinesFitOrLeaveTheRecord) {
  struct Case {
    std::vector<std::pair<int, const char16_t*>> Before;
    const char16_t* Line;
    bool Taken;
    const char16_t* After;
  } cases[] = {
      // pair slots: one value into the first empty, two values need both
      {{}, u"X||a", true, u"F8=a"},
      {{{8, u"p"}}, u"X||a", true, u"F8=p F9=a"},
      {{{8, u"p"}}, u"X||a;b", false, u"F8=p"},
      {{}, u"X||a;b", true, u"F8=a F9=b"},
      // group slots: k values from the first empty slot among the first 6-k
      {{{10, u"p"}, {12, u"q"}}, u"X|||a;b", true, u"F10=p F12=q F14=a F16=b"},
      {{{12, u"q"}}, u"X|||a;b", true, u"F10=a F12=b"},
      {{{10, u"p"}, {12, u"q"}, {14, u"r"}, {16, u"s"}}, u"X|||a;b", false, u"F10=p F12=q F14=r F16=s"},
      {{}, u"X||||a|||x;y", true, u"F11=a F23=x F25=y"},
      {{}, u"X|||1;2;3;4;5;6", true, u""},
      // single positions; a taken one leaves the whole record unchanged
      {{}, u"X|K|v||||six||||ten", true, u"F8=v F22=six F43=ten"},
      {{{22, u"t"}}, u"X||v|||n|six", false, u"F22=t"},
      {{}, u"X||||||||||||twelve|thirteen|beyond", true, u"F35=thirteen F37=twelve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Line));
    TSClass_Record& r = Record();
    // The numbers in Before are positions, which equal the numbers in the field names of this
    // table.
    for (const auto& [field, value] : c.Before) r.SetValue(field, value);
    // A refused line must not leave a part behind: with F22 taken, "X||v|||n|six" may not put v
    // into the free F8 either. That is why the record is compared after refusals too.
    EXPECT_EQ(PlaceDABOLine(r, c.Line), c.Taken);
    EXPECT_EQ(Fields(r), c.After);
  }
}

// The tables share one signature, so a single loop runs them through a function pointer. A hit and
// a code are separate results: "gez" is found and has an empty code, while "GEZ" is not found at
// all, as case counts for that entry. Callers therefore have to test the returned bool and not
// whether the code is empty.
TEST(DABOCodeTables, FirstHitWins) {
  struct Case {
    bool (*Table)(const String&, String&);
    const char16_t* Value;
    bool Hit;
    const char16_t* Code;
  } cases[] = {
      {DABODrillingMethodCode, u"Rammkernbohrung", true, u"RAKB"},
      {DABODrillingMethodCode, u"PÜRCKHAUER", true, u"SB"},
      {DABODrillingMethodCode, u"Trockendrehbohrung", true, u"B"},  // "Drehbohr" stands before "Trockendreh"
      {DABODrillingMethodCode, u"Handbohrung", false, u""},
      {DABODrillingToolCode, u"Doppelkernrohr", true, u"DK"},
      {DABODrillingToolCode, u"Meißel", true, u"MEI"},
      {DABOPipeMaterialCode, u"Stahl verzinkt", true, u"SZ"},  // "verzinkt" holds "Zink", which stands first
      {DABOPipeMaterialCode, u"verz. Stahl", true, u"SZ"},
      {DABOPipeMaterialCode, u"pvc-u", true, u"VC"},
      {DABOPipeElementCode, u"aus3", true, u"G"},
      {DABOPipeElementCode, u"gez", true, u""},
      {DABOPipeElementCode, u"GEZ", false, u""},
      {DABOLayerCode, u"bgb", true, u"BG"},
      {DABOLayerCode, u"xx", false, u""},
  };
  for (const Case& c : cases) {
    // New for each value, so a miss is compared with an empty string and not with the code of the
    // previous hit.
    String code;
    EXPECT_EQ(c.Table(c.Value, code), c.Hit) << ToUtf8(c.Value);
    EXPECT_EQ(code, c.Code) << ToUtf8(c.Value);
  }
}

// ------------------------------------------------------------------ SEP to DABO

class DABOConversionTest : public test::ObjectConverterFixture {
 protected:
  // Builds a SEP object with one head record. The layer, drilling and pipe tables stay empty until
  // a test adds rows, so a head data test runs without layers. The names in head must be fields of
  // SSGSTDT1, or Row() reports a failure.
  TSClass_StavixObject& Source(const std::vector<std::pair<const char16_t*, String>>& head) {
    TSClass_StavixObject& o =
        Object(u"SSGSTDV1", {{u"SSGSTDT1", 1, {u"SHORTNAME", u"LONGNAME", u"AUTOR", u"KOMMENTAR", u"PROJEKT",
                                               u"DATENSICHERH", u"BRGART"}},
                             {u"SSGSVGEO", 2, test::SepLayerFields()},
                             {u"ASBBOHRL", 4, {u"BLVERF", u"BLWERK"}},
                             {u"ASBROHRE", 6, {u"ELMAT"}}});
    Row(o, u"SSGSTDT1", head);
    return o;
  }
  // PlaceDABOLine() writes by position, so the layer fields have to stand where the conversion
  // expects them. Two keys and four numbering and depth fields take positions 0 to 5; F6 follows
  // at 6, KEY at 7, C1 and C2 at 20 and 21, S1 to S3 at 41 to 43 and SRC at 45. Inserting a name
  // would move all the later ones.
  TSClass_StavixObjectConverter& Target() {
    std::vector<const char16_t*> layer;
    // layer number, sub-row number and the depths first
    static const char16_t* const names[] = {u"F6",  u"KEY", u"F8",  u"F9",  u"F10", u"F11", u"F12", u"F13", u"F14",
                                            u"F15", u"F16", u"F17", u"F18", u"F19", u"C1",  u"C2",  u"F22", u"F23",
                                            u"F24", u"F25", u"F26", u"F27", u"F28", u"F29", u"F30", u"F31", u"F32",
                                            u"F33", u"F34", u"F35", u"F36", u"F37", u"F38", u"F39", u"F40", u"S1",
                                            u"S2",  u"S3",  u"F44", u"SRC"};
    for (const char16_t* n : names) layer.push_back(n);
    return Converter(u"DABOGEOA",
                     {{u"DABOSTAM", 1, {u"SHORTNAME", u"LONGNAME", u"USERID", u"SUID", u"BEMERKUNG", u"VERTR", u"ART"}},
                      {u"DABOSCHV", 2, layer, true},
                      {u"DABOBOHR", 4, {u"BVERF", u"WERK"}},
                      {u"DABOROHR", 6, {u"SPEZ"}}});
  }
};

// The author is split at the slash; without one, SUID stays empty. Comment and project are joined
// with "; " only when both are there. A DATENSICHERH of 3 becomes VERTR 1 and 0 stays 0. BK gives
// ART B, whereas GR gives no ART. The expected texts list the fields in the order of the target
// table, as Fields() does.
TEST_F(DABOConversionTest, HeadDataPairs) {
  struct Case {
    std::vector<std::pair<const char16_t*, String>> Head;
    const char16_t* Expected;
  } cases[] = {
      {{{u"AUTOR", u"mk/123"}}, u"USERID=mk SUID=123"},
      {{{u"AUTOR", u"mk"}}, u"USERID=mk"},
      {{{u"KOMMENTAR", u"alt"}, {u"PROJEKT", u"P1"}}, u"BEMERKUNG=alt; P1"},
      {{{u"KOMMENTAR", u"alt"}}, u"BEMERKUNG=alt"},
      {{{u"DATENSICHERH", u"3"}, {u"BRGART", u"BK"}}, u"VERTR=1 ART=B"},
      {{{u"DATENSICHERH", u"0"}, {u"BRGART", u"GR"}}, u"VERTR=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Expected));
    TSClass_StavixObject& source = Source(c.Head);
    TSClass_StavixObjectConverter& target = Target();
    StringList report;
    TLayerStatistic statistic;
    // The code lists can be empty here because the source has no layers to look up.
    target.CONVERT_SEPToDABO(source, {}, {}, {}, report, statistic);
    EXPECT_EQ(Records(target, u"DABOSTAM"), std::vector<String>{c.Expected});
  }
}

// In the first layer fS puts b into F8, and u2 puts x into F10 with its quantity 2 in F11. The row
// for qh is split into S1 to S3 with the blanks trimmed. The second layer has no STRAT, which
// gives S1=#, and its xq9 is in no list, so it adds nothing but the entry in the report. SRC keeps
// the source texts in the order STRAT, PETRO, FARBE, GENESE, with a slash for each gap.
TEST_F(DABOConversionTest, LayersAndWellTables) {
  TSClass_StavixObject& source = Source({{u"LONGNAME", u"Dabo 1"}});
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"STRAT", u"qh"}, {u"PETRO", u"fS(u2)"}, {u"FARBE", u"bu, gr"}});
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"4"}, {u"PETRO", u"xq9"}});
  Row(source, u"ASBBOHRL", {{u"BLVERF", u"Rammkernbohrung"}, {u"BLWERK", u"Spaten"}});
  Row(source, u"ASBROHRE", {{u"ELMAT", u"PVC"}});
  const StringList petro = {u"fS||b|", u"u|||x|"};
  const StringList strat = {u"qh| Q | h |holo|"};
  for (const bool registered : {true, false}) {
    SCOPED_TRACE(registered);
    TSClass_StavixObjectConverter& target = Target();
    StringList report;
    TLayerStatistic statistic;
    auto empty = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    // The object in empty ends with this pass of the loop, so current_ is put back right after the
    // conversion and before any check can leave the test.
    TSClass_DictionaryRegistration* saved = current_;
    if (!registered) current_ = empty.get();
    target.CONVERT_SEPToDABO(source, petro, {}, strat, report, statistic);
    current_ = saved;
    // The drilling and pipe tables are filled in both passes: they need no registered
    // dictionaries. Spaten gives no tool code here, so WERK is missing from the line.
    EXPECT_EQ(Records(target, u"DABOBOHR"), std::vector<String>{u"BVERF=RAKB"});
    EXPECT_EQ(Records(target, u"DABOROHR"), std::vector<String>{u"SPEZ=VC"});
    // Without registered dictionaries the layers are skipped as a whole, and so is the report,
    // even its heading.
    if (!registered) {
      EXPECT_TRUE(Records(target, u"DABOSCHV").empty());
      EXPECT_TRUE(report.empty());
      continue;
    }
    EXPECT_EQ(Records(target, u"DABOSCHV"),
              (std::vector<String>{u"LAYERID=1 DEPTHTO=2.0000 F8=b F10=x F11=2 C1=BT C2=GR S1=Q S2=h S3=holo "
                                   u"SRC=qh/fS(u2)/bu, gr/",
                                   u"LAYERID=2 DEPTHTO=4.0000 S1=# SRC=/xq9//"}));
    // Guards the iterator range below, which needs six lines; the seventh shows that text follows
    // the layer's heading. The layer at 2 is not in the report, as all its codes were found.
    ASSERT_GE(report.size(), 7u);
    EXPECT_EQ(std::vector<String>(report.begin(), report.begin() + 6),
              (std::vector<String>{u"", u"Dabo 1: ", String(50, u'='), u"", u"Schicht mit Unterkante 4.00 (xq9)", u""}));
  }
}

TEST_F(DABOConversionTest, SubLayerGroupsBecomeSubRows) {
  TSClass_StavixObject& source = Source({{u"LONGNAME", u"Dabo 2"}});
  // the DABO conversion applies no code tables: the texts hold SEP3 codes
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"3"}, {u"PETRO", u"T,lag,U,u"}});
  // the kind key of the sub-layer names a group of the petrography list
  const StringList petro = {u"T||t|", u"lag|LAG|", u"U|||uu|", u"u|||||||v|"};
  // T goes into the layer's own row. lag names the group LAG, so U and u behind it move to a
  // sub-row with the same LAYERID, LAYERCNTR 1 and KEY=LAG. Neither has a digit, so both get
  // quantity 3: uu with F11=3 and v with F24=3. Depth, S1 and SRC are written only in the main
  // row.
  TSClass_StavixObjectConverter& target = Target();
  StringList report;
  TLayerStatistic statistic;
  target.CONVERT_SEPToDABO(source, petro, {}, {}, report, statistic);
  EXPECT_EQ(Records(target, u"DABOSCHV"),
            (std::vector<String>{u"LAYERID=1 DEPTHTO=3.0000 F8=t S1=# SRC=/T,lag,U,u//",
                                 u"LAYERID=1 LAYERCNTR=1 KEY=LAG F10=uu F11=3 F23=v F24=3"}));
}

// Each layer's sub-rows come from its own petrography: a sub-layer that the
// genesis of the layer before left in the converter is not carried over.
TEST_F(DABOConversionTest, SubLayersStayWithTheirLayer) {
  TSClass_StavixObject& source = Source({{u"LONGNAME", u"Dabo 3"}});
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"1"}, {u"GENESE", u"fl,lag,ma"}});
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"U"}});
  // lag and ma are listed on purpose: a sub-layer kept from the first layer's GENESE would then
  // show up as an extra row with KEY=LAG under the second layer. GENESE itself makes no sub-row
  // and reaches only SRC.
  const StringList petro = {u"U|||uu|", u"lag|LAG|", u"ma|||m|"};
  TSClass_StavixObjectConverter& target = Target();
  StringList report;
  TLayerStatistic statistic;
  target.CONVERT_SEPToDABO(source, petro, {}, {}, report, statistic);
  EXPECT_EQ(Records(target, u"DABOSCHV"),
            (std::vector<String>{u"LAYERID=1 DEPTHTO=1.0000 S1=# SRC=///fl,lag,ma",
                                 u"LAYERID=2 DEPTHTO=2.0000 F10=uu F11=3 S1=# SRC=/U//"}));
}

// ------------------------------------------------------------------ DOZA

class DOZAConversionTest : public test::ObjectConverterFixture {
 protected:
  // The layers of all versions share one table, where INTV tells the versions apart and DEPTH
  // follows it.
  static std::vector<const char16_t*> VersionData() {
    return {u"INTV:N", u"DEPTH:N", u"STRAT", u"PETRO", u"GENESE", u"F7", u"F8", u"F9", u"F10", u"F11",
            u"F12",    u"F13",     u"F14",   u"F15"};
  }
  TSClass_StavixObjectConverter& Target() {
    return Converter(u"LGRBSTV2",
                     {{u"LGR2STAM", 1, {u"LONGNAME", u"ORIGNAME", u"BZEITA_T", u"BZEITA_M", u"BZEITA_J", u"XCOORD:N",
                                        u"YCOORD:N", u"TK25", u"STRAT", u"KOORDFIN", u"HFIND", u"VERTR", u"UEBERVON"}},
                      {u"LGR2SVST", 18, {u"INTV:N", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9"}},
                      {u"LGR2SVDA", 19, VersionData()},
                      {u"LGR2GRDW", 16, {u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11"}},
                      {u"LGR2BOHR", 4, {u"BLVERF", u"BLWERK", u"BLBEM"}},
                      {u"LGR2PROB", 9, {u"PART", u"PENTA", u"UEBERVON"}}});
  }
};

// The drilling date is split at its dots into day, month and year. GWM_AN goes to F2 of the
// groundwater row; a complete GWM_RUDAT goes unchanged into F4, while a bare year leaves F4 empty
// and fills F9 and F10. LONGNAME is also copied to ORIGNAME.
TEST_F(DOZAConversionTest, Doza1DatesGroundwaterAndVersions) {
  struct Case {
    const char16_t* RuDat;
    const char16_t* Groundwater;
  } cases[] = {{u"1998", u"F2=12 F9=19 F10=8"}, {u"03.04.1998", u"F2=12 F4=03.04.1998"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.RuDat));
    TSClass_StavixObject& source =
        Object(u"LGRBSTV1", {{u"LGRBSTAM", 1, {u"LONGNAME", u"BOHRZ_VON", u"GWM_AN", u"GWM_RU", u"GWM_RUDAT"}},
                             {u"LGRBSVV1", 2, test::SepLayerFields()},
                             {u"LGRBSVV2", 2, test::SepLayerFields()},
                             {u"LGRBSVV3", 2, test::SepLayerFields()},
                             {u"LGRBPROB", 9, {u"PART"}}});
    Row(source, u"LGRBSTAM",
        {{u"LONGNAME", u"Doza"}, {u"BOHRZ_VON", u"07.11.1987"}, {u"GWM_AN", u"12"}, {u"GWM_RUDAT", c.RuDat}});
    Row(source, u"LGRBSVV1", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton"}});
    // LGRBSVV2 gets no row, so this layer of the third table becomes version 2. INTV counts the
    // filled version tables and not their place among the three.
    Row(source, u"LGRBSVV3", {{u"DEPTH", u"3"}, {u"PETRO", u"Schl"}});
    Row(source, u"LGRBPROB", {{u"PART", u"p1"}});
    TSClass_StavixObjectConverter& target = Target();
    target.CONVERT_DOZA1ToDOZA2(source);
    EXPECT_EQ(Records(target, u"LGR2STAM"),
              std::vector<String>{u"LONGNAME=Doza ORIGNAME=Doza BZEITA_T=07 BZEITA_M=11 BZEITA_J=1987"});
    EXPECT_EQ(Records(target, u"LGR2GRDW"), std::vector<String>{c.Groundwater});
    // an empty middle version: versions 1 and 2 from the first and the third table
    EXPECT_EQ(Records(target, u"LGR2SVDA"),
              (std::vector<String>{u"INTV=1 DEPTH=2 PETRO=Ton", u"INTV=2 DEPTH=3 PETRO=Schl"}));
    // The source field PART arrives in PENTA; the PART field of the target stays empty.
    EXPECT_EQ(Records(target, u"LGR2PROB"), std::vector<String>{u"PENTA=p1"});
  }
}

// The three drilling rows cover the lookup: both codes known, only the tool known, neither known.
// A code that is not listed leaves its field empty and is kept in BLBEM, with V: for the method
// and W: for the tool, so XX and YY become "V:XX W:YY".
TEST_F(DOZAConversionTest, SepToDoza2CodeListAndHeadData) {
  TSClass_StavixObject& source = Object(u"SSGSTDV1", {{u"SSGSTDT1", 1, {u"LONGNAME", u"BOHRZ_VON", u"XCOORD:N",
                                                                       u"YCOORD:N", u"STRAT", u"KOORDFIN"}},
                                                      {u"SSGSVGEO", 2, test::SepLayerFields()},
                                                      {u"ASBBOHRL", 4, {u"BLVERF", u"BLWERK"}}});
  Row(source, u"SSGSTDT1",
      {{u"LONGNAME", u"Sep"}, {u"BOHRZ_VON", u"01.02.2003"}, {u"XCOORD", u"3500000"}, {u"YCOORD", u"5500000"},
       {u"STRAT", u"q"}});
  Row(source, u"ASBBOHRL", {{u"BLVERF", u"RKS"}, {u"BLWERK", u"SP"}});
  Row(source, u"ASBBOHRL", {{u"BLVERF", u"XX"}, {u"BLWERK", u"SP"}});
  Row(source, u"ASBBOHRL", {{u"BLVERF", u"XX"}, {u"BLWERK", u"YY"}});
  TSepToLgrbCodeList codes;
  // The line without an equals sign is skipped, which leaves two entries. The key is written "rks"
  // and the source has "RKS", so the lookup must ignore case to give RKB.
  codes.LoadFromText(u"rks=RKB\r\nSP=Spirale\r\nbad line\r\n");
  EXPECT_EQ(codes.Count(), 2);
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  TSClass_ObjectConversion* conversion = config->ObjectConversions()->AddConversion();
  TSClass_StavixObjectConverter& target = Target();
  target.CONVERT_SEPToDOZA2(source, *conversion, codes);
  const std::vector<String> head = Records(target, u"LGR2STAM");
  // head[0] is read next, so a missing record has to end the test here.
  ASSERT_EQ(head.size(), 1u);
  // no layers: STRAT stays as copied
  EXPECT_EQ(head[0],
            u"LONGNAME=Sep ORIGNAME=Sep BZEITA_T=01 BZEITA_M=02 BZEITA_J=2003 XCOORD=3500000 YCOORD=5500000 TK25=" +
                Value(target, u"LGR2STAM", 0, u"TK25") + u" STRAT=q KOORDFIN=F HFIND=F VERTR=2 UEBERVON=FR");
  // The expected text above takes TK25 from the result itself and would match an empty one too;
  // this line requires that the conversion filled it.
  EXPECT_FALSE(Value(target, u"LGR2STAM", 0, u"TK25").empty());
  EXPECT_EQ(Records(target, u"LGR2BOHR"), (std::vector<String>{u"BLVERF=RKB BLWERK=Spirale",
                                                                u"BLWERK=Spirale BLBEM=V:XX",
                                                                u"BLBEM=V:XX W:YY"}));
}

// Without a code list argument the converter has to find the list itself. When it can't, it raises
// error 1044 before the head record is written, so the same target can be used again below.
TEST_F(DOZAConversionTest, MissingCodeListFailsBeforeWriting) {
  TSClass_StavixObject& source = Object(u"SSGSTDV1", {{u"SSGSTDT1", 1, {u"LONGNAME"}}});
  Row(source, u"SSGSTDT1", {{u"LONGNAME", u"Sep"}});
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  TSClass_ObjectConversion* conversion = config->ObjectConversions()->AddConversion();
  TSClass_StavixObjectConverter& target = Target();
  EXPECT_EQ(StavixErrorOf([&] { target.CONVERT_SEPToDOZA2(source, *conversion); }), 1044);
  EXPECT_TRUE(Records(target, u"LGR2STAM").empty());
  // from the system library folder when it is there
  std::ofstream(std::filesystem::path(ToUtf8(syslib_)) / "SEPTOLGRB2.INI") << "A=B\n";
  target.CONVERT_SEPToDOZA2(source, *conversion);
  // One record and not two: the failed call left nothing behind in the target.
  EXPECT_EQ(Records(target, u"LGR2STAM").size(), 1u);
}

// ------------------------------------------------------------------ Nuremberg

TEST_F(DOZAConversionTest, NurembergGroundwaterPairsLevels) {
  // This object is the target: the static function writes straight into its table, with no
  // converter or source object needed.
  TSClass_StavixObject& o =
      Object(u"NUED4022", {{u"NUEGW", 16, {u"KIND", u"LEVEL", u"DATE", u"F5", u"LEVEL2", u"DATE2"}}});
  TSVO_GWaterPics pictures;
  // Adds one level with depth, kind and date text; the other members keep their initial values.
  auto pic = [&](double depth, uint8_t kind, const char16_t* date) {
    TSVO_GWaterPic p;
    p.LG = depth;
    p.GWType = kind;
    p.Txt = date;
    pictures.Add(p);
  };
  // The first two levels share one row "gws": kind 1 fills LEVEL and DATE, kind 3 fills LEVEL2 and
  // DATE2, although kind 3 was added first. Kind 7 gets a row "gwsw" of its own, and as its text
  // is no date, DATE stays empty. Depths are written with two decimals, so 3.2 becomes 3.20.
  pic(2.75, 3, u"12.05.2001");
  pic(3.2, 1, u"10.05.2001");
  pic(4.1, 7, u"kein Datum");
  TSClass_StavixObjectConverter::SEPNuernbergGroundwater(pictures, *o.TABLES_TableNeeded(u"NUEGW"));
  EXPECT_EQ(Records(o, u"NUEGW"),
            (std::vector<String>{u"KIND=gws LEVEL=3.20 DATE=10.05.2001 LEVEL2=2.75 DATE2=12.05.2001",
                                 u"KIND=gwsw LEVEL=4.10"}));
}

}  // namespace
}  // namespace stavix
