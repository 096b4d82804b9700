// Problems a request meets that do not stop its answer (a map layer whose
// file is missing, a location left off a map page): they are collected for
// the request and written to the service's log when it is answered.
#pragma once

#include <cstddef>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixTypes.h"

namespace stavix {

// Collects the notes of the calling thread while it lives; collectors nest
// (the innermost collects). The request manager makes one per request.
class TRequestNotes {
 public:
  // Notes beyond this number are counted, not kept.
  static constexpr size_t kMaxNotes = 50;
  TRequestNotes();
  ~TRequestNotes();
  TRequestNotes(const TRequestNotes&) = delete;
  TRequestNotes& operator=(const TRequestNotes&) = delete;

  struct TNote {
    TStavixErrorCategorie Category;
    String Text;
  };
  void Add(TStavixErrorCategorie category, const String& text);
  // The kept notes in the order they came, a last one telling how many
  // more were dropped.
  std::vector<TNote> Notes() const;

 private:
  TRequestNotes* outer_ = nullptr;
  std::vector<TNote> notes_;
  size_t dropped_ = 0;
};

// Adds a note to the calling thread's collector; without one (developer
// tools, tests) the note goes to standard error.
void ReportRequestNote(TStavixErrorCategorie category, const String& text);

}  // namespace stavix
