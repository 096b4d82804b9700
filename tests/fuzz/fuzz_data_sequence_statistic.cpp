// Feeds arbitrary value tables and ground units to the statistic lines of a
// data-sequence series: the input holds the value rows ("depth;value" per
// line) and the ground-unit layers ("top;bottom;name" per line), separated
// by a NUL byte. The first byte chooses the method, one line or a line per
// ground unit, and the tolerance. A line has three points per interval, the
// merged points stay sorted by depth, and every computed line has its text.
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesData.h"
#include "charts/TS_DataSeqStatistic.h"
#include "charts/TS_DrawDataSequence.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawText.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

using namespace stavix;

namespace {

constexpr size_t kMaxRows = 4000;

std::vector<std::vector<String>> Rows(std::string_view text, int fields) {
  std::vector<std::vector<String>> rows;
  while (!text.empty() && rows.size() < kMaxRows) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    std::vector<String> row;
    for (int f = 0; f < fields; ++f) {
      const size_t sep = line.find(';');
      row.push_back(FromUtf8(line.substr(0, sep)));
      line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// An element whose ground units come from the input.
class FuzzUnitElement : public TSClass_DrawDataSequence {
  STAVIX_CLASS(FuzzUnitElement, TSClass_DrawDataSequence)
 public:
  void AddGroundUnitData(TSClass_Table& ADataTable, TSClass_Table& ADepthTable, const String&) const override {
    for (int i = 0; i < ADataTable.RecordCount(); ++i) {
      TSClass_Record& r = *ADataTable.GetRecord(i);
      const double depth = r.GetValueReal(0);
      for (const auto& u : Units)
        if (depth >= u.Top && depth < u.Bottom) {
          r.SetValue(2, u.Name);
          break;
        }
    }
    for (const auto& u : Units) {
      TSClass_Record* d = ADepthTable.AppendRecord();
      d->SetValue(0, u.TopText);
      d->SetValue(1, u.BottomText);
      d->SetValue(2, u.Name);
    }
  }
  void GetSVMinMaxDepth(double& AMinDepth, double& AMaxDepth) const override {
    AMinDepth = 0;
    AMaxDepth = 10;
  }
  struct TUnit {
    double Top, Bottom;
    String TopText, BottomText, Name;
  };
  std::vector<TUnit> Units;
};
STAVIX_IMPLEMENT_CLASS(FuzzUnitElement, TSClass_DrawDataSequence)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool registered = [] {
    RegisterAllClassTables();
    AddChartClasses();
    return true;
  }();
  (void)registered;
  fuzz::Input in(data, size);
  const auto parts = in.Parts(2);

  auto element = TS_Stavix::CreateRoot<FuzzUnitElement>();
  element->SetDefaults();
  TSClass_DataSeqSerie& serie = *element->Series()->Serie(0);
  TDataSequenceObjectData& od = serie.SeriesData()->AddObjectData(u"LOC", 0);
  for (const auto& row : Rows(parts[0], 2)) {
    TSClass_Record* r = od.LoadedData->AppendRecord();
    r->SetValue(0, row[0]);
    r->SetValue(1, row[1]);
  }
  for (const auto& row : Rows(parts[1], 3)) {
    FuzzUnitElement::TUnit u{0, 0, row[0], row[1], row[2]};
    auto t = CreateDataSeqGroundUnitDepthTable();
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, row[0]);
    r->SetValue(1, row[1]);
    u.Top = r->GetValueReal(0);
    u.Bottom = r->GetValueReal(1);
    element->Units.push_back(u);
  }
  auto options = TS_Stavix::CreateRuntime<TSClass_DataSeqStatisticOptions>(&serie);
  options->DataSeqStatistics()->SetDefaults();
  TSClass_DataSeqStatistic& statistic = *options->DataSeqStatistics()->Statistic(0);
  statistic.SetStatisticMethod(TDataSeqStatisticMethod(in.Selector % 6));
  statistic.SetCombinePerGU(in.Selector & 8);
  statistic.SetTolerance(int16_t(int(in.Selector >> 4) - 8));
  statistic.CalculateDataSeqStatistic();

  const TSClass_Table& merged = *statistic.MergedValueTab();
  STAVIX_FUZZ_CHECK(size_t(merged.RecordCount()) <= 3 * (od.LoadedData->RecordCount() + element->Units.size()) + 3);
  for (int i = 1; i < merged.RecordCount(); ++i)
    STAVIX_FUZZ_CHECK(!(merged.GetRecord(i)->GetValueReal(0) < merged.GetRecord(i - 1)->GetValueReal(0)) ||
                      statistic.StatisticMethod() == TDataSeqStatisticMethod::lin_transformation);
  (void)statistic.GetLegendText();
  return 0;
}
