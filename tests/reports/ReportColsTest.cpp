// Report columns: the column list's defaults and sums, the column titles,
// the conditional cell designs (first match wins, result conditions read
// numbers with a decimal comma) and the portal links of cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OnePageTestDocument.h"
#include "ReportTestSupport.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_SLLink.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"

namespace stavix {
namespace {

using reporttest::RecordingCell;
using reporttest::StreamRoundTrip;
using reporttest::XmlRoundTrip;

// Checks report columns from their list down to the single cell. Columns builds a list with given
// widths and AddDesign attaches conditional designs; CalculateCellDesignAndURL then tests designs
// and links in the order they were added and hands the outcome to a RecordingCell, which notes the
// applied designs and the link data for the test to read. A condition looks either at the cell's
// text or at the row's record, so many tests pass null for what they do not need. Portal output
// and the report type are not set on the column but come from the objects that own it.
class ReportColsTest : public ::testing::Test {
 protected:
  void SetUp() override { reporttest::RegisterReportClasses(); }

  // A column list of the given widths; the columns listed in empty are empty.
  static StavixPtr<TSClass_ReportCols> Columns(std::vector<uint16_t> widths, std::vector<int> empty = {}) {
    auto cols = TS_Stavix::CreateRoot<TSClass_ReportCols>();
    // A new list already has a column, so it is cleared first to leave exactly the given widths.
    cols->FreeAll();
    for (uint16_t w : widths) cols->AddCol()->ColParams()->SetColWide(w);
    // The numbers in empty are column indices counted from 0.
    for (int i : empty) cols->Col(i)->ColParams()->IsEmptyColumn = true;
    return cols;
  }

  // Designs are tested in the order of these calls. The format decides how a result condition
  // reads the cell: the default 2 reads it as a number, 0 as text.
  static TSClass_SReportCellDesign* AddDesign(TSClass_ReportCol& col, Tcdtype type, const String& condition,
                                              uint8_t format = 2) {
    TSClass_SReportCellDesign* d = col.CellDesigns()->AddCellDesign();
    d->SetCellConditionType(type);
    d->SetCondition(condition);
    d->SetCellTextFormat(format);
    return d;
  }
};

// Storing an empty list and reading it back does not give an empty list: the reader puts in one
// column with a depth macro. Both ways of storing are tried, since each has its own reading code
// to pass through.
TEST_F(ReportColsTest, AColumnListReadWithoutColumnsGetsOneDepthColumn) {
  auto cols = Columns({});
  ASSERT_EQ(cols->Count(), 0);
  for (int pass = 0; pass < 2; ++pass) {
    auto back = pass == 0 ? StreamRoundTrip(*cols) : XmlRoundTrip(*cols);
    ASSERT_EQ(back->Count(), 1);
    const TSClass_ReportCol* col = back->Col(0);
    EXPECT_EQ(col->TextParams()->Text(), u"$DEPTH$");
    EXPECT_EQ(col->ColParams()->ColWide(), 200);
    // Checked against the message and against the literal text, so a wrong message number and a
    // changed wording are both noticed. The number behind it is the column's position, counted
    // from 1.
    EXPECT_EQ(col->ColParams()->ColumnTitle(), GetMessage(3596) + u" 1");
    EXPECT_EQ(col->ColParams()->ColumnTitle(), u"Column 1");
    EXPECT_EQ(col->SortID, 1);
  }
  // A list that has columns keeps them as they are.
  auto two = Columns({300, 100});
  auto back = StreamRoundTrip(*two);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Col(1)->ColParams()->ColWide(), 100);
  EXPECT_EQ(back->Col(1)->SortID, 2);
}

TEST_F(ReportColsTest, ANewColumnTakesItsDefaults) {
  auto cols = Columns({});
  TSClass_ReportCol* col = cols->AddCol();
  const TSClass_ReportColParams* p = col->ColParams();
  // Not the same as the width of 200 that the column put in for an empty list gets.
  EXPECT_EQ(p->ColWide(), 400);
  EXPECT_TRUE(p->Visible());
  EXPECT_TRUE(p->UseInFooter());
  EXPECT_FALSE(p->RemoveDuplicateEntrys());
  EXPECT_EQ(p->CellTextFormat(), 0);
  EXPECT_EQ(col->TextParams()->Text(), GetMessage(1008));
  EXPECT_EQ(col->TextParams()->WordBreakBy(), 500);
  TSClass_SReportCellDesign* d = col->CellDesigns()->AddCellDesign();
  EXPECT_EQ(d->CellConditionType(), tcd_recordcondition);
  EXPECT_EQ(d->CellTextFormat(), 2);
  ASSERT_NE(d->BackGround(), nullptr);
  EXPECT_EQ(d->BackGround()->OutLine()->Style(), 0);
  // The sort ids put the font before the background among the parts of a design.
  EXPECT_EQ(d->Font()->SortID, 1);
  EXPECT_EQ(d->BackGround()->SortID, 2);
}

TEST_F(ReportColsTest, SumsOfWidthsSkipEmptyColumns) {
  struct Case {
    std::vector<uint16_t> Widths;
    std::vector<int> Empty;
    int N;
    int32_t Expected;
  };
  // N counts columns from the left, including empty ones; it is not the number of columns to add
  // up. With 400, 300, 200 and the second one empty, N = 2 looks at 400 and 300 and gives 400, not
  // 600.
  const Case cases[] = {
      {{400, 300, 200}, {1}, 2, 400},  // the first two columns, the second empty
      {{400, 300, 200}, {1}, 0, 600},  // 0: all columns
      {{400, 300, 200}, {}, 9, 900},   // beyond the count: all columns
      {{400, 300, 200}, {}, 1, 400},
      {{400, 300, 200}, {0, 1, 2}, 0, 0},
  };
  for (const Case& c : cases) {
    auto cols = Columns(c.Widths, c.Empty);
    EXPECT_EQ(cols->GetSumColWide(c.N), c.Expected) << c.N;
    // The dynamic widths are set to twice the fixed ones, so a sum that took the wrong kind of
    // width would be off by a factor of 2. Empty columns are skipped in both sums.
    for (int i = 0; i < cols->Count(); ++i) cols->Col(i)->ColParams()->ColWideDynamic = 2 * cols->Col(i)->ColParams()->ColWide();
    EXPECT_EQ(cols->GetSumColWideDynamic(c.N), 2 * c.Expected) << c.N;
  }
}

TEST_F(ReportColsTest, DuplicateEntriesOnAllColumns) {
  auto none = Columns({});
  // A list without columns answers false, although no column speaks against it. With columns, each
  // one must have the setting, so one out of two is not enough.
  EXPECT_FALSE(none->RemoveDuplicateEntrysOnAllCols());
  auto cols = Columns({100, 100});
  cols->Col(0)->ColParams()->SetRemoveDuplicateEntrys(true);
  EXPECT_FALSE(cols->RemoveDuplicateEntrysOnAllCols());
  cols->Col(1)->ColParams()->SetRemoveDuplicateEntrys(true);
  EXPECT_TRUE(cols->RemoveDuplicateEntrysOnAllCols());
  cols->DisableDuplicateEntrysOnAllCols();
  EXPECT_FALSE(cols->Col(0)->ColParams()->RemoveDuplicateEntrys());
  EXPECT_FALSE(cols->Col(1)->ColParams()->RemoveDuplicateEntrys());
}

// The heading is chosen in a fixed order: the translation if it is marked as valid, then the rich
// text if its use is switched on, then the plain title.
TEST_F(ReportColsTest, FinalTitlePrefersTheTranslatedHeading) {
  auto cols = Columns({100});
  TSClass_ReportColParams* p = cols->Col(0)->ColParams();
  p->SetColumnTitle(u"plain");
  p->SetColumnTitleRTF(u"{\\rtf1 rich}");
  // The rich heading is already stored here but has no effect until SetUseRTFColumnTitle.
  EXPECT_EQ(p->FinalTitle(), u"plain");
  p->SetUseRTFColumnTitle(true);
  EXPECT_EQ(p->FinalTitle(), u"{\\rtf1 rich}");
  cols->Col(0)->SetTranslatedTitle(u"translated");
  cols->Col(0)->SetTitleTranslated(true);
  EXPECT_EQ(p->FinalTitle(), u"translated");
  // Setting the rich heading resets the translation.
  p->SetRTFText(u"{\\rtf1 other}");
  EXPECT_FALSE(p->TitleTranslated);
  EXPECT_EQ(p->FinalTitle(), u"{\\rtf1 other}");
  // A copy keeps the run-time title and width.
  p->TranslatedTitle = u"again";
  p->TitleTranslated = true;
  p->ColWideDynamic = 123;
  auto copy = cols->CreateCopy();
  // CreateCopy returns the base type, hence the cast. The pointer leads into the copy, so copy
  // must live as long as it is used.
  const auto* copied = static_cast<TSClass_ReportCols*>(copy.get())->Col(0)->ColParams();
  EXPECT_EQ(copied->FinalTitle(), u"again");
  EXPECT_EQ(copied->ColWideDynamic, 123);
}

TEST_F(ReportColsTest, ColumnNamesAndMacros) {
  auto cols = Columns({100, 100});
  cols->Col(0)->ColParams()->SetColumnName(u"Depth");
  // This column has no name, so its text is shown instead, cut to 40 characters: 45 letters become
  // 40 and three dots. The number in front is the position counted from 1.
  cols->Col(1)->TextParams()->SetText(String(45, u'x'));
  EXPECT_EQ(cols->Col(0)->GetUserClassName(), u"1: Depth");
  EXPECT_EQ(cols->Col(1)->GetUserClassName(), u"2: " + String(40, u'x') + u"...");
  cols->Col(0)->TextParams()->SetText(u"$W01:PH$ $DEPTH$");
  cols->Col(1)->TextParams()->SetText(u"$NAME$");
  std::vector<String> macros;
  cols->GetColTextMacros(macros);
  // The macros come as the whole text of each column, not split into single variables.
  EXPECT_EQ(macros, (std::vector<String>{u"$W01:PH$ $DEPTH$", u"$NAME$"}));
  std::vector<String> fields;
  AddDesign(*cols->Col(1), tcd_recordcondition, u"$KIND$='A'");
  AddDesign(*cols->Col(1), tcd_resultcondition, u"$OTHER$>1");
  cols->AddQueryFieldNames(fields);
  // Here the texts are split into field names, and W01:PH becomes W01.PH. The record condition
  // adds KIND, because it needs the field from the query. The result condition on OTHER adds
  // nothing, as it works on the finished cell.
  EXPECT_EQ(fields, (std::vector<String>{u"W01.PH", u"DEPTH", u"NAME", u"KIND"}));
}

TEST_F(ReportColsTest, TranslationParameters) {
  auto cols = Columns({100});
  TSClass_ReportCol* col = cols->Col(0);
  uint8_t trc = 0;
  TSVO_TransOpts opts = 0;
  // As long as the column has no translation setting of its own, the value passed in is handed
  // through. The option 1 is present even then.
  col->PrepareTranslationParams(7, trc, opts);
  EXPECT_EQ(trc, 7);
  EXPECT_EQ(opts, 1u);
  col->TextParams()->SetTranslation(3);
  col->TextParams()->SetIgnoreDBBackSlash(true);
  col->TextParams()->SetReplaceDBBackSlash(true);
  col->TextParams()->SetIgnoreUnknownFields(true);
  col->PrepareTranslationParams(7, trc, opts);
  EXPECT_EQ(trc, 3);
  // The column's own setting 3 now wins over the 7. The three switches add 2, 4 and 0x100 to the
  // basic 1, which makes 0x107.
  EXPECT_EQ(opts, 1u | 2u | 4u | 0x100u);
}

TEST_F(ReportColsTest, TheRichTextOfTextParametersIsTheirText) {
  auto cols = Columns({100});
  TSClass_TextParams* params = cols->Col(0)->TextParams();
  // Going through the base class matters: the calls must still reach the text of the parameters,
  // not some text of the base class.
  TS_Stavix& base = *params;  // as an editor reaches it
  params->SetText(u"$DEPTH$");
  EXPECT_EQ(base.GetRTFText(), u"$DEPTH$");
  base.SetRTFText(u"{\\rtf1 $NAME$}");
  EXPECT_EQ(params->Text(), u"{\\rtf1 $NAME$}");
}

TEST_F(ReportColsTest, ThePlainTextOfTextParametersSurvivesEachRoundTrip) {
  struct Case {
    bool asRTF;
    const char16_t* text;
  } cases[] = {{false, u"$DEPTH$ m"}, {true, u"Tiefe über $DEPTH$"}, {true, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    auto cols = Columns({100});
    TSClass_TextParams* params = cols->Col(0)->TextParams();
    params->SetAsRTF(c.asRTF);
    // Gives the rich text case some old content with a font table, so SetPlainText has something
    // to replace while the format stays.
    if (c.asRTF) params->SetText(u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 old\\par}");
    // The second round works on what the first one produced, which would reveal text or paragraph
    // ends piling up.
    for (int round = 0; round < 2; ++round) {
      params->SetPlainText(c.text);
      // Blanks and line ends at the end are cut off before comparing, since a rich text may end in
      // a paragraph mark that was not in the text put in.
      EXPECT_EQ(Ext_Str::TrimRight(params->PlainText()), c.text) << "round " << round;
    }
    // Holds for the empty text too: clearing the text must not turn rich text parameters into
    // plain ones.
    if (c.asRTF) EXPECT_TRUE(params->Text().starts_with(u"{\\rtf1")) << "stays a rich text";
    else EXPECT_EQ(params->Text(), c.text);
  }
}

// With the cell 5 both conditions at the end hold, above 1 and above 2, but only the first is
// applied. The three designs before them must neither match nor stop the search, so a condition
// that cannot be read does not block those after it.
TEST_F(ReportColsTest, OnlyTheFirstMatchingDesignApplies) {
  auto cols = Columns({100});
  TSClass_ReportCol* col = cols->Col(0);
  AddDesign(*col, tcd_resultcondition, u"");                      // empty: skipped
  AddDesign(*col, tcd_resultcondition, u"$%CELLTEXT$ HAS ('A%')");  // malformed: no match, no failure
  AddDesign(*col, tcd_ConfidenceCondition, u"1=1");                // never tested here
  TSClass_SReportCellDesign* first = AddDesign(*col, tcd_resultcondition, u"$%CELLTEXT$>1");
  AddDesign(*col, tcd_resultcondition, u"$%CELLTEXT$>2");
  RecordingCell cell(u"5");
  // Result conditions need just the text of the cell, so record and table structure can be null.
  col->CalculateCellDesignAndURL(cell, nullptr, nullptr, nullptr, true);
  ASSERT_EQ(cell.Applied.size(), 1u);
  EXPECT_EQ(cell.Applied[0], first);

  RecordingCell none(u"0");
  col->CalculateCellDesignAndURL(none, nullptr, nullptr, nullptr, true);
  EXPECT_TRUE(none.Applied.empty());
}

TEST_F(ReportColsTest, ResultConditionsReadTheCellByTheDesignsFormat) {
  struct Case {
    const char16_t* Cell;
    uint8_t Format;
    const char16_t* Condition;
    bool Expected;
  };
  // The third case rules out that the comma is simply dropped: 1,5 would become 15, which is above
  // 1.6, whereas 1.5 is not. With format 0 the value is compared as text and needs quotes in the
  // condition. In the LIKE pattern the underscore stands for one character and the percent sign
  // for the rest, so S_n% fits Sand.
  const Case cases[] = {
      {u"1,5", 2, u"$%CELLTEXT$=1.5", true},  // a decimal comma reads as the number
      {u"1.5", 2, u"$%CELLTEXT$=1.5", true},
      {u"1,5", 2, u"$%CELLTEXT$>1.6", false},
      {u"1,5", 0, u"$%CELLTEXT$='1,5'", true},  // text: as it stands
      {u"Sand", 0, u"$%CELLTEXT$ LIKE 'S_n%'", true},
  };
  for (const Case& c : cases) {
    auto cols = Columns({100});
    TSClass_ReportCol* col = cols->Col(0);
    AddDesign(*col, tcd_resultcondition, c.Condition, c.Format);
    RecordingCell cell(c.Cell);
    col->CalculateCellDesignAndURL(cell, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(cell.Applied.size(), c.Expected ? 1u : 0u) << ToUtf8(c.Cell) << " " << ToUtf8(c.Condition);
  }
}

TEST_F(ReportColsTest, RecordConditionsTestTheRowAndEmptyNumbersFollowTheFlag) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
  table->FieldDefs()->AddField(u"KIND", u"C", 10, 0);
  TSClass_Record* sand = table->TableData()->AppendRecord(1, false);
  sand->SetValue(0, u"2");
  sand->SetValue(1, u"Sand");
  TSClass_Record* blank = table->TableData()->AppendRecord(2, false);

  auto cols = Columns({100});
  TSClass_ReportCol* col = cols->Col(0);
  // Each record meets one condition at most. The sand row fits KIND but has depth 2, and the blank
  // row has no KIND and can fit only when its empty depth counts as 0.
  TSClass_SReportCellDesign* kind = AddDesign(*col, tcd_recordcondition, u"$KIND$ LIKE 'S%'");
  TSClass_SReportCellDesign* zero = AddDesign(*col, tcd_recordcondition, u"$DEPTH$=0");

  RecordingCell a(u"x");
  col->CalculateCellDesignAndURL(a, nullptr, sand, table->TableStructure(), true);
  ASSERT_EQ(a.Applied.size(), 1u);
  EXPECT_EQ(a.Applied[0], kind);
  // An empty number is 0 for the measurement-data calculation, empty for the report element.
  RecordingCell b(u"x"), c(u"x");
  // The last argument decides about empty numbers: false makes them 0, so DEPTH=0 holds; true
  // leaves them empty, so the same condition fails on the same record.
  col->CalculateCellDesignAndURL(b, nullptr, blank, table->TableStructure(), false);
  ASSERT_EQ(b.Applied.size(), 1u);
  EXPECT_EQ(b.Applied[0], zero);
  col->CalculateCellDesignAndURL(c, nullptr, blank, table->TableStructure(), true);
  EXPECT_TRUE(c.Applied.empty());
  // Without a table structure a record condition matches nothing.
  RecordingCell d(u"x");
  // The structure is needed to find a field by its name. Leaving it out gives no match rather than
  // a failure, even for the record that fitted before.
  col->CalculateCellDesignAndURL(d, nullptr, sand, nullptr, true);
  EXPECT_TRUE(d.Applied.empty());
}

TEST_F(ReportColsTest, WithoutPortalOutputNoCellHasALink) {
  auto cols = Columns({100});
  TSClass_ReportCol* col = cols->Col(0);
  // The link would apply to any cell, so the lack of portal output is the only reason left for the
  // cell to have none.
  TSClass_SLConditionLink* link = col->ConditionLinks()->AddConditionLink();  // without condition: always applies
  link->SetFontColor(0xFF);
  EXPECT_FALSE(col->PortalEnabled());
  RecordingCell cell(u"anything");
  cell.HasLinkParams = false;
  col->CalculateCellDesignAndURL(cell, nullptr, nullptr, nullptr, true);
  EXPECT_FALSE(cell.HasTrueLink);
  EXPECT_EQ(cell.TrueLinkColor, 0);
  // The link state of the cell is reset once even though there is no portal output, so a cell that
  // is used again does not keep an old link.
  EXPECT_EQ(cell.TrueLinkResets, 1);
  EXPECT_FALSE(cell.HasLinkParams);
  // The condition links' fields are needed only with portal output.
  std::vector<String> fields;
  link->SetConditionLinkType(tcl_recordcondition);
  link->SetCondition(u"$LINKED$=1");
  // With the text emptied, a field name could only come from the link's condition.
  cols->Col(0)->TextParams()->SetText(u"");
  cols->AddQueryFieldNames(fields);
  EXPECT_TRUE(fields.empty());
}

// A layout document that has portal output.
class PortalDocument : public OnePageTestDocument {
  STAVIX_CLASS(PortalDocument, OnePageTestDocument)
 public:
  // The column does not know about the portal itself; it asks the document it belongs to, and this
  // answer is what switches its links on.
  bool GraphPortalEnabled() const override { return true; }
};
STAVIX_IMPLEMENT_CLASS(PortalDocument, OnePageTestDocument)

TEST_F(ReportColsTest, WithPortalOutputTheFirstHoldingLinkGivesTheCellItsParameters) {
  // Document, element and list are chained as owners, and the column reaches the document through
  // them. They are declared from the outside in, so they are released in the reverse order and an
  // owner outlives what it owns.
  auto doc = TS_Stavix::CreateRoot<PortalDocument>();
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawRectangle>(doc.get());
  auto cols = TS_Stavix::CreateRuntime<TSClass_ReportCols>(element.get());
  // The list was not cleared here, so its first column is the one it was created with.
  TSClass_ReportCol* col = cols->Col(0);
  ASSERT_TRUE(col->PortalEnabled());
  TSClass_SLConditionLink* high = col->ConditionLinks()->AddConditionLink();
  high->SetConditionLinkType(tcl_resultcondition);
  high->SetCondition(u"$%CELLTEXT$>7");
  high->SetFontColor(0x0000FF);
  high->SLLink()->SetLinkType(slinkt_GetPortalPage);
  high->SLLink()->LinkGetPortalPage()->SetLayoutName(u"Detail");
  TSClass_SLConditionLink* broken = col->ConditionLinks()->AddConditionLink();  // no layout: no parameters
  broken->SLLink()->SetLinkType(slinkt_GetPortalPage);

  // The decimal comma is read as a number, so 7.5 is above 7 and the first link holds. Its layout
  // name ends up in the parameters as LAYOUT=Detail.
  RecordingCell linked(u"7,5");
  col->CalculateCellDesignAndURL(linked, nullptr, nullptr, nullptr, true);
  EXPECT_TRUE(linked.HasTrueLink);
  EXPECT_EQ(linked.TrueLinkColor, 0x0000FF);
  ASSERT_TRUE(linked.HasLinkParams);
  EXPECT_EQ(linked.LinkParams.Action, u"/getportalpage?");
  EXPECT_EQ(linked.LinkParams.Params, u"LAYOUT=Detail");

  // For 3 the first link fails. The second has no condition but gives no parameters without a
  // layout name, so the cell ends up without a link. The flag is set beforehand to show that it is
  // cleared.
  RecordingCell low(u"3");
  low.HasLinkParams = true;
  col->CalculateCellDesignAndURL(low, nullptr, nullptr, nullptr, true);
  EXPECT_FALSE(low.HasTrueLink);
  EXPECT_FALSE(low.HasLinkParams);  // the parameters of a link that fails are removed again

  // With portal output the condition links' fields are needed too.
  high->SetConditionLinkType(tcl_recordcondition);
  high->SetCondition(u"$LINKED$=1");
  // The column text is emptied so that the name of the link's field comes first in the list.
  col->TextParams()->SetText(u"");
  std::vector<String> fields;
  cols->AddQueryFieldNames(fields);
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.front(), u"LINKED");
  // With portal output the condition links are offered in the editor, as the last child of the
  // column.
  EXPECT_EQ(col->EditorChildNodes().back(), col->ConditionLinks());
}

// The counterpart of the normal design calculation: only confidence designs count here, and the
// first one wins. Their condition is not evaluated, so an empty one is enough, and the result
// design is passed over although 1=1 always holds.
TEST_F(ReportColsTest, ConfidenceCellsGetTheFirstConfidenceDesign) {
  auto cols = Columns({100});
  TSClass_ReportCol* col = cols->Col(0);
  RecordingCell plain(u"1");
  col->CalculateCellConfidence(plain);
  EXPECT_TRUE(plain.Applied.empty());
  AddDesign(*col, tcd_resultcondition, u"1=1");
  TSClass_SReportCellDesign* confidence = AddDesign(*col, tcd_ConfidenceCondition, u"");
  AddDesign(*col, tcd_ConfidenceCondition, u"");
  RecordingCell cell(u"1");
  col->CalculateCellConfidence(cell);
  ASSERT_EQ(cell.Applied.size(), 1u);
  EXPECT_EQ(cell.Applied[0], confidence);
}

TEST_F(ReportColsTest, TheMeasurementSideDrivesTheColumnThroughItsInterface) {
  auto cols = Columns({100});
  TSClass_ReportCol* col = cols->Col(0);
  // The measurement side sees the column through this interface only. What it sets there must
  // arrive in the column's own parameters, as the title below shows.
  IReportCol& asInterface = *col;
  col->TextParams()->SetText(u"$SMPNAME$");
  col->ColParams()->SetColumnTitle(u"Sample");
  EXPECT_EQ(asInterface.CellTextMacro(), u"$SMPNAME$");
  EXPECT_EQ(asInterface.ColumnTitle(), u"Sample");
  EXPECT_FALSE(asInterface.IsReportStatistic());
  asInterface.SetTranslatedTitle(u"Sample W01");
  asInterface.SetTitleTranslated(true);
  EXPECT_EQ(col->ColParams()->FinalTitle(), u"Sample W01");
  // One call on the list takes back the translation in its columns, so the next calculation can
  // start from the original headings.
  cols->ResetTitleTranslation();
  EXPECT_FALSE(asInterface.TitleTranslated());
  // A design cell receives its design through the interface, where empty numbers count as 0.
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
  TSClass_Record* blank = table->TableData()->AppendRecord(1, false);
  AddDesign(*col, tcd_recordcondition, u"$DEPTH$=0");
  RecordingCell cell(u"");
  // Structure and record are in the opposite order here compared with the column's own method.
  // There is no argument for empty numbers either; the interface counts them as 0, so DEPTH=0
  // holds for the blank record.
  asInterface.CalculateCellDesignAndURL(cell, nullptr, table->TableStructure(), blank);
  EXPECT_EQ(cell.Applied.size(), 1u);
  // A plain text cell keeps its text only.
  struct PlainCell : IReportCell {
    String Text() const override { return u"x"; }
    void SetText(const String&) override {}
  } plain;
  // Nothing is compared afterwards. The point is that a cell which can take neither design nor
  // link gets through the call.
  asInterface.CalculateCellDesignAndURL(plain, nullptr, table->TableStructure(), blank);

  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  report->SetReportType(grfrp_calculated);
  report->SetCalcReportType(grfcrp_Statistic);
  // The answer depends on the report that owns the column. The column above stands in a list
  // without a report and says no; this one belongs to a calculated report of the statistic kind.
  EXPECT_TRUE(static_cast<IReportCol&>(*report->ReportCols()->Col(0)).IsReportStatistic());
}

TEST_F(ReportColsTest, FooterCalculationFieldsLiveOnlyInBetween) {
  auto cols = Columns({100, 100});
  // Creates the cell list and the statistic results for each column. They are null again after the
  // release, so footer code may use them only between the two calls.
  cols->PrepareFootersCalculation();
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(cols->Col(i)->ColumnValuesCells, nullptr);
    ASSERT_NE(cols->Col(i)->SumStatisticResults, nullptr);
    // The options are bits, and exactly these two must be set.
    EXPECT_EQ(cols->Col(i)->SumStatisticResults->StatisticOptions,
              SummaryStatisticOption(tsumsto_alphastatistic) | SummaryStatisticOption(tsumsto_confidence_gost));
  }
  // A value is added so that the release has something to clear; otherwise it would be carried
  // into the next footer calculation.
  cols->Col(0)->ColumnValues.push_back(1);
  cols->ReleaseFootersCalculation();
  EXPECT_TRUE(cols->Col(0)->ColumnValues.empty());
  EXPECT_EQ(cols->Col(0)->ColumnValuesCells, nullptr);
  EXPECT_EQ(cols->Col(0)->SumStatisticResults, nullptr);
}

}  // namespace
}  // namespace stavix
