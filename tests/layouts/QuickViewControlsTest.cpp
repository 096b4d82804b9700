/*
 * Checks the quick-view controls, created by numeric class ID and mostly used through their common
 * base class. The fixture loads messages and registers classes, so that creation by ID and the
 * English captions work. Request values go in through AssignPortalParams, and a text of the
 * control's state taken before and after shows what changed. Further tables compare defaults,
 * captions, portal descriptions, frame HTML and the link catalogue. The remaining tests cover the
 * dates derived from a time interval, the free lines of the time line assistant and the search for
 * a handler up the parent chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "charts/TS_Charts.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_SLQLSettings.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_QuickViewControls.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {
namespace {

class QuickViewControlsTest : public ::testing::Test {
 protected:
  // Runs before each test, so the loading and registering functions are called repeatedly in one
  // process and must accept that. The language is set explicitly because the expected captions
  // below are English.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    AddModelClasses();
    RegisterAllClassTables();
    AddLayoutClasses();
  }
  // The language outlives a single test, and one test switches to German. Resetting it here also
  // covers a test body that ends early.
  void TearDown() override { SetUserLanguageValue(TResourceLanguage::sstr_english); }

  // ClassID must belong to a registered control class, because the created object is cast down
  // statically. Ownership passes through release() to the returned pointer, so the caller holds
  // the control.
  static StavixPtr<TSClass_QVC_Elementar> Control(uint16_t ClassID) {
    StavixPtr<TS_Stavix> created = TS_Stavix::CreateStavixClassByID(ClassID);
    EXPECT_TRUE(created->Is<TSClass_QVC_Elementar>()) << ClassID;
    return StavixPtr<TSClass_QVC_Elementar>(static_cast<TSClass_QVC_Elementar*>(created.release()));
  }
};

// Gives a day number whose fraction is the time of day: Date(2015, 1, 1, 12) is 42005.5, the
// number that the request table writes as "42005,5". Invalid parts are recorded as a test failure.
double Date(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0) {
  double date = 0, time = 0;
  EXPECT_TRUE(Ext_Str::TryEncodeDate(y, m, d, date));
  EXPECT_TRUE(Ext_Str::TryEncodeTime(h, n, s, z, time));
  return date + time;
}

// Writes the time down to the millisecond. Comparing this text instead of the doubles hides
// rounding differences below that.
std::string DateText(double dt) { return ToUtf8(Ext_Str::DateTimeToDMYStr(dt)); }

// What a request can change of a control, as one text.
std::string Values(TSClass_QVC_Elementar& c) {
  // The first matching branch wins and a control that matches none gives "?". A class added to the
  // request table needs a branch here, or its text would stay the same whatever a request changed.
  if (auto* v = c.As<TSClass_QVC_ScaleParamsVerScale>()) return std::to_string(v->Scale());
  if (auto* v = c.As<TSClass_QVC_ScaleParamsHorScale>()) return std::to_string(v->Scale());
  if (auto* v = c.As<TSClass_QVC_TimeLineStartRelative>())
    return std::to_string(v->StartRelative()) + " of kind " + std::to_string(int(v->StartRelativeType()));
  if (auto* v = c.As<TSClass_QVC_TimeLineAxisRange>())
    return DateText(v->StartAbsolute()) + " - " + DateText(v->EndAbsolute());
  // Matches by base class, so the axis parameters 482, 489 and 479 share this branch.
  if (auto* v = c.As<TSClass_QVC_AxisParamBase>()) return ToUtf8(v->Formula());
  if (auto* v = c.As<TSClass_QVC_Coordinates>())
    return ToUtf8(Ext_Str::FloatToDotStrGeneral(v->X())) + " " + ToUtf8(Ext_Str::FloatToDotStrGeneral(v->Y()));
  // The slash is written even when both parts are empty, which is why an untouched selection
  // parameter reads "/".
  if (auto* v = c.As<TSClass_QVC_SelectionSelElement>()) return ToUtf8(v->SelectorName() + u"/" + v->Param());
  return "?";
}

// A control with known values before the request.
void Preset(TSClass_QVC_Elementar& c) {
  // A new interval depends on the current year, so fixed dates are set to make the starting state
  // the same on each run.
  if (auto* v = c.As<TSClass_QVC_TimeLineAxisRange>()) {
    v->SetStartAbsolute(Date(2000, 1, 1));
    v->SetEndAbsolute(Date(2001, 1, 1));
  }
  // Two different numbers show which coordinate a request left alone: "abc" and "7" give "1 7",
  // while "8" and "inf" give "8 2".
  if (auto* v = c.As<TSClass_QVC_Coordinates>()) {
    v->SetX(1);
    v->SetY(2);
  }
}

// The rows sit on both sides of the limits. 65535 is accepted for the horizontal scale and 65536
// is not; 4294967296 is 2^32 and would become 0 if it were cut to 32 bits. A period count of 256
// fails, but a wrong number of values for 448 is no error and keeps the default 10 of kind 4. For
// dates, 42005,5 is 01.01.2015 12:00, so a start at 12:00 leaves an empty interval and fails,
// while 11:59 passes.
TEST_F(QuickViewControlsTest, RequestValuesSetTheControls) {
  // Marks rows that must throw. Expected is a std::string, so the comparison with it goes by
  // content, and no control text may read the same.
  constexpr const char* kError = "request error";
  struct Case {
    uint16_t ClassID;
    std::vector<String> Params;
    std::string Expected;  // the values afterwards, or kError
  } cases[] = {
      // vertical and horizontal scale: the first value as an integer
      {447, {u"5"}, "5"},
      {447, {u" 200 ", u"ignored"}, "200"},
      {447, {}, "100"},
      {447, {u"abc"}, kError},
      {447, {u"12.5"}, kError},
      {447, {u"-1"}, kError},
      {447, {u"4294967296"}, kError},
      // a scale that gives no usable drawing: 1:1 to 1:1,000,000 (horizontal to 1:65535)
      {447, {u"1"}, "1"},
      {447, {u"1000000"}, "1000000"},
      {447, {u"0"}, kError},
      {447, {u"1000001"}, kError},
      {447, {u"2147483648"}, kError},
      {467, {u"250"}, "250"},
      {467, {u"65535"}, "65535"},
      {467, {u""}, kError},
      {467, {u"0"}, kError},
      {467, {u"65536"}, kError},
      // the last period: exactly two values, count then kind (others years)
      {448, {u"5", u"9"}, "5 of kind 4"},
      {448, {u"3", u"1"}, "3 of kind 1"},
      {448, {u"0", u"-2"}, "0 of kind 4"},
      {448, {u"5"}, "10 of kind 4"},
      {448, {u"5", u"1", u"2"}, "10 of kind 4"},
      {448, {u"256", u"1"}, kError},
      {448, {u"-1", u"1"}, kError},
      {448, {u"x", u"1"}, kError},
      {448, {u"5", u"x"}, kError},
      // time interval: a date-time number, else a date text by fixed positions
      {476, {u"01.01.2015", u"31.12.2015"}, "01.01.2015 00:00:00:000 - 31.12.2015 00:00:00:000"},
      {476, {u"01/02/2015", u"42400"}, "01.02.2015 00:00:00:000 - 31.01.2016 00:00:00:000"},
      {476, {u"31.12.2014 23:59:59.999", u" 42005,5 "}, "31.12.2014 23:59:59:999 - 01.01.2015 12:00:00:000"},
      // an interval must end after its start: reversed or empty, it holds no reading
      {476, {u"01.09.2025", u"01.03.2025"}, kError},
      {476, {u"15.12.2025", u"15.12.2025"}, kError},
      {476, {u"01.01.2015 12:00", u"42005,5"}, kError},
      {476, {u"01.01.2015 11:59", u"42005,5"}, "01.01.2015 11:59:00:000 - 01.01.2015 12:00:00:000"},
      {476, {u"", u"01.01.2016"}, "30.12.1899 00:00:00:000 - 01.01.2016 00:00:00:000"},
      {476, {u"2015-01-01", u"01.01.2016"}, kError},  // day 20, month 0
      {476, {u"31.04.2015", u"01.01.2016"}, kError},
      {476, {u"01.01.2015", u"31.12.2015 25:00"}, kError},
      {476, {u"01.01.2015"}, kError},  // one value
      {476, {u"1e300", u"01.01.2016"}, kError},
      {476, {u"01.01.2015", u"nan"}, kError},
      // axis parameters: the first value is the formula
      {482, {u"SUM(A)+1"}, "SUM(A)+1"},
      {489, {u"B", u"C"}, "B"},
      // coordinates: each value that is a number
      {1080, {u"12,5", u"-3.25"}, "12.5 -3.25"},
      {1080, {u"abc", u"7"}, "1 7"},
      {1080, {u"8", u"inf"}, "8 2"},
      {1080, {u"12,5"}, kError},
      // controls without portal values ignore them (the selection parameter too)
      {500, {u"a", u"b"}, "/"},
      {479, {u"A"}, ""},
  };
  // Each row gets a new control, so no row depends on what an earlier one assigned.
  for (const Case& c : cases) {
    auto control = Control(c.ClassID);
    Preset(*control);
    const std::string before = Values(*control);
    // An empty list has no element 0 to read, hence the test. The label holds just the first
    // value, so rows that differ only in the second share a label.
    const std::string label = std::to_string(c.ClassID) + " " + (c.Params.empty() ? "" : ToUtf8(c.Params[0]));
    if (c.Expected == kError) {
      try {
        control->AssignPortalParams(c.Params);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the whole test.
        ADD_FAILURE() << label << ": no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_WebService_URL_Error) << label;
      }
      // Values must be checked before the first one is stored. With the interval 01.09.2025 to
      // 01.03.2025 both dates are readable and only their order is wrong, yet the control must
      // still show 2000 to 2001.
      EXPECT_EQ(Values(*control), before) << label << ": a failed request changes nothing";
    } else {
      // The macro catches an unexpected exception and records it, so the remaining rows still run.
      EXPECT_NO_THROW(control->AssignPortalParams(c.Params)) << label;
      EXPECT_EQ(Values(*control), c.Expected) << label;
    }
  }
}

// The class IDs and texts are fixed expectations: changing a caption, image, change message or
// help number in a control class requires the matching row to change too.
TEST_F(QuickViewControlsTest, ControlClassesDefaultsAndNames) {
  struct Case {
    uint16_t ClassID;
    const char* Name;
    int32_t Image;
    uint16_t Change;
    int32_t Help;
  } cases[] = {
      {447, "Vertical scale", 5, 206, 3653},
      {467, "Horizontal scale", 80, 206, 3656},
      {913, "Align to elevation", 199, 203, -1},
      {499, "Content for text elements", 21, 202, 3663},
      {491, "Page print number", 58, 202, 3666},
      {450, "List comparison", 131, 203, 3685},
      {1070, "Measurement program", 390, 203, 8483},
      {500, "Selection parameter", 119, 203, 4276},
      {448, "Time line presentation for the last...", 139, 203, 3697},
      {476, "Time interval", 139, 203, 4335},
      {482, "Parameter for left axis", 110, 203, 3701},
      {489, "Parameter for right axis", 110, 203, 3707},
      {479, "X-Axis parameter", 110, 203, 4329},
      {480, "Y-Axis parameter", 110, 203, 4331},
      {594, "X-Axis range", 55, 203, 5268},
      {595, "Y-Axis range", 52, 203, 5269},
      {1059, "Axis scale X-Axis", 55, 203, -1},
      {1060, "Axis scale Y-Axis", 52, 203, -1},
      {1251, "Axis range left Y-Axis", 52, 203, 8998},
      {1252, "Axis range right Y-Axis", 52, 203, 8999},
      {1253, "Axis scale time axis", 55, 203, 8992},
      {680, "Time line assistant", 134, 203, -1},
      {1080, "Coordinates", 350, 321, -1},
      {1054, "Drawing layer", 11, 0, 8775},
  };
  for (const Case& c : cases) {
    auto control = Control(c.ClassID);
    EXPECT_EQ(ToUtf8(control->GetUserClassName()), c.Name) << c.ClassID;
    EXPECT_EQ(control->GetClassImageIndex(), c.Image) << c.ClassID;
    EXPECT_EQ(control->GetClassChangeMsg(), c.Change) << c.ClassID;
    EXPECT_EQ(control->HelpClassID(), c.Help) << c.ClassID;
    EXPECT_EQ(control->StateIndex, 0) << c.ClassID;
    TTS_ClipboardInfo info;
    control->GetClipboardInfo(&control->ClassInfo(), info);
    EXPECT_EQ(info.ClipboardInfo, 0) << c.ClassID << ": controls take no part in the clipboard";
  }

  auto verScale = Control(447);
  // The static cast relies on ID 447 creating exactly this class, which the name check in the
  // table above supports.
  EXPECT_EQ(static_cast<TSClass_QVC_ScaleParamsVerScale*>(verScale.get())->Scale(), 100u);
  auto relative = Control(448);
  EXPECT_EQ(Values(*relative), "10 of kind 4");
  auto axisControl = Control(482);
  auto* axisParam = axisControl->As<TSClass_QVC_AxisParamBase>();
  EXPECT_EQ(axisParam->UserVon(), 0);
  EXPECT_EQ(axisParam->UserBis(), 100);
  EXPECT_EQ(axisParam->Decimals(), 2);
  EXPECT_EQ(ToUtf8(axisParam->GetFrameCaption()), "Parameter for left axis");
  auto rangeControl = Control(595);
  auto* range = rangeControl->As<TSClass_QVC_AxisRangeBase>();
  EXPECT_EQ(range->UserBis(), 100);
  EXPECT_EQ(range->Decimals(), 2);
  auto pageControl = Control(491);
  EXPECT_EQ(pageControl->As<TSClass_QVC_PrintPageStartNumber>()->StartNumber(), 1);
  auto mesControl = Control(1070);
  EXPECT_TRUE(mesControl->As<TSClass_QVC_MesProgram>()->WithDatTypeSelect);

  // the interval starts on 1 January of last year and ends on 1 January of next year
  int year = 0, month = 0, day = 0;
  // The expected interval follows the clock, as the control's default does: in 2030 it runs from
  // 01.01.2029 to 01.01.2031.
  Ext_Str::DecodeDate(Ext_Str::NowDateTime(), year, month, day);
  auto interval = Control(476);
  auto* range476 = interval->As<TSClass_QVC_TimeLineAxisRange>();
  // Exact comparison of doubles works because a date at midnight is a whole number.
  EXPECT_EQ(range476->StartAbsolute(), Date(year - 1, 1, 1));
  EXPECT_EQ(range476->EndAbsolute(), Date(year + 1, 1, 1));

  auto wizardControl = Control(680);
  auto* wizard = wizardControl->As<TSClass_QVC_TimeLine_Wizzard>();
  EXPECT_TRUE(wizard->ShowSymbols());
  EXPECT_FALSE(wizard->BreakCurve());
  EXPECT_EQ(wizard->BreakValue(), 60u);
  EXPECT_EQ(int(wizard->BreakTime()), 2);
  EXPECT_EQ(wizard->YScale_UserEnd(), 100);
  EXPECT_EQ(wizard->YScale_StepValue(), 2);
  EXPECT_EQ(wizard->TimeScaleType(), tiaxt_auto);
  // Turning the automatic scale off is not a separate flag to the reader: the reported type moves
  // from tiaxt_auto to tiaxt_absolut.
  wizard->SetTimeScale_Auto(false);
  EXPECT_EQ(wizard->TimeScaleType(), tiaxt_absolut);
  EXPECT_TRUE(wizard->ShowGelaendehoehe());
  EXPECT_TRUE(wizard->ShowMaximum());
  // Stops the test on null, because the next line dereferences the pointer.
  ASSERT_NE(wizard->Series(), nullptr);
  EXPECT_EQ(GetStavixClassGUID(wizard->Series()->ClassName()), 381);
}

// The assistant's free lines are its fixed-line series, by their stored
// names (an unnamed one with an empty name, not the caption shown for it).
TEST_F(QuickViewControlsTest, TheTimeLineAssistantListsItsFixedLinesByTheirNames) {
  // The fixture registers model and layout classes but does not call this, and the test adds chart
  // series.
  AddChartClasses();
  auto control = Control(680);
  auto* wizard = control->As<TSClass_QVC_TimeLine_Wizzard>();
  ASSERT_NE(wizard, nullptr);
  TS_Stavix* series = wizard->Series();
  ASSERT_NE(series, nullptr);
  struct Serie {
    const char16_t* Name;
    TSDTimeLineSerieType Type;
  };
  std::vector<TS_Stavix*> made;
  // Fixed lines stand at positions 1 and 3 between other types, so the result shows both the
  // filtering and that the order is kept. One has an empty name, which must come back empty.
  for (const Serie& s : {Serie{u"Level", sdtlsData}, Serie{u"", sdtlsFixedLine}, Serie{u"Mean", sdtlsAggregation},
                         Serie{u"Limit", sdtlsFixedLine}}) {
    auto* serie =
        static_cast<TSClass_SDTimeLineSerie*>(series->AddClassToCollection(TSClass_SDTimeLineSerie::StaticClassInfo()));
    serie->SetUserCaption(s.Name);
    serie->SetSerieType(s.Type);
    made.push_back(serie);
  }
  // The list starts with a stale entry to show that GetFreeLines replaces the content instead of
  // appending to it.
  std::vector<std::pair<String, TS_Stavix*>> lines{{u"old", nullptr}};
  wizard->GetFreeLines(lines);
  EXPECT_EQ(lines, (std::vector<std::pair<String, TS_Stavix*>>{{u"", made[1]}, {u"Limit", made[3]}}));
}

// A portal name is not the class caption: 476 is "TimeLineAxisRange" here but "Time interval" to
// the user, and 448 loses its trailing dots. Code that needs one cannot take the other.
TEST_F(QuickViewControlsTest, PortalNamesAndParameterDescriptions) {
  struct Case {
    uint16_t ClassID;
    const char* PortalName;
    // The count is -1, not 0, for a control without portal parameters; its description list then
    // stays empty.
    int32_t Count;
    std::vector<std::string> Descriptions;
  } cases[] = {
      {447, "Vertical scale", 1, {"Vertical scale"}},
      {467, "Horizontal scale", 1, {"Horizontal scale"}},
      {448, "Time line presentation for the last", 2, {"Start type", "Value"}},
      {482, "TimeLineLeftAxisParam", 1, {"Parameter for left axis (Alphanumeric)"}},
      {489, "TimeLineRightAxisParam", 1, {"Parameter for right axis (Alphanumeric)"}},
      {476, "TimeLineAxisRange", 2, {"Start time (Numeric)", "End time (Numeric)"}},
      {1080, "Coordinates", 2, {"X co-ordinate (Numeric)", "Y co-ordinate (Numeric)"}},
      {500, "", -1, {}},
      {913, "", -1, {}},
      {1054, "", -1, {}},
  };
  for (const Case& c : cases) {
    auto control = Control(c.ClassID);
    EXPECT_EQ(ToUtf8(control->GetPortalName()), c.PortalName) << c.ClassID;
    std::vector<String> descriptions;
    EXPECT_EQ(control->GetPortalParameterInfo(&descriptions), c.Count) << c.ClassID;
    // A null list asks for the count alone and must give the same answer.
    EXPECT_EQ(control->GetPortalParameterInfo(nullptr), c.Count) << c.ClassID;
    std::vector<std::string> texts;
    for (const String& d : descriptions) texts.push_back(ToUtf8(d));
    EXPECT_EQ(texts, c.Descriptions) << c.ClassID;
  }

  // the scales are named in the user language
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  // Another control is created after each language switch, so these lines show the name for a
  // control made under that language.
  EXPECT_EQ(ToUtf8(Control(447)->GetPortalName()), "Vertikalmaßstab");
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  EXPECT_EQ(ToUtf8(Control(447)->GetPortalName()), "Vertical scale");
}

TEST_F(QuickViewControlsTest, FrameHtmlOfTheControlsThatHaveOne) {
  // Frame HTML and portal parameters are independent: 500 keeps the HTML although it has no portal
  // parameters.
  for (uint16_t id : {447, 467, 500, 448, 476}) {
    auto control = Control(id);
    control->SetPortalFrameHTML(u"<b>x</b>");
    EXPECT_EQ(ToUtf8(control->GetPortalFrameHTML()), "<b>x</b>") << id;
  }
  // These accept the call without an error but do not keep the text. 1080 and 482 belong here even
  // though they take portal values.
  for (uint16_t id : {913, 1080, 482}) {
    auto control = Control(id);
    control->SetPortalFrameHTML(u"<b>x</b>");
    EXPECT_EQ(ToUtf8(control->GetPortalFrameHTML()), "") << id;
  }
}

// Eight variables are derived from the two ends of the interval: the ends themselves, then the
// bounds of their week, month and year. Start bounds come from the start date and end bounds from
// the end date, so the result can reach beyond the interval on both sides.
TEST_F(QuickViewControlsTest, TimeIntervalVariablesAndPortalParams) {
  auto control = Control(476);
  auto* interval = control->As<TSClass_QVC_TimeLineAxisRange>();
  // a Wednesday in January to a Tuesday in February of a leap year
  interval->SetStartAbsolute(Date(2016, 1, 13, 10, 30));
  interval->SetEndAbsolute(Date(2016, 2, 9, 8, 15, 20));
  TLTO_CalculatedLocTypeVars vars;
  vars.Items.clear();
  interval->AddCalculatedLocTypeVars(vars);
  std::vector<int32_t> ids;
  std::vector<std::string> dates;
  for (const TLTO_CalculatedLocTypeVar& v : vars.Items) {
    ids.push_back(v.ID);
    bool ok = false;
    // The values travel as number text, so they are parsed back before being compared as dates.
    const double value = Ext_Str::TextToFloatCheck(v.Value, ok);
    EXPECT_TRUE(ok) << ToUtf8(v.Value);
    EXPECT_EQ(v.Value.find(u','), String::npos) << "written with a point";
    dates.push_back(DateText(value));
  }
  // The order matters because the checks below pick variables by position: 2 and 3 are the week
  // bounds (65, 66), 4 and 5 the month bounds (57, 58).
  EXPECT_EQ(ids, (std::vector<int32_t>{55, 56, 65, 66, 57, 58, 59, 60}));
  // Wednesday 13.01. goes back two days to Monday 11.01., and Tuesday 09.02. goes forward five
  // days to Sunday 14.02. Only the week's end runs to the last millisecond; the month and year
  // ends are midnight at the start of their last day.
  EXPECT_EQ(dates, (std::vector<std::string>{
                       "13.01.2016 10:30:00:000",  // start
                       "09.02.2016 08:15:20:000",  // end
                       "11.01.2016 00:00:00:000",  // Monday of the start's week
                       "14.02.2016 23:59:59:999",  // last moment of the end's Sunday
                       "01.01.2016 00:00:00:000",  // first day of the start's month
                       "29.02.2016 00:00:00:000",  // last day of the end's month
                       "01.01.2016 00:00:00:000",  // 1 January
                       "31.12.2016 00:00:00:000",  // 31 December
                   }));

  // a start on a Monday and an end on a Sunday stay in their weeks
  interval->SetStartAbsolute(Date(2015, 12, 28));
  interval->SetEndAbsolute(Date(2017, 1, 1, 12));
  vars.Items.clear();
  interval->AddCalculatedLocTypeVars(vars);
  // A fatal check, since the lines after it index into the list.
  ASSERT_EQ(vars.Items.size(), 8u);
  // Monday 28.12.2015 moves back by zero days and Sunday 01.01.2017 forward by zero days. A week
  // counted from Sunday would move that end date wrongly. The end's own time, 12:00, is still
  // replaced by the last moment of the day.
  EXPECT_EQ(DateText(Ext_Str::TextToFloat(vars.Items[2].Value)), "28.12.2015 00:00:00:000");
  EXPECT_EQ(DateText(Ext_Str::TextToFloat(vars.Items[3].Value)), "01.01.2017 23:59:59:999");
  EXPECT_EQ(DateText(Ext_Str::TextToFloat(vars.Items[5].Value)), "31.01.2017 00:00:00:000");

  // a damaged stored value still gives all variables
  interval->SetStartAbsolute(1e300);
  vars.Items.clear();
  interval->AddCalculatedLocTypeVars(vars);
  ASSERT_EQ(vars.Items.size(), 8u);
  // 1e300 is far outside the range of dates. The month start falls back to the month of
  // 30.12.1899, the date with the value 0.
  EXPECT_EQ(DateText(Ext_Str::TextToFloat(vars.Items[4].Value)), "01.12.1899 00:00:00:000");

  // the values as request lines, read back to the same interval
  interval->SetStartAbsolute(Date(2015, 1, 1));
  interval->SetEndAbsolute(Date(2015, 12, 31, 23, 59, 58));
  // The old entry must disappear: GetPortalParams replaces the list.
  std::vector<String> params{u"old"};
  interval->GetPortalParams(params);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(ToUtf8(params[0]), "Param1=01.01.2015 00:00:00");
  EXPECT_EQ(ToUtf8(params[1]), "Param2=31.12.2015 23:59:58");
  auto copy = Control(476);
  // "Param1=" and "Param2=" are seven characters long, so substr(7) leaves the bare value that
  // AssignPortalParams expects. The text ends at the seconds, so the round trip is exact only for
  // times without milliseconds, as chosen above.
  copy->AssignPortalParams({params[0].substr(7), params[1].substr(7)});
  EXPECT_EQ(Values(*copy), Values(*control));

  // other controls write no lines and add no variables
  auto scale = Control(447);
  std::vector<String> none;
  scale->GetPortalParams(none);
  EXPECT_TRUE(none.empty());
  vars.Items.clear();
  scale->AddCalculatedLocTypeVars(vars);
  EXPECT_TRUE(vars.Items.empty());
}

// Here the class is asked by ID, without the caller creating a control. IDs that are not a
// control's give the same answer whether they are registered or not: -1, "unknown" and image -1.
TEST_F(QuickViewControlsTest, ClassPortalInfoAndTheLinkCatalogue) {
  struct Case {
    uint16_t ClassID;
    int32_t Count;
    const char* Name;
    int32_t Image;
    size_t Descriptions;
  } cases[] = {
      {447, 1, "Vertical scale", 5, 1},
      {476, 2, "Time interval", 139, 2},
      {1054, -1, "Drawing layer", 11, 0},
      {499, -1, "Content for text elements", 21, 0},
      {209, -1, "unknown", -1, 0},    // a variable text element is no control
      {446, -1, "unknown", -1, 0},    // neither is the configuration
      {9999, -1, "unknown", -1, 0},   // nothing is registered under it
      {0, -1, "unknown", -1, 0},
  };
  for (const Case& c : cases) {
    std::vector<String> descriptions;
    String name;
    // Starts at 0 so that the expected -1 shows the function wrote it, even for an unknown class.
    int32_t image = 0;
    EXPECT_EQ(QVC_GetClassPortalInfo(c.ClassID, &descriptions, name, image), c.Count) << c.ClassID;
    EXPECT_EQ(ToUtf8(name), c.Name) << c.ClassID;
    EXPECT_EQ(image, c.Image) << c.ClassID;
    EXPECT_EQ(descriptions.size(), c.Descriptions) << c.ClassID;
  }

  // portal links describe their quick-view settings through the catalogue
  ASSERT_NE(SLQuickViewClassCatalogue(), nullptr);
  auto setting = TS_Stavix::CreateRoot<TSClass_SLQLSetting>();
  // the name shows the count the class answers: -1 for a class without
  // portal parameters, though it describes none
  for (const auto& [id, name, count] : {std::tuple<uint16_t, const char16_t*, int32_t>{476, u"Time interval", 2},
                                        {499, u"Content for text elements", -1}}) {
    setting->SetQVClassID(id);
    // The expected text is built from message 5941 with the count inserted, so it follows the
    // wording of the message table.
    EXPECT_EQ(ToUtf8(setting->GetUserClassName()),
              ToUtf8(String(name) + u" (" + GetMessageFmt(5941, {Variant::FromInt32(count)}) + u")"));
  }
  setting->SetQVClassID(476);
  // The index counts from 0: 1 is the second of the interval's two descriptions, and 2 is past the
  // end and gives message 5942.
  EXPECT_EQ(ToUtf8(setting->QVParamDescription(1)), "End time (Numeric)");
  EXPECT_EQ(setting->QVParamDescription(2), GetMessage(5942));
  setting->SetQVClassID(9999);
  // An ID with no class behind it replaces the whole name by message 3469, with no count added.
  EXPECT_EQ(setting->GetUserClassName(), GetMessage(3469));
}

// A parent that finds handlers for the controls below it.
class FakeHandlerOwner : public TS_Stavix, public IQuickViewHandlerFinder {
  STAVIX_CLASS(FakeHandlerOwner, TS_Stavix)
 public:
  // Records which control was passed in, so the test can check that the original control arrives
  // here and not the parent in between.
  TS_Stavix* QView_GetQVClassHandler(TSClass_QVC_Elementar* Config) override {
    Asked = Config;
    return Handler;
  }
  // Not owned; the test sets it to an object that it holds itself.
  TS_Stavix* Handler = nullptr;
  TSClass_QVC_Elementar* Asked = nullptr;
};
STAVIX_IMPLEMENT_CLASS(FakeHandlerOwner, TS_Stavix)

TEST_F(QuickViewControlsTest, AControlAsksTheLayoutAboveItForItsHandler) {
  // Builds the chain owner, between, control. The middle object is itself a control and gives no
  // handler, so the search has to go on past it to the owner.
  auto owner = TS_Stavix::CreateRoot<FakeHandlerOwner>();
  auto between = TS_Stavix::CreateRoot<TSClass_QVC_Layers>();
  auto control = Control(447);
  EXPECT_EQ(control->GetFrameInfoHandler(), nullptr) << "outside a layout";
  between->ParentStavix = owner.get();
  control->ParentStavix = between.get();
  auto handler = TS_Stavix::CreateRoot<TSClass_QVC_Layers>();
  owner->Handler = handler.get();
  EXPECT_EQ(control->GetFrameInfoHandler(), handler.get());
  EXPECT_EQ(owner->Asked, control.get());
  // The parents were set by hand while separate pointers own the objects. The links are undone
  // before those are destroyed in reverse order of declaration: handler, control, between, owner.
  control->ParentStavix = nullptr;
  between->ParentStavix = nullptr;
}

}  // namespace
}  // namespace stavix
