// A persistent list of numeric ids: a property collection of unsigned 32-bit
// properties (ident 0 each) in list order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_IDList : public TS_Stavix {
  STAVIX_CLASS(TSClass_IDList, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // The list's items are those of the nearest layout group (class id 213),
  // else of the nearest layout report (class id 214): the layouts the ids name.
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;
  // Cannot be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }

  void AddID(uint32_t id);
  // Inserts at the index; -1 appends.
  void AtInsertID(int index, uint32_t id);
  // Appends unless the id is present; true when it was added.
  bool AddNotExistingID(uint32_t id);
  // Frees the first item with the id; true when there was one.
  bool DeleteID(uint32_t id);
  bool HasID(uint32_t id) const { return IndexOfID(id) >= 0; }
  int IndexOfID(uint32_t id) const;
  // The id at the index (the index must be valid).
  uint32_t GetID(int index) const;
  // False when the index is not below the count.
  bool SetIDValueAt(int index, uint32_t value);
  // The ids in list order as unsigned decimal texts joined by the separator.
  String GetSeparatedIDs(char16_t separator) const;
  // Replaces the ids by the numbers of the text split at the separator
  // (trimmed, empty parts dropped). Tolerant: parts that are no number are
  // skipped; otherwise such a part raises the conversion error. Sorted: the
  // ids end ascending as signed 32-bit integers.
  void SetSeparatedIDs(StringView text, char16_t separator, bool sorted, bool tolerant);
  // Replaces the ids by the lines that are numbers.
  void SetIDsFromList(const std::vector<String>& lines);
  // Clears the lines and adds one unsigned decimal line per id.
  void GetIDsToList(std::vector<String>& lines) const;
};

// Reads a whole id text (blanks around allowed): a signed 32-bit integer, or
// an unsigned one up to 4294967295 as the lists write them; false otherwise.
bool TryStrToID(StringView text, uint32_t& id);

}  // namespace stavix
