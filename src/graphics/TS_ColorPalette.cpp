/*
 * Keeps ordered lists of named colours, finds entries by position, name or value, and computes the
 * colours between the stops of a gradient. Lookups go through Entry, which checks index and type,
 * so a bad position yields a neutral result. GradientColor picks two neighbouring stops and hands
 * them to MixColors, and AddGradientColors stores the results as entries. One process-wide
 * standard palette is built at core start or on first use; a mutex guards its pointer, and both
 * building paths register the classes before they create the object.
 */
#include "graphics/TS_ColorPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_NamedColor, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ColorPalette, TS_Stavix)

void AddColorPaletteClasses() {
  // Core start and first use of the standard palette both come through here, so the once flag
  // keeps the two classes from being registered twice.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_NamedColor::StaticClassInfo());
    AddImplementedClass(TSClass_ColorPalette::StaticClassInfo());
  });
}

// The coloured segment definition of the circle charts (charts area), by its class id.
constexpr uint16_t kClassColoredSegmentDef = 1022;

void TSClass_NamedColor::InitProperties() {
  inherited::InitProperties();
  // The numbers are the slots the accessors read: 1 holds the name, 2 the colour as a signed
  // 32-bit value.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
}

void TSClass_ColorPalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedColor>();
}

TSClass_NamedColor* TSClass_ColorPalette::AddColor(const String& AName, uint32_t AColor) {
  auto* entry = static_cast<TSClass_NamedColor*>(AddClassToCollection(TSClass_NamedColor::StaticClassInfo()));
  entry->SetEntryName(AName);
  entry->SetColor(AColor);
  return entry;
}

TSClass_NamedColor* TSClass_ColorPalette::Entry(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_NamedColor>() : nullptr;
}

// The 0 for a missing entry is also the value of black; Entry returns nullptr and so tells the two
// cases apart.
uint32_t TSClass_ColorPalette::GetColor(int Index) const {
  const TSClass_NamedColor* e = Entry(Index);
  return e ? e->Color() : 0;
}

String TSClass_ColorPalette::GetColorName(int Index) const {
  const TSClass_NamedColor* e = Entry(Index);
  return e ? e->EntryName() : String();
}

int TSClass_ColorPalette::GetColorIndexByName(StringView AName) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_NamedColor* e = Entry(i);
    if (e && SameText(e->EntryName(), AName)) return i;
  }
  return -1;
}

// Compares all 32 bits, so a colour with a nonzero high byte does not match an entry made by
// AddGradientColors, where that byte is cleared.
int TSClass_ColorPalette::GetColorIndexByColor(uint32_t AColor) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_NamedColor* e = Entry(i);
    if (e && e->Color() == AColor) return i;
  }
  return -1;
}

void TSClass_NamedColor::SetUserClassName(const String& name) {
  SetEntryName(name.empty() ? GetMessage(1042) : name);
}

void TSClass_ColorPalette::SetDefaults() {
  inherited::SetDefaults();
  if (Count() == 0) AddColor(GetMessage(1042), 0);
  SetSortIDsByOrder();
}

String TSClass_ColorPalette::GetUserClassName() const { return GetMessage(1233); }

void TSClass_ColorPalette::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_NamedColor::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  // The coloured segment definition of the circle charts grades between its colours.
  options.MinItemCount = HasAsParent(kClassColoredSegmentDef) ? 2 : 1;
}

uint32_t MixColors(uint32_t c1, uint32_t c2, double t) {
  // Colours are plain RGB values here: the high byte (system colours of the
  // window toolkit) carries no colour of its own and is dropped.
  auto channel = [t](uint32_t a, uint32_t b) -> uint32_t {
    // With the default rounding mode a half goes to the even neighbour: 0 and 255 at t = 0.5 give
    // 127.5 and so 128, while 0 and 1 give 0.5 and so 0.
    const double v = std::nearbyint(double(a) + (double(b) - double(a)) * t);
    // A t outside 0 to 1 can push the value out of the byte range; the clamp keeps it from
    // spilling into the next channel or being converted from a negative number.
    return uint32_t(std::clamp(v, 0.0, 255.0));
  };
  const uint32_t r = channel(c1 & 0xFF, c2 & 0xFF);
  const uint32_t g = channel((c1 >> 8) & 0xFF, (c2 >> 8) & 0xFF);
  const uint32_t b = channel((c1 >> 16) & 0xFF, (c2 >> 16) & 0xFF);
  return r + 256 * g + 65536 * b;
}

uint32_t GradientColor(const std::vector<uint32_t>& colors, double x) {
  if (colors.size() < 2) throw EStavixError::CreateStr(u"internal Error: 5253/310510");
  const size_t n = colors.size() - 1;
  // Written as a negation so that NaN also takes the first colour instead of reaching the index
  // calculation.
  if (!(x > 0)) return colors.front() & 0xFFFFFF;
  if (x >= 1) return colors.back() & 0xFFFFFF;
  // Three colours make n = 2 intervals: x = 0.75 gives i = 1, w = 0.5 and t = 0.5, halfway between
  // the second and third. The min keeps i + 1 inside the list should the product round up to n.
  const size_t i = std::min(size_t(std::trunc(x * double(n))), n - 1);
  const double w = 1.0 / double(n);
  const double t = (x - double(i) * w) / w;
  return MixColors(colors[i], colors[i + 1], t);
}

void TSClass_ColorPalette::AddGradientColors(const std::vector<uint32_t>& colors, int32_t ACount) {
  FreeAll();
  for (int32_t k = 0; k < ACount; ++k) {
    // The positions start at 0 and stop short of 1: ACount 4 samples 0, 0.25, 0.5 and 0.75.
    const uint32_t g = GradientColor(colors, double(k) / double(ACount));
    char buf[16];
    // The digits follow the stored byte order, blue first, so pure red is named "0x0000FFh".
    std::snprintf(buf, sizeof buf, "0x%06Xh", unsigned(g));
    String name;
    for (const char* c = buf; *c; ++c) name.push_back(char16_t(*c));
    AddColor(name, g);
  }
}

namespace {

// The sixteen basic colours (0x00BBGGRR) and the messages that name them.
struct TStandardColor {
  uint16_t NameMsg;
  uint32_t Color;
};
constexpr TStandardColor kStandardColors[] = {
    {4246, 0x000000}, {4247, 0x000080}, {4248, 0x008000}, {4249, 0x008080}, {4250, 0x800000}, {4251, 0x800080},
    {4252, 0x808000}, {4253, 0x808080}, {4254, 0xC0C0C0}, {4255, 0x0000FF}, {4256, 0x00FF00}, {4257, 0x00FFFF},
    {4258, 0xFF0000}, {4259, 0xFF00FF}, {4260, 0xFFFF00}, {4261, 0xFFFFFF},
};

std::mutex gStandardMutex;
StavixPtr<TSClass_ColorPalette> gStandardPalette;

// Both callers hold gStandardMutex. Emptying first lets a repeated start refill the palette
// without doubling it and take the names again from the messages.
void FillStandardColors(TSClass_ColorPalette& p) {
  p.FreeAll();
  for (const TStandardColor& c : kStandardColors) p.AddColor(GetMessage(c.NameMsg), c.Color);
  p.SetSortIDsByOrder();
}

}  // namespace

void CreateStandardColorPalette() {
  AddColorPaletteClasses();
  std::lock_guard<std::mutex> lock(gStandardMutex);
  // An existing object is kept and refilled, so a reference handed out earlier still names the
  // same palette, though its entries are new ones.
  if (!gStandardPalette) gStandardPalette = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  FillStandardColors(*gStandardPalette);
}

void FreeStandardColorPalette() {
  std::lock_guard<std::mutex> lock(gStandardMutex);
  gStandardPalette.reset();
}

bool StandardColorPaletteExists() {
  std::lock_guard<std::mutex> lock(gStandardMutex);
  return gStandardPalette != nullptr;
}

void CreateCorePalettes() {
  CreateStandardColorPalette();
  CreateStylePalettes();
}

void FreeCorePalettes() {
  FreeStandardColorPalette();
  FreeStylePalettes();
}

// The reference is used after the lock is released, so it must not be kept beyond
// FreeStandardColorPalette.
const TSClass_ColorPalette& StandardColorPalette() {
  std::lock_guard<std::mutex> lock(gStandardMutex);
  if (!gStandardPalette) {
    AddColorPaletteClasses();
    gStandardPalette = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
    // Fills directly instead of calling CreateStandardColorPalette, which would lock the same
    // non-recursive mutex again.
    FillStandardColors(*gStandardPalette);
  }
  return *gStandardPalette;
}

}  // namespace stavix
