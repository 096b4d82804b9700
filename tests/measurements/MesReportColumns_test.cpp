// Report columns: one cell per record (filters restricted to the given
// inventory ids), one per layer text of a layer table outside statistics
// reports, and the column title translated pass after pass.
#include <gtest/gtest.h>

#include "../objects/MacroObjectFixture.h"
#include "measurements/MesReportColumns.h"
#include "measurements/MesReportInterfaces.h"

using namespace stavix;
using namespace stavix::mactest;

namespace {

// Cell that also remembers the record it was designed with, so a test can tell which record the
// column calculation passed on.
class FakeCell : public IReportCell {
 public:
  String Text() const override { return text_; }
  void SetText(const String& t) override { text_ = t; }
  TSClass_Record* DesignRecord = nullptr;

 private:
  String text_;
};

class FakeColumn : public IReportResultColumn {
 public:
  // Held by pointer so that a reference answered by AddCell stays valid when the vector grows.
  std::vector<std::unique_ptr<FakeCell>> Cells;
  IReportCell& AddCell() override {
    Cells.push_back(std::make_unique<FakeCell>());
    return *Cells.back();
  }
  std::vector<String> Texts() const {
    std::vector<String> t;
    for (const auto& c : Cells) t.push_back(c->Text());
    return t;
  }
};

// Column definition with a fixed macro and title. The translated title and its flag are state that
// lasts beyond one CalcSReportColumn call, so cases that check the title of a fresh column need a
// new object.
class FakeReportCol : public IReportCol {
 public:
  FakeReportCol(String macro, String title, bool statistic = false)
      : macro_(std::move(macro)), title_(std::move(title)), statistic_(statistic) {}
  String CellTextMacro() const override { return macro_; }
  void PrepareTranslationParams(int32_t defaultTrc, uint8_t& trc, TSVO_TransOpts& opts) const override {
    trc = uint8_t(defaultTrc);
    opts = 0;
  }
  String ColumnTitle() const override { return title_; }
  bool UseRTFColumnTitle() const override { return false; }
  String ColumnTitleRTF() const override { return String(); }
  String TranslatedTitle() const override { return translated_; }
  void SetTranslatedTitle(const String& t) override { translated_ = t; }
  bool TitleTranslated() const override { return titleTranslated_; }
  void SetTitleTranslated(bool v) override { titleTranslated_ = v; }
  bool IsReportStatistic() const override { return statistic_; }
  // The cast holds because the cells in these tests come from FakeColumn::AddCell.
  void CalculateCellDesignAndURL(IReportCell& cell, TSClass_StavixObject*, const TSClass_TableStructure*,
                                 TSClass_Record* record) override {
    static_cast<FakeCell&>(cell).DesignRecord = record;
  }

 private:
  String macro_, title_, translated_;
  bool statistic_;
  bool titleTranslated_ = false;
};

class ReportColumnTest : public MacroObject {
 protected:
  // The fields of MFIL listed here start at value index 2: INVID is 2, INVZBEG 3, INVZEND 4, NAME
  // 5 and NOTE 6. The first filter has no note, which the title case with $NOTE$ relies on.
  void SetUp() override {
    MacroObject::SetUp();
    Add(u"MFIL", 8,
        {{u"INVID", u"C", 16, 0}, {u"INVZBEG", u"N", 10, 2}, {u"INVZEND", u"N", 10, 2}, {u"NAME", u"C", 20, 0},
         {u"NOTE", u"C", 20, 0}});
    Record(u"MFIL", {{2, u"PRJ0010017FIL001"}, {3, u"1"}, {4, u"2"}, {5, u"F1"}});
    Record(u"MFIL", {{2, u"PRJ0010017FIL002"}, {3, u"3"}, {4, u"4"}, {5, u"F2"}, {6, u"deep"}});
    Record(u"MLAYER", {{2, u"1"}, {3, u"1.5"}, {4, u"sand"}});
    Record(u"MLAYER", {{2, u"1"}, {3, u"3"}, {4, u"clay"}});
  }
  // The calculator is set through a free function and not on the fixture's object; without the
  // reset a later test could still get the merged texts.
  void TearDown() override { SetReportLayerTextsCalculator(nullptr); }
  TSClass_Table& Table(const char16_t* desc) { return *o->TABLES_TableNeeded(desc); }
};

TEST_F(ReportColumnTest, FilterRowsByInventoryIdAndTitlePasses) {
  // A null List means no restriction; a list that matches nothing gives no cells. TranslatedTitle
  // is what the column holds after the run.
  struct Case {
    const char* Name;
    const char16_t* Title;
    std::vector<String>* List;
    std::vector<String> Cells;
    const char16_t* TranslatedTitle;
  };
  std::vector<String> second{u"prj0010017fil002"};
  std::vector<String> none{u"PRJ0010017FIL009"};
  // The third case has no cell, yet its title is filled from F1. In the fourth F1 has no note, so
  // $NOTE$ stays in the title until F2 supplies deep. Cells read 1.00 for a stored 1 because
  // INVZBEG has two decimals.
  const std::vector<Case> cases = {
      {"every row without a list", u"Filter $NAME$", nullptr, {u"F1 1.00", u"F2 3.00"}, u"Filter F1"},
      {"only listed ids, case ignored", u"Filter $NAME$", &second, {u"F2 3.00"}, u"Filter F2"},
      {"a list naming no row", u"Filter $NAME$", &none, {}, u"Filter F1"},
      {"an empty macro survives until a row fills it", u"Note $NOTE$", nullptr, {u"F1 1.00", u"F2 3.00"},
       u"Note deep"},
  };
  for (const Case& c : cases) {
    FakeReportCol col(u"$NAME$ $INVZBEG$", c.Title);
    FakeColumn column;
    CalcSReportColumn(*o, Table(u"MFIL"), c.List, col, 0, 1, column);
    EXPECT_EQ(column.Texts(), c.Cells) << c.Name;
    EXPECT_EQ(col.TranslatedTitle(), c.TranslatedTitle) << c.Name;
    for (const auto& cell : column.Cells) EXPECT_NE(cell->DesignRecord, nullptr) << c.Name;
  }
  // A title macro that no row fills is dropped by the last pass.
  FakeReportCol empty(u"$NAME$", u"Comment $NOTE$ $PETRO$");
  FakeColumn column;
  // The list admits F2, whose note becomes deep; MFIL is given no field PETRO, and that macro is
  // expected to stay in the title as written.
  CalcSReportColumn(*o, Table(u"MFIL"), &second, empty, 0, 1, column);
  EXPECT_EQ(empty.TranslatedTitle(), u"Comment deep $PETRO$");
}

TEST_F(ReportColumnTest, LayerTablesUseLayerTextsOutsideStatisticsReports) {
  // Inside a statistics report a layer table is read record by record.
  FakeReportCol statistic(u"$PETRO$", u"Soil", true);
  FakeColumn byRecord;
  CalcSReportColumn(*o, Table(u"MLAYER"), nullptr, statistic, 0, 1, byRecord);
  EXPECT_EQ(byRecord.Texts(), (std::vector<String>{u"sand", u"clay"}));

  // The object's own layer calculation gives one cell a layer.
  FakeReportCol layers(u"$PETRO$", u"Soil $PETRO$");
  FakeColumn own;
  CalcSReportColumn(*o, Table(u"MLAYER"), nullptr, layers, 0, 1, own);
  EXPECT_EQ(own.Texts(), (std::vector<String>{u"sand", u"clay"}));

  // This calculator gets the macro unexpanded and answers a single text bound to record 1, so two
  // layer records give one cell.
  SetReportLayerTextsCalculator([](TSClass_StavixObject&, TSClass_Table& table, const String& macro, double,
                                   TSVO_TransOpts, uint8_t, std::vector<TReportLayerText>& texts) {
    texts.push_back({u"merged " + macro, table.GetRecord(1)});
  });
  FakeColumn merged;
  CalcSReportColumn(*o, Table(u"MLAYER"), nullptr, layers, 0, 1, merged);
  EXPECT_EQ(merged.Texts(), std::vector<String>{u"merged $PETRO$"});
  EXPECT_EQ(merged.Cells[0]->DesignRecord, Table(u"MLAYER").GetRecord(1));
  // Record 1 is clay, the record that came with the merged text, and the title follows it.
  EXPECT_EQ(layers.TranslatedTitle(), u"Soil clay");
}

TEST_F(ReportColumnTest, HeadRowsOnlyForAListedLocation) {
  // The head row is matched by its location id, so the list naming another location gives no cell
  // and the one naming its own gives one.
  FakeReportCol col(u"$SHORTNAME$", u"Name");
  std::vector<String> other{u"PRJ0010018LOC000"};
  std::vector<String> own{u"PRJ0010017LOC000"};
  FakeColumn none, one;
  CalcSReportColumn(*o, Table(u"MHEAD"), &other, col, 0, 1, none);
  CalcSReportColumn(*o, Table(u"MHEAD"), &own, col, 0, 1, one);
  EXPECT_TRUE(none.Cells.empty());
  EXPECT_EQ(one.Texts(), std::vector<String>{u"BH 17"});

  // A table without fields: nothing happens, the title stays untouched.
  auto bare = TS_Stavix::CreateRoot<TSClass_Table>();
  FakeColumn nothing;
  CalcSReportColumn(*o, *bare, nullptr, col, 0, 1, nothing);
  EXPECT_TRUE(nothing.Cells.empty());
}

}  // namespace
