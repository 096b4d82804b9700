// The import of an ungenerate line file: one polyline element per
// identifier block, its points in world units, closed by END lines.
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

namespace {

constexpr size_t kUngMaxTokens = 160;
constexpr int32_t kUngDefaultOutlineColor = 255;  // red

bool IsUngNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The numeric tokens of a line (exponents written with D are read as E).
std::vector<std::string> UngTokens(std::string line) {
  for (char& c : line)
    if (c == 'D' || c == 'd') c = 'E';
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size() && tokens.size() < kUngMaxTokens) {
    while (i < line.size() && !IsUngNumberChar(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && IsUngNumberChar(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

bool UngNumber(const std::string& token, double& value) {
  const char* first = token.data();
  const char* last = first + token.size();
  if (first != last && *first == '+') ++first;
  const auto r = std::from_chars(first, last, value);
  return r.ec == std::errc() && r.ptr == last;
}

bool UngIsEndLine(const std::string& line) {
  return line.size() >= 3 && (line[0] | 0x20) == 'e' && (line[1] | 0x20) == 'n' && (line[2] | 0x20) == 'd';
}

// Starts the progress and stops it however the import ends.
class TUngProgress {
 public:
  TUngProgress() { SDAction().Start(uint16_t(1443), 0, {TSDActionOption::sdaOpt_AllowCancel}); }
  ~TUngProgress() { SDAction().Stop(); }
  TUngProgress(const TUngProgress&) = delete;
  TUngProgress& operator=(const TUngProgress&) = delete;
  bool Cancelled() const { return SDAction().CheckShowHandCancel(true); }
  void Step() const { SDAction().IncProgressPosition(); }
};

}  // namespace

void TSClass_GraphicObjects::LoadUngenerateLin(const String& FName, TS_Stavix* PolyParent, uint8_t PolyLayer,
                                               TSL_ELM_UngResult& UngResult) {
  UngResult = TSL_ELM_UngResult();
  TUngProgress progress;
  // PENDING(exchange): the .DBF attribute table of an ungenerate file is not read yet; interim: no table, every polyline keeps its defaults (red outline).
  std::ifstream file(ToUtf8(FName), std::ios::binary);
  if (!file) throw EStavixError::CreateResFmt(1686, {FName});

  const int firstAdded = Count();
  StavixPtr<TSClass_DrawPolyLine> current;
  auto append = [this](StavixPtr<TSClass_DrawPolyLine> poly) { Insert(poly.release()); };

  bool cancelled = false;
  std::string line;
  while (std::getline(file, line)) {
    if (progress.Cancelled()) {
      cancelled = true;
      break;
    }
    progress.Step();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (UngIsEndLine(line)) {
      if (current) {
        append(std::move(current));
        ++UngResult.PolyC;
      }
      continue;
    }
    if (!current) {
      current.reset(static_cast<TSClass_DrawPolyLine*>(
          (PolyParent ? CreateWithParent(TSClass_DrawPolyLine::StaticClassInfo(), PolyParent)
                      : CreateRoot(TSClass_DrawPolyLine::StaticClassInfo()))
              .release()));
      if (TSClass_GraphicBasic* b = current->Basic()) {
        b->SetLayer(PolyParent ? PolyLayer : 0);
        b->AddStyle(gsb_Fixed);
      }
      if (TSClass_Line* outline = current->GetOutLine()) outline->SetColor(kUngDefaultOutlineColor);
    }
    TSClass_PolyPoints* points = current->PolyPoints();
    if (points->Count() > kUngenerateMaxPoints) {
      UngResult.OverMaxPP = true;
      continue;
    }
    // Three or more tokens: a polygon header (identifier and label point);
    // one token: an identifier line. The identifier only keys the attribute table.
    const std::vector<std::string> tokens = UngTokens(line);
    if (tokens.size() != 2) continue;
    double x = 0, y = 0;
    if (!UngNumber(tokens[0], x) || !UngNumber(tokens[1], y)) continue;
    UngResult.MinX = std::min(UngResult.MinX, x);
    UngResult.MaxX = std::max(UngResult.MaxX, x);
    UngResult.MinY = std::min(UngResult.MinY, y);
    UngResult.MaxY = std::max(UngResult.MaxY, y);
    points->AddPoint(RoundHalfEven(x), RoundHalfEven(y), x, y, false);
    ++UngResult.PntC;
  }

  if (cancelled) {
    // Only what this import added goes; the elements that were there stay.
    current.reset();
    for (int i = Count() - 1; i >= firstAdded; --i) AtFree(i);
    return;
  }
  if (current) append(std::move(current));  // no final END: kept as read, not counted
}

}  // namespace stavix
