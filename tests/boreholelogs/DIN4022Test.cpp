// The DIN 4022 sheet on a recording printer: pages of five layer blocks,
// blocks continued with remark and sample lines, the texts by table kind,
// sub-layers, the font size, the page range, the German form texts, the
// groundwater lines of the remarks and the abort between pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "boreholelogs/TS_DIN4022.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_String.h"
#include "graphics/GfxRecording.h"
#include "core/TS_StringList.h"
#include "graphics/TS_Line.h"
#include "graphics/World.h"
#include "layouts/TS_GraphicOutput.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

struct FakeLayer {
  double DepthTo = 0;
  bool Sub = false;
  std::map<String, String> Texts;  // macro or field -> text
  int Samples = 0;
};

class FakeDIN4022Location final : public IDIN4022Location {
 public:
  String ObjectTypeDescriptor() override { return ObjectType; }
  String LayerVersionOfGroup(const String& Group) override { return u"V:" + Group; }
  bool IsDINFormTable(const String& Desc) override { return Desc != u"NOFORM"; }
  bool OpenLayerTable(const String& Desc) override {
    Opened = Desc;
    return true;
  }
  int LayerCount() override { return int(Layers.size()); }
  bool DepthNumbered() override { return Numbered; }
  uint8_t TableLanguageID() override { return 3; }
  bool IsSubLayer(int Layer) override { return Layers[size_t(Layer)].Sub; }
  void MainFromTo(int Layer, double& From, double& To) override {
    From = Layer > 0 ? Layers[size_t(Layer) - 1].DepthTo : 0;
    To = Layers[size_t(Layer)].DepthTo;
  }
  double DepthTo(int Layer) override { return Layers[size_t(Layer)].DepthTo; }
  String TranslateLayer(int Layer, const String& Macro, bool) override {
    Asked.push_back(Macro);
    if (OnTranslate) OnTranslate(Layer);
    const auto& t = Layers[size_t(Layer)].Texts;
    const auto it = t.find(Macro);
    return it == t.end() ? String() : it->second;
  }
  String LayerField(int Layer, const String& Field) override { return TranslateLayer(Layer, Field, false); }
  String LayerSpecialText(int Layer, uint8_t Code, uint8_t) override {
    return TranslateLayer(Layer, u"special" + IntToStr(int64_t(Code)), false);
  }
  bool Samples(double From, double To, std::vector<TDIN4022Sample>& List) override {
    SampleRanges.emplace_back(From, To);
    List.clear();
    for (const FakeLayer& l : Layers)
      if (l.DepthTo == To)
        for (int i = 1; i <= l.Samples; ++i) List.push_back({u"K", u"S" + IntToStr(int64_t(i)), u"1.00"});
    return true;
  }
  std::vector<TSVO_GWaterPic> GroundwaterSEP3() override {
    ++GroundwaterAsked;
    return Readings;
  }
  std::vector<TSVO_GWaterPic> GroundwaterOfTable(const String&) override {
    ++GroundwaterAsked;
    return Readings;
  }
  String TranslateGeneral(const String& Macro, bool) override { return Macro; }
  String GeneralField(const String&) override { return String(); }

  String ObjectType = u"BOREHOLE";
  bool Numbered = false;
  std::vector<FakeLayer> Layers;
  std::vector<TSVO_GWaterPic> Readings;
  std::vector<String> Asked;
  std::vector<std::pair<double, double>> SampleRanges;
  int GroundwaterAsked = 0;
  String Opened;
  std::function<void(int)> OnTranslate;
};

// A printer of one device pixel per 0.1 mm that records its pages.
class RecordingPrinter final : public IOutputPrinter {
 public:
  TOutputPrinterParams PageParams() const override {
    TOutputPrinterParams p;
    p.HorzRes = 2100;
    p.VertRes = 2970;
    p.HorzSize = 2100;
    p.VertSize = 2970;
    p.PaperWidth = 2100;
    p.PaperHeight = 2970;
    return p;
  }
  gfx::DeviceContext& Canvas() override { return dc_; }
  int32_t Copies() const override { return 1; }
  int32_t DriverCopies() const override { return 1; }
  int32_t DlgBegPage() const override { return 0; }
  int32_t DlgEndPage() const override { return 0; }
  void NewPage() override { pageStarts_.push_back(dc_.Recording().Records.size()); }
  bool Aborted() const override { return false; }

  struct Text {
    int32_t X, Y;
    std::string S;
  };
  // The texts of page p (0 = first).
  std::vector<Text> PageTexts(size_t p) const {
    const auto& records = dc_.Recording().Records;
    const size_t begin = p == 0 ? 0 : pageStarts_[p - 1];
    const size_t end = p < pageStarts_.size() ? pageStarts_[p] : records.size();
    std::vector<Text> texts;
    for (size_t i = begin; i < end; ++i)
      if (records[i].Kind == gfx::RecordKind::TextOut)
        texts.push_back({records[i].I[0], records[i].I[1], ToUtf8(records[i].Text)});
    return texts;
  }
  size_t Pages() const { return pageStarts_.size() + 1; }

 private:
  gfx::RecordingDC dc_{TRect{0, 0, 2100, 2970}};
  std::vector<size_t> pageStarts_;
};

using Texts = std::vector<RecordingPrinter::Text>;

bool Has(const Texts& texts, const std::string& s) {
  for (const auto& t : texts)
    if (t.S == s) return true;
  return false;
}
// The texts of a block (its y range) in the x range.
std::vector<std::string> InBlock(const Texts& texts, int block, int x0, int x1) {
  std::vector<std::string> r;
  for (const auto& t : texts)
    if (t.Y >= 550 + 375 * block && t.Y < 925 + 375 * block && t.X >= x0 && t.X <= x1) r.push_back(t.S);
  return r;
}
int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

class DIN4022Test : public ::testing::Test {
 protected:
  void SetUp() override { PrepareBoreholeLogTests(); }
  void Print(int32_t begPage = 0, int32_t endPage = 0, const std::atomic<bool>* abort = nullptr) {
    TDIN4022Sheet sheet(loc_, settings_);
    sheet.Print(desc_, printer_, begPage, endPage, 1, abort);
    printed_ = sheet.PagesPrinted;
  }
  void Layers(int n) {
    for (int i = 1; i <= n; ++i) {
      FakeLayer l;
      l.DepthTo = 2.0 * i;
      loc_.Layers.push_back(l);
    }
  }
  FakeDIN4022Location loc_;
  TDIN4022Settings settings_;
  RecordingPrinter printer_;
  String desc_ = u"BHLAYERS";
  int32_t printed_ = 0;
};

TEST_F(DIN4022Test, SevenLayersFillTwoPagesAndTheLastGetsEmptyGrids) {
  Layers(7);
  Print();
  ASSERT_EQ(printer_.Pages(), 2u);
  EXPECT_EQ(printed_, 2);
  const Texts page1 = printer_.PageTexts(0), page2 = printer_.PageTexts(1);
  EXPECT_TRUE(Has(page1, "Seite: 1"));
  EXPECT_TRUE(Has(page2, "Seite: 2"));
  for (const char* d : {"2.00", "4.00", "6.00", "8.00", "10.00"}) EXPECT_TRUE(Has(page1, d)) << d;
  EXPECT_TRUE(Has(page2, "12.00"));
  EXPECT_TRUE(Has(page2, "14.00"));
  EXPECT_FALSE(Has(page2, "10.00"));
  // every block of page 2 has its grid labels: the header block, two layers, three empty blocks
  for (int block = 0; block <= 5; ++block) EXPECT_EQ(Count(InBlock(page2, block, 430, 440), "a)"), 1) << block;
}

TEST_F(DIN4022Test, TheBlockGridTakesThePenOfADefaultLine) {
  // a printer with four pixels to the tenth of a millimetre: the grid's pen
  // is the default line's 0.1 mm, not one pixel
  gfx::RecordingDC dc{TRect{0, 0, 8400, 11880}};
  const TWO_System world(0, 0, 2100, 2970, 0, 0, 8400, 11880, false, FitType::UnFit);
  StavixPtr<TSClass_Line> line = TS_Stavix::CreateRoot<TSClass_Line>();
  const gfx::Pen expected = line->CreatePen(world);
  TDIN4022Sheet sheet(loc_, settings_);
  sheet.DrawBlockGrid(dc, world, 1);
  std::vector<gfx::Pen> pens;
  for (const gfx::TRecord& r : dc.Recording().Records)
    if (r.Kind == gfx::RecordKind::SelectPen && r.PenObj) pens.push_back(r.PenObj);
  ASSERT_FALSE(pens.empty());
  EXPECT_EQ(pens.front()->Width, expected->Width);
  EXPECT_EQ(pens.front()->Geometric, expected->Geometric);
  EXPECT_GT(expected->Width, 1);
}

TEST_F(DIN4022Test, LongRemarksAndManySamplesContinueInTheNextBlocks) {
  FakeLayer l;
  l.DepthTo = 3;
  l.Samples = 25;
  String remarks;
  for (int i = 1; i <= 15; ++i) remarks += u"R" + IntToStr(int64_t(i)) + u"\r\n";
  l.Texts[u"$BEMERK$"] = remarks;
  l.Texts[u"$PETRO$"] = u"Sand";
  loc_.Layers.push_back(l);
  Print();
  const Texts t = printer_.PageTexts(0);
  const auto remarksOf = [&](int block) { return InBlock(t, block, 1415, 1700); };
  const auto samplesOf = [&](int block) { return InBlock(t, block, 1800, 1850); };
  const auto expectRange = [](const std::vector<std::string>& got, const char* prefix, int from, int to) {
    std::vector<std::string> want;
    for (int i = from; i <= to; ++i) want.push_back(prefix + std::to_string(i));
    EXPECT_EQ(got, want);
  };
  expectRange(remarksOf(1), "R", 1, 10);
  expectRange(samplesOf(1), "S", 1, 10);
  expectRange(remarksOf(2), "R", 11, 15);
  expectRange(samplesOf(2), "S", 11, 20);
  expectRange(remarksOf(3), "R", 1, 0);
  expectRange(samplesOf(3), "S", 21, 25);
  // the depth and a) only in the first block, the grid only there
  EXPECT_TRUE(Has(t, "3.00"));
  EXPECT_EQ(Count(InBlock(t, 1, 470, 1400), "Sand"), 1);
  EXPECT_EQ(Count(InBlock(t, 2, 470, 1400), "Sand"), 0);
  EXPECT_EQ(Count(InBlock(t, 1, 430, 440), "a)"), 1);
  EXPECT_EQ(Count(InBlock(t, 2, 430, 440), "a)"), 0);
  // block 4 and 5 are empty grids
  EXPECT_EQ(Count(InBlock(t, 4, 430, 440), "a)"), 1);
}

TEST_F(DIN4022Test, AContinuesIntoTheEmptyBCell) {
  FakeLayer l;
  l.DepthTo = 1;
  l.Texts[u"$PETRO$"] = u"L1\r\nL2\r\nL3\r\nL4";
  loc_.Layers.push_back(l);
  Print();
  const Texts t = printer_.PageTexts(0);
  // rows 0 and 1 of block 1: a) holds lines 1 and 2, the b) cell 3 and 4
  std::vector<std::string> row0, row1;
  for (const auto& x : t) {
    if (x.X != 470) continue;
    if (x.Y >= 925 + 13 && x.Y < 925 + 94) row0.push_back(x.S);
    if (x.Y >= 1019 + 13 && x.Y < 1019 + 94) row1.push_back(x.S);
  }
  EXPECT_EQ(row0, (std::vector<std::string>{"L1", "L2"}));
  EXPECT_EQ(row1, (std::vector<std::string>{"L3", "L4"}));

  // with b) the a) text stops after its cell and b) breaks at "\"
  loc_.Layers[0].Texts[u"ERGBEM"] = u"B1\\B2";
  RecordingPrinter second;
  TDIN4022Sheet sheet(loc_, settings_);
  sheet.Print(desc_, second, 0, 0, 1, nullptr);
  const Texts t2 = second.PageTexts(0);
  EXPECT_FALSE(Has(t2, "L3"));
  EXPECT_TRUE(Has(t2, "B1"));
  EXPECT_TRUE(Has(t2, "B2"));
}

TEST_F(DIN4022Test, TextsByTableKind) {
  struct Case {
    const char16_t* desc;
    std::vector<const char16_t*> asked, notAsked;
    const char* f;
  };
  const Case cases[] = {
      {u"BHLAYERS", {u"$PETRO$", u"$BESCHBG$", u"$GRUPPE@C$", u"$BEMERK$", u"special4"}, {u"$PETVERB$"}, "Spec, Gen"},
      {u"SNHYSV1",
       {u"$PETVERB$", u"$FARBVERB$", u"$GENESE1$"},
       {u"$BESCHBG$", u"$BESCHBV$", u"$GRUPPE@C$", u"$%KALK@R$", u"$BEMERK$", u"special4"},
       "Gen"},
      {u"S3SCHDAT", {u"$SART[ ]$$PETRO$", u"$INTNOTIZ$", u"special4"}, {u"$GENESE@K$"}, "Spec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.desc));
    FakeDIN4022Location loc;
    FakeLayer l;
    l.DepthTo = 1;
    l.Texts[u"special4"] = u"Spec";
    l.Texts[u"$GENESE@K$"] = u"Gen";
    l.Texts[u"$GENESE1$"] = u"Gen";
    loc.Layers.push_back(l);
    RecordingPrinter printer;
    TDIN4022Sheet sheet(loc, settings_);
    sheet.Print(c.desc, printer, 0, 0, 1, nullptr);
    for (const char16_t* m : c.asked) EXPECT_NE(std::count(loc.Asked.begin(), loc.Asked.end(), m), 0) << ToUtf8(m);
    for (const char16_t* m : c.notAsked)
      EXPECT_EQ(std::count(loc.Asked.begin(), loc.Asked.end(), m), 0) << ToUtf8(m);
    EXPECT_EQ(InBlock(printer.PageTexts(0), 1, 470, 470), (std::vector<std::string>{c.f}));
  }
}

TEST_F(DIN4022Test, SubLayerShowsItsRangeAndNoSamplesOrGroundwater) {
  loc_.Numbered = true;
  Layers(2);
  loc_.Layers[1].Sub = true;
  loc_.Layers[1].DepthTo = 3;
  const String macro = u"Unter-\\schicht\\$[\\von\\]DEPTHFROM@.2$$[\\bis\\]DEPTHTO@.2$";
  loc_.Layers[1].Texts[macro] = u"Unter-\r\nschicht";
  Print();
  const Texts t = printer_.PageTexts(0);
  EXPECT_EQ(InBlock(t, 2, 360, 360), (std::vector<std::string>{"Unter-", "schicht"}));
  // samples and groundwater only for the main layer
  ASSERT_EQ(loc_.SampleRanges.size(), 1u);
  EXPECT_EQ(loc_.SampleRanges[0], (std::pair<double, double>(0, 2)));
  EXPECT_EQ(loc_.GroundwaterAsked, 1);
}

TEST_F(DIN4022Test, FontSizeSixAllowsThreeLinesPerCell) {
  FakeLayer l;
  l.DepthTo = 1;
  l.Texts[u"$FARBE$"] = u"C1\r\nC2\r\nC3\r\nC4";
  loc_.Layers.push_back(l);
  for (int size : {8, 6}) {
    settings_.FontSize = size;
    RecordingPrinter printer;
    TDIN4022Sheet sheet(loc_, settings_);
    sheet.Print(desc_, printer, 0, 0, 1, nullptr);
    EXPECT_EQ(InBlock(printer.PageTexts(0), 1, 1165, 1165).size(), size == 6 ? 3u : 2u) << size;
  }
}

TEST_F(DIN4022Test, PageRangeGermanHeaderAndNothingForOtherTables) {
  Layers(7);
  Print(2);
  ASSERT_EQ(printer_.Pages(), 1u);
  const Texts t = printer_.PageTexts(0);
  EXPECT_TRUE(Has(t, "Seite: 2"));
  EXPECT_TRUE(Has(t, "12.00"));
  EXPECT_FALSE(Has(t, "10.00"));
  // the form is German in an English session: the headings 9017-9029 and 9031-9053
  EXPECT_TRUE(Has(t, "Schichtenverzeichnis"));
  EXPECT_TRUE(Has(t, "Ergänzende Bemerkungen"));
  for (uint16_t id = 9017; id <= 9053; ++id) {
    if (id == 9030) continue;
    const String german = GetMessageInLanguage(id, TResourceLanguage::sstr_german);
    ASSERT_FALSE(german.empty()) << id;
    EXPECT_TRUE(Has(t, ToUtf8(german))) << id;
  }

  // beyond the last page, and a table that is no DIN form: nothing
  for (const auto& [desc, beg] : {std::pair<String, int32_t>{u"BHLAYERS", 3}, {u"NOFORM", 0}}) {
    RecordingPrinter none;
    TDIN4022Sheet sheet(loc_, settings_);
    sheet.Print(desc, none, beg, 0, 1, nullptr);
    EXPECT_EQ(sheet.PagesPrinted, 0);
    EXPECT_TRUE(none.PageTexts(0).empty());
  }
  // an object of the SEP3 type prints the layer version of the group
  loc_.ObjectType = u"abdbsep3";
  Print();
  EXPECT_EQ(loc_.Opened, u"V:BHLAYERS");
}

TEST_F(DIN4022Test, GroundwaterOfSEP3TablesJoinsTheRemarks) {
  desc_ = u"S3SCHDAT";
  Layers(2);
  TSVO_GWaterPic struck;
  struck.LG = 2.5;
  struck.GWType = 1;
  struck.SNumb = 1;
  TSVO_GWaterPic risen;
  risen.LG = 2.0;
  risen.GWType = 3;
  risen.SNumb = 1;
  risen.Txt = u"\r\nnach 2 h";
  loc_.Readings = {struck, risen};
  Print();
  // the remark column wraps the lines at blanks
  std::string block2;
  for (const std::string& line : InBlock(printer_.PageTexts(0), 2, 1415, 1700)) block2 += line + " ";
  EXPECT_EQ(block2, "Grundwasser angetroffen bei 2.50m gestiegen bis 2.00m (nach 2 h) ");
  EXPECT_TRUE(InBlock(printer_.PageTexts(0), 1, 1415, 1700).empty());
}

// In another layer table the readings of a layer stand in the order they
// were taken: of each series (one record's readings) the struck level first,
// then the level it rose to, although that lies higher; the series in the
// order of their first reading by depth.
TEST_F(DIN4022Test, GroundwaterOfOtherTablesListsTheStruckLevelBeforeTheRise) {
  Layers(2);
  auto reading = [](double depth, uint8_t kind, int32_t series, const char16_t* text) {
    TSVO_GWaterPic p;
    p.LG = depth;
    p.GWType = kind;
    p.SNumb = series;
    p.GWTypeText = text;
    return p;
  };
  // in depth order, as the object lists them
  loc_.Readings = {reading(2.2, 3, 1, u"gestiegen"), reading(2.6, 1, 1, u"angetroffen"),
                   reading(3.0, 3, 2, u"gestiegen"), reading(3.4, 1, 2, u"angetroffen")};
  Print();
  std::string block2;
  for (const std::string& line : InBlock(printer_.PageTexts(0), 2, 1415, 1700)) block2 += line + " ";
  EXPECT_EQ(block2, "angetroffen 2.60m gestiegen 2.20m angetroffen 3.40m gestiegen 3.00m ");
}

TEST_F(DIN4022Test, AbortIsHonouredAtEachPageStart) {
  Layers(7);
  std::atomic<bool> abort{true};
  Print(0, 0, &abort);
  EXPECT_EQ(printed_, 0);
  EXPECT_TRUE(printer_.PageTexts(0).empty());
  // set while page 1 is drawn: page 1 is finished, page 2 never starts
  abort = false;
  loc_.OnTranslate = [&](int layer) {
    if (layer == 2) abort = true;
  };
  RecordingPrinter second;
  TDIN4022Sheet sheet(loc_, settings_);
  sheet.Print(desc_, second, 0, 0, 1, &abort);
  EXPECT_EQ(sheet.PagesPrinted, 1);
  EXPECT_EQ(second.Pages(), 1u);
  EXPECT_TRUE(Has(second.PageTexts(0), "10.00"));
}

TEST_F(DIN4022Test, TheObjectClassIsRegisteredAndTheSheetServesThePlaceholder) {
  const TS_ClassInfo* cls = GetStavixClass(1238);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls, &TSClass_StavixObjectDIN4022::StaticClassInfo());
  EXPECT_TRUE(bool(DIN4022PrintServices().Print));
  EXPECT_EQ(DIN4022TableKind(u"snhysv1"), 2);
  EXPECT_EQ(DIN4022TableKind(u"GSASCHS3"), 3);
  EXPECT_EQ(DIN4022TableKind(u"BHLAYERS"), 1);
}

// The object draws one block of a layer record of its own layer table: the
// grid and texts in the first block, then the remark and sample lines that
// are left, without grid, in the next.
TEST_F(DIN4022Test, TheObjectDrawsALayerBlockFromItsRecord) {
  AddObjectsClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObjectDIN4022>();
  TSClass_ObjectType* type = o->ObjectTypeDefinitions()->ObjectTypes()->AddObjectType(u"DINTEST", u"DIN test", 0);
  auto* structure = static_cast<TSClass_TableStructure*>(
      o->ObjectTypeDefinitions()->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  for (const char16_t* f : {u"LOC_ID", u"RECID"}) structure->FieldDefs()->AddField(f, u"N", 10, 0);
  structure->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);  // field 2: the depth-to of a layer table
  for (const char16_t* f : {u"PETRO", u"ERGBEM", u"FARBE", u"BEMERK", u"BESCHBG", u"BESCHBV", u"STRAT", u"GRUPPE",
                            u"GENESE", u"KALK"})
    structure->FieldDefs()->AddField(f, u"C", 60, 0);
  structure->FieldDefs()->RenumberFieldCnt();
  structure->Description()->SetTab_Desc(u"BHLAYERS");
  structure->Description()->SetTab_Type(2);
  structure->ObjectTypeStructureChecked = true;
  type->TableNames()->AddString(u"BHLAYERS");
  type->ObjectTypeVars()->AddVar(u"KALK", u"Kalkgehalt", 1, u"15");  // the lime content: not calculated here
  TSClass_Record* layer = o->TABLES_TableNeeded(u"BHLAYERS")->AppendRecord();
  layer->RecordID = 1;
  layer->SetValue(2, u"3.5");
  layer->SetValue(3, u"Sand");
  layer->SetValue(4, u"erste\\zweite");
  layer->SetValue(5, u"braun");
  layer->SetValue(6, u"feucht");
  // twelve samples: kind (the first sign field), number (field 5), depth (field 4)
  auto samples = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* defs = samples->FieldDefs();
  for (const char16_t* f : {u"LOC_ID", u"RECID", u"ART", u"X", u"TIEFE", u"NR"})
    defs->AddField(f, f == String(u"TIEFE") ? u"N" : u"C", 10, 2);
  defs->RenumberFieldCnt();
  defs->Field(2)->SetOption(2, true);
  for (int i = 1; i <= 12; ++i) {
    TSClass_Record* r = samples->AppendRecord();
    r->SetValue(2, u"GP");
    r->SetValue(4, IntToStr(int64_t(i)));
    r->SetValue(5, u"P" + IntToStr(int64_t(i)));
  }

  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  struct Block {
    int32_t Number;
    int32_t FontSize, DepthDecimals;  // as passed
    std::vector<std::string> Texts;   // the texts drawn, in order
    std::vector<std::tuple<std::string, int32_t, int32_t>> Points;  // where some of them stand
    int32_t BisProb, BisBemerk;
    bool Done;
  };
  const Block blocks[] = {
      // block 2: the labels of the grid, the depth, a) to e), the remark and ten samples;
      // a font size or decimals out of range draw as 8 and 2
      {2, 20, 9, {"a)",     "b)",   "c)",   "d)",    "e)",    "f)",   "g)",    "h)",  "i)",     "3.50",
                  "Sand",   "erste", "zweite", "braun", "feucht", "GP",  "P1",    "1.00", "GP",     "P2",
                  "2.00",   "GP",   "P3",   "3.00",  "GP",    "P4",   "4.00",  "GP",  "P5",     "5.00",
                  "GP",     "P6",   "6.00", "GP",    "P7",    "7.00", "GP",    "P8",  "8.00",   "GP",
                  "P9",     "9.00", "GP",   "P10",   "10.00"},
       // the depth bottom-centred on the depth column, a) b) e) and the remark at their cells' top left,
       // the samples one per line from the block's first line
       {{"3.50", 360, 1488},
        {"Sand", 470, 1313},
        {"erste", 470, 1407},
        {"zweite", 470, 1440},
        {"braun", 1165, 1501},
        {"feucht", 1415, 1313},
        {"P1", 1845, 1313},
        {"10.00", 1980, 1628}},
       10, -1, false},
      // block 3: only the two samples left, no grid
      {3, 8, 2, {"GP", "P11", "11.00", "GP", "P12", "12.00"}, {{"GP", 1740, 1723}, {"P11", 1845, 1688}}, -1, -1, true},
  };
  int32_t bisProb = 0, bisBemerk = 0;
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.Number);
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const bool done = o->DIN4022_DrawLayer(dc, world, *layer, *structure, false, 3.5, 0, samples.get(), 0, b.Number,
                                           b.FontSize, b.DepthDecimals, bisProb, bisBemerk, true);
    std::vector<std::string> texts;
    std::map<std::string, std::pair<int32_t, int32_t>> placed;  // text: its (last) point
    int lines = 0;
    for (const gfx::TRecord& r : dc.Recording().Records) {
      if (r.Kind == gfx::RecordKind::LineTo) ++lines;
      if (r.Kind != gfx::RecordKind::TextOut) continue;
      texts.push_back(ToUtf8(r.Text));
      placed[ToUtf8(r.Text)] = {r.I[0], r.I[1]};
      // everything lies inside the block
      EXPECT_GE(r.I[1], 550 + 375 * b.Number) << ToUtf8(r.Text);
      EXPECT_LT(r.I[1], 925 + 375 * b.Number) << ToUtf8(r.Text);
    }
    EXPECT_EQ(texts, b.Texts);
    for (const auto& [text, x, y] : b.Points) EXPECT_EQ(placed[text], std::make_pair(x, y)) << text;
    EXPECT_EQ(lines, b.Number == 2 ? 6 : 0);
    EXPECT_EQ(done, b.Done);
    EXPECT_EQ(bisProb, b.BisProb);
    EXPECT_EQ(bisBemerk, b.BisBemerk);
  }
}

// A location without the form's layer table gets no empty sheet but the
// reason (message 1186), so that the print road answers an error.
TEST_F(DIN4022Test, ALocationWithoutTheFormsTableAnswersWhy) {
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  try {
    DIN4022PrintServices().Print(*location, u"BHLAYERS", printer_);
    FAIL() << "printed";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), GetMessage(1186));
  }
  EXPECT_TRUE(printer_.PageTexts(0).empty());
}

}  // namespace
}  // namespace stavix
