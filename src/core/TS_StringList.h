// A persistent list of strings (a property collection of string properties,
// ident 0 each) that doubles as a name=value table and a list of conditions
// of the form type=value.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringList : public TS_Stavix {
  STAVIX_CLASS(TSClass_StringList, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  // The list's items are its lines.
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;

  int LineCount() const;
  void AddString(const String& text);
  // Inserts at the index; -1 appends.
  void AtInsertString(int index, const String& text);
  // The line at the index (the index must be valid).
  String GetString(int index) const;
  void SetString(int index, const String& text);
  // Frees the first equal line.
  void DeleteString(StringView text, bool ignoreCase);
  bool HasString(StringView text, bool ignoreCase) const { return IndexOfString(text, ignoreCase) >= 0; }
  int IndexOfString(StringView text, bool ignoreCase) const;
  // Replaces the first line equal to the old text.
  void ReplaceString(StringView oldText, const String& newText, bool ignoreCase);
  // The lines, each followed by CR LF.
  String GetText() const;
  // Replaces the lines by those of the text (split at CR LF, CR or LF).
  void SetText(StringView text);
  // Appends the lines to the list; with ignoreDuplicates only lines not yet in it.
  void GetItems(std::vector<String>& lines, bool ignoreDuplicates) const;
  void SetItems(const std::vector<String>& lines);
  void AddItems(const std::vector<String>& lines);
  // All lines (the published list of lines).
  std::vector<String> GetItems() const;

  // --- name=value lines ---
  int IndexOfName(StringView name) const;
  String GetValue(StringView name) const;
  // A non-empty value sets or appends name=value; an empty value frees the line.
  void SetValue(const String& name, const String& value);
  // Appends the non-empty names of all lines.
  void GetParamList(std::vector<String>& lines) const;

  // --- conditions (type=value lines) ---
  // Appends the values of the lines that start with the type (ASCII case
  // ignored) and answers the count of the list.
  int GetConditionList(StringView type, std::vector<String>& lines) const;
  // True for an empty list, a list without the type, or when one of the
  // type's values equals the value (case ignored).
  bool ConditionOR(StringView type, StringView value) const;
  // True for an empty list or a list without the type; else true only when
  // the value contains every value of the type (case ignored).
  bool ConditionContains(StringView type, StringView value) const;

  // --- per-user settings store (path and section below the program's key) ---
  // Erases the section and writes the lines as the values E0, E1, E2 ...
  void REGWriteStrings(const String& path, const String& section) const;
  // Replaces the lines by the values E0 to E99 of the section, up to the first empty one.
  void REGReadStrings(const String& path, const String& section);

 private:
  TS_PropertyString* Line(int index) const;
};

}  // namespace stavix
