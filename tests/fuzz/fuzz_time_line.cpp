// Feeds arbitrary time-line charts to the chart element: the time-line
// settings as a layout stores them (object stream; an unreadable stream
// leaves new settings), then three series' points as text lines
// ("days;value"), the parts separated by NUL bytes. The first byte chooses
// the kind of the third series (data, aggregation of the first two, fixed
// line or regression of the first on the second) and its statistic. The
// series are prepared, normalised onto the axes and drawn on the recording
// device; every normalised time lies on the rounded axis scale and the time
// axis never counts more ticks than its cap.
#include <cmath>
#include <string_view>

#include "FuzzClasses.h"
#include "FuzzInput.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "graphics/GfxRecording.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

constexpr size_t kMaxPoints = 300;

std::string_view NextLine(std::string_view& text) {
  const size_t eol = text.find('\n');
  std::string_view line = text.substr(0, eol);
  text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
  return line;
}

void AddPoints(std::string_view text, TSClass_SDTimeLineSerie& serie) {
  const double base = timeline::SafeEncodeDate(2020, 1, 1);
  for (size_t n = 0; !text.empty() && n < kMaxPoints; ++n) {
    std::string_view line = NextLine(text);
    const size_t sep = line.find(';');
    bool ok = false;
    double days = Ext_Str::TextToFloatCheck(FromUtf8(line.substr(0, sep)), ok);
    if (!ok || days < -36500 || days > 36500) days = double(n);
    TSClass_Record* r = serie.Pictures()->AppendRecord();
    r->SetValueReal(kTLFieldTime, base + days, 8);
    r->SetValue(kTLFieldValue, sep == std::string_view::npos ? String() : FromUtf8(line.substr(sep + 1)));
  }
  serie.Pictures()->SortByField(kTLFieldTime, u'N');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  const auto parts = in.Parts(4);
  try {
    auto chart = TS_Stavix::CreateRoot<TSClass_DrawSDChart>();
    chart->SetElementPosition(100, 100, 1000, 800);
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
    TSClass_SDTimeLineChart* settings = chart->TimeLineSettings();
    if (!settings) return 0;
    try {
      TStavixStream s(Bytes(parts[0].begin(), parts[0].end()));
      auto stored = TS_Stavix::CreateRoot<TSClass_SDTimeLineChart>();
      stored->LoadStavixClassFromStream(s);
      settings->AssignClass(stored.get());
    } catch (const std::exception&) {
    }
    TSClass_SDTimeLineSeries* series = chart->TimeLineSeries();
    TSClass_SDTimeLineSerie* a = series->AddSerie();
    TSClass_SDTimeLineSerie* b = series->AddSerie();
    TSClass_SDTimeLineSerie* c = series->AddSerie();
    a->SetUserCaption(u"a");
    b->SetUserCaption(u"b");
    AddPoints(parts[1], *a);
    AddPoints(parts[2], *b);
    AddPoints(parts[3], *c);
    a->Graphic()->SetBreakCurve((in.Selector & 0x10) != 0);
    a->Graphic()->SetDrawBar(true);
    a->CalculatedLines()->AddLine()->SetSLineType(TtlsLine(in.Selector % 11));
    a->CheckLineBreakNULL();
    c->SetSerieType(TSDTimeLineSerieType(in.Selector % 4));
    c->Aggregation()->SetStatisticType(TStatisticMethod((in.Selector >> 2) % 6));
    c->Aggregation()->SourceSeries()->AddID(1);
    c->Aggregation()->SourceSeries()->AddID(2);
    c->Regression()->RegressionMasterSource()->SetSourceSeriesName(u"a");
    c->Regression()->RegressionSources()->AddSource()->SetSourceSeriesName(u"b");
    c->Regression()->FHasProjectDatabase = true;
    if (c->SerieType() == sdtlsAggregation) series->CalcAggregation(*c);
    if (c->SerieType() == sdtlsRegression) c->Regression()->CalcRegression();
    series->CalculateSummaryStatistic();
    series->CalculateTimeLineSpecialsLegendText();
    chart->FinalTimeLineCalculation();
    for (TSClass_SDTimeLineSerie* s : {a, b})
      for (int i = 0; i < s->Pictures()->RecordCount(); ++i) {
        const double x = s->Pictures()->GetRecord(i)->GetValueReal(kTLFieldTime);
        // positions are rounded to four decimals
        STAVIX_FUZZ_CHECK(!std::isfinite(x) || std::fabs(x * 10000 - std::round(x * 10000)) < 1e-3);
      }
    TSClass_SDTimeLineAxis* axis = settings->TimeAxis();
    axis->CalculateDrawing(series->MinTimeStamp, series->MaxTimeStamp);
    STAVIX_FUZZ_CHECK(axis->EndCounter <= 5000);
    chart->LEGEND_FinalCalculation();
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, TSL_RenderSettings{});
  } catch (const std::exception&) {
  }
  return 0;
}
