// Feeds arbitrary bytes to the readers of TIN point lists: an ungenerate TIN
// file (bit 0 of the selector: through the file reader from a file of the
// scratch folder, or over the text in memory) and the plain point list of a
// grid-layer text (bit 1). The list never holds more than the limit plus
// one point; what was read is written again and reads back to as many
// points; the points, taken as the nodes of a line of section, map page
// points back to the world and world points to the page without fault.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionTIN.h"

using namespace stavix;

namespace {

void Geometry(const TSClass_WorldPoints3D& points) {
  std::vector<TSectionTinNode> nodes;
  for (int i = 0; i < points.Count() && i < 64; ++i) {
    const TSClass_WorldPoint3D* p = points.Point(i);
    TSectionTinNode n{p->X(), p->Y(), 0};
    if (!nodes.empty()) n.Distanz = std::hypot(n.X - nodes.back().X, n.Y - nodes.back().Y);
    nodes.push_back(n);
  }
  for (const TSectionTinNode& n : nodes) {
    double x = 0, y = 0, z = 0;
    (void)TinCalcWorldVertex(nodes, n.X, n.Y, x, y, z);
    TSectionTinProjection projection;
    projection.HorizontalScale = n.Y;
    projection.ScaleY = n.X;
    projection.WorldPosY = n.Distanz;
    int32_t px = 0, py = 0;
    (void)TinPagePoint(projection, n.X, n.Y, px, py);
  }
  Ext_Str::StringList lines;
  TinSectionLineLines(nodes, lines);
  STAVIX_FUZZ_CHECK(nodes.empty() ? lines.empty() : lines.size() == nodes.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddMapClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  if (in.Selector & 2) {
    Ext_Str::StringList lines;
    Ext_Str::SplitLines(in.RestText(), &lines);
    points->AddFromASCII(lines);
    STAVIX_FUZZ_CHECK(size_t(points->Count()) <= lines.size());
  } else {
    TSLU_UngResult0 result;
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("grid.tin", in.Rest);
      points->LoadFromUngenerateTin(FromUtf8(file.string()), result);
    } else {
      points->LoadFromUngenerateTinText(in.Rest, result);
    }
    STAVIX_FUZZ_CHECK(points->Count() <= TSClass_WorldPoints3D::kTinMaxPoints + 1);
    STAVIX_FUZZ_CHECK(result.PntC == points->Count());
    STAVIX_FUZZ_CHECK(!result.OverMaxPP || points->Count() == TSClass_WorldPoints3D::kTinMaxPoints + 1);
  }
  // written and read again: as many points
  Ext_Str::StringList lines;
  points->SaveToUngenerateTin(lines, true);
  std::string text;
  for (const String& line : lines) text += ToUtf8(line) + "\r\n";
  auto back = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  TSLU_UngResult0 again;
  back->LoadFromUngenerateTinText(text, again);
  STAVIX_FUZZ_CHECK(back->Count() == points->Count());
  Geometry(*points);
  return 0;
}
