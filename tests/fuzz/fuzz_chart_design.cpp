// Feeds arbitrary chart designs to the chart element: the design as a layout
// stores it (object stream; an unreadable stream leaves a new design), areas
// from text lines ("x y x y ...;formula;decimals"), chart points
// ("x;y;depth;X value;Y value"), design texts named by legend references
// ("%LEG:S=..,L=.."), the four parts separated by NUL bytes. The first byte
// chooses the chart type. The points are classified into a data sequence
// and data-sequence colours, the legend texts are filled and the chart is
// drawn on the recording device. The data sequence has one record per
// point, the colouring changes no picture count, and the regions of the
// areas are gone afterwards.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "FuzzClasses.h"
#include "FuzzInput.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartParams.h"
#include "core/StavixStream.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_LayerPictures.h"

using namespace stavix;

namespace {

constexpr size_t kMaxLines = 200;
constexpr size_t kMaxPointsPerArea = 64;

std::string_view NextLine(std::string_view& text) {
  const size_t eol = text.find('\n');
  std::string_view line = text.substr(0, eol);
  text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
  return line;
}

std::string_view NextField(std::string_view& line, char sep) {
  const size_t at = line.find(sep);
  std::string_view field = line.substr(0, at);
  line = at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
  return field;
}

double Number(std::string_view text) {
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(FromUtf8(text), ok);
  return ok ? v : 0;
}

void AddAreas(std::string_view text, TSClass_UserPolyLines& lines) {
  for (size_t n = 0; !text.empty() && n < kMaxLines; ++n) {
    std::string_view line = NextLine(text);
    std::string_view coords = NextField(line, ';');
    const std::string_view formula = NextField(line, ';');
    TSClass_UserPolyLine* area = lines.AddPolyLine();
    area->SetFormula(FromUtf8(formula));
    const double decimals = Number(line);  // the stored field is one byte
    area->SetDecimals(std::isfinite(decimals) ? uint8_t(std::clamp(decimals, 0.0, 255.0)) : 0);
    area->SignOutLine()->SetSolidSingleColor(uint32_t(n * 0x10101));
    for (size_t k = 0; !coords.empty() && k < kMaxPointsPerArea; ++k) {
      const double x = Number(NextField(coords, ' '));
      const double y = Number(NextField(coords, ' '));
      area->PolyPoints()->AddPoint(0, 0, x, y, (k & 1) != 0);
    }
  }
}

int AddPoints(std::string_view text, TSClass_Table& points) {
  int rows = 0;
  for (; !text.empty() && size_t(rows) < kMaxLines; ++rows) {
    std::string_view line = NextLine(text);
    TSClass_Record* r = points.AppendRecord();
    r->SetValueReal(0, Number(NextField(line, ';')), 6);
    r->SetValueReal(1, Number(NextField(line, ';')), 6);
    for (int field = 3; field <= 5; ++field) r->SetValue(field, FromUtf8(NextField(line, ';')));
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  const auto parts = in.Parts(4);
  try {
    auto chart = TS_Stavix::CreateRoot<TSClass_DrawSDChart>();
    chart->SetElementPosition(100, 100, 1000, 800);
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp(in.Selector % 12));
    TSClass_SDChartDesign* design = chart->ChartDesign();
    if (!design) return 0;
    try {
      TStavixStream s(Bytes(parts[0].begin(), parts[0].end()));
      auto stored = TS_Stavix::CreateRoot<TSClass_SDChartDesign>();
      stored->LoadStavixClassFromStream(s);
      design->AssignClass(stored.get());
    } catch (const std::exception&) {
    }
    AddAreas(parts[1], *design->UserPolyLines());
    TSClass_SDChartSerie* serie = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
    const int rows = AddPoints(parts[2], *serie->Pictures());
    for (std::string_view names = parts[3]; !names.empty();) {
      if (design->UserTexts()->Count() >= int(kMaxLines)) break;
      TSClass_UserText* t = design->UserTexts()->AddUserText();
      t->SetName(FromUtf8(NextLine(names)));
      t->SetText(u"T");
      t->SetRXPos(double(design->UserTexts()->Count() % 5) / 4);
    }

    auto sequence = TS_Stavix::CreateRoot<TSClass_Table>();
    design->CalculateDataSequence(*serie, *sequence);
    STAVIX_FUZZ_CHECK(sequence->RecordCount() == rows);
    TSVO_DataSeqPics pics;
    for (int i = 0; i < rows; ++i) {
      TSVO_DataSeqPic pic;
      pic.LG = serie->Pictures()->GetRecord(i)->GetValueReal(3);
      pics.Add(pic);
    }
    design->CalculateLegend(*serie, pics);
    STAVIX_FUZZ_CHECK(pics.Count() == rows);
    const TSClass_UserPolyLines& lines = *design->UserPolyLines();
    STAVIX_FUZZ_CHECK(lines.NullPoly == nullptr);
    for (int i = 0; i < lines.Count(); ++i)
      STAVIX_FUZZ_CHECK(!lines.PolyLine(i) || !lines.PolyLine(i)->PolyPoints()->PolyRegion1000());

    auto macros = TS_Stavix::CreateRoot<TSClass_LegendMacros>();
    macros->AddMacro(u"$A$")->SetLegendText(u"first");
    chart->CalcUserTextsLegends(1, *macros);

    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, TSL_RenderSettings{});
    (void)chart->CalculateScreenRefreshRectangle();
  } catch (const std::exception&) {
  }
  return 0;
}
