/*
 * Keeps a table of RGB values with their colour indexes and finds the index for a given colour.
 * CreateACADColorTable fills a new table with the built-in entries, lets ReadUserColors hand the
 * folder's text file to ApplyUserColors, and then publishes it as the process's table. Order
 * matters: a user line looks for an existing entry to change before it adds one, FindColor takes
 * the first match, and the nearest-colour search in GetDXFColor takes the last of equally near
 * ones. The mutex guards the pointer to the table, not reads through a reference already handed
 * out.
 */
#include "legacy/TS_ACADColors.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/EStavixError.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ACADColor, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ACADColors, TS_Stavix)

void AddACADColorClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ACADColor::StaticClassInfo());
    AddImplementedClass(TSClass_ACADColors::StaticClassInfo());
  });
}

// AddColor writes properties 2 to 4 by these numbers and the getters read them by the same ones,
// so a renumbering has to change all of these places together.
void TSClass_ACADColor::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
}

void TSClass_ACADColors::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ACADColor>();
}

void TSClass_ACADColors::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ACADColor::StaticClassInfo();
}

// Null for an index out of range and for an object of another class; FindColor and GetDXFColor
// test for it and pass over such entries.
TSClass_ACADColor* TSClass_ACADColors::Entry(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ACADColor>() : nullptr;
}

TSClass_ACADColor* TSClass_ACADColors::AddColor(int32_t CIndex, uint8_t R, uint8_t G, uint8_t B) {
  auto* e = static_cast<TSClass_ACADColor*>(AddClassToCollection(TSClass_ACADColor::StaticClassInfo()));
  e->SetColorIndex(CIndex);
  e->SetPVByte(2, R);
  e->SetPVByte(3, G);
  e->SetPVByte(4, B);
  return e;
}

// Compares the three channels exactly and returns the first hit. The built-in table holds 255,0,0
// under index 1 and again under 10; this returns the entry with index 1.
TSClass_ACADColor* TSClass_ACADColors::FindColor(uint8_t R, uint8_t G, uint8_t B) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_ACADColor* e = Entry(i);
    if (e && e->Red() == R && e->Green() == G && e->Blue() == B) return e;
  }
  return nullptr;
}

void TSClass_ACADColors::AddStandardColors() {
  struct RGB {
    uint8_t R, G, B;
  };
  static constexpr RGB kFirst[9] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0}, {0, 255, 255},  {0, 0, 255},
                                    {255, 0, 255}, {0, 0, 0},     {128, 128, 128}, {192, 192, 192}};
  static constexpr uint8_t kHue[24][3] = {{4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0},
                                          {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3},
                                          {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}, {0, 0, 4}, {1, 0, 4},
                                          {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1}};
  static constexpr int kBright[5] = {255, 204, 153, 127, 76};
  static constexpr uint8_t kGrey[6] = {51, 91, 130, 173, 214, 255};
  for (int n = 1; n <= 9; ++n) AddColor(n, kFirst[n - 1].R, kFirst[n - 1].G, kFirst[n - 1].B);
  for (int n = 10; n <= 249; ++n) {
    // k picks the hue row (0 to 23), v the shade, and two neighbouring shades share one
    // brightness. For n = 22 that is row {4, 1, 0} at 204, giving 204,51,0; n = 23 gives
    // 204,127,102, since 204 * 0.625 = 127.5 is cut to 127.
    const int k = n / 10 - 1, v = n % 10, M = kBright[v / 2];
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
      const int q = kHue[k][i];
      // even shades scale the fraction, odd shades lie halfway to the full channel
      c[i] = uint8_t(v % 2 == 0 ? M * q / 4 : int(M * (0.5 + q / 8.0)));
    }
    // Has to follow the formula, whose result it overrides: index 53 comes out as 204,204,102
    // above and is stored with blue 127.
    switch (n) {  // the table's own values for these
      case 53: c[0] = 204, c[1] = 204, c[2] = 127; break;
      case 57: c[0] = 127, c[1] = 127, c[2] = 53; break;
      case 65: c[0] = 133, c[1] = 153, c[2] = 176; break;
      case 66: c[0] = 95, c[1] = 127, c[2] = 127; break;
      case 67: c[0] = 111, c[1] = 127, c[2] = 163; break;
      default: break;
    }
    AddColor(n, c[0], c[1], c[2]);
  }
  for (int n = 250; n <= 255; ++n) AddColor(n, kGrey[n - 250], kGrey[n - 250], kGrey[n - 250]);
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A decimal 0-255, else -1.
int ParseByte(std::string_view s) {
  s = Trim(s);
  // Four characters admit a padded value such as 0255 and keep the number well inside the range of
  // int.
  if (s.empty() || s.size() > 4) return -1;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole field must be used up, so "12x" fails.
  if (ec != std::errc() || p != s.data() + s.size() || v < 0 || v > 255) return -1;
  return v;
}

}  // namespace

void TSClass_ACADColors::ApplyUserColors(std::string_view text) {
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // The line is cut off before any continue below; otherwise a skipped line would be read again
    // without end.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == ';') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view head = line.substr(0, eq);
    int parts[3];
    int n = 0;
    bool ok = true;
    while (n < 3) {
      const size_t comma = head.find(',');
      parts[n++] = ParseByte(head.substr(0, comma));
      if (parts[n - 1] < 0) ok = false;
      if (comma == std::string_view::npos) break;
      head = head.substr(comma + 1);
    }
    const int index = ParseByte(line.substr(eq + 1));
    // With fewer than three fields the rest of parts is unset, so n is tested before the casts
    // below read it.
    if (!ok || n < 3 || index < 0) continue;
    // The RGB value is the key: a known colour keeps its place in the table and gets the new
    // index, and a later line for the same colour overrides an earlier one.
    if (TSClass_ACADColor* e = FindColor(uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2])))
      e->SetColorIndex(index);
    else
      AddColor(index, uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]));
  }
}

void TSClass_ACADColors::ReadUserColors(const String& Path) {
  String folder = Path;
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  const String name = folder + u"ACAD_COLORS.TXT";
  const std::string file = ToUtf8(name);
  std::error_code ec;
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return;
  // A file that is there but cannot be read (no permission, a folder of that
  // name) stops the start-up with the loader's error naming it, rather than
  // leaving the site's colours out unnoticed.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EStavixError::CreateResFmt(1686, {name});
  // A read that fills this buffer counts as cut, even if the file ends exactly there. The text is
  // then kept up to its last newline, or dropped entirely if it has none.
  std::string text(kMaxACADColorsFile, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer sets the eof and fail bits, which is the normal case, so just
  // the bad bit is tested.
  if (in.bad()) throw EStavixError::CreateResFmt(1686, {name});
  text.resize(size_t(in.gcount()));
  // a line cut at the limit is dropped
  if (text.size() == kMaxACADColorsFile) text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n'));
  ApplyUserColors(text);
}

uint8_t TSClass_ACADColors::GetDXFColor(int32_t SearchColor) const {
  // A value equal to the index of one of the first nine entries is taken as an index, not as a
  // colour: with the built-in table 3 returns 3, although as RGB it would be a nearly black red.
  for (int i = 0; i < 9 && i < Count(); ++i) {
    const TSClass_ACADColor* e = Entry(i);
    if (e && e->ColorIndex() == SearchColor) return uint8_t(i + 1);
  }
  const int r = SearchColor & 0xFF, g = (SearchColor >> 8) & 0xFF, b = (SearchColor >> 16) & 0xFF;
  const TSClass_ACADColor* best = nullptr;
  int bestDist = 0;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_ACADColor* e = Entry(i);
    if (!e) continue;
    // The distance is the sum of the channel differences. For 0x0000FF (255,0,0) the built-in
    // indexes 1 and 10 both have distance 0, and 10 is returned.
    const int d = std::abs(e->Red() - r) + std::abs(e->Green() - g) + std::abs(e->Blue() - b);
    // a later entry wins a tie
    if (!best || d <= bestDist) {
      best = e;
      bestDist = d;
    }
  }
  return best ? uint8_t(best->ColorIndex() & 0xFF) : 7;
}

namespace {

std::mutex gTableMutex;
StavixPtr<TSClass_ACADColors> gTable;

}  // namespace

void CreateACADColorTable(const String& syslibFolder) {
  AddACADColorClasses();
  StavixPtr<TSClass_ACADColors> t = TS_Stavix::CreateRoot<TSClass_ACADColors>();
  t->AddStandardColors();
  t->ReadUserColors(syslibFolder);
  // The table is built without the lock and swapped in last, so an error from ReadUserColors
  // leaves the former table in place.
  std::lock_guard lock(gTableMutex);
  gTable = std::move(t);
}

void FreeACADColorTable() {
  std::lock_guard lock(gTableMutex);
  gTable.reset();
}

// The reference outlives the lock, so the table must not be replaced or freed while a caller still
// uses it. After FreeACADColorTable the next call makes a table of the built-in entries, without
// the user lines.
const TSClass_ACADColors& ACADColorTable() {
  std::lock_guard lock(gTableMutex);
  if (!gTable) {
    AddACADColorClasses();
    gTable = TS_Stavix::CreateRoot<TSClass_ACADColors>();
    gTable->AddStandardColors();
  }
  return *gTable;
}

uint8_t GetDXFColor(int32_t SearchColor) { return ACADColorTable().GetDXFColor(SearchColor); }

}  // namespace stavix
