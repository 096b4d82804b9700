#pragma once
// The flexible page table of a multi-page column (a borehole log and what is
// aligned to it): which pictures or which depth interval go on each page.
#include <cstdint>
#include <memory>
#include <vector>

namespace stavix {

// First and last picture index on one page.
class TPagePictRange {
 public:
  TPagePictRange(int32_t ABeginPic, int32_t AEndPic) : BeginPic(ABeginPic), EndPic(AEndPic) {}
  int32_t BeginPic;
  int32_t EndPic;
};

// Depth interval of one page.
class TPageDepthRange {
 public:
  TPageDepthRange(double ABeginDepth, double AEndDepth) : BeginDepth(ABeginDepth), EndDepth(AEndDepth) {}
  double BeginDepth;
  double EndDepth;
};

// Entry i - 1 of a list describes page i; a table uses either the picture
// list or the depth list, by the page-break mode of its column.
class TFlexPages {
 public:
  std::vector<std::unique_ptr<TPagePictRange>> PagePictures;
  std::vector<std::unique_ptr<TPageDepthRange>> PageDepths;
  int32_t PageCount = 1;

  // Frees all ranges; one page.
  void Clear();
  // The range of page OnPage; 0 for a page outside its list.
  int32_t BeginPic(int32_t OnPage) const;
  int32_t EndPic(int32_t OnPage) const;
  double BeginDepth(int32_t OnPage) const;
  double EndDepth(int32_t OnPage) const;
};

}  // namespace stavix
