/*
 * Looks up page sizes in a fixed format table and merges lists of paper sizes. The table works in
 * whole hundredths of a centimetre, while the paper size objects hold centimetres as doubles, so
 * values must be converted between the two. Lists recognise equal sizes by Ident, a text made from
 * the rounded sides, and not by name. PrepareForQVC relies on this: it fills in the built-in sizes
 * first, then matches the layout's sizes against them and sorts at the end.
 */
#include "graphics/TS_PaperSizes.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_ValidInfo.h"
#include "graphics/GraphicRound.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PaperSize, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PaperSizes, TS_Stavix)

namespace {

constexpr uint16_t kPaperMsgCustom = 4721;  // "Custom"
// The length of "1000+1000", a sheet of 1 cm by 1 cm. Only the length counts: "500+5000" is too
// short, while "500+29700" passes.
constexpr size_t kPaperMinIdentLength = 9;

// The rows must stay in ascending size with the user row last, because the searches for the
// smallest format depend on that order and the loops over real formats stop before row 6.
const std::array<TStandardPageFormat, 7> kStandardPageFormats{{
    {u"A5", 1480, 2100, 11},
    {u"A4", 2100, 2970, 9},
    {u"A3", 2970, 4200, 8},
    {u"A2", 4200, 5940, 66},
    {u"A1", 5940, 8410, -1},
    {u"A0", 8410, 11890, -1},
    kDefaultUserPageFormat,
}};

struct TBuiltInPaperSize {
  const char16_t* Name;
  double Width, Height;
};
// Sides are in centimetres with the shorter one first, unlike the hundredths in the table above.
const TBuiltInPaperSize kBuiltInPaperSizes[] = {
    {u"A0", 84.1, 118.9},
    {u"A1", 59.4, 84.1},
    {u"A2", 42, 59.4},
    {u"A3", 29.7, 42},
    {u"A4", 21, 29.7},
    {u"A5", 14.8, 21},
    {u"A6", 10.5, 14.8},
    {u"A7", 7.4, 10.5},
    {u"A8", 5.2, 7.4},
    {u"A9", 3.7, 5.2},
    {u"A10", 2.6, 3.7},
    {u"Extra", 30.5, 47.5},
    {u"Tabloid", 27.9, 43.2},
    {u"Legal", 21.6, 35.6},
    {u"Legal 13", 21.6, 33},
    {u"Letter US Standard", 21.6, 27.9},
    {u"Executive", 18.4, 26.7},
    {u"Statement", 14, 21.6},
    {u"Commercial #10", 10.5, 24.1},
    {u"Monarch", 9.8, 19},
    {u"5 x 7 Card", 12.7, 17.8},
    {u"4 x 6 Card", 10.2, 15.2},
};

// Rounding to thousandths of a centimetre absorbs the tiny differences of doubles, so that equal
// sizes give equal text.
String PaperSideText(double centimetres) { return IntToStr(RoundHalfEven(centimetres * 1000)); }

}  // namespace

const std::array<TStandardPageFormat, 7>& StandardPageFormats() { return kStandardPageFormats; }

// There is no tolerance. 2970 x 2100 matches row 1 the other way round and gives (1, landscape),
// while 2101 x 2970 already falls to the user row.
void ExactPageFormat(int32_t width, int32_t height, int32_t& index, bool& landscape) {
  for (int32_t i = 0; i < kUserPageFormat; ++i) {
    const TStandardPageFormat& f = kStandardPageFormats[size_t(i)];
    if (f.Width == width && f.Height == height) {
      index = i;
      landscape = false;
      return;
    }
    if (f.Height == width && f.Width == height) {
      index = i;
      landscape = true;
      return;
    }
  }
  index = kUserPageFormat;
  landscape = false;
}

void SmallestEnclosingPageFormat(int32_t width, int32_t height, int32_t& index, uint8_t& orientation) {
  const bool landscape = width > height;
  orientation = landscape ? kPageOrientLandscape : kPageOrientPortrait;
  index = 0;
  for (int32_t i = 0; i < kUserPageFormat; ++i) {
    const TStandardPageFormat& f = kStandardPageFormats[size_t(i)];
    const int32_t w = landscape ? f.Height : f.Width;
    const int32_t h = landscape ? f.Width : f.Height;
    // The loop runs through all rows, and index ends one past the last row that is too small. For
    // 2100 x 3000, rows 0 and 1 fail and the result is 2 (A3). An exact fit is enough: 2100 x 2970
    // stays at 1. If row 5 fails too, the result is 6.
    if (w < width || h < height) index = i + 1;
  }
}

void SmallestStrictlyEnclosingPageFormat(int32_t width, int32_t height, int32_t& index, bool& landscape,
                                         const TStandardPageFormat& userRow) {
  landscape = false;
  if (width == 0) {
    index = 0;
    return;
  }
  for (int32_t i = 0; i <= kUserPageFormat; ++i) {
    const TStandardPageFormat& f = i == kUserPageFormat ? userRow : kStandardPageFormats[size_t(i)];
    // Both sides must be strictly smaller, so exactly 2100 x 2970 passes over A4 and gives row 2.
    // The upright fit is tested first: a sheet of 1000 x 900 is wider than high but still gives
    // (0, portrait).
    if (width < f.Width && height < f.Height) {
      index = i;
      return;
    }
    // Here the sheet fits only when the format is turned: 2900 x 2000 fails upright on A4 but lies
    // within 2970 x 2100, which gives (1, landscape).
    if (width < f.Height && height < f.Width) {
      index = i;
      landscape = true;
      return;
    }
  }
  index = kUserPageFormat + 1;
}

bool StandardPageFormatSize(int32_t index, bool landscape, int32_t& width, int32_t& height) {
  // On failure width and height keep the caller's values. The user row is refused as well, since
  // its size is not a real format.
  if (index < 0 || index >= kUserPageFormat) return false;
  const TStandardPageFormat& f = kStandardPageFormats[size_t(index)];
  width = landscape ? f.Height : f.Width;
  height = landscape ? f.Width : f.Height;
  return true;
}

// ---------------------------------------------------------------- paper size

void TSClass_PaperSize::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetName(GetMessage(kPaperMsgCustom));
  if (InitProperty<TS_PropertyReal>(2)) SetWidth(5);
  if (InitProperty<TS_PropertyReal>(3)) SetHeight(5);
  if (InitProperty<TS_PropertyString>(4)) SetSUnit(u"cm");
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
}

void TSClass_PaperSize::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SetIsInGraphic(false);
  IsGraphicOnly = false;
}

void TSClass_PaperSize::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // IsGraphicOnly is a plain field and no property, so it is carried over here. A source of
  // another class leaves it as it is.
  if (const auto* s = const_cast<TS_Stavix*>(source)->As<TSClass_PaperSize>()) IsGraphicOnly = s->IsGraphicOnly;
}

String TSClass_PaperSize::GetUserClassName() const {
  const String n = Name();
  return n.empty() ? GetMessage(1046) : n;
}

// Upper case makes the sort order independent of how a name is capitalised.
Variant TSClass_PaperSize::GetSortValue() const { return Variant::FromString(Ext_Str::UpperCaseLocale(Name())); }

String TSClass_PaperSize::Ident() const {
  const double a = Width();
  const double b = Height();
  // Ordering the sides makes a sheet and its turned copy equal. The name plays no part, so a
  // layout's size merges with a built-in one that is called something else.
  return PaperSideText(std::min(a, b)) + u"+" + PaperSideText(std::max(a, b));
}

bool TSClass_PaperSize::SetPageAlign(bool ALandscape) {
  if (ALandscape == IsLandscape()) return false;
  // The width is kept because the next line overwrites it. A square sheet counts as portrait, so
  // asking for landscape swaps equal sides and still returns true.
  const double w = Width();
  SetWidth(Height());
  SetHeight(w);
  return true;
}

bool TSClass_PaperSize::ClassIsValid(TTS_ValidInfo& info) const {
  if (Width() != 0 && Height() != 0) return true;
  info.IsValid = false;
  info.InvalidClass = const_cast<TSClass_PaperSize*>(this);
  info.ErrorMessage = GetMessage(8676);
  return false;
}

// ---------------------------------------------------------------- list

void TSClass_PaperSizes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_PaperSize>();
}

String TSClass_PaperSizes::GetUserClassName() const { return GetMessage(8673); }

void TSClass_PaperSizes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_PaperSize::StaticClassInfo();
  options.MinItemCount = 0;
}

void TSClass_PaperSizes::AddSystemPaperSizes() {
  // Entries are appended without looking for existing ones, so a second call on the same list
  // doubles them.
  for (const TBuiltInPaperSize& b : kBuiltInPaperSizes) {
    auto* p = static_cast<TSClass_PaperSize*>(AddClassToCollection(TSClass_PaperSize::StaticClassInfo()));
    p->SetName(b.Name);
    p->SetWidth(b.Width);
    p->SetHeight(b.Height);
  }
}

int TSClass_PaperSizes::GetIndexByIdent(StringView AIdent) const {
  if (AIdent.size() < kPaperMinIdentLength) return -1;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_PaperSize* p = PaperSize(i); p && p->Ident() == AIdent) return i;
  return -1;
}

void TSClass_PaperSizes::AddGraphicPaperSize(TSClass_PaperSize& APaperSize) {
  const String ident = APaperSize.Ident();
  if (ident.size() < kPaperMinIdentLength) return;
  const int i = GetIndexByIdent(ident);
  if (i >= 0) {
    // When the size is already known, only the list's entry is marked and the passed object stays
    // untouched.
    PaperSize(i)->SetIsInGraphic(true);
    return;
  }
  // From here on the caller's own object is changed too, not just the copy: it is flagged, and
  // named when it has no name.
  APaperSize.IsGraphicOnly = true;
  APaperSize.SetIsUserDefined(true);
  if (APaperSize.Name().empty()) APaperSize.SetName(GetMessage(kPaperMsgCustom));
  auto* copy = static_cast<TSClass_PaperSize*>(AddClassCopyToCollection(APaperSize));
  copy->IsGraphicOnly = true;
}

// Neither argument may belong to this list, because its items are freed before the arguments are
// read.
void TSClass_PaperSizes::PrepareForQVC(const TSClass_PaperSizes* AGraphicList, TSClass_PaperSize* AGraphicPaperSize) {
  // The list is built anew: what it held before is not offered twice.
  FreeAll();
  AddSystemPaperSizes();
  if (AGraphicList) {
    for (int k = 0; k < AGraphicList->Count(); ++k) {
      const TSClass_PaperSize* size = AGraphicList->PaperSize(k);
      if (!size) continue;
      // The search also covers sizes added earlier in this loop, so two layout sizes with the same
      // ident leave one entry. An ident that is too short finds no match, and its size is added as
      // an entry of its own.
      const int i = GetIndexByIdent(size->Ident());
      if (i >= 0) {
        PaperSize(i)->SetIsInGraphic(true);
        continue;
      }
      auto* copy = static_cast<TSClass_PaperSize*>(AddClassCopyToCollection(*size));
      copy->IsGraphicOnly = true;
      copy->SetIsInGraphic(true);
    }
  }
  if (AGraphicPaperSize) AddGraphicPaperSize(*AGraphicPaperSize);
  // Sorting comes last because it changes the positions that the merging above works with.
  SortUp(false);
}

bool TSClass_PaperSizes::HasGraphicOnlyPaperSize() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_PaperSize* p = PaperSize(i); p && p->IsGraphicOnly) return true;
  return false;
}

// One set of hooks serves the whole program. It is created on first use and returned by reference,
// so that a start-up step can assign the function.
TSystemPaperSizesHooks& SystemPaperSizesHooks() {
  static TSystemPaperSizesHooks hooks;
  return hooks;
}

void AddInstallationPaperSizes(TSClass_PaperSizes& into) {
  // An assigned function replaces the built-in sizes and does not add to them; an empty one tests
  // false and leads to the built-in list.
  if (auto& f = SystemPaperSizesHooks().AddSystemPaperSizes) {
    f(into);
    return;
  }
  into.AddSystemPaperSizes();
}

}  // namespace stavix
