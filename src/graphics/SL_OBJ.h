#pragma once
// The flexible page table of a multi-page column (a borehole log and what is
// aligned to it): which pictures or which depth interval go on each page;
// the undo snapshots of a graphic document.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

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

// One undo snapshot: the whole document in the binary object stream and the
// name of the edit that produced it.
class TSLO_BackStep {
 public:
  TStavixStream TheStream;
  String StepName;
};

// The bounded undo history of a document, oldest snapshot first.
class TSLO_BackSteps {
 public:
  // At most this many snapshots; 1 or less turns recording off.
  static constexpr int32_t kMaxBackSteps = 6;
  // Upper bound of the summed snapshot sizes in bytes.
  static constexpr int64_t kMaxBackStepMemory = 5120000;
  // Above this stored document size a store shows progress.
  static constexpr int64_t kLargeDocumentSize = 1024000;

  // Summed byte sizes of the snapshots: all of them when WithLast, else all
  // but the newest.
  int64_t Memory(bool WithLast) const;
  // Drops the oldest snapshots until fewer than the step limit (one more
  // without the newest) remain and the memory bound holds; ActStep follows
  // and stays at least 1.
  void Freeze(bool WithLast);
  int32_t Count() const { return int32_t(TheSteps.size()); }

  std::vector<std::unique_ptr<TSLO_BackStep>> TheSteps;
  // Number of snapshots up to and including the current state; 0 when empty.
  int32_t ActStep = 0;
  int32_t MaxStepCount = kMaxBackSteps;
  int64_t MaxStepMemory = kMaxBackStepMemory;
};

}  // namespace stavix
