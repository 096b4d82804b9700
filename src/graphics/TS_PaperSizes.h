#pragma once
// Paper sizes: the standard ISO format table that page parameters and
// printing share, one paper size in centimetres, and lists of them with the
// built-in formats and the merging of a layout's own sizes.
#include <array>
#include <cstdint>
#include <functional>

#include "core/TS_OBJ.h"

namespace stavix {

class TTS_ValidInfo;

// One row of the standard format table: name and portrait size in page
// units (1/100 cm), Windows paper code (-1 for none).
struct TStandardPageFormat {
  const char16_t* Name;
  int32_t Width;
  int32_t Height;
  int32_t PaperCode;
};
constexpr int32_t kUserPageFormat = 6;  // the row that stands for a user format
// Rows 0-5 are A5 to A0; row 6 "USER" (100000 x 100000). A printer's page
// geometry gives its own user row, which the lookups below take as an
// argument, so that prints at the same time never share it.
const std::array<TStandardPageFormat, 7>& StandardPageFormats();
constexpr TStandardPageFormat kDefaultUserPageFormat{u"USER", 100000, 100000, -1};

enum : uint8_t { kPageOrientPortrait = 1, kPageOrientLandscape = 2 };

// The standard format (rows 0-5) of exactly that page size, either way
// round; (6, portrait) when there is none.
void ExactPageFormat(int32_t width, int32_t height, int32_t& index, bool& landscape);
// The smallest of rows 0-5 that holds the size in its own orientation
// (landscape when wider than high; 1 portrait, 2 landscape); 6 when even A0
// does not hold it.
void SmallestEnclosingPageFormat(int32_t width, int32_t height, int32_t& index, uint8_t& orientation);
// The first of rows 0-6 whose sides are both strictly larger in either
// orientation; 7 when none is; (0, portrait) for a width of 0.
void SmallestStrictlyEnclosingPageFormat(int32_t width, int32_t height, int32_t& index, bool& landscape,
                                         const TStandardPageFormat& userRow = kDefaultUserPageFormat);
// The size of rows 0-5, swapped for landscape; false for any other index.
bool StandardPageFormatSize(int32_t index, bool landscape, int32_t& width, int32_t& height);

// One paper size. Properties: 1 Name (message 4721 when new), 2 Width and
// 3 Height (centimetres, 5 when new), 4 SUnit ("cm"), 5 IsUserDefined,
// 6 IsInGraphic (reset with the run-time fields).
class TSClass_PaperSize : public TS_Stavix {
  STAVIX_CLASS(TSClass_PaperSize, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(8814); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 60; }
  Variant GetSortValue() const override;
  void AssignRuntime(const TS_Stavix* source) override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  double Width() const { return GetPVReal(2); }
  void SetWidth(double v) { SetPVReal(2, v); }
  double Height() const { return GetPVReal(3); }
  void SetHeight(double v) { SetPVReal(3, v); }
  String SUnit() const { return GetPVString(4); }
  void SetSUnit(const String& v) { SetPVString(4, v); }
  bool IsUserDefined() const { return GetPVBoolean(5); }
  void SetIsUserDefined(bool v) { SetPVBoolean(5, v); }
  bool IsInGraphic() const { return GetPVBoolean(6); }
  void SetIsInGraphic(bool v) { SetPVBoolean(6, v); }

  // The smaller and the larger side in centimetres x 1000, rounded, joined
  // by "+" (an A4 sheet either way round gives "21000+29700").
  String Ident() const;
  bool IsLandscape() const { return Width() > Height(); }
  // Swaps the sides when the wanted orientation differs; true when swapped.
  bool SetPageAlign(bool ALandscape);
  // Fails with message 8676 when a side is 0.
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  // The size comes from a layout and is not in the list it was merged into.
  bool IsGraphicOnly = false;
};

// A list of paper sizes (no minimum count).
class TSClass_PaperSizes : public TS_Stavix {
  STAVIX_CLASS(TSClass_PaperSizes, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override { IsQVC = false; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 443; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_PaperSize* PaperSize(int index) const {
    TS_Stavix* o = ObjectAt(index);
    return o ? o->As<TSClass_PaperSize>() : nullptr;
  }
  int PaperSizeCount() const { return Count(); }

  // Appends the 22 built-in formats (A0 to A10, the North American sizes and cards).
  void AddSystemPaperSizes();
  // Marks the entry of the same ident as in the graphic; without one, marks
  // the size itself graphic-only and user-defined (named by message 4721
  // when unnamed) and adds a copy. Nothing for an ident under 9 characters.
  void AddGraphicPaperSize(TSClass_PaperSize& APaperSize);
  // The first entry with exactly that ident; -1 for none or an ident under 9 characters.
  int GetIndexByIdent(StringView AIdent) const;
  // The list offered in a quick view: the built-in formats, the layout's
  // sizes and its page's size, sorted by upper-cased name.
  void PrepareForQVC(const TSClass_PaperSizes* AGraphicList, TSClass_PaperSize* AGraphicPaperSize);
  bool HasGraphicOnlyPaperSize() const;

  // The list is edited as part of the quick-view configuration.
  bool IsQVC = false;
};

// The installation's own paper sizes, which the system library provides.
struct TSystemPaperSizesHooks {
  // Appends copies of the installation's paper sizes to the list.
  std::function<void(TSClass_PaperSizes& into)> AddSystemPaperSizes;
};
TSystemPaperSizesHooks& SystemPaperSizesHooks();
// The installation's paper sizes into the list: those of the system
// library's "PAPERSIZES.SYS" once its start-up step has run (none without
// the file); before that step, the 22 built-in formats.
void AddInstallationPaperSizes(TSClass_PaperSizes& into);

// Adds the paper-size and page classes to the class registry (once).
void AddGraphicPageClasses();

}  // namespace stavix
