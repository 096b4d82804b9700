// Feeds arbitrary value tables to the picture operations of data-sequence
// series: the input holds the value rows of two series and the linked rows
// of the first ("depth;value;label;angle" per line, the three tables
// separated by NUL bytes). The first byte chooses the depth range (automatic
// or fixed), the draw type, stacking to 100 % and the gap distance. The
// pictures of a series never outnumber twice its rows, stay sorted, and the
// stacked series keep no more pictures than they had.
#include <algorithm>
#include <string_view>

#include "FuzzInput.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/MesSoundingTables.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

constexpr size_t kMaxRows = 4000;

int FillRows(std::string_view text, TSClass_Table& table) {
  int rows = 0;
  while (!text.empty() && size_t(rows) < kMaxRows) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    TSClass_Record* r = table.AppendRecord();
    for (int field = 0; field < 4; ++field) {
      const size_t sep = line.find(';');
      r->SetValue(field, FromUtf8(line.substr(0, sep)));
      line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
    }
    ++rows;
  }
  return rows;
}

void CheckSorted(const TSVO_DataSeqPics& pics) {
  for (int i = 1; i < pics.Count(); ++i)
    STAVIX_FUZZ_CHECK(!(pics[i].LG < pics[i - 1].LG));
}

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
  const auto parts = in.Parts(3);
  const bool autoRange = in.Selector & 1;
  const auto drawType = TDataSeqDrawType((in.Selector >> 1) % 5);
  const bool stapel100 = in.Selector & 0x10;
  const double distance = double((in.Selector >> 5) & 7) * 0.5;

  auto seq = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  TSClass_DataSeqSeries& series = *seq->Serien();
  series.AddSerie();
  int rows[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    TSClass_DataSeqSerie& s = *series.Serie(i);
    s.Graphic()->SetDrawType(drawType);
    TDataSequenceObjectData& od = s.SeriesData()->AddObjectData(u"LOC", 0);
    rows[i] = FillRows(parts[size_t(i)], *od.LoadedData);
    if (i == 0) FillRows(parts[2], *od.LinkedData);
    if (s.CalcSONPic(od, 1, 7.5, autoRange)) s.SchneideLeerStellen(od.SONPics, true, distance);
    STAVIX_FUZZ_CHECK(od.SONPics.Count() <= 2 * rows[i]);
    CheckSorted(od.SONPics);
    TSVO_DataSeqRangeInfo info;
    od.GetBeforePageRangeInfo(3, info);
  }
  int before[2] = {series.Serie(0)->SeriesData()->ObjectData[0]->SONPics.Count(),
                   series.Serie(1)->SeriesData()->ObjectData[0]->SONPics.Count()};
  series.CalcStapel(stapel100);
  for (int i = 0; i < 2; ++i)
    STAVIX_FUZZ_CHECK(series.Serie(i)->SeriesData()->ObjectData[0]->SONPics.Count() <= before[i]);
  series.CalcMinMaxValues();
  double minDepth = 0, maxDepth = 0;
  series.CalculateMinMaxDepth(minDepth, maxDepth);
  (void)series.GetMasterSerie();
  return 0;
}
