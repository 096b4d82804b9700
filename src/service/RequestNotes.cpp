/*
 * Gathers the notes of a request through a thread-local pointer to the innermost collector. The
 * constructor installs the object and the destructor puts the outer one back, so collectors must
 * end in reverse order on the thread that made them.
 */
#include "service/RequestNotes.h"

#include <cstdio>

namespace stavix {

namespace {
thread_local TRequestNotes* tCurrentNotes = nullptr;
}  // namespace

TRequestNotes::TRequestNotes() : outer_(tCurrentNotes) { tCurrentNotes = this; }

TRequestNotes::~TRequestNotes() { tCurrentNotes = outer_; }

void TRequestNotes::Add(TStavixErrorCategorie category, const String& text) {
  if (notes_.size() < kMaxNotes)
    notes_.push_back({category, text});
  else
    ++dropped_;
}

std::vector<TRequestNotes::TNote> TRequestNotes::Notes() const {
  std::vector<TNote> out = notes_;
  // With 53 notes added, 50 are kept and a 51st entry tells of the 3 dropped.
  if (dropped_ > 0)
    out.push_back({TStavixErrorCategorie::EC_Unknown,
                   u"(" + IntToStr(int64_t(dropped_)) + u" more notes of the request were dropped)"});
  return out;
}

void ReportRequestNote(TStavixErrorCategorie category, const String& text) {
  if (tCurrentNotes) {
    tCurrentNotes->Add(category, text);
    return;
  }
  std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
}

}  // namespace stavix
