// The import of an ungenerate line file: one polyline element per
// identifier block, its points in world units, closed by END lines.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"
#include "core/Variant.h"
#include "database/SDO_CORE_Defs.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/SDO_BAS.h"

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

// The identifier of a polyline as a whole number; none for other text.
std::optional<int64_t> UngIdentifier(const std::string& token) {
  double value = 0;
  if (!UngNumber(token, value) || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15)
    return std::nullopt;
  return int64_t(value);
}

constexpr uint32_t kUngWhite = 16777215;

// The file name without its extension (the folder stays).
String UngWithoutExt(const String& fileName) {
  const String ext = ExtractFileExt(fileName);
  return fileName.substr(0, fileName.size() - ext.size());
}

// The attribute table beside an ungenerate file: its name, columns and the
// records read from it, ordered by POLYID.
class TUngSignTable {
 public:
  // Reads the table when a ".DBF" file of the same path exists; any failure
  // to open or read it stops the import with 1044 naming that file, its
  // cause in the error's lines.
  void Open(const String& fName) {
    String dbf = UngWithoutExt(fName) + u".DBF";
    if (!FileExists(dbf)) dbf = UngWithoutExt(fName) + u".dbf";
    if (!FileExists(dbf)) return;
    try {
      table_ = TS_Stavix::CreateRoot<TSClass_Table>();
      TSClass_FieldDefs* defs = table_->FieldDefs();
      defs->AddFieldDef(u"POLYID", TStavixFieldType::stavft_Long, 10);
      defs->AddFieldDef(u"SIGNTAB", TStavixFieldType::stavft_Text, 8);
      defs->AddFieldDef(u"SIGNID", TStavixFieldType::stavft_Long, 10);
      defs->AddFieldDef(u"SIGNCOL", TStavixFieldType::stavft_Long, 10);
      defs->AddFieldDef(u"BKCOL", TStavixFieldType::stavft_Long, 10);
      defs->AddFieldDef(u"TRANSP", TStavixFieldType::stavft_Long, 1);
      defs->AddFieldDef(u"SIGNPENW", TStavixFieldType::stavft_Long, 3);
      defs->AddFieldDef(u"OUTLPENID", TStavixFieldType::stavft_Long, 3);
      defs->AddFieldDef(u"OUTLPENCOL", TStavixFieldType::stavft_Long, 10);
      defs->AddFieldDef(u"OUTLPENW", TStavixFieldType::stavft_Long, 3);
      // the file's name in statements, always as a delimited identifier:
      // a name such as "my-lines 2" is no SQL name, and one such as "order"
      // is a reserved word
      const String tableName = SDO_DelimitedIdentifier(UngWithoutExt(ExtractFileName(dbf)));
      TSDOBASDatabase database(TSDO_DataBaseType::ADO_DataBase, u"STAVIX_LIN_SIGN");
      database.SDO_OpenDBaseDataBase(ExtractFilePath(dbf));
      database.CheckTableInDB(tableName, TDDLAction::tddl_Check, *defs, TCheckTableOptions{});
      const String select = database.SDO_CreateSimpleSelect(tableName, false, u"*", String(), u"POLYID");
      if (database.ReadTableContent(select, *table_, TReadTableContentOptions{}) <= 0) table_.reset();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // "The file %s could not be opened.", after the lines that say why
      EStavixError error = EStavixError::CreateResFmt(1044, {dbf});
      std::vector<String> lines;
      GetErrorList(e, lines);
      lines.push_back(error.Message());
      error.SetErrors(lines);
      throw error;
    }
  }
  bool Present() const { return table_ != nullptr; }

  // Gives the polyline the sign and outline of the first record of its
  // identifier; without such a record, or one without a sign table, the
  // polyline keeps its defaults.
  void Apply(TSClass_DrawPolyLine& poly, std::optional<int64_t> id) const {
    if (!table_ || !id) return;
    const TSClass_Record* record = nullptr;
    for (int r = 0; r < table_->RecordCount() && !record; ++r) {
      int64_t polyID = 0;
      if (TryStrToInt64(table_->GetRecord(r)->GetValue(0), polyID) && polyID == *id) record = table_->GetRecord(r);
    }
    if (!record) return;
    const String signTab = record->GetValue(1);
    if (signTab.empty()) return;
    auto number = [record](int field) {
      int64_t v = 0;
      return TryStrToInt64(record->GetValue(field), v) ? v : int64_t(0);
    };
    auto byteOf = [](int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); };
    const uint32_t signID = uint32_t(number(2));
    const int64_t backColor = number(4);
    TSClass_SignOutLine* pair = poly.SignOutLinePair();
    TSClass_GraphicSign* sign = pair ? pair->Sign() : nullptr;
    if (sign) {
      TSClass_MergedSign* defs = sign->SignDefs();
      TSClass_SignColors* colors = sign->Colors();
      if (SameText(signTab, u"BITMAP")) {
        defs->SetSignType(FTSL_Brush);
        defs->MainSign(1)->SetIndex(uint16_t(signID));
        defs->MainSign(1)->SetIntensity(1);
        colors->SetBackColor(backColor == -1 ? kUngWhite : uint32_t(backColor));
      } else {
        defs->SetSignTab(signTab.substr(0, 8));
        defs->SetSignType(FTSL_Vector);
        defs->MainSign(1)->SetIndex(uint16_t(signID & 0xFFFF));
        if (signID < 65536) {
          defs->MainSign(1)->SetIntensity(1);
        } else {
          defs->MainSign(1)->SetIntensity(3);
          defs->MainSign(2)->SetIndex(uint16_t(signID >> 16));
          defs->MainSign(2)->SetIntensity(3);
        }
        uint32_t color = uint32_t(backColor);
        if (backColor == -1) {
          uint32_t signColor = 0;
          sign->GetDefaultColors(color, signColor);  // white when the library or the sign is not found
        }
        colors->SetBackColor(color);
      }
      colors->SetSignColor(uint32_t(number(3)));
      colors->SetTransparent(number(5) == 1);
      const int64_t penWidth = number(6);
      colors->SetPenWidth(penWidth > 1 ? byteOf(penWidth - 1) : 0);
    }
    if (TSClass_Line* outline = poly.GetOutLine()) {
      outline->SetStyle(byteOf(number(7)));
      outline->SetColor(int32_t(number(8)));
      outline->SetExtendedPen(false);
      const int64_t width = number(9);
      outline->SetWidth(width > 1 ? byteOf(width - 1) : 0);
    }
  }

 private:
  StavixPtr<TSClass_Table> table_;
};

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
  TUngSignTable signs;
  signs.Open(FName);
  UngResult.HasSignDefs = signs.Present();
  std::ifstream file(ToUtf8(FName), std::ios::binary);
  if (!file) throw EStavixError::CreateResFmt(1686, {FName});

  const int firstAdded = Count();
  StavixPtr<TSClass_DrawPolyLine> current;
  std::optional<int64_t> currentID;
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
        signs.Apply(*current, currentID);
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
      if (!signs.Present())
        if (TSClass_Line* outline = current->GetOutLine()) outline->SetColor(kUngDefaultOutlineColor);
    }
    TSClass_PolyPoints* points = current->PolyPoints();
    if (points->Count() > kUngenerateMaxPoints) {
      UngResult.OverMaxPP = true;
      continue;
    }
    // Three or more tokens: a polygon header (identifier and label point);
    // one token: an identifier line. The identifier keys the attribute table.
    const std::vector<std::string> tokens = UngTokens(line);
    if (tokens.size() != 2) {
      if (!tokens.empty()) currentID = UngIdentifier(tokens[0]);
      continue;
    }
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
